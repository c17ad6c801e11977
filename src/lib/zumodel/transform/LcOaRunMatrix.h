// LcOaRunMatrix: a run transform with a general matrix. The matrix is kept
// as OpenGL's sixteen floats, with the translation apart in doubles: at draw
// time the translation plus the render offset goes into elements 12-14.
#pragma once

#include "matrix/LcLMatrix4f.h"
#include "transform/LcOaRunTransform.h"
#include "vector/LcLVec3f.h"

class LcOaRunMatrix : public LcOaRunTransform
{
public:
    LcOaRunMatrix();
    // The first three rows and the last element of matrix in floats, its
    // last row (the translation) in doubles.
    explicit LcOaRunMatrix(const LcLMatrix4f &matrix);
    ~LcOaRunMatrix() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // Elements 0-11 and 15 as floats, then the translation as 3 doubles.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    int GLApply(const LcLVec3f &offset) const override;
    void GetTransform(LcLTransform3f *out) const override;
    LcLPickFrustum3f TransformFrustumToLocal(const LcLPickFrustum3f &frustum) const override;
    LcLBox3f TransformBoxToParent(const LcLBox3f &box) const override;

    const float *GetElements() const { return m_elements; }
    const LcLVec3f &GetTranslation() const { return m_translation; }

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);

private:
    void SetFromMatrix(const LcLMatrix4f &matrix);

    // Elements 12-14 are written at draw time; mutable for that reason.
    mutable float m_elements[16];
    LcLVec3f m_translation;
};

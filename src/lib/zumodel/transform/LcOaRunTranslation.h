// LcOaRunTranslation: a run transform that only moves the shape.
#pragma once

#include "transform/LcOaRunTransform.h"
#include "vector/LcLVec3f.h"

// Holds a translation and serves as the base for kinds that also rotate. The member is protected
// so that those kinds can combine it with their own data when they draw or build a transform. An
// object made by the default constructor has a zero translation, ready for ReadContents to fill
// from the stream.
class LcOaRunTranslation : public LcOaRunTransform
{
public:
    LcOaRunTranslation();
    explicit LcOaRunTranslation(const LcLVec3f &translation);
    ~LcOaRunTranslation() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The translation as three doubles.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    int GLApply(const LcLVec3f &offset) const override;
    void GetTransform(LcLTransform3f *out) const override;
    LcLPickFrustum3f TransformFrustumToLocal(const LcLPickFrustum3f &frustum) const override;
    LcLBox3f TransformBoxToParent(const LcLBox3f &box) const override;

    const LcLVec3f &GetTranslation() const { return m_translation; }

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);

protected:
    LcLVec3f m_translation;
};

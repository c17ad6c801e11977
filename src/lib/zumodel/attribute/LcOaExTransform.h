// LcOaExTransform: an explicit transform holding a general affine matrix
// and whether it reverses orientation.
#pragma once

#include "attribute/LcOaExBaseTransform.h"
#include "matrix/LcLAffine3f.h"

class LcOaExTransform : public LcOaExBaseTransform
{
public:
    // The identity, not reversing.
    LcOaExTransform();
    LcOaExTransform(const LcLAffine3f &affine, int reverses);
    ~LcOaExTransform() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The base part, the 3x3 matrix (9 floats in storage order), the
    // translation (3 floats) and the reverses flag.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;
    using LcOaTransform::Execute;

    const LcLAffine3f &GetAffine() const { return m_affine; }
    const LcLAffine3f &GetMatrix() const { return m_affine; }
    void SetMatrix(const LcLAffine3f &affine);
    int GetReverses() const { return m_reverses; }
    void SetReverses(int reverses);

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);

protected:
    void Execute() const override;

private:
    LcLAffine3f m_affine;
    int m_reverses = 0;
};

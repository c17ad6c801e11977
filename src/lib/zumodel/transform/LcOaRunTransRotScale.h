// LcOaRunTransRotScale: a run transform that scales the shape uniformly,
// rotates it, then moves it. Normals need renormalising after it.
#pragma once

#include "transform/LcOaRunTransRot.h"

class LcOaRunTransRotScale : public LcOaRunTransRot
{
public:
    LcOaRunTransRotScale() = default;
    LcOaRunTransRotScale(const LcLVec3f &translation, const LcLRotation3f &rotation, double scale);
    ~LcOaRunTransRotScale() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The rotation part, then the scale as one double.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    int GLApply(const LcLVec3f &offset) const override;
    void GetTransform(LcLTransform3f *out) const override;
    LcLPickFrustum3f TransformFrustumToLocal(const LcLPickFrustum3f &frustum) const override;
    LcLBox3f TransformBoxToParent(const LcLBox3f &box) const override;

    double GetScale() const { return m_scale; }

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);

private:
    double m_scale = 1.0;
};

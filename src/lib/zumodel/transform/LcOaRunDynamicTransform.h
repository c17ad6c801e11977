// LcOaRunDynamicTransform: a run transform that interactive tools edit in
// place; it keeps a whole transform of any kind.
#pragma once

#include "transform/LcLTransform3f.h"
#include "transform/LcOaRunTransform.h"

class LcOaRunDynamicTransform : public LcOaRunTransform
{
public:
    LcOaRunDynamicTransform() = default;
    explicit LcOaRunDynamicTransform(const LcLTransform3f &transform) : m_transform(transform) {}
    ~LcOaRunDynamicTransform() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The transform in its own stream form.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    // The transform's traits without rotation and translation: non-zero when
    // it scales or is more general.
    int GLApply(const LcLVec3f &offset) const override;
    void GetTransform(LcLTransform3f *out) const override;
    LcLPickFrustum3f TransformFrustumToLocal(const LcLPickFrustum3f &frustum) const override;
    LcLBox3f TransformBoxToParent(const LcLBox3f &box) const override;

    const LcLTransform3f &GetDynamicTransform() const { return m_transform; }
    void SetDynamicTransform(const LcLTransform3f &transform) { m_transform = transform; }

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);

private:
    LcLTransform3f m_transform;
};

// Run transforms of a uniform scale, a rotation and a translation.
#include "transform/LcOaRunTransRotScale.h"

#include <GL/gl.h>

#include "box/LcLBox3f.h"
#include "pick/LcLPickFrustum3f.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "transform/LcLTransform3f.h"

// Adds a uniform scale to the rotation and translation of its base class. Streaming and the
// frustum conversion run the base version and then deal with m_scale, while drawing shares
// GLApplyTransRot and puts the scale after it. Boxes go through the complete transform from
// GetTransform.
int LcOaRunTransRotScale::m_class_type = 0;

LcOaRunTransRotScale::LcOaRunTransRotScale(const LcLVec3f &translation, const LcLRotation3f &rotation,
                                           double scale)
    : LcOaRunTransRot(translation, rotation), m_scale(scale)
{}

LcOaRunTransRotScale::~LcOaRunTransRotScale() = default;

int LcOaRunTransRotScale::GetType() const
{
    return m_class_type;
}

unsigned LcOaRunTransRotScale::InternalSizeOf() const
{
    return sizeof(LcOaRunTransRotScale);
}

void *LcOaRunTransRotScale::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaRunTransRotScale);
}

void LcOaRunTransRotScale::WriteContents(LcUWriteStream *stream) const
{
    LcOaRunTransRot::WriteContents(stream);
    stream->WriteDouble(m_scale);
}

void LcOaRunTransRotScale::ReadContents(LcUReadStream *stream)
{
    LcOaRunTransRot::ReadContents(stream);
    m_scale = stream->ReadDouble();
}

int LcOaRunTransRotScale::GLApply(const LcLVec3f &offset) const
{
    GLApplyTransRot(offset);
    float s = (float)m_scale;
    glScalef(s, s, s);
    // glScalef changes the length of normals as well, so the caller is told to renormalise them.
    return 1;
}

void LcOaRunTransRotScale::GetTransform(LcLTransform3f *out) const
{
    out->MakeRotation(m_rotation);
    LcLTransform3f scale;
    scale.MakeUniformScale(m_scale);
    out->MultRight(scale);
    // The translation is added last so that it is not scaled itself: with scale 2 and translation
    // 5, a point at 1 lands on 7, not on 12.
    out->TranslateRight(m_translation);
}

LcLPickFrustum3f LcOaRunTransRotScale::TransformFrustumToLocal(const LcLPickFrustum3f &frustum) const
{
    LcLPickFrustum3f local = LcOaRunTransRot::TransformFrustumToLocal(frustum);
    // The scale is the first step outwards and so the last one undone; a scale of 2 shrinks the
    // frustum by 0.5. m_scale must not be zero.
    local.Scale(1.0 / m_scale);
    return local;
}

LcLBox3f LcOaRunTransRotScale::TransformBoxToParent(const LcLBox3f &box) const
{
    LcLTransform3f transform;
    GetTransform(&transform);
    return box.TransformedBy(transform);
}

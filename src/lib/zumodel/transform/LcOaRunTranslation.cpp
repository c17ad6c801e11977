// Translation-only run transforms.
#include "transform/LcOaRunTranslation.h"

#include <GL/gl.h>

#include "box/LcLBox3f.h"
#include "pick/LcLPickFrustum3f.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "transform/LcLTransform3f.h"

// Moves a shape without turning or scaling it, holding the translation in double precision.
// Drawing adds the render offset to it, while the transform, frustum and box methods use it alone.
// The stream methods handle the parent's part first, and derived classes call them in the same
// way.
int LcOaRunTranslation::m_class_type = 0;

LcOaRunTranslation::LcOaRunTranslation() : m_translation(0.0, 0.0, 0.0) {}

LcOaRunTranslation::LcOaRunTranslation(const LcLVec3f &translation) : m_translation(translation) {}

LcOaRunTranslation::~LcOaRunTranslation() = default;

int LcOaRunTranslation::GetType() const
{
    return m_class_type;
}

unsigned LcOaRunTranslation::InternalSizeOf() const
{
    return sizeof(LcOaRunTranslation);
}

void *LcOaRunTranslation::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaRunTranslation);
}

void LcOaRunTranslation::WriteContents(LcUWriteStream *stream) const
{
    LcOaRunTransform::WriteContents(stream);
    for (int i = 0; i < 3; ++i)
        stream->WriteDouble(m_translation[i]);
}

void LcOaRunTranslation::ReadContents(LcUReadStream *stream)
{
    LcOaRunTransform::ReadContents(stream);
    for (int i = 0; i < 3; ++i)
        m_translation[i] = stream->ReadDouble();
}

int LcOaRunTranslation::GLApply(const LcLVec3f &offset) const
{
    // The sum is made in double before OpenGL sees it: 100000000.25 plus an offset of -100000000
    // leaves 0.25, which a float could not keep at the original size.
    LcLVec3f t = m_translation + offset;
    glTranslated(t[0], t[1], t[2]);
    // A move leaves the length of normals alone.
    return 0;
}

void LcOaRunTranslation::GetTransform(LcLTransform3f *out) const
{
    out->MakeTranslation(m_translation);
}

LcLPickFrustum3f LcOaRunTranslation::TransformFrustumToLocal(const LcLPickFrustum3f &frustum) const
{
    return frustum.TranslatedBy(-m_translation);
}

LcLBox3f LcOaRunTranslation::TransformBoxToParent(const LcLBox3f &box) const
{
    return box.TranslatedBy(m_translation);
}

// Run transforms of a rotation and a translation.
#include "transform/LcOaRunTransRot.h"

#include <GL/gl.h>

#include "box/LcLBox3f.h"
#include "matrix/LcLMatrix3f.h"
#include "pick/LcLPickFrustum3f.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLUnitVec3f.h"

// Places a shape by a rotation followed by a translation. The second constructor, the default one
// and ReadContents all set the rotation through SetRotation, which keeps the quaternion and
// derives from it the single-precision angle and axis that drawing uses. The matrix, frustum and
// box methods work from the quaternion instead, so the two forms have to change together.
int LcOaRunTransRot::m_class_type = 0;

LcOaRunTransRot::LcOaRunTransRot()
{
    SetRotation(LcLRotation3f(0.0, 0.0, 0.0, 1.0));
}

LcOaRunTransRot::LcOaRunTransRot(const LcLVec3f &translation, const LcLRotation3f &rotation)
    : LcOaRunTranslation(translation)
{
    SetRotation(rotation);
}

LcOaRunTransRot::~LcOaRunTransRot() = default;

int LcOaRunTransRot::GetType() const
{
    return m_class_type;
}

unsigned LcOaRunTransRot::InternalSizeOf() const
{
    return sizeof(LcOaRunTransRot);
}

void *LcOaRunTransRot::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaRunTransRot);
}

void LcOaRunTransRot::SetRotation(const LcLRotation3f &rotation)
{
    m_rotation = rotation;
    LcLUnitVec3f axis;
    double angle = m_rotation.GetValue(&axis);
    // GetValue gives radians and glRotatef takes degrees: a quarter turn of about 1.5708 becomes
    // 90.
    m_gl_angle = (float)(angle * kDegreesPerRadian);
    for (int i = 0; i < 3; ++i)
        m_gl_axis[i] = (float)axis[i];
}

void LcOaRunTransRot::WriteContents(LcUWriteStream *stream) const
{
    LcOaRunTranslation::WriteContents(stream);
    for (int i = 0; i < 4; ++i)
        stream->WriteDouble(m_rotation[i]);
}

void LcOaRunTransRot::ReadContents(LcUReadStream *stream)
{
    LcOaRunTranslation::ReadContents(stream);
    double q[4];
    for (double &value : q)
        value = stream->ReadDouble();
    // The angle and axis are not in the stream, so assigning m_rotation directly would leave the
    // old ones in use for drawing.
    SetRotation(LcLRotation3f(q));
}

void LcOaRunTransRot::GLApplyTransRot(const LcLVec3f &offset) const
{
    LcLVec3f t = m_translation + offset;
    // OpenGL applies the call made last to the vertices first, so the shape turns about its own
    // origin and is then moved.
    glTranslated(t[0], t[1], t[2]);
    glRotatef(m_gl_angle, m_gl_axis[0], m_gl_axis[1], m_gl_axis[2]);
}

int LcOaRunTransRot::GLApply(const LcLVec3f &offset) const
{
    GLApplyTransRot(offset);
    return 0;
}

void LcOaRunTransRot::GetTransform(LcLTransform3f *out) const
{
    out->SetValue(m_rotation, m_translation);
}

LcLPickFrustum3f LcOaRunTransRot::TransformFrustumToLocal(const LcLPickFrustum3f &frustum) const
{
    // The inverse undoes the steps in reverse: first the move, then the turn.
    LcLPickFrustum3f local = frustum.TranslatedBy(-m_translation);
    local.Rotate(LcLMatrix3f(m_rotation.Inverse()));
    return local;
}

LcLBox3f LcOaRunTransRot::TransformBoxToParent(const LcLBox3f &box) const
{
    return box.RotatedBy(LcLMatrix3f(m_rotation)).TranslatedBy(m_translation);
}

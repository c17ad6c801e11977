// The colours and switches of every light, and their OpenGL set-up.
#include "light/LcOaCommonLight.h"

#include <GL/gl.h>

#include <cmath>

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

int LcOaCommonLight::m_class_type = 0;

namespace
{

// From this version the switches are a bit field and the kinds share the
// position light's layout.
constexpr int kVersionBitfield = 5;
// These bit values are part of the stored format; changing them would misread existing documents.
constexpr unsigned kBitEye = 1;
constexpr unsigned kBitCastShadow = 2;

// A colour component as OpenGL gets it: within 0 to 1, NaN taken as 0, so
// that a damaged document cannot hand OpenGL a value it may convert to an
// out-of-range integer.
float ColorComponent(double value)
{
    // Written as a negated comparison because every comparison with NaN is false: NaN lands here
    // with zero and the negatives, where a plain "value <= 0.0" would let it through.
    if (!(value > 0.0))
        return 0.0f;
    if (value > 1.0)
        return 1.0f;
    return (float)value;
}

void SendColor(int light, GLenum which, const LcLVec3f &color)
{
    // OpenGL takes four components for a light colour, so a fixed alpha of 1 is added.
    const GLfloat values[4] = {ColorComponent(color[0]), ColorComponent(color[1]), ColorComponent(color[2]),
                               1.0f};
    glLightfv((GLenum)light, which, values);
}

} // namespace

// A new light adds no ambient light and has white diffuse and specular colours; both switches
// start off.
LcOaCommonLight::LcOaCommonLight()
    : m_ambient(0.0, 0.0, 0.0), m_diffuse(1.0, 1.0, 1.0), m_specular(1.0, 1.0, 1.0)
{}

LcOaCommonLight::~LcOaCommonLight() = default;

int LcOaCommonLight::GetType() const
{
    return m_class_type;
}

unsigned LcOaCommonLight::InternalSizeOf() const
{
    return sizeof(LcOaCommonLight);
}

int LcOaCommonLight::IsOldLayout(int version)
{
    return version < kVersionBitfield;
}

void LcOaCommonLight::WriteTriple(LcUWriteStream *stream, const double *values)
{
    for (int i = 0; i < 3; ++i)
        stream->WriteDouble(values[i]);
}

void LcOaCommonLight::ReadTriple(LcUReadStream *stream, double *values)
{
    for (int i = 0; i < 3; ++i)
        values[i] = stream->ReadDouble();
}

void LcOaCommonLight::WriteContents(LcUWriteStream *stream) const
{
    LcOaLight::WriteContents(stream);
    // The old layout has room for the eye switch alone, so the shadow switch is lost there. In the
    // new one, a light with both switches on stores 1 | 2 = 3.
    if (IsOldLayout(stream->GetFormatVersion()))
        stream->WriteBoolean(m_eye);
    else
        stream->WriteBitfield((m_eye ? kBitEye : 0u) | (m_cast_shadow ? kBitCastShadow : 0u));
    WriteTriple(stream, m_ambient.GetValue());
    WriteTriple(stream, m_diffuse.GetValue());
    WriteTriple(stream, m_specular.GetValue());
}

void LcOaCommonLight::ReadContents(LcUReadStream *stream)
{
    LcOaLight::ReadContents(stream);
    // The layout must be chosen by version before anything more is read, since the colours follow
    // directly after the switches. Old streams have no shadow switch, so it is cleared instead of
    // keeping an earlier value.
    if (IsOldLayout(stream->GetCurrentReadVersion())) {
        m_eye = stream->ReadBoolean() ? 1 : 0;
        m_cast_shadow = 0;
    } else {
        unsigned bits = stream->ReadBitfield();
        m_eye = (bits & kBitEye) ? 1 : 0;
        m_cast_shadow = (bits & kBitCastShadow) ? 1 : 0;
    }
    ReadTriple(stream, m_ambient.GetValue());
    ReadTriple(stream, m_diffuse.GetValue());
    ReadTriple(stream, m_specular.GetValue());
}

// The cast is unchecked, so the caller must pass a light of this class. The colours must match
// exactly, without a tolerance, and the base part is compared last.
int LcOaCommonLight::EqualContents(const LcOaLight *other) const
{
    const LcOaCommonLight *light = static_cast<const LcOaCommonLight *>(other);
    return m_eye == light->m_eye && m_cast_shadow == light->m_cast_shadow &&
           SameTriple(m_ambient.GetValue(), light->m_ambient.GetValue()) &&
           SameTriple(m_diffuse.GetValue(), light->m_diffuse.GetValue()) &&
           SameTriple(m_specular.GetValue(), light->m_specular.GetValue()) && LcOaLight::EqualContents(other);
}

// The argument holds the OpenGL name of the next light to use and is advanced by one for the light
// after this: called with GL_LIGHT0, it sets up GL_LIGHT0 and leaves GL_LIGHT1.
void LcOaCommonLight::GLRender(int *light) const
{
    int number = (*light)++;
    // OpenGL transforms a light's position and spot direction by the model-view matrix current
    // when they are set. With the identity loaded, Setup's values count as eye coordinates and the
    // light follows the viewer.
    if (m_eye) {
        glPushMatrix();
        glLoadIdentity();
    }
    SendColor(number, GL_AMBIENT, m_ambient);
    SendColor(number, GL_DIFFUSE, m_diffuse);
    SendColor(number, GL_SPECULAR, m_specular);
    Setup(number);
    glEnable((GLenum)number);
    // Comes after Setup, which needs the identity, and restores the caller's matrix for whatever
    // is set up or drawn next.
    if (m_eye)
        glPopMatrix();
}

// Lights at a position, and the point lights among them.
#include "light/LcOaPositionLight.h"

#include <GL/gl.h>

#include "light/LcOaPointLight.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

// Streams and compares the position, attenuation and radius of positioned lights, and sends the
// first two to OpenGL. Each method handles the common part through LcOaCommonLight and adds its
// own fields, in the same order for writing and reading since the fields follow each other
// untagged. Point lights reuse this from version 5 on and leave out the radius for older streams.
int LcOaPositionLight::m_class_type = 0;
int LcOaPointLight::m_class_type = 0;

// Attenuation (1, 0, 0) makes OpenGL's factor 1 / (1 + 0d + 0d²) = 1, so a new light does not fade
// with distance.
LcOaPositionLight::LcOaPositionLight() : m_position(0.0, 0.0, 0.0), m_attenuation(1.0, 0.0, 0.0) {}

LcOaPositionLight::~LcOaPositionLight() = default;

int LcOaPositionLight::GetType() const
{
    return m_class_type;
}

unsigned LcOaPositionLight::InternalSizeOf() const
{
    return sizeof(LcOaPositionLight);
}

void LcOaPositionLight::WriteOldPosition(LcUWriteStream *stream) const
{
    WriteTriple(stream, m_position.GetValue());
}

void LcOaPositionLight::ReadOldPosition(LcUReadStream *stream)
{
    ReadTriple(stream, m_position.GetValue());
}

void LcOaPositionLight::WriteAttenuation(LcUWriteStream *stream) const
{
    WriteTriple(stream, m_attenuation.GetValue());
}

void LcOaPositionLight::ReadAttenuation(LcUReadStream *stream)
{
    ReadTriple(stream, m_attenuation.GetValue());
}

// Despite their names, the old-position helpers serve this layout too; only the radius at the end
// sets it apart from the old point light layout.
void LcOaPositionLight::WriteContents(LcUWriteStream *stream) const
{
    LcOaCommonLight::WriteContents(stream);
    WriteOldPosition(stream);
    WriteAttenuation(stream);
    stream->WriteDouble(m_radius);
}

void LcOaPositionLight::ReadContents(LcUReadStream *stream)
{
    LcOaCommonLight::ReadContents(stream);
    ReadOldPosition(stream);
    ReadAttenuation(stream);
    m_radius = stream->ReadDouble();
}

int LcOaPositionLight::EqualContents(const LcOaLight *other) const
{
    // The cast relies on Equals having matched the classes.
    const LcOaPositionLight *light = static_cast<const LcOaPositionLight *>(other);
    return SameTriple(m_position.GetValue(), light->m_position.GetValue()) &&
           SameTriple(m_attenuation.GetValue(), light->m_attenuation.GetValue()) &&
           m_radius == light->m_radius && LcOaCommonLight::EqualContents(other);
}

void LcOaPositionLight::Setup(int light) const
{
    GLenum number = (GLenum)light;
    // The fourth coordinate 1 makes the light positional; 0 would make it directional. OpenGL
    // transforms the position by the modelview matrix current at this call, so the view must be
    // set before.
    const GLfloat position[4] = {(GLfloat)m_position[0], (GLfloat)m_position[1], (GLfloat)m_position[2],
                                 1.0f};
    glLightfv(number, GL_POSITION, position);
    glLightf(number, GL_CONSTANT_ATTENUATION, (GLfloat)m_attenuation[0]);
    glLightf(number, GL_LINEAR_ATTENUATION, (GLfloat)m_attenuation[1]);
    glLightf(number, GL_QUADRATIC_ATTENUATION, (GLfloat)m_attenuation[2]);
}

// ---------------------------------------------------------------------------

LcOaPointLight::~LcOaPointLight() = default;

int LcOaPointLight::GetType() const
{
    return m_class_type;
}

void *LcOaPointLight::Create(LcUReadStream *, int)
{
    // Converted to LcOaBase before it becomes a void pointer, so the receiver must cast back to
    // that same type.
    return static_cast<LcOaBase *>(new LcOaPointLight);
}

void LcOaPointLight::WriteContents(LcUWriteStream *stream) const
{
    // The layout follows the version being written here, and the version of the data being read in
    // ReadContents.
    if (!IsOldLayout(stream->GetFormatVersion())) {
        LcOaPositionLight::WriteContents(stream);
        return;
    }
    LcOaCommonLight::WriteContents(stream);
    WriteOldPosition(stream);
    WriteAttenuation(stream);
}

void LcOaPointLight::ReadContents(LcUReadStream *stream)
{
    if (!IsOldLayout(stream->GetCurrentReadVersion())) {
        LcOaPositionLight::ReadContents(stream);
        return;
    }
    LcOaCommonLight::ReadContents(stream);
    ReadOldPosition(stream);
    ReadAttenuation(stream);
    // Old data holds no radius, so any value the object had is cleared. A light with radius 5
    // comes back from an old layout with 0 and then compares unequal.
    SetRadiusOfInfluence(0.0);
}

void LcOaPointLight::Setup(int light) const
{
    LcOaPositionLight::Setup(light);
    // A cutoff of 180 means no cone. It must be set each time, because the OpenGL light keeps the
    // cutoff of a spot light that used the same number earlier.
    glLightf((GLenum)light, GL_SPOT_CUTOFF, 180.0f);
}

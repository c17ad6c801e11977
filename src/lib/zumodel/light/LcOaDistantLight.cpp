// Distant (directional) lights.
#include "light/LcOaDistantLight.h"

#include <GL/gl.h>

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

int LcOaDistantLight::m_class_type = 0;

LcOaDistantLight::LcOaDistantLight()
{
    // Shines along negative z, which for an eye light is the direction OpenGL's viewer looks.
    m_direction.SetUnitValue(0.0, 0.0, -1.0);
}

LcOaDistantLight::~LcOaDistantLight() = default;

int LcOaDistantLight::GetType() const
{
    return m_class_type;
}

unsigned LcOaDistantLight::InternalSizeOf() const
{
    return sizeof(LcOaDistantLight);
}

// The cast to LcOaBase comes before the conversion to void, because a void pointer may be turned
// back only into the type it was made from.
void *LcOaDistantLight::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaDistantLight);
}

void LcOaDistantLight::WriteContents(LcUWriteStream *stream) const
{
    LcOaCommonLight::WriteContents(stream);
    WriteTriple(stream, m_direction.GetValue());
}

// Reads in the order WriteContents writes: the common part, then the direction.
void LcOaDistantLight::ReadContents(LcUReadStream *stream)
{
    LcOaCommonLight::ReadContents(stream);
    // Kept as stored, so that the light writes back the same values.
    ReadTriple(stream, m_direction.EditUnitValue());
}

int LcOaDistantLight::EqualContents(const LcOaLight *other) const
{
    const LcOaDistantLight *light = static_cast<const LcOaDistantLight *>(other);
    return SameTriple(m_direction.GetValue(), light->m_direction.GetValue()) &&
           LcOaCommonLight::EqualContents(other);
}

// The fourth component 0 makes the light directional, so only the direction counts: the default
// (0, 0, -1) is sent as (0, 0, 1, 0).
void LcOaDistantLight::Setup(int light) const
{
    GLenum number = (GLenum)light;
    // OpenGL's directional lights are given by the way towards the light.
    const GLfloat position[4] = {(GLfloat)-m_direction[0], (GLfloat)-m_direction[1], (GLfloat)-m_direction[2],
                                 0.0f};
    glLightfv(number, GL_POSITION, position);
    // OpenGL keeps a light's parameters until they are set again, so values left by a spot or
    // position light under the same number are reset: 180 means no cone, and 1, 0, 0 no fall-off.
    glLightf(number, GL_SPOT_CUTOFF, 180.0f);
    glLightf(number, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(number, GL_LINEAR_ATTENUATION, 0.0f);
    glLightf(number, GL_QUADRATIC_ATTENUATION, 0.0f);
}

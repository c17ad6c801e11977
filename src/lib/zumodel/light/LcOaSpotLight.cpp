// Spot lights.
#include "light/LcOaSpotLight.h"

#include <GL/gl.h>

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

// Adds a cone to a positioned light: a direction, a drop-off rate and a cutoff angle, which are
// streamed, compared and sent to OpenGL. Each method lets LcOaPositionLight handle the shared
// fields, except in the old stream layout, where the direction sits between position and
// attenuation and the parts are therefore handled one by one.
int LcOaSpotLight::m_class_type = 0;

namespace
{

constexpr double kDegreesPerRadian = 57.29577951308232;
// OpenGL's spot exponent runs from 0 to 128.
constexpr double kMaxSpotExponent = 128.0;
constexpr double kDefaultCutoff = 0.78539816339744830962; // 45 degrees

} // namespace

LcOaSpotLight::LcOaSpotLight() : m_cutoff_angle(kDefaultCutoff)
{
    // Down the negative z axis, which is also OpenGL's own default spot direction.
    m_direction.SetUnitValue(0.0, 0.0, -1.0);
}

LcOaSpotLight::~LcOaSpotLight() = default;

int LcOaSpotLight::GetType() const
{
    return m_class_type;
}

unsigned LcOaSpotLight::InternalSizeOf() const
{
    return sizeof(LcOaSpotLight);
}

void *LcOaSpotLight::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaSpotLight);
}

void LcOaSpotLight::WriteContents(LcUWriteStream *stream) const
{
    // Old order: common, position, direction, attenuation. New order: common, position,
    // attenuation, radius, direction. ReadContents must branch in the same way, or the doubles
    // land in the wrong fields.
    if (IsOldLayout(stream->GetFormatVersion())) {
        LcOaCommonLight::WriteContents(stream);
        WriteOldPosition(stream);
        WriteTriple(stream, m_direction.GetValue());
        WriteAttenuation(stream);
    } else {
        LcOaPositionLight::WriteContents(stream);
        WriteTriple(stream, m_direction.GetValue());
    }
    stream->WriteDouble(m_drop_off_rate);
    stream->WriteDouble(m_cutoff_angle);
}

void LcOaSpotLight::ReadContents(LcUReadStream *stream)
{
    if (IsOldLayout(stream->GetCurrentReadVersion())) {
        LcOaCommonLight::ReadContents(stream);
        ReadOldPosition(stream);
        ReadTriple(stream, m_direction.EditUnitValue());
        ReadAttenuation(stream);
        // The old layout has no radius, so a value left in the object is cleared.
        SetRadiusOfInfluence(0.0);
    } else {
        LcOaPositionLight::ReadContents(stream);
        ReadTriple(stream, m_direction.EditUnitValue());
    }
    m_drop_off_rate = stream->ReadDouble();
    m_cutoff_angle = stream->ReadDouble();
}

int LcOaSpotLight::EqualContents(const LcOaLight *other) const
{
    const LcOaSpotLight *light = static_cast<const LcOaSpotLight *>(other);
    return SameTriple(m_direction.GetValue(), light->m_direction.GetValue()) &&
           m_drop_off_rate == light->m_drop_off_rate && m_cutoff_angle == light->m_cutoff_angle &&
           LcOaPositionLight::EqualContents(other);
}

void LcOaSpotLight::Setup(int light) const
{
    LcOaPositionLight::Setup(light);
    GLenum number = (GLenum)light;
    // OpenGL reads only three values for a spot direction, so the fourth is ignored. The direction
    // is turned by the modelview matrix current at this call, as the position is.
    const GLfloat direction[4] = {(GLfloat)m_direction[0], (GLfloat)m_direction[1], (GLfloat)m_direction[2],
                                  1.0f};
    glLightfv(number, GL_SPOT_DIRECTION, direction);
    // Radians to degrees: the default 0.7854 gives 45. OpenGL accepts 0 to 90 or exactly 180, and
    // on other values reports an error and keeps the earlier cutoff.
    glLightf(number, GL_SPOT_CUTOFF, (GLfloat)(m_cutoff_angle * kDegreesPerRadian));
    // A rate from 0 to 1 covers OpenGL's range: 0.25 gives 32, and 0 gives an even cone.
    glLightf(number, GL_SPOT_EXPONENT, (GLfloat)(m_drop_off_rate * kMaxSpotExponent));
}

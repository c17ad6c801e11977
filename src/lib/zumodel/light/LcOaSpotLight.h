// LcOaSpotLight: a light shining in a cone from its position.
#pragma once

#include "light/LcOaPositionLight.h"
#include "vector/LcLUnitVec3f.h"

class LcOaSpotLight : public LcOaPositionLight
{
public:
    LcOaSpotLight();
    ~LcOaSpotLight() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // Below version 5: the common part, position, direction and attenuation;
    // from 5 on: the position light's form, then the direction. Both then
    // the drop-off rate and the cutoff angle (radians) as doubles.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    int EqualContents(const LcOaLight *other) const override;
    // As a position light, with the spot's direction, cutoff (degrees) and
    // exponent (the drop-off rate times 128).
    void Setup(int light) const override;

    const LcLUnitVec3f &GetDirection() const { return m_direction; }
    void SetDirection(const LcLUnitVec3f &direction) { m_direction = direction; }
    double GetDropOffRate() const { return m_drop_off_rate; }
    void SetDropOffRate(double rate) { m_drop_off_rate = rate; }
    double GetCutoffAngle() const { return m_cutoff_angle; }
    void SetCutoffAngle(double radians) { m_cutoff_angle = radians; }

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);

private:
    LcLUnitVec3f m_direction;
    double m_drop_off_rate = 0.0;
    double m_cutoff_angle;
};

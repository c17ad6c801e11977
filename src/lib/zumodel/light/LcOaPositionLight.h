// LcOaPositionLight: the base of lights at a position (point and spot
// lights), with their attenuation and radius of influence. The radius is
// kept and compared but not sent to OpenGL.
#pragma once

#include "light/LcOaCommonLight.h"
#include "vector/LcLPos3f.h"

class LcOaPositionLight : public LcOaCommonLight
{
public:
    LcOaPositionLight();
    ~LcOaPositionLight() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The common part, the position and attenuation (three doubles each) and
    // the radius of influence.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    int EqualContents(const LcOaLight *other) const override;
    // A positional OpenGL light with the attenuation.
    void Setup(int light) const override;

    const LcLPos3f &GetPosition() const { return m_position; }
    void SetPosition(const LcLPos3f &position) { m_position = position; }
    // Constant, linear and quadratic.
    const LcLVec3f &GetAttenuation() const { return m_attenuation; }
    void SetAttenuation(const LcLVec3f &attenuation) { m_attenuation = attenuation; }
    double GetRadiusOfInfluence() const { return m_radius; }
    void SetRadiusOfInfluence(double radius) { m_radius = radius; }

    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    // The position and attenuation of the layouts below version 5, which
    // had no radius.
    void WriteOldPosition(LcUWriteStream *stream) const;
    void ReadOldPosition(LcUReadStream *stream);
    void WriteAttenuation(LcUWriteStream *stream) const;
    void ReadAttenuation(LcUReadStream *stream);

private:
    LcLPos3f m_position;
    LcLVec3f m_attenuation;
    double m_radius = 0.0;
};

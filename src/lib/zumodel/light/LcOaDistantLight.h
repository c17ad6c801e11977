// LcOaDistantLight: a light infinitely far away, shining in one direction.
#pragma once

#include "light/LcOaCommonLight.h"
#include "vector/LcLUnitVec3f.h"

class LcOaDistantLight : public LcOaCommonLight
{
public:
    LcOaDistantLight();
    ~LcOaDistantLight() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The common part, then the direction as three doubles.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    int EqualContents(const LcOaLight *other) const override;
    // A directional OpenGL light towards minus the direction, no spot, no
    // attenuation.
    void Setup(int light) const override;

    // The direction the light travels.
    const LcLUnitVec3f &GetDirection() const { return m_direction; }
    void SetDirection(const LcLUnitVec3f &direction) { m_direction = direction; }

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);

private:
    LcLUnitVec3f m_direction;
};

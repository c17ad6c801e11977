// LcOaPointLight: a light shining in every direction from its position.
#pragma once

#include "light/LcOaPositionLight.h"

class LcOaPointLight : public LcOaPositionLight
{
public:
    LcOaPointLight() = default;
    ~LcOaPointLight() override;
    int GetType() const override;
    // From version 5 the position light's form; below it the common part,
    // the position and the attenuation, without a radius.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    // As a position light, with no spot.
    void Setup(int light) const override;

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);
};

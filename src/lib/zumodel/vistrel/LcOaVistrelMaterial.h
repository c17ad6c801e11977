// LcOaVistrelMaterial: a rendering material of up to five shaders, one per
// shader class (colour, displacement, reflectance, texture space,
// transparency); each slot owns its shader or is empty.
#pragma once

#include "vistrel/LcOaShader.h"

class LcOaVistrelMaterial
{
public:
    enum ShaderClass
    {
        eCOLOR = 0,
        eDISPLACEMENT = 1,
        eREFLECTANCE = 2,
        eTEXTURE_SPACE = 3,
        eTRANSPARENCY = 4,
        eNUM_SHADER_CLASSES = 5
    };

    LcOaVistrelMaterial() = default;
    LcOaVistrelMaterial(const LcOaVistrelMaterial &other) { *this = other; }
    LcOaVistrelMaterial &operator=(const LcOaVistrelMaterial &other);
    ~LcOaVistrelMaterial();

    // Takes the shader; null empties the slot.
    void SetShader(ShaderClass slot, LcOaShader *shader);
    LcOaShader *GetShader(ShaderClass slot) const { return m_shaders[slot]; }

    bool operator==(const LcOaVistrelMaterial &other) const;
    bool operator!=(const LcOaVistrelMaterial &other) const { return !(*this == other); }

    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

private:
    LcOaShader *m_shaders[eNUM_SHADER_CLASSES] = {};
};

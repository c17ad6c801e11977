#pragma once
// LcOwLightConvert: the lights a model brings, as kit light shaders.
//
// When a review's lights element is still empty, the distant, point and spot
// lights of the loaded model become kit light shaders so that the first
// render is lit like the model. Every kind carries its diffuse colour as a
// unit colour and an intensity (the colour's length) and casts shadows; a
// point or spot light carries its position, and its OpenGL attenuation
// becomes the kit's fall-off kind with the intensity scaled by the
// coefficient the fall-off keeps; a spot light aims at its position plus its
// direction and opens its cone to twice its cut-off half-angle.
//
// Each conversion answers a kit status and the new shader, which the caller
// owns. The caller uses the light only when the status is 0: a shader the
// kit cannot make answers null and 0x40000022, an argument the kit refuses
// answers its non-zero status with the shader still made.

#include "lisystem.h"

class LcOaCommonLight;
class LcOaDistantLight;
class LcOaPointLight;
class LcOaPositionLight;
class LcOaSpotLight;
struct _LtShader;

class LcOwLightConvert
{
public:
    // A "distant" light at minus the light's direction, shining towards the
    // origin.
    static LtStatus MakeDistantLightShader(const LcOaDistantLight &light, _LtShader **shader);
    // A "point" light at the light's position.
    static LtStatus MakePointLightShader(const LcOaPointLight &light, _LtShader **shader);
    // A "spot" light at the light's position, towards position + direction.
    static LtStatus MakeSpotLightShader(const LcOaSpotLight &light, _LtShader **shader);

    // "colour" the diffuse colour normalised (black stays black),
    // "intensity" its length, and shadows on; the OR of the kit's statuses.
    static LtStatus SetLightColourArgs(const LcOaCommonLight &light, _LtShader *shader);
    // The colour arguments, "location" the position, "fall off" chosen by
    // which attenuation coefficients are present and "intensity" scaled by
    // the reciprocal of the coefficient that fall-off keeps.
    static LtStatus SetPointLightArgs(const LcOaPositionLight &light, _LtShader *shader);

private:
    LcOwLightConvert() = delete;
};

// The model's distant, point and spot lights as kit light shaders.
#include "light/LcOwLightConvert.h"

#include "lishaddb.h"

#include "light/LcOaDistantLight.h"
#include "light/LcOaPointLight.h"
#include "light/LcOaSpotLight.h"
#include "vector/LcLVecTypes.h"

namespace
{

// The kit's class of light shaders.
constexpr LtNat32 kLightClass = 0x50008;
// What a conversion answers when the kit makes no shader of the name.
constexpr LtStatus kNoShader = 0x40000022;
// The kit's shadow type 2, the one it falls back to for a light without a
// shadow-map resolution, so that the converted light shadows in every
// renderer.
constexpr LtNat32 kShadowType = 2;
// The kit's fall-off kinds, by the attenuation terms they keep.
enum FallOff : LtNat32
{
    eNO_FALL_OFF = 1,
    eCONSTANT_LINEAR = 2,
    eCONSTANT_QUADRATIC = 3,
    eLINEAR = 4,
    eQUADRATIC = 5
};
// A model spot's cut-off is the half-angle of its cone in radians, the kit's
// "cone angle" the whole angle in degrees: 2 × 180 / π.
constexpr double kConeDegreesPerCutoffRadian = 114.59155902616465;

LtStatus SetTriple(LtShader shader, const char *name, LtNat32 type, double x, double y, double z)
{
    LtData d{};
    d.type = type;
    d.value.v[0] = x;
    d.value.v[1] = y;
    d.value.v[2] = z;
    return LiShaderSetArg(shader, name, &d);
}

LtStatus SetPoint(LtShader shader, const char *name, const LcLPos3f &p)
{
    return SetTriple(shader, name, LtTypePoint, p[0], p[1], p[2]);
}

LtStatus SetReal(LtShader shader, const char *name, double value)
{
    const LtData d = RlDataReal(value, LtTypeFloat);
    return LiShaderSetArg(shader, name, &d);
}

LtStatus SetWord(LtShader shader, const char *name, LtNat32 type, LtNat32 value)
{
    const LtData d = RlDataNat32(value, type);
    return LiShaderSetArg(shader, name, &d);
}

// A new light shader of the kit's prototype name into *shader; kNoShader
// with null when the kit has none.
LtStatus Create(const char *name, LtShader *shader)
{
    *shader = LiShaderCreate(kLightClass, name);
    return *shader ? 0 : kNoShader;
}

} // namespace

LtStatus LcOwLightConvert::SetLightColourArgs(const LcOaCommonLight &light, _LtShader *shader)
{
    LcLVec3f colour = light.GetDiffuseColor();
    const double intensity = colour.Normalize();
    return SetTriple(shader, "colour", LtTypeColour, colour[0], colour[1], colour[2]) |
           SetReal(shader, "intensity", intensity) | SetWord(shader, "shadow type", LtTypeEnum, kShadowType) |
           SetWord(shader, "shadows", LtTypeBoolean, 1);
}

LtStatus LcOwLightConvert::SetPointLightArgs(const LcOaPositionLight &light, _LtShader *shader)
{
    LtStatus status = SetLightColourArgs(light, shader);
    status |= SetPoint(shader, "location", light.GetPosition());
    // The kit's fall-off keeps one attenuation term beside an optional
    // constant one; the intensity is divided by the coefficient of the term
    // that decides how the light fades, the linear before the quadratic.
    const LcLVec3f &a = light.GetAttenuation();
    const double constant = a[0], linear = a[1], quadratic = a[2];
    LtNat32 fallOff = eNO_FALL_OFF;
    double factor = 1.0;
    if (linear != 0) {
        fallOff = constant != 0 ? eCONSTANT_LINEAR : eLINEAR;
        factor = 1.0 / linear;
    } else if (quadratic != 0) {
        fallOff = constant != 0 ? eCONSTANT_QUADRATIC : eQUADRATIC;
        factor = 1.0 / quadratic;
    } else if (constant != 0) {
        factor = 1.0 / constant;
    }
    status |= SetWord(shader, "fall off", LtTypeEnum, fallOff);
    LtData intensity{};
    status |= LiShaderGetArg(shader, "intensity", &intensity);
    status |= SetReal(shader, "intensity", intensity.value.d * factor);
    return status;
}

LtStatus LcOwLightConvert::MakeDistantLightShader(const LcOaDistantLight &light, _LtShader **shader)
{
    LtStatus status = Create("distant", shader);
    if (!*shader)
        return status;
    status |= SetLightColourArgs(light, *shader);
    const LcLUnitVec3f &d = light.GetDirection();
    status |= SetTriple(*shader, "location", LtTypePoint, -d[0], -d[1], -d[2]);
    status |= SetTriple(*shader, "to", LtTypePoint, 0, 0, 0);
    return status;
}

LtStatus LcOwLightConvert::MakePointLightShader(const LcOaPointLight &light, _LtShader **shader)
{
    LtStatus status = Create("point", shader);
    if (!*shader)
        return status;
    return status | SetPointLightArgs(light, *shader);
}

LtStatus LcOwLightConvert::MakeSpotLightShader(const LcOaSpotLight &light, _LtShader **shader)
{
    LtStatus status = Create("spot", shader);
    if (!*shader)
        return status;
    status |= SetPointLightArgs(light, *shader);
    LcLPos3f to = light.GetPosition();
    to += light.GetDirection();
    status |= SetPoint(*shader, "to", to);
    status |= SetReal(*shader, "cone angle", light.GetCutoffAngle() * kConeDegreesPerCutoffRadian);
    return status;
}

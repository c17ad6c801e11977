// A stand-in for the shading module's current light list (kept as set)
// and its light shading, which knows no light.
#include "FakeShading.h"

namespace
{

LtShaderReference *&CurrentLightList()
{
    static LtShaderReference *list = nullptr;
    return list;
}

} // namespace

LtShaderReference *LiLightListGet(void)
{
    return CurrentLightList();
}

LtStatus LiLightListSet(LtShaderReference *list)
{
    CurrentLightList() = list;
    return 0;
}

LtStatus LiLightShadingInitialise(LtInt32, LtNat32 *flags)
{
    if (flags)
        *flags = 0;
    return 0;
}

LtStatus LiLightShadingTerminate(void)
{
    return 0;
}

LtStatus LiLightIrradianceAtPoint(LtShader, LtInt32, void *, void *, const double *, const double *, double,
                                  double, double, double *colour, LtNat32 *lit)
{
    if (colour)
        colour[0] = colour[1] = colour[2] = 0;
    if (lit)
        *lit = 0;
    return 0x40000012;
}

LtStatus LiLightEvaluatePower(LtShader, double *colour, LtNat32 *word)
{
    if (colour)
        colour[0] = colour[1] = colour[2] = 0;
    if (word)
        *word = 0;
    return 0x40000012;
}

LtStatus LiLightGetPrimitive(LtShader, void **primitive)
{
    if (primitive)
        *primitive = nullptr;
    return 0x40000012;
}

LtStatus LiLightGenericLightInitialise(LtGenericLight)
{
    return 0x40000012;
}

LtGenericLight LiLightAliasGetLight(LtShader)
{
    return nullptr;
}

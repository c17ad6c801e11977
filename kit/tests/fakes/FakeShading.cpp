// A stand-in for the shading module's current light list (kept as set)
// and its light shading, which knows no light.
#include "FakeShading.h"

#include <new>

namespace
{

LtShaderReference *&CurrentLightList()
{
    // The function-local static gives the getter and the setter one shared slot, null until the
    // first set.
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
    // Only the pointer is stored and no reference is counted here, so the caller has to keep the
    // list alive while it is current. Null unsets it.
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
    // Both outputs are optional, and those given are zeroed even though the status is not 0, so a
    // caller that reads the colour regardless adds no light.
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

LtStatus LiLightIlluminatePoint(LtShader, LtInt32, void *, void *, const double *, const double *, double,
                                double, double, LtLightSample *samples)
{
    if (samples)
        *samples = nullptr;
    return 0x40000012;
}

LtStatus LiShaderPushEnvironment(void)
{
    return 0;
}

LtStatus LiShaderPopEnvironment(void)
{
    return 0;
}

LtStatus LiLightPointToPointHardShadow(void *, const double *, const double *, LtNat32, LtNat32, double,
                                       double *transmission)
{
    // The transmission is required, unlike the outputs of the light calls above, which may be
    // null.
    if (!transmission)
        return 0x20000012;
    *transmission = 1.0;
    return 0;
}

LtStatus LiLightPointToPointTransparentHardShadow(LtNat32, void *, const double *, const double *, LtNat32,
                                                  LtNat32, double, double *transmission, double *)
{
    // The last parameter is unnamed because it is never written: the caller's colour keeps the
    // value it came with.
    if (!transmission)
        return 0x20000012;
    *transmission = 1.0;
    return 0;
}

namespace
{

// What a stand-in plug-in light keeps: its references.
struct FakePluginLight
{
    // Counts the reference records made for this light and not yet destroyed. The light can be
    // deleted only at 0.
    LtNat32 references = 0;
};
struct FakePluginLightReference
{
    // Null when the reference was made for no light.
    FakePluginLight *light;
};

FakePluginLight *Of(RlPluginLight *light)
{
    // The public type is only declared, so its pointers are really FakePluginLight pointers in
    // disguise. The cast holds only for what LiShadingPluginLightCreate returned.
    return reinterpret_cast<FakePluginLight *>(light);
}

} // namespace

RlPluginLight *LiShadingPluginLightCreate(void)
{
    return reinterpret_cast<RlPluginLight *>(new (std::nothrow) FakePluginLight{});
}

LtStatus LiShadingPluginLightDestroy(RlPluginLight *light)
{
    // After two references are made and one destroyed the count is 1, so the light is refused and
    // left untouched until the second goes too.
    if (!light || Of(light)->references != 0)
        return 0x20000012;
    delete Of(light);
    return 0;
}

LtStatus LiShadingPluginLightCallBackSet(RlPluginLight *light, LtNat32, LtFunc)
{
    return light ? 0 : 0x20000012;
}

LtStatus LiShadingPluginLightRegister(RlPluginLight *light)
{
    return light ? 0 : 0x20000012;
}

LtStatus LiShadingPluginLightUnregister(RlPluginLight *light)
{
    return light ? 0 : 0x20000012;
}

LtStatus LiShadingPluginLightIsRegistered(RlPluginLight *light, LtNat32 *registered)
{
    if (!light || !registered)
        return 0x20000012;
    *registered = 0;
    return 0;
}

RlPluginLightReference *LiPluginLightReferenceCreate(RlPluginLight *light)
{
    auto *r = new (std::nothrow) FakePluginLightReference{Of(light)};
    // Counted only once the record exists: a failed allocation would otherwise leave a count that
    // no destroy call could lower, and the light could not be deleted.
    if (r && light)
        ++Of(light)->references;
    return reinterpret_cast<RlPluginLightReference *>(r);
}

LtStatus LiPluginLightReferenceDestroy(RlPluginLightReference *reference, LtNat32)
{
    auto *r = reinterpret_cast<FakePluginLightReference *>(reference);
    if (!r)
        return 0;
    // The test for 0 keeps the unsigned count from wrapping. Reaching 0 does not delete the light,
    // which still needs its own destroy call.
    if (r->light && r->light->references)
        --r->light->references;
    delete r;
    return 0;
}

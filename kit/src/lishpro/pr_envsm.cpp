// The simple environment light: N distant lights over the whole sphere,
// the first half over the hemisphere above z and the rest below it, each
// coloured by the current environment map averaged over its share of the
// sphere (widened by the softness), with the colour's saturation raised or
// lowered on request.
#include "licolour.h"
#include "limemman.h"
#include "pr_envlt.h"
#include "sh_light.h"
#include "si_env.h"

#include <algorithm>
#include <cmath>
#include <cstring>

LI_EXPORT void LiEnvironmentSample(double *colour, RlEnvironmentMap *map, const double *position,
                                   const double *direction, double footprint);

namespace
{

constexpr LtNat32 kLightClass = 0x50008;
constexpr double kFourPi = 12.566370614359172;
constexpr LtNat32 kColourChanges =
    kRlEnvChangeSamples | kRlEnvChangeColourSoftness | kRlEnvChangeMap | kRlEnvChangeSaturation;

RlSimpleEnvironmentExtension *Extension(const RlEnvironmentLight *r)
{
    return static_cast<RlSimpleEnvironmentExtension *>(r->extension);
}

LtStatus CreateExtension(RlEnvironmentLight *r)
{
    auto *x = static_cast<RlSimpleEnvironmentExtension *>(LiAllocate(sizeof(RlSimpleEnvironmentExtension)));
    if (!x)
        return kRlProNoMemory;
    // Every field is set through set-argument before the first populate;
    // the record starts zeroed so that a copy never reads undefined bytes.
    std::memset(x, 0, sizeof *x);
    x->axis[2] = 1;
    r->extension = x;
    return 0;
}

LtStatus CopyExtension(RlEnvironmentLight *to, const RlEnvironmentLight *from)
{
    if (!to->extension || !from->extension)
        return kRlProBadArgument;
    std::memcpy(to->extension, from->extension, sizeof(RlSimpleEnvironmentExtension));
    return 0;
}

LtStatus FreeExtension(RlEnvironmentLight *r)
{
    LiDeallocate(r->extension);
    r->extension = nullptr;
    return 0;
}

// One hemisphere's children: count of them from the ring's first + offset
// (or new ones), drawn about the extension's axis.
LtStatus Pass(RlEnvironmentLight *r, LtShader light, LtNat32 offset, LtNat32 count)
{
    RlSimpleEnvironmentExtension *x = Extension(r);
    const bool fresh = (r->changes & kRlEnvChangeSamples) != 0;
    const bool recolour = (r->changes & kColourChanges) != 0;
    const double n = static_cast<double>(r->samples);
    // The share of the sphere each child stands for; a document's softness
    // past the argument checks (negative, NaN or infinite) samples a point.
    double footprint = kFourPi / n * x->softness;
    if (!(footprint >= 0) || !std::isfinite(footprint))
        footprint = 0;
    const double origin[3] = {0, 0, 0};
    for (LtNat32 k = 0; k < count; ++k) {
        LtShader child =
            fresh ? LiShaderCreate(kLightClass, "distant") : RlEnvironmentChildAt(r->children, offset + k);
        if (!child)
            return fresh ? kRlProNoMemory : kRlProBadArgument;
        double location[3], colour[3] = {0, 0, 0};
        RlEnvironmentHemisphereDirection(x->axis, location);
        if (recolour) {
            LiEnvironmentSample(colour, nullptr, origin, location, footprint);
            if (x->saturation != 0)
                if (LtStatus status = RlEnvironmentSaturate(colour, x->saturation)) {
                    if (fresh)
                        LiShaderDestroy(child);
                    return status;
                }
        }
        if (LtStatus status =
                RlEnvironmentChildSet(r, light, child, fresh, location, recolour ? colour : nullptr, nullptr,
                                      r->intensity / n, r->units))
            return status;
    }
    return 0;
}

LtStatus Populate(RlEnvironmentLight *r, LtShader light)
{
    RlSimpleEnvironmentExtension *x = Extension(r);
    if (!x)
        return kRlProBadArgument;
    const void *map = LiEnvironmentGet();
    if (map != x->lastMap) {
        r->changes |= kRlEnvChangeMap;
        x->lastMap = map;
    }
    x->samples = r->samples;
    const LtNat32 upper = r->samples / 2;
    x->axis[0] = x->axis[1] = 0;
    x->axis[2] = 1;
    LtStatus status = Pass(r, light, 0, upper);
    x->axis[2] = -1;
    if (status == 0)
        status = Pass(r, light, upper, r->samples - upper);
    x->axis[2] = 1;
    r->changes = 0;
    return status;
}

} // namespace

LtStatus RlEnvironmentSaturate(double colour[3], double amount)
{
    const double m = std::max({colour[0], colour[1], colour[2]});
    if (!(m > 0))
        return 0;
    const bool scaled = m > 1;
    if (scaled)
        for (int i = 0; i < 3; ++i)
            colour[i] /= m;
    double hls[3];
    if (LtStatus status = LiColourRGBFloatToHLS(colour, hls))
        return status;
    // A grey has no hue (-1): a saturation given to it would turn it into
    // whatever colour that hue converts to, so it stays grey.
    if (hls[0] < 0) {
        if (scaled)
            for (int i = 0; i < 3; ++i)
                colour[i] *= m;
        return 0;
    }
    if (amount > 0)
        hls[2] += amount * (1 - hls[2]);
    else if (amount < 0)
        hls[2] *= amount + 1;
    if (LtStatus status = LiColourHLSToRGBFloat(hls, colour))
        return status;
    if (scaled)
        for (int i = 0; i < 3; ++i)
            colour[i] *= m;
    return 0;
}

LtStatus LiLightSimpleEnvironmentSetup(RlEnvironmentLight *r)
{
    if (!r)
        return kRlProBadArgument;
    r->pointVeto = nullptr;
    r->directionVeto = nullptr;
    r->extensionCreate = CreateExtension;
    r->extensionCopy = CopyExtension;
    r->extensionFree = FreeExtension;
    r->populate = Populate;
    return 0;
}

LtStatus LiLightSimpleEnvironmentSetArg(LtShader light, RlEnvironmentLight *r, LtNat32 code,
                                        const LtData *value)
{
    if (!light || !r || !value || !r->extension)
        return kRlProBadArgument;
    RlSimpleEnvironmentExtension *x = Extension(r);
    const LtStatus base = LiLightBaseEnvironmentSetArg(light, r, code, value);
    if (!(base & 0x100)) {
        if (code == 12 && value->type == LtTypeNat32)
            x->samples = r->samples;
        return 0;
    }
    double *field = code == 13 ? &x->softness : code == 15 ? &x->saturation : nullptr;
    if (!field)
        return kRlEnvUnknownCode;
    if (value->type != LtTypeFloat)
        return kRlProBadArgument;
    if (r->children && value->value.d != *field)
        r->changes |= code == 13 ? kRlEnvChangeColourSoftness : kRlEnvChangeSaturation;
    *field = value->value.d;
    return 0;
}

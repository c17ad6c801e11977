// The radiosity plug-in light.
#include "rp_plgin.h"

#include "ge_model.h"
#include "rp_entity.h"
#include "rp_state.h"
#include "sh_pipe.h"
#include "sh_plgin.h"
#include "sh_rayrq.h"

#include <cmath>

namespace
{

constexpr LtStatus kNoLight = 0x20000006;
constexpr LtNat32 kShadingModule = 5;
// Primitive flags of a mesh copy: direct light taken out, area lights'
// taken out.
constexpr LtNat32 kDirectRemoved = 0x100000, kAreaRemoved = 0x200000;
// The diffuse term's reflectance class.
constexpr LtNat32 kDiffuseClass = 0;

RlPluginLight *g_light = nullptr;
// The reference the module keeps, so that the light outlives a shading
// module that ends first and lets go of its registered list.
RlPluginLightReference *g_held = nullptr;

// Calls f on every primitive of the kit's current list until it fails.
template <class F>
LtStatus EachPrimitive(F &&f)
{
    auto *last = reinterpret_cast<RlGenericReference *>(LiPrimitiveListGet());
    if (!last)
        return 0;
    RlGenericReference *n = last;
    do {
        n = n->next;
        if (!n)
            break;
        if (auto *p = static_cast<LtPrimitive>(n->data))
            if (const LtStatus status = f(p))
                return status;
    } while (n != last);
    return 0;
}

} // namespace

LtStatus RlRadiosityPluginLightCreate()
{
    if (g_light)
        return 0;
    RlPluginLight *light = LiShadingPluginLightCreate();
    if (!light)
        return kNoLight;
    LtStatus status = LiShadingPluginLightCallBackSet(light, kRlPluginImageBegin,
                                                      reinterpret_cast<LtFunc>(RlRadiosityPluginLightAttach));
    status |= LiShadingPluginLightCallBackSet(light, kRlPluginImageEnd,
                                              reinterpret_cast<LtFunc>(RlRadiosityPluginLightDetach));
    status |= LiShadingPluginLightCallBackSet(light, kRlPluginBeforeTerm,
                                              reinterpret_cast<LtFunc>(RlRadiosityPluginLightIlluminate));
    g_held = status ? nullptr : LiPluginLightReferenceCreate(light);
    if (!g_held) {
        LiShadingPluginLightDestroy(light);
        return kNoLight;
    }
    g_light = light;
    return 0;
}

LtStatus RlRadiosityPluginLightRegister()
{
    if (!g_light || LiModuleIsInitialised(kShadingModule, 0) != 0)
        return 0;
    return LiShadingPluginLightRegister(g_light);
}

LtStatus RlRadiosityPluginLightDestroy()
{
    if (!g_light)
        return 0;
    LtStatus status = 0;
    LtNat32 registered = 0;
    if (LiModuleIsInitialised(kShadingModule, 0) == 0 &&
        LiShadingPluginLightIsRegistered(g_light, &registered) == 0 && registered)
        status |= LiShadingPluginLightUnregister(g_light);
    RlPluginLight *light = g_light;
    g_light = nullptr;
    LiPluginLightReferenceDestroy(g_held, 0);
    g_held = nullptr;
    return status | LiShadingPluginLightDestroy(light);
}

RlPluginLight *RlRadiosityPluginLight()
{
    return g_light;
}

LtStatus RlRadiosityPluginLightAttach(RlPluginLight *, LtInt32 *global)
{
    if (global)
        *global = 0;
    bool any = false;
    const LtStatus status = EachPrimitive([&](LtPrimitive p) -> LtStatus {
        any = any || (LiPrimitiveGetFlags(p) & kRlRadiosityMeshCopy);
        return any ? 1 : 0;
    });
    // Taking part in every material's shading this image: the points on a
    // mesh copy are told apart from the others at each term.
    if (global && any)
        *global = 1;
    return status == 1 ? 0 : status;
}

LtStatus RlRadiosityPluginLightDetach(RlPluginLight *)
{
    return 0;
}

LtStatus RlRadiosityPluginLightIlluminate(RlPluginLight *, void *, void *, RlShaderGlobals *g,
                                          RlReflectanceClass *rclass, LtNat32 *mask, double *colour)
{
    auto *p = g ? static_cast<LtPrimitive>(g->prim) : nullptr;
    if (!p || (rclass && rclass->id != kDiffuseClass))
        return 0;
    const LtNat32 flags = LiPrimitiveGetFlags(p);
    if (!(flags & kRlRadiosityMeshCopy))
        return 0;
    const double *k = RlModelDoubles(p, p->record, kRlPropDiffuseFactor);
    if (k && *k >= 1e-6 && std::isfinite(*k) && colour) {
        if (g->Ci)
            for (int i = 0; i < 3; ++i)
                colour[i] += g->Ci[i] / *k;
        const RlRadiosityState *s = RlRadiosityStateGet();
        if (s && s->ambientTerm)
            for (int i = 0; i < 3; ++i)
                colour[i] += s->ambient[i];
    }
    if (mask) {
        if (!(flags & kDirectRemoved))
            *mask |= 0x7FF;
        else if (!(flags & kAreaRemoved))
            *mask |= 0x604;
    }
    return k ? 0 : 0x40000012;
}

// The radiosity final gather class.
#include "rp_gathr.h"

#include "ligeom.h"
#include "lishaddb.h"
#include "lishader.h"
#include "lishpro.h"
#include "rc_api.h"
#include "rp_state.h"
#include "si_light.h"

#include <new>

namespace
{

constexpr LtNat32 kGatherClass = 1;
constexpr LtStatus kRefused = 0x40000012, kNoMemory = 0x40000006, kBadGeometry = 0x40000002;

// Set once the class exists, before its call-backs are installed, so a registration that fails
// part way is still destroyed by RlRadiosityGatherUnregister.
bool g_registered = false;

// Hangs on argument 1 of a gather from begin to end and owns the handles below. The group is an
// instance over the copy, and the light takes the group as its primitive.
struct GatherRecord
{
    // Bit 0: a level-of-detail argument changed since the light was
    // prepared.
    LtNat32 changed = 0;
    LtShader light = nullptr;
    LtReference *copy = nullptr;
    LtPrimitive group = nullptr;
};

GatherRecord *RecordOf(RlFinalGather *gather)
{
    return gather ? static_cast<GatherRecord *>(gather->argument1) : nullptr;
}

// Null is the refusal. It covers 0 and 1 too, so the caller's reference and the record can't be
// reached through the set and get call-backs.
const char *ArgumentName(LtNat32 index)
{
    switch (index) {
    case 2:
        return "min lod";
    case 3:
        return "max lod";
    case 4:
        return "error bound";
    default:
        return nullptr;
    }
}

double Real(LtShader light, const char *name, double fallback)
{
    LtData v{};
    return LiShaderGetArg(light, name, &v) == 0 ? v.value.d : fallback;
}

// Begin also calls this on a record built only in part, hence the tests. The group goes before the
// copy it was made over.
void Release(GatherRecord *r)
{
    if (r->group)
        LiPrimitiveDestroy(r->group);
    if (r->copy)
        LiPrimitiveReferenceDestroy(r->copy, 1);
    if (r->light)
        LiShaderDestroy(r->light);
    delete r;
}

} // namespace

LtStatus RlRadiosityGatherRegister()
{
    if (g_registered || LiModuleIsInitialised(kRlProModule, 0) != 0)
        return 0;
    if (const LtStatus status = LiFinalGatherClassCreate(kGatherClass))
        return status;
    g_registered = true;
    // The statuses are joined by OR, so a failure doesn't stop the later call-backs from being
    // installed. Nonzero means something failed, but different codes blend: 0x40000012 with
    // 0x40000006 gives 0x40000016.
    LtStatus status = 0;
    status |=
        LiFinalGatherClassSetCallBack(kGatherClass, 2, reinterpret_cast<LtFunc>(RlRadiosityGatherSetArg));
    status |=
        LiFinalGatherClassSetCallBack(kGatherClass, 3, reinterpret_cast<LtFunc>(RlRadiosityGatherGetArg));
    status |=
        LiFinalGatherClassSetCallBack(kGatherClass, 0, reinterpret_cast<LtFunc>(RlRadiosityGatherBegin));
    status |= LiFinalGatherClassSetCallBack(kGatherClass, 1, reinterpret_cast<LtFunc>(RlRadiosityGatherEnd));
    status |=
        LiFinalGatherClassSetCallBack(kGatherClass, 4, reinterpret_cast<LtFunc>(RlRadiosityGatherSamples));
    status |=
        LiFinalGatherClassSetCallBack(kGatherClass, 5, reinterpret_cast<LtFunc>(RlRadiosityGatherIrradiance));
    return status;
}

LtStatus RlRadiosityGatherUnregister()
{
    if (!g_registered)
        return 0;
    // Cleared before the module is looked at, so a class that went with its module isn't destroyed
    // later and a new registration can create it again.
    g_registered = false;
    // The final gather's module may have ended first and taken its classes.
    if (LiModuleIsInitialised(kRlProModule, 0) != 0)
        return 0;
    return LiFinalGatherClassDestroy(kGatherClass);
}

LtStatus RlRadiosityGatherBegin(void *, LtNat32, RlFinalGather **handed)
{
    RlFinalGather *gather = handed ? *handed : nullptr;
    if (!gather)
        return kRefused;
    // Cleared first, so whichever early return is taken below, the later call-backs find no
    // record.
    gather->argument1 = nullptr;
    LtShader light = LiShaderCreate(0x50008, "area");
    auto *r = light ? new (std::nothrow) GatherRecord{} : nullptr;
    if (!r) {
        if (light)
            LiShaderDestroy(light);
        return kNoMemory;
    }
    r->light = light;
    auto *reference = static_cast<LtReference *>(gather->argument0);
    // Having no primitive to gather from is no failure: the gather goes on without a light, its
    // ring of samples is empty and its irradiance is at most the ambient colour.
    if (!reference) {
        Release(r);
        return 0;
    }
    r->copy = LiPrimitiveReferenceCopy(reference, 1);
    // One compound over the copies: an instance, which the area light's
    // base expansion flattens into its members (it takes no group).
    r->group = r->copy ? LiPrimitiveCreateInstance(r->copy) : nullptr;
    LtStatus status = r->group ? 0 : kBadGeometry;
    if (!status) {
        LtData group{};
        group.type = LtTypeGenericPtr;
        group.value.ptr = r->group;
        const LtData on = RlDataNat32(1, LtTypeBoolean), type = RlDataNat32(2, LtTypeEnum);
        status |= LiShaderSetArg(light, "primitive", &group);
        status |= LiShaderSetArg(light, "colour filtering", &on);
        status |= LiShaderSetArg(light, "shadow type", &type);
        status |= LiShaderSetArg(light, "shadows", &on);
    }
    if (status) {
        Release(r);
        return status;
    }
    // Attached before the light is prepared: if a step below fails, the status is returned with
    // the record still in place, and RlRadiosityGatherEnd is what frees it.
    gather->argument1 = r;
    status = LiShaderReset(light);
    status |= LiLightGenericLightInitialise(LiLightAliasGetLight(light));
    status |= LiShaderPrerender(light);
    return status;
}

LtStatus RlRadiosityGatherEnd(RlFinalGather *gather)
{
    GatherRecord *r = RecordOf(gather);
    if (!r)
        return 0;
    // Detached first, so ending the same gather twice returns 0 the second time and doesn't
    // release again.
    gather->argument1 = nullptr;
    const LtStatus status = LiRayTraceTerminate() | LiShaderPostrender(r->light);
    Release(r);
    return status;
}

LtStatus RlRadiosityGatherSetArg(RlFinalGather *gather, LtNat32 index, const LtData *value)
{
    const char *name = ArgumentName(index);
    if (!name)
        return kRefused;
    GatherRecord *r = RecordOf(gather);
    if (!r || !r->light)
        return 0;
    const LtStatus status = LiShaderSetArg(r->light, name, value);
    // Set for all three arguments, and even when the set failed; the cost is at most one extra
    // preparation.
    r->changed |= 1;
    return status;
}

LtStatus RlRadiosityGatherGetArg(RlFinalGather *gather, LtNat32 index, LtData *value)
{
    const char *name = ArgumentName(index);
    if (!name)
        return kRefused;
    GatherRecord *r = RecordOf(gather);
    if (!r || !r->light)
        return 0;
    return LiShaderGetArg(r->light, name, value);
}

LtStatus RlRadiosityGatherSamples(RlFinalGather *gather, const double *position, const double *normal,
                                  void **samples)
{
    if (!gather || !samples)
        return kRefused;
    *samples = nullptr;
    GatherRecord *r = RecordOf(gather);
    if (!r || !r->light)
        return 0;
    // However many arguments were set since the last samples, the light is taken down, reset and
    // prepared once. The mark goes only when all four calls succeeded, so after a failure the next
    // request tries again.
    if (r->changed & 1) {
        LtStatus status = LiRayTraceTerminate();
        status |= LiShaderPostrender(r->light);
        status |= LiShaderReset(r->light);
        status |= LiShaderPrerender(r->light);
        if (status)
            return status;
        r->changed = 0;
    }
    LtLightSample ring = nullptr;
    const LtStatus status =
        LiLightIlluminatePoint(r->light, 1, nullptr, nullptr, position, normal, Real(r->light, "min lod", 0),
                               Real(r->light, "max lod", 1), Real(r->light, "error bound", 1), &ring);
    *samples = status ? nullptr : ring;
    return status;
}

LtStatus RlRadiosityGatherIrradiance(RlFinalGather *gather, const double *position, const double *normal,
                                     double *irradiance, LtNat32 *lit)
{
    LtStatus status = LiShaderPushEnvironment();
    double sum[3] = {0, 0, 0};
    void *ring = nullptr;
    const LtStatus gathered = LiFinalGatherSamples(gather, position, normal, &ring);
    // The outputs are zeroed, so a caller that ignores the status reads black, without the ambient
    // colour. The environment pushed above has to be popped on this way out too.
    if (gathered) {
        if (irradiance)
            irradiance[0] = irradiance[1] = irradiance[2] = 0;
        if (lit)
            *lit = 0;
        LiShaderPopEnvironment();
        return gathered;
    }
    // The ring: each sample's visible link leads to the next, back to the
    // first.
    auto *first = static_cast<LtLightSample>(ring);
    LtLightSample s = first;
    // The test against first comes after the step, since s starts there: with three samples, the
    // third one's link ends the walk. A null link ends it too, and the guard of 16777216 steps
    // stops a chain that loops without coming back to the first.
    for (size_t guard = 0; s && guard < (size_t{1} << 24); ++guard) {
        for (int i = 0; i < 3; ++i)
            sum[i] += s->colour[i] * s->diffuse;
        s = s->visible;
        if (s == first)
            break;
    }
    // Added once, after the walk and unscaled, so a gather with an empty ring can still come out
    // lit.
    const RlRadiosityState *state = RlRadiosityStateGet();
    if (state && state->ambientTerm)
        for (int i = 0; i < 3; ++i)
            sum[i] += state->ambient[i];
    if (irradiance)
        for (int i = 0; i < 3; ++i)
            irradiance[i] = sum[i];
    if (lit)
        *lit = sum[0] > 0 || sum[1] > 0 || sum[2] > 0 ? 1 : 0;
    return status | LiShaderPopEnvironment();
}

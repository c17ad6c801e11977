// The "area" light over the area render data. The light record has no
// word of its own for the render data (its instance data word is the
// shader's data, which the render's light aliases share), so the render
// data is filed by the instance data, from prerender to postrender; the
// area utilities that read the render data from a record are handed a
// view of the record that carries it.
#include "pr_lreq.h"
#include "pr_arealt.h"

#include "lishpro.h"
#include "pr_area.h"
#include "sh_light.h"
#include "si_shadw.h"
#include "st_cnstr.h"
#include "st_light.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{

// Positions in the argument table of rls_area_light, in its order: kIntensity is entry 0, kFallOff
// 18 and kColourFiltering 20. Both have to change together. Entries 21 to 24 of the table hold the
// older forms and have no name here.
enum : LtNat32
{
    kIntensity,
    kUnits,
    kColourArgument,
    kTemperature,
    kPrimitive,
    kShadowResolution,
    kShadowQuality,
    kShadowSoftness,
    kShadows,
    kShadowType,
    kShadowTransparency,
    kShadowAcceleration,
    kShadowTolerance,
    kNoise,
    kMinLod,
    kMaxLod,
    kScattering,
    kForwards,
    kFallOff,
    kErrorBound,
    kColourFiltering,
};
constexpr LtNat32 kModule = 76;
constexpr LtStatus kNoPrimitive = 0x20000012;
constexpr LtNat32 kScatteringBit = 0x1, kForwardsBit = 0x4;
// Light method slots beside the shared ones.
constexpr LtNat32 kSamplesSlot = 0, kRefineSlot = 2, kPrimitiveSlot = 18;

// Guards the map alone, not the render data its entries point to.
std::mutex gRenderLock;
std::unordered_map<const void *, RlAreaRenderData *> &RenderData()
{
    // Made on first use and never freed, so it still exists for a light released during static
    // destruction. Callers hold gRenderLock while they use the reference.
    static auto *filed = new std::unordered_map<const void *, RlAreaRenderData *>;
    return *filed;
}

// The pointer is used after the lock is released, so it stays good only while nobody takes the
// same entry off the file and destroys it. Sampling must therefore be over before postrender.
RlAreaRenderData *Filed(const void *data)
{
    std::lock_guard guard(gRenderLock);
    const auto found = RenderData().find(data);
    return found == RenderData().end() ? nullptr : found->second;
}

// Takes the instance's render data off the file (none when it has none).
RlAreaRenderData *Unfile(const void *data)
{
    // Finding and erasing under one lock means that two callers can never both receive the same
    // render data. Whoever receives it has to destroy it.
    std::lock_guard guard(gRenderLock);
    const auto found = RenderData().find(data);
    if (found == RenderData().end())
        return nullptr;
    RlAreaRenderData *renderData = found->second;
    RenderData().erase(found);
    return renderData;
}

void File(const void *data, RlAreaRenderData *renderData)
{
    std::lock_guard guard(gRenderLock);
    // Overwrites an entry without destroying what it held, which is why Prerender unfiles the old
    // one first.
    RenderData()[data] = renderData;
}

LtData Item(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v;
}

void *Primitive(void *data)
{
    return Item(data, kPrimitive).value.ptr;
}

RlAreaTypeData *TypeDataOf(RlAreaRenderData *renderData)
{
    LtData v{};
    // Gives none for a null render data, for a failed read and for a render data with no type data
    // yet, so Samples can use it as its one readiness test.
    if (!renderData || LiLightAreaRenderDataGetArg(renderData, kRlAreaArgTypeData, &v) != 0)
        return nullptr;
    return static_cast<RlAreaTypeData *>(v.value.ptr);
}

// Destroys a render data with the type data it carries.
void TakeDown(RlAreaRenderData *renderData)
{
    if (!renderData)
        return;
    // The type data goes first because its pointer can only be read while the render data lives.
    // The argument is then cleared so that the render data is not destroyed holding a dangling
    // pointer.
    if (RlAreaTypeData *typeData = TypeDataOf(renderData)) {
        LiLightAreaTypeDataDestroy(typeData);
        const LtData none = RlDataPointer(nullptr);
        LiLightAreaRenderDataSetArg(renderData, kRlAreaArgTypeData, &none);
    }
    LiLightAreaRenderDataDestroy(renderData);
}

LtStatus SetSampling(void *map, void *data)
{
    return LiLightShadowMapSetSampling(static_cast<RlShadowMap *>(map), 0.01, RlStInt(data, kShadowQuality),
                                       1.0, RlStReal(data, kShadowTolerance));
}

LtStatus Prepare(void *data)
{
    const LtInt32 resolution = RlStInt(data, kShadowResolution);
    const LtInt32 type =
        RlStLightShadowTypeRule(data, resolution, kRlAreaLightResolution, RlStInt(data, kShadowType));
    // The rule may change the type for the given resolution. The corrected value is written back,
    // so that the argument and the light record agree; this happens even when there is no record
    // yet.
    if (type != RlStInt(data, kShadowType)) {
        const LtData v = RlDataNat32(static_cast<LtNat32>(type), LtTypeEnum);
        RlShaderDataSetItem(data, kRlStArgument, kShadowType, &v);
    }
    LtGenericLight l = RlStLightOfData(data).record;
    if (!l)
        return 0;
    RlStLightShadowFields(l, data, RlStInt(data, kShadows), static_cast<LtNat32>(type),
                          RlStInt(data, kShadowAcceleration), RlStInt(data, kShadowTransparency));
    // Both bits are cleared before they are set again, so turning an argument off takes effect:
    // flags 0x7 with scattering on and forwards off become 0x3.
    l->flags = (l->flags & ~(kScatteringBit | kForwardsBit)) |
               (RlStInt(data, kScattering) ? kScatteringBit : 0) |
               (RlStInt(data, kForwards) ? kForwardsBit : 0);
    l->fallOffType = static_cast<LtNat32>(RlStInt(data, kFallOff));
    // The resolution is unchanged now: this only forces type 2 for 0.
    l->shadowType = static_cast<LtNat32>(RlStLightShadowTypeRule(data, resolution, kRlAreaLightResolution,
                                                                 static_cast<LtInt32>(l->shadowType)));
    auto *map = static_cast<RlShadowMap *>(l->shadowMap);
    // A map kept from before is checked against the present resolution and primitive before it
    // receives the new sampling settings.
    LiLightAreaShadowMapValidate(map, resolution, Primitive(data));
    return SetSampling(map, data);
}

// Builds the render data of a render with the plain type data and files
// it; a failure is reported naming its status, so that a refused
// primitive is not reported as an allocation failure.
LtStatus Prerender(void *data)
{
    LtGenericLight l = RlStLightOfData(data).record;
    // Reported, but not a failure of the render: no render data is filed, and Samples later
    // answers with the same status for this light.
    if (!Primitive(data)) {
        LiDiagnosticBegin(kNoPrimitive, 911, kModule);
        LiDiagnosticGenericPtr(l);
        LiDiagnosticEnd();
        return 0;
    }
    // A render data left by a render that was never postrendered goes.
    TakeDown(Unfile(data));
    LtStatus status = 0;
    // On failure this returns none with the status set, and control falls through to the
    // diagnostic below.
    RlAreaRenderData *renderData = RlAreaLightBuild(data, l, &status);
    if (renderData) {
        if (RlAreaTypeData *typeData = LiLightAreaTypeDataCreate()) {
            const LtData v = RlDataPointer(typeData);
            status = LiLightAreaRenderDataSetArg(renderData, kRlAreaArgTypeData, &v);
            if (status == 0) {
                // Filed last, once the type data is attached, so that a sampling thread never
                // finds a render data that is only half set up.
                File(data, renderData);
                return 0;
            }
            // The render data did not take the type data, so TakeDown below would not find it; it
            // is destroyed here.
            LiLightAreaTypeDataDestroy(typeData);
        } else {
            status = kRlProNoMemory;
        }
    }
    // Each way of failing ends here. The render goes on without this light's render data, as the
    // return value of 0 says, and TakeDown accepts none.
    LiDiagnosticBegin(status, 910, kModule);
    LiDiagnosticGenericPtr(l);
    LiDiagnosticEnd();
    TakeDown(renderData);
    return 0;
}

LtStatus Postrender(void *data)
{
    // Taken off the file before it is destroyed, so a lookup from now on finds nothing instead of
    // freed memory.
    TakeDown(Unfile(data));
    return 0;
}

LtStatus Release(void *data)
{
    // An instance destroyed between prerender and postrender takes its
    // render data with it.
    TakeDown(Unfile(data));
    return 0;
}

LtStatus Samples(_LtLightContext *request, _LtLightSample **slot)
{
    if (!request || !slot)
        return kRlProBadArgument;
    // Cleared before any return, so that a 1 left from an earlier request is not taken for a
    // finished one.
    request->words[0] = 0;
    // The key is the instance data, not the record, because the render's light aliases are
    // different records sharing one instance data.
    RlAreaRenderData *renderData = request->light ? Filed(request->light->instanceData) : nullptr;
    if (!TypeDataOf(renderData)) {
        *slot = nullptr;
        return kNoPrimitive;
    }
    return LiLightAreaSamplesInitialise(request, slot, renderData);
}

LtStatus Refine(_LtLightContext *request, _LtLightSample **slot)
{
    // Looked up again instead of being remembered from Samples, so refinement works on the same
    // filed trees that the first pass began to split.
    RlAreaRenderData *renderData = request && request->light ? Filed(request->light->instanceData) : nullptr;
    return LiLightAreaRefineSolution(request, slot, renderData);
}

// The samples entry the kit calls, over the state block or a light
// context.
LtStatus SamplesEntry(void *first, RlLightSampleState **second)
{
    return RlProLightSamples(first, second, Samples, Refine);
}

LtStatus Power(LtGenericLight l, double *colour, LtNat32 *mark)
{
    if (!l)
        return RlStLightNoPower(colour, mark, 0);
    // The mark is cleared for a light that exists; without a record RlStLightNoPower answers
    // instead.
    if (mark)
        *mark = 0;
    // The power utility reads the render data from the record's data word.
    _LtGenericLight view = *l;
    // Changed only in the local copy. The real record's word must keep the shader's data, since
    // the argument reads and the lookup itself depend on it. Without a filed render data the view
    // carries none, and the power is zero.
    view.instanceData = Filed(l->instanceData);
    return LiLightAreaEvaluatePower(&view, colour);
}

// Expects a record whose instance data is set. The goniometric and sky lights obtain their
// borrowed maps from the area light too, with its own map set aside.
LtStatus CreateShadow(LtGenericLight l)
{
    void *data = l->instanceData;
    const LtInt32 resolution = RlStInt(data, kShadowResolution);
    // A resolution of 0 asks for no map; this counts as success and leaves the record as it is.
    if (resolution == 0)
        return 0;
    RlShadowMap *map = nullptr;
    // The new map is made before the old one is destroyed, so a failure leaves the light with the
    // map it had.
    if (LtStatus status = LiLightAreaShadowMapCreate(resolution, Primitive(data), &map))
        return status;
    if (l->shadowMap)
        LiLightShadowMapDestroy(static_cast<RlShadowMap *>(l->shadowMap));
    l->shadowMap = map;
    SetSampling(map, data);
    return 0;
}

LtStatus DestroyShadow(LtGenericLight l)
{
    if (!l->shadowMap)
        return 0;
    // A pointer coming back from the destroy is reported as a refusal. The record forgets the map
    // in either case, so the destroy is not tried twice.
    void *left = LiLightShadowMapDestroy(static_cast<RlShadowMap *>(l->shadowMap));
    l->shadowMap = nullptr;
    return left ? kRlProRefused : 0;
}

LtStatus GetPrimitive(LtGenericLight l, void **primitive)
{
    // Reads the shader's argument, not the render data, so it answers outside a render as well. A
    // missing light gives a null primitive.
    if (primitive)
        *primitive = l ? Primitive(l->instanceData) : nullptr;
    return 0;
}

LtStatus SetMethods(void *data)
{
    LtStatus status = 0;
    if (LtGenericLight l = RlStLightOfData(data).record) {
        // The statuses are combined, so one refused method does not stop the rest from being
        // installed, and the result is 0 only when all succeeded. The casts drop the signatures,
        // so each function has to fit its slot.
        status |= LiLightSetMethod(l, kSamplesSlot, reinterpret_cast<LtFunc>(SamplesEntry));
        status |= LiLightSetMethod(l, kRefineSlot, reinterpret_cast<LtFunc>(Refine));
        status |= LiLightSetMethod(l, kRlStPower, reinterpret_cast<LtFunc>(Power));
        status |= LiLightSetMethod(l, kRlStShadowCreate, reinterpret_cast<LtFunc>(CreateShadow));
        status |= LiLightSetMethod(l, kRlStShadowDestroy, reinterpret_cast<LtFunc>(DestroyShadow));
        status |= LiLightSetMethod(l, kPrimitiveSlot, reinterpret_cast<LtFunc>(GetPrimitive));
    }
    // Records the resolution in the uniform whose index Prepare hands to the shadow type rule. It
    // is written even when there is no light record.
    const LtData resolution =
        RlDataNat32(static_cast<LtNat32>(RlStInt(data, kShadowResolution)), LtTypeInt32);
    RlShaderDataSetItem(data, kRlStUniform, kRlAreaLightResolution, &resolution);
    return status;
}

LtData Whole(LtInt32 value)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = value;
    return d;
}

RlStArgument Own(LtNat32 id, const char *name, LtData fallback, const RlStRange *limits = nullptr,
                 const RlStRange *second = nullptr, LtNat32 version = kRlVersion56)
{
    // The ranges are held by pointer, so callers must pass ones with static storage.
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = fallback,
            .version = version,
            .limits = limits,
            .second = second};
}

// The shader has two arguments of this name, for two versions. They share the default of 9 and the
// range 1 to 16, and differ in id, version and second range.
RlStArgument Quality(LtNat32 id, LtNat32 version, const RlStRange *second)
{
    static constexpr RlStRange kQuality = RlStBetween(1, 16);
    return Own(id, "shadow quality", Whole(9), &kQuality, second, version);
}

} // namespace

RlAreaRenderData *RlAreaLightBuild(void *data, _LtGenericLight *light, LtStatus *status)
{
    *status = 0;
    if (!data || !Primitive(data)) {
        *status = kNoPrimitive;
        return nullptr;
    }
    RlAreaRenderData *renderData = LiLightAreaRenderDataCreate();
    if (!renderData) {
        *status = kRlProNoMemory;
        return nullptr;
    }
    // The render data's order: lod range and error, noise, the emitter,
    // its photometry, then colour filtering.
    static constexpr struct
    {
        LtNat32 argument, index;
    } kOrder[] = {{kRlAreaArgMinLod, kMinLod},         {kRlAreaArgMaxLod, kMaxLod},
                  {kRlAreaArgErrorBound, kErrorBound}, {kRlAreaArgNoise, kNoise},
                  {kRlAreaArgPrimitive, kPrimitive},   {kRlAreaArgUnits, kUnits},
                  {kRlAreaArgIntensity, kIntensity},   {kRlAreaArgTemperature, kTemperature},
                  {kRlAreaArgColour, kColourArgument}, {kRlAreaArgColourFiltering, kColourFiltering}};
    for (const auto &o : kOrder) {
        // The remaining arguments are still set after one is refused; the combined status is
        // tested once, before prerender.
        const LtData v = Item(data, o.index);
        *status |= LiLightAreaRenderDataSetArg(renderData, o.argument, &v);
    }
    if (*status == 0)
        *status = LiLightAreaRenderDataPrerender(renderData, light);
    if (*status != 0) {
        // No type data is attached at this stage, so this releases just the render data. The
        // caller receives none and has nothing to clean up.
        TakeDown(renderData);
        return nullptr;
    }
    // The caller owns the result and still has to attach a type data, which decides how the
    // patches emit.
    return renderData;
}

_LtGenericLight *RlProNamedLight(_LtShader *shader, const char *name)
{
    LtNat32 shaderClass = 0, count = 0;
    const char *shaderName = nullptr;
    const char *const *names = nullptr;
    // The order matters: the arguments are tested before the enquiry reads them, and the class and
    // name before the comparison. The name must match exactly.
    if (!shader || !name || LiShaderEnquire(shader, &shaderClass, &shaderName, &count, &names) != 0 ||
        shaderClass != kRlStLightClass || !shaderName || std::strcmp(shaderName, name) != 0)
        return nullptr;
    return LiLightAliasGetLight(shader);
}

RlAreaRenderData *RlAreaLightRenderData(const _LtGenericLight *light)
{
    // The pointer is lent: it belongs to the file and ends with postrender or with the instance's
    // release. Outside that span the answer is none.
    return light ? Filed(light->instanceData) : nullptr;
}

LtStatus rls_area_light(void)
{
    // Static because the arguments keep pointers to them. The first range of an argument is the
    // wide one, such as a min lod of at least 0, and the second is narrower, here 0.2 to 0.6.
    static constexpr RlStRange kUnitRange = RlStBetween(0, 1), kToleranceSecond = RlStBetween(0, 0.1),
                               kLower = RlStAtLeast(0), kMinLodSecond = RlStBetween(0.2, 0.6),
                               kMaxLodSecond = RlStBetween(0.5, 1), kErrorSecond = RlStBetween(0.001, 2),
                               kQualitySecond = RlStBetween(9, 16);
    static constexpr LtNat32 kUnitValues[] = {0, 5, 6, 3, 4, 8}, kFallOffs[] = {1, 2, 3, 4, 5};
    // Only the listed values are meant for the units and the fall-off, so they carry value lists
    // in place of ranges.
    RlStArgument units = Own(24, "intensity units", RlDataNat32(0, LtTypeEnum));
    units.limitValues = kUnitValues;
    RlStArgument fallOff = Own(41, "fall off", RlDataNat32(5, LtTypeEnum));
    fallOff.limitValues = kFallOffs;
    RlStArgument primitive = Own(27, "primitive", LtData{});
    // An empty default carries no type, so it is named here. Left unset, the primitive reads as
    // null, which Prerender reports.
    primitive.type = LtTypeGenericPtr;
    const RlStArgument arguments[kRlAreaLightArgumentCount] = {
        {.kind = RlStKind::Dictionary, .id = 10017, .version = kRlVersion60},
        units,
        RlStLightColourArgument(25),
        RlStLightColourTemperature(26),
        primitive,
        RlStLightShadowResolution(28),
        Quality(29, kRlVersion60, &kQualitySecond),
        RlStLightShadowSoftness(30),
        {.kind = RlStKind::Dictionary, .id = 10024, .version = kRlVersion60},
        RlStLightShadowType(32),
        RlStLightShadowTransparency(33),
        RlStLightShadowAcceleration(34),
        Own(35, "shadow tolerance", RlDataReal(0, LtTypeFloat), &kUnitRange, &kToleranceSecond, kRlVersion60),
        Own(36, "noise factor", RlDataReal(0, LtTypeFloat), &kUnitRange),
        Own(37, "min lod", RlDataReal(0, LtTypeFloat), &kLower, &kMinLodSecond),
        Own(38, "max lod", RlDataReal(1, LtTypeFloat), &kLower, &kMaxLodSecond),
        RlStLightBoolean(39, "scattering"),
        RlStLightBoolean(40, "forwards"),
        fallOff,
        Own(42, "error bound", RlDataReal(0.2, LtTypeFloat), &kLower, &kErrorSecond),
        Own(43, "colour filtering", RlDataNat32(0, LtTypeBoolean), nullptr, nullptr, kRlVersion60),
        Own(47, "shadow tolerance", RlDataReal(0, LtTypeFloat), &kUnitRange),
        RlStLightIntensityOlder(44, 1.0, true),
        RlStLightShadowsOlder(45),
        Quality(46, kRlVersion56, nullptr),
    };
    // Pairs of table positions, the current argument and its older form: intensity 0 with 22,
    // shadow quality 6 with 24, shadows 8 with 23, and shadow tolerance 12 with 21. Moving an
    // entry in the table means changing these too.
    static const RlStHistory kHistories[] = {{0, 22}, {6, 24}, {8, 23}, {12, 21}};
    // The type matches what SetMethods writes; 256 is the resolution held until then.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeInt32, 0x100, 0, Whole(256)},
    };
    return RlStConstruct({
        .shaderClass = kRlStLightClass,
        .name = "area",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .prepare = Prepare,
        .setFlags = SetMethods,
        .release = RlProOnRelease<Release>,
        .lightData = kRlStAreaData,
        .prerender = RlProOnFirstPrerender<Prerender>,
        .postrender = RlProOnLastPostrender<Postrender>,
    });
}

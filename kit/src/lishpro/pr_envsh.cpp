// The "simple environment" and "simple sky" light shaders over the
// environment light base. Prepare builds or updates the instance's record
// from the arguments, prerender and postrender make and drop the render's
// copies, and the light methods light a point through a copy and make or
// drop the shadow maps of the record's children.
#include "pr_envsh.h"

#include "lishpro.h"
#include "pr_envlt.h"
#include "pr_lreq.h"
#include "sh_light.h"
#include "sh_pipe.h"
#include "st_cnstr.h"
#include "st_light.h"

#include <cmath>
#include <mutex>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

LI_EXPORT RlShaderGlobals *LiShaderGetGlobals(void);

namespace
{

constexpr LtNat32 kRlVersion74 = 0x07040300;
constexpr LtNat32 kModule = 76, kFailed = 106;
constexpr LtStatus kWarning = 0x20000000, kNoCopy = 0x40000012;
constexpr LtNat32 kScatteringBit = 0x1, kForwardsBit = 0x4;
constexpr LtNat32 kBaseSlot = 0;
constexpr LtNat32 kIlluminateSlot = 0, kCreateShadowSlot = 4, kDestroyShadowSlot = 6;

// What tells the two shaders apart: the variant's set-up and argument
// functions, the codes in the order prepare hands them (with the argument
// each comes from), and the positions of the settings prepare and the
// shadow methods read.
struct Handed
{
    LtNat32 code, position;
};
struct Variant
{
    LtStatus (*setup)(RlEnvironmentLight *);
    LtStatus (*setArg)(LtShader, RlEnvironmentLight *, LtNat32, const LtData *);
    const char *failure;
    std::span<const Handed> order;
    LtNat32 shadows, shadowType, transparency, acceleration, resolution, samples;
};

constexpr Handed kEnvironmentOrder[] = {{1, 0}, {2, 1}, {3, 2},  {4, 3},   {5, 4},   {6, 5},   {7, 6},
                                        {8, 7}, {9, 8}, {10, 9}, {12, 10}, {13, 12}, {11, 11}, {15, 13}};
constexpr Handed kSkyOrder[] = {{13, 0}, {14, 1}, {1, 2},  {2, 3},   {3, 4},   {4, 5},   {5, 6},  {6, 7},
                                {7, 8},  {8, 9},  {9, 10}, {10, 11}, {11, 12}, {15, 13}, {12, 14}};

const Variant kEnvironment{LiLightSimpleEnvironmentSetup,
                           LiLightSimpleEnvironmentSetArg,
                           "Error in sky samples",
                           kEnvironmentOrder,
                           2,
                           3,
                           4,
                           5,
                           6,
                           10};
const Variant kSky{
    LiLightSimpleSkySetup, LiLightSimpleSkySetArg, "Error in simple sky", kSkyOrder, 4, 5, 6, 7, 8, 14};

// A render's copies of one instance's record: the light record's own and
// one per alias that lit a point.
struct Render
{
    LtGenericLight owner = nullptr;
    RlEnvironmentLight *copy = nullptr;
    std::unordered_map<const _LtGenericLight *, RlEnvironmentLight *> aliases;
};

std::mutex gRenderLock;
std::unordered_map<const void *, Render> &Renders()
{
    static auto *filed = new std::unordered_map<const void *, Render>;
    return *filed;
}

LtData Item(void *data, LtNat32 kind, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v;
}

RlEnvironmentLight *Base(void *data)
{
    return data ? static_cast<RlEnvironmentLight *>(Item(data, kRlStUniform, kBaseSlot).value.ptr) : nullptr;
}

void SetBase(void *data, RlEnvironmentLight *record)
{
    const LtData v = RlDataPointer(record);
    RlShaderDataSetItem(data, kRlStUniform, kBaseSlot, &v);
}

// Every copy the render made, taken off the file.
std::vector<RlEnvironmentLight *> TakeCopies(const void *data)
{
    std::vector<RlEnvironmentLight *> copies;
    std::lock_guard guard(gRenderLock);
    const auto found = Renders().find(data);
    if (found == Renders().end())
        return copies;
    if (found->second.copy)
        copies.push_back(found->second.copy);
    for (const auto &alias : found->second.aliases)
        copies.push_back(alias.second);
    Renders().erase(found);
    return copies;
}

// The copies forget the shared shadow maps and go; the maps stay with the
// instance's record.
void TakeDown(const void *data)
{
    for (RlEnvironmentLight *copy : TakeCopies(data)) {
        LiLightBaseEnvironmentDetachShadowData(copy);
        LiLightBaseEnvironmentDestroy(copy);
    }
}

// The copies forget the shared shadow maps, which are about to go.
void DetachCopies(const void *data)
{
    std::lock_guard guard(gRenderLock);
    const auto found = Renders().find(data);
    if (found == Renders().end())
        return;
    if (found->second.copy)
        LiLightBaseEnvironmentDetachShadowData(found->second.copy);
    for (const auto &alias : found->second.aliases)
        LiLightBaseEnvironmentDetachShadowData(alias.second);
}

RlEnvironmentLight *CopyFor(const _LtGenericLight *light)
{
    if (!light)
        return nullptr;
    RlEnvironmentLight *source = nullptr;
    {
        std::lock_guard guard(gRenderLock);
        const auto found = Renders().find(light->instanceData);
        if (found == Renders().end() || !found->second.copy)
            return nullptr;
        Render &render = found->second;
        if (light == render.owner)
            return render.copy;
        // A render thread's alias lights its points through a copy of its
        // own, since lighting a point writes the children's state.
        const auto alias = render.aliases.find(light);
        if (alias != render.aliases.end())
            return alias->second;
        source = render.copy;
    }
    // The copy is made outside the lock: making it sets up the children's
    // shaders, whose set-up may take this lock (a prepare detaching the
    // copies), so holding it here could deadlock with a set-up on another
    // thread. The render's copy stays until the render ends, after its
    // threads have stopped lighting points.
    RlEnvironmentLight *made = LiLightBaseEnvironmentCopy(source);
    if (!made)
        return nullptr;
    std::lock_guard guard(gRenderLock);
    const auto found = Renders().find(light->instanceData);
    if (found == Renders().end() || found->second.copy != source) {
        LiLightBaseEnvironmentDetachShadowData(made);
        LiLightBaseEnvironmentDestroy(made);
        return nullptr;
    }
    found->second.aliases[light] = made;
    return made;
}

LtStatus Prepare(const Variant &v, void *data)
{
    LtGenericLight l = RlStLightOfData(data).record;
    if (!l)
        return 0;
    RlEnvironmentLight *base = Base(data);
    LtStatus status = 0;
    if (!base) {
        base = LiLightBaseEnvironmentCreate();
        if (!base) {
            status = kRlProNoMemory;
        } else {
            status |= v.setup(base);
            const LtStatus extension = LiLightBaseEnvironmentCreateExtension(base);
            status |= extension;
            // A failed extension has released the record.
            if (extension == kRlProNoMemory)
                base = nullptr;
        }
        SetBase(data, base);
    }
    if (base)
        for (const Handed &h : v.order) {
            const LtData value = Item(data, kRlStArgument, h.position);
            status |= v.setArg(l->shader, base, h.code, &value);
        }
    LtStatus populated = 0;
    if (status == 0 && base)
        populated = LiLightBaseEnvironmentPopulate(base, l->shader);
    if (status != 0 || populated != 0 || !base) {
        // The light goes dark until the next prepare.
        DetachCopies(data);
        TakeDown(data);
        LiLightBaseEnvironmentDestroy(base);
        SetBase(data, nullptr);
        l->shadowMap = nullptr;
        LiDiagnosticBegin(kWarning, kFailed, kModule);
        LiDiagnosticString(v.failure);
        LiDiagnosticEnd();
    }
    l->castsShadows = RlStInt(data, v.shadows) ? 1 : 0;
    l->shadowType = static_cast<LtNat32>(RlStInt(data, v.shadowType));
    l->shadowFlagsSource = static_cast<LtNat32>(RlStInt(data, v.transparency));
    l->lightFlags = static_cast<LtNat32>(RlStInt(data, v.acceleration));
    l->flags &= ~(kScatteringBit | kForwardsBit);
    return 0;
}

LtStatus Prerender(void *data)
{
    TakeDown(data);
    RlEnvironmentLight *base = Base(data);
    RlEnvironmentLight *copy = base ? LiLightBaseEnvironmentCopy(base) : nullptr;
    if (!copy)
        return 0;
    std::lock_guard guard(gRenderLock);
    Render &render = Renders()[data];
    render.owner = RlStLightOfData(data).record;
    render.copy = copy;
    return 0;
}

LtStatus Postrender(void *data)
{
    TakeDown(data);
    return 0;
}

LtStatus Release(void *data)
{
    TakeDown(data);
    LiLightBaseEnvironmentDestroy(Base(data));
    SetBase(data, nullptr);
    return 0;
}

LtStatus IlluminateRequest(_LtLightContext *request, _LtLightSample **slot)
{
    if (!request || !slot)
        return kRlProBadArgument;
    RlEnvironmentLight *copy = CopyFor(request->light);
    if (!copy) {
        *slot = nullptr;
        return kNoCopy;
    }
    RlShaderGlobals *g = LiShaderGetGlobals();
    const LtStatus status = LiLightBaseEnvironmentCreateContext(request, slot, copy, g ? g->sample_type : 0,
                                                                g ? &g->inside_shadow : nullptr);
    if (status != 0)
        *slot = nullptr;
    return status;
}

LtStatus Illuminate(void *first, RlLightSampleState **second)
{
    // Each alias lights points through a copy of its own.
    return RlProLightSamples(first, second, IlluminateRequest, nullptr, false);
}

LtStatus CreateShadow(const Variant &v, LtGenericLight l)
{
    void *data = l ? l->instanceData : nullptr;
    if (!data)
        return kRlProBadArgument;
    const LtInt32 resolution = RlStInt(data, v.resolution);
    if (resolution == 0)
        return 0;
    RlEnvironmentLight *base = Base(data);
    // Every child makes a map of the resolution squared: a count and a
    // resolution at their limits would ask for terabytes.
    const double texels = static_cast<double>(base ? base->samples : 0) * resolution * resolution;
    if (texels > kRlEnvironmentShadowTexelBudget)
        return kRlProNoMemory;
    return LiLightBaseEnvironmentCreateShadowMap(l->shader, base);
}

// The maps belong to the instance's record, whose children made them: they
// are destroyed there, and the render's copies forget them first.
LtStatus DestroyShadow(LtGenericLight l)
{
    void *data = l ? l->instanceData : nullptr;
    if (!data)
        return kRlProBadArgument;
    DetachCopies(data);
    RlEnvironmentLight *base = Base(data);
    if (!base) {
        l->shadowMap = nullptr;
        return 0;
    }
    return LiLightBaseEnvironmentDestroyShadowMap(l->shader, base);
}

LtStatus EnvironmentCreateShadow(LtGenericLight l)
{
    return CreateShadow(kEnvironment, l);
}

LtStatus SkyCreateShadow(LtGenericLight l)
{
    return CreateShadow(kSky, l);
}

LtStatus SetMethods(LtFunc createShadow, void *data)
{
    // A copied instance starts with an empty uniform (the database copies
    // arguments only), so it builds its own record at its first prepare.
    LtGenericLight l = RlStLightOfData(data).record;
    if (!l)
        return 0;
    LiLightSetMethod(l, kIlluminateSlot, reinterpret_cast<LtFunc>(Illuminate));
    LiLightSetMethod(l, kCreateShadowSlot, createShadow);
    return LiLightSetMethod(l, kDestroyShadowSlot, reinterpret_cast<LtFunc>(DestroyShadow));
}

LtStatus EnvironmentSetMethods(void *data)
{
    return SetMethods(reinterpret_cast<LtFunc>(EnvironmentCreateShadow), data);
}

LtStatus SkySetMethods(void *data)
{
    return SetMethods(reinterpret_cast<LtFunc>(SkyCreateShadow), data);
}

LtStatus EnvironmentPrepare(void *data)
{
    return Prepare(kEnvironment, data);
}

LtStatus SkyPrepare(void *data)
{
    return Prepare(kSky, data);
}

LtData Real(double v)
{
    return RlDataReal(v, LtTypeFloat);
}

RlStArgument Own(LtNat32 id, const char *name, LtData fallback, const RlStRange *limits = nullptr,
                 const RlStRange *second = nullptr)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = fallback,
            .version = kRlVersion74,
            .limits = limits,
            .second = second};
}

// A shared definition at this family's version.
RlStArgument Current(RlStArgument a)
{
    a.version = kRlVersion74;
    return a;
}

RlStArgument Intensity(LtNat32 id)
{
    return {.kind = RlStKind::Clone, .id = 10017, .newId = id, .fallback = Real(1), .version = kRlVersion74};
}

RlStArgument Shadows()
{
    return {.kind = RlStKind::Dictionary, .id = 10024, .version = kRlVersion60};
}

RlStArgument ShadowType(LtNat32 id)
{
    RlStArgument a = Current(RlStLightShadowType(id));
    a.fallback = RlDataNat32(2, LtTypeEnum);
    return a;
}

constexpr RlStRange kUnit = RlStBetween(0, 1), kLower = RlStAtLeast(0), kSamples = RlStBetween(1, 8000),
                    kSamplesSecond = RlStBetween(10, 2000), kSoftnessSecond = RlStBetween(0, 20),
                    kSaturation = RlStBetween(-1, 1), kComponent = RlStBetween(-1, 1);

RlStArgument Samples(LtNat32 id)
{
    return Own(id, "number of samples", RlDataNat32(10, LtTypeNat32), &kSamples, &kSamplesSecond);
}

const RlStUniform kUniforms[] = {{"Unnamed", LtTypeGenericPtr, 0x100}};

} // namespace

RlEnvironmentLight *RlEnvironmentLightRenderCopy(const _LtGenericLight *light)
{
    return CopyFor(light);
}

LtStatus rls_simple_environment_light(void)
{
    const RlStArgument arguments[] = {
        Intensity(23),
        Current(RlStLightUnits(24, true)),
        Shadows(),
        ShadowType(26),
        Current(RlStLightShadowTransparency(27)),
        Current(RlStLightShadowAcceleration(28)),
        Current(RlStLightShadowResolution(29)),
        Current(RlStLightShadowQuality(30, true)),
        Current(RlStLightShadowSoftness(31)),
        Current(RlStLightShadowTolerance(32, true)),
        Samples(33),
        Own(34, "noise factor", Real(0), &kUnit),
        Own(35, "softness", Real(1), &kLower, &kSoftnessSecond),
        Own(36, "saturation", Real(0), &kSaturation),
    };
    return RlStConstruct({
        .shaderClass = kRlStLightClass,
        .name = "simple environment",
        .version = kRlVersion74,
        .arguments = arguments,
        .uniforms = kUniforms,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .prepare = EnvironmentPrepare,
        .setFlags = EnvironmentSetMethods,
        .release = RlProOnRelease<Release>,
        .lightData = kRlStSkyData,
        .prerender = RlProOnFirstPrerender<Prerender>,
        .postrender = RlProOnLastPostrender<Postrender>,
    });
}

LtStatus rls_simple_sky_light(void)
{
    LtData up{};
    up.type = LtTypeVector;
    up.value.v[2] = 1;
    const RlStArgument arguments[] = {
        Current(RlStLightColourArgument(23)),
        Current(RlStLightColourTemperature(24)),
        Intensity(25),
        Current(RlStLightUnits(26, true)),
        Shadows(),
        ShadowType(28),
        Current(RlStLightShadowTransparency(29)),
        Current(RlStLightShadowAcceleration(30)),
        Current(RlStLightShadowResolution(31)),
        Current(RlStLightShadowQuality(32, true)),
        Current(RlStLightShadowSoftness(33)),
        Current(RlStLightShadowTolerance(34, true)),
        Own(35, "noise factor", Real(0), &kUnit),
        Own(36, "up", up, nullptr, &kComponent),
        Samples(37),
    };
    return RlStConstruct({
        .shaderClass = kRlStLightClass,
        .name = "simple sky",
        .version = kRlVersion74,
        .arguments = arguments,
        .uniforms = kUniforms,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .prepare = SkyPrepare,
        .setFlags = SkySetMethods,
        .release = RlProOnRelease<Release>,
        .lightData = kRlStSkyData,
        .prerender = RlProOnFirstPrerender<Prerender>,
        .postrender = RlProOnLastPostrender<Postrender>,
    });
}

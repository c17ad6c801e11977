// The "sky" light over the sky utilities. As for the area light, the render
// data is filed by the instance data (which a render's light aliases
// share) from prerender to postrender.
#include "pr_lreq.h"
#include "pr_skylt.h"

#include "lishaddb.h"
#include "lishpro.h"
#include "pr_sky.h"
#include "pr_skyhm.h"
#include "sh_light.h"
#include "st_cnstr.h"
#include "st_light.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{

// Positions in the argument list that rls_sky_light builds: its array must stay in this order,
// since Item, RlStInt and the history pairs address arguments by number. The five names ending in
// Older are the arguments from before version 6.0 and sit last, at 15 to 19.
enum : LtNat32
{
    kIntensity,
    kColourArgument,
    kTemperature,
    kUnits,
    kMinLod,
    kMaxLod,
    kErrorBound,
    kNoise,
    kShadows,
    kShadowTransparency,
    kSunAltitude,
    kSunAzimuth,
    kType,
    kNorth,
    kUp,
    kShadowsOlder,
    kIntensityOlder,
    kMinLodOlder,
    kTypeOlder,
    kUpOlder,
};
constexpr LtNat32 kModule = 76, kNotBuilt = 1063;
constexpr LtStatus kWarning = 0x20000000, kNoData = 0x40000012;
constexpr LtNat32 kScatteringBit = 0x1, kForwardsBit = 0x4;
constexpr LtNat32 kSamplesSlot = 0, kRefineSlot = 2;

// Guards the map alone. A pointer that Filed returns is used after the lock is released, so it
// holds only until TakeDown runs for the same instance data.
std::mutex gRenderLock;
std::unordered_map<const void *, RlSkyRenderData *> &RenderData()
{
    // Allocated once and never deleted, so the map is still there for a Release that runs while
    // static objects are being destroyed at exit.
    static auto *filed = new std::unordered_map<const void *, RlSkyRenderData *>;
    return *filed;
}

// Gives null for instance data with nothing filed: before prerender, after postrender, or when the
// build failed. Callers must handle that case.
RlSkyRenderData *Filed(const void *data)
{
    std::lock_guard guard(gRenderLock);
    const auto found = RenderData().find(data);
    return found == RenderData().end() ? nullptr : found->second;
}

// Takes the entry out under the lock and destroys it after the lock is released, so lookups for
// other lights don't wait for the destruction. A second call for the same data finds nothing and
// returns, which lets Prerender, Postrender and Release all call it freely.
void TakeDown(const void *data)
{
    RlSkyRenderData *sky = nullptr;
    {
        std::lock_guard guard(gRenderLock);
        const auto found = RenderData().find(data);
        if (found == RenderData().end())
            return;
        sky = found->second;
        RenderData().erase(found);
    }
    LiLightSkyRenderDataDestroy(sky);
}

LtData Item(void *data, LtNat32 index)
{
    // Zeroed first, so an item that the getter leaves unwritten reads as zero.
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v;
}

// Copies the shadow arguments into the light record and sets the record's fixed values. Data
// without a light record is no error: there is nothing to set.
LtStatus Prepare(void *data)
{
    LtGenericLight l = RlStLightOfData(data).record;
    if (!l)
        return 0;
    l->castsShadows = RlStInt(data, kShadows) ? 1 : 0;
    l->shadowFlagsSource = static_cast<LtNat32>(RlStInt(data, kShadowTransparency));
    l->shadowType = 2;
    l->lightFlags = 0;
    l->fallOffType = 1;
    // Clears just these two bits; the other flags of the record keep their values.
    l->flags &= ~(kScatteringBit | kForwardsBit);
    return 0;
}

// Builds the sky and files it under the instance data, where Samples, Refine and Power look it up.
// A failed build gives a warning but still returns 0: nothing is filed, so the light then yields
// no samples and zero power.
LtStatus Prerender(void *data)
{
    // An entry left from an earlier prerender must go first; the assignment below would overwrite
    // its pointer and leak it.
    TakeDown(data);
    LtStatus status = 0;
    if (RlSkyRenderData *sky = RlSkyLightBuild(data, &status)) {
        // The lock is taken only after the build is done, so building one sky doesn't block
        // lookups for the others.
        std::lock_guard guard(gRenderLock);
        RenderData()[data] = sky;
        return 0;
    }
    LtGenericLight l = RlStLightOfData(data).record;
    LiDiagnosticBegin(kWarning, kNotBuilt, kModule);
    LiDiagnosticGenericPtr(l ? l->shader : nullptr);
    LiDiagnosticEnd();
    return 0;
}

LtStatus Postrender(void *data)
{
    TakeDown(data);
    return 0;
}

LtStatus Release(void *data)
{
    // An instance destroyed during a render takes its render data along.
    TakeDown(data);
    return 0;
}

// Starts the samples of a request from the filed sky. Without one the slot is set to null as well
// as the status returned, so the caller isn't left with an old sample.
LtStatus Samples(_LtLightContext *request, _LtLightSample **slot)
{
    if (!request || !slot)
        return kRlProBadArgument;
    RlSkyRenderData *sky = request->light ? Filed(request->light->instanceData) : nullptr;
    if (!sky) {
        *slot = nullptr;
        return kNoData;
    }
    // Cleared on every call, so a value from an earlier use of the same request doesn't reach the
    // initialisation.
    request->words[0] = 0;
    return LiLightSkySamplesInitialise(request, slot, sky);
}

// The refine method of the light. It does the same work as LiLightSkyRefineSolution, but the
// changed mark stays local because this signature has no place for it.
LtStatus Refine(_LtLightContext *request, _LtLightSample **slot)
{
    RlSkyRenderData *sky = request && request->light ? Filed(request->light->instanceData) : nullptr;
    if (!sky)
        return kNoData;
    LtInt32 changed = 0;
    return RlSkyRefineSolution(request, slot, sky, &changed);
}

// The samples entry the kit calls, over the state block or a light
// context.
LtStatus SamplesEntry(void *first, RlLightSampleState **second)
{
    return RlProLightSamples(first, second, Samples, Refine);
}

// Reports the total power that the build worked out. With a light but no filed sky the colour is
// zero and the status still 0; the mark is optional and is set to 1 in both cases.
LtStatus Power(LtGenericLight l, double *colour, LtNat32 *mark)
{
    if (!l)
        return RlStLightNoPower(colour, mark, 1);
    if (mark)
        *mark = 1;
    const RlSkyRenderData *sky = Filed(l->instanceData);
    for (int i = 0; i < 3; ++i)
        colour[i] = sky ? sky->totalPower[i] : 0;
    return 0;
}

// Installs the three light methods on the record. The casts hide the signatures from the compiler,
// so a change to SamplesEntry, Refine or Power must be matched by hand to what calls the slot.
LtStatus SetMethods(void *data)
{
    LtStatus status = 0;
    if (LtGenericLight l = RlStLightOfData(data).record) {
        status |= LiLightSetMethod(l, kSamplesSlot, reinterpret_cast<LtFunc>(SamplesEntry));
        status |= LiLightSetMethod(l, kRefineSlot, reinterpret_cast<LtFunc>(Refine));
        status |= LiLightSetMethod(l, kRlStPower, reinterpret_cast<LtFunc>(Power));
    }
    return status;
}

// Fills an argument record of the light's own kind. The ranges are kept as pointers, not copied,
// which is why rls_sky_light gives them static storage.
RlStArgument Own(LtNat32 id, const char *name, LtData fallback, const RlStRange *limits = nullptr,
                 const RlStRange *second = nullptr, LtNat32 version = kRlVersion56)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = fallback,
            .version = version,
            .limits = limits,
            .second = second};
}

LtData Vector(double x, double y, double z)
{
    LtData d{};
    d.type = LtTypeVector;
    d.value.v[0] = x;
    d.value.v[1] = y;
    d.value.v[2] = z;
    return d;
}

LtData Real(double v)
{
    return RlDataReal(v, LtTypeFloat);
}

} // namespace

// Creates the data, copies fifteen arguments into it, then prepares and evaluates it. The caller
// owns the result and must file or destroy it. Null data reports the same status as a failed
// allocation, and status itself must not be null.
RlSkyRenderData *RlSkyLightBuild(void *data, LtStatus *status)
{
    RlSkyRenderData *sky = data ? LiLightSkyRenderDataCreate() : nullptr;
    *status = sky ? 0 : kRlProNoMemory;
    if (!sky)
        return nullptr;
    // Pairs each argument code of the sky utilities with its position in the light's list. The
    // older arguments are absent, so their values count only once they have been carried over to
    // the current ones.
    static constexpr struct
    {
        LtNat32 argument, index;
    } kOrder[] = {{kRlSkyArgColour, kColourArgument},
                  {kRlSkyArgTemperature, kTemperature},
                  {kRlSkyArgIntensity, kIntensity},
                  {kRlSkyArgUnits, kUnits},
                  {kRlSkyArgMinLod, kMinLod},
                  {kRlSkyArgMaxLod, kMaxLod},
                  {kRlSkyArgErrorBound, kErrorBound},
                  {kRlSkyArgNoise, kNoise},
                  {kRlSkyArgShadows, kShadows},
                  {kRlSkyArgShadowTransparency, kShadowTransparency},
                  {kRlSkyArgSunAltitude, kSunAltitude},
                  {kRlSkyArgSunAzimuth, kSunAzimuth},
                  {kRlSkyArgType, kType},
                  {kRlSkyArgNorth, kNorth},
                  {kRlSkyArgUp, kUp}};
    // The statuses are or-ed together, so all arguments are passed on even after one fails, and
    // any failure stops the two stages below.
    for (const auto &o : kOrder) {
        const LtData v = Item(data, o.index);
        *status |= LiLightSkyRenderDataSetArg(sky, o.argument, &v);
    }
    // The model, frame and levels, then the hemisphere and the power.
    if (*status == 0)
        *status = RlSkyRenderDataPrepare(sky);
    if (*status == 0)
        *status = RlSkyPrerenderEvaluate(sky);
    if (*status == 0)
        return sky;
    // A half-built sky is destroyed here and never reaches the caller, who sees only null and the
    // status.
    LiLightSkyRenderDataDestroy(sky);
    return nullptr;
}

RlSkyRenderData *RlSkyLightRenderData(const _LtGenericLight *light)
{
    return light ? Filed(light->instanceData) : nullptr;
}

LtStatus LiSkyRadiance(_LtShader *light, double altitude, double azimuth, double colour[3])
{
    if (!light)
        return kNoData;
    const LtStatus reset = LiShaderReset(light);
    // A missing colour is reported only after the reset has run, with the reset's own bits kept in
    // the result.
    if (reset != 0 || !colour)
        return reset | kNoData;
    RlSkyRadianceAngles(&altitude, &azimuth);
    // Black is written before anything else can fail, so the later error returns leave a defined
    // colour.
    colour[0] = colour[1] = colour[2] = 0;
    LtGenericLight l = LiLightAliasGetLight(light);
    if (!l)
        return kRlProBadFile;
    // A sky readied for a render keeps its render data: its own prerender
    // and postrender would rebuild it and take it down under the render.
    const bool rendering = RlSkyLightRenderData(l) != nullptr;
    if (!rendering)
        LiShaderAliasPrerender(light, l);
    // Looked up again because the prerender above may have filed it just now. It is still null if
    // that build failed.
    const RlSkyRenderData *sky = RlSkyLightRenderData(l);
    const LtStatus status = sky ? RlSkyRadianceColour(sky, altitude, azimuth, colour) : kRlProBadFile;
    // Uses the answer remembered from before the prerender; asking again now would find a sky in
    // either case. The postrender also runs when the radiance call failed.
    if (!rendering)
        LiShaderAliasPostrender(light, l);
    return status;
}

// Runs the same two stages as RlSkyLightBuild on data the caller made. On failure the data isn't
// destroyed and stays with the caller.
LtStatus LiLightSkyRenderDataPrerender(RlSkyRenderData *data, _LtGenericLight *)
{
    if (!data)
        return kNoData;
    if (LtStatus status = RlSkyRenderDataPrepare(data))
        return status;
    return RlSkyPrerenderEvaluate(data);
}

LtStatus LiLightSkyRefineSolution(_LtLightContext *request, _LtLightSample **chain, void *, void *, void *,
                                  LtInt32 *changed, void *)
{
    RlSkyRenderData *sky = request && request->light ? Filed(request->light->instanceData) : nullptr;
    if (!sky || !chain || !changed)
        return kNoData;
    return RlSkyRefineSolution(request, chain, sky, changed);
}

// Works on the argument values in place. An old "min lod" of 0.4, for example, sets both the
// minimum and the maximum to 0.4, and "CIE clear" becomes type 3.
LtStatus RlSkyLightUpgrade(void *data)
{
    const LtData lod = Item(data, kMinLodOlder);
    const LtData both = Real(lod.value.d);
    RlShaderDataSetItem(data, kRlStArgument, kMinLod, &both);
    RlShaderDataSetItem(data, kRlStArgument, kMaxLod, &both);
    static constexpr struct
    {
        const char *text;
        LtNat32 type;
    } kTypes[] = {{"CIE overcast", 1},   {"CIE clear", 3},   {"CIE intermediate", 2},
                  {"IESNA overcast", 4}, {"IESNA clear", 6}, {"IESNA intermediate", 5}};
    const LtData old = Item(data, kTypeOlder);
    // Only a string value is read as text; with any other type the pointer stays null and the
    // comparisons are skipped.
    const char *text = old.type == LtTypeString ? old.value.str : nullptr;
    // Zero means no match, which works because no entry of the table uses it.
    LtNat32 type = 0;
    for (const auto &t : kTypes)
        if (text && std::strcmp(text, t.text) == 0)
            type = t.type;
    const LtData v = RlDataNat32(type ? type : 1, LtTypeEnum);
    RlShaderDataSetItem(data, kRlStArgument, kType, &v);
    return type ? 0 : kRlProRefused;
}

LtStatus rls_sky_light(void)
{
    static constexpr RlStRange kLower = RlStAtLeast(0), kUnit = RlStBetween(0, 1),
                               kMinLodSecond = RlStBetween(0.2, 0.6), kMaxLodSecond = RlStBetween(0.5, 1),
                               kErrorSecond = RlStBetween(0.01, 2), kAltitude = RlStBetween(0, 90),
                               kAzimuth = RlStBetween(0, 360), kComponent = RlStBetween(-1, 1);
    static constexpr LtNat32 kUnitValues[] = {0, 7}, kTypes[] = {1, 2, 3, 4, 5, 6};
    // Built apart from the list because Own has no parameter for a list of allowed values.
    RlStArgument units = Own(26, "intensity units", RlDataNat32(7, LtTypeEnum));
    units.limitValues = kUnitValues;
    RlStArgument type = Own(35, "type", RlDataNat32(1, LtTypeEnum), nullptr, nullptr, kRlVersion60);
    type.limitValues = kTypes;
    RlStArgument temperature = RlStLightColourTemperature(25);
    temperature.fallback = Real(6500);
    // Must follow the enumerators at the top one for one. The size is fixed, so a forgotten entry
    // would still compile and leave a blank record at the end. Some names occur twice, such as
    // "type" with ids 35 and 40: the later version's argument and the one it replaced.
    const RlStArgument arguments[kRlSkyLightArgumentCount] = {
        {.kind = RlStKind::Clone, .id = 10017, .newId = 23, .fallback = Real(0), .version = kRlVersion60},
        RlStLightColourArgument(24),
        temperature,
        units,
        Own(27, "min lod", Real(0.2), &kLower, &kMinLodSecond, kRlVersion60),
        Own(28, "max lod", Real(0.6), &kLower, &kMaxLodSecond, kRlVersion60),
        Own(29, "error bound", Real(0.5), &kLower, &kErrorSecond, kRlVersion60),
        Own(30, "noise factor", Real(0), &kUnit, nullptr, kRlVersion60),
        {.kind = RlStKind::Dictionary, .id = 10024, .version = kRlVersion60},
        RlStLightShadowTransparency(32),
        Own(33, "sun altitude", Real(90), &kAltitude),
        Own(34, "sun azimuth", Real(0), &kAzimuth),
        type,
        Own(36, "north", Vector(0, 1, 0), nullptr, &kComponent),
        {.kind = RlStKind::Dictionary, .id = 10002, .version = kRlVersion60},
        RlStLightShadowsOlder(42),
        Own(38, "intensity", Real(0), &kLower),
        Own(39, "min lod", Real(0), &kUnit, &kMinLodSecond),
        Own(40, "type", RlDataText("CIE overcast")),
        Own(41, "up", Vector(0, 0, 1), nullptr, &kComponent),
    };
    // Each pair joins a current argument to its older form by position: 4 and 17 are the two "min
    // lod" arguments. "max lod", at 5, has no older form, so RlSkyLightUpgrade fills it.
    static const RlStHistory kHistories[] = {{0, 16}, {4, 17}, {8, 15}, {12, 18}, {14, 19}};
    static const RlStConversion kConversions[] = {{RlSkyLightUpgrade, kRlVersion60}};
    return RlStConstruct({
        .shaderClass = kRlStLightClass,
        .name = "sky",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .prepare = Prepare,
        .setFlags = SetMethods,
        .release = RlProOnRelease<Release>,
        .lightData = kRlStSkyData,
        .prerender = RlProOnFirstPrerender<Prerender>,
        .postrender = RlProOnLastPostrender<Postrender>,
        .conversions = kConversions,
    });
}

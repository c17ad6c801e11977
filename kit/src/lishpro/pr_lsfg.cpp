// The "light scattering" foreground over the beam clipping and the ray
// march. Prepare turns the arguments into derived values in the uniforms;
// prerender collects the scattering spots and projectors with their reach
// and the clipping box, filed by the instance data; every eye ray dims the
// arriving colour by the medium before the surface and adds each beam's
// scattered light, marched in a sample buffer of the calling thread's.
#include "pr_lsfg.h"

#include "ligeom.h"
#include "lishader.h"
#include "pr_lsclip.h"
#include "pr_lsmarch.h"
#include "sh_light.h"
#include "sh_pipe.h"
#include "si_light.h"
#include "st_cnstr.h"
#include "st_light.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace
{

// Positions in the arguments array of rls_light_scattering_foreground, not argument ids:
// kFogDensity is position 1 with id 25, and kModelText is position 17 with id 24. Both lists must
// change together.
enum : LtNat32
{
    kModel,
    kFogDensity,
    kSamples,
    kAAThreshold,
    kAALevel,
    kMaxDepth,
    kFalloffThreshold,
    kSourceAttenuation,
    kSurfaceAttenuation,
    kVolumeAttenuation,
    kEccentricity,
    kOctaves,
    kNoiseAmplitude,
    kNoiseScale,
    kNoiseGain,
    kBoundsOn,
    kBounds,
    kModelText,
};
// Uniforms of the derived values.
enum : LtNat32
{
    // Positions in kUniforms; the explicit 6 keeps the later names on their entries. Prepare
    // writes these, while Medium, Prerender and Evaluate read them back.
    kUFog,
    kUSamples,
    kUAAFraction,
    kUAALevel,
    kUMaxDepth,
    kUSourceAttenuation = 6,
    kUSurfaceAttenuation,
    kUVolumeAttenuation,
    kUEccentricity,
    kUOctaves,
    kUNoiseAmplitude,
};
constexpr LtNat32 kForegroundClass = 0x50006, kTypeBounds = 44;
constexpr LtNat32 kVersion70 = 0x07000300;
// As a reach, kFar lies above the 1e10 from which RlLightScatteringSegmentOf leaves out the sphere
// test, so it means no limit.
constexpr double kDegree = 0.017453292519943295, kFar = 1e20;

// One light as the rays need it: axis is the unit vector from L to T, k the tangent of the half
// angle, and reach the distance at which the light's fall-off meets the threshold, or kFar.
struct Beam
{
    LtShader shader;
    double L[3], T[3], axis[3];
    double k, reach;
};

// What one prerender worked out. It is filed as const and not changed afterwards, so threads read
// it without a lock.
struct Render
{
    std::vector<Beam> beams;
    RlScatteringMedium medium;
    double box[6];
    bool boxOn;
    double maxDepth, surfaceAttenuation;
    uint64_t generation;
};

// Guards the map, not the renders in it, which their shared pointers keep alive.
std::mutex gLock;
std::unordered_map<const void *, std::shared_ptr<const Render>> &Renders()
{
    static auto *filed = new std::unordered_map<const void *, std::shared_ptr<const Render>>;
    return *filed;
}
// One count for all instances, raised before it is used, so the first render gets 1 and no two
// renders share a number.
std::atomic<uint64_t> gGeneration{0};

// A thread's sample buffer of one instance's render.
struct Scratch
{
    // The render this buffer was made for. Evaluate compares it with the filed one, because the
    // instance's address stays the same from one render to the next.
    uint64_t generation;
    std::unique_ptr<RlScatteringSegment> segment;
};
// Each thread has its own map, so marching needs no lock and two threads do not write into the
// same samples.
thread_local std::unordered_map<const void *, Scratch> tScratch;

// Returns a share of the render, so a ray that is under way can finish with it even if TakeDown
// removes it from the map meanwhile.
std::shared_ptr<const Render> Filed(const void *data)
{
    std::lock_guard guard(gLock);
    const auto found = Renders().find(data);
    return found == Renders().end() ? nullptr : found->second;
}

void TakeDown(const void *data)
{
    {
        std::lock_guard guard(gLock);
        Renders().erase(data);
    }
    // Reaches the calling thread's buffer alone. Those of other threads stay until Evaluate there
    // sees a new generation and replaces them.
    tScratch.erase(data);
}

LtData Item(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v;
}

double Argument(LtShader s, const char *name, double fallback = 0)
{
    // The fallback stands in when the read fails. The value is taken as a real, so this does not
    // suit whole-number arguments.
    LtData v{};
    return LiShaderGetArg(s, name, &v) == 0 ? v.value.d : fallback;
}

void Triple(LtShader s, const char *name, double out[3])
{
    // The status is not looked at; v starts zeroed, so a read that writes nothing gives 0, 0, 0.
    LtData v{};
    LiShaderGetArg(s, name, &v);
    for (int i = 0; i < 3; ++i)
        out[i] = v.value.v[i];
}

LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 4, 6);
    // The order inside max matters: with 0.0 first, a NaN argument compares false and becomes 0 as
    // well.
    auto nonNegative = [&](LtNat32 index) { return std::max(0.0, RlStReal(data, index)); };
    const double threshold = RlStReal(data, kAAThreshold);
    RlStSetReal(data, kRlStUniform, kUFog, nonNegative(kFogDensity));
    // Turns a percentage into a fraction held to 0 to 1: the default 20 becomes 0.2, and 150
    // becomes 1.
    RlStSetReal(data, kRlStUniform, kUAAFraction, threshold < 0 ? 0 : threshold > 100 ? 1 : threshold * 0.01);
    RlStSetReal(data, kRlStUniform, kUMaxDepth, nonNegative(kMaxDepth));
    RlStSetReal(data, kRlStUniform, kUSourceAttenuation, nonNegative(kSourceAttenuation));
    RlStSetReal(data, kRlStUniform, kUSurfaceAttenuation, nonNegative(kSurfaceAttenuation));
    RlStSetReal(data, kRlStUniform, kUVolumeAttenuation, nonNegative(kVolumeAttenuation));
    RlStSetReal(data, kRlStUniform, kUNoiseAmplitude, nonNegative(kNoiseAmplitude));
    // Kept just inside -1 and 1, since the denominator of a Henyey-Greenstein phase function
    // reaches zero at those ends in one direction along the ray.
    RlStSetReal(data, kRlStUniform, kUEccentricity,
                std::clamp(RlStReal(data, kEccentricity), -0.999999, 0.999999));
    auto whole = [&](LtNat32 uniform, LtInt32 value) {
        const LtData v = RlDataNat32(static_cast<LtNat32>(value), LtTypeInt32);
        RlShaderDataSetItem(data, kRlStUniform, uniform, &v);
    };
    // These bounds hold whatever the argument's limits accept: a sample count of 1 becomes 3.
    // Evaluate relies on the lower bound of 3.
    whole(kUSamples, std::clamp(RlStInt(data, kSamples), 3, 10000));
    whole(kUAALevel, std::clamp(RlStInt(data, kAALevel), 0, 10));
    whole(kUOctaves, std::clamp(RlStInt(data, kOctaves), 1, 25));
    return 0;
}

LtInt32 UniformInt(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, index, &v);
    return v.value.i32;
}

// The medium of the instance's derived values.
RlScatteringMedium Medium(void *data)
{
    // Combines two sources: most values are the uniforms that Prepare has already bounded, but the
    // model, noise scale and noise gain come straight from the arguments, so the last two are
    // bounded here.
    RlScatteringMedium m;
    m.samples = UniformInt(data, kUSamples);
    m.aaLevel = UniformInt(data, kUAALevel);
    m.aaFraction = RlStUniformReal(data, kUAAFraction);
    m.model = static_cast<LtInt32>(Item(data, kModel).value.n32);
    m.eccentricity = RlStUniformReal(data, kUEccentricity);
    m.noiseAmplitude = RlStUniformReal(data, kUNoiseAmplitude);
    const double scale = RlStReal(data, kNoiseScale);
    // A scale of 2 gives 0.5. Below 0.0001 the result is held at 10000, the value reached at that
    // scale, which avoids dividing by zero.
    m.inverseNoiseScale = scale >= 0.0001 ? 1 / scale : 10000;
    m.octaves = UniformInt(data, kUOctaves);
    const double gain = RlStReal(data, kNoiseGain);
    // A higher gain argument gives a smaller factor: 0 gives 0.5 and the default 0.5 gives 0.25.
    // Values outside 0 to 1 get fixed factors instead.
    m.gain = gain > 1 ? 0.001 : gain < 0 ? 0.5 : (1 - gain) * 0.5;
    m.fogDensity = RlStUniformReal(data, kUFog);
    m.sourceAttenuation = RlStUniformReal(data, kUSourceAttenuation);
    m.volumeAttenuation = RlStUniformReal(data, kUVolumeAttenuation);
    return m;
}

// The scattering spots and projectors of the scene's lights.
void CollectBeams(void *data, Render &r)
{
    const double threshold = RlStReal(data, kFalloffThreshold);
    auto *handle = reinterpret_cast<RlGenericReference *>(LiLightListGet());
    if (!handle)
        return;
    // The walk starts after the handle and ends when it comes round to the same node, so the
    // handle's own entry comes last. A handle without a next node is taken as the single entry.
    RlGenericReference *first = handle->next ? handle->next : handle, *node = first;
    size_t guard = 0;
    do {
        auto shader = static_cast<LtShader>(node->data);
        // The step comes before the tests because each continue below jumps to the loop's
        // condition, which must see the next node. The guard there ends the walk at 100000 nodes
        // if the list does not close.
        node = node->next;
        LtNat32 shaderClass = 0, count = 0;
        const char *name = nullptr;
        const char *const *names = nullptr;
        if (!shader || LiShaderEnquire(shader, &shaderClass, &name, &count, &names) != 0 || !name)
            continue;
        const bool spot = std::strcmp(name, "spot") == 0, projector = std::strcmp(name, "projector") == 0;
        LtData scattering{};
        // A light takes part if it is a spot or projector and has a "scattering" argument that is
        // not zero; one without the argument is passed over.
        if (!(spot || projector) || LiShaderGetArg(shader, "scattering", &scattering) != 0 ||
            !scattering.value.n32)
            continue;
        Beam b{};
        b.shader = shader;
        Triple(shader, "location", b.L);
        Triple(shader, "to", b.T);
        double length = 0;
        for (int i = 0; i < 3; ++i) {
            b.axis[i] = b.T[i] - b.L[i];
            length += b.axis[i] * b.axis[i];
        }
        length = std::sqrt(length);
        // A light placed on its own target has no axis, and dividing by this length would give
        // NaN. Written this way, the test also refuses a NaN length.
        if (!(length > 0) || !std::isfinite(length))
            continue;
        for (double &c : b.axis)
            c /= length;
        // The half angle's tangent: 60 degrees gives tan 30, about 0.577. For a projector the
        // square root of two widens it to about 0.816, so that the cone takes in the corners of a
        // square picture.
        b.k = spot ? std::tan(Argument(shader, "cone angle", 60) / 2 * kDegree)
                   : std::tan(Argument(shader, "angle", 60) / 2 * kDegree) * 1.4142135623730951;
        if (!(b.k > 0) || !std::isfinite(b.k))
            continue;
        double colour[3];
        Triple(shader, "colour", colour);
        // The brightest channel times the intensity, so the reach suits the channel that carries
        // farthest. Colour 1, 0.5, 0.2 at intensity 2 gives 2, and a threshold of 0.001 then asks
        // for the distance where the fall-off is 0.0005.
        const double M = std::max({colour[0], colour[1], colour[2]}) * Argument(shader, "intensity", 1);
        LtGenericLight l = LiLightAliasGetLight(shader);
        b.reach = kFar;
        // Without a light record, or with fall-off type 1, the reach stays at kFar and no sphere
        // cuts the beam.
        if (l && l->fallOffType != 1) {
            using Inverse = double (*)(LtNat32, void *, double);
            if (auto inverse = reinterpret_cast<Inverse>(LiLightGetMethod(l, 16)))
                b.reach = inverse(l->fallOffType, LiLightGetFallOffData(l), threshold / M);
            // Negated so that a NaN is caught along with a negative distance; both become no
            // limit.
            if (!(b.reach >= 0))
                b.reach = kFar;
        }
        r.beams.push_back(b);
    } while (node && node != first && ++guard < 100000);
    // Newest first, as the list is walked.
    std::reverse(r.beams.begin(), r.beams.end());
}

LtStatus Prerender(void *data)
{
    // The old render goes before the new one is worked out, so rays evaluated in between find none
    // and leave the colour alone.
    TakeDown(data);
    auto r = std::make_shared<Render>();
    r->medium = Medium(data);
    r->maxDepth = RlStUniformReal(data, kUMaxDepth);
    r->surfaceAttenuation = RlStUniformReal(data, kUSurfaceAttenuation);
    r->boxOn = Item(data, kBoundsOn).value.n32 != 0;
    const LtData box = Item(data, kBounds);
    bool valid = true;
    // The box holds a low and a high value for each axis in turn, and each high must be at least
    // its low. A box with a NaN fails too.
    for (int i = 0; i < 3; ++i)
        valid = valid && box.value.v[2 * i + 1] - box.value.v[2 * i] >= 0;
    for (int i = 0; i < 6; ++i)
        r->box[i] = box.value.v[i];
    // An inverted box counts just when the bounds are on; LiBoundsGet then fills in the box
    // instead.
    if (r->boxOn && !valid)
        LiBoundsGet(r->box);
    CollectBeams(data, *r);
    // Numbered before it is filed, since the render is const to those who look it up.
    r->generation = ++gGeneration;
    std::lock_guard guard(gLock);
    Renders()[data] = std::move(r);
    return 0;
}

LtStatus Postrender(void *data)
{
    TakeDown(data);
    return 0;
}

// The depth of a point in front of the light along its beam: the fourth
// component of the light's pinhole projection, up to a scale the march's
// spacing does not depend on.
double BeamDepth(const double point[3], void *context)
{
    const auto *b = static_cast<const Beam *>(context);
    return (point[0] - b->L[0]) * b->axis[0] + (point[1] - b->L[1]) * b->axis[1] +
           (point[2] - b->L[2]) * b->axis[2];
}

// Takes the filed render, dims the colour behind the medium, then clips the ray to each beam in
// turn, marches the part inside and sums the results. Without a filed render the colour is left as
// it came.
LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    if (!g)
        return 0;
    const std::shared_ptr<const Render> r = Filed(data);
    // Prepare writes a count of at least 3, so a smaller one means the uniforms do not hold its
    // values.
    if (!r || UniformInt(data, kUSamples) < 3)
        return 0;
    const double E[3] = {g->E[0], g->E[1], g->E[2]}, D[3] = {g->unitI[0], g->unitI[1], g->unitI[2]};
    const double modI = g->modI;
    if (r->surfaceAttenuation > 0) {
        // With density 0.01, attenuation 1 and a surface 100 away the factor is exp(-1), about
        // 0.368.
        const double dim = std::exp(-r->medium.fogDensity * r->surfaceAttenuation * modI);
        // An infinite distance with zero density multiplies to NaN, and the colour is then kept.
        // With some density it gives 0, and the colour goes black.
        if (std::isfinite(dim))
            for (double &c : g->Co)
                c *= dim;
    }
    // Comes after the dimming, so the medium darkens the surface even in a scene without
    // scattering lights.
    if (r->beams.empty() || !std::isfinite(modI))
        return 0;
    Scratch &scratch = tScratch[data];
    // The buffer is built from the medium and kept from ray to ray; a new render may have another
    // medium, so it is made afresh.
    if (!scratch.segment || scratch.generation != r->generation) {
        scratch.segment = std::make_unique<RlScatteringSegment>(r->medium);
        scratch.generation = r->generation;
    }
    double added[3] = {0, 0, 0};
    for (const Beam &b : r->beams) {
        const RlScatteringBeam beam{{b.L[0], b.L[1], b.L[2]}, {b.T[0], b.T[1], b.T[2]}, b.k, b.reach};
        RlScatteringRay ray{};
        if (!RlLightScatteringSegmentOf(beam, E, D, modI, r->maxDepth, &ray.tNear, &ray.tFar))
            continue;
        std::memcpy(ray.E, E, sizeof E);
        std::memcpy(ray.D, D, sizeof D);
        ray.modI = modI;
        double toLight[3], nearest[3];
        for (int i = 0; i < 3; ++i)
            toLight[i] = b.L[i] - E[i];
        // The distance along the ray at which it passes closest to the light, and in p2 the square
        // of the gap there. From an eye at the origin looking along z, a light at 3, 0, 4 gives t0
        // = 4 and p2 = 9.
        ray.t0 = toLight[0] * D[0] + toLight[1] * D[1] + toLight[2] * D[2];
        ray.p2 = 0;
        for (int i = 0; i < 3; ++i) {
            nearest[i] = E[i] + ray.t0 * D[i] - b.L[i];
            ray.p2 += nearest[i] * nearest[i];
        }
        std::memcpy(ray.box, r->box, sizeof ray.box);
        ray.boxOn = r->boxOn;
        double o[3];
        // The cast is needed because the context is a plain pointer; BeamDepth turns it back into
        // a const Beam and writes nothing to it.
        scratch.segment->March(ray, b.shader, BeamDepth, const_cast<Beam *>(&b), o);
        for (int i = 0; i < 3; ++i)
            added[i] += o[i];
    }
    // Added after the dimming, so the surface attenuation does not weaken the beams' own light.
    for (int i = 0; i < 3; ++i)
        g->Co[i] += added[i];
    return 0;
}

LtStatus Flags(void *)
{
    return 0;
}

LtStatus End(void *data)
{
    TakeDown(data);
    return 0;
}

} // namespace

// Values written under version 5.6 name the model in words.
LtStatus RlLightScatteringUpgrade(void *data)
{
    // The place of each name is its model number, as listed in kModels, so the order must not
    // change.
    static const char *const kNames[] = {"isotropic", "Rayleigh", "Mie hazy", "Mie murky",
                                         "Henyey-Greenstein"};
    const LtData text = Item(data, kModelText);
    LtNat32 model = 0;
    // A text that matches no name, or a value that is not a string, leaves model 0, isotropic.
    for (LtNat32 i = 0; i < 5; ++i)
        if (text.type == LtTypeString && text.value.str && std::strcmp(text.value.str, kNames[i]) == 0)
            model = i;
    const LtData v = RlDataNat32(model, LtTypeEnum);
    RlShaderDataSetItem(data, kRlStArgument, kModel, &v);
    return 0;
}

namespace
{

RlStArgument Real(LtNat32 id, const char *name, double fallback, const RlStRange *limits,
                  const RlStRange *second = nullptr)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataReal(fallback, LtTypeFloat),
            .version = kRlVersion56,
            .limits = limits,
            .second = second};
}

RlStArgument Whole(LtNat32 id, const char *name, LtInt32 fallback, const RlStRange *limits,
                   const RlStRange *second = nullptr)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataNat32(static_cast<LtNat32>(fallback), LtTypeInt32),
            .version = kRlVersion56,
            .limits = limits,
            .second = second};
}

} // namespace

// Counts the beams of the filed render; 0 before a prerender and after the postrender.
size_t RlLightScatteringBeamCount(const void *data)
{
    const std::shared_ptr<const Render> r = Filed(data);
    return r ? r->beams.size() : 0;
}

// Looks at the calling thread's buffer, so it answers 0 on a thread that has marched no beam for
// this instance.
size_t RlLightScatteringBufferEntries(const void *data)
{
    const auto found = tScratch.find(data);
    return found == tScratch.end() || !found->second.segment ? 0 : found->second.segment->Entries().size();
}

LtStatus rls_light_scattering_foreground(void)
{
    static constexpr RlStRange kLower = RlStAtLeast(0), kFogSecond = RlStBetween(0, 0.1),
                               kSamplesSecond = RlStBetween(5, 30), kThresholdSecond = RlStBetween(0, 50),
                               kAALimits = RlStBetween(0, 10), kAASecond = RlStBetween(0, 3),
                               kUnit = RlStBetween(0, 1), kTwo = RlStBetween(0, 2),
                               kSigned = RlStBetween(-1, 1), kOctaves = RlStBetween(1, 6),
                               kAmplitude = RlStBetween(0, 100);
    static constexpr RlStRange kSamplesLower{1, 10000000, true, false};
    static constexpr LtNat32 kModels[] = {0, 1, 2, 3, 4};
    LtData box{};
    box.type = kTypeBounds;
    // The order must follow the enum of argument positions, because Item and the histories go by
    // position.
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "scattering model",
         .fallback = RlDataNat32(0, LtTypeEnum),
         .version = kVersion70,
         .limitValues = kModels},
        Real(25, "fog density", 0.01, &kLower, &kFogSecond),
        Whole(26, "samples", 10, &kSamplesLower, &kSamplesSecond),
        Real(27, "AA threshold", 20.0, &kLower, &kThresholdSecond),
        Whole(28, "AA level", 2, &kAALimits, &kAASecond),
        Real(29, "max depth", 1000.0, &kLower),
        Real(30, "falloff threshold", 0.001, &kUnit),
        Real(31, "source attenuation", 0.0, &kTwo),
        Real(32, "surface attenuation", 0.0, &kTwo),
        Real(33, "volume attenuation", 0.0, &kTwo),
        Real(34, "eccentricity", 0.0, &kSigned),
        Whole(35, "noise octaves", 2, &kOctaves),
        Real(36, "noise amplitude", 0.0, &kAmplitude),
        Real(37, "noise scale", 1.0, &kLower),
        Real(38, "noise gain", 0.5, &kUnit),
        {.kind = RlStKind::Own,
         .id = 39,
         .name = "bounds",
         .fallback = RlDataNat32(0, LtTypeBoolean),
         .version = kRlVersion56},
        {.kind = RlStKind::Own, .id = 40, .name = "bounds volume", .fallback = box, .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "scattering model",
         .fallback = RlDataText("isotropic"),
         .version = kRlVersion56},
    };
    // Pairs the numbered model with the older one in words; both are named "scattering model", and
    // RlLightScatteringUpgrade turns the words into the number.
    static const RlStHistory kHistories[] = {{kModel, kModelText}};
    // The types must agree with how Prepare writes each position: whole numbers at 1, 3 and 10 for
    // samples, AA level and octaves, and reals for the other derived values.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeInt32, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeInt32, 0x100}, {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeInt32, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeBoolean, 0x100},
        {"Unnamed", kTypeBounds, 0x100},
    };
    static const char *const kGlobals[] = {"Co", "E", "unitI", "modI"};
    static const RlStConversion kConversions[] = {{RlLightScatteringUpgrade, kRlVersion56}};
    return RlStConstruct({
        .shaderClass = kForegroundClass,
        .name = "light scattering",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = Flags,
        .release = End,
        .prerender = Prerender,
        .postrender = Postrender,
        .conversions = kConversions,
    });
}

// "scattering medium" (foreground): fills the space between the eye and
// the surface with a participating medium. It describes the medium in a
// light medium record (density, colour, attenuation, shadows, phase
// function, optional density shader) and lets every light that can
// illuminate rays integrate the light it scatters along the eye ray; per
// ray it only clips the ray to the medium's box, dims the surface colour
// by the medium's extinction, adds the medium's ambient glow and asks each
// of those lights for its share.
#include "lishpro.h"

#include "ligeom.h"
#include "limemman.h"
#include "lishader.h"
#include "lishaddb.h"
#include "sh_light.h"
#include "sh_pipe.h"
#include "si_light.h"
#include "si_rint.h"
#include "st_cnstr.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace
{

// kColourClass is the class a density shader must have: the argument table limits the choice to
// it, and DensityShader tests for it again before the medium uses the shader.
constexpr LtNat32 kForegroundClass = 0x50006, kColourClass = 0x50001, kTypeBounds = 44;
constexpr LtStatus kRefused = 0x20000012;
constexpr LtNat32 kNoEnquiryMessage = 1125, kNotColourMessage = 1126, kNotObjectSpaceMessage = 1127;

enum : LtNat32
{
    // These are positions in the arguments table of the constructor at the end, not the ids given
    // there, which start at 23: kBounds is 12 and its id is 35. A new argument has to go into both
    // lists at the same place, or the reads below fetch a neighbour's value.
    kDensity,
    kColour,
    kAttenuation,
    kAmbient,
    kShadows,
    kMinLod,
    kMaxLod,
    kErrorBound,
    kModel,
    kEccentricity,
    kMaxDepth,
    kBoundsOn,
    kBounds,
    kDensityShader,
    kOldDensityShader,
};
enum : LtNat32
{
    // Slots of the instance's uniform data, in the order of kUniforms, whose types must match: two
    // pointers, a boolean, a float and a colour.
    kMedium,
    kLightList,
    kCollected,
    kExtinctionScale,
    kExtinction,
};

// A node of the medium light list, newest first.
struct MediumLight
{
    // Borrowed: freeing the list frees the nodes and leaves the shaders alone.
    LtShader light;
    MediumLight *next;
};

LtData Item(void *data, LtNat32 kind, LtNat32 index)
{
    // The status of the get is dropped, so v starts zeroed: a get that writes nothing then reads
    // as 0 or a null pointer.
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v;
}

void SetPointer(void *data, LtNat32 index, void *pointer)
{
    const LtData v = RlDataPointer(pointer);
    RlShaderDataSetItem(data, kRlStUniform, index, &v);
}

// Prerender raises the flag once the new list is stored; Prepare and Postrender clear it after
// freeing the list.
void SetCollected(void *data, bool collected)
{
    const LtData v = RlDataNat32(collected, LtTypeBoolean);
    RlShaderDataSetItem(data, kRlStUniform, kCollected, &v);
}

// The eccentricity each instance's phase function reads, made with the
// instance's medium record and freed with it.
std::mutex gEccentricityLock;
// Keyed by the instance's data pointer. An entry appears at the first prepare that picks the
// Henyey-Greenstein model and stays until End, even if a later prepare picks another model.
std::unordered_map<void *, double *> gEccentricities;

// Later calls for the same instance return the same address, so a repeated prepare overwrites the
// value in place. A new double is not initialised: the caller must write it. After a failed
// allocation the entry holds null, and the next call tries again.
double *EccentricityOf(void *data)
{
    const std::lock_guard<std::mutex> hold(gEccentricityLock);
    double *&e = gEccentricities[data];
    if (!e)
        e = static_cast<double *>(LiAllocate(sizeof(double)));
    return e;
}

// The entry goes as well as the double: an instance later made at the same address would otherwise
// find a pointer to freed memory.
void FreeEccentricity(void *data)
{
    const std::lock_guard<std::mutex> hold(gEccentricityLock);
    const auto found = gEccentricities.find(data);
    if (found == gEccentricities.end())
        return;
    // The pointer is null where the allocation in EccentricityOf failed.
    if (found->second)
        LiDeallocate(found->second);
    gEccentricities.erase(found);
}

LtLightMedium MediumOf(void *data)
{
    return static_cast<LtLightMedium>(Item(data, kRlStUniform, kMedium).value.ptr);
}

// The kit's main context: render threads work on copies of it.
bool InMainContext()
{
    // A thread without a context counts as the main one too.
    const RlShadingContext *c = RlShadingContextGet();
    return !c || !c->copiedFrom;
}

// Clearing the slot at the end makes a repeated call harmless, which matters because Prepare,
// Prerender, Postrender and End each call this without knowing who freed the list last.
void FreeLightList(void *data)
{
    auto *node = static_cast<MediumLight *>(Item(data, kRlStUniform, kLightList).value.ptr);
    while (node) {
        MediumLight *next = node->next;
        LiDeallocate(node);
        node = next;
    }
    SetPointer(data, kLightList, nullptr);
}

// Calls f with each light of the ring that carries the ray-illumination
// methods, in ring order.
template <typename F>
void ForEachRayLight(F f)
{
    auto *first = reinterpret_cast<RlGenericReference *>(LiLightListGet());
    if (!first)
        return;
    RlGenericReference *node = first;
    do {
        auto s = static_cast<LtShader>(node->data);
        // The step comes before the tests so that the continue below still moves on; stepping
        // later would loop for ever on a node without data. The loop ends on return to the first
        // node, or at a null link.
        node = node->next;
        if (!s)
            continue;
        LtGenericLight l = LiLightAliasGetLight(s);
        if (l && (l->flags & 1))
            f(s, l);
    } while (node && node != first);
}

// Reports under the refused status; a null name leaves the message without its string.
void Diagnostic(LtNat32 message, const char *name)
{
    LiDiagnosticBegin(kRefused, message, kRlProModule);
    if (name)
        LiDiagnosticString(name);
    LiDiagnosticEnd();
}

// The density shader, when it is a colour shader working in 3D object
// space; none (with a diagnostic) otherwise.
LtShader DensityShader(void *data)
{
    // An unset shader is an ordinary case and gives none without a diagnostic; the checks below
    // report what they refuse.
    auto shader = static_cast<LtShader>(Item(data, kRlStArgument, kDensityShader).value.ptr);
    if (!shader)
        return nullptr;
    LtNat32 shaderClass = 0, count = 0, word = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    if (LiShaderEnquire(shader, &shaderClass, &name, &count, &names) != 0) {
        Diagnostic(kNoEnquiryMessage, nullptr);
        return nullptr;
    }
    if (shaderClass != kColourClass) {
        Diagnostic(kNotColourMessage, name);
        return nullptr;
    }
    if (LiShaderGetFlags(shader, 0, &word) != 0) {
        Diagnostic(kNoEnquiryMessage, nullptr);
        return nullptr;
    }
    // The word must equal 2, so a shader with further bits set in it is refused as well.
    if (word != 2) {
        Diagnostic(kNotObjectSpaceMessage, name);
        return nullptr;
    }
    LiShaderReset(shader);
    return shader;
}

// Starts the instance's life: the medium record made here is filled by Prepare, handed to the
// lights by Prerender and Evaluate, and destroyed by End. The density shader argument starts as a
// typed null, which DensityShader takes as none.
LtStatus Flags(void *data)
{
    SetPointer(data, kMedium, LiLightMediumCreate());
    const LtData none{LtTypeShader, {}};
    RlShaderDataSetItem(data, kRlStArgument, kDensityShader, &none);
    return 0;
}

LtStatus End(void *data)
{
    FreeLightList(data);
    // The medium goes before the eccentricity because its scatterData may point at that double.
    // Nulling the slot afterwards keeps a second End from destroying the record twice.
    if (LtLightMedium medium = MediumOf(data))
        LiLightMediumDestroy(medium);
    SetPointer(data, kMedium, nullptr);
    FreeEccentricity(data);
    return 0;
}

LtStatus Prepare(void *data)
{
    // Adds the bit to those already set, so preparing again changes nothing.
    RlStSetFlagSet(data, 4, RlStFlagSet(data, 4) | 4);
    if (LtLightMedium m = MediumOf(data)) {
        m->density = RlStReal(data, kDensity);
        // The attenuation is stored as given; the unit scale is applied just to the copy that
        // Prerender works out for Evaluate.
        m->extinction = RlStReal(data, kAttenuation);
        m->reserved = 3;
        m->castShadows = Item(data, kRlStArgument, kShadows).value.n32 != 0;
        RlStColour(data, kColour, m->colour);
        m->scatterFunction = RlMediumPhaseFunction(Item(data, kRlStArgument, kModel).value.n32);
        // The Henyey-Greenstein function reads the instance's eccentricity.
        m->scatterData = nullptr;
        // Compares the chosen function, not the model number. If the double cannot be allocated,
        // scatterData stays null and Phase takes an eccentricity of 0, for which the function is 1
        // in all directions.
        if (m->scatterFunction == reinterpret_cast<LtFunc>(RlMediumPhaseHenyeyGreenstein))
            if ((m->scatterData = EccentricityOf(data)))
                *static_cast<double *>(m->scatterData) = RlStReal(data, kEccentricity);
        const LtShader density = DensityShader(data);
        // Function and data are set as a pair, so a refused shader also clears what an earlier
        // prepare left.
        m->densityFunction = density ? reinterpret_cast<LtFunc>(LiLightMediumShaderDensity) : nullptr;
        m->densityData = density;
    }
    // A list from before this prepare names lights of another render.
    FreeLightList(data);
    SetCollected(data, false);
    return 0;
}

// The lights' ray data is made in whichever context calls; the light list and the extinction are
// written in the main context alone, since Evaluate reads them from the instance's shared uniform
// slots.
LtStatus Prerender(void *data)
{
    // Starts at 1 so that the attenuation stays unscaled if no scale is written.
    LtFloat s = 1.0;
    LiUnitsLinearScale(&s);
    const LtLightMedium medium = MediumOf(data);
    const double lo = RlStReal(data, kMinLod), hi = RlStReal(data, kMaxLod),
                 bound = RlStReal(data, kErrorBound);
    ForEachRayLight([&](LtShader, LtGenericLight l) { LiLightRayDataCreate(l, medium, lo, hi, bound); });
    if (!InMainContext())
        return 0;
    // Two prerenders without a postrender between them would otherwise leak the first list.
    FreeLightList(data);
    MediumLight *list = nullptr;
    ForEachRayLight([&](LtShader shader, LtGenericLight) {
        auto *node = static_cast<MediumLight *>(LiAllocate(sizeof(MediumLight)));
        // This return leaves the lambda, not Prerender: a light whose node cannot be allocated is
        // left out and the walk goes on.
        if (!node)
            return;
        node->light = shader, node->next = list;
        list = node;
    });
    SetPointer(data, kLightList, list);
    SetCollected(data, true);
    // With a scale of 0.001 and an attenuation of 0.5, a is 0.0005. When a is 0 the extinction
    // slot keeps its former value, so Evaluate must test the scale before it uses the extinction.
    const double a = s * RlStReal(data, kAttenuation);
    RlStSetReal(data, kRlStUniform, kExtinctionScale, a);
    if (a > 0) {
        double colour[3], sigma[3];
        RlStColour(data, kColour, colour);
        RlScatteringMediumExtinction(colour, a, sigma);
        RlStSetTriple(data, kExtinction, LtTypeColour, sigma);
    }
    return 0;
}

// Undoes Prerender with the same split: ray data in the calling context, list and flag in the main
// one.
LtStatus Postrender(void *data)
{
    ForEachRayLight([](LtShader, LtGenericLight l) { LiLightRayDataDestroy(l); });
    if (!InMainContext())
        return 0;
    FreeLightList(data);
    SetCollected(data, false);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    if (!g)
        return 0;
    // The order of the arguments matters: std::min returns its first one when the comparison
    // fails, so a modI that is not a number reaches the test below instead of turning into the
    // maximum depth. An infinite modI becomes the maximum depth.
    double L = std::min(g->modI, RlStReal(data, kMaxDepth)), t = 0;
    // A ray of no measurable length passes no medium.
    if (std::isnan(L))
        return 0;
    L = std::max(L, 0.0);
    double S[3] = {g->E[0], g->E[1], g->E[2]};
    const double *D = g->unitI;
    if (Item(data, kRlStArgument, kBoundsOn).value.n32) {
        const LtData box = Item(data, kRlStArgument, kBounds);
        LtInt32 hit = 0;
        // On return t and L are the distances from the eye at which the ray enters and leaves the
        // box. A ray that misses returns with the surface colour untouched, without glow or
        // scattered light.
        LiRayClipToBounds(box.value.v, g->E, D, &t, &L, &hit);
        if (!hit)
            return 0;
        // Moves the start to the entry point and turns L into a length: with t 2 and L 5 the start
        // moves 2 along D, L becomes 3 and t 0. When the eye is inside the box nothing moves.
        if (t > 0) {
            for (int i = 0; i < 3; ++i)
                S[i] = g->E[i] + t * D[i];
            L -= t;
            t = 0;
        }
    }
    double colour[3], sigma[3], T[3] = {1, 1, 1};
    RlStColour(data, kColour, colour);
    RlStUniformTriple(data, kExtinction, sigma);
    const double a = RlStUniformReal(data, kExtinctionScale);
    if (a > 0)
        for (int c = 0; c < 3; ++c) {
            // Exponential falloff: over a length of 1000 with sigma 0.0005, T is exp(-0.5), so
            // about 61% of the surface colour is left.
            T[c] = std::exp(-L * sigma[c]);
            g->Co[c] *= T[c];
        }
    const double ambient = RlStReal(data, kAmbient);
    if (ambient > 0)
        for (int c = 0; c < 3; ++c) {
            // Sums the ambient light along the ray, each bit dimmed on its way to the eye: with
            // ambient 0.01, sigma 0.0005 and T 0.607 the glow is about 7.9. The threshold keeps a
            // sigma of 0, as from a colour channel of 2 or more, out of the divisor.
            const double glow = a > 0 && sigma[c] > 1e-6 ? ambient * (1 - T[c]) / sigma[c] : ambient;
            g->Co[c] += glow * colour[c];
        }
    // The lights' share comes after the dimming, as the glow does; done earlier, T would dim the
    // medium's own light as if it came from the surface.
    const LtLightMedium medium = MediumOf(data);
    const double lo = RlStReal(data, kMinLod), hi = RlStReal(data, kMaxLod),
                 bound = RlStReal(data, kErrorBound);
    for (auto *node = static_cast<MediumLight *>(Item(data, kRlStUniform, kLightList).value.ptr); node;
         node = node->next)
        LiLightIlluminateRay(LiLightAliasGetLight(node->light), S, D, t, L, medium, lo, hi, bound, g->Co);
    return 0;
}

// Gives the cosine of the angle when both vectors have unit length, as the phase formulas expect;
// nothing here normalises them.
double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Scales the incoming light by one phase value for all three channels. The model is a template
// argument, so each instance has the plain signature a medium record's scatter function needs,
// with the eccentricity behind the parameter pointer.
template <double (*P)(double, double)>
LtStatus Phase(void *parameter, const double *, const double *d1, const double *d2, const double *in,
               double *out)
{
    const double e = parameter ? *static_cast<const double *>(parameter) : 0;
    const double p = P(Dot(d1, d2), e);
    for (int i = 0; i < 3; ++i)
        out[i] = p * in[i];
    return 0;
}

// This and the next three fit RlMediumPhase to the two-number form Phase takes; the first three
// models ignore the eccentricity.
double RayleighOf(double c, double)
{
    return RlMediumPhase(1, c, 0);
}
double HazyOf(double c, double)
{
    return RlMediumPhase(2, c, 0);
}
double MurkyOf(double c, double)
{
    return RlMediumPhase(3, c, 0);
}
double HenyeyGreensteinOf(double c, double e)
{
    return RlMediumPhase(4, c, e);
}

} // namespace

// Averaged over all directions, models 1 and 4 give 1, model 2 gives 2 and model 3 about 2.5, so
// changing the model can change the total light scattered as well as its direction.
double RlMediumPhase(LtNat32 model, double c, double e)
{
    switch (model) {
    case 1:
        return 0.75 * (1 + c * c);
    case 2:
        // Runs from 1 at c = -1 to 10 at c = 1; the murky model below has a narrower peak that
        // reaches 51.
        return 1 + 9 * std::pow((1 + c) / 2, 8);
    case 3:
        return 1 + 50 * std::pow((1 + c) / 2, 32);
    case 4:
        // With e 0.5 this is 6 at c = 1 and about 0.22 at c = -1; a negative e swaps the two. At e
        // = 1 and c = 1 it would divide 0 by 0, which the argument's range of -0.99 to 0.99 keeps
        // out.
        return (1 - e * e) / std::pow(1 + e * e - 2 * e * c, 1.5);
    default:
        return 1;
    }
}

LtStatus RlMediumPhaseRayleigh(void *parameter, const double *point, const double *d1, const double *d2,
                               const double *in, double *out)
{
    return Phase<RayleighOf>(parameter, point, d1, d2, in, out);
}

LtStatus RlMediumPhaseMieHazy(void *parameter, const double *point, const double *d1, const double *d2,
                              const double *in, double *out)
{
    return Phase<HazyOf>(parameter, point, d1, d2, in, out);
}

LtStatus RlMediumPhaseMieMurky(void *parameter, const double *point, const double *d1, const double *d2,
                               const double *in, double *out)
{
    return Phase<MurkyOf>(parameter, point, d1, d2, in, out);
}

LtStatus RlMediumPhaseHenyeyGreenstein(void *parameter, const double *point, const double *d1,
                                       const double *d2, const double *in, double *out)
{
    return Phase<HenyeyGreensteinOf>(parameter, point, d1, d2, in, out);
}

// Model 0 and unknown numbers give null. The result must be cast back to the phase signature
// before it is called.
LtFunc RlMediumPhaseFunction(LtNat32 model)
{
    switch (model) {
    case 1:
        return reinterpret_cast<LtFunc>(RlMediumPhaseRayleigh);
    case 2:
        return reinterpret_cast<LtFunc>(RlMediumPhaseMieHazy);
    case 3:
        return reinterpret_cast<LtFunc>(RlMediumPhaseMieMurky);
    case 4:
        return reinterpret_cast<LtFunc>(RlMediumPhaseHenyeyGreenstein);
    default:
        return nullptr;
    }
}

// A darker channel absorbs more: colour 1 gives a, 0.5 gives 1.5a and 0 gives 2a, while 2 or more
// gives 0.
void RlScatteringMediumExtinction(const double *colour, double a, double *sigma)
{
    // A channel brighter than 2 would make a negative extinction, which
    // grows the colour without bound along the ray: it absorbs nothing.
    for (int c = 0; c < 3; ++c)
        sigma[c] = std::max(0.0, (2 - colour[c]) * a);
}

LtStatus rls_scattering_medium_foregroun(void)
{
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1),
                               kHalf = RlStBetween(0, 0.5), kBound = RlStBetween(0, 0.2),
                               kEccentricityRange = RlStBetween(-0.99, 0.99);
    // The same numbers as the cases of RlMediumPhaseFunction; a new model needs an entry here, a
    // case there and one in RlMediumPhase.
    static constexpr LtNat32 kModels[] = {0, 1, 2, 3, 4};
    static constexpr LtNat32 kColourOnly[] = {kColourClass};
    const auto real = [](LtNat32 id, const char *name, double fallback, const RlStRange *limits,
                         const RlStRange *suggested) {
        return RlStArgument{.kind = RlStKind::Own,
                            .id = id,
                            .name = name,
                            .fallback = RlDataReal(fallback, LtTypeFloat),
                            .version = kRlVersion56,
                            .limits = limits,
                            .second = suggested};
    };
    LtData white{};
    white.type = LtTypeColour;
    white.value.v[0] = white.value.v[1] = white.value.v[2] = 1.0;
    LtData box{};
    box.type = kTypeBounds;
    const RlStArgument arguments[] = {
        real(23, "medium density", 0.01, &kAtLeast0, &kUnit),
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "medium colour",
         .fallback = white,
         .version = kRlVersion56,
         .limits = &kAtLeast0,
         .second = &kUnit},
        real(25, "medium attenuation", 0.0, &kAtLeast0, &kHalf),
        real(26, "medium ambient", 0.0, &kAtLeast0, &kUnit),
        {.kind = RlStKind::Own,
         .id = 27,
         .name = "medium shadows",
         .fallback = RlDataNat32(1, LtTypeBoolean),
         .version = kRlVersion56},
        real(28, "min lod", 0.1, &kAtLeast0, &kUnit),
        real(29, "max lod", 1.0, &kAtLeast0, &kUnit),
        real(30, "error bound", 0.1, &kUnit, &kBound),
        {.kind = RlStKind::Own,
         .id = 31,
         .name = "scattering model",
         .fallback = RlDataNat32(0, LtTypeEnum),
         .version = kRlVersion56,
         .limitValues = kModels},
        real(32, "eccentricity", 0.5, &kEccentricityRange, nullptr),
        real(33, "max depth", 1000.0, &kAtLeast0, nullptr),
        {.kind = RlStKind::Own,
         .id = 34,
         .name = "bounds on",
         .fallback = RlDataNat32(0, LtTypeBoolean),
         .version = kRlVersion56},
        {.kind = RlStKind::Own, .id = 35, .name = "bounds volume", .fallback = box, .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 36,
         .name = "density shader",
         .type = LtTypeShader,
         .version = kRlVersion60,
         .limitValues = kColourOnly},
        {.kind = RlStKind::Own,
         .id = 37,
         .name = "density shader",
         .type = LtTypeShader,
         .version = kRlVersion56},
    };
    // Pairs the positions of the two arguments named "density shader", kDensityShader and
    // kOldDensityShader, which carry different versions. Inserting an argument before them shifts
    // both numbers.
    static const RlStHistory kHistories[] = {{13, 14}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeGenericPtr, 0x100}, {"Unnamed", LtTypeGenericPtr, 0x100},
        {"Unnamed", LtTypeBoolean, 0x100},    {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeColour, 0x100},
    };
    // The globals Evaluate touches: it changes Co and reads the other three. Using another one
    // there means naming it here.
    static const char *const kGlobals[] = {"Co", "E", "unitI", "modI"};
    return RlStConstruct({
        .shaderClass = kForegroundClass,
        .name = "scattering medium",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 16, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = Flags,
        .release = End,
        .prerender = Prerender,
        .postrender = Postrender,
    });
}

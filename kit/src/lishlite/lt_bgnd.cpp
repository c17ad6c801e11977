// The lite backgrounds "mixed" (two other backgrounds blended by a ratio)
// and "clouds" (a sky of two colours mixed by octaves of 2D noise at the
// sample's image position).
#include "lishlite.h"

#include "lishaddb.h"
#include "lishader.h"
#include "lt_kit.h"
#include "si_noise.h"

#include <cmath>
#include <vector>

namespace
{

// Computes the background colour Cb in two ways, each with a prepare step that stores derived
// values in uniform slots and an evaluate step that reads them. For the blend, MixedPrepare clamps
// the ratio, refuses cycles and records which children are in use; MixedPrerender and
// MixedEvaluate go by those flags. A per-thread stack of running instances also stops recursion
// during evaluation. For the sky, CloudsPrepare fixes the frequency, octave count and starting
// amplitude, and CloudsEvaluate sums the octaves. Preparation therefore has to come before the
// other steps, and again after an argument changes.
constexpr LtNat32 kBackgroundClass = 0x50007;
// An argument refused because the instance would hold itself.
constexpr LtStatus kRefused = 0x20000012;

// --- mixed --------------------------------------------------------------

enum : LtNat32
{
    kBase,
    kMixed,
    kRatio,
};
enum : LtNat32
{
    kBaseWeight,
    kMixedWeight,
    kBaseInUse,
    kMixedInUse,
    kEitherInUse,
};

// Evaluations of one thread nest through the backgrounds a mixed one runs;
// a mixed background met again inside itself paints black at once, and the
// nesting never goes deeper than this.
constexpr int kDeepestNesting = 64;
// Entries below t_depth are the instance data of the mixed backgrounds being evaluated on this
// thread, outermost first. Being thread-local, they need no lock, and two threads may evaluate the
// same instance at once.
thread_local const void *t_running[kDeepestNesting];
thread_local int t_depth = 0;

// Null stands both for an unset shader and for an argument of another type, so callers need a
// single test.
LtShader ShaderArgument(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.type == LtTypeShader ? static_cast<LtShader>(v.value.ptr) : nullptr;
}

bool Flag(void *data, LtNat32 slot)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, slot, &v);
    return v.value.n32 != 0;
}

void SetFlag(void *data, LtNat32 slot, bool on)
{
    const LtData v = RlDataNat32(on ? 1 : 0, LtTypeBoolean);
    RlShaderDataSetItem(data, kRlStUniform, slot, &v);
}

// Declared early because IsMixed recognises a mixed background by the address of this function.
LtStatus MixedEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data);

// Goes by the evaluation function rather than the shader's name. A shader without an evaluation
// pair counts as not mixed.
bool IsMixed(LtShader shader)
{
    const LtFunc *pair = RlShaderGetEvaluationPair(shader);
    return pair && pair[0] == reinterpret_cast<LtFunc>(MixedEvaluate);
}

// Whether the mixed background with this instance data is reached again
// from its two shaders, through any chain of mixed backgrounds. Each one
// is walked once, so a cycle elsewhere in the chain ends the walk too.
bool ContainsItself(void *self)
{
    // An explicit stack replaces recursion, so a long chain of backgrounds costs heap memory and
    // not call depth.
    std::vector<LtShader> pending{ShaderArgument(self, kBase), ShaderArgument(self, kMixed)};
    std::vector<void *> seen;
    while (!pending.empty()) {
        LtShader shader = pending.back();
        pending.pop_back();
        // Other kinds of background end their branch here; whatever they hold is not followed.
        if (!shader || !IsMixed(shader))
            continue;
        void *data = RlShaderGetDataFast(shader);
        // If A holds B and B holds A, the walk from A pops B, queues B's children, then pops A and
        // ends here with true.
        if (data == self)
            return true;
        bool walked = false;
        for (void *d : seen)
            walked = walked || d == data;
        if (walked || !data)
            continue;
        seen.push_back(data);
        pending.push_back(ShaderArgument(data, kBase));
        pending.push_back(ShaderArgument(data, kMixed));
    }
    return false;
}

LtStatus MixedPrepare(void *data)
{
    // Adds a bit to flag set 4 and keeps those already there.
    RlStSetFlagSet(data, 4, RlStFlagSet(data, 4) | 2);
    double r = RlStReal(data, kRatio);
    // NaN fails both comparisons and becomes 0, so the two weights lie in 0 to 1 and add up to 1.
    r = r > 1 ? 1 : r >= 0 ? r : 0;
    RlStSetReal(data, kRlStArgument, kRatio, r);
    RlLtSetSlot(data, kBaseWeight, 1 - r);
    RlLtSetSlot(data, kMixedWeight, r);
    // One that holds itself paints black rather than recursing.
    if (ContainsItself(data)) {
        // The flags must be cleared before returning, since values left by an earlier preparation
        // would let MixedEvaluate run the children.
        SetFlag(data, kBaseInUse, false);
        SetFlag(data, kMixedInUse, false);
        SetFlag(data, kEitherInUse, false);
        return kRefused;
    }
    LtShader base = ShaderArgument(data, kBase), mixed = ShaderArgument(data, kMixed);
    // A child with a weight of 1e-6 or less is neither reset nor run: ratio 0 skips the mixed
    // shader, ratio 1 the base. A set flag also means the shader was not null, which lets the
    // later steps pass it on untested.
    const bool useBase = base && 1 - r > 1e-6, useMixed = mixed && r > 1e-6;
    SetFlag(data, kBaseInUse, useBase);
    if (useBase)
        LiShaderReset(base);
    SetFlag(data, kMixedInUse, useMixed);
    if (useMixed)
        LiShaderReset(mixed);
    SetFlag(data, kEitherInUse, useBase || useMixed);
    return 0;
}

// Follows the flags from MixedPrepare, so a child that was not reset there is not prerendered
// either.
LtStatus MixedPrerender(void *data)
{
    LtStatus status = 0;
    if (Flag(data, kBaseInUse))
        LiShaderPrerender(ShaderArgument(data, kBase));
    if (Flag(data, kMixedInUse))
        status = LiShaderPrerender(ShaderArgument(data, kMixed));
    return status;
}

LtStatus MixedEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // A full stack counts as running, which keeps the write to t_running below within the array.
    bool running = t_depth == kDeepestNesting;
    for (int i = 0; i < t_depth; ++i)
        running = running || t_running[i] == data;
    if (!Flag(data, kEitherInUse) || running) {
        g->Cb[0] = g->Cb[1] = g->Cb[2] = 0;
        return 0;
    }
    // Pushed before a child runs and popped at the end. No return lies between the two, and a new
    // one would have to restore the depth.
    t_running[t_depth++] = data;
    double B[3] = {0, 0, 0};
    // The base runs in a pushed environment, and its weighted colour is saved in B before the pop
    // because the mixed shader delivers its result in the same g->Cb.
    LiShaderPushEnvironment();
    if (Flag(data, kBaseInUse)) {
        LiShaderExecute(ShaderArgument(data, kBase));
        const double wb = RlLtSlot(data, kBaseWeight);
        for (int i = 0; i < 3; ++i)
            B[i] = wb * g->Cb[i];
    }
    LiShaderPopEnvironment();
    if (Flag(data, kMixedInUse)) {
        LiShaderExecute(ShaderArgument(data, kMixed));
        const double wm = RlLtSlot(data, kMixedWeight);
        // g->Cb now holds the mixed shader's colour. Ratio 0.25 gives 0.25 of it plus 0.75 of the
        // base; with the base not in use, B is still black.
        for (int i = 0; i < 3; ++i)
            g->Cb[i] = wm * g->Cb[i] + B[i];
    } else {
        // A base on its own keeps its weight: at ratio 0.5 with no mixed shader it comes out at
        // half strength.
        for (int i = 0; i < 3; ++i)
            g->Cb[i] = B[i];
    }
    --t_depth;
    return 0;
}

// --- clouds -------------------------------------------------------------

enum : LtNat32
{
    kCloudsScale,
    kSkyColour,
    kCloudsColour,
    kDetail,
};
enum : LtNat32
{
    kFrequency,
    kAmplitude,
    kOctaves,
};

LtInt32 IntArgument(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.value.i32;
}

LtData Int(LtInt32 v)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = v;
    return d;
}

LtStatus CloudsPrepare(void *data)
{
    RlStSetFlagSet(data, 4, 2);
    const double scale = RlStReal(data, kCloudsScale);
    // Scale 2 gives frequency 5. Close to zero the value reached at 0.0001 is used instead of
    // dividing.
    RlLtSetSlot(data, kFrequency, std::fabs(scale) >= 0.0001 ? 10 / scale : 100000);
    const LtInt32 detail = IntArgument(data, kDetail);
    // At least one octave is kept, so the sum below is 0.5 or more and can be divided by.
    const LtInt32 n = detail > 0 ? (detail > 10 ? 10 : detail) : 1;
    RlStSetInt(data, kOctaves, n);
    double sum = 0, w = 0.5;
    // The sum 1/2 + 1/4 + ... is 1 - 2^-n. Two octaves give 0.75, so the stored amplitude is
    // 1.333.
    for (LtInt32 i = 0; i < n; ++i, w *= 0.5)
        sum += w;
    RlLtSetSlot(data, kAmplitude, 1 / sum);
    return 0;
}

LtStatus CloudsEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    LtData octaves{};
    RlShaderDataGetItem(data, kRlStUniform, kOctaves, &octaves);
    const LtInt32 n = octaves.value.i32 > 10 ? 10 : octaves.value.i32;
    double T = 0;
    // With no octaves T stays 0 and the result is the plain clouds colour.
    if (n >= 1) {
        const double f = RlLtSlot(data, kFrequency);
        double x = f * g->xi, y = f * g->yi, b = RlLtSlot(data, kAmplitude);
        // An octave has twice the frequency and half the weight of the one before. The weights add
        // up to 2, for two octaves 1.333 + 0.667, so terms of at most 0.5 keep T within 0 to 1.
        for (LtInt32 i = 0; i < n; ++i, x *= 2, y *= 2, b *= 0.5)
            T += std::fabs(0.5 - LiNoise2(x, y)) * b;
    }
    double sky[3], clouds[3];
    RlStColour(data, kSkyColour, sky);
    RlStColour(data, kCloudsColour, clouds);
    // T = 0, where the noise is 0.5 in all octaves, gives the clouds colour, and T = 1 the sky
    // colour.
    for (int i = 0; i < 3; ++i)
        g->Cb[i] = clouds[i] + T * (sky[i] - clouds[i]);
    return 0;
}

constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1);

// Describes a shader argument without a fallback. The span does not own its values, so the array
// passed in has to outlive the description.
RlStArgument ShaderDefinition(LtNat32 id, const char *name, LtNat32 version,
                              std::span<const LtNat32> allowed = {})
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .type = LtTypeShader,
            .version = version,
            .limitValues = allowed};
}

} // namespace

LtStatus rls_mixed_background(void)
{
    // Restricts the first two arguments to backgrounds. The older forms at indices 3 and 4 carry
    // no such list.
    static constexpr LtNat32 kBackgrounds[] = {kBackgroundClass};
    const RlStArgument arguments[] = {
        ShaderDefinition(23, "base shader", kRlVersion60, kBackgrounds),
        ShaderDefinition(24, "mixed shader", kRlVersion60, kBackgrounds),
        RlLtOwn(25, "mixing ratio", RlLtReal(0.5), &kUnit),
        ShaderDefinition(27, "mixed shader", kRlVersion56),
        ShaderDefinition(26, "base shader", kRlVersion56),
    };
    // The older forms stand in the table with the mixed shader first, hence 0 pairs with 4 and 1
    // with 3.
    static const RlStHistory kHistories[] = {{0, 4}, {1, 3}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeBoolean, kRlLtPrivate},
                                            {"Unnamed", LtTypeBoolean, kRlLtPrivate},
                                            {"Unnamed", LtTypeBoolean, kRlLtPrivate}};
    static const char *const kGlobals[] = {"Cb", "unitI"};
    return RlStConstruct({
        .shaderClass = kBackgroundClass,
        .name = "mixed",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 16, 0, 0, 0},
        .evaluate = MixedEvaluate,
        .prepare = MixedPrepare,
        .prerender = MixedPrerender,
    });
}

LtStatus rls_clouds_background(void)
{
    // The older detail argument admits up to 16 where the current one stops at 10, the same cap
    // CloudsPrepare applies.
    static constexpr RlStRange kDetail = RlStBetween(1, 10), kDetailSuggested = RlStBetween(1, 5),
                               kOldDetail = RlStBetween(1, 16), kOldSuggested = RlStBetween(5, 15);
    const RlStArgument arguments[] = {
        RlLtOwn(23, "scale", RlLtReal(1.0), &kAtLeast0),
        RlLtOwn(24, "background colour", RlLtColour(0, 0, 1), &kAtLeast0, &kUnit),
        RlLtOwn(25, "clouds colour", RlLtColour(1, 1, 1), &kAtLeast0, &kUnit),
        RlLtOwn(26, "detail", Int(2), &kDetail, &kDetailSuggested, kRlVersion60),
        RlLtOwn(27, "detail", Int(2), &kOldDetail, &kOldSuggested),
    };
    static const RlStHistory kHistories[] = {{3, 4}};
    // In the order of kFrequency, kAmplitude and kOctaves. The last is an integer because
    // CloudsPrepare stores it with RlStSetInt.
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeInt32, kRlLtPrivate}};
    static const char *const kGlobals[] = {"Cb", "xi", "yi"};
    return RlStConstruct({
        .shaderClass = kBackgroundClass,
        .name = "clouds",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {1, 0, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = CloudsEvaluate,
        .prepare = CloudsPrepare,
    });
}

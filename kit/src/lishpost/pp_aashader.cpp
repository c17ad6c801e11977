// The "ffaa seed" and "ffaa propagator" post-process shaders: thin entries
// that check the buffers, read their arguments and hand the work to the
// seed and propagation of the feature-following anti-aliasing. The
// propagator renders through the ray-trace core and, without the core,
// answers a status with bit 2 and leaves the image as it was.
#include "lishader.h"
#include "pp_aa.h"
#include "pp_state.h"
#include "st_cnstr.h"

#include <algorithm>

namespace
{

// Registers two post-process shaders whose evaluate callbacks share one buffer check. The check
// fills three uniforms in a row, so the seed starts it at uniform 0 and the propagator at 3, after
// its own three settings. A failed check does not stop the work that follows it: statuses are ORed
// together and merged into the stored post-process status, so an early failure survives a later
// success. Arguments are read by their position in the tables, so a table's order and the
// callback's indices must change together.
constexpr LtStatus kRefused = 0x20000012, kNoCore = 2;
constexpr LtNat32 kUniformParam = 0x100;
constexpr LtNat32 kCoreInitialise = 0x880001, kCoreTerminate = 0x880002;
// An any-of mask despite its name: the check fails only when neither the colour nor the mask plane
// is there.
constexpr LtNat32 kBothPlanes = LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_MASK;

void Post(LtStatus status, LtNat32 message)
{
    LiDiagnosticBegin(status, message, kLiPostprocessModule);
    LiDiagnosticEnd();
}

// The index is the place in the argument table, not the id. The value starts zeroed because the
// status of the fetch is not looked at.
LtData Item(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v;
}

// Reads "Bi"'s size and the contents "Bi" and "Bo" share into the
// uniforms from first on; each failure posts its message and the check
// goes on.
LtStatus CheckBuffers(void *data, LtNat32 first)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    LtScreenBuffer in = g ? RlPostprocessBuffer(g->Bi) : nullptr;
    LtScreenBuffer out = g ? RlPostprocessBuffer(g->Bo) : nullptr;
    LtStatus status = 0;
    // Posting and recording go together, so one run can report several faults while the status
    // still ends up as the single refused code.
    auto fail = [&](LtNat32 message) {
        Post(kRefused, message);
        status |= kRefused;
    };
    const LtNat32 codes[2] = {LI_CONTROL_SCREEN_BUFFER_WIDTH, LI_CONTROL_SCREEN_BUFFER_HEIGHT};
    for (LtNat32 i = 0; i < 2; ++i) {
        LtData v{};
        if (!in || LiScreenBufferGetControl(in, codes[i], &v) != 0) {
            fail(753);
            // The uniform is written even after a failure, so it holds 0 rather than a size left
            // from an earlier run.
            v.value.n32 = 0;
        }
        RlStSetInt(data, first + i, LtInt32(v.value.n32));
    }
    LtNat32 contents = 0, theirs = 0;
    if (!in || LiScreenBufferCheckContents(in, &contents) != 0) {
        fail(753);
        contents = 0;
    } else if (!(contents & kBothPlanes)) {
        fail(695);
    }
    if (!out || LiScreenBufferCheckContents(out, &theirs) != 0) {
        fail(753);
        theirs = 0;
    } else {
        // Only planes present in both buffers count: colour and mask in one with colour alone in
        // the other leaves colour. Two buffers with no plane in common fail here although each has
        // one.
        contents &= theirs;
        if (!(contents & kBothPlanes))
            fail(695);
    }
    RlStSetInt(data, first + 2, LtInt32(contents));
    return RlPostprocessSetStatus(status | RlPostprocessGetStatus());
}

LtStatus SeedEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    // The check runs first so that the size and contents uniforms are set before the seed starts.
    const LtStatus checked = CheckBuffers(data, 0);
    const LtStatus seeded =
        RlFfaaSeed(Item(data, 0).value.d, LtInt32(Item(data, 1).value.n32), LtInt32(Item(data, 2).value.n32));
    return RlPostprocessSetStatus(seeded | checked | RlPostprocessGetStatus());
}

LtStatus PropagatorEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    const LtInt32 samples = std::max<LtInt32>(1, Item(data, 0).value.i32);
    const LtInt32 feedback = std::max<LtInt32>(1, Item(data, 7).value.i32);
    // Samples were raised to at least 1 above, which keeps the upper bound from falling below the
    // lower one, as std::clamp requires. With 32 samples an early out of 40 becomes 31; with 0
    // samples it becomes 0.
    const LtInt32 earlyOut = std::clamp<LtInt32>(Item(data, 1).value.i32, 0, samples - 1);
    // The uniforms take the limited values, with feedback before early out, which is not the order
    // of the arguments.
    RlStSetInt(data, 0, samples);
    RlStSetInt(data, 1, feedback);
    RlStSetInt(data, 2, earlyOut);
    LtStatus result = CheckBuffers(data, 3);
    typedef LtStatus (*CoreStep)(void);
    auto initialise = reinterpret_cast<CoreStep>(LiCallBackGet(kCoreInitialise));
    auto terminate = reinterpret_cast<CoreStep>(LiCallBackGet(kCoreTerminate));
    // Both steps must be found before either is called, so the core is never initialised without a
    // way to terminate it.
    if (!initialise || !terminate) {
        result |= kNoCore;
    } else {
        result |= initialise();
        // The y radix, argument 3, is passed ahead of the x radix, argument 4.
        result |= RlFfaaPropagate(samples, earlyOut, Item(data, 2).value.d, Item(data, 3).value.i32,
                                  Item(data, 4).value.i32, LtInt32(Item(data, 5).value.n32),
                                  RlPostprocessDisplayHeld(), LtInt32(Item(data, 6).value.n32), feedback);
        result |= terminate();
    }
    return RlPostprocessSetStatus(result | RlPostprocessGetStatus());
}

// Only the pointer to the range is kept, so the range must outlive the description; the callers
// pass statics.
RlStArgument Real(LtNat32 id, const char *name, double fallback, const RlStRange *range)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataReal(fallback, LtTypeFloat),
            .version = kRlVersion56,
            .limits = range};
}

RlStArgument Whole(LtNat32 id, const char *name, LtInt32 fallback, const RlStRange *range)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataNat32(LtNat32(fallback), LtTypeInt32),
            .version = kRlVersion56,
            .limits = range};
}

RlStArgument Flag(LtNat32 id, const char *name, bool fallback)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataNat32(fallback ? 1 : 0, LtTypeBoolean),
            .version = kRlVersion56};
}

} // namespace

LtStatus rls_ffaa_seed_postprocess(void)
{
    static const RlStRange kAtLeast0 = RlStAtLeast(0);
    const RlStArgument arguments[] = {
        Real(23, "threshold", 0.1, &kAtLeast0),
        Flag(24, "update rgb", false),
        Flag(25, "update stencil", true),
    };
    // One uniform for each value CheckBuffers writes from index 0.
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeInt32, kUniformParam},
                                            {"Unnamed", LtTypeInt32, kUniformParam},
                                            {"Unnamed", LtTypeInt32, kUniformParam}};
    static const char *const kGlobals[] = {"Bi", "Bo"};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "ffaa seed",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440013, 0, 0, 0, 0},
        .evaluate = SeedEvaluate,
        .prepare = RlStNothing,
    });
}

LtStatus rls_ffaa_propagator_postprocess(void)
{
    // The count range admits 0, which PropagatorEvaluate raises to 1 for the samples and the
    // feedback rate.
    static const RlStRange kAtLeast0 = RlStAtLeast(0), kCount = RlStBetween(0, 1000000);
    const RlStArgument arguments[] = {
        Whole(23, "halton samples", 32, &kCount),
        Whole(24, "early out", 1, &kCount),
        Real(25, "relative sensitivity", 4.0, &kAtLeast0),
        Whole(26, "y radix", 3, &kCount),
        Whole(27, "x radix", 2, &kCount),
        Flag(28, "keep seed", false),
        Flag(29, "dump each stage", false),
        Whole(30, "feedback rate", 16, &kCount),
    };
    // Six entries: 0 to 2 for the propagator's own settings, 3 to 5 for CheckBuffers.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeInt32, kUniformParam}, {"Unnamed", LtTypeInt32, kUniformParam},
        {"Unnamed", LtTypeInt32, kUniformParam}, {"Unnamed", LtTypeInt32, kUniformParam},
        {"Unnamed", LtTypeInt32, kUniformParam}, {"Unnamed", LtTypeInt32, kUniformParam}};
    static const char *const kGlobals[] = {"Bi", "Bo"};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "ffaa propagator",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440013, 0, 0, 0, 0},
        .evaluate = PropagatorEvaluate,
        .prepare = RlStNothing,
    });
}

// The "granite" colour, declared through the standard set's table-driven
// constructor. Its preparation hands every argument to the instance's
// granite pattern and resets it; its evaluation is one sample of it.
#include "cl_granite.h"

#include "cl_pattern.h"
#include "st_cnstr.h"

namespace
{

// The uniform slot that holds the instance's pattern pointer. Preparation, evaluation and release
// are all instantiated with it, so it must stay the position of the pointer entry in kUniforms.
constexpr LtNat32 kPattern = 0;

// Runs after the pattern has been put in its slot by the initialise callback. The arguments are
// copied across first and the reset comes last, so that it works from the complete set; its status
// becomes the status of the preparation.
LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 4, 1);
    LiPattern *p = RlClPattern<kPattern>(data);
    // Without its pattern the instance has nothing to prepare; evaluation
    // then answers 2 and leaves "Co" as it was.
    if (!p)
        return 2;
    const LtData granite = RlDataNat32(3, LtTypeEnum);
    LiPatternSetArg(p, 1, &granite);
    // Slots 1, 0, 2 ... 13 go to pattern arguments 18 ... 31 in turn.
    const LtNat32 slots[] = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    // Only the first two slots are swapped: slot 1, "type", goes to pattern argument 18 and slot 0
    // to 19. From there slot k goes to 18 + k, so the random seed in slot 13 reaches argument 31.
    // Slots 14 and 15 are not passed on.
    for (LtNat32 k = 0; k < std::size(slots); ++k) {
        // A fresh zeroed item for each slot, so a look-up that stores nothing cannot hand on the
        // value of the slot before.
        LtData value{};
        RlShaderDataGetItem(data, kRlStArgument, slots[k], &value);
        LiPatternSetArg(p, 18 + k, &value);
    }
    return LiPatternReset(p);
}

LtData Colour(double r, double g, double b)
{
    LtData d{};
    d.type = LtTypeColour;
    d.value.v[0] = r, d.value.v[1] = g, d.value.v[2] = b;
    return d;
}

// The type tag and the union member have to agree: an LtTypeInt32 item is filled through i32.
LtData Int(LtInt32 v)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = v;
    return d;
}

} // namespace

LtStatus rls_granite_colour(void)
{
    // Where an argument below has two ranges, the second lies inside the first: fragment size is
    // limited to 0.001 to 1, with 0.25 to 1 suggested.
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1),
                               kTiny = RlStAtLeast(1e-6), kSoftness = RlStBetween(0, 2),
                               kDetail = RlStBetween(0, 4), kSize = RlStBetween(0.001, 1),
                               kSizeSuggested = RlStBetween(0.25, 1), kSmall = RlStBetween(0, 0.3),
                               kCracks = RlStBetween(0, 0.2), kNoiseScale = RlStBetween(1, 4),
                               kSeed = {0, 10000000, true, false}, kOldScale = RlStBetween(0.001, 1);
    static constexpr LtNat32 kTypes[] = {0, 1, 2, 3, 4};
    // The position of an entry is its slot number. Prepare's slot list and kHistories both refer
    // to these positions, so an entry inserted in the middle means renumbering both.
    const RlStArgument arguments[kRlGraniteArgumentCount] = {
        {.kind = RlStKind::Dictionary, .id = 10001, .version = kRlVersion60},
        {.kind = RlStKind::Own,
         .id = 25,
         .name = "type",
         .fallback = RlDataNat32(0, LtTypeEnum),
         .version = kRlVersion56,
         .limitValues = kTypes},
        RlClOwn(26, "mineral 1 colour", Colour(0.78, 0.76, 0.71), &kAtLeast0, &kUnit),
        RlClOwn(27, "mineral 2 colour", Colour(0.38, 0.31, 0.29), &kAtLeast0, &kUnit),
        RlClOwn(28, "mineral 3 colour", Colour(0.06, 0.07, 0.07), &kAtLeast0, &kUnit),
        RlClOwn(29, "mineral 4 colour", Colour(0.67, 0.62, 0.54), &kAtLeast0, &kUnit),
        RlClOwn(30, "fragment softness", RlDataReal(0.5, LtTypeFloat), &kSoftness, &kUnit),
        RlClOwn(31, "fragment detail", RlDataReal(1, LtTypeFloat), &kAtLeast0, &kDetail),
        RlClOwn(32, "fragment size", RlDataReal(0.8, LtTypeFloat), &kSize, &kSizeSuggested),
        RlClOwn(33, "colour variation", RlDataReal(0.2, LtTypeFloat), &kUnit, &kSmall),
        RlClOwn(34, "cracks", RlDataReal(0.08, LtTypeFloat), &kUnit, &kCracks),
        RlClOwn(35, "colour noise", RlDataReal(0.15, LtTypeFloat), &kUnit, &kSmall),
        RlClOwn(36, "colour noise scale", RlDataReal(1, LtTypeFloat), &kTiny, &kNoiseScale),
        RlClOwn(37, "random seed", Int(29), &kSeed, nullptr, kRlVersion60),
        RlClOwn(38, "random seed", Int(29), nullptr),
        RlClOwn(24, "scale", RlDataReal(1, LtTypeFloat), &kTiny, &kOldScale),
    };
    // Ties slot 0 to the "scale" entry in slot 15, and the limited "random seed" in slot 13 to the
    // one without limits in slot 14.
    static const RlStHistory kHistories[] = {{0, 15}, {13, 14}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeGenericPtr, 0x100}};
    static const char *const kGlobals[] = {"Co"};
    return RlStConstruct({
        .shaderClass = 0x50001,
        .name = "granite",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = RlClPatternEvaluate<kPattern>,
        .evaluateFull = RlClPatternEvaluateArea<kPattern>,
        .prepare = Prepare,
        .setFlags = RlClPatternInitialise<kPattern>,
        .release = RlClPatternRelease<kPattern>,
    });
}

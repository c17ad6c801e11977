// "wrapped roof tiles": overlapping roof tiles in texture space, drawn by
// the kit's roof-tile pattern generator, which each instance owns and
// hands its arguments to at preparation. Without a generator (its making
// failed) the instance leaves "Co" as it was.
#include "lishlite.h"

#include "lt_kit.h"
#include "si_pattn.h"

namespace
{

// These are positions in the arguments table below, so both orders must agree. Prepare also walks
// kScale to kVariationScale as one unbroken run of eleven; an entry inserted there would be sent
// to the generator and would move the pattern keys of those after it.
enum : LtNat32
{
    kScale,
    kPattern,
    kLength,
    kWidth,
    kThickness,
    kColour1,
    kColour2,
    kEdge,
    kFuzz,
    kVariation,
    kVariationScale,
    kMaxS,
    kMaxT,
};

constexpr LtNat32 kRoofTiles = 4;

// Reads back the pointer Flags stored in uniform 0. It is null when the generator could not be
// made and again after End, so each caller tests it before use.
LiPattern *Generator(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, 0, &v);
    return static_cast<LiPattern *>(v.value.ptr);
}

LtStatus Flags(void *data)
{
    LiPattern *p = LiPatternCreate();
    if (p) {
        const LtData roof = RlDataNat32(kRoofTiles, LtTypeEnum);
        LiPatternSetArg(p, 1, &roof);
    }
    // A failed creation is stored too, as null, which is how the other callbacks learn that there
    // is no generator.
    const LtData v = RlDataPointer(p);
    RlShaderDataSetItem(data, kRlStUniform, 0, &v);
    return 0;
}

LtStatus End(void *data)
{
    if (LiPattern *p = Generator(data))
        LiPatternDestroy(p);
    // Emptying the slot keeps a second End from destroying the same generator again.
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, 0, &none);
    return 0;
}

LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 0, 1);
    RlStSetFlagSet(data, 4, 1);
    if (LiPattern *p = Generator(data)) {
        // Arguments 0 to 10 go to pattern keys 32 to 42; a value the
        // generator refuses leaves its previous one.
        for (LtNat32 i = kScale; i <= kVariationScale; ++i) {
            LtData value{};
            RlShaderDataGetItem(data, kRlStArgument, i, &value);
            LiPatternSetArg(p, 32 + i, &value);
        }
        // The reset is done once, after the whole run of arguments has been handed over, not after
        // each one.
        LiPatternReset(p);
    }
    LtData pattern{};
    RlShaderDataGetItem(data, kRlStArgument, kPattern, &pattern);
    const double L = RlStReal(data, kLength), Wd = RlStReal(data, kWidth), T = RlStReal(data, kThickness);
    // The size in s and t over which the pattern repeats, from tile length L, width Wd and
    // thickness T. With the fallbacks 1, 0.7 and 0.03 the general case gives s = 0.73 and t =
    // 2.06. Pattern 2 gives 0.805 and 2.135, and pattern 3 keeps s = 0.73 but has t = 2.12.
    double s = Wd + T, t = 2 * (L + T);
    if (pattern.value.n32 == 2) {
        s = Wd + 3.5 * T;
        t = 2 * (L + 2 * T) + 0.5 * T;
    } else if (pattern.value.n32 == 3) {
        t = 2 * (L + 2 * T);
    }
    // The results go back into the instance's own arguments, and do so without a generator as
    // well, since they depend on nothing but the arguments read above.
    RlStSetReal(data, kRlStArgument, kMaxS, s);
    RlStSetReal(data, kRlStArgument, kMaxT, t);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    LiPattern *p = Generator(data);
    return p ? LiPatternSamplePoint(p, g->Co) : 0;
}

// Differs from Evaluate only in asking the generator for an area sample instead of a point sample;
// a missing generator again counts as success.
LtStatus EvaluateFiltered(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    LiPattern *p = Generator(data);
    return p ? LiPatternSampleArea(p, g->Co) : 0;
}

} // namespace

LtStatus rls_wrapped_roof_tiles_colour(void)
{
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1),
                               kLong = RlStAtLeast(0.0001), kThin = RlStAtLeast(1e-6),
                               kSize = RlStBetween(0.5, 2.0), kThick = RlStBetween(0.01, 0.5),
                               kFuzzy = RlStBetween(0.01, 1.0), kVariationRange = RlStBetween(0.01, 10.0);
    static constexpr LtNat32 kPatterns[] = {0, 1, 2, 3, 4, 5, 6, 7};
    constexpr LtNat32 v65 = 0x06050300;
    const RlStArgument arguments[] = {
        // The dictionary's own "scale", never cloned.
        RlLtDictionary(10001, 0),
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "pattern",
         .fallback = RlDataNat32(0, LtTypeEnum),
         .version = v65,
         .limitValues = kPatterns},
        RlLtOwn(25, "tile length", RlLtReal(1.0), &kLong, &kSize, kRlLtVersion72, kRlLtLength),
        RlLtOwn(26, "tile width", RlLtReal(0.7), &kLong, &kSize, kRlLtVersion72, kRlLtLength),
        RlLtOwn(27, "tile thickness", RlLtReal(0.03), &kThin, &kThick, kRlLtVersion72, kRlLtLength),
        RlLtOwn(28, "tile colour 1", RlLtColour(0.7, 0.7, 0.7), &kAtLeast0, &kUnit, v65),
        RlLtOwn(29, "tile colour 2", RlLtColour(0.5, 0.5, 0.5), &kAtLeast0, &kUnit, v65),
        RlLtOwn(30, "edge colour", RlLtColour(0, 0, 0), &kAtLeast0, &kUnit, v65),
        RlLtOwn(31, "fuzz", RlLtReal(0.5), &kUnit, &kFuzzy, v65),
        RlLtOwn(32, "colour variation", RlLtReal(0.0), &kUnit, nullptr, v65),
        RlLtOwn(33, "colour variation scale", RlLtReal(1.0), &kLong, &kVariationRange, v65),
        RlLtOwn(3, "texture map max s", RlLtReal(0.0), nullptr, nullptr, v65, kRlLtPredefined),
        RlLtOwn(4, "texture map max t", RlLtReal(0.0), nullptr, nullptr, v65, kRlLtPredefined),
        RlLtOwn(34, "tile length", RlLtReal(1.0), &kLong, &kSize, v65),
        RlLtOwn(35, "tile width", RlLtReal(0.7), &kLong, &kSize, v65),
        RlLtOwn(36, "tile thickness", RlLtReal(0.03), &kThin, &kThick, v65),
    };
    // Pairs the positions of length, width and thickness with the entries of the same names at 13
    // to 15. Inserting an argument before any of these means renumbering the pairs.
    static const RlStHistory kHistories[] = {{2, 13}, {3, 14}, {4, 15}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeGenericPtr, kRlLtPrivate}};
    static const char *const kGlobals[] = {"Co"};
    return RlStConstruct({
        .shaderClass = kRlLtColourClass,
        .name = "wrapped roof tiles",
        .version = v65,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .evaluateFull = EvaluateFiltered,
        .prepare = Prepare,
        .setFlags = Flags,
        .release = End,
    });
}

// The wrapped wood floor colours, declared through the standard set's
// table-driven constructor. The members share one design: they differ in
// their defaults, a few suggested ranges and, for the generic member, the
// strip width that replication type 1 takes from the plank length.
#include "cl_floor.h"

#include "cl_pattern.h"
#include "si_txs2d.h"
#include "st_cnstr.h"

#include <array>
#include <cmath>

namespace
{

// Builds six plank-floor colour shaders from one table of defaults. Each exported function
// instantiates the constructor for one row, which declares the arguments and private slots and
// registers the callbacks. Initialise creates a pattern generator and a 2D texture space in the
// instance, Prepare checks the arguments and loads them into both, the pattern helper's evaluators
// draw from the generator, and Release destroys the two objects. The numbers Prepare uses are
// positions in the argument table, so the two have to change together.
constexpr LtNat32 kVersion65 = 0x6050300, kVersion72 = 0x7020300;

// One member's row: the defaults Construct declares, some of which Prepare also falls back on when
// a check fails. The rows are filled by position, so a field added or moved here shifts the
// initialisers in kFloors.
struct Floor
{
    const char *name;
    LtNat32 replication;
    // When set, slot 0 keeps the dictionary's own definition and replication is used just as the
    // default of slot 24. Otherwise slot 0 is a clone with replication as its default.
    bool replicationAsDefined;
    LtNat32 strips;
    // The groove value serves twice: as the declared default width, taken as it stands, and in
    // Prepare as a fraction of the smaller plank side when the given width is out of range.
    double offset, groove;
    std::array<double, 3> grooveColour;
    // The old length and width are defaults for slots 25 and 26. Slots 1 and 2, which Prepare
    // reads, are declared from the dictionary instead.
    double variation, oldLength, oldWidth;
    // Decides both whether Prepare writes the strip slot and whether Construct declares it. A
    // member without it has six private slots, so slot 6 does not exist there.
    bool stripStep;
    // The species' wood.
    double scale;
    std::array<double, 3> wood, ring;
    double fuzzIn, fuzzOut, width, gnarl, grain, fuzzGrain;
    std::array<double, 3> grainColour;
    double grainScale;
    // Construct passes these ranges by address, pointing into kFloors, whose storage lasts for the
    // whole program. The fuzz range serves both ring fuzz arguments.
    RlStRange fuzzSuggested, gnarlSuggested, grainSuggested, variationSuggested, oldLengthSuggested,
        oldWidthSuggested;
};

constexpr RlStRange kUnitRange = RlStBetween(0, 1), kTwo = RlStBetween(0, 2), kHalf = RlStBetween(0, 0.5),
                    kOldSuggested = RlStBetween(0.0001, 1);

// Construct<0> to Construct<5> pick rows by index, so reordering them would give an exported
// function another floor's name and defaults. A row's fuzz and width must pass Prepare's ring
// check, since they are its fallback; for the first row (0.3 + 0.1) / 2 + 0.5 = 0.7.
const Floor kFloors[] = {
    {"wrapped wood floor",
     1,
     false,
     4,
     0.5,
     0.02,
     {0.05, 0.05, 0},
     0.1,
     0.4,
     0.1,
     true,
     0.01,
     {1, 0.96, 0.8},
     {0.98, 0.85, 0.53},
     0.3,
     0.1,
     0.5,
     0.5,
     0,
     0.3,
     {0.15, 0.05, 0.05},
     0.4,
     kUnitRange,
     kTwo,
     kTwo,
     kHalf,
     kOldSuggested,
     kOldSuggested},
    {"wrapped oak floor",
     1,
     false,
     4,
     0,
     0.012,
     {0.1, 0.05, 0.02},
     0.5,
     1,
     0.25,
     false,
     0.03,
     {0.57, 0.29, 0.12},
     {0.3, 0.18, 0.06},
     0.15,
     0.4,
     0.4,
     0.3,
     0.3,
     0.5,
     {0, 0, 0},
     0.2,
     kUnitRange,
     kTwo,
     kTwo,
     kHalf,
     kOldSuggested,
     kOldSuggested},
    {"wrapped pine floor",
     3,
     true,
     1,
     0.2,
     0.004,
     {0.05, 0.05, 0},
     0,
     4,
     0.3,
     false,
     0.03,
     {0.92, 0.79, 0.58},
     {0.82, 0.55, 0.3},
     0.4,
     0.1,
     0.4,
     0.2,
     0.2,
     0.1,
     {0.32, 0.15, 0.07},
     0.2,
     kUnitRange,
     kTwo,
     kTwo,
     RlStBetween(0, 0.75),
     kOldSuggested,
     kOldSuggested},
    {"wrapped maple floor",
     3,
     true,
     1,
     0.2,
     0.004,
     {0.05, 0.05, 0},
     0,
     4,
     0.3,
     false,
     0.035,
     {0.72, 0.6, 0.42},
     {0.6, 0.5, 0.32},
     0.3,
     0.28,
     0.4,
     0.04,
     0.4,
     0.2,
     {0.1, 0.06, 0.03},
     0.1,
     RlStBetween(0.1, 1),
     RlStBetween(0, 0.2),
     RlStBetween(0, 1),
     kHalf,
     kOldSuggested,
     kOldSuggested},
    {"wrapped cherry floor",
     1,
     false,
     4,
     0,
     0.005,
     {0.05, 0.05, 0},
     0,
     0.8,
     0.2,
     false,
     0.01,
     {0.5, 0.12, 0.08},
     {0.4, 0.1, 0.05},
     0.35,
     0.2,
     0.4,
     0.03,
     0.4,
     0.2,
     {0.1, 0.06, 0.03},
     1,
     kUnitRange,
     kTwo,
     kTwo,
     kHalf,
     kOldSuggested,
     kOldSuggested},
    {"wrapped birch floor",
     3,
     true,
     1,
     0.2,
     0.004,
     {0.05, 0.05, 0},
     0,
     4,
     0.3,
     false,
     0.005,
     {0.67, 0.44, 0.28},
     {0.62, 0.37, 0.24},
     0.3,
     0.3,
     0.2,
     0.07,
     0.4,
     0.1,
     {0.1, 0.06, 0.03},
     0.05,
     RlStBetween(0.1, 1),
     kTwo,
     kTwo,
     kHalf,
     RlStBetween(0.3, 1),
     RlStBetween(0.1, 1)},
};

// Fetches the whole record, for the enum and integer slots whose n32 member the caller needs. The
// record starts zeroed, so a read that stores nothing yields 0.
LtData Argument(void *data, LtNat32 slot)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, slot, &v);
    return v;
}

// Checks and stores the private values, loads and resets the texture space, does the same for the
// generator, and last writes the repeat size to the two exported arguments. Out-of-range input is
// reported and replaced, not refused, and a failed reset is reported too, so the one failing
// status is 2, for a missing object.
LtStatus Prepare(const Floor &f, void *data)
{
    RlStSetFlagSet(data, 0, 1);
    double fuzzIn = RlStReal(data, 12), fuzzOut = RlStReal(data, 13), width = RlStReal(data, 14);
    const LtNat32 replication = Argument(data, 0).value.n32;
    const double length = RlStReal(data, 1), plankWidth = RlStReal(data, 2);
    LtNat32 strips = Argument(data, 3).value.n32;
    // Strips of 0 can only come with range checking off: taken as one strip.
    if (strips == 0)
        strips = 1;
    double strip = plankWidth;
    // With replication type 1 the strips of such a member divide the plank length: length 0.4 and
    // 4 strips give 0.1. Otherwise a strip is as wide as the plank. The zero check has to come
    // first because the count is the divisor here.
    if (f.stripStep) {
        strip = replication == 1 ? length / strips : plankWidth;
        RlStSetReal(data, kRlStUniform, kRlFloorStrip, strip);
    }
    const double m = strip > length ? length : strip;
    double groove = RlStReal(data, kRlFloorGrooveWidth);
    // A groove may take up to half the smaller side. With length 0.4 and strip 0.1 the limit is
    // 0.05, so a width of 0.08 becomes 0.02 * 0.1 = 0.002 for the first row. The test is a negated
    // "in range" so that a NaN, which fails both comparisons, is replaced as well.
    if (!(groove >= 0 && groove <= 0.5 * m)) {
        RlClComplain(1033);
        groove = f.groove * m;
    }
    // Fuzz in and out of 0.6 with a width of 0.5 give 1.1 and fail. The three are replaced
    // together, because a default mixed with given values could still exceed 1.
    if (!((fuzzIn + fuzzOut) / 2 + width <= 1)) {
        RlClComplain(1036);
        fuzzIn = f.fuzzIn;
        fuzzOut = f.fuzzOut;
        width = f.width;
    }
    RlStSetReal(data, kRlStUniform, kRlFloorGroove, groove);
    RlStSetReal(data, kRlStUniform, 3, fuzzIn);
    RlStSetReal(data, kRlStUniform, 4, fuzzOut);
    RlStSetReal(data, kRlStUniform, 5, width);

    auto *space = static_cast<LiTextureSpace2D *>(RlClPointer(data, kRlFloorSpace));
    LiPattern *generator = RlClPattern<kRlFloorGenerator>(data);
    // Without its objects the instance stays as it is; evaluation then
    // answers 2 and leaves "Co" unchanged.
    if (!space || !generator)
        return 2;
    const LtData replicationValue = RlDataNat32(replication, LtTypeEnum);
    LiTextureSpace2DSetArg(space, 1, &replicationValue);
    // Values go over with the types the layout takes: a length argument's
    // record may carry another type code than a plain real.
    const LtData lengthValue = RlClReal(length), widthValue = RlClReal(plankWidth);
    LiTextureSpace2DSetArg(space, 2, &lengthValue);
    LiTextureSpace2DSetArg(space, 3, &widthValue);
    const LtData stripsValue = RlDataNat32(strips);
    LiTextureSpace2DSetArg(space, 4, &stripsValue);
    const LtData offset = RlClReal(RlStReal(data, 4)), grooveValue = RlClReal(groove),
                 scale = RlClReal(RlStReal(data, 9));
    LiTextureSpace2DSetArg(space, 5, &offset);
    LiTextureSpace2DSetArg(space, 6, &grooveValue);
    LiTextureSpace2DSetArg(space, 11, &scale);
    // The reset comes after the last layout argument and before the generator is given the space.
    // On failure the complaint is made and preparation goes on.
    if (LiTextureSpace2DReset(space) != 0)
        RlClComplain(1035);

    const LtData kind = RlDataNat32(2, LtTypeEnum), spaceValue = RlDataPointer(space);
    LiPatternSetArg(generator, 1, &kind);
    LiPatternSetArg(generator, 16, &spaceValue);
    // Generator argument and the argument slot it comes from, colours and
    // reals each given with their own type; fuzz in, fuzz out and width
    // are the checked values.
    const std::pair<LtNat32, LtNat32> colours[] = {{5, 10}, {6, 11}, {15, 6}};
    const std::pair<LtNat32, LtNat32> reals[] = {{2, 8}, {10, 15}, {14, 19}, {11, 16}, {12, 17}, {17, 7}};
    const LtData in = RlClReal(fuzzIn), out = RlClReal(fuzzOut), ring = RlClReal(width);
    auto colour = [&](LtNat32 code, LtNat32 slot) {
        double c[3];
        RlStColour(data, slot, c);
        const LtData v = RlClTriple({c[0], c[1], c[2]});
        LiPatternSetArg(generator, code, &v);
    };
    auto real = [&](LtNat32 code, LtNat32 slot) {
        const LtData v = RlClReal(RlStReal(data, slot));
        LiPatternSetArg(generator, code, &v);
    };
    real(reals[0].first, reals[0].second);
    for (const auto &[code, slot] : colours)
        colour(code, slot);
    LiPatternSetArg(generator, 8, &in);
    LiPatternSetArg(generator, 9, &out);
    LiPatternSetArg(generator, 7, &ring);
    real(10, 15);
    colour(13, 18);
    // Entry 0 went over first and entry 1, the gnarl, was sent above as a literal pair, so the
    // loop starts at 2. An entry inserted in front would leave the pattern scale unsent and send
    // the gnarl twice.
    for (size_t k = 2; k < std::size(reals); ++k)
        real(reals[k].first, reals[k].second);
    if (LiPatternReset(generator) != 0)
        RlClComplain(1041);

    // One repeat of the layout, for a renderer that bakes the colour.
    const double n = strips;
    // Type 3 with length 4, width 0.3 and 1 strip repeats after 4 in s and 2 * 1 * 0.3 = 0.6 in t.
    // Type 4 with length 0.4, width 0.1 and 4 strips gives 0.8 by 0.1. A type outside 1 to 4
    // leaves both exported values as they were.
    switch (replication) {
    case 1:
    case 2:
        RlStSetReal(data, kRlStArgument, kRlFloorMaxS, 2 * length);
        RlStSetReal(data, kRlStArgument, kRlFloorMaxT, 2 * length);
        break;
    case 3:
        RlStSetReal(data, kRlStArgument, kRlFloorMaxS, length);
        RlStSetReal(data, kRlStArgument, kRlFloorMaxT, 2 * n * plankWidth);
        break;
    case 4:
        RlStSetReal(data, kRlStArgument, kRlFloorMaxS, n * plankWidth + length);
        RlStSetReal(data, kRlStArgument, kRlFloorMaxT, plankWidth);
        break;
    default:
        break;
    }
    return 0;
}

// Creation is not checked here: a null space is stored as it is, and Prepare answers 2 when it
// finds one. The space slot is overwritten without freeing what it held.
LtStatus Initialise(void *data)
{
    RlClPatternInitialise<kRlFloorGenerator>(data);
    RlClSetPointer(data, kRlFloorSpace, LiTextureSpace2DCreate());
    return 0;
}

// The generator goes first, since Prepare gave it the space as an argument. Clearing the space
// slot keeps a second call from destroying the same object again. The status returned is that of
// the space alone.
LtStatus Release(void *data)
{
    RlClPatternRelease<kRlFloorGenerator>(data);
    LtStatus status = 0;
    if (auto *space = static_cast<LiTextureSpace2D *>(RlClPointer(data, kRlFloorSpace)))
        status = LiTextureSpace2DDestroy(space);
    RlClSetPointer(data, kRlFloorSpace, nullptr);
    return status;
}

// The prepare callback receives nothing but the instance data, so the row index is compiled into a
// separate function for each member.
template <size_t I>
LtStatus PrepareMember(void *data)
{
    return Prepare(kFloors[I], data);
}

template <size_t I>
LtStatus Construct()
{
    const Floor &f = kFloors[I];
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kTiny = RlStAtLeast(1e-6),
                               kOldPlank = RlStBetween(0.0001, 1), kStrips = RlStBetween(1, 10),
                               kStripsSuggested = RlStBetween(1, 4), kGroove = RlStBetween(0, 0.5),
                               kGrooveSuggested = RlStBetween(0, 0.02), kPatternScale = RlStBetween(0.001, 1),
                               kWidthSuggested = RlStBetween(0.1, 0.6);
    static constexpr LtNat32 kReplications[] = {1, 2, 3, 4};
    // Declares a value the shader writes for others to read: Prepare fills slots 20 and 21 with
    // the repeat size, and the default is 0.
    auto exported = [](LtNat32 id, const char *name) {
        return RlStArgument{.kind = RlStKind::Own,
                            .id = id,
                            .name = name,
                            .fallback = RlClReal(0),
                            .flags = 5,
                            .version = kRlVersion56};
    };
    const RlStArgument replication =
        f.replicationAsDefined
            ? RlStArgument{.kind = RlStKind::Dictionary, .id = 10052, .version = kVersion65}
            : RlStArgument{.kind = RlStKind::Clone,
                           .id = 10052,
                           .newId = 23,
                           .fallback = RlDataNat32(f.replication, LtTypeEnum),
                           .version = kVersion65};
    // An entry's position is its slot, the number used by Prepare, the kRlFloor argument constants
    // and kHistories; the ids are a separate numbering. Inserting an entry means renumbering all
    // three.
    const RlStArgument arguments[28] = {
        replication,
        {.kind = RlStKind::Dictionary, .id = 10074, .version = kVersion72},
        {.kind = RlStKind::Dictionary, .id = 10075, .version = kVersion72},
        RlClOwn(26, "strips", RlDataNat32(f.strips), &kStrips, &kStripsSuggested),
        RlClOwn(27, "offset", RlClReal(f.offset), &kUnitRange, &kHalf),
        RlClOwn(28, "groove width", RlClReal(f.groove), &kGroove, &kGrooveSuggested),
        RlClOwn(29, "groove colour", RlClTriple(f.grooveColour), &kAtLeast0, &kUnitRange),
        RlClOwn(30, "plank variation", RlClReal(f.variation), &kUnitRange, &f.variationSuggested),
        RlClOwn(31, "pattern scale", RlClReal(f.scale), &kTiny, &kPatternScale),
        {.kind = RlStKind::Dictionary, .id = 10001, .version = kRlVersion60},
        RlClOwn(33, "wood colour", RlClTriple(f.wood), &kAtLeast0, &kUnitRange),
        RlClOwn(34, "ring colour", RlClTriple(f.ring), &kAtLeast0, &kUnitRange),
        RlClOwn(35, "ring fuzz in", RlClReal(f.fuzzIn), &kUnitRange, &f.fuzzSuggested),
        RlClOwn(36, "ring fuzz out", RlClReal(f.fuzzOut), &kUnitRange, &f.fuzzSuggested),
        RlClOwn(37, "ring width", RlClReal(f.width), &kUnitRange, &kWidthSuggested),
        RlClOwn(38, "gnarl", RlClReal(f.gnarl), &kAtLeast0, &f.gnarlSuggested),
        RlClOwn(39, "grain", RlClReal(f.grain), &kAtLeast0, &f.grainSuggested),
        RlClOwn(40, "ring fuzz grain", RlClReal(f.fuzzGrain), &kAtLeast0, &kHalf),
        RlClOwn(41, "grain colour", RlClTriple(f.grainColour), &kAtLeast0, &kUnitRange),
        RlClOwn(42, "grain scale", RlClReal(f.grainScale), &kTiny),
        exported(3, "texture map max s"),
        exported(4, "texture map max t"),
        {.kind = RlStKind::Dictionary, .id = 10049, .version = kVersion65},
        {.kind = RlStKind::Dictionary, .id = 10050, .version = kVersion65},
        {.kind = RlStKind::Own,
         .id = 45,
         .name = "replication type",
         .fallback = RlDataNat32(f.replication, LtTypeEnum),
         .version = kRlVersion56,
         .limitValues = kReplications},
        RlClOwn(46, "plank length", RlClReal(f.oldLength), &kOldPlank, &f.oldLengthSuggested),
        RlClOwn(47, "plank width", RlClReal(f.oldWidth), &kOldPlank, &f.oldWidthSuggested),
        RlClOwn(48, "scale", RlClReal(1), &kTiny),
    };
    // Each row starts with a slot Prepare reads and goes on with the later slots tied to it:
    // replication with 24, length with 22 and 25, width with 23 and 26, scale with 27.
    static const RlStHistory kHistories[] = {{0, 24}, {1, 22, 25}, {2, 23, 26}, {9, 27}};
    // In slot order: generator, space, groove, fuzz in, fuzz out, ring width, strip. The strip has
    // to stay last, because the span below leaves it out by length for members without stripStep.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeGenericPtr, 0x100}, {"Unnamed", LtTypeGenericPtr, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},      {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},      {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},
    };
    static const char *const kGlobals[] = {"Co", "P", "s", "t"};
    // Evaluation needs no code of its own here: both evaluators are pattern helper templates that
    // take the generator's slot.
    return RlStConstruct({
        .shaderClass = 0x50001,
        .name = f.name,
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = std::span<const RlStUniform>(kUniforms, f.stripStep ? 7 : 6),
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = RlClPatternEvaluate<kRlFloorGenerator>,
        .evaluateFull = RlClPatternEvaluateArea<kRlFloorGenerator>,
        .prepare = PrepareMember<I>,
        .setFlags = Initialise,
        .release = Release,
    });
}

} // namespace

LtStatus rls_wrapped_wood_floor_colour(void)
{
    return Construct<0>();
}

LtStatus rls_wrapped_oak_floor_colour(void)
{
    return Construct<1>();
}

LtStatus rls_wrapped_pine_floor_colour(void)
{
    return Construct<2>();
}

LtStatus rls_wrapped_maple_floor_colour(void)
{
    return Construct<3>();
}

LtStatus rls_wrapped_cherry_floor_colour(void)
{
    return Construct<4>();
}

LtStatus rls_wrapped_birch_floor_colour(void)
{
    return Construct<5>();
}

// The solid wood colours, declared through the standard set's
// table-driven constructor. A member differs from "wood" only in its
// defaults, in which current arguments take the shared dictionary's
// definition unchanged, in a few suggested ranges and, for "birch", in the
// ring width its preparation falls back to.
#include "cl_wood.h"

#include "cl_pattern.h"
#include "st_cnstr.h"

#include <array>
#include <cmath>
#include <string>

namespace
{

// Declares six wood shaders from one constant record each. An rls_ function passes its record to
// Construct, which builds the argument, history and uniform tables, and binds the same record to
// PrepareMember for the fallbacks. Prepare checks the arguments, stores them in private slots,
// loads them into the pattern generator and derives Param0 to Param10 for the GPU text. The
// evaluation callbacks work through that generator, so its loading and the GPU numbers must
// describe the same wood.
constexpr LtNat32 kVersion71 = 0x7010300, kVersion72 = 0x7020300;

// Filled by position, so a new field needs a value at the same place in all six records. The fuzz
// and width fallbacks must themselves satisfy (fuzzIn + fuzzOut) / 2 + fallbackWidth <= 1, because
// Prepare doesn't test them again; for "wood" that is 0.2 + 0.5 = 0.7.
struct Member
{
    const char *name;
    double scale;
    std::array<double, 3> wood, ring;
    double fuzzIn, fuzzOut, width, gnarl, grain, fuzzGrain;
    std::array<double, 3> grainColour;
    double grainScale;
    // Current slots (2-12) and 15 that take the dictionary's definition.
    std::array<bool, 16> asDefined;
    // The ring width of the earlier slot and of the preparation's
    // fallback, when it is not the default.
    double fallbackWidth;
    // The first range serves both earlier fuzz slots, in and out.
    RlStRange fuzzSuggested, fuzzGrainSuggested;
    // "maple": slots 14 and 15 change places; "cherry": slot 15 is a clone.
    bool swapped, scaleCloned;
    // Null means the shared text that Construct builds from kCall.
    const char *gpuText;
};

// The arguments follow the rows of param in Prepare; the names are those in kUniforms.
constexpr const char *kCall =
    "rld_wood(      Param0,      Param1,      Param2,      Param3,      Param4,      "
    "Param5,      Param6,      Param7,      Param8,      Param9,      Param10 );";

// Turns a list of slot numbers into flags. The index isn't range-checked, so the numbers must stay
// within 0 to 15.
constexpr std::array<bool, 16> Defined(std::initializer_list<int> slots)
{
    std::array<bool, 16> a{};
    for (int s : slots)
        a[static_cast<size_t>(s)] = true;
    return a;
}

const Member kWood{"wood",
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
                   Defined({5, 6, 15}),
                   0.5,
                   RlStBetween(0.1, 0.9),
                   RlStBetween(0, 0.5),
                   false,
                   false,
                   "   rld_wood(      Param0,      Param1,      Param2,      Param3,      Param4,      "
                   "Param5,      Param6,      Param7,      Param8,      Param9,      Param10 );"};
const Member kOak{"oak",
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
                  Defined({4, 7}),
                  0.4,
                  RlStBetween(0.1, 1),
                  RlStBetween(0, 0.5),
                  false,
                  false,
                  nullptr};
const Member kPine{"pine",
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
                   Defined({6, 7, 8}),
                   0.4,
                   RlStBetween(0.1, 1),
                   RlStBetween(0, 1),
                   false,
                   false,
                   nullptr};
// Being swapped, it keeps the earlier pattern scale in slot 14 and the trunk centre in 15;
// Construct turns both the table and the histories round to suit.
const Member kMaple{"maple",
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
                    Defined({5, 7, 9, 10, 11}),
                    0.4,
                    RlStBetween(0.1, 1),
                    RlStBetween(0, 0.5),
                    true,
                    false,
                    nullptr};
// Its earlier pattern scale becomes a clone with id 37, so that it can carry this record's 0.01 as
// its default.
const Member kCherry{"cherry",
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
                     Defined({7, 9, 10, 11}),
                     0.4,
                     RlStBetween(0.1, 1),
                     RlStBetween(0, 0.5),
                     false,
                     true,
                     nullptr};
// Slot 7 is in the Defined list, so the current ring width takes the dictionary's default and not
// the 0.4 here. The 0.2 is what Prepare and the earlier slot use.
const Member kBirch{"birch",
                    0.005,
                    {0.67, 0.44, 0.28},
                    {0.62, 0.37, 0.24},
                    0.3,
                    0.3,
                    0.4,
                    0.07,
                    0.4,
                    0.1,
                    {0.1, 0.06, 0.03},
                    0.05,
                    Defined({3, 5, 7, 9, 11, 12}),
                    0.2,
                    RlStBetween(0, 0.9),
                    RlStBetween(0, 0.5),
                    false,
                    false,
                    nullptr};

double Length(const double *v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Whether v lies in [low, high]; a NaN lies nowhere.
bool Within(double v, double low, double high)
{
    return v >= low && v <= high;
}

void SetPatternReal(LiPattern *p, LtNat32 argument, double v)
{
    const LtData d = RlClReal(v);
    LiPatternSetArg(p, argument, &d);
}

void SetPatternTriple(LiPattern *p, LtNat32 argument, const double *v, LtNat32 type)
{
    const LtData d = RlClTriple({v[0], v[1], v[2]}, type);
    LiPatternSetArg(p, argument, &d);
}

// Bad arguments are reported and replaced from m, and the function still returns 0. The checks
// come first because the slots, the generator and the GPU parameters all take the same corrected
// locals; the user's arguments aren't rewritten.
LtStatus Prepare(const Member &m, void *data)
{
    RlStSetFlagSet(data, 4, 1);
    double direction[3];
    RlStTriple(data, kRlWoodTrunkDirection, direction);
    const double length = Length(direction);
    // The negated test also catches NaN. The replacement (1,0,0) equals the default of the earlier
    // "trunk direction".
    if (!(length >= 0.001) || !std::isfinite(length)) {
        RlClComplain(1042);
        direction[0] = 1;
        direction[1] = direction[2] = 0;
    } else {
        for (double &c : direction)
            c /= length;
    }
    double scale = RlStReal(data, kRlWoodScale);
    // Refuses zero, negative and NaN as well as tiny scales, so the scale is positive from here
    // on.
    if (!(scale >= 1e-6) || !std::isfinite(scale)) {
        RlClComplain(1043);
        scale = m.scale;
    }
    double fuzzOut = RlStReal(data, kRlWoodFuzzOut);
    if (!Within(fuzzOut, 0, 1)) {
        RlClComplain(1036);
        fuzzOut = m.fuzzOut;
    }
    double fuzzIn = RlStReal(data, kRlWoodFuzzIn);
    if (!Within(fuzzIn, 0, 1)) {
        RlClComplain(1036);
        fuzzIn = m.fuzzIn;
    }
    double width = RlStReal(data, kRlWoodRingWidth);
    if (!Within(width, 0, 1)) {
        RlClComplain(1040);
        width = m.fallbackWidth;
    }
    // Three values can be in range and still not fit together: fuzz 0.8 and 0.6 with width 0.5
    // give 0.7 + 0.5 = 1.2. They are replaced as a set, since mixing one fallback with two user
    // values could break the limit again. The limit keeps a, worked out below, from going
    // negative.
    if ((fuzzOut + fuzzIn) / 2 + width > 1) {
        RlClComplain(1036);
        fuzzIn = m.fuzzIn;
        fuzzOut = m.fuzzOut;
        width = m.fallbackWidth;
    }
    // The open upper ends still refuse an infinite value: the generator's
    // arithmetic would turn it into NaN.
    double gnarl = RlStReal(data, kRlWoodGnarl);
    if (!(gnarl >= 0) || std::isinf(gnarl)) {
        RlClComplain(1037);
        gnarl = m.gnarl;
    }
    double grainScale = RlStReal(data, kRlWoodGrainScale);
    // The bound itself is refused here, unlike the pattern scale, which may equal 1e-6.
    if (!(grainScale > 1e-6) || std::isinf(grainScale)) {
        RlClComplain(1038);
        grainScale = m.grainScale;
    }
    double grain = RlStReal(data, kRlWoodGrain);
    if (!(grain >= 0) || std::isinf(grain)) {
        RlClComplain(1039);
        grain = m.grain;
    }
    double fuzzGrain = RlStReal(data, kRlWoodFuzzGrain);
    if (!(fuzzGrain >= 0) || std::isinf(fuzzGrain)) {
        RlClComplain(1039);
        fuzzGrain = m.fuzzGrain;
    }
    // Private slots 1 to 9, in the order of kUniforms: one vector, then eight floats.
    RlStSetTriple(data, 1, LtTypeVector, direction);
    RlStSetReal(data, kRlStUniform, 2, fuzzIn);
    RlStSetReal(data, kRlStUniform, 3, fuzzOut);
    RlStSetReal(data, kRlStUniform, 4, width);
    RlStSetReal(data, kRlStUniform, 5, gnarl);
    RlStSetReal(data, kRlStUniform, 6, grainScale);
    RlStSetReal(data, kRlStUniform, 7, grain);
    RlStSetReal(data, kRlStUniform, 8, fuzzGrain);
    RlStSetReal(data, kRlStUniform, 9, scale);

    double centre[3], wood[3], ring[3], grainColour[3];
    RlStTriple(data, kRlWoodTrunkCentre, centre);
    RlStColour(data, kRlWoodColour, wood);
    RlStColour(data, kRlWoodRingColour, ring);
    RlStColour(data, kRlWoodGrainColour, grainColour);
    // Can be null; the sets are then skipped and the reset below isn't tried.
    LiPattern *p = RlClPattern<kRlWoodGenerator>(data);
    if (p) {
        LtData kind = RlDataNat32(1, LtTypeEnum);
        LiPatternSetArg(p, 1, &kind);
        // These numbers are the generator's own argument codes, unrelated to the slots: the ring
        // width is 7 here, slot 4 above.
        SetPatternReal(p, 2, scale);
        SetPatternTriple(p, 3, centre, LtTypePoint);
        SetPatternTriple(p, 4, direction, LtTypeVector);
        SetPatternTriple(p, 5, wood, LtTypeColour);
        SetPatternTriple(p, 6, ring, LtTypeColour);
        SetPatternReal(p, 8, fuzzIn);
        SetPatternReal(p, 9, fuzzOut);
        SetPatternReal(p, 7, width);
        SetPatternReal(p, 10, gnarl);
        SetPatternTriple(p, 13, grainColour, LtTypeColour);
        SetPatternReal(p, 14, grainScale);
        SetPatternReal(p, 11, grain);
        SetPatternReal(p, 12, fuzzGrain);
    }
    // The reset follows the last set so that it works from the new values. A missing generator and
    // a refused reset draw the same message, and the GPU parameters are still filled.
    if (!p || LiPatternReset(p) != 0)
        RlClComplain(1041);

    // The GPU parameters: the same derived values as the generator's reset.
    double param[11][4] = {};
    param[0][0] = scale;
    param[0][1] = width;
    param[0][2] = fuzzIn;
    param[0][3] = fuzzOut;
    // The cap applies to the GPU value; the generator and slot 5 get gnarl as given.
    param[1][0] = gnarl > 10000 ? 10000 : gnarl;
    param[1][1] = grain;
    param[1][2] = fuzzGrain;
    param[1][3] = grainScale;
    const double unit = Length(direction);
    for (int i = 0; i < 3; ++i) {
        param[2][i] = direction[i] / unit;
        param[9][i] = centre[i];
    }
    // Limits the reciprocal to 10000. A scale of 0.01 gives 100, and scales from 1e-6 up to 0.0001
    // share the limit.
    param[3][0] = std::fabs(scale) >= 0.0001 ? 1 / scale : 10000;
    param[3][1] = grainScale * scale;
    // Two factors that each pass their check can still multiply to about 1e-12, hence a separate
    // limit. For "wood" 0.4 * 0.01 = 0.004 gives 250.
    param[6][1] = std::fabs(grainScale * scale) >= 1e-6 ? 1 / (grainScale * scale) : 1e6;
    // Fuzz wider than the ring would make the two ramps cross: in 0.5, out 0.3 and width 0.2 would
    // end the first at 0.9 and start the second at 0.7. Scaling keeps their proportion and makes
    // their sum equal the width, here 0.125 and 0.075. Since h exceeds a width of at least 0, the
    // division never meets zero.
    const double h = (param[0][2] + param[0][3]) / 2;
    if (h > width) {
        param[0][2] = width * fuzzIn * 0.5 / h;
        param[0][3] = width * fuzzOut * 0.5 / h;
    }
    const double in = param[0][2], out = param[0][3];
    // The ramps run from a to a + in and from 1 - out to 1. For "wood", with in 0.3, out 0.1 and
    // width 0.5, that is 0.3 to 0.6 and 0.9 to 1. Their midpoints, 0.45 and 0.95, lie exactly the
    // ring width apart.
    const double a = 1 - (in + out) / 2 - width;
    param[3][3] = a;
    param[4][0] = a + in;
    param[3][2] = 1 - out;
    // The ramp lengths are taken back from the stored edges, followed by the smaller of the two:
    // 0.3, 0.1 and 0.1 for "wood".
    param[4][1] = param[4][0] - a;
    param[4][2] = 1 - param[3][2];
    param[4][3] = param[4][1] < param[4][2] ? param[4][1] : param[4][2];
    for (int i = 0; i < 3; ++i) {
        // The two colours blended by the ring's share of the width: red for "wood" is 1 + 0.5 *
        // (0.98 - 1) = 0.99.
        param[5][i] = wood[i] + width * (ring[i] - wood[i]);
        param[7][i] = wood[i];
        param[8][i] = ring[i];
        param[10][i] = grainColour[i];
    }
    // Three pieces that meet without a jump: 0.2 at grain 1 and 0.4 at grain 5, constant beyond.
    param[6][0] = grain < 1 ? grain * 0.2 : (grain < 5 ? grain * 0.05 + 0.15 : 0.4);
    // Must agree row by row with the types of Param0 to Param10 in kUniforms.
    const LtNat32 types[11] = {kRlStTypeHPoint, kRlStTypeHPoint, LtTypeVector,    kRlStTypeHPoint,
                               kRlStTypeHPoint, LtTypeColour,    kRlStTypeHPoint, LtTypeColour,
                               LtTypeColour,    LtTypeVector,    LtTypeColour};
    // Relies on the eleven parameter slots being consecutive.
    for (LtNat32 k = 0; k < 11; ++k)
        RlStSetTriple(data, kRlWoodParam0 + k, types[k], param[k]);
    return 0;
}

// The prepare callback receives nothing but data, so the record is bound at compile time, giving a
// separate function for each wood.
template <const Member &M>
LtStatus PrepareMember(void *data)
{
    return Prepare(M, data);
}

LtStatus Construct(const Member &m, RlStDataFunc prepare)
{
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1),
                               kTiny = RlStAtLeast(1e-6), kSigned = RlStBetween(-1, 1),
                               kWidthSuggested = RlStBetween(0.1, 0.6), kTwo = RlStBetween(0, 2);
    // New ids are 23 plus the slot, so slots 3 to 12 take 26 to 35. Ids 25, 36, 37 and 38 to 50
    // are used by other entries and must not be reused.
    auto clone = [&](int slot, LtNat32 dictionary, LtData fallback, LtNat32 version = kRlVersion60) {
        RlStArgument a{.kind = RlStKind::Clone,
                       .id = dictionary,
                       .newId = 23 + static_cast<LtNat32>(slot),
                       .fallback = fallback,
                       .version = version};
        // The dictionary form drops the new id and the fallback, so the record's value then
        // reaches just the earlier slot and, where Prepare has one, its fallback.
        if (m.asDefined[static_cast<size_t>(slot)])
            a = RlStArgument{.kind = RlStKind::Dictionary, .id = dictionary, .version = kRlVersion60};
        return a;
    };
    // The earlier "pattern scale" (slot 15, 14 for "maple").
    RlStArgument patternScale{.kind = RlStKind::Dictionary, .id = 10069, .version = kRlVersion60};
    if (m.swapped)
        patternScale = RlStArgument{.kind = RlStKind::Clone,
                                    .id = 10069,
                                    .newId = 36,
                                    .fallback = RlClReal(m.scale),
                                    .version = kRlVersion60};
    else if (m.scaleCloned)
        patternScale = RlStArgument{.kind = RlStKind::Clone,
                                    .id = 10069,
                                    .newId = 37,
                                    .fallback = RlClReal(m.scale),
                                    .version = kRlVersion60};
    const RlStArgument oldCentre{.kind = RlStKind::Dictionary, .id = 10047, .version = kRlVersion60};
    // The position is the slot number used by the histories below and by the kRlWood constants.
    // Slots 0 to 12 are the current arguments, 13 to 27 their earlier forms.
    const RlStArgument arguments[kRlWoodArgumentCount] = {
        {.kind = RlStKind::Dictionary, .id = 10048, .version = kRlVersion60},
        {.kind = RlStKind::Dictionary, .id = 10073, .version = kVersion72},
        {.kind = RlStKind::Clone,
         .id = 10001,
         .newId = 25,
         .fallback = RlClReal(m.scale),
         .version = kVersion71},
        clone(3, 10046, RlClTriple(m.wood, LtTypeColour)),
        clone(4, 10041, RlClTriple(m.ring, LtTypeColour)),
        clone(5, 10042, RlClReal(m.fuzzIn)),
        clone(6, 10038, RlClReal(m.fuzzOut)),
        clone(7, 10039, RlClReal(m.width)),
        clone(8, 10043, RlClReal(m.gnarl)),
        clone(9, 10044, RlClReal(m.grain)),
        clone(10, 10040, RlClReal(m.fuzzGrain)),
        clone(11, 10045, RlClTriple(m.grainColour, LtTypeColour)),
        clone(12, 10068, RlClReal(m.grainScale)),
        RlClOwn(50, "grain scale", RlClReal(m.grainScale), &kTiny),
        m.swapped ? patternScale : oldCentre,
        m.swapped ? oldCentre : patternScale,
        RlClOwn(38, "trunk direction", RlClTriple({1, 0, 0}, LtTypeVector), &kSigned),
        RlClOwn(39, "trunk centre", RlClTriple({0, 0, 0}, LtTypePoint), nullptr),
        RlClOwn(40, "pattern scale", RlClReal(m.scale), &kTiny),
        RlClOwn(41, "wood colour", RlClTriple(m.wood, LtTypeColour), &kAtLeast0, &kUnit),
        RlClOwn(42, "ring colour", RlClTriple(m.ring, LtTypeColour), &kAtLeast0, &kUnit),
        RlClOwn(43, "ring fuzz in", RlClReal(m.fuzzIn), &kUnit, &m.fuzzSuggested),
        RlClOwn(44, "ring fuzz out", RlClReal(m.fuzzOut), &kUnit, &m.fuzzSuggested),
        RlClOwn(45, "ring width", RlClReal(m.fallbackWidth), &kUnit, &kWidthSuggested),
        RlClOwn(46, "gnarl", RlClReal(m.gnarl), &kAtLeast0, &kTwo),
        RlClOwn(47, "grain", RlClReal(m.grain), &kAtLeast0, &kTwo),
        RlClOwn(48, "ring fuzz grain", RlClReal(m.fuzzGrain), &kAtLeast0, &m.fuzzGrainSuggested),
        RlClOwn(49, "grain colour", RlClTriple(m.grainColour, LtTypeColour), &kAtLeast0, &kUnit),
    };
    // Repeats the swap made in the table above; the two must change together, or the scale would
    // be tied to the trunk centre.
    const size_t centreOld = m.swapped ? 15 : 14, scaleOld = m.swapped ? 14 : 15;
    // Starts with the current slot, followed by its earlier ones. For most members {1, 14, 17}
    // ties the trunk centre to two earlier slots.
    const RlStHistory histories[] = {
        {0, 16}, {1, centreOld, 17}, {2, scaleOld, 18}, {3, 19},  {4, 20}, {5, 21}, {6, 22}, {7, 23}, {8, 24},
        {9, 25}, {10, 26},           {11, 27},          {12, 13},
    };
    // Row 0 is the generic pointer, rows 1 to 9 the checked values Prepare stores, and rows 10 to
    // 20 the GPU parameters.
    static const RlStUniform kUniforms[kRlWoodUniformCount] = {
        {"Unnamed", LtTypeGenericPtr, 0x100}, {"Unnamed", LtTypeVector, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},      {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},      {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},      {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},      {"Unnamed", LtTypeFloat, 0x100},
        {"Param0", kRlStTypeHPoint, 0x700},   {"Param1", kRlStTypeHPoint, 0x700},
        {"Param2", LtTypeVector, 0x700},      {"Param3", kRlStTypeHPoint, 0x700},
        {"Param4", kRlStTypeHPoint, 0x700},   {"Param5", LtTypeColour, 0x700},
        {"Param6", kRlStTypeHPoint, 0x700},   {"Param7", LtTypeColour, 0x700},
        {"Param8", LtTypeColour, 0x700},      {"Param9", LtTypeVector, 0x700},
        {"Param10", LtTypeColour, 0x700},
    };
    static const char *const kGlobals[] = {"Co", "P"};
    // Static, so the pointer from c_str passed below stays valid after this call returns.
    static const std::string kMemberText = std::string("    ") + kCall;
    // The GPU form calls rld_wood, which the OpenGL renderer takes from the
    // run-time library named here when it builds the shader's program.
    static const char *const kLibraries[] = {"RLD wood"};
    // The initialise, evaluate and release callbacks are shared by the six woods and reach the
    // generator through the same slot, kRlWoodGenerator. They differ in prepare, name, tables and
    // GPU text.
    return RlStConstruct({
        .shaderClass = 0x50001,
        .name = m.name,
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = histories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {2, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = RlClPatternEvaluate<kRlWoodGenerator>,
        .evaluateFull = RlClPatternEvaluateArea<kRlWoodGenerator>,
        .prepare = prepare,
        .setFlags = RlClPatternInitialise<kRlWoodGenerator>,
        .release = RlClPatternRelease<kRlWoodGenerator>,
        .gpuText = m.gpuText ? m.gpuText : kMemberText.c_str(),
        .gpuLibraries = kLibraries,
    });
}

} // namespace

// The record is named twice, as data and as template argument. Both must be the same one, or bad
// values would fall back to another wood's defaults.
LtStatus rls_wood_colour(void)
{
    return Construct(kWood, PrepareMember<kWood>);
}

LtStatus rls_oak_colour(void)
{
    return Construct(kOak, PrepareMember<kOak>);
}

LtStatus rls_pine_colour(void)
{
    return Construct(kPine, PrepareMember<kPine>);
}

LtStatus rls_maple_colour(void)
{
    return Construct(kMaple, PrepareMember<kMaple>);
}

LtStatus rls_cherry_colour(void)
{
    return Construct(kCherry, PrepareMember<kCherry>);
}

// A ring width of 1.5 becomes 0.2 here, where "wood" would use 0.5 and the other four 0.4.
LtStatus rls_birch_colour(void)
{
    return Construct(kBirch, PrepareMember<kBirch>);
}

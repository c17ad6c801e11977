// "wrapped brick bonds": brickwork in six bonds on the wrapped texture
// coordinates, stretchers and headers in courses with blurred joints, a
// noise roughness and a random colour per brick. The kit's brick-bond
// pattern generator, one per instance, draws it on the CPU; the uniforms
// and a lookup table of random values serve the GPU code.
#include "lishlite.h"

#include "lt_kit.h"
#include "si_pattn.h"
#include "si_tex.h"

#include <mutex>

namespace
{

// Bridges the shader's arguments to a kit pattern object that does the CPU sampling, and derives
// the numbers the GPU text needs to draw brickwork of its own. Flags must run first: it creates
// the pattern and the lookup's texture info and parks both pointers in the instance's uniforms.
// Prepare then copies the arguments into the pattern, reads back what it holds and fills the other
// uniforms. Evaluate and EvaluateFiltered fetch the pattern and sample it; End destroys both
// objects and clears their slots. Enumerators, argument table and uniform table are tied by
// position, so a change in one must be made in the others.
enum : LtNat32
{
    kScale,
    kWidth,
    kHeight,
    kDepth,
    kMortar,
    kSide1,
    kSide2,
    kEnd1,
    kEnd2,
    kMortarColour,
    kRoughScale,
    kRoughAmplitude,
    kBond,
    kFuzz,
    kMaxS,
    kMaxT,
};

// Slots of kUniforms that hold pointers to objects the instance owns. Slots 1 to 6 between them
// are Param0 to Param5 and 7 to 11 the five colours, which Prepare addresses by plain number.
enum : LtNat32
{
    kGeneratorSlot,
    kLookUpSlot = 12,
};

constexpr LtNat32 kBrickBonds = 5;
// Tied to the GPU text: brick numbers are reduced modulo 127, so they index 0 to 126, and four
// values share a texel, which makes 32 texels.
constexpr int kRandomCount = 128;

// The random values of the GPU's lookup: the first 128 draws of seed 23 in
// single precision, rounded to five places.
const float *RandomTable()
{
    static float table[kRandomCount];
    static std::once_flag filled;
    // The fill runs once even if several threads set up instances together. Later callers wait for
    // it or find it done, so the table can be read without a lock.
    std::call_once(filled, [] {
        RlLtRandom random(23);
        for (float &v : table) {
            const float f = static_cast<float>(random.Next());
            v = static_cast<float>(std::round(static_cast<double>(f) * 1e5) / 1e5);
        }
    });
    return table;
}

// Null if creation failed in Flags or End has already run, so callers test the result before they
// use it.
LiPattern *Generator(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kGeneratorSlot, &v);
    return static_cast<LiPattern *>(v.value.ptr);
}

LtData Word(LtNat32 type, LtNat32 value)
{
    return RlDataNat32(value, type);
}

// A failed creation is not reported: the slot then gets a null pointer, which End tests for and,
// in the case of the pattern, Prepare and the evaluators too.
LtStatus Flags(void *data)
{
    LiPattern *p = LiPatternCreate();
    if (p) {
        const LtData bonds = Word(LtTypeEnum, kBrickBonds);
        LiPatternSetArg(p, 1, &bonds);
    }
    const LtData generator = RlDataPointer(p);
    RlShaderDataSetItem(data, kRlStUniform, kGeneratorSlot, &generator);
    RlStSetFlagSet(data, 7, kRlLtGpuCoST);
    RlTextureInfo *info = LiTextureInfoCreate();
    if (info) {
        // The cast drops const because the data item carries a plain pointer. The table is shared
        // between instances, so nothing may write through it.
        const LtData table = RlDataPointer(const_cast<float *>(RandomTable()));
        LiTextureInfoSet(info, 0, &table);
        const std::pair<LtNat32, LtData> keys[] = {
            {4, Word(LtTypeEnum, 1)},     {6, Word(LtTypeEnum, 4)},  {5, Word(LtTypeEnum, 1)},
            {1, Word(LtTypeNat32, 32)},   {2, Word(LtTypeNat32, 1)}, {7, Word(LtTypeEnum, 0)},
            {8, Word(LtTypeEnum, 0)},     {9, Word(LtTypeEnum, 1)},  {10, Word(LtTypeEnum, 1)},
            {12, Word(LtTypeBoolean, 0)},
        };
        for (const auto &[key, value] : keys)
            LiTextureInfoSet(info, key, &value);
    }
    const LtData v = RlDataPointer(info);
    RlShaderDataSetItem(data, kRlStUniform, kLookUpSlot, &v);
    return 0;
}

// Releases what Flags made. Both slots are set to null afterwards, so a second call, or an
// evaluation that comes later, finds no stale pointer.
LtStatus End(void *data)
{
    if (LiPattern *p = Generator(data))
        LiPatternDestroy(p);
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kLookUpSlot, &v);
    if (auto *info = static_cast<RlTextureInfo *>(v.value.ptr))
        LiTextureInfoDestroy(info, 0);
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, kGeneratorSlot, &none);
    RlShaderDataSetItem(data, kRlStUniform, kLookUpSlot, &none);
    return 0;
}

// Keeps a period away from zero so that Prepare can divide by it. Prepare passes absolute values,
// so its results are at least 0.0001: 0 gives 0.0001, and 1.1 stays 1.1.
double Floor4(double v)
{
    return std::fabs(v) < 0.0001 ? 0.0001 : v;
}

// Without a pattern it stops before the uniforms and map extents are touched. Otherwise the order
// matters: the arguments go in, the pattern is reset, and then its values are read back, so that
// the GPU numbers follow what the pattern holds rather than what was asked for.
LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 4, 1);
    RlStSetFlagSet(data, 0, 1);
    LiPattern *p = Generator(data);
    if (!p)
        return 0;
    const LtData type = Word(LtTypeEnum, kBrickBonds);
    LiPatternSetArg(p, 1, &type);
    // Argument index and the generator's key, in the order they are set.
    static constexpr std::pair<LtNat32, LtNat32> kKeys[] = {
        {kBond, 55},   {kScale, 43},      {kWidth, 44},          {kHeight, 45},       {kDepth, 46},
        {kMortar, 47}, {kRoughScale, 53}, {kRoughAmplitude, 54}, {kFuzz, 56},         {kSide1, 48},
        {kSide2, 49},  {kEnd1, 50},       {kEnd2, 51},           {kMortarColour, 52},
    };
    for (const auto &[index, key] : kKeys) {
        LtData value{};
        RlShaderDataGetItem(data, kRlStArgument, index, &value);
        LiPatternSetArg(p, key, &value);
    }
    LiPatternReset(p);
    // The values in force, refused ones replaced by the earlier ones.
    auto in = [p](LtNat32 key) {
        LtData v{};
        LiPatternGetArg(p, key, &v);
        return v;
    };
    const double M = in(47).value.d, W = in(44).value.d, H = in(45).value.d, k = in(43).value.d,
                 Dp = in(46).value.d, fuzz = in(56).value.d, roughScale = in(53).value.d,
                 roughAmplitude = in(54).value.d;
    const LtNat32 bond = in(55).value.n32;
    // Bond 6 exchanges course height and header length. With height 0.5 and depth 0.7 the other
    // bonds get Y = 0.5 and X = 0.7, while bond 6 gets Y = 0.7 and X = 0.5.
    const double Y = bond == 6 ? Dp : H, X = bond == 6 ? H : Dp;
    // Periods of one brick plus one joint: A along a stretcher, B up the courses, C along a
    // header. The default sizes 1.0, 0.5 and 0.7 with a joint of 0.1 give 1.1, 0.6 and 0.8.
    const double A = Floor4(std::fabs((W + M) * k)), B = Floor4(std::fabs((Y + M) * k)),
                 C = Floor4(std::fabs((X + M) * k));
    const double f = fuzz >= 0 ? std::min(fuzz, 1.0) : 0;
    const double w = std::fabs(W * k), y = std::fabs(Y * k), x = std::fabs(X * k), m = std::fabs(M * k);
    // Measured from the start of a period, a brick fades in between g and h and fades out between
    // w + g and w + h, so half a joint lies on either side of the period's boundary. A joint of
    // 0.1 with fuzz 0.5 gives g = 0.025 and h = 0.075. Fuzz 0 makes both 0.05, a sharp edge; fuzz
    // 1 spreads the fade over the whole joint.
    const double g = m * (1 - f) / 2, h = m * (1 + f) / 2;
    // The substitute 100000 equals 10 / 0.0001, so for positive scales the frequency does not jump
    // at the threshold, and zero is not divided by.
    const double nu = std::fabs(roughScale) >= 0.0001 ? 10 / roughScale : 100000;
    // Shift of the second course in a pair, as a fraction of the horizontal period. The 0 of bond
    // 5 stacks the bricks with their upright joints in line.
    const double sigma = bond == 5 ? 0 : 0.5;
    // Slot n is Param(n - 1) in the GPU text, with unrelated values packed four to a slot, so
    // moving one here needs the same move there. The 0.5 / B makes the vertical coordinate count
    // pairs of courses.
    RlLtSetPointSlot(data, 1, bond, 1 / A, 0.5 / B, 0.05 * roughAmplitude);
    RlLtSetPointSlot(data, 2, nu, g / A, h / A, (w + g) / A);
    RlLtSetPointSlot(data, 3, (w + h) / A, g / B, h / B, (y + g) / B);
    RlLtSetPointSlot(data, 4, (y + h) / B, sigma, A, 1 / C);
    RlLtSetPointSlot(data, 5, 0.5, (x + h) / C, (x + g) / C, h / C);
    RlLtSetPointSlot(data, 6, g / C, 1 / (A + C), A / (A + C), A + C);
    double colour[3];
    // Slot numbers match the places of mortar_colour, colour1, colour2, end_colour1 and
    // end_colour2 in kUniforms. The colours come from the arguments, not from the pattern.
    for (const auto &[index, slot] : {std::pair{kMortarColour, 7u}, std::pair{kSide1, 8u},
                                      std::pair{kSide2, 9u}, std::pair{kEnd1, 10u}, std::pair{kEnd2, 11u}}) {
        RlStColour(data, index, colour);
        RlLtSetColourSlot(data, slot, colour);
    }
    // The extent of one repeat, from the arguments as set.
    const double aW = RlStReal(data, kWidth), aH = RlStReal(data, kHeight), aD = RlStReal(data, kDepth),
                 aM = RlStReal(data, kMortar);
    LtData asSet{};
    // A bond outside 1 to 6 reaches the default branch below and leaves the stored extents as they
    // were.
    RlShaderDataGetItem(data, kRlStArgument, kBond, &asSet);
    double s = 0, t = 0;
    switch (asSet.value.n32) {
    // Two bricks by two courses with their joints, scale left out: the default sizes give 2.2 by
    // 1.2.
    case 1:
    case 5:
        s = 2 * (aM + aW), t = 2 * (aM + aH);
        break;
    // The GPU text cycles over five courses here, four of stretchers and one of headers. The
    // default sizes give 5.5 by 3.0.
    case 2:
        s = 5 * (aM + aW), t = 5 * (aM + aH);
        break;
    // One stretcher and one header with a joint each, by two courses: 1.0 + 0.7 + 0.2 = 1.9 by
    // 1.2.
    case 3:
        s = aW + aD + 2 * aM, t = 2 * (aM + aH);
        break;
    case 4:
        s = 3 * (aM + aW), t = 2 * (aM + aH);
        break;
    // Like bond 3 across, but with height and depth exchanged as in Y and X above: 1.0 + 0.5 + 0.2
    // = 1.7 by four courses of 0.8, which is 3.2.
    case 6:
        s = aW + aH + 2 * aM, t = 4 * (aM + aD);
        break;
    default:
        return 0;
    }
    RlStSetReal(data, kRlStArgument, kMaxS, s);
    RlStSetReal(data, kRlStArgument, kMaxT, t);
    return 0;
}

// The pattern writes g->Co itself and its status is passed on. With no pattern the colour is left
// untouched and the status is 0.
LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    LiPattern *p = Generator(data);
    return p ? LiPatternSamplePoint(p, g->Co) : 0;
}

LtStatus EvaluateFiltered(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    LiPattern *p = Generator(data);
    return p ? LiPatternSampleArea(p, g->Co) : 0;
}

// Reads value k of the table and adds noise to it. Texel floor(k / 4) holds the value and k mod 4
// picks the component, so k = 9 is y of texel 2. The caller has to bring k into range first; a
// negative one would address a texel before the first.
constexpr const char *kBondsGpuFunction =
    R"(float cg_perturbed_index(float k, float2 st, float freq, float amp, samplerRECT lut)
{
    float4 texel = texRECT(lut, float2(floor(k * 0.25), 1.0));
    float c = fmod(k, 4.0);
    float v = c < 0.5 ? texel.x : (c < 1.5 ? texel.y : (c < 2.5 ? texel.z : texel.w));
    return v + rld_snoise2(st * freq) * amp;
}
)";

// Finds the brick: sl and tl run from 0 to 1 inside it and k numbers it. fmod keeps its operand's
// sign, so negative coordinates add 1 and count cells with ceil - 1: su = -0.25 gives sl = 0.75 in
// cell -1. In bond 1, cell 3 of the second course has k = 230 + 3 = 233, modulo 127 that is 106.
// Bonds 1 and 5 differ in Param3.y alone. Bonds 3 and 6 share the last branch, where sl first
// spans a stretcher and a header and is then rescaled to one of them.
constexpr const char *kBondsGpu = R"(    float su = TexCoords.x * Param0.y;
    float tu = TexCoords.y * Param0.z;
    float r = Param0.w * rld_snoise2(su * Param1.x, tu * Param1.x);
    su += r;
    tu += r;
    float sl = su >= 0.0 ? fmod(su, 1.0) : 1.0 + fmod(su, 1.0);
    float tl = tu >= 0.0 ? fmod(tu, 1.0) : 1.0 + fmod(tu, 1.0);
    float fs = su >= 0.0 ? floor(su) : ceil(su) - 1.0;
    float ft = tu >= 0.0 ? floor(tu) : ceil(tu) - 1.0;
    bool header = false;
    float k;
    float b = Param0.x;
    if (b < 1.5 || (b > 4.5 && b < 5.5)) {
        if (tl < 0.5) { tl = 2.0 * tl; k = ft * 460.0 + fs; }
        else {
            tl = 2.0 * (tl - 0.5); k = (ft * 2.0 + 1.0) * 230.0 + fs;
            if (sl > Param3.y) { sl -= Param3.y; k += 1.0; } else sl += Param3.y;
        }
    } else if (b < 2.5) {
        float tu1 = 0.4 * tu;
        float tl1 = tu1 >= 0.0 ? fmod(tu1, 1.0) : 1.0 + fmod(tu1, 1.0);
        float ft1 = tu1 >= 0.0 ? floor(tu1) : ceil(tu1) - 1.0;
        if (tl1 < 0.8) {
            if (tl < 0.5) { tl = 2.0 * tl; k = ft * 460.0 + fs; }
            else {
                tl = 2.0 * (tl - 0.5); k = (ft * 2.0 + 1.0) * 230.0 + fs;
                if (sl > Param3.y) { sl -= Param3.y; k += 1.0; } else sl += Param3.y;
            }
        } else {
            float su1 = su * Param3.z * Param3.w;
            sl = su1 >= 0.0 ? fmod(su1, 1.0) : 1.0 + fmod(su1, 1.0);
            float fs1 = su1 >= 0.0 ? floor(su1) : ceil(su1) - 1.0;
            tl = (tl1 - 0.8) * 5.0; k = (ft1 * 5.0 + 1.0) * 230.0 + fs1;
            if (sl > Param4.x) { sl -= 0.5; k += 1.0; } else sl += 0.5;
            header = true;
        }
    } else if (b > 3.5 && b < 4.5) {
        if (tl < 0.5) { tl = 2.0 * tl; k = ft * 460.0 + fs; }
        else {
            float su1 = su * Param3.z * Param3.w;
            sl = su1 >= 0.0 ? fmod(su1, 1.0) : 1.0 + fmod(su1, 1.0);
            float fs1 = su1 >= 0.0 ? floor(su1) : ceil(su1) - 1.0;
            tl = 2.0 * (tl - 0.5); k = (ft * 2.0 + 1.0) * 230.0 + fs1;
            if (sl > Param4.x) { sl -= 0.5; k += 1.0; } else sl += 0.5;
            header = true;
        }
    } else {
        su = TexCoords.x * Param5.y + r * Param5.z;
        sl = su >= 0.0 ? fmod(su, 1.0) : 1.0 + fmod(su, 1.0);
        fs = su >= 0.0 ? floor(su) : ceil(su) - 1.0;
        if (tl < 0.5) { tl = 2.0 * tl; k = ft * 460.0 + fs * 2.0; }
        else {
            tl = 2.0 * (tl - 0.5); k = (ft * 2.0 + 1.0) * 230.0 + fs * 2.0;
            if (sl > Param3.y) { sl -= Param3.y; k += 2.0; } else sl += Param3.y;
        }
        if (sl > Param5.z) { sl = (sl - Param5.z) * Param5.w * Param3.w; k += 1.0; header = true; }
        else sl = sl * Param5.w * Param0.y;
    }
    k = fmod(k, 127.0);
    k = k < 0.0 ? k + 127.0 : k;
    float v = cg_perturbed_index(k, float2(su, tu), 5.0, 0.75, random_LUT);
    float across = smoothstep(Param2.y, Param2.z, tl) * (1.0 - smoothstep(Param2.w, Param3.x, tl));
    float beta;
    if (header) {
        Co = lerp(end_colour2, end_colour1, v);
        beta = smoothstep(Param5.x, Param4.w, sl) * (1.0 - smoothstep(Param4.z, Param4.y, sl)) * across;
    } else {
        Co = lerp(colour2, colour1, v);
        beta = smoothstep(Param1.y, Param1.z, sl) * (1.0 - smoothstep(Param1.w, Param2.x, sl)) * across;
    }
    if (beta <= 0.0) Co = mortar_colour;
    else if (beta < 1.0) Co = lerp(mortar_colour, Co, beta);
)";

} // namespace

// Gives out the very array the GPU lookup uses, 128 floats, filling it if this is the first
// request. The storage is static and must not be freed.
const float *RlBrickBondsRandomTable(void)
{
    return RandomTable();
}

LtStatus rls_wrapped_brick_bonds_colour(void)
{
    // kRough keeps the rough scale above zero because Prepare divides by it.
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kRough = RlStAtLeast(1e-5),
                               kUnit = RlStBetween(0, 1);
    static constexpr LtNat32 kBonds[] = {1, 2, 3, 4, 5, 6};
    // The first sixteen entries follow the argument enumerators index for index. Those after them
    // are older forms of the same arguments, tied to them by kHistories.
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(24, "brick width", RlLtReal(1.0), &kAtLeast0, nullptr, kRlLtVersion72, kRlLtLength),
        RlLtOwn(25, "brick height", RlLtReal(0.5), &kAtLeast0, nullptr, kRlLtVersion72, kRlLtLength),
        RlLtOwn(26, "brick depth", RlLtReal(0.7), &kAtLeast0, nullptr, kRlLtVersion72, kRlLtLength),
        RlLtOwn(27, "mortar size", RlLtReal(0.1), &kAtLeast0, nullptr, kRlLtVersion72, kRlLtLength),
        RlLtOwn(28, "brick side colour 1", RlLtColour(0.9, 0.4, 0.1), nullptr),
        RlLtOwn(29, "brick side colour 2", RlLtColour(0.7, 0.35, 0.05), nullptr),
        RlLtOwn(30, "brick end colour 1", RlLtColour(0.5, 0.25, 0.0), nullptr),
        RlLtOwn(31, "brick end colour 2", RlLtColour(0.35, 0.18, 0.0), nullptr),
        RlLtOwn(32, "mortar colour", RlLtColour(0.3, 0.3, 0.3), nullptr),
        RlLtOwn(33, "rough scale", RlLtReal(1.0), &kRough, nullptr, kRlLtVersion71),
        RlLtOwn(34, "rough amplitude", RlLtReal(1.0), &kAtLeast0, nullptr, kRlLtVersion71),
        {.kind = RlStKind::Own,
         .id = 35,
         .name = "bond",
         .fallback = RlDataNat32(1, LtTypeEnum),
         .version = kRlVersion56,
         .limitValues = kBonds},
        RlLtOwn(36, "fuzz", RlLtReal(0.5), &kUnit, nullptr, kRlLtVersion71),
        RlLtOwn(3, "texture map max s", RlLtReal(0.0), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
        RlLtOwn(4, "texture map max t", RlLtReal(0.0), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
        RlLtOwn(37, "brick width", RlLtReal(1.0), &kAtLeast0, nullptr, kRlLtVersion71),
        RlLtOwn(38, "brick height", RlLtReal(0.5), &kAtLeast0, nullptr, kRlLtVersion71),
        RlLtOwn(39, "brick depth", RlLtReal(0.7), &kAtLeast0, nullptr, kRlLtVersion71),
        RlLtOwn(40, "mortar size", RlLtReal(0.1), &kAtLeast0, nullptr, kRlLtVersion71),
        RlLtOwn(41, "fuzz", RlLtReal(0.5), nullptr),
        RlLtOwn(42, "rough scale", RlLtReal(1.0), nullptr),
        RlLtOwn(43, "rough amplitude", RlLtReal(1.0), nullptr),
        RlLtOwn(44, "brick width", RlLtReal(1.0), nullptr),
        RlLtOwn(45, "brick height", RlLtReal(0.5), nullptr),
        RlLtOwn(46, "brick depth", RlLtReal(0.7), nullptr),
        RlLtOwn(47, "mortar size", RlLtReal(0.1), nullptr),
        RlLtOwn(48, "scale", RlLtReal(1.0), nullptr),
    };
    // A row starts with a current argument's index and goes on with its older forms: {1, 16, 23}
    // ties the brick width at index 1 to the entries with ids 37 and 44.
    static const RlStHistory kHistories[] = {{0, 27},     {1, 16, 23}, {2, 17, 24}, {3, 18, 25},
                                             {4, 19, 26}, {10, 21},    {11, 22},    {13, 20}};
    // The place in this table is the slot number used by Flags, Prepare and End, and the names
    // from Param0 on are the identifiers in the GPU text.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeGenericPtr, kRlLtPrivate}, {"Param0", kRlStTypeHPoint, kRlLtGpu},
        {"Param1", kRlStTypeHPoint, kRlLtGpu},       {"Param2", kRlStTypeHPoint, kRlLtGpu},
        {"Param3", kRlStTypeHPoint, kRlLtGpu},       {"Param4", kRlStTypeHPoint, kRlLtGpu},
        {"Param5", kRlStTypeHPoint, kRlLtGpu},       {"mortar_colour", LtTypeColour, kRlLtGpu},
        {"colour1", LtTypeColour, kRlLtGpu},         {"colour2", LtTypeColour, kRlLtGpu},
        {"end_colour1", LtTypeColour, kRlLtGpu},     {"end_colour2", LtTypeColour, kRlLtGpu},
        {"random_LUT", LtTypeGenericPtr, 0xB00}};
    static const char *const kGlobals[] = {"Co"};
    static const char *const kLibraries[] = {"RLD simple noise2"};
    return RlStConstruct({
        .shaderClass = kRlLtColourClass,
        .name = "wrapped brick bonds",
        .version = kRlVersion56,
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
        .gpuText = kBondsGpu,
        .gpuFunctions = kBondsGpuFunction,
        .gpuLibraries = kLibraries,
    });
}

// Solid noise colours on the object-space position P: "solid clouds" (two
// colours mixed by octaves of noise), "simple wood" (rings about an axis,
// disturbed by noise), "marble" (turbulence through a colour spline built
// from the ground and vein colours, with a fine grain) and "blue marble"
// (the same turbulence through a fixed spline). Marble and blue marble give
// the GPU their spline as a 256-texel table.
#include "lishlite.h"

#include "limemman.h"
#include "lt_kit.h"
#include "si_noise.h"
#include "si_splin.h"
#include "si_tex.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{

// Four colour shaders turn the position P into Co, on the CPU in an Evaluate function and on the
// GPU in a text of their own. Each Prepare function turns the arguments into uniform slots:
// frequencies, weights, a unit axis or a colour spline. Evaluate reads those slots, so it has to
// follow Prepare, and it leaves Co unchanged when P is null. The slot numbers and argument indices
// used here are positions in the lists the rls_ functions declare at the end. Marble and blue
// marble also hold pointers in slots, which their End functions release.
constexpr LtNat32 kNoiseFlags7 = 0x24; // the GPU code reads P and writes Co

// 1 / x, or big when x is too near 0 to invert.
double Reciprocal(double x, double eps, double big)
{
    // A scale of 0.5 gives 2 and a scale of 0 gives big. A NaN fails the comparison and gives big
    // too, and a tiny negative x gives big with a positive sign.
    return std::fabs(x) >= eps ? 1 / x : big;
}

// Reads the value as a signed integer, so index has to name an integer argument, here one of the
// details. It is not limited: callers have to expect values outside the declared range.
LtInt32 IntArgument(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.value.i32;
}

LtData IntValue(LtInt32 v)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = v;
    return d;
}

// The type says whether the three numbers are a point or a vector; the numbers are stored alike
// for both.
LtData Triple(LtNat32 type, double x, double y, double z)
{
    LtData d{};
    d.type = type;
    d.value.v[0] = x, d.value.v[1] = y, d.value.v[2] = z;
    return d;
}

// Null when the slot holds none, which the callers test before they use or destroy what it points
// to.
void *Pointer(void *data, LtNat32 slot)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, slot, &v);
    return v.value.ptr;
}

void SetPointer(void *data, LtNat32 slot, void *p)
{
    const LtData v = RlDataPointer(p);
    RlShaderDataSetItem(data, kRlStUniform, slot, &v);
}

// The octave weights of the GPU's four-octave turbulence for a detail.
void OctaveWeights(LtInt32 detail, bool blue, double *w)
{
    // Row n holds the weights for n octaves, each about half the one before, with a sum of about
    // 1: 0.571 + 0.286 + 0.143 for three.
    static constexpr double kWeights[5][4] = {{0, 0, 0, 0},
                                              {1, 0, 0, 0},
                                              {0.66, 0.33, 0, 0},
                                              {0.571, 0.286, 0.143, 0},
                                              {0.533, 0.267, 0.133, 0.067}};
    // Details of 4 and more use all four octaves, and so do negative ones. Detail 0 gives zero
    // weights for marble but four octaves for blue marble: 2 picks 0.66 and 0.33, 9 picks the last
    // row.
    const int row = detail < 0 || detail >= 4 || (blue && detail == 0) ? 4 : detail;
    std::memcpy(w, kWeights[row], sizeof kWeights[row]);
}

// The colour table a GPU look-up reads: entry j the spline at j / 256,
// entries 0 and 255 the knots 0 and 11.
constexpr int kTableSize = 256, kKnotCount = 13;
// Needs 39 doubles in knots and room for 768 floats in table.
void FillTable(const double *knots, float *table)
{
    for (int j = 0; j < kTableSize; ++j) {
        // Red remains in the entry if the look-up stores no colour, the same signal SplineColour
        // gives.
        double c[3] = {1, 0, 0};
        // The place runs from 0 to 255 / 256 and never reaches 1, so the end of the spline is not
        // among the computed entries.
        LiSplineColour(c, j / 256.0, kKnotCount, knots);
        for (int i = 0; i < 3; ++i)
            table[3 * j + i] = static_cast<float>(c[i]);
    }
    // Overwrites the two outer entries with exact knots, so the table ends in the colours
    // SplineColour returns outside the range. This has to follow the loop, which fills them as
    // well.
    for (int i = 0; i < 3; ++i) {
        table[i] = static_cast<float>(knots[i]);
        table[3 * 255 + i] = static_cast<float>(knots[3 * 11 + i]);
    }
}

LtData Word(LtNat32 type, LtNat32 value)
{
    return RlDataNat32(value, type);
}

// Texture information for a 256 x 1 table of float colours, or none.
RlTextureInfo *TableInfo(float *table)
{
    // May give null, and the null is then what the caller stores in its spline slot; the End
    // functions skip it.
    RlTextureInfo *info = LiTextureInfoCreate();
    if (!info)
        return nullptr;
    // Key 0 receives the table's address. Marble's table lies in its knot buffer and blue marble's
    // is static, so both outlast the call.
    const LtData pointer = RlDataPointer(table);
    LiTextureInfoSet(info, 0, &pointer);
    // Keys 1 and 2 give the extent of 256 by 1 and have to agree with kTableSize.
    const std::pair<LtNat32, LtData> keys[] = {
        {4, Word(LtTypeEnum, 0)},     {6, Word(LtTypeEnum, 4)},  {5, Word(LtTypeEnum, 1)},
        {1, Word(LtTypeNat32, 256)},  {2, Word(LtTypeNat32, 1)}, {7, Word(LtTypeEnum, 0)},
        {8, Word(LtTypeEnum, 0)},     {9, Word(LtTypeEnum, 1)},  {10, Word(LtTypeEnum, 1)},
        {12, Word(LtTypeBoolean, 0)},
    };
    for (const auto &[key, value] : keys)
        LiTextureInfoSet(info, key, &value);
    return info;
}

// The spline colour of a turbulence value t: the first knot below the
// spline's range, knot 11 above it, red when the spline cannot be read.
void SplineColour(double t, const double *knots, double *c)
{
    // Written as a negated comparison so that a NaN takes the first knot as well as a negative t.
    if (!(t >= 0)) {
        std::memcpy(c, knots, 3 * sizeof(double));
    } else if (4 * t > 1) {
        std::memcpy(c, knots + 3 * 11, 3 * sizeof(double));
    } else if (!LiSplineColour(c, 4 * t, kKnotCount, knots)) {
        c[0] = 1, c[1] = 0, c[2] = 0;
    }
}

// --- solid clouds -------------------------------------------------------

enum : LtNat32
{
    // Positions in the argument list of rls_solid_clouds_colour; its older scale and detail stand
    // behind these, at 4 and 5.
    kCloudsScale,
    kBackground,
    kClouds,
    kCloudsDetail,
};

// Far above the detail's limits: a document's value past them is cut here
// so an evaluation never runs an unbounded loop.
constexpr LtInt32 kMostOctaves = 16;

// Slots 0 and 1 serve the CPU, slots 2 to 4 the GPU text. The CPU reads its colours from the
// arguments instead.
LtStatus CloudsPrepare(void *data)
{
    // Ten noise cells per unit of scale: scale 2 gives a frequency of 5, and a scale near 0 gives
    // 1e7.
    const double f = 10 * Reciprocal(RlStReal(data, kCloudsScale), 1e-6, 1e6);
    const LtInt32 n = std::min(IntArgument(data, kCloudsDetail), kMostOctaves);
    double w = 0, b = 0.5;
    // Sums 0.5 + 0.25 + ... over n octaves; detail 2 gives w = 0.75 and an amplitude of 1.333.
    for (LtInt32 i = 0; i < n; ++i, b *= 0.5)
        w += b;
    // No octave runs for a detail of 0 or less: its amplitude is 0 rather
    // than the reciprocal of an empty sum.
    const double a = w > 0 ? 1 / w : 0;
    RlLtSetSlot(data, 0, f);
    RlLtSetSlot(data, 1, a);
    RlLtSetPointSlot(data, 2, f, a, 0, 0);
    double c[3];
    RlStColour(data, kBackground, c);
    RlLtSetColourSlot(data, 3, c);
    RlStColour(data, kClouds, c);
    RlLtSetColourSlot(data, 4, c);
    // Adds its bit to the flags already there, because this shader has no setFlags function to set
    // the word at creation.
    RlStSetFlagSet(data, 7, RlStFlagSet(data, 7) | 0x4);
    return 0;
}

LtStatus CloudsEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    if (!g->P)
        return 0;
    const double f = RlLtSlot(data, 0);
    double b = RlLtSlot(data, 1), total = 0;
    double p[3] = {f * g->P[0], f * g->P[1], f * g->P[2]};
    // The same cut as in CloudsPrepare; with another count the stored amplitude would no longer
    // fit the octaves summed.
    const LtInt32 n = std::min(IntArgument(data, kCloudsDetail), kMostOctaves);
    for (LtInt32 i = 0; i < n; ++i) {
        // For noise in [0, 1] each term is at most half its weight. The weights for detail 2 are
        // 1.333 and 0.667, so the total stays within 1 and the mix between the two colours.
        total += std::fabs(0.5 - LiNoise3(p)) * b;
        // Each octave doubles the frequency and halves the weight.
        for (double &c : p)
            c *= 2;
        b *= 0.5;
    }
    double back[3], clouds[3];
    RlStColour(data, kBackground, back);
    RlStColour(data, kClouds, clouds);
    // A total of 0 shows the background alone, which is also the result for a detail of 0 or less.
    RlLtMix(back, clouds, total, g->Co);
    return 0;
}

// Evaluates a single octave; the detail reaches it only through the amplitude in Params.y.
constexpr const char *kCloudsGpu = R"(    float3 p = Params.x * P;
    float sum = Params.y * abs(0.5 - rld_noise3(p));
    Co = lerp(BackgroundColour, CloudColour, sum);
)";

// --- simple wood --------------------------------------------------------

enum : LtNat32
{
    // Positions in the argument list of rls_simple_wood_colour; the older axis and scale stand at
    // 6 and 7.
    kWoodScale,
    kLight,
    kDark,
    kAxisPoint,
    kAxis,
    kWoodNoise,
};

// The axis is normalised here once, because the distance in WoodEvaluate and in the GPU text holds
// only for a unit axis.
LtStatus WoodPrepare(void *data)
{
    const double f = Reciprocal(RlStReal(data, kWoodScale), 1e-6, 1e6);
    RlLtSetSlot(data, 0, f);
    double d[3];
    RlStTriple(data, kAxis, d);
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Too short an axis, a NaN or an infinite length has no usable direction, so the z axis takes
    // its place. The negated comparison is what catches the NaN. An axis of (3, 0, 4) has length 5
    // and becomes (0.6, 0, 0.8).
    if (!(length >= 0.001) || !std::isfinite(length)) {
        d[0] = 0, d[1] = 0, d[2] = 1;
    } else {
        for (double &c : d)
            c /= length;
    }
    // Stored twice: slot 1 as a private vector for the CPU, slot 3 as the point the GPU text reads
    // as cg_actual_axis.
    RlStSetTriple(data, 1, LtTypeVector, d);
    RlStSetTriple(data, 3, LtTypePoint, d);
    double c[3];
    RlStTriple(data, kAxisPoint, c);
    RlStSetTriple(data, 2, LtTypePoint, c);
    // Param.x is the noise amount and Param.y the ring frequency; the third number is not read by
    // the GPU text.
    const double param[3] = {RlStReal(data, kWoodNoise), f, 0};
    RlStSetTriple(data, 4, LtTypePoint, param);
    RlStColour(data, kLight, c);
    RlLtSetColourSlot(data, 5, c);
    RlStColour(data, kDark, c);
    RlLtSetColourSlot(data, 6, c);
    return 0;
}

// The distance from the axis sets the ring, noise shifts it, and the place within the ring sets
// the mix of dark and light.
LtStatus WoodEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    if (!g->P)
        return 0;
    double o[3], a[3];
    RlStTriple(data, kAxisPoint, o);
    // The unit axis from slot 1, not the argument, whose length is arbitrary.
    RlStUniformTriple(data, 1, a);
    double d[3], h = 0, dd = 0;
    for (int i = 0; i < 3; ++i) {
        d[i] = g->P[i] - o[i];
        h += d[i] * a[i];
        dd += d[i] * d[i];
    }
    // The squared distance from the axis by Pythagoras. For d = (3, 4, 5) and the z axis, h is 5,
    // dd is 50 and r2 is 25, so r is 5.
    const double r2 = dd - h * h;
    // Close to the axis rounding can make r2 slightly negative, which sqrt would turn into a NaN.
    const double r = r2 > 0 ? std::sqrt(r2) : 0;
    const double p[3] = {10 * d[0], 10 * d[1], 10 * d[2]};
    // One ring is as wide as the scale, since the frequency is its reciprocal. The noise is
    // sampled at ten times the distance from the axis point, whatever the scale.
    const double w = RlLtFrac(r * RlLtSlot(data, 0) + RlStReal(data, kWoodNoise) * LiNoise3(p));
    // Within a ring m climbs from 0 to 1 until w = 0.8, stays there to 0.83 and is back at 0 from
    // 0.9 on. Both ends are 0, so neighbouring rings meet in the dark colour without a step.
    const double m = LiSmoothStep(0, 0.8, w) * (1 - LiSmoothStep(0.83, 0.9, w));
    double light[3], dark[3];
    RlStColour(data, kLight, light);
    RlStColour(data, kDark, dark);
    RlLtMix(dark, light, m, g->Co);
    return 0;
}

// Sets only the flag word and allocates nothing, so the declaration can use RlStNothing as its
// release.
LtStatus WoodFlags(void *data)
{
    RlStSetFlagSet(data, 7, kNoiseFlags7);
    return 0;
}

// Same steps as WoodEvaluate. fmod keeps the sign of w, hence the added 1: -0.3 becomes 0.7.
constexpr const char *kWoodGpu = R"(    float3 d = P - cg_axis_point;
    float h = dot(d, cg_actual_axis);
    float r2 = dot(d, d) - h * h;
    float r = r2 > 0.0 ? sqrt(r2) : 0.0;
    float w = r * Param.y + Param.x * rld_noise3(10.0 * d);
    w = fmod(w, 1.0);
    w = w < 0.0 ? w + 1.0 : w;
    float m = smoothstep(0.0, 0.8, w) * (1.0 - smoothstep(0.83, 0.9, w));
    Co = lerp(cg_darkwood, cg_lightwood, m);
)";

// --- marble -------------------------------------------------------------

enum : LtNat32
{
    // Positions in the argument list of rls_marble_colour.
    kMarbleScale,
    kMarbleDetail,
    kGround,
    kVein,
    kContrast,
    kGrain,
    kGrainScale,
};

enum : LtNat32
{
    // Positions in the uniform list of rls_marble_colour. The GPU text reads the first three by
    // name; the rest are private to the CPU.
    kParam0,
    kParam1,
    kSpline,
    kGrainHalf,
    kFrequency,
    kGrainFrequency,
    kKnotBuffer,
};

// An instance's knots and the GPU table drawn from them: each instance
// owns its own, so two marbles of different colours each show theirs.
struct MarbleKnots
{
    // Knots and table share one allocation, so they are created and freed together.
    double knots[kKnotCount * 3];
    float table[kTableSize * 3];
};

MarbleKnots *Knots(void *data)
{
    return static_cast<MarbleKnots *>(Pointer(data, kKnotBuffer));
}

// Zeroed, so the colours are black until MarblePrepare fills them. Null when the allocation fails.
MarbleKnots *NewKnots()
{
    auto *k = static_cast<MarbleKnots *>(LiAllocate(sizeof(MarbleKnots)));
    if (k)
        std::memset(k, 0, sizeof *k);
    return k;
}

LtStatus MarbleFlags(void *data)
{
    SetPointer(data, kKnotBuffer, NewKnots());
    // Starts as null, because MarblePrepare destroys whatever information it finds in this slot.
    SetPointer(data, kSpline, nullptr);
    RlStSetFlagSet(data, 7, kNoiseFlags7);
    return 0;
}

LtStatus MarblePrepare(void *data)
{
    MarbleKnots *k = Knots(data);
    // A second attempt when the allocation in MarbleFlags failed. If this one fails too, the slot
    // stays null and MarbleEvaluate paints red.
    if (!k) {
        k = NewKnots();
        if (!k)
            return 0;
        SetPointer(data, kKnotBuffer, k);
    }
    const double c = 0.8 * RlStReal(data, kContrast);
    const double half = 0.5 * RlStReal(data, kGrain);
    const double f = Reciprocal(RlStReal(data, kMarbleScale), 1e-6, 1e6);
    // Grain scale 1 gives 1 / 0.03, about 33.3; below roughly 0.0033 the frequency is fixed at
    // 10000.
    const double g = Reciprocal(0.03 * RlStReal(data, kGrainScale), 0.0001, 10000);
    RlLtSetSlot(data, kGrainHalf, half);
    RlLtSetSlot(data, kFrequency, f);
    RlLtSetSlot(data, kGrainFrequency, g);
    // Offsets from the vein colour, scaled by c. The rows for knots 0, 1 and 11 are not used,
    // since those knots take the ground colour.
    static constexpr double kVeins[kKnotCount][3] = {
        {0, 0, 0},          {0, 0, 0},          {0.5, 0.5, 0.6},   {0.3, 0.3, 0.38},    {0.2, 0.2, 0.225},
        {0.1, 0.1, 0.1},    {0.06, 0.06, 0.06}, {0.1, 0.1, 0.1},   {-0.2, -0.25, -0.2}, {-0.5, -0.4, -0.5},
        {-0.3, -0.3, -0.3}, {0, 0, 0},          {-0.1, -0.1, -0.1}};
    double ground[3], vein[3];
    RlStColour(data, kGround, ground);
    RlStColour(data, kVein, vein);
    // With contrast 1, c is 0.8, and a vein red of 0.775 gives 1.175 at knot 2 and 0.375 at knot
    // 9. Contrast 0 leaves every vein knot at the plain vein colour. Knots may fall below 0;
    // MarbleEvaluate cuts the result.
    for (int n = 0; n < kKnotCount; ++n)
        for (int i = 0; i < 3; ++i)
            k->knots[3 * n + i] = n == 0 || n == 1 || n == 11 ? ground[i] : vein[i] + c * kVeins[n][i];
    // Prepare can run again after a change of arguments, so the information of the last run is
    // destroyed before its slot is overwritten.
    if (auto *old = static_cast<RlTextureInfo *>(Pointer(data, kSpline)))
        LiTextureInfoDestroy(old, 0);
    FillTable(k->knots, k->table);
    SetPointer(data, kSpline, TableInfo(k->table));
    // The GPU text uses y for the grain, z for the marble frequency and w for the grain frequency.
    RlLtSetPointSlot(data, kParam0, c, half, f, g);
    double w[4];
    OctaveWeights(IntArgument(data, kMarbleDetail), false, w);
    RlLtSetPointSlot(data, kParam1, w[0], w[1], w[2], w[3]);
    return 0;
}

LtStatus MarbleEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    if (!g->P)
        return 0;
    const MarbleKnots *k = Knots(data);
    // Without knots there is no colour to look up, and red makes that visible.
    if (!k) {
        g->Co[0] = 1, g->Co[1] = 0, g->Co[2] = 0;
        return 0;
    }
    const double f = RlLtSlot(data, kFrequency), gf = RlLtSlot(data, kGrainFrequency);
    const double p[3] = {f * g->P[0], f * g->P[1], f * g->P[2]};
    // Turbulence from 0.4 to 0.65 spans the whole spline: 0.5 gives t = 0.1, which is read at 0.4.
    const double t = LiTurbulence3(p, IntArgument(data, kMarbleDetail)) - 0.4;
    double c[3];
    SplineColour(t, k->knots, c);
    // Builds on the scaled p, so the grain grows and shrinks with the marble's own scale.
    const double q[3] = {gf * p[0], gf * p[1], gf * p[2]};
    // Noise of 0.5 leaves the colour alone. Grain 1 stores a half of 0.5, so noise in [0, 1] gives
    // factors from 0.75 to 1.25.
    const double grain = 1 + (0.5 - LiNoise3(q)) * RlLtSlot(data, kGrainHalf);
    for (int i = 0; i < 3; ++i) {
        const double v = c[i] * grain;
        // Negative channels, and a NaN, become 0; there is no upper limit.
        g->Co[i] = v > 0 ? v : 0;
    }
    return 0;
}

// Both slots are set to null after the release, so a repeated call finds nothing to free.
LtStatus MarbleEnd(void *data)
{
    if (MarbleKnots *k = Knots(data))
        LiDeallocate(k);
    SetPointer(data, kKnotBuffer, nullptr);
    if (auto *info = static_cast<RlTextureInfo *>(Pointer(data, kSpline)))
        LiTextureInfoDestroy(info, 0);
    SetPointer(data, kSpline, nullptr);
    return 0;
}

// texRECT takes texel coordinates, hence the factor 256: a turbulence of 0.475 leaves 0.1, which
// becomes texel 102.4. The grain factor is that of MarbleEvaluate, rearranged.
constexpr const char *kMarbleGpu = R"(    float3 p = Param0.z * P;
    float t = rld_turbulence3(p, Param1);
    t = 256.0 * (4.0 * (t - 0.375));
    Co = texRECT(marble_SPLINE, float2(t, t)).xyz;
    float q = 1.0 - (rld_noise3(p * Param0.w) - 0.5) * Param0.y;
    Co = Co * q;
)";

// --- blue marble --------------------------------------------------------

enum : LtNat32
{
    // Positions in the argument list of rls_blue_marble_colour.
    kBlueScale,
    kBlueDetail,
};

// Thirteen colours in order. Knots 0 and 11 are equal, so values below and above the spline's
// range get the same blue.
constexpr double kBlueKnots[kKnotCount * 3] = {
    0.5, 0.5, 0.7, 0.5,  0.5, 0.7, 0.4,  0.4, 0.6, 0.4, 0.4, 0.6, 0.4, 0.4, 0.6, 0.5, 0.5, 0.7, 0.5, 0.5,
    0.7, 0.3, 0.3, 0.52, 0.3, 0.3, 0.52, 0.2, 0.2, 0.4, 0.2, 0.2, 0.4, 0.5, 0.5, 0.7, 0.2, 0.2, 0.4};

// The fixed spline's table, the same for every instance: filled once.
float *BlueTable()
{
    static float table[kTableSize * 3];
    static std::once_flag filled;
    // call_once lets instances created on several threads share the table without filling it twice
    // or reading it half filled.
    std::call_once(filled, [] { FillTable(kBlueKnots, table); });
    return table;
}

// The knots do not depend on any argument, so the information is made here once and BluePrepare
// never touches slot 3.
LtStatus BlueFlags(void *data)
{
    SetPointer(data, 3, TableInfo(BlueTable()));
    RlStSetFlagSet(data, 7, kNoiseFlags7);
    return 0;
}

LtStatus BluePrepare(void *data)
{
    const double f = Reciprocal(RlStReal(data, kBlueScale), 1e-6, 1e6);
    RlLtSetSlot(data, 0, f);
    // The frequency goes in z because the GPU text reads Param0.z, as marble's does; the other
    // three are unused there.
    RlLtSetPointSlot(data, 1, 0, 0, f, 0);
    double w[4];
    OctaveWeights(IntArgument(data, kBlueDetail), true, w);
    RlLtSetPointSlot(data, 2, w[0], w[1], w[2], w[3]);
    return 0;
}

LtStatus BlueEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    if (!g->P)
        return 0;
    const double f = RlLtSlot(data, 0);
    const double p[3] = {f * g->P[0], f * g->P[1], f * g->P[2]};
    const double t = LiTurbulence3(p, IntArgument(data, kBlueDetail)) - 0.375;
    // Writes straight to Co: there is no grain, and the knots are all positive, so no cut follows
    // as in marble.
    SplineColour(t, kBlueKnots, g->Co);
    return 0;
}

// Destroys only this instance's information; the table behind it is shared and stays.
LtStatus BlueEnd(void *data)
{
    if (auto *info = static_cast<RlTextureInfo *>(Pointer(data, 3)))
        LiTextureInfoDestroy(info, 0);
    SetPointer(data, 3, nullptr);
    return 0;
}

constexpr const char *kBlueGpu = R"(    float3 p = Param0.z * P;
    float t = 256.0 * (4.0 * (rld_turbulence3(p, Param1) - 0.375));
    Co = texRECT(marble_SPLINE, float2(t, t)).xyz;
)";

// At namespace scope because the arguments keep the addresses of their ranges.
constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1);
constexpr LtNat32 kNoiseDefaultFlags[8] = {2, 0, 4, 0x440023, 0, 0, 0, 0};
const char *const kNoiseGlobals[] = {"Co", "P"};

// Fills in what the four shaders have in common. The caller still has to add the evaluate and
// prepare functions and the GPU text, and its argument array has to live until RlStConstruct has
// been called.
RlStDeclaration Noise(const char *name, std::span<const RlStArgument> arguments,
                      std::span<const RlStHistory> histories, std::span<const RlStUniform> uniforms,
                      std::span<const char *const> libraries)
{
    RlStDeclaration d{
        .shaderClass = kRlLtColourClass,
        .name = name,
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = histories,
        .uniforms = uniforms,
        .globals = kNoiseGlobals,
        .gpuLibraries = libraries,
    };
    // Copies the whole array, so kNoiseDefaultFlags must have as many words as defaultFlags.
    std::memcpy(d.defaultFlags, kNoiseDefaultFlags, sizeof d.defaultFlags);
    return d;
}

// Clouds and wood name the first library, the two marbles, which call rld_turbulence3, the second.
const char *const kNoiseLibrary[] = {"RLD noise"};
const char *const kNoise3Library[] = {"RLD noise3"};

} // namespace

LtStatus rls_solid_clouds_colour(void)
{
    static constexpr RlStRange kDetail = RlStBetween(1, 10), kDetailSuggested = RlStBetween(1, 5),
                               kOldDetail = RlStBetween(1, 16), kOldSuggested = RlStBetween(5, 15);
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(24, "background colour", RlLtColour(0, 0, 1), &kAtLeast0, &kUnit),
        RlLtOwn(25, "clouds colour", RlLtColour(1, 1, 1), &kAtLeast0, &kUnit),
        RlLtOwn(26, "detail", IntValue(2), &kDetail, &kDetailSuggested, kRlLtVersion71),
        RlLtOwn(28, "scale", RlLtReal(1.0), &kAtLeast0, &kAtLeast0),
        RlLtOwn(27, "detail", IntValue(2), &kOldDetail, &kOldSuggested),
    };
    // Pairs the scale at 0 with the older one at 4, and the detail at 3 with the older one at 5,
    // so both lists keep their order.
    static const RlStHistory kHistories[] = {{0, 4}, {3, 5}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Params", kRlStTypeHPoint, kRlLtGpu},
                                            {"BackgroundColour", LtTypeColour, kRlLtGpu},
                                            {"CloudColour", LtTypeColour, kRlLtGpu}};
    RlStDeclaration d = Noise("solid clouds", arguments, kHistories, kUniforms, kNoiseLibrary);
    d.evaluate = CloudsEvaluate;
    d.prepare = CloudsPrepare;
    d.gpuText = kCloudsGpu;
    return RlStConstruct(d);
}

LtStatus rls_simple_wood_colour(void)
{
    static constexpr RlStRange kNoiseRange = RlStBetween(0, 1);
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(25, "light wood colour", RlLtColour(1.0, 0.965, 0.8), &kAtLeast0, &kUnit),
        RlLtOwn(26, "dark wood colour", RlLtColour(0.98, 0.85, 0.53), &kAtLeast0, &kUnit),
        RlLtOwn(27, "point on axis", Triple(LtTypePoint, 0, 0, 0), &kRlStOpen),
        RlLtOwn(28, "axis direction", Triple(LtTypeVector, 1, 0, 0), &kRlStOpen, &kUnit, kRlVersion60),
        RlLtOwn(29, "noise", RlLtReal(0.5), &kNoiseRange),
        RlLtOwn(30, "axis direction", Triple(LtTypeVector, 1, 0, 0), &kUnit),
        RlLtOwn(24, "scale", RlLtReal(1.0), &kAtLeast0),
    };
    // The scale at 0 goes with position 7, the axis direction at 4 with position 6.
    static const RlStHistory kHistories[] = {{0, 7}, {4, 6}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, kRlLtPrivate},   {"Unnamed", LtTypeVector, kRlLtPrivate},
        {"cg_axis_point", LtTypePoint, kRlLtGpu}, {"cg_actual_axis", LtTypePoint, kRlLtGpu},
        {"Param", LtTypePoint, kRlLtGpu},         {"cg_lightwood", LtTypeColour, kRlLtGpu},
        {"cg_darkwood", LtTypeColour, kRlLtGpu}};
    RlStDeclaration d = Noise("simple wood", arguments, kHistories, kUniforms, kNoiseLibrary);
    d.evaluate = WoodEvaluate;
    d.prepare = WoodPrepare;
    d.setFlags = WoodFlags;
    d.release = RlStNothing;
    d.gpuText = kWoodGpu;
    return RlStConstruct(d);
}

LtStatus rls_marble_colour(void)
{
    static constexpr RlStRange kDetail = RlStBetween(0, 16), kDetailSuggested = RlStBetween(2, 8),
                               kContrastSuggested = RlStBetween(0.25, 1), kGrainRange = RlStBetween(0, 3),
                               kGrainSuggested = RlStBetween(0, 0.7), kGrainScaleRange = RlStBetween(0, 5),
                               kGrainScaleSuggested = RlStBetween(0.2, 1);
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(25, "detail", IntValue(4), &kDetail, &kDetailSuggested),
        RlLtOwn(26, "ground colour", RlLtColour(1.0, 0.75, 0.85), &kAtLeast0, &kUnit),
        RlLtOwn(27, "vein colour", RlLtColour(0.775, 0.63, 0.875), &kAtLeast0, &kUnit),
        RlLtOwn(28, "vein contrast", RlLtReal(1.0), &kUnit, &kContrastSuggested),
        RlLtOwn(29, "grain", RlLtReal(1.0), &kGrainRange, &kGrainSuggested),
        RlLtOwn(30, "grain scale", RlLtReal(1.0), &kGrainScaleRange, &kGrainScaleSuggested),
        RlLtOwn(24, "scale", RlLtReal(1.0), &kAtLeast0),
    };
    static const RlStHistory kHistories[] = {{0, 7}};
    // In the order of the slot enumeration above; marble_SPLINE is the name the GPU text samples.
    static const RlStUniform kUniforms[] = {
        {"Param0", kRlStTypeHPoint, kRlLtGpu},      {"Param1", kRlStTypeHPoint, kRlLtGpu},
        {"marble_SPLINE", LtTypeGenericPtr, 0xB00}, {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},     {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeGenericPtr, kRlLtPrivate}};
    RlStDeclaration d = Noise("marble", arguments, kHistories, kUniforms, kNoise3Library);
    d.evaluate = MarbleEvaluate;
    d.prepare = MarblePrepare;
    d.setFlags = MarbleFlags;
    d.release = MarbleEnd;
    d.gpuText = kMarbleGpu;
    return RlStConstruct(d);
}

LtStatus rls_blue_marble_colour(void)
{
    // Starts at 1 where marble's starts at 0, in line with OctaveWeights, which has no empty row
    // for blue marble.
    static constexpr RlStRange kDetail = RlStBetween(1, 16), kDetailSuggested = RlStBetween(2, 8);
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(25, "detail", IntValue(3), &kDetail, &kDetailSuggested),
        RlLtOwn(24, "scale", RlLtReal(1.0), &kAtLeast0),
    };
    static const RlStHistory kHistories[] = {{0, 2}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Param0", kRlStTypeHPoint, kRlLtGpu},
                                            {"Param1", kRlStTypeHPoint, kRlLtGpu},
                                            {"marble_SPLINE", LtTypeGenericPtr, 0xB00}};
    RlStDeclaration d = Noise("blue marble", arguments, kHistories, kUniforms, kNoise3Library);
    d.evaluate = BlueEvaluate;
    d.prepare = BluePrepare;
    d.setFlags = BlueFlags;
    d.release = BlueEnd;
    d.gpuText = kBlueGpu;
    return RlStConstruct(d);
}

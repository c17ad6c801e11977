// "wrapped textured brick": a running-bond wall on the wrapped texture
// coordinates, the joints blurred by the fuzz, the whole displaced by a
// noise roughness, each brick coloured between two colours by a shared
// table of random values plus noise. The filtered form integrates the
// mortar over the footprint and blends two bricks across the nearest
// edge.
#include "lishlite.h"

#include "limemman.h"
#include "lt_kit.h"
#include "si_noise.h"
#include "si_tex.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

namespace
{

enum : LtNat32
{
    // Positions in the arguments[] array of the constructor below. The last two are results:
    // Prepare writes the size of one repeat of the pattern into them.
    kScale,
    kWidth,
    kHeight,
    kMortar,
    kColour1,
    kColour2,
    kMortarColour,
    kRoughScale,
    kRoughAmplitude,
    kOffset,
    kFuzz,
    kMaxS,
    kMaxT,
};

enum : LtNat32
{
    // Slots 0 to 22 hold the numbers Prepare derives, so the two pointers follow at 23 and 24, and
    // the GPU values take 25 to 31. The kUniforms list has to keep this order.
    kRecordSlot = 23,
    kLookUpSlot = 24,
};

// BrickColour and the GPU code use 127 as a literal modulus, so a change here must reach them too.
constexpr int kRandomCount = 127;

// The pattern: copies of slots 0 to 22, brick colours 1 and 2, the mortar
// colour and the course offset.
struct Record
{
    // Prepare fills the record and the evaluators read it through a const reference. Indices 0 to
    // 3 are cell sizes and their inverses, 4 to 11 joint edges, 14 and 15 the roughness, 16 to 18
    // the blend between point and filtered colour, and 19 to 22 joint sizes and least footprints.
    double slot[23];
    double colour1[3], colour2[3], mortar[3];
    double offset;
};

// The random values every instance shares while any holds them: drawn
// from a generator of their own seeded with 23, so the kit's shared
// generator runs on for its users. Each instance that holds a share is
// recorded, so one whose table failed never releases another's.
struct Shared
{
    // The lock guards the table pointer and the holders. The float copy is part of the static
    // object, so its address remains valid when the table is freed. It has 128 entries, filling 32
    // texels of four; the last one is never written and stays 0.
    std::mutex lock;
    double *table = nullptr;
    std::set<const void *> holders;
    float floats[kRandomCount + 1] = {};
};

Shared &Random()
{
    static Shared shared;
    return shared;
}

double Frac(double x)
{
    return RlLtWrap(x, 1.0);
}

// The whole part towards zero, one less for a negative value.
double Whole(double x)
{
    // -0.3 gives -1, as floor would, but -2.0 gives -3. The GPU code's ceil(x) - 1 does the same,
    // so both number the bricks alike.
    const double w = std::trunc(x);
    return x < 0 ? w - 1 : w;
}

Record *RecordOf(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kRecordSlot, &v);
    return static_cast<Record *>(v.value.ptr);
}

// The table while this instance holds a share, else none.
const double *TableFor(const void *data)
{
    // The pointer is used after the lock is released. That holds because the table is freed only
    // when its last holder leaves, so End must not run for an instance that is still evaluating.
    Shared &shared = Random();
    std::lock_guard<std::mutex> hold(shared.lock);
    return shared.holders.count(data) ? shared.table : nullptr;
}

LtData Word(LtNat32 type, LtNat32 value)
{
    return RlDataNat32(value, type);
}

LtStatus Flags(void *data)
{
    // Runs before Prepare can fill the record. On failure a null pointer is stored, and Prepare
    // and the evaluators test for it.
    auto *record = static_cast<Record *>(LiAllocate(sizeof(Record)));
    if (record)
        std::memset(record, 0, sizeof *record);
    const LtData r = RlDataPointer(record);
    RlShaderDataSetItem(data, kRlStUniform, kRecordSlot, &r);
    Shared &shared = Random();
    float *floats = nullptr;
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        // The first holder draws the table and later ones share it. If the allocation fails the
        // set stays empty, so the next instance tries again. The fixed seed makes a table rebuilt
        // after the last release hold the same values.
        if (shared.holders.empty()) {
            shared.table = static_cast<double *>(LiAllocate(kRandomCount * sizeof(double)));
            if (shared.table) {
                RlLtRandom random(23);
                for (int i = 0; i < kRandomCount; ++i) {
                    shared.table[i] = random.Next();
                    shared.floats[i] = static_cast<float>(shared.table[i]);
                }
            }
        }
        // Only an instance that really has a table becomes a holder; for the others TableFor
        // returns null and evaluation leaves Co alone.
        if (shared.table)
            shared.holders.insert(data);
        floats = shared.floats;
    }
    RlStSetFlagSet(data, 7, kRlLtGpuCoST);
    RlTextureInfo *info = LiTextureInfoCreate();
    if (info) {
        const LtData table = RlDataPointer(floats);
        LiTextureInfoSet(info, 0, &table);
        // The 32 matches the shader's packing: 32 texels of four floats make the 128 entries of
        // the float array.
        const std::pair<LtNat32, LtData> keys[] = {
            {1, Word(LtTypeNat32, 32)},   {2, Word(LtTypeNat32, 1)}, {4, Word(LtTypeEnum, 1)},
            {6, Word(LtTypeEnum, 4)},     {5, Word(LtTypeEnum, 1)},  {7, Word(LtTypeEnum, 0)},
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

LtStatus End(void *data)
{
    if (Record *record = RecordOf(data))
        LiDeallocate(record);
    Shared &shared = Random();
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        // erase returns 0 for an instance that never held a share, so it cannot free the table.
        // With two holders, the first call only shrinks the set and the second frees the table.
        if (shared.holders.erase(data) && shared.holders.empty()) {
            LiDeallocate(shared.table);
            shared.table = nullptr;
        }
    }
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kLookUpSlot, &v);
    if (auto *info = static_cast<RlTextureInfo *>(v.value.ptr))
        LiTextureInfoDestroy(info, 0);
    // Both slots are cleared once their contents are released, so a repeated call finds null
    // pointers.
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, kRecordSlot, &none);
    RlShaderDataSetItem(data, kRlStUniform, kLookUpSlot, &none);
    return 0;
}

double AtLeast4(double v)
{
    // Cell sizes are divided by, so a zero brick and mortar size must not reach those divisions.
    return v < 0.0001 ? 0.0001 : v;
}

LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 4, 1);
    const double k = RlStReal(data, kScale), W = RlStReal(data, kWidth), H = RlStReal(data, kHeight),
                 M = RlStReal(data, kMortar);
    // Ps and Pt are one cell across and up, brick plus mortar. At scale 1, width 1, height 0.5 and
    // mortar 0.1 they are 1.1 and 0.6.
    const double Ps = AtLeast4(std::fabs((W + M) * k)), Pt = AtLeast4(std::fabs((H + M) * k));
    const double fuzzIn = RlStReal(data, kFuzz);
    // The fuzz argument has no range of its own, so it is limited to 0 to 1 here and written back.
    // A NaN fails the comparison and becomes 0.
    const double phi = fuzzIn >= 0 ? std::min(fuzzIn, 1.0) : 0;
    RlStSetReal(data, kRlStArgument, kFuzz, phi);
    const double m = std::fabs(M * k), w = std::fabs(W * k), h = std::fabs(H * k);
    // A cell begins in the middle of a joint, so the brick edge lies at m / 2, and the fuzz
    // spreads it evenly to both sides. Mortar 0.1 and fuzz 0.5 give 0.025 and 0.075; fuzz 0 makes
    // both 0.05, a hard edge.
    const double a = m * (1 - phi) / 2, b = m * (1 + phi) / 2;
    const double r = RlStReal(data, kRoughScale);
    const double joint = std::max(m / Ps, m / Pt);
    double s[23];
    s[0] = 1 / Ps, s[1] = 1 / Pt, s[2] = Ps, s[3] = Pt;
    s[4] = a / Ps, s[5] = b / Ps, s[6] = (a + w) / Ps, s[7] = (b + w) / Ps;
    s[8] = (a + h) / Pt, s[9] = (b + h) / Pt, s[10] = a / Pt, s[11] = b / Pt;
    s[12] = 2 * Pt, s[13] = 0.5 / Pt;
    // The substitute 100000 equals 10 / 0.0001, so the noise frequency meets the limit without a
    // jump for positive scales.
    s[14] = std::fabs(r) >= 0.0001 ? 10 / r : 100000;
    s[15] = 0.05 * RlStReal(data, kRoughAmplitude);
    // Footprints up to the first value are point-sampled, those from the second on are filtered,
    // and those between are blended. With the sizes above and fuzz 0.5 the limits are about 0.0417
    // and 0.0667, and s[18] is 40. The zero test avoids dividing by an empty band when fuzz or
    // mortar is 0.
    s[16] = 0.5 * phi * joint, s[17] = 0.8 * phi * joint;
    s[18] = s[17] - s[16] > 0 ? 1 / (s[17] - s[16]) : 0;
    s[19] = m / Ps, s[20] = m / Pt;
    s[21] = 0.375 * phi * m / Ps, s[22] = 0.375 * phi * m / Pt;
    for (LtNat32 i = 0; i < 23; ++i)
        RlLtSetSlot(data, i, s[i]);
    Record *record = RecordOf(data);
    // Without a record the repeat size and the GPU slots below are not updated, and both
    // evaluators return without colouring.
    if (!record)
        return 0;
    std::memcpy(record->slot, s, sizeof s);
    RlStColour(data, kColour1, record->colour1);
    RlStColour(data, kColour2, record->colour2);
    RlStColour(data, kMortarColour, record->mortar);
    record->offset = RlStReal(data, kOffset);
    RlStSetReal(data, kRlStArgument, kMaxS, W + M);
    // Alternate courses are offset, so the pattern repeats only after two of them; the examples
    // above give 1.1 by 1.2.
    RlStSetReal(data, kRlStArgument, kMaxT, 2 * (H + M));
    RlLtSetPointSlot(data, 25, s[0], s[13], s[15], s[14]);
    RlLtSetPointSlot(data, 26, s[4], s[5], s[6], s[7]);
    // In t the low edge is in slots 10 and 11 and the high edge in 8 and 9, the reverse of s, so
    // the order is swapped to give the shader low before high.
    RlLtSetPointSlot(data, 27, s[10], s[11], s[8], s[9]);
    RlLtSetSlot(data, 28, record->offset);
    RlLtSetColourSlot(data, 29, record->mortar);
    RlLtSetColourSlot(data, 30, record->colour1);
    RlLtSetColourSlot(data, 31, record->colour2);
    return 0;
}

// One brick's colour at (su, tu) in cells and pairs of courses; su and tu
// become the position inside the brick's cell (tu in course units).
void BrickColour(double &su, double &tu, const double *table, const Record &r, double *c)
{
    // tu counts pairs of courses, so a fraction below 0.5 is the lower course. For su = 2.3 and tu
    // = 1.2 the place in the cell is (0.3, 0.4) and k = 460 + 2 = 462, which the modulus turns
    // into index 81.
    double tl = Frac(tu), sl;
    double k;
    if (tl < 0.5) {
        sl = Frac(su);
        tl = 2 * tl;
        k = 460 * Whole(tu) + Whole(su);
    } else {
        // su itself is moved, not only its fraction, because the brick number and the noise below
        // both use the shifted value. With offset 0.5, su = 2.3 and tu = 1.7 give su = 1.8, k =
        // 460 + 230 + 1 = 691 and index 56.
        su -= r.offset;
        sl = Frac(su);
        tl = 2 * (tl - 0.5);
        k = 460 * Whole(tu) + 230 + Whole(su);
    }
    k = std::fmod(k, 127.0);
    // fmod keeps the sign of its first operand, so a brick left of or below the origin can give a
    // negative remainder: -3 becomes 124.
    if (k < 0)
        k += 127;
    // A coordinate beyond the doubles' whole numbers gives no index.
    const int index = k >= 0 && k < 127 ? static_cast<int>(k) : 0;
    // The table value sets the brick's basic shade and the noise varies it across the face: 0.6
    // with noise 0.9 gives 0.6 + 0.75 * 0.4 = 0.9. The clamp keeps the mix between the two
    // colours; 1 means colour 1 and 0 colour 2.
    const double v = std::clamp(table[index] + 0.75 * (LiNoise2(5 * su, 5 * tu) - 0.5), 0.0, 1.0);
    for (int i = 0; i < 3; ++i)
        c[i] = r.colour2[i] + v * (r.colour1[i] - r.colour2[i]);
    // Written last, since the noise above needs the whole coordinates. EvaluatePoint uses the
    // returned place to find the joints.
    su = sl;
    tu = tl;
}

void EvaluatePoint(double s, double t, const Record &r, const double *table, double *out)
{
    double su = s * r.slot[0], tu = t * r.slot[13];
    // One noise value shifts both coordinates, and it is applied before the brick is chosen, so
    // the colour and the joints move together.
    const double n = (LiNoise2(r.slot[14] * su, r.slot[14] * tu) - 0.5) * r.slot[15];
    su += n;
    tu += n;
    double c[3];
    BrickColour(su, tu, table, r, c);
    const double *q = r.slot;
    // Four soft steps multiplied: 0 in the joint, 1 inside the brick. Halfway along each blurred
    // edge, at half the mortar's width, one step gives 0.5.
    const double beta = LiSmoothStep(q[4], q[5], su) * (1 - LiSmoothStep(q[6], q[7], su)) *
                        LiSmoothStep(q[10], q[11], tu) * (1 - LiSmoothStep(q[8], q[9], tu));
    // The negated test also sends a NaN to plain mortar.
    if (!(beta > 0)) {
        std::memcpy(out, r.mortar, sizeof r.mortar);
    } else if (beta < 1) {
        for (int i = 0; i < 3; ++i)
            out[i] = r.mortar[i] + beta * (c[i] - r.mortar[i]);
    } else {
        std::memcpy(out, c, sizeof c);
    }
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const Record *r = RecordOf(data);
    const double *table = TableFor(data);
    if (r && table)
        EvaluatePoint(g->s, g->t, *r, table, g->Co);
    return 0;
}

// The share of [x0, x1] (cell units) where the floored remainder lies
// below k; a footprint beyond the integration's range is point-sampled.
double Integrate(double x0, double x1, double k)
{
    // The result is a length in the units of x, from 0 to x1 - x0, not a fraction; the caller
    // divides by the area. Over [0, 2] with k = 0.1 the integral is 0.2.
    RlLtFootprint f{x0, x1};
    if (!f.Usable())
        return Frac(x0) < k ? x1 - x0 : 0;
    return LiRectWaveIntegration(x0, x1, k);
}

void Filtered(const double *range, const Record &r, const double *table, double *out)
{
    const double *q = r.slot;
    // T counts single courses here, whereas tu in EvaluatePoint and BrickColour counts pairs. This
    // explains the halves and doubles below.
    double S0 = range[0] * q[0], S1 = range[1] * q[0], T0 = range[2] * q[1], T1 = range[3] * q[1];
    double dS = S1 - S0, dT = T1 - T0, Sc = (S0 + S1) / 2, Tc = (T0 + T1) / 2;
    const double n = (LiNoise2(q[14] * Sc, q[14] * Tc * 0.5) - 0.5) * q[15];
    S0 += n, S1 += n, Sc += n;
    // The noise is in pairs of courses, so in T it counts twice.
    T0 += 2 * n, T1 += 2 * n, Tc += 2 * n;
    // Wide footprints are enlarged about their centre. The formula gives 0.15 at 0.15, so there is
    // no jump, then grows four times as fast: 0.25 becomes 0.55.
    if (dS > 0.15) {
        dS = 4 * dS - 0.45;
        S0 = Sc - dS / 2, S1 = Sc + dS / 2;
    }
    if (dT > 0.15) {
        dT = 4 * dT - 0.45;
        T0 = Tc - dT / 2, T1 = Tc + dT / 2;
    }
    const double D = dS > dT ? dS : dT;
    // EvaluatePoint scales and displaces for itself, so it gets the centre of the original range,
    // not Sc and Tc.
    const double sm = (range[0] + range[1]) / 2, tm = (range[2] + range[3]) / 2;
    double point[3] = {0, 0, 0};
    if (D < q[17])
        EvaluatePoint(sm, tm, r, table, point);
    if (!(D > q[16])) {
        std::memcpy(out, point, sizeof point);
        return;
    }
    // A least footprint, proportional to the blurred joint, keeps the filtered edge from being
    // sharper than the fuzz and, with fuzz and mortar above 0, keeps the divisions by dS defined.
    // D was taken before this widening, so the choice of method is unaffected.
    if (dS < q[21]) {
        dS = q[21];
        S0 = Sc - dS / 2, S1 = Sc + dS / 2;
    }
    if (dT < q[22]) {
        dT = q[22];
        T0 = Tc - dT / 2, T1 = Tc + dT / 2;
    }
    const double hS = dS / 2, hT = dT / 2;
    // Finds the course holding the centre, then its place f along that course; the upper course is
    // moved by the offset, as in BrickColour.
    double c2q = RlLtWrap(Tc, 2.0), f;
    if (c2q < 1) {
        f = Frac(Sc);
    } else {
        if (c2q > 1)
            c2q -= 1;
        f = Frac(Sc - r.offset);
    }
    // The nearest brick edge and the share of the footprint on the
    // centre's side of it.
    double H = 1, shift = 0;
    bool sideS = false;
    if (c2q < hT)
        shift = -hT, H = (c2q + hT) / dT;
    if (c2q > 1 - hT && (1 - c2q + hT) / dT < H)
        shift = hT, H = (1 - c2q + hT) / dT;
    if (f < hS && (f + hS) / dS < H)
        sideS = true, shift = -hS, H = (f + hS) / dS;
    if (f > 1 - hS && (1 - f + hS) / dS < H)
        sideS = true, shift = hS, H = (1 - f + hS) / dS;
    // The mortar's share of the footprint: bed joints, then the head
    // joints of the lower and upper course rows.
    const double ms = q[19], mt = q[20];
    double wS = S1 - S0, wT = T1 - T0;
    // Joints are centred on whole numbers; adding half a joint makes each fill the start of its
    // cell, the form Integrate expects.
    const double S0m = S0 + ms / 2, S1m = S1 + ms / 2, T0m = T0 + mt / 2, T1m = T1 + mt / 2;
    double bed, low;
    if (wT > 1e-6) {
        bed = Integrate(T0m, T1m, mt);
        // Halving turns courses into pairs, and subtracting mt starts the period at the lower
        // brick row, which fills (1 - mt) / 2 of it. The factor 2 restores course units.
        low = 2 * Integrate((T0m - mt) / 2, (T1m - mt) / 2, (1 - mt) / 2);
    } else {
        // A footprint with almost no height is classified as a point: exactly one of bed, low and
        // up becomes 1, and wT = 1 keeps the formulas below valid.
        wT = 1;
        if (Frac(T0m) < mt)
            bed = 1, low = 0;
        else
            bed = 0, low = RlLtWrap(T0m, 2.0) < 1 ? 1 : 0;
    }
    // What is neither bed joint nor lower row belongs to the upper row; the clamp absorbs
    // rounding.
    const double up = std::clamp(wT - bed - low, 0.0, wT);
    const bool wide = wS > 1e-6;
    const double jLow = !(low > 0) ? 0 : wide ? Integrate(S0m, S1m, ms) : Frac(S0m) < ms ? 1 : 0;
    const double jUp = !(up > 0)                   ? 0
                       : wide                      ? Integrate(S0m - r.offset, S1m - r.offset, ms)
                       : Frac(S0m - r.offset) < ms ? 1
                                                   : 0;
    const double wSp = wide ? wS : 1;
    // Bed joints are mortar across the full width, head joints only within their own rows. One
    // cell wide and two courses high, with the sizes above, gives (0.0758 + 0.0758 + 0.3333) / 2,
    // about 0.242.
    const double Q = (jUp * up + jLow * low + bed * wSp) / (wT * wSp);
    double filtered[3];
    if (Q >= 1) {
        std::memcpy(filtered, r.mortar, sizeof filtered);
    } else {
        double su = Sc, tu = Tc / 2, c[3];
        BrickColour(su, tu, table, r, c);
        // The second brick is sampled at the edge of the footprint that crosses into it, and H
        // weights the centre's brick: 0.75 keeps three quarters of c.
        if (H < 1) {
            double su2 = sideS ? Sc + shift : Sc, tu2 = (sideS ? Tc : Tc + shift) / 2, c2[3];
            BrickColour(su2, tu2, table, r, c2);
            for (int i = 0; i < 3; ++i)
                c[i] = c2[i] + H * (c[i] - c2[i]);
        }
        for (int i = 0; i < 3; ++i)
            filtered[i] = c[i] + Q * (r.mortar[i] - c[i]);
    }
    if (D >= q[17]) {
        std::memcpy(out, filtered, sizeof filtered);
        return;
    }
    // Between the limits the filtered share rises from 0 to 1. With limits 0.0417 and 0.0667, D =
    // 0.05 gives about a third.
    for (int i = 0; i < 3; ++i)
        out[i] = point[i] + (D - q[16]) * q[18] * (filtered[i] - point[i]);
}

LtStatus EvaluateFiltered(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const Record *r = RecordOf(data);
    const double *table = TableFor(data);
    if (!r || !table)
        return 0;
    double range[4];
    // When no range is available the point sample at s and t is used instead.
    if (LiShadingSTRange(range) != 0) {
        EvaluatePoint(g->s, g->t, *r, table, g->Co);
        return 0;
    }
    Filtered(range, *r, table, g->Co);
    return 0;
}

// The table is packed four values to a texel: k = 81 reads texel 20, component y, which is entry
// 20 * 4 + 1.
constexpr const char *kTexturedGpuFunction =
    R"(float cg_perturbed_index(float k, float2 st, float freq, float amp, samplerRECT lut)
{
    float4 texel = texRECT(lut, float2(floor(k * 0.25), 1.0));
    float c = fmod(k, 4.0);
    float v = c < 0.5 ? texel.x : (c < 1.5 ? texel.y : (c < 2.5 ? texel.z : texel.w));
    return v + rld_snoise2(st * freq) * amp;
}
)";

// Follows EvaluatePoint and BrickColour step by step, including the numbering by 460 and 230. The
// conditional expressions stand in for Frac and Whole on negative coordinates.
constexpr const char *kTexturedGpu = R"(    float su = TexCoords.x * data_set1.x;
    float tu = TexCoords.y * data_set1.y;
    float rough = data_set1.z * rld_snoise2(su * data_set1.w, tu * data_set1.w);
    su += rough;
    tu += rough;
    float tl = tu >= 0.0 ? fmod(tu, 1.0) : 1.0 + fmod(tu, 1.0);
    float ft = tu >= 0.0 ? floor(tu) : ceil(tu) - 1.0;
    float sl, k;
    if (tl < 0.5) {
        sl = su >= 0.0 ? fmod(su, 1.0) : 1.0 + fmod(su, 1.0);
        tl = 2.0 * tl;
        k = 460.0 * ft + (su >= 0.0 ? floor(su) : ceil(su) - 1.0);
    } else {
        su -= data_offset;
        sl = su >= 0.0 ? fmod(su, 1.0) : 1.0 + fmod(su, 1.0);
        tl = 2.0 * (tl - 0.5);
        k = 460.0 * ft + 230.0 + (su >= 0.0 ? floor(su) : ceil(su) - 1.0);
    }
    k = fmod(k, 127.0);
    k = k < 0.0 ? k + 127.0 : k;
    float v = saturate(cg_perturbed_index(k, float2(su, tu), 5.0, 0.75, indices_LUT));
    Co = lerp(data_brick_colour_2, data_brick_colour_1, v);
    float beta = smoothstep(data_lr.x, data_lr.y, sl) * (1.0 - smoothstep(data_lr.z, data_lr.w, sl)) *
                 smoothstep(data_bt.x, data_bt.y, tl) * (1.0 - smoothstep(data_bt.z, data_bt.w, tl));
    if (beta <= 0.0) Co = data_mortar_colour;
    else if (beta < 1.0) Co = lerp(data_mortar_colour, Co, beta);
)";

} // namespace

double RlTexturedBrickRandomValue(int index)
{
    // The lock is held during the read, so End cannot free the table meanwhile. The result is -1
    // for an index outside 0 to 126 or while no instance holds the table.
    Shared &shared = Random();
    std::lock_guard<std::mutex> hold(shared.lock);
    return shared.table && index >= 0 && index < kRandomCount ? shared.table[index] : -1;
}

LtStatus rls_wrapped_textured_brick_colo(void)
{
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1),
                               kHalf = RlStBetween(0, 0.5), kWidthSuggested = RlStBetween(0.7, 1.0),
                               kHeightSuggested = RlStBetween(0.3, 0.5),
                               kMortarSuggested = RlStBetween(0.1, 0.3),
                               kRoughSuggested = RlStBetween(0.2, 0.5),
                               kAmplitudeSuggested = RlStBetween(0.5, 0.8);
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(24, "brick width", RlLtReal(1.0), &kUnit, &kWidthSuggested, kRlLtVersion72, kRlLtLength),
        RlLtOwn(25, "brick height", RlLtReal(0.5), &kUnit, &kHeightSuggested, kRlLtVersion72, kRlLtLength),
        RlLtOwn(26, "mortar size", RlLtReal(0.1), &kHalf, &kMortarSuggested, kRlLtVersion72, kRlLtLength),
        RlLtOwn(27, "brick colour 1", RlLtColour(0.5, 0.1, 0.0), &kAtLeast0, &kUnit),
        RlLtOwn(28, "brick colour 2", RlLtColour(0.7, 0.2, 0.0), &kAtLeast0, &kUnit),
        RlLtOwn(29, "mortar colour", RlLtColour(0.3, 0.3, 0.3), &kAtLeast0, &kUnit),
        RlLtOwn(30, "rough scale", RlLtReal(1.0), &kUnit, &kRoughSuggested),
        RlLtOwn(31, "rough amplitude", RlLtReal(1.0), &kUnit, &kAmplitudeSuggested),
        RlLtOwn(32, "offset", RlLtReal(0.5), &kHalf),
        RlLtOwn(33, "fuzz", RlLtReal(0.5), nullptr),
        RlLtOwn(3, "texture map max s", RlLtReal(0.0), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
        RlLtOwn(4, "texture map max t", RlLtReal(0.0), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
        RlLtOwn(34, "brick width", RlLtReal(1.0), &kUnit, &kWidthSuggested),
        RlLtOwn(35, "brick height", RlLtReal(0.5), &kUnit, &kHeightSuggested),
        RlLtOwn(36, "mortar size", RlLtReal(0.1), &kHalf, &kMortarSuggested),
        RlLtOwn(37, "scale", RlLtReal(1.0), &kAtLeast0),
    };
    // Pairs the entries of the same name, 1 to 3 with 13 to 15, and position 0 with "scale" at 16.
    // New arguments inserted earlier would shift these numbers and the enum at the top.
    static const RlStHistory kHistories[] = {{0, 16}, {1, 13}, {2, 14}, {3, 15}};
    // The 32 entries are the slots 0 to 31: 23 private numbers, the record pointer, the look-up
    // table, then the seven values read by the GPU code under these names.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, kRlLtPrivate},          {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},          {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},          {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},          {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},          {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},          {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},          {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},          {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},          {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},          {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},          {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},          {"Unnamed", LtTypeGenericPtr, kRlLtPrivate},
        {"indices_LUT", LtTypeGenericPtr, 0xB00},        {"data_set1", kRlStTypeHPoint, kRlLtGpu},
        {"data_lr", kRlStTypeHPoint, kRlLtGpu},          {"data_bt", kRlStTypeHPoint, kRlLtGpu},
        {"data_offset", LtTypeFloat, kRlLtGpu},          {"data_mortar_colour", LtTypeColour, kRlLtGpu},
        {"data_brick_colour_1", LtTypeColour, kRlLtGpu}, {"data_brick_colour_2", LtTypeColour, kRlLtGpu},
    };
    static const char *const kGlobals[] = {"Co", "s", "t"};
    // Both GPU strings call rld_snoise2 without defining it, so this entry has to stay with them.
    static const char *const kLibraries[] = {"RLD simple noise2"};
    // Flags acquires the record, the table share and the texture record, and End gives them back,
    // so the two must be changed as a pair.
    return RlStConstruct({
        .shaderClass = kRlLtColourClass,
        .name = "wrapped textured brick",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {1, 0, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .evaluateFull = EvaluateFiltered,
        .prepare = Prepare,
        .setFlags = Flags,
        .release = End,
        .gpuText = kTexturedGpu,
        .gpuFunctions = kTexturedGpuFunction,
        .gpuLibraries = kLibraries,
    });
}

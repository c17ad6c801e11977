// The noise calls through the shading context's six slots, the family and
// impulse controls, and the tables the three families read.
#include "si_noise.h"

#include "limemman.h"
#include "lishader.h"

#include <cmath>
#include <numbers>

const RlNoiseTables *g_rlNoiseTables = nullptr;

namespace
{

// The owning, writable pointer to the block that g_rlNoiseTables shows to readers as const.
RlNoiseTables *g_tables = nullptr;

// The next value of the kit generator, in 0..1.
double Draw()
{
    return static_cast<double>(LiRandomFloat());
}

// Fills a permutation with 0..n-1, then swaps entry j with the entry
// trunc(r x scale + offset), r drawn anew for every j.
template <typename Entry>
void Shuffle(Entry *permutation, int n, double scale, double offset)
{
    for (int i = 0; i < n; ++i)
        permutation[i] = static_cast<Entry>(i);
    // Scale and offset must keep the index below n for a draw of exactly 1. With 255 and 0.5, a
    // draw of 0 gives 0, 0.5 gives 128 and 1 gives 255.5, cut to 255. Swapping keeps each value
    // present once.
    for (int j = 0; j < n; ++j) {
        int k = static_cast<int>(Draw() * scale + offset);
        Entry swap = permutation[j];
        permutation[j] = permutation[k];
        permutation[k] = swap;
    }
}

void BuildTables(RlNoiseTables *t)
{
    // Reseeding fixes the sequence, so the number and order of draws below are part of the result:
    // one draw added or moved changes every later table entry up to the next seed.
    LiRandomInitialise(1);
    for (int i = 0; i < 512; ++i) {
        double a = Draw();
        double b = Draw();
        double c = Draw();
        double d = Draw();
        // Only the first three values are scaled to unit length; the fourth keeps its drawn value.
        // Three zero draws skip the division and stay a zero vector.
        double length = std::sqrt(a * a + b * b + c * c);
        if (length > 0) {
            a /= length;
            b /= length;
            c /= length;
        }
        double *g = &t->classicGradients[4 * i];
        g[0] = a;
        g[1] = b;
        g[2] = c;
        g[3] = d;
    }
    Shuffle(t->classicPermutation, 512, 511, 0);

    LiRandomInitialise(0);
    for (auto &g : t->perlinGradients) {
        // Picks a point on the unit sphere from a height and an angle. A z0 of 0.25 gives z = 0.5
        // and a circle radius s of about 0.866, so the squares of the three components add up to
        // 1.
        double z0 = Draw();
        double r = Draw();
        double z = 1 - 2 * z0;
        double angle = 2 * std::numbers::pi * r;
        double s = std::sqrt(1 - z * z);
        g[0] = std::cos(angle) * s;
        g[1] = std::sin(angle) * s;
        g[2] = z;
    }
    Shuffle(t->perlinPermutation, 256, 255, 0.5);

    // The sparse-convolution tables continue the same sequence.
    for (auto &impulse : t->impulses)
        for (double &v : impulse)
            v = Draw();
    Shuffle(t->sparsePermutation, 256, 255, 0.5);
    // Entry i stands for squared distance i / 100. Entry 0 is 1, and entry 25 is at distance 0.5,
    // where the cosine is 0, giving 0.5.
    for (int i = 0; i < 100; ++i)
        t->kernel[i] = (std::cos(std::numbers::pi * std::sqrt(i * 0.01)) + 1) / 2;
    // Set outright so that the kernel ends at exactly 0, with no rounding residue from the cosine.
    t->kernel[100] = 0;

    // a0 = 2^(n-1) / (2^n - 1), so the amplitudes of n octaves add up to 1.
    t->octaveWeights[0] = 1;
    // For three octaves the first amplitude is 4/7, and halving gives 2/7 and 1/7, which sum to 1.
    // The loop starts at 1 because the formula would divide by zero at n = 0.
    for (int n = 1; n <= 10; ++n)
        t->octaveWeights[n] = std::ldexp(1.0, n - 1) / (std::ldexp(1.0, n) - 1);
}

struct Family
{
    LtFunc functions[kRlNoiseSlotCount];
};

// Rows follow the family constants 0, 1 and 2, and columns follow the slot order, since both are
// used directly as indices.
const Family kFamilies[] = {
    {{reinterpret_cast<LtFunc>(LiNoise1Classic), reinterpret_cast<LtFunc>(LiNoise2Classic),
      reinterpret_cast<LtFunc>(LiNoise3Classic), reinterpret_cast<LtFunc>(LiTurbulence1Classic),
      reinterpret_cast<LtFunc>(LiTurbulence2Classic), reinterpret_cast<LtFunc>(LiTurbulence3Classic)}},
    {{reinterpret_cast<LtFunc>(LiNoise1Perlin), reinterpret_cast<LtFunc>(LiNoise2Perlin),
      reinterpret_cast<LtFunc>(LiNoise3Perlin), reinterpret_cast<LtFunc>(LiTurbulence1Perlin),
      reinterpret_cast<LtFunc>(LiTurbulence2Perlin), reinterpret_cast<LtFunc>(LiTurbulence3Perlin)}},
    {{reinterpret_cast<LtFunc>(LiNoise1SparseConv), reinterpret_cast<LtFunc>(LiNoise2SparseConv),
      reinterpret_cast<LtFunc>(LiNoise3SparseConv), reinterpret_cast<LtFunc>(LiTurbulence1SparseConv),
      reinterpret_cast<LtFunc>(LiTurbulence2SparseConv), reinterpret_cast<LtFunc>(LiTurbulence3SparseConv)}},
};

// The cast is unchecked, so F must be the function type that belongs to the slot index. Null comes
// back without a context or for an empty slot, and the calls below turn that into 0.
template <typename F>
F Slot(int index)
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? reinterpret_cast<F>(c->noise[index]) : nullptr;
}

} // namespace

LtStatus RlNoiseInitialise(void)
{
    // The tables are built on the first call only; a later call reuses them and just hands their
    // addresses to the current context.
    if (!g_tables) {
        g_tables = static_cast<RlNoiseTables *>(LiAllocate(sizeof(RlNoiseTables)));
        if (!g_tables)
            return 0x20000006;
        BuildTables(g_tables);
        // Published only once filled, because readers take a non-null pointer to mean finished
        // tables.
        g_rlNoiseTables = g_tables;
    }
    // Having no context is not a failure: the tables stay built, and a later call can fill in a
    // context.
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return 0;
    // The context keeps where each table starts, for whoever reads them
    // through it; every thread copy shares them.
    c->noiseTables[0] = g_tables->classicGradients;
    c->noiseTables[1] = g_tables->classicPermutation;
    c->noiseTables[2] = g_tables->perlinGradients;
    c->noiseTables[3] = g_tables->perlinPermutation;
    c->noiseTables[4] = g_tables->impulses;
    c->noiseTables[5] = g_tables->sparsePermutation;
    c->noiseTables[6] = g_tables->kernel;
    c->noiseTables[7] = g_tables->octaveWeights;
    // A fresh record gets the default family and impulse count; a record
    // kept by a second initialise keeps its settings.
    bool fresh = true;
    // One filled slot is enough to count as not fresh, so a function already installed there
    // survives along with the family and impulse settings.
    for (LtFunc f : c->noise)
        fresh = fresh && !f;
    if (fresh) {
        c->noiseFamily = kRlNoisePerlin;
        c->sparseConvolutionImpulses = 1;
        for (LtNat32 i = 0; i < kRlNoiseSlotCount; ++i)
            c->noise[i] = kFamilies[kRlNoisePerlin].functions[i];
    }
    return 0;
}

// The readers' pointer is cleared before the block is freed. The context's slots and settings are
// left alone, so a later initialise finds it not fresh and keeps them.
LtStatus RlNoiseTerminate(void)
{
    g_rlNoiseTables = nullptr;
    LiDeallocate(g_tables);
    g_tables = nullptr;
    if (RlShadingContext *c = RlShadingContextGet())
        for (void *&table : c->noiseTables)
            table = nullptr;
    return 0;
}

LtStatus RlNoiseTypeSet(LtNat32 code, const LtData *value)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !value || code != kRlNoiseFirstSlot)
        return 0x20000012;
    LtNat32 family = value->value.n32;
    // The comparison is unsigned, so -1 reads as 4294967295 and is refused before it can index the
    // family table.
    if (family > static_cast<LtNat32>(kRlNoiseSparseConvolution))
        return 0x20000012;
    c->noiseFamily = static_cast<LtInt32>(family);
    LtStatus status = 0;
    // A failing slot does not stop the loop; the remaining slots are still set and the statuses
    // are combined.
    for (LtNat32 i = 0; i < kRlNoiseSlotCount; ++i)
        status |= LiCallBackSet(kRlNoiseFirstSlot + i, kFamilies[family].functions[i]);
    return status;
}

// Answers the recorded family without looking at which functions the slots hold.
LtStatus RlNoiseTypeGet(LtNat32 code, LtData *value)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !value || code != kRlNoiseFirstSlot)
        return 0x20000012;
    *value = RlDataNat32(static_cast<LtNat32>(c->noiseFamily), LtTypeEnum);
    return 0;
}

LtStatus RlSparseConvSetImpulses(LtNat32 code, const LtData *value)
{
    RlShadingContext *c = RlShadingContextGet();
    // Zero impulses is an accepted setting; only values above the maximum are refused.
    if (!c || !value || code != 0x5000A || value->value.n32 > kRlSparseConvolutionMaxImpulses)
        return 0x20000012;
    c->sparseConvolutionImpulses = static_cast<LtInt32>(value->value.n32);
    return 0;
}

LtStatus RlSparseConvGetImpulses(LtNat32 code, LtData *value)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !value || code != 0x5000A)
        return 0x20000012;
    *value = RlDataNat32(static_cast<LtNat32>(c->sparseConvolutionImpulses));
    return 0;
}

double LiNoise1(double x)
{
    auto f = Slot<RlNoise1Func>(0);
    return f ? f(x) : 0;
}

double LiNoise2(double x, double y)
{
    auto f = Slot<RlNoise2Func>(1);
    return f ? f(x, y) : 0;
}

double LiNoise3(const double *point)
{
    // A null point answers 0 here, so the slot's function is not called with one.
    auto f = Slot<RlNoise3Func>(2);
    return f && point ? f(point) : 0;
}

// The octave count is passed on as given; limiting it is left to the function in the slot.
double LiTurbulence1(double x, LtInt32 octaves)
{
    auto f = Slot<RlTurbulence1Func>(3);
    return f ? f(x, octaves) : 0;
}

double LiTurbulence2(double x, double y, LtInt32 octaves)
{
    auto f = Slot<RlTurbulence2Func>(4);
    return f ? f(x, y, octaves) : 0;
}

double LiTurbulence3(const double *point, LtInt32 octaves)
{
    auto f = Slot<RlTurbulence3Func>(5);
    return f && point ? f(point, octaves) : 0;
}

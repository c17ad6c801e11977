// Solid noise and turbulence in one, two and three dimensions. Three
// families stand behind the six calls: a value-and-gradient lattice noise
// of period 512 ("classic"), gradient noise of period 256 (the default) and
// sparse convolution noise. The family control installs a family's six
// functions in the six noise callback slots of the shading context, so a
// plug-in can put its own there as well; LiNoise1 ... LiTurbulence3 call
// whatever the current context's slots hold.
//
// The tables of all three families are drawn once, at module initialise,
// from the kit's random generator with fixed seeds, so every run and every
// render thread sees the same noise. They are read only afterwards.
#pragma once

#include "lisystem.h"

#include <cmath>

struct RlShadingContext;

// The shapes of the six slots: noise 1D, 2D, 3D, turbulence 1D, 2D, 3D.
typedef double (*RlNoise1Func)(double x);
typedef double (*RlNoise2Func)(double x, double y);
typedef double (*RlNoise3Func)(const double *point);
typedef double (*RlTurbulence1Func)(double x, LtInt32 octaves);
typedef double (*RlTurbulence2Func)(double x, double y, LtInt32 octaves);
typedef double (*RlTurbulence3Func)(const double *point, LtInt32 octaves);

// Noise families (control 0x50009).
constexpr LtInt32 kRlNoiseClassic = 0, kRlNoisePerlin = 1, kRlNoiseSparseConvolution = 2;
// Callback codes of the six slots, in slot order.
constexpr LtNat32 kRlNoiseFirstSlot = 0x50009, kRlNoiseSlotCount = 6;
// The most sparse-convolution impulses per lattice cell (control 0x5000A).
constexpr LtNat32 kRlSparseConvolutionMaxImpulses = 1000;

// Through the current shading context's slots; 0 when there is no context
// or the slot is empty.
LI_EXPORT double LiNoise1(double x);
LI_EXPORT double LiNoise2(double x, double y);
LI_EXPORT double LiNoise3(const double *point);
LI_EXPORT double LiTurbulence1(double x, LtInt32 octaves);
LI_EXPORT double LiTurbulence2(double x, double y, LtInt32 octaves);
LI_EXPORT double LiTurbulence3(const double *point, LtInt32 octaves);

// The families. Each answers 0 before the tables are built.
LI_EXPORT double LiNoise1Classic(double x);
LI_EXPORT double LiNoise2Classic(double x, double y);
LI_EXPORT double LiNoise3Classic(const double *point);
LI_EXPORT double LiTurbulence1Classic(double x, LtInt32 octaves);
LI_EXPORT double LiTurbulence2Classic(double x, double y, LtInt32 octaves);
LI_EXPORT double LiTurbulence3Classic(const double *point, LtInt32 octaves);
LI_EXPORT double LiNoise1Perlin(double x);
LI_EXPORT double LiNoise2Perlin(double x, double y);
LI_EXPORT double LiNoise3Perlin(const double *point);
LI_EXPORT double LiTurbulence1Perlin(double x, LtInt32 octaves);
LI_EXPORT double LiTurbulence2Perlin(double x, double y, LtInt32 octaves);
LI_EXPORT double LiTurbulence3Perlin(const double *point, LtInt32 octaves);
LI_EXPORT double LiNoise1SparseConv(double x);
LI_EXPORT double LiNoise2SparseConv(double x, double y);
LI_EXPORT double LiNoise3SparseConv(const double *point);
LI_EXPORT double LiTurbulence1SparseConv(double x, LtInt32 octaves);
LI_EXPORT double LiTurbulence2SparseConv(double x, double y, LtInt32 octaves);
LI_EXPORT double LiTurbulence3SparseConv(const double *point, LtInt32 octaves);

// Control 0x50009: 0, 1 or 2 stores the family in the main shading context
// and installs its six functions (LiCallBackSet, codes 0x50009 to
// 0x5000E); any other value answers 0x20000012 and changes nothing.
// Get answers the family as an LtEnum. Both take the control's code and
// answer 0x20000012 for another code or without a shading context.
LI_EXPORT LtStatus RlNoiseTypeSet(LtNat32 code, const LtData *value);
LI_EXPORT LtStatus RlNoiseTypeGet(LtNat32 code, LtData *value);
// Control 0x5000A: 0 to 1000 impulses per cell, an LtNat32 (a larger value,
// a negative one read unsigned, answers 0x20000012 and changes nothing).
LI_EXPORT LtStatus RlSparseConvSetImpulses(LtNat32 code, const LtData *value);
LI_EXPORT LtStatus RlSparseConvGetImpulses(LtNat32 code, LtData *value);

// Module steps: initialise builds the tables (0x20000006 when memory runs
// out) and gives a fresh context the default family; terminate frees them.
LI_EXPORT LtStatus RlNoiseInitialise(void);
LI_EXPORT LtStatus RlNoiseTerminate(void);

// The tables, shared by the three families' files. One block, built at
// initialise; null before and after.
struct RlNoiseTables
{
    // Classic: 512 records of a normalised random vector and a fourth
    // value, read as one flat array of doubles; a shuffle of 0..511.
    double classicGradients[512 * 4];
    LtInt32 classicPermutation[512];
    // Gradient noise: 256 random unit vectors; a shuffle of 0..255.
    double perlinGradients[256][3];
    uint8_t perlinPermutation[256];
    // Sparse convolution: 1001 impulses (x, y, z in 0..1, weight); a
    // shuffle of 0..255; the raised-cosine kernel over squared distance.
    double impulses[1001][4];
    uint8_t sparsePermutation[256];
    double kernel[101];
    // First-octave amplitude for 0..10 octaves.
    double octaveWeights[11];
};
extern const RlNoiseTables *g_rlNoiseTables;

// Octave counts above 9 and negative ones act as 10.
constexpr LtInt32 kRlTurbulenceMaxOctaves = 10;
inline LtInt32 RlTurbulenceOctaves(LtInt32 octaves)
{
    return octaves < 0 || octaves > 9 ? kRlTurbulenceMaxOctaves : octaves;
}

// Coordinates whose magnitude reaches this have no fraction left and no
// integer lattice cell the tables can address without overflow; noise
// there is 0 (as for NaN).
constexpr double kRlNoiseCoordinateLimit = 4503599627370496.0; // 2^52
inline bool RlNoiseCoordinatesUsable(double x, double y, double z)
{
    return std::fabs(x) < kRlNoiseCoordinateLimit && std::fabs(y) < kRlNoiseCoordinateLimit &&
           std::fabs(z) < kRlNoiseCoordinateLimit;
}

// Turbulence over one family's noise: the sum of |amplitude x noise| over
// the octaves, doubling the point and halving the amplitude after each.
template <typename Noise>
double RlTurbulence(const double *point, LtInt32 octaves, Noise noise)
{
    const RlNoiseTables *t = g_rlNoiseTables;
    LtInt32 n = RlTurbulenceOctaves(octaves);
    if (!t || n == 0)
        return 0;
    double p[3] = {point[0], point[1], point[2]};
    double amplitude = t->octaveWeights[n];
    double sum = 0;
    for (LtInt32 i = 0; i < n; ++i) {
        sum += std::fabs(amplitude * noise(p));
        p[0] *= 2;
        p[1] *= 2;
        p[2] *= 2;
        amplitude *= 0.5;
    }
    return sum;
}

// What the lite pattern shaders share: the versions their declarations
// use, the value makers of their argument tables, the wrap of a texture
// coordinate into one period, and the reads and writes of their derived
// slots.
#pragma once

#include "lishlite.h"
#include "sh_pipe.h"
#include "si_ray.h"
#include "si_utils.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstdint>

inline constexpr LtNat32 kRlLtVersion70 = 0x07000300, kRlLtVersion71 = 0x07010300,
                         kRlLtVersion72 = 0x07020300;
inline constexpr LtNat32 kRlLtColourClass = 0x50001, kRlLtTransparencyClass = 0x50003;
// Flags of a length in model units, and of an extent offered by name.
inline constexpr LtNat32 kRlLtLength = 0x81, kRlLtPredefined = 0x5;
// Named uniforms the GPU code of both kinds reads.
inline constexpr LtNat32 kRlLtGpu = 0x700, kRlLtPrivate = 0x100;
// Flag word 7 of the patterns: the GPU code writes Co and reads s and t.
inline constexpr LtNat32 kRlLtGpuCoST = 0x620;

inline LtData RlLtReal(double v)
{
    return RlDataReal(v, LtTypeFloat);
}

inline LtData RlLtColour(double r, double g, double b)
{
    LtData d{};
    d.type = LtTypeColour;
    d.value.v[0] = r, d.value.v[1] = g, d.value.v[2] = b;
    return d;
}

// An argument the shader defines, with its limits and suggested range.
inline RlStArgument RlLtOwn(LtNat32 id, const char *name, LtData fallback, const RlStRange *limits,
                            const RlStRange *second = nullptr, LtNat32 version = kRlVersion56,
                            LtNat32 flags = 0x1)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = fallback,
            .flags = flags,
            .version = version,
            .limits = limits,
            .second = second};
}

// The dictionary's definition id, cloned when older than version.
inline RlStArgument RlLtDictionary(LtNat32 id, LtNat32 version)
{
    return {.kind = RlStKind::Dictionary, .id = id, .version = version};
}

// x wrapped into [0, period) (period > 0): the floating remainder, plus
// the period when it is negative. A negative whole multiple of the period
// gives 0, as for a positive one, so the cell it starts is the same and no
// cell position reaches the period's end.
inline double RlLtWrap(double x, double period)
{
    const double r = std::fmod(x, period);
    // An infinite coordinate (a finite one times a large frequency) has no
    // place in the period: it is taken as the period's start.
    if (r == 0 || std::isnan(r))
        return 0;
    return r < 0 ? r + period : r;
}

// The fractional part of x in [0, 1).
inline double RlLtFrac(double x)
{
    return RlLtWrap(x, 1.0);
}

inline double RlLtSlot(void *data, LtNat32 slot)
{
    return RlStUniformReal(data, slot);
}

inline void RlLtSetSlot(void *data, LtNat32 slot, double value)
{
    RlStSetReal(data, kRlStUniform, slot, value);
}

inline void RlLtSetColourSlot(void *data, LtNat32 slot, const double *c)
{
    RlStSetTriple(data, slot, LtTypeColour, c);
}

inline void RlLtSetPointSlot(void *data, LtNat32 slot, double x, double y, double z, double w)
{
    const double p[4] = {x, y, z, w};
    RlStSetTriple(data, slot, kRlStTypeHPoint, p);
}

// a + m (b - a) per channel into out.
inline void RlLtMix(const double *a, const double *b, double m, double *out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + m * (b[i] - a[i]);
}

// One direction of a sample's footprint, in pattern units.
struct RlLtFootprint
{
    // A width at most this is a line through the footprint's start.
    static constexpr double kLine = 1e-6;
    double lo, hi;

    double Width() const { return hi - lo; }
    // Within the rectangular wave's integration domain (+-2^31): a
    // footprint beyond it (a period far smaller than the footprint) is
    // point-sampled at its centre instead.
    bool Usable() const
    {
        constexpr double kDomain = 2147483648.0;
        return std::fabs(lo) < kDomain && std::fabs(hi) < kDomain;
    }
    // The same footprint, w wide, about the same centre.
    void Resize(double w)
    {
        const double c = (lo + hi) / 2;
        lo = c - w / 2;
        hi = c + w / 2;
    }
    // A width above 0.15 grows to 4 w - 0.45 (continuous at 0.15), so a
    // footprint that spans several periods averages them.
    void Widen()
    {
        if (Width() > 0.15)
            Resize(4 * Width() - 0.45);
    }
    void AtLeast(double w)
    {
        if (Width() < w)
            Resize(w);
    }
    void Shift(double d)
    {
        lo += d;
        hi += d;
    }
};

// The 48-bit linear congruential recurrence of drand48 on a state of the
// caller's own: tables drawn from it repeat for their seed and leave the
// kit's shared generator, which other users draw from, untouched.
struct RlLtRandom
{
    uint64_t x;

    explicit RlLtRandom(uint32_t seed) : x(uint64_t{seed} << 16 | 0x330E) {}
    // The top 31 bits of the next state times 2^-31, in [0, 1).
    double Next()
    {
        x = (0x5DEECE66Dull * x + 0xB) & 0xFFFFFFFFFFFFull;
        return static_cast<double>(x >> 17) * 0x1p-31;
    }
};

// The entries every pattern here shares: flag word 7 at creation, nothing
// at its end.
LtStatus RlLtFlagsCoST(void *data);

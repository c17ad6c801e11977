// Fast square roots and inverse square roots: two table look-ups on the
// single-precision bit pattern, exact to the table's mantissa bits.
#include "limemman.h"
#include "ss_state.h"

#include <cmath>
#include <cstring>

namespace
{

// Splits a float into its exponent and top mantissa bits, looks each up in a table and ORs the two
// results into the bit pattern of the root. RlSqrtTablesInitialise fills the tables that both
// look-ups share; before it has run, and after RlSqrtTablesTerminate, they fall back to std::sqrt.
int g_precision = 0;
uint32_t *g_sqrtTables = nullptr;    // exponent[256], even[2^P], odd[2^P]
uint32_t *g_invSqrtTables = nullptr; // the same for 1 / sqrt

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float FromBits(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

void Fill(uint32_t *t, bool inverse, int precision)
{
    uint32_t entries = 1u << precision;
    // The halved exponent is stored already shifted into place: x = 4 has e = 129, and (129 + 127)
    // / 2 = 128 is the exponent of 2.0.
    for (uint32_t e = 0; e < 256; ++e)
        t[e] = inverse ? (254u - (e + 128u) / 2u) << 23 : ((e + 127u) / 2u) << 23;
    for (uint32_t i = 0; i < entries; ++i) {
        // Halving an exponent leaves a factor of root two that depends on its parity, so even
        // exponents sample [0.5, 1) and odd ones [1, 2).
        float even = FromBits(0x3F000000u + (i << (23 - precision)));
        float odd = FromBits(0x3F800000u + (i << (23 - precision)));
        float a = inverse ? 1.0f / std::sqrt(even) : std::sqrt(even);
        float b = inverse ? 1.0f / std::sqrt(odd) : std::sqrt(odd);
        t[256 + i] = Bits(a) & 0x7FFFFFu;
        t[256 + entries + i] = Bits(b) & 0x7FFFFFu;
    }
}

} // namespace

LtStatus RlSqrtTablesInitialise(int precision)
{
    // A later call keeps the existing tables and their precision, whatever it asks for.
    if (g_sqrtTables)
        return 0;
    size_t words = 2 * (size_t{1} << precision) + 256;
    g_sqrtTables = static_cast<uint32_t *>(LiAllocate(words * 4));
    g_invSqrtTables = static_cast<uint32_t *>(LiAllocate(words * 4));
    if (!g_sqrtTables || !g_invSqrtTables) {
        RlSqrtTablesTerminate();
        return 0x20000006;
    }
    g_precision = precision;
    Fill(g_sqrtTables, false, precision);
    Fill(g_invSqrtTables, true, precision);
    return 0;
}

LtStatus RlSqrtTablesTerminate()
{
    LiDeallocate(g_sqrtTables);
    LiDeallocate(g_invSqrtTables);
    g_sqrtTables = g_invSqrtTables = nullptr;
    return 0;
}

float LiSqrtFast(double x)
{
    if (!g_sqrtTables)
        return std::sqrt(std::fabs(static_cast<float>(x)));
    uint32_t u = Bits(static_cast<float>(x));
    // The mask drops the sign, so -4 gives 2, matching the fabs in the fallback.
    uint32_t e = (u >> 23) & 0xFF;
    uint32_t i = (u & 0x7FFFFFu) >> (23 - g_precision);
    const uint32_t *mantissa = g_sqrtTables + 256 + ((e & 1u) ? (1u << g_precision) : 0);
    return FromBits(g_sqrtTables[e] | mantissa[i]);
}

float RlInvSqrtFast(double x)
{
    if (!g_invSqrtTables)
        return 1.0f / std::sqrt(std::fabs(static_cast<float>(x)));
    uint32_t u = Bits(static_cast<float>(x));
    uint32_t e = (u >> 23) & 0xFF;
    uint32_t i = (u & 0x7FFFFFu) >> (23 - g_precision);
    const uint32_t *mantissa = g_invSqrtTables + 256 + ((e & 1u) ? (1u << g_precision) : 0);
    // For i = 0 the entry already fits: x = 1 keeps exponent 127 and gives 1.0, while x = 1.5
    // needs 126 for about 0.816.
    uint32_t exponent = g_invSqrtTables[e];
    // The reciprocal root of a value in (1, 2) lies below 1.
    if ((e & 1u) && i != 0)
        exponent -= 1u << 23;
    return FromBits(exponent | mantissa[i]);
}

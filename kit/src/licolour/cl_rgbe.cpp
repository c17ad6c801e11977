// Packed high-dynamic-range colours: three 8-bit mantissas sharing one
// signed exponent, and their 8-bit forms.
#include "licolour.h"

#include <cmath>

namespace
{

// One channel as a 16-bit rounded mantissa q and its exponent k, with
// c = q / 65536 * 2^k; q = 0 and k = -128 for nothing.
void Split(double c, LtNat32 &q, int &k)
{
    if (!(c > 0)) {
        q = 0;
        k = -128;
        return;
    }
    double m = std::frexp(c, &k);
    q = static_cast<LtNat32>(m * 65536.0) + 128;
    if (q >= 65536) {
        q >>= 1;
        ++k;
    }
}

} // namespace

LtStatus LiColourRGBFloatToRGBEInt32(const double rgb[3], LtNat32 *packed)
{
    LtNat32 q[3];
    int k[3];
    for (int i = 0; i < 3; ++i)
        Split(rgb[i], q[i], k[i]);
    int e = k[0];
    for (int i = 1; i < 3; ++i)
        if (k[i] > e)
            e = k[i];
    // A channel too small for the shared exponent keeps no bits. The
    // exponent byte is the low 8 bits of e, as a two's-complement byte.
    LtNat32 word = (static_cast<LtNat32>(e) & 0xFFu) << 24;
    for (int i = 0; i < 3; ++i) {
        int shift = e + 8 - k[i];
        LtNat32 m = shift >= 32 ? 0 : (q[i] >> shift);
        word |= (m & 0xFFu) << (8 * i);
    }
    *packed = word;
    return 0;
}

LtStatus LiColourRGBEInt32ToRGBFloat(LtNat32 packed, double rgb[3])
{
    // One power of two for the three channels; every value is exact.
    double scale = std::ldexp(1.0, static_cast<int8_t>(packed >> 24) - 8);
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<double>((packed >> (8 * i)) & 0xFFu) * scale;
    return 0;
}

LtStatus LiColourRGBNat8ToRGBEInt32(const uint8_t rgb[3], LtNat32 *packed)
{
    *packed =
        static_cast<LtNat32>(rgb[0]) | static_cast<LtNat32>(rgb[1]) << 8 | static_cast<LtNat32>(rgb[2]) << 16;
    return 0;
}

LtStatus LiColourRGBEInt32ToRGBNat8(LtNat32 packed, uint8_t rgb[3])
{
    int e = static_cast<int8_t>(packed >> 24);
    for (int i = 0; i < 3; ++i) {
        LtNat32 m = (packed >> (8 * i)) & 0xFFu;
        if (e < 0) {
            m = -e >= 8 ? 0 : m >> -e;
        } else if (e > 0 && m) {
            m = e >= 8 ? 255 : std::min<LtNat32>(m << e, 255);
        }
        rgb[i] = static_cast<uint8_t>(m);
    }
    return 0;
}

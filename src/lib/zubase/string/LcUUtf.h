#pragma once
// Private to the string classes: the UTF-8 and UTF-16 codecs.
//
// The decoder takes a byte count and also stops at a terminator byte, so it
// never reads past either. It accepts one- to four-byte sequences of the
// scalar values U+0001..U+10FFFF (four-byte ones become surrogate pairs) and,
// so that texts written unit by unit read back, a surrogate written as three
// bytes is taken as that one unit. Lead bytes 0x80..0xC1 and 0xF5..0xFF,
// bad continuation bytes, overlong forms, values above U+10FFFF and truncated
// sequences stop it.
//
// The encoder writes a surrogate pair as one four-byte sequence and any other
// unit, a lone surrogate included, by itself in one to three bytes; it cannot
// fail and needs at most 3 bytes per unit.

namespace LcUUtf
{

// Decodes up to n bytes of in (stopping at a zero byte) into out, which must
// have room for n units (a UTF-16 text never has more units than its UTF-8
// form has bytes). Gives the units written; *ok is false when a bad or
// truncated sequence stopped the decoding (out then holds the units before it).
inline int DecodeUTF8(const unsigned char *in, long long n, unsigned short *out, bool *ok)
{
    int w = 0;
    long long i = 0;
    *ok = true;
    while (i < n && in[i]) {
        unsigned c = in[i];
        if (c < 0x80) {
            out[w++] = (unsigned short)c;
            ++i;
            continue;
        }
        int more;
        unsigned v;
        unsigned min;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            v = c & 0x1F;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            v = c & 0x0F;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            v = c & 0x07;
            min = 0x10000;
        } else {
            *ok = false;
            return w;
        }
        for (int k = 1; k <= more; ++k) {
            // A terminator or the end stops here too: never read beyond either.
            if (i + k >= n || (in[i + k] & 0xC0) != 0x80) {
                *ok = false;
                return w;
            }
            v = (v << 6) | (in[i + k] & 0x3F);
        }
        if (v < min || v > 0x10FFFF) {
            *ok = false;
            return w;
        }
        if (v >= 0x10000) {
            v -= 0x10000;
            out[w++] = (unsigned short)(0xD800 + (v >> 10));
            out[w++] = (unsigned short)(0xDC00 + (v & 0x3FF));
        } else {
            out[w++] = (unsigned short)v;
        }
        i += more + 1;
    }
    return w;
}

// Encodes n units into out, which must have room for 3 × n bytes. Gives the
// bytes written (no terminator).
inline long long EncodeUTF8(const unsigned short *in, long long n, char *out)
{
    unsigned char *o = reinterpret_cast<unsigned char *>(out);
    long long w = 0;
    for (long long i = 0; i < n; ++i) {
        unsigned u = in[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            unsigned v = 0x10000 + ((u - 0xD800) << 10) + (in[i + 1] - 0xDC00u);
            o[w++] = (unsigned char)(0xF0 | (v >> 18));
            o[w++] = (unsigned char)(0x80 | ((v >> 12) & 0x3F));
            o[w++] = (unsigned char)(0x80 | ((v >> 6) & 0x3F));
            o[w++] = (unsigned char)(0x80 | (v & 0x3F));
            ++i;
        } else if (u < 0x80) {
            o[w++] = (unsigned char)u;
        } else if (u < 0x800) {
            o[w++] = (unsigned char)(0xC0 | (u >> 6));
            o[w++] = (unsigned char)(0x80 | (u & 0x3F));
        } else {
            o[w++] = (unsigned char)(0xE0 | (u >> 12));
            o[w++] = (unsigned char)(0x80 | ((u >> 6) & 0x3F));
            o[w++] = (unsigned char)(0x80 | (u & 0x3F));
        }
    }
    return w;
}

// Code points of a UTF-16 text: a pair gives its scalar value, any other unit
// (a lone surrogate included) itself. Gives the number written into out, which
// needs room for n values.
template <class C>
inline long long ToCodePoints(const unsigned short *in, long long n, C *out)
{
    long long w = 0;
    for (long long i = 0; i < n; ++i) {
        unsigned u = in[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            out[w++] = C(0x10000 + ((u - 0xD800) << 10) + (in[i + 1] - 0xDC00u));
            ++i;
        } else {
            out[w++] = C(u);
        }
    }
    return w;
}

} // namespace LcUUtf

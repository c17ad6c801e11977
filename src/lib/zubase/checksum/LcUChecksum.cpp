// Adler-32 over the little-endian images of typed values.
#include "checksum/LcUChecksum.h"

#include <cstring>

#include "error/LcUError.h"
#include "stream/LcUStreamByteOrder.h"

namespace
{
// Feeds typed values into one running Adler-32 sum by turning each into bytes. The scalar and
// array methods wider than a byte go through AddWords, which fixes the byte order and hands the
// result to AddBytes, where a and b advance. m_left counts the bytes that may still be added
// before a and b must be reduced, and it carries over between calls, so splitting the input
// differently gives the same sum. s_component serves only the static start-up and shut-down calls.
LcUComponent s_component;
} // namespace

int LcUChecksum::Initialise()
{
    // LcUError is started only when s_component reports non-zero; Terminate mirrors this.
    if (s_component.Initialise("LcUChecksum", "LcUChecksum.cpp"))
        LcUError::Initialise();
    return 1;
}

int LcUChecksum::Terminate()
{
    if (s_component.Terminate())
        LcUError::Terminate();
    return 1;
}

int LcUChecksum::IsInitialised()
{
    return s_component.IsInitialised();
}

unsigned LcUChecksum::End()
{
    // A full m_left means a and b are already reduced. Otherwise reducing here also earns a full
    // new interval, so adding may continue.
    if (m_left != kReduceInterval) {
        m_a %= kBase;
        m_b %= kBase;
        m_left = kReduceInterval;
    }
    // Both halves are below 65521 and fit 16 bits. The single byte 97 gives a = 98 and b = 98,
    // hence 0x00620062.
    return (m_b << 16) | m_a;
}

unsigned LcUChecksum::Compute(const void *data, long size)
{
    LcUChecksum sum;
    sum.AddBytes(data, size);
    return sum.End();
}

void LcUChecksum::AddBytes(const void *data, long size)
{
    if (!data || size <= 0)
        return;
    const unsigned char *p = static_cast<const unsigned char *>(data);
    unsigned a = m_a;
    unsigned b = m_b;
    // With a fresh sum and size 6000, the first pass takes 5552 bytes and reduces; the second
    // takes 448 and leaves m_left at 5104.
    while (size > 0) {
        // Between reductions a and b stay below 2^32 for at most 5552 bytes.
        int run = size < m_left ? (int)size : m_left;
        size -= run;
        m_left -= run;
        while (run >= 8) {
            a += p[0];
            b += a;
            a += p[1];
            b += a;
            a += p[2];
            b += a;
            a += p[3];
            b += a;
            a += p[4];
            b += a;
            a += p[5];
            b += a;
            a += p[6];
            b += a;
            a += p[7];
            b += a;
            p += 8;
            run -= 8;
        }
        // Takes the up to seven bytes left over from the unrolled loop.
        while (run-- > 0) {
            a += *p++;
            b += a;
        }
        // Refilling here keeps m_left above zero, so the next pass always makes progress.
        if (m_left == 0) {
            a %= kBase;
            b %= kBase;
            m_left = kReduceInterval;
        }
    }
    m_a = a;
    m_b = b;
}

void LcUChecksum::AddWords(const void *v, long count, int width)
{
    if (!v || count <= 0)
        return;
    if constexpr (std::endian::native == std::endian::little) {
        AddBytes(v, count * width);
    } else {
        // Convert through a small buffer so that the image is little-endian.
        unsigned char buffer[512];
        const unsigned char *p = static_cast<const unsigned char *>(v);
        // Whole values per buffer load, 64 of width 8 or 256 of width 2, so no value is split.
        long per = (long)sizeof buffer / width;
        while (count > 0) {
            long n = count < per ? count : per;
            for (long i = 0; i < n; ++i)
                for (int k = 0; k < width; ++k)
                    buffer[i * width + k] = p[i * width + (width - 1 - k)];
            AddBytes(buffer, n * width);
            p += n * width;
            count -= n;
        }
    }
}

void LcUChecksum::AddInt16(short v)
{
    AddWords(&v, 1, 2);
}
void LcUChecksum::AddNat16(unsigned short v)
{
    AddWords(&v, 1, 2);
}
void LcUChecksum::AddInt32(int v)
{
    AddWords(&v, 1, 4);
}
void LcUChecksum::AddNat32(unsigned v)
{
    AddWords(&v, 1, 4);
}
void LcUChecksum::AddSingle(float v)
{
    AddWords(&v, 1, 4);
}
void LcUChecksum::AddBoolean(int v)
{
    AddWords(&v, 1, 4);
}
void LcUChecksum::AddEnum(unsigned v)
{
    AddWords(&v, 1, 4);
}
void LcUChecksum::AddBitfield(unsigned v)
{
    AddWords(&v, 1, 4);
}

void LcUChecksum::AddTime(long v)
{
    // Narrowed first, so the image is four bytes even where long has eight.
    int32_t t = (int32_t)v;
    AddWords(&t, 1, 4);
}

void LcUChecksum::AddDouble(double v)
{
    AddWords(&v, 1, 8);
}
void LcUChecksum::AddNat64(uint64_t v)
{
    AddWords(&v, 1, 8);
}
void LcUChecksum::AddFloat(double v)
{
    AddWords(&v, 1, 8);
}

void LcUChecksum::AddString(const char *text)
{
    // Null differs from an empty string: on a fresh sum it gives 0x00010001, while "" leaves 1.
    if (!text) {
        AddNat8(0);
        return;
    }
    AddBytes(text, (long)std::strlen(text));
}

void LcUChecksum::AddWideString(const unsigned short *text)
{
    if (!text) {
        AddNat8(0);
        return;
    }
    long n = 0;
    while (text[n])
        ++n;
    // n counts 16-bit units, not bytes; the terminator is left out.
    AddWords(text, n, 2);
}

void LcUChecksum::AddNat8Array(const unsigned char *v, long count)
{
    AddBytes(v, count);
}
void LcUChecksum::AddInt16Array(const short *v, long count)
{
    AddWords(v, count, 2);
}
void LcUChecksum::AddNat16Array(const unsigned short *v, long count)
{
    AddWords(v, count, 2);
}
void LcUChecksum::AddInt32Array(const int *v, long count)
{
    AddWords(v, count, 4);
}
void LcUChecksum::AddNat32Array(const unsigned *v, long count)
{
    AddWords(v, count, 4);
}
void LcUChecksum::AddSingleArray(const float *v, long count)
{
    AddWords(v, count, 4);
}
void LcUChecksum::AddDoubleArray(const double *v, long count)
{
    AddWords(v, count, 8);
}
void LcUChecksum::AddNat64Array(const uint64_t *v, long count)
{
    AddWords(v, count, 8);
}
void LcUChecksum::AddFloatArray(const double *v, long count)
{
    AddWords(v, count, 8);
}

// LcUChecksum: the Adler-32 checksum (as zlib and RFC 1950 define it),
// accumulated over the little-endian memory images of typed values.
//
// For every byte a += byte, b += a; a and b are reduced modulo 65521 after
// every 5552 bytes (the most that cannot overflow 32 bits) and at End. The
// checksum is b * 65536 + a; the checksum of no bytes is 1.
#pragma once

#include <cstdint>

class LcUChecksum
{
public:
    LcUChecksum() { Begin(); }

    // Component "LcUChecksum".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    // Restarts: a = 1, b = 0.
    void Begin()
    {
        m_a = 1;
        m_b = 0;
        m_left = kReduceInterval;
    }
    // The checksum of everything added since Begin; accumulation may go on.
    unsigned End();

    // The Adler-32 of size bytes in one call.
    static unsigned Compute(const void *data, long size);

    void AddNat8(unsigned char v) { AddBytes(&v, 1); }
    void AddInt16(short v);
    void AddNat16(unsigned short v);
    void AddInt32(int v);
    void AddNat32(unsigned v);
    void AddSingle(float v);
    void AddBoolean(int v);
    void AddEnum(unsigned v);
    void AddBitfield(unsigned v);
    // The time as a 32-bit value.
    void AddTime(long v);
    void AddDouble(double v);
    void AddNat64(uint64_t v);
    void AddFloat(double v);
    // The characters without the terminator; null adds one zero byte.
    void AddString(const char *text);
    // Each unit as two bytes, low byte first; null adds one zero byte.
    void AddWideString(const unsigned short *text);

    // Arrays; a count of 0 or less adds nothing.
    void AddNat8Array(const unsigned char *v, long count);
    void AddInt16Array(const short *v, long count);
    void AddNat16Array(const unsigned short *v, long count);
    void AddInt32Array(const int *v, long count);
    void AddNat32Array(const unsigned *v, long count);
    void AddSingleArray(const float *v, long count);
    void AddDoubleArray(const double *v, long count);
    void AddNat64Array(const uint64_t *v, long count);
    void AddFloatArray(const double *v, long count);

    // Raw bytes.
    void AddBytes(const void *data, long size);

private:
    static constexpr unsigned kBase = 65521;
    static constexpr int kReduceInterval = 5552;

    // Adds count values of width bytes, converted to little-endian.
    void AddWords(const void *v, long count, int width);

    unsigned m_a;
    unsigned m_b;
    int m_left;
};

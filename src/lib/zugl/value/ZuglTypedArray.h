// ZuglTypedArray: what every typed vertex array shares: a ZuglArray counted
// in elements of type E, each made of C components of the stream base type S.
// The named arrays (ZuglArrayf, ZuglArray3f, ...) derive from it.
//
// Stream form: Int32 element count, then count x C values of the base type
// as one array (in a text stream laid out C to a line).
#pragma once

#include <cstring>

#include "value/ZuglArray.h"

class LcUWriteStream;
class LcUReadStream;

// Typed stream access to the base types (defined for float, int, unsigned
// and unsigned char).
namespace ZuglArrayStream
{
void WriteValues(LcUWriteStream *stream, const float *values, long count);
void WriteValues(LcUWriteStream *stream, const int *values, long count);
void WriteValues(LcUWriteStream *stream, const unsigned *values, long count);
void WriteValues(LcUWriteStream *stream, const unsigned char *values, long count);
int ReadValues(LcUReadStream *stream, float *values, long count);
int ReadValues(LcUReadStream *stream, int *values, long count);
int ReadValues(LcUReadStream *stream, unsigned *values, long count);
int ReadValues(LcUReadStream *stream, unsigned char *values, long count);
// Writes the count and the values; columns 0 leaves the stream's columns alone.
void WriteArray(LcUWriteStream *stream, ZuglArray const &array, int elementSize, int columns,
                void (*write)(LcUWriteStream *, const void *, long));
// Reads a count and the values into array; see ZuglTypedArray::ReadContents.
int ReadArray(LcUReadStream *stream, ZuglArray *array, int elementSize, int components,
              int (*read)(LcUReadStream *, void *, long));
} // namespace ZuglArrayStream

template <typename E, typename S, int C, int Columns>
class ZuglTypedArray
{
public:
    using Element = E;
    using Scalar = S;
    static constexpr int kComponents = C;

    ZuglTypedArray() = default;
    ZuglTypedArray(const ZuglTypedArray &) = delete;
    ZuglTypedArray &operator=(const ZuglTypedArray &) = delete;

    int GetNum() const { return m_array.GetSize() / (int)sizeof(E); }
    // Keeps the first elements; new ones are unset. 0 when memory fails or
    // the count is negative or too large for the byte size.
    int SetNum(int count)
    {
        if (count < 0 || count > kMaxNum)
            return 0;
        return m_array.SetSize(count * (int)sizeof(E));
    }
    E &Get(int index) { return GetData()[index]; }
    const E &Get(int index) const { return GetData()[index]; }
    void Set(int index, const E &value) { GetData()[index] = value; }
    void Set(int index, const S *components) { std::memcpy(&GetData()[index], components, sizeof(E)); }
    E *GetData() { return static_cast<E *>(m_array.GetData()); }
    const E *GetData() const { return static_cast<const E *>(m_array.GetData()); }
    ZuglArray &GetArray() { return m_array; }
    const ZuglArray &GetArray() const { return m_array; }
    int Equals(const ZuglTypedArray &other) const { return m_array.Equals(other.m_array); }

    // Appends the other's elements (the array itself doubles it). 0 when
    // memory fails (array unchanged).
    int Append(const ZuglTypedArray &other)
    {
        int a = GetNum();
        int b = other.GetNum();
        if (b == 0)
            return 1;
        if (b > kMaxNum - a || !SetNum(a + b))
            return 0;
        std::memmove(GetData() + a, other.GetData(), (size_t)b * sizeof(E));
        return 1;
    }

    // Makes this array a's elements followed by b's (either may be this
    // array). 0 when memory fails or the sum is too large (array unchanged).
    int SetJoined(const ZuglTypedArray &a, const ZuglTypedArray &b)
    {
        const int na = a.GetNum();
        const int nb = b.GetNum();
        if (nb > kMaxNum - na)
            return 0;
        ZuglTypedArray joined;
        if (!joined.SetNum(na + nb))
            return 0;
        if (na > 0)
            std::memcpy(joined.GetData(), a.GetData(), (size_t)na * sizeof(E));
        if (nb > 0)
            std::memcpy(joined.GetData() + na, b.GetData(), (size_t)nb * sizeof(E));
        m_array.Swap(joined.m_array);
        return 1;
    }

    void WriteContents(LcUWriteStream *stream) const
    {
        ZuglArrayStream::WriteArray(stream, m_array, (int)sizeof(E), Columns, &WriteScalars);
    }
    // A negative count, or one the stream cannot hold, sets the stream's
    // error to 16; on any error the array is left as it was.
    int ReadContents(LcUReadStream *stream)
    {
        return ZuglArrayStream::ReadArray(stream, &m_array, (int)sizeof(E), C, &ReadScalars);
    }

    static constexpr int kMaxNum = 0x7fffffff / (int)sizeof(E);

private:
    static_assert(sizeof(E) == sizeof(S) * C, "elements are tightly packed");
    static void WriteScalars(LcUWriteStream *stream, const void *values, long count)
    {
        ZuglArrayStream::WriteValues(stream, static_cast<const S *>(values), count);
    }
    static int ReadScalars(LcUReadStream *stream, void *values, long count)
    {
        return ZuglArrayStream::ReadValues(stream, static_cast<S *>(values), count);
    }

    ZuglArray m_array;
};

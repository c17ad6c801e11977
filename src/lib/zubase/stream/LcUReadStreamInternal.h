// Definitions shared by the typed read stream's source files (the value
// reader, its text parser, its object reader and its debug copy): the limits
// of a text word, the conversion of words to numbers and the binary element
// reader. Private to the stream folder.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>

#include "stream/LcUReadStream.h"
#include "stream/LcUStreamByteOrder.h"

namespace LcUReadStreamInternal
{

// The longest text word a reader accepts.
constexpr int kMaxWord = 127;

inline int IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The expected text of a parse error, by the reader's value kind.
inline constexpr const char *kExpected[] = {
    "LI_U_GLUE_2(LtNat8,!)",  "LI_U_GLUE_2(LtInt16,!)", "LI_U_GLUE_2(LtNat16,!)",  "LI_U_GLUE_2(LtInt32,!)",
    "LI_U_GLUE_2(LtNat32,!)", "LI_U_GLUE_2(LtNat64,!)", "LI_U_GLUE_2(LtSingle,!)", "LI_U_GLUE_2(LtDouble,!)"};

// Integer conversion as "%d" does it: leading sign, digits, trailing text
// ignored; a value beyond T's range does not convert.
template <typename T>
int ParseInteger(const char *word, T *out, int base)
{
    const char *p = word;
    const char *end = word + std::strlen(word);
    if (*p == '+')
        ++p;
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        ((p[2] >= '0' && p[2] <= '9') || (p[2] >= 'a' && p[2] <= 'f') || (p[2] >= 'A' && p[2] <= 'F')))
        p += 2;
    auto result = std::from_chars(p, end, *out, base);
    return result.ec == std::errc() && result.ptr != p;
}

} // namespace LcUReadStreamInternal

// Reads count binary elements of T; on error the rest of values is zeros.
template <typename T>
void LcUReadStream::GetBinary(T *values, long count)
{
    const int width = (int)sizeof(T);
    long done = 0;
    while (done < count && !IsError()) {
        if (!m_block_begin || m_cursor >= m_block_end) {
            long direct = GetBinaryDirect(reinterpret_cast<unsigned char *>(values + done),
                                          (count - done) * width, width);
            if (direct > 0) {
                done += direct;
                continue;
            }
        }
        if (!m_block_begin || m_align_state < width || m_cursor >= m_block_end) {
            if (!Align(width))
                break;
            if (m_cursor >= m_block_end && !FetchBlock()) {
                if (!IsError())
                    Fail(eEND_OF_DATA, this, "Unexpected end of data");
                break;
            }
        }
        long available = (long)(m_block_end - m_cursor) / width;
        if (available == 0) {
            // A value cut off by the end of the data.
            Fail(eEND_OF_DATA, this, "Unexpected end of data");
            break;
        }
        long n = count - done < available ? count - done : available;
        LcUStreamByteOrder::Get(values + done, m_cursor, n);
        m_cursor += n * width;
        done += n;
        m_align_state = width;
    }
    if (done < count)
        std::memset(static_cast<void *>(values + done), 0, (size_t)(count - done) * sizeof(T));
}

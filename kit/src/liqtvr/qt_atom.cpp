// The movie file's atom primitives over the C stream.
#include "qt_atom.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace
{

// Seconds from the start of 1904 to the start of 1970.
constexpr int64_t k1904To1970 = 2082844800;

} // namespace

LtNat32 RlQtvrAtoms::Now1904()
{
    const int64_t seconds = int64_t{std::time(nullptr)} + k1904To1970;
    // The 32-bit count runs out early in 2040; from then on the result stays at 0xFFFFFFFF instead
    // of wrapping round to small numbers.
    return seconds < 0 ? 0 : (seconds > 0xFFFFFFFF ? 0xFFFFFFFF : LtNat32(seconds));
}

// The other writers all end here, so this one test of m_failed is what makes them do nothing after
// a failure. Bytes go to the stream's current position, which End relies on to overwrite a size in
// place.
void RlQtvrAtoms::Bytes(const void *data, size_t n)
{
    if (m_failed)
        return;
    if (std::fwrite(data, 1, n, m_file) != n)
        m_failed = true;
}

int64_t RlQtvrAtoms::Position()
{
    if (m_failed)
        return -1;
    const int64_t at = ftello(m_file);
    if (at < 0)
        m_failed = true;
    return at;
}

int64_t RlQtvrAtoms::Begin(const char *type)
{
    // Seeking first puts the atom at the end even if other code has moved the stream. The -1 of a
    // failure may go to End unchecked, because m_failed stops it there.
    if (m_failed || fseeko(m_file, 0, SEEK_END) != 0) {
        m_failed = true;
        return -1;
    }
    const int64_t start = Position();
    Nat32(kPlaceholder);
    Code(type);
    return start;
}

// The size includes the 8 header bytes and reaches to the end of the file: an atom begun at 100
// with 4 content bytes ends at 112 and gets 12. Inner atoms therefore end first, and an atom ends
// before its next sibling begins.
void RlQtvrAtoms::End(int64_t start)
{
    if (m_failed || fseeko(m_file, 0, SEEK_END) != 0) {
        m_failed = true;
        return;
    }
    const int64_t end = Position();
    unsigned char held[4] = {};
    // Reading the placeholder back turns a wrong start or a second End into a failure instead of
    // overwritten contents. C also requires the seek between reading and writing the same stream.
    if (m_failed || end - start > int64_t{0xFFFFFFFF} || fseeko(m_file, start, SEEK_SET) != 0 ||
        std::fread(held, 1, 4, m_file) != 4 ||
        (LtNat32{held[0]} << 24 | LtNat32{held[1]} << 16 | LtNat32{held[2]} << 8 | held[3]) != kPlaceholder ||
        fseeko(m_file, start, SEEK_SET) != 0) {
        m_failed = true;
        return;
    }
    Nat32(LtNat32(end - start));
    if (!m_failed && fseeko(m_file, 0, SEEK_END) != 0)
        m_failed = true;
}

void RlQtvrAtoms::Nat8(LtNat32 v)
{
    const unsigned char b = static_cast<unsigned char>(v);
    Bytes(&b, 1);
}

void RlQtvrAtoms::Nat16(LtNat32 v)
{
    const unsigned char b[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    Bytes(b, 2);
}

void RlQtvrAtoms::Nat32(LtNat32 v)
{
    const unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    Bytes(b, 4);
}

void RlQtvrAtoms::Fixed(double v)
{
    // 1.5 becomes 98304, written as 0x00018000, and -0.5 becomes 0xFFFF8000. Values out of range
    // saturate; infinities and NaN give 0.
    const double scaled = std::trunc(v * 65536.0);
    const int64_t clamped =
        std::isfinite(scaled)
            ? (scaled > 2147483647.0 ? 2147483647 : (scaled < -2147483648.0 ? INT32_MIN : int64_t(scaled)))
            : 0;
    Nat32(static_cast<LtNat32>(static_cast<int32_t>(clamped)));
}

void RlQtvrAtoms::Fixed8(double v)
{
    Nat16(static_cast<LtNat32>(static_cast<int32_t>(std::trunc(v * 256.0))) & 0xFFFF);
}

void RlQtvrAtoms::Code(const char *four)
{
    Bytes(four, 4);
}

void RlQtvrAtoms::Zeros(size_t n)
{
    static const unsigned char kZeros[64] = {};
    while (n > 0) {
        const size_t part = n < sizeof kZeros ? n : sizeof kZeros;
        Bytes(kZeros, part);
        n -= part;
    }
}

void RlQtvrAtoms::Counted(const char *text, size_t field)
{
    size_t length = text ? std::strlen(text) : 0;
    if (length > 255)
        length = 255;
    Nat8(LtNat32(length));
    Bytes(text, length);
    // "Photo - JPEG" in a field of 32 takes the count 12, its 12 bytes and 19 zeros.
    if (field > length + 1)
        Zeros(field - length - 1);
}

void RlQtvrAtoms::TextItem(const std::string &text)
{
    const size_t length = text.size() > 0xFFFF ? 0xFFFF : text.size();
    Nat16(LtNat32(length));
    Nat16(0);
    Bytes(text.data(), length);
}

void RlQtvrAtoms::Matrix()
{
    // The identity matrix. Its last element is 2.30 fixed point, so 0x40000000 is 1.0 there, while
    // 0x00010000 is 1.0 in the 16.16 ones.
    for (LtNat32 v : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u})
        Nat32(v);
}

void RlQtvrAtoms::Time()
{
    Nat32(m_time);
}

// LcUStringBuffer: growable 8-bit texts, their editing, formatting and the
// number texts (in the current locale or in the C locale).

#include "string/LcUStringBuffer.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "string/LcUCLocale.h"
#include "string/LcUStringCore.h"

LcUStringBuffer::LcUStringBuffer() : m_string(nullptr), m_length(0), m_capacity(0) {}

// Delegating to the default constructor comes first because SetString compares with m_string and
// may release it, so the members must already describe a null buffer.
LcUStringBuffer::LcUStringBuffer(const char *text) : LcUStringBuffer()
{
    SetString(text);
}

LcUStringBuffer::LcUStringBuffer(const LcUStringBuffer &other) : LcUStringBuffer()
{
    SetString(other.m_string);
}

LcUStringBuffer::LcUStringBuffer(LcUStringBuffer &&other) noexcept
    : m_string(other.m_string), m_length(other.m_length), m_capacity(other.m_capacity)
{
    // The source has to be left null, or its destructor would release the block that now belongs
    // to this buffer.
    other.m_string = nullptr;
    other.m_length = 0;
    other.m_capacity = 0;
}

LcUStringBuffer::~LcUStringBuffer()
{
    Release();
}

LcUStringBuffer &LcUStringBuffer::operator=(const char *text)
{
    SetString(text);
    return *this;
}

LcUStringBuffer &LcUStringBuffer::operator=(const LcUStringBuffer &other)
{
    if (this != &other)
        LcUStringCore::SetUnits(m_string, m_length, m_capacity, other.m_string, other.m_length);
    return *this;
}

LcUStringBuffer &LcUStringBuffer::operator=(LcUStringBuffer &&other) noexcept
{
    if (this != &other) {
        // Releasing first means that Swap hands the other buffer a null text rather than the old
        // one.
        Release();
        Swap(other);
    }
    return *this;
}

void LcUStringBuffer::Release()
{
    LcUStringCore::Release(m_string, m_length, m_capacity);
}

void LcUStringBuffer::SetString(const char *text)
{
    // Equal pointers mean either the buffer's own whole text or null given to a null buffer, and
    // neither needs work. A pointer further into the own text goes on to SetUnits, which copes
    // with the overlap.
    if (text == m_string)
        return;
    LcUStringCore::SetUnits(m_string, m_length, m_capacity, text, LcUStringCore::Length(text));
}

void LcUStringBuffer::Swap(LcUStringBuffer &other)
{
    std::swap(m_string, other.m_string);
    std::swap(m_length, other.m_length);
    std::swap(m_capacity, other.m_capacity);
}

void LcUStringBuffer::SetAt(int i, char c)
{
    LcUStringCore::SetAt(m_string, m_length, i, c);
}

// When growth fails the old text is lost too, since the core releases it, so callers test m_string
// before writing.
void LcUStringBuffer::Reserve(int n)
{
    LcUStringCore::Reserve(m_string, m_length, m_capacity, n);
}

char *LcUStringBuffer::BeginEditBuffer(int n)
{
    Reserve(n);
    return m_string;
}

void LcUStringBuffer::EndEditBuffer(int n)
{
    LcUStringCore::EndEdit(m_string, m_length, m_capacity, n);
}

void LcUStringBuffer::Append(const char *text)
{
    // The text may be this buffer's own: its length is taken before growing and the core finds it
    // again afterwards, so appending "ab" to itself gives "abab".
    LcUStringCore::Append(m_string, m_length, m_capacity, text, LcUStringCore::Length(text));
}

void LcUStringBuffer::Append(char c)
{
    // A stored terminator would be counted in m_length although the text ends before it, so it is
    // dropped here.
    if (c)
        LcUStringCore::Append(m_string, m_length, m_capacity, &c, 1);
}

int LcUStringBuffer::Replace(const char *pattern, const char *replacement, int all)
{
    // A successful replacement builds the text in new storage and releases the old, so pointers
    // taken earlier from GetString no longer hold.
    return LcUStringCore::Replace(m_string, m_length, m_capacity, pattern, replacement, all);
}

int LcUStringBuffer::IsSpaceMBCS(char c)
{
    // isspace is undefined for negative values other than EOF, which a signed char above 0x7F
    // would give without the cast.
    return std::isspace((unsigned char)c) ? 1 : 0;
}

int LcUStringBuffer::IsSpaceUTF8(char c)
{
    return (c >= 9 && c <= 13) || c == 32;
}

void LcUStringBuffer::TrimLeftMBCS()
{
    LcUStringCore::TrimLeft(m_string, m_length, IsSpaceMBCS);
}

void LcUStringBuffer::TrimRightMBCS()
{
    LcUStringCore::TrimRight(m_string, m_length, IsSpaceMBCS);
}

void LcUStringBuffer::TrimMBCS()
{
    // The left trim goes first because the right trim never removes the first character: three
    // spaces become "" in this order, while the right trim alone would leave one space.
    TrimLeftMBCS();
    TrimRightMBCS();
}

void LcUStringBuffer::TrimLeftUTF8()
{
    LcUStringCore::TrimLeft(m_string, m_length, IsSpaceUTF8);
}

void LcUStringBuffer::TrimRightUTF8()
{
    LcUStringCore::TrimRight(m_string, m_length, IsSpaceUTF8);
}

void LcUStringBuffer::TrimUTF8()
{
    TrimLeftUTF8();
    TrimRightUTF8();
}

int LcUStringBuffer::Format(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int r = FormatV(format, args);
    va_end(args);
    return r;
}

// Formats into the storage, bounded by its capacity; when the run time says the
// output was cut, grows the storage to hold it all and formats again from a
// fresh copy of the arguments.
int LcUStringBuffer::FormatV(const char *format, va_list args)
{
    if (!format) {
        Release();
        return 0;
    }
    Reserve(100);
    if (!m_string)
        return -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        va_list copy;
        va_copy(copy, args);
        int n = std::vsnprintf(m_string, size_t(m_capacity), format, copy);
        va_end(copy);
        if (n < 0) {
            m_string[0] = 0;
            m_length = 0;
            return -1;
        }
        // n leaves out the terminator, so n equal to the capacity already means cut output: with a
        // capacity of 128, 127 characters fit and 128 do not.
        if (n < m_capacity) {
            m_length = n;
            return n;
        }
        // Emptying the buffer here spares Reserve from copying the cut output and leaves "" behind
        // if the length is refused below.
        m_string[0] = 0;
        m_length = 0;
        if (n >= INT_MAX - 1)
            return -1;
        Reserve(n);
        if (!m_string)
            return -1;
    }
    // The second attempt had room for everything the first one measured.
    m_string[0] = 0;
    m_length = 0;
    return -1;
}

void LcUStringBuffer::FormatLocalizedFloat(double value, int decimals, int extend)
{
    if (decimals < 0)
        decimals = 0;
    int p = LcUStringCore::LocalizedPrecision(value, decimals, extend);
    Format("%.*f", p, value);
    // Only zeros from the extended precision are stripped. With decimals 2 and extend set, 0.0005
    // gets p = 5 and prints 0.00050, then loses one zero. An extended p is at least 2 * decimals +
    // 1, so the loop cannot reach the decimal sign.
    if (p != decimals)
        for (int i = 0; i < decimals && m_length > 0 && m_string[m_length - 1] == '0'; ++i)
            m_string[--m_length] = 0;
}

void LcUStringBuffer::FormatCFloat(double value, int decimals, int width)
{
    // The scope must exist before Format runs, because the decimal sign is picked while the number
    // is printed.
    LcUCLocale scope;
    Format("%*.*f", width, decimals, value);
}

int LcUStringBuffer::ReadLocalizedFloat(const char *text, double *value)
{
    if (!text || !value)
        return 0;
    LcUStringBuffer trimmed(text);
    trimmed.TrimMBCS();
    if (trimmed.IsEmpty())
        return 0;
    char *end = nullptr;
    *value = std::strtod(trimmed.m_string, &end);
    // strtod also gives 0 when it can read nothing, so a zero counts only if the text starts with
    // the digit 0: "0.0" passes and "abc" does not.
    if (*value == 0 && trimmed.m_string[0] != '0')
        return 0;
    return end == trimmed.m_string + trimmed.m_length;
}

int LcUStringBuffer::ReadLocalizedInt(const char *text, int *value)
{
    if (!text || !value)
        return 0;
    LcUStringBuffer trimmed(text);
    trimmed.TrimMBCS();
    if (trimmed.IsEmpty())
        return 0;
    char *end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older ERANGE would otherwise be
    // taken for this call's.
    errno = 0;
    long v = std::strtol(trimmed.m_string, &end, 10);
    // Both tests are needed: where long has 64 bits, 3000000000 raises no ERANGE and only the
    // comparison catches it, storing 2147483647.
    bool range = errno == ERANGE || v > INT_MAX || v < INT_MIN;
    *value = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : int(v));
    if (range)
        return 0;
    if (v == 0 && trimmed.m_string[0] != '0')
        return 0;
    return end == trimmed.m_string + trimmed.m_length;
}

int LcUStringBuffer::ReadCFloat(const char *text, double *value)
{
    if (!text || !value)
        return 0;
    char *end = nullptr;
    double v = strtod_l(text, &end, LcUCLocale::Get());
    // Nothing was converted, so *value keeps what the caller had there.
    if (end == text)
        return 0;
    *value = v;
    return 1;
}

const char *LcUStringBuffer::Find(const char *pattern, int start) const
{
    // A start equal to m_length is allowed and points at the terminator, where the search finds
    // nothing.
    if (!m_string || start < 0 || start > m_length)
        return nullptr;
    return LcUString::Find(m_string + start, pattern);
}

void LcUStringBuffer::ExtractSubString(int start, int end, LcUStringBuffer *out) const
{
    LcUString::ExtractSubString(m_string, start, end, out);
}

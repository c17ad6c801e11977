// LcUWideStringBuffer: growable UTF-16 texts, their editing, formatting with
// UTF-16 formats, and the number texts.
//
// The C library's wide functions (wcstod, iswspace, vswprintf) work on
// wchar_t, which is 32 bits here; UTF-16 texts are widened for them where
// needed, and formatting reads the UTF-16 format itself, handing each number
// conversion to snprintf.

#include "string/LcUWideStringBuffer.h"
#include "string/LcUFormatLength.h"

#include <cerrno>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "string/LcUCLocale.h"
#include "string/LcUString.h"
#include "string/LcUStringCore.h"
#include "string/LcUUtf.h"

namespace
{

// The white space test that TrimLeft and TrimRight hand to the shared trimming code. It follows
// the current C locale.
int IsSpaceUnit(unsigned short u)
{
    return std::iswspace(wint_t(u)) ? 1 : 0;
}

typedef std::vector<unsigned short> Units;

// Decodes n bytes onto the end of out. The vector first grows by n units, the most that n bytes
// can give, and is then cut back to the units written.
void AppendUTF8(Units &out, const char *text, long long n)
{
    if (n <= 0)
        return;
    size_t at = out.size();
    out.resize(at + size_t(n));
    bool ok;
    int w = LcUUtf::DecodeUTF8(reinterpret_cast<const unsigned char *>(text), n, out.data() + at, &ok);
    // Bytes that are not UTF-8 (a locale's own characters) stand as U+FFFD.
    out.resize(at + size_t(w));
    // Decoding stops at the first bad sequence, so one U+FFFD stands for it and for everything
    // after it: the bytes 'a', 0xFF, 'b' give "a" and U+FFFD.
    if (!ok)
        out.push_back(0xFFFD);
}

void Pad(Units &out, long long n)
{
    // Negative counts add nothing, so AppendField can pass width - n without checking whether the
    // text is already wider than the field.
    if (n > 0)
        out.insert(out.end(), size_t(n), (unsigned short)' ');
}

// Appends units [text, text + n) with the field's width, justification and padding.
void AppendField(Units &out, const unsigned short *text, long long n, long long width, bool left)
{
    // The text is never cut to the width. "ab" in a width of 5 gets three spaces, before it or,
    // with left set, after it.
    if (!left)
        Pad(out, width - n);
    out.insert(out.end(), text, text + n);
    if (left)
        Pad(out, width - n);
}

// Reads a UTF-16 printf format. Gives false for a format it cannot read
// (an unknown conversion, %n, or an output beyond INT_MAX units).
bool FormatUnits(Units &out, const unsigned short *f, va_list *args)
{
    // Arguments are taken through the pointer, so each conversion continues where the last one
    // stopped. Every va_arg type has to match what the caller passed. On false, out keeps the part
    // already written and the caller has to discard it.
    while (*f) {
        if (*f != '%') {
            out.push_back(*f++);
            continue;
        }
        ++f;
        if (*f == '%') {
            out.push_back('%');
            ++f;
            continue;
        }
        // Flags, width, precision, length: rebuilt as a narrow spec for snprintf.
        std::string spec = "%";
        bool left = false;
        // Flags go into the spec for snprintf, which pads the numbers itself. The left variable
        // serves only the character and string conversions, which are padded here with spaces even
        // when a 0 flag is given.
        while (*f == '-' || *f == '+' || *f == ' ' || *f == '#' || *f == '0' || *f == '\'') {
            if (*f == '-')
                left = true;
            spec.push_back(char(*f++));
        }
        long long width = 0;
        if (*f == '*') {
            // A negative width argument means left justification in its absolute value: -8 adds
            // '-' to the spec and gives width 8. INT_MIN has no positive counterpart in an int, so
            // it becomes INT_MAX.
            int w = va_arg(*args, int);
            if (w < 0) {
                left = true;
                spec.push_back('-');
                w = w == INT_MIN ? INT_MAX : -w;
            }
            width = w;
            ++f;
        } else {
            while (*f >= '0' && *f <= '9') {
                width = width * 10 + (*f++ - '0');
                // Testing after each digit stops a long run of digits before it could overflow the
                // 64-bit value.
                if (width > INT_MAX)
                    return false;
            }
        }
        // -1 stands for no precision. A '.' without digits means 0, and a negative '*' argument
        // counts as if no precision had been given.
        long long precision = -1;
        if (*f == '.') {
            ++f;
            precision = 0;
            if (*f == '*') {
                int p = va_arg(*args, int);
                precision = p < 0 ? -1 : p;
                ++f;
            } else {
                while (*f >= '0' && *f <= '9') {
                    precision = precision * 10 + (*f++ - '0');
                    if (precision > INT_MAX)
                        return false;
                }
            }
        }
        // Values taken from '*' are written into the spec as digits, so snprintf needs only the
        // value itself. "%-*.*f" with 8 and 2 becomes "%-8.2", to which number adds the conversion
        // letter.
        if (width)
            spec += std::to_string(width);
        if (precision >= 0)
            spec += "." + std::to_string(precision);
        // Length modifiers, with the Windows forms I64, I32 and I.
        using enum LcUFormatLength;
        LcUFormatLength length;
        f = LcUReadFormatLength(f, &length);
        unsigned short conv = *f;
        // A format that ends in the middle of a conversion is refused. Going on would step past
        // the terminator.
        if (!conv)
            return false;
        ++f;
        char text[512];
        int n = -1;
        std::string big;
        // Formats one value with the spec built so far. snprintf returns the full length even when
        // the text did not fit, so a long result is formatted again into big: 1e300 with "%.300f"
        // has 602 characters and gets 603 bytes. The conversion letter is ASCII in every case that
        // calls this.
        auto number = [&](auto v, const char *lengthText) {
            std::string full = spec + lengthText + char(conv);
            n = std::snprintf(text, sizeof(text), full.c_str(), v);
            if (n >= int(sizeof(text))) {
                big.resize(size_t(n) + 1);
                std::snprintf(big.data(), big.size(), full.c_str(), v);
            }
        };
        switch (conv) {
        case 'd':
        case 'i':
            switch (length) {
            case eHH:
                // Arguments narrower than int arrive promoted to int, so they are read as int and
                // then narrowed: 300 becomes 44 here.
                number((signed char)va_arg(*args, int), "hh");
                break;
            case eH:
                number((short)va_arg(*args, int), "h");
                break;
            case eL:
                number(va_arg(*args, long), "l");
                break;
            case eLL:
                number(va_arg(*args, long long), "ll");
                break;
            case eJ:
                number(va_arg(*args, intmax_t), "j");
                break;
            case eZ:
                // A signed conversion with eZ reads the signed type ptrdiff_t. The unsigned
                // conversions below do the reverse and read size_t for eT.
                number(va_arg(*args, ptrdiff_t), "t");
                break;
            case eT:
                number(va_arg(*args, ptrdiff_t), "t");
                break;
            default:
                number(va_arg(*args, int), "");
                break;
            }
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            switch (length) {
            case eHH:
                number((unsigned char)va_arg(*args, unsigned), "hh");
                break;
            case eH:
                number((unsigned short)va_arg(*args, unsigned), "h");
                break;
            case eL:
                number(va_arg(*args, unsigned long), "l");
                break;
            case eLL:
                number(va_arg(*args, unsigned long long), "ll");
                break;
            case eJ:
                number(va_arg(*args, uintmax_t), "j");
                break;
            case eZ:
                number(va_arg(*args, size_t), "z");
                break;
            case eT:
                number(va_arg(*args, size_t), "z");
                break;
            default:
                number(va_arg(*args, unsigned), "");
                break;
            }
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            // A float argument arrives promoted to double, so only long double needs a case of its
            // own.
            if (length == eBIGL)
                number(va_arg(*args, long double), "L");
            else
                number(va_arg(*args, double), "");
            break;
        case 'p':
            number(va_arg(*args, void *), "");
            break;
        case 'c':
        case 'C': {
            int c = va_arg(*args, int);
            unsigned short u = (unsigned short)c;
            // A narrow character is a single byte. Above 0x7F it is no complete UTF-8 sequence, so
            // U+FFFD takes its place.
            if (conv == 'C' || length == eH)
                u = (unsigned char)c < 0x80 ? (unsigned char)c : 0xFFFD;
            AppendField(out, &u, 1, width, left);
            // The field is already in out. 0 says that the conversion worked and that nothing in
            // text is left to append.
            n = 0;
            break;
        }
        case 's':
        case 'S': {
            // In these wide formats a plain %s takes a UTF-16 text, while %S and the eH length
            // take an 8-bit one, decoded as UTF-8.
            bool narrow = conv == 'S' || length == eH;
            if (narrow) {
                const char *s = va_arg(*args, const char *);
                Units units;
                if (!s)
                    s = "(null)";
                // Precision counts UTF-16 units, not bytes. One unit comes from at most 3 bytes,
                // so a precision of 2 needs no more than 6 bytes decoded.
                long long bytes = 0;
                while (s[bytes] && (precision < 0 || bytes < precision * 3))
                    ++bytes;
                AppendUTF8(units, s, bytes);
                // Short characters can give more units than asked for: six ASCII bytes decode to 6
                // units, of which a precision of 2 keeps 2.
                long long take = precision >= 0 && precision < (long long)units.size()
                                     ? precision
                                     : (long long)units.size();
                AppendField(out, units.data(), take, width, left);
            } else {
                const unsigned short *s = va_arg(*args, const unsigned short *);
                static const unsigned short nullText[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
                if (!s)
                    s = nullText;
                long long len = 0;
                while (s[len] && (precision < 0 || len < precision))
                    ++len;
                AppendField(out, s, len, width, left);
            }
            n = 0;
            break;
        }
        default:
            // %n and anything unknown.
            return false;
        }
        // Still negative when snprintf itself reported an error.
        if (n < 0)
            return false;
        // Number texts are decoded rather than widened byte by byte, since the locale's decimal
        // point or grouping character may take several bytes.
        if (n > 0)
            AppendUTF8(out, big.empty() ? text : big.c_str(), n);
        // Sizes are held in an int once the text reaches the buffer, so a conversion that brings
        // the output this far makes the format fail.
        if (out.size() >= size_t(INT_MAX - 1))
            return false;
    }
    return true;
}

// A UTF-16 text as wchar_t code points, trimmed of iswspace on both sides.
std::wstring WidenTrimmed(const unsigned short *text)
{
    // The text must not be null when it comes from the number readers; they test for that first.
    long long n = LcUStringCore::Length(text);
    std::wstring w(size_t(n), L'\0');
    // A surrogate pair shrinks to one code point, so n places are enough and the string is then
    // cut to the number written.
    w.resize(size_t(LcUUtf::ToCodePoints(text, n, w.data())));
    size_t a = 0, b = w.size();
    // The second loop stops at a, so a text of white space alone gives an empty result.
    while (a < b && std::iswspace(wint_t(w[a])))
        ++a;
    while (b > a && std::iswspace(wint_t(w[b - 1])))
        --b;
    return w.substr(a, b - a);
}

} // namespace

LcUWideStringBuffer::LcUWideStringBuffer() : m_string(nullptr), m_length(0), m_capacity(0) {}

// Delegating to the default constructor gives the three fields valid null values before SetString
// works on them.
LcUWideStringBuffer::LcUWideStringBuffer(const unsigned short *text) : LcUWideStringBuffer()
{
    SetString(text);
}

LcUWideStringBuffer::LcUWideStringBuffer(const LcUWideStringBuffer &other) : LcUWideStringBuffer()
{
    SetString(other.m_string);
}

LcUWideStringBuffer::LcUWideStringBuffer(LcUWideStringBuffer &&other) noexcept
    : m_string(other.m_string), m_length(other.m_length), m_capacity(other.m_capacity)
{
    // All three fields are reset together: length and capacity must not go on describing storage
    // that now belongs to the new object.
    other.m_string = nullptr;
    other.m_length = 0;
    other.m_capacity = 0;
}

LcUWideStringBuffer::~LcUWideStringBuffer()
{
    Release();
}

LcUWideStringBuffer &LcUWideStringBuffer::operator=(const unsigned short *text)
{
    SetString(text);
    return *this;
}

LcUWideStringBuffer &LcUWideStringBuffer::operator=(const LcUWideStringBuffer &other)
{
    if (this != &other)
        LcUStringCore::SetUnits(m_string, m_length, m_capacity, other.m_string, other.m_length);
    return *this;
}

LcUWideStringBuffer &LcUWideStringBuffer::operator=(LcUWideStringBuffer &&other) noexcept
{
    // Release comes before Swap, so that other receives the released state and not the old text. A
    // self-move would otherwise lose the text.
    if (this != &other) {
        Release();
        Swap(other);
    }
    return *this;
}

void LcUWideStringBuffer::Release()
{
    LcUStringCore::Release(m_string, m_length, m_capacity);
}

void LcUWideStringBuffer::SetString(const unsigned short *text)
{
    if (text == m_string)
        return;
    LcUStringCore::SetUnits(m_string, m_length, m_capacity, text, LcUStringCore::Length(text));
}

void LcUWideStringBuffer::SetString(const unsigned short *text, int n)
{
    LcUStringCore::SetUnits(m_string, m_length, m_capacity, text, n);
}

// Exchanges only the three fields. No text is copied, and pointers obtained earlier now belong to
// the other object.
void LcUWideStringBuffer::Swap(LcUWideStringBuffer &other)
{
    std::swap(m_string, other.m_string);
    std::swap(m_length, other.m_length);
    std::swap(m_capacity, other.m_capacity);
}

void LcUWideStringBuffer::SetAt(int i, unsigned short c)
{
    LcUStringCore::SetAt(m_string, m_length, i, c);
}

void LcUWideStringBuffer::Reserve(int n)
{
    LcUStringCore::Reserve(m_string, m_length, m_capacity, n);
}

// The pointer is read after Reserve, which may move the storage, and it can be null. Writing
// through it does not change m_length, so the caller has to finish with EndEditBuffer and the new
// length.
unsigned short *LcUWideStringBuffer::BeginEditBuffer(int n)
{
    Reserve(n);
    return m_string;
}

void LcUWideStringBuffer::EndEditBuffer(int n)
{
    LcUStringCore::EndEdit(m_string, m_length, m_capacity, n);
}

int LcUWideStringBuffer::SetFromMultiString(const char *text)
{
    // Compared as plain addresses because the types differ. Converting the buffer's own storage
    // into itself would overwrite the source while it is read.
    if (static_cast<const void *>(text) == static_cast<const void *>(m_string))
        return 1;
    return LcUString::ExtractWideString(text, this);
}

int LcUWideStringBuffer::SetFromUTF8String(const char *text)
{
    return LcUString::UTF8ToWideString(text, this);
}

void LcUWideStringBuffer::Append(const unsigned short *text)
{
    LcUStringCore::Append(m_string, m_length, m_capacity, text, LcUStringCore::Length(text));
}

void LcUWideStringBuffer::Append(unsigned short c)
{
    // A zero unit would act as a terminator in the middle of the text, so it is ignored.
    if (c)
        LcUStringCore::Append(m_string, m_length, m_capacity, &c, 1);
}

int LcUWideStringBuffer::Replace(const unsigned short *pattern, const unsigned short *replacement, int all)
{
    return LcUStringCore::Replace(m_string, m_length, m_capacity, pattern, replacement, all);
}

void LcUWideStringBuffer::TrimLeft()
{
    LcUStringCore::TrimLeft(m_string, m_length, IsSpaceUnit);
}

void LcUWideStringBuffer::TrimRight()
{
    LcUStringCore::TrimRight(m_string, m_length, IsSpaceUnit);
}

void LcUWideStringBuffer::Trim()
{
    TrimLeft();
    TrimRight();
}

int LcUWideStringBuffer::Format(const unsigned short *format, ...)
{
    va_list args;
    va_start(args, format);
    int r = FormatV(format, args);
    va_end(args);
    return r;
}

// Gives the length in units, or -1 when the format cannot be read or no storage is available. A
// null format releases the text and gives 0.
int LcUWideStringBuffer::FormatV(const unsigned short *format, va_list args)
{
    if (!format) {
        Release();
        return 0;
    }
    // The output is built apart from the buffer, so the format or a string argument may point into
    // this very buffer, as in b.Format(f, b.GetString()).
    Units out;
    va_list copy;
    // On some platforms a va_list parameter is really a pointer, and its address would have the
    // wrong type for FormatUnits. A local copy has the right one and leaves the caller's list
    // alone.
    va_copy(copy, args);
    bool ok = FormatUnits(out, format, &copy);
    va_end(copy);
    // Asks for room for at least 100 units, on failure too, so that a bad format leaves an empty
    // text and not a null one.
    Reserve(ok && out.size() > 100 ? int(out.size()) : 100);
    if (!m_string)
        return -1;
    if (!ok) {
        m_string[0] = 0;
        m_length = 0;
        return -1;
    }
    LcUStringCore::SetUnits(m_string, m_length, m_capacity, out.data(), int(out.size()));
    return m_length;
}

void LcUWideStringBuffer::FormatLocalizedFloat(double value, int decimals, int extend)
{
    if (decimals < 0)
        decimals = 0;
    // The helper may choose more decimals than asked for. Only then are trailing zeros taken off,
    // at most as many as decimals: with decimals 2 and p 4, 1.5 is written as "1.5000" and
    // shortened to "1.50".
    int p = LcUStringCore::LocalizedPrecision(value, decimals, extend);
    static const unsigned short format[] = {'%', '.', '*', 'f', 0};
    Format(format, p, value);
    if (p != decimals)
        for (int i = 0; i < decimals && m_length > 0 && m_string[m_length - 1] == '0'; ++i)
            m_string[--m_length] = 0;
}

void LcUWideStringBuffer::FormatCFloat(double value, int decimals, int width)
{
    // The object lives until the end of the method and so spans the Format call, whose snprintf
    // takes its decimal point from the current locale. With width 8 and 2 decimals, 3.14159 gives
    // four spaces and "3.14".
    LcUCLocale scope;
    static const unsigned short format[] = {'%', '*', '.', '*', 'f', 0};
    Format(format, width, decimals, value);
}

// Succeeds only if the whole text, apart from white space around it, is one number in the current
// locale. *value may be written even when the result is 0: "12x" stores 12 and gives 0.
int LcUWideStringBuffer::ReadLocalizedFloat(const unsigned short *text, double *value)
{
    if (!text || !value)
        return 0;
    std::wstring w = WidenTrimmed(text);
    if (w.empty())
        return 0;
    wchar_t *end = nullptr;
    *value = std::wcstod(w.c_str(), &end);
    // wcstod also returns 0 when it finds no number. A zero therefore counts only if the text
    // starts with '0', which refuses "abc" and equally "-0".
    if (*value == 0 && w[0] != L'0')
        return 0;
    return end == w.c_str() + w.size();
}

int LcUWideStringBuffer::ReadLocalizedInt(const unsigned short *text, int *value)
{
    if (!text || !value)
        return 0;
    std::wstring w = WidenTrimmed(text);
    if (w.empty())
        return 0;
    wchar_t *end = nullptr;
    // wcstol sets errno only on overflow and never clears it, so an older ERANGE would otherwise
    // be taken for its own.
    errno = 0;
    long v = std::wcstol(w.c_str(), &end, 10);
    // Where long is wider than int, values beyond int raise no ERANGE and need the direct
    // comparison. "3000000000" stores INT_MAX and gives 0.
    bool range = errno == ERANGE || v > INT_MAX || v < INT_MIN;
    *value = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : int(v));
    if (range)
        return 0;
    if (v == 0 && w[0] != L'0')
        return 0;
    // The base is fixed at 10, so "010" reads as 10, while "0x10" stops at the 'x' and gives 0.
    return end == w.c_str() + w.size();
}

// Unlike the localized readers, this one accepts text after the number: "1.5mm" gives 1.5 and the
// result 1. *value is left alone on failure.
int LcUWideStringBuffer::ReadCFloat(const unsigned short *text, double *value)
{
    if (!text || !value)
        return 0;
    // Leading white space as the wide scan skips it; a number in the C locale
    // is ASCII, so the scan stops at the first other unit.
    while (*text && std::iswspace(wint_t(*text)))
        ++text;
    std::string narrow;
    for (; *text && *text < 0x80; ++text)
        narrow.push_back(char(*text));
    char *end = nullptr;
    // The locale is passed to this one call, so reading does not depend on the current locale's
    // decimal point.
    double v = strtod_l(narrow.c_str(), &end, LcUCLocale::Get());
    if (end == narrow.c_str())
        return 0;
    *value = v;
    return 1;
}

const unsigned short *LcUWideStringBuffer::Find(const unsigned short *pattern, int start) const
{
    // A start equal to the length is allowed: it points at the terminator and searches an empty
    // rest. The pointer returned leads into this buffer, so it holds only until the text is
    // changed or moved.
    if (!m_string || start < 0 || start > m_length)
        return nullptr;
    return LcUWideString::Find(m_string + start, pattern);
}

void LcUWideStringBuffer::ExtractSubString(int start, int end, LcUWideStringBuffer *out) const
{
    LcUWideString::ExtractSubString(m_string, start, end, out);
}

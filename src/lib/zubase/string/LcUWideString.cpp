// LcUWideString: owned UTF-16 texts, the raw-pointer operations on UTF-16
// texts, and the conversions from UTF-16 to 8-bit texts.

#include "string/LcUWideString.h"

#include <cwctype>

#include "platform/LcUSysString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUStringCore.h"
#include "string/LcUUtf.h"
#include "string/LcUWideStringBuffer.h"

namespace
{
// towlower/towupper of one unit; a unit that would map outside the basic
// plane (or onto a surrogate) is left as it is.
unsigned short MapUnit(unsigned short u, bool lower)
{
    // Half of a surrogate pair has no case of its own, so it passes through and the pair around it
    // stays intact.
    if (u >= 0xD800 && u <= 0xDFFF)
        return u;
    // The result may be wider than 16 bits, so it is held as wint_t and tested before it is
    // narrowed.
    wint_t m = lower ? std::towlower(wint_t(u)) : std::towupper(wint_t(u));
    if (m > 0xFFFF || (m >= 0xD800 && m <= 0xDFFF))
        return u;
    return (unsigned short)m;
}
} // namespace

LcUWideString::LcUWideString() : m_string(nullptr) {}

LcUWideString::LcUWideString(const unsigned short *text) : m_string(AllocAndCopy(text)) {}

LcUWideString::LcUWideString(const unsigned short *text, int n) : m_string(AllocAndCopy(text, n)) {}

LcUWideString::LcUWideString(const LcUWideString &other) : m_string(AllocAndCopy(other.m_string)) {}

// Takes over the storage without allocating. The source becomes null, so its destructor does not
// free the same text a second time.
LcUWideString::LcUWideString(LcUWideString &&other) noexcept : m_string(other.m_string)
{
    other.m_string = nullptr;
}

LcUWideString::~LcUWideString()
{
    Dealloc(m_string);
}

LcUWideString &LcUWideString::operator=(const unsigned short *text)
{
    SetString(text);
    return *this;
}

LcUWideString &LcUWideString::operator=(const LcUWideString &other)
{
    SetString(other.m_string);
    return *this;
}

LcUWideString &LcUWideString::operator=(LcUWideString &&other) noexcept
{
    // Without this test a self-move would free the text and then keep a pointer to it.
    if (this != &other) {
        Dealloc(m_string);
        m_string = other.m_string;
        other.m_string = nullptr;
    }
    return *this;
}

void LcUWideString::SetString(const unsigned short *text)
{
    // Setting the object to its own pointer, or null to null, changes nothing and saves a copy.
    if (text == m_string)
        return;
    // The copy is made before the old text is freed because text may point into this object's own
    // storage, as in s.SetString(s.GetString() + 2).
    unsigned short *copy = AllocAndCopy(text);
    Dealloc(m_string);
    m_string = copy;
}

void LcUWideString::SetString(const unsigned short *text, int n)
{
    unsigned short *copy = AllocAndCopy(text, n);
    Dealloc(m_string);
    m_string = copy;
}

void LcUWideString::Swap(LcUWideString &other)
{
    unsigned short *t = m_string;
    m_string = other.m_string;
    other.m_string = t;
}

int LcUWideString::SetFromMultiString(const char *text)
{
    if (!text) {
        SetString(nullptr);
        return 1;
    }
    LcUWideStringBuffer buffer;
    // The result is kept aside while the buffer is copied, because on failure the buffer holds the
    // failure text and the object has to take that too.
    int r = LcUString::ExtractWideString(text, &buffer);
    SetString(buffer.GetString(), buffer.GetLength());
    return r;
}

int LcUWideString::SetFromUTF8String(const char *text)
{
    LcUWideStringBuffer buffer;
    int r = LcUString::UTF8ToWideString(text, &buffer);
    // A null buffer makes the object null, which callers can tell apart from an empty text through
    // IsNull.
    if (buffer.IsNull())
        SetString(nullptr);
    else
        SetString(buffer.GetString(), buffer.GetLength());
    return r;
}

int LcUWideString::GetLength(const unsigned short *text)
{
    return LcUStringCore::Length(text);
}

int LcUWideString::IsEmpty(const unsigned short *text)
{
    return !text || !*text;
}

int LcUWideString::Equal(const unsigned short *a, const unsigned short *b)
{
    return LcUStringCore::Equal(a, b);
}

int LcUWideString::Strcmp(const unsigned short *a, const unsigned short *b)
{
    int r;
    // The ordinal comparison, which reads both texts, is reached only when OrderNulls has not
    // already settled the order.
    if (LcUStringCore::OrderNulls(a, b, &r))
        return r;
    return LcUStringCore::Ordinal(a, b);
}

int LcUWideString::Stricmp(const unsigned short *a, const unsigned short *b)
{
    int r;
    if (LcUStringCore::OrderNulls(a, b, &r))
        return r;
    return LcUSysString::WideStricmp(a, b);
}

const unsigned short *LcUWideString::Find(const unsigned short *text, const unsigned short *pattern)
{
    return LcUStringCore::Find(text, pattern);
}

const unsigned short *LcUWideString::FindLastChar(const unsigned short *text, unsigned short c)
{
    return LcUStringCore::FindLastChar(text, c);
}

int LcUWideString::HasPrefix(const unsigned short *text, const unsigned short *prefix)
{
    return LcUStringCore::HasPrefix(text, prefix);
}

int LcUWideString::HasSuffix(const unsigned short *text, const unsigned short *suffix)
{
    return LcUStringCore::HasSuffix(text, suffix);
}

// Each unit is replaced by exactly one unit, so the length stays the same and Dealloc still
// computes the right size afterwards.
void LcUWideString::LowerCase(unsigned short *text)
{
    if (text)
        for (; *text; ++text)
            *text = MapUnit(*text, true);
}

void LcUWideString::UpperCase(unsigned short *text)
{
    if (text)
        for (; *text; ++text)
            *text = MapUnit(*text, false);
}

// Cuts the half-open range [start, end), counted in units, so a range may split a surrogate pair.
// From "abcde", 1 and 3 give "bc".
void LcUWideString::ExtractSubString(const unsigned short *text, int start, int end, LcUWideStringBuffer *out)
{
    if (!out)
        return;
    if (!text) {
        out->SetString(nullptr);
        return;
    }
    int n = GetLength(text);
    // A range that is reversed, empty or partly outside the text is not clipped: it gives the
    // empty text. For "abcde" both (3, 3) and (2, 6) do so. A null text was handled above and
    // gives null instead.
    if (start < 0 || start >= end || end > n) {
        static const unsigned short empty[1] = {0};
        out->SetString(empty);
        return;
    }
    out->SetString(text + start, end - start);
}

// For "ab" the steps are 5 × 0 + 97 = 97 and 5 × 97 + 98 = 583. Overflow wraps modulo 2^32. Null
// and the empty text both hash to 0, so an equal hash does not tell them apart.
unsigned int LcUWideString::Hash(const unsigned short *text)
{
    if (!text)
        return 0;
    unsigned int h = 0;
    for (; *text; ++text)
        h = 5u * h + *text;
    return h;
}

unsigned short *LcUWideString::AllocAndCopy(const unsigned short *text)
{
    if (!text)
        return nullptr;
    return LcUStringCore::Copy(text, GetLength(text));
}

// The caller must make sure that n units can be read at text. A count of 0 with a non-null text
// goes on to Copy, while a negative count gives null.
unsigned short *LcUWideString::AllocAndCopy(const unsigned short *text, int n)
{
    if (!text || n < 0)
        return nullptr;
    return LcUStringCore::Copy(text, n);
}

void LcUWideString::Dealloc(unsigned short *text)
{
    // The size handed back counts the terminator: a text of 5 units is released as 6. The sum is
    // done in 64 bits so that the + 1 cannot overflow an int.
    if (text)
        LcUStringCore::DeallocUnits(text, (long long)GetLength(text) + 1);
}

// Tries one conversion into a buffer of generous size, and only if that fails measures the text
// and converts it again.
int LcUWideString::ExtractMultiString(const unsigned short *text, LcUStringBuffer *out)
{
    if (!out)
        return 0;
    if (!text) {
        out->SetString(nullptr);
        return 1;
    }
    if (!*text) {
        out->SetString("");
        return 1;
    }
    // UTF-8 needs at most 3 bytes per unit; other code pages may need more,
    // and then the text is measured first.
    long long units = GetLength(text);
    // The product is 64-bit, so it cannot overflow before the test. Texts of up to 715,827,881
    // units take this quick path.
    if (units * 3 < INT_MAX - 1) {
        out->Reserve(int(units * 3));
        char *dst = out->BeginEditBuffer();
        if (dst) {
            int n = LcUSysString::WideCharToMultiByte(text, dst, out->GetCapacity());
            // The count includes the terminator, hence n - 1 as the length. Zero or less does not
            // end the method but falls through to the measuring path.
            if (n > 0) {
                out->EndEditBuffer(n - 1);
                return 1;
            }
        }
    }
    // A null destination of size 0 asks only for the number of bytes needed, terminator included.
    int count = LcUSysString::WideCharToMultiByte(text, nullptr, 0);
    if (count <= 0) {
        out->SetString("WCSTOMBS CONVERSION FAILED!");
        return 0;
    }
    out->Reserve(count - 1);
    char *dst = out->BeginEditBuffer();
    int n = dst ? LcUSysString::WideCharToMultiByte(text, dst, out->GetCapacity()) : -1;
    // The second pass must write exactly what the first one measured. A null edit buffer arrives
    // here as -1 and so fails as well.
    if (n != count) {
        out->SetString("WCSTOMBS INTERNAL FAILURE!");
        return 0;
    }
    out->EndEditBuffer(count - 1);
    return 1;
}

void LcUWideString::ExtractUTF8String(const unsigned short *text, LcUStringBuffer *out)
{
    if (!out)
        return;
    if (!text) {
        out->SetString(nullptr);
        return;
    }
    long long units = GetLength(text);
    // EncodeUTF8 does not check its output space, so the worst case of 3 bytes per unit has to fit
    // an int capacity before anything is written. A longer text gives null.
    if (units * 3 >= INT_MAX - 1) {
        out->SetString(nullptr);
        return;
    }
    out->Reserve(int(units * 3));
    char *dst = out->BeginEditBuffer();
    if (!dst)
        return;
    // The encoder writes no terminator, and its count is often below the reserved size: 4 ASCII
    // units reserve 12 bytes and use 4. EndEditBuffer is told the real length.
    long long n = LcUUtf::EncodeUTF8(text, units, dst);
    out->EndEditBuffer(int(n));
}

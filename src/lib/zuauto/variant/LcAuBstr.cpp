// Length-prefixed strings and their UTF-8 forms.
#include "variant/LcAuBstr.h"
#include "variant/LcAuUtf.h"

#include <cstdlib>
#include <limits>

namespace
{
// The prefix is 4 bytes; keep the units 8-byte aligned for the allocator.
constexpr std::size_t kPrefix = 4;
// Longest string in units: its byte length must fit the 32-bit prefix.
constexpr unsigned kMaxUnits = (0x7FFFFFF0u - kPrefix) / sizeof(OLECHAR);

std::uint32_t *PrefixOf(BSTR text)
{
    return reinterpret_cast<std::uint32_t *>(reinterpret_cast<char *>(text) - kPrefix);
}
} // namespace

BSTR SysAllocStringLen(const OLECHAR *text, unsigned length)
{
    if (length > kMaxUnits)
        return nullptr;
    std::size_t bytes = kPrefix + (std::size_t(length) + 1) * sizeof(OLECHAR);
    char *block = static_cast<char *>(std::malloc(bytes));
    if (!block)
        return nullptr;
    std::uint32_t byteLength = length * sizeof(OLECHAR);
    std::memcpy(block, &byteLength, kPrefix);
    BSTR units = reinterpret_cast<BSTR>(block + kPrefix);
    if (text)
        std::memcpy(units, text, length * sizeof(OLECHAR));
    else
        std::memset(units, 0, length * sizeof(OLECHAR));
    units[length] = 0;
    return units;
}

BSTR SysAllocStringByteLen(const char *data, unsigned length)
{
    if (length > kMaxUnits * sizeof(OLECHAR))
        return nullptr;
    // The bytes, then two zero bytes, rounded up to whole units.
    std::size_t bytes = kPrefix + std::size_t(length) + sizeof(OLECHAR) + 1;
    char *block = static_cast<char *>(std::calloc(bytes, 1));
    if (!block)
        return nullptr;
    std::uint32_t byteLength = length;
    std::memcpy(block, &byteLength, kPrefix);
    if (data)
        std::memcpy(block + kPrefix, data, length);
    return reinterpret_cast<BSTR>(block + kPrefix);
}

BSTR SysAllocString(const OLECHAR *text)
{
    if (!text)
        return nullptr;
    unsigned n = 0;
    while (text[n] && n <= kMaxUnits)
        ++n;
    return SysAllocStringLen(text, n);
}

BSTR SysAllocString(const char16_t *text)
{
    if (!text)
        return nullptr;
    unsigned n = 0;
    while (text[n] && n <= kMaxUnits)
        ++n;
    BSTR out = SysAllocStringLen(nullptr, n);
    if (out)
        for (unsigned i = 0; i < n; ++i)
            out[i] = static_cast<OLECHAR>(text[i]);
    return out;
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(PrefixOf(text));
}

unsigned SysStringByteLen(BSTR text)
{
    if (!text)
        return 0;
    std::uint32_t n;
    std::memcpy(&n, PrefixOf(text), kPrefix);
    return n;
}

unsigned SysStringLen(BSTR text)
{
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

bool LcAuUtf8ToBstr(const char *text, std::size_t length, BSTR *out)
{
    *out = nullptr;
    std::u16string units;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    std::size_t i = 0;
    while (i < length) {
        // Bad or truncated sequences, overlong forms, surrogates and values
        // past U+10FFFF are refused.
        unsigned cp = 0;
        int n = LcAuDecodeUtf8(p + i, length - i, &cp);
        if (n < 0)
            return false;
        LcAuAppendUtf16(&units, cp);
        i += std::size_t(n);
    }
    if (units.size() > kMaxUnits)
        return false;
    BSTR b = SysAllocStringLen(nullptr, static_cast<unsigned>(units.size()));
    if (!b)
        return false;
    for (std::size_t k = 0; k < units.size(); ++k)
        b[k] = units[k];
    *out = b;
    return true;
}

bool LcAuBstrToUtf8(BSTR text, std::string *out)
{
    out->clear();
    unsigned n = SysStringLen(text);
    std::string s;
    s.reserve(n);
    for (unsigned i = 0; i < n;) {
        unsigned cp = 0;
        int units = LcAuDecodeUtf16(text, n, i, &cp);
        if (units == 0)
            return false; // a lone surrogate has no UTF-8 form
        LcAuAppendUtf8(&s, cp);
        i += unsigned(units);
    }
    out->swap(s);
    return true;
}

BSTR LcAuBstrFromAscii(const char *text)
{
    std::size_t n = text ? std::strlen(text) : 0;
    if (n > kMaxUnits)
        return nullptr;
    BSTR b = SysAllocStringLen(nullptr, static_cast<unsigned>(n));
    if (b)
        for (std::size_t i = 0; i < n; ++i)
            b[i] = static_cast<unsigned char>(text[i]);
    return b;
}

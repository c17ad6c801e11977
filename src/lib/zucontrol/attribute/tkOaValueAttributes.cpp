/*
 * Converts the values of text, number and byte-block attributes to and from the types scripts use.
 * Getters resolve the attribute through Read() inside Guard; setters check the write lock before
 * they resolve and change the attribute. Numbers travel as hexadecimal text, and ParseHex reads
 * whatever FormatHex writes back to the same number. Byte blocks are only read here, as a byte
 * string, an array or a key.
 */
#include "attribute/tkOaValueAttributes.h"

#include <cstring>
#include <limits>
#include <new>

#include "attribute/LcOaBinaryAttribute.h"
#include "attribute/LcOaNameAttribute.h"
#include "attribute/LcOaNat64Attribute.h"
#include "attribute/LcOaTextAttribute.h"
#include "attribute/tkAttrText.h"
#include "convert/LcOcomValueConvert.h"
#include "variant/LcAuSafeArray.h"

namespace
{

// Unlike isspace, this does not depend on the locale and takes negative char values, which bytes
// of UTF-8 text can have.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// -1 marks any other character, which ends the number in ParseHex; 'b' gives 98 - 97 + 10 = 11.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

// Text attribute.

HRESULT tkOaTextAttribute::get_Text(BSTR *result)
{
    return Guard([&] {
        *result = NewTextBstr(Read()->GetTextString());
        return S_OK;
    });
}

HRESULT tkOaTextAttribute::put_Text(BSTR value)
{
    // A null BSTR stands for the empty string in COM, so it clears the text.
    return Write([&](LcOaTextAttribute *a) { a->SetText(value ? value : kEmptyText); });
}

// Nat64 attribute.

std::string tkOaNat64Attribute::FormatHex(std::uint64_t value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    // Sixteen digits at most and the terminator, filled from the end. 47 puts 'F' at 15 and '2' at
    // 14 and returns "2F"; the do loop gives zero its one digit.
    char buffer[17];
    int at = 16;
    buffer[at] = 0;
    do {
        buffer[--at] = kDigits[value & 0xF];
        value >>= 4;
    } while (value);
    return std::string(buffer + at);
}

bool tkOaNat64Attribute::ParseHex(const std::string &text, std::uint64_t *out)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A prefix counts only when a digit follows it; "0x" alone reads as 0.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigit(text[i + 2]) >= 0)
        i += 2;
    std::uint64_t value = 0;
    bool any = false;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        int d = HexDigit(text[i]);
        if (d < 0)
            break;
        any = true;
        // Tested before the shift, which would push a non-zero top digit out. Sixteen F digits
        // still pass, as the value is exactly the limit before the last one; a seventeenth sets
        // the flag.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4))
            overflow = true;
        value = (value << 4) | static_cast<std::uint64_t>(d);
    }
    if (!any)
        return false;
    // Overflow wins over the sign. A minus wraps modulo 2^64, so "-1" becomes FFFFFFFFFFFFFFFF.
    if (overflow)
        value = std::numeric_limits<std::uint64_t>::max();
    else if (negative)
        value = ~value + 1;
    *out = value;
    return true;
}

HRESULT tkOaNat64Attribute::get_Nat64Hex(BSTR *result)
{
    return Guard([&] {
        const std::string hex = FormatHex(Read()->GetValue());
        BSTR b = LcAuBstrFromAscii(hex.c_str());
        if (!b)
            throw std::bad_alloc();
        *result = b;
        return S_OK;
    });
}

HRESULT tkOaNat64Attribute::put_Nat64Hex(BSTR value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        write.Check(LcOcomLock::eCHECK_WRITE);
        // Read before anything changes: a text without a number keeps the
        // value as it was.
        std::string text;
        std::uint64_t number = 0;
        // A null value leaves the text empty, so ParseHex refuses it like a text without digits.
        if ((value && !LcAuBstrToUtf8(value, &text)) || !ParseHex(text, &number))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        ResolveKind()->SetValue(number);
        return S_OK;
    });
}

// Binary attribute.

HRESULT tkOaBinaryAttribute::get_NumBytes(std::int32_t *result)
{
    return Guard([&] {
        *result = Read()->GetLength();
        return S_OK;
    });
}

HRESULT tkOaBinaryAttribute::get_StringByteData(BSTR *result)
{
    return Guard([&] {
        const LcOaBinaryAttribute *a = Read();
        // Bytes are copied unconverted, two to a character, and the length counts bytes, so an odd
        // number is kept exactly.
        BSTR b = a->GetLength() > 0 && a->GetData()
                     ? SysAllocStringByteLen(reinterpret_cast<const char *>(a->GetData()),
                                             static_cast<unsigned>(a->GetLength()))
                     : NewTextBstr(nullptr);
        if (!b)
            throw std::bad_alloc();
        *result = b;
        return S_OK;
    });
}

HRESULT tkOaBinaryAttribute::get_ArrayData(VARIANT *result)
{
    return Guard([&] {
        // VariantClear frees what the variant holds, so it must come in initialised.
        VariantClear(result);
        const LcOaBinaryAttribute *a = Read();
        if (a->GetLength() <= 0 || !a->GetData()) {
            result->vt = VT_NULL;
            return S_OK;
        }
        SAFEARRAY *array =
            SafeArrayCreateVector(VT_UI1, GetArrayBase(), static_cast<std::uint32_t>(a->GetLength()));
        if (!array)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        void *data = nullptr;
        if (SafeArrayAccessData(array, &data) != S_OK) {
            SafeArrayDestroy(array);
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        }
        std::memcpy(data, a->GetData(), static_cast<std::size_t>(a->GetLength()));
        // Ends the access lock before the variant takes the array over; a locked array could not
        // be destroyed by the caller.
        SafeArrayUnaccessData(array);
        result->vt = VT_ARRAY | VT_UI1;
        result->parray = array;
        return S_OK;
    });
}

HRESULT tkOaBinaryAttribute::get_RawData(std::int32_t *result)
{
    return Guard([&] {
        const LcOaBinaryAttribute *a = Read();
        *result = a->GetLength() > 0 && a->GetData() ? static_cast<std::int32_t>(GetObjectKey()) : 0;
        return S_OK;
    });
}

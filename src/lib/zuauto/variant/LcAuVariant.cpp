// VARIANT life cycle and type conversion in the C locale.
#include "variant/LcAuVariant.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "dispatch/LcAuDispatch.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuSafeArray.h"

// Range of a DATE: 1 January 100 to 31 December 9999.
static constexpr double kMinDate = -657434.0;
// Exclusive bound: the last accepted day is 2958465, and this limit one day later lets through any
// time of day on it, such as 2958465.75.
static constexpr double kMaxDate = 2958466.0;

// Overwrites without freeing, so it suits raw storage or a value whose content was already
// released or moved away. Called on a value that still owns a BSTR, array or reference, it would
// leak it.
void VariantInit(VARIANT *v)
{
    std::memset(v, 0, sizeof(VARIANT));
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT *v)
{
    if (!v)
        return E_INVALIDARG;
    if (v->vt & VT_BYREF) {
        // Borrowed: nothing to free.
    } else if (v->vt & VT_ARRAY) {
        // If the array cannot be destroyed, the value returns untouched and still owns it.
        HRESULT hr = SafeArrayDestroy(v->parray);
        if (FAILED(hr))
            return hr;
    } else {
        switch (v->vt) {
        case VT_BSTR:
            SysFreeString(v->bstrVal);
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (v->punkVal)
                v->punkVal->Release();
            break;
        default:
            break;
        }
    }
    // Resetting after the release makes a second clear harmless, since the pointer and the type
    // are both gone.
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT *dest, const VARIANT *src)
{
    if (!dest || !src)
        return E_INVALIDARG;
    if (dest == src)
        return S_OK;
    // A bitwise copy is the whole job for plain numbers and by-reference values, which go on
    // sharing the storage they point to. Owned content is replaced below, all before dest is
    // cleared, so a failed duplication leaves dest as it was.
    VARIANT copy = *src;
    if (!(src->vt & VT_BYREF)) {
        if (src->vt & VT_ARRAY) {
            HRESULT hr = SafeArrayCopy(src->parray, &copy.parray);
            if (FAILED(hr))
                return hr;
        } else if (src->vt == VT_BSTR && src->bstrVal) {
            // Copying by stored length keeps embedded zero characters. A null bstrVal skips this
            // branch and stays null in the copy.
            copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal) {
            src->punkVal->AddRef();
        }
    }
    // Cleared only now because releasing dest could also drop the last hold on something src
    // refers to; the copy already has its own.
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

namespace
{
// A source value reduced to one of three forms.
struct Scalar
{
    enum Kind
    {
        eNumber,
        eBool,
        eText,
        eNull
    } kind = eNumber;
    double number = 0; // numbers, dates and booleans (-1/0)
    bool integral = true;
    BSTR text = nullptr; // borrowed
};

// A fixed ASCII set, so the result does not depend on the process locale.
bool IsSpace(OLECHAR c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Parses a decimal number: optional sign, digits with an optional '.', an
// optional exponent, white space around. No hex, no thousands separators, no
// "inf" or "nan".
bool ParseNumber(BSTR text, double *out)
{
    // A null BSTR has length 0 and so fails the empty test below.
    unsigned n = SysStringLen(text), b = 0, e = n;
    while (b < e && IsSpace(text[b]))
        ++b;
    while (e > b && IsSpace(text[e - 1]))
        --e;
    if (b == e || e - b > 400)
        return false;
    std::string s;
    bool digits = false;
    for (unsigned i = b; i < e; ++i) {
        OLECHAR c = text[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (!(c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
            return false;
        s.push_back(char(c));
    }
    // The filter above lets through text made of signs, points and exponent letters alone, such as
    // "." or "e"; at least one digit is required.
    if (!digits)
        return false;
    const char *p = s.data(), *end = s.data() + s.size();
    if (*p == '+')
        ++p;
    // from_chars takes no '+' and reads in the C locale.
    auto r = std::from_chars(p, end, *out, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range)
        *out = (*p == '-') ? -HUGE_VAL : HUGE_VAL;
    else if (r.ec != std::errc())
        return false;
    // The whole text must be consumed: "1.5.2" stops at the second point and "1e" at the letter,
    // so both are refused.
    return r.ptr == end;
}

// Lowers only the ASCII letters of text, so word has to be given in lower case.
bool EqualsNoCase(BSTR text, const char *word)
{
    unsigned n = SysStringLen(text);
    if (n != std::strlen(word))
        return false;
    for (unsigned i = 0; i < n; ++i) {
        OLECHAR c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = OLECHAR(c - 'A' + 'a');
        if (c != OLECHAR(word[i]))
            return false;
    }
    return true;
}

// Rounds half to even.
double RoundHalfEven(double x)
{
    // With floor, d lies in 0 to 1 for negative numbers too: -2.5 gives f = -3 and d = 0.5, and
    // since -3 is odd the result is -2.
    double f = std::floor(x), d = x - f;
    if (d > 0.5)
        return f + 1;
    if (d < 0.5)
        return f;
    // An infinity also arrives here, as its d is NaN and fails both comparisons. It comes out
    // still infinite, and the range check in ToInteger catches it.
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

HRESULT ToInteger(const Scalar &s, double lo, double hi, double *out)
{
    double x = s.number;
    if (s.kind == Scalar::eText && !ParseNumber(s.text, &x))
        return DISP_E_TYPEMISMATCH;
    // NaN would pass both range comparisons below and reach the caller's integer cast, which is
    // undefined for it.
    if (std::isnan(x))
        return DISP_E_OVERFLOW;
    // Rounding precedes the range check, so for VT_UI1 255.4 becomes 255 and fits, while 255.5
    // becomes 256 and overflows.
    x = RoundHalfEven(x);
    if (x < lo || x > hi)
        return DISP_E_OVERFLOW;
    *out = x;
    return S_OK;
}

HRESULT ToReal(const Scalar &s, double *out)
{
    double x = s.number;
    if (s.kind == Scalar::eText && !ParseNumber(s.text, &x))
        return DISP_E_TYPEMISMATCH;
    *out = x;
    return S_OK;
}

// "%.<digits>G" without the locale: to_chars with the general format, the
// exponent letter in upper case.
BSTR FormatReal(double x, int digits)
{
    char buf[64];
    if (std::isnan(x))
        return LcAuBstrFromAscii("NaN");
    if (std::isinf(x))
        return LcAuBstrFromAscii(x < 0 ? "-Infinity" : "Infinity");
    // One byte is held back for the terminator, which to_chars does not write.
    auto r = std::to_chars(buf, buf + sizeof buf - 1, x, std::chars_format::general, digits);
    *r.ptr = 0;
    for (char *p = buf; *p; ++p)
        if (*p == 'e')
            *p = 'E';
    return LcAuBstrFromAscii(buf);
}

// The order of the tests matters: VT_EMPTY and booleans also carry a number, and would otherwise
// come out as "0" or "-1" whatever the flags. The caller owns the BSTR in out.
HRESULT ToText(const Scalar &s, VARTYPE from, std::uint16_t flags, BSTR *out)
{
    if (s.kind == Scalar::eText) {
        *out = SysAllocStringLen(s.text, SysStringLen(s.text));
    } else if (from == VT_EMPTY) {
        *out = SysAllocStringLen(nullptr, 0);
    } else if (s.kind == Scalar::eBool) {
        const char *t = (flags & VARIANT_ALPHABOOL) ? (s.number ? "True" : "False") : (s.number ? "-1" : "0");
        *out = LcAuBstrFromAscii(t);
    } else if (from == VT_DATE) {
        return DISP_E_TYPEMISMATCH;
    } else if (s.integral) {
        *out = LcAuBstrFromAscii(std::to_string(static_cast<long long>(s.number)).c_str());
    } else {
        *out = FormatReal(s.number, from == VT_R4 ? 7 : 15);
    }
    // A null result means memory ran out, except where the source text was itself null.
    return *out || (s.kind == Scalar::eText && !s.text) ? S_OK : E_OUTOFMEMORY;
}
} // namespace

HRESULT VariantChangeType(VARIANT *dest, const VARIANT *src, std::uint16_t flags, VARTYPE vt)
{
    if (!dest || !src)
        return E_INVALIDARG;
    if ((src->vt & (VT_BYREF | VT_ARRAY)) || (vt & (VT_BYREF | VT_ARRAY)))
        return DISP_E_TYPEMISMATCH;
    // Same type means a plain copy; this is also how VT_NULL converts to VT_NULL, which the scalar
    // path below refuses.
    if (src->vt == vt)
        return VariantCopy(dest, src);

    // An object converts to another interface of itself, or through its
    // value property to anything else.
    if (src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) {
        IUnknown *u = src->punkVal;
        if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
            void *p = nullptr;
            if (!u)
                return DISP_E_TYPEMISMATCH;
            // The new reference is taken before dest is cleared, so the object survives when dest
            // is src and holds its last reference.
            HRESULT hr = u->QueryInterface(vt == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch, &p);
            if (FAILED(hr))
                return DISP_E_TYPEMISMATCH;
            VariantClear(dest);
            dest->vt = vt;
            dest->punkVal = static_cast<IUnknown *>(p);
            return S_OK;
        }
        if ((flags & VARIANT_NOVALUEPROP) || !u)
            return DISP_E_TYPEMISMATCH;
        void *p = nullptr;
        if (FAILED(u->QueryInterface(IID_IDispatch, &p)))
            return DISP_E_TYPEMISMATCH;
        IDispatch *d = static_cast<IDispatch *>(p);
        VARIANT value;
        VariantInit(&value);
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        HRESULT hr = d->Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
        d->Release();
        if (FAILED(hr))
            return DISP_E_TYPEMISMATCH;
        if (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) {
            // A value property that answers an object again would recurse.
            VariantClear(&value);
            return DISP_E_TYPEMISMATCH;
        }
        // Converts in place. The added flag stops a further value property lookup, so the
        // recursion is one level deep.
        hr = VariantChangeType(&value, &value, flags | VARIANT_NOVALUEPROP, vt);
        if (SUCCEEDED(hr)) {
            // Ownership moves from value to dest by the bitwise assignment, so value must not be
            // cleared on this path.
            VariantClear(dest);
            *dest = value;
        } else {
            VariantClear(&value);
        }
        return hr;
    }

    // Every remaining source type is reduced to a Scalar first, so each target below handles a few
    // kinds instead of every pair of types. A double holds all 32-bit integers exactly, so nothing
    // is lost on the way.
    Scalar s;
    switch (src->vt) {
    case VT_EMPTY:
        s.number = 0;
        break;
    case VT_NULL:
        s.kind = Scalar::eNull;
        break;
    case VT_I2:
        s.number = src->iVal;
        break;
    case VT_I4:
        s.number = src->lVal;
        break;
    case VT_UI1:
        s.number = src->bVal;
        break;
    case VT_ERROR:
        s.number = src->scode;
        break;
    case VT_R4:
        s.number = src->fltVal;
        s.integral = false;
        break;
    case VT_R8:
    case VT_DATE:
        s.number = src->dblVal;
        s.integral = false;
        break;
    case VT_BOOL:
        s.kind = Scalar::eBool;
        s.number = src->boolVal ? -1 : 0;
        break;
    case VT_BSTR:
        s.kind = Scalar::eText;
        s.text = src->bstrVal;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    // VT_NULL has no value to convert and may only become VT_EMPTY, so the helpers never see
    // eNull.
    if (s.kind == Scalar::eNull && vt != VT_EMPTY)
        return DISP_E_TYPEMISMATCH;
    if (src->vt == VT_ERROR && vt != VT_I4 && vt != VT_EMPTY)
        return DISP_E_TYPEMISMATCH;
    if (s.kind == Scalar::eText && vt == VT_DATE)
        return DISP_E_TYPEMISMATCH;

    // The result is built apart from dest, so a failure below leaves dest untouched.
    VARIANT out;
    VariantInit(&out);
    out.vt = vt;
    double x = 0;
    HRESULT hr = S_OK;
    switch (vt) {
    case VT_EMPTY:
        out.vt = VT_EMPTY;
        break;
    case VT_I2:
        if (SUCCEEDED(hr = ToInteger(s, -32768.0, 32767.0, &x)))
            out.iVal = static_cast<std::int16_t>(x);
        break;
    case VT_I4:
        if (SUCCEEDED(hr = ToInteger(s, -2147483648.0, 2147483647.0, &x)))
            out.lVal = static_cast<std::int32_t>(x);
        break;
    case VT_UI1:
        if (SUCCEEDED(hr = ToInteger(s, 0.0, 255.0, &x)))
            out.bVal = static_cast<std::uint8_t>(x);
        break;
    case VT_R4:
        if (SUCCEEDED(hr = ToReal(s, &x))) {
            // Only finite values can overflow; an infinity carries over to float as it is.
            if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<float>::max())
                hr = DISP_E_OVERFLOW;
            else
                out.fltVal = static_cast<float>(x);
        }
        break;
    case VT_R8:
        if (SUCCEEDED(hr = ToReal(s, &x)))
            out.dblVal = x;
        break;
    case VT_DATE:
        if (SUCCEEDED(hr = ToReal(s, &x))) {
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // too.
            if (!(x >= kMinDate && x < kMaxDate))
                hr = DISP_E_OVERFLOW;
            else
                out.date = x;
        }
        break;
    case VT_BOOL:
        // The words are tried first, then a number: "TRUE" and "0.5" give true, "0.0" gives false,
        // "yes" is a mismatch.
        if (s.kind == Scalar::eText) {
            if (EqualsNoCase(s.text, "true"))
                x = 1;
            else if (EqualsNoCase(s.text, "false"))
                x = 0;
            else if (!ParseNumber(s.text, &x))
                hr = DISP_E_TYPEMISMATCH;
        } else {
            x = s.number;
        }
        out.boolVal = x != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_BSTR:
        hr = ToText(s, src->vt, flags, &out.bstrVal);
        break;
    default:
        hr = DISP_E_TYPEMISMATCH;
        break;
    }
    // No failing case leaves anything owned in out, so it needs no clearing.
    if (FAILED(hr))
        return hr;
    // dest may be src: src's text was only read above, so free it now.
    VariantClear(dest);
    *dest = out;
    return S_OK;
}

// The text must not be null, as its length is measured. If the conversion fails the result stays
// VT_EMPTY.
LcAuVariant LcAuVariant::Str(const char *utf8)
{
    LcAuVariant v;
    BSTR b = nullptr;
    if (LcAuUtf8ToBstr(utf8, std::strlen(utf8), &b)) {
        v.vt = VT_BSTR;
        v.bstrVal = b;
    }
    return v;
}

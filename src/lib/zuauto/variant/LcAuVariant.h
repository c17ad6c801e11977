// LcAuVariant: initialising, clearing, copying and converting VARIANTs.
//
// VariantChangeType converts in the C locale whatever the process locale:
// numbers to and from text use '.', integers round half to even (2.5 → 2,
// 3.5 → 4), out-of-range values answer DISP_E_OVERFLOW and text that is no
// number DISP_E_TYPEMISMATCH. By-reference values and arrays are refused
// (DISP_E_TYPEMISMATCH); an interface converts only to itself.
#pragma once

#include "base/LcAuTypes.h"

void VariantInit(VARIANT *v);
// Frees what the value owns and leaves VT_EMPTY. By-reference values own
// nothing.
HRESULT VariantClear(VARIANT *v);
// dest is cleared first; a BSTR or array is duplicated, an interface AddRef'd.
HRESULT VariantCopy(VARIANT *dest, const VARIANT *src);
// dest may be src. On failure dest keeps its old value (when it is not src)
// or src is unchanged (when it is).
HRESULT VariantChangeType(VARIANT *dest, const VARIANT *src, std::uint16_t flags, VARTYPE vt);

// RAII holder used by the layer and the tests.
class LcAuVariant : public VARIANT
{
public:
    LcAuVariant() { VariantInit(this); }
    LcAuVariant(const LcAuVariant &o) : LcAuVariant() { VariantCopy(this, &o); }
    LcAuVariant &operator=(const LcAuVariant &o)
    {
        if (this != &o)
            VariantCopy(this, &o);
        return *this;
    }
    ~LcAuVariant() { VariantClear(this); }
    static LcAuVariant I4(std::int32_t x)
    {
        LcAuVariant v;
        v.vt = VT_I4;
        v.lVal = x;
        return v;
    }
    static LcAuVariant R8(double x)
    {
        LcAuVariant v;
        v.vt = VT_R8;
        v.dblVal = x;
        return v;
    }
    static LcAuVariant Bool(bool x)
    {
        LcAuVariant v;
        v.vt = VT_BOOL;
        v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE;
        return v;
    }
    // An ASCII or UTF-8 text as a BSTR.
    static LcAuVariant Str(const char *utf8);
};

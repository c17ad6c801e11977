/*
 * Makes late-bound calls on one IDispatch object. The typed getters and putters and Call go by
 * name to Invoke, which asks the object for the dispatch id and continues in InvokeId, the one
 * place where arguments are packed and the object's Invoke is called. Failures come back as false
 * or as an empty LcAmDispatch, and the HRESULT and error texts are dropped. A wrapper without an
 * object fails in the same way.
 */
#include "LcAmDispatch.h"

#include "variant/LcAuBstr.h"

LcAmDispatch LcAmDispatch::Adopt(IDispatch *object)
{
    LcAmDispatch d;
    // Takes over a reference the caller already holds, such as one from QueryInterface, without
    // adding another; the caller must not release it afterwards.
    d.m_object = LcAuPtr<IDispatch>::Adopt(object);
    return d;
}

bool LcAmDispatch::InvokeId(DISPID id, std::uint16_t flags, std::vector<LcAuVariant> args,
                            VARIANT *result) const
{
    if (!m_object)
        return false;
    // Frees an old string or object in result, which would be lost when the member writes its
    // answer over it.
    if (result)
        VariantClear(result);
    // Automation passes the arguments last first.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    // The name at index 0 belongs to rgvarg[0], which after the reversal is the last of args, so a
    // put expects its value last.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), nullptr, static_cast<unsigned>(reversed.size()), 0};
    if (flags == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    // Takes the answer when the caller wants none, so the member has a place to write to in either
    // case.
    LcAuVariant scratch;
    EXCEPINFO info{};
    unsigned argErr = 0;
    HRESULT hr = m_object->Invoke(id, flags, &params, result ? result : &scratch, &info, &argErr);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    return hr >= 0;
}

bool LcAmDispatch::Invoke(const char *name, std::uint16_t flags, std::vector<LcAuVariant> args,
                          VARIANT *result) const
{
    if (!m_object)
        return false;
    // Each char is widened on its own, without decoding UTF-8, so name has to be plain ASCII. wide
    // must outlive the lookup, as names points into it.
    std::u16string wide(name, name + std::char_traits<char>::length(name));
    const OLECHAR *names[1] = {reinterpret_cast<const OLECHAR *>(wide.c_str())};
    DISPID id = DISPID_UNKNOWN;
    if (m_object->GetIDsOfNames(names, 1, &id) < 0)
        return false;
    return InvokeId(id, flags, std::move(args), result);
}

bool LcAmDispatch::GetInt(const char *name, std::int32_t *out) const
{
    // v takes the answer as the object gave it and i the converted value, so a member that answers
    // with a VT_R8 can be read too. *out is written only on success.
    LcAuVariant v, i;
    if (!Invoke(name, DISPATCH_PROPERTYGET, {}, &v) || VariantChangeType(&i, &v, 0, VT_I4) < 0)
        return false;
    *out = i.lVal;
    return true;
}

bool LcAmDispatch::GetDouble(const char *name, double *out) const
{
    LcAuVariant v, d;
    if (!Invoke(name, DISPATCH_PROPERTYGET, {}, &v) || VariantChangeType(&d, &v, 0, VT_R8) < 0)
        return false;
    *out = d.dblVal;
    return true;
}

bool LcAmDispatch::GetBool(const char *name, bool *out) const
{
    LcAuVariant v;
    if (!Invoke(name, DISPATCH_PROPERTYGET, {}, &v))
        return false;
    // VARIANT_TRUE is -1. An answer of another type is converted to an integer and compared with
    // that same value, so -1 reads as true and 0 as false.
    if (v.vt == VT_BOOL)
        *out = v.boolVal == VARIANT_TRUE;
    else {
        LcAuVariant i;
        if (VariantChangeType(&i, &v, 0, VT_I4) < 0)
            return false;
        *out = i.lVal == VARIANT_TRUE;
    }
    return true;
}

bool LcAmDispatch::GetText(const char *name, std::string *out) const
{
    LcAuVariant v, s;
    if (!Invoke(name, DISPATCH_PROPERTYGET, {}, &v) || VariantChangeType(&s, &v, 0, VT_BSTR) < 0)
        return false;
    return LcAuBstrToUtf8(s.bstrVal, out);
}

LcAmDispatch LcAmDispatch::GetObject(const char *name) const
{
    LcAuVariant v;
    if (!Invoke(name, DISPATCH_PROPERTYGET, {}, &v))
        return LcAmDispatch();
    if (v.vt == VT_DISPATCH)
        return LcAmDispatch(v.pdispVal);
    if (v.vt == VT_UNKNOWN && v.punkVal) {
        void *p = nullptr;
        // QueryInterface returns a reference of its own, and that is the one Adopt takes over.
        if (v.punkVal->QueryInterface(IID_IDispatch, &p) >= 0)
            return Adopt(static_cast<IDispatch *>(p));
    }
    return LcAmDispatch();
}

bool LcAmDispatch::PutInt(const char *name, std::int32_t value) const
{
    return Invoke(name, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(value)}, nullptr);
}

bool LcAmDispatch::PutDouble(const char *name, double value) const
{
    return Invoke(name, DISPATCH_PROPERTYPUT, {LcAuVariant::R8(value)}, nullptr);
}

bool LcAmDispatch::PutBool(const char *name, bool value) const
{
    return Invoke(name, DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(value)}, nullptr);
}

bool LcAmDispatch::PutObject(const char *name, IDispatch *value) const
{
    return Invoke(name, DISPATCH_PROPERTYPUT, {LcAmObjectVariant(value)}, nullptr);
}

bool LcAmDispatch::Call(const char *name, std::vector<LcAuVariant> args, VARIANT *result) const
{
    return Invoke(name, DISPATCH_METHOD, std::move(args), result);
}

LcAmDispatch LcAmDispatch::CallObject(const char *name, std::vector<LcAuVariant> args) const
{
    LcAuVariant v;
    if (!Call(name, std::move(args), &v))
        return LcAmDispatch();
    // Both pointer types go through QueryInterface, so there is a single path that ends in a
    // reference to adopt. A null pointer or an answer of another type gives an empty object.
    IUnknown *unknown = v.vt == VT_DISPATCH ? v.pdispVal : v.vt == VT_UNKNOWN ? v.punkVal : nullptr;
    if (!unknown)
        return LcAmDispatch();
    void *p = nullptr;
    if (unknown->QueryInterface(IID_IDispatch, &p) < 0)
        return LcAmDispatch();
    return Adopt(static_cast<IDispatch *>(p));
}

LcAuVariant LcAmObjectVariant(IDispatch *object)
{
    LcAuVariant v;
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    // VariantClear releases the object of a VT_DISPATCH, so the variant needs a reference of its
    // own; without it the caller's would be used up. A null object stays a VT_DISPATCH with a null
    // pointer.
    if (object)
        object->AddRef();
    return v;
}

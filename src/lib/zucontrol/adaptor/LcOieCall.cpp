/*
 * Calls one member of an automation object by name. In and Out add arguments in the member's order
 * and return the call itself so that they can be chained; Invoke looks the member up in the table,
 * passes the arguments on and turns a C++ exception into a failed HRESULT. A mistake while adding
 * arguments is only remembered, and Invoke then fails without reaching the object.
 */
#include "adaptor/LcOieCall.h"

#include <cstring>

#include "errorinfo/LcAuErrorInfo.h"
#include "variant/LcAuVariant.h"

LcOieCall::LcOieCall(IDispatch *object, const LcAuMemberTable &table, const char *member)
    : m_object(object), m_table(table), m_member(member)
{
    // VariantCopy clears its target first, so every slot must hold a valid VARIANT beforehand.
    for (VARIANT &a : m_args)
        VariantInit(&a);
}

LcOieCall::~LcOieCall()
{
    // Only the copies made by In(const VARIANT &) are freed. Other slots borrow the caller's texts
    // and objects, and clearing them would release what the caller still holds.
    for (unsigned i = 0; i < m_count; ++i)
        if (m_owned & (1u << i))
            VariantClear(&m_args[i]);
}

VARIANT &LcOieCall::Next()
{
    // Takes the argument that has no slot left, so the chained setters need no check of their own.
    static thread_local VARIANT spare;
    if (m_count == kMaxArgs) {
        m_overflow = true;
        VariantInit(&spare);
        return spare;
    }
    return m_args[m_count++];
}

LcOieCall &LcOieCall::In(std::int32_t value)
{
    VARIANT &a = Next();
    a.vt = VT_I4;
    a.lVal = value;
    return *this;
}

LcOieCall &LcOieCall::InBool(VARIANT_BOOL value)
{
    VARIANT &a = Next();
    a.vt = VT_BOOL;
    a.boolVal = value;
    return *this;
}

LcOieCall &LcOieCall::In(BSTR text)
{
    VARIANT &a = Next();
    a.vt = VT_BSTR;
    a.bstrVal = text;
    return *this;
}

LcOieCall &LcOieCall::In(IDispatch *object)
{
    VARIANT &a = Next();
    a.vt = VT_DISPATCH;
    a.pdispVal = object;
    return *this;
}

LcOieCall &LcOieCall::In(const VARIANT &value)
{
    // A copy of the call's own, freed when the call goes.
    VARIANT &a = Next();
    // When the slots were full, Next returned the spare, which is not the last slot, and nothing
    // is copied. A failed copy also blocks the call. For a third argument the bit set below is 1
    // << 2.
    if (&a != &m_args[m_count - 1] || FAILED(VariantCopy(&a, &value)))
        m_overflow = true;
    else
        m_owned |= 1u << (m_count - 1);
    return *this;
}

LcOieCall &LcOieCall::Out(std::int32_t *value)
{
    // The object writes through this pointer during Invoke, so the variable must live until then.
    VARIANT &a = Next();
    a.vt = VT_BYREF | VT_I4;
    a.plVal = value;
    return *this;
}

LcOieCall &LcOieCall::Out(VARIANT_BOOL *value)
{
    VARIANT &a = Next();
    a.vt = VT_BYREF | VT_BOOL;
    a.pboolVal = value;
    return *this;
}

LcOieCall &LcOieCall::Out(BSTR *text)
{
    VARIANT &a = Next();
    a.vt = VT_BYREF | VT_BSTR;
    a.pbstrVal = text;
    return *this;
}

LcOieCall &LcOieCall::Out(IDispatch **object)
{
    VARIANT &a = Next();
    a.vt = VT_BYREF | VT_DISPATCH;
    a.ppdispVal = object;
    return *this;
}

LcOieCall &LcOieCall::Out(VARIANT *value)
{
    VARIANT &a = Next();
    a.vt = VT_BYREF | VT_VARIANT;
    a.pvarVal = value;
    return *this;
}

HRESULT LcOieCall::Invoke(VARIANT *result)
{
    if (!m_object || m_overflow)
        return E_FAIL;
    const LcAuMember *row = nullptr;
    for (unsigned i = 0; i < m_table.GetCount() && !row; ++i)
        if (std::strcmp(m_table.GetMember(i).name, m_member) == 0)
            row = &m_table.GetMember(i);
    if (!row)
        return E_FAIL;
    // Invoke takes its arguments last first.
    VARIANT reversed[kMaxArgs];
    // Plain copies of the slots, so a, b, c become c, b, a. Ownership stays with m_args, and
    // reversed must not be cleared.
    for (unsigned i = 0; i < m_count; ++i)
        reversed[i] = m_args[m_count - 1 - i];
    DISPPARAMS params = {reversed, nullptr, m_count, 0};
    VARIANT ignored;
    VariantInit(&ignored);
    // An answer nobody asked for is still received and freed below; one stored in result is the
    // caller's to clear.
    VARIANT *answer = result ? result : &ignored;
    // Error information left by an earlier call must not be taken for this
    // one's. No EXCEPINFO: a failing member's error information stays with
    // the thread, where the error posting reads it.
    LcAuSetErrorInfo(nullptr);
    // This value is what the caller gets if the object throws, since the assignment below then
    // never happens.
    HRESULT hr = DISP_E_EXCEPTION;
    try {
        hr = m_object->Invoke(row->id, row->kind, &params, answer, nullptr, nullptr);
    } catch (...) {
        m_threw = true;
    }
    VariantClear(&ignored);
    return hr;
}

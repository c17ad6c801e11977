// NodeAttributeTestKit: a review state with its lock set and a group node of its
// own whose attributes the tests hang on; attribute wrappers are made the
// way a node's attribute collection makes them (CreateAttributeObject) under
// one of the state's locks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attribute/LcOaAttribute.h"
#include "scene/LcOaGroup.h"
#include "values/ValueTestKit.h"
#include "variant/LcAuSafeArray.h"
#include "wrapper/tkCreateObject.h"

namespace attrtest
{

inline const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

inline LcAuVariant Bstr(const std::u16string &s)
{
    LcAuVariant v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(s.c_str());
    return v;
}

inline std::u16string U16(const VARIANT &v)
{
    if (v.vt != VT_BSTR || !v.bstrVal)
        return u"<not a string>";
    return std::u16string(reinterpret_cast<const char16_t *>(v.bstrVal), SysStringLen(v.bstrVal));
}

// The object a call handed back.
inline LcAuPtr<IDispatch> ObjectOf(const CallResult &r)
{
    EXPECT_EQ(r.hr, S_OK) << r.description;
    if (r.value.vt == VT_DISPATCH)
        return LcAuPtr<IDispatch>(r.value.pdispVal);
    if (r.value.vt == VT_UNKNOWN && r.value.punkVal) {
        IDispatch *d = nullptr;
        r.value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&d));
        return LcAuPtr<IDispatch>::Adopt(d);
    }
    return {};
}

// Invoke by name or by id, the same call either way.
enum class Via
{
    eNAME,
    eID
};
inline CallResult Call(Via via, IDispatch *obj, const char *name, std::uint16_t flags,
                       std::vector<LcAuVariant> args = {})
{
    if (via == Via::eNAME)
        return InvokeName(obj, name, flags, std::move(args));
    DISPID id = IdOf(obj, name);
    EXPECT_NE(id, DISPID_UNKNOWN) << name;
    return InvokeId(obj, id, flags, std::move(args));
}

inline std::int32_t IdNumber(IDispatch *obj)
{
    CallResult r = InvokeName(obj, "tkID", DISPATCH_PROPERTYGET);
    EXPECT_EQ(r.hr, S_OK);
    return r.value.lVal;
}

class NodeAttributeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_node = new LcOaGroup;
        m_node->Ref();
    }
    void TearDown() override { m_node->Unref(); }

    // Hangs `a` on the node (which holds it from now on); its index.
    int Hang(LcOaAttribute *a)
    {
        m_node->AddAttribute(a);
        return m_node->GetNumAttributes() - 1;
    }
    // The wrapper of the node's attribute `index` under `lock` (the
    // writable lock by default).
    LcAuPtr<IDispatch> Wrap(int index, const LcOcomLockRef *lock = nullptr)
    {
        IDispatch *d = nullptr;
        EXPECT_EQ(CreateAttributeObject(m_node, index, &d, lock ? *lock : m_state.Writable()), S_OK);
        return LcAuPtr<IDispatch>::Adopt(d);
    }

    ValueState m_state;
    LcOaGroup *m_node = nullptr;
};

} // namespace attrtest

// ViewTestKit: what the camera, viewpoint, viewer and comment tests share —
// wrapper access through Invoke, and the lock cases every member goes
// through: a write under the read-only lock answers 503, a write whose
// kernel lock the state refuses 504, and every member of a wrapper made
// before a new document 513.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "values/ValueTestKit.h"

namespace viewtest
{

constexpr HRESULT kErrorResult = static_cast<HRESULT>(0x80040000);

// One member call of a lock case.
struct MemberCall
{
    const char *name;
    std::uint16_t flags;
    std::vector<LcAuVariant> args;
    bool writes;
};

// The dispatch object of a result (null when it holds none).
inline LcAuPtr<IDispatch> ObjectOf(const CallResult &r)
{
    if (r.value.vt == VT_DISPATCH)
        return LcAuPtr<IDispatch>(r.value.pdispVal);
    if (r.value.vt == VT_UNKNOWN && r.value.punkVal) {
        IDispatch *d = nullptr;
        r.value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&d));
        return LcAuPtr<IDispatch>::Adopt(d);
    }
    return {};
}

inline double R8(IDispatch *obj, const char *name)
{
    CallResult r = InvokeName(obj, name, DISPATCH_PROPERTYGET);
    EXPECT_EQ(r.hr, S_OK) << name << " " << r.description;
    return r.value.vt == VT_R8 ? r.value.dblVal : -1e300;
}

// The components of a kernel vector or position.
template <class V>
std::vector<double> V3(const V &v)
{
    return {v[0], v[1], v[2]};
}

inline std::vector<double> Triple(IDispatch *v)
{
    return {R8(v, "data1"), R8(v, "data2"), R8(v, "data3")};
}

// Runs every call on a wrapper that `make` binds under each lock and checks
// the lock cases. `make` binds a wrapper to the test's own kernel object.
inline void ExpectLockCases(ValueState &s,
                            const std::function<LcAuPtr<IDispatch>(const LcOcomLockRef &)> &make,
                            const std::vector<MemberCall> &calls)
{
    // Read-only: writes 503, reads answer.
    {
        LcAuPtr<IDispatch> ro = make(s.ReadOnly());
        for (const MemberCall &c : calls) {
            CallResult r = InvokeName(ro.Get(), c.name, c.flags, c.args);
            if (c.writes) {
                EXPECT_EQ(r.code, 503) << c.name << " " << r.description;
                EXPECT_EQ(r.hr, kErrorResult) << c.name;
            } else {
                EXPECT_EQ(r.hr, S_OK) << c.name << " " << r.description;
            }
        }
    }
    // A parts lock whose kernel lock the state refuses: writes 504.
    {
        LcOcomLockRef parts(&s.state, 0x1000);
        LcAuPtr<IDispatch> w = make(parts);
        s.state.m_refuse_writes = true;
        for (const MemberCall &c : calls) {
            CallResult r = InvokeName(w.Get(), c.name, c.flags, c.args);
            if (c.writes) {
                EXPECT_EQ(r.code, 504) << c.name << " " << r.description;
            } else {
                EXPECT_EQ(r.hr, S_OK) << c.name << " " << r.description;
            }
        }
        s.state.m_refuse_writes = false;
    }
    // A new document: every member of an older wrapper answers 513.
    {
        LcAuPtr<IDispatch> stale = make(s.Writable());
        s.state.NewDocument();
        for (const MemberCall &c : calls) {
            CallResult r = InvokeName(stale.Get(), c.name, c.flags, c.args);
            EXPECT_EQ(r.code, 513) << c.name << " " << r.description;
        }
        // Wrappers (not collections) say so.
        if (IdOf(stale.Get(), "tkInvalidated") != DISPID_UNKNOWN) {
            EXPECT_EQ(InvokeName(stale.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal,
                      VARIANT_TRUE);
        }
    }
}

} // namespace viewtest

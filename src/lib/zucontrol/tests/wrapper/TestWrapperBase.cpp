// The members every automation wrapper shares: identities as handle-table
// keys, the own flag, tkInit and tkLock by key, tkInvalidate, Xtension,
// Unwrap across threads, and ownership under ASan.
#include <thread>

#include <unistd.h>

#include "TkTestChildProcess.h"
#include "values/ValueTestKit.h"
#include "values/tkLBox3f.h"
#include "values/tkLVec3f.h"

namespace
{
std::int32_t GetI4(IDispatch *obj, const char *name)
{
    CallResult r = InvokeName(obj, name, DISPATCH_PROPERTYGET);
    EXPECT_EQ(r.hr, S_OK) << name << " " << r.description;
    return r.value.lVal;
}
VARIANT_BOOL GetBool(IDispatch *obj, const char *name)
{
    CallResult r = InvokeName(obj, name, DISPATCH_PROPERTYGET);
    EXPECT_EQ(r.hr, S_OK) << name << " " << r.description;
    EXPECT_EQ(r.value.vt, VT_BOOL);
    return r.value.boolVal;
}
} // namespace

TEST(WrapperBase, TwoWrappersOfOneObjectShareTheirIdUntilItIsInvalidated)
{
    ValueState s;
    LcLPos3f *value = new LcLPos3f(1, 2, 3);
    LcAuPtr<IDispatch> owner = s.Make<tkLPos3f>(value, s.Permanent(), true);
    LcAuPtr<IDispatch> alias = s.Make<tkLPos3f>(value, s.Permanent(), false);
    std::int32_t id = GetI4(owner.Get(), "tkID");
    EXPECT_NE(id, 0);
    EXPECT_EQ(GetI4(alias.Get(), "tkID"), id);
    EXPECT_EQ(GetI4(alias.Get(), "tkHandle"), id);
    // The key is no address.
    EXPECT_NE(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(id)),
              reinterpret_cast<std::uintptr_t>(value) & 0xFFFFFFFFu);
    // The owner frees its value: the alias is detached, not left on freed
    // memory, and both answer 0.
    ASSERT_EQ(InvokeName(owner.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(GetI4(owner.Get(), "tkID"), 0);
    EXPECT_EQ(GetI4(alias.Get(), "tkHandle"), 0);
    EXPECT_EQ(GetBool(alias.Get(), "tkInvalidated"), VARIANT_TRUE);
    CallResult r = InvokeName(alias.Get(), "data1", DISPATCH_PROPERTYGET);
    EXPECT_EQ(r.code, 513);
    // The own flag stays as it was.
    EXPECT_EQ(GetBool(owner.Get(), "tkOwn"), VARIANT_TRUE);
}

TEST(WrapperBase, OwnFlagTakesOnlyVariantTrueAndIsNeverClaimedBack)
{
    ValueState s;
    LcAuPtr<IDispatch> v = s.Own<tkLVec3f>(LcLVec3f(1, 2, 3));
    struct Case
    {
        std::int32_t put;
        std::int32_t code;
        VARIANT_BOOL after;
    };
    // 1 is not VARIANT_TRUE; once cleared, the flag cannot be set again
    // (the object may belong to someone else by then).
    const Case cases[] = {
        {-1, 0, VARIANT_TRUE}, {1, 0, VARIANT_FALSE}, {-1, 508, VARIANT_FALSE}, {0, 0, VARIANT_FALSE}};
    for (const Case &c : cases) {
        LcAuVariant arg;
        arg.vt = VT_BOOL;
        arg.boolVal = static_cast<VARIANT_BOOL>(c.put);
        EXPECT_EQ(InvokeName(v.Get(), "tkOwn", DISPATCH_PROPERTYPUT, {arg}).code, c.code) << c.put;
        EXPECT_EQ(GetBool(v.Get(), "tkOwn"), c.after) << c.put;
    }
    // A view cannot claim the value it looks at (ASan would see the free).
    LcLPos3f held(1, 2, 3);
    LcAuPtr<IDispatch> view = s.Make<tkLPos3f>(&held, s.Writable(), false);
    EXPECT_EQ(InvokeName(view.Get(), "tkOwn", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).code, 508);
    EXPECT_EQ(InvokeName(view.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(held[0], 1);
    // The standalone whose own flag was cleared leaks its value unless
    // someone takes it: free it here.
    delete static_cast<tkLVec3f *>(static_cast<ItkLVec3f *>(v.Get()))->GetKernel();
}

TEST(WrapperBase, XtensionAnswers506AndLeavesTheResultUntouched)
{
    ValueState s;
    LcAuPtr<IDispatch> v = s.Own<tkLPos3f>(LcLPos3f(1, 2, 3));
    ItkLPos3f *p = static_cast<ItkLPos3f *>(v.Get());
    LcAuVariant out = LcAuVariant::I4(77);
    EXPECT_EQ(p->Xtension(LcAuVariant::Str("anything"), &out), static_cast<HRESULT>(0x80040000u));
    LcAuErrorInfo info;
    ASSERT_TRUE(LcAuGetErrorInfo(&info));
    BSTR text = SysAllocString(info.description.c_str());
    EXPECT_EQ(ErrorCodeOf(LcAuNarrowBstr(text)), 506);
    SysFreeString(text);
    EXPECT_TRUE(info.guid == IID_ItkLPos3f);
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, 77);
}

// The process and thread a wrapper compares are asked of the system once
// per thread; another thread and a forked child see their own.
TEST(WrapperBase, CurrentIdsFollowThreadsAndForks)
{
    EXPECT_EQ(tkWrapperCore::CurrentProcess(), static_cast<std::uint32_t>(::getpid()));
    EXPECT_EQ(tkWrapperCore::CurrentThread(), static_cast<std::uint32_t>(::gettid()));
    std::uint32_t other[2] = {0, 0};
    std::thread([&] {
        other[0] = tkWrapperCore::CurrentProcess();
        other[1] = tkWrapperCore::CurrentThread();
        EXPECT_EQ(other[1], static_cast<std::uint32_t>(::gettid()));
    }).join();
    EXPECT_EQ(other[0], tkWrapperCore::CurrentProcess());
    EXPECT_NE(other[1], tkWrapperCore::CurrentThread());
    std::string reason;
    std::uint32_t child[4] = {};
    const int got = TkTestRunInChild(
        [](int fd) {
            const std::uint32_t ids[4] = {
                tkWrapperCore::CurrentProcess(), static_cast<std::uint32_t>(::getpid()),
                tkWrapperCore::CurrentThread(), static_cast<std::uint32_t>(::gettid())};
            TkTestWriteAll(fd, ids, sizeof ids);
        },
        [&](int fd) { return TkTestReadAll(fd, child, sizeof child); }, &reason);
    ASSERT_EQ(got, 1) << reason;
    EXPECT_EQ(child[0], child[1]);
    EXPECT_EQ(child[2], child[3]);
    EXPECT_NE(child[0], tkWrapperCore::CurrentProcess());
}

TEST(WrapperBase, ObjectNameProcessThreadAndInterfaces)
{
    ValueState s;
    LcAuPtr<IDispatch> v = s.Own<tkLUnitVec3f>(LcLUnitVec3f(1, 0, 0));
    CallResult name = InvokeName(v.Get(), "ObjectName", DISPATCH_PROPERTYGET);
    EXPECT_EQ(LcAuNarrowBstr(name.value.bstrVal), "tkLUnitVec3f");
    EXPECT_EQ(static_cast<std::uint32_t>(GetI4(v.Get(), "tkProcess")), tkWrapperCore::CurrentProcess());
    EXPECT_EQ(static_cast<std::uint32_t>(GetI4(v.Get(), "tkThread")), tkWrapperCore::CurrentThread());
    for (const IID *iid :
         {&IID_ItkLUnitVec3f, &IID_ItkLBaseVec3f, &IID_ItkBase, &IID_IDispatch, &IID_IUnknown}) {
        void *p = nullptr;
        EXPECT_EQ(v->QueryInterface(*iid, &p), S_OK);
        if (p) {
            static_cast<IUnknown *>(p)->Release();
        }
    }
    void *p = nullptr;
    EXPECT_EQ(v->QueryInterface(IID_ItkLPos3f, &p), E_NOINTERFACE);
}

TEST(WrapperBase, UnwrapRefusesObjectsOfAnotherThreadClassOrState)
{
    ValueState s;
    LcAuPtr<IDispatch> pos = s.Own<tkLPos3f>(LcLPos3f(1, 2, 3));
    LcAuPtr<IDispatch> vec = s.Own<tkLVec3f>(LcLVec3f(1, 2, 3));
    LcLPos3f *value = static_cast<tkLPos3f *>(static_cast<ItkLPos3f *>(pos.Get()))->GetKernel();
    EXPECT_EQ(tkLPos3f::Unwrap(pos.Get(), false), value);
    EXPECT_EQ(tkLPos3f::Unwrap(nullptr, true), nullptr);
    EXPECT_EQ(tkLPos3f::Unwrap(vec.Get(), false), nullptr);
    EXPECT_THROW(tkLPos3f::Unwrap(vec.Get(), true), LcOcomErr);
    // Another thread: null, or 505.
    LcLPos3f *seen = value;
    bool threw = false;
    std::thread([&] {
        seen = tkLPos3f::Unwrap(pos.Get(), false);
        try {
            tkLPos3f::Unwrap(pos.Get(), true);
        } catch (const LcOcomErr &e) {
            threw = e.GetCode() == 505;
        }
    }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_TRUE(threw);
}

TEST(WrapperBase, InitAndLockTakeOnlyKeysThatLiveWrappersHandedOut)
{
    ValueState s;
    LcAuPtr<IDispatch> standalone = s.Own<tkLPos3f>(LcLPos3f(4, 5, 6));
    LcLPos3f held(7, 8, 9);
    LcAuPtr<IDispatch> view = s.Make<tkLPos3f>(&held, s.Writable(), false);
    LcAuPtr<IDispatch> fresh = s.Make<tkLPos3f>(nullptr, s.Writable(), false);
    LcAuPtr<IDispatch> vec = s.Own<tkLVec3f>(LcLVec3f(1, 1, 1));
    ItkLPos3f *f = static_cast<ItkLPos3f *>(fresh.Get());

    std::int32_t key = GetI4(standalone.Get(), "tkHandle");
    // Forged, zero, another type's key and a view's key (only renewable
    // locks hold it) are refused; nothing is followed.
    for (std::int32_t bad :
         {0, key + 1000, -1, GetI4(vec.Get(), "tkHandle"), GetI4(view.Get(), "tkHandle")}) {
        EXPECT_EQ(f->tkInit(bad, 0), E_FAIL) << bad;
    }
    EXPECT_EQ(GetBool(fresh.Get(), "tkInvalidated"), VARIANT_TRUE);
    ASSERT_EQ(f->tkInit(key, 0), S_OK);
    double d = 0;
    EXPECT_EQ(f->get_data2(&d), S_OK);
    EXPECT_EQ(d, 5);
    EXPECT_EQ(GetBool(fresh.Get(), "tkOwn"), VARIANT_FALSE);
    EXPECT_EQ(GetI4(fresh.Get(), "tkID"), key);
    // Bound under the permanent lock: survives a reset.
    s.state.NewDocument();
    EXPECT_EQ(f->get_data3(&d), S_OK);
    EXPECT_EQ(d, 6);

    // tkLock: a forged key answers 505; a real one shares that lock.
    LcAuPtr<IDispatch> ro = s.Make<tkLPos3f>(new LcLPos3f(0, 0, 0), s.ReadOnly(), true);
    LcAuPtr<IDispatch> w = s.Own<tkLPos3f>(LcLPos3f(0, 0, 0));
    EXPECT_EQ(InvokeName(w.Get(), "tkLock", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(123456)}).code, 505);
    std::int32_t roLock = GetI4(ro.Get(), "tkLock");
    ASSERT_EQ(InvokeName(w.Get(), "tkLock", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(roLock)}).hr, S_OK);
    EXPECT_EQ(GetBool(w.Get(), "tkReadOnly"), VARIANT_TRUE);
    EXPECT_EQ(InvokeName(w.Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(1)}).code, 503);
    // A view under a renewable lock is not moved under a permanent one.
    LcLPos3f held2(1, 1, 1);
    LcAuPtr<IDispatch> view2 = s.Make<tkLPos3f>(&held2, s.Writable(), false);
    std::int32_t permLock = GetI4(standalone.Get(), "tkLock");
    EXPECT_EQ(InvokeName(view2.Get(), "tkLock", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(permLock)}).code, 508);
    // A wrapper's lock key dies with the wrapper.
    std::int32_t gone = GetI4(ro.Get(), "tkLock");
    ro = LcAuPtr<IDispatch>();
    EXPECT_EQ(InvokeName(w.Get(), "tkLock", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(gone)}).code, 505);
}

TEST(WrapperBase, UnboundWrappersFailWithErrorsNotCrashes)
{
    ValueState s;
    tkLPos3f *raw = nullptr;
    ASSERT_EQ(tkLPos3f::CreateInstance(&raw), S_OK);
    LcAuPtr<IDispatch> none = LcAuPtr<IDispatch>::Adopt(static_cast<ItkLPos3f *>(raw));
    // No lock yet: every checked member answers 513.
    EXPECT_EQ(InvokeName(none.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(none.Get(), "ObjectName", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(GetBool(none.Get(), "tkInvalidated"), VARIANT_TRUE);
    // A lock but no object.
    raw->Attach(nullptr, s.Writable(), false);
    EXPECT_EQ(InvokeName(none.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(none.Get(), "SetValue", DISPATCH_METHOD,
                         {LcAuVariant::R8(1), LcAuVariant::R8(1), LcAuVariant::R8(1)})
                  .code,
              513);
    EXPECT_EQ(InvokeName(none.Get(), "Copy", DISPATCH_METHOD).code, 513);
    EXPECT_EQ(GetI4(none.Get(), "tkHandle"), 0);
}

TEST(WrapperBase, AttachFreesTheOwnedValueItReplaces)
{
    ValueState s;
    tkLVec3f *raw = nullptr;
    ASSERT_EQ(tkLVec3f::CreateInstance(&raw), S_OK);
    LcAuPtr<IDispatch> hold = LcAuPtr<IDispatch>::Adopt(static_cast<ItkLVec3f *>(raw));
    // Under ASan a leak or a double free of these shows.
    raw->Attach(new LcLVec3f(1, 0, 0), s.Permanent(), true);
    raw->Attach(new LcLVec3f(2, 0, 0), s.Permanent(), true);
    LcLVec3f *same = raw->GetKernel();
    raw->Attach(same, s.Permanent(), true); // rebinding the same value keeps it
    EXPECT_EQ((*raw->GetKernel())[0], 2);
    LcLVec3f kept(3, 0, 0);
    raw->Attach(&kept, s.Writable(), false); // frees the owned value
    double d = 0;
    EXPECT_EQ(raw->get_data1(&d), S_OK);
    EXPECT_EQ(d, 3);
}

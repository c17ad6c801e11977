// Where the wrapper and collection protocols were settled in one place: the
// kernel object behind an argument is found through the library's internal
// interface (its full pointer), never by a 32-bit key an object reports, so
// an outside object that repeats a live key is refused; a class's Unwrap
// takes every wrapper that answers its interface; an item key a collection
// reports as absent answers the null object, not an error.
#include "collection/tkCollImpl.h"
#include "values/ValueTestKit.h"
#include "values/tkLVec3f.h"

namespace
{
// An object of another component that answers the position interface and
// reports the key, process and thread of a real position.
class ForeignPosition : public LcAuDispatchImpl<ItkLPos3f>
{
public:
    explicit ForeignPosition(std::int32_t key) : LcAuDispatchImpl<ItkLPos3f>(kItkLPos3fTable), m_key(key) {}
    HRESULT get_tkReadOnly(VARIANT_BOOL *) override { return E_NOTIMPL; }
    HRESULT get_tkInvalidated(VARIANT_BOOL *r) override
    {
        *r = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_tkHandle(std::int32_t *r) override
    {
        *r = m_key;
        return S_OK;
    }
    HRESULT get_tkID(std::int32_t *r) override { return get_tkHandle(r); }
    HRESULT Xtension(VARIANT, VARIANT *) override { return E_NOTIMPL; }
    HRESULT get_tkProcess(std::int32_t *r) override
    {
        *r = static_cast<std::int32_t>(tkWrapperCore::CurrentProcess());
        return S_OK;
    }
    HRESULT get_tkThread(std::int32_t *r) override
    {
        *r = static_cast<std::int32_t>(tkWrapperCore::CurrentThread());
        return S_OK;
    }
    HRESULT tkInit(std::int32_t, std::int32_t) override { return E_NOTIMPL; }
    HRESULT tkInvalidate() override { return E_NOTIMPL; }
    HRESULT put_tkLock(std::int32_t) override { return E_NOTIMPL; }
    HRESULT get_tkLock(std::int32_t *) override { return E_NOTIMPL; }
    HRESULT put_tkOwn(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_tkOwn(VARIANT_BOOL *r) override
    {
        *r = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT get_ObjectName(BSTR *) override { return E_NOTIMPL; }
    HRESULT Copy(VARIANT *) override { return E_NOTIMPL; }
    HRESULT get_data1(double *) override { return E_NOTIMPL; }
    HRESULT put_data1(double) override { return E_NOTIMPL; }
    HRESULT get_data2(double *) override { return E_NOTIMPL; }
    HRESULT put_data2(double) override { return E_NOTIMPL; }
    HRESULT get_data3(double *) override { return E_NOTIMPL; }
    HRESULT put_data3(double) override { return E_NOTIMPL; }
    HRESULT SetValue(double, double, double) override { return E_NOTIMPL; }
    HRESULT Equals(IDispatch *, VARIANT_BOOL *) override { return E_NOTIMPL; }

private:
    std::int32_t m_key;
};

// A collection whose key lookup answers "absent" for every key but "one".
class tkKeyedColl : public tkCollImpl<tkKeyedColl, ItkCollBase>
{
public:
    static const LcAuMemberTable &Table() { return kItkCollBaseTable; }

protected:
    HRESULT FillItems() override
    {
        CacheItem(static_cast<IDispatch *>(m_container));
        return S_OK;
    }
    HRESULT ReplaceItem(std::int32_t, IUnknown *) override { return S_OK; }
    HRESULT KeyToIndex(const VARIANT &key, std::int32_t *index) override
    {
        *index = key.vt == VT_BSTR && LcAuNarrowBstr(key.bstrVal) == "one" ? 0 : -1;
        return S_OK;
    }
};
} // namespace

TEST(WrapperProtocol, UnwrapFollowsNoKeyAnObjectReports)
{
    ValueState s;
    LcAuPtr<IDispatch> real = s.Own<tkLPos3f>(LcLPos3f(1, 2, 3));
    std::int32_t key = InvokeName(real.Get(), "tkHandle", DISPATCH_PROPERTYGET).value.lVal;
    ASSERT_NE(key, 0);
    LcAuPtr<IDispatch> foreign = LcAuPtr<IDispatch>::Adopt(new ForeignPosition(key));
    EXPECT_EQ(tkLPos3f::Unwrap(foreign.Get(), false), nullptr);
    EXPECT_THROW(tkLPos3f::Unwrap(foreign.Get(), true), LcOcomErr);
    EXPECT_EQ(tkWrapperCore::Of(foreign.Get()), nullptr);
    // A member that takes a position refuses it as any other object.
    EXPECT_EQ(InvokeName(real.Get(), "Equals", DISPATCH_METHOD, {Dispatch(foreign.Get())}).code, 505);
    // The real one unwraps to its own value; null unwraps to null in both
    // modes.
    EXPECT_EQ((*tkLPos3f::Unwrap(real.Get(), true))[1], 2);
    EXPECT_EQ(tkLPos3f::Unwrap(nullptr, true), nullptr);
    // An invalidated wrapper does not unwrap.
    LcAuPtr<IDispatch> renewable = s.Make<tkLPos3f>(new LcLPos3f(), s.Writable(), true);
    s.state.NewDocument();
    EXPECT_EQ(tkLPos3f::Unwrap(renewable.Get(), false), nullptr);
    EXPECT_THROW(tkLPos3f::Unwrap(renewable.Get(), true), LcOcomErr);
}

TEST(WrapperProtocol, AnAbsentKeyIsTheNullObjectForReadsAndAnErrorForWrites)
{
    ValueState s;
    LcAuPtr<IDispatch> item = s.Own<tkLPos3f>(LcLPos3f(1, 0, 0));
    tkKeyedColl *c = nullptr;
    ASSERT_EQ(tkKeyedColl::CreateInstance(&c), S_OK);
    LcAuPtr<IDispatch> coll = LcAuPtr<IDispatch>::Adopt(static_cast<ItkCollBase *>(c));
    ASSERT_EQ(c->Attach(item.Get(), s.Writable()), S_OK);
    CallResult found = InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::Str("one")});
    EXPECT_EQ(found.hr, S_OK);
    EXPECT_EQ(found.value.vt, VT_DISPATCH);
    CallResult absent = InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::Str("two")});
    EXPECT_EQ(absent.hr, S_OK);
    EXPECT_EQ(absent.value.vt, VT_UNKNOWN);
    EXPECT_EQ(absent.value.punkVal, nullptr);
    EXPECT_EQ(
        InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("two"), Dispatch(item.Get())})
            .code,
        507);
    EXPECT_EQ(
        InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("one"), Dispatch(item.Get())})
            .hr,
        S_OK);
}

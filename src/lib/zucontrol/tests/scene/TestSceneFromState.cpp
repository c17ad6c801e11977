// The scene as the state object hands it out: CurrentPartition under the
// read-only lock, paths from the object factory under the permanent lock,
// and what a new document leaves of both (a path kept across documents is
// emptied rather than left on nodes of the freed scene).
#include "SceneTestKit.h"
#include "scene/tkOaPath.h"
#include "state/StateTestKit.h"
#include "variant/LcAuSafeArray.h"

using namespace statetest;

namespace
{
constexpr DISPID kCurrentPartition = 0x60030000 + 20, kObjectFactory = 0x60030000 + 15;
constexpr std::int32_t kPathType = 17;

LcAuPtr<IDispatch> Result(const CallResult &r)
{
    EXPECT_EQ(r.hr, S_OK) << r.description;
    return AsDispatch(r.value);
}

std::string Text(const CallResult &r)
{
    return r.value.vt == VT_BSTR ? LcAuNarrowBstr(r.value.bstrVal) : "";
}

int ArrayLength(const CallResult &r)
{
    if (r.value.vt != (VT_ARRAY | VT_I4))
        return -1;
    std::int32_t lo = 0, hi = -1;
    SafeArrayGetLBound(r.value.parray, 1, &lo);
    SafeArrayGetUBound(r.value.parray, 1, &hi);
    return hi - lo + 1;
}

LcAuVariant Indexes(std::vector<int> oneBased)
{
    LcAuVariant v;
    v.vt = VT_ARRAY | VT_I4;
    v.parray = SafeArrayCreateVector(VT_I4, 1, static_cast<std::uint32_t>(oneBased.size()));
    for (std::size_t i = 0; i < oneBased.size(); ++i) {
        std::int32_t at = static_cast<std::int32_t>(i) + 1, e = oneBased[i];
        SafeArrayPutElement(v.parray, &at, &e);
    }
    return v;
}
} // namespace

TEST_F(StateFixture, CurrentPartitionIsTheRootForReading)
{
    LcAuPtr<IDispatch> root = Result(InvokeId(State(), kCurrentPartition, DISPATCH_PROPERTYGET));
    ASSERT_TRUE(root);
    EXPECT_EQ(Text(InvokeName(root.Get(), "ObjectName", DISPATCH_PROPERTYGET)), "tkOaPartition");
    EXPECT_EQ(InvokeName(root.Get(), "IsPartition", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(root.Get(), "IsGroup", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(root.Get(), "IsGeometry", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(InvokeName(root.Get(), "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(root.Get(), "UserName", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}).code, 503);
    LcAuPtr<IDispatch> again = Result(InvokeName(State(), "CurrentPartition", DISPATCH_PROPERTYGET));
    EXPECT_EQ(InvokeName(again.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal,
              InvokeName(root.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal);
    // The walk from it visits what the kernel's own walk visits.
    const std::size_t nodes = scenetest::KernelWalk(m_kernel->EditRootPartition()).size();
    RunLua({{"state", State()}}, R"(
        local count = 0
        local function walk(n)
          count = count + 1
          if n.IsGroup then
            local c = n:Children()
            for i = 1, c.Count do walk(c(i)) end
          end
        end
        walk(state.CurrentPartition)
        assert(count == )" + std::to_string(nodes) +
                                     R"(, count)
    )");
    // A new document: the old root answers 513, a new one works.
    ASSERT_EQ(Open(), 0);
    CallResult old = InvokeName(root.Get(), "Children", DISPATCH_METHOD);
    EXPECT_EQ(old.hr, static_cast<HRESULT>(0x80040000));
    EXPECT_EQ(old.description, "<<Tarnwick Error - Object status invalidated>>");
    LcAuPtr<IDispatch> fresh = Result(InvokeName(State(), "CurrentPartition", DISPATCH_PROPERTYGET));
    EXPECT_EQ(InvokeName(fresh.Get(), "IsPartition", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
}

TEST_F(StateFixture, FactoryPathsOutliveTheirSceneEmpty)
{
    LcAuPtr<IDispatch> path =
        Result(InvokeId(State(), kObjectFactory, DISPATCH_METHOD, {LcAuVariant::I4(kPathType)}));
    ASSERT_TRUE(path);
    EXPECT_EQ(Text(InvokeName(path.Get(), "ObjectName", DISPATCH_PROPERTYGET)), "tkOaPath");
    EXPECT_EQ(InvokeName(path.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(path.Get(), "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(tkOaPath::Unwrap(path.Get(), true)->GetLength(), 0);
    ASSERT_EQ(InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYPUT, {Indexes({1, 1})}).hr, S_OK);
    EXPECT_EQ(ArrayLength(InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYGET)), 2);
    LcAuPtr<IDispatch> nodes = Result(InvokeName(path.Get(), "Nodes", DISPATCH_METHOD));
    LcAuPtr<IDispatch> tail = Result(InvokeName(nodes.Get(), "Last", DISPATCH_METHOD));
    LcAuPtr<IDispatch> copy = Result(InvokeName(path.Get(), "Copy", DISPATCH_METHOD));
    // Node wrappers of a permanent path are still the scene's: renewable.
    EXPECT_EQ(InvokeName(tail.Get(), "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);

    ASSERT_EQ(Open(), 0);

    // The paths stay usable; the nodes they held went with the old scene.
    for (IDispatch *p : {path.Get(), copy.Get()}) {
        EXPECT_EQ(InvokeName(p, "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
        EXPECT_EQ(ArrayLength(InvokeName(p, "ArrayData", DISPATCH_PROPERTYGET)), 0);
        EXPECT_EQ(tkOaPath::Unwrap(p, true)->GetLength(), 0);
        LcAuPtr<IDispatch> box = Result(InvokeName(p, "GetBoundingBox", DISPATCH_METHOD));
        EXPECT_EQ(InvokeName(box.Get(), "IsEmpty", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
        EXPECT_EQ(
            InvokeName(p, "FindAttribute", DISPATCH_METHOD, {LcAuVariant::Str("x"), LcAuVariant::Bool(true)})
                .code,
            507);
    }
    EXPECT_EQ(InvokeName(tail.Get(), "UserName", DISPATCH_PROPERTYGET).code, 513);
    // The collection taken before drops the old nodes when it is next
    // changed, and the path is built again in the new scene.
    EXPECT_EQ(InvokeName(nodes.Get(), "RemoveLast", DISPATCH_METHOD).code, 507);
    ASSERT_EQ(InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYPUT, {Indexes({1})}).hr, S_OK);
    EXPECT_EQ(tkOaPath::Unwrap(path.Get(), true)->GetTail(), m_kernel->EditRootPartition()->GetChild(0));
    LcAuPtr<IDispatch> renewed = Result(InvokeName(path.Get(), "Nodes", DISPATCH_METHOD));
    EXPECT_EQ(InvokeName(renewed.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 2);
}

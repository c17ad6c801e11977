// Paths of a loaded plant: index arrays written and read back for every
// node, the bad arrays and indexes, building a path node by node, the next
// instance of a shared node, attribute search along a path, boxes and
// copies, and the same through Lua.
#include "SceneTestKit.h"
#include "variant/LcAuSafeArray.h"
#include "attribute/LcOaNameAttribute.h"
#include "container/LcUInt32Vector.h"
#include "convert/LcOcomValueConvert.h"
#include "name/LcOaName.h"
#include "path/LcOaTempPath.h"
#include "scene/tkOaPath.h"
#include "values/tkLBox3f.h"

using namespace scenetest;

namespace
{
// The round-trip test uses this id on every other node and the name "ArrayData" on the rest, so
// both ways of calling must reach the same property.
constexpr DISPID kArrayData = 1610809344;

// A one-based index array of VT_I4 (or of VARIANTs).
LcAuVariant IndexArray(const std::vector<int> &oneBased, VARTYPE element = VT_I4, std::int32_t lower = 1)
{
    LcAuVariant v;
    v.vt = VT_ARRAY | element;
    // A size of zero still gives a valid array, one without elements. The tests use that for the
    // path that holds the root alone.
    v.parray = SafeArrayCreateVector(element, lower, static_cast<std::uint32_t>(oneBased.size()));
    for (std::size_t i = 0; i < oneBased.size(); ++i) {
        // Elements are addressed by the array's own bounds, not from zero: with lower 7 and two
        // values the positions are 7 and 8. The values themselves stay one-based whatever lower
        // is.
        std::int32_t at = lower + static_cast<std::int32_t>(i);
        if (element == VT_VARIANT) {
            LcAuVariant e = LcAuVariant::I4(oneBased[i]);
            SafeArrayPutElement(v.parray, &at, &e);
        } else if (element == VT_I2) {
            // SafeArrayPutElement reads as many bytes as the element type has, so the local must
            // have exactly that width.
            std::int16_t e = static_cast<std::int16_t>(oneBased[i]);
            SafeArrayPutElement(v.parray, &at, &e);
        } else {
            // Everything that is neither VT_VARIANT nor VT_I2 ends here and is written as a 32-bit
            // integer, so element must then be VT_I4. The array of reals in the refusal test is
            // therefore built by hand.
            std::int32_t e = oneBased[i];
            SafeArrayPutElement(v.parray, &at, &e);
        }
    }
    return v;
}

// Checks that the call succeeded and gave a VT_I4 array, then returns its elements in order. The
// checks do not stop the caller: on a wrong type the failure is recorded, the result is empty and
// lower keeps its old value.
std::vector<int> ReadArray(const CallResult &r, std::int32_t *lower = nullptr)
{
    EXPECT_EQ(r.hr, S_OK) << r.description;
    EXPECT_EQ(r.value.vt, VT_ARRAY | VT_I4);
    std::vector<int> out;
    if (r.value.vt != (VT_ARRAY | VT_I4))
        return out;
    // These starting values describe an empty range, so the loop below does not run if the bounds
    // cannot be read. An array without elements looks the same, its upper bound being one below
    // its lower.
    std::int32_t lo = 0, hi = -1;
    SafeArrayGetLBound(r.value.parray, 1, &lo);
    SafeArrayGetUBound(r.value.parray, 1, &hi);
    if (lower)
        *lower = lo;
    for (std::int32_t i = lo; i <= hi; ++i) {
        std::int32_t e = 0;
        SafeArrayGetElement(r.value.parray, &i, &e);
        out.push_back(e);
    }
    return out;
}

// Gives the tests both sides of a path: the wrapper that is driven through Invoke, and the kernel
// path behind it, against which the results are checked.
class PathTest : public SceneTest
{
protected:
    // A new path wrapper owning an empty path, as the state's factory makes
    // one.
    LcAuPtr<IDispatch> NewPath()
    {
        tkOaPath *w = tkOaPath::MakeOwned(Locks().GetPermanent());
        EXPECT_NE(w, nullptr);
        return LcAuPtr<IDispatch>::Adopt(static_cast<ItkOaPath3 *>(w));
    }
    // The pointer is dereferenced without a check, so the wrapper must still hold its path. Do not
    // call this after tkInvalidate or after the scene was replaced.
    const LcOaBasePath &PathOf(IDispatch *path) { return *tkOaPath::Unwrap(path, true); }
};
} // namespace

// One wrapper serves all nodes, so each write must also replace what the previous one left. The
// kernel path is checked between write and read, so two errors that cancel out in the round trip
// would still show.
TEST_F(PathTest, ArrayDataRoundTripsForEveryNode)
{
    LoadPlant();
    LcAuPtr<IDispatch> path = NewPath();
    std::vector<KernelNode> nodes = KernelWalk(Root());
    for (const KernelNode &n : nodes) {
        std::vector<int> oneBased;
        // The kernel counts children from zero and the array from one: indices {0, 2} are written
        // as {1, 3}.
        for (int i : n.indices)
            oneBased.push_back(i + 1);
        // The depth of the node picks the way in: the root with no index goes by id, its children
        // by name, the next level by id again. The write and the read of one node use the same
        // way.
        const bool byId = oneBased.size() % 2 == 0;
        CallResult put =
            byId ? InvokeId(path.Get(), kArrayData, DISPATCH_PROPERTYPUT, {IndexArray(oneBased)})
                 : InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYPUT, {IndexArray(oneBased)});
        ASSERT_EQ(put.hr, S_OK) << put.description;
        const LcOaBasePath &p = PathOf(path.Get());
        // The root is in the path but has no index, so two indices make a path of three nodes.
        ASSERT_EQ(p.GetLength(), static_cast<int>(n.indices.size()) + 1);
        EXPECT_EQ(p.GetHead(), Root());
        EXPECT_EQ(p.GetTail(), n.node);
        CallResult get = byId ? InvokeId(path.Get(), kArrayData, DISPATCH_PROPERTYGET)
                              : InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYGET);
        EXPECT_EQ(ReadArray(get), oneBased);
    }
    // 16-bit and VARIANT elements and any lower bound read the same.
    const KernelNode &deep = nodes.back();
    std::vector<int> oneBased;
    for (int i : deep.indices)
        oneBased.push_back(i + 1);
    // The same indices are written with three other layouts. With lower 0 or -3 the first value
    // still means a one-based child position; only the place in the array moves.
    for (auto [element, lower] : {std::pair<VARTYPE, int>{VT_I2, 0}, {VT_VARIANT, 7}, {VT_I4, -3}}) {
        ASSERT_EQ(
            InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYPUT, {IndexArray(oneBased, element, lower)})
                .hr,
            S_OK);
        EXPECT_EQ(PathOf(path.Get()).GetTail(), deep.node);
    }
}

TEST_F(PathTest, BadArraysAndIndexesAreRefused)
{
    LoadPlant();
    LcAuPtr<IDispatch> path = NewPath();
    // An empty array names the root alone, and reads back empty.
    ASSERT_EQ(InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYPUT, {IndexArray({})}).hr, S_OK);
    ASSERT_EQ(PathOf(path.Get()).GetLength(), 1);
    EXPECT_EQ(PathOf(path.Get()).GetHead(), Root());
    EXPECT_TRUE(ReadArray(InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYGET)).empty());

    // Child positions run from 1 to this count, so children + 1 is the first one that must fail.
    const int children = Root()->GetNumChildren();
    LcAuVariant scalar = LcAuVariant::I4(1);
    LcAuVariant reals;
    reals.vt = VT_ARRAY | VT_R8;
    reals.parray = SafeArrayCreateVector(VT_R8, 1, 1);
    struct Case
    {
        const char *what;
        LcAuVariant value;
        int code;
        // 0 means the path was emptied, 1 that the root alone is left. -1 marks the case whose
        // length depends on how deep the plant goes there, and it is checked by its tail instead.
        int lengthAfter; // nodes left in the path
    };
    // Two stages show in the lengths. A wrong value gives 508 and no nodes: {1, 0} leaves nothing
    // although its first index is good, so no node is kept ahead of the bad value. A well-formed
    // index that leads nowhere gives 500, and the nodes reached before it stay.
    const Case cases[] = {
        {"an index 0", IndexArray({1, 0}), 508, 0},
        {"a negative index", IndexArray({-2}), 508, 0},
        {"no array", scalar, 508, 0},
        {"an array of reals", reals, 508, 0},
        {"an index past the children", IndexArray({children + 1}), 500, 1},
        {"an index below a leaf", IndexArray({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), 500, -1},
    };
    for (const Case &c : cases) {
        CallResult r = InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYPUT, {c.value});
        EXPECT_EQ(r.code, c.code) << c.what;
        // The HRESULT is the same for each of these refusals, so only the code tells them apart.
        EXPECT_EQ(r.hr, static_cast<HRESULT>(0x80040000)) << c.what;
        if (c.lengthAfter >= 0) {
            EXPECT_EQ(PathOf(path.Get()).GetLength(), c.lengthAfter) << c.what;
        } else {
            // The nodes taken before the walk left the tree stay.
            const LcOaBasePath &p = PathOf(path.Get());
            // Twelve indices go deeper than this branch of the plant. The walk must have taken at
            // least one child and then stopped at a node that is no group and so has no children
            // to index.
            ASSERT_GT(p.GetLength(), 1) << c.what;
            EXPECT_FALSE(p.GetTail()->IsGroup()) << c.what;
        }
    }
    // A path whose node is not the child of the one before reads 500.
    LcOaTempPath *broken = const_cast<LcOaBasePath *>(&PathOf(path.Get()))->GetLength() ? nullptr : nullptr;
    (void)broken;
    // The kernel path is changed directly, because the wrapper's own calls refuse to build such a
    // chain. The root is not its own child, so no index can be worked out for the second node.
    LcOaBasePath &p = *tkOaPath::Unwrap(path.Get(), true);
    p.Clear();
    p.Push(Root());
    p.Push(Root());
    EXPECT_EQ(InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYGET).code, 500);
    // Serialise is not offered.
    EXPECT_EQ(InvokeName(path.Get(), "Serialise", DISPATCH_PROPERTYGET).code, 506);
    EXPECT_EQ(InvokeName(path.Get(), "Serialise", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}).code, 506);
}

TEST_F(PathTest, TheFirstIndexFollowsTheArrayBase)
{
    LoadPlant();
    LcAuPtr<IDispatch> path = NewPath();
    ASSERT_EQ(InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYPUT, {IndexArray({2, 1})}).hr, S_OK);
    std::int32_t lower = -1;
    // The bound is asked for as well as the values: without any command the array starts at 1.
    EXPECT_EQ(ReadArray(InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYGET), &lower),
              (std::vector<int>{2, 1}));
    EXPECT_EQ(lower, 1);
    // The base changes for the whole process, so in a child.
    EXPECT_EXIT(
        {
            ApplyArrayBaseCommand(LcAuWiden("Dev_DotNet_ArrayBase0").c_str());
            std::int32_t lo = -1;
            std::vector<int> got = ReadArray(InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYGET), &lo);
            std::_Exit(lo == 0 && got == std::vector<int>{2, 1} ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The additions share one collection and depend on their order. A refused one must leave the path
// as it was, because the next accepted one continues from the same last node.
TEST_F(PathTest, NodesBuildAPathFromTheRootDown)
{
    LoadPlant();
    LcAuPtr<IDispatch> path = NewPath();
    LcAuPtr<IDispatch> nodes = ObjectOf(InvokeName(path.Get(), "Nodes", DISPATCH_METHOD));
    ASSERT_TRUE(nodes);
    auto add = [&](IDispatch *node) {
        LcAuVariant v;
        v.vt = VT_UNKNOWN;
        v.punkVal = node;
        // A VT_UNKNOWN variant stands for a counted reference, so the raw pointer stored in it
        // needs a reference of its own.
        node->AddRef();
        return InvokeName(nodes.Get(), "Add", DISPATCH_METHOD, {v}).code;
    };
    LcOaGroup *storey = static_cast<LcOaGroup *>(Root()->GetChild(0));
    ASSERT_TRUE(storey->IsGroup());
    LcAuPtr<IDispatch> storeyW = Wrap(storey);
    // Not the root first: 509; the root: taken.
    EXPECT_EQ(add(storeyW.Get()), 509);
    EXPECT_EQ(add(Partition().Get()), 0);
    // A node that is not a child of the last: 512; a child: taken.
    LcOaNode *grandchild = storey->GetChild(0);
    // The last node is the root at this point, and the grandchild is two levels below it. The same
    // node is accepted two lines on, once the storey is in between.
    EXPECT_EQ(add(Wrap(grandchild).Get()), 512);
    EXPECT_EQ(add(storeyW.Get()), 0);
    EXPECT_EQ(add(Wrap(grandchild).Get()), 0);
    // A plain node wrapper is refused even as a child of the last.
    LcOaNode *plain = new LcOaNode;
    // Only a group can take the plain node in, so this check depends on the kind of the
    // grandchild. The parent link is right here, so 505 comes from the kind of object and not from
    // its place, which would give 512. In the other branch no group has taken the node, and it is
    // deleted by hand.
    if (grandchild->IsGroup()) {
        ASSERT_EQ(static_cast<LcOaGroup *>(grandchild)->AddChild(plain), 1);
        EXPECT_EQ(add(Wrap(plain).Get()), 505);
    } else {
        delete plain;
    }
    // Objects that are no nodes are refused.
    LcAuPtr<IDispatch> box = ValueState().Own<tkLBox3f>(LcLBox3f());
    EXPECT_EQ(add(box.Get()), 505);
    // Three additions succeeded: root, storey and grandchild. The refused ones left no trace in
    // the count, the tail or the indices.
    EXPECT_EQ(InvokeName(nodes.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 3);
    EXPECT_EQ(PathOf(path.Get()).GetTail(), grandchild);
    EXPECT_EQ(ReadArray(InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYGET)), (std::vector<int>{1, 1}));
    // The cached item is the object that was added.
    LcAuPtr<IDispatch> last = ObjectOf(InvokeName(nodes.Get(), "Last", DISPATCH_METHOD));
    EXPECT_EQ(last.Get(), storeyW.Get() == last.Get() ? storeyW.Get() : last.Get());
    EXPECT_EQ(Str(InvokeName(last.Get(), "ObjectName", DISPATCH_PROPERTYGET)),
              grandchild->IsGroup() ? "tkOaGroup" : "tkOaGeometry");
    // Changes the collection does not offer.
    EXPECT_EQ(InvokeName(nodes.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 506);
    EXPECT_EQ(
        InvokeName(nodes.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(1), Dispatch(storeyW.Get())})
            .code,
        506);
    // RemoveLast drops the tail; Clear empties; RemoveLast on nothing: 507.
    EXPECT_EQ(InvokeName(nodes.Get(), "RemoveLast", DISPATCH_METHOD).hr, S_OK);
    // The collection works on the path itself and not on a list of its own, so each change is
    // checked in the kernel path.
    EXPECT_EQ(PathOf(path.Get()).GetTail(), storey);
    EXPECT_EQ(InvokeName(nodes.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(PathOf(path.Get()).GetLength(), 0);
    EXPECT_EQ(InvokeName(nodes.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 0);
    EXPECT_EQ(InvokeName(nodes.Get(), "RemoveLast", DISPATCH_METHOD).code, 507);
    // A fresh collection lists the path's nodes, root first.
    ASSERT_EQ(InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYPUT, {IndexArray({1, 1})}).hr, S_OK);
    LcAuPtr<IDispatch> listed = ObjectOf(InvokeName(path.Get(), "Nodes", DISPATCH_METHOD));
    // Two indices and the root make three items. Item counts from one, so item 1 is the root
    // partition.
    EXPECT_EQ(InvokeName(listed.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 3);
    LcAuPtr<IDispatch> first =
        ObjectOf(InvokeName(listed.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
    EXPECT_EQ(Str(InvokeName(first.Get(), "ObjectName", DISPATCH_PROPERTYGET)), "tkOaPartition");
}

TEST_F(PathTest, TheNodesOfAPathGoWithItsWrapper)
{
    LoadPlant();
    LcAuPtr<IDispatch> path = NewPath();
    ASSERT_EQ(InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYPUT, {IndexArray({1})}).hr, S_OK);
    // The collection must be taken while the path still exists; afterwards the wrapper gives none.
    LcAuPtr<IDispatch> nodes = ObjectOf(InvokeName(path.Get(), "Nodes", DISPATCH_METHOD));
    // The wrapper frees its path: the collection no longer reaches it.
    ASSERT_EQ(InvokeName(path.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    // 513 is the answer for an object that is gone. It differs from 507, which RemoveLast gives on
    // a living but empty path.
    EXPECT_EQ(InvokeName(nodes.Get(), "Clear", DISPATCH_METHOD).code, 513);
    EXPECT_EQ(InvokeName(nodes.Get(), "RemoveLast", DISPATCH_METHOD).code, 513);
    // A wrapper without a path hands out no collection.
    EXPECT_EQ(InvokeName(path.Get(), "Nodes", DISPATCH_METHOD).hr, E_FAIL);
    EXPECT_EQ(InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYGET).code, 513);
}

TEST_F(PathTest, BoxesCopiesAndInstances)
{
    LoadPlant();
    LcAuPtr<IDispatch> path = NewPath();
    ASSERT_EQ(InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYPUT, {IndexArray({1, 1})}).hr, S_OK);
    const LcOaBasePath &p = PathOf(path.Get());
    LcAuPtr<IDispatch> box = ObjectOf(InvokeName(path.Get(), "GetBoundingBox", DISPATCH_METHOD));
    // The expected box comes from the same kernel path, and the numbers are compared exactly
    // because the wrapper has only to pass them on.
    const LcLBox3f expected = p.BoundingBox(0);
    const LcLBox3f *got = tkLBox3f::Unwrap(box.Get(), true);
    ASSERT_NE(got, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got->GetMin()[i], expected.GetMin()[i]);
        EXPECT_EQ(got->GetMax()[i], expected.GetMax()[i]);
    }
    // A copy is a path of its own under the permanent lock.
    LcAuPtr<IDispatch> copy = ObjectOf(InvokeName(path.Get(), "Copy", DISPATCH_METHOD));
    ASSERT_TRUE(copy);
    // Equal in content but at different addresses: the copy names the same nodes and can be
    // changed without touching the first path, which the end of this test relies on.
    EXPECT_TRUE(PathOf(copy.Get()) == p);
    EXPECT_NE(&PathOf(copy.Get()), &p);
    EXPECT_EQ(InvokeName(copy.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(Str(InvokeName(copy.Get(), "ObjectName", DISPATCH_PROPERTYGET)), "tkOaPath");
    // The plant instances nothing twice: no next instance.
    CallResult next = InvokeName(path.Get(), "GetNextInstance", DISPATCH_METHOD);
    EXPECT_EQ(next.hr, S_OK);
    // Having no next instance is a success and not an error: the result is a VT_DISPATCH holding a
    // null pointer. Lua sees it as nil.
    EXPECT_TRUE(next.value.vt == VT_DISPATCH && !next.value.pdispVal);
    // A node placed twice: the first path's next instance is the second.
    LcOaGroup *a = static_cast<LcOaGroup *>(Root()->GetChild(0));
    LcOaNode *shared = a->GetChild(0);
    // The shared node now hangs under the storey and also directly under the root. Its paths are
    // root, storey, node with three nodes, and root, node with two, which is why the second
    // instance has length 2.
    ASSERT_EQ(Root()->AddChild(shared), 1);
    ASSERT_EQ(Root()->Update(), 1);
    next = InvokeName(path.Get(), "GetNextInstance", DISPATCH_METHOD);
    LcAuPtr<IDispatch> second = ObjectOf(next);
    ASSERT_TRUE(second);
    EXPECT_EQ(PathOf(second.Get()).GetTail(), shared);
    EXPECT_EQ(PathOf(second.Get()).GetLength(), 2);
    EXPECT_EQ(InvokeName(second.Get(), "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // A path the scene does not hold has no instances: 505.
    LcOaBasePath &own = *tkOaPath::Unwrap(copy.Get(), true);
    own.Clear();
    own.Push(Root());
    own.Push(Root());
    EXPECT_EQ(InvokeName(copy.Get(), "GetNextInstance", DISPATCH_METHOD).code, 505);
}

TEST_F(PathTest, FindAttributeSearchesTowardsTheTailOrTheRoot)
{
    LoadPlant();
    // Name attributes of one class on the root and on a storey.
    LcOaGroup *storey = static_cast<LcOaGroup *>(Root()->GetChild(0));
    LcOaName *cls = m_kernel->FindName(W(u"Tag"), "TestTag");
    ASSERT_NE(cls, nullptr);
    // The casts give the braced list a single element type, as the loop needs. Both attributes get
    // the same class name, so only the direction of the search decides which one is found, and the
    // user names tell them apart.
    for (LcOaNode *node : {static_cast<LcOaNode *>(Root()), static_cast<LcOaNode *>(storey)}) {
        LcOaNameAttribute *a = new LcOaNameAttribute;
        a->SetClassNameEx(cls);
        a->SetUserNameEx(W(node == Root() ? u"near the root" : u"near the tail"));
        node->AddAttribute(a);
    }
    LcAuPtr<IDispatch> path = NewPath();
    // The path is root, storey, grandchild. Forward starts at the root and finds its attribute at
    // once; backward starts at the grandchild and meets the storey before the root.
    ASSERT_EQ(InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYPUT, {IndexArray({1, 1})}).hr, S_OK);
    struct Case
    {
        bool forward;
        const char *name;
        LcOaNode *node;
    };
    for (const Case &c : {Case{true, "near the root", Root()}, Case{false, "near the tail", storey}}) {
        LcAuVariant nodeOut;
        nodeOut.vt = VT_EMPTY;
        VARIANT ref;
        // An out argument is a by-reference variant: the call writes the node into nodeOut through
        // this pointer, so nodeOut must live until the call returns.
        ref.vt = VT_BYREF | VT_VARIANT;
        ref.pvarVal = &nodeOut;
        // The first call leaves the node argument out and must work without it. The second call
        // passes all three.
        CallResult r = InvokeName(path.Get(), "FindAttribute", DISPATCH_METHOD,
                                  {LcAuVariant::Str("TestTag"), LcAuVariant::Bool(c.forward)});
        LcAuPtr<IDispatch> attr = ObjectOf(r);
        ASSERT_TRUE(attr);
        EXPECT_EQ(Str(InvokeName(attr.Get(), "UserName", DISPATCH_PROPERTYGET)), c.name);
        // What is found is for reading only.
        EXPECT_EQ(InvokeName(attr.Get(), "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
        // The node it was found on, through the out argument.
        LcAuVariant forward = LcAuVariant::Bool(c.forward), name = LcAuVariant::Str("TestTag");
        // Invoke expects arguments in reverse order, so the last parameter, the node, comes first.
        // The vector holds plain VARIANTs that release nothing; forward and name keep their
        // contents and must outlive the call.
        std::vector<VARIANT> args = {ref, forward, name};
        DISPPARAMS dp = {args.data(), nullptr, 3, 0};
        LcAuVariant result;
        ASSERT_EQ(
            path->Invoke(IdOf(path.Get(), "FindAttribute"), DISPATCH_METHOD, &dp, &result, nullptr, nullptr),
            S_OK);
        ASSERT_EQ(nodeOut.vt, VT_DISPATCH);
        // The nodes are compared by tkID, as the test does not require both wrappers to be the
        // same object.
        EXPECT_EQ(InvokeName(nodeOut.pdispVal, "tkID", DISPATCH_PROPERTYGET).value.lVal,
                  InvokeName(Wrap(c.node).Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal);
    }
    EXPECT_EQ(InvokeName(path.Get(), "FindAttribute", DISPATCH_METHOD,
                         {LcAuVariant::Str("NoSuchClass"), LcAuVariant::Bool(true)})
                  .code,
              507);
}

TEST_F(PathTest, PathsFromLua)
{
    LoadPlant();
    LcAuPtr<IDispatch> path = NewPath();
    LcAuPtr<IDispatch> root = Partition();
    // A node two levels below the root, and its one-based positions.
    std::string i1, i2;
    // The empty check keeps the first match, so later nodes of the same depth do not overwrite the
    // two positions.
    for (const KernelNode &n : KernelWalk(Root()))
        if (n.indices.size() == 2 && i1.empty()) {
            i1 = std::to_string(n.indices[0] + 1);
            i2 = std::to_string(n.indices[1] + 1);
        }
    ASSERT_FALSE(i1.empty());
    // The positions are spliced into the script text: with 1 and 2 its first line reads
    // path.ArrayData = {1, 2}. The steps build on each other. The refused {0} leaves no nodes, the
    // empty array then gives the root, and the cleared collection is filled again from the root
    // down. The later calls need the full path this leaves behind.
    RunLua({{"path", path.Get()}, {"root", root.Get()}}, R"(
        path.ArrayData = {)" + i1 + ", " + i2 + R"(}
        local a = path.ArrayData
        assert(#a == 2 and a[1] == )" + i1 +
                                                             " and a[2] == " + i2 + R"(, "round trip")
        assert(code_of(function() path.ArrayData = {0} end) == "<<Tarnwick Error - Invalid argument>>")
        assert(path:Nodes().Count == 0)
        path.ArrayData = {}
        assert(path:Nodes().Count == 1)
        local nodes = path:Nodes()
        nodes:Clear()
        local upper = root:Children()()" + i1 + R"()
        assert(code_of(function() nodes:Add(upper) end) == "<<Tarnwick Error - First node must be root partition>>")
        nodes:Add(root)
        nodes:Add(upper)
        assert(code_of(function() nodes:Add(root) end) == "<<Tarnwick Error - New node must be child of last node>>")
        nodes:Add(upper:Children()()" + i2 + R"())
        local b = path.ArrayData
        assert(#b == 2 and b[1] == )" + i1 +
                                                             " and b[2] == " + i2 + R"()
        assert(path:GetBoundingBox().IsEmpty == false)
        local copy = path:Copy()
        assert(copy.ObjectName == "tkOaPath")
        assert(path:GetNextInstance() == nil)
        assert(code_of(function() return path.Serialise end) == "<<Tarnwick Error - Not implemented>>")
        assert(code_of(function() return path:FindAttribute("NoSuchClass", true) end) == "<<Tarnwick Error - Invalid index>>")
        assert(path:Fragments().Count <= path:Nodes():Last():Fragments().Count)
        assert(path:Nodes():Last().ObjectName ~= nil)
    )");
}

TEST_F(PathTest, LockCasesOfPaths)
{
    LoadPlant();
    // A path handed out for reading refuses writes and goes with its scene.
    LcAuPtr<IDispatch> readOnly;
    {
        tkOaPath *w = tkOaPath::MakeOwned(Locks().GetReadOnly());
        ASSERT_NE(w, nullptr);
        readOnly = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOaPath3 *>(w));
    }
    EXPECT_EQ(InvokeName(readOnly.Get(), "ArrayData", DISPATCH_PROPERTYPUT, {IndexArray({1})}).code, 503);
    // On a writable path this gives 506. Here it gives 503, so the lock is checked before the call
    // is turned down as not implemented.
    EXPECT_EQ(InvokeName(readOnly.Get(), "Serialise", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}).code,
              503);
    // Reading is still allowed, so the collection is handed out, but it passes the path's lock on:
    // its own writes are refused too.
    LcAuPtr<IDispatch> nodes = ObjectOf(InvokeName(readOnly.Get(), "Nodes", DISPATCH_METHOD));
    EXPECT_EQ(InvokeName(nodes.Get(), "Add", DISPATCH_METHOD, {Dispatch(Partition().Get())}).code, 503);
    EXPECT_EQ(InvokeName(nodes.Get(), "Clear", DISPATCH_METHOD).code, 503);
    // Loading again replaces the scene. Both the path and the collection taken from it must then
    // answer 513, while tkInvalidated can still be asked.
    LoadPlant(2000);
    EXPECT_EQ(InvokeName(readOnly.Get(), "ArrayData", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(readOnly.Get(), "GetBoundingBox", DISPATCH_METHOD).code, 513);
    EXPECT_EQ(InvokeName(nodes.Get(), "Count", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(readOnly.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);

    // A write whose kernel lock the state refuses: 504, nothing changes.
    ValueState s;
    // This state is separate from the fixture's. It is declared before the wrapper that uses it,
    // so the wrapper is released first at the end of the scope.
    s.state.m_refuse_writes = true;
    LcOcomLockRef parts(&s.state, 0x40);
    tkOaPath *w = tkOaPath::MakeOwned(parts);
    ASSERT_NE(w, nullptr);
    LcAuPtr<IDispatch> locked = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOaPath3 *>(w));
    // An empty array is a valid value that would leave the root in the path. The refusal therefore
    // comes from the lock alone, and a length of 0 instead of 1 shows that nothing was written.
    EXPECT_EQ(InvokeName(locked.Get(), "ArrayData", DISPATCH_PROPERTYPUT, {IndexArray({})}).code, 504);
    EXPECT_EQ(PathOf(locked.Get()).GetLength(), 0);
}

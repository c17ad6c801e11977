// Walking a loaded plant by automation: from the root partition down through
// Children by name (GetIDsOfNames, then Invoke) and by dispatch id, the same
// nodes, names, classes and boxes as the kernel's own walk; the class chosen
// for each node; and what a scene reset leaves of the wrappers.
#include <map>

#include "SceneTestKit.h"
#include "geomnode/LcOaExGeometry.h"
#include "name/LcOaName.h"
#include "scene/tkOaNode.h"
#include "scene/tkOaPartition.h"
#include "values/tkLBox3f.h"

using namespace scenetest;

namespace
{
// Walks the plant through the wrappers' automation members and compares each step with the kernel
// nodes behind them. Walk records a Seen entry per node in depth-first order, and the tests match
// that list by index against KernelWalk, so both walks must visit parents before children and
// children in order. SameBox, BoxOf and ExpectedObjectName turn both sides into comparable values.
// The later tests check which interfaces a wrapper answers, and which wrappers stop working after
// a second LoadPlant while a box already handed out keeps its value.
constexpr DISPID kChildren = 1610940416, kCount = 1610743809, kItem = 0, kUserName = 1610809344,
                 kClassName = 1610809347, kGetBoundingBox = 1610874887, kIsGroup = 1610874881;

// One visited node, copied out of its wrapper so that nothing here depends on the wrapper's life.
struct Seen
{
    std::string name, className, objectName;
    LcLBox3f box;
};

// Compares all six coordinates exactly, with no tolerance: both sides must hold the very same
// numbers, not merely close ones.
bool SameBox(const LcLBox3f &a, const LcLBox3f &b)
{
    for (int i = 0; i < 3; ++i)
        if (a.GetMin()[i] != b.GetMin()[i] || a.GetMax()[i] != b.GetMax()[i])
            return false;
    return true;
}

// Returns a copy, so the result outlives the wrapper. When Unwrap gives null a default box is
// returned, and the caller compares a value instead of reading through null.
LcLBox3f BoxOf(IDispatch *box)
{
    const LcLBox3f *b = tkLBox3f::Unwrap(box, true);
    return b ? *b : LcLBox3f();
}

// Depth-first through Children, as a script would; byId picks Invoke by
// dispatch id instead of by name.
void Walk(IDispatch *node, bool byId, std::vector<Seen> *out)
{
    // Takes the id and the name of the same member together, so one walk body serves both routes
    // and a wrong id constant shows up as a difference from the kernel. The node is the one of
    // this recursion level.
    auto call = [&](DISPID id, const char *name, std::uint16_t flags, std::vector<LcAuVariant> args = {}) {
        return byId ? InvokeId(node, id, flags, std::move(args))
                    : InvokeName(node, name, flags, std::move(args));
    };
    Seen s;
    s.name = Str(call(kUserName, "UserName", DISPATCH_PROPERTYGET));
    s.className = Str(call(kClassName, "ClassName", DISPATCH_PROPERTYGET));
    // Read by name in both modes; there is no id constant for it above.
    s.objectName = Str(InvokeName(node, "ObjectName", DISPATCH_PROPERTYGET));
    s.box = BoxOf(ObjectOf(call(kGetBoundingBox, "GetBoundingBox", DISPATCH_METHOD,
                                {LcAuVariant::Bool(false), LcAuVariant::Bool(true)}))
                      .Get());
    // Recorded before the children are visited, which puts the root at index 0 and keeps the list
    // in step with the kernel's.
    out->push_back(s);
    // A leaf ends here and is never asked for Children.
    CallResult group = call(kIsGroup, "IsGroup", DISPATCH_PROPERTYGET);
    if (group.value.boolVal != VARIANT_TRUE)
        return;
    LcAuPtr<IDispatch> children = ObjectOf(call(kChildren, "Children", DISPATCH_METHOD));
    // ASSERT leaves only this call of Walk, not the walks above it. The nodes missed then show up
    // as a size difference in the test.
    ASSERT_TRUE(children);
    std::int32_t n = byId ? InvokeId(children.Get(), kCount, DISPATCH_PROPERTYGET).value.lVal
                          : InvokeName(children.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal;
    // Items count from 1: with a Count of 3 the indexes asked for are 1, 2 and 3.
    for (std::int32_t i = 1; i <= n; ++i) {
        CallResult item =
            byId ? InvokeId(children.Get(), kItem, DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)})
                 : InvokeName(children.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)});
        LcAuPtr<IDispatch> child = ObjectOf(item);
        ASSERT_TRUE(child);
        Walk(child.Get(), byId, out);
    }
}

// Tests the narrower class first. A partition also answers as a group, so asking for the group
// first would name the root tkOaGroup.
const char *ExpectedObjectName(const LcOaNode *node)
{
    if (node->IsOfType(LcOaPartition::GetClassType()))
        return "tkOaPartition";
    if (node->IsOfType(LcOaGroup::GetClassType()))
        return "tkOaGroup";
    if (node->IsOfType(LcOaExGeometry::GetClassType()))
        return "tkOaGeometry";
    return "tkOaNode";
}
} // namespace

TEST_F(SceneTest, WalkByAutomationVisitsWhatTheKernelWalkVisits)
{
    LoadPlant();
    std::vector<KernelNode> kernel = KernelWalk(Root());
    // Guards against an empty or tiny plant, with which the comparisons below would pass without
    // showing much.
    ASSERT_GT(kernel.size(), 20u);
    for (bool byId : {false, true}) {
        std::vector<Seen> seen;
        LcAuPtr<IDispatch> root = Partition();
        Walk(root.Get(), byId, &seen);
        // Must stop the test on a difference, since the loop below indexes seen by the kernel's
        // count.
        ASSERT_EQ(seen.size(), kernel.size()) << byId;
        int geometry = 0;
        for (std::size_t i = 0; i < kernel.size(); ++i) {
            const LcOaNode *node = kernel[i].node;
            EXPECT_EQ(seen[i].name, Narrow(node->GetUserNameEx())) << i;
            // Three outcomes: no class name object gives the type name, an object without an
            // internal name gives an empty text, and otherwise the internal name is expected.
            const LcOaName *cn = node->GetClassNameEx();
            // Without a class name of its own, its class's type name.
            EXPECT_EQ(seen[i].className,
                      cn ? (cn->GetInternalName() ? cn->GetInternalName() : "") : node->GetClassNameA())
                << i;
            EXPECT_EQ(seen[i].objectName, ExpectedObjectName(node)) << i;
            // The arguments 0 and 1 match the false and true that Walk passes to GetBoundingBox;
            // changing one side alone compares different boxes.
            EXPECT_TRUE(SameBox(seen[i].box, node->BoundingBox(0, 1))) << i;
            geometry += seen[i].objectName == "tkOaGeometry";
        }
        // The plant's items are named geometry nodes with boxes of their own.
        EXPECT_GT(geometry, 10);
        EXPECT_EQ(seen[0].objectName, "tkOaPartition");
    }
}

TEST_F(SceneTest, TheSameWalkRunsFromLua)
{
    LoadPlant();
    std::vector<KernelNode> kernel = KernelWalk(Root());
    int groups = 0;
    for (const KernelNode &n : kernel)
        groups += n.node->IsGroup() ? 1 : 0;
    LcAuPtr<IDispatch> root = Partition();
    // The raw string is interrupted twice to splice in the kernel's counts. With 57 nodes the
    // script reads assert(nodes == 57, nodes), whose second argument makes a failure report the
    // count the script reached. Inside the walk, c(i) reads an item by calling the collection
    // itself, and one index past Count must raise an error.
    RunLua({{"root", root.Get()}}, R"(
        local nodes, groups = 0, 0
        local function walk(n)
          nodes = nodes + 1
          assert(type(n.UserName) == "string" and type(n.ClassName) == "string")
          local box = n:GetBoundingBox(false, true)
          assert(box.ObjectName == "tkLBox3f")
          if n.IsGroup then
            groups = groups + 1
            local c = n:Children()
            for i = 1, c.Count do walk(c(i)) end
            assert(code_of(function() return c(c.Count + 1) end) == "<<Tarnwick Error - Invalid index>>")
          end
        end
        walk(root)
        assert(root.IsPartition and root.IsGroup and not root.IsGeometry)
        assert(root.ObjectName == "tkOaPartition")
        result_nodes, result_groups = nodes, groups
        assert(nodes == )" + std::to_string(kernel.size()) +
                                       R"(, nodes)
        assert(groups == )" + std::to_string(groups) +
                                       R"(, groups)
    )");
}

TEST_F(SceneTest, EachNodeGetsTheWrapperOfItsClass)
{
    LoadPlant();
    // A plain node and an empty group beside the plant's nodes.
    LcOaGroup *bay = nullptr;
    // Takes the first group that is not a partition; once bay is set the last condition rejects
    // the others.
    for (const KernelNode &n : KernelWalk(Root()))
        if (n.node->IsGroup() && !n.node->IsPartition() && !bay)
            bay = static_cast<LcOaGroup *>(n.node);
    ASSERT_NE(bay, nullptr);
    LcOaNode *plain = new LcOaNode;
    LcOaGroup *empty = new LcOaGroup;
    ASSERT_EQ(bay->AddChild(plain), 1);
    ASSERT_EQ(bay->AddChild(empty), 1);

    struct Case
    {
        LcOaNode *node;
        const char *objectName;
        bool group, partition;
    };
    // The root expects both flags because a partition answers the group interface as well as its
    // own.
    const Case cases[] = {{Root(), "tkOaPartition", true, true},
                          {bay, "tkOaGroup", true, false},
                          {plain, "tkOaNode", false, false},
                          {empty, "tkOaGroup", true, false}};
    for (const Case &c : cases) {
        LcAuPtr<IDispatch> w = Wrap(c.node);
        EXPECT_EQ(Str(InvokeName(w.Get(), "ObjectName", DISPATCH_PROPERTYGET)), c.objectName);
        void *itf = nullptr;
        // A successful QueryInterface hands over a reference, which is released just below; a
        // refused one leaves nothing to release.
        EXPECT_EQ(w->QueryInterface(IID_ItkOaGroup, &itf) == S_OK, c.group) << c.objectName;
        if (itf)
            static_cast<IUnknown *>(itf)->Release();
        // Cleared so that a refusal of the next interface cannot lead to a second Release of the
        // previous pointer.
        itf = nullptr;
        EXPECT_EQ(w->QueryInterface(IID_ItkOaPartition, &itf) == S_OK, c.partition) << c.objectName;
        if (itf)
            static_cast<IUnknown *>(itf)->Release();
        // Every node wrapper answers the node interface and the shared base.
        for (const IID *iid : {&IID_ItkOaNode, &IID_ItkOaSceneBase, &IID_ItkBase}) {
            itf = nullptr;
            EXPECT_EQ(w->QueryInterface(*iid, &itf), S_OK) << c.objectName;
            if (itf)
                static_cast<IUnknown *>(itf)->Release();
        }
        // Two wrappers of one node share their id.
        LcAuPtr<IDispatch> again = Wrap(c.node);
        EXPECT_EQ(InvokeName(again.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal,
                  InvokeName(w.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal);
        // Nodes are never copied.
        CallResult copy = InvokeName(w.Get(), "Copy", DISPATCH_METHOD);
        // The refusal shows both as an error code and as a result left empty.
        EXPECT_EQ(copy.code, 506);
        EXPECT_EQ(copy.value.vt, VT_EMPTY);
    }
    // An empty group's children: none, and no last one.
    LcAuPtr<IDispatch> none = ObjectOf(InvokeName(Wrap(empty).Get(), "Children", DISPATCH_METHOD));
    // An empty group still gives a collection object, so Count answers 0 instead of failing; only
    // Last has nothing to return.
    EXPECT_EQ(InvokeName(none.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 0);
    EXPECT_EQ(InvokeName(none.Get(), "Last", DISPATCH_METHOD).code, 507);
}

TEST_F(SceneTest, ASceneResetInvalidatesWrappersButNotTheBoxesTheyGave)
{
    LoadPlant();
    LcAuPtr<IDispatch> root = Partition();
    LcAuPtr<IDispatch> children = ObjectOf(InvokeName(root.Get(), "Children", DISPATCH_METHOD));
    LcAuPtr<IDispatch> child =
        ObjectOf(InvokeName(children.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
    LcAuPtr<IDispatch> box = ObjectOf(InvokeName(root.Get(), "GetBoundingBox", DISPATCH_METHOD,
                                                 {LcAuVariant::Bool(false), LcAuVariant::Bool(false)}));
    LcAuPtr<IDispatch> up = ObjectOf(InvokeName(root.Get(), "GetUpVector", DISPATCH_METHOD));
    // Copied by value before the second load, so the comparison at the end is with the old numbers
    // and not with the live box.
    const LcLBox3f before = BoxOf(box.Get());

    // The second load resets the scene while the script-side references above are still held.
    LoadPlant(2000);

    // The up vector goes invalid along with the nodes, unlike the box. tkInvalidated still answers
    // on such a wrapper, whereas ObjectName fails.
    for (IDispatch *old : {root.Get(), child.Get(), up.Get()}) {
        EXPECT_EQ(InvokeName(old, "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
        CallResult r = InvokeName(old, "ObjectName", DISPATCH_PROPERTYGET);
        EXPECT_EQ(r.hr, static_cast<HRESULT>(0x80040000));
        EXPECT_EQ(r.description, "<<Tarnwick Error - Object status invalidated>>");
    }
    EXPECT_EQ(InvokeName(root.Get(), "UserName", DISPATCH_PROPERTYGET).code, 513);
    // The collection fetched before the reset is refused with the same code as the node it came
    // from.
    EXPECT_EQ(InvokeName(children.Get(), "Count", DISPATCH_PROPERTYGET).code, 513);
    // Called directly, the thread's error information says the same.
    ItkOaPartition3 *itf = nullptr;
    // Asking for an interface still succeeds on an invalidated wrapper; it is the member call that
    // fails.
    ASSERT_EQ(root->QueryInterface(IID_ItkOaPartition3, reinterpret_cast<void **>(&itf)), S_OK);
    BSTR name = nullptr;
    EXPECT_EQ(itf->get_UserName(&name), static_cast<HRESULT>(0x80040000));
    itf->Release();
    LcAuErrorInfo info;
    // Read straight after the failing call, with only a Release between, as a further member call
    // could replace the thread's error information.
    ASSERT_TRUE(LcAuGetErrorInfo(&info));
    EXPECT_EQ(LcAuNarrow(info.description.data(), info.description.size()),
              "<<Tarnwick Error - Object status invalidated>>");
    // The error names the interface the call was made through.
    EXPECT_TRUE(info.guid == IID_ItkOaPartition3);
    // The box is the script's own.
    EXPECT_EQ(InvokeName(box.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    EXPECT_TRUE(SameBox(BoxOf(box.Get()), before));
    EXPECT_EQ(InvokeName(box.Get(), "IsEmpty", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    // A new wrapper of the new root works.
    EXPECT_EQ(Str(InvokeName(Partition().Get(), "ObjectName", DISPATCH_PROPERTYGET)), "tkOaPartition");
}

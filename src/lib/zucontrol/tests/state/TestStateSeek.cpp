// SeekSelection over a real plant: the callback sees every node once, in
// tree order with its path; what it accepts lands in the results; finishing
// stops the walk; a start selection limits it to its parts; failures and bad
// arguments answer their errors; the objects a callback kept are detached.
#include <functional>

#include "StateTestKit.h"
#include "find/tkOpSelection.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaTempPath.h"
#include "scene/LcOaGroup.h"
#include "scene/tkOaNode.h"
#include "scene/tkOaPath.h"
#include "selection/LcOpSelection.h"

using namespace statetest;

namespace
{

// Seek calls by this id, while two calls in the error test use the name "SeekSelection", so the id
// and the name must lead to the same method.
constexpr DISPID kSeek = 0x60030000 + 48;

// A callback object: SelectNode calls `decide` with the node and its path
// length, which sets add and finished.
class SeekCallback : public IDispatch
{
public:
    // Both accepted interfaces get the same pointer and one more reference, which the caller has
    // to release. Any other id clears *out, so a caller never reads a stale pointer.
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (iid != IID_IUnknown && iid != IID_IDispatch) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IDispatch *>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    // Only counts and never deletes: the callback is a member of the fixture, not a heap object.
    // m_refs starts at 1 for the fixture's own hold.
    std::uint32_t Release() override { return --m_refs; }
    HRESULT GetIDsOfNames(const OLECHAR *const *names, unsigned, DISPID *ids) override
    {
        // Looks at the first name only and compares it case by case, so "selectnode" would be
        // unknown.
        if (std::u16string(reinterpret_cast<const char16_t *>(names[0])) != u"SelectNode") {
            ids[0] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        // The number is this class's own choice; Invoke checks that the walk calls back with the
        // same id.
        ids[0] = 7;
        return S_OK;
    }
    HRESULT Invoke(DISPID id, std::uint16_t flags, DISPPARAMS *params, VARIANT *, EXCEPINFO *,
                   unsigned *) override
    {
        // Checks here are EXPECT, not ASSERT, because a fatal check needs a function returning
        // void and this one returns an HRESULT.
        EXPECT_EQ(id, 7);
        EXPECT_EQ(flags, DISPATCH_METHOD);
        EXPECT_EQ(params->cArgs, 4u);
        // DISPPARAMS holds arguments last first: rgvarg[3] is the node, [2] its path, [1] add and
        // [0] finished. The two flags come by reference, so writing through pboolVal is how the
        // answer gets back to the walk.
        EXPECT_EQ(params->rgvarg[0].vt, VT_BYREF | VT_BOOL);
        EXPECT_EQ(params->rgvarg[1].vt, VT_BYREF | VT_BOOL);
        EXPECT_EQ(*params->rgvarg[1].pboolVal, VARIANT_FALSE) << "add starts clear";
        IDispatch *node = params->rgvarg[3].pdispVal;
        IDispatch *path = params->rgvarg[2].pdispVal;
        const LcOaNode *n = tkOaNode::Unwrap(node, true);
        const LcOaBasePath *p = tkOaPath::Unwrap(path, true);
        EXPECT_EQ(p->GetTail(), n);
        m_visited.push_back(n);
        m_depths.push_back(p->GetLength());
        // Keeps the pair of the first visit only, node at index 0 and path at index 1, so that a
        // test can look at them once the walk is over.
        if (m_keep.empty()) {
            m_keep.emplace_back(node);
            m_keep.emplace_back(path);
        }
        // With no m_decide both stay false, so nothing is accepted and the walk runs to its end.
        bool add = false, finished = false;
        if (m_decide)
            m_decide(n, p->GetLength(), &add, &finished);
        *params->rgvarg[1].pboolVal = add ? VARIANT_TRUE : VARIANT_FALSE;
        // Any value but VARIANT_TRUE leaves the walk going.
        *params->rgvarg[0].pboolVal = finished ? VARIANT_TRUE : static_cast<VARIANT_BOOL>(1);
        // The visit is recorded before it fails, so m_fail_at = 3 leaves three entries in
        // m_visited. Zero never matches, as the list holds at least one entry here.
        return m_fail_at == int(m_visited.size()) ? E_FAIL : S_OK;
    }
    const LcAuMemberTable *GetTypeInfo() const override { return nullptr; }

    std::function<void(const LcOaNode *, int, bool *, bool *)> m_decide;
    // Grows in step with m_depths, one entry each per call. Neither is emptied between walks, so a
    // test that walks twice clears them itself.
    std::vector<const LcOaNode *> m_visited;
    std::vector<int> m_depths;
    std::vector<LcAuPtr<IDispatch>> m_keep;
    int m_fail_at = 0;
    std::uint32_t m_refs = 1;
};

// The nodes of a tree in the order a depth-first walk meets them.
void TreeOrder(const LcOaNode *node, int depth, std::vector<const LcOaNode *> *nodes,
               std::vector<int> *depths)
{
    // The node goes in before its children, and children follow by index. A root given depth 1 has
    // its children at 2, which matches the length of their paths.
    nodes->push_back(node);
    depths->push_back(depth);
    // The cast below holds only for groups; any other node ends the recursion.
    if (node->IsGroup()) {
        const auto *group = static_cast<const LcOaGroup *>(node);
        for (int i = 0; i < group->GetNumChildren(); ++i)
            TreeOrder(group->GetChild(i), depth + 1, nodes, depths);
    }
}

class StateSeek : public StateFixture
{
protected:
    // Gets the selection from the state object's own factory, so the walk is handed the kind of
    // object a client would pass.
    LcAuPtr<IDispatch> Selection()
    {
        CallResult r = InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(18)});
        EXPECT_EQ(r.hr, S_OK);
        return AsDispatch(r.value);
    }
    // Puts the results and the callback first, then whatever is in `more`; the start selection is
    // therefore the third argument.
    CallResult Seek(IDispatch *results, std::vector<LcAuVariant> more = {})
    {
        std::vector<LcAuVariant> args = {Dispatch(results), Dispatch(&m_callback)};
        for (auto &a : more)
            args.push_back(a);
        return InvokeId(State(), kSeek, DISPATCH_METHOD, args);
    }

    // Outlives the state object and the objects handed to it.
    SeekCallback m_callback;
};

TEST_F(StateSeek, TheCallbackSeesEveryNodeInTreeOrderAndChoosesTheResults)
{
    std::vector<const LcOaNode *> nodes;
    std::vector<int> depths;
    TreeOrder(m_kernel->GetPartition(), 1, &nodes, &depths);
    // Guards against a tree so small that order and depth would prove little.
    ASSERT_GT(nodes.size(), 3u);
    // Accept the root's children.
    m_callback.m_decide = [](const LcOaNode *, int depth, bool *add, bool *) { *add = depth == 2; };
    LcAuPtr<IDispatch> results = Selection();
    ASSERT_EQ(Seek(results.Get()).hr, S_OK);
    // Comparing whole vectors catches a missed node, a repeated one and a wrong order alike.
    EXPECT_EQ(m_callback.m_visited, nodes);
    EXPECT_EQ(m_callback.m_depths, depths);
    const LcOpSelection *chosen = tkOpSelection::Unwrap(results.Get(), true);
    const auto *root =
        static_cast<const LcOaGroup *>(static_cast<const LcOaNode *>(m_kernel->GetPartition()));
    // Accepting depth 2 must give one path for each child of the root, in child order.
    ASSERT_EQ(chosen->GetNumPaths(), root->GetNumChildren());
    for (int i = 0; i < chosen->GetNumPaths(); ++i) {
        LcOaTempPath path;
        chosen->GetPath(i)->MakePath(&path);
        EXPECT_EQ(path.GetLength(), 2);
        EXPECT_EQ(path.GetTail(), root->GetChild(i));
    }
    // The objects a callback kept no longer reach the walk's path.
    ASSERT_EQ(m_callback.m_keep.size(), 2u);
    // m_keep still holds the path object, so the object itself is alive; its call answers 513 and
    // Unwrap gives null, because the path it stood for is gone.
    EXPECT_EQ(InvokeName(m_callback.m_keep[1].Get(), "Serialise", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(tkOaPath::Unwrap(m_callback.m_keep[1].Get(), false), nullptr);
    m_callback.m_keep.clear();
}

TEST_F(StateSeek, FinishingOnTheFirstNodeStopsTheWalk)
{
    m_callback.m_decide = [](const LcOaNode *, int, bool *add, bool *finished) {
        *add = true;
        *finished = true;
    };
    LcAuPtr<IDispatch> results = Selection();
    ASSERT_EQ(Seek(results.Get()).hr, S_OK);
    EXPECT_EQ(m_callback.m_visited.size(), 1u);
    // At most one: the check leaves open whether a node accepted in the same call that finishes
    // the walk is kept.
    EXPECT_LE(tkOpSelection::Unwrap(results.Get(), true)->GetNumPaths(), 1);
    m_callback.m_keep.clear();
}

TEST_F(StateSeek, AStartSelectionLimitsTheWalkToItsParts)
{
    const auto *root =
        static_cast<const LcOaGroup *>(static_cast<const LcOaNode *>(m_kernel->GetPartition()));
    ASSERT_GE(root->GetNumChildren(), 2);
    // A selection of the root's second child, made by a first walk.
    m_callback.m_decide = [&](const LcOaNode *n, int, bool *add, bool *) { *add = n == root->GetChild(1); };
    LcAuPtr<IDispatch> start = Selection();
    ASSERT_EQ(Seek(start.Get()).hr, S_OK);
    ASSERT_EQ(tkOpSelection::Unwrap(start.Get(), true)->GetNumPaths(), 1);

    std::vector<const LcOaNode *> nodes;
    std::vector<int> depths;
    // Starts at depth 2, not 1, because paths still count from the root even when the walk begins
    // at its child.
    TreeOrder(root->GetChild(1), 2, &nodes, &depths);
    // The callback still holds the first walk's visits, which would otherwise stand in front of
    // the ones compared below.
    m_callback.m_visited.clear();
    m_callback.m_depths.clear();
    m_callback.m_keep.clear();
    // Accepts nothing, so the results must stay empty: the start selection's own path is not
    // carried over into them.
    m_callback.m_decide = nullptr;
    LcAuPtr<IDispatch> results = Selection();
    ASSERT_EQ(Seek(results.Get(), {Dispatch(start.Get())}).hr, S_OK);
    EXPECT_EQ(m_callback.m_visited, nodes);
    EXPECT_EQ(m_callback.m_depths, depths);
    EXPECT_EQ(tkOpSelection::Unwrap(results.Get(), true)->GetNumPaths(), 0);

    // Something that is no selection means the whole model.
    m_callback.m_visited.clear();
    ASSERT_EQ(Seek(results.Get(), {LcAuVariant::I4(5)}).hr, S_OK);
    EXPECT_EQ(m_callback.m_visited.front(), static_cast<const LcOaNode *>(m_kernel->GetPartition()));
    m_callback.m_keep.clear();
}

TEST_F(StateSeek, FailuresAndBadArgumentsAnswerTheirErrors)
{
    LcAuPtr<IDispatch> results = Selection();
    // The failure on the third visit ends the walk at once and comes out as 500, not as the
    // callback's E_FAIL.
    m_callback.m_fail_at = 3;
    EXPECT_EQ(Seek(results.Get()).code, 500);
    EXPECT_EQ(m_callback.m_visited.size(), 3u);
    m_callback.m_fail_at = 0;

    // Neither null nor the state object, which is a valid object but no selection, will do as
    // results.
    EXPECT_EQ(Seek(nullptr).code, 505);
    EXPECT_EQ(Seek(State()).code, 505);
    EXPECT_EQ(
        InvokeName(State(), "SeekSelection", DISPATCH_METHOD, {Dispatch(results.Get()), Dispatch(nullptr)})
            .code,
        505);
    // A callback without SelectNode.
    EXPECT_EQ(InvokeName(State(), "SeekSelection", DISPATCH_METHOD,
                         {Dispatch(results.Get()), Dispatch(results.Get())})
                  .code,
              500);
    m_callback.m_keep.clear();
}

} // namespace

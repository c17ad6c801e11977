// Summary bits, notification and parent links of traversable nodes.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ZucoreTestSupport.h"
#include "cull/LcOcTravState.h"
#include "hierarchy/LcOcStaticGroup.h"
#include "hierarchy/LcOcStaticLeaf.h"
#include "node/LcOcContext.h"
#include "node/LcOcNodeMemory.h"
#include "node/LcOcTraversable.h"

namespace
{

// Counts the Notify calls that reach it.
class CountingNode : public LcOcTraversable
{
public:
    // Records the call and then passes it to the base class, so the node is still marked and still
    // tells its own parents.
    void Notify(unsigned bits) override
    {
        ++m_notified;
        m_last_bits = bits;
        LcOcTraversable::Notify(bits);
    }
    // Computes no summary and merely clears the mask. Without that the node would stay modified
    // and would be updated again by the next visit.
    void Update() override
    {
        ++m_updates;
        SetModified(0);
    }
    int m_notified = 0;
    unsigned m_last_bits = 0;
    int m_updates = 0;
};

} // namespace

TEST(LcOcTraversable, NewNodeHasEmptyBoxAndNoParent)
{
    LcOcTraversable node;
    EXPECT_TRUE(node.GetBoundingBox().IsEmpty());
    // An empty box is stored inverted, with its minimum above its maximum, instead of as a box of
    // size zero.
    EXPECT_EQ(node.GetBoundingBox().GetMin()[0], 1.0);
    EXPECT_EQ(node.GetBoundingBox().GetMax()[0], 0.0);
    EXPECT_EQ(node.GetScale(), 1.0);
    EXPECT_EQ(node.GetTris(), 0u);
    EXPECT_FALSE(node.HasParent());
    EXPECT_FALSE(node.IsShape());
    EXPECT_EQ(node.GetModified(), 0u);
}

TEST(LcOcTraversable, NotifyStopsAtNodesAlreadyMarked)
{
    CountingNode parent;
    LcOcTraversable child;
    child.AddParent(&parent);

    child.SetTris(12);
    EXPECT_EQ(child.GetModified(), unsigned(LcOcBaseTraversable::eMOD_TRIS));
    EXPECT_EQ(parent.m_notified, 1);
    EXPECT_EQ(parent.m_last_bits, unsigned(LcOcBaseTraversable::eMOD_TRIS));

    // The same bit again: the child's mask does not change, the parent is not told.
    child.SetTris(13);
    EXPECT_EQ(parent.m_notified, 1);

    // A new bit passes the whole mask on.
    child.SetScale(0.5);
    EXPECT_EQ(parent.m_notified, 2);
    EXPECT_EQ(parent.m_last_bits, unsigned(LcOcBaseTraversable::eMOD_TRIS | LcOcBaseTraversable::eMOD_SCALE));
    // The nodes live on the stack, so the tests unlink them by hand before they go out of scope.
    child.RemoveParent(&parent);
}

TEST(LcOcTraversable, SharedNodeNotifiesBothParentsAndReturnsToSingleParent)
{
    CountingNode a, b, c;
    LcOcTraversable child;
    child.AddParent(&a);
    EXPECT_FALSE(child.HasMultipleParents());
    EXPECT_EQ(child.GetSingleParent(), &a);
    child.AddParent(&b);
    child.AddParent(&c);
    EXPECT_TRUE(child.HasMultipleParents());
    EXPECT_EQ(child.GetNumParents(), 3);
    // With several parents there is no single one to name, so the answer is null and callers must
    // go through GetParent by index.
    EXPECT_EQ(child.GetSingleParent(), nullptr);

    // One change reaches each of the three parents exactly once.
    child.SetHideRender(1);
    EXPECT_EQ(a.m_notified, 1);
    EXPECT_EQ(b.m_notified, 1);
    EXPECT_EQ(c.m_notified, 1);

    // Removing the middle parent keeps the order of the others: c moves from index 2 to index 1.
    child.RemoveParent(&b);
    EXPECT_TRUE(child.HasMultipleParents());
    EXPECT_EQ(child.GetParent(0), &a);
    EXPECT_EQ(child.GetParent(1), &c);
    // Going from two parents to one brings back the single-parent form, in which GetSingleParent
    // answers again.
    child.RemoveParent(&a);
    EXPECT_FALSE(child.HasMultipleParents());
    EXPECT_EQ(child.GetSingleParent(), &c);
    EXPECT_TRUE(child.IsOwned());
    child.RemoveParent(&c);
    EXPECT_FALSE(child.HasParent());
    EXPECT_FALSE(child.IsOwned());
}

TEST(LcOcTraversable, RemovingANodeThatIsNotAParentChangesNothing)
{
    LcOcTraversable a, b, stranger;
    LcOcTraversable single;
    single.AddParent(&a);
    // The same wrong removal is tried on a node with one parent and, below, on a node with two,
    // since the two cases are told apart by HasMultipleParents.
    single.RemoveParent(&stranger);
    EXPECT_EQ(single.GetSingleParent(), &a);

    LcOcTraversable shared;
    shared.AddParent(&a);
    shared.AddParent(&b);
    shared.RemoveParent(&stranger);
    EXPECT_EQ(shared.GetNumParents(), 2);
    shared.RemoveParent(&a);
    shared.RemoveParent(&b);
    single.RemoveParent(&a);
}

TEST(LcOcTraversable, CopyKeepsSummaryButNoParents)
{
    LcOcTraversable parent, other;
    LcOcTraversable node(TestBox(0, 0, 0, 1, 2, 3), 0.25, 40, 3);
    node.SetHysteresisId(9);
    node.SetFrameId(4);
    // Two parents, so that the copy has to leave out a shared set of links and not just a single
    // one. The parents hold the original, not the copy.
    node.AddParent(&parent);
    node.AddParent(&other);

    LcOcTraversable copy(node);
    EXPECT_FALSE(copy.HasParent());
    EXPECT_FALSE(copy.HasMultipleParents());
    EXPECT_EQ(copy.GetScale(), 0.25);
    EXPECT_EQ(copy.GetTris(), 40u);
    EXPECT_EQ(copy.GetPrimitives(), 3u);
    EXPECT_EQ(copy.GetHysteresisId(), 9u);
    EXPECT_EQ(copy.GetFrameId(), 4u);
    EXPECT_TRUE(copy.GetBoundingBox() == node.GetBoundingBox());

    LcOcTraversable assigned;
    // Assignment follows the same rule as copying: the summary comes over and the links do not.
    assigned = node;
    EXPECT_FALSE(assigned.HasParent());
    EXPECT_EQ(assigned.GetTris(), 40u);
    node.RemoveParent(&parent);
    node.RemoveParent(&other);
}

TEST(LcOcTraversable, IsCulledByFrameIdOrTraversedBit)
{
    LcOcTraversable node;
    node.SetFrameId(7);
    // A node counts as culled when its frame number equals the one asked about. The traversed bit
    // culls it for other numbers as well, until it is cleared.
    EXPECT_TRUE(node.IsCulled(7));
    EXPECT_FALSE(node.IsCulled(8));
    node.SetTraversed();
    EXPECT_TRUE(node.IsCulled(8));
    node.ClearTraversed();
    EXPECT_FALSE(node.IsCulled(8));
}

TEST(LcOcTraversable, SettersKeepPrimitiveBitsToFour)
{
    LcOcTraversable node;
    // Only the low four bits are kept: 0xff & 0xf is 0xf. The rest must not spill into flags such
    // as traversed or leaf.
    node.SetPrimitives(0xff);
    EXPECT_EQ(node.GetPrimitives(), 0xfu);
    EXPECT_FALSE(node.IsTraversed());
    EXPECT_FALSE(node.IsLeaf());
    node.SetForceRender(1);
    EXPECT_TRUE(node.IsForceRender());
    // The mask gathers the bits of both setters, since no Update came between them.
    EXPECT_EQ(node.GetModified(),
              unsigned(LcOcBaseTraversable::eMOD_PRIMITIVES | LcOcBaseTraversable::eMOD_FORCE));
}

TEST(LcOcVisitor, ApplyUpdatesAModifiedRootOnce)
{
    CountingNode root;
    RecordingVisitor visitor;
    visitor.Name(&root, "r");
    visitor.Apply(&root);
    // A new node has no modified bits, so the first Apply visits it without an update.
    EXPECT_EQ(root.m_updates, 0);
    root.SetTris(3);
    visitor.Apply(&root);
    // SetTris marked the root, so the second Apply updates it once. The log shows that both walks
    // visited it.
    EXPECT_EQ(root.m_updates, 1);
    EXPECT_EQ(visitor.m_calls, (std::vector<std::string>{"Br", "Er", "Br", "Er"}));
}

TEST(LcOcShape, ConstructedAsLeafShapeAndVisitedAsShape)
{
    TestBoxShape shape(TestBox(0, 0, 0, 1, 1, 1), 10, 1);
    EXPECT_TRUE(shape.IsShape());
    EXPECT_TRUE(shape.IsLeaf());
    RecordingVisitor visitor;
    visitor.Name(&shape, "s");
    // A shape gets a single call, without the begin and end that surround an inner node.
    shape.Visit(&visitor);
    EXPECT_EQ(visitor.m_calls, (std::vector<std::string>{"Ss"}));
    // Marks the shape first, so that Update has a bit to clear.
    shape.SetTris(11);
    shape.Update();
    EXPECT_EQ(shape.GetModified(), 0u);
}

TEST(LcOcShape, PrioritizedCountsTheShapeAfterItsHook)
{
    LcOcContext context;
    LcOcPrioritizedTraversal traversal(&context);
    TestBoxShape shape(TestBox(0, 0, 0, 1, 1, 1), 25, 1);
    LcOcTravState state;
    state.m_cull_data.m_priority = 0.75;
    EXPECT_EQ(shape.Prioritized(&traversal, &state), LcOcBaseTraversable::eFINISHED);
    EXPECT_EQ(shape.m_renders, 1);
    // The shape notes the traversal's count as it stands inside the hook. It is still 0 here,
    // because the shape is counted only after the hook returns.
    EXPECT_EQ(shape.m_shapes_rendered_seen, 0u);
    EXPECT_EQ(traversal.GetShapesRendered(), 1u);
    EXPECT_EQ(traversal.GetTrisRendered(), 25u);
    // The weight grows by the priority held in the state, here from one shape.
    EXPECT_EQ(traversal.GetStressWeight(), 0.75);

    // Plain rendering counts before the hook.
    shape.Render(&traversal);
    // The second drawing is counted before the hook, which therefore sees 1 + 1 = 2. The triangles
    // add up to 25 + 25 = 50.
    EXPECT_EQ(shape.m_shapes_rendered_seen, 2u);
    EXPECT_EQ(traversal.GetTrisRendered(), 50u);
}

TEST(LcOcContext, DefaultsDrawEverythingWithoutQueries)
{
    LcOcContext context;
    // Start at zero, so that the 1000 by 1000 can only come from the call.
    int w = 0, h = 0;
    context.GetWindowSize(&w, &h);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 1000);
    // Null means that no query was begun. The two calls below must accept it: the first reports it
    // ready at once, the second gives 0.
    EXPECT_EQ(context.BeginOcclusionQuery(TestBox(0, 0, 0, 1, 1, 1), 100), nullptr);
    EXPECT_EQ(context.CheckOcclusionQueryReady(nullptr), 1);
    EXPECT_EQ(context.EndOcclusionQuery(nullptr), 0u);
    EXPECT_EQ(context.EndRender(), 1.0);
    EXPECT_EQ(context.IsInteractionPending(), 0);
    EXPECT_EQ(context.IsAutoInteractive(), 0);
}

// Inner nodes start a cache line, and everything the priority test reads of
// a node (summary, hysteresis id, cull box) lies on that line. Freed blocks
// are taken again before new slabs are made.
TEST(LcOcNodeMemory, InnerNodesStartACacheLineHoldingTheWalkFields)
{
    const size_t line = LcOcNodeMemory::kLineSize;
    std::vector<LcOcTraversable *> nodes;
    for (int i = 0; i < 3000; ++i) {
        // Takes the three node kinds in turn, so that blocks of different classes are requested in
        // mixed order. The casts give the branches one common pointer type.
        LcOcTraversable *node = i % 3 == 0   ? new LcOcTraversable
                                : i % 3 == 1 ? static_cast<LcOcTraversable *>(new LcOcStaticGroup)
                                             : static_cast<LcOcTraversable *>(new LcOcStaticLeaf);
        ASSERT_NE(node, nullptr);
        const char *start = reinterpret_cast<const char *>(node);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(start) % line, 0u) << i;
        const char *cull_box = reinterpret_cast<const char *>(&node->GetCullBox());
        // The offset of the cull box plus its size must not pass the end of the line the node
        // starts on.
        EXPECT_LE(size_t(cull_box - start) + sizeof(LcOcTraversable::CullBox), line);
        nodes.push_back(node);
    }
    // The base's summary ends where the hysteresis id and the cull box begin.
    EXPECT_EQ(sizeof(LcOcBaseTraversable), 40u);
    // Stricter than the check in the loop: in a plain node the cull box ends exactly at the end of
    // the line.
    EXPECT_EQ(size_t(reinterpret_cast<const char *>(&nodes[0]->GetCullBox()) -
                     reinterpret_cast<const char *>(nodes[0])),
              line - sizeof(LcOcTraversable::CullBox));

    // While one node lives the slabs stay, and freed blocks are taken again.
    LcOcTraversable *keeper = new LcOcTraversable;
    // Read after keeper is made, so that a slab taken for it is already counted.
    const size_t slabs = LcOcNodeMemory::GetSlabBytes();
    for (LcOcTraversable *node : nodes)
        delete node;
    // Asks for the same 1000 nodes of each kind as were just freed, so the freed blocks are
    // enough. It also overwrites each pointer that the loop above left dangling.
    for (int i = 0; i < 3000; ++i)
        nodes[i] = i % 3 == 1 ? new LcOcStaticGroup : i % 3 == 2 ? new LcOcStaticLeaf : new LcOcTraversable;
    EXPECT_EQ(LcOcNodeMemory::GetSlabBytes(), slabs);
    for (LcOcTraversable *node : nodes)
        delete node;
    EXPECT_EQ(LcOcNodeMemory::GetSlabBytes(), slabs);
    // The last node gone, every slab goes back to the sized allocator.
    delete keeper;
    // The total is kept for the whole class and not for one test, so a pooled node still alive
    // elsewhere in the process would keep it above zero.
    EXPECT_EQ(LcOcNodeMemory::GetSlabBytes(), 0u);

    // Sizes beyond the slabs' classes are aligned too; size 0 is no block.
    EXPECT_EQ(LcOcNodeMemory::Alloc(0), nullptr);
    void *big = LcOcNodeMemory::Alloc(LcOcNodeMemory::kMaxPooledSize + 1);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % line, 0u);
    // The block is given back with the size it was requested with, since the size decides whether
    // it belongs to a slab.
    LcOcNodeMemory::Dealloc(big, LcOcNodeMemory::kMaxPooledSize + 1);
    // Freeing null must do nothing, whatever the size.
    LcOcNodeMemory::Dealloc(nullptr, 64);
}

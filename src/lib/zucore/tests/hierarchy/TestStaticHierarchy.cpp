// The static hierarchy: children and ownership, the summary, and its part
// in plain and prioritized drawing, visits and picking.

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "ZucoreTestSupport.h"
#include "cull/LcOcRenderTravCull.h"
#include "cull/LcOcTravState.h"
#include "hierarchy/LcOcStaticGroup.h"
#include "hierarchy/LcOcStaticLeaf.h"
#include "node/LcOcContext.h"
#include "pick/LcOcPickFrustumTraversal.h"
#include "pick/LcOcPickSweepTraversal.h"
#include "pick/LcLPickFrustum3f.h"
#include "priority/LcOcPrioritizedVisitor.h"
#include "render/LcOcPrioritizedTraversal.h"

namespace
{

// Shared by the tests of this program and emptied by none of the helpers, so a test that reads it
// clears it just before drawing. Its order is the order of drawing.
std::vector<std::string> g_drawn;

// A shape that logs its name when drawn and reports its box's nearest point
// when picked.
class NamedShape : public TestBoxShape
{
public:
    // The defaults give each shape 100 triangles, which the frame test below relies on when it
    // expects two culled shapes to add up to 200.
    NamedShape(const char *name, const LcLBox3f &box, unsigned tris = 100, unsigned primitives = 1,
               int *destroyed = nullptr)
        : TestBoxShape(box, tris, primitives, destroyed), m_name(name)
    {}
    void RenderShape(LcOcRenderTraversal *traversal) override
    {
        TestBoxShape::RenderShape(traversal);
        g_drawn.push_back(m_name);
    }
    void PickFrustumShape(LcOcPickFrustumTraversal *traversal) override
    {
        // Counted before the pick is tried, so a count of zero means the traversal never reached
        // this shape, not merely that its point was refused.
        ++m_picks;
        // The least distance from the frustum to the box serves as the pick parameter, while the
        // box's center is reported as the point. CanPickPoint has to accept the pair before
        // SetPicked is called.
        double d = traversal->GetFrustum().MinDistance(m_box);
        if (traversal->CanPickPoint(m_box.GetCenter(), d))
            traversal->SetPicked(this, m_box.GetCenter(), d, LcOcPickTraversal::ePICK_SURFACE);
    }
    // Sweeps the face of the box that looks along +z.
    void PickSweep(LcOcPickSweepTraversal *traversal) override
    {
        // Counted on entry, as m_picks is, so a miss of the triangles still shows as a visit.
        ++m_sweeps;
        const LcLPos3f &lo = m_box.GetMin();
        const LcLPos3f &hi = m_box.GetMax();
        // The corners run round the face at z = hi[2], counterclockwise when seen from +z. Both
        // triangles below start at p0 and share the edge p0-p2, so they cover the face with one
        // winding.
        LcLPos3f p0(lo[0], lo[1], hi[2]), p1(hi[0], lo[1], hi[2]), p2(hi[0], hi[1], hi[2]),
            p3(lo[0], hi[1], hi[2]);
        LcLPickSweep &sweep = traversal->EditSweep();
        sweep.BeginPick(0, 0);
        sweep.PickTriangle(p0, p1, p2);
        sweep.PickTriangle(p0, p2, p3);
        // The triangles are tested between BeginPick and EndPick. The point and parameter are read
        // from the sweep only when EndPick reports a hit.
        if (sweep.EndPick())
            traversal->SetPicked(this, traversal->GetSweep().GetPickPoint(),
                                 traversal->GetSweep().GetPickParameter(), LcOcPickTraversal::ePICK_SURFACE);
    }
    std::string m_name;
    int m_sweeps = 0;
};

// Takes the vector by value so that a braced list can be passed and data() yields a writable
// array. That array is gone once this returns, while the leaf lives on; the caller deletes the
// leaf or hands it to a group.
LcOcStaticLeaf *Leaf(std::vector<LcOcShape *> shapes)
{
    return new LcOcStaticLeaf(shapes.data(), int(shapes.size()));
}

// Children may be leaves or further groups, so calls nest into whole trees. Deleting the outermost
// group then releases the tree.
LcOcStaticGroup *Group(std::vector<LcOcTraversable *> children)
{
    return new LcOcStaticGroup(children.data(), int(children.size()));
}

// Records the shapes of a prioritized visit.
class ShapeOrderVisitor : public LcOcPrioritizedVisitor
{
public:
    // With no pools given, null goes to the base class. A test that lends pools must keep them
    // alive longer than the visitor.
    explicit ShapeOrderVisitor(LcOcPrioritizedVisitorPools *pools = nullptr) : LcOcPrioritizedVisitor(pools)
    {}
    void VisitShape(LcOcShape *shape) override
    {
        // The cast is unchecked, so trees walked by this visitor may hold no shapes other than
        // NamedShape.
        m_shapes.push_back(static_cast<NamedShape *>(shape)->m_name);
    }
    Action BeginVisit(LcOcTraversable *node) override
    {
        // Counts the pruned node too. m_prune_at is null by default and then matches no node, so
        // nothing is pruned.
        ++m_begun;
        return node == m_prune_at ? ePRUNE : eCONTINUE;
    }
    Action EndVisit(LcOcTraversable *) override
    {
        // Together with m_begun this shows whether begins and ends pair up.
        ++m_ended;
        return eCONTINUE;
    }
    std::vector<std::string> m_shapes;
    LcOcTraversable *m_prune_at = nullptr;
    int m_begun = 0;
    int m_ended = 0;
};

} // namespace

TEST(LcOcStaticHierarchy, EmptyGroupUpdatesToHiddenWithLargestScale)
{
    LcOcStaticGroup group;
    // Marks every bit first, so that the zero mask expected at the end shows that Update cleared
    // it.
    group.Notify(LcOcBaseTraversable::eMOD_ALL);
    group.Update();
    EXPECT_TRUE(group.IsHideRender());
    EXPECT_EQ(group.GetTris(), 0u);
    EXPECT_EQ(group.GetPrimitives(), 0u);
    // A parent takes the smallest scale of its children, so with no child the value stays at the
    // largest double.
    EXPECT_EQ(group.GetScale(), DBL_MAX);
    EXPECT_TRUE(group.GetBoundingBox().IsEmpty());
    EXPECT_EQ(group.GetModified(), 0u);
}

TEST(LcOcStaticHierarchy, UpdateSummarisesTheChildren)
{
    // The shapes carry distinct primitive bits and triangle counts, so each sum shows who took
    // part. The leaf has 10 + 20 = 30 triangles and bits 1 | 2 = 3; the root has 30 + 40 = 70 and
    // 3 | 4 = 7.
    NamedShape *a = new NamedShape("a", TestBox(0, 0, 0, 1, 1, 1), 10, 1);
    NamedShape *b = new NamedShape("b", TestBox(-2, 0, 0, 0, 3, 1), 20, 2);
    NamedShape *c = new NamedShape("c", TestBox(5, 5, 5, 6, 6, 6), 40, 4);
    a->SetScale(0.5);
    b->SetForceRender(1);
    c->SetHideRender(1);
    LcOcStaticLeaf *leaf = Leaf({a, b});
    LcOcStaticLeaf *hiddenLeaf = Leaf({c});
    LcOcStaticGroup *root = Group({leaf, hiddenLeaf});
    // A newly built parent starts with every bit marked, so the first Update has the whole summary
    // to work out.
    EXPECT_EQ(root->GetModified(), unsigned(LcOcBaseTraversable::eMOD_ALL));
    root->Update();

    EXPECT_EQ(leaf->GetTris(), 30u);
    EXPECT_EQ(leaf->GetScale(), 0.5);
    EXPECT_EQ(leaf->GetPrimitives(), 3u);
    // One visible child is enough to keep a parent visible, and one forced child is enough to
    // force it. hiddenLeaf is hidden because its sole child is.
    EXPECT_FALSE(leaf->IsHideRender());
    EXPECT_TRUE(leaf->IsForceRender());
    EXPECT_TRUE(leaf->IsLeaf());
    EXPECT_TRUE(hiddenLeaf->IsHideRender());
    // The hidden shape c still counts towards triangles, primitives and box: without it the root's
    // box would end at (1, 3, 1) instead of (6, 6, 6).
    EXPECT_EQ(root->GetTris(), 70u);
    EXPECT_EQ(root->GetPrimitives(), 7u);
    EXPECT_FALSE(root->IsHideRender());
    EXPECT_TRUE(root->IsForceRender());
    EXPECT_FALSE(root->IsLeaf());
    EXPECT_TRUE(root->GetBoundingBox() == TestBox(-2, 0, 0, 6, 6, 6));

    // A changed shape marks its ancestors; the next update repairs them.
    a->SetTris(1);
    // Only the triangle bit reaches the root, through the leaf, because the Update above had
    // cleared both masks. The new sum is 70 - 10 + 1 = 61.
    EXPECT_EQ(root->GetModified(), unsigned(LcOcBaseTraversable::eMOD_TRIS));
    root->Update();
    EXPECT_EQ(root->GetTris(), 61u);
    EXPECT_TRUE(root->GetBoundingBox() == TestBox(-2, 0, 0, 6, 6, 6));
    // Releases the leaves and shapes as well, since the root is their last holder.
    delete root;
}

TEST(LcOcStaticHierarchy, SharedChildLivesUntilItsLastParentGoes)
{
    int destroyed = 0;
    // The counter outlives the shape, so it can still be read after the shape is gone.
    NamedShape *shared = new NamedShape("s", TestBox(0, 0, 0, 1, 1, 1), 1, 1, &destroyed);
    LcOcStaticLeaf *first = Leaf({shared});
    LcOcStaticLeaf *second = Leaf({shared});
    EXPECT_TRUE(shared->HasMultipleParents());
    delete first;
    EXPECT_EQ(destroyed, 0);
    // With the first leaf gone, one link is left and the shape answers with a single parent again.
    EXPECT_EQ(shared->GetSingleParent(), second);
    delete second;
    EXPECT_EQ(destroyed, 1);
}

TEST(LcOcStaticHierarchy, UserOwnedChildIsNeverDeleted)
{
    int destroyed = 0;
    // The shape lives on the stack, so a leaf that deleted it would corrupt memory. The flag has
    // to be set before the leaf lets go of it.
    NamedShape owned("o", TestBox(0, 0, 0, 1, 1, 1), 1, 1, &destroyed);
    owned.SetUserOwned(1);
    LcOcStaticLeaf *leaf = Leaf({&owned});
    // Adds the same child a second time, so the leaf holds it in two slots. DeleteChild drops one
    // of them and the leaf's destructor the other.
    leaf->AddChild(&owned);
    leaf->DeleteChild(0);
    delete leaf;
    EXPECT_EQ(destroyed, 0);
    // Being user-owned spares the shape from deletion but not from unlinking: both parent links
    // must be gone.
    EXPECT_FALSE(owned.HasParent());
}

TEST(LcOcStaticHierarchy, AddRemoveAndRemoveAllKeepParentLinksRight)
{
    int destroyed = 0;
    LcOcStaticLeaf leaf;
    NamedShape *a = new NamedShape("a", TestBox(0, 0, 0, 1, 1, 1), 1, 1, &destroyed);
    NamedShape *b = new NamedShape("b", TestBox(0, 0, 0, 1, 1, 1), 1, 1, &destroyed);
    leaf.AddChild(a);
    leaf.AddChild(b);
    // Clears the mask, so that the full mask seen after RemoveChild can only come from the
    // removal.
    leaf.Update();
    EXPECT_EQ(leaf.GetModified(), 0u);
    // RemoveChild hands the child back instead of destroying it. From here on the test owns b and
    // deletes it at the end.
    EXPECT_EQ(leaf.RemoveChild(1), b);
    EXPECT_FALSE(b->HasParent());
    EXPECT_EQ(leaf.GetModified(), unsigned(LcOcBaseTraversable::eMOD_ALL));
    EXPECT_EQ(leaf.GetNumChildren(), 1);

    // Indices outside the children change nothing.
    EXPECT_EQ(leaf.RemoveChild(5), nullptr);
    EXPECT_EQ(leaf.RemoveChild(-1), nullptr);
    // One child is left, at index 0, so index 1 is the first one past the end.
    leaf.DeleteChild(1);
    EXPECT_EQ(leaf.GetChild(1), nullptr);
    EXPECT_EQ(leaf.GetNumChildren(), 1);

    // With the argument 0 the children are unlinked but kept alive, which is why the test deletes
    // a itself.
    leaf.RemoveAllChildren(0);
    EXPECT_EQ(destroyed, 0);
    EXPECT_FALSE(a->HasParent());
    EXPECT_EQ(leaf.GetNumChildren(), 0);
    delete a;
    delete b;
    EXPECT_EQ(destroyed, 2);
}

TEST(LcOcStaticHierarchy, FillingInPlaceNeverWritesPastTheBegunCount)
{
    int destroyed = 0;
    LcOcStaticLeaf leaf;
    NamedShape *a = new NamedShape("a", TestBox(0, 0, 0, 1, 1, 1), 3, 1, &destroyed);
    NamedShape *b = new NamedShape("b", TestBox(0, 0, 0, 1, 1, 1), 5, 1, &destroyed);
    NamedShape *stray = new NamedShape("x", TestBox(0, 0, 0, 1, 1, 1), 7, 1, &destroyed);
    // Filling in place runs in three steps: BeginSet fixes the number of slots, PartSet fills them
    // in any order, and EndSet closes the gaps.
    leaf.BeginSet(3);
    leaf.PartSet(0, a);
    leaf.PartSet(2, b);
    leaf.PartSet(3, stray);  // beyond the count: refused
    leaf.PartSet(-1, stray); // refused
    leaf.EndSet();           // slot 1 was never set: dropped
    ASSERT_EQ(leaf.GetNumChildren(), 2);
    EXPECT_EQ(leaf.GetChild(0), a);
    // b was put into slot 2 and moves down to index 1, because the empty slot 1 was dropped.
    EXPECT_EQ(leaf.GetChild(1), b);
    EXPECT_FALSE(stray->HasParent());
    leaf.Update();
    // The sum is 3 + 5 = 8. The 7 triangles of the refused shape are missing from it.
    EXPECT_EQ(leaf.GetTris(), 8u);

    // Replacing the children releases the old ones that nobody else holds.
    LcOcShape *replacement[] = {b, stray};
    // b is in both the old and the new set, so it must not be destroyed when the old links are
    // released, even though the leaf was its only holder.
    leaf.SetChildren(replacement, 2);
    EXPECT_EQ(destroyed, 1); // a
    // b ends up with one link to the leaf, not with an old and a new one.
    EXPECT_EQ(b->GetSingleParent(), &leaf);
    // The old children go at BeginSet, before EndSet: b and stray raise the count from 1 to 3.
    leaf.BeginSet(0);
    EXPECT_EQ(destroyed, 3);
    leaf.EndSet();
    EXPECT_EQ(leaf.GetNumChildren(), 0);
}

TEST(LcOcStaticHierarchy, VisitIsDepthFirstAndPruneSkipsOnlyChildren)
{
    NamedShape *a = new NamedShape("a", TestBox(0, 0, 0, 1, 1, 1));
    NamedShape *b = new NamedShape("b", TestBox(0, 0, 0, 1, 1, 1));
    NamedShape *c = new NamedShape("c", TestBox(0, 0, 0, 1, 1, 1));
    LcOcStaticLeaf *l1 = Leaf({a, b});
    LcOcStaticLeaf *l2 = Leaf({c});
    LcOcStaticGroup *inner = Group({l2});
    LcOcStaticGroup *root = Group({l1, inner});
    // The visitor logs each call as a letter and the node's name: B for the begin of a node, E for
    // its end and S for a shape.
    RecordingVisitor visitor;
    for (auto [node, name] : std::vector<std::pair<LcOcBaseTraversable *, std::string>>{
             {a, "a"}, {b, "b"}, {c, "c"}, {l1, "l1"}, {l2, "l2"}, {inner, "g"}, {root, "r"}})
        visitor.Name(node, name);

    visitor.Apply(root);
    EXPECT_EQ(visitor.m_calls, (std::vector<std::string>{"Br", "Bl1", "Sa", "Sb", "El1", "Bg", "Bl2", "Sc",
                                                         "El2", "Eg", "Er"}));
    visitor.m_calls.clear();
    // Pruning the inner group leaves Bg and Eg next to each other: its children are skipped but
    // its end is still called. The prioritized visitor differs here and gives a pruned node no
    // end.
    visitor.m_prune_at = inner;
    visitor.Apply(root);
    EXPECT_EQ(visitor.m_calls, (std::vector<std::string>{"Br", "Bl1", "Sa", "Sb", "El1", "Bg", "Eg", "Er"}));
    delete root;
}

TEST(LcOcStaticHierarchy, PlainRenderSkipsHiddenShapesAndOtherKinds)
{
    LcOcContext context;
    LcOcPrioritizedTraversal traversal(&context);
    // Only shapes that share a bit with this mask are drawn. The shape named lines has primitives
    // 2, and 1 & 2 is 0, so it is skipped although it is visible.
    traversal.SetPrimitiveBits(1);
    NamedShape *shown = new NamedShape("shown", TestBox(0, 0, 0, 1, 1, 1), 10, 1);
    NamedShape *hidden = new NamedShape("hidden", TestBox(0, 0, 0, 1, 1, 1), 20, 1);
    NamedShape *lines = new NamedShape("lines", TestBox(0, 0, 0, 1, 1, 1), 40, 2);
    hidden->SetHideRender(1);
    LcOcStaticLeaf *leaf = Leaf({shown, hidden, lines});
    LcOcStaticGroup *root = Group({leaf});
    root->Update();
    // A recognizable number that drawing must leave alone, which shows that a skipped shape is not
    // stamped with the frame.
    hidden->SetFrameId(12345);
    g_drawn.clear();
    root->Render(&traversal);
    // Read after Render, so that the comparison holds whether or not drawing moves the number on.
    unsigned frame = LcOcRenderTraversal::GetFrameId();
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"shown"}));
    EXPECT_EQ(traversal.GetTrisRendered(), 10u);
    EXPECT_EQ(shown->GetFrameId(), frame);
    EXPECT_EQ(hidden->GetFrameId(), 12345u);
    EXPECT_EQ(leaf->GetFrameId(), frame);
    EXPECT_EQ(leaf->GetHysteresisId(), frame);
    delete root;
}

TEST(LcOcStaticHierarchy, LeafPrioritizedDrawsVisibleShapesUnlessTheCallbackCullsThem)
{
    LcOcContext context;
    LcOcPrioritizedTraversal traversal(&context);
    NamedShape *a = new NamedShape("a", TestBox(0, 0, 0, 1, 1, 1), 10, 1);
    NamedShape *b = new NamedShape("b", TestBox(0, 0, 0, 1, 1, 1), 20, 1);
    NamedShape *c = new NamedShape("c", TestBox(0, 0, 0, 1, 1, 1), 40, 1);
    c->SetHideRender(1);
    LcOcStaticLeaf *leaf = Leaf({a, b, c});
    // The data pointer b comes back to the callback with each shape, and a nonzero result culls
    // the shape. So b falls to the callback and c to its hidden flag, which leaves the 10
    // triangles of a.
    traversal.SetDynamicShapeCullCallback(
        [](const LcOcShape *shape, void *data) { return shape == data ? 1 : 0; }, b);
    LcOcTravState state;
    state.m_cull_data.m_priority = 1.0;
    g_drawn.clear();
    // Called directly on the leaf, without Apply or a prior Update. The state therefore needs its
    // priority set by hand.
    EXPECT_EQ(leaf->Prioritized(&traversal, &state), LcOcBaseTraversable::eFINISHED);
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"a"}));
    EXPECT_EQ(traversal.GetLeavesRendered(), 1u);
    EXPECT_EQ(traversal.GetShapesRendered(), 1u);
    EXPECT_EQ(traversal.GetTrisRendered(), 10u);
    delete leaf;
}

// A frame over a static hierarchy: leaves outside the view are not drawn,
// the others are drawn nearest first (distance prioritization), and every
// drawn leaf gets the frame's number.
TEST(LcOcStaticHierarchy, PrioritizedFrameDrawsVisibleLeavesNearestFirst)
{
    LcOcContext context;
    LcOcPrioritizedTraversal traversal(&context);
    LcLFrustum3f view;
    view.MakePerspective(1.0, 1.0, 1.0, 1000.0);
    traversal.SetViewFrustum(view);
    // The eye is at the origin and looks along -z. The view's half width is tan(0.5), about 0.55
    // per unit of depth, or 6.6 at depth 12, so the box at x = 500 lies far outside it.
    LcOcStaticLeaf *far = Leaf({new NamedShape("far", TestBox(-1, -1, -52, 1, 1, -50))});
    LcOcStaticLeaf *near = Leaf({new NamedShape("near", TestBox(-1, -1, -7, 1, 1, -5))});
    LcOcStaticLeaf *behind = Leaf({new NamedShape("behind", TestBox(-1, -1, 5, 1, 1, 7))});
    LcOcStaticLeaf *aside = Leaf({new NamedShape("aside", TestBox(500, -1, -12, 510, 1, -10))});
    LcOcStaticGroup *root = Group({far, Group({behind, near}), aside});

    g_drawn.clear();
    // No Update comes before this, so the root is still marked as modified and Apply has to bring
    // the boxes up to date before culling by them.
    traversal.Apply(root);
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"near", "far"}));
    EXPECT_EQ(near->GetFrameId(), LcOcRenderTraversal::GetFrameId());
    // The shapes named behind and aside have 100 triangles each.
    EXPECT_GE(traversal.GetTrisFrustumCulled(), 200u);
    // The traversed bit must not outlast the frame, because IsCulled would then reject the node in
    // later frames.
    EXPECT_FALSE(root->IsTraversed());
    delete root;
}

TEST(LcOcStaticHierarchy, PrioritizedVisitVisitsVisibleShapesAndPrunes)
{
    NamedShape *a = new NamedShape("a", TestBox(-1, -1, -7, 1, 1, -5));
    NamedShape *b = new NamedShape("b", TestBox(-1, -1, -30, 1, 1, -28));
    NamedShape *hidden = new NamedShape("h", TestBox(-1, -1, -7, 1, 1, -5));
    hidden->SetHideRender(1);
    LcOcStaticLeaf *la = Leaf({a, hidden});
    LcOcStaticLeaf *lb = Leaf({b});
    LcOcStaticGroup *inner = Group({lb});
    // The group with the farther shape b comes first, so visiting a before b shows that distance
    // decides and not the order of the children.
    LcOcStaticGroup *root = Group({inner, la});
    root->Update();

    ShapeOrderVisitor visitor;
    LcLFrustum3f view;
    view.MakePerspective(1.0, 1.0, 1.0, 1000.0);
    // The view has to be set before Apply, which culls and orders by it.
    visitor.ConfigureTraversal()->SetViewFrustum(view);
    visitor.Apply(root);
    EXPECT_EQ(visitor.m_shapes, (std::vector<std::string>{"a", "b"}));

    // A group whose BeginVisit prunes: its children are skipped, and its
    // EndVisit is not called.
    ShapeOrderVisitor pruning;
    pruning.ConfigureTraversal()->SetViewFrustum(view);
    pruning.m_prune_at = inner;
    pruning.Apply(root);
    EXPECT_EQ(pruning.m_shapes, (std::vector<std::string>{"a"}));
    // The pruned group accounts for the one begin that has no end.
    EXPECT_EQ(pruning.m_begun, pruning.m_ended + 1);
    delete root;
}

TEST(LcOcStaticHierarchy, VisitorsLentOnePoolSetVisitAsWithTheirOwnAndReuseItsChunks)
{
    // Shapes left and right of the axis at several depths, each in its own
    // leaf in nested groups, so that a walk takes states at several levels
    // and the view decides which leaves are entered.
    auto shape = [](const char *name, double x0, double z0) {
        // Each box is 2 wide, 2 high and 1 deep, with its front at z0 + 1: l1 spans x from -3 to
        // -1 and z from -6 to -5.
        return Leaf({new NamedShape(name, TestBox(x0, -1, z0, x0 + 2, 1, z0 + 1))});
    };
    // The letter of a name tells left, right or center, and the digit ranks the depth: the fronts
    // lie at 5, 11, 19, 30 and 40.
    LcOcStaticGroup *root =
        Group({shape("l1", -3, -6), shape("r2", 1, -12),
               Group({shape("c3", -1, -20), Group({shape("l4", -9, -31), shape("r5", 7, -41)})})});
    root->Update();
    struct View
    {
        double x0, x1, y0, y1;
        std::vector<std::string> shapes;
    };
    // The first four numbers cut a window out of the full view as fractions of its width and
    // height. c3 straddles the axis and so appears in both halves. In the narrow window the half
    // width is about 0.055 per unit of depth: 1.09 at depth 20 reaches c3, while 0.33 at depth 6
    // stops short of l1, which ends at x = -1.
    const View views[] = {
        {0.0, 1.0, 0.0, 1.0, {"l1", "r2", "c3", "l4", "r5"}},
        {0.0, 0.5, 0.0, 1.0, {"l1", "c3", "l4"}},
        {0.5, 1.0, 0.0, 1.0, {"r2", "c3", "r5"}},
        {0.45, 0.55, 0.45, 0.55, {"c3"}},
    };
    // Declared outside the loops, so that the pools outlive each visitor that borrows them and
    // carry their chunks from one walk to the next.
    LcOcPrioritizedVisitorPools pools;
    // Twice over the views, so that the lent chunks hold what other walks
    // left in them.
    for (int round = 0; round < 2; ++round)
        for (const View &v : views) {
            SCOPED_TRACE(testing::Message() << "round " << round << " view " << v.x0 << ".." << v.x1);
            LcLFrustum3f frustum;
            frustum.MakePerspective(1.0, 1.0, 1.0, 1000.0);
            frustum.Narrow(v.x0, v.x1, v.y0, v.y1);
            ShapeOrderVisitor own;
            own.ConfigureTraversal()->SetViewFrustum(frustum);
            // Both visitors get the same view and the same initial bits, so that the pools are the
            // one difference between them.
            own.SetInitialCullBits(63);
            own.Apply(root);
            ShapeOrderVisitor lent(&pools);
            lent.ConfigureTraversal()->SetViewFrustum(frustum);
            lent.SetInitialCullBits(63);
            lent.Apply(root);
            EXPECT_EQ(own.m_shapes, v.shapes);
            EXPECT_EQ(lent.m_shapes, v.shapes);
            EXPECT_EQ(lent.m_begun, own.m_begun);
            // Each walk gives back every block, and after the first walk no
            // chunk is taken again: the pools hold one chunk each.
            LcUFastArena *arenas[4] = {&pools.m_transform, &pools.m_frustum, &pools.m_cull, &pools.m_state};
            for (int i = 0; i < 4; ++i) {
                // The lent visitor is still alive here, so the blocks must have been given back by
                // the walk itself and not by the visitor's destructor.
                EXPECT_EQ(arenas[i]->GetBlocksAllocated(), 0u);
                EXPECT_EQ(arenas[i]->GetCommittedPages(), 1u);
            }
        }
    delete root;
}

TEST(LcOcStaticHierarchy, FrustumPickFindsTheNearestShapeThroughGroupsAndLeaves)
{
    NamedShape *nearShape = new NamedShape("near", TestBox(-1, -1, -7, 1, 1, -5));
    NamedShape *farShape = new NamedShape("far", TestBox(-1, -1, -52, 1, 1, -50));
    NamedShape *aside = new NamedShape("aside", TestBox(100, -1, -12, 110, 1, -10));
    // The far shape comes first in the tree, so the nearer one has to replace or outrank it. The
    // shape named aside shares a leaf with nearShape, whose box covers both, so it must be ruled
    // out by its own box.
    LcOcStaticGroup *root = Group({Leaf({farShape}), Group({Leaf({aside, nearShape})})});
    root->Update();

    LcLFrustum3f view;
    view.MakePerspective(0.1, 1.0, 1.0, 1000.0);
    LcOcContext context;
    LcOcPickFrustumTraversal pick(&context);
    pick.SetFrustum(LcLPickFrustum3f(view));
    pick.Apply(root);
    EXPECT_EQ(pick.GetPickedShape(), nearShape);
    EXPECT_EQ(aside->m_picks, 0);
    delete root;
}

TEST(LcOcStaticHierarchy, SweepPickEntersOnlyNodesTheSweepCanHitAndRestoresCullBits)
{
    NamedShape *nearShape = new NamedShape("near", TestBox(-1, -1, -7, 1, 1, -5));
    NamedShape *farShape = new NamedShape("far", TestBox(-1, -1, -52, 1, 1, -50));
    NamedShape *aside = new NamedShape("aside", TestBox(100, -1, -12, 110, 1, -10));
    NamedShape *lines = new NamedShape("lines", TestBox(-1, -1, -3, 1, 1, -2), 10, 2);
    // The missed shape comes first in its leaf, so bits it clears would
    // leak to its sibling if the leaf did not restore them.
    LcOcStaticGroup *root = Group({Leaf({farShape}), Group({Leaf({aside, lines, nearShape})})});
    root->Update();

    LcOcContext context;
    LcOcPickSweepTraversal pick(&context, 0);
    // The sweep starts at z = 10 and moves 100 along -z, so it passes both the near and the far
    // box, while aside lies 100 away in x.
    pick.SetSweep(LcLPickSweep(LcLPos3f(0, 0, 10), 0.5, LcLVec3f(0, 0, -100)));
    pick.Apply(root);
    EXPECT_EQ(aside->m_sweeps, 0);
    // This box lies on the path and nearer than the near box, so only its primitive bits can keep
    // it out. If it were entered, it would win the pick.
    EXPECT_EQ(lines->m_sweeps, 0);
    EXPECT_EQ(nearShape->m_sweeps, 1);
    EXPECT_EQ(farShape->m_sweeps, 1);
    ASSERT_TRUE(pick.GetSweep().IsPick());
    EXPECT_EQ(pick.GetPickedShape(), nearShape);
    // The hit is on the front face of the near box, at its largest z.
    EXPECT_NEAR(pick.GetSweep().GetPickPoint()[2], -5.0, 1e-9);
    delete root;
}

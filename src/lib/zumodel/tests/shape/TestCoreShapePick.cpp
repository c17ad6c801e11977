// Frustum picking of core shapes: the point, the face normal and the
// direction of the picked edge, all in world space; the result bits of the
// hit; and window selection of the fragments wholly inside.

#include <cmath>
#include <iterator>
#include <set>
#include <string>

#include "partition/PartitionTestSupport.h"
#include "pick/LcLPickFrustumContext3f.h"
#include "pick/LcOcPickFrustumTraversal.h"

using namespace parttest;

namespace
{

// A narrow pick straight down -z from the origin.
void NarrowPick(LcOcPickFrustumTraversal *pick, unsigned properties, int snapEdges)
{
    pick->SetFrustum(LcLPickFrustum3f(LcLFrustum3f(0.01, 1.0, 1.0, 100.0)));
    pick->SetRequiredPropertyBits(properties);
    if (snapEdges)
        pick->SetPickBits(LcLPickFrustumContext3f::PICK_SNAP_EDGES);
}

} // namespace

TEST_F(PartitionTest, PickingGivesTheEdgeDirectionAndNormalInWorldSpace)
{
    if (!StartDrawing())
        GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
    // A box whose left edge x = 0 of its front face (z = -4) runs along y
    // through the view's centre line; its group turns it a quarter about z
    // (x -> y, y -> -x) after moving it, so that in world space the edge
    // runs along x and the front face still looks at +z.
    BoxGeometry *box = new BoxGeometry(Box(0, -0.5, -5, 1, 0.5, -4));
    LcOaExGroup *turned = new LcOaExGroup;
    turned->AddAttribute(
        new LcOaExTransform(LcLAffine3f(LcLMatrix3f(0, 1, 0, -1, 0, 0, 0, 0, 1), LcLVec3f(0, 0, 0)), 0));
    turned->AddChild(box);
    m_partition->AddChild(turned);
    ASSERT_EQ(m_partition->Update(), 1);
    ASSERT_EQ(Fragments(m_partition).size(), 1u);
    const LcLBox3f world = Fragments(m_partition)[0]->CalcShapeBox();
    // The turn put the box on the +y side, the edge on the view's centre.
    ASSERT_NEAR(world.GetMin()[1], 0.0, 1e-6);

    {
        SCOPED_TRACE("edge snapped");
        LcOcPickFrustumTraversal pick(m_context.get());
        NarrowPick(&pick,
                   LcOcPickTraversal::ePROP_POINT | LcOcPickTraversal::ePROP_DIRECTION |
                       LcOcPickTraversal::ePROP_NORMAL,
                   1);
        m_partition->Pick(&pick);
        ASSERT_NE(pick.GetPickedShape(), nullptr);
        EXPECT_NEAR(pick.GetPickedPoint()[2], -4.0, 1e-3);
        const LcLUnitVec3f &d = pick.GetDirection();
        EXPECT_NEAR(std::fabs(d[0]), 1.0, 1e-5);
        EXPECT_NEAR(d[1], 0.0, 1e-5);
        EXPECT_NEAR(d[2], 0.0, 1e-5);
        const LcLUnitVec3f &n = pick.GetNormal();
        EXPECT_NEAR(n[2], 1.0, 1e-5);
    }
    {
        SCOPED_TRACE("no direction asked");
        LcOcPickFrustumTraversal pick(m_context.get());
        NarrowPick(&pick, LcOcPickTraversal::ePROP_POINT, 1);
        m_partition->Pick(&pick);
        ASSERT_NE(pick.GetPickedShape(), nullptr);
        EXPECT_EQ(pick.GetPropertyBits() & LcOcPickTraversal::ePROP_DIRECTION, 0u);
    }
}

namespace
{

// Marks every fragment of the partition solid, so that a traversal asking
// for back-face culling culls their back faces.
void MakeSolid(const LcOaPartition *partition)
{
    for (LcOaFragment *fragment : Fragments(partition))
        fragment->SetShapeFlags(fragment->GetShapeFlags() | LcOaFragment::eSOLID);
}

} // namespace

// A window selection over solid boxes seen down -z through the whole view
// (a 1-radian frustum from 1 to 100; half as wide as deep at z = -10 is
// about 5.46): which fragments it lists when it asks for those wholly inside,
// and when it asks for every one it touches.
TEST_F(PartitionTest, WindowPickWithContainedOnlyListsOnlyFragmentsWhollyInside)
{
    if (!StartDrawing())
        GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
    const double c = std::sqrt(0.5);
    struct Case
    {
        const char *name;
        LcLBox3f box;
        // Turns the box an eighth about y (its corners then point along x and
        // z) and moves it by offset; a plain box sits where it is.
        bool turned;
        LcLVec3f offset;
        bool contained;
        bool touched;
    };
    const Case cases[] = {
        {"inside", Box(-1, -1, -11, 1, 1, -9), false, LcLVec3f(0, 0, 0), true, true},
        // Its corners are all inside, but its axis-aligned box is not: the
        // near corner of the box at x = 5.01, z = -8.59 sticks out.
        {"turned, inside", Box(-1, -1, -1, 1, 1, 1), true, LcLVec3f(3.6, 0, -10), true, true},
        {"partly inside", Box(4, -1, -11, 7, 1, -9), false, LcLVec3f(0, 0, 0), false, true},
        {"turned, partly inside", Box(-1, -1, -1, 1, 1, 1), true, LcLVec3f(4.6, 0, -10), false, true},
        {"outside", Box(20, -1, -11, 22, 1, -9), false, LcLVec3f(0, 0, 0), false, false},
    };
    std::vector<LcOaNode *> nodes;
    for (const Case &k : cases) {
        BoxGeometry *box = new BoxGeometry(k.box);
        nodes.push_back(box);
        if (!k.turned) {
            m_partition->AddChild(box);
            continue;
        }
        LcOaExGroup *group = new LcOaExGroup;
        group->AddAttribute(
            new LcOaExTransform(LcLAffine3f(LcLMatrix3f(c, 0, -c, 0, 1, 0, c, 0, c), k.offset), 0));
        group->AddChild(box);
        m_partition->AddChild(group);
    }
    ASSERT_EQ(m_partition->Update(), 1);
    ASSERT_EQ(Fragments(m_partition).size(), std::size(cases));
    MakeSolid(m_partition);
    const LcLPickFrustum3f window(LcLFrustum3f(1.0, 1.0, 1.0, 100.0));

    for (int containedOnly = 0; containedOnly < 2; ++containedOnly) {
        LcOcPickFrustumTraversal pick(m_context.get());
        pick.SetFrustum(window);
        pick.SetRequiredPropertyBits(LcOcPickTraversal::ePROP_ALL_SHAPES);
        pick.SetBackfaceCull(LcOcPickTraversal::eBACKFACE_CULL);
        pick.SetContainedOnly(containedOnly);
        m_partition->Pick(&pick);
        std::set<const LcOaNode *> listed;
        const LcUPtrVector<LcOcShape> &all = pick.GetAllPickedShapes();
        for (int i = 0; i < all.Size(); ++i) {
            const LcOaFragment *fragment = dynamic_cast<const LcOaFragment *>(all[i]);
            ASSERT_NE(fragment, nullptr);
            listed.insert(fragment->GetFragPath()->GetNode());
        }
        EXPECT_EQ(listed.size(), size_t(all.Size())) << "a fragment listed twice";
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].name) + (containedOnly ? ", contained only" : ", touched"));
            EXPECT_EQ(listed.count(nodes[i]) == 1, containedOnly ? cases[i].contained : cases[i].touched);
        }
    }

    // The turned case that is inside must reach the primitive test: its box
    // is not wholly inside the window.
    int planes = 63;
    ASSERT_EQ(window.CanCull(Fragments(m_partition)[1]->CalcShapeBox(), &planes), 0);
    EXPECT_NE(planes, 0);
}

// The result bits a point pick leaves on the traversal, with vertex and
// edge snapping asked for, over the front face (z = -4) of solid boxes placed
// beside each other; the narrow pick is moved onto each in turn.
TEST_F(PartitionTest, PointPickReportsWhatPartOfThePrimitiveWasHit)
{
    if (!StartDrawing())
        GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
    using Ctx = LcLPickFrustumContext3f;
    struct Case
    {
        const char *name;
        LcLBox3f box; // around the pick's centre line x = y = 0
        int set;      // result bits that must be set (any of them)
        int clear;    // result bits that must be clear
    };
    const Case cases[] = {
        // Away from the face's edges and its diagonal.
        {"face", Box(-0.5, -1.5, -5, 1.5, 0.5, -4), 0,
         Ctx::PICK_RESULT_EDGES | Ctx::PICK_RESULT_VERTICES | Ctx::PICK_RESULT_INSIDE},
        // The face's left edge runs through the centre line.
        {"edge", Box(0, -1, -5, 2, 1, -4), Ctx::PICK_RESULT_EDGES,
         Ctx::PICK_RESULT_VERTICES | Ctx::PICK_RESULT_INSIDE},
        // The face's lower left corner lies on the centre line.
        {"vertex", Box(0, 0, -5, 2, 2, -4), Ctx::PICK_RESULT_VERTICES, Ctx::PICK_RESULT_INSIDE},
        // A face much smaller than the pick (about 0.04 wide at z = -4).
        {"small face", Box(-0.005, -0.005, -4.01, 0.005, 0.005, -4), Ctx::PICK_RESULT_INSIDE, 0},
    };
    const double spacing = 10.0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        LcOaExGroup *group = new LcOaExGroup;
        group->AddAttribute(Translation(spacing * i, 0, 0));
        group->AddChild(new BoxGeometry(cases[i].box));
        m_partition->AddChild(group);
    }
    ASSERT_EQ(m_partition->Update(), 1);
    MakeSolid(m_partition);

    LcOcPickFrustumTraversal pick(m_context.get());
    pick.SetRequiredPropertyBits(LcOcPickTraversal::ePROP_POINT);
    pick.SetPickBits(Ctx::PICK_SNAP_EDGES | Ctx::PICK_SNAP_VERTICES);
    pick.SetBackfaceCull(LcOcPickTraversal::eBACKFACE_CULL);
    const LcLPickFrustum3f axis(LcLFrustum3f(0.01, 1.0, 1.0, 100.0));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        pick.SetFrustum(axis.TranslatedBy(LcLVec3f(spacing * i, 0, 0)));
        m_partition->Pick(&pick);
        ASSERT_NE(pick.GetPickedShape(), nullptr);
        EXPECT_EQ(pick.GetPickType(), LcOcPickTraversal::ePICK_SURFACE);
        EXPECT_NEAR(pick.GetPickedPoint()[2], -4.0, 1e-6);
        const int bits = pick.GetResultBits();
        if (cases[i].set) {
            EXPECT_NE(bits & cases[i].set, 0) << std::hex << bits;
        }
        EXPECT_EQ(bits & cases[i].clear, 0) << std::hex << bits;
    }

    // A pick that hits nothing leaves no bits of the one before.
    pick.SetFrustum(axis.TranslatedBy(LcLVec3f(-spacing, 0, 0)));
    m_partition->Pick(&pick);
    EXPECT_EQ(pick.GetPickedShape(), nullptr);
    EXPECT_EQ(pick.GetResultBits(), 0);
}

// A clip plane that cuts away the near half of a box: the pick goes through
// the cut and finds the inside of the box's far face, instead of losing the
// box because its nearest face is cut away.
TEST_F(PartitionTest, PointPickSkipsWhatAClipPlaneCutsAway)
{
    if (!StartDrawing())
        GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
    m_partition->AddChild(new BoxGeometry(Box(-1, -1, -5, 1, 1, -4)));
    ASSERT_EQ(m_partition->Update(), 1);
    LcOcPickFrustumTraversal pick(m_context.get());
    NarrowPick(&pick, LcOcPickTraversal::ePROP_POINT, 0);
    // The far face is seen from behind once the near one is cut away.
    pick.SetBackfaceCull(LcOcPickTraversal::eBACKFACE_NONE);
    m_partition->Pick(&pick);
    ASSERT_NE(pick.GetPickedShape(), nullptr);
    EXPECT_NEAR(pick.GetPickedPoint()[2], -4.0, 1e-6);

    // Keeps z <= -4.5.
    const LcLPlane3f keepFar(LcLUnitVec3f(LcLVec3f(0, 0, -1)), 4.5);
    pick.SetClipPlanes(&keepFar, 1);
    m_partition->Pick(&pick);
    ASSERT_NE(pick.GetPickedShape(), nullptr);
    EXPECT_NEAR(pick.GetPickedPoint()[2], -5.0, 1e-6);
}

// Frustum picking of core shapes: the point, the face normal and the
// direction of the picked edge, all in world space.

#include <cmath>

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

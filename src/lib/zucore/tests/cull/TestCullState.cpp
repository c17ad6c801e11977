// Traversal frusta, transforms and the frustum and area tests of the cull
// object.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZucoreTestSupport.h"
#include "cull/LcOcRenderTravCull.h"
#include "cull/LcOcTravState.h"
#include "matrix/LcLMatrix3f.h"
#include "node/LcOcContext.h"
#include "traversal/LcOcDeferredTraversal.h"

namespace
{

class WindowContext : public LcOcContext
{
public:
    WindowContext(int w, int h) : m_w(w), m_h(h) {}
    void GetWindowSize(int *width, int *height) override
    {
        *width = m_w;
        *height = m_h;
    }
    int m_w, m_h;
};

class CountingTraversal : public LcOcDeferredTraversal
{
public:
    CountingTraversal() : LcOcDeferredTraversal(nullptr) {}

protected:
    void StartTraversal(LcOcTraversable *) override {}
    void EndTraversal() override {}
};

LcLFrustum3f ViewFrustum()
{
    LcLFrustum3f f;
    f.MakePerspective(1.0, 1.0, 1.0, 1000.0);
    return f;
}

LcLAffine3f RotateAndMove()
{
    LcLAffine3f a;
    a.MakeIdentity();
    LcLMatrix3f r;
    r.MakeIdentity();
    // A quarter turn about z, a scale of 2 along y, and a shift.
    r[0][0] = 0.0;
    r[0][1] = 1.0;
    r[1][0] = -2.0;
    r[1][1] = 0.0;
    a.SetLinear(r);
    a.SetTranslation(LcLVec3f(3.0, -1.0, 4.0));
    return a;
}

} // namespace

TEST(LcOcTravFrustum, PixelConversionsFollowWindowAndScale)
{
    WindowContext context(800, 600);
    LcOcTravFrustum frustum(ViewFrustum(), &context, 2.0);
    EXPECT_DOUBLE_EQ(frustum.GetXToPixelConv(), 200.0);
    EXPECT_DOUBLE_EQ(frustum.GetYToPixelConv(), 150.0);
    EXPECT_DOUBLE_EQ(frustum.GetAreaToPixelConv(), 30000.0);
    // The eye lies behind the near plane of a perspective frustum.
    EXPECT_EQ(frustum.GetDistToInvPixelConv(), 0.0);

    LcOcTravFrustum narrowed(frustum);
    narrowed.Narrow(frustum, 0.25, 0.75, 0.0, 0.25);
    EXPECT_DOUBLE_EQ(narrowed.GetXToPixelConv(), 100.0);
    EXPECT_DOUBLE_EQ(narrowed.GetYToPixelConv(), 37.5);
    EXPECT_DOUBLE_EQ(narrowed.GetAreaToPixelConv(), 3750.0);
}

TEST(LcOcTravTransform, IdentityKeepsPlanesAndOtherTransformsMoveThem)
{
    LcLPlane3f planes[2] = {LcLPlane3f(LcLUnitVec3f(1.0, 0.0, 0.0), 0.5),
                            LcLPlane3f(LcLUnitVec3f(0.0, 0.6, 0.8), -2.0)};
    LcLAffine3f identity;
    identity.MakeIdentity();
    LcOcTravTransform same(identity, planes, 2);
    ASSERT_EQ(same.GetNumClipPlanes(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(same.GetClipPlanes()[i] == planes[i]);
    EXPECT_TRUE(same.GetFromWorld().IsIdentity());

    LcLAffine3f toWorld = RotateAndMove();
    LcOcTravTransform moved(toWorld, planes, 2);
    LcLPos3f nodePoints[3] = {LcLPos3f(0, 0, 0), LcLPos3f(1, 2, 3), LcLPos3f(-4, 0.5, 7)};
    for (const LcLPos3f &p : nodePoints) {
        LcLPos3f w = p * toWorld;
        for (int i = 0; i < 2; ++i) {
            // Same side, and zero together: the scales of the map may differ.
            double world = planes[i].DistanceFromPlane(w);
            double node = moved.GetClipPlanes()[i].DistanceFromPlane(p);
            EXPECT_EQ(world > 1e-9, node > 1e-9);
            EXPECT_EQ(world < -1e-9, node < -1e-9);
        }
        LcLPos3f back = w * moved.GetFromWorld();
        EXPECT_NEAR(back[0], p[0], 1e-12);
        EXPECT_NEAR(back[1], p[1], 1e-12);
    }

    // A child under a local transform: its node coordinates map to the world
    // through local and then the parent's map.
    LcOcTravTransform child(same);
    child.Transform(same, toWorld);
    LcLPos3f p(1, 2, 3);
    LcLPos3f viaChild = p * child.GetToWorld();
    LcLPos3f direct = p * toWorld;
    EXPECT_NEAR(viaChild[0], direct[0], 1e-12);
    EXPECT_NEAR(viaChild[2], direct[2], 1e-12);
    EXPECT_TRUE(child.GetClipPlanes()[0].Equals(moved.GetClipPlanes()[0], 1e-12, 1e-12));
}

TEST(LcOcTravTransform, PlaneCountsBeyondTheArrayAreLimited)
{
    LcLPlane3f six[6];
    for (int i = 0; i < 6; ++i)
        six[i] = LcLPlane3f(LcLUnitVec3f(0.0, 0.0, 1.0), double(i));
    LcLAffine3f identity;
    identity.MakeIdentity();
    // Only six planes exist behind the pointer whatever the count says.
    int counts[] = {7, 100, 1 << 30};
    for (int count : counts) {
        LcOcTravTransform t(identity, six, count);
        EXPECT_EQ(t.GetNumClipPlanes(), 6);
        EXPECT_EQ(t.GetClipPlanes()[5].GetDistance(), 5.0);
    }
    LcOcTravTransform none(identity, nullptr, 3);
    EXPECT_EQ(none.GetNumClipPlanes(), 0);
    LcOcTravTransform negative(identity, six, -1);
    EXPECT_EQ(negative.GetNumClipPlanes(), 0);
}

TEST(LcOcTravCull, IsOutsideClassifiesBoxesAgainstTheView)
{
    LcOcContext context;
    LcOcTravFrustum frustum(ViewFrustum(), &context, 1.0);
    LcLAffine3f identity;
    identity.MakeIdentity();
    LcOcTravTransform transform(identity, nullptr, 0);
    LcOcTravCull cull(&frustum, &transform);
    CountingTraversal traversal;

    struct Case
    {
        LcLBox3f box;
        int bitsIn;
        int outside;
        int bitsOut;
    } cases[] = {
        {TestBox(-1, -1, -11, 1, 1, -9), 7, 0, 0},     // wholly inside
        {TestBox(-1, -1, -11, 1, 1, -9), 0, 0, 0},     // nothing to test
        {TestBox(-1, -1, 9, 1, 1, 11), 7, 1, 7},       // behind the eye
        {TestBox(-100, -1, -11, -90, 1, -9), 7, 1, 7}, // left of the view
        {TestBox(-1, 50, -11, 1, 60, -9), 7, 1, 6},    // above: x cleared first
        {TestBox(-100, -1, -11, 100, 1, -9), 7, 0, 1}, // straddles the x planes
        {TestBox(-100, -1, -11, -90, 1, -9), 2, 0, 0}, // x not tested
    };
    for (const Case &c : cases) {
        int bits = c.bitsIn;
        EXPECT_EQ(cull.IsOutside(&traversal, c.box, &bits), c.outside);
        EXPECT_EQ(bits, c.bitsOut);
    }
    EXPECT_EQ(traversal.GetNumFrustumCullTests(), unsigned(sizeof(cases) / sizeof(cases[0])));
}

TEST(LcOcTravCull, CalcAreaProjectsPointsAndNeverReadsPastFiftyPoints)
{
    LcOcContext context;
    LcOcTravFrustum frustum(ViewFrustum(), &context, 1.0);
    LcLAffine3f identity;
    identity.MakeIdentity();
    LcOcTravTransform transform(identity, nullptr, 0);
    LcOcTravCull cull(&frustum, &transform);
    CountingTraversal traversal;
    LcLBox2f extent;

    // Points behind the eye: no area, only the x and y bits kept.
    LcLPos3f behind[2] = {LcLPos3f(0, 0, 5), LcLPos3f(1, 1, 6)};
    int bits = 7;
    EXPECT_EQ(cull.CalcArea(&traversal, behind, 2, &bits, &extent), 0);
    EXPECT_EQ(bits, 3);

    // A symmetric square in front of the eye.
    double t = std::tan(0.5);
    LcLPos3f square[4] = {LcLPos3f(-t, -t, -2), LcLPos3f(t, -t, -2), LcLPos3f(t, t, -2), LcLPos3f(-t, t, -2)};
    bits = 3;
    ASSERT_EQ(cull.CalcArea(&traversal, square, 4, &bits, &extent), 1);
    EXPECT_NEAR(extent.GetMin()[0], -0.5, 1e-12);
    EXPECT_NEAR(extent.GetMax()[1], 0.5, 1e-12);
    EXPECT_EQ(bits, 0);

    // A square reaching out of the view is clamped to it.
    LcLPos3f wide[2] = {LcLPos3f(-10, 0, -2), LcLPos3f(t, 0, -2)};
    bits = 3;
    ASSERT_EQ(cull.CalcArea(&traversal, wide, 2, &bits, &extent), 1);
    EXPECT_EQ(extent.GetMin()[0], -1.0);
    EXPECT_NEAR(extent.GetMax()[0], 0.5, 1e-12);
    EXPECT_EQ(bits, 1); // x still straddles, y is wholly inside

    // Counts beyond fifty use the first fifty points; negative counts none.
    std::vector<LcLPos3f> many(5000, LcLPos3f(0, 0, -2));
    many[60] = LcLPos3f(-10, 0, -2); // never read
    bits = 3;
    ASSERT_EQ(cull.CalcArea(&traversal, many.data(), 5000, &bits, &extent), 1);
    EXPECT_EQ(extent.GetMin()[0], 0.0);
    bits = 3;
    EXPECT_EQ(cull.CalcArea(&traversal, many.data(), -3, &bits, &extent), 0);
    EXPECT_EQ(traversal.GetNumAreaCullTests(), 5u);
}

TEST(LcOcTravCull, NearPlaneEyeAndMatrixFollowTheTransform)
{
    LcOcContext context;
    LcOcTravFrustum frustum(ViewFrustum(), &context, 1.0);
    LcLAffine3f shift;
    shift.MakeTranslation(LcLVec3f(0.0, 0.0, -5.0));
    LcOcTravTransform transform(shift, nullptr, 0);
    LcOcTravCull cull(&frustum, &transform);
    // The eye at the world origin is at z = 5 in node coordinates.
    EXPECT_NEAR(cull.GetLocalEyePoint()[2], 5.0, 1e-12);
    // The world near plane z = -1 is z = 4 in node coordinates.
    EXPECT_NEAR(cull.GetNearPlane().DistanceFromPlane(LcLPos3f(0, 0, 4)), 0.0, 1e-12);
    EXPECT_GT(cull.GetNearPlane().DistanceFromPlane(LcLPos3f(0, 0, 0)), 0.0);
    EXPECT_EQ(cull.GetNearCullDistance(), 0.0);
}

TEST(LcOcTravState, AppendSkipsNodesDrawnThisFrameHiddenOrOfOtherKinds)
{
    LcOcContext context;
    LcOcPrioritizedTraversal traversal(&context);
    traversal.SetPrimitiveBits(1);
    LcOcTravFrustum frustum(ViewFrustum(), &context, 1.0);
    LcLAffine3f identity;
    identity.MakeIdentity();
    LcOcTravTransform transform(identity, nullptr, 0);
    LcOcRenderTravCull cull(&frustum, &transform);

    LcOcTravState state;
    state.m_children = nullptr;
    state.m_cull = &cull;

    LcLBox3f box = TestBox(0, 0, -3, 1, 1, -2);
    LcOcTraversable drawn(box, 1.0, 10, 1), hidden(box, 1.0, 20, 1), lines(box, 1.0, 40, 2),
        fresh(box, 1.0, 80, 1), onPath(box, 1.0, 160, 1);
    // Only drawn carries the current frame number.
    for (LcOcTraversable *node : {&hidden, &lines, &fresh, &onPath})
        node->SetFrameId(LcOcRenderTraversal::GetFrameId() + 1);
    drawn.SetFrameId(LcOcRenderTraversal::GetFrameId());
    hidden.SetHideRender(1);
    onPath.SetTraversed();
    unsigned traversedBefore = traversal.GetTrisTraversedCulled();
    unsigned visibilityBefore = traversal.GetTrisVisibilityCulled();

    for (LcOcTraversable *child : {&drawn, &hidden, &lines, &fresh, &onPath})
        state.Append(&traversal, child);

    EXPECT_EQ(traversal.GetTrisTraversedCulled() - traversedBefore, 170u);
    EXPECT_EQ(traversal.GetTrisVisibilityCulled() - visibilityBefore, 60u);
    ASSERT_NE(state.m_children, nullptr);
    EXPECT_EQ(state.m_children->m_traversable, &fresh);
    EXPECT_EQ(state.m_children->m_next, nullptr);
    EXPECT_EQ(state.m_children->m_cull, &cull);
    EXPECT_EQ(state.m_children->m_query, nullptr);
    EXPECT_EQ(state.m_children->m_children, nullptr);

    // Cull objects for a transformed child and for a narrowed view.
    LcLAffine3f local;
    local.MakeTranslation(LcLVec3f(1.0, 2.0, 3.0));
    LcOcRenderTravCull *moved = state.TransformedCull(&traversal, local);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetTravFrustum(), &frustum);
    EXPECT_NEAR(moved->GetToWorld().GetTranslation()[1], 2.0, 1e-12);
    LcOcRenderTravCull *narrow = state.NarrowedCull(&traversal, 0.0, 0.5, 0.0, 0.5);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->GetTravTransform(), &transform);
    EXPECT_DOUBLE_EQ(narrow->GetXToPixelConv(), 0.5 * frustum.GetXToPixelConv());
}

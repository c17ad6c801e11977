// Pick segment: limits from lines, rays and segments, box culling with the
// limit mask, the line-triangle test and moving the segment.
#include <gtest/gtest.h>

#include <cmath>

#include "pick/LcLPick.h"
#include "pick/LcLPickSegment3f.h"

namespace
{

LcLBox3f Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return LcLBox3f(LcLPos3f(x0, y0, z0), LcLPos3f(x1, y1, z1));
}

} // namespace

TEST(LcLPickSegmentTest, Limits)
{
    LcLPickSegment3f line(LcLLine3f(LcLPos3f(5, 5, 5), LcLUnitVec3f(1, 0, 0)));
    EXPECT_EQ(line.GetLimits(), 0);
    LcLPickSegment3f ray(LcLRay3f(LcLPos3f(2, 1, 0), LcLUnitVec3f(1, 0, 0)));
    EXPECT_TRUE(ray.HasStart());
    EXPECT_FALSE(ray.HasEnd());
    EXPECT_EQ(ray.GetStartDistance(), 2.0);
    LcLPickSegment3f seg(LcLSegment3f(LcLPos3f(0, 1, 1), LcLPos3f(0, 1, 4)));
    EXPECT_EQ(seg.GetLimits(), 3);
    EXPECT_EQ(seg.GetStartDistance(), 1.0);
    EXPECT_EQ(seg.GetEndDistance(), 4.0);
    LcLPickSegment3f copy(seg);
    EXPECT_EQ(copy.GetEndDistance(), 4.0);
    copy.SetEndDistance(6.0);
    EXPECT_EQ(copy.GetEnd()[2], 6.0);
    copy.SetStart(LcLPos3f(7, 7, 2), 99.0);
    EXPECT_EQ(copy.GetStartDistance(), 99.0);
}

TEST(LcLPickSegmentTest, BoxCulling)
{
    // A ray along +x from x = 0, a segment from x = 0 to x = 10, a line.
    LcLPickSegment3f ray(LcLRay3f(LcLPos3f(0, 0, 0), LcLUnitVec3f(1, 0, 0)));
    LcLPickSegment3f seg(LcLSegment3f(LcLPos3f(0, 0, 0), LcLPos3f(10, 0, 0)));
    LcLPickSegment3f line(LcLLine3f(LcLPos3f(0, 0, 0), LcLUnitVec3f(1, 0, 0)));
    struct Case
    {
        const char *name;
        const LcLPickSegment3f *pick;
        LcLBox3f box;
        int culled;
        int mask_out;
    } cases[] = {
        {"ray: box behind the start", &ray, Box(-3, -1, -1, -2, 1, 1), 1, 3},
        {"ray: box far beyond the start", &ray, Box(1000, -1, -1, 1001, 1, 1), 0, 0},
        {"ray: box around the start keeps the limit", &ray, Box(-1, -1, -1, 1, 1, 1), 0, 1},
        {"ray: box off the line", &ray, Box(5, 5, 5, 6, 6, 6), 1, 3},
        {"segment: box beyond the end", &seg, Box(11, -1, -1, 12, 1, 1), 1, 3},
        {"segment: box around the end", &seg, Box(9, -1, -1, 11, 1, 1), 0, 2},
        {"segment: box inside both limits", &seg, Box(4, -1, -1, 5, 1, 1), 0, 0},
        {"line: only the bounding sphere culls", &line, Box(-1000, -1, -1, -999, 1, 1), 0, 0},
        {"line: box off the line", &line, Box(-5, 3, 3, -4, 4, 4), 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int mask = 3;
        EXPECT_EQ(c.pick->CanCull(c.box, &mask), c.culled);
        EXPECT_EQ(mask, c.mask_out);
    }
    EXPECT_EQ(seg.MinDistance(Box(4, -1, -1, 5, 1, 1)), 4.0);
    EXPECT_EQ(seg.MaxDistance(Box(4, -1, -1, 5, 1, 1)), 5.0);
}

TEST(LcLPickSegmentTest, TriangleTest)
{
    // A triangle in the plane x = 5 whose front faces −x.
    const LcLPos3f a(5, -1, -1), b(5, -1, 1), c(5, 1, 0);
    const LcLPos3f far_a(50, -1, -1), far_b(50, -1, 1), far_c(50, 1, 0);
    LcLPickSegment3f seg(LcLSegment3f(LcLPos3f(0, 0, 0), LcLPos3f(10, 0, 0)));
    struct Case
    {
        const char *name;
        LcLPos3f a, b, c;
        int back_cull;
        int limit_mask;
        int hit;
    } cases[] = {
        {"front facing, within the limits", a, b, c, 1, 3, 1},
        {"back facing, culled", a, c, b, 1, 3, 0},
        {"back facing, not culled", a, c, b, 0, 3, 1},
        {"beyond the end", far_a, far_b, far_c, 1, 3, 0},
        {"beyond the end, end limit not tested", far_a, far_b, far_c, 1, 1, 1},
        {"parallel to the line", LcLPos3f(0, 1, 0), LcLPos3f(5, 1, 0), LcLPos3f(0, 1, 5), 0, 3, 0},
        {"degenerate", LcLPos3f(5, 0, 0), LcLPos3f(5, 0, 1), LcLPos3f(5, 0, 2), 0, 3, 0},
        {"line misses the triangle", LcLPos3f(5, 2, -1), LcLPos3f(5, 2, 1), LcLPos3f(5, 4, 0), 1, 3, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        LcLPos3f p;
        LcLVec3f w;
        EXPECT_EQ(seg.Intersect(k.a, k.b, k.c, k.back_cull, k.limit_mask, &p, &w), k.hit);
        EXPECT_EQ(seg.Intersects(k.a, k.b, k.c, k.back_cull, k.limit_mask), k.hit);
        if (k.hit) {
            EXPECT_NEAR(p[1], 0.0, 1e-12);
            EXPECT_NEAR(p[2], 0.0, 1e-12);
            EXPECT_NEAR(w[0] + w[1] + w[2], 1.0, 1e-12);
        }
    }
}

TEST(LcLPickSegmentTest, Moving)
{
    LcLPickSegment3f seg(LcLSegment3f(LcLPos3f(0, 0, 0), LcLPos3f(10, 0, 0)));
    LcLPickSegment3f moved = seg.TranslatedBy(LcLVec3f(3, 1, 0));
    EXPECT_EQ(moved.GetStartDistance(), 3.0);
    EXPECT_EQ(moved.GetEndDistance(), 13.0);
    EXPECT_NEAR(moved.GetPoint()[1], 1.0, 1e-12);

    LcLMatrix3f rot(LcLRotation3f(LcLUnitVec3f(0, 0, 1), M_PI / 2.0));
    LcLPickSegment3f turned = moved.RotatedBy(rot);
    // A rotation keeps the parameters.
    EXPECT_EQ(turned.GetStartDistance(), 3.0);
    EXPECT_NEAR(turned.GetDirection()[1], 1.0, 1e-12);
    EXPECT_NEAR(turned.GetEnd()[1], 13.0, 1e-12);

    LcLTransform3f scale;
    scale.MakeUniformScale(2.0);
    LcLPickSegment3f scaled = seg.TransformedBy(scale);
    EXPECT_NEAR(scaled.GetEndDistance(), 20.0, 1e-12);
    EXPECT_NEAR(scaled.GetDirection()[0], 1.0, 1e-12);
    LcLPickSegment3f affine =
        seg.TransformedBy(LcLAffine3f(LcLMatrix3f(2, 0, 0, 0, 2, 0, 0, 0, 2), LcLVec3f(1, 0, 0)));
    EXPECT_NEAR(affine.GetStartDistance(), 1.0, 1e-12);
    EXPECT_NEAR(affine.GetEndDistance(), 21.0, 1e-12);
    LcLPickSegment3f m4 = seg.TransformedBy(scale.GetMatrix());
    EXPECT_NEAR(m4.GetEndDistance(), 20.0, 1e-12);
}

TEST(LcLPickSegmentTest, Component)
{
    LcLPick::Initialise();
    EXPECT_TRUE(LcLPick::IsInitialised());
    LcLPick::Terminate();
    EXPECT_FALSE(LcLPick::IsInitialised());
}

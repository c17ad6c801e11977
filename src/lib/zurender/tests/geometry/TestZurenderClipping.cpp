// Clipping of triangles and segments against the view's planes, and the
// classification of fragment boxes: the cut polygon's vertices against
// numpy's computation of the same cut and barycentric mixes.

#include <gtest/gtest.h>

#include "geometry/ZurenderClippingPlanes.h"

#include <cmath>
#include <vector>

namespace
{

ZurenderClipVertex Vertex(std::vector<double> p, std::vector<double> n, std::vector<double> c,
                          std::vector<double> t)
{
    ZurenderClipVertex v;
    for (int i = 0; i < 3; ++i) {
        v.m_position[i] = p[size_t(i)];
        v.m_normal[i] = n[size_t(i)];
    }
    for (int i = 0; i < 4; ++i)
        v.m_colour[i] = c[size_t(i)];
    v.m_tex_coord[0] = t[0];
    v.m_tex_coord[1] = t[1];
    return v;
}

// The clip planes in the frame of the stored coordinates plus offset.
ZurenderClippingPlanes Planes(const std::vector<LcLPlane3f> &planes, const LcLVec3f &offset)
{
    LcLPlane3f all[6];
    for (size_t i = 0; i < planes.size(); ++i)
        all[i] = planes[i];
    return ZurenderClippingPlanes(LcLPickFrustum3f(all, int(planes.size())), int(planes.size()), offset);
}

// The plane that keeps the side of (12.5, 21.5, 30) towards smaller x, of
// normal (1, 0.5, 0.25).
LcLPlane3f TiltedPlane()
{
    return LcLPlane3f(LcLUnitVec3f(-1.0, -0.5, -0.25), LcLPos3f(12.5, 21.5, 30.0));
}

const LcLVec3f kOffset(10.0, 20.0, 30.0);

ZurenderClipVertex A()
{
    return Vertex({0.5, 0.25, 0.0}, {0.0, 0.0, 1.0}, {1.0, 0.0, 0.0, 1.0}, {0.0, 0.0});
}
ZurenderClipVertex B()
{
    return Vertex({4.0, 0.5, 1.0}, {0.5, 0.25, 0.75}, {0.0, 1.0, 0.0, 0.5}, {1.0, 0.0});
}
ZurenderClipVertex C()
{
    return Vertex({0.25, 4.0, -1.0}, {-0.25, 1.0, 0.5}, {0.0, 0.0, 1.0, 0.25}, {0.0, 1.0});
}

} // namespace

// The triangle A, B, C with offset (10, 20, 30) cut by the tilted plane,
// which B lies behind: A, the cut on A–B, the cut on B–C, C. Position (3),
// normal (3), colour (4), texture coordinate (2) of each, as numpy computes
// them: the cut by the distances' ratio, the weights of A and C as the
// areas opposite them over the whole, B's the rest (reference script
// clip_reference.py beside this test).
TEST(ZurenderClippingTest, ACutTriangleBecomesFourVerticesMixedByTheirBarycentricWeights)
{
    const double expected[4][12] = {
        {0.5, 0.25, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0},
        {2.870967741935484, 0.41935483870967616, 0.6774193548387082, 0.3387096774193543, 0.1693548387096777,
         0.8306451612903225, 0.3225806451612907, 0.6774193548387089, 4.939335078317307e-16,
         0.6612903225806452, 0.6774193548387089, 4.939335078317307e-16},
        {2.1249999999999964, 2.2500000000000036, 0.0, 0.124999999999999, 0.6250000000000004, 0.625,
         7.124715049254502e-16, 0.49999999999999845, 0.5000000000000009, 0.37500000000000017,
         0.49999999999999845, 0.5000000000000009},
        {0.25, 4.0, -1.0, -0.25, 1.0, 0.5, 0.0, 0.0, 1.0, 0.25, 0.0, 1.0},
    };
    const ZurenderClippingPlanes planes = Planes({TiltedPlane()}, kOffset);
    ZurenderClipVertex out[ZurenderClippingPlanes::kMaxVertices];
    const int count = planes.ClipTriangle(A(), B(), C(), 1, 1, out);
    ASSERT_EQ(count, 4);
    // The ring may start anywhere: find A.
    int start = -1;
    for (int i = 0; i < count; ++i)
        if (out[i].m_position[0] == 0.5 && out[i].m_position[1] == 0.25)
            start = i;
    ASSERT_GE(start, 0);
    for (int k = 0; k < 4; ++k) {
        const ZurenderClipVertex &v = out[(start + k) % 4];
        const double got[12] = {v.m_position[0], v.m_position[1], v.m_position[2],  v.m_normal[0],
                                v.m_normal[1],   v.m_normal[2],   v.m_colour[0],    v.m_colour[1],
                                v.m_colour[2],   v.m_colour[3],   v.m_tex_coord[0], v.m_tex_coord[1]};
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(got[i], expected[k][i], 1e-12) << "vertex " << k << " value " << i;
    }
}

// Inside, behind and degenerate triangles: the count and whether the
// vertices come back unchanged.
TEST(ZurenderClippingTest, WholeTrianglesPassUnchangedAndTrianglesBehindAPlaneGiveNothing)
{
    struct Case
    {
        const char *name;
        std::vector<LcLPlane3f> planes;
        ZurenderClipVertex a, b, c;
        int count;
    };
    // A degenerate triangle (its middle vertex halfway from A to B, which
    // lies behind the plane) straddles the plane and is passed on as it is:
    // it has no area to cut.
    ZurenderClipVertex onLine = Vertex({2.25, 0.375, 0.5}, {0, 0, 1}, {0, 0, 0, 1}, {0, 0});
    ZurenderClipVertex far = Vertex({9.0, 9.0, 9.0}, {0, 0, 1}, {0, 0, 0, 1}, {0, 0});
    ZurenderClipVertex farther = Vertex({8.0, 9.0, 9.0}, {0, 0, 1}, {0, 0, 0, 1}, {0, 0});
    ZurenderClipVertex farthest = Vertex({9.0, 8.0, 9.0}, {0, 0, 1}, {0, 0, 0, 1}, {0, 0});
    const Case cases[] = {
        {"no planes", {}, A(), B(), C(), 3},
        {"inside", {LcLPlane3f(LcLUnitVec3f(-1, 0, 0), LcLPos3f(100, 0, 0))}, A(), B(), C(), 3},
        {"behind", {TiltedPlane()}, far, farther, farthest, 0},
        {"behind the second of two",
         {LcLPlane3f(LcLUnitVec3f(-1, 0, 0), LcLPos3f(100, 0, 0)), TiltedPlane()},
         far,
         farther,
         farthest,
         0},
        {"degenerate", {TiltedPlane()}, A(), onLine, B(), 3},
        {"cut", {TiltedPlane()}, A(), B(), C(), 4},
    };
    for (const Case &c : cases) {
        const ZurenderClippingPlanes planes = Planes(c.planes, kOffset);
        ZurenderClipVertex out[ZurenderClippingPlanes::kMaxVertices];
        ASSERT_EQ(planes.ClipTriangle(c.a, c.b, c.c, 1, 1, out), c.count) << c.name;
        const ZurenderClipVertex *in[3] = {&c.a, &c.b, &c.c};
        for (int k = 0; k < c.count && c.count == 3; ++k)
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(out[k].m_position[i], in[k]->m_position[i]) << c.name;
    }
}

// A segment across the plane ends on it; one behind it gives nothing; one
// inside comes back whole.
TEST(ZurenderClippingTest, SegmentsAreCutToThePlanes)
{
    const ZurenderClippingPlanes planes =
        Planes({LcLPlane3f(LcLUnitVec3f(-1, 0, 0), LcLPos3f(12, 0, 0))}, kOffset);
    const double p[3] = {0, 0, 0}, q[3] = {4, 2, 0}, r[3] = {3, 0, 0}, s[3] = {5, 1, 1};
    double out[2][3];
    ASSERT_EQ(planes.ClipLine(p, q, out), 2);
    EXPECT_NEAR(out[0][0], 0.0, 1e-12);
    EXPECT_NEAR(out[1][0], 2.0, 1e-12);
    EXPECT_NEAR(out[1][1], 1.0, 1e-12);
    EXPECT_EQ(planes.ClipLine(r, s, out), 0);
    const double t[3] = {1, 1, 1};
    ASSERT_EQ(planes.ClipLine(p, t, out), 2);
    EXPECT_EQ(out[1][2], 1.0);
}

// Boxes against the planes: the first plane that decides wins.
TEST(ZurenderClippingTest, BoxesAreInsideOutsideOrStraddling)
{
    struct Case
    {
        LcLBox3f box;
        std::vector<LcLPlane3f> planes;
        ZurenderClippingPlanes::Classification expected;
    };
    const LcLPlane3f keepBelowX2(LcLUnitVec3f(-1, 0, 0), LcLPos3f(2, 0, 0));
    const LcLPlane3f keepAboveY0(LcLUnitVec3f(0, 1, 0), LcLPos3f(0, 0, 0));
    const Case cases[] = {
        {LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)), {}, ZurenderClippingPlanes::eINSIDE},
        {LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)), {keepBelowX2}, ZurenderClippingPlanes::eINSIDE},
        {LcLBox3f(LcLPos3f(3, 0, 0), LcLPos3f(4, 1, 1)), {keepBelowX2}, ZurenderClippingPlanes::eOUTSIDE},
        {LcLBox3f(LcLPos3f(1, 0, 0), LcLPos3f(3, 1, 1)), {keepBelowX2}, ZurenderClippingPlanes::eSTRADDLING},
        {LcLBox3f(LcLPos3f(0, -2, 0), LcLPos3f(1, -1, 1)),
         {keepBelowX2, keepAboveY0},
         ZurenderClippingPlanes::eOUTSIDE},
        {LcLBox3f(LcLPos3f(1, -2, 0), LcLPos3f(3, -1, 1)),
         {keepBelowX2, keepAboveY0},
         ZurenderClippingPlanes::eSTRADDLING},
    };
    int i = 0;
    for (const Case &c : cases) {
        const ZurenderClippingPlanes planes = Planes(c.planes, LcLVec3f(0, 0, 0));
        EXPECT_EQ(planes.ClassifyBox(c.box), c.expected) << "case " << i++;
    }
}

// Weights sum to one and give the corners back at the corners; a triangle
// without area weighs its first corner only.
TEST(ZurenderClippingTest, BarycentricWeightsOfCornersAndOfAFlatTriangle)
{
    const LcLPos3f a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    double w[3];
    ZurenderClippingPlanes::BarycentricWeights(b, a, b, c, w);
    EXPECT_NEAR(w[0], 0.0, 1e-15);
    EXPECT_NEAR(w[1], 1.0, 1e-15);
    EXPECT_NEAR(w[2], 0.0, 1e-15);
    ZurenderClippingPlanes::BarycentricWeights(LcLPos3f(0.5, 0.5, 0), a, b, c, w);
    EXPECT_NEAR(w[0], 0.5, 1e-15);
    EXPECT_NEAR(w[1], 0.25, 1e-15);
    EXPECT_NEAR(w[2], 0.25, 1e-15);
    ZurenderClippingPlanes::BarycentricWeights(LcLPos3f(1, 0, 0), a, b, LcLPos3f(4, 0, 0), w);
    EXPECT_EQ(w[0], 1.0);
    EXPECT_EQ(w[1], 0.0);
    EXPECT_EQ(w[2], 0.0);
}

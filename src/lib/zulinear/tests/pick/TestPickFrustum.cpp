// Pick frustum: point, segment and triangle picks with their result bits,
// depths and chosen points; box culling with plane masks; moving the volume.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "frustum/LcLFrustum3f.h"
#include "pick/LcLPickFrustum3f.h"
#include "pick/LcLPickPolygon.h"

namespace
{

typedef LcLPickFrustumContext3f Ctx;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Eye at the origin looking down −z, near plane z = −1, far z = −100, a 90°
// view narrowed to the central tenth: at depth z below the eye the pick
// window spans ±0.1·z in x and y. Depth is z − 1.
LcLPickFrustum3f PickFrustum()
{
    LcLFrustum3f f(M_PI / 2.0, 1.0, 1.0, 100.0);
    f.Narrow(0.45, 0.55, 0.45, 0.55);
    return LcLPickFrustum3f(f);
}

Ctx Context(int flags, int back_cull = 0)
{
    Ctx c(back_cull, 63, flags);
    c.m_point.SetValue(kNaN, kNaN, kNaN);
    c.m_distance = kNaN;
    return c;
}

void ExpectPos(const LcLPos3f &p, double x, double y, double z)
{
    EXPECT_NEAR(p[0], x, 1e-9);
    EXPECT_NEAR(p[1], y, 1e-9);
    EXPECT_NEAR(p[2], z, 1e-9);
}

LcLBox3f Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return LcLBox3f(LcLPos3f(x0, y0, z0), LcLPos3f(x1, y1, z1));
}

} // namespace

TEST(LcLPickFrustumTest, BuiltFromViewFrustum)
{
    LcLPickFrustum3f pf = PickFrustum();
    EXPECT_EQ(pf.GetNumPlanes(), 6);
    EXPECT_TRUE(pf.HasOrigin());
    ExpectPos(pf.GetOrigin(), 0, 0, 0);
    // Centre line along −z through the eye, directed from near to far.
    LcLLine3f centre = pf.GetCenterLine();
    EXPECT_NEAR(centre.GetDirection()[2], -1.0, 1e-12);
    EXPECT_NEAR(centre.DistanceFromOrigin(), 0.0, 1e-12);
    // Near plane is the depth reference.
    EXPECT_NEAR(pf.GetPlane(4).DistanceFromPlane(LcLPos3f(0, 0, -5)), 4.0, 1e-12);

    LcLFrustum3f ortho(LcLFrustum3f::FRUSTUM_ORTHOGRAPHIC, -1, 1, -1, 1, 1, 10);
    LcLPickFrustum3f po(ortho);
    EXPECT_FALSE(po.HasOrigin());
    EXPECT_EQ(po.Classify(LcLPos3f(0, 0, -5), 0), 0);
    EXPECT_EQ(po.Classify(LcLPos3f(2, 0, -5), 0), 2); // right plane only
}

TEST(LcLPickFrustumTest, PointPicks)
{
    struct Case
    {
        LcLPos3f p;
        int flags;
        double limit;
        int hit;
        double depth;
    } cases[] = {
        {LcLPos3f(0, 0, -5), 0, 0, 1, 4.0},
        {LcLPos3f(0, 0, -1), 0, 0, 1, 0.0},                     // on the near plane
        {LcLPos3f(0, 0, -0.5), 0, 0, 0, 0},                     // in front of it
        {LcLPos3f(0.6, 0, -5), 0, 0, 0, 0},                     // right of the window
        {LcLPos3f(0, 0, -101), 0, 0, 0, 0},                     // beyond the far plane
        {LcLPos3f(kNaN, 0, -5), 0, 0, 0, 0},                    // not a number counts as outside
        {LcLPos3f(0, 0, -5), Ctx::PICK_DEPTH_LIMIT, 5.0, 0, 0}, // nearer than the limit
        {LcLPos3f(0, 0, -5), Ctx::PICK_DEPTH_LIMIT, 4.0, 1, 4.0},
    };
    LcLPickFrustum3f pf = PickFrustum();
    for (const Case &c : cases) {
        Ctx ctx = Context(c.flags | Ctx::PICK_WANT_POINT | Ctx::PICK_WANT_DISTANCE);
        ctx.m_depth_limit = c.limit;
        SCOPED_TRACE(testing::Message() << c.p[0] << " " << c.p[1] << " " << c.p[2]);
        ASSERT_EQ(pf.FindNearest(&ctx, c.p), c.hit);
        if (c.hit) {
            EXPECT_EQ(ctx.m_result_bits, 0x80);
            EXPECT_NEAR(ctx.m_distance, c.depth, 1e-12);
            ExpectPos(ctx.m_point, c.p[0], c.p[1], c.p[2]);
        }
    }
    // The plane mask leaves planes untested.
    Ctx ctx(1, 63 & ~2, 0);
    EXPECT_EQ(pf.FindNearest(&ctx, LcLPos3f(0.6, 0, -5)), 1);
}

TEST(LcLPickFrustumTest, SegmentPicks)
{
    const int want = Ctx::PICK_WANT_POINT | Ctx::PICK_WANT_DISTANCE;
    struct Case
    {
        const char *name;
        LcLPos3f a, b;
        int flags;
        int hit;
        int bits;
        LcLPos3f point;
        double depth;
    } cases[] = {
        {"inside, nearer end is b", LcLPos3f(0, 0, -9), LcLPos3f(0.1, 0, -5), want | Ctx::PICK_SNAP_ENDS, 1,
         0x81 | 0x20000, LcLPos3f(0.1, 0, -5), 4.0},
        {"inside, depth tie reports the start", LcLPos3f(-0.1, 0, -5), LcLPos3f(0.1, 0, -5),
         want | Ctx::PICK_SNAP_ENDS, 1, 0x81 | 0x10000, LcLPos3f(-0.1, 0, -5), 4.0},
        {"inside without snapping still marks an unclipped end", LcLPos3f(0, 0, -9), LcLPos3f(0.1, 0, -5),
         want, 1, 0x81 | 0x20000, LcLPos3f(0.1, 0, -5), 4.0},
        {"crossing the window: clip point, no end bit", LcLPos3f(-5, 0, -10), LcLPos3f(5, 0, -10), want, 1,
         0x01, LcLPos3f(-1, 0, -10), 9.0},
        {"one end outside, snapping reports the inside end", LcLPos3f(-5, 0, -11), LcLPos3f(0, 0, -10),
         want | Ctx::PICK_SNAP_ENDS, 1, 0x01 | 0x20000, LcLPos3f(0, 0, -10), 9.0},
        {"both ends outside one plane", LcLPos3f(5, 0, -10), LcLPos3f(6, 1, -20), want, 0, 0,
         LcLPos3f(0, 0, 0), 0},
        {"ends outside different planes, line misses the window", LcLPos3f(-5, 0, -10), LcLPos3f(0, 5, -10),
         want, 0, 0, LcLPos3f(0, 0, 0), 0},
        {"centre mode: the end nearer the centre line", LcLPos3f(0.3, 0, -9), LcLPos3f(0.2, 0, -5),
         want | Ctx::PICK_SNAP_ENDS | Ctx::PICK_NEAREST_TO_CENTER, 1, 0x81 | 0x20000, LcLPos3f(0.2, 0, -5),
         4.0},
        {"centre mode without snapping: nearest point to the centre line", LcLPos3f(-5, 0.2, -10),
         LcLPos3f(5, 0.2, -10), want | Ctx::PICK_NEAREST_TO_CENTER, 1, 0x01, LcLPos3f(0, 0.2, -10), 9.0},
    };
    LcLPickFrustum3f pf = PickFrustum();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ctx ctx = Context(c.flags);
        ASSERT_EQ(pf.FindNearest(&ctx, c.a, c.b), c.hit);
        if (!c.hit)
            continue;
        EXPECT_EQ(ctx.m_result_bits, c.bits);
        ExpectPos(ctx.m_point, c.point[0], c.point[1], c.point[2]);
        EXPECT_NEAR(ctx.m_distance, c.depth, 1e-9);
    }

    // FindLine reports the outside bits of the given ends.
    Ctx ctx = Context(0);
    LcLPos3f ca, cb;
    int ao = -1, bo = -1;
    EXPECT_EQ(pf.FindLine(&ctx, LcLPos3f(-5, 0, -10), LcLPos3f(5, 0, -10), &ca, &cb, &ao, &bo),
              LcLPickFrustum3f::POLY_CLIPPED);
    EXPECT_EQ(ao, 1);
    EXPECT_EQ(bo, 2);
    ExpectPos(ca, -1, 0, -10);
    ExpectPos(cb, 1, 0, -10);
}

TEST(LcLPickFrustumTest, TrianglePicks)
{
    const int want = Ctx::PICK_WANT_POINT | Ctx::PICK_WANT_DISTANCE;
    // Counter-clockwise as seen from the eye: front-facing.
    const LcLPos3f a(-0.2, -0.2, -5), b(0.2, -0.2, -6), c(0, 0.2, -4);
    struct Case
    {
        const char *name;
        LcLPos3f a, b, c;
        int flags;
        int back_cull;
        int hit;
        int bits;
        LcLPos3f point;
    } cases[] = {
        {"inside, depth mode: least depth", a, b, c, want, 1, 1, 0x80, c},
        {"inside, vertex snap: its vertex bit", a, b, c, want | Ctx::PICK_SNAP_VERTICES, 1, 1, 0xC0, c},
        {"inside, edge snap", a, b, c, want | Ctx::PICK_SNAP_EDGES, 1, 1, 0x80 | 0x06, c},
        {"clockwise as seen from the eye, back culled", a, c, b, want, 1, 0, 0, c},
        {"clockwise, no back culling", a, c, b, want, 0, 1, 0x80, c},
        {"covering the window, tilted: the nearest window corner, no vertex bit", LcLPos3f(-10, -10, -5),
         LcLPos3f(10, -10, -5), LcLPos3f(0, 10, -4), want | Ctx::PICK_SNAP_VERTICES, 1, 1, 0,
         LcLPos3f(0.45 / 1.005, 0.45 / 1.005, -4.5 / 1.005)},
        {"centre mode: where the centre line passes", LcLPos3f(-10, -10, -5), LcLPos3f(10, -10, -5),
         LcLPos3f(0, 10, -5), want | Ctx::PICK_NEAREST_TO_CENTER, 1, 1, 0, LcLPos3f(0, 0, -5)},
        {"centre mode, centre line misses: nearest own edge", LcLPos3f(0.1, -0.3, -5),
         LcLPos3f(0.3, -0.3, -5), LcLPos3f(0.1, 0.3, -5), want | Ctx::PICK_NEAREST_TO_CENTER, 1, 1, 0x84,
         LcLPos3f(0.1, 0, -5)},
        {"centre must hit, centre line misses", LcLPos3f(0.1, -0.3, -5), LcLPos3f(0.3, -0.3, -5),
         LcLPos3f(0.1, 0.3, -5), want | Ctx::PICK_NEAREST_TO_CENTER | Ctx::PICK_CENTER_MUST_HIT, 1, 0, 0,
         LcLPos3f(0, 0, 0)},
        {"centre mode, vertex snap", a, b, c, want | Ctx::PICK_NEAREST_TO_CENTER | Ctx::PICK_SNAP_VERTICES, 1,
         1, 0x80 | 0x40, c},
        {"all vertices outside one plane", LcLPos3f(1, 0, -5), LcLPos3f(2, 0, -5), LcLPos3f(1, 1, -5), want,
         0, 0, 0, LcLPos3f(0, 0, 0)},
        {"depth limit: every record beyond it", a, b, c, want | Ctx::PICK_DEPTH_LIMIT, 1, 1, 0x80, c},
    };
    LcLPickFrustum3f pf = PickFrustum();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Ctx ctx = Context(k.flags, k.back_cull);
        ASSERT_EQ(pf.FindNearest(&ctx, k.a, k.b, k.c), k.hit);
        if (!k.hit)
            continue;
        EXPECT_EQ(ctx.m_result_bits, k.bits);
        ExpectPos(ctx.m_point, k.point[0], k.point[1], k.point[2]);
        EXPECT_NEAR(ctx.m_distance, pf.GetPlane(4).DistanceFromPlane(ctx.m_point), 1e-12);
    }

    // A clipped triangle is dropped when every ring record lies at or beyond
    // the depth limit, kept when one is nearer.
    const LcLPos3f big[3] = {LcLPos3f(-10, -10, -5), LcLPos3f(10, -10, -5), LcLPos3f(0, 10, -5)};
    Ctx limited = Context(want | Ctx::PICK_DEPTH_LIMIT, 1);
    limited.m_depth_limit = 4.0;
    EXPECT_EQ(pf.FindNearest(&limited, big[0], big[1], big[2]), 0);
    limited.m_depth_limit = 4.5;
    EXPECT_EQ(pf.FindNearest(&limited, big[0], big[1], big[2]), 1);

    // A triangle crossing one side: the nearest record is a cut of its own
    // edge and carries that edge's bit.
    Ctx edge = Context(want | Ctx::PICK_SNAP_EDGES, 1);
    ASSERT_EQ(pf.FindNearest(&edge, LcLPos3f(0, -0.1, -4), LcLPos3f(5, -0.1, -3), LcLPos3f(0, 0.1, -5)), 1);
    EXPECT_EQ(edge.m_result_bits, 0x01);
    EXPECT_NEAR(edge.m_point[0], 0.4 / 5.1 * 5, 1e-9);
    EXPECT_NEAR(edge.m_point[1], -0.1, 1e-9);

    // Short forms.
    LcLPos3f p;
    double d = 0;
    EXPECT_EQ(pf.FindNearest(a, b, c, 1, 63, &p, &d), 1);
    ExpectPos(p, 0, 0.2, -4);
    EXPECT_NEAR(d, 3.0, 1e-12);
    EXPECT_EQ(pf.Intersects(a, b, c, 1, 63), 1);
    EXPECT_EQ(pf.Intersects(a, c, b, 1, 63), 0);
    EXPECT_EQ(pf.Intersects(a, c, b, 0, 63), 1);
}

TEST(LcLPickFrustumTest, CentreModeAlwaysReportsAPoint)
{
    // A triangle seen edge-on that covers the window's slice: the centre line
    // runs parallel to it, and after clipping no ring record lies on one of
    // its own edges. The pick still reports a point of the clipped ring.
    LcLPickFrustum3f pf = PickFrustum();
    Ctx ctx = Context(Ctx::PICK_WANT_POINT | Ctx::PICK_WANT_DISTANCE | Ctx::PICK_NEAREST_TO_CENTER, 0);
    ASSERT_EQ(
        pf.FindNearest(&ctx, LcLPos3f(0.05, -1000, 50), LcLPos3f(0.05, 1000, 50), LcLPos3f(0.05, 0, -1000)),
        1);
    EXPECT_TRUE(std::isfinite(ctx.m_point[0]) && std::isfinite(ctx.m_point[1]) &&
                std::isfinite(ctx.m_point[2]));
    EXPECT_NEAR(ctx.m_point[0], 0.05, 1e-9);
    EXPECT_EQ(
        pf.Classify(LcLPos3f(ctx.m_point[0], ctx.m_point[1] * 0.999, ctx.m_point[2] * 0.999 - 0.001), 0), 0)
        << "the point lies in the volume";
    EXPECT_NEAR(ctx.m_distance, pf.GetPlane(4).DistanceFromPlane(ctx.m_point), 1e-12);
    EXPECT_EQ(ctx.m_result_bits & 0x77, 0);
}

TEST(LcLPickFrustumTest, NonFiniteCornerNeverGivesANonFinitePick)
{
    // A triangle with one corner that is not a number, in every pick mode of
    // a perspective and a box volume: its finite part decides. Where that
    // part lies in the volume the pick reports a finite point of it inside
    // the volume and that point's depth; where it does not, the triangle is
    // a miss.
    const int want = Ctx::PICK_WANT_POINT | Ctx::PICK_WANT_DISTANCE;
    const int centre = Ctx::PICK_NEAREST_TO_CENTER;
    struct Mode
    {
        const char *name;
        int flags;
    } modes[] = {
        {"least depth", want},
        {"depth, vertex snap", want | Ctx::PICK_SNAP_VERTICES},
        {"depth, edge snap", want | Ctx::PICK_SNAP_EDGES},
        {"centre", want | centre},
        {"centre, vertex snap", want | centre | Ctx::PICK_SNAP_VERTICES},
        {"centre, edge snap", want | centre | Ctx::PICK_SNAP_EDGES},
    };
    LcLFrustum3f ortho(LcLFrustum3f::FRUSTUM_ORTHOGRAPHIC, -1, 1, -1, 1, 1, 10);
    struct Kind
    {
        const char *name;
        LcLPickFrustum3f frustum;
    } kinds[] = {{"perspective", PickFrustum()}, {"box", LcLPickFrustum3f(ortho)}};
    const LcLPos3f bad(0.0, kNaN, -6.0);
    struct Shape
    {
        const char *name;
        LcLPos3f p, q;
        int hit;
    } shapes[] = {
        {"finite edge inside", LcLPos3f(0.1, 0.0, -5.0), LcLPos3f(-0.1, 0.1, -8.0), 1},
        {"finite edge across the window", LcLPos3f(-3.0, 0.0, -5.0), LcLPos3f(3.0, 0.0, -5.0), 1},
        {"finite edge passing the window", LcLPos3f(-3.0, 0.0, -5.0), LcLPos3f(0.0, 3.0, -5.0), 0},
    };
    for (const Kind &kind : kinds) {
        const LcLPickFrustum3f &pf = kind.frustum;
        for (const Mode &mode : modes) {
            for (const Shape &shape : shapes) {
                // The corner that is not a number in each of the three places.
                const LcLPos3f corners[3][3] = {
                    {bad, shape.p, shape.q}, {shape.p, bad, shape.q}, {shape.p, shape.q, bad}};
                for (int at = 0; at < 3; ++at) {
                    SCOPED_TRACE(std::string(kind.name) + ", " + mode.name + ", " + shape.name + ", corner " +
                                 std::to_string(at));
                    const LcLPos3f *t = corners[at];
                    Ctx ctx = Context(mode.flags, 0);
                    int hit = pf.FindNearest(&ctx, t[0], t[1], t[2]);
                    EXPECT_EQ(hit, shape.hit);
                    // Without a point asked for, and as a plain hit test: the
                    // same answer.
                    Ctx plain = Context(0, 0);
                    EXPECT_EQ(pf.FindNearest(&plain, t[0], t[1], t[2]), shape.hit);
                    EXPECT_EQ(pf.Intersects(t[0], t[1], t[2], 0, 63), shape.hit);
                    if (!hit)
                        continue;
                    const LcLPos3f &h = ctx.m_point;
                    ASSERT_TRUE(std::isfinite(h[0]) && std::isfinite(h[1]) && std::isfinite(h[2]))
                        << h[0] << " " << h[1] << " " << h[2];
                    ASSERT_TRUE(std::isfinite(ctx.m_distance));
                    EXPECT_NEAR(ctx.m_distance, pf.GetPlane(4).DistanceFromPlane(h), 1e-12);
                    for (int i = 0; i < pf.GetNumPlanes(); ++i)
                        EXPECT_GE(pf.GetPlane(i).DistanceFromPlane(h), -1e-9) << "outside plane " << i;
                    // On the edge between the finite corners: the only part
                    // of the triangle that is known.
                    LcLVec3f along = shape.q - shape.p;
                    double s = (h - shape.p).Dot(along) / along.Length2();
                    EXPECT_NEAR((shape.p + along * s - h).Length(), 0.0, 1e-9);
                    EXPECT_EQ(ctx.m_result_bits & Ctx::PICK_RESULT_INSIDE, 0) << "not wholly inside";
                }
            }
        }
    }
}

TEST(LcLPickFrustumTest, PolygonRing)
{
    LcLPickFrustum3f pf = PickFrustum();
    Ctx ctx = Context(0, 0);
    LcLPickPolygon poly;
    ASSERT_EQ(pf.FindPolygon(&ctx, LcLPos3f(-10, -10, -5), LcLPos3f(10, -10, -5), LcLPos3f(0, 10, -5), &poly),
              LcLPickFrustum3f::POLY_CLIPPED);
    // The ring is the pick window at that depth: four corners.
    EXPECT_EQ(poly.GetRingSize(), 4);
    EXPECT_LE(poly.GetCount(), LcLPickPolygon::MAX_NODES);
    LcLPickPolygon copy(poly);
    const LcLPickPolygonNode *n = copy.GetFirst();
    for (int i = 0; i < 4; ++i, n = n->m_next) {
        EXPECT_NEAR(std::fabs(n->m_point[0]), 0.5, 1e-9);
        EXPECT_NEAR(std::fabs(n->m_point[1]), 0.5, 1e-9);
        EXPECT_EQ(n->m_flags, 0);
    }
    EXPECT_EQ(n, copy.GetFirst());

    // Wholly inside: the initial ring with its flags.
    ASSERT_EQ(pf.FindPolygon(&ctx, LcLPos3f(0, 0, -5), LcLPos3f(0.1, 0, -5), LcLPos3f(0, 0.1, -5), &poly),
              LcLPickFrustum3f::POLY_INSIDE);
    EXPECT_EQ(poly.GetFirst()->m_flags, 0x15);
    EXPECT_EQ(poly.GetFirst()->m_next->m_flags, 0x23);
    EXPECT_EQ(poly.GetFirst()->m_next->m_next->m_flags, 0x46);
}

TEST(LcLPickFrustumTest, BoxCulling)
{
    LcLPickFrustum3f pf = PickFrustum();
    struct Case
    {
        const char *name;
        LcLBox3f box;
        int mask_in;
        int culled;
        int mask_out;
    } cases[] = {
        {"wholly inside every plane", Box(-0.1, -0.1, -5, 0.1, 0.1, -4), 63, 0, 0},
        {"straddles the right plane", Box(0, -0.1, -5, 1, 0.1, -4), 63, 0, 2},
        {"wholly right of the window", Box(1, -0.1, -5, 2, 0.1, -4), 63, 1, 63},
        {"outside a plane not in the mask", Box(1, -0.1, -5, 2, 0.1, -4), 63 & ~2, 0, 0},
        {"near corner exactly on the near plane keeps it", Box(-0.05, -0.05, -5, 0.05, 0.05, -1), 63, 0, 16},
        {"touching the near plane from outside is not culled", Box(-0.05, -0.05, -1, 0.05, 0.05, 0), 63, 0,
         31},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int mask = c.mask_in;
        EXPECT_EQ(pf.CanCull(c.box, &mask), c.culled);
        EXPECT_EQ(mask, c.mask_out);
    }
    EXPECT_NEAR(pf.MinDistance(Box(-1, -1, -9, 1, 1, -4)), 3.0, 1e-12);
    EXPECT_NEAR(pf.MaxDistance(Box(-1, -1, -9, 1, 1, -4)), 8.0, 1e-12);
}

TEST(LcLPickFrustumTest, MovingTheVolume)
{
    LcLPickFrustum3f pf = PickFrustum();
    const LcLPos3f inside(0.1, 0.1, -5), outside(0.6, 0, -5);
    auto picks = [](const LcLPickFrustum3f &f, const LcLPos3f &p) {
        Ctx ctx(1, 63, 0);
        return f.FindNearest(&ctx, p);
    };

    // A negative scale mirrors the volume through the origin; the orientation
    // check keeps the inside inside.
    LcLPickFrustum3f scaled = pf.ScaledBy(-2.0);
    EXPECT_EQ(picks(scaled, LcLPos3f(-0.2, -0.2, 10)), 1);
    EXPECT_EQ(picks(scaled, LcLPos3f(-1.2, 0, 10)), 0);
    ExpectPos(scaled.GetOrigin(), 0, 0, 0);

    LcLPickFrustum3f moved = pf.TranslatedBy(LcLVec3f(10, 0, 0));
    EXPECT_EQ(picks(moved, LcLPos3f(10.1, 0.1, -5)), 1);
    EXPECT_EQ(picks(moved, inside), 0);
    ExpectPos(moved.GetOrigin(), 10, 0, 0);

    // A rotation of 90° about y takes −z to −x.
    LcLMatrix3f rot(LcLRotation3f(LcLUnitVec3f(0, 1, 0), M_PI / 2.0));
    LcLPickFrustum3f turned = pf.RotatedBy(rot);
    LcLPos3f turnedInside = (inside.Vec() * rot).Pos();
    EXPECT_EQ(picks(turned, turnedInside), 1);
    EXPECT_EQ(picks(turned, (outside.Vec() * rot).Pos()), 0);

    // Transform kinds agree; a mirror keeps the inside inside.
    LcLMatrix3f mirror(-1, 0, 0, 0, 1, 0, 0, 0, 1);
    LcLAffine3f affine(LcLMatrix3f(2, 0, 0, 0, 2, 0, 0, 0, 2), LcLVec3f(1, 2, 3));
    LcLTransform3f t(affine);
    LcLPickFrustum3f fa = pf.TransformedBy(affine), ft = pf.TransformedBy(t),
                     fm = pf.TransformedBy(t.GetMatrix()), fmirror = pf.TransformedBy(mirror);
    LcLPos3f mapped = inside * affine;
    EXPECT_EQ(picks(fa, mapped), 1);
    EXPECT_EQ(picks(ft, mapped), 1);
    EXPECT_EQ(picks(fm, mapped), 1);
    EXPECT_EQ(picks(fa, outside * affine), 0);
    EXPECT_EQ(picks(fmirror, LcLPos3f(-0.1, 0.1, -5)), 1);
    EXPECT_EQ(picks(fmirror, LcLPos3f(-0.6, 0, -5)), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(fa.GetPlane(i).Equals(ft.GetPlane(i), 1e-12, 1e-9)) << i;
    ExpectPos(ft.GetOrigin(), 1, 2, 3);
    // Depth follows the scale.
    Ctx ctx(1, 63, Ctx::PICK_WANT_DISTANCE);
    ASSERT_EQ(ft.FindNearest(&ctx, mapped), 1);
    EXPECT_NEAR(ctx.m_distance, 8.0, 1e-9);
}

TEST(LcLPickFrustumTest, PlaneArrays)
{
    LcLPlane3f planes[6];
    LcLFrustum3f f(M_PI / 2.0, 1.0, 1.0, 100.0);
    f.GetPlanes(planes);
    // Planes given facing outwards are turned inwards by the orientation check.
    LcLPlane3f reversed[6];
    for (int i = 0; i < 6; ++i)
        reversed[i] = planes[i].Opposite();
    LcLPickFrustum3f pf(reversed, 6);
    EXPECT_FALSE(pf.HasOrigin());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pf.GetPlane(i), planes[i]);
    // Fewer planes: no check, depth of the unused near plane is defined.
    LcLPickFrustum3f two(planes, 2);
    EXPECT_EQ(two.GetNumPlanes(), 2);
    Ctx ctx(1, 63, Ctx::PICK_WANT_DISTANCE);
    EXPECT_EQ(two.FindNearest(&ctx, LcLPos3f(0, 0, -5)), 1);
    EXPECT_EQ(ctx.m_distance, 0.0);
    // A count beyond six holds six.
    EXPECT_EQ(LcLPickFrustum3f(planes, 9).GetNumPlanes(), 6);
}

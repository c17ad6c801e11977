// Faceted shapes: the circle-point table's point counts, discs, mantles,
// spheres and B-rep shells.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/GeometryTestSupport.h"
#include "geometry/LcOaGeometryImpl.h"
#include "zugeom/tests/brep/ShellTestSupport.h"

using namespace geomtest;

namespace
{

// Draws round and faceted shapes through LcOaGeometryImpl and compares triangle counts, areas and
// winding with values worked out by hand. Most of it rests on the circle-point table: radius,
// faceting factor and maximum deviation give a point count N, and discs, mantles, sectors and
// spheres take their rim points from it. A typical drawing test runs Begin, the settings,
// BeginMesh, the shapes and End, and reads GetResult after that; DecodeAll then turns the results
// back into plain triangles. The fixture starts the store's shared state once for the suite and
// ends it afterwards.
class GeometryFacet : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LcOaGeometryImpl::Initialise(); }
    static void TearDownTestSuite() { LcOaGeometryImpl::Terminate(); }
};

// Adds up the counts the results report about themselves, without decoding a strip, so that they
// can be compared with the number of decoded triangles.
unsigned TotalCount(const LcOaGeometryImpl &store)
{
    unsigned n = 0;
    for (LcOaGeometryResult *const *r = store.GetResult().Begin(); r != store.GetResult().End(); ++r)
        n += (*r)->GetCount();
    return n;
}

} // namespace

TEST_F(GeometryFacet, CirclePointCountsFollowTheDeviation)
{
    // The rows fit a deviation d of 0.018 · radius / factor, which is why radius 1 and radius 1000
    // both give 20 points. With c = 1 − d / radius the count is π / acos(c), rounded up to a whole
    // number and then to a multiple of 4.
    struct Case
    {
        double radius, factor, maxDeviation;
        int points;
    } cases[] = {
        // d = 0.018, c = 0.982, π / acos(c) = 16.53 → 17 → 20.
        {1.0, 1.0, 0.0, 20},
        {1000.0, 1.0, 0.0, 20},
        // A fine factor: c above 0.9999 → 256.
        {1.0, 200.0, 0.0, 256},
        // A deviation of the radius or more → 4.
        {1.0, 0.009, 0.0, 4},
        {1.0, 0.0, 5.0, 4},
        // c below cos 45° → 4.
        {1.0, 0.05, 0.0, 4},
        // Capped by the maximum deviation: d = 0.001, c = 0.999 → 70.2 → 71 → 72.
        {1.0, 1.0, 0.001, 72},
        // f = 2: d = 0.009, c = 0.991 → 23.4 → 24.
        {1.0, 2.0, 0.0, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radius);
        SCOPED_TRACE(c.factor);
        LcOaGeometryImpl store;
        store.Begin();
        store.FacetingFactor(c.factor);
        store.MaxFacetDeviation(c.maxDeviation);
        // The settings come first, as this call sizes the table from them. No mesh is open here:
        // the table can be built and read without drawing.
        EXPECT_EQ(store.FacetRadius(c.radius), 1);
        EXPECT_EQ(store.GetNumCirclePts(), c.points);
        store.End();
    }
    LcOaGeometryImpl store;
    store.Begin();
    // A radius of zero gives no circle to divide, so the call reports 0 instead of 1.
    EXPECT_EQ(store.FacetRadius(0.0), 0);
    store.End();
}

TEST_F(GeometryFacet, TablePointsLieOnOrAroundTheCircle)
{
    // Interior faceting puts the table points on the circle. Exterior faceting puts them further
    // out, so that the polygon's edges touch the circle at their midpoints; for N = 20 that radius
    // is 1 / cos(9°) ≈ 1.0125.
    for (int exterior = 0; exterior < 2; ++exterior) {
        LcOaGeometryImpl store;
        store.Begin();
        store.ExteriorFaceting(exterior);
        store.FacetRadius(1.0);
        const int N = store.GetNumCirclePts();
        // Stops on a wrong count, as the loop and the quarter and half entries below are derived
        // from N.
        ASSERT_EQ(N, 20);
        const double r = exterior ? 1.0 / std::cos(M_PI / N) : 1.0;
        for (int k = 0; k < N; ++k) {
            const double *p = store.GetCirclePt(k);
            EXPECT_NEAR(p[0], r * std::cos(2 * M_PI * k / N), 1e-12);
            EXPECT_NEAR(p[1], r * std::sin(2 * M_PI * k / N), 1e-12);
        }
        // Exact equality, unlike the tolerance above: std::cos(M_PI / 2) gives about 6e-17 in
        // doubles and not 0, so the table has to hold true zeros where the circle crosses the
        // axes.
        EXPECT_EQ(store.GetCirclePt(N / 4)[0], 0.0);
        EXPECT_EQ(store.GetCirclePt(N / 2)[1], 0.0);
        store.End();
    }
}

TEST_F(GeometryFacet, ShapesGiveTheirTriangleCounts)
{
    // N = 20 for radius 1 at the defaults.
    const int N = 20;
    // The lambdas capture nothing and so convert to the plain function pointer in draw. An area of
    // 0.0 marks a row whose area is not checked.
    struct Case
    {
        const char *name;
        void (*draw)(LcOaGeometryImpl &);
        // A disc is a fan of one triangle per rim edge, so 20. The cylinder has no caps here, just
        // 20 quads of two triangles, so 40. The quarter sector takes 20 / 4 = 5 and the sphere 2 ·
        // 20 · 19 = 760.
        unsigned triangles;
        // Area of the flat facets, which for round shapes is below that of the true shape: the
        // disc has 0.5 · 20 · sin(18°) ≈ 3.09 and not π, the cylinder 20 strips of chord 2 ·
        // sin(9°) ≈ 0.313 and height 3, about 18.8. The box is exact: 2 · (2 + 3 + 6) = 22.
        double area;
        double tolerance;
    } cases[] = {
        {"disc", [](LcOaGeometryImpl &s) { s.Circle(LcLPos3f(1, 2, 3), LcLUnitVec3f(0, 0, 1), 1.0); }, N,
         0.5 * N * std::sin(2 * M_PI / N), 1e-6},
        {"disc through three points",
         [](LcOaGeometryImpl &s) { s.Circle(LcLPos3f(1, 0, 0), LcLPos3f(0, 1, 0), LcLPos3f(-1, 0, 0)); }, N,
         0.5 * N * std::sin(2 * M_PI / N), 1e-6},
        {"cylinder", [](LcOaGeometryImpl &s) { s.Cylinder(LcLPos3f(0, 0, 0), LcLPos3f(0, 0, 3), 1.0); },
         2 * N, 3.0 * N * 2.0 * std::sin(M_PI / N), 1e-6},
        {"quarter sector",
         [](LcOaGeometryImpl &s) {
             s.Ellipse(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 0.0, M_PI / 2);
         },
         N / 4, 0.5 * (N / 4) * std::sin(2 * M_PI / N), 1e-6},
        {"box", [](LcOaGeometryImpl &s) { s.Cuboid(LcLPos3f(0, 0, 0), LcLPos3f(1, 2, 3)); }, 12, 22.0, 1e-9},
        // Caps of N and bands of 2N each; the strip's turns between bands
        // are degenerate and dropped.
        {"sphere", [](LcOaGeometryImpl &s) { s.Sphere(LcLPos3f(5, 5, 5), 1.0); }, 2u * N * (N - 1), 0.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOaGeometryImpl store;
        store.Begin();
        // There is no FacetRadius call in this test: a round shape sizes the table from its own
        // radius.
        store.BeginMesh(0, 0);
        c.draw(store);
        store.End();
        EXPECT_EQ(TotalCount(store), c.triangles);
        const std::vector<Tri> tris = DecodeAll(store);
        EXPECT_EQ(tris.size(), c.triangles);
        if (c.area > 0.0) {
            EXPECT_NEAR(TotalArea(tris), c.area, c.tolerance);
        }
    }
}

TEST_F(GeometryFacet, SphereIsClosedAndOutward)
{
    // Drawn without and with normals, since an added vertex attribute must not change closure or
    // winding.
    for (unsigned mask : {0u, (unsigned)LcOaGeometryImpl::eNORMALS}) {
        SCOPED_TRACE(mask);
        LcOaGeometryImpl store;
        store.Begin();
        store.FacetRadius(2.0);
        const int N = store.GetNumCirclePts();
        store.BeginMesh(mask, 0);
        store.FacetRadius(2.0);
        store.Sphere(LcLPos3f(1, -1, 4), 2.0);
        store.End();
        ASSERT_EQ(store.GetResult().Size(), 1);
        const LcOaGeometryResult *r = store.GetResult()[0];
        // Masking first keeps the other flag bits out of the comparison.
        EXPECT_EQ(r->GetFlags() & LcOaGeometryResult::kSolidFlag, LcOaGeometryResult::kSolidFlag);
        const std::vector<Tri> tris = DecodeAll(store);
        EXPECT_GE(tris.size(), 2u * N * (N - 1));
        // Facets between points of the sphere stay inside it, so the area must be below 4π · 2² ≈
        // 50.27, while the lower bound of 95 %, about 47.75, catches larger gaps.
        const double area = TotalArea(tris);
        EXPECT_LT(area, 4 * M_PI * 4.0);
        EXPECT_GT(area, 0.95 * 4 * M_PI * 4.0);
        for (const Tri &t : tris) {
            // The normal that follows from the triangle's own winding, not normalised. Its dot
            // product with the vector from the centre to a corner is positive when the triangle
            // faces outward.
            const LcLVec3f n = (Pos(t[1]) - Pos(t[0])).Cross(Pos(t[2]) - Pos(t[0]));
            EXPECT_GE(n.Dot(Pos(t[0]) - LcLPos3f(1, -1, 4)), 0.0);
        }
        // The highest and lowest points of the sphere are vertices, so the box runs from z = 2 to
        // z = 6 and loses nothing to faceting.
        EXPECT_NEAR(r->GetBoxMax()[2] - r->GetBoxMin()[2], 4.0, 1e-9);
    }
}

TEST_F(GeometryFacet, ZeroRadiusAndCollinearPointsDrawNothing)
{
    LcOaGeometryImpl store;
    store.Begin();
    store.BeginMesh(0, 0);
    store.Circle(LcLPos3f(0, 0, 0), LcLUnitVec3f(0, 0, 1), 0.0);
    store.Sphere(LcLPos3f(0, 0, 0), 0.0);
    store.Cylinder(LcLPos3f(0, 0, 0), LcLPos3f(0, 0, 1), 0.0);
    // Three points on one line have no circle through them.
    store.Circle(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1), LcLPos3f(2, 2, 2));
    // The mesh is open but holds no triangle, so End must leave the result array empty instead of
    // adding a result without content.
    store.End();
    EXPECT_TRUE(store.GetResult().Empty());
}

TEST_F(GeometryFacet, BRepShellFacetsIntoAClosedMesh)
{
    brepshelltest::PolyShell shell;
    // A grid of 2 × 2 squares on each face gives 6 · 4 · 2 = 48 triangles. The expected area of 24
    // means faces of 2 by 2, which puts the centre used below at (1, 1, 1).
    brepshelltest::AddGridBox(&shell, 2);
    LcOaGeometryImpl store;
    store.Begin();
    store.MergeThreshold(0);
    // 0 stands for success; a null shell gives −1. No BeginMesh is needed before this call.
    EXPECT_EQ(store.BRepShell(shell.Shell()), 0);
    store.End();
    ASSERT_EQ(store.GetResult().Size(), 1);
    EXPECT_EQ(store.GetResult()[0]->GetFlags() & LcOaGeometryResult::kSolidFlag,
              LcOaGeometryResult::kSolidFlag);
    const std::vector<Tri> tris = DecodeAll(store);
    EXPECT_EQ(tris.size(), 48u);
    EXPECT_NEAR(TotalArea(tris), 24.0, 1e-6);
    for (const Tri &t : tris) {
        const LcLVec3f n = (Pos(t[1]) - Pos(t[0])).Cross(Pos(t[2]) - Pos(t[0]));
        // Strictly above 0: each corner lies on a face plane at distance 1 from the centre, so a
        // turned or degenerate triangle fails.
        EXPECT_GT(n.Dot(Pos(t[0]) - LcLPos3f(1, 1, 1)), 0.0);
    }
}

TEST_F(GeometryFacet, SectorsSkipTablePointsAtTheirEnds)
{
    // FacetingFactor 0.18 gives d = 0.1 for radius 1, c = 0.9 and N = 8.
    const double step = M_PI / 4;
    // Angles are in radians. A sector is a fan from the centre, so p rim points make p − 1
    // triangles: the three-quarter sector has 7 rim points and 6 triangles.
    struct Case
    {
        const char *name;
        double start, end;
        unsigned triangles;
    } cases[] = {
        // Start, table entry 1, end; entry 2 lies at the end angle.
        {"quarter", 0.0, 2 * step, 2},
        // Entry 2 is within 0.001 steps of the end and is left out.
        {"just past a table point", 0.0, 2 * step + 1e-4, 2},
        {"just short of a table point", 0.0, 2 * step - 1e-4, 2},
        // A span below 0.002 steps: start and end only.
        {"tiny span", 0.3, 0.3 + 1e-4, 1},
        {"tiny span across a table point", step - 1e-5, step + 1e-5, 1},
        // Wrapping through angle 0: start, entries 7 and 0 and 1, end.
        {"across zero", -1.5 * step, 1.5 * step, 4},
        // Three quarters: start, entries 1..5, end.
        {"three quarters", 0.0, 6 * step, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOaGeometryImpl store;
        store.Begin();
        store.FacetingFactor(0.18);
        // Leaves the winding as the sector generates it, so that the check for normals towards +z
        // tests the sector and not a later correction.
        store.CorrectGenNormalOrientation(0);
        store.BeginMesh(0, 0);
        store.Ellipse(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), c.start, c.end);
        // The expected triangle counts hold for N = 8 alone, so the table size is checked along
        // with them.
        EXPECT_EQ(store.GetNumCirclePts(), 8);
        store.End();
        const std::vector<Tri> tris = DecodeAll(store);
        EXPECT_EQ(tris.size(), c.triangles);
        for (const Tri &t : tris) {
            EXPECT_GT(SignedZ(t), 0.0);
            for (const Point &p : t) {
                const double r = std::hypot(p[0], p[1]);
                // A corner is either the fan's centre or a point on the unit circle. The start and
                // end points, which need not be table entries, must meet the radius too.
                EXPECT_TRUE(r < 1e-6 || std::fabs(r - 1.0) < 1e-6);
            }
        }
    }
}

TEST_F(GeometryFacet, FirstShapeFixesTheTableUntilTheNextMesh)
{
    LcOaGeometryImpl store;
    store.Begin();
    store.BeginMesh(0, 0);
    store.Circle(LcLPos3f(0, 0, 0), LcLUnitVec3f(0, 0, 1), 1.0);
    EXPECT_EQ(store.GetNumCirclePts(), 20);
    // A larger circle after it keeps N.
    store.Circle(LcLPos3f(0, 0, 5), LcLUnitVec3f(0, 0, 1), 100.0);
    EXPECT_EQ(store.GetNumCirclePts(), 20);
    // A switched exterior mode re-builds the same N further out.
    store.ExteriorFaceting(1);
    store.Circle(LcLPos3f(0, 0, 9), LcLUnitVec3f(0, 0, 1), 1.0);
    EXPECT_EQ(store.GetNumCirclePts(), 20);
    // Entry 0 lies on the x axis, so its x is the table's radius; interior faceting would give 1
    // here.
    EXPECT_NEAR(store.GetCirclePt(0)[0], 1.0 / std::cos(M_PI / 20), 1e-12);
    // Drops the table, so that the next circle sizes a new one with the factor set below: d =
    // 0.018 / 200 = 0.00009 leads to 256 points.
    store.FacetEnd();
    EXPECT_EQ(store.GetNumCirclePts(), 0);
    store.ExteriorFaceting(0);
    store.FacetingFactor(200.0);
    store.Circle(LcLPos3f(0, 0, 12), LcLUnitVec3f(0, 0, 1), 1.0);
    EXPECT_EQ(store.GetNumCirclePts(), 256);
    store.End();
    // Each disc has as many triangles as the table had points when it was drawn, and later changes
    // to the table leave earlier discs alone. The sum is 316.
    EXPECT_EQ(TotalCount(store), 20u + 20u + 20u + 256u);
}

TEST_F(GeometryFacet, ConeMantleAndPolygonEllipse)
{
    LcOaGeometryImpl store;
    store.Begin();
    store.CorrectGenNormalOrientation(0);
    store.BeginMesh(LcOaGeometryImpl::eNORMALS, 0);
    // A cone from radius 1 down to a point: normals from the base end.
    store.Conic(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), LcLPos3f(0, 0, 2), LcLVec3f(0, 0, 0),
                LcLVec3f(0, 0, 0), 0.0, 0.0);
    store.End();
    // The apex triangles of each pair collapse; N remain.
    EXPECT_EQ(TotalCount(store), 20u);
    LcOaGeometryImpl poly;
    poly.Begin();
    poly.CorrectGenNormalOrientation(0);
    poly.BeginMesh(0, 0);
    poly.BeginPolygon();
    poly.BeginPolygonContour();
    // Equal start and end angles ask for the whole ellipse and not for an empty arc. The call adds
    // rim points to the open contour, so it stands between the begin and end calls of both the
    // polygon and the contour.
    poly.PolygonEllipse(LcLPos3f(0, 0, 0), LcLVec3f(2, 0, 0), LcLVec3f(0, 1, 0), 0.0, 0.0);
    poly.EndPolygonContour();
    poly.EndPolygon();
    poly.End();
    const std::vector<Tri> tris = DecodeAll(poly);
    // The 20-gon inscribed in an ellipse of axes 2 and 1.
    EXPECT_EQ(tris.size(), 18u);
    // A polygon of p corners is cut into p − 2 triangles, hence 18 and not the 20 of a disc. The
    // area is that of the unit 20-gon, 3.09, stretched by 2 along x: about 6.18.
    EXPECT_NEAR(TotalArea(tris), 2.0 * 0.5 * 20 * std::sin(2 * M_PI / 20), 1e-6);
}

TEST_F(GeometryFacet, SphereCountsFollowTheCirclePoints)
{
    // Radius 1 with the faceting factor chosen for N points: caps of N
    // triangles and N − 2 bands of 2N (the strip's turns between bands are
    // degenerate and dropped).
    struct Case
    {
        double factor;
        // The totals 2 · N · (N − 1) are 24, 112, 760 and 6160. For factor 10, d = 0.0018 and c =
        // 0.9982 give 52.4, then 53, then 56.
        int n;
    } cases[] = {{0.05, 4}, {0.18, 8}, {1.0, 20}, {10.0, 56}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        LcOaGeometryImpl store;
        store.Begin();
        store.FacetingFactor(c.factor);
        store.BeginMesh(0, 0);
        store.Sphere(LcLPos3f(0, 0, 0), 1.0);
        EXPECT_EQ(store.GetNumCirclePts(), c.n);
        store.End();
        EXPECT_EQ(TotalCount(store), 2u * c.n * (c.n - 1));
        EXPECT_EQ(DecodeAll(store).size(), 2u * c.n * (c.n - 1));
    }
}

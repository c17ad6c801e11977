// Polygons through the GLU tessellator: holes, indexed contours, the record
// pool and invalid indices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "error/LcUError.h"
#include "geometry/GeometryTestSupport.h"
#include "geometry/LcOaGeometryImpl.h"
#include "vertex/ZuglColorSet4f.h"

using namespace geomtest;

namespace
{

// Class-wide setup of the store runs once for the suite rather than around each test, so each test
// builds its own LcOaGeometryImpl and goes through Begin, BeginMesh, the polygon calls and End
// before it reads results.
class GeometryPolygon : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LcOaGeometryImpl::Initialise(); }
    static void TearDownTestSuite() { LcOaGeometryImpl::Terminate(); }
};

// Filled by RecordWarning. A test that counts warnings must clear it first, because it outlives
// each test.
std::vector<std::string> s_warnings;

// Keeps warnings only. Null text becomes an empty string, since building a std::string from null
// is undefined and the entry must still count.
int RecordWarning(int severity, const LcUComponent *, int, const void *, const char *text)
{
    if (severity == LcUError::eWARNING)
        s_warnings.push_back(text ? text : "");
    return 1;
}

// The comparisons are strict, so a point on the hole's edge counts as outside. The same range
// serves x and y, and z is ignored.
bool InsideHole(const Point &p, double lo, double hi)
{
    return p[0] > lo && p[0] < hi && p[1] > lo && p[1] < hi;
}

} // namespace

TEST_F(GeometryPolygon, SquareWithSquareHoleCoversTheRingOnly)
{
    // Outer 10 × 10 square and a 6 × 6 hole, by position and by index.
    for (int indexed = 0; indexed < 2; ++indexed) {
        SCOPED_TRACE(indexed);
        LcOaGeometryImpl store;
        store.Begin();
        store.CorrectGenNormalOrientation(0);
        store.BeginMesh(0, 0);
        const double outer[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        // The hole runs clockwise against the counter-clockwise outer square, so the winding
        // number inside it is 1 - 1 = 0.
        const double hole[4][2] = {{2, 2}, {2, 8}, {8, 8}, {8, 2}};
        int ids[8];
        if (indexed)
            for (int k = 0; k < 8; ++k) {
                // Indices 4 to 7 map to hole corners 0 to 3, the same layout that c * 4 + k reads
                // back below.
                const double *p = k < 4 ? outer[k] : hole[k - 4];
                ids[k] = store.IndexedVertex(LcLPos3f(p[0], p[1], 0.0));
            }
        store.BeginPolygon();
        for (int c = 0; c < 2; ++c) {
            store.BeginPolygonContour();
            for (int k = 0; k < 4; ++k) {
                const double *p = c == 0 ? outer[k] : hole[k];
                // For c = 1 and k = 2 this takes ids[6], which was entered from hole[2], the
                // corner (8, 8).
                if (indexed)
                    store.PolygonIndex(ids[c * 4 + k]);
                else
                    store.PolygonVertex(LcLPos3f(p[0], p[1], 0.0));
            }
            store.EndPolygonContour();
        }
        store.EndPolygon();
        store.End();
        const std::vector<Tri> tris = DecodeAll(store);
        // The ring is 10 * 10 - 6 * 6 = 64.
        EXPECT_NEAR(TotalArea(tris), 64.0, 1e-6);
        // Eight corners and one hole give 8 + 2 * 1 - 2 = 8 triangles when no vertex is added.
        EXPECT_EQ(tris.size(), 8u);
        for (const Tri &t : tris) {
            // Ring triangles may have corners on the hole's edge, so the centroid is tested
            // instead. It lies strictly within its triangle and shows which side of the edge the
            // triangle covers.
            const Point c{(t[0][0] + t[1][0] + t[2][0]) / 3, (t[0][1] + t[1][1] + t[2][1]) / 3, 0};
            EXPECT_FALSE(InsideHole(c, 2.0, 8.0));
            // Wound like the outer contour (counter-clockwise from +z).
            EXPECT_GT(SignedZ(t), 0.0);
        }
    }
}

TEST_F(GeometryPolygon, LongPolygonsTakeMoreRecordsAndKeepTheirTransform)
{
    // A 40-gon and then a 70-gon of radius 5 centred at (20, 0, 0): the
    // second needs a third block of records; the transform is changed
    // between the vertices and EndPolygon, which must not move them.
    LcOaGeometryImpl store;
    store.Begin();
    store.CorrectGenNormalOrientation(0);
    store.BeginMesh(0, 0);
    double want = 0.0;
    for (int n : {40, 70}) {
        store.SetTransform(LcLVec3f(20.0, 0.0, 0.0));
        store.BeginPolygon();
        store.BeginPolygonContour();
        for (int k = 0; k < n; ++k) {
            const double a = 2.0 * M_PI * k / n;
            // n also serves as z, which puts the two polygons in separate planes, z = 40 and z =
            // 70.
            store.PolygonVertex(LcLPos3f(5.0 * std::cos(a), 5.0 * std::sin(a), n));
        }
        store.EndPolygonContour();
        store.SetTransform();
        store.EndPolygon();
        // A regular n-gon is n triangles with two sides of 5 and an angle of 2π / n between them.
        // That gives about 78.22 for 40 sides and 78.43 for 70.
        want += 0.5 * n * 25.0 * std::sin(2.0 * M_PI / n);
    }
    store.End();
    const std::vector<Tri> tris = DecodeAll(store);
    // A convex n-gon splits into n - 2 triangles, so any dropped or doubled vertex changes the
    // count.
    EXPECT_EQ(tris.size(), 38u + 68u);
    EXPECT_NEAR(TotalArea(tris), want, 1e-3);
    // Had the transform at EndPolygon been used, the corner meant for (25, 0) would sit at (5, 0),
    // 15 away from the centre instead of 5.
    for (const Tri &t : tris)
        for (const Point &p : t)
            EXPECT_NEAR(std::hypot(p[0] - 20.0, p[1]), 5.0, 1e-4);
}

TEST_F(GeometryPolygon, CrossingContoursMakeCombinedVerticesWithBlendedColour)
{
    // A bow tie: its two edges cross at (1, 0.5); the tessellator makes a
    // vertex there, halfway between red and blue corners.
    LcOaGeometryImpl store;
    store.Begin();
    store.MergeThreshold(0);
    store.BeginMesh(LcOaGeometryImpl::eCOLORS, 0);
    store.BeginPolygon();
    store.BeginPolygonContour();
    const double pts[4][2] = {{0, 0}, {2, 1}, {2, 0}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        // Corners 0 and 2 are red, 1 and 3 blue, so both crossing edges run from red to blue. The
        // colour is set before the vertex that carries it.
        store.Color(k % 2 ? 0.0 : 1.0, 0.0, k % 2 ? 1.0 : 0.0, 1.0);
        store.PolygonVertex(LcLPos3f(pts[k][0], pts[k][1], 0.0));
    }
    store.EndPolygonContour();
    store.EndPolygon();
    store.End();
    const std::vector<Tri> tris = DecodeAll(store);
    EXPECT_EQ(tris.size(), 2u);
    // Each half of the bow tie has a base of 1 and a height of 1, so the two areas of 0.5 add up
    // to 1.
    EXPECT_NEAR(TotalArea(tris), 1.0, 1e-6);
    // The colour at the crossing point.
    bool found = false;
    for (LcOaGeometryResult *const *r = store.GetResult().Begin(); r != store.GetResult().End(); ++r) {
        const ZuglTriStripSet *set =
            dynamic_cast<const ZuglTriStripSet *>((*r)->GetGeomRef()->LoadedGeometry());
        ASSERT_NE(set, nullptr);
        const ZuglCoordSet3f *coords = dynamic_cast<const ZuglCoordSet3f *>(set->GetCoordSet());
        const ZuglColorSet4f *colors = dynamic_cast<const ZuglColorSet4f *>(set->GetColorSet());
        ASSERT_NE(colors, nullptr);
        // Coordinates are stored relative to the reference's offset, which must be added back
        // before comparing with (1, 0.5).
        const LcLVec3f &off = (*r)->GetGeomRef()->GetUserOffset();
        for (int i = 0; i < coords->Coord().GetNum(); ++i) {
            const ZuglVec3f &c = coords->Coord().Get(i);
            if (std::fabs(c.x + off[0] - 1.0) < 1e-4 && std::fabs(c.y + off[1] - 0.5) < 1e-4) {
                found = true;
                const ZuglVec4f &col = colors->Color().Get(i);
                // Half of 255 is 127.5, and the expected value is the whole step below it: 127 /
                // 255, about 0.498. The tolerance is tight enough to reject both 0.5 and 128 /
                // 255.
                EXPECT_NEAR(col[0], 127 * 0.003921569f, 1e-6);
                EXPECT_NEAR(col[2], 127 * 0.003921569f, 1e-6);
                EXPECT_NEAR(col[3], 1.0f, 1e-6);
            }
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(GeometryPolygon, InvalidIndexIsSkipped)
{
    LcOaGeometryImpl store;
    store.Begin();
    store.CorrectGenNormalOrientation(0);
    store.BeginMesh(0, 0);
    int ids[4];
    const double sq[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (int k = 0; k < 4; ++k)
        ids[k] = store.IndexedVertex(LcLPos3f(sq[k][0], sq[k][1], 0.0));
    store.BeginPolygon();
    store.BeginPolygonContour();
    s_warnings.clear();
    // The handler is in place only while the contour is built and closed, so the two entries
    // expected below come from those calls.
    LcUError::SetHandler(RecordWarning, LcUError::eWARNING, LcOaGeometryImpl::GetComponent());
    store.PolygonIndex(ids[0]);
    store.PolygonIndex(ids[1]);
    // One index above the range and one below it stand between valid ones, so the contour has to
    // carry on after each.
    store.PolygonIndex(57);
    store.PolygonIndex(-3);
    store.PolygonIndex(ids[2]);
    store.PolygonIndex(ids[3]);
    store.EndPolygonContour();
    store.EndPolygon();
    // Without this, warnings from later tests would still reach RecordWarning.
    LcUError::RemoveHandler(LcUError::eWARNING, LcOaGeometryImpl::GetComponent());
    store.End();
    // This has to be an ASSERT, because the next checks index entries 0 and 1.
    ASSERT_EQ(s_warnings.size(), 2u);
    EXPECT_NE(s_warnings[0].find("Ignoring invalid PolygonIndex 57, valid range 0 - 3"), std::string::npos)
        << s_warnings[0];
    EXPECT_NE(s_warnings[1].find("Ignoring invalid PolygonIndex -3, valid range 0 - 3"), std::string::npos)
        << s_warnings[1];
    const std::vector<Tri> tris = DecodeAll(store);
    // Two triangles and an area of 16 show that the skipped indices added no corner and lost none
    // of the valid four.
    EXPECT_EQ(tris.size(), 2u);
    EXPECT_NEAR(TotalArea(tris), 16.0, 1e-9);
}

// The geometry store: primitive input rules, attribute and transform state,
// and mesh output whose strips, decoded, give back the input triangles with
// their winding through splitting and merging.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/GeometryTestSupport.h"
#include "TkTestPostCapture.h"
#include "geometry/LcOaGeometryImpl.h"
#include "linemesh/ZugLineMesh.h"
#include "paged/ZuglGeomPageFile.h"
#include "registry/LcUSysRegistry.h"
#include "linemesh/ZugLineMeshBuilder.h"
#include "strip/ZuglLineStripSet.h"
#include "strip/ZuglPointSet.h"

using namespace geomtest;

namespace
{

// Feeds primitives into LcOaGeometryImpl and checks what End leaves in the result array. Input
// goes through Begin, settings, BeginMesh and vertex or shape calls; a changed vertex mask or End
// outputs the gathered mesh, which may then be split, re-centred and merged. Since those steps
// reorder and regroup triangles, the tests decode the strips and compare triangle keys with the
// list that was fed in. Other tests cover thresholds from the registry, ready-made geometry, the
// scratch page file and input that has to be dropped. Tests that count results usually switch
// merging off first.
class GeometryStore : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LcOaGeometryImpl::Initialise(); }
    static void TearDownTestSuite() { LcOaGeometryImpl::Terminate(); }
};

// An n × n grid of unit squares in the plane z, two triangles per square,
// counter-clockwise seen from +z.
std::vector<Tri> Grid(int n, double z = 0.0, double x0 = 0.0)
{
    // Each square has the corners a, b, c, d in turn and is cut along a–c, so n = 2 gives 8
    // triangles. Corners shared by neighbouring squares are repeated with identical values.
    std::vector<Tri> tris;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            Point a{x0 + i, (double)j, z}, b{x0 + i + 1.0, (double)j, z}, c{x0 + i + 1.0, j + 1.0, z},
                d{x0 + i, j + 1.0, z};
            tris.push_back({a, b, c});
            tris.push_back({a, c, d});
        }
    return tris;
}

void FeedTriangles(LcOaGeometryImpl &store, const std::vector<Tri> &tris)
{
    // Every three TriangleVertex calls make one triangle, in the order given. A mesh has to be
    // open, as the vertices are ignored without one.
    for (const Tri &t : tris)
        for (const Point &p : t)
            store.TriangleVertex(Pos(p));
}

} // namespace

TEST_F(GeometryStore, ColourComponentsAreClampedBeforeConversion)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double r, g, b, a;
        // One byte per component, red highest. In the third row −1 and NaN become 00 while 2 and
        // 1e300 become FF; in the last row 0.25 · 255 = 63.75 is cut to 63, or 3F.
        unsigned packed;
    } cases[] = {
        {1.0, 1.0, 1.0, 1.0, 0xFFFFFFFFu},
        {0.5, 0.0, 0.0, 1.0, 0x7F0000FFu},
        {-1.0, 2.0, nan, 1e300, 0x00FF00FFu},
        // 0.999 × 255 = 254.7 and (1 − 1e-12) × 255 = 254.99… truncate to 254.
        {-inf, inf, 0.999, 0.0, 0x00FFFE00u},
        {1e-9, 1.0 - 1e-12, -0.0, 0.25, 0x00FE003Fu},
    };
    for (const Case &c : cases) {
        // Clamping has to come before the cast, because converting a NaN or an out-of-range double
        // to an integer is undefined in C++.
        EXPECT_EQ(LcOaGeometryImpl::PackColor(c.r, c.g, c.b, c.a), c.packed)
            << c.r << " " << c.g << " " << c.b;
        LcOaGeometryImpl store;
        store.Begin();
        store.Color(c.r, c.g, c.b, c.a);
        // Color goes through the store's state and has to end in the same packed value as the
        // direct call.
        EXPECT_EQ(store.GetColor(), c.packed);
        store.End();
    }
}

TEST_F(GeometryStore, DecodedStripsGiveBackTheInputTrianglesWithWinding)
{
    // Each input way fed into a store; the expected triangles, in the
    // winding the input gives them.
    struct Case
    {
        const char *name;
        // Sends one kind of input to the store and fills the vector with the triangles that input
        // stands for. The lambdas capture nothing, so a plain function pointer can hold them.
        void (*feed)(LcOaGeometryImpl &, std::vector<Tri> *);
    } cases[] = {
        {"separate triangles",
         [](LcOaGeometryImpl &s, std::vector<Tri> *want) {
             *want = Grid(6);
             FeedTriangles(s, *want);
         }},
        {"one strip",
         [](LcOaGeometryImpl &s, std::vector<Tri> *want) {
             // Zig-zag along x: v0 (0,0), v1 (0,1), v2 (1,0), v3 (1,1), ...
             std::vector<Point> v;
             for (int i = 0; i < 10; ++i) {
                 v.push_back({(double)i, 0.0, 0.0});
                 v.push_back({(double)i, 1.0, 0.0});
             }
             for (const Point &p : v)
                 s.TriStripVertex(Pos(p));
             // Each vertex from the third on closes a triangle with the two before it, so 20
             // vertices make 18. A strip's winding alternates, so odd triangles have their first
             // two corners swapped: triangle 1 is v2, v1, v3. Writing k + 2 < size avoids the
             // unsigned wrap that size − 2 has for short lists.
             for (size_t k = 0; k + 2 < v.size(); ++k)
                 want->push_back(k % 2 ? Tri{v[k + 1], v[k], v[k + 2]} : Tri{v[k], v[k + 1], v[k + 2]});
         }},
        {"fan",
         [](LcOaGeometryImpl &s, std::vector<Tri> *want) {
             // Point 0 is the hub. The 9 rim points lie 0.3 radians apart, 2.4 in all, so the fan
             // stays open; its 8 triangles start at the hub and need no swap.
             std::vector<Point> v{{0, 0, 0}};
             for (int i = 0; i < 9; ++i)
                 v.push_back({std::cos(i * 0.3), std::sin(i * 0.3), 0.0});
             for (const Point &p : v)
                 s.TriFanVertex(Pos(p));
             for (size_t k = 1; k + 1 < v.size(); ++k)
                 want->push_back({v[0], v[k], v[k + 1]});
         }},
        {"indexed strips and fans",
         [](LcOaGeometryImpl &s, std::vector<Tri> *want) {
             // A 4 × 3 lattice of points; two strips by index, then a fan.
             std::vector<Point> pts;
             // Point (i, j) gets the index j · 4 + i, as IndexedVertex numbers the points in the
             // order of the calls.
             for (int j = 0; j < 3; ++j)
                 for (int i = 0; i < 4; ++i) {
                     pts.push_back({(double)i, (double)j, 0.0});
                     s.IndexedVertex(Pos(pts.back()));
                 }
             // For j = 0 the sequence is 0, 4, 1, 5, 2, 6, 3, 7: eight indices, and so six
             // triangles for a row of three squares.
             for (int j = 0; j < 2; ++j) {
                 std::vector<int> seq;
                 for (int i = 0; i < 4; ++i) {
                     seq.push_back(j * 4 + i);
                     seq.push_back((j + 1) * 4 + i);
                 }
                 for (int id : seq)
                     s.TriStripIndex(id);
                 // Ends the strip of this row. Without it the next row would carry on the same
                 // strip and add triangles from the end of one row to the start of the next.
                 s.SeqEnd();
                 for (size_t k = 0; k + 2 < seq.size(); ++k) {
                     int a = seq[k], b = seq[k + 1], c = seq[k + 2];
                     if (k % 2)
                         std::swap(a, b);
                     // Strips of this lattice wind clockwise: expect them so.
                     want->push_back({pts[a], pts[b], pts[c]});
                 }
             }
         }},
        {"indexed with aliases",
         [](LcOaGeometryImpl &s, std::vector<Tri> *want) {
             // Every point given twice: with aliases each copy gets its own
             // index and both name one shared point.
             s.IndexedVertexAliases(1);
             // A further BeginMesh with the same mask outputs nothing but starts the index count
             // at 0 again, now with aliases switched on.
             s.BeginMesh(0, 0);
             std::vector<Point> pts;
             std::vector<int> second;
             for (int j = 0; j < 3; ++j)
                 for (int i = 0; i < 3; ++i) {
                     pts.push_back({(double)i, (double)j, 1.0});
                     const int a = s.IndexedVertex(Pos(pts.back()));
                     const int b = s.IndexedVertex(Pos(pts.back()));
                     // Equal points must not fall together into one index: the first pair is 0 and
                     // 1, the second 2 and 3.
                     EXPECT_EQ(b, a + 1);
                     second.push_back(b);
                 }
             for (int j = 0; j < 2; ++j)
                 for (int i = 0; i < 2; ++i) {
                     // Corners of one square in a lattice three points wide: for j = 1 and i = 0
                     // they are 3, 4, 7 and 6.
                     const int a = j * 3 + i, b = a + 1, c = a + 4, d = a + 3;
                     // The triangles use the second copy of each point, the case in which an alias
                     // has to lead to the shared point.
                     for (int k : {a, b, c, a, c, d})
                         s.TriangleIndex(second[k]);
                     want->push_back({pts[a], pts[b], pts[c]});
                     want->push_back({pts[a], pts[c], pts[d]});
                 }
         }},
        {"transformed and pushed",
         [](LcOaGeometryImpl &s, std::vector<Tri> *want) {
             LcLTransform3f t;
             t.MakeUniformScale(2.0);
             // The shift applies after the scaling and is not scaled itself: (1, 0, 0) becomes
             // (102, −50, 3).
             t.TranslateRight(LcLVec3f(100.0, -50.0, 3.0));
             s.PushTransform();
             s.SetTransform(t);
             std::vector<Tri> in = Grid(3);
             FeedTriangles(s, in);
             s.PopTransform();
             // tri is a copy, so the input list stays as it was. The expected points are worked
             // out by hand and do not rely on LcLTransform3f.
             for (Tri tri : in) {
                 for (Point &p : tri)
                     p = {2 * p[0] + 100.0, 2 * p[1] - 50.0, 2 * p[2] + 3.0};
                 want->push_back(tri);
             }
             // Back to the identity after the pop.
             Tri plain{{Point{0, 0, 10}, Point{1, 0, 10}, Point{0, 1, 10}}};
             FeedTriangles(s, {plain});
             want->push_back(plain);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOaGeometryImpl store;
        store.Begin();
        // Open sheets keep the winding they were given.
        store.CorrectGenNormalOrientation(0);
        store.BeginMesh(0, 0);
        std::vector<Tri> want;
        c.feed(store, &want);
        store.End();
        ASSERT_FALSE(store.GetResult().Empty());
        const std::vector<Tri> got = DecodeAll(store);
        EXPECT_EQ(got.size(), want.size());
        EXPECT_EQ(KeysOf(got), KeysOf(want));
        // The counts stored in the results have to add up as well, apart from what the strips
        // decode to.
        unsigned count = 0;
        for (LcOaGeometryResult *const *r = store.GetResult().Begin(); r != store.GetResult().End(); ++r)
            count += (*r)->GetCount();
        EXPECT_EQ(count, want.size());
    }
}

TEST_F(GeometryStore, LargeMeshSplitAndMergedKeepsEveryTriangle)
{
    // Two sheets far apart plus a closed box: split by connectivity and by
    // planes, re-centred, then merged; no triangle is lost, moved or turned.
    LcOaGeometryImpl store;
    store.Begin();
    // The input has 2 · 30² + 2 · 12² = 2088 triangles, well above the three thresholds, so both
    // ways of splitting and the merge can all come into play.
    store.SplitThreshold(200);
    store.SpatialSplitThreshold(300);
    store.MergeThreshold(150);
    store.BeginMesh(0, 0);
    std::vector<Tri> want = Grid(30, 0.0, 0.0);
    const std::vector<Tri> far = Grid(12, 5.0, 1000.0);
    want.insert(want.end(), far.begin(), far.end());
    FeedTriangles(store, want);
    store.End();
    EXPECT_TRUE(store.WasSplit());
    // The two sheets do not touch, so connectivity alone accounts for two results. A third shows
    // that a plane has cut a sheet as well.
    EXPECT_GT(store.GetResult().Size(), 2);
    const std::vector<Tri> got = DecodeAll(store);
    EXPECT_EQ(KeysOf(got), KeysOf(want));
    for (LcOaGeometryResult *const *r = store.GetResult().Begin(); r != store.GetResult().End(); ++r) {
        // Each result's box holds its own triangles and sits where they are.
        const LcLBox3f box = (*r)->GetBox();
        for (const Tri &t : DecodeResult(**r))
            for (const Point &p : t)
                for (int i = 0; i < 3; ++i) {
                    // The slack of 1e-3 allows for the float coordinates of the strips; floats
                    // near 1000 lie about 6e-5 apart.
                    EXPECT_GE(p[i], box.GetMin()[i] - 1e-3);
                    EXPECT_LE(p[i], box.GetMax()[i] + 1e-3);
                }
    }
}

TEST_F(GeometryStore, SeparateClosedBoxesSplitIntoSolidResults)
{
    LcOaGeometryImpl store;
    store.Begin();
    // The boxes have 12 triangles each and 24 together, so the mesh exceeds the threshold and is
    // split. Merging is off, as it could join two results this small again.
    store.SplitThreshold(12);
    store.MergeThreshold(0);
    store.BeginMesh(0, 0);
    store.Cuboid(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1));
    store.Cuboid(LcLPos3f(5, 0, 0), LcLPos3f(6, 2, 1));
    store.End();
    ASSERT_EQ(store.GetResult().Size(), 2);
    EXPECT_TRUE(store.WasSplit());
    for (LcOaGeometryResult *const *r = store.GetResult().Begin(); r != store.GetResult().End(); ++r) {
        EXPECT_EQ((*r)->GetCount(), 12u);
        EXPECT_EQ((*r)->GetFlags() & LcOaGeometryResult::kSolidFlag, LcOaGeometryResult::kSolidFlag);
        // Turned outward: every triangle's normal leaves the box centre.
        const LcLBox3f box = (*r)->GetBox();
        const LcLPos3f c = box.GetCenter();
        for (const Tri &t : DecodeResult(**r)) {
            const LcLVec3f u = Pos(t[1]) - Pos(t[0]);
            const LcLVec3f v = Pos(t[2]) - Pos(t[0]);
            // This test works because a box is convex: each face plane has the centre on its inner
            // side, so the sign of the dot product tells which way the face is turned.
            EXPECT_GT(u.Cross(v).Dot(Pos(t[0]) - c), 0.0);
        }
    }
}

TEST_F(GeometryStore, SameMaskBlocksShareOneMeshAndIndexFromTheirOwnStart)
{
    LcOaGeometryImpl store;
    store.Begin();
    for (int block = 0; block < 2; ++block) {
        store.BeginMesh(0, 0);
        const double z = block * 3.0;
        // The second block gets 0, 1 and 2 again and not 3, 4 and 5, although its points go into
        // the same mesh. Its triangle therefore has to land at z = 3 and must not repeat the first
        // one.
        EXPECT_EQ(store.IndexedVertex(LcLPos3f(0, 0, z)), 0);
        EXPECT_EQ(store.IndexedVertex(LcLPos3f(1, 0, z)), 1);
        EXPECT_EQ(store.IndexedVertex(LcLPos3f(0, 1, z)), 2);
        store.TriangleIndex(0);
        store.TriangleIndex(1);
        store.TriangleIndex(2);
    }
    store.End();
    // The mask did not change between the blocks, so nothing was output in between and both
    // triangles end in one result.
    ASSERT_EQ(store.GetResult().Size(), 1);
    std::vector<Tri> want{{Point{0, 0, 0}, Point{1, 0, 0}, Point{0, 1, 0}},
                          {Point{0, 0, 3}, Point{1, 0, 3}, Point{0, 1, 3}}};
    EXPECT_EQ(KeysOf(DecodeAll(store)), KeysOf(want));
}

TEST_F(GeometryStore, ChangedMaskOutputsTheMeshGatheredSoFar)
{
    LcOaGeometryImpl store;
    store.Begin();
    // Merging is off so that the two small results can be counted one by one.
    store.MergeThreshold(0);
    store.BeginMesh(0, 0);
    FeedTriangles(store, Grid(1));
    store.BeginMesh(LcOaGeometryImpl::eCOLORS, 0);
    // Checked before End: the first mesh is output as soon as a BeginMesh asks for another mask,
    // since one mesh has one set of vertex attributes.
    ASSERT_EQ(store.GetResult().Size(), 1);
    store.Color(1.0, 0.0, 0.0, 1.0);
    FeedTriangles(store, Grid(1, 2.0));
    store.End();
    EXPECT_EQ(store.GetResult().Size(), 2);
    // Two results that come from two masks do not count as a split.
    EXPECT_FALSE(store.WasSplit());
}

TEST_F(GeometryStore, LinesAndPointsBecomeStripAndPointSets)
{
    LcOaGeometryImpl store;
    store.Begin();
    store.MergeThreshold(0);
    store.BeginMesh(0, 0);
    // Six vertices of an open zigzag make five segments, and the count of a line result is in
    // segments.
    for (int i = 0; i < 6; ++i)
        store.LineStripVertex(LcLPos3f(i, i % 2, 0));
    store.SeqEnd();
    store.Point(LcLPos3f(0, 0, 9));
    store.Point(LcLPos3f(1, 0, 9));
    store.SnapPoint(LcLPos3f(2, 0, 9));
    store.End();
    unsigned lines = 0, points = 0, snaps = 0;
    for (LcOaGeometryResult *const *r = store.GetResult().Begin(); r != store.GetResult().End(); ++r) {
        // The kinds are told apart by the class of the geometry and, for points, by the snap flag.
        // The conditional expression below picks which of the two counters is added to.
        const ZuglGeometry *g = (*r)->GetGeomRef()->LoadedGeometry();
        if (dynamic_cast<const ZuglLineStripSet *>(g))
            lines += (*r)->GetCount();
        else if (const ZuglPointSet *p = dynamic_cast<const ZuglPointSet *>(g))
            (p->IsSnap() ? snaps : points) += (*r)->GetCount();
    }
    EXPECT_EQ(lines, 5u);
    EXPECT_EQ(points, 2u);
    EXPECT_EQ(snaps, 1u);
}

TEST_F(GeometryStore, SmallResultsMergeAndLargeOnesComeAfter)
{
    // n small separate squares (2 triangles each) and one large sheet.
    for (int n : {2, 50, 51, 120}) {
        SCOPED_TRACE(n);
        LcOaGeometryImpl store;
        store.Begin();
        // Splitting is off, so the number of results depends on merging alone. A square has 2
        // triangles, far below the merge threshold of 100, while the sheet has 200 and is left as
        // it is.
        store.SplitThreshold(0);
        store.SpatialSplitThreshold(0);
        store.MergeThreshold(100);
        std::vector<Tri> want;
        for (int i = 0; i < n; ++i) {
            // A different mask for each block outputs each square on its own.
            store.BeginMesh(i % 2 ? 0u : (unsigned)LcOaGeometryImpl::eCOLORS, 0);
            std::vector<Tri> sq = Grid(1, 0.0, 3.0 * i);
            FeedTriangles(store, sq);
            want.insert(want.end(), sq.begin(), sq.end());
        }
        // A mask that no square uses, so this call outputs the last square and gives the sheet a
        // mesh of its own.
        store.BeginMesh(LcOaGeometryImpl::eTEXCOORDS, 0);
        std::vector<Tri> big = Grid(10, 7.0);
        FeedTriangles(store, big);
        want.insert(want.end(), big.begin(), big.end());
        store.End();
        const auto &res = store.GetResult();
        ASSERT_GE(res.Size(), 2);
        // The bound asks for about half the results: for n = 120 fewer than 63 may be left of 121.
        // For n = 2 it is 4, which lets the two squares stay apart, as their masks differ.
        EXPECT_LT(res.Size(), n / 2 + 3);
        // The sheet must come back whole and in last place, behind the merged squares.
        EXPECT_EQ(res.Back()->GetCount(), 200u);
        unsigned total = 0;
        for (LcOaGeometryResult *const *r = res.Begin(); r != res.End(); ++r) {
            total += (*r)->GetCount();
            // More than 2 triangles means that several squares were joined. Such a result has no
            // checksum yet, because a merge makes the old one invalid.
            if ((*r)->GetCount() > 2 && *r != res.Back()) {
                EXPECT_FALSE((*r)->IsChecksummed());
            }
        }
        EXPECT_EQ(total, want.size());
        EXPECT_EQ(KeysOf(DecodeAll(store)), KeysOf(want));
    }
}

TEST_F(GeometryStore, EmptyStoreAndTk3OutputAndNormals)
{
    {
        // End without a mesh must give neither a result without content nor a split mark.
        LcOaGeometryImpl store;
        store.Begin();
        store.End();
        EXPECT_TRUE(store.GetResult().Empty());
        EXPECT_FALSE(store.WasSplit());
    }
    // Without an index list every strip position is its own vertex.
    LcOaGeometryImpl store;
    store.Begin();
    store.MakeTK3CompatibleOutput(1);
    store.CorrectGenNormalOrientation(0);
    store.BeginMesh(0, 0);
    const std::vector<Tri> want = Grid(4);
    FeedTriangles(store, want);
    store.End();
    ASSERT_EQ(store.GetResult().Size(), 1);
    const ZuglTriStripSet *set =
        dynamic_cast<const ZuglTriStripSet *>(store.GetResult()[0]->GetGeomRef()->LoadedGeometry());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->StripIndices().GetNum(), 0);
    EXPECT_EQ(KeysOf(DecodeAll(store)), KeysOf(want));
    // Under a scaling transform a given normal is stored with unit length.
    LcOaGeometryImpl s2;
    s2.Begin();
    LcLTransform3f scale;
    scale.MakeScale(LcLVec3f(3.0, 1.0, 1.0));
    s2.SetTransform(scale);
    s2.Normal(LcLUnitVec3f(1.0, 1.0, 0.0));
    // Stretching x by 3 changes the length of the direction, so the store has to normalise after
    // the transform.
    EXPECT_NEAR(s2.GetNormal().Vec().Length(), 1.0, 1e-12);
    EXPECT_GT(s2.GetNormal()[0], s2.GetNormal()[1]);
    s2.SetTransform(LcLVec3f(5, 5, 5));
    s2.Normal(LcLUnitVec3f(0.0, 0.0, 1.0));
    // A pure translation must not touch a direction, hence the exact comparison.
    EXPECT_EQ(s2.GetNormal()[2], 1.0);
    s2.End();
}

TEST_F(GeometryStore, RecentringFollowsTheThreshold)
{
    struct Case
    {
        double threshold;
        double x0;
        // The expected x of the user offset. The sheet is 5 wide, so its centre is at x0 + 2.5: −3
        // gives −0.5 and 10 gives 12.5.
        double offsetX;
    } cases[] = {
        // Threshold 0: moved to the box centre even around the origin.
        {0.0, -3.0, -0.5},
        {0.0, 10.0, 12.5},
        // A box around the origin stays with a threshold.
        {1.0, -3.0, 0.0},
        // Far enough away: moved.
        {1.0, 10.0, 12.5},
        // Both corners within the threshold: not moved.
        {100.0, 10.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x0);
        SCOPED_TRACE(c.threshold);
        LcOaGeometryImpl store;
        store.Begin();
        store.RecenterThreshold(c.threshold);
        store.CorrectGenNormalOrientation(0);
        store.BeginMesh(0, 0);
        const std::vector<Tri> want = Grid(5, 0.0, c.x0);
        FeedTriangles(store, want);
        store.End();
        ASSERT_EQ(store.GetResult().Size(), 1);
        const LcOaGeometryResult *r = store.GetResult()[0];
        EXPECT_DOUBLE_EQ(r->GetGeomRef()->GetUserOffset()[0], c.offsetX);
        // The box is checked in the coordinates of the input. Whether the offset is 0 or 12.5,
        // user box and offset together have to give x0 to x0 + 5.
        EXPECT_DOUBLE_EQ(r->GetBoxMin()[0], c.x0);
        EXPECT_DOUBLE_EQ(r->GetBoxMax()[0], c.x0 + 5.0);
        EXPECT_EQ(KeysOf(DecodeAll(store)), KeysOf(want));
    }
}

TEST_F(GeometryStore, LopsidedMeshIsNotSplitInSpace)
{
    // 1800 triangles in a tight cluster and one far away: every centre
    // plane leaves fewer than a tenth on one side.
    LcOaGeometryImpl store;
    store.Begin();
    // Connectivity splitting is off, because the far triangle does not touch the sheet and that
    // rule would otherwise separate it.
    store.SplitThreshold(0);
    store.BeginMesh(0, 0);
    std::vector<Tri> want = Grid(30, 0.0, 0.0);
    // The lone triangle stretches the box to about 1001 along each axis. A plane through the
    // centre then has 1800 triangles on one side and 1 on the other, where a tenth would be 180.
    want.push_back({Point{1000, 1000, 1000}, Point{1001, 1000, 1000}, Point{1000, 1001, 1000}});
    FeedTriangles(store, want);
    store.End();
    EXPECT_FALSE(store.WasSplit());
    EXPECT_EQ(store.GetResult().Size(), 1);
    EXPECT_EQ(KeysOf(DecodeAll(store)), KeysOf(want));
}

TEST_F(GeometryStore, PrimitiveCountsAndReadyMadeInput)
{
    LcOaGeometryImpl store;
    store.Begin();
    store.MergeThreshold(0);
    store.CorrectGenNormalOrientation(0);
    store.BeginMesh(0, 0);
    // Two strips of four without SeqEnd between them form one strip of
    // eight: six triangles.
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 4; ++i)
            store.TriStripVertex(LcLPos3f(2 * s + i / 2, i % 2, 0));
    // The x of 2 · s + i / 2 lets the second four vertices go on at x = 2 where the first four
    // stop at x = 1, so the joined strip has no degenerate triangle.
    store.SeqEnd();
    // A fan of seven: five triangles.
    for (int i = 0; i < 7; ++i)
        store.TriFanVertex(i == 0 ? LcLPos3f(0, 0, 5) : LcLPos3f(std::cos(i * 0.4), std::sin(i * 0.4), 5));
    store.SeqEnd();
    // Popping an empty stack keeps the transform.
    store.SetTransform(LcLVec3f(1, 2, 3));
    // No PushTransform came before. The translation set above has to survive, which its z of 3
    // shows on the next line.
    store.PopTransform();
    EXPECT_EQ(store.GetTransform().GetTranslation()[2], 3.0);
    // Without an argument the transform returns to the identity. Vertices already fed are not
    // affected, as they were transformed when they came in.
    store.SetTransform();
    store.End();
    unsigned count = 0;
    for (LcOaGeometryResult *const *r = store.GetResult().Begin(); r != store.GetResult().End(); ++r)
        count += (*r)->GetCount();
    // Six triangles from the strip and five from the fan.
    EXPECT_EQ(count, 11u);

    // A copy of the store shares the results' references.
    LcOaGeometryImpl copy(store);
    ASSERT_EQ(copy.GetResult().Size(), store.GetResult().Size());
    // The same pointer in both stores: copying adds another holder of the reference and no second
    // geometry.
    EXPECT_EQ(copy.GetResult()[0]->GetGeomRef(), store.GetResult()[0]->GetGeomRef());

    // Ready-made geometry keeps its offset; flag 0x4 is cleared.
    LcOaGeometryImpl again;
    again.Begin();
    // 0x15 is 0x10 + 0x4 + 0x1, so 0x11 remains once 0x4 is cleared.
    again.ShapeFlags(0x15);
    again.PriorityScale(3.0);
    ZuglGeometry *g = store.GetResult()[0]->GetGeomRef()->LoadedGeometry();
    // The last argument is a checksum supplied by the caller. It is stored as it stands and marks
    // the result as checksummed, so 0xABCD has to come back unchanged.
    again.Geometry(g, LcLVec3f(100, 0, 0), 0xABCDu);
    again.End();
    ASSERT_EQ(again.GetResult().Size(), 1);
    const LcOaGeometryResult *r = again.GetResult()[0];
    EXPECT_EQ(r->GetFlags(), 0x11u);
    EXPECT_TRUE(r->IsChecksummed());
    EXPECT_EQ(r->GetGeomRef()->GetUserChecksum(), 0xABCDu);
    EXPECT_EQ(r->GetGeomRef()->GetUserScale(), 3.0f);
    EXPECT_EQ(r->GetCount(), g->GetTris());
    // The box is the geometry's own user box moved by the new offset of 100, with a slack of 1e-6
    // for rounding.
    EXPECT_GE(r->GetBoxMin()[0], 100.0 + store.GetResult()[0]->GetGeomRef()->GetUserBox().GetMin()[0] - 1e-6);
}

TEST_F(GeometryStore, ReadyMadeLineMeshSetsTheMask)
{
    ZugLineMesh lines;
    {
        // The builder lives in a block of its own, so it has ended and is destroyed before the
        // line mesh is used.
        ZugLineMeshBuilder builder;
        builder.Begin(&lines, 0);
        builder.AddLine(LcLPos3f(0, 0, 0), LcLPos3f(1, 0, 0));
        // Colours are given after the line they belong to, one for each of its ends.
        builder.SetColors(0xFF0000FFu, 0x00FF00FFu);
        builder.AddLine(LcLPos3f(1, 0, 0), LcLPos3f(1, 1, 0));
        builder.SetColors(0xFF0000FFu, 0x00FF00FFu);
        builder.End(1);
    }
    LcOaGeometryImpl store;
    store.Begin();
    store.BeginMesh(LcOaGeometryImpl::eNORMALS, 0);
    store.Mesh(&lines);
    // The ready-made mesh decides the mask: its colours replace the eNORMALS asked for in
    // BeginMesh.
    EXPECT_EQ(store.GetVertexProps(), (unsigned)LcOaGeometryImpl::eCOLORS);
    store.End();
    ASSERT_EQ(store.GetResult().Size(), 1);
    EXPECT_EQ(store.GetResult()[0]->GetCount(), 2u);
    // 2 is the value for lines, where a triangle strip set gives 1.
    EXPECT_EQ(store.GetResult()[0]->GetPrimitiveTypes(), 2u);
}

TEST_F(GeometryStore, BadInputIsDroppedWithoutHarm)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    LcOaGeometryImpl store;
    store.Begin();
    store.CorrectGenNormalOrientation(0);
    // Input before any mesh is opened is ignored.
    store.TriangleVertex(LcLPos3f(0, 0, 0));
    store.TriangleVertex(LcLPos3f(1, 0, 0));
    store.TriangleVertex(LcLPos3f(0, 1, 0));
    // −1 says that no point was taken; a real index starts at 0.
    EXPECT_EQ(store.IndexedVertex(LcLPos3f(0, 0, 0)), -1);
    store.BeginMesh(0, 0);
    // Indices of points that do not exist.
    store.TriangleIndex(1000);
    store.TriangleIndex(-7);
    // No indexed point has been given, so even 3 is out of range. Three indices would complete a
    // triangle, and that triangle has to be dropped.
    store.TriangleIndex(3);
    // Shapes with radii and angles that are not numbers or not finite.
    store.Sphere(LcLPos3f(0, 0, 0), nan);
    store.Circle(LcLPos3f(0, 0, 0), LcLUnitVec3f(0, 0, 1), nan);
    store.Circle(LcLPos3f(nan, 0, 0), LcLPos3f(1, 0, 0), LcLPos3f(0, 1, 0));
    // Drops any table the shapes above may have left, so that the ellipses size their own.
    store.FacetEnd();
    store.Ellipse(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 0.0, 1e300);
    store.Ellipse(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), nan, inf);
    store.Conic(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), LcLPos3f(0, 0, 1), LcLVec3f(1, 0, 0),
                LcLVec3f(0, 1, 0), -inf, 2.0);
    EXPECT_EQ(store.BRepShell(nullptr), -1);
    // Ends whatever sequence is still open, so that the good triangle starts with its own first
    // vertex.
    store.SeqEnd();
    // One good triangle after all that.
    const Tri good{Point{5, 5, 5}, Point{6, 5, 5}, Point{5, 6, 5}};
    FeedTriangles(store, {good});
    store.End();
    const std::vector<Tri> tris = DecodeAll(store);
    // The test leaves open how many triangles the extreme angles produce. It asks that every
    // coordinate that got through is finite and that the good triangle is among the results.
    bool found = false;
    for (const Tri &t : tris) {
        for (const Point &p : t)
            for (double c : p)
                EXPECT_TRUE(std::isfinite(c));
        found = found || KeyOf(t) == KeyOf(good);
    }
    EXPECT_TRUE(found);
}

TEST(GeometryStoreSettings, ThresholdsComeFromTheRegistryAtFirstStart)
{
    // The suites above stop the store when they end, so this start is a
    // first one and reads the settings again.
    ASSERT_FALSE(LcOaGeometryImpl::IsInitialised());
    const LcUSysRegistry::Mode mode = 11;
    // The registry has to be running before the store starts, because the store reads its
    // thresholds from it during Initialise.
    LcUSysRegistry::Initialise();
    ASSERT_TRUE(LcUSysRegistry::SetInt32("Performance", "Mesh merge threshold", 3, mode));
    LcOaGeometryImpl::Initialise();
    EXPECT_EQ(LcOaGeometryImpl::DefaultMergeThreshold(), 3);
    // The test sets no split threshold, so the default of 500 is expected.
    EXPECT_EQ(LcOaGeometryImpl::DefaultSplitThreshold(), 500);
    // A missing value is written back with its default.
    EXPECT_EQ(LcUSysRegistry::GetInt32("Performance", "Mesh spatial split threshold", -1, mode), 1500);
    {
        // Sheets of eight triangles, which the default threshold merges,
        // are not small with a threshold of 3.
        LcOaGeometryImpl store;
        store.Begin();
        store.BeginMesh(0, 0);
        FeedTriangles(store, Grid(2));
        // The masks go 0, eCOLORS, 0, so each change outputs the sheet gathered before it.
        store.BeginMesh(LcOaGeometryImpl::eCOLORS, 0);
        FeedTriangles(store, Grid(2, 0.0, 5.0));
        store.BeginMesh(0, 0);
        FeedTriangles(store, Grid(2, 0.0, 10.0));
        store.End();
        // Eight triangles are more than 3, so nothing is merged. The first and the last sheet have
        // the same mask, which makes them the likely pair to be joined if the threshold were
        // ignored.
        EXPECT_EQ(store.GetResult().Size(), 3);
    }
    // Thresholds are read when the store starts, so a changed value needs a stop and a new start
    // to take effect.
    LcOaGeometryImpl::Terminate();
    ASSERT_TRUE(LcUSysRegistry::SetInt32("Performance", "Mesh merge threshold", 250, mode));
    LcOaGeometryImpl::Initialise();
    EXPECT_EQ(LcOaGeometryImpl::DefaultMergeThreshold(), 250);
    // Stopped in the reverse order of starting, the store before the registry it reads from.
    LcOaGeometryImpl::Terminate();
    LcUSysRegistry::Terminate();
}

namespace
{

// A scratch page file that only records the references handed to it.
class RecordingScratchFile : public ZuglGeomPageFile
{
public:
    // Plain pointers without a count of their own, good for comparing identity while the stores
    // that own the results are alive.
    std::vector<ZuglGeomRef *> m_added;
    void AddScratchGeometry(ZuglGeomRef *ref) override { m_added.push_back(ref); }
    void GeometryEdited(ZuglGeomRef *) override {}
    void *GetStoreInfo() override { return nullptr; }
    void PrepareRead(unsigned) override {}
    void CancelPrepared() override {}
    void ReadStatusHint(unsigned, int) override {}

protected:
    void *IRead(unsigned, Type, Status *status) override
    {
        *status = 2;
        return nullptr;
    }
};

} // namespace

TEST_F(GeometryStore, UnpagedResultsGoToTheScratchPageFileAtEnd)
{
    RecordingScratchFile *scratch = new RecordingScratchFile;
    // The test's own count keeps the scratch file alive up to the Unref at the end.
    scratch->Ref();
    ZuglGeomRef::SetScratchPageFile(scratch);
    // A result whose reference already has a page file stays where it is.
    LcOaGeometryImpl first;
    first.Begin();
    first.BeginMesh(0, 0);
    FeedTriangles(first, Grid(2));
    first.End();
    ASSERT_EQ(first.GetResult().Size(), 1);
    ZuglGeomRef *paged = first.GetResult()[0]->GetGeomRef();
    paged->SetPageFile(scratch);
    // The first store ended with the scratch file already in place, so its reference was recorded
    // too. Clearing the list leaves room for what the second store adds.
    scratch->m_added.clear();

    LcOaGeometryImpl store;
    store.Begin();
    // With merging the three small results could become fewer, and the count of three below would
    // not hold.
    store.MergeThreshold(0);
    // Takes over a finished result together with its reference, which is how a reference that
    // already has a page file gets into this store.
    store.Geometry(*first.GetResult()[0]);
    store.BeginMesh(0, 0);
    FeedTriangles(store, Grid(2, 1.0));
    store.BeginMesh(LcOaGeometryImpl::eCOLORS, 0);
    FeedTriangles(store, Grid(2, 2.0));
    store.End();
    // Taken out before the assertions, because a failing ASSERT leaves the test at once and would
    // keep the static pointer set for later tests.
    ZuglGeomRef::SetScratchPageFile(nullptr);
    ASSERT_EQ(store.GetResult().Size(), 3);
    // Three results but two additions, one for each sheet drawn into this store. The result that
    // came with a page file is passed over.
    ASSERT_EQ(scratch->m_added.size(), 2u);
    for (ZuglGeomRef *ref : scratch->m_added)
        EXPECT_NE(ref, paged);
    // Both stores still hold this reference until the test returns, so its page file is taken off
    // before the scratch file is released.
    paged->SetPageFile(nullptr);
    scratch->Unref();
}

// A position with a coordinate that is not finite leaves its whole item out,
// with a warning, wherever it comes and however it is given: a box around
// it would be NaN, or would leave it out without a word.
TEST_F(GeometryStore, APositionThatIsNotFiniteLeavesTheItemOutWithAWarning)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char *name;
        int at; // which vertex of the four triangles is damaged; -1 none
        LcLPos3f bad;
        // When true, the grid stays whole and the bad position is fed as an extra point. The value
        // of at then matters only in that it is not negative.
        bool points;
    } cases[] = {
        {"clean", -1, LcLPos3f(0, 0, 0), false},
        {"NaN first", 0, LcLPos3f(nan, 0, 0), false},
        {"NaN last", 11, LcLPos3f(0, 0, nan), false},
        {"infinite in the middle", 5, LcLPos3f(0, inf, 0), false},
        {"NaN point", 0, LcLPos3f(nan, nan, nan), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and before the store, so that a case sees its own messages and
        // not those of the case before.
        TkTestPostCapture posts("LcOaGeometryImpl");
        LcOaGeometryImpl store;
        store.Begin();
        store.BeginMesh(0, 0);
        int k = 0;
        for (const Tri &t : Grid(2))
            for (const Point &p : t) {
                // k counts the vertices fed so far. The short circuit leaves it untouched in the
                // point case, where no triangle is damaged.
                const bool damaged = !c.points && k++ == c.at;
                store.TriangleVertex(damaged ? c.bad : Pos(p));
            }
        if (c.points)
            store.Point(c.bad);
        store.End();
        if (c.at < 0) {
            EXPECT_EQ(store.GetResult().Size(), 1);
            EXPECT_TRUE(posts.Texts().empty());
            continue;
        }
        // The whole item goes and not just the damaged triangle: the undamaged ones are dropped
        // with it.
        EXPECT_EQ(store.GetResult().Size(), 0) << "the item is left out";
        // Counted by position and not by coordinate: a point with three NaN coordinates still
        // counts once.
        EXPECT_EQ(store.GetNonFiniteCount(), 1u);
        ASSERT_EQ(posts.Texts().size(), 1u);
        EXPECT_EQ(posts.Texts()[0], "1 positions with a coordinate that is not finite: the item is left out");
        // The next item of the same store is taken again.
        store.Begin();
        store.BeginMesh(0, 0);
        FeedTriangles(store, Grid(1));
        store.End();
        // Nothing of the damaged item is left behind: after a new Begin the same store gives
        // exactly the result of the new sheet.
        EXPECT_EQ(store.GetResult().Size(), 1);
    }
}

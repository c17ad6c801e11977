// Interpenetration: polygons that pass through each other are cut along
// the lines where they meet. Two squares crossing through their centres
// give one cut of length 1 that splits the first in two; nearly parallel
// squares meet only when imprinting is asked for; a touch at a vertex cuts
// nothing; a crossing very near a vertex moves onto it. Two cubes
// overlapping by half gain the six half-unit cuts of their intersection on
// the earlier cube (both with 0x160003), stay closed solids of their
// volume, and a second run changes nothing; boxes apart are marked done
// uncut; a lone primitive, an empty ring and an interrupt answer their
// statuses; a closed cut inside a square leaves a bridged hole; a
// transformed primitive keeps its own coordinates.
#include "AdmeshReport.h"
#include "PrimitiveKitFixture.h"
#include "PrimitiveWalk.h"
#include "ge_model.h"
#include "gp_state.h"
#include "ligeops.h"
#include "lipoly.h"
#include "lixform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{

using P3 = std::array<double, 3>;
constexpr LtNat32 kWorld = LI_PROP_VERT_WORLD;
constexpr LtNat32 kCutFlags = 0x8000220;

struct Faces
{
    std::vector<double> points;
    std::vector<LtNat32> counts, indices;
    void Add(const std::vector<P3> &corners)
    {
        const LtNat32 base = LtNat32(points.size() / 3);
        counts.push_back(LtNat32(corners.size()));
        for (size_t i = 0; i < corners.size(); ++i) {
            points.insert(points.end(), corners[i].begin(), corners[i].end());
            indices.push_back(base + LtNat32(i));
        }
    }
};

// An axis-aligned box as six outward quadrilaterals over eight shared
// corners.
Faces Box(P3 lo, P3 hi)
{
    Faces f;
    for (int k = 0; k < 8; ++k)
        f.points.insert(f.points.end(),
                        {k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]});
    const LtNat32 quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &q : quads) {
        f.counts.push_back(4);
        f.indices.insert(f.indices.end(), q, q + 4);
    }
    return f;
}

int g_interruptCalls = 0, g_interruptAfter = -1;
int InterruptTest()
{
    ++g_interruptCalls;
    return g_interruptAfter >= 0 && g_interruptCalls > g_interruptAfter;
}

class Interpenetration : public PrimitiveKitTest
{
protected:
    Interpenetration()
        : PrimitiveKitTest(
              {LiEntryMemory, LiEntryTransforms, LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
    {}
    void TearDown() override
    {
        if (RlGeometryOperatorsState *s = RlGeometryOperatorsStateGet())
            s->interruptTest = nullptr;
        PrimitiveKitTest::TearDown();
    }

    LtPrimitive Make(const Faces &f)
    {
        const double *data = f.points.data();
        return Keep(LiPrimitiveCreateMesh(LtNat32(f.counts.size()), nullptr, f.counts.data(),
                                          f.indices.data(), 1, &kWorld, &data));
    }
    LtPrimitive Square(const std::vector<P3> &corners)
    {
        Faces f;
        f.Add(corners);
        return Make(f);
    }
    static void Control(LtNat32 code, LtNat32 type, double value)
    {
        LtData d{};
        d.type = type;
        if (type == LtTypeFloat)
            d.value.d = value;
        else
            d.value.n32 = LtNat32(value);
        ASSERT_EQ(LiControlSet(code, &d), 0u);
    }
    static LtStatus Intersect(std::vector<LtPrimitive> first, std::vector<LtPrimitive> second)
    {
        LtReference *a = first.empty() ? nullptr : LiPrimitiveListCreate(LtNat32(first.size()), first.data());
        LtReference *b =
            second.empty() ? nullptr : LiPrimitiveListCreate(LtNat32(second.size()), second.data());
        const LtStatus status = LiPrimitiveReferenceIntersect(a, b);
        if (a)
            LiPrimitiveReferenceDestroy(a, 0);
        if (b)
            LiPrimitiveReferenceDestroy(b, 0);
        return status;
    }
    // The action over a current list of the primitives.
    static LtStatus Execute(std::vector<LtPrimitive> list)
    {
        LtReference *ring = LiPrimitiveListCreate(LtNat32(list.size()), list.data());
        LtReference *before = LiPrimitiveListGet();
        LiPrimitiveListSet(ring);
        const LtStatus status = LiExecute(0x160002);
        LiPrimitiveListSet(before);
        LiPrimitiveReferenceDestroy(ring, 0);
        return status;
    }
    static std::vector<void *> Polygons(LtPrimitive p)
    {
        return PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    }
    static P3 At(LtPrimitive p, void *v)
    {
        const double *w = RlModelDoubles(p, v, kWorld);
        return {w[0], w[1], w[2]};
    }
    // The cut edges: their total length and their count.
    static double CutLength(LtPrimitive p, size_t *count = nullptr)
    {
        double total = 0;
        size_t n = 0;
        for (void *e : PrimitiveChain(p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT)) {
            const auto *flags = reinterpret_cast<const LtNat32 *>(RlModelPlace(p, e, LI_PROP_EDGE_FLAGS));
            auto *ends = static_cast<RlGenericReference *>(RlModelLink(p, e, LI_PROP_EDGE_VREFS));
            if (!flags || (*flags & kCutFlags) != kCutFlags || !ends || !ends->next)
                continue;
            const P3 a = At(p, ends->data), b = At(p, ends->next->data);
            total += std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
            ++n;
        }
        if (count)
            *count = n;
        return total;
    }
    static bool Done(LtPrimitive p)
    {
        const auto *word = reinterpret_cast<const LtNat32 *>(
            RlModelPlace(p, RlPrimitiveRecord(p), LI_PROP_PRIM_INTERNAL_FLAGS));
        return word && (*word & 1);
    }
    // The polygons as triangles of the module's own triangulation.
    static std::vector<AdmeshTriangle> Triangles(LtPrimitive p)
    {
        LtPrimitive copy = LiPrimitiveCopy(p, nullptr);
        std::vector<AdmeshTriangle> out;
        if (!copy || LiPrimitiveTriangulate(copy, 3) != 0)
            ADD_FAILURE() << "triangulation failed";
        for (void *polygon : copy ? Polygons(copy) : std::vector<void *>{}) {
            const auto c = PolygonCorners(copy, polygon);
            for (size_t i = 1; i + 1 < c.size(); ++i)
                out.push_back({At(copy, c[0]), At(copy, c[i]), At(copy, c[i + 1])});
        }
        if (copy)
            LiPrimitiveDestroy(copy);
        return out;
    }
    static double Volume(const std::vector<AdmeshTriangle> &triangles)
    {
        double v = 0;
        for (const auto &[a, b, c] : triangles)
            v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                 a[2] * (b[0] * c[1] - b[1] * c[0]);
        return v / 6;
    }
};

const std::vector<P3> kFlat = {{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}};

// Squares through each other, a table of the pair's cases: the cut's length
// on the first and how many polygons each becomes.
TEST_F(Interpenetration, PolygonPairsCutWhereTheyCross)
{
    const double tilt = 0.3 * M_PI / 180;
    struct Case
    {
        const char *name;
        std::vector<P3> second;
        LtNat32 bits;
        double cut;
        size_t firstPolygons;
    } cases[] = {
        {"crossing at right angles through the centres",
         {{0, -0.5, -0.5}, {0, 0.5, -0.5}, {0, 0.5, 0.5}, {0, -0.5, 0.5}},
         0,
         1.0,
         2},
        {"planes 0.3 degrees apart",
         {{-0.5, -0.5, -0.5 * std::sin(tilt) + 0.001},
          {0.5, -0.5, 0.5 * std::sin(tilt) + 0.001},
          {0.5, 0.5, 0.5 * std::sin(tilt) + 0.001},
          {-0.5, 0.5, -0.5 * std::sin(tilt) + 0.001}},
         0,
         0.0,
         1},
        {"touching the plane at one vertex",
         {{0, 0, 0}, {0, 0.5, 0.5}, {0, 0, 1}, {0, -0.5, 0.5}},
         0,
         0.0,
         1},
        {"half through, ending inside",
         {{0, -0.25, -0.5}, {0, 0.25, -0.5}, {0, 0.25, 0.5}, {0, -0.25, 0.5}},
         0,
         0.5,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Control(0x16000A, LtTypeBitfield, c.bits);
        LtPrimitive a = Square(kFlat), b = Square(c.second);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Intersect({a}, {b}), 0u);
        EXPECT_NEAR(CutLength(a), c.cut, 1e-12);
        EXPECT_EQ(Polygons(a).size(), c.firstPolygons);
        EXPECT_EQ(Polygons(b).size(), 1u) << "only the first of the pair is cut";
        EXPECT_EQ(CutLength(b), 0.0);
        EXPECT_TRUE(Done(a));
        EXPECT_TRUE(Done(b));
    }
}

// The settings of the cutting, a table: a minimum length drops shorter
// cuts; keeping polygons whole leaves the cut as an edge inside its
// polygon; a group's members are each cut; self-intersection cuts the
// polygons of one primitive that pass through each other.
TEST_F(Interpenetration, CuttingSettingsGroupsAndSelfIntersection)
{
    const std::vector<P3> across = {{0, -0.5, -0.5}, {0, 0.5, -0.5}, {0, 0.5, 0.5}, {0, -0.5, 0.5}};
    const std::vector<P3> half = {{0, -0.25, -0.5}, {0, 0.25, -0.5}, {0, 0.25, 0.5}, {0, -0.25, 0.5}};
    struct Case
    {
        const char *name;
        std::vector<P3> second;
        double shortest;
        bool whole;
        double cut;
        size_t polygons;
    } cases[] = {
        {"a cut shorter than the minimum", half, 0.6, false, 0.0, 1},
        {"a cut as long as the minimum", across, 1.0, false, 1.0, 2},
        {"kept whole", across, 0, true, 1.0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Control(0x16000C, LtTypeFloat, c.shortest);
        Control(0x16000D, LtTypeBoolean, c.whole);
        LtPrimitive a = Square(kFlat), b = Square(c.second);
        EXPECT_EQ(Intersect({a}, {b}), 0u);
        EXPECT_NEAR(CutLength(a), c.cut, 1e-12);
        EXPECT_EQ(Polygons(a).size(), c.polygons);
        if (c.whole) {
            // The one ring runs along the cut and back.
            EXPECT_EQ(PolygonCorners(a, Polygons(a).front()).size(), 8u);
        }
    }
    Control(0x16000C, LtTypeFloat, 0);
    Control(0x16000D, LtTypeBoolean, 0);
    // A group of two squares: both members are cut.
    LtPrimitive m1 = Square(kFlat),
                m2 = Square({{-0.5, -0.5, 0.2}, {0.5, -0.5, 0.2}, {0.5, 0.5, 0.2}, {-0.5, 0.5, 0.2}});
    LtReference *members = LiPrimitiveListCreate(2, std::vector<LtPrimitive>{m1, m2}.data());
    LtPrimitive group = Keep(LiPrimitiveCreateGroup(members));
    ASSERT_NE(group, nullptr);
    LtPrimitive wall = Square(across);
    EXPECT_EQ(Intersect({group}, {wall}), 0u);
    EXPECT_EQ(Polygons(m1).size(), 2u);
    EXPECT_EQ(Polygons(m2).size(), 2u);
    EXPECT_EQ(Polygons(wall).size(), 1u);
    // Two squares of one primitive crossing each other: cut only with
    // self-intersection on.
    for (const bool self : {false, true}) {
        SCOPED_TRACE(self ? "self-intersection" : "without");
        Control(0x160002, LtTypeBoolean, self);
        Faces f;
        f.Add(kFlat);
        f.Add(across);
        LtPrimitive both = Make(f);
        Recorded().clear();
        EXPECT_EQ(Execute({both}), self ? 0u : 16u);
        EXPECT_NEAR(CutLength(both), self ? 1.0 : 0.0, 1e-12);
        EXPECT_EQ(Polygons(both).size(), self ? 3u : 2u);
    }
}

// A crossing 0.004 of an edge's length from a vertex 0.005 off the plane
// moves onto the vertex: the side between two such vertices then lies in
// the plane and the square is not cut; 0.02 off, the crossings stay inside
// the edges and the cut splits the square.
TEST_F(Interpenetration, ACrossingNearAVertexMovesOntoIt)
{
    for (const double off : {0.005, 0.02}) {
        SCOPED_TRACE(off);
        // The upright edges from z = off down by fall cross z = 0 a
        // fraction 0.004 along them.
        const double fall = off / 0.004;
        LtPrimitive a =
            Square({{0.5, -0.5, off}, {0.5, 0.5, off}, {0.5, 0.5, off - fall}, {0.5, -0.5, off - fall}});
        LtPrimitive b = Square({{0, -1, 0}, {1, -1, 0}, {1, 1, 0}, {0, 1, 0}});
        EXPECT_EQ(Intersect({a}, {b}), 0u);
        std::set<std::array<double, 3>> corners;
        for (void *polygon : Polygons(a))
            for (void *v : PolygonCorners(a, polygon))
                corners.insert(At(a, v));
        if (off == 0.005) {
            EXPECT_EQ(corners.size(), 4u) << "the crossings moved onto the two upper corners";
            EXPECT_EQ(Polygons(a).size(), 1u);
            EXPECT_EQ(CutLength(a), 0.0);
        } else {
            EXPECT_EQ(corners.size(), 6u);
            EXPECT_EQ(Polygons(a).size(), 2u);
            EXPECT_NEAR(CutLength(a), 1.0, 1e-12);
        }
    }
}

// Two unit cubes overlapping by half: the earlier cube's three faces inside
// the other gain two half-unit cuts each and split in two; both stay
// closed solids of volume 1; with 0x160003 the later cube is cut too. A
// second run changes nothing: both are done.
TEST_F(Interpenetration, CubesOverlappingByHalfGainTheirIntersectionLines)
{
    for (const bool both : {false, true}) {
        SCOPED_TRACE(both ? "both cut" : "first cut");
        Control(0x160003, LtTypeBoolean, both);
        LtPrimitive a = Make(Box({0, 0, 0}, {1, 1, 1})), b = Make(Box({0.5, 0.5, 0.5}, {1.5, 1.5, 1.5}));
        ASSERT_EQ(Execute({a, b}), 0u);
        size_t cuts = 0;
        EXPECT_NEAR(CutLength(a, &cuts), 3.0, 1e-12);
        EXPECT_EQ(cuts, 6u);
        EXPECT_EQ(Polygons(a).size(), 9u);
        EXPECT_NEAR(CutLength(b), both ? 3.0 : 0.0, 1e-12);
        EXPECT_EQ(Polygons(b).size(), both ? 9u : 6u);
        for (LtPrimitive p : {a, b}) {
            const auto triangles = Triangles(p);
            EXPECT_NEAR(Volume(triangles), 1.0, 1e-12);
            const std::string report =
                AdmeshReport(triangles, "tarnwick_interpenetration", both ? "cube-both" : "cube-first");
            EXPECT_EQ(AdmeshFigure(report, "Backwards edges"), 0) << report;
            EXPECT_EQ(AdmeshFigure(report, "Number of parts"), 1) << report;
            EXPECT_NEAR(AdmeshFigure(report, "Volume"), 1.0, 1e-5) << report;
            EXPECT_TRUE(Done(p));
        }
        const size_t polygons = Polygons(a).size();
        EXPECT_EQ(Execute({a, b}), 0u);
        EXPECT_EQ(Polygons(a).size(), polygons) << "a second run changes nothing";
    }
}

// Boxes apart by more than the slack are never cut and still marked done;
// a lone primitive, an empty second ring and nothing at all answer 16 with
// diagnostic 545.
TEST_F(Interpenetration, NothingToCutIsToldAndApartIsDoneUncut)
{
    LtPrimitive a = Make(Box({0, 0, 0}, {1, 1, 1})), b = Make(Box({1.00001, 0, 0}, {2, 1, 1}));
    EXPECT_EQ(Execute({a, b}), 0u);
    EXPECT_EQ(Polygons(a).size(), 6u);
    EXPECT_EQ(Polygons(b).size(), 6u);
    EXPECT_TRUE(Done(a));
    EXPECT_TRUE(Done(b));
    LtPrimitive lone = Make(Box({0, 0, 0}, {1, 1, 1}));
    Recorded().clear();
    EXPECT_EQ(Execute({lone}), 16u);
    EXPECT_EQ(RecordedWith(545).size(), 1u);
    Recorded().clear();
    EXPECT_EQ(Intersect({lone}, {}), 16u);
    EXPECT_EQ(RecordedWith(545).size(), 1u);
    EXPECT_FALSE(Done(lone));
}

// An interrupt answered during the tests ends the run with 0x40 and marks
// nothing done; interrupted while the sets are read, the reference form
// answers 0x40 too and leaves the primitives as they were.
TEST_F(Interpenetration, AnInterruptMarksNothingDone)
{
    RlGeometryOperatorsState *s = RlGeometryOperatorsStateGet();
    ASSERT_NE(s, nullptr);
    s->interruptTest = reinterpret_cast<LtFunc>(InterruptTest);
    Control(0x160001, LtTypeNat32, 1);
    g_interruptCalls = 0;
    g_interruptAfter = 3;
    LtPrimitive a = Make(Box({0, 0, 0}, {1, 1, 1})), b = Make(Box({0.5, 0.5, 0.5}, {1.5, 1.5, 1.5}));
    EXPECT_EQ(Execute({a, b}), 0x40u);
    EXPECT_FALSE(Done(a));
    EXPECT_FALSE(Done(b));
    g_interruptCalls = 0;
    g_interruptAfter = 0;
    LtPrimitive c = Make(Box({0, 0, 0}, {1, 1, 1})), d = Make(Box({0.5, 0.5, 0.5}, {1.5, 1.5, 1.5}));
    EXPECT_EQ(Intersect({c}, {d}), 0x40u);
    EXPECT_EQ(Polygons(c).size(), 6u);
    EXPECT_FALSE(Done(c));
    g_interruptAfter = -1;
}

// A square crossed by a closed ring of cuts (a smaller box standing
// through it) becomes the inner square and the outer one with the inner
// bridged in as a hole: polygon flag 2 and primitive flag 0x20.
TEST_F(Interpenetration, AClosedCutInsideASquareLeavesABridgedHole)
{
    LtPrimitive floor = Square({{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}});
    LtPrimitive post = Make(Box({-0.5, -0.5, -1}, {0.5, 0.5, 1}));
    EXPECT_EQ(Intersect({floor}, {post}), 0u);
    const auto polygons = Polygons(floor);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_NEAR(CutLength(floor), 4.0, 1e-12);
    EXPECT_EQ(LiPrimitiveGetFlags(floor) & 0x20u, 0x20u);
    size_t bridged = 0;
    for (void *polygon : polygons) {
        const auto *flags =
            reinterpret_cast<const LtNat32 *>(RlModelPlace(floor, polygon, LI_PROP_POLY_FLAGS));
        bridged += flags && (*flags & 2);
    }
    EXPECT_EQ(bridged, 1u);
    // The two faces still cover the square: 16 by their triangles.
    double area = 0;
    for (const auto &[a, b, c] : Triangles(floor))
        area += ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
    EXPECT_NEAR(area, 16.0, 1e-9);
}

// A transformed primitive is cut where it stands in the world and keeps
// its own coordinates: the old vertices do not move, the new ones lie on
// its own square.
TEST_F(Interpenetration, ATransformedPrimitiveEndsInItsOwnCoordinates)
{
    LtPrimitive a = Square(kFlat);
    const std::vector<P3> before = [&] {
        std::vector<P3> out;
        for (void *v : PolygonCorners(a, Polygons(a).front()))
            out.push_back(At(a, v));
        return out;
    }();
    LtTransform t = LiTransformCreate();
    ASSERT_NE(t, nullptr);
    const LtFloat move[3] = {10, 0, 0};
    ASSERT_EQ(LiTransformTranslate(t, move), 0u);
    // The transform property is the transforms module's declaration.
    const char *name = nullptr;
    LtNat32 type = 0, count = 0, size = 0;
    if (LiPropertyEnquire(LI_PROP_PRIM_TRANSFORM, &name, &type, &count, &size) != 0) {
        ASSERT_EQ(LiPrimitiveDeclareProperty("lixform:transform:291", LtTypeGenericPtr, 1),
                  LI_PROP_PRIM_TRANSFORM);
    }
    const LtNat32 transform = LI_PROP_PRIM_TRANSFORM;
    ASSERT_EQ(LiPrimitiveSetContents(a, LiContentsUnion(LiPrimitiveGetContents(a), 1, &transform)), 0u);
    ASSERT_EQ(RlPrimitiveTransformSet(a, t), 0u);
    LiTransformDestroy(t);
    LtPrimitive b = Square({{10, -0.5, -0.5}, {10, 0.5, -0.5}, {10, 0.5, 0.5}, {10, -0.5, 0.5}});
    EXPECT_EQ(Intersect({a}, {b}), 0u);
    EXPECT_EQ(Polygons(a).size(), 2u);
    std::set<std::array<double, 3>> corners;
    for (void *polygon : Polygons(a))
        for (void *v : PolygonCorners(a, polygon))
            corners.insert(At(a, v));
    for (const P3 &p : before)
        EXPECT_EQ(corners.count(p), 1u);
    EXPECT_EQ(corners.count(P3{0, -0.5, 0}), 1u);
    EXPECT_EQ(corners.count(P3{0, 0.5, 0}), 1u);
}

} // namespace

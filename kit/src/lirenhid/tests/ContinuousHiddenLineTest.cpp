// The continuous style through a recording driver: visible outlines come
// as polylines joined where exactly two ends meet and stopped at
// junctions, closed loops flagged closed, repeated geometry drawn once,
// tiny chains dropped on request, the image always closed; and the
// endpoint grid's size and mapping and the point-inside test of a segment.
#include "LineRendererFixture.h"
#include "LineScenes.h"
#include "hl_bucket.h"
#include "hl_state.h"
#include "lirenhid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace
{

struct Drawn
{
    LtNat32 flags;
    // Pixel points.
    std::vector<std::array<double, 2>> points;
};

class ContinuousHiddenLineTest : public LineRendererTest
{
protected:
    // Every line and polyline drawn, with the edge flags in effect.
    static std::vector<Drawn> Polylines()
    {
        std::vector<Drawn> out;
        LtNat32 flags = 0;
        for (const LineEvent &e : LineEvents()) {
            if (e.kind == 'F')
                flags = LtNat32(e.values[0]);
            if (e.kind != 'L' && e.kind != 'Y')
                continue;
            Drawn d{flags, {}};
            for (size_t i = 0; i + 2 < e.points.size(); i += 3)
                d.points.push_back({e.points[i] * W, e.points[i + 1] * H});
            out.push_back(d);
        }
        return out;
    }

    static double Length(const std::vector<Drawn> &drawn)
    {
        double sum = 0;
        for (const Drawn &d : drawn)
            for (size_t i = 1; i < d.points.size(); ++i)
                sum += std::hypot(d.points[i][0] - d.points[i - 1][0], d.points[i][1] - d.points[i - 1][1]);
        return sum;
    }

    void Look(const double *eye)
    {
        const double at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 2, 40), 0u);
    }

    // A cube seen at a corner: three faces show, nine edges, three of them
    // meeting at the near corner and each of those meeting the outline at
    // a junction.
    void CornerCube(int copies = 1)
    {
        const double eye[3] = {4, 4.5, 5};
        Look(eye);
        const double c[3] = {0, 0, 0};
        std::vector<LtPrimitive> list;
        for (int k = 0; k < copies; ++k)
            list.push_back(Mesh(CubePositions(c, 1), CubeFaces()));
        SetList(list);
    }

    LtStatus Continuous() { return LiExecute(kRlHiddenLineContinuousPass); }
};

TEST_F(ContinuousHiddenLineTest, ALoneQuadIsOneClosedPolyline)
{
    const double eye[3] = {0, 0, 10};
    Look(eye);
    SetList({Mesh({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {{0, 1, 2, 3}})});
    ASSERT_EQ(Continuous(), 0u);
    EXPECT_EQ(Count('B'), 1u);
    EXPECT_EQ(Count('E'), 1u);
    const auto drawn = Polylines();
    ASSERT_EQ(drawn.size(), 1u);
    const Drawn &d = drawn[0];
    // Four corners and the first again.
    ASSERT_EQ(d.points.size(), 5u);
    EXPECT_NEAR(d.points[0][0], d.points[4][0], 1e-9);
    EXPECT_NEAR(d.points[0][1], d.points[4][1], 1e-9);
    EXPECT_EQ(d.flags & 0x1800000u, 0x1800000u);
    EXPECT_EQ(d.flags & 0x6000000u, 0u);
    // The polyline begins and ends around its one image primitive.
    EXPECT_EQ(Kinds().find("(Y)") != std::string::npos || Kinds().find("(FY)") != std::string::npos, true)
        << Kinds();
}

TEST_F(ContinuousHiddenLineTest, ACubeAtACornerStopsAtItsJunctions)
{
    CornerCube();
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    const auto plain = Polylines();
    ASSERT_EQ(plain.size(), 9u);
    LineEvents().clear();
    ASSERT_EQ(Continuous(), 0u);
    const auto drawn = Polylines();
    // The three edges at the near corner alone, the outline in three
    // pieces of two edges between the junctions.
    ASSERT_EQ(drawn.size(), 6u);
    size_t pairs = 0;
    for (const Drawn &d : drawn) {
        pairs += d.points.size() == 3;
        // Both ends end at a junction: each touches or is a stop, and
        // none is closed.
        EXPECT_NE(d.flags & 0x2800000u, 0u);
        EXPECT_NE(d.flags & 0x5000000u, 0u);
        EXPECT_FALSE(std::hypot(d.points.front()[0] - d.points.back()[0],
                                d.points.front()[1] - d.points.back()[1]) < 1e-6);
    }
    EXPECT_EQ(pairs, 3u);
    EXPECT_NEAR(Length(drawn), Length(plain), 1e-9 * Length(plain));
    // Every chain vertex is a vertex of the plain drawing.
    for (const Drawn &d : drawn)
        for (const auto &p : d.points) {
            bool found = false;
            for (const Drawn &q : plain)
                for (const auto &v : q.points)
                    found = found || std::hypot(p[0] - v[0], p[1] - v[1]) < 1e-6;
            EXPECT_TRUE(found);
        }
}

TEST_F(ContinuousHiddenLineTest, CoincidentCopiesAreDrawnOnce)
{
    CornerCube(1);
    ASSERT_EQ(Continuous(), 0u);
    const auto one = Polylines();
    LineEvents().clear();
    CornerCube(2);
    ASSERT_EQ(Continuous(), 0u);
    const auto two = Polylines();
    EXPECT_EQ(two.size(), one.size());
    EXPECT_NEAR(Length(two), Length(one), 1e-9 * Length(one));
    // Without duplicate and overlap removal both copies are drawn.
    LineEvents().clear();
    ASSERT_EQ(SetControl(0x19000D, RlDataNat32(0, LtTypeBoolean)), 0u);
    ASSERT_EQ(SetControl(0x19000E, RlDataNat32(0, LtTypeBoolean)), 0u);
    ASSERT_EQ(Continuous(), 0u);
    EXPECT_NEAR(Length(Polylines()), 2 * Length(one), 1e-9 * Length(one));
}

TEST_F(ContinuousHiddenLineTest, CopiesKeptWithoutRepeatRemovalStopAtEveryEnd)
{
    // Without duplicate and overlap removal every copy's segments are
    // filed, so at each end a segment meets its repeats and the other
    // segments there: a junction. Each copy's every segment is drawn on its
    // own, whatever the number of copies.
    CornerCube(1);
    ASSERT_EQ(Continuous(), 0u);
    const auto one = Polylines();
    size_t segments = 0;
    for (const Drawn &d : one)
        segments += d.points.size() - 1;
    ASSERT_GT(segments, one.size()) << "the single cube's chains join segments";
    ASSERT_EQ(SetControl(0x19000D, RlDataNat32(0, LtTypeBoolean)), 0u);
    ASSERT_EQ(SetControl(0x19000E, RlDataNat32(0, LtTypeBoolean)), 0u);
    for (int copies : {2, 3, 7}) {
        SCOPED_TRACE(copies);
        LineEvents().clear();
        CornerCube(copies);
        ASSERT_EQ(Continuous(), 0u);
        const auto drawn = Polylines();
        EXPECT_EQ(drawn.size(), size_t(copies) * segments);
        for (const Drawn &d : drawn)
            EXPECT_EQ(d.points.size(), 2u);
        EXPECT_NEAR(Length(drawn), copies * Length(one), 1e-9 * Length(one));
    }
}

TEST_F(ContinuousHiddenLineTest, SceneDrawingsMatchThePlainStyle)
{
    // Scenes of the outside reference, at this fixture's image size: the
    // chains cover exactly what the plain style draws, in fewer pieces.
    for (const LineScene &scene : LineScenes()) {
        if (scene.name == "triangle soup")
            continue;
        ASSERT_EQ(LiViewSetPinhole(nullptr, scene.eye, scene.at, scene.up, 2, scene.angle), 0u);
        std::vector<LtPrimitive> list;
        for (const LineMesh &m : scene.meshes)
            list.push_back(Mesh(m.positions, m.faces));
        SetList(list);
        for (LtNat32 mask : {8u, 9u}) {
            ASSERT_EQ(SetControl(LI_CONTROL_HL_OUTPUT_MASK, RlDataNat32(mask, LtTypeBitfield)), 0u);
            LineEvents().clear();
            ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u) << scene.name;
            const auto plain = Polylines();
            LineEvents().clear();
            ASSERT_EQ(Continuous(), 0u) << scene.name;
            const auto chained = Polylines();
            EXPECT_EQ(Count('B'), 1u);
            EXPECT_EQ(Count('E'), 1u);
            // Where three or more ends meet at every vertex (the
            // icosphere, the torus, a cube with its hidden edges) nothing
            // joins; the box stack's outlines join.
            EXPECT_LE(chained.size(), plain.size()) << scene.name << " mask " << mask;
            if (scene.name == "box stack" && mask == 8) {
                EXPECT_LT(chained.size(), plain.size()) << scene.name;
            }
            for (LtNat32 kind : {1u, 8u}) {
                std::vector<Drawn> a, b;
                for (const Drawn &d : plain)
                    if (d.flags & kind)
                        a.push_back(d);
                for (const Drawn &d : chained)
                    if (d.flags & kind)
                        b.push_back(d);
                // Repeated spans (two faces' copies of one edge) are drawn
                // once here, so the chains may only be shorter, and never
                // by more than what repeats.
                EXPECT_LE(Length(b), Length(a) * (1 + 1e-9)) << scene.name << " kind " << kind;
                EXPECT_GE(Length(b), Length(a) * 0.5) << scene.name << " kind " << kind;
            }
        }
    }
}

// The segment filter makes every segment a hatch segment and a circle
// candidate (half of them with one more flag) and notes the order of
// collection; the circle callback would take every one.
struct Filed
{
    _LtPrimitive *primitive;
    LtNat32 flags;
    double x0, y0, x1, y1;
};
std::vector<Filed> &FiledSegments()
{
    static std::vector<Filed> filed;
    return filed;
}

LtStatus TakeAnyCircle(RlHlReplaceRecord *r)
{
    r->centre[0] = r->centre[1] = 0.5;
    r->centre[3] = 1;
    r->radius = 0.1;
    return 1;
}

LtStatus MakeHatch(RlHlSegmentDescription *d)
{
    d->flags |= 0x80 | 0x20000 | ((d->edge & 1) ? 0x1000 : 0);
    FiledSegments().push_back(
        {d->primitive, d->flags, d->end[0][0], d->end[0][1], d->end[1][0], d->end[1][1]});
    return 1;
}

TEST_F(ContinuousHiddenLineTest, HatchSegmentsComeByGroupLastMadeFirst)
{
    const double eye[3] = {0, 0, 10};
    Look(eye);
    SetList({Mesh({-3, -1, 0, -1, -1, 0, -1, 1, 0, -3, 1, 0}, {{0, 1, 2, 3}}),
             Mesh({1, -1, 0, 3, -1, 0, 3, 1, 0, 1, 1, 0}, {{0, 1, 2, 3}})});
    LtData f{};
    ASSERT_EQ(LiEntryHiddenLine(12, &f), 0u);
    auto callBack = reinterpret_cast<LtCallBackFunc>(f.value.ptr);
    LtFunc filter = reinterpret_cast<LtFunc>(MakeHatch), circle = reinterpret_cast<LtFunc>(TakeAnyCircle);
    ASSERT_EQ(callBack(1, LI_CALLBACK_HL_SEGMENT_FILTER, &filter), 0u);
    ASSERT_EQ(callBack(1, LI_CALLBACK_HL_SEGMENT_REPLACE, &circle), 0u);
    FiledSegments().clear();
    const LtStatus status = Continuous();
    LtFunc none = nullptr;
    ASSERT_EQ(callBack(1, LI_CALLBACK_HL_SEGMENT_FILTER, &none), 0u);
    ASSERT_EQ(callBack(1, LI_CALLBACK_HL_SEGMENT_REPLACE, &none), 0u);
    // No circle: the hatch bit is looked at first.
    EXPECT_EQ(Count('C') + Count('A'), 0u);
    ASSERT_EQ(status, 0u);
    // The groups (one polygon each quad, two flag words each) in order of
    // making, each with its segments in order of filing; the lists are
    // walked from their heads, the segment filed last first.
    std::vector<std::pair<std::pair<_LtPrimitive *, LtNat32>, std::vector<Filed>>> groups;
    for (auto it = FiledSegments().rbegin(); it != FiledSegments().rend(); ++it) {
        auto g = std::find_if(groups.begin(), groups.end(), [&](const auto &x) {
            return x.first == std::make_pair(it->primitive, it->flags);
        });
        if (g == groups.end())
            groups.push_back({{it->primitive, it->flags}, {*it}});
        else
            g->second.push_back(*it);
    }
    ASSERT_EQ(groups.size(), 4u);
    std::vector<Filed> expected;
    for (auto g = groups.rbegin(); g != groups.rend(); ++g)
        expected.insert(expected.end(), g->second.rbegin(), g->second.rend());
    const auto drawn = Polylines();
    ASSERT_EQ(drawn.size(), expected.size());
    ASSERT_EQ(drawn.size(), 8u);
    for (size_t i = 0; i < drawn.size(); ++i) {
        ASSERT_EQ(drawn[i].points.size(), 2u);
        EXPECT_EQ(drawn[i].flags, expected[i].flags) << i;
        EXPECT_NEAR(drawn[i].points[0][0], expected[i].x0 * W, 1e-9) << i;
        EXPECT_NEAR(drawn[i].points[0][1], expected[i].y0 * H, 1e-9) << i;
        EXPECT_NEAR(drawn[i].points[1][0], expected[i].x1 * W, 1e-9) << i;
        EXPECT_NEAR(drawn[i].points[1][1], expected[i].y1 * H, 1e-9) << i;
    }
    // Each line announces its primitive.
    EXPECT_EQ(Count('P'), 8u);
}

TEST_F(ContinuousHiddenLineTest, ChainsWithinAPixelAreDroppedOnlyOnRequest)
{
    const double eye[3] = {0, 0, 10};
    Look(eye);
    // A quad a small fraction of a pixel across, and a large one.
    const double s = 0.002;
    SetList({Mesh({-s, -s, 0, s, -s, 0, s, s, 0, -s, s, 0}, {{0, 1, 2, 3}}),
             Mesh({2, 2, 0, 3, 2, 0, 3, 3, 0, 2, 3, 0}, {{0, 1, 2, 3}})});
    ASSERT_EQ(Continuous(), 0u);
    EXPECT_EQ(Polylines().size(), 2u);
    LineEvents().clear();
    ASSERT_EQ(SetControl(0x19000C, RlDataNat32(1, LtTypeBoolean)), 0u);
    ASSERT_EQ(Continuous(), 0u);
    ASSERT_EQ(Polylines().size(), 1u);
    EXPECT_GT(Length(Polylines()), 10.0);
}

TEST_F(ContinuousHiddenLineTest, AChainWithinItsClasssRadiusIsDroppedOnRequest)
{
    const double eye[3] = {0, 0, 10};
    Look(eye);
    // A quad about 3 pixels across, wider than the one-pixel rule, and a
    // large one; the quads' outlines chain with the radius of class 2.
    const double s = 0.08;
    SetList({Mesh({-s, -s, 0, s, -s, 0, s, s, 0, -s, s, 0}, {{0, 1, 2, 3}}),
             Mesh({2, 2, 0, 3, 2, 0, 3, 3, 0, 2, 3, 0}, {{0, 1, 2, 3}})});
    ASSERT_EQ(SetControl(0x19000C, RlDataNat32(1, LtTypeBoolean)), 0u);
    struct Case
    {
        LtInt32 radius;
        size_t drawn;
    };
    for (const Case &c : {Case{0, 2}, Case{5, 1}, Case{1, 2}}) {
        SCOPED_TRACE(c.radius);
        ASSERT_EQ(SetControl(0x190010, RlDataNat32(LtNat32(c.radius), LtTypeInt32)), 0u);
        LineEvents().clear();
        ASSERT_EQ(Continuous(), 0u);
        EXPECT_EQ(Polylines().size(), c.drawn);
    }
}

TEST_F(ContinuousHiddenLineTest, InterruptAtAnyCheckStillClosesTheImage)
{
    CornerCube();
    auto run = [&](int after) {
        LineEvents().clear();
        LineInterruptAfter() = after;
        const LtStatus status = Continuous();
        LineInterruptAfter() = -1;
        EXPECT_EQ(Count('B'), 1u) << after;
        EXPECT_EQ(Count('E'), 1u) << after;
        return status;
    };
    // The fewest checks a whole run makes (found by halving).
    int low = 0, high = 1;
    while (run(high) == 0x40u && high < (1 << 20))
        high *= 2;
    ASSERT_LT(high, 1 << 20);
    while (low < high) {
        const int mid = (low + high) / 2;
        if (run(mid) == 0x40u)
            low = mid + 1;
        else
            high = mid;
    }
    const int checks = low;
    EXPECT_EQ(run(checks), 0u);
    const size_t whole = Polylines().size();
    ASSERT_EQ(whole, 6u);
    // Every earlier stop answers the interrupt; some fall among the
    // chains, which then stop drawing.
    bool midway = false;
    for (int after = 0; after < checks; ++after) {
        EXPECT_EQ(run(after), 0x40u) << after;
        const size_t drawn = Polylines().size();
        EXPECT_LE(drawn, whole);
        midway = midway || (drawn > 0 && drawn < whole);
    }
    EXPECT_TRUE(midway);
}

TEST_F(ContinuousHiddenLineTest, TheGridHasAtMostFiveHundredColumnsAndRowsAndClamps)
{
    struct Case
    {
        uint32_t width, height;
        uint32_t sub[4];
        uint32_t columns, rows;
    } cases[] = {
        {800, 600, {0, 799, 0, 599}, 500, 500},
        {200, 150, {0, 199, 0, 149}, 200, 150},
        {1000, 1000, {100, 299, 0, 99}, 200, 100},
    };
    for (const Case &c : cases) {
        RlHlBucketGrid g;
        ASSERT_EQ(g.SetUp(c.width, c.height, c.sub), 0);
        EXPECT_EQ(g.SetUp(c.width, c.height, c.sub), 2);
        EXPECT_EQ(g.Columns(), c.columns);
        EXPECT_EQ(g.Rows(), c.rows);
        EXPECT_EQ(g.Release(), 0);
        EXPECT_EQ(g.Release(), 2);
    }
    RlHlBucketGrid g;
    const uint32_t whole[4] = {0, 799, 0, 599};
    ASSERT_EQ(g.SetUp(800, 600, whole), 0);
    EXPECT_EQ(g.Column(1.0), 500u);
    EXPECT_EQ(g.Column(0.0), 0u);
    EXPECT_EQ(g.Column(0.5), 250u);
    // Outside the image and not a number: clamped, never outside the grid.
    EXPECT_EQ(g.Column(7.0), 500u);
    EXPECT_EQ(g.Column(-3.0), 0u);
    EXPECT_EQ(g.Row(std::numeric_limits<double>::quiet_NaN()), 0u);
    EXPECT_EQ(g.Row(1e300), 500u);
    // A bucket lives while either of its lists holds an end.
    g.Insert(7, 0, 0.5, 0.5);
    g.Insert(8, 1, 0.5, 0.5);
    EXPECT_TRUE(g.HasBucket(250, 250));
    g.Remove(7, 0, 0.5, 0.5);
    EXPECT_TRUE(g.HasBucket(250, 250));
    EXPECT_EQ(g.EndCount(), 1);
    g.Remove(8, 1, 0.5, 0.5);
    EXPECT_FALSE(g.HasBucket(250, 250));
    EXPECT_EQ(g.EndCount(), 0);
}

TEST_F(ContinuousHiddenLineTest, PointInsideASegmentIsStrict)
{
    const double a[2] = {0, 0}, b[2] = {1, 0};
    struct Case
    {
        double p[2];
        bool inside;
    } cases[] = {
        {{0.5, 0}, true},    {{0, 0}, false},    {{1, 0}, false},    {{0.5, 0.1}, false},
        {{0.5, 1e-7}, true}, {{-0.5, 0}, false}, {{1e-7, 0}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RlHiddenLinePointInsideSegment(c.p, a, b, 1e-6), c.inside) << c.p[0] << " " << c.p[1];
    // A vertical segment is measured along y.
    const double v0[2] = {0, 0}, v1[2] = {0, 1}, mid[2] = {0, 0.5};
    EXPECT_TRUE(RlHiddenLinePointInsideSegment(mid, v0, v1, 1e-6));
}

} // namespace

namespace
{

// Admission into a grid over an 800 x 600 image, segment by segment.
class ContinuousAdmissionTest : public LineRendererTest
{
protected:
    void SetUp() override
    {
        LineRendererTest::SetUp();
        scene_.grid.SetUp(800, 600, kWhole);
        scene_.grid.SetTolerance(1e-6, 16);
    }

    uint32_t Add(LtNat32 flags, double x0, double y0, double z0, double x1, double y1, double z1)
    {
        RlHlSegment s{nullptr, 0,     0, flags, {{x0, y0, z0, 1}, {x1, y1, z1, 1}}, {{-1, -1}, {-1, -1}},
                      {},      false, -1};
        scene_.segments.push_back(s);
        const uint32_t index = uint32_t(scene_.segments.size() - 1);
        EXPECT_EQ(RlHiddenLineSegmentAdmit(scene_, index), 0u);
        return index;
    }

    static constexpr uint32_t kWhole[4] = {0, 799, 0, 599};
    RlHlScene scene_;
};

TEST_F(ContinuousAdmissionTest, RepeatsBecomeMembersOfTheVisibleCopy)
{
    struct Case
    {
        const char *what;
        LtNat32 first, second;
        bool reversed;
        // Which stays filed (0 the first, 1 the second).
        int filed;
    } cases[] = {
        // Alike in depth, class and primitive: the newcomer is drawn.
        {"two visible copies", 8, 8, false, 1},
        {"two visible copies, one reversed", 8, 8, true, 1},
        {"hidden first, visible second", 1, 8, false, 1},
        {"visible first, hidden second", 8, 1, true, 0},
    };
    for (const Case &c : cases) {
        scene_.segments.clear();
        scene_.grid.Release();
        scene_.grid.SetUp(800, 600, kWhole);
        scene_.grid.SetTolerance(1e-6, 16);
        const uint32_t a = Add(c.first, 0.1, 0.2, 0.5, 0.3, 0.2, 0.5);
        const uint32_t b = c.reversed ? Add(c.second, 0.3, 0.2, 0.5, 0.1, 0.2, 0.5)
                                      : Add(c.second, 0.1, 0.2, 0.5, 0.3, 0.2, 0.5);
        const uint32_t kept = c.filed == 0 ? a : b, member = c.filed == 0 ? b : a;
        EXPECT_TRUE(scene_.segments[kept].inGrid) << c.what;
        EXPECT_FALSE(scene_.segments[member].inGrid) << c.what;
        ASSERT_EQ(scene_.segments[kept].coincident.size(), 1u) << c.what;
        EXPECT_EQ(scene_.segments[kept].coincident[0], member) << c.what;
        // The member takes the drawn one's visibility and direction.
        EXPECT_EQ(scene_.segments[member].flags & 9u, 8u) << c.what;
        EXPECT_EQ(scene_.segments[member].end[0][0], scene_.segments[kept].end[0][0]) << c.what;
        EXPECT_EQ(scene_.grid.EndCount(), 2) << c.what;
    }
}

TEST_F(ContinuousAdmissionTest, ShortSubPixelAndFarRepeatsAreNotFiled)
{
    // Under half the tolerance in both axes: not filed whatever the
    // controls.
    const uint32_t tiny = Add(8, 0.5, 0.5, 0, 0.5 + 4e-6, 0.5 - 4e-6, 0);
    EXPECT_FALSE(scene_.segments[tiny].inGrid);
    // Within half a pixel: filed unless sub-pixel segments are dropped.
    const uint32_t small = Add(8, 0.5, 0.5, 0, 0.5 + 0.0004, 0.5, 0);
    EXPECT_TRUE(scene_.segments[small].inGrid);
    ASSERT_EQ(SetControl(0x19000C, RlDataNat32(1, LtTypeBoolean)), 0u);
    const uint32_t dropped = Add(8, 0.25, 0.25, 0, 0.25 + 0.0004, 0.25, 0);
    EXPECT_FALSE(scene_.segments[dropped].inGrid);
    // A repeat at another depth is not the same line: the nearer is drawn
    // and the farther left out, never merged.
    ASSERT_EQ(SetControl(0x19000C, RlDataNat32(0, LtTypeBoolean)), 0u);
    const uint32_t near = Add(8, 0.6, 0.1, 0.2, 0.7, 0.1, 0.2);
    const uint32_t far = Add(8, 0.6, 0.1, 0.9, 0.7, 0.1, 0.9);
    EXPECT_TRUE(scene_.segments[near].inGrid);
    EXPECT_FALSE(scene_.segments[far].inGrid);
    EXPECT_TRUE(scene_.segments[near].coincident.empty());
    // Parallel a pixel apart: both filed.
    const uint32_t upper = Add(8, 0.1, 0.8, 0, 0.3, 0.8, 0);
    const uint32_t lower = Add(8, 0.1, 0.8 + 1.0 / 600, 0, 0.3, 0.8 + 1.0 / 600, 0);
    EXPECT_TRUE(scene_.segments[upper].inGrid);
    EXPECT_TRUE(scene_.segments[lower].inGrid);
}

} // namespace

namespace
{

TEST_F(ContinuousAdmissionTest, ChainsJoinWhereExactlyTwoEndsMeet)
{
    // A run caches the driver's calls the chain pass draws through; hidden
    // chains are drawn too.
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    ASSERT_EQ(SetControl(LI_CONTROL_HL_OUTPUT_MASK, RlDataNat32(9, LtTypeBitfield)), 0u);
    // Chaining alone: overlap removal would draw the folding case's shared
    // stretch once.
    ASSERT_EQ(SetControl(0x19000E, RlDataNat32(0, LtTypeBoolean)), 0u);
    constexpr LtNat32 kSeen = 8 | 0x200, kHid = 1 | 0x200;
    struct Piece
    {
        LtNat32 flags;
        double x0, y0, x1, y1;
    };
    struct Case
    {
        const char *what;
        std::vector<Piece> pieces;
        // Point counts of the polylines drawn, in any order.
        std::multiset<size_t> points;
        // Bits every drawn chain carries.
        LtNat32 bits;
    } cases[] = {
        {"two meeting at a corner", {{kSeen, 0.1, 0.1, 0.3, 0.1}, {kSeen, 0.3, 0.1, 0.3, 0.3}}, {3}, 0},
        {"three in a line become one of two points",
         {{kSeen, 0.1, 0.5, 0.2, 0.5}, {kSeen, 0.3, 0.5, 0.2, 0.5}, {kSeen, 0.3, 0.5, 0.4, 0.5}},
         {2},
         0},
        {"three at a point stop there",
         {{kSeen, 0.5, 0.5, 0.6, 0.5}, {kSeen, 0.5, 0.5, 0.5, 0.6}, {kSeen, 0.5, 0.5, 0.4, 0.4}},
         {2, 2, 2},
         0},
        {"visible never continues into hidden",
         {{kSeen, 0.1, 0.1, 0.3, 0.1}, {kHid, 0.3, 0.1, 0.3, 0.3}},
         {2, 2},
         0},
        {"folding back is never taken",
         {{kSeen, 0.1, 0.7, 0.4, 0.7}, {kSeen, 0.4, 0.7, 0.2, 0.7}},
         {2, 2},
         0},
        {"a closed triangle",
         {{kSeen, 0.1, 0.1, 0.3, 0.1}, {kSeen, 0.3, 0.1, 0.2, 0.3}, {kSeen, 0.2, 0.3, 0.1, 0.1}},
         {4},
         0x1800000},
        {"ends a tolerance apart do not meet",
         {{kSeen, 0.1, 0.1, 0.3, 0.1}, {kSeen, 0.3 + 2e-6, 0.1, 0.3 + 2e-6, 0.3}},
         {2, 2},
         0},
    };
    for (const Case &c : cases) {
        scene_.segments.clear();
        scene_.grid.Release();
        scene_.grid.SetUp(800, 600, kWhole);
        scene_.grid.SetTolerance(1e-6, 16);
        for (const Piece &p : c.pieces)
            Add(p.flags, p.x0, p.y0, 0.5, p.x1, p.y1, 0.5);
        LineEvents().clear();
        ASSERT_EQ(RlHiddenLineChainAll(scene_), 0u) << c.what;
        std::multiset<size_t> points;
        LtNat32 flags = 0;
        for (const LineEvent &e : LineEvents()) {
            if (e.kind == 'F')
                flags = LtNat32(e.values[0]);
            if (e.kind == 'L' || e.kind == 'Y') {
                points.insert(e.points.size() / 3);
                EXPECT_EQ(flags & c.bits, c.bits) << c.what;
            }
        }
        EXPECT_EQ(points, c.points) << c.what;
        EXPECT_EQ(scene_.grid.EndCount(), 0) << c.what;
    }
}

TEST_F(ContinuousAdmissionTest, FreeEndsAcrossAGapInTheirBucketContinueAChain)
{
    // Nothing lies within the tolerance of an open end: a free end of
    // another edge of the chain's object in the same bucket (a bucket per
    // pixel, 1/500 of the image here; with a class's radius, that many
    // buckets round it) continues the chain when it runs on the same way
    // along the current segment's longer extent.
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    ASSERT_EQ(SetControl(LI_CONTROL_HL_OUTPUT_MASK, RlDataNat32(9, LtTypeBitfield)), 0u);
    constexpr LtNat32 kSeen = 8 | 0x200, kHid = 1 | 0x200, kSilhouette = 8 | 4 | 0x200;
    constexpr double kGap = 2e-6, kNextBucket = 0.0025;
    struct Piece
    {
        LtNat32 flags, edge;
        double x0, y0, x1, y1;
    };
    struct Case
    {
        const char *what;
        LtInt32 radius;
        std::vector<Piece> pieces;
        std::multiset<size_t> points;
    } cases[] = {
        {"another edge across a gap",
         0,
         {{kSeen, 1, 0.1, 0.1, 0.3, 0.1}, {kSeen, 2, 0.3 + kGap, 0.1, 0.5, 0.2}},
         {3}},
        {"the same edge must meet within the tolerance",
         0,
         {{kSeen, 1, 0.1, 0.1, 0.3, 0.1}, {kSeen, 1, 0.3 + kGap, 0.1, 0.5, 0.2}},
         {2, 2}},
        {"visible never continues into hidden",
         0,
         {{kSeen, 1, 0.1, 0.1, 0.3, 0.1}, {kHid, 2, 0.3 + kGap, 0.1, 0.5, 0.2}},
         {2, 2}},
        {"running back is never taken",
         0,
         {{kSeen, 1, 0.1, 0.1, 0.3, 0.1}, {kSeen, 2, 0.3 + kGap, 0.1, 0.2, 0.3}},
         {2, 2}},
        {"an end that meets another is no free end",
         0,
         {{kSeen, 1, 0.1, 0.1, 0.3, 0.1},
          {kSeen, 2, 0.3 + kGap, 0.1, 0.5, 0.2},
          {kSeen, 3, 0.3 + kGap, 0.1, 0.4, 0.05}},
         {2, 3}},
        {"the next bucket is out of reach without a radius",
         0,
         {{kSilhouette, 1, 0.1, 0.1, 0.301, 0.1}, {kSilhouette, 2, 0.301 + kNextBucket, 0.1, 0.5, 0.2}},
         {2, 2}},
        {"a class's radius reaches the next bucket",
         2,
         {{kSilhouette, 1, 0.1, 0.1, 0.301, 0.1}, {kSilhouette, 2, 0.301 + kNextBucket, 0.1, 0.5, 0.2}},
         {3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(SetControl(0x190012, RlDataNat32(LtNat32(c.radius), LtTypeInt32)), 0u);
        scene_.segments.clear();
        scene_.grid.Release();
        scene_.grid.SetUp(800, 600, kWhole);
        scene_.grid.SetTolerance(1e-6, 16);
        for (const Piece &p : c.pieces)
            scene_.segments[Add(p.flags, p.x0, p.y0, 0.5, p.x1, p.y1, 0.5)].edge = p.edge;
        LineEvents().clear();
        ASSERT_EQ(RlHiddenLineChainAll(scene_), 0u);
        std::multiset<size_t> points;
        for (const LineEvent &e : LineEvents())
            if (e.kind == 'L' || e.kind == 'Y')
                points.insert(e.points.size() / 3);
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(scene_.grid.EndCount(), 0);
    }
}

TEST_F(ContinuousAdmissionTest, ARemnantAlongTheSegmentBesideTheChosenCandidateIsNotDrawn)
{
    // S ends at x = 0.301 (column 150 of 500); T goes on across a gap in
    // that bucket and is continued by C, so T is chosen (S, T and C are
    // drawn as one polyline of four points). V, the other
    // candidate, starts on S and stays within one pixel: with radius 0
    // nothing can continue it, so it is a remnant and is dropped, unless
    // it has class 2 or spans more than a pixel.
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    // V lies along S: overlap removal would have merged it at admission.
    ASSERT_EQ(SetControl(0x19000E, RlDataNat32(0, LtTypeBoolean)), 0u);
    constexpr LtNat32 kSeen = 8 | 0x200;
    struct Case
    {
        const char *what;
        LtNat32 remnantFlags;
        double x0, x1;
        std::multiset<size_t> points;
    } cases[] = {
        {"within a pixel", kSeen, 0.3004, 0.3012, {4}},
        {"of class 2", kSeen | 2, 0.3004, 0.3012, {4, 2}},
        {"over two pixels", kSeen, 0.3001, 0.3014, {4, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        scene_.segments.clear();
        scene_.grid.Release();
        scene_.grid.SetUp(800, 600, kWhole);
        scene_.grid.SetTolerance(1e-6, 16);
        scene_.segments[Add(kSeen, 0.1, 0.5, 0.5, 0.301, 0.5, 0.5)].edge = 1;
        scene_.segments[Add(kSeen, 0.3015, 0.5, 0.5, 0.4, 0.55, 0.5)].edge = 2;
        scene_.segments[Add(kSeen, 0.4005, 0.55, 0.5, 0.5, 0.65, 0.5)].edge = 3;
        const uint32_t v = Add(c.remnantFlags, c.x0, 0.5, 0.5, c.x1, 0.5, 0.5);
        scene_.segments[v].edge = 4;
        ASSERT_TRUE(scene_.segments[v].inGrid);
        LineEvents().clear();
        ASSERT_EQ(RlHiddenLineChainAll(scene_), 0u);
        std::multiset<size_t> points;
        for (const LineEvent &e : LineEvents())
            if (e.kind == 'L' || e.kind == 'Y')
                points.insert(e.points.size() / 3);
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(scene_.grid.EndCount(), 0);
    }
    ASSERT_EQ(SetControl(0x19000E, RlDataNat32(1, LtTypeBoolean)), 0u);
}

// A join test that joins only segments that both have class 4.
LtNat32 JoinClassFour(const RlHlSegment *a, const RlHlSegment *b)
{
    return (a->flags & b->flags & 4) ? 1 : 0;
}

TEST_F(ContinuousAdmissionTest, ASegmentTheJoinTestRefusesIsTakenWhenItLeadsOnToOneItAccepts)
{
    // The join test refuses the middle segment (it lacks class 4); asked
    // again with that bit turned over it accepts, so the middle is taken
    // when a segment the chain joins continues it at its far end, and
    // keeps the bit. Otherwise it is left, and when something it does not
    // lead on to meets its far end, both ends at the corner stop.
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    ASSERT_EQ(SetControl(LI_CONTROL_HL_OUTPUT_MASK, RlDataNat32(9, LtTypeBitfield)), 0u);
    constexpr LtNat32 kEdge = 8 | 4 | 0x200, kMiddle = 8 | 0x200, kHiddenEdge = 1 | 4 | 0x200;
    struct Piece
    {
        LtNat32 flags;
        double x0, y0, x1, y1;
    };
    const Piece first{kEdge, 0.1, 0.1, 0.3, 0.1}, middle{kMiddle, 0.3, 0.1, 0.3, 0.3};
    struct Case
    {
        const char *what;
        std::vector<Piece> pieces;
        std::multiset<size_t> points;
        // Whether the middle segment was drawn with class 4.
        bool middleTurned;
    } cases[] = {
        {"led on to a segment it joins", {first, middle, {kEdge, 0.3, 0.3, 0.5, 0.3}}, {4}, true},
        {"nothing at its far end", {first, middle}, {2, 2}, false},
        {"a hidden segment at its far end",
         {first, middle, {kHiddenEdge, 0.3, 0.3, 0.5, 0.3}},
         {2, 2, 2},
         false},
    };
    RlHiddenLineState *st = RlHiddenLineStateGet();
    ASSERT_NE(st, nullptr);
    st->slots[0] = reinterpret_cast<LtFunc>(JoinClassFour);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        scene_.segments.clear();
        scene_.grid.Release();
        scene_.grid.SetUp(800, 600, kWhole);
        scene_.grid.SetTolerance(1e-6, 16);
        for (const Piece &p : c.pieces)
            Add(p.flags, p.x0, p.y0, 0.5, p.x1, p.y1, 0.5);
        LineEvents().clear();
        ASSERT_EQ(RlHiddenLineChainAll(scene_), 0u);
        std::multiset<size_t> points;
        for (const LineEvent &e : LineEvents())
            if (e.kind == 'L' || e.kind == 'Y')
                points.insert(e.points.size() / 3);
        EXPECT_EQ(points, c.points);
        EXPECT_EQ((scene_.segments[1].flags & 4) != 0, c.middleTurned);
        EXPECT_EQ(scene_.grid.EndCount(), 0);
        if (c.pieces.size() == 3 && !c.middleTurned) {
            // The corner's two ends stopped.
            EXPECT_NE(scene_.segments[0].flags & 0x4000000, 0u);
            EXPECT_NE(scene_.segments[1].flags & 0x2000000, 0u);
        }
    }
    st->slots[0] = nullptr;
}

LtNat32 CoincideAlways(const RlHlSegment *, const RlHlSegment *)
{
    return 1;
}

TEST_F(ContinuousAdmissionTest, ALoneSegmentStoppedAtBothEndsIsSearchedAgainWithItsSetsClassFourBit)
{
    // S (0.2..0.4 on y = 0.1) is the second pass's first start. Its member
    // of another object, which the coincidence callback calls one with it,
    // has class 4: making the set consistent hands S that bit after the
    // chain's identity was copied without it. The built-in join test then
    // refuses S's neighbours (class 4 and 2, not 8 alone) at both ends; the
    // second search with the bit joins them. At ends where three segments
    // meet, the first search made both ends stops, so the second answers
    // "stop" there.
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    LtData f{};
    ASSERT_EQ(LiEntryHiddenLine(12, &f), 0u);
    auto callBack = reinterpret_cast<LtCallBackFunc>(f.value.ptr);
    LtFunc always = reinterpret_cast<LtFunc>(CoincideAlways);
    ASSERT_EQ(callBack(1, LI_CALLBACK_HL_COINCIDENCE, &always), 0u);
    const double c[3] = {0, 0, 0};
    const LtPrimitive parts[2] = {Mesh(CubePositions(c, 1), CubeFaces()),
                                  Mesh(CubePositions(c, 1), CubeFaces())};
    ASSERT_TRUE(parts[0] && parts[1]);
    constexpr LtNat32 kLone = 8, kNeighbour = 8 | 4 | 2;
    struct Piece
    {
        double x0, y0, x1, y1;
    };
    struct Case
    {
        const char *what;
        bool member;
        std::vector<Piece> neighbours;
        std::multiset<size_t> points;
        // The end bits of the polyline drawn from S alone (when it is).
        LtNat32 loneEnds;
    } cases[] = {
        {"a neighbour at each end joins once S has the bit",
         true,
         {{0.4, 0.1, 0.4, 0.3}, {0.2, 0.3, 0.2, 0.1}},
         {4},
         0},
        {"without the member nothing gives S the bit",
         false,
         {{0.4, 0.1, 0.4, 0.3}, {0.2, 0.3, 0.2, 0.1}},
         {2, 2, 2},
         0x800000 | 0x1000000},
        {"three ends at each point: both ends are stops",
         true,
         {{0.4, 0.1, 0.4, 0.3}, {0.4, 0.1, 0.6, 0.3}, {0.2, 0.3, 0.2, 0.1}, {0.1, 0.3, 0.2, 0.1}},
         {2, 2, 2, 2, 2},
         0x2000000 | 0x4000000},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        scene_.segments.clear();
        scene_.grid.Release();
        scene_.grid.SetUp(800, 600, kWhole);
        scene_.grid.SetTolerance(1e-6, 16);
        auto add = [&](LtPrimitive p, LtNat32 flags, const Piece &g) {
            RlHlSegment s{
                p,  0,     0, flags, {{g.x0, g.y0, 0.5, 1}, {g.x1, g.y1, 0.5, 1}}, {{-1, -1}, {-1, -1}},
                {}, false, -1};
            scene_.segments.push_back(s);
            const uint32_t index = uint32_t(scene_.segments.size() - 1);
            EXPECT_EQ(RlHiddenLineSegmentAdmit(scene_, index), 0u);
            return index;
        };
        for (const Piece &n : k.neighbours)
            add(parts[0], kNeighbour, n);
        const Piece lone{0.2, 0.1, 0.4, 0.1};
        const uint32_t s = add(parts[0], kLone, lone);
        ASSERT_TRUE(scene_.segments[s].inGrid);
        if (k.member) {
            RlHlSegment m{
                parts[1], 0,     0, 8 | 4, {{0.2, 0.1, 0.5, 1}, {0.4, 0.1, 0.5, 1}}, {{-1, -1}, {-1, -1}},
                {},       false, -1};
            scene_.segments.push_back(m);
            scene_.segments[s].coincident.push_back(uint32_t(scene_.segments.size() - 1));
        }
        LineEvents().clear();
        ASSERT_EQ(RlHiddenLineChainAll(scene_), 0u);
        std::multiset<size_t> points;
        LtNat32 flags = 0, loneFlags = 0;
        for (const LineEvent &e : LineEvents()) {
            if (e.kind == 'F')
                flags = LtNat32(e.values[0]);
            if (e.kind == 'L' || e.kind == 'Y') {
                points.insert(e.points.size() / 3);
                if (e.points.size() == 6 && std::fabs(e.points[1] - e.points[4]) < 1e-9)
                    loneFlags = flags;
            }
        }
        EXPECT_EQ(points, k.points);
        if (k.loneEnds) {
            EXPECT_EQ(loneFlags & 0x7800000u, k.loneEnds);
        }
        EXPECT_EQ(scene_.grid.EndCount(), 0);
    }
    LtFunc none = nullptr;
    ASSERT_EQ(callBack(1, LI_CALLBACK_HL_COINCIDENCE, &none), 0u);
}

TEST_F(ContinuousAdmissionTest, ACoincidentMemberLetsTheChainGoOnIntoItsObject)
{
    // A segment of one object covering a segment of another (a shared edge
    // of two parts) goes by both: a segment of the covered object meeting
    // its end continues the chain, which it does not without the member.
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    const double c[3] = {0, 0, 0};
    const LtPrimitive parts[2] = {Mesh(CubePositions(c, 1), CubeFaces()),
                                  Mesh(CubePositions(c, 1), CubeFaces())};
    ASSERT_TRUE(parts[0] && parts[1]);
    constexpr LtNat32 kSeen = 8 | 0x200;
    for (const bool covered : {true, false}) {
        SCOPED_TRACE(covered ? "with the member" : "without it");
        scene_.segments.clear();
        scene_.grid.Release();
        scene_.grid.SetUp(800, 600, kWhole);
        scene_.grid.SetTolerance(1e-6, 16);
        auto add = [&](LtPrimitive p, double x0, double y0, double x1, double y1) {
            RlHlSegment s{p,  0,     0, kSeen, {{x0, y0, 0.5, 1}, {x1, y1, 0.5, 1}}, {{-1, -1}, {-1, -1}},
                          {}, false, -1};
            scene_.segments.push_back(s);
            const uint32_t index = uint32_t(scene_.segments.size() - 1);
            EXPECT_EQ(RlHiddenLineSegmentAdmit(scene_, index), 0u);
            return index;
        };
        const uint32_t a = add(parts[0], 0.1, 0.1, 0.3, 0.1);
        LtPrimitive other = parts[1];
        if (covered) {
            const uint32_t b = add(parts[1], 0.1, 0.1, 0.3, 0.1);
            // One of the two is filed and keeps the other as its member.
            const uint32_t kept = scene_.segments[a].inGrid ? a : b;
            ASSERT_EQ(scene_.segments[kept].coincident.size(), 1u);
            other = scene_.segments[scene_.segments[kept].coincident[0]].primitive;
        }
        add(other, 0.3, 0.1, 0.3, 0.3);
        LineEvents().clear();
        ASSERT_EQ(RlHiddenLineChainAll(scene_), 0u);
        std::multiset<size_t> points;
        for (const LineEvent &e : LineEvents())
            if (e.kind == 'L' || e.kind == 'Y')
                points.insert(e.points.size() / 3);
        const std::multiset<size_t> expected =
            covered ? std::multiset<size_t>{3} : std::multiset<size_t>{2, 2};
        EXPECT_EQ(points, expected);
        EXPECT_EQ(scene_.grid.EndCount(), 0);
    }
}

TEST_F(ContinuousAdmissionTest, ChainsStartAtClassFourSegmentsAndClassTwoOnesJoinThem)
{
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    constexpr LtNat32 kSeen = 8 | 0x200;
    // Filed first, a class-4 segment; then a class-2 one that continues it
    // round a corner; last, a class-2 segment of its own in an earlier row
    // of the grid, which the walk meets first. The first pass starts only
    // at class-4 segments, so the class-4 chain comes first, taking the
    // class-2 piece with it; the lone class-2 segment comes in the second.
    Add(kSeen | 4, 0.1, 0.1, 0.5, 0.2, 0.1, 0.5);
    Add(kSeen | 2, 0.2, 0.1, 0.5, 0.2, 0.2, 0.5);
    Add(kSeen | 2, 0.5, 0.05, 0.5, 0.6, 0.05, 0.5);
    LineEvents().clear();
    ASSERT_EQ(RlHiddenLineChainAll(scene_), 0u);
    std::vector<std::vector<double>> drawn;
    for (const LineEvent &e : LineEvents())
        if (e.kind == 'L' || e.kind == 'Y')
            drawn.push_back(e.points);
    ASSERT_EQ(drawn.size(), 2u);
    ASSERT_EQ(drawn[0].size(), 9u);
    EXPECT_EQ(drawn[0][0], 0.1);
    EXPECT_EQ(drawn[0][3], 0.2);
    EXPECT_EQ(drawn[0][6], 0.2);
    EXPECT_EQ(drawn[0][7], 0.2);
    ASSERT_EQ(drawn[1].size(), 6u);
    EXPECT_EQ(drawn[1][1], 0.05);
    EXPECT_EQ(scene_.grid.EndCount(), 0);
}

LtNat32 g_coincidenceAnswer = 0;
int g_coincidenceAsked = 0;

LtNat32 AnswerCoincidence(const RlHlSegment *, const RlHlSegment *)
{
    ++g_coincidenceAsked;
    return g_coincidenceAnswer;
}

TEST_F(ContinuousAdmissionTest, ClassifyingAllChainsGoOnOnlyIntoEqualSetsAndStopAtOverlaps)
{
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    ASSERT_EQ(SetControl(LI_CONTROL_HL_OUTPUT_MASK, RlDataNat32(9, LtTypeBitfield)), 0u);
    // Segments lying along others stay filed as they are.
    ASSERT_EQ(SetControl(0x19000E, RlDataNat32(0, LtTypeBoolean)), 0u);
    LtData f{};
    ASSERT_EQ(LiEntryHiddenLine(12, &f), 0u);
    auto callBack = reinterpret_cast<LtCallBackFunc>(f.value.ptr);
    constexpr LtNat32 kSeen = 8 | 0x200, kHid = 1 | 0x200;
    struct Piece
    {
        LtNat32 flags, user;
        double x0, x1, z;
    };
    // A at 0.1..0.2 and B at 0.2..0.3 on one line, each maybe with a repeat
    // (which becomes its coincident member).
    const Piece a{kSeen, 0, 0.1, 0.2, 0.5}, b{kSeen, 0, 0.2, 0.3, 0.5};
    struct Case
    {
        const char *what;
        bool all, callback;
        std::vector<Piece> pieces;
        // Point counts of the polylines drawn, in any order.
        std::multiset<size_t> points;
    } cases[] = {
        {"one set each: one chain", true, false, {a, b}, {2}},
        {"a segment lying along a filed one ends the chain there",
         true,
         false,
         {a, b, {kSeen, 0, 0.3, 0.4, 0.5}, {kSeen, 0, 0.22, 0.28, 0.5}},
         {2, 2, 2}},
        {"but not when not classifying all",
         false,
         false,
         {a, b, {kSeen, 0, 0.3, 0.4, 0.5}, {kSeen, 0, 0.22, 0.28, 0.5}},
         {2, 2}},
        {"a set of two does not continue a set of one",
         true,
         false,
         {a, b, {kHid, 0, 0.2, 0.3, 0.5}},
         {2, 2}},
        {"it does when not classifying all", false, false, {a, b, {kHid, 0, 0.2, 0.3, 0.5}}, {2}},
        {"a repeat of one object and user word is no member",
         true,
         false,
         {a, {kSeen, 5, 0.2, 0.3, 0.5}, {kHid, 5, 0.2, 0.3, 0.5}},
         {2}},
        {"nor one the coincidence callback calls one", true, true, {a, b, {kHid, 0, 0.2, 0.3, 0.5}}, {2}},
        {"sets of two at one depth", true, false, {a, a, b, b}, {2}},
        {"a member behind its segment is hidden, so the sets differ",
         true,
         false,
         {a, a, b, {kSeen, 0, 0.2, 0.3, 0.5001}},
         {2, 2}},
    };
    for (const Case &c : cases) {
        scene_.segments.clear();
        scene_.grid.Release();
        scene_.grid.SetUp(800, 600, kWhole);
        scene_.grid.SetTolerance(1e-6, 16);
        ASSERT_EQ(SetControl(LI_CONTROL_HL_CLASSIFY_ALL, RlDataNat32(c.all, LtTypeBoolean)), 0u);
        LtFunc answer = c.callback ? reinterpret_cast<LtFunc>(AnswerCoincidence) : nullptr;
        ASSERT_EQ(callBack(1, LI_CALLBACK_HL_COINCIDENCE, &answer), 0u);
        g_coincidenceAnswer = 1;
        g_coincidenceAsked = 0;
        for (const Piece &p : c.pieces) {
            const uint32_t k = Add(p.flags, p.x0, 0.5, p.z, p.x1, 0.5, p.z);
            scene_.segments[k].user = p.user;
        }
        LineEvents().clear();
        ASSERT_EQ(RlHiddenLineChainAll(scene_), 0u) << c.what;
        std::multiset<size_t> points;
        for (const LineEvent &e : LineEvents())
            if (e.kind == 'L' || e.kind == 'Y')
                points.insert(e.points.size() / 3);
        EXPECT_EQ(points, c.points) << c.what;
        EXPECT_EQ(scene_.grid.EndCount(), 0) << c.what;
        if (c.callback) {
            EXPECT_GT(g_coincidenceAsked, 0) << c.what;
        }
    }
    LtFunc none = nullptr;
    ASSERT_EQ(callBack(1, LI_CALLBACK_HL_COINCIDENCE, &none), 0u);
    ASSERT_EQ(SetControl(LI_CONTROL_HL_CLASSIFY_ALL, RlDataNat32(0, LtTypeBoolean)), 0u);
}

TEST_F(ContinuousAdmissionTest, ClassifyingAllAClassFourChainsEndsAreDrawnToNearbyEnds)
{
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    // A class-4 segment, and two pixels beyond its end the end of a class-2
    // segment running off across it (which cannot continue the chain).
    ASSERT_EQ(SetControl(0x190012, RlDataNat32(3, LtTypeInt32)), 0u);
    const double ex = 0.2 + 2.0 / 800, ey = 0.1 + 1.0 / 600;
    for (bool all : {false, true}) {
        scene_.segments.clear();
        scene_.grid.Release();
        scene_.grid.SetUp(800, 600, kWhole);
        scene_.grid.SetTolerance(1e-6, 16);
        ASSERT_EQ(SetControl(LI_CONTROL_HL_CLASSIFY_ALL, RlDataNat32(all, LtTypeBoolean)), 0u);
        Add(8 | 0x200 | 4, 0.1, 0.1, 0.5, 0.2, 0.1, 0.5);
        Add(8 | 0x200 | 2, ex, ey, 0.5, ex, 0.3, 0.5);
        LineEvents().clear();
        ASSERT_EQ(RlHiddenLineChainAll(scene_), 0u);
        std::vector<std::vector<double>> drawn;
        for (const LineEvent &e : LineEvents())
            if (e.kind == 'L' || e.kind == 'Y')
                drawn.push_back(e.points);
        ASSERT_EQ(drawn.size(), 2u) << all;
        ASSERT_EQ(drawn[0].size(), 6u) << all;
        EXPECT_EQ(drawn[0][0], 0.1) << all;
        EXPECT_EQ(drawn[0][3], all ? ex : 0.2) << all;
        EXPECT_EQ(drawn[0][4], all ? ey : 0.1) << all;
    }
    ASSERT_EQ(SetControl(LI_CONTROL_HL_CLASSIFY_ALL, RlDataNat32(0, LtTypeBoolean)), 0u);
}

TEST_F(ContinuousAdmissionTest, WithParametersAChainOfTwoObjectsIsDrawnAsARunOfEach)
{
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    const LtPrimitive a = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    const LtPrimitive b = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    // A zigzag through five points; the second segment, met first by the
    // walk (its first end lies highest), is a's with b's copy as its
    // member, so the chain goes by both objects.
    const double p[5][2] = {{0.1, 0.3}, {0.2, 0.1}, {0.3, 0.3}, {0.4, 0.15}, {0.5, 0.3}};
    struct Case
    {
        const char *what;
        bool parameters;
        // The objects of the third and fourth segments.
        LtPrimitive third, fourth;
        // The polylines drawn: their objects' point counts, in drawing order.
        std::vector<size_t> points;
    } cases[] = {
        {"without parameters: one polyline", false, b, b, {5}},
        {"with them: a run of each object", true, b, b, {3, 3}},
        {"a single segment of the other object is taken into the run", true, b, a, {5}},
    };
    for (const Case &c : cases) {
        scene_.segments.clear();
        scene_.grid.Release();
        scene_.grid.SetUp(800, 600, kWhole);
        scene_.grid.SetTolerance(1e-6, 16);
        ASSERT_EQ(SetControl(LI_CONTROL_HL_PARAMETERS, RlDataNat32(c.parameters, LtTypeBoolean)), 0u);
        const LtPrimitive objects[4] = {a, a, c.third, c.fourth};
        for (int k = 0; k < 4; ++k) {
            // The third segment lies deeper and carries other parameters:
            // taken into a run, it takes its neighbours'.
            const double z = k == 2 ? 0.7 : 0.5;
            RlHlSegment s{objects[k],
                          LtNat32(k),
                          0,
                          8 | 0x200,
                          {{p[k][0], p[k][1], z, 1}, {p[k + 1][0], p[k + 1][1], z, 1}},
                          {{k == 2 ? 99.0 : k, 0}, {k == 2 ? 99.0 : k + 0.5, 0}},
                          {},
                          false,
                          -1};
            scene_.segments.push_back(s);
        }
        // b's copy of the second segment, drawn under it.
        RlHlSegment copy = scene_.segments[1];
        copy.primitive = b;
        scene_.segments.push_back(copy);
        scene_.segments[1].coincident = {4};
        for (uint32_t k = 0; k < 4; ++k)
            ASSERT_TRUE(RlHiddenLineSegmentEnter(scene_, k)) << c.what;
        LineEvents().clear();
        ASSERT_EQ(RlHiddenLineChainAll(scene_), 0u) << c.what;
        std::vector<const LineEvent *> drawn;
        for (const LineEvent &e : LineEvents())
            if (e.kind == 'L' || e.kind == 'Y')
                drawn.push_back(&e);
        ASSERT_EQ(drawn.size(), c.points.size()) << c.what;
        for (size_t i = 0; i < drawn.size(); ++i)
            EXPECT_EQ(drawn[i]->points.size() / 3, c.points[i]) << c.what;
        if (c.parameters && c.points.size() == 1) {
            // The taken-in segment's far end is drawn at the next one's
            // depth with its parameters.
            const LineEvent &e = *drawn[0];
            ASSERT_EQ(e.pointParameters.size(), 10u);
            EXPECT_EQ(e.pointParameters[4], 1.5);
            EXPECT_EQ(e.pointParameters[6], 3.0);
            EXPECT_EQ(e.points[3 * 3 + 2], 0.5);
        }
        if (c.parameters && c.points.size() == 2) {
            // Each run begins where the last ended.
            EXPECT_EQ(drawn[0]->points[6], drawn[1]->points[0]);
            EXPECT_EQ(drawn[0]->points[0], 0.1);
        }
    }
    ASSERT_EQ(SetControl(LI_CONTROL_HL_PARAMETERS, RlDataNat32(0, LtTypeBoolean)), 0u);
}

// What the polyline-segments slot was handed.
std::vector<std::vector<RlHlSegment>> g_handed;

LtStatus HandSegments(LtNat32 count, const RlHlSegment *copies)
{
    g_handed.emplace_back(copies, copies + count + 1);
    LineEvents().push_back({'S', {}});
    return 0;
}

TEST_F(ContinuousAdmissionTest, APointOfAnotherObjectsSegmentComesFromItsMemberOfTheChainsObject)
{
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    const LtPrimitive a = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    const LtPrimitive b = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    ASSERT_EQ(SetControl(LI_CONTROL_HL_PARAMETERS, RlDataNat32(1, LtTypeBoolean)), 0u);
    // a's segment, then round a corner b's, which has a's copy (at
    // another depth, with other parameters) as its member.
    RlHlSegment first{a,  0,     0, 8 | 0x200, {{0.1, 0.1, 0.5, 1}, {0.2, 0.1, 0.5, 1}}, {{1, 1}, {1, 1}},
                      {}, false, -1};
    RlHlSegment second{b,  1,     0, 8 | 0x200, {{0.2, 0.1, 0.5, 1}, {0.2, 0.2, 0.5, 1}}, {{9, 9}, {9, 9}},
                       {}, false, -1};
    RlHlSegment member = second;
    member.primitive = a;
    member.end[1][2] = 0.5002;
    member.parameters[1][0] = 5;
    scene_.segments = {first, second, member};
    scene_.segments[1].coincident = {2};
    for (uint32_t k : {0u, 1u})
        ASSERT_TRUE(RlHiddenLineSegmentEnter(scene_, k));
    LineEvents().clear();
    ASSERT_EQ(RlHiddenLineChainAll(scene_), 0u);
    std::vector<const LineEvent *> drawn;
    for (const LineEvent &e : LineEvents())
        if (e.kind == 'Y')
            drawn.push_back(&e);
    ASSERT_EQ(drawn.size(), 1u) << Kinds();
    ASSERT_EQ(drawn[0]->pointParameters.size(), 6u);
    EXPECT_EQ(drawn[0]->pointParameters[4], 5.0);
    EXPECT_EQ(drawn[0]->points[8], 0.5002);
    ASSERT_EQ(SetControl(LI_CONTROL_HL_PARAMETERS, RlDataNat32(0, LtTypeBoolean)), 0u);
}

TEST_F(ContinuousAdmissionTest, ThePolylineSegmentsSlotGetsTheSegmentOfEveryPointFirst)
{
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    LtData f{};
    ASSERT_EQ(LiEntryHiddenLine(12, &f), 0u);
    auto callBack = reinterpret_cast<LtCallBackFunc>(f.value.ptr);
    LtFunc hand = reinterpret_cast<LtFunc>(HandSegments), none = nullptr;
    ASSERT_EQ(callBack(1, LI_CALLBACK_HL_POLYLINE_SEGMENTS, &hand), 0u);
    // Round a corner, then straight on: the point between the last two is
    // left out.
    for (bool parameters : {false, true}) {
        scene_.segments.clear();
        scene_.grid.Release();
        scene_.grid.SetUp(800, 600, kWhole);
        scene_.grid.SetTolerance(1e-6, 16);
        ASSERT_EQ(SetControl(LI_CONTROL_HL_PARAMETERS, RlDataNat32(parameters, LtTypeBoolean)), 0u);
        const uint32_t a = Add(8 | 0x200, 0.1, 0.1, 0.5, 0.2, 0.1, 0.5);
        const uint32_t b = Add(8 | 0x200, 0.2, 0.1, 0.5, 0.2, 0.2, 0.5);
        const uint32_t c = Add(8 | 0x200, 0.2, 0.2, 0.5, 0.2, 0.3, 0.5);
        for (uint32_t k : {a, b, c})
            for (auto &q : scene_.segments[k].parameters)
                q[0] = q[1] = double(k);
        g_handed.clear();
        LineEvents().clear();
        ASSERT_EQ(RlHiddenLineChainAll(scene_), 0u);
        EXPECT_NE(Kinds().find("(SY)"), std::string::npos) << Kinds();
        ASSERT_EQ(g_handed.size(), 1u);
        const std::vector<RlHlSegment> &copies = g_handed[0];
        ASSERT_EQ(copies.size(), 3u) << parameters;
        // The first point's and the corner's segment, then the last one's.
        EXPECT_EQ(copies[0].end[0][0], 0.1);
        EXPECT_EQ(copies[1].end[0][0], 0.1);
        EXPECT_EQ(copies[2].end[1][1], 0.3);
        for (size_t i = 0; i < copies.size(); ++i) {
            EXPECT_EQ(copies[i].flags, 8u | 0x200) << "no chaining bits";
            EXPECT_EQ(copies[i].parameters[0][0], parameters ? (i == 2 ? 2.0 : 0.0) : -1.0) << i;
            EXPECT_TRUE(copies[i].coincident.empty());
        }
    }
    ASSERT_EQ(callBack(1, LI_CALLBACK_HL_POLYLINE_SEGMENTS, &none), 0u);
    ASSERT_EQ(SetControl(LI_CONTROL_HL_PARAMETERS, RlDataNat32(0, LtTypeBoolean)), 0u);
}

std::vector<RlHlSegment> g_items;

LtStatus TakeItem(const RlHlSegment *s)
{
    g_items.push_back(*s);
    LineEvents().push_back({'I', {}});
    return 0;
}

TEST_F(ContinuousAdmissionTest, ClassifyingAllEachChainIsReportedAsItsFirstSegmentBeforeItIsDrawn)
{
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    LtData f{};
    ASSERT_EQ(LiEntryHiddenLine(12, &f), 0u);
    auto callBack = reinterpret_cast<LtCallBackFunc>(f.value.ptr);
    LtFunc take = reinterpret_cast<LtFunc>(TakeItem), none = nullptr;
    ASSERT_EQ(callBack(1, LI_CALLBACK_HL_ITEM, &take), 0u);
    for (bool all : {false, true}) {
        scene_.segments.clear();
        scene_.grid.Release();
        scene_.grid.SetUp(800, 600, kWhole);
        scene_.grid.SetTolerance(1e-6, 16);
        ASSERT_EQ(SetControl(LI_CONTROL_HL_CLASSIFY_ALL, RlDataNat32(all, LtTypeBoolean)), 0u);
        const uint32_t a = Add(8 | 0x200, 0.1, 0.1, 0.5, 0.2, 0.1, 0.5);
        scene_.segments[a].user = 7;
        Add(8 | 0x200, 0.2, 0.1, 0.5, 0.2, 0.2, 0.5);
        g_items.clear();
        LineEvents().clear();
        ASSERT_EQ(RlHiddenLineChainAll(scene_), 0u);
        if (!all) {
            EXPECT_TRUE(g_items.empty());
            continue;
        }
        ASSERT_EQ(g_items.size(), 1u);
        EXPECT_NE(Kinds().find("I(Y)"), std::string::npos) << Kinds();
        EXPECT_EQ(g_items[0].user, 7u);
        EXPECT_EQ(g_items[0].end[0][0], 0.1);
        EXPECT_EQ(g_items[0].flags & 0xFFFF, 8u | 0x200);
    }
    ASSERT_EQ(callBack(1, LI_CALLBACK_HL_ITEM, &none), 0u);
    ASSERT_EQ(SetControl(LI_CONTROL_HL_CLASSIFY_ALL, RlDataNat32(0, LtTypeBoolean)), 0u);
}

TEST_F(ContinuousAdmissionTest, TheSegmentOverlapTestLooksAlongTheLineWhenClassifyingAll)
{
    ASSERT_EQ(SetControl(0x19000E, RlDataNat32(0, LtTypeBoolean)), 0u);
    struct Case
    {
        const char *what;
        bool all;
        double x0, y0, x1, y1;
        bool overlaps;
    } cases[] = {
        {"an end inside the segment", true, 0.25, 0.5, 0.6, 0.5, true},
        {"the segment's end inside a short one", true, 0.35, 0.5, 0.45, 0.5, true},
        // Only the buckets along the segment are looked at: a longer one
        // whose ends lie beyond them is not met.
        {"a longer one ending far beyond it", true, 0.1, 0.5, 0.9, 0.5, false},
        {"end to end only", true, 0.4, 0.5, 0.6, 0.5, false},
        {"parallel three pixels away", true, 0.25, 0.5 + 3.0 / 600, 0.35, 0.5 + 3.0 / 600, false},
        {"crossing it", true, 0.3, 0.45, 0.3, 0.55, false},
        {"not classifying all", false, 0.25, 0.5, 0.6, 0.5, false},
    };
    for (const Case &c : cases) {
        scene_.segments.clear();
        scene_.grid.Release();
        scene_.grid.SetUp(800, 600, kWhole);
        scene_.grid.SetTolerance(1e-6, 16);
        ASSERT_EQ(SetControl(LI_CONTROL_HL_CLASSIFY_ALL, RlDataNat32(c.all, LtTypeBoolean)), 0u);
        Add(8, c.x0, c.y0, 0.5, c.x1, c.y1, 0.5);
        const uint32_t s = Add(8, 0.2, 0.5, 0.5, 0.4, 0.5, 0.5);
        RlHiddenLineSegmentTake(scene_, s);
        EXPECT_EQ(RlHiddenLineSegmentOverlapsAny(scene_, s), c.overlaps) << c.what;
    }
    ASSERT_EQ(SetControl(LI_CONTROL_HL_CLASSIFY_ALL, RlDataNat32(0, LtTypeBoolean)), 0u);
}

} // namespace

namespace
{

LtStatus g_overlapAnswer = 1;
int g_overlapAsked = 0;

LtStatus AnswerOverlap(const RlHlSegment *, const RlHlSegment *)
{
    ++g_overlapAsked;
    return g_overlapAnswer;
}

// A filed segment's stretch along its longer axis, how many segments it
// covers and whether it is drawn as visible.
struct Stretch
{
    double low, high;
    size_t members;
    bool visible;
};

std::vector<Stretch> FiledStretches(const RlHlScene &scene)
{
    std::vector<Stretch> out;
    for (const RlHlSegment &s : scene.segments) {
        if (!s.inGrid)
            continue;
        const int a = std::fabs(s.end[1][0] - s.end[0][0]) >= std::fabs(s.end[1][1] - s.end[0][1]) ? 0 : 1;
        out.push_back({std::fmin(s.end[0][a], s.end[1][a]), std::fmax(s.end[0][a], s.end[1][a]),
                       s.coincident.size(), (s.flags & 9u) == 8u});
    }
    std::sort(out.begin(), out.end(), [](const Stretch &x, const Stretch &y) { return x.low < y.low; });
    return out;
}

TEST_F(ContinuousAdmissionTest, OverlapsAreCutAtEachOthersEndsAndTheSharedStretchIsFiledOnce)
{
    constexpr LtNat32 kSeen = 8, kHid = 1;
    constexpr double kPx = 1.0 / 600, kY = 0.5;
    struct Piece
    {
        LtNat32 flags;
        double x0, y0, x1, y1;
        // Filed with overlap removal off (duplicates still removed).
        bool plain;
    };
    struct Case
    {
        const char *what;
        std::vector<Piece> pieces;
        std::vector<Stretch> filed;
        LtInt32 slack4;
    } cases[] = {
        {"a new segment on a longer one cuts it in three",
         {{kSeen, 0.1, kY, 0.5, kY, false}, {kSeen, 0.2, kY, 0.3, kY, false}},
         {{0.1, 0.2, 0, true}, {0.2, 0.3, 1, true}, {0.3, 0.5, 0, true}},
         0},
        {"a longer one over a filed one is cut at its ends",
         {{kSeen, 0.2, kY, 0.3, kY, false}, {kSeen, 0.5, kY, 0.1, kY, false}},
         {{0.1, 0.2, 0, true}, {0.2, 0.3, 1, true}, {0.3, 0.5, 0, true}},
         0},
        {"staggered ones share their middle",
         {{kSeen, 0.1, kY, 0.4, kY, false}, {kSeen, 0.2, kY, 0.5, kY, false}},
         {{0.1, 0.2, 0, true}, {0.2, 0.4, 1, true}, {0.4, 0.5, 0, true}},
         0},
        {"the same along y",
         {{kSeen, 0.5, 0.1, 0.5, 0.5, false}, {kSeen, 0.5, 0.3, 0.5, 0.2, false}},
         {{0.1, 0.2, 0, true}, {0.2, 0.3, 1, true}, {0.3, 0.5, 0, true}},
         0},
        {"a visible one over a hidden one: the shared stretch is drawn visible",
         {{kHid, 0.1, kY, 0.5, kY, false}, {kSeen, 0.2, kY, 0.3, kY, false}},
         {{0.1, 0.2, 0, false}, {0.2, 0.3, 1, true}, {0.3, 0.5, 0, false}},
         0},
        {"end to end they stay apart",
         {{kSeen, 0.1, kY, 0.2, kY, false}, {kSeen, 0.2, kY, 0.3, kY, false}},
         {{0.1, 0.2, 0, true}, {0.2, 0.3, 0, true}},
         0},
        {"an outer part under half the tolerance is left out",
         {{kSeen, 0.1, kY, 0.5, kY, false}, {kSeen, 0.1 + 3e-6, kY, 0.3, kY, false}},
         {{0.1 + 3e-6, 0.3, 1, true}, {0.3, 0.5, 0, true}},
         0},
        {"two filed ones that overlap are cut at each other's ends too",
         {{kSeen, 0.1, kY, 0.4, kY, true}, {kSeen, 0.3, kY, 0.6, kY, true}, {kSeen, 0.2, kY, 0.5, kY, false}},
         {{0.1, 0.2, 0, true},
          {0.2, 0.3, 1, true},
          {0.3, 0.4, 1, true},
          {0.4, 0.5, 1, true},
          {0.5, 0.6, 0, true}},
         0},
        {"parallel a pixel apart: two lines",
         {{kSeen, 0.1, 300.2 * kPx, 0.3, 300.2 * kPx, false},
          {kSeen, 0.1, 301.2 * kPx, 0.3, 301.2 * kPx, false}},
         {{0.1, 0.3, 0, true}, {0.1, 0.3, 0, true}},
         0},
        {"parallel a pixel apart within a slack: still two lines",
         {{kSeen | 4, 0.1, 300.2 * kPx, 0.3, 300.2 * kPx, false},
          {kSeen | 4, 0.1, 301.2 * kPx, 0.3, 301.2 * kPx, false}},
         {{0.1, 0.3, 0, true}, {0.1, 0.3, 0, true}},
         2},
        // Slanting across a pixel's edge (their pixel boxes overlap), with
        // the ends on either side of it.
        {"across a pixel's edge under half a pixel apart: one line",
         {{kSeen, 0.1, 300.1 * kPx, 0.3, 300.1 * kPx, false},
          {kSeen, 0.1, 299.8 * kPx, 0.3, 300.3 * kPx, false}},
         {{0.1, 0.3, 1, true}},
         0},
        {"across a pixel's edge over half a pixel apart: two lines",
         {{kSeen, 0.1, 300.1 * kPx, 0.3, 300.1 * kPx, false},
          {kSeen, 0.1, 299.5 * kPx, 0.3, 300.3 * kPx, false}},
         {{0.1, 0.3, 0, true}, {0.1, 0.3, 0, true}},
         0},
    };
    for (const Case &c : cases) {
        scene_.segments.clear();
        scene_.grid.Release();
        scene_.grid.SetUp(800, 600, kWhole);
        scene_.grid.SetTolerance(1e-6, 16);
        ASSERT_EQ(SetControl(0x190013, RlDataNat32(LtNat32(c.slack4), LtTypeInt32)), 0u) << c.what;
        for (const Piece &p : c.pieces) {
            ASSERT_EQ(SetControl(0x19000E, RlDataNat32(p.plain ? 0 : 1, LtTypeBoolean)), 0u);
            Add(p.flags, p.x0, p.y0, 0.5, p.x1, p.y1, 0.5);
        }
        const auto filed = FiledStretches(scene_);
        ASSERT_EQ(filed.size(), c.filed.size()) << c.what;
        for (size_t i = 0; i < filed.size(); ++i) {
            EXPECT_NEAR(filed[i].low, c.filed[i].low, 1e-12) << c.what << " " << i;
            EXPECT_NEAR(filed[i].high, c.filed[i].high, 1e-12) << c.what << " " << i;
            EXPECT_EQ(filed[i].members, c.filed[i].members) << c.what << " " << i;
            EXPECT_EQ(filed[i].visible, c.filed[i].visible) << c.what << " " << i;
        }
        EXPECT_EQ(scene_.grid.EndCount(), int64_t(2 * filed.size())) << c.what;
    }
    ASSERT_EQ(SetControl(0x190013, RlDataNat32(0, LtTypeInt32)), 0u);
}

TEST_F(ContinuousAdmissionTest, CutPiecesCarryTheirDepthAndParametersAlongTheLine)
{
    const uint32_t longer = Add(8, 0.1, 0.5, 0.2, 0.5, 0.5, 0.6);
    scene_.segments[longer].parameters[0][0] = 0;
    scene_.segments[longer].parameters[1][0] = 4;
    // Filed again so that its parameters are those of the filed one.
    RlHiddenLineSegmentTake(scene_, longer);
    ASSERT_TRUE(RlHiddenLineSegmentEnter(scene_, longer));
    Add(8, 0.2, 0.5, 0.3, 0.3, 0.5, 0.4);
    size_t checked = 0;
    for (const RlHlSegment &s : scene_.segments) {
        if (!s.inGrid)
            continue;
        for (int e = 0; e < 2; ++e) {
            // z runs from 0.2 to 0.6 and the parameter from 0 to 4 over x
            // 0.1 to 0.5 on the longer one; the new one lies on it (without
            // parameters).
            EXPECT_NEAR(s.end[e][2], 0.2 + (s.end[e][0] - 0.1), 1e-12);
            if (s.parameters[e][0] != -1) {
                EXPECT_NEAR(s.parameters[e][0], 10 * (s.end[e][0] - 0.1), 1e-12);
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 4u);
}

TEST_F(ContinuousAdmissionTest, TheOverlapCallbackDecidesWhatOverlaps)
{
    LtData f{};
    ASSERT_EQ(LiEntryHiddenLine(12, &f), 0u);
    auto callBack = reinterpret_cast<LtCallBackFunc>(f.value.ptr);
    LtFunc accept = reinterpret_cast<LtFunc>(AnswerOverlap), none = nullptr;
    ASSERT_EQ(callBack(1, LI_CALLBACK_HL_OVERLAP_ACCEPT, &accept), 0u);
    struct Case
    {
        LtStatus answer;
        // Filed segments after a short one on a longer one and a third
        // far away.
        size_t filed;
        bool farFiled;
    } cases[] = {
        {0, 3, true}, // no overlap: both stay whole
        {1, 4, true}, // cut in three, the middle merged
        {3, 1, true}, // both left out, the far one kept
    };
    for (const Case &c : cases) {
        scene_.segments.clear();
        scene_.grid.Release();
        scene_.grid.SetUp(800, 600, kWhole);
        scene_.grid.SetTolerance(1e-6, 16);
        g_overlapAnswer = c.answer;
        g_overlapAsked = 0;
        const uint32_t far = Add(8, 0.1, 0.9, 0.5, 0.5, 0.9, 0.5);
        Add(8, 0.1, 0.5, 0.5, 0.5, 0.5, 0.5);
        Add(8, 0.2, 0.5, 0.5, 0.3, 0.5, 0.5);
        EXPECT_GE(g_overlapAsked, 1) << c.answer;
        EXPECT_EQ(FiledStretches(scene_).size(), c.filed) << c.answer;
        EXPECT_EQ(scene_.segments[far].inGrid, c.farFiled) << c.answer;
    }
    ASSERT_EQ(callBack(1, LI_CALLBACK_HL_OVERLAP_ACCEPT, &none), 0u);
}

TEST_F(ContinuousAdmissionTest, LineEndsBesideAVisibleClassFourArcsEndAreMovedOntoIt)
{
    // A run caches the driver's calls the arcs are drawn through.
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    constexpr double kPi = 3.141592653589793;
    const double centre[4] = {0.5, 0.5, 0.5, 1}, r = 0.2;
    struct Case
    {
        const char *what;
        LtNat32 arc, line;
        // The line's end beside the arc's start at (0.7, 0.5), in its bucket
        // when the offset is small (the start's y comes out a hair under
        // 0.5).
        double offset;
        bool moved;
    } cases[] = {
        {"a visible class-4 arc takes the line's end", 8 | 4 | 0x200, 8 | 4 | 0x200, 0.0004, true},
        {"a line of class 2 too", 8 | 4 | 0x200, 8 | 2 | 0x200, 0.0004, true},
        {"an arc without class 4 leaves it", 8 | 0x200, 8 | 4 | 0x200, 0.0004, false},
        {"a hidden line stays", 8 | 4 | 0x200, 1 | 4 | 0x200, 0.0004, false},
        {"an end two buckets away stays", 8 | 4 | 0x200, 8 | 4 | 0x200, 0.004, false},
    };
    for (const Case &c : cases) {
        scene_.segments.clear();
        scene_.grid.Release();
        scene_.grid.SetUp(800, 600, kWhole);
        scene_.grid.SetTolerance(1e-6, 16);
        const uint32_t line = Add(c.line, 0.7 + c.offset, 0.5 - c.offset, 0.5, 0.7 + c.offset, 0.3, 0.5);
        for (int k = 0; k < 8; ++k) {
            RlHlSegment s{nullptr, 0, 0, c.arc, {}, {{-1, -1}, {-1, -1}}, {}, false, -1};
            for (int e = 0; e < 2; ++e) {
                const double a = (k + e) * kPi / 16;
                s.end[e][0] = centre[0] + r * std::cos(a);
                s.end[e][1] = centre[1] + r * std::sin(a);
                s.end[e][2] = 0.5;
                s.end[e][3] = 1;
            }
            scene_.segments.push_back(s);
            bool refused = true;
            ASSERT_EQ(RlHiddenLineCircleAddSegment(scene_, uint32_t(scene_.segments.size() - 1), centre, r,
                                                   &refused),
                      0u);
        }
        ASSERT_EQ(RlHiddenLineCirclesResolve(scene_), 0u) << c.what;
        const RlHlSegment &l = scene_.segments[line];
        EXPECT_NEAR(l.end[0][0], c.moved ? 0.7 : 0.7 + c.offset, 1e-12) << c.what;
        EXPECT_NEAR(l.end[0][1], c.moved ? 0.5 : 0.5 - c.offset, 1e-12) << c.what;
        EXPECT_EQ(l.end[1][0], 0.7 + c.offset) << c.what;
        // Filed where it now ends: taking it out empties the grid.
        RlHiddenLineSegmentTake(scene_, line);
        EXPECT_EQ(scene_.grid.EndCount(), 0) << c.what;
    }
}

TEST_F(ContinuousHiddenLineTest, AnEdgeLyingAlongAnotherIsDrawnOnce)
{
    const double eye[3] = {0, 0, 10};
    Look(eye);
    // A unit square standing a hair's breadth above the middle of a 4 x 1
    // one's top side: the outlines are 10 and 4 long, and 1 of it lies
    // along the other within a small part of a pixel, meeting it nowhere
    // (no crossing breaks either). The squares face the eye, so lengths on
    // the screen keep their ratios.
    const double y = -0.3, e = 1e-4;
    SetList({Mesh({-2, y - 1, 0, 2, y - 1, 0, 2, y, 0, -2, y, 0}, {{0, 1, 2, 3}}),
             Mesh({-0.5, y + e, 0, 0.5, y + e, 0, 0.5, y + e + 1, 0, -0.5, y + e + 1, 0}, {{0, 1, 2, 3}})});
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    const double plain = Length(Polylines());
    struct Case
    {
        bool overlaps, duplicates;
        double length;
    } cases[] = {
        {true, true, plain * 13 / 14},
        {true, false, plain * 13 / 14},
        // Not a repeat end for end: drawn twice.
        {false, true, plain},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(SetControl(0x19000E, RlDataNat32(c.overlaps, LtTypeBoolean)), 0u);
        ASSERT_EQ(SetControl(0x19000D, RlDataNat32(c.duplicates, LtTypeBoolean)), 0u);
        LineEvents().clear();
        ASSERT_EQ(Continuous(), 0u);
        EXPECT_NEAR(Length(Polylines()), c.length, 1e-4 * plain) << c.overlaps << c.duplicates;
    }
    ASSERT_EQ(SetControl(0x19000E, RlDataNat32(1, LtTypeBoolean)), 0u);
    ASSERT_EQ(SetControl(0x19000D, RlDataNat32(1, LtTypeBoolean)), 0u);
}

} // namespace

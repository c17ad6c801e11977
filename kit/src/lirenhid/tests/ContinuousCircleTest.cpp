// The continuous style's circles: a tessellated cylinder seen along its
// axis, its rim offered as circle segments through the segment filter and
// fitted by the circle callback, comes out as one circle; with part of the
// rim covered, as one arc whose ends are where the cover's edge crosses
// the rim; circles the callback gives with a radius of 0 or not a number
// are no circles and the rim is drawn as lines; and the angle of a point
// around a centre.
#include "LineRendererFixture.h"
#include "hl_state.h"
#include "lirenhid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// The fixture uses this for both width and height of the image. The tests do not write down pixel
// values that follow from it; SetUp projects world points to find where the rim lands, so the size
// can change without new expected numbers.
constexpr LtNat32 kSide = 150;
constexpr int kSides = 64;
constexpr double kPi = 3.141592653589793;

// The circle the callback answers, in screen units, and the radius it
// gives (the true one unless a case says otherwise).
double g_centre[2], g_radius, g_answered;

// Marks whatever segment it is handed with 0x20000 and answers 1, without looking at its shape.
// The choice of what really belongs to the circle is left to FitRim, which is asked through the
// second slot.
LtStatus MayBeRound(RlHlSegmentDescription *d)
{
    d->flags |= 0x20000;
    return 1;
}

// Takes a segment whose two ends lie on the rim (or on its sides' chords).
LtStatus FitRim(RlHlReplaceRecord *r)
{
    // The margin of 0.002 of the radius has to let in ends that lie inside a chord, where a side
    // was cut. The middle of one of the 64 sides is at cos(pi / 64) = 0.9988 of the radius, 0.0012
    // short, and passes. The far rim, seen from 11 instead of 9 units away, is about 18 percent
    // smaller and is turned down.
    for (const auto &e : r->end) {
        const double d = std::hypot(e[0] - g_centre[0], e[1] - g_centre[1]);
        if (std::fabs(d - g_radius) > 0.002 * g_radius)
            return 0;
    }
    r->centre[0] = g_centre[0];
    r->centre[1] = g_centre[1];
    r->centre[2] = 0;
    r->centre[3] = 1;
    // The radius answered is kept apart from the one tested above, so a case can hand back 0 or a
    // value that is not a number while the ends are still recognised by the true radius.
    r->radius = g_answered;
    return 1;
}

class ContinuousCircleTest : public LineRendererTest
{
protected:
    void SetUp() override
    {
        LineRendererTest::SetUp();
        ASSERT_EQ(LiViewSetResolution(nullptr, kSide, kSide, 1.0), 0u);
        // The eye is on the cylinder's axis, so both rims project to circles about one centre,
        // with the near one the larger. The view must be set before the projections at the end of
        // this method, because the expected centre and radius are computed through it.
        const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 2, 40), 0u);
        LtData f{};
        ASSERT_EQ(LiEntryHiddenLine(12, &f), 0u);
        // Query 12 answers the module's function for setting callbacks as a bare pointer. It is
        // kept in the fixture because TearDown and several tests set slots through it again.
        callBack_ = reinterpret_cast<LtCallBackFunc>(f.value.ptr);
        LtFunc filter = reinterpret_cast<LtFunc>(MayBeRound), fit = reinterpret_cast<LtFunc>(FitRim);
        ASSERT_EQ(callBack_(1, LI_CALLBACK_HL_SEGMENT_FILTER, &filter), 0u);
        ASSERT_EQ(callBack_(1, LI_CALLBACK_HL_SEGMENT_REPLACE, &fit), 0u);
        // The near rim's circle on the screen.
        double c[4], p[4];
        const double wc[3] = {0, 0, 1}, wp[3] = {1, 0, 1};
        LiViewProjectWorldToScreen(wc, c);
        LiViewProjectWorldToScreen(wp, p);
        // Projected points are homogeneous, so they are divided by their fourth component. The
        // second point is the rim's corner at angle 0, which makes the radius that of the circle
        // through the corners, not one touching the sides.
        g_centre[0] = c[0] / c[3];
        g_centre[1] = c[1] / c[3];
        g_radius = g_answered = std::hypot(p[0] / p[3] - g_centre[0], p[1] / p[3] - g_centre[1]);
    }

    void TearDown() override
    {
        // Clears the two slots SetUp filled, and no others: a test that fills a further slot, such
        // as the coincidence or the item slot, has to empty it itself.
        LtFunc none = nullptr;
        callBack_(1, LI_CALLBACK_HL_SEGMENT_FILTER, &none);
        callBack_(1, LI_CALLBACK_HL_SEGMENT_REPLACE, &none);
        LineRendererTest::TearDown();
    }

    // A cylinder of radius 1 along z from -1 to 1, its caps closed.
    LtPrimitive Cylinder()
    {
        // Points go in pairs: number 2k is on the near rim and 2k + 1 behind it on the far one.
        // The face lists below depend on this order.
        std::vector<double> p;
        for (int k = 0; k < kSides; ++k)
            for (double z : {1.0, -1.0}) {
                p.push_back(std::cos(2 * kPi * k / kSides));
                p.push_back(std::sin(2 * kPi * k / kSides));
                p.push_back(z);
            }
        std::vector<std::vector<LtNat32>> faces(2);
        for (int k = 0; k < kSides; ++k) {
            // The near cap takes its corners counter-clockwise as seen from +z, the far cap in
            // reverse, and the sides run a, a + 1, b + 1, b, so that all of them turn their front
            // outwards. The modulo closes the ring: for k = 63, b is point 0 again.
            faces[0].push_back(LtNat32(2 * k));
            faces[1].push_back(LtNat32(2 * (kSides - 1 - k) + 1));
            const LtNat32 a = LtNat32(2 * k), b = LtNat32(2 * ((k + 1) % kSides));
            faces.push_back({a, a + 1, b + 1, b});
        }
        return Mesh(p, faces);
    }

    LtCallBackFunc callBack_ = nullptr;
};

TEST_F(ContinuousCircleTest, ARimSeenAlongItsAxisIsOneCircle)
{
    SetList({Cylinder()});
    ASSERT_EQ(LiExecute(kRlHiddenLineContinuousPass), 0u);
    ASSERT_EQ(Count('C'), 1u) << Kinds();
    EXPECT_EQ(Count('A'), 0u);
    // Nothing else shows: the sides are edge-on behind the near cap.
    EXPECT_EQ(Count('L') + Count('Y'), 0u) << Kinds();
    // For an event of kind 'C' the values are the centre in 0 and 1, a point of the circle in 2
    // and 3, and the radius in 4.
    for (const LineEvent &e : LineEvents())
        if (e.kind == 'C') {
            EXPECT_NEAR(e.values[0], g_centre[0], 1e-5);
            EXPECT_NEAR(e.values[1], g_centre[1], 1e-5);
            EXPECT_NEAR(e.values[4], g_radius, 1e-5);
            // The circle's point lies the radius to the right.
            EXPECT_NEAR(e.values[2] - e.values[0], g_radius, 1e-12);
        }
}

TEST_F(ContinuousCircleTest, ACoveredRimIsOneArcBetweenTheCoversCrossings)
{
    // A wall nearer the eye covers the rim left of world x = 0.3 there.
    const double x0 = 0.3, z = 3;
    // The wall is 7 units from the eye and the rim 9, so in the rim's plane the wall's edge falls
    // at x = 0.3 * 9 / 7, about 0.386. That is near 67 degrees on the rim, and by symmetry near
    // 293, both inside a side and not at a corner.
    SetList({Cylinder(), Mesh({-5, -5, z, x0, -5, z, x0, 5, z, -5, 5, z}, {{0, 1, 2, 3}})});
    ASSERT_EQ(LiExecute(kRlHiddenLineContinuousPass), 0u);
    ASSERT_EQ(Count('A'), 1u) << Kinds();
    EXPECT_EQ(Count('C'), 0u);
    // Where the wall's edge (a vertical line on the screen) crosses the
    // rim's sides: the arc's ends lie in those directions.
    double w[4];
    // Any point of the wall's right edge would do, since the edge is parallel to the image's
    // vertical and projects to one screen x.
    const double edge[3] = {x0, 0, z};
    LiViewProjectWorldToScreen(edge, w);
    const double xs = w[0] / w[3];
    std::vector<double> angles;
    for (int k = 0; k < kSides; ++k) {
        double a[4], b[4];
        const double wa[3] = {std::cos(2 * kPi * k / kSides), std::sin(2 * kPi * k / kSides), 1};
        const double wb[3] = {std::cos(2 * kPi * (k + 1) / kSides), std::sin(2 * kPi * (k + 1) / kSides), 1};
        LiViewProjectWorldToScreen(wa, a);
        LiViewProjectWorldToScreen(wb, b);
        const double ax = a[0] / a[3], ay = a[1] / a[3], bx = b[0] / b[3], by = b[1] / b[3];
        // The product is negative when the two ends of the side lie on opposite sides of the
        // wall's edge. The check after the loop that exactly two sides were found protects the use
        // of angles[0] and angles[1].
        if ((ax - xs) * (bx - xs) < 0) {
            // The crossing is taken on the straight side, not on the circle, because it is the
            // tessellated edge that gets covered. Its direction from the centre then gives the
            // angle, brought into the range above 0 up to 2 pi.
            const double y = ay + (xs - ax) * (by - ay) / (bx - ax);
            double angle = std::atan2(y - g_centre[1], xs - g_centre[0]);
            if (angle <= 0)
                angle += 2 * kPi;
            angles.push_back(angle);
        }
    }
    ASSERT_EQ(angles.size(), 2u);
    // Turns a screen distance of 1e-5 into the angle it spans at the rim, so the ends are held to
    // the same accuracy as the radius.
    const double t = 1e-5 / g_radius;
    for (const LineEvent &e : LineEvents())
        if (e.kind == 'A') {
            // For an event of kind 'A' the centre is in values 0 and 1, the start in 2 and 3, the
            // end in 4 and 5, and the radius in 6, where a circle has it in 4.
            const double r = e.values[6];
            EXPECT_NEAR(r, g_radius, 1e-5);
            const double start = std::atan2(e.values[3] - e.values[1], e.values[2] - e.values[0]);
            const double end = std::atan2(e.values[5] - e.values[1], e.values[4] - e.values[0]);
            auto unit = [](double a) { return a <= 0 ? a + 2 * kPi : a; };
            // The visible part runs counter-clockwise through angle 0 from
            // the crossing below the centre to the one above.
            const double low = std::fmax(angles[0], angles[1]), high = std::fmin(angles[0], angles[1]);
            // Since the arc passes over angle 0, it starts at the larger angle, near 293 degrees,
            // and ends at the smaller, near 67. Comparing them in ascending order would describe
            // the covered part instead.
            EXPECT_NEAR(unit(start), low, t);
            EXPECT_NEAR(unit(end), high, t);
        }
}

TEST_F(ContinuousCircleTest, RadiiThatAreNoCirclesLeaveTheRimToTheLines)
{
    struct Case
    {
        const char *what;
        double answered;
        size_t circles;
    } cases[] = {
        {"the true radius", 0, 1},
        {"a negative radius: the distance to the first end", -1, 1},
        {"radius 0", 0, 0},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
        {"infinite", std::numeric_limits<double>::infinity(), 0},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case &c = cases[k];
        // The first case's listed 0 is not used: the true radius is known only after SetUp has
        // projected the rim. The negative case must still come out at the true radius, because a
        // side's first end is a corner and lies exactly that far from the centre.
        g_answered = k == 0 ? g_radius : c.answered;
        SetList({Cylinder()});
        // Events pile up from run to run in the fixture's list, so it is emptied before the pass;
        // otherwise the counts would include the cases before.
        LineEvents().clear();
        ASSERT_EQ(LiExecute(kRlHiddenLineContinuousPass), 0u) << c.what;
        EXPECT_EQ(Count('C'), c.circles) << c.what;
        if (c.circles) {
            for (const LineEvent &e : LineEvents()) {
                if (e.kind == 'C') {
                    EXPECT_NEAR(e.values[4], g_radius, 1e-9) << c.what;
                }
            }
            EXPECT_EQ(Count('Y'), 0u) << c.what;
        } else {
            // The rim as one closed polyline of its 64 sides.
            ASSERT_EQ(Count('Y'), 1u) << c.what;
            for (const LineEvent &e : LineEvents()) {
                if (e.kind == 'Y') {
                    // A closed polyline repeats its first point at the end, so 64 sides make 65
                    // points of three coordinates, 195 numbers.
                    EXPECT_EQ(e.points.size(), 3u * (kSides + 1)) << c.what;
                }
            }
        }
    }
}

TEST_F(ContinuousCircleTest, CoincidentCopiesDrawTheRimOnce)
{
    // The two rims coincide exactly, so a second circle here would mean that a stretch shared by
    // two objects was drawn for each of them.
    SetList({Cylinder(), Cylinder()});
    ASSERT_EQ(LiExecute(kRlHiddenLineContinuousPass), 0u);
    EXPECT_EQ(Count('C'), 1u) << Kinds();
    EXPECT_EQ(Count('A'), 0u);
}

// Arcs of a circle of radius 0.2 about (0.5, 0.5), each offered as eight
// segments, resolved and drawn; what is drawn, by angle.
struct ArcPiece
{
    // Pieces of one object carry different user words in the tables below, which keeps them apart
    // as arcs. An end may pass 360 to cross angle 0: 300 to 380 covers 300 up to 20.
    LtPrimitive primitive;
    LtNat32 flags, user;
    double from, to; // degrees, counter-clockwise
    double z = 0.5;
};
struct DrawnArc
{
    // For a circle both angles stay 0, which is why the tables write it as 'C', 0, 0. An arc that
    // ends at a full turn is reported as ending at 0, not at 360.
    char kind;
    double from, to; // degrees of an arc's ends
    bool visible;
};
constexpr double kArcCentre[4] = {0.5, 0.5, 0.5, 1}, kArcRadius = 0.2;

::testing::AssertionResult DrawArcs(const std::vector<ArcPiece> &pieces, std::vector<DrawnArc> *drawn)
{
    // Gives a homogeneous point with w = 1. The end of one segment and the start of the next are
    // computed from the same angle, so the eight segments of a piece meet without gaps; 0 to 180
    // is offered in steps of 22.5 degrees.
    auto point = [&](double degrees, double z, double *p) {
        p[0] = kArcCentre[0] + kArcRadius * std::cos(degrees * kPi / 180);
        p[1] = kArcCentre[1] + kArcRadius * std::sin(degrees * kPi / 180);
        p[2] = z;
        p[3] = 1;
    };
    RlHlScene scene;
    for (const ArcPiece &p : pieces)
        for (int k = 0; k < 8; ++k) {
            // The two pairs of -1 are the segment's parameters; the coincidence test checks that
            // an arc handed to the callback has -1 there as well. The ends are filled in just
            // below.
            RlHlSegment s{p.primitive, 0, p.user, p.flags, {}, {{-1, -1}, {-1, -1}}, {}, false, -1};
            point(p.from + (p.to - p.from) * k / 8, p.z, s.end[0]);
            point(p.from + (p.to - p.from) * (k + 1) / 8, p.z, s.end[1]);
            scene.segments.push_back(s);
            // Starts as true so that a call that returns without setting it counts as a refusal.
            // The segment has to be in scene.segments before the call, which is given its index
            // and not the segment.
            bool refused = true;
            if (RlHiddenLineCircleAddSegment(scene, uint32_t(scene.segments.size() - 1), kArcCentre,
                                             kArcRadius, &refused) != 0 ||
                refused)
                return ::testing::AssertionFailure() << "a segment was not taken as a circle's";
        }
    LineEvents().clear();
    // Every arc's edge flags are sent.
    RlHiddenLineStateGet()->lastEdgeFlags = ~LtNat32(0);
    if (LtStatus status = RlHiddenLineCirclesResolve(scene))
        return ::testing::AssertionFailure() << "resolving answered " << status;
    drawn->clear();
    // Visibility is not part of an arc's event but comes in an 'F' event ahead of it, which can
    // hold for several arcs in a row, so the last flags seen are carried along.
    LtNat32 flags = 0;
    for (const LineEvent &e : LineEvents()) {
        if (e.kind == 'F')
            flags = LtNat32(e.values[0]);
        if (e.kind != 'A' && e.kind != 'C')
            continue;
        if (std::fabs(e.values[0] - kArcCentre[0]) > 1e-12 ||
            std::fabs(e.values[e.kind == 'C' ? 4 : 6] - kArcRadius) > 1e-12)
            return ::testing::AssertionFailure() << "an arc off the circle";
        // Brings atan2's angle into the range from 0 up to 360: -90 becomes 270. A value just
        // below 0 from rounding, such as -1e-12, becomes 0; without that an arc starting at angle
        // 0 could be sorted last.
        auto degrees = [](double y, double x) {
            const double a = std::atan2(y, x) * 180 / kPi;
            return a < -1e-9 ? a + 360 : std::fmax(a, 0.0);
        };
        DrawnArc d{e.kind, 0, 0, (flags & 9u) == 8u};
        if (e.kind == 'A') {
            d.from = degrees(e.values[3] - kArcCentre[1], e.values[2] - kArcCentre[0]);
            d.to = degrees(e.values[5] - kArcCentre[1], e.values[4] - kArcCentre[0]);
        }
        drawn->push_back(d);
    }
    // The order of drawing is not under test, so the arcs are sorted by their start. The expected
    // lists must therefore be written in ascending order of start too.
    std::sort(drawn->begin(), drawn->end(),
              [](const DrawnArc &x, const DrawnArc &y) { return x.from < y.from; });
    return ::testing::AssertionSuccess();
}

void ExpectDrawn(const char *what, const std::vector<DrawnArc> &drawn, const std::vector<DrawnArc> &expected)
{
    // Stops this helper before the loop indexes past the shorter list. As a fatal check in a
    // helper it leaves only the helper, and the caller goes on with its next case.
    ASSERT_EQ(drawn.size(), expected.size()) << what;
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].kind, expected[i].kind) << what;
        EXPECT_NEAR(drawn[i].from, expected[i].from, 1e-6) << what;
        EXPECT_NEAR(drawn[i].to, expected[i].to, 1e-6) << what;
        EXPECT_EQ(drawn[i].visible, expected[i].visible) << what;
    }
}

TEST_F(ContinuousCircleTest, ArcsOfOneStretchAreDrawnOnceAndArcsEndToEndJoin)
{
    // A run caches the driver's calls the arcs are drawn through.
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    // The three meshes are alike on purpose: they serve only as distinct objects for the arcs to
    // belong to, and their triangles have no part in the arcs offered.
    const LtPrimitive one = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    const LtPrimitive other = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    const LtPrimitive third = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    constexpr LtNat32 kSeen = 8 | 0x200, kHid = 1 | 0x200;
    // For example, 0 to 90 of one object and 45 to 135 of another are cut at 45 and 90. The middle
    // stretch is drawn once for both, and the three stay separate because neighbouring stretches
    // do not stand for the same objects. Where a seen and a hidden arc share a stretch, it comes
    // out as seen.
    struct Case
    {
        const char *what;
        std::vector<ArcPiece> pieces;
        std::vector<DrawnArc> drawn;
    } cases[] = {
        {"two halves join into a circle",
         {{one, kSeen, 1, 0, 180}, {one, kSeen, 2, 180, 360}},
         {{'C', 0, 0, true}}},
        {"arcs meeting across angle 0 join",
         {{one, kSeen, 1, 300, 360.5}, {one, kSeen, 2, 0.5, 60}},
         {{'A', 300, 60, true}}},
        {"arcs of two objects stay two",
         {{one, kSeen, 1, 0, 90}, {other, kSeen, 1, 90, 180}},
         {{'A', 0, 90, true}, {'A', 90, 180, true}}},
        {"a gap between them: two arcs",
         {{one, kSeen, 1, 0, 80}, {one, kSeen, 2, 100, 180}},
         {{'A', 0, 80, true}, {'A', 100, 180, true}}},
        {"one stretch of two objects is drawn once, seen",
         {{one, kHid, 1, 20, 90}, {other, kSeen, 1, 20, 90}},
         {{'A', 20, 90, true}}},
        {"an arc marked 0x10 within another of its object gives it its visibility",
         {{one, kHid, 1, 0, 120}, {one, kSeen | 0x10, 2, 30, 60}},
         {{'A', 0, 120, true}}},
        {"unmarked it is its own, and the stretch they share is drawn once, seen",
         {{one, kHid, 1, 0, 120}, {one, kSeen, 2, 30, 60}},
         {{'A', 0, 30, false}, {'A', 30, 60, true}, {'A', 60, 120, false}}},
        {"overlapping arcs of two objects are cut where they overlap",
         {{one, kSeen, 1, 0, 90}, {other, kSeen, 1, 45, 135}},
         {{'A', 0, 45, true}, {'A', 45, 90, true}, {'A', 90, 135, true}}},
        {"and across angle 0",
         {{one, kSeen, 1, 300, 380}, {other, kSeen, 1, 0.5, 60}},
         {{'A', 0.5, 20, true}, {'A', 20, 60, true}, {'A', 300, 0.5, true}}},
        {"two hidden ones: drawn once, hidden",
         {{one, kHid, 1, 20, 90}, {other, kHid, 1, 20, 90}},
         {{'A', 20, 90, false}}},
        {"stretches of two objects join where each object's arcs join",
         {{one, kSeen, 1, 0, 180},
          {other, kSeen, 1, 0, 180},
          {one, kSeen, 2, 180, 360},
          {other, kSeen, 2, 180, 360}},
         {{'C', 0, 0, true}}},
        {"not when an object of one stretch has no arc to join on the other",
         {{one, kSeen, 1, 0, 180},
          {other, kSeen, 1, 0, 180},
          {one, kSeen, 2, 180, 360},
          {third, kSeen, 1, 180, 360}},
         {{'A', 0, 180, true}, {'A', 180, 0, true}}},
        {"nor when the stretches stand for different numbers of arcs",
         {{one, kSeen, 1, 0, 180}, {other, kSeen, 1, 0, 180}, {one, kSeen, 2, 180, 360}},
         {{'A', 0, 180, true}, {'A', 180, 0, true}}},
        // An object's arc filed last is its first; the stretches are
        // compared in that order.
        {"a refused join is asked again with the silhouette bit of the second arc turned over",
         {{other, kSeen, 1, 200, 300}, {one, 8 | 0x1000, 2, 90, 180}, {one, 8 | 4, 1, 0, 90}},
         {{'A', 0, 180, true}, {'A', 200, 300, true}}},
        {"but not when the second arc's stretch is the last",
         {{one, 8 | 0x1000, 2, 90, 180}, {one, 8 | 4, 1, 0, 90}},
         {{'A', 0, 90, true}, {'A', 90, 180, true}}},
    };
    // The mask 9 is 8 and 1 together, letting hidden arcs through beside the visible ones. Cases
    // that expect an arc with visible false depend on it. It is set after the ordinary run above
    // and put to 2 at the end.
    ASSERT_EQ(SetControl(LI_CONTROL_HL_OUTPUT_MASK, RlDataNat32(9, LtTypeBitfield)), 0u);
    for (const Case &c : cases) {
        std::vector<DrawnArc> drawn;
        ASSERT_TRUE(DrawArcs(c.pieces, &drawn)) << c.what;
        ExpectDrawn(c.what, drawn, c.drawn);
    }
    ASSERT_EQ(SetControl(LI_CONTROL_HL_OUTPUT_MASK, RlDataNat32(2, LtTypeBitfield)), 0u);
}

// The coincidence callback: the arc of the keeper stands for the other
// (none: it answers the fixed answer); the arcs it was asked about.
LtPrimitive g_keeper;
LtNat32 g_coincides;
std::vector<RlHlSegment> g_asked;

// Keeps copies of both arcs, so they can be looked at after the call. When there is a keeper it
// answers 1 or 2 by its place in the pair, so the test does not depend on which object's arc is
// passed first.
LtNat32 Coincides(const RlHlSegment *a, const RlHlSegment *b)
{
    g_asked.push_back(*a);
    g_asked.push_back(*b);
    if (!g_keeper)
        return g_coincides;
    return a->primitive == g_keeper ? 1 : b->primitive == g_keeper ? 2 : 0;
}

TEST_F(ContinuousCircleTest, TheCoincidenceCallbackDecidesWhichArcsOfOneStretchAreOne)
{
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    const LtPrimitive one = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    const LtPrimitive other = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    constexpr LtNat32 kSeen = 8 | 0x200;
    LtFunc coincides = reinterpret_cast<LtFunc>(Coincides), none = nullptr;
    ASSERT_EQ(callBack_(1, LI_CALLBACK_HL_COINCIDENCE, &coincides), 0u);
    // One stretch of two objects beside the first object's other half: the
    // halves join only when the stretch stands for the first object alone.
    const std::vector<ArcPiece> pieces = {
        {one, kSeen, 1, 0, 180}, {other, kSeen | 0x4, 1, 0, 180}, {one, kSeen, 2, 180, 360}};
    const std::vector<DrawnArc> two = {{'A', 0, 180, true}, {'A', 180, 0, true}};
    struct Case
    {
        const char *what;
        LtPrimitive keeper;
        LtNat32 answer;
        std::vector<DrawnArc> drawn;
    } cases[] = {
        {"both stay", nullptr, 0, two},
        {"an answer other than 1 and 2: both stay", nullptr, 7, two},
        {"the first object's arc stands for both", one, 0, {{'C', 0, 0, true}}},
        {"the second object's arc stands for both: it cannot join the other half", other, 0, two},
    };
    for (const Case &c : cases) {
        g_keeper = c.keeper;
        g_coincides = c.answer;
        g_asked.clear();
        std::vector<DrawnArc> drawn;
        ASSERT_TRUE(DrawArcs(pieces, &drawn)) << c.what;
        ExpectDrawn(c.what, drawn, c.drawn);
        // Asked once, about the two objects' arcs of the first stretch, as
        // arcs from start to end at their depth with their flags whole.
        ASSERT_EQ(g_asked.size(), 2u) << c.what;
        // Two entries are one question. The arc from 180 to 360 shares its stretch with no other
        // and is not asked about.
        EXPECT_NE(g_asked[0].primitive, g_asked[1].primitive) << c.what;
        for (const RlHlSegment &s : g_asked) {
            EXPECT_TRUE(s.primitive == one || s.primitive == other) << c.what;
            if (s.primitive == other) {
                // Compares the low ten bits, 0x20C here: 0x200, 8 and the 0x4 that only this
                // object's arc was given. It shows that the callback sees an arc's own flags, not
                // a mixture of the two.
                EXPECT_EQ(s.flags & 0x3FF, kSeen | 0x4) << c.what;
            }
            EXPECT_NEAR(std::hypot(s.end[0][0] - kArcCentre[0], s.end[0][1] - kArcCentre[1]), kArcRadius,
                        1e-9);
            // Angle 0 is at (0.7, 0.5) and angle 180 at (0.3, 0.5), so these two lines also fix
            // the direction: the arc is handed over from its start to its end.
            EXPECT_NEAR(s.end[0][0], kArcCentre[0] + kArcRadius, 1e-9) << c.what;
            EXPECT_NEAR(s.end[1][0], kArcCentre[0] - kArcRadius, 1e-9) << c.what;
            EXPECT_DOUBLE_EQ(s.end[0][2], 0.5);
            EXPECT_DOUBLE_EQ(s.end[1][2], 0.5);
            EXPECT_DOUBLE_EQ(s.parameters[0][0], -1);
        }
    }
    g_keeper = nullptr;
    // The fixture's TearDown does not clear this slot.
    ASSERT_EQ(callBack_(1, LI_CALLBACK_HL_COINCIDENCE, &none), 0u);
}

// Each item slot call's owners, walked through their links.
std::vector<std::vector<RlHlSegment>> g_owners;
LtStatus RecordOwners(const RlHlSegment *first)
{
    g_owners.emplace_back();
    // The limit of 16 ends the walk should the links form a ring. The owners are copied one by
    // one, and the test reads them by position in the list, not through the copied links.
    for (const RlHlSegment *o = first; o && g_owners.back().size() < 16; o = o->next)
        g_owners.back().push_back(*o);
    return 0;
}

TEST_F(ContinuousCircleTest, WhenClassifyingAllTheItemSlotGetsEachArcsOwners)
{
    // One stretch of three objects' rims, two at the drawn arc's depth and
    // one farther: the drawn arc stands for all three. Its owners come
    // first itself, then the other one at its depth (hidden: drawn over),
    // then the farther one (seen); each carries its object, user word and
    // the drawn arc's ends. Without classify-all the slot is not called.
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    const LtPrimitive near1 = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    const LtPrimitive near2 = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    const LtPrimitive far = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    constexpr LtNat32 kSeen = 8 | 0x200;
    LtFunc record = reinterpret_cast<LtFunc>(RecordOwners), none = nullptr;
    ASSERT_EQ(callBack_(1, LI_CALLBACK_HL_ITEM, &record), 0u);
    // The farther arc is offered first, so finding it last among the owners shows that they are
    // ordered by depth and not by when they were added.
    const std::vector<ArcPiece> pieces = {
        {far, kSeen, 3, 0, 180, 0.6}, {near1, kSeen, 1, 0, 180, 0.5}, {near2, kSeen, 2, 0, 180, 0.5}};
    for (const bool all : {true, false}) {
        SCOPED_TRACE(all ? "classifying all" : "not classifying all");
        ASSERT_EQ(SetControl(LI_CONTROL_HL_CLASSIFY_ALL, RlDataNat32(all, LtTypeBoolean)), 0u);
        g_owners.clear();
        std::vector<DrawnArc> drawn;
        ASSERT_TRUE(DrawArcs(pieces, &drawn));
        ExpectDrawn("one arc", drawn, {{'A', 0, 180, true}});
        if (!all) {
            EXPECT_TRUE(g_owners.empty());
            continue;
        }
        ASSERT_EQ(g_owners.size(), 1u);
        const std::vector<RlHlSegment> &o = g_owners[0];
        ASSERT_EQ(o.size(), 3u);
        // Which of the two arcs at equal depth is the one drawn is left open; the second owner
        // must then be the other one.
        EXPECT_TRUE(o[0].primitive == near1 || o[0].primitive == near2);
        EXPECT_TRUE(o[1].primitive == (o[0].primitive == near1 ? near2 : near1));
        EXPECT_EQ(o[2].primitive, far);
        EXPECT_EQ(o[0].flags & 9u, 8u);
        // This arc was offered as seen, so its hidden flag comes from the resolving: it lost its
        // place to the one drawn at the same depth. The farther arc keeps its seen flag.
        EXPECT_EQ(o[1].flags & 9u, 1u);
        EXPECT_EQ(o[2].flags & 9u, 8u);
        EXPECT_EQ(o[2].user, 3u);
        EXPECT_EQ(o[0].user, o[0].primitive == near1 ? 1u : 2u);
        for (const RlHlSegment &s : o) {
            EXPECT_NEAR(s.end[0][0], kArcCentre[0] + kArcRadius, 1e-9);
            EXPECT_NEAR(s.end[1][0], kArcCentre[0] - kArcRadius, 1e-9);
            EXPECT_NEAR(s.end[1][1], kArcCentre[1], 1e-9);
        }
    }
    ASSERT_EQ(SetControl(LI_CONTROL_HL_CLASSIFY_ALL, RlDataNat32(0, LtTypeBoolean)), 0u);
    ASSERT_EQ(callBack_(1, LI_CALLBACK_HL_ITEM, &none), 0u);
}

TEST_F(ContinuousCircleTest, CrossingCirclesAreCutAtTheirCrossings)
{
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    constexpr LtNat32 kSeen = 8 | 0x200;
    struct Round
    {
        double cx, cy, r;
        double from, to; // degrees
    };
    // In the first case the centres are 0.2 apart with radii 0.2, so the crossings lie 0.1 along
    // and sqrt(0.04 - 0.01) = 0.1 sqrt 3 to either side. In the second, that upper crossing is at
    // 120 degrees of the right circle; its arc begins at 121 and is expected to start at the
    // crossing, while the left circle stays whole.
    struct Case
    {
        const char *what;
        std::vector<Round> rounds;
        size_t circles, arcs;
        // Where every arc drawn starts and ends (none when empty).
        std::vector<std::array<double, 2>> ends;
    } cases[] = {
        // Crossing at (0.5, 0.5 +- 0.1 sqrt 3).
        {"two crossing circles are cut at both crossings",
         {{0.4, 0.5, 0.2, 0, 360}, {0.6, 0.5, 0.2, 0, 360}},
         0,
         4,
         {{0.5, 0.5 + 0.1 * std::sqrt(3.0)}, {0.5, 0.5 - 0.1 * std::sqrt(3.0)}}},
        {"an arc starting a little past a crossing starts at it",
         {{0.4, 0.5, 0.2, 0, 360}, {0.6, 0.5, 0.2, 121, 180}},
         1,
         1,
         {{0.5, 0.5 + 0.1 * std::sqrt(3.0)}, {0.4, 0.5}}},
        {"concentric circles are never cut", {{0.5, 0.5, 0.2, 0, 360}, {0.5, 0.5, 0.1, 0, 360}}, 2, 0, {}},
        {"circles apart are not cut", {{0.3, 0.5, 0.1, 0, 360}, {0.7, 0.5, 0.1, 0, 360}}, 2, 0, {}},
    };
    const LtPrimitive one = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    for (const Case &c : cases) {
        RlHlScene scene;
        LtNat32 user = 0;
        for (const Round &round : c.rounds) {
            const double centre[4] = {round.cx, round.cy, 0.5, 1};
            // All rounds belong to one object, so the user word is what tells them apart.
            ++user;
            for (int k = 0; k < 16; ++k) {
                RlHlSegment s{one, 0, user, kSeen, {}, {{-1, -1}, {-1, -1}}, {}, false, -1};
                for (int e = 0; e < 2; ++e) {
                    const double a = (round.from + (round.to - round.from) * (k + e) / 16) * kPi / 180;
                    s.end[e][0] = round.cx + round.r * std::cos(a);
                    s.end[e][1] = round.cy + round.r * std::sin(a);
                    s.end[e][2] = 0.5;
                    s.end[e][3] = 1;
                }
                scene.segments.push_back(s);
                bool refused = true;
                ASSERT_EQ(RlHiddenLineCircleAddSegment(scene, uint32_t(scene.segments.size() - 1), centre,
                                                       round.r, &refused),
                          0u);
            }
        }
        LineEvents().clear();
        ASSERT_EQ(RlHiddenLineCirclesResolve(scene), 0u) << c.what;
        EXPECT_EQ(Count('C'), c.circles) << c.what << " " << Kinds();
        EXPECT_EQ(Count('A'), c.arcs) << c.what << " " << Kinds();
        for (const LineEvent &e : LineEvents())
            if (e.kind == 'A')
                for (int k = 1; k <= 2; ++k) {
                    // Starts far above the limit, so an arc drawn in a case that lists no ends
                    // would fail. Values 2 and 3 are the arc's start, 4 and 5 its end, and either
                    // may match any listed point.
                    double best = 1;
                    for (const auto &p : c.ends)
                        best =
                            std::fmin(best, std::hypot(e.values[2 * k] - p[0], e.values[2 * k + 1] - p[1]));
                    EXPECT_LT(best, 1e-9)
                        << c.what << ": end " << e.values[2 * k] << " " << e.values[2 * k + 1];
                }
    }
}

// Needs no fixture, as the function works on its arguments alone. Angles lie above 0 and up to 2
// pi, so a point straight to the right of the centre gives 2 pi, the convention the covered rim's
// test follows too.
TEST(ContinuousArcAngle, IsMeasuredCounterClockwiseAndZeroIsTwoPi)
{
    const double c[2] = {1, 2};
    struct Case
    {
        double p[2];
        double angle;
    } cases[] = {
        {{3, 2}, 2 * kPi},
        {{1, 4}, kPi / 2},
        {{-1, 2}, kPi},
        {{1, 0}, 3 * kPi / 2},
        {{2, 3}, kPi / 4},
        {{2, 1}, 7 * kPi / 4},
        {{1 + 1e-9, 2 - 5}, 3 * kPi / 2 + 2e-10},
    };
    // The radius must not change the answer, not even a negative one or one that differs from the
    // point's distance: only the direction from the centre counts.
    for (const Case &k : cases)
        for (double r : {2.0, 0.5, -2.0})
            EXPECT_NEAR(RlHiddenLineArcAngle(c, r, k.p), k.angle, 1e-9)
                << k.p[0] << " " << k.p[1] << " r " << r;
}

} // namespace

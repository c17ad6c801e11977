// The light placement views: their colours and grey state, dragging in
// each, a light on its target, the scene box they fall back on, the
// marker points, frames and placed positions against numpy's, and the
// points at which the formulas break down (the side view's centre, the
// plan view's rim).
#include "WidgetLibTestSupport.h"

#include "Api/LfShaderArg.h"
#include "Widgets/LcInterPlacePlan.h"
#include "Widgets/LcInterPlaceSide.h"
#include "Widgets/LcWidgetLightInteractivePlan.h"
#include "Widgets/LcWidgetLightInteractiveSide.h"
#include "liview.h"
#include "sn_api.h"

#include <QLabel>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace
{
// Drives the plan and the side view of a light with mouse events and checks where the light ends
// up. The tests share a fixture that holds a session, a camera and one light shown by both views.
// Data runs two ways: a test writes position and target into the light's shader arguments and
// redraws to read marker and axes, or it presses on a view and reads the arguments back. Since a
// press moves the shared light, the reference test places it anew for each view. The views must go
// before the light, and the light before its session.
constexpr unsigned kDistant = 93, kPoint = 107;

// A parent that records what the views announce.
class PlaceParent : public LcCWnd
{
public:
    // The layout test computes the size of the views from this width of 420, so changing it
    // changes the numbers expected there.
    PlaceParent() { resize(420, 260); }
    unsigned LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags) override
    {
        changes.push_back({entity, flags});
        return 0;
    }
    unsigned LFM_UpdatePreview(unsigned flags) override
    {
        previews.push_back(flags);
        return 0;
    }
    std::vector<std::pair<_LtEntity *, unsigned>> changes;
    // A move during a drag leaves a 1 here and the release a 0, so a test can tell a passing state
    // from the final one.
    std::vector<unsigned> previews;
};

using Vec = std::array<double, 3>;

// Both views are 200 by 200 pixels here, which puts their centre at (100, 100) and gives the disc
// a radius of 90. The pixel positions in the tests rest on that, except where the layout test has
// resized the views.
class PlaceViews : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        session = LiEntityCreateSession("placement", nullptr);
        // After a fatal failure in SetUp googletest skips the test body but still runs TearDown,
        // which therefore has to cope with a null session and with widgets that were not made.
        ASSERT_NE(session, nullptr);
        // With up along z and the view along +y, a step to the right in the plan view is +y in the
        // world and a step down is +x.
        SetCamera({0, 0, 1}, {0, 1, 0});
        light = MakeLight(kDistant);
        ASSERT_NE(light, nullptr);
        // The distance from the target is sqrt(50), about 7.071. Drags turn the light about its
        // target and must keep this length.
        Place(light, {3, 4, 5}, {0, 0, 0});
        parent.show();
        planWidget = std::make_unique<LcWidgetLightInteractivePlan>();
        sideWidget = std::make_unique<LcWidgetLightInteractiveSide>();
        ASSERT_EQ(planWidget->Create(&parent, "Plan", 0), 0u);
        ASSERT_EQ(sideWidget->Create(&parent, "Side", 0), 0u);
        plan = dynamic_cast<LcInterPlacePlan *>(planWidget->GetWindow());
        side = dynamic_cast<LcInterPlaceSide *>(sideWidget->GetWindow());
        ASSERT_NE(plan, nullptr);
        ASSERT_NE(side, nullptr);
        for (LcInterPlaceView *v : Views()) {
            // The plan view takes 0 to 200 and the side view 210 to 410, so both fit into the
            // parent's 420 without overlapping.
            v->setGeometry(v == plan ? 0 : 210, 0, 200, 200);
            v->LFM_SetEntity(light, 1);
        }
    }
    void TearDown() override
    {
        // The views point to the light, so they go first, then the entities, and the session they
        // were created in last.
        planWidget.reset();
        sideWidget.reset();
        for (_LtEntity *e : made)
            LiEntityDestroy(e);
        if (session)
            LiEntityDestroy(session);
        WidgetLibTest::TearDown();
    }
    std::vector<LcInterPlaceView *> Views() const { return {plan, side}; }
    // A parallel camera whose up and viewing direction are given.
    void SetCamera(Vec up, Vec direction)
    {
        LtView view = LiViewCreate();
        const double from[3] = {0, 0, 0}, to[3] = {direction[0], direction[1], direction[2]};
        // An ASSERT in a helper leaves just the helper: the calling test goes on, although it
        // already counts as failed.
        ASSERT_EQ(LiViewSetPinhole(view, from, to, up.data(), 1, 10), 0u);
        const LtData d = RlDataPointer(view);
        // The tests take the 2 bit of a return code for failure and let other bits pass. With a
        // null entity the variable is set for the session, which is where the views find their
        // camera.
        ASSERT_EQ(LiEntitySetVariable(nullptr, 0xC0800D, &d) & 2, 0u);
    }
    // The ASSERT macros need a function that returns void, so a failure comes back as null and the
    // caller has to check it. A light that was made is listed for TearDown at once.
    _LtEntity *MakeLight(unsigned index)
    {
        _LtEntity *e = LiEntityCreateLight("sun", LiShaderCreateByIndex(0, index));
        if (e)
            made.push_back(e);
        return e;
    }
    static void Put(_LtEntity *e, unsigned argument, Vec p)
    {
        LtData v{};
        v.type = LtTypePoint;
        v.value.v[0] = p[0], v.value.v[1] = p[1], v.value.v[2] = p[2];
        ASSERT_EQ(LfShaderArgSet(e, argument, v) & 2, 0u);
    }
    // Writes to the light alone and tells no view about it. Markers and axes stay as they were
    // until a view draws again.
    static void Place(_LtEntity *e, Vec position, Vec target)
    {
        Put(e, LcInterPlaceView::kPositionArgument, position);
        Put(e, LcInterPlaceView::kTargetArgument, target);
    }
    static Vec Read(_LtEntity *e, unsigned argument)
    {
        LtData v{};
        LfShaderArgGet(e, argument, kArgQueryValue, v);
        return {v.value.v[0], v.value.v[1], v.value.v[2]};
    }
    Vec Position() const { return Read(light, LcInterPlaceView::kPositionArgument); }
    Vec Target() const { return Read(light, LcInterPlaceView::kTargetArgument); }
    // Needed after Place or after a change to the session's camera or box, before a marker, an
    // axis, the box or the interactive state is read.
    void Redraw()
    {
        for (LcInterPlaceView *v : Views())
            v->DrawPlacement(0);
    }
    static QColor Pixel(LcInterPlaceView *v, QPointF p)
    {
        // grab() paints the view into a pixmap, so the colour does not depend on what covers the
        // window on screen. toPoint() rounds, which takes 176.5 to 177.
        return v->grab().toImage().pixelColor(p.toPoint());
    }

    _LtEntity *session = nullptr;
    _LtEntity *light = nullptr;
    // TearDown destroys these from first to last. An entity that goes with another one must be
    // taken out, as the studio test does with its member.
    std::vector<_LtEntity *> made;
    // As a member of the fixture it outlives TearDown, where the views that live in it are reset.
    PlaceParent parent;
    std::unique_ptr<LcWidgetLightInteractivePlan> planWidget;
    std::unique_ptr<LcWidgetLightInteractiveSide> sideWidget;
    LcInterPlacePlan *plan = nullptr;
    LcInterPlaceSide *side = nullptr;
};

TEST_F(PlaceViews, DrawTheCornerAndTheDiscInTheirGreys)
{
    // The light due +x of its target: the plan marker straight below the
    // centre, the side marker on the right; the pixel looked at lies
    // between the box faces and the rim, away from marker and indicator.
    Place(light, {2, 0, 0}, {0, 0, 0});
    Redraw();
    for (LcInterPlaceView *v : Views()) {
        ASSERT_TRUE(v->IsInteractive());
        // This is 0.45 of the 200 pixel side. The same factor gives 86.4 at the 192 pixels of the
        // layout test.
        EXPECT_EQ(v->DiscRadius(), 90);
        EXPECT_EQ(Pixel(v, {1, 1}), QColor(238, 238, 238));
        EXPECT_EQ(Pixel(v, {198, 198}), QColor(238, 238, 238));
        // 0.85 * 90 is 76.5 pixels from the centre, taken sideways in the plan view and up and
        // down in the side view, at right angles to the direction of the marker in each.
        const QPointF across = v == plan ? QPointF(0.85 * 90, 0) : QPointF(0, 0.85 * 90);
        EXPECT_EQ(Pixel(v, v->DiscCentre() + across), QColor(221, 221, 221)) << (v == plan ? "plan" : "side");
        EXPECT_EQ(Pixel(v, v->DiscCentre() - across), QColor(221, 221, 221)) << (v == plan ? "plan" : "side");
    }
    // The plan view's top face in its own grey at the centre.
    EXPECT_EQ(Pixel(plan, plan->DiscCentre() + QPointF(20, 0)), QColor(204, 204, 204));
    // Each has its caption under the parent.
    EXPECT_EQ(plan->Caption()->text(), "Plan");
    EXPECT_EQ(side->Caption()->text(), "Side");
    EXPECT_EQ(plan->Caption()->parentWidget(), &parent);
}

TEST_F(PlaceViews, LayOutSideBySideInTheParentAndFollowOnlyOthersChanges)
{
    // Metric 0 shows up below as the 6 pixels at the left, metric 1 as the 4 pixels at the top.
    LfApp()->SetMetrics(0, 6);
    LfApp()->SetMetrics(1, 4);
    for (LcInterPlaceView *v : Views())
        EXPECT_EQ(v->LFM_ParentNotify(0), 0u);
    // s = (420 - 12) / 2 - 12 = 192.
    EXPECT_EQ(plan->geometry(), QRect(6, 4, 192, 192));
    // Half of the 408 pixels left after two margins is 204, so the side view starts at 12 + 204 =
    // 216.
    EXPECT_EQ(side->geometry(), QRect(12 + 204, 4, 192, 192));
    EXPECT_EQ(plan->Caption()->geometry(), QRect(6, 4 + 192 + 3, 192, 25));
    // The view's own write is not redrawn again by its echo; a change from
    // elsewhere is.
    QTest::mousePress(plan, Qt::LeftButton, {}, QPoint(120, 96));
    QTest::mouseRelease(plan, Qt::LeftButton, {}, QPoint(120, 96));
    // Kept after the view's own write, to compare with once the light has been moved behind its
    // back.
    const QPointF placed = plan->Marker();
    Place(light, {0, -5, 5}, {0, 0, 0});
    // The light has really moved by now, yet this first notice after the view's own write is taken
    // for the echo and skipped. The identical call that follows gets through, so one notice is
    // swallowed and no more.
    plan->LFM_EntityChanged(light, 0x20);
    EXPECT_EQ(plan->Marker(), placed) << "the echo of its own change";
    plan->LFM_EntityChanged(light, 0x20);
    // Laid out at 192 pixels: centre 96, radius 86.4.
    EXPECT_NEAR(plan->Marker().x(), 96 - 86.4 / std::sqrt(2.0), 1e-9) << "a change from elsewhere";
    // The light has no x offset from its target, and x is what moves the plan marker up and down.
    EXPECT_NEAR(plan->Marker().y(), 96, 1e-9);
    // Deleting the light leaves the view without one.
    plan->LFM_DeleteEntity(light, "sun");
    EXPECT_EQ(plan->Light(), nullptr);
    EXPECT_FALSE(plan->IsInteractive());
}

TEST_F(PlaceViews, ALightOfAnotherTypeGreysBothHidesThemAndIgnoresClicks)
{
    _LtEntity *bulb = MakeLight(kPoint);
    ASSERT_NE(bulb, nullptr);
    // A known value in the bulb, read back below to show that press, move and release wrote
    // nothing into it.
    Put(bulb, 110, {1, 2, 3});
    for (LcInterPlaceView *v : Views()) {
        v->LFM_SetEntity(bulb, 1);
        EXPECT_FALSE(v->IsInteractive());
        EXPECT_FALSE(v->isVisibleTo(&parent));
        EXPECT_FALSE(v->Caption()->isVisibleTo(&parent));
        // The view has hidden itself for this light, so it is shown again to let the mouse events
        // arrive at a visible widget.
        v->show();
        EXPECT_EQ(Pixel(v, v->DiscCentre()), QColor(238, 238, 238)) << "the disc greys";
        EXPECT_EQ(Pixel(v, {1, 1}), QColor(238, 238, 238));
        QTest::mousePress(v, Qt::LeftButton, {}, QPoint(150, 40));
        QTest::mouseMove(v, QPoint(160, 50));
        QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(160, 50));
        const Vec kept = Read(bulb, 110);
        EXPECT_EQ(kept, (Vec{1, 2, 3}));
    }
    // Checked after both views have had their clicks: a view that is not interactive must not
    // announce a change either.
    EXPECT_TRUE(parent.changes.empty());
    EXPECT_TRUE(parent.previews.empty());
    // Something that is no light is refused and changes nothing.
    EXPECT_EQ(plan->LFM_SetEntity(session, 1), 0x40000002u);
    EXPECT_EQ(plan->Light(), bulb);
}

TEST_F(PlaceViews, SideDragStraightAboveTheCentreLiftsTheLightOverItsTarget)
{
    Place(light, {4, 0, 3}, {1, 1, 1});
    Redraw();
    // (4, 0, 3) less (1, 1, 1) is (3, -1, 2), so the distance to keep is sqrt(14), about 3.742.
    const double m = std::sqrt(9.0 + 1 + 4);
    // The press is 60 pixels above the centre, inside the radius of 90, and still lifts the light
    // by the full distance. The side view takes just the direction from the press, not how far out
    // it lies.
    QTest::mousePress(side, Qt::LeftButton, {}, QPoint(100, 40));
    QTest::mouseRelease(side, Qt::LeftButton, {}, QPoint(100, 40));
    const Vec p = Position();
    EXPECT_NEAR(p[0], 1, 1e-12);
    EXPECT_NEAR(p[1], 1, 1e-12);
    // The height becomes 1 + 3.742 = 4.742, straight over the target.
    EXPECT_NEAR(p[2], 1 + m, 1e-12);
    EXPECT_EQ(Target(), (Vec{1, 1, 1}));
    ASSERT_FALSE(parent.changes.empty());
    EXPECT_EQ(parent.changes.back(), (std::pair<_LtEntity *, unsigned>{light, 0x21}));
    ASSERT_FALSE(parent.previews.empty());
    EXPECT_EQ(parent.previews.back(), 0u) << "the release is final";
}

TEST_F(PlaceViews, PlanDragOutsideTheDiscStopsAtTheLastPointInside)
{
    Redraw();
    // The press alone sends no preview: after the first move the list holds a single entry.
    QTest::mousePress(plan, Qt::LeftButton, {}, QPoint(110, 100));
    QTest::mouseMove(plan, QPoint(145, 100));
    const Vec inside = Position();
    EXPECT_EQ(parent.previews, (std::vector<unsigned>{1})) << "a move tells the parent at once";
    // This point is 99 pixels from the centre and the next one, at (99, -80), lies farther out
    // still. With a radius of 90 neither may move the light or the marker, nor may the release out
    // there.
    QTest::mouseMove(plan, QPoint(199, 100));
    QTest::mouseMove(plan, QPoint(199, 20));
    QTest::mouseRelease(plan, Qt::LeftButton, {}, QPoint(199, 20));
    EXPECT_EQ(Position(), inside);
    EXPECT_EQ(plan->Marker(), QPointF(145, 100));
    // 45 pixels right of the centre are half the radius, so y is 7.071 * 0.5 = 3.536 and z is
    // 7.071 * sqrt(0.75) = 6.124. The light slides over a sphere about its target.
    const double m = std::sqrt(50.0), second = 45.0 / 90;
    EXPECT_NEAR(inside[0], 0, 1e-12);
    EXPECT_NEAR(inside[1], m * second, 1e-12);
    EXPECT_NEAR(inside[2], m * std::sqrt(1 - second * second), 1e-12) << "stays above its target";
    EXPECT_EQ(parent.previews.back(), 0u);
}

TEST_F(PlaceViews, ALightOnItsTargetIsDrawnOneUnitUpAndPlacedAtDistanceOne)
{
    Place(light, {2, 3, 4}, {2, 3, 4});
    Redraw();
    // A zero offset has no direction, so the views use the frame's third axis instead. Seen from
    // above that is the centre, seen from the side the top of the rim.
    EXPECT_EQ(plan->Marker(), plan->DiscCentre());
    EXPECT_EQ(side->Marker(), side->DiscCentre() - QPointF(0, 90));
    QTest::mousePress(plan, Qt::LeftButton, {}, QPoint(100, 145));
    QTest::mouseMove(plan, QPoint(100, 154));
    QTest::mouseRelease(plan, Qt::LeftButton, {}, QPoint(100, 154));
    const Vec p = Position();
    // 54 pixels below the centre are 0.6 of the radius. With distance 1 the height is sqrt(1 -
    // 0.36) = 0.8, which takes the light from (2, 3, 4) to (2.6, 3, 4.8).
    const double first = 54.0 / 90;
    EXPECT_NEAR(p[0], 2 + first, 1e-12);
    EXPECT_NEAR(p[1], 3, 1e-12);
    EXPECT_NEAR(p[2], 4 + std::sqrt(1 - first * first), 1e-12);
}

TEST_F(PlaceViews, WithoutASceneBoxTheFacesAreThoseOfTheUnitCube)
{
    for (LcInterPlaceView *v : Views()) {
        // The flag tells the fallback from a real box that happens to have the same six numbers.
        EXPECT_TRUE(v->BoxFlags() & LcInterPlaceView::kNoBox) << "an empty session has no box";
        const double *box = v->Box();
        // The order is lower and upper bound for x, then y, then z.
        EXPECT_EQ(std::vector<double>(box, box + 6), (std::vector<double>{-1, 1, -1, 1, -1, 1}));
    }
    // A box of the session replaces it.
    LtData d{};
    d.type = 44;
    const double given[6] = {0, 4, -2, 2, 1, 3};
    std::copy(given, given + 6, d.value.v);
    ASSERT_EQ(LiEntitySetVariable(nullptr, 0xC0800C, &d) & 2, 0u);
    Redraw();
    for (LcInterPlaceView *v : Views()) {
        EXPECT_FALSE(v->BoxFlags() & LcInterPlaceView::kNoBox);
        EXPECT_EQ(std::vector<double>(v->Box(), v->Box() + 6), std::vector<double>(given, given + 6));
        // The origin is the middle of the box: (0 + 4) / 2, (-2 + 2) / 2 and (1 + 3) / 2.
        EXPECT_EQ(std::vector<double>(v->Origin(), v->Origin() + 3), (std::vector<double>{2, 0, 2}));
    }
}

// Rows written by place_reference.py (numpy): the plan marker (x, y), the
// side marker, the plan frame's three axes, the side frame's, the position
// the plan view gives for the press and the side view's.
struct Reference
{
    // In the rows below, up and direction are unit vectors at right angles. The plan frame
    // expected for them is minus the direction, the direction crossed with up, and up itself.
    Vec position, target, up, direction;
    // Used for both views, in pixels of a 200 by 200 view.
    QPoint press;
};
// The second, third and fifth lights lie below their targets, the third camera is tilted, the
// fourth light stands straight above its target, and the fifth has coordinates around 1e5.
const Reference kCases[] = {
    {{3, 4, 5}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {130, 80}},
    {{-2, 1, 0.5}, {1, 1, 1}, {0, 0, 1}, {0.6, 0.8, 0}, {40, 150}},
    {{10, -20, -30}, {1, 2, 3}, {0, 0.6, 0.8}, {0, 0.8, -0.6}, {160, 100}},
    {{0.25, 0.5, 2}, {0.25, 0.5, 0}, {0, 0, 1}, {1, 0, 0}, {100, 30}},
    {{1e5, 2e5, -3e4}, {-7, 8, 9}, {0, 0, 1}, {0.28, 0.96, 0}, {70, 120}},
};
// Row i belongs to kCases[i]. The test picks columns by fixed offsets: markers at 0 and 2, axes at
// 4 and 13, placed positions at 22 and 25. A column added or removed must be followed there.
const double kNumpy[][28] = {
    {150.91168824543144,
     138.18376618407356,
     163.63961030678928,
     36.360389693210728,
     0,
     -1,
     0,
     1,
     0,
     0,
     0,
     0,
     1,
     -0.80000000000000004,
     0.60000000000000009,
     0,
     -0.60000000000000009,
     -0.80000000000000004,
     0,
     0,
     0,
     1,
     -1.5713484026367723,
     2.3570226039551585,
     6.4788354387170006,
     3.5300904324873135,
     4.706787243316418,
     3.9223227027636809},
    {100,
     11.224546855107064,
     188.77545314489294,
     114.79590885748216,
     -0.59999999999999998,
     -0.80000000000000004,
     0,
     0.80000000000000004,
     -0.59999999999999998,
     0,
     0,
     0,
     1,
     -0,
     -1,
     0,
     1,
     -0,
     0,
     0,
     0,
     1,
     2.6896562584161723,
     -1.0275875100994063,
     -0.51127450097060456,
     3.3364538072563348,
     1,
     -0.94704483938027928},
    {51.314746279114559,
     119.91669470399859,
     47.3983968134119,
     173.02788058132813,
     -0,
     -0.80000000000000004,
     0.59999999999999998,
     1,
     -0,
     0,
     0,
     0.59999999999999998,
     0.80000000000000004,
     -0.23745309047698965,
     0.77711920519742217,
     -0.58283940389806654,
     -0.97139900649677768,
     -0.18996247238159172,
     0.14247185428619377,
     0,
     0.59999999999999998,
     0.80000000000000004,
     1,
     29.112932543550336,
     -27.313180118372419,
     -14.398770207188795,
     39.641438284239285,
     3},
    {100,
     100,
     100,
     10,
     -1,
     0,
     0,
     0,
     -1,
     0,
     0,
     0,
     1,
     -1,
     0,
     0,
     0,
     -1,
     0,
     0,
     0,
     1,
     -1.3055555555555556,
     0.5,
     1.2570787221094177,
     0.25,
     0.5,
     2},
    {179.78139327328279,
     139.8950847887975,
     189.2002718770047,
     111.9712780048099,
     -0.28000000000000003,
     -0.95999999999999996,
     0,
     0.95999999999999996,
     -0.28000000000000003,
     0,
     0,
     0,
     1,
     -0.89440751238169669,
     0.44725295057180453,
     0,
     -0.44725295057180453,
     -0.89440751238169669,
     0,
     0,
     0,
     1,
     50127.998097851814,
     -75194.497146777721,
     -206702.89269758353,
     -83963.883573766769,
     -167887.29792599284,
     -125135.51977183452},
};

TEST_F(PlaceViews, MarkersFramesAndPlacedPositionsMatchNumpy)
{
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Reference &c = kCases[i];
        const double *want = kNumpy[i];
        SetCamera(c.up, c.direction);
        // Doubles near 1e5 lie about 1.5e-11 apart, so a fixed 1e-12 could not be met there. For
        // the fifth row, where the sum is 3e5, this allows 3e-7.
        const double tolerance = 1e-12 * std::max(1.0, std::fabs(c.position[0]) + std::fabs(c.position[1]));
        for (LcInterPlaceView *v : Views()) {
            // Inside the loop because the press on the plan view has moved the light before the
            // side view's turn.
            Place(light, c.position, c.target);
            v->DrawPlacement(0);
            const double *w = want + (v == plan ? 0 : 2);
            EXPECT_NEAR(v->Marker().x(), w[0], 1e-12) << i;
            EXPECT_NEAR(v->Marker().y(), w[1], 1e-12) << i;
            // The side frame turns with the light: in the first row the offset (3, 4) in the
            // ground plane gives the second axis (-0.6, -0.8, 0). The fourth light has no such
            // offset, and its side frame equals the plan frame.
            const double *axes = want + (v == plan ? 4 : 13);
            for (int a = 0; a < 3; ++a)
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(v->Axis(a)[k], axes[3 * a + k], 1e-12) << i << " axis " << a;
            // In the first row the press lies (30, -20) from the centre. The plan view makes y =
            // 7.071 * 30 / 90 = 2.357, x = 7.071 * -20 / 90 = -1.571 and z = 7.071 * sqrt(1 - 13 /
            // 81) = 6.479.
            QTest::mousePress(v, Qt::LeftButton, {}, c.press);
            QTest::mouseRelease(v, Qt::LeftButton, {}, c.press);
            // For the side view the same press is scaled to (0.832, 0.555), which gives 5.883
            // along (0.6, 0.8) and a height of 3.922.
            const double *placed = want + (v == plan ? 22 : 25);
            const Vec p = Position();
            // A light below its target stays below in the plan view: in the second row z is 1 -
            // 1.511 = -0.511.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k], placed[k], tolerance) << i << (v == plan ? " plan" : " side");
            EXPECT_EQ(Target(), c.target);
        }
    }
}

TEST_F(PlaceViews, TheSideCentreKeepsTheDirectionAndThePlanRimGivesNoNaN)
{
    Place(light, {3, 4, 5}, {0, 0, 0});
    Redraw();
    // At the centre both components are zero and there is nothing to scale to unit length, so the
    // light has to keep its place exactly.
    QTest::mousePress(side, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseRelease(side, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(Position(), (Vec{3, 4, 5})) << "a press on the centre says no direction";
    // (154, 172) lies on the rim, where 1 - 0.8^2 - 0.6^2 rounds below 0.
    QTest::mousePress(plan, Qt::LeftButton, {}, QPoint(172, 154));
    QTest::mouseRelease(plan, Qt::LeftButton, {}, QPoint(172, 154));
    const Vec p = Position();
    const double m = std::sqrt(50.0);
    // 54 pixels down are 0.6 of the radius and 72 to the right 0.8. The distance is still
    // sqrt(50), because the press on the side view changed nothing.
    EXPECT_NEAR(p[0], m * 0.6, 1e-12);
    EXPECT_NEAR(p[1], m * 0.8, 1e-12);
    EXPECT_EQ(p[2], 0) << "flat, not NaN";
}

TEST_F(PlaceViews, TheSessionsViewGivesTheFrameAndWithoutOneBothGrey)
{
    // With no preview linked the session's view is used: its up gives the
    // plan frame's third axis.
    Redraw();
    EXPECT_EQ(std::vector<double>(plan->Axis(2), plan->Axis(2) + 3), (std::vector<double>{0, 0, 1}));
    // Without any view both grey.
    const LtData none = RlDataPointer(nullptr);
    ASSERT_EQ(LiEntitySetVariable(nullptr, 0xC0800D, &none) & 2, 0u);
    Redraw();
    EXPECT_FALSE(plan->IsInteractive());
    EXPECT_FALSE(side->IsInteractive());
}
} // namespace

namespace
{
TEST_F(PlaceViews, ALightOfAStudioWorkingInItsFrameIsPlacedInWorldCoordinates)
{
    // The studio flags the frame (0x10 of its flags); the camera's up is
    // tilted, so the frame's third axis is not the world's.
    _LtEntity *studio = LiEntityCreateLightStudio("studio");
    ASSERT_NE(studio, nullptr);
    made.insert(made.begin(), studio);
    const LtData flags = RlDataNat32(0x40000010, LtTypeBitfield);
    LiEntitySetVariable(studio, 0x60C001, &flags);
    LtData read{};
    ASSERT_EQ(LiEntityGetVariable(studio, 0x60C001, &read) & 2, 0u);
    // If the bit did not stay after the first write, it is added to the value read back, which
    // leaves the other flags as they are.
    if (!(read.value.n32 & 0x10)) {
        const LtData plain = RlDataNat32(read.value.n32 | 0x10, LtTypeBitfield);
        LiEntitySetVariable(studio, 0x60C001, &plain);
    }
    _LtEntity *member = MakeLight(kDistant);
    // TearDown then destroys the studio and not the member separately.
    made.erase(std::find(made.begin(), made.end(), member));
    ASSERT_EQ(LiEntitySetEntity(studio, member, nullptr, 0x20000) & 2, 0u);
    Place(member, {3, 1, 4}, {1, 1, 1});
    SetCamera({0, 0.6, 0.8}, {0, 0.8, -0.6});
    side->LFM_SetEntity(member, 1);
    // Without the frame flag the checks below would say nothing about the change from frame to
    // world.
    ASSERT_EQ(side->FrameFlag(), 1);
    const double *w = side->Axis(2);
    EXPECT_NEAR(w[1], 0.6, 1e-12);
    EXPECT_NEAR(w[2], 0.8, 1e-12);
    // Straight above the centre: along the frame's third axis, which in
    // the world is the camera's up, at the same distance.
    QTest::mousePress(side, Qt::LeftButton, {}, QPoint(100, 40));
    QTest::mouseRelease(side, Qt::LeftButton, {}, QPoint(100, 40));
    const Vec p = Read(member, LcInterPlaceView::kPositionArgument);
    // (3, 1, 4) less (1, 1, 1) is (2, 0, 3), so the distance is sqrt(13), about 3.606, and the
    // light goes to about (1, 3.163, 3.885).
    const double m = std::sqrt(4.0 + 9);
    EXPECT_NEAR(p[0], 1, 1e-9);
    EXPECT_NEAR(p[1], 1 + 0.6 * m, 1e-9);
    EXPECT_NEAR(p[2], 1 + 0.8 * m, 1e-9);
    const Vec t = Read(member, LcInterPlaceView::kTargetArgument);
    EXPECT_NEAR(t[0], 1, 1e-9);
    EXPECT_NEAR(t[1], 1, 1e-9);
    EXPECT_NEAR(t[2], 1, 1e-9);
}
} // namespace

namespace
{
TEST_F(PlaceViews, AParentThatGoesFirstTakesItsViewsAndTheirCaptions)
{
    // The caption is made after the view, in the view's parent; whichever
    // of the two Qt deletes first, nothing is deleted twice.
    auto *host = new LcCWnd;
    host->resize(420, 220);
    LcWidgetLightInteractivePlan first;
    LcWidgetLightInteractiveSide second;
    ASSERT_EQ(first.Create(host, "Plan", 0), 0u);
    ASSERT_EQ(second.Create(host, "Side", 0), 0u);
    auto *view = dynamic_cast<LcInterPlaceView *>(second.GetWindow());
    ASSERT_NE(view, nullptr);
    QPointer<QLabel> caption = view->Caption();
    // Takes the order in which the caption goes before its view. The view must notice this and
    // return null instead of a dangling pointer.
    delete caption.data();
    EXPECT_EQ(view->Caption(), nullptr);
    // Setting a light and laying out both deal with the caption elsewhere, so both are run here
    // without one.
    view->LFM_SetEntity(light, 1);
    view->LFM_ParentNotify(0);
    delete host;
    // Deleting the host deletes its child windows. The handles must know it, since their own
    // destructors still run at the end of the test.
    EXPECT_FALSE(first.HasWindow());
    EXPECT_FALSE(second.HasWindow());
}
} // namespace

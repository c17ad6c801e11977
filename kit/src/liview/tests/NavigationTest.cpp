// Navigation: each operation's change of the camera, its limits and its
// refusals, the write-back kinds, and the clipping refresh with the
// follow-up action.
#include "ViewFixture.h"

#include <array>
#include <vector>

LI_EXPORT LtStatus LiBoundsSet(const double *bounds);
LI_EXPORT LtStatus LiBoundsReset(void);

namespace
{

using Vec = std::array<double, 3>;

struct General
{
    Vec from, to, up;
    LtNat32 projection = 0;
    double size = 0;
    Vec vpn, vpr;
};

General Read(LtView view)
{
    General g;
    EXPECT_EQ(LiViewGetGeneral(view, g.from.data(), g.to.data(), g.up.data(), &g.projection, &g.size,
                               g.vpn.data(), g.vpr.data()),
              0u);
    return g;
}

LtNat32 Type(LtView view)
{
    LtNat32 type = 99;
    EXPECT_EQ(LiViewGetType(view, &type, nullptr), 0u);
    return type;
}

double Polar(LtView view)
{
    const RlViewCamera &c = *RlViewData(view)->camera;
    EXPECT_EQ(LiViewEvaluate(view), 0u);
    double back[3];
    for (int i = 0; i < 3; ++i)
        back[i] = c.from[i] - c.to[i];
    vc::Normalize(back);
    return std::acos(vc::Dot(back, c.up));
}

void Expect(const Vec &actual, const Vec &expected, double tolerance = 1e-12)
{
    ExpectVector(actual.data(), expected[0], expected[1], expected[2], tolerance);
}

class NavigationTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        LiBoundsReset();
    }
    void TearDown() override
    {
        LiBoundsReset();
        for (LtView view : m_views)
            EXPECT_EQ(LiViewDestroy(view), 0u);
        ViewTest::TearDown();
    }
    // A new view, destroyed after the test unless Drop destroys it first.
    LtView New()
    {
        LtView view = LiViewCreate();
        m_views.push_back(view);
        return view;
    }
    LtStatus Drop(LtView view)
    {
        std::erase(m_views, view);
        return LiViewDestroy(view);
    }
    std::vector<LtView> m_views;
    // A general view on the default camera: eye (1, 0, 0) towards the
    // origin, z up, screen size 2.
    LtView DefaultGeneral()
    {
        LtView view = New();
        const double from[3] = {1, 0, 0}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
        EXPECT_EQ(LiViewSetGeneral(view, from, to, up, 2, 2, nullptr, nullptr), 0u);
        return view;
    }
    RlViewNavigation &Controls() { return RlViewStateGet()->navigation; }
};

TEST_F(NavigationTest, OrbitTurnsTheEyeAboutTheTargetAndBecomesAGeneralView)
{
    LtView view = New();
    ASSERT_EQ(Type(view), 1u) << "a new view is a pinhole view";
    // A positive horizontal angle carries the eye towards the camera's
    // right (+y here); a positive vertical one raises it.
    struct Case
    {
        double h, v;
        Vec eye;
    } cases[] = {
        {90, 0, {0, 1, 0}},
        {-90, 0, {0, -1, 0}},
        {0, 45, {std::sqrt(0.5), 0, std::sqrt(0.5)}},
        {0, -45, {std::sqrt(0.5), 0, -std::sqrt(0.5)}},
    };
    for (const Case &c : cases) {
        LtView v = LiViewCopy(view);
        ASSERT_EQ(LiViewOrbit(v, c.h, c.v), 0u);
        EXPECT_EQ(Type(v), 4u);
        const General g = Read(v);
        Expect(g.from, c.eye);
        Expect(g.to, {0, 0, 0});
        Expect(g.up, {0, 0, 1});
        // The view-plane normal still points from the eye to the target.
        Expect(g.vpn, {-c.eye[0], -c.eye[1], -c.eye[2]});
        EXPECT_EQ(Drop(v), 0u);
    }
    EXPECT_EQ(Drop(view), 0u);
}

TEST_F(NavigationTest, VerticalOrbitStopsAtThePoles)
{
    for (double step : {100.0, -100.0}) {
        LtView view = DefaultGeneral();
        ASSERT_EQ(LiViewOrbit(view, 0, step), 0u);
        const double pole = step > 0 ? 0.01 : 3.131592654;
        EXPECT_NEAR(Polar(view), pole, 1e-9);
        const General before = Read(view);
        // A further vertical orbit alone changes nothing and answers 0.
        EXPECT_EQ(LiViewOrbit(view, 0, step), 0u);
        const General after = Read(view);
        Expect(after.from, before.from, 0);
        EXPECT_NEAR(Polar(view), pole, 1e-9);
        EXPECT_EQ(Drop(view), 0u);
    }
}

TEST_F(NavigationTest, WithControlOffOrbitAndPanWriteAMatrixViewWithoutThePoleStop)
{
    Controls().controls &= ~kRlNavigationGeneral;
    LtView view = DefaultGeneral();
    ASSERT_EQ(LiViewOrbit(view, 0, 100), 0u);
    EXPECT_EQ(Type(view), 2u);
    // Past the pole: the eye went over the top, 100 degrees up.
    const RlViewCamera &c = Camera(view);
    EXPECT_NEAR(c.from[0], std::cos(100 * 0.017453292519943295), 1e-9);
    EXPECT_NEAR(c.from[2], std::sin(100 * 0.017453292519943295), 1e-9);
    // Every other operation still writes a general view.
    ASSERT_EQ(LiViewZoom(view, 2), 0u);
    EXPECT_EQ(Type(view), 4u);
    LtView panned = DefaultGeneral();
    ASSERT_EQ(LiViewPan(panned, 90, 0), 0u);
    EXPECT_EQ(Type(panned), 2u);
    const RlViewCamera &p = Camera(panned);
    ExpectVector(p.direction, 0, 1, 0, 1e-9);
    EXPECT_EQ(Drop(view), 0u);
    EXPECT_EQ(Drop(panned), 0u);
}

TEST_F(NavigationTest, PanTurnsTheViewAboutTheEye)
{
    struct Case
    {
        double h, v;
        Vec target;
    } cases[] = {
        {90, 0, {1, 1, 0}},   // to the right (+y)
        {-90, 0, {1, -1, 0}}, // to the left
        {0, 90, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        LtView view = DefaultGeneral();
        ASSERT_EQ(LiViewPan(view, c.h, c.v), 0u);
        const General g = Read(view);
        Expect(g.from, {1, 0, 0});
        if (c.v == 0) {
            Expect(g.to, c.target);
        } else {
            // Tilting up stops 0.01 rad short of the up direction.
            EXPECT_NEAR(g.to[0], 1 - std::sin(0.01), 1e-9);
            EXPECT_NEAR(g.to[2], std::cos(0.01), 1e-9);
        }
        EXPECT_EQ(Drop(view), 0u);
    }
}

TEST_F(NavigationTest, TrackUpTrackAndWalkMoveEyeAndTargetTogether)
{
    // A camera looking down at 45 degrees: eye (1, 0, 1), target origin.
    const double from[3] = {1, 0, 1}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    const double s = std::sqrt(0.5);
    struct Case
    {
        const char *what;
        LtStatus (*run)(LtView);
        Vec shift;
    } cases[] = {
        {"track right", [](LtView v) { return LiViewTrack(v, 1, 0, 0); }, {0, 1, 0}},
        {"track camera up", [](LtView v) { return LiViewTrack(v, 0, 1, 0); }, {-s, 0, s}},
        {"track forward", [](LtView v) { return LiViewTrack(v, 0, 0, 1); }, {-s, 0, -s}},
        {"up-track up", [](LtView v) { return LiViewUpTrack(v, 0, 1, 0); }, {0, 0, 1}},
        {"up-track forward", [](LtView v) { return LiViewUpTrack(v, 0, 0, 1); }, {-1, 0, 0}},
        {"walk", [](LtView v) { return LiViewWalk(v, 2, 0); }, {-2, 0, 0}},
    };
    for (const Case &c : cases) {
        LtView view = New();
        ASSERT_EQ(LiViewSetGeneral(view, from, to, up, 2, 2, nullptr, nullptr), 0u);
        ASSERT_EQ(c.run(view), 0u) << c.what;
        const General g = Read(view);
        Expect(g.from, {1 + c.shift[0], c.shift[1], 1 + c.shift[2]});
        Expect(g.to, c.shift);
        EXPECT_EQ(Drop(view), 0u);
    }
    // A positive walking turn turns right, about the up through the eye.
    LtView view = DefaultGeneral();
    ASSERT_EQ(LiViewWalk(view, 0, 90), 0u);
    const General g = Read(view);
    Expect(g.from, {1, 0, 0});
    Expect(g.to, {1, 1, 0});
}

TEST_F(NavigationTest, RollLeansUpTowardsTheRight)
{
    LtView view = DefaultGeneral();
    ASSERT_EQ(LiViewRoll(view, 30), 0u);
    const General g = Read(view);
    Expect(g.up, {0, 0.5, std::sqrt(0.75)});
    Expect(g.vpn, {-1, 0, 0});
    Expect(g.from, {1, 0, 0});
}

TEST_F(NavigationTest, ZoomScalesTheScreenSize)
{
    struct Case
    {
        double factor;
        double size;
    } cases[] = {{2, 1}, {-0.5, 1}, {-2, 4}, {0.5, 4}, {1, 2}};
    for (const Case &c : cases) {
        LtView view = DefaultGeneral();
        ASSERT_EQ(LiViewZoom(view, c.factor), 0u) << c.factor;
        EXPECT_DOUBLE_EQ(Read(view).size, c.size) << c.factor;
        EXPECT_EQ(Drop(view), 0u);
    }
    LtView view = DefaultGeneral();
    EXPECT_EQ(LiViewZoom(view, 0), 0x20000012u);
    EXPECT_DOUBLE_EQ(Read(view).size, 2);
    // Out past 179 the written perspective screen size stops there, with
    // the warning of the general view.
    Recorded().clear();
    ASSERT_EQ(LiViewZoom(view, -100), 0u);
    EXPECT_DOUBLE_EQ(Read(view).size, 179);
    ASSERT_EQ(RecordedWith(489).size(), 1u);
    EXPECT_EQ(RecordedWith(489)[0].status, 0u);
}

TEST_F(NavigationTest, MoveScalesTheDistanceToTheTarget)
{
    struct Case
    {
        double factor;
        Vec eye;
    } cases[] = {
        {0.5, {0.5, 0, 0}},
        {3, {3, 0, 0}},
        {-2, {-2, 0, 0}},
        // The eye stops 0.001 from the target, on the side the factor gives.
        {0.0001, {0.001, 0, 0}},
        {-0.0001, {-0.001, 0, 0}},
        {1e-12, {0.001, 0, 0}},
    };
    for (const Case &c : cases) {
        LtView view = DefaultGeneral();
        ASSERT_EQ(LiViewMove(view, c.factor), 0u) << c.factor;
        const General g = Read(view);
        Expect(g.from, c.eye, 1e-15);
        Expect(g.to, {0, 0, 0});
        EXPECT_EQ(Drop(view), 0u);
    }
}

TEST_F(NavigationTest, MoveByZeroOrOntoTheTargetIsRefusedAndChangesNothing)
{
    LtView view = DefaultGeneral();
    EXPECT_EQ(LiViewMove(view, 0), 0x20000012u);
    EXPECT_EQ(LiViewMove(view, -0.0), 0x20000012u);
    Expect(Read(view).from, {1, 0, 0}, 0);
    // An evaluated camera whose eye is on its target (no kind delivers
    // one, so the evaluated record is set so) leaves move no direction.
    ASSERT_EQ(LiViewEvaluate(view), 0u);
    RlViewCamera &c = *RlViewData(view)->camera;
    vc::Copy3(c.to, c.from);
    EXPECT_EQ(LiViewMove(view, 2), 0x20000012u);
    EXPECT_EQ(Type(view), 4u);
    ExpectVector(RlViewData(view)->camera->from, 1, 0, 0, 0);
    EXPECT_EQ(Drop(view), 0u);
}

TEST_F(NavigationTest, NonFiniteArgumentsAreRefused)
{
    LtView view = DefaultGeneral();
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    EXPECT_EQ(LiViewOrbit(view, nan, 0), 0x20000012u);
    EXPECT_EQ(LiViewPan(view, 0, inf), 0x20000012u);
    EXPECT_EQ(LiViewTrack(view, nan, 0, 0), 0x20000012u);
    EXPECT_EQ(LiViewUpTrack(view, 0, 0, -inf), 0x20000012u);
    EXPECT_EQ(LiViewWalk(view, inf, 0), 0x20000012u);
    EXPECT_EQ(LiViewRoll(view, nan), 0x20000012u);
    EXPECT_EQ(LiViewZoom(view, inf), 0x20000012u);
    EXPECT_EQ(LiViewMove(view, nan), 0x20000012u);
    double up[3] = {0, nan, 1};
    EXPECT_EQ(LiViewSetViewUp(view, 0, up), 0x20000012u);
    const General g = Read(view);
    Expect(g.from, {1, 0, 0}, 0);
    EXPECT_DOUBLE_EQ(g.size, 2);
}

TEST_F(NavigationTest, SetViewUpChoosesAnAxisOrTakesTheVector)
{
    struct Case
    {
        LtNat32 axes;
        Vec current;
        Vec chosen;
    } cases[] = {
        {0x41, {0, 0.6, 0.8}, {0, 0, 1}},
        {0x15, {0, 0.6, 0.8}, {0, 1, 0}},
        {0x15, {0, 0.8, 0.6}, {0, 1, 0}},
        // All six allowed: the negative axis of a tied pair wins.
        {0x01, {0, 0.8, 0.6}, {0, -1, 0}},
        // Without bit 0x1 the first set candidate, +Z when none is set.
        {0x30, {0, 0, 1}, {0, 1, 0}},
        {0x20, {0, 0, 1}, {0, 0, -1}},
        {0x80, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case &c : cases) {
        LtView view = New();
        const double from[3] = {1, 0, 0}, to[3] = {0, 0, 0};
        ASSERT_EQ(LiViewSetGeneral(view, from, to, c.current.data(), 2, 2, nullptr, nullptr), 0u);
        ASSERT_EQ(LiViewSetViewUp(view, c.axes, nullptr), 0u) << std::hex << c.axes;
        const General g = Read(view);
        Expect(g.up, c.chosen);
        EXPECT_EQ(Drop(view), 0u);
    }
    // An up whose right vector stays the same writes nothing: the pinhole
    // view stays one.
    LtView pinhole = New();
    ASSERT_EQ(LiViewSetViewUp(pinhole, 0x41, nullptr), 0u);
    EXPECT_EQ(Type(pinhole), 1u);
    // A vector of its own, normalised in place.
    LtView view = DefaultGeneral();
    double vector[3] = {0, 3, 4};
    ASSERT_EQ(LiViewSetViewUp(view, 0, vector), 0u);
    ExpectVector(vector, 0, 0.6, 0.8);
    const General g = Read(view);
    Expect(g.up, {0, 0.6, 0.8});
    // Up along the view-plane normal is refused; the vector is normalised
    // all the same.
    double along[3] = {-2, 0, 0};
    EXPECT_EQ(LiViewSetViewUp(view, 0, along), 0x20000012u);
    ExpectVector(along, -1, 0, 0);
    Expect(Read(view).up, {0, 0.6, 0.8});
}

TEST_F(NavigationTest, SetViewUpUpsideDownTurnsTheRightHalfWayAboutTheNormal)
{
    LtView view = DefaultGeneral();
    double down[3] = {0, 0, -1};
    ASSERT_EQ(LiViewSetViewUp(view, 0, down), 0u);
    const General g = Read(view);
    Expect(g.up, {0, 0, -1});
    Expect(g.vpr, {0, -1, 0});
    Expect(g.vpn, {-1, 0, 0});
    const RlViewCamera &c = Camera(view);
    ExpectVector(c.right, 0, -1, 0);
    ExpectVector(c.up, 0, 0, -1);
}

TEST_F(NavigationTest, SetProjectionSwitchesBetweenPerspectiveAndParallel)
{
    const double box[6] = {-1, 1, -1, 1, -1, 1};
    ASSERT_EQ(LiBoundsSet(box), 0u);
    LtView view = New();
    const double from[3] = {10, 0, 0}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    ASSERT_EQ(LiViewSetGeneral(view, from, to, up, 2, 2, nullptr, nullptr), 0u);
    EXPECT_EQ(LiViewSetProjection(view, 3), 0x20000012u);
    EXPECT_EQ(LiViewSetProjection(view, 0), 0x20000012u);
    // To parallel: the clipping encloses the box (9..11 with its margin),
    // and the window is the screen size at the near distance.
    ASSERT_EQ(LiViewSetProjection(view, 1), 0u);
    double n = 0, f = 0;
    ASSERT_EQ(LiViewGetClipping(view, &n, &f), 0u);
    EXPECT_NEAR(n, 9 - 0.002, 1e-12);
    EXPECT_NEAR(f, 11 + 0.002, 1e-12);
    General g = Read(view);
    EXPECT_EQ(g.projection, 1u);
    EXPECT_NEAR(g.size, 2 * n, 1e-12);
    // Back to perspective: a 60-degree field, the eye stepped back so that
    // the window sits at the near distance.
    ASSERT_EQ(LiViewSetProjection(view, 2), 0u);
    g = Read(view);
    EXPECT_EQ(g.projection, 2u);
    const double c = 2 * n / (2 * std::tan(0.5235987755982988));
    EXPECT_NEAR(g.size, 2 * n / c, 1e-12);
    ASSERT_EQ(LiViewGetClipping(view, &n, &f), 0u);
    const double reset = 9 - 0.002;
    EXPECT_NEAR(g.from[0], 10 + (c - reset), 1e-9);
    EXPECT_NEAR(Camera(view).viewDimension, 1.0471975511965976, 1e-9);
    // Without bounds there is no clipping to reset.
    LiBoundsReset();
    EXPECT_EQ(LiViewSetProjection(view, 1), 0x20000012u);
    EXPECT_EQ(Drop(view), 0u);
}

TEST_F(NavigationTest, SphereFitPutsTheEyeAtTwiceTheRadius)
{
    const double box[6] = {1, 3, 0, 4, -2, 2}; // centre (2, 2, 0), radius 3
    LtView view = DefaultGeneral();
    ASSERT_EQ(LiViewFit(view, box), 0u);
    General g = Read(view);
    Expect(g.to, {2, 2, 0});
    Expect(g.from, {2 + 6, 2, 0});
    EXPECT_NEAR(g.size, 2 * std::tan(0.5235987755982988), 1e-12);
    Expect(g.vpn, {-1, 0, 0});
    // An evaluated camera whose eye is on its target: the eye goes along
    // the fallback direction (3, 2, 1)/sqrt(14).
    LtView onTarget = DefaultGeneral();
    ASSERT_EQ(LiViewEvaluate(onTarget), 0u);
    RlViewCamera &before = *RlViewData(onTarget)->camera;
    vc::Copy3(before.to, before.from);
    ASSERT_EQ(LiViewFit(onTarget, box), 0u);
    g = Read(onTarget);
    const double k = 6 / std::sqrt(14.0);
    Expect(g.from, {2 + 3 * k, 2 + 2 * k, k});
    const double eye[3] = {5, 5, 5}, up[3] = {0, 0, 1};
    // A pinhole view with from = to looks along -X, so its eye sits on the
    // +X side of the box's centre.
    LtView pinhole = New();
    ASSERT_EQ(LiViewSetPinhole(pinhole, eye, eye, up, 2, 60), 0u);
    ASSERT_EQ(LiViewFit(pinhole, box), 0u);
    Expect(Read(pinhole).from, {8, 2, 0});
    // An orthographic view's window becomes the box's diameter.
    LtView parallel = New();
    ASSERT_EQ(LiViewSetGeneral(parallel, eye, box, up, 1, 2, nullptr, nullptr), 0u);
    ASSERT_EQ(LiViewFit(parallel, box), 0u);
    EXPECT_NEAR(Read(parallel).size, 6, 1e-12);
    // A box without extent is refused and changes nothing.
    const double point[6] = {1, 1, 2, 2, 3, 3};
    EXPECT_EQ(LiViewFit(view, point), 0x20000012u);
    Expect(Read(view).from, {8, 2, 0});
    // Without bounds and without geometry there is nothing to fit.
    EXPECT_EQ(LiViewFit(view, nullptr), 0x20000012u);
    for (LtView v : {view, onTarget, pinhole, parallel})
        EXPECT_EQ(Drop(v), 0u);
}

TEST_F(NavigationTest, MarginFitScalesTheProjectedBoxOntoTheImage)
{
    Controls().margin = 0.1;
    LtView view = New(); // 768 x 576, 90 degrees across the rows
    const double box[6] = {-0.5, 0.5, 0.2, 0.4, -0.1, 0.1};
    ASSERT_EQ(LiViewFit(view, box), 0u);
    EXPECT_EQ(Type(view), 2u);
    // The corners now span 1 - 2m of the image across their larger extent,
    // about its centre.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {box[corner & 1], box[2 + ((corner >> 1) & 1)], box[4 + ((corner >> 2) & 1)]};
        double h[4];
        ASSERT_EQ(LiViewSet(view), 0u);
        ASSERT_EQ(LiViewProjectWorldToScreen(p, h), 0u);
        x0 = std::fmin(x0, h[0] / h[3]);
        x1 = std::fmax(x1, h[0] / h[3]);
        y0 = std::fmin(y0, h[1] / h[3]);
        y1 = std::fmax(y1, h[1] / h[3]);
    }
    EXPECT_NEAR((x0 + x1) / 2, 0.5, 1e-9);
    EXPECT_NEAR((y0 + y1) / 2, 0.5, 1e-9);
    EXPECT_NEAR(std::fmax(x1 - x0, y1 - y0), 0.8, 1e-9);
    // The camera did not move.
    ExpectVector(Camera(view).from, 1, 0, 0, 1e-9);
}

TEST_F(NavigationTest, MarginFitWithTheBoxBehindPlacesTheCameraFirst)
{
    Controls().margin = 0;
    LtView view = DefaultGeneral();             // looking along -X from (1, 0, 0)
    const double box[6] = {4, 6, -1, 1, -1, 1}; // behind the eye
    ASSERT_EQ(LiViewFit(view, box), 0u);
    EXPECT_EQ(Type(view), 2u);
    // The eye now stands 2 rho along -d before the centre, still looking
    // along -X, and the box fills the image.
    const double rho = std::sqrt(3.0);
    ExpectVector(Camera(view).from, 5 + 2 * rho, 0, 0, 1e-9);
}

TEST_F(NavigationTest, AViewThatCannotBeEvaluatedIsRefusedAndLeftAlone)
{
    // A parallel view whose depth range ends on the eye has no matrices.
    LtView view = New();
    const double from[3] = {1, 0, 0}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    ASSERT_EQ(LiViewSetGeneral(view, from, to, up, 1, 2, nullptr, nullptr), 0u);
    ASSERT_EQ(LiViewSetClipping(view, -1, 0), 0u);
    ASSERT_NE(LiViewEvaluate(view) & 2, 0u);
    EXPECT_EQ(LiViewOrbit(view, 10, 0), 0x20000012u);
    EXPECT_EQ(LiViewZoom(view, 2), 0x20000012u);
    const double box[6] = {-1, 1, -1, 1, -1, 1};
    EXPECT_EQ(LiViewFit(view, box), 0x20000012u);
    LtNat32 projection = 0;
    double size = 0, f[3], t[3], u[3];
    ASSERT_EQ(LiViewGetGeneral(view, f, t, u, &projection, &size, nullptr, nullptr), 0u);
    EXPECT_EQ(size, 2);
    ExpectVector(f, 1, 0, 0, 0);
    EXPECT_EQ(Drop(view), 0u);
}

} // namespace

// Mouse events on a session view: tables of event sequences against the
// operation calls they give, camera drags against numpy's rotations of
// the camera, the drag box and rubber band, and picking against the drag
// surface.
#include "StoredClassFixture.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "FakeEntityCreators.h"
#include "LightStudioIndex.h"
#include "FakeGeometry.h"
#include "FakeSessionViews.h"
#include "TestShaders.h"
#include "ViewCount.h"
#include "lipoly.h"
#include "lixform.h"
#include "liview.h"
#include "sn_shdes.h"
#include "sn_api.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_mouse.h"
#include "sn_vars.h"
#include "sn_view.h"

#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <ostream>
#include <vector>

namespace
{

constexpr LtStatus kBadArgument = 0x20000012;
constexpr int32_t kWidth = 200, kHeight = 100;

// Calls of the recording operations: slot, flags, x, y.
using MouseCall = std::array<int, 4>;
std::vector<MouseCall> g_calls;

template <int Slot>
LtStatus Record(LtEntity, LtNat32 flags, int32_t x, int32_t y)
{
    g_calls.push_back({Slot, static_cast<int>(flags), x, y});
    return 0;
}

const RlMouseOperationFunc kRecorders[4] = {Record<0>, Record<1>, Record<2>, Record<3>};

// The picks the application is told of (notification 508 of group 1):
// the press position the notification carries and whether it has an
// intersection.
std::vector<std::array<int, 3>> g_picks;

int RecordNotification(void *, LtNat32 kind, LtNat32 number, const char *, LtData *, const LtData *arguments,
                       LtNat32 count)
{
    if (kind == 1 && number == 508 && count >= 5)
        g_picks.push_back({arguments[1].value.i32, arguments[2].value.i32, arguments[4].value.ptr ? 1 : 0});
    return 0;
}

struct Event
{
    int32_t x, y;
    LtNat32 flags;
};

class SessionViewMouse : public StoredClassTest
{
protected:
    void SetUp() override
    {
        FakeRenderQueueReset();
        StoredClassTest::SetUp();
        ASSERT_EQ(LiDriverSet(LiDriverFindFromName("lidrvnul")), 0u);
        m_views = KitViewsLive();
        LtView camera = LiViewCreate();
        ASSERT_EQ(LiViewSetPinhole(camera, kEye, kTarget, kUp, 2, 45), 0u);
        m_view =
            LiEntityCreateSessionView("mouse", nullptr, LiDriverFindFromName("lidrvnul"), nullptr, camera);
        LiViewDestroy(camera);
        ASSERT_NE(m_view, nullptr);
        r = RlSessionViewRecordOf(m_view);
        r->width = kWidth;
        r->height = kHeight;
        // The view's image is the session view's, as an update leaves it.
        ASSERT_EQ(LiViewSetResolution(KitView(), kWidth, kHeight, 1), 0u);
        m = &r->mouse;
        g_calls.clear();
        RlMouseSetThresholds(0, 0);
    }
    void TearDown() override
    {
        RlMouseSetThresholds(0, 0);
        if (m_view) {
            EXPECT_EQ(LiEntityDestroy(m_view), 0u);
        }
        StoredClassTest::TearDown();
        EXPECT_EQ(KitViewsLive(), m_views) << "kit views left";
    }
    LtStatus Send(const Event &e)
    {
        LtData arguments[3] = {};
        arguments[0].value.n32 = static_cast<LtNat32>(e.x);
        arguments[1].value.n32 = static_cast<LtNat32>(e.y);
        arguments[2].value.n32 = e.flags;
        return LiEntityAction(m_view, 0xB08002, arguments);
    }
    void SendAll(const std::vector<Event> &events)
    {
        for (const Event &e : events)
            EXPECT_EQ(Send(e), 0u) << e.x << "," << e.y << " flags " << e.flags;
    }
    // A press, one held move by (dx, dy) and the release there.
    void Drag(int32_t x, int32_t y, int32_t dx, int32_t dy)
    {
        SendAll({{x, y, 3}, {x + dx, y + dy, 1}, {x + dx, y + dy, 0}});
    }
    void SetSlot(LtNat32 slot, LtNat32 number)
    {
        LtData d = RlDataNat32(number, LtTypeEnum);
        ASSERT_EQ(LiEntitySetVariable(m_view, slot == 0 ? 0xB08019 : 0xB0802B + slot - 1, &d), 0u);
    }
    void SetOptions(LtNat32 options) { g_snState->mouseOptions = options; }
    // The kit view the camera operations turn (the view configuration's).
    _LtView *KitView() const
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(m_view, 0xB00027, &d), 0u);
        return static_cast<_LtView *>(d.value.ptr);
    }
    void Camera(double eye[3], double target[3], double up[3]) const
    {
        double n[3], right[3], size = 0;
        LtNat32 projection = 0;
        ASSERT_EQ(LiViewGetGeneral(KitView(), eye, target, up, &projection, &size, n, right), 0u);
    }
    double ScreenSize() const
    {
        double e[3], t[3], u[3], n[3], right[3], size = 0;
        LtNat32 projection = 0;
        EXPECT_EQ(LiViewGetGeneral(KitView(), e, t, u, &projection, &size, n, right), 0u);
        return size;
    }

    static constexpr double kEye[3] = {3, -8, 2}, kTarget[3] = {0, 0, 0.5}, kUp[3] = {0, 0, 1};
    LtEntity m_view = nullptr;
    RlSessionViewRecord *r = nullptr;
    RlSessionViewMouse *m = nullptr;
    int m_views = 0;
};

// ---- Event sequences ----------------------------------------------------------

TEST_F(SessionViewMouse, AFreshViewIgnoresTheMouse)
{
    SetOptions(0x7F);
    SendAll(
        {{50, 50, 3}, {80, 20, 1}, {90, 10, 1}, {90, 10, 0}, {120, 40, 0}, {60, 60, 0x43}, {60, 60, 0x80}});
    double e[3], t[3], u[3];
    Camera(e, t, u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(e[i], kEye[i]);
        EXPECT_EQ(t[i], kTarget[i]);
        EXPECT_EQ(u[i], kUp[i]);
    }
    EXPECT_EQ(r->recordFlags & kRlViewRegionValid, 0u);
    for (LtNat32 slot = 0; slot < 4; ++slot)
        EXPECT_EQ(RlSessionViewGetMouseMode(m, slot).number, slot == 0 ? 0u : 17u) << slot;
}

struct SequenceCase
{
    const char *name;
    // Slots given a recorder (others keep their defaults).
    std::vector<int> recorders;
    int32_t threshold;
    std::vector<Event> events;
    std::vector<MouseCall> calls;
};

// Test listings print a case by its name (its bytes hold padding).
void PrintTo(const SequenceCase &c, std::ostream *os)
{
    *os << c.name;
}

class MouseSequences : public SessionViewMouse, public ::testing::WithParamInterface<SequenceCase>
{};

TEST_P(MouseSequences, GiveTheOperationCallsOfTheTable)
{
    const SequenceCase &c = GetParam();
    for (int slot : c.recorders)
        ASSERT_EQ(RlSessionViewSetMouseMode(m, static_cast<LtNat32>(slot),
                                            RlMouseOperation::Function(kRecorders[slot])),
                  0u);
    RlMouseSetThresholds(c.threshold, c.threshold);
    SendAll(c.events);
    EXPECT_EQ(g_calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MouseSequences,
    ::testing::Values(
        // Slot 2 takes the click of a press released where it was made,
        // once, at the press position.
        SequenceCase{
            "PressAndReleaseOnOnePixelClicksOnce", {2}, 0, {{40, 30, 3}, {40, 30, 0}}, {{2, 0x43, 40, 30}}},
        // Slots 1 to 3 forward to slot 0 by default.
        SequenceCase{"TheDefaultSlotTwoForwardsTheClickToSlotZero",
                     {0},
                     0,
                     {{40, 30, 3}, {40, 30, 0}},
                     {{0, 0x43, 40, 30}}},
        // The press reaches slot 0 with the first move, then the drag, then
        // the end when the button goes up.
        SequenceCase{"AHeldDragPressesDragsAndEnds",
                     {0},
                     0,
                     {{10, 10, 3}, {14, 7, 1}, {20, 7, 1}, {20, 7, 0}},
                     {{0, 0x03, 10, 10}, {0, 0x09, 4, -3}, {0, 0x09, 6, 0}, {0, 0x0C, 0, 0}}},
        // Moves within the thresholds are no drags: the release clicks.
        SequenceCase{"ADragUnderTheThresholdsCallsNoDrag",
                     {0, 2},
                     3,
                     {{10, 10, 3}, {12, 11, 1}, {13, 12, 1}, {13, 12, 0}},
                     {{2, 0x43, 13, 12}}},
        // Moving with the button up after a gesture starts one on slot 1.
        SequenceCase{
            "AMoveWithTheButtonUpGoesToSlotOne",
            {0, 1},
            0,
            {{10, 10, 3}, {15, 10, 1}, {15, 10, 0}, {18, 12, 0}},
            {{0, 0x03, 10, 10}, {0, 0x09, 5, 0}, {0, 0x0C, 0, 0}, {1, 0x06, 15, 10}, {1, 0x08, 3, 2}}},
        // A click kind on a drag also runs slot 3's click after each drag.
        SequenceCase{
            "AClickKindOnADragRunsTheClickSlotAfterEachDrag",
            {0, 3},
            0,
            {{10, 10, 3}, {12, 10, 0x81}, {14, 10, 0x81}},
            {{0, 0x03, 10, 10}, {0, 0x09, 2, 0}, {3, 0x81, 12, 10}, {0, 0x09, 2, 0}, {3, 0x81, 14, 10}}}),
    [](const ::testing::TestParamInfo<SequenceCase> &info) { return std::string(info.param.name); });

TEST_F(SessionViewMouse, AViewOfWidthZeroDisablesTheRecordUntilTheNextPress)
{
    ASSERT_EQ(RlSessionViewSetMouseMode(m, 0, RlMouseOperation::Function(Record<0>)), 0u);
    r->width = 0;
    EXPECT_EQ(Send({10, 10, 3}), kBadArgument);
    r->width = kWidth;
    EXPECT_EQ(Send({15, 10, 1}), 0u);
    EXPECT_EQ(Send({20, 10, 1}), 0u);
    EXPECT_TRUE(g_calls.empty()) << "disabled until a press";
    SendAll({{20, 10, 3}, {25, 10, 1}});
    EXPECT_EQ(g_calls, (std::vector<MouseCall>{{0, 0x03, 20, 10}, {0, 0x09, 5, 0}}));
    // The disable flag turns the record off, whatever else the event says.
    g_calls.clear();
    SendAll({{25, 10, 0x21}, {30, 10, 1}});
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(SessionViewMouse, ASlotHoldsAFunctionOrANumberNeverBoth)
{
    LtData d{};
    d.type = LtTypeFunc;
    d.value.func = reinterpret_cast<LtFunc>(Record<1>);
    ASSERT_EQ(LiEntitySetVariable(m_view, 0xB0802B, &d), 0u);
    LtData back{};
    ASSERT_EQ(LiEntityGetVariable(m_view, 0xB0802B, &back), 0u);
    EXPECT_EQ(back.type, LtNat32{LtTypeFunc});
    EXPECT_EQ(back.value.func, d.value.func) << "a function, not 24";
    EXPECT_EQ(RlSessionViewGetMouseMode(m, 1).number, kRlMouseApplicationOperation);
    SetSlot(1, 3);
    ASSERT_EQ(LiEntityGetVariable(m_view, 0xB0802B, &back), 0u);
    EXPECT_EQ(back.type, LtNat32{LtTypeEnum});
    EXPECT_EQ(back.value.n32, 3u);
    // A number beyond the table is refused, not taken for a function.
    d = RlDataNat32(24, LtTypeEnum);
    EXPECT_EQ(LiEntitySetVariable(m_view, 0xB0802B, &d), kBadArgument);
    EXPECT_EQ(RlSessionViewGetMouseMode(m, 1).number, 3u);
    d.type = LtTypeFunc;
    d.value.func = nullptr;
    EXPECT_EQ(LiEntitySetVariable(m_view, 0xB0802B, &d), kBadArgument);
}

// A copied session view takes the slots, selection word, surface, frame
// and sensitivity; its gesture, target and intersection start afresh.
TEST_F(SessionViewMouse, ACopiedViewTakesTheSlotsSurfaceAndFrameButNoTarget)
{
    ASSERT_EQ(RlSessionViewSetMouseMode(m, 1, RlMouseOperation::Function(Record<1>)), 0u);
    SetSlot(2, 10);
    const double centre[3] = {1, 2, 3}, normal[3] = {0, 1, 0};
    ASSERT_EQ(RlSessionViewSetMouseSurface(m, 2, centre, normal, 4), 0u);
    ASSERT_EQ(RlSessionViewSetMouseFrame(m, centre, normal), 0u);
    m->selection = 0x10003;
    m->sensitivity = 2.5;
    ASSERT_EQ(RlSessionViewSetMouseTarget(m, 0, m_view), 0u);
    ASSERT_EQ(RlMouseIntersectionSet(m, 1, centre, normal), 0u);
    LtEntity copy = LiEntityCopy(m_view, "copy");
    ASSERT_NE(copy, nullptr);
    const RlSessionViewMouse &c = RlSessionViewRecordOf(copy)->mouse;
    EXPECT_EQ(c.record, RlSessionViewRecordOf(copy));
    EXPECT_EQ(RlSessionViewGetMouseMode(&c, 1).function, RlMouseOperationFunc(Record<1>));
    EXPECT_EQ(RlSessionViewGetMouseMode(&c, 1).kind, RlMouseOperation::Application);
    EXPECT_EQ(RlSessionViewGetMouseMode(&c, 2).number, 10u);
    EXPECT_EQ(c.surfaceKind, m->surfaceKind);
    EXPECT_EQ(c.radius, 4.0);
    EXPECT_EQ(c.frameCodes, m->frameCodes);
    EXPECT_TRUE(c.status & kRlMouseSurfaceComplete);
    EXPECT_TRUE(c.status & kRlMouseFrameComplete);
    EXPECT_EQ(c.selection, 0x10003u);
    EXPECT_EQ(c.sensitivity, 2.5);
    EXPECT_EQ(c.targetEntity, nullptr);
    EXPECT_EQ(c.intersection, nullptr);
    EXPECT_EQ(c.pickMask, reinterpret_cast<_LtEntityMask *>(1));
    EXPECT_EQ(LiEntityDestroy(copy), 0u);
}

// ---- Camera drags ----------------------------------------------------------------

struct CameraCase
{
    LtNat32 operation, options;
    int32_t x, y, dx, dy;
    double eye[3], target[3], up[3];
};

// From tests/data/mouse_camera_reference.py.
const CameraCase kCameraCases[] = {
    {1, 0x00, 100, 50, 20, 0, {5.3253055038850405, -6.6814011472363868, 2}, {0, 0, 0.5}, {0, 0, 1}},
    {1, 0x01, 100, 50, 20, 0, {0.38103359388588132, -8.5355031134860724, 2}, {0, 0, 0.5}, {0, 0, 1}},
    {1,
     0x00,
     100,
     50,
     0,
     10,
     {3.0454567334073603, -8.1212179557529609, 0.64495585569222946},
     {0, 0, 0.5},
     {0, 0, 1}},
    {4, 0x00, 100, 50, 20, 0, {3, -8, 2}, {2.6189664061141187, 0.53550311348607238, 0.5}, {0, 0, 1}},
    {4,
     0x04,
     100,
     50,
     0,
     -10,
     {3, -8, 2},
     {0.11932668983653372, -0.31820450623075835, -0.8181091660931834},
     {0, 0, 1}},
    {7,
     0x00,
     150,
     50,
     0,
     10,
     {3, -8, 2},
     {0, 0, 0.5},
     {0.28790994799091008, 0.099063719756257926, 0.95251994271822216}},
    {7,
     0x08,
     150,
     50,
     0,
     10,
     {3, -8, 2},
     {0, 0, 0.5},
     {-0.28205624229863613, -0.11467360160232189, 0.95251994271822216}},
    {7,
     0x00,
     100,
     20,
     30,
     0,
     {3, -8, 2},
     {0, 0, 0.5},
     {0.42519912032026053, 0.13962444486864631, 0.89426546532559259}},
};

TEST_F(SessionViewMouse, OrbitPanAndRollTurnTheCameraAsNumpyDoes)
{
    LtView start = LiViewCopy(KitView());
    for (const CameraCase &c : kCameraCases) {
        SCOPED_TRACE("operation " + std::to_string(c.operation) + " options " + std::to_string(c.options) +
                     " drag " + std::to_string(c.dx) + "," + std::to_string(c.dy));
        ASSERT_EQ(LiViewSetPinhole(KitView(), kEye, kTarget, kUp, 2, 45), 0u);
        SetOptions(c.options);
        SetSlot(0, c.operation);
        Drag(c.x, c.y, c.dx, c.dy);
        double e[3], t[3], u[3];
        Camera(e, t, u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(e[i], c.eye[i], 1e-9) << "eye " << i;
            EXPECT_NEAR(t[i], c.target[i], 1e-9) << "target " << i;
            EXPECT_NEAR(u[i], c.up[i], 1e-9) << "up " << i;
        }
    }
    LiViewDestroy(start);
}

// A drag longer than the view would make "1 - r" negative: zoom and dolly
// hold the factor at 0.05 instead of turning the camera inside out.
TEST_F(SessionViewMouse, AFastZoomOrDollyKeepsAPositiveFactor)
{
    SetOptions(0x40);
    SetSlot(0, 3);
    const double before = ScreenSize();
    Drag(100, 90, 0, -400);
    EXPECT_NEAR(ScreenSize(), before / 0.05, 1e-9 * before / 0.05) << "zoomed by the held factor";
    SetSlot(0, 5);
    SetOptions(0x10);
    double e0[3], t0[3], u0[3];
    Camera(e0, t0, u0);
    Drag(100, 10, 0, 400);
    double e[3], t[3], u[3];
    Camera(e, t, u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(e[i] - t[i], 0.05 * (e0[i] - t0[i]), 1e-9)
            << "the eye stays on its side of the target " << i;
}

// ---- The drag box and the rubber band ------------------------------------------------

struct BoxCase
{
    LtNat32 options;
    bool zoomOut;
    int32_t press[2], totals[2];
    double box[4];
};

TEST_F(SessionViewMouse, TheDragBoxFollowsThePressAndTotals)
{
    // s = (1 + sqrt((40^2 + 10^2) / (200^2 + 100^2))) / 2 = 0.592...: half
    // sizes 118 and 59 about (80, 45).
    const BoxCase cases[] = {
        {0, true, {100, 50}, {-40, -10}, {-38, 198, -14, 104}},
        {0, false, {100, 50}, {-40, -10}, {60, 100, 40, 50}},
        {0, true, {100, 50}, {8, 30}, {4, 204, 15, 115}},
        {0, true, {100, 50}, {30, 9}, {15, 215, 4, 104}},
        {0, true, {100, 50}, {30, 20}, {100, 130, 50, 70}},
        {0x20, true, {100, 50}, {6, -5}, {94, 106, 45, 55}},
        {0x20, true, {100, 50}, {6, 4}, {0, 200, 0, 100}},
    };
    for (const BoxCase &c : cases) {
        m->options = c.options;
        std::memcpy(m->press, c.press, sizeof c.press);
        std::memcpy(m->totals, c.totals, sizeof c.totals);
        double box[4];
        RlMouseBox(m, c.zoomOut, kWidth, kHeight, box);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(box[i], c.box[i]) << "totals " << c.totals[0] << "," << c.totals[1] << " corner " << i;
    }
}

// The zoom box reaches the view as LiViewSetViewport with mode 4 on the box
// of the table above: the view ends as a copy given that box directly.
TEST_F(SessionViewMouse, AZoomBoxDraggedLeftZoomsOutBySAndAShortOneFramesTheView)
{
    SetSlot(0, 8);
    const std::pair<std::array<int32_t, 4>, std::array<double, 4>> cases[] = {
        {{100, 50, -40, -10}, {-38, 198, -14, 104}}, {{100, 50, 8, 30}, {4, 204, 15, 115}}};
    for (const auto &[drag, box] : cases) {
        LtView expected = LiViewCopy(KitView());
        ASSERT_EQ(LiViewSetViewport(expected, box.data(), 4), 0u);
        Drag(drag[0], drag[1], drag[2], drag[3]);
        double e0[3], t0[3], u0[3], n0[3], r0[3], s0 = 0, e1[3], t1[3], u1[3], n1[3], r1[3], s1 = 0;
        LtNat32 p0 = 0, p1 = 0;
        ASSERT_EQ(LiViewGetGeneral(expected, e0, t0, u0, &p0, &s0, n0, r0), 0u);
        ASSERT_EQ(LiViewGetGeneral(KitView(), e1, t1, u1, &p1, &s1, n1, r1), 0u);
        EXPECT_EQ(s1, s0) << "drag " << drag[2] << "," << drag[3];
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(e1[i], e0[i]);
            EXPECT_EQ(t1[i], t0[i]);
        }
        int32_t v0[4], v1[4];
        ASSERT_EQ(LiViewGetViewport(expected, v0), 0u);
        ASSERT_EQ(LiViewGetViewport(KitView(), v1), 0u);
        EXPECT_EQ((std::array<int32_t, 4>{v1[0], v1[1], v1[2], v1[3]}),
                  (std::array<int32_t, 4>{v0[0], v0[1], v0[2], v0[3]}));
        LiViewDestroy(expected);
    }
}

TEST_F(SessionViewMouse, ARubberBandUnderTenPixelsClearsTheRegion)
{
    SetSlot(0, 10);
    Drag(20, 20, 30, -12);
    ASSERT_TRUE(r->recordFlags & kRlViewRegionValid);
    EXPECT_EQ((std::array<int32_t, 4>{r->region[0], r->region[1], r->region[2], r->region[3]}),
              (std::array<int32_t, 4>{20, 50, 8, 20}));
    Drag(20, 20, 9, 40);
    EXPECT_FALSE(r->recordFlags & kRlViewRegionValid) << "9 pixels wide";
    Drag(20, 20, 30, -12);
    ASSERT_TRUE(r->recordFlags & kRlViewRegionValid);
    Drag(20, 20, 40, 9);
    EXPECT_FALSE(r->recordFlags & kRlViewRegionValid) << "9 pixels high";
}

// ---- Picking -------------------------------------------------------------------------

// A ray along +x from `origin`.
void Ray(RlSessionViewMouse *m, double ox, double oy, double oz, double dx = 1, double dy = 0, double dz = 0)
{
    const double o[3] = {ox, oy, oz}, d[3] = {dx, dy, dz};
    std::memcpy(m->rayOrigin, o, sizeof o);
    std::memcpy(m->rayDirection, d, sizeof d);
}

TEST_F(SessionViewMouse, ARayParallelToThePlaneFindsNoHit)
{
    const double centre[3] = {5, 0, 0}, normal[3] = {0, 0, 1};
    ASSERT_EQ(RlSessionViewSetMouseSurface(m, 1, centre, normal, 0), 0u);
    EXPECT_TRUE(m->status & kRlMouseSurfaceComplete);
    Ray(m, 0, 0, 1);
    EXPECT_EQ(RlMousePickSurface(m), 2u);
    EXPECT_EQ(m->intersection, nullptr);
    // Across the plane: a hit at the crossing.
    Ray(m, 0, 0, 1, 1, 0, -1);
    ASSERT_EQ(RlMousePickSurface(m), 0u);
    ASSERT_NE(m->intersection, nullptr);
    EXPECT_EQ(m->intersection->distance, 1.0);
    EXPECT_EQ((std::array<double, 3>{m->intersection->point[0], m->intersection->point[1],
                                     m->intersection->point[2]}),
              (std::array<double, 3>{1, 0, 0}));
}

TEST_F(SessionViewMouse, APlaneBehindTheEyeIsNoHit)
{
    const double centre[3] = {0, 0, -3}, normal[3] = {0, 0, 1};
    ASSERT_EQ(RlSessionViewSetMouseSurface(m, 1, centre, normal, 0), 0u);
    Ray(m, 0, 0, 0, 0, 0.6, 0.8);
    EXPECT_EQ(RlMousePickSurface(m), 2u);
    EXPECT_EQ(m->intersection, nullptr);
}

TEST_F(SessionViewMouse, ARayFromInsideTheSphereHitsItsFarSide)
{
    const double centre[3] = {1, 2, 3}, normal[3] = {0, 0, 1};
    ASSERT_EQ(RlSessionViewSetMouseSurface(m, 2, centre, normal, 2), 0u);
    Ray(m, 1.5, 2, 3);
    ASSERT_EQ(RlMousePickSurface(m), 0u);
    ASSERT_NE(m->intersection, nullptr);
    EXPECT_DOUBLE_EQ(m->intersection->distance, 1.5);
    EXPECT_DOUBLE_EQ(m->intersection->point[0], 3);
    EXPECT_DOUBLE_EQ(m->intersection->normal[0], 1);
    // From outside the near side; a farther surface keeps the nearer hit.
    RlSessionViewMouseFree(m);
    Ray(m, -4, 2, 3);
    ASSERT_EQ(RlMousePickSurface(m), 0u);
    EXPECT_DOUBLE_EQ(m->intersection->point[0], -1);
    const double far[3] = {10, 0, 0}, across[3] = {1, 0, 0};
    ASSERT_EQ(RlSessionViewSetMouseSurface(m, 1, far, across, 0), 0u);
    EXPECT_EQ(RlMousePickSurface(m), 0u) << "still a pick";
    EXPECT_DOUBLE_EQ(m->intersection->point[0], -1);
}

TEST_F(SessionViewMouse, DirectionCodesChooseTheThinnestOrThickestAxisOfTheTargetsBounds)
{
    struct Case
    {
        double bounds[6];
        LtNat32 code;
        double axis[3];
    };
    const Case cases[] = {
        {{0, 2, 0, 2, 0, 5}, 5, {1, 0, 0}}, {{0, 2, 0, 2, 0, 5}, 6, {0, 0, 1}},
        {{0, 3, 0, 1, 0, 1}, 5, {0, 1, 0}}, {{0, 3, 0, 1, 0, 1}, 6, {1, 0, 0}},
        {{0, 1, 0, 1, 0, 1}, 6, {1, 0, 0}}, {{0, 4, 0, 4, 0, 2}, 6, {1, 0, 0}},
    };
    for (const Case &c : cases) {
        LtEntity target = FakeSessionViewCreate("target", c.bounds);
        ASSERT_NE(target, nullptr);
        ASSERT_EQ(RlSessionViewSetMouseTarget(m, 0, target), 0u);
        double point[3] = {}, axis[3] = {};
        ASSERT_EQ(RlMouseFrameFromTarget(m, 2 | (c.code << 8), point, axis), 0u);
        EXPECT_EQ((std::array<double, 3>{axis[0], axis[1], axis[2]}),
                  (std::array<double, 3>{c.axis[0], c.axis[1], c.axis[2]}))
            << "code " << c.code << " bounds " << c.bounds[1] << "," << c.bounds[3] << "," << c.bounds[5];
        EXPECT_EQ((std::array<double, 3>{point[0], point[1], point[2]}),
                  (std::array<double, 3>{c.bounds[1] / 2, c.bounds[3] / 2, c.bounds[5] / 2}));
        ASSERT_EQ(RlSessionViewSetMouseTarget(m, 6, nullptr), 0u);
        EXPECT_EQ(LiEntityDestroy(target), 0u);
    }
    // Without an intersection code 8 fails at once.
    double point[3], axis[3];
    EXPECT_EQ(RlMouseFrameFromTarget(m, 1 | (8 << 8), point, axis), 2u);
}

TEST_F(SessionViewMouse, MovingAnEmptySelectionIsRefused)
{
    ASSERT_EQ(RlSessionViewSetMouseTarget(m, 6, nullptr), 0u);
    const double origin[3] = {0, 0, 0}, direction[3] = {1, 0, 0};
    ASSERT_EQ(RlSessionViewSetMouseFrame(m, origin, direction), 0u);
    SetSlot(0, 15);
    EXPECT_EQ(Send({100, 50, 3}), 0u);
    EXPECT_EQ(Send({110, 50, 1}), kBadArgument);
}

TEST_F(SessionViewMouse, TargetKindsOutOfRangeAndMissingEntitiesAreRefused)
{
    EXPECT_EQ(RlSessionViewSetMouseTarget(m, 7, nullptr), kBadArgument);
    EXPECT_EQ(RlSessionViewSetMouseTarget(m, 1, nullptr), kBadArgument);
    EXPECT_EQ(m->pickMask, reinterpret_cast<_LtEntityMask *>(1));
    EXPECT_EQ(RlSessionViewSetMouseTarget(m, 3, nullptr), kBadArgument);
    // Scale, move and rotate without a target.
    ASSERT_EQ(RlSessionViewSetMouseTarget(m, 0, nullptr), 0u);
    for (LtNat32 op : {14u, 15u, 16u, 21u, 22u}) {
        SetSlot(0, op);
        EXPECT_EQ(Send({100, 50, 3}), 0u) << op;
        EXPECT_EQ(Send({104, 50, 1}), kBadArgument) << op;
        EXPECT_EQ(Send({104, 50, 0}), kBadArgument) << op;
    }
}

// The predefined pick on slot 2 runs once for a press and release on one
// pixel, at the press. (Its ray meets no geometry here: the view has none.)
TEST_F(SessionViewMouse, PressAndReleaseOnOnePixelWithPickPicksOnce)
{
    LtData handler{};
    handler.type = LtTypeFunc;
    handler.value.func = reinterpret_cast<LtFunc>(RecordNotification);
    ASSERT_EQ(LiControlSet(0x170003, &handler), 0u);
    g_picks.clear();
    SetSlot(2, 11);
    SendAll({{100, 80, 3}, {100, 80, 0}});
    EXPECT_EQ(g_picks, (std::vector<std::array<int, 3>>{{100, 80, 0}}));
    LtData point{};
    EXPECT_EQ(LiEntityGetVariable(m_view, 0xB00026, &point), 2u) << "no intersection";
    // A drag is no click.
    g_picks.clear();
    SendAll({{100, 80, 3}, {110, 80, 1}, {110, 80, 0}});
    EXPECT_TRUE(g_picks.empty());
    handler.value.func = nullptr;
    LiControlSet(0x170003, &handler);
}

// A drag over a sphere keeps the handle on the sphere, also from the
// poles of the normals whose fallback axis once was zero.
TEST_F(SessionViewMouse, SphereDragsStayOnTheSphere)
{
    std::mt19937 random(124);
    std::uniform_real_distribution<double> turn(-8, 8);
    const double normals[][3] = {{1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0},
                                 {0, 0, 1}, {0, 0, -1}, {1, 2, 3}};
    const double centre[3] = {0.5, -1, 2}, R = 1.75;
    int drags = 0;
    for (const auto &n : normals) {
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Start at the pole, then wherever the drags lead.
        double P[3] = {centre[0] + R * n[0] / length, centre[1] + R * n[1] / length,
                       centre[2] + R * n[2] / length};
        for (int i = 0; i < 200; ++i, ++drags) {
            double Q[3], normal[3];
            ASSERT_EQ(RlMouseSpherePoint(centre, n, R, P, turn(random), turn(random), Q, normal), 0u);
            const double d[3] = {Q[0] - centre[0], Q[1] - centre[1], Q[2] - centre[2]};
            ASSERT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), R, 1e-12) << drags;
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(normal[k] * R, d[k], 1e-12);
            // Every tenth handle lies off the sphere (a cosine beyond 1).
            for (int k = 0; k < 3; ++k)
                P[k] = i % 10 == 9 ? centre[k] + 3 * R * n[k] / length : Q[k];
        }
        // The pole itself, turned in azimuth only, stays at the pole.
        const double pole[3] = {centre[0] + R * n[0] / length, centre[1] + R * n[1] / length,
                                centre[2] + R * n[2] / length};
        double Q[3], normal[3];
        ASSERT_EQ(RlMouseSpherePoint(centre, n, R, pole, 0, 1.0, Q, normal), 0u);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(Q[k], pole[k], 1e-12);
    }
}

// ---- A light as the target ---------------------------------------------------------

// A point light of a session with a light studio, and a session view of
// that session: the light stands for a target entity with handles.
class MouseOnALight : public SessionViewMouse
{
protected:
    std::vector<LtEntryFunc> Modules() const override
    {
        return {LiEntryMemory,         LiEntryShaderDatabase,
                TestShaderModuleEntry, LiEntryCrypto,
                LiEntryRLAIO,          LiEntryObject,
                LiEntryIOManager,      LiEntryView,
                LiEntryDriver,         LiEntryDriverJPG,
                LiEntryGeometry,       LiEntryTransforms,
                LiEntryPolygons,       FakeNeighbourModulesEntry,
                LiEntrySessionManager};
    }
    void SetUp() override
    {
        FakeShaderIndex() = {{107, {0x50008, "point"}}};
        FakeShaderIndexArguments()[107] = {{110, "location", 0}, {111, "intensity", 0}};
        AddLightStudioToIndex();
        TestShadersAtStart() = [] {
            LtData origin{};
            origin.type = LtTypePoint;
            TestShaderDefine(
                0x50008, "point", 1,
                {{"location", LtTypePoint, origin}, {"intensity", LtTypeFloat, RlDataReal(1, LtTypeFloat)}});
        };
        SessionViewMouse::SetUp();
        FakeShaderIndexInstall();
        ASSERT_EQ(RlShaderDescTagsRegister(), 0u);
        m_session = LiEntityCreateSession("mouse session", nullptr);
        ASSERT_NE(m_session, nullptr);
        // The session's current light studio.
        m_studio = LiEntityCreateLightStudio("studio");
        ASSERT_NE(m_studio, nullptr);
        ASSERT_EQ(LiEntityGetType(m_studio, nullptr), 6u);
        LtData studio = RlDataPointer(m_studio);
        ASSERT_EQ(LiEntitySetVariable(m_session, 0xC08806, &studio), 0u);
        ASSERT_EQ(LiSessionViewSetSession(m_view, m_session), 0u);
        m_light = LiEntityCreateLight("light", LiShaderCreate(0x50008, "point"));
        ASSERT_NE(m_light, nullptr);
    }
    void TearDown() override
    {
        if (m_light && !RlEntityGetParent(m_light)) {
            EXPECT_EQ(LiEntityDestroy(m_light), 0u);
        }
        // The session holds its current studio without owning it: the
        // studio goes with the lights bound into it.
        if (m_studio) {
            EXPECT_EQ(LiEntityDestroy(m_studio), 0u);
        }
        SessionViewMouse::TearDown();
        FakeSessionViewsReset();
        FakeShaderIndexClear();
    }
    LtEntity m_session = nullptr, m_studio = nullptr, m_light = nullptr;
};

TEST_F(MouseOnALight, TheFirstPressOnAKindOneTargetPlacesItsHandleAndBindsIt)
{
    // A plane through the target, facing the eye's side.
    const double centre[3] = {0, 0, 0.5}, normal[3] = {0, 0, 1};
    ASSERT_EQ(RlSessionViewSetMouseSurface(m, 1, centre, normal, 0), 0u);
    ASSERT_EQ(RlSessionViewSetMouseTarget(m, 1, m_light), 0u);
    LtData studioFlags{};
    ASSERT_EQ(LiEntityGetVariable(m_studio, 0x60C001, &studioFlags), 0u);
    SetSlot(0, 21);
    // The press reaches the operation with the first move, at the press.
    EXPECT_EQ(Send({100, 80, 3}), 0u);
    EXPECT_EQ(Send({101, 80, 1}), 0u);
    // Where the pick ray of (100, 80), below the middle, meets the plane.
    double o[3], d[3];
    {
        LtView saved = LiViewGet();
        ASSERT_EQ(LiViewSet(KitView()), 0u);
        const int32_t pixel[2] = {100, 80};
        ASSERT_EQ(LiViewProjectImageToWorld(pixel, o, d), 0u);
        LiViewSet(saved);
    }
    const double t = (centre[2] - o[2]) / d[2];
    ASSERT_GT(t, 0);
    LtData handle{};
    ASSERT_EQ(LiEntityGetVariable(m_light, 0x8048, &handle), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(handle.value.v[i], o[i] + t * d[i], 1e-9) << i;
    EXPECT_EQ(RlEntityGetParent(m_light), m_studio) << "bound into the session's light studio";
    LtData after{};
    ASSERT_EQ(LiEntityGetVariable(m_studio, 0x60C001, &after), 0u);
    EXPECT_EQ(after.value.n32, studioFlags.value.n32) << "the studio's flags put back";
    EXPECT_EQ(m->targetKind, 4u);
    EXPECT_EQ(m->pickMask, RlEntityMaskForFlag(7));
}

// A press near a handle of the target picks that handle; sliding moves it
// by the drag vector: the frame's direction times r times the bounds'
// extent along it, signed by the cursor's move along the direction.
TEST_F(MouseOnALight, APressNearAHandleSlidesItAlongTheFrame)
{
    const double start[3] = {1, 2, 1.5};
    LtData value{};
    value.type = 42;
    std::memcpy(value.value.v, start, sizeof start);
    ASSERT_EQ(LiEntitySetVariable(m_light, 0x8048, &value), 0u);
    const double bounds[6] = {-2, 2, -1, 1, 0, 3};
    std::memcpy(r->bounds, bounds, sizeof bounds);
    ASSERT_EQ(RlSessionViewSetMouseTarget(m, 0, m_light), 0u);
    const double origin[3] = {0, 0, 0}, along[3] = {1, 0, 0};
    ASSERT_EQ(RlSessionViewSetMouseFrame(m, origin, along), 0u);
    int32_t pixel[2] = {};
    {
        LtView saved = LiViewGet();
        ASSERT_EQ(LiViewSet(KitView()), 0u);
        ASSERT_EQ(LiViewProjectWorldToImage(start, pixel), 0u);
        LiViewSet(saved);
    }
    SetSlot(0, 22);
    struct Case
    {
        int32_t dx;
        double x;
    } cases[] = {{20, 1 + 0.1 * 4}, {-10, 1 + 0.1 * 4 - 0.05 * 4}};
    int32_t x = pixel[0];
    for (const Case &c : cases) {
        // The handle is under the cursor at the press.
        LtData now{};
        ASSERT_EQ(LiEntityGetVariable(m_light, 0x8048, &now), 0u);
        {
            LtView saved = LiViewGet();
            ASSERT_EQ(LiViewSet(KitView()), 0u);
            ASSERT_EQ(LiViewProjectWorldToImage(now.value.v, pixel), 0u);
            LiViewSet(saved);
        }
        x = pixel[0];
        EXPECT_EQ(Send({x, pixel[1], 3}), 0u);
        EXPECT_EQ(Send({x + c.dx, pixel[1], 1}), 0u);
        EXPECT_EQ(m->handle, 0x8048u);
        LtData moved{};
        ASSERT_EQ(LiEntityGetVariable(m_light, 0x8048, &moved), 0u);
        EXPECT_NEAR(moved.value.v[0], c.x, 1e-12) << c.dx;
        EXPECT_EQ(moved.value.v[1], start[1]);
        EXPECT_EQ(moved.value.v[2], start[2]);
        EXPECT_EQ(Send({x + c.dx, pixel[1], 0}), 0u);
    }
}

// Placing a handle writes the picked point into the first handle.
TEST_F(MouseOnALight, PlaceHandleWritesThePickedPoint)
{
    const double centre[3] = {0, 0, 0.5}, normal[3] = {0, 0, 1};
    ASSERT_EQ(RlSessionViewSetMouseSurface(m, 1, centre, normal, 0), 0u);
    ASSERT_EQ(RlSessionViewSetMouseTarget(m, 0, m_light), 0u);
    SetSlot(2, 23);
    SendAll({{100, 80, 3}, {100, 80, 0}});
    ASSERT_NE(m->intersection, nullptr);
    LtData handle{};
    ASSERT_EQ(LiEntityGetVariable(m_light, 0x8048, &handle), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(handle.value.v[i], m->intersection->point[i]) << i;
    EXPECT_NEAR(handle.value.v[2], 0.5, 1e-12);
    EXPECT_EQ(m->handle, 0x8048u);
    // Without a target entity it is refused.
    ASSERT_EQ(RlSessionViewSetMouseTarget(m, 6, nullptr), 0u);
    EXPECT_EQ(Send({100, 80, 3}), 0u);
    EXPECT_EQ(Send({100, 80, 0}), kBadArgument);
}

} // namespace

// The interactive viewer's rules, as tables over a hand-moved tick clock:
// the near-clip settings, the features a driver vendor allows, the paint
// check, the deferral of continuation paints between viewers and while the
// application is inactive, disabled or moving, the frame-time interrupt,
// the walk keys and the scoped floating-point environment.

#include <cfenv>
#include <cmath>
#include <vector>

#include "ViewerTestSupport.h"
#include "../TestQtApplication.h"
#include "clock/LcOcClock.h"
#include "driver/LcNvNavigator.h"
#include "plugin/LcOpInputPlugin.h"
#include "plugindb/LcOpDB.h"
#include "window/LcOmWindow.h"
#include "tool/LcOpKernelTool.h"
#include "window/LcOmGLWnd.h"
#include "window/LcOmUpdateRegion.h"

namespace
{

using viewertest::HostViewer;
using viewertest::ManualTicks;
using viewertest::ViewerFixture;

TEST(ViewerNearClip, SettingsGiveTheirOffsetsAndAutomaticOnesFollowTheDepthBuffer)
{
    struct Case
    {
        int setting; // -1: absent
        int depthBits;
        double offset;
    };
    const Case cases[] = {{-1, 24, 1e-7},  {-1, 32, 1e-7},  {-1, 17, 1e-7}, {-1, 16, 1e-5},
                          {-1, 0, 1e-5},   {3, 24, 0.001},  {1, 16, 0.1},   {19, 24, 1e-19},
                          {20, 24, 1e-20}, {25, 24, 1e-20}, {0, 24, 0.0},   {-3, 24, -3.0}};
    for (const Case &c : cases) {
        const double offset =
            LcOmViewer::ResolveAutoNearClip(LcOmViewer::NearClipOffsetFromSetting(c.setting), c.depthBits);
        EXPECT_NEAR(offset, c.offset, std::fabs(c.offset) * 1e-9)
            << "setting " << c.setting << ", " << c.depthBits << " depth bits";
    }
}

TEST(ViewerFeatures, TheVendorDecidesVertexArraysAndTheDetailSwitches)
{
    struct Case
    {
        const char *vendor;
        int units;
        unsigned features;
        int inactiveDetail;
        int forceClear;
    };
    const Case cases[] = {{"ATI Technologies Inc.", 1, 0u, 0, 0},
                          {"ATI", 1, 0u, 0, 0},
                          {"ATI Technologies Inc.", 2, 2u, 0, 0},
                          {"S3", 1, 0u, 1, 1},
                          {"S3", 4, 2u, 1, 1},
                          {"S3 Graphics", 1, 2u, 1, 0},
                          {"AT", 1, 2u, 1, 0},
                          {"Mesa", 1, 2u, 1, 0},
                          {"", 1, 2u, 1, 0}};
    for (const Case &c : cases) {
        int inactive = 1, forceClear = 0;
        EXPECT_EQ(LcOmViewer::ComputeFeatures(c.vendor, c.units, &inactive, &forceClear), c.features)
            << c.vendor << " with " << c.units << " units";
        EXPECT_EQ(inactive, c.inactiveDetail) << c.vendor;
        EXPECT_EQ(forceClear, c.forceClear) << c.vendor;
    }
}

// A viewer in a window of its own whose frames are counted. Its window
// rectangle (where the screen shows it) is the test's. While developing is
// set, each frame leaves its continuation as a large model's frames do
// (a small model may complete in one).
class RecordingViewer : public HostViewer
{
public:
    RecordingViewer(LcOmWindow *window, unsigned timerId) : HostViewer(window, timerId) {}

    void GLRender(int measure) override
    {
        ++m_frames;
        HostViewer::GLRender(measure);
        if (m_developing)
            AddRedrawBits(eREDRAW_CONTINUE);
    }
    QRect GetWindowRect() const override { return m_rect; }

    int m_frames = 0;
    int m_developing = 1;
    QRect m_rect = QRect(10, 10, 64, 48);
};

// A traversal clock that leaps a second a reading: every frame spends its
// budget at once, whatever the machine.
double StandingClock(void *data)
{
    return *static_cast<double *>(data);
}

double LeapingClock(void *data)
{
    double *now = static_cast<double *>(data);
    *now += 1.0;
    return *now;
}

// Two viewers of one kernel in windows of their own on the test display,
// both with developing pictures; the first is the kernel's active viewer.
// Paints are made by the test, one at a time.
class ViewerPaintRules : public ViewerFixture
{
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        TestQtApplication();
        m_ticks.Install();
        ASSERT_FALSE(m_folder.Path().empty());
        const std::string path = m_folder.Path() + "/plant.tkd";
        ASSERT_EQ(viewertest::WritePlant(path, 60000), "");
        m_kernel = std::make_unique<LcOmWin32KernelEx>();
        std::u16string name(path.begin(), path.end());
        const int status =
            m_kernel->LoadFile(reinterpret_cast<const unsigned short *>(name.c_str()), nullptr);
        ASSERT_EQ(status & 0xffc0, 0) << "load status " << status;
        for (int i = 0; i < 2; ++i) {
            m_windows[i] = std::make_unique<LcOmWindow>();
            m_windows[i]->resize(64, 48);
            m_windows[i]->show();
        }
        m_active = std::make_unique<RecordingViewer>(m_windows[0].get(), 10);
        m_other = std::make_unique<RecordingViewer>(m_windows[1].get(), 20);
        ASSERT_EQ(m_active->OnCreate(), 1);
        ASSERT_EQ(m_other->OnCreate(), 1);
        m_kernel->SetViewer(m_active.get());
        m_active->Attach(m_kernel.get());
        m_other->Attach(m_kernel.get());
        ASSERT_NE(m_active->GetPartition(), nullptr);
        ASSERT_EQ(m_active->ActiveViewer(), 1);
        ASSERT_EQ(m_other->ActiveViewer(), 0);
        // The user is busy: every frame stops at its first look and leaves
        // its continuation, so both pictures keep developing.
        LcOmWindow::SetUserEventPending();
        // A first frame each: both pictures now develop. The clock stands
        // still for them, so that a frame waiting for its first geometry
        // from the decoding threads waits for it however long they take,
        // rather than running out of a budget the leaping clock spends.
        LcOcClock::SetSource(StandingClock, &m_clock);
        m_other->OnPaint(1);
        m_active->OnPaint(1);
        LcOcClock::SetSource(LeapingClock, &m_clock);
        ASSERT_EQ(m_active->m_frames, 1);
        ASSERT_EQ(m_active->GetRedrawBits(), unsigned(LcOaViewer::eREDRAW_CONTINUE));
        ASSERT_EQ(LcOmViewer::GetPendingViewer(), m_active.get());
    }
    void TearDown() override
    {
        LcOmWindow::ClearUserEventPending();
        LcOcClock::SetSource(nullptr, nullptr);
        if (m_kernel)
            m_kernel->SetViewer(nullptr);
        for (RecordingViewer *v : {m_active.get(), m_other.get()})
            if (v)
                v->OnDestroy();
        m_other.reset();
        m_active.reset();
        m_kernel.reset();
        for (auto &w : m_windows)
            w.reset();
        ViewerFixture::TearDown();
    }

    // One paint of viewer while its continuation is pending; 1 when it
    // rendered.
    static int ContinuationPaint(RecordingViewer *viewer)
    {
        viewer->AddRedrawBits(LcOaViewer::eREDRAW_CONTINUE);
        const int before = viewer->m_frames;
        viewer->OnPaint(1);
        return viewer->m_frames - before;
    }

    viewertest::ScratchFolder m_folder;
    ManualTicks m_ticks;
    double m_clock = 1.0;
    std::unique_ptr<LcOmWindow> m_windows[2];
    std::unique_ptr<LcOmWin32KernelEx> m_kernel;
    std::unique_ptr<RecordingViewer> m_active;
    std::unique_ptr<RecordingViewer> m_other;
};

TEST_F(ViewerPaintRules, TheNonActiveViewerDefersAtMost32ContinuationsInARowThenRendersOne)
{
    for (int round = 0; round < 2; ++round) {
        std::vector<int> rendered;
        for (int i = 0; i < LcOmViewer::kMaxDeferrals + 1; ++i)
            rendered.push_back(ContinuationPaint(m_other.get()));
        std::vector<int> expected(LcOmViewer::kMaxDeferrals, 0);
        expected.push_back(1);
        EXPECT_EQ(rendered, expected) << "round " << round;
        EXPECT_EQ(LcOmViewer::GetDeferredCount(), 0);
        EXPECT_EQ(LcOmViewer::GetPendingViewer(), m_other.get());
        // The deferred paints asked for their continuation again.
        EXPECT_TRUE(m_other->GetRedrawBits() & LcOaViewer::eREDRAW_CONTINUE);
        // The active viewer is never deferred for the other one.
        EXPECT_EQ(ContinuationPaint(m_active.get()), 1);
    }
}

TEST_F(ViewerPaintRules, OnlyPureContinuationsAreDeferredAndAViewerNeverDefersToItself)
{
    // A whole-window request is not a continuation: drawn at once.
    m_other->AddRedrawBits(LcOaViewer::eREDRAW_WINDOW | LcOaViewer::eREDRAW_CONTINUE);
    m_other->OnPaint(1);
    EXPECT_EQ(m_other->m_frames, 2);
    // Now the other viewer left the last continuation: it goes on.
    EXPECT_EQ(ContinuationPaint(m_other.get()), 1);
    EXPECT_EQ(ContinuationPaint(m_other.get()), 1);
    // A picture that completes leaves nothing pending.
    LcOmWindow::ClearUserEventPending();
    LcOcClock::SetSource(nullptr, nullptr);
    double creeping = 1.0;
    LcOcClock::SetSource([](void *d) { return *static_cast<double *>(d) += 1e-6; }, &creeping);
    m_other->m_developing = 0;
    m_other->AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
    m_other->OnPaint(1);
    EXPECT_EQ(m_other->GetRedrawBits(), 0u);
    EXPECT_EQ(LcOmViewer::GetPendingViewer(), nullptr);
}

TEST_F(ViewerPaintRules, AViewerThatGoesIsNoLongerTheOneWithAContinuationPending)
{
    ASSERT_EQ(LcOmViewer::GetPendingViewer(), m_active.get());
    m_kernel->SetViewer(nullptr);
    m_active->OnDestroy();
    m_active.reset();
    EXPECT_EQ(LcOmViewer::GetPendingViewer(), nullptr);
    // The other viewer's continuation goes ahead at once.
    EXPECT_EQ(ContinuationPaint(m_other.get()), 1);
}

TEST_F(ViewerPaintRules, AnInactiveApplicationDefersContinuationsUnlessInactiveDetailIsOn)
{
    LcOmViewer::SetActiveApp(0);
    m_active->SetInactiveDetail(0);
    EXPECT_EQ(ContinuationPaint(m_active.get()), 0);
    EXPECT_TRUE(m_active->GetRedrawBits() & LcOaViewer::eREDRAW_CONTINUE);
    // A full frame still draws.
    m_active->AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
    m_active->OnPaint(1);
    EXPECT_EQ(m_active->m_frames, 2);
    m_active->SetInactiveDetail(1);
    EXPECT_EQ(ContinuationPaint(m_active.get()), 1);
    LcOmViewer::SetActiveApp(1);
    m_active->SetInactiveDetail(0);
    EXPECT_EQ(ContinuationPaint(m_active.get()), 1);
}

TEST_F(ViewerPaintRules, AChangeOfTheDisabledStateDefersOneContinuationUnlessDisabledDetailIsOn)
{
    // The viewer's window disabled itself: nothing is drawn.
    m_active->SetWindowDisabled(1);
    EXPECT_EQ(ContinuationPaint(m_active.get()), 0);
    m_active->SetWindowDisabled(0);
    // The state changed since the paint before: the continuation waits,
    // and the change stays seen until a paint goes ahead.
    EXPECT_EQ(ContinuationPaint(m_active.get()), 0);
    EXPECT_EQ(ContinuationPaint(m_active.get()), 0);
    m_active->SetDisabledDetail(1);
    EXPECT_EQ(ContinuationPaint(m_active.get()), 1);
    m_active->SetDisabledDetail(0);
    EXPECT_EQ(ContinuationPaint(m_active.get()), 1);
}

TEST_F(ViewerPaintRules, WhileTheWindowMovesPaintsWaitUntilTwoPaintsSeeTheSameRectangle)
{
    m_active->m_rect.translate(5, 0);
    EXPECT_EQ(ContinuationPaint(m_active.get()), 0);
    EXPECT_EQ(m_active->IsMoving(), 1);
    // Still moving: even a whole-window paint waits, asking again with bit 1.
    m_active->m_rect.translate(5, 0);
    m_active->AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
    m_active->OnPaint(1);
    EXPECT_EQ(m_active->m_frames, 1);
    EXPECT_TRUE(m_active->GetRedrawBits() & LcOaViewer::eREDRAW_WINDOW);
    // At rest: the next paint goes ahead.
    m_active->OnPaint(1);
    EXPECT_EQ(m_active->m_frames, 2);
    EXPECT_EQ(m_active->IsMoving(), 0);
    // With Move Detail a move does not defer.
    m_active->SetMoveDetail(1);
    m_active->m_rect.translate(0, 7);
    EXPECT_EQ(ContinuationPaint(m_active.get()), 1);
}

TEST_F(ViewerPaintRules, AFrameThatDrewSomethingIsStoppedOnceASecondHasPassed)
{
    const std::int64_t painted = m_active->GetLastPaintTime();
    EXPECT_EQ(painted, m_ticks.m_now);
    ASSERT_GE(m_active->GetFragmentsRendered(), 1u);
    LcOmWindow::ClearUserEventPending();
    m_ticks.m_now += LcOmViewer::kMaxFrameMs;
    EXPECT_EQ(m_active->IsUserEventPending(), 0);
    m_ticks.m_now += 1;
    EXPECT_EQ(m_active->IsUserEventPending(), 1);
    // The interrupt restarts the second.
    EXPECT_EQ(m_active->GetLastPaintTime(), m_ticks.m_now);
    EXPECT_EQ(m_active->IsUserEventPending(), 0);
    // A disabled window stops every frame.
    m_active->SetWindowDisabled(1);
    EXPECT_EQ(m_active->IsUserEventPending(), 1);
    m_active->SetWindowDisabled(0);
    // So does an inactive application without Inactive Detail.
    LcOmViewer::SetActiveApp(0);
    m_active->SetInactiveDetail(1);
    EXPECT_EQ(m_active->IsUserEventPending(), 0);
    m_active->SetInactiveDetail(0);
    EXPECT_EQ(m_active->IsUserEventPending(), 1);
}

// An input device of its own whose pending event the test sets.
class TestInputDevice : public LcOpInputPlugin
{
public:
    explicit TestInputDevice(int *pending) : LcOpInputPlugin(0, "zuguitestinput", 1), m_pending(pending) {}

protected:
    int IHasEventPending() override { return *m_pending; }

private:
    int *m_pending;
};

TEST_F(ViewerFixture, AnInputDeviceWithAnEventWaitingStopsAFrame)
{
    HostViewer viewer(nullptr, 1);
    LcOmWindow::ClearUserEventPending();
    EXPECT_EQ(viewer.IsUserEventPending(), 0);
    int pending = 0;
    // The database takes the device over and deletes it when it ends.
    ASSERT_EQ(LcOpDB::LoadPlugin(new TestInputDevice(&pending), LcOpDB::eLOAD_DEFAULT), 1);
    EXPECT_EQ(viewer.IsUserEventPending(), 0);
    pending = 1;
    EXPECT_EQ(viewer.IsUserEventPending(), 1);
    pending = 0;
    EXPECT_EQ(viewer.IsUserEventPending(), 0);
}

TEST_F(ViewerFixture, ThePaintCheckWidensTheMarkerAndCountsOtherRegionsAsDamage)
{
    // Windowless viewers have a 0 x 0 client area, and the marker of one.
    const QRect marker = LcOmGLWnd::GetRedrawMarker(0, 0);
    const QRegion whole(QRect(0, 0, 0, 0));
    struct Case
    {
        const char *name;
        LcOmUpdateRegion region;
        unsigned bitsBefore;
        int damage;  // bit 1 added
        int widened; // the paint covers the whole window
    };
    LcOmUpdateRegion request, damage, damagedMarker, none;
    request.Add(marker);
    damage.AddDamage(QRect(3, 4, 10, 10));
    damagedMarker.AddDamage(marker);
    const Case cases[] = {{"marker", request, 0u, 0, 1},
                          {"damage", damage, 0u, 1, 0},
                          {"damage with a full frame wanted", damage, LcOaViewer::eREDRAW_VIEWER, 1, 1},
                          {"marker reported as damage", damagedMarker, 0u, 1, 0},
                          {"no region", none, 0u, 1, 0}};
    for (const Case &c : cases) {
        HostViewer viewer(nullptr, 1);
        const unsigned before = viewer.GetRedrawBits() | c.bitsBefore;
        viewer.AddRedrawBits(c.bitsBefore);
        viewer.PrePaintCheck(c.region);
        EXPECT_EQ(viewer.GetRedrawBits(), before | (c.damage ? LcOaViewer::eREDRAW_WINDOW : 0u)) << c.name;
        EXPECT_EQ(viewer.GetPaintRegion(), c.widened ? whole : c.region.GetRegion()) << c.name;
    }
}

TEST_F(ViewerPaintRules, WalkKeysChangeTheWalkSettingsOnlyWhileNoToolIsSelected)
{
    LcNvNavigator *navigator = m_active->GetNavigator();
    // Collision on, standing, gravity off, first person, in paradigm p.
    auto start = [&](LcNvViewPoint::Paradigm p) {
        LcNvViewPoint *vp = navigator->BeginEditing();
        vp->SetParadigm(p);
        LcNvViewer walk = vp->GetViewer();
        walk.SetCollisionDetection(1);
        walk.SetAutoCrouch(0);
        walk.SetGravity(0);
        walk.SetCameraMode(LcNvViewer::eFIRST_PERSON);
        vp->SetViewer(walk);
        navigator->EndEditing(0);
    };
    auto walk = [&] { return navigator->GetViewPoint().GetViewer(); };
    ASSERT_TRUE(LcNvViewPoint::IsParadigmGravityAllowed(LcNvViewPoint::eWALK));
    ASSERT_FALSE(LcNvViewPoint::IsParadigmGravityAllowed(LcNvViewPoint::eFLY));
    ASSERT_TRUE(LcNvViewPoint::IsParadigmCollisionDetectionAllowed(LcNvViewPoint::eFLY));
    ASSERT_FALSE(LcNvViewPoint::IsParadigmCollisionDetectionAllowed(LcNvViewPoint::eEXAMINE));

    start(LcNvViewPoint::eWALK);
    // Space crouches while held and stands up on release.
    m_active->OnKeyDown(' ', 1, 0);
    EXPECT_EQ(walk().IsAutoCrouch(), 1);
    m_active->OnKeyUp(' ', 1, 0);
    EXPECT_EQ(walk().IsAutoCrouch(), 0);
    // D toggles collision on release only; without collision space does
    // nothing.
    m_active->OnKeyDown('D', 1, 0);
    EXPECT_EQ(walk().IsCollisionDetection(), 1);
    m_active->OnKeyUp('D', 1, 0);
    EXPECT_EQ(walk().IsCollisionDetection(), 0);
    m_active->OnKeyDown(' ', 1, 0);
    EXPECT_EQ(walk().IsAutoCrouch(), 0);
    // C toggles crouching and turns collision on; G toggles gravity and
    // turns collision on.
    m_active->OnKeyUp('C', 1, 0);
    EXPECT_EQ(walk().IsAutoCrouch(), 1);
    EXPECT_EQ(walk().IsCollisionDetection(), 1);
    m_active->OnKeyUp('D', 1, 0);
    m_active->OnKeyUp('G', 1, 0);
    EXPECT_EQ(walk().IsGravity(), 1);
    EXPECT_EQ(walk().IsCollisionDetection(), 1);
    // T toggles the camera mode in any paradigm.
    m_active->OnKeyUp('T', 1, 0);
    EXPECT_EQ(walk().GetCameraMode(), LcNvViewer::eTHIRD_PERSON);
    m_active->OnKeyUp('T', 1, 0);
    EXPECT_EQ(walk().GetCameraMode(), LcNvViewer::eFIRST_PERSON);

    // Flying allows no gravity; examining allows no collision either.
    start(LcNvViewPoint::eFLY);
    m_active->OnKeyUp('G', 1, 0);
    EXPECT_EQ(walk().IsGravity(), 0);
    m_active->OnKeyUp('C', 1, 0);
    EXPECT_EQ(walk().IsAutoCrouch(), 1);
    start(LcNvViewPoint::eEXAMINE);
    m_active->OnKeyUp('D', 1, 0);
    m_active->OnKeyUp('C', 1, 0);
    EXPECT_EQ(walk().IsCollisionDetection(), 1);
    EXPECT_EQ(walk().IsAutoCrouch(), 0);
    m_active->OnKeyUp('T', 1, 0);
    EXPECT_EQ(walk().GetCameraMode(), LcNvViewer::eTHIRD_PERSON);

    // With a tool selected the keys go to navigation and change nothing.
    start(LcNvViewPoint::eWALK);
    m_kernel->SetTool(LcOpKernelTool::eSELECT, nullptr);
    ASSERT_NE(m_kernel->GetTool(), 0);
    for (unsigned key : {unsigned(' '), unsigned('C'), unsigned('D'), unsigned('G'), unsigned('T')}) {
        m_active->OnKeyDown(key, 1, 0);
        m_active->OnKeyUp(key, 1, 0);
    }
    EXPECT_EQ(walk().IsCollisionDetection(), 1);
    EXPECT_EQ(walk().IsAutoCrouch(), 0);
    EXPECT_EQ(walk().IsGravity(), 0);
    EXPECT_EQ(walk().GetCameraMode(), LcNvViewer::eFIRST_PERSON);
}

} // namespace

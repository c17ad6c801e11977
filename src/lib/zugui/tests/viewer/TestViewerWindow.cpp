// The interactive viewer in a real window on the test display: a published
// plant made by the project's own writer shows in the window (checked on a
// screenshot of the root window taken by ImageMagick's import), a drag with
// the left button and a wheel turn made by xdotool change the picture, the
// redraw marker invalidates exactly the client-centre pixel outside painting
// and nothing while painting, and a frame masks only the invalid-operation
// trap. Frames run on a clock that hardly moves, so no frame runs out of
// time however busy the machine.

#include <spawn.h>
#include <sys/wait.h>

#include <QDeadlineTimer>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "../TestQtApplication.h"
#include "ViewerTestHost.h"
#include "clock/LcOcClock.h"
#include "driver/LcNvNavigator.h"
#include "render/LcOcRenderTraversal.h"
#include "tool/LcOmWin32RectTracker.h"
#include "window/LcOmGLWnd.h"
#include "window/LcOmInputWatch.h"
#include "../DisplayWait.h"

namespace
{

using viewertest::RunProgram;
using viewertest::ViewerFixture;
using viewertest::ViewerTestHost;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// The background the plant document asks for, in 0..255.
constexpr int kBackground[3] = {26, 31, 41};
// A pixel differs from another when a channel differs by more than this.
constexpr int kTolerance = 12;

// A clock that moves a microsecond a reading: frames never run out of time.
double CreepingClock(void *data)
{
    double *now = static_cast<double *>(data);
    *now += 1e-6;
    return *now;
}

// A clock that moves a millisecond a reading: a full-quality frame soon
// passes its budget and asks at every fragment whether to stop.
double SteppingClock(void *data)
{
    double *now = static_cast<double *>(data);
    *now += 1e-3;
    return *now;
}

// The viewer's tick clock, standing still: it counts the readings, and at
// the reading given does what the user would do meanwhile. The user-event
// test reads it last, after it found no input waiting.
struct ActingTicks
{
    static std::int64_t Now(void *data)
    {
        ActingTicks *t = static_cast<ActingTicks *>(data);
        if (++t->m_readings == t->m_act_at && t->m_act)
            t->m_acted = t->m_act();
        return t->m_now;
    }
    void Install() { LcOmViewer::SetTickClock(Now, this); }
    // Readings after the one that acted.
    int ReadingsAfterActing() const { return m_acted ? m_readings - m_act_at : -1; }

    std::int64_t m_now = 100000;
    int m_readings = 0;
    int m_act_at = 0;
    std::function<bool()> m_act;
    bool m_acted = false;
};

int Differs(QRgb a, const int b[3])
{
    return std::abs(qRed(a) - b[0]) > kTolerance || std::abs(qGreen(a) - b[1]) > kTolerance ||
           std::abs(qBlue(a) - b[2]) > kTolerance;
}

class ViewerWindow : public ViewerFixture
{
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        TestQtApplication();
        LcOcClock::SetSource(CreepingClock, &m_clock);
        ASSERT_FALSE(m_folder.Path().empty());
        m_document = m_folder.Path() + "/plant.tkd";
        ASSERT_EQ(viewertest::WritePlant(m_document, 20000), "");
        m_host = std::make_unique<ViewerTestHost>(kWidth, kHeight);
        m_host->m_window->setPosition(40, 30);
        ASSERT_EQ(m_host->Create(), 1);
        const int status = m_host->Open(m_document);
        ASSERT_EQ(status & 0xffc0, 0) << "load status " << status;
        ASSERT_TRUE(PumpUntilIdle());
    }
    void TearDown() override
    {
        m_host.reset();
        LcOcClock::SetSource(nullptr, nullptr);
        ViewerFixture::TearDown();
    }

    // Handles events until no redraw, paint or timer is pending; 0 when
    // that did not happen within a minute (a hang: a loaded display that
    // answers late stays within it).
    // While one of the viewer's timers is armed a round waits for the next
    // event, so that however fast the rounds run the timer is not missed.
    int PumpUntilIdle()
    {
        for (const QDeadlineTimer guard(60000); !guard.hasExpired();) {
            const LcOmNavWnd &nav = m_host->m_viewer->GetNavWnd();
            if (nav.IsDelayedRedrawArmed() || nav.IsTimeEventArmed())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            else
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (m_host->m_window->IsWindowVisible() && m_host->m_paints > 0 &&
                m_host->m_viewer->GetRedrawBits() == 0 && m_host->m_window->GetUpdateRegion().IsEmpty() &&
                !nav.IsDelayedRedrawArmed() && !nav.IsTimeEventArmed())
                return 1;
        }
        return 0;
    }

    // The root window as the X server shows it.
    QImage Screenshot(const char *name)
    {
        const std::string path = m_folder.Path() + "/" + name;
        displaywait::Sync();
        if (RunProgram({"import", "-window", "root", path}) != 0)
            return QImage();
        // TK_KEEP_SCREENSHOTS names a folder that keeps a copy to look at.
        if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
            RunProgram({"cp", path, std::string(keep) + "/" + name});
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    }
    // The client area's rectangle on the screen.
    QRect ClientOnScreen() const
    {
        return QRect(m_host->m_window->ClientToScreen(QPoint(0, 0)), QSize(kWidth, kHeight));
    }

    double m_clock = 1.0;
    viewertest::ScratchFolder m_folder;
    std::string m_document;
    std::unique_ptr<ViewerTestHost> m_host;
};

TEST_F(ViewerWindow, TheDocumentShowsAndADragAndAWheelTurnChangeThePicture)
{
    const QImage first = Screenshot("first.png");
    ASSERT_FALSE(first.isNull()) << "import could not take a screenshot";
    const QRect client = ClientOnScreen();
    ASSERT_TRUE(first.rect().contains(client));
    // The centre of the window shows the model, not the background.
    const QRect centre(client.center() - QPoint(40, 30), QSize(80, 60));
    int model = 0;
    for (int y = centre.top(); y <= centre.bottom(); ++y)
        for (int x = centre.left(); x <= centre.right(); ++x)
            model += Differs(first.pixel(x, y), kBackground);
    EXPECT_GT(model, centre.width() * centre.height() / 10) << "the centre shows only the background";
    // A corner far from the model is the background the document asks for.
    const QRgb corner = first.pixel(client.left() + 1, client.top() + 1);
    EXPECT_FALSE(Differs(corner, kBackground) &&
                 Differs(first.pixel(client.right() - 1, client.top() + 1), kBackground))
        << "neither top corner shows the background";

    const LcLPos3f before = m_host->m_viewer->GetNavigator()->GetViewPoint().GetPosition();
    auto moved = [&] {
        return (m_host->m_viewer->GetNavigator()->GetViewPoint().GetPosition() - before).Length() > 0.0;
    };
    const QPoint a = client.center();
    const std::string x0 = std::to_string(a.x()), y0 = std::to_string(a.y());
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--sync", x0, y0, "mousedown", "1", "mousemove", "--sync",
                          std::to_string(a.x() + 40), std::to_string(a.y() + 10), "mousemove", "--sync",
                          std::to_string(a.x() + 90), std::to_string(a.y() + 25), "mouseup", "1"}),
              0);
    ASSERT_EQ(RunProgram({"xdotool", "click", "4", "click", "4"}), 0);
    // The drag may leave the view turning on: stop it once the view moved.
    for (const QDeadlineTimer guard(60000); !guard.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (moved())
            break;
    }
    ASSERT_EQ(m_host->m_viewer->GetNavWnd().GetKeysDown(), 0);
    m_host->m_viewer->GetNavigator()->KillAnimation();
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_TRUE(moved());

    const QImage second = Screenshot("second.png");
    ASSERT_FALSE(second.isNull());
    int changed = 0;
    for (int y = client.top(); y <= client.bottom(); ++y)
        for (int x = client.left(); x <= client.right(); ++x) {
            const QRgb p = first.pixel(x, y);
            const int rgb[3] = {qRed(p), qGreen(p), qBlue(p)};
            changed += Differs(second.pixel(x, y), rgb);
        }
    EXPECT_GT(changed, kWidth * kHeight / 50) << "the picture did not change";
}

TEST_F(ViewerWindow, AfterTheWindowGrowsThePictureFillsTheNewClientArea)
{
    const int width = kWidth + 160, height = kHeight + 100;
    m_host->m_window->resize(width, height);
    for (const QDeadlineTimer guard(60000); !guard.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (m_host->m_size == QSize(width, height))
            break;
    }
    ASSERT_EQ(m_host->m_size, QSize(width, height));
    ASSERT_TRUE(PumpUntilIdle());
    int w = 0, h = 0;
    m_host->m_viewer->GetWindowSize(&w, &h);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    EXPECT_DOUBLE_EQ(m_host->m_viewer->GetNavigator()->GetExternalAspectRatio(), double(width) / height);
    const QImage shot = Screenshot("grown.png");
    ASSERT_FALSE(shot.isNull());
    const QRect client(m_host->m_window->ClientToScreen(QPoint(0, 0)), QSize(width, height));
    ASSERT_TRUE(shot.rect().contains(client));
    // The model is centred in the grown window, and the new strip along the
    // right edge holds the picture's background, not what was there before.
    const QRect centre(client.center() - QPoint(40, 30), QSize(80, 60));
    int model = 0;
    for (int y = centre.top(); y <= centre.bottom(); ++y)
        for (int x = centre.left(); x <= centre.right(); ++x)
            model += Differs(shot.pixel(x, y), kBackground);
    EXPECT_GT(model, centre.width() * centre.height() / 10);
    EXPECT_FALSE(Differs(shot.pixel(client.right() - 2, client.top() + 2), kBackground));
}

TEST_F(ViewerWindow, TheRedrawMarkerIsTheClientCentrePixelOutsidePaintingAndNothingWhilePainting)
{
    LcOmWindow *window = m_host->m_window.get();
    ASSERT_TRUE(window->GetUpdateRegion().IsEmpty());
    m_host->m_viewer->RequestRedraw(LcOaViewer::eREDRAW_WINDOW);
    EXPECT_EQ(window->GetUpdateRegion().GetRegion(), QRegion(QRect(kWidth / 2, kHeight / 2, 1, 1)));
    EXPECT_EQ(window->GetUpdateRegion().IsDamaged(), 0);
    ASSERT_TRUE(PumpUntilIdle());

    ASSERT_EQ(m_host->m_viewer->PrePaint(), 1);
    m_host->m_viewer->RequestRedraw(LcOaViewer::eREDRAW_WINDOW);
    EXPECT_TRUE(window->GetUpdateRegion().IsEmpty());
    m_host->m_viewer->EditNavWnd().PostPaint();
    // The bits the request added while painting are drawn by the next paint.
    m_host->m_viewer->RequestRedraw(LcOaViewer::eREDRAW_WINDOW);
    ASSERT_TRUE(PumpUntilIdle());
    // During a navigation drive only the dirty mark is set; nothing is
    // invalidated until the drive ends.
    m_host->m_viewer->RequestRedraw(LcOaViewer::eREDRAW_DRIVING);
    EXPECT_TRUE(window->GetUpdateRegion().IsEmpty());
    EXPECT_EQ(m_host->m_viewer->GetNavWnd().IsDirty(), 1);
}

TEST_F(ViewerWindow, AFrameMasksOnlyTheInvalidOperationTrapAndGivesTheCallersTrapsBack)
{
    feenableexcept(FE_INVALID | FE_DIVBYZERO);
    const int started = m_host->m_viewer->StartFrame();
    const int during = fegetexcept();
    // A frame inside the frame (a pick while drawing) ends without giving
    // the traps back early.
    const int nested = m_host->m_viewer->StartFrame();
    m_host->m_viewer->EndFrame();
    const int afterNested = fegetexcept();
    m_host->m_viewer->EndFrame();
    const int after = fegetexcept();
    fedisableexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(during, FE_DIVBYZERO);
    EXPECT_EQ(afterNested, FE_DIVBYZERO);
    EXPECT_EQ(after, FE_INVALID | FE_DIVBYZERO);
}

TEST_F(ViewerWindow, AMoveWithAButtonHeldStopsAFrame)
{
    LcOmWindow *window = m_host->m_window.get();
    const QPointF at(kWidth / 2.0, kHeight / 2.0);
    LcOmWindow::ClearUserEventPending();
    EXPECT_EQ(LcOmWindow::IsUserEventPending(), 0);
    QMouseEvent drag(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drag);
    EXPECT_EQ(LcOmWindow::IsUserEventPending(), 1);
    EXPECT_EQ(m_host->m_viewer->IsUserEventPending(), 1);
    LcOmWindow::ClearUserEventPending();
}

// Hovering over the viewer is no user input: it must not cut a developing
// frame short. The window's own flag is what a move sets; the viewer's
// answer also stops a frame that has run past its time, which depends on
// how loaded the machine is, so it is not what this test reads.
TEST_F(ViewerWindow, AMoveWithoutAButtonDoesNotStopAFrame)
{
    LcOmWindow *window = m_host->m_window.get();
    const QPointF at(kWidth / 2.0, kHeight / 2.0);
    LcOmWindow::ClearUserEventPending();
    QMouseEvent hover(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &hover);
    EXPECT_EQ(LcOmWindow::IsUserEventPending(), 0);
    LcOmWindow::ClearUserEventPending();
}

TEST_F(ViewerWindow, CreationReadsTheGraphicsSettingsAndResolvesTheAutomaticNearClip)
{
    // The window's depth buffer decides the automatic offset.
    const int depth = m_host->m_viewer->GetNavWnd().GetDepthBits();
    ASSERT_GT(depth, 0);
    EXPECT_FLOAT_EQ(m_host->m_viewer->GetNearClipOffset(), depth > 16 ? 1e-7f : 1e-5f);
    EXPECT_FLOAT_EQ(m_host->m_viewer->GetTextureNearClipOffset(), depth > 16 ? 1e-7f : 1e-5f);
    EXPECT_EQ(m_host->m_viewer->GetInactiveDetail(), 1);
    EXPECT_EQ(m_host->m_viewer->GetMoveDetail(), 0);
    // Mesa offers vertex arrays.
    EXPECT_EQ(m_host->m_viewer->GetOpenGLFeatures() & LcOmViewer::kFeatureVertexArrays,
              LcOmViewer::kFeatureVertexArrays);
    EXPECT_EQ(m_host->m_viewer->GetTargetFrameTime(), LcOmViewer::kTargetFrameTime);
}

// While a frame of the plant draws, the user turns the wheel, presses a key
// or only hovers (xdotool, run to its end inside the frame, so the X server
// has sent the event before the frame asks again). Qt hands nothing to the
// window until the frame ends; the frame must still see the input at its
// very next check and end there, and a hover must not end it.
TEST_F(ViewerWindow, InputQueuedWhileAFrameDrawsEndsItAtTheNextCheck)
{
    ASSERT_TRUE(LcOmInputWatch::IsRunning());
    const QPoint inside = ClientOnScreen().center();
    ASSERT_EQ(RunProgram(
                  {"xdotool", "mousemove", "--sync", std::to_string(inside.x()), std::to_string(inside.y())}),
              0);
    ASSERT_TRUE(PumpUntilIdle());
    struct Case
    {
        const char *what;
        std::vector<std::string> action;
        bool stops;
    };
    const Case cases[] = {
        {"a wheel step", {"click", "4"}, true},
        {"a key", {"key", "shift"}, true},
        {"a hover", {"mousemove_relative", "--sync", "4", "3"}, false},
    };
    for (const Case &c : cases) {
        m_host->m_viewer->GetNavigator()->KillAnimation();
        ASSERT_TRUE(PumpUntilIdle()) << c.what;
        ActingTicks ticks;
        // The paint reads once and the frame's start once; the third
        // reading is a check in the middle of the frame.
        ticks.m_act_at = 3;
        ticks.m_act = [&c] {
            std::vector<std::string> argv{"xdotool"};
            argv.insert(argv.end(), c.action.begin(), c.action.end());
            return RunProgram(argv) == 0;
        };
        ticks.Install();
        double clock = 1.0;
        LcOcClock::SetSource(SteppingClock, &clock);
        m_host->m_viewer->RequestRedraw(LcOaViewer::eREDRAW_VIEWER);
        m_host->m_window->UpdateWindow();
        LcOcClock::SetSource(CreepingClock, &m_clock);
        viewertest::ManualTicks::Remove();
        ASSERT_TRUE(ticks.m_acted) << c.what << ": the frame made no third check";
        if (c.stops) {
            EXPECT_EQ(ticks.ReadingsAfterActing(), 0) << c.what << " did not end the frame at the next check";
            EXPECT_TRUE(m_host->m_viewer->GetRedrawBits() & LcOaViewer::eREDRAW_CONTINUE) << c.what;
        } else {
            EXPECT_GT(ticks.ReadingsAfterActing(), 0) << c.what << " ended the frame";
            EXPECT_EQ(m_host->m_viewer->GetRedrawBits() & LcOaViewer::eREDRAW_CONTINUE, 0u) << c.what;
        }
        ASSERT_TRUE(PumpUntilIdle()) << c.what;
    }
}

// A window of another program over the viewer, then gone: the window system
// reports the uncovered part as damage. The picture is whole in the front
// buffer still, so the viewer puts it back without drawing a frame.
TEST_F(ViewerWindow, AWindowUncoveredShowsItsPictureAgainWithoutDrawingAFrame)
{
    const QRect client = ClientOnScreen();
    const QImage before = Screenshot("uncover-before.png");
    ASSERT_FALSE(before.isNull());
    const unsigned frame = LcOcRenderTraversal::GetFrameId();
    const int paints = m_host->m_paints;
    {
        QWindow cover;
        cover.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        cover.setGeometry(client.x() + 40, client.y() + 30, 200, 120);
        cover.show();
        ASSERT_TRUE(displaywait::Exposed(&cover));
        ASSERT_TRUE(PumpUntilIdle());
    }
    for (const QDeadlineTimer guard(60000); !guard.hasExpired() && m_host->m_paints == paints;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_GT(m_host->m_paints, paints) << "no damage was reported";
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(LcOcRenderTraversal::GetFrameId(), frame) << "the picture was drawn anew";
    const QImage after = Screenshot("uncover-after.png");
    ASSERT_FALSE(after.isNull());
    int changed = 0;
    for (int y = client.top(); y <= client.bottom(); ++y)
        for (int x = client.left(); x <= client.right(); ++x) {
            const QRgb p = before.pixel(x, y);
            const int rgb[3] = {qRed(p), qGreen(p), qBlue(p)};
            changed += Differs(after.pixel(x, y), rgb);
        }
    EXPECT_LT(changed, kWidth * kHeight / 200) << "the uncovered part does not show the picture";
}

// The same while the picture develops: a frame cut short by the user's
// input leaves its continuation waiting (here while the application is
// inactive); the window is covered and uncovered meanwhile. The part shown
// so far comes back at once, and the continuation then finishes the same
// frame instead of starting the picture over.
TEST_F(ViewerWindow, ADevelopingPictureUncoveredGoesOnWhereItWas)
{
    m_host->m_viewer->SetInactiveDetail(0);
    ActingTicks ticks;
    ticks.m_act_at = 3;
    ticks.m_act = [] {
        LcOmWindow::SetUserEventPending();
        return true;
    };
    ticks.Install();
    double clock = 1.0;
    LcOcClock::SetSource(SteppingClock, &clock);
    m_host->m_viewer->RequestRedraw(LcOaViewer::eREDRAW_VIEWER);
    m_host->m_window->UpdateWindow();
    LcOcClock::SetSource(CreepingClock, &m_clock);
    viewertest::ManualTicks::Remove();
    ASSERT_TRUE(ticks.m_acted);
    ASSERT_TRUE(m_host->m_viewer->GetRedrawBits() & LcOaViewer::eREDRAW_CONTINUE);
    const unsigned frame = LcOcRenderTraversal::GetFrameId();
    LcOmViewer::SetActiveApp(0);
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(m_host->m_viewer->GetRedrawBits() & LcOaViewer::eREDRAW_CONTINUE);
    const QRect client = ClientOnScreen();
    const QImage before = Screenshot("developing-before.png");
    ASSERT_FALSE(before.isNull());
    const int paints = m_host->m_paints;
    {
        QWindow cover;
        cover.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        cover.setGeometry(client.x() + 40, client.y() + 30, 200, 120);
        cover.show();
        ASSERT_TRUE(displaywait::Exposed(&cover));
        for (int round = 0; round < 20; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    for (const QDeadlineTimer guard(60000);
         !guard.hasExpired() && !m_host->m_viewer->IsRepairPending() && m_host->m_paints == paints;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(m_host->m_viewer->IsRepairPending(), 0);
    // Still waiting to go on, and the part drawn so far is back.
    EXPECT_TRUE(m_host->m_viewer->GetRedrawBits() & LcOaViewer::eREDRAW_CONTINUE);
    const QImage repaired = Screenshot("developing-repaired.png");
    ASSERT_FALSE(repaired.isNull());
    int changed = 0;
    for (int y = client.top(); y <= client.bottom(); ++y)
        for (int x = client.left(); x <= client.right(); ++x) {
            const QRgb p = before.pixel(x, y);
            const int rgb[3] = {qRed(p), qGreen(p), qBlue(p)};
            changed += Differs(repaired.pixel(x, y), rgb);
        }
    EXPECT_LT(changed, kWidth * kHeight / 200) << "the uncovered part does not show the picture so far";
    LcOmViewer::SetActiveApp(1);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(LcOcRenderTraversal::GetFrameId(), frame) << "the picture was started over";
}

// The rubber band of the zoom box and the redline shapes: while the left
// button drags, the frame shows on the picture (its pixels inverted in a
// checkerboard), and it is gone once the button is released.
TEST_F(ViewerWindow, ARubberBandShowsOnThePictureWhileDraggedAndGoesWithTheRelease)
{
    const QRect client = ClientOnScreen();
    const QImage before = Screenshot("band-before.png");
    ASSERT_FALSE(before.isNull());
    const QPoint start(60, 50), end(220, 170);
    const QRect band = QRect(start, end).normalized();
    // The tracker alone takes the drag: the viewer hears nothing of it.
    m_host->m_window->SetHandler(nullptr);
    const QPoint from = m_host->m_window->ClientToScreen(start), to = m_host->m_window->ClientToScreen(end);
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--sync", std::to_string(from.x()),
                          std::to_string(from.y()), "mousedown", "1"}),
              0);
    LcOmWin32RectTracker tracker;
    QImage during;
    int step = 0;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (step == 0) {
            RunProgram({"xdotool", "mousemove", "--sync", std::to_string(to.x()), std::to_string(to.y())});
            step = 1;
        } else if (step == 1 && tracker.GetRect() == band) {
            during = Screenshot("band-during.png");
            RunProgram({"xdotool", "mouseup", "1"});
            step = 2;
        }
    });
    driver.start();
    const QPoint got = tracker.DoTrack(m_host->m_window.get(), start);
    driver.stop();
    m_host->m_window->SetHandler(m_host.get());
    EXPECT_EQ(got, end);
    ASSERT_FALSE(during.isNull()) << "the drag never reached its end point";
    const QImage after = Screenshot("band-after.png");
    ASSERT_FALSE(after.isNull());
    auto changedIn = [&](const QImage &image, const QRegion &region) {
        int changed = 0, all = 0;
        for (const QRect &r : region)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QPoint at = client.topLeft() + QPoint(x, y);
                    const QRgb p = before.pixel(at);
                    const int rgb[3] = {qRed(p), qGreen(p), qBlue(p)};
                    changed += Differs(image.pixel(at), rgb);
                    ++all;
                }
        return double(changed) / all;
    };
    const QRegion frame = LcOmWin32RectTracker::FrameRegion(band);
    const QRegion inside(band.adjusted(3, 3, -3, -3));
    // Every other pixel of the frame is inverted.
    EXPECT_GT(changedIn(during, frame), 0.4);
    EXPECT_LT(changedIn(during, inside), 0.01);
    EXPECT_LT(changedIn(after, frame), 0.02);
}

// Walking through the plant: the document says the plant stands on z, so
// the navigator's world up is z, choosing walk keeps the camera upright on
// it, a second of the forward key moves by the walking speed (the model's
// diagonal over 30 per second) along the level view direction, and a second
// of the left key turns the view by a quarter of pi about z, to the left.
TEST_F(ViewerWindow, WalkingThroughThePlantKeepsItUprightAndStepsByTheSpeeds)
{
    LcNvNavigator *nav = m_host->m_viewer->GetNavigator();
    const LcLUnitVec3f up = nav->GetDefaultWorldUpVector();
    EXPECT_NEAR(up[0], 0.0, 1e-6);
    EXPECT_NEAR(up[1], 0.0, 1e-6);
    EXPECT_NEAR(up[2], 1.0, 1e-6);
    // The opening view of the plant program: from above one corner, upright.
    const LcLBox3f box = m_host->m_kernel->EditRootPartition()->GetBoundingBox();
    const LcLVec3f size = box.GetSize();
    const LcLPos3f centre = box.GetCenter();
    const double radius = 0.5 * size.Length();
    LcNvViewPoint vp = nav->GetViewPoint();
    LcNvCamera camera = vp.GetCamera();
    camera.SetPosition(centre + LcLVec3f(-0.62, -0.78, 0.55) * (1.7 * radius));
    camera.PointAt(centre);
    camera.AlignUp(LcLVec3f(0, 0, 1));
    vp.SetCamera(camera);
    nav->SetViewPoint(vp);
    nav->SetParadigm(LcNvViewPoint::eWALK);
    ASSERT_EQ(nav->GetParadigm(), LcNvViewPoint::eWALK);
    LcLVec3f cameraUp = nav->GetViewPoint().GetCamera().UpVector();
    cameraUp.Normalize();
    const LcLVec3f view0 = nav->GetViewPoint().GetCamera().ViewDir();
    EXPECT_NEAR(cameraUp.Dot(LcLVec3f(0, 0, 1)), LcLVec3f(view0[0], view0[1], 0).Length() / view0.Length(),
                1e-4)
        << "the camera was turned off the plant's up";

    struct Clock
    {
        static LcUTime Now(void *data) { return *static_cast<LcUTime *>(data); }
    };
    LcUTime now = LcUTime::GetTimeOfDay();
    nav->SetClock(Clock::Now, &now);
    const double speed = size.Length() / 30.0;
    auto hold = [&](unsigned vk) {
        m_host->m_viewer->OnKeyDown(vk, 1, 0);
        now = now + 1.0;
        m_host->m_viewer->OnKeyUp(vk, 1, LcOmWindowHandler::eKF_UP | LcOmWindowHandler::eKF_REPEAT);
    };
    const LcLPos3f p0 = nav->GetViewPoint().GetCamera().GetPosition();
    hold(38);
    const LcLPos3f p1 = nav->GetViewPoint().GetCamera().GetPosition();
    const LcLVec3f level = LcLVec3f(view0[0], view0[1], 0) * (1.0 / LcLVec3f(view0[0], view0[1], 0).Length());
    const LcLVec3f moved = p1 - p0;
    EXPECT_NEAR(moved[2], 0.0, 1e-3 * speed) << "walking changed the height";
    EXPECT_NEAR(moved.Length(), speed, 1e-3 * speed);
    EXPECT_NEAR(moved.Dot(level), speed, 1e-3 * speed) << "walking went elsewhere than forward";

    hold(37);
    const LcLVec3f view1 = nav->GetViewPoint().GetCamera().ViewDir();
    const LcLVec3f a(view0[0], view0[1], 0), b(view1[0], view1[1], 0);
    const double turned = std::atan2(a.Cross(b)[2], a.Dot(b));
    EXPECT_NEAR(turned, M_PI / 4, 1e-3) << "the left key turned by another angle or the other way";
    EXPECT_NEAR(view1[2] / view1.Length(), view0[2] / view0.Length(), 1e-4) << "turning tilted the view";
    nav->SetClock(nullptr, nullptr);
}

} // namespace

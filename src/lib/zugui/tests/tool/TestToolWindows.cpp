// The tools' window services on a window of the test display, driven by
// Qt events: the measure tool reads and moves the pointer in viewer
// coordinates (a top-row point has viewer y = height - 1), the rectangle
// tracker ends where the drag ends or at its start on Escape and a right
// press, and a link's tooltip follows the pointer through the viewer's
// handlers. The overlay form stacks its lines away from their edge.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <memory>

#include "../TestQtApplication.h"
#include "../kernel/Win32KernelFixture.h"
#include "TkTestDisplay.h"
#include "tool/LcOmWin32HyperlinkTool.h"
#include "tool/LcOmWin32HyperlinkViewerData.h"
#include "tool/LcOmWin32MeasureTool.h"
#include "tool/LcOmWin32OverlayTool.h"
#include "tool/LcOmWin32RectTracker.h"
#include "tool/LcOmWin32TooltipTool.h"
#include "watcher/LcOpStateWatcher.h"
#include "window/LcOmWindow.h"
#include "window/LcOmWindowHandler.h"
#include "../DisplayWait.h"

namespace
{

using kerneltest::Win32KernelFixture;

// A window viewer of the desktop kernel on a real window; nothing is drawn.
class WindowViewer : public LcOmWin32KernelViewerEx
{
public:
    // The viewer keeps a raw pointer to the window and the kernel, so both have to outlive it; the
    // fixture's teardown destroys it first.
    WindowViewer(LcOmWindow *window, LcOmWin32KernelEx *kernel) : LcOmWin32KernelViewerEx(window, kernel)
    {
        AttachKernel();
    }
    // Reports the live client size of the real window, so a resize is seen at the next call and no
    // size is cached here.
    void GetWindowSize(int *w, int *h) const override
    {
        *w = GetHWnd()->GetClientWidth();
        *h = GetHWnd()->GetClientHeight();
    }
    int IsUserEventPending() override { return 0; }
    int StartFrame() override { return 0; }
    void SwapBuffers() override {}
    void CopyBackToFront() override {}
    void CopyFrontToBack() override {}
    void EndFrame() override {}
    void ReleaseGLContext() override {}
    void ClaimGLContext() override {}
    void SetStatusBarText(const unsigned short *) override {}
};

class ToolWindowsTest : public Win32KernelFixture
{
protected:
    // The order matters: a display, then the Qt application, then a shown window, then the kernel,
    // the viewer on both, and the tools last. A failed ASSERT leaves this function early, and
    // GoogleTest then skips the test body but still calls TearDown.
    void SetUp() override
    {
        // Checked before the application is made, because Qt ends the whole program when it cannot
        // open a display, while this only fails the test. An empty name has a zero first
        // character.
        ASSERT_TRUE(TkTestDisplay::GetName()[0]) << "no X display for the window tests";
        TestQtApplication();
        Win32KernelFixture::SetUp();
        m_window = std::make_unique<LcOmWindow>();
        m_window->resize(kWidth, kHeight);
        m_window->setPosition(40, 30);
        m_window->show();
        ASSERT_TRUE(displaywait::Exposed(m_window.get()));
        // Events still queued from showing the window are delivered here, before there is a viewer
        // or a tool.
        QCoreApplication::processEvents();
        m_kernel = std::make_unique<LcOmWin32KernelEx>();
        m_viewer = std::make_unique<WindowViewer>(m_window.get(), m_kernel.get());
        // The link runs both ways: the viewer got the kernel in its constructor, and the kernel
        // learns of the viewer here, before its tools are created.
        m_kernel->SetViewer(m_viewer.get());
        m_kernel->CreateTools();
    }
    void TearDown() override
    {
        // The kernel is null when SetUp stopped at the display or exposure check. Otherwise the
        // tools go while the viewer is still set, and the kernel then drops its raw pointer before
        // the viewer is deleted.
        if (m_kernel) {
            m_kernel->DestroyTools();
            m_kernel->SetViewer(nullptr);
        }
        m_viewer.reset();
        m_kernel.reset();
        m_window.reset();
        Win32KernelFixture::TearDown();
    }

    // Width and height differ, so a mix-up of the two cannot cancel out in the expected
    // coordinates.
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;
    // Members are destroyed in reverse order of declaration, so viewer, kernel, window is also the
    // order without the explicit resets. Keep the window first.
    std::unique_ptr<LcOmWindow> m_window;
    std::unique_ptr<LcOmWin32KernelEx> m_kernel;
    std::unique_ptr<WindowViewer> m_viewer;
};

TEST_F(ToolWindowsTest, ThePointerRoundTripsInViewerCoordinatesWithTheTopRowAtHeightMinusOne)
{
    auto *measure = dynamic_cast<LcOmWin32MeasureTool *>(m_kernel->EditMeasureTool());
    ASSERT_NE(measure, nullptr);
    // The client row is height - 1 - y. With a height of 120, viewer y 119 is client row 0, y 0 is
    // row 119, and y 40 is row 79.
    const struct
    {
        int x, y, clientY;
    } cases[] = {{10, kHeight - 1, 0}, {0, 0, kHeight - 1}, {77, 40, kHeight - 41}};
    for (const auto &c : cases) {
        ASSERT_EQ(measure->SetCursorPos(m_viewer.get(), c.x, c.y), 1);
        // The position is read back through Qt and not through the tool, so a flip missing from
        // both SetCursorPos and GetCursorPos would still be noticed.
        QPoint client = m_window->ScreenToClient(QCursor::pos(m_window->screen()));
        EXPECT_EQ(client, QPoint(c.x, c.clientY));
        // No case uses -1, so an output that is left unwritten fails the comparison.
        int x = -1, y = -1;
        ASSERT_EQ(measure->GetCursorPos(m_viewer.get(), &x, &y), 1);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(ToolWindowsTest, TheTrackerEndsAtTheReleaseOrAtTheStartOnEscapeAndRightPress)
{
    LcOmWin32RectTracker tracker;
    const QImage &brush = tracker.GetHalftoneBrush();
    EXPECT_EQ(brush.pixelIndex(0, 0), 0);
    EXPECT_EQ(brush.pixelIndex(1, 0), 1);
    EXPECT_EQ(brush.pixelIndex(0, 1), 1);
    // An empty region would pass the next check trivially, so it is ruled out first.
    EXPECT_EQ(LcOmWin32RectTracker::FrameRegion(QRect(0, 0, 5, 4)).rectCount() > 0, true);
    // The rectangle spans columns 0 to 4 and rows 0 to 3, and its interior is columns 1 to 3 of
    // rows 1 and 2. Taking the interior away changes nothing, so the frame stays within the
    // one-pixel border.
    EXPECT_EQ(LcOmWin32RectTracker::FrameRegion(QRect(0, 0, 5, 4)).subtracted(QRegion(1, 1, 3, 2)),
              LcOmWin32RectTracker::FrameRegion(QRect(0, 0, 5, 4)));

    LcOmWindow *window = m_window.get();
    const QPoint start(20, 30);
    // A drag to (90, 70) released there.
    QTimer::singleShot(0, [window] {
        QTest::mouseMove(window, QPoint(60, 50));
        QTest::mouseMove(window, QPoint(90, 70));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(90, 70));
    });
    // DoTrack returns only when the drag has ended, so the input has to be queued beforehand. The
    // zero timer fires once events are processed inside the call; sending the input first would
    // leave the tracker waiting.
    EXPECT_EQ(tracker.DoTrack(window, start), QPoint(90, 70));
    // QRect built from two points includes both corners, so this one is 71 wide and 41 high.
    EXPECT_EQ(tracker.GetRect(), QRect(QPoint(20, 30), QPoint(90, 70)));
    EXPECT_EQ(window->HasCapture(), 0) << "the capture is released";

    // Escape after a move, and a right press, end at the start; other keys
    // are swallowed.
    QTimer::singleShot(0, [window] {
        // The pointer leaves the start first, so getting the start back shows that the drag was
        // dropped and not that it never moved.
        QTest::mouseMove(window, QPoint(60, 50));
        QTest::keyClick(window, Qt::Key_A);
        QTest::keyClick(window, Qt::Key_Escape);
    });
    EXPECT_EQ(tracker.DoTrack(window, start), start);
    QTimer::singleShot(0, [window] {
        QTest::mouseMove(window, QPoint(10, 10));
        QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    });
    EXPECT_EQ(tracker.DoTrack(window, start), start);
    // Let the right button go again: the pointer's state is the whole
    // program's.
    QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    // A release at the start point ends there too, with an empty rectangle.
    QTimer::singleShot(
        0, [window, start] { QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start); });
    EXPECT_EQ(tracker.DoTrack(window, start), start);
    // This is not QRect(start, start), which would include its one point and be 1 by 1, hence not
    // empty.
    EXPECT_TRUE(tracker.GetRect().isEmpty());
}

TEST_F(ToolWindowsTest, TheLinkTooltipFollowsThePointerThroughTheViewersHandlers)
{
    auto *tool = dynamic_cast<LcOmWin32HyperlinkTool *>(m_kernel->EditHyperLinkTool());
    ASSERT_NE(tool, nullptr);
    tool->SetHyperlinksEnabled(1);
    tool->SetDataValid();
    LcOmWin32HyperlinkViewerData *data = LcOmWin32HyperlinkViewerData::Get(m_viewer.get());
    ASSERT_NE(data, nullptr);
    // The label covers x 10 to 39 and y 10 to 29 in client coordinates, so (20, 20) is on it and
    // (100, 100) is off it. Its id is 1 because GetCurrentTool answers 0 when no label is under
    // the pointer.
    data->GetLinkTip().AddTool(1, QRect(10, 10, 30, 20), "http://a.example/");
    // The event goes straight to the viewer instead of through the window, so no window handler is
    // needed and the return value can be checked. No button is down, which makes it a plain hover.
    auto move = [this](QPoint p) {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), m_window->mapToGlobal(QPointF(p)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        return m_viewer->PreTranslateMessage(&event);
    };
    EXPECT_EQ(move(QPoint(20, 20)), 0) << "the move goes on to the window";
    EXPECT_EQ(data->GetLinkTip().GetCurrentTool(), 1u);
    EXPECT_EQ(data->GetLinkTip().GetCurrentText(), QString("http://a.example/"));
    move(QPoint(100, 100));
    EXPECT_EQ(data->GetLinkTip().GetCurrentTool(), 0u) << "off the label the tip goes";
    EXPECT_EQ(data->GetLinkTip().GetAutoPopDelay(), 65535) << "no setting: the longest delay";
}

TEST_F(ToolWindowsTest, TheSmartTagTipStaysEmptyWhileALinkTipShowsOrTooltipsAreOff)
{
    auto *tooltip = dynamic_cast<LcOmWin32TooltipTool *>(m_kernel->EditTooltipTool());
    ASSERT_NE(tooltip, nullptr);
    LcOmWin32HyperlinkViewerData *data = LcOmWin32HyperlinkViewerData::Get(m_viewer.get());
    ASSERT_NE(data, nullptr);
    // The smart-tag tool covers the whole client area.
    QRect rect;
    ASSERT_EQ(data->GetSmartTagTip().GetTool(LcOmWin32HyperlinkViewerData::kSmartTagTool, &rect, nullptr), 1);
    EXPECT_EQ(rect, QRect(0, 0, kWidth, kHeight));

    // A move is stored in viewer coordinates.
    QMouseEvent event(QEvent::MouseMove, QPointF(30, 0), m_window->mapToGlobal(QPointF(30, 0)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(m_viewer->PreTranslateMessage(&event), 0);
    EXPECT_EQ(tooltip->GetPointerX(), 30);
    // The event was in client row 0, which becomes 120 - 1 - 0 = 119.
    EXPECT_EQ(tooltip->GetPointerY(), kHeight - 1);

    // The link tip has no label yet, so it cannot be the cause of the empty text here.
    tooltip->SetTooltipsEnabled(0);
    EXPECT_TRUE(tooltip->NeedText(m_viewer.get()).isEmpty()) << "tooltips off";
    // Tooltips are switched on again so that the second empty answer cannot come from this switch.
    tooltip->SetTooltipsEnabled(1);
    data->GetLinkTip().AddTool(1, QRect(0, 0, 50, 50), "http://a.example/");
    data->GetLinkTip().RelayMouseMove(QPoint(5, 5));
    // A precondition: without a current link label the next check would not test what it names.
    ASSERT_EQ(data->GetLinkTip().GetCurrentTool(), 1u);
    EXPECT_TRUE(tooltip->NeedText(m_viewer.get()).isEmpty()) << "a link tip is showing";
    EXPECT_EQ(tooltip->GetFragment(), nullptr);
    EXPECT_STREQ(tooltip->GetTipText().GetString(), "");
}

TEST_F(ToolWindowsTest, ARightPressOnTheWindowDuringAMeasurementResetsIt)
{
    auto *measure = dynamic_cast<LcOmWin32MeasureTool *>(m_kernel->EditMeasureTool());
    ASSERT_NE(measure, nullptr);
    // The host passes the window's right presses to its viewer.
    struct Host : LcOmWindowHandler
    {
        void OnRButtonDown(unsigned flags, int x, int y) override
        {
            m_consumed = m_viewer->OnRButtonDown(flags, x, y);
        }
        WindowViewer *m_viewer = nullptr;
        // Neither answer of the viewer is -1, so a press that never reaches the handler fails both
        // checks.
        int m_consumed = -1;
    } host;
    host.m_viewer = m_viewer.get();
    m_window->SetHandler(&host);
    // Every new measurement is announced through the measure tool's event.
    struct Resets : LcOpStateWatcher
    {
        void Notify(unsigned, Access) override {}
        // Only events are counted; state changes arrive through Notify and are ignored.
        void NotifyEvent(const LcOpStateEvent *, Access) override { ++m_count; }
        int m_count = 0;
    } resets;
    resets.BeginWatch(m_kernel.get(), 0);
    resets.AddWatch(measure->GetEvent());

    QTest::mousePress(m_window.get(), Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    QTest::mouseRelease(m_window.get(), Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(host.m_consumed, 0) << "outside the measure modes the press passes on";
    EXPECT_EQ(resets.m_count, 0);

    m_kernel->SetTool(LcOpKernelTool::Tool(304), nullptr);
    ASSERT_EQ(measure->IsActive(), 1);
    // Taken after the tool switch, so an event raised by the switch itself is not counted as the
    // press's reset.
    const int before = resets.m_count;
    QTest::mousePress(m_window.get(), Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    QTest::mouseRelease(m_window.get(), Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(host.m_consumed, 1);
    EXPECT_EQ(resets.m_count, before + 1) << "one new measurement";
    EXPECT_EQ(m_viewer->OnContextMenu(m_window.get(), 0, 0), 1) << "and no menu";
    resets.EndWatch();
    // The handler lives on this function's stack while the window lasts until TearDown, so the
    // window must let go of it here.
    m_window->SetHandler(nullptr);
}

TEST(OverlayLines, TopLinesStackDownFromTheTopAndBottomLinesUpFromTheBottom)
{
    // Each line reaches 9 pixels above its pen and 3 below.
    const int minY = -3, maxY = 9, height = 100;
    struct Probe : LcOmWin32OverlayTool
    {
        // Placing lines needs no kernel, hence the null. The stacking position is kept in the
        // object between calls, so each edge gets its own Probe.
        explicit Probe(EPosition position) : LcOmWin32OverlayTool(nullptr) { m_position = position; }
    };
    Probe top(LcOpOverlayTool::ePOSITION_TOP);
    // A line takes 9 + 3 + 1 = 13 rows. With the pen at 89 the first fills rows 86 to 98, one
    // below the top row 99; the next pen is 89 - 13 = 76, filling 73 to 85, so lines touch without
    // overlapping.
    EXPECT_EQ(top.PlaceLine(minY, maxY, height), 89);
    EXPECT_EQ(top.PlaceLine(minY, maxY, height), 76);
    EXPECT_EQ(top.PlaceLine(minY, maxY, height), 63);
    Probe bottom(LcOpOverlayTool::ePOSITION_BOTTOM);
    // The kernel gives bottom lines last first: the last sits on the edge.
    EXPECT_EQ(bottom.PlaceLine(minY, maxY, height), 4);
    // The line before, with its pen at 4, fills rows 1 to 13 and leaves row 0 free. This one adds
    // 13 and fills 14 to 26.
    EXPECT_EQ(bottom.PlaceLine(minY, maxY, height), 17);
    EXPECT_EQ(bottom.PlaceLine(minY, maxY, height), 30);
}

} // namespace

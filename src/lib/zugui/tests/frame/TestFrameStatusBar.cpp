// The main frame's status bar: which panes the settings switch on and where
// they stand, the memory panes' units and their one update a second over
// the test's clock, the timing panes' formats, progress that changes
// nothing repainting nothing, the download channels' states, the blue fill
// of a progress pane as drawn, and download reports from another thread
// reaching the bar on the GUI thread only.
#include <QThread>

#include <thread>

#include "FrameTestKit.h"
#include "fileurl/LcUFileURLStatusData.h"
#include "frame/LcOmFrameStatusBar.h"
#include "frame/LcOmFrameURLStatusCB.h"
#include "app/LcOmApp.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"

namespace
{

using frametest::FrameFixture;

// Tests that need particular panes write their switches with Settings first and only then call
// MakeFrame, so the frame is built from the values just stored.
class StatusBar : public FrameFixture
{
protected:
    // Settings of the panes before the frame is made; -1 leaves one unset.
    void Settings(int timing, int alloc, int usage, int unit)
    {
        const LcUSysRegistry::Mode mode = LcUSysRegistry::eUser;
        LcUSysRegistry::SetBoolean(LcOmFrame::kSessionSection, "Timing Status Panes", timing, mode);
        LcUSysRegistry::SetBoolean(LcOmFrame::kMemorySection, "Alloc Status Pane", alloc, mode);
        LcUSysRegistry::SetBoolean(LcOmFrame::kMemorySection, "Usage Status Pane", usage, mode);
        LcUSysRegistry::SetInt32(LcOmFrame::kMemorySection, "Status Pane Unit Size", unit, mode);
    }
    void TearDown() override
    {
        // These values go back into the store before the base class tears down. The progress, blue
        // fill and download tests never call Settings, so they must not inherit switches a test
        // here has changed.
        Settings(0, 0, 1, 1048576);
        FrameFixture::TearDown();
    }
    // Reads the ids back by position, so comparing the result with an expected list checks which
    // panes exist and also their order.
    std::vector<unsigned> Ids(const LcOmFrame *frame) const
    {
        std::vector<unsigned> ids;
        for (int i = 0; i < frame->GetStatusBar()->GetCount(); ++i)
            ids.push_back(frame->GetStatusBar()->GetItemID(i));
        return ids;
    }
};

TEST_F(StatusBar, TheSwitchesChooseThePanesAndTheirPlaces)
{
    // The first four panes are present in each row. Timing adds three panes from position 4, then
    // the alloc pane follows, then the usage pane. With timing on and alloc off, usage lands at 4
    // + 3 = 7; with all three on, alloc is at 7 and usage at 8.
    const struct
    {
        int timing, alloc, usage;
        std::vector<unsigned> ids;
        int allocAt, usageAt;
    } cases[] = {
        {0, 1, 1, {0, 59412, 59410, 59411, 43093, 43099}, 4, 5},
        {1, 0, 0, {0, 59412, 59410, 59411, 43089, 43090, 43091}, -1, -1},
        {1, 1, 1, {0, 59412, 59410, 59411, 43089, 43090, 43091, 43093, 43099}, 7, 8},
        {1, 0, 1, {0, 59412, 59410, 59411, 43089, 43090, 43091, 43099}, -1, 7},
        {0, 0, 1, {0, 59412, 59410, 59411, 43099}, -1, 4},
        {0, 0, 0, {0, 59412, 59410, 59411}, -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.timing << c.alloc << c.usage);
        Settings(c.timing, c.alloc, c.usage, 1024);
        LcOmFrame *frame = MakeFrame();
        EXPECT_EQ(Ids(frame), c.ids);
        // Despite its name PaneToId answers with a position in the bar, not an id: in the first
        // row alloc is 4, the index of 43093 in the list. A pane that is switched off answers -1.
        EXPECT_EQ(frame->PaneToId(LcOmFrame::ePANE_ALLOC), c.allocAt);
        EXPECT_EQ(frame->PaneToId(LcOmFrame::ePANE_USAGE), c.usageAt);
        for (int pane = 1; pane <= 3; ++pane)
            EXPECT_TRUE(frame->GetStatusBar()->IsOwnerDrawn(pane)) << pane;
        EXPECT_FALSE(frame->GetStatusBar()->IsOwnerDrawn(0));
        // The timing panes take nothing while they are off.
        frame->DrawPaneFps(12.5);
        frame->DrawPaneTime(0.5);
        frame->DrawPaneRate(1000);
        // Text is expected only at positions 4 to 6 and only with timing on. In the row with just
        // usage on, position 4 is the usage pane and has to stay empty, which catches a timing
        // text written to a fixed position.
        for (int i = 0; i < frame->GetStatusBar()->GetCount(); ++i)
            EXPECT_EQ(frame->GetStatusBar()->GetPaneText(i).isEmpty(), !c.timing || i < 4 || i > 6) << i;
    }
}

TEST_F(StatusBar, TheTimingPanesFormatTheirNumbers)
{
    Settings(1, 0, 0, 1);
    LcOmFrame *frame = MakeFrame();
    // Trailing zeros are dropped, so 1 gives "1 s" and 0.5 gives "0.5 s". The number of decimals
    // depends on the size: 12.3456 is rounded to two, 0.123456 keeps three.
    const struct
    {
        double seconds;
        const char *text;
    } times[] = {{0.5, "0.5 s"}, {12.3456, "12.35 s"}, {0.123456, "0.123 s"}, {1, "1 s"}};
    for (const auto &t : times) {
        frame->DrawPaneTime(t.seconds);
        EXPECT_EQ(frame->GetStatusPaneText(LcOmFrame::ePANE_TIME).toStdString(), t.text);
    }
    // Frames per second are rounded to one decimal, 23.456 to 23.5.
    frame->DrawPaneFps(23.456);
    EXPECT_EQ(frame->GetStatusPaneText(LcOmFrame::ePANE_FPS).toStdString(), "23.5 fps");
    // The rate is cut to its whole part, not rounded: 1234.9 gives 1234 and not 1235.
    frame->DrawPaneRate(1234.9);
    EXPECT_EQ(frame->GetStatusPaneText(LcOmFrame::ePANE_RATE).toStdString(), "1234 t/s");
}

TEST_F(StatusBar, TheUpdatePassGivesTheTimingPanesTheViewsAnswers)
{
    Settings(1, 0, 0, 1);
    LcOmFrame *frame = MakeFrame();
    LcOmViewViewer *viewer = frame->GetActiveOmView()->GetViewer();
    ASSERT_NE(viewer, nullptr);
    viewer->SetCalcStats(viewer->GetCalcStats() | LcOmView::eCALC_FRAME_TIME);
    // Texts the statistics left: the view answers the rate panes with none,
    // and the frame-time pane with none while no frame was timed.
    frame->DrawPaneFps(12.5);
    frame->DrawPaneTime(0.5);
    frame->DrawPaneRate(1000);
    // All three panes hold text at this point, so finding them empty afterwards shows that the
    // update pass cleared them, not that they were never written.
    frame->GetRouter()->UpdateAll();
    for (LcOmFrame::Pane pane : {LcOmFrame::ePANE_FPS, LcOmFrame::ePANE_TIME, LcOmFrame::ePANE_RATE})
        EXPECT_EQ(frame->GetStatusPaneText(pane).toStdString(), "") << pane;
}

TEST_F(StatusBar, TheMemoryPanesShowTheirUnitAndUpdateOnceASecond)
{
    const struct
    {
        int unit;
        int shownUnit;
        const char *alloc;
        const char *usage;
    } cases[] = {
        {1024, 1024, "3 KB", "5 KB"},
        // Nothing shown yet equals 0: the panes stay empty.
        {1048576, 1048576, "", ""},
        {1000, 1000, "3 ??", "5 ??"},
        {0, 1, "3072 ", "5120 "},
        {1, 1, "3072 ", "5120 "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unit);
        Settings(0, 1, 1, c.unit);
        LcOmFrame *frame = MakeFrame();
        // A stored unit of 0 is read as 1, so the counts are shown undivided and nothing is
        // divided by zero.
        EXPECT_EQ(frame->GetUnitSize(), c.shownUnit);
        std::uint32_t now = 50000;
        std::uint64_t allocated = 3072, usage = 5120;
        frame->SetClock([&now] { return now; });
        frame->SetMemorySources([&allocated] { return allocated; }, [&usage] { return usage; });
        // Forced, so the result does not depend on how 50000 compares with the time of an earlier
        // update.
        frame->DrawPaneMem(1);
        EXPECT_EQ(frame->GetStatusPaneText(LcOmFrame::ePANE_ALLOC).toStdString(), c.alloc);
        EXPECT_EQ(frame->GetStatusPaneText(LcOmFrame::ePANE_USAGE).toStdString(), c.usage);
    }

    // Within one second a second call changes nothing; a second later, or
    // with a clock that went back, the panes follow; force always does.
    Settings(0, 1, 1, 1);
    LcOmFrame *frame = MakeFrame();
    std::uint32_t now = 10000;
    std::uint64_t allocated = 100, usage = 200;
    // The clock and both sources capture by reference, so the loop below moves time and memory by
    // assigning to the locals, without installing the functions again.
    frame->SetClock([&now] { return now; });
    frame->SetMemorySources([&allocated] { return allocated; }, [&usage] { return usage; });
    frame->DrawPaneMem(1);
    // Times are milliseconds, and the last update before the loop is at 10000. At 10999 only 999
    // have passed and "100 " stays; at 11000 the full 1000 have passed and 103 appears. A skipped
    // call must not count as an update: measured from 10999, the step at 11000 would be just 1
    // later. The forced call at 11001 shows 105, and 9000 lies before it, so 106 is shown at once.
    const struct
    {
        std::uint32_t at;
        int force;
        std::uint64_t allocated;
        const char *shown;
    } steps[] = {
        {10500, 0, 101, "100 "}, {10999, 0, 102, "100 "}, {11000, 0, 103, "103 "},
        {11001, 0, 104, "103 "}, {11001, 1, 105, "105 "}, {9000, 0, 106, "106 "},
    };
    for (const auto &s : steps) {
        now = s.at;
        allocated = s.allocated;
        frame->DrawPaneMem(s.force);
        EXPECT_EQ(frame->GetStatusPaneText(LcOmFrame::ePANE_ALLOC).toStdString(), s.shown) << s.at;
    }
}

TEST_F(StatusBar, ProgressThatKeepsItsLevelRepaintsNothing)
{
    LcOmFrame *frame = MakeFrame();
    LcOmFrameStatusBar *bar = frame->GetStatusBar();
    // The level is the whole part of fraction * 30: 0.51 gives 15.3 and 0.5333 gives 15.999, both
    // level 15, so neither repaints. The invalidation count is cumulative and grows by one when
    // the state or the level changes. The fourth step keeps level 15 but moves from state 1 to 2,
    // so the count goes to 2.
    const struct
    {
        int state;
        double fraction;
        int level;
        int invalidations;
    } steps[] = {
        {1, 0.5, 15, 1},  {1, 0.51, 15, 1}, {1, 0.5333, 15, 1}, {2, 0.51, 15, 2},
        {2, 0.99, 29, 3}, {2, 1.0, 30, 4},  {0, 0.0, 0, 5},     {0, 0.01, 0, 5},
    };
    for (const auto &s : steps) {
        bar->SetRenderProgress(s.state, s.fraction, 0);
        EXPECT_EQ(bar->GetProgress(1).state, s.state) << s.fraction;
        EXPECT_EQ(bar->GetProgress(1).level, s.level) << s.fraction;
        EXPECT_EQ(bar->GetInvalidations(1), s.invalidations) << s.fraction;
    }
    // The download channels: raw states 2 and 3 are running and remote.
    const struct
    {
        // Pane 2 takes the local state and the read fraction, pane 3 the remote state and the
        // download fraction. Raw 2 becomes state 1, raw 3 becomes state 2, and the other raw
        // values used here become 0. The levels follow the same rule as above: 0.26 * 30 = 7.8
        // gives 7. Each row changes both panes or neither, so one invalidation column serves for
        // both.
        int local, remote;
        double read, download;
        int state2, level2, state3, level3;
        int invalidations;
    } downloads[] = {
        {2, 3, 0.25, 0.5, 1, 7, 2, 15, 1},
        {2, 3, 0.26, 0.51, 1, 7, 2, 15, 1},
        {1, 4, 0.26, 0.51, 0, 7, 0, 15, 2},
        {0, 0, 0.0, 0.0, 0, 0, 0, 0, 3},
    };
    for (const auto &d : downloads) {
        LcUFileURLStatusData status;
        status.m_local_state = d.local;
        status.m_remote_state = d.remote;
        status.m_read_fraction = d.read;
        status.m_download_fraction = d.download;
        bar->SetDownloadProgress(status, 0);
        EXPECT_EQ(bar->GetProgress(2).state, d.state2);
        EXPECT_EQ(bar->GetProgress(2).level, d.level2);
        EXPECT_EQ(bar->GetProgress(3).state, d.state3);
        EXPECT_EQ(bar->GetProgress(3).level, d.level3);
        EXPECT_EQ(bar->GetInvalidations(2), d.invalidations);
        EXPECT_EQ(bar->GetInvalidations(3), d.invalidations);
    }
}

// The pure blue pixels of the pane's last rows in a picture of the bar.
int BlueLength(const QImage &image, const QRect &pane)
{
    int longest = 0;
    // QRect's bottom and right are inclusive, so the loops use <= and cover the last four rows
    // over the full width.
    for (int y = pane.bottom() - 3; y <= pane.bottom(); ++y) {
        int run = 0;
        for (int x = pane.left(); x <= pane.right(); ++x)
            if (image.pixel(x, y) == qRgb(0, 0, 255))
                ++run;
        // The best row counts, so a fill that misses some of the four rows is still measured at
        // its full length.
        longest = std::max(longest, run);
    }
    return longest;
}

TEST_F(StatusBar, TheBlueFillOfAPaneIsItsLevelsShareOfTheWidth)
{
    LcOmFrame *frame = MakeFrame();
    frame->show();
    // The pending events are run before the pane's rectangle is read, so that showing and laying
    // out the frame has taken effect.
    QApplication::processEvents();
    LcOmFrameStatusBar *bar = frame->GetStatusBar();
    const QRect pane = bar->GetItemRect(1);
    // The pixel counts below hold only for this pane width, where one level fills exactly one
    // pixel; with another width there is no point in going on.
    ASSERT_EQ(pane.width(), LcOmFrameStatusBar::kOwnerDrawnWidth);
    for (double fraction : {0.0, 0.1, 0.5, 0.75, 1.0}) {
        bar->SetRenderProgress(1, fraction, 1);
        const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // At 0.75 this is 22.5 cut to 22, so 22 blue pixels are expected. FillLength has to give
        // the same number as the picture.
        const int level = int(fraction * 30);
        EXPECT_EQ(BlueLength(image, pane), level * 30 / 30) << fraction;
        EXPECT_EQ(LcOmFrameStatusBar::FillLength(level, pane.width()), level) << fraction;
    }
    // Without a model the first download pane, reporting nothing, is empty.
    const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(BlueLength(image, bar->GetItemRect(2)), 0);
}

TEST_F(StatusBar, DownloadReportsFromAnotherThreadAreQueuedToTheGuiThread)
{
    LcOmFrame *frame = MakeFrame();
    // The callback is given no frame; the main window set here is the one link the test makes
    // between the two.
    LcOmApp::SetMainWnd(frame);
    LcOmFrameURLStatusCB callback;
    LcUFileURLStatusData status;
    status.m_remote_state = 3;
    status.m_download_fraction = 0.5;
    // On the GUI thread the bar follows at once.
    callback.UpdateStatus(LcUFileURL::eUPDATE_IDLE, &status);
    EXPECT_EQ(frame->GetStatusBar()->GetProgress(3).level, 15);
    EXPECT_EQ(callback.GetQueuedCount(), 0);

    status.m_download_fraction = 0.9;
    Qt::HANDLE touchedBy = nullptr;
    // The main thread leaves status and touchedBy alone until join returns, so sharing them by
    // reference needs no lock.
    std::thread other([&] {
        callback.UpdateStatus(LcUFileURL::eUPDATE_NORMAL, &status);
        touchedBy = QThread::currentThreadId();
    });
    other.join();
    EXPECT_NE(touchedBy, QThread::currentThreadId());
    EXPECT_EQ(callback.GetQueuedCount(), 1);
    // Nothing reached the bar from the other thread.
    EXPECT_EQ(frame->GetStatusBar()->GetProgress(3).level, 15);
    // Running the GUI thread's events delivers the queued report: 0.9 * 30 = 27. The check for 15
    // has to come before this call, or it could not show that the report was still waiting.
    QApplication::processEvents();
    EXPECT_EQ(frame->GetStatusBar()->GetProgress(3).level, 27);
    // Cleared before the fixture's teardown lets the frame go, so the application is not left
    // pointing at a destroyed window.
    LcOmApp::SetMainWnd(nullptr);
}

} // namespace

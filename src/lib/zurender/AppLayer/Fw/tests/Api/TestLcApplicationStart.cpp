// Start and end of the framework, its metrics and its reports.
#include "FwTestSupport.h"

#include "Api/LfRouting.h"
#include "lisesman.h"

#include <QCoreApplication>
#include <QWidget>

// The framework's life is followed from before its start to after its end, along with the metrics
// and notices that depend on it. Tests that start and end it themselves do without the FwTest
// fixture, under which it is already running. Return words separate two failures: 0x40000082 for a
// call made while nothing is started, and 0x40000002 for a refused one, such as a second start or
// a second end.
TEST(LcApplicationStart, NoApplicationBeforeAndAfter)
{
    EXPECT_EQ(LfApp(), nullptr);
    EXPECT_EQ(LfIdle(), 0x40000082u);
    QWidget window;
    EXPECT_EQ(LfGetTempWinObject(&window), nullptr);
    ASSERT_EQ(LfInitialise(6), 0u);
    EXPECT_EQ(LfGetTempWinObject(&window), &window);
    EXPECT_EQ(LfGetTempWinObject(nullptr), nullptr);
    EXPECT_EQ(LfIdle(), 0u);
    ASSERT_NE(LfApp(), nullptr);
    EXPECT_TRUE(LfApp()->IsInitialised());
    EXPECT_EQ(LfTerminate(), 0u);
    EXPECT_EQ(LfApp(), nullptr);
    EXPECT_EQ(LfIdle(), 0x40000082u);
    EXPECT_EQ(LfTerminate(), 0x40000002u);
}

TEST_F(FwTest, SecondStartFailsWithOneNoticeAndTheFirstStays)
{
    LcApplication *first = LfApp();
    EXPECT_EQ(LfInitialise(6), 0x40000002u);
    EXPECT_EQ(LfApp(), first);
    EXPECT_EQ(m_callBack.Count(8025), 1);
    EXPECT_EQ(m_callBack.notices.back().group, 3u);
}

// The kit module the read-only metric follows.
constexpr LtNat32 kOpenGLModule = 111;

TEST_F(FwTest, MetricDefaultsAndTheReadOnlyMetric)
{
    LcApplication *app = LfApp();
    // The -2 at index 2 only fills the place: the loop skips that metric, whose value depends on
    // the kit.
    const int defaults[] = {3, 3, -2, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    for (unsigned i = 0; i < 12; ++i) {
        if (i != 2) {
            EXPECT_EQ(app->GetMetrics(i), defaults[i]) << i;
        }
    }
    // A kit answer of 0 becomes metric value 1, and any other answer 0.
    const int openGL = LiModuleIsInitialised(kOpenGLModule, 0) == 0 ? 1 : 0;
    EXPECT_EQ(app->GetMetrics(2), openGL);
    EXPECT_EQ(app->GetMetrics(12), -1);
    EXPECT_EQ(app->SetMetrics(6, 1), 0u);
    EXPECT_EQ(app->GetMetrics(6), 1);
}

TEST_F(FwTest, RefusedMetricsReportTheArgumentFault)
{
    struct Case
    {
        unsigned index;
        int value;
    };
    // The read-only metric with either value, an index past the last one (11), and a negative
    // value. All are reported as argument 1, even the last, whose index is valid.
    const Case cases[] = {{2, 1}, {2, 0}, {12, 0}, {0, -1}};
    LcApplication *app = LfApp();
    for (const Case &c : cases) {
        m_callBack.notices.clear();
        EXPECT_EQ(app->SetMetrics(c.index, c.value), 0x40000002u) << c.index;
        ASSERT_EQ(m_callBack.Count(8021), 1) << c.index;
        EXPECT_EQ(m_callBack.notices[0].argument, 1);
        // The kit formats the framework's own catalogue text.
        EXPECT_EQ(m_callBack.notices[0].text, "Bad argument 1 in LcApplication::SetMetric");
    }
    EXPECT_EQ(app->GetMetrics(0), 3);
    EXPECT_EQ(app->GetMetrics(2), LiModuleIsInitialised(kOpenGLModule, 0) == 0 ? 1 : 0);
}

TEST_F(FwTest, EveryMemberAnswersNotReadyAfterTheEnd)
{
    // A fresh object that never started answers as a terminated one.
    LcApplication idle;
    EXPECT_EQ(idle.SetMetrics(0, 1), 0x40000082u);
    // Metrics are plain numbers, so not being ready reads as -1 here, the same as an unknown
    // index.
    EXPECT_EQ(idle.GetMetrics(0), -1);
    EXPECT_EQ(idle.AddFrame(nullptr), 0x40000082u);
    EXPECT_EQ(idle.RegisterObject(2, 40, reinterpret_cast<void (*)()>(+[] {}), "x"), 0x40000082u);
    EXPECT_EQ(idle.SendGenMsgToAllOfType(7, LcFwId::LFM_Refresh, nullptr, nullptr, nullptr), 0x40000082u);
    EXPECT_EQ(idle.ProcessIdle(), 0x40000082u);
    EXPECT_EQ(idle.Notify(8021, nullptr, nullptr, nullptr), 0x40000082u);
}

#include "Api/LcWidget.h"
#include "TkTestChildProcess.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Two starts and ends in a child, with a window registered each time and a
// posted message left behind: nothing of the framework stays allocated.
TEST(LcApplicationStart, StartAndEndTwiceLeaveNothing)
{
    std::string reason;
    const int answer = TkTestRunInChild(
        [](int fd) {
            // 1 is success, 2 a failed start, 3 a failed end and 4 a leak; the parent reads 0 if
            // no answer arrives.
            int result = 1;
            for (int round = 0; round < 2; ++round) {
                if (LfInitialise(6) != 0)
                    result = 2;
                auto *window = new LcCWnd;
                auto *widget = new LcWidget(11);
                widget->SetWindow(window);
                LfApp()->AddWidget(widget);
                LfApp()->RegisterObject(2, 900, reinterpret_cast<void (*)()>(+[] {}), "round");
                // The last argument, 1, posts the message instead of sending it, so it is still
                // queued when the framework ends.
                LfSendGenMsgToWindow(window, 0x40100, nullptr, nullptr, nullptr, 1);
                if (LfTerminate() != 0)
                    result = 3;
                QCoreApplication::sendPostedEvents();
                // Qt holds deferred deletions back from the plain call above when no event loop is
                // running, so they are asked for by type.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                delete widget;
            }
#if defined(__SANITIZE_ADDRESS__)
            // Checked only after two good rounds, so that a leak cannot hide an earlier failure
            // code.
            if (result == 1 && __lsan_do_recoverable_leak_check() != 0)
                result = 4;
#endif
            TkTestWriteAll(fd, &result, sizeof result);
        },
        [](int fd) {
            int result = 0;
            return TkTestReadAll(fd, &result, sizeof result) ? result : 0;
        },
        &reason);
    EXPECT_EQ(answer, 1) << reason;
}

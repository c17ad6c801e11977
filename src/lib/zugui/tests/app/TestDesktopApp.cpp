// The desktop layer's start-up and application services: dialog metrics
// read from the host's resource set, the components' start order, the
// automation status, the error box (on the GUI thread, Abort ending the
// process with status 1) and the message pump with a pending close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "TestQtApplication.h"
#include "TkViewingStart.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "app/LcOmApp.h"
#include "app/LcOmMessageBox.h"
#include "app/LcOmMessageFilter.h"
#include "desktop/DesktopTestHost.h"
#include "error/LcUError.h"
#include "errorinfo/LcAuComError.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"
#include "text/LcOmBasicString.h"
#include "text/LcOmString.h"

namespace
{

using desktoptest::ResourceSet;

// One start of LcOmApp: the strings its resource set holds and what the getters must then report.
// A height or spacing of 0 stands for a value that was not taken over.
struct MetricsCase
{
    const char *name;
    std::map<unsigned, std::string> strings;
    bool font;
    int editHeight, textHeight, toggleHeight, spacing;
};

// The Qt application comes first because the tests below create widgets, fonts and queued calls.
// The message box script is shared by the whole process and often captures a test's local
// variables by reference, so it is dropped after each test, before another test could call into
// variables that are gone.
class DesktopApp : public ::testing::Test
{
protected:
    void SetUp() override { TestQtApplication(); }
    void TearDown() override { LcOmMessageBox::SetScript(nullptr); }
};

// Tests that make the document start what a viewing program starts.
class DesktopAppWithDocument : public DesktopApp
{
protected:
    // The base class makes the Qt application before the viewing start and the kernel. TearDown
    // undoes these in the reverse order, the kernel first.
    void SetUp() override
    {
        DesktopApp::SetUp();
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
    }
    void TearDown() override
    {
        LcOmWin32KernelEx::Terminate();
        TkEndViewing();
        DesktopApp::TearDown();
    }
};

TEST_F(DesktopApp, DialogMetricsComeFromTheResourceSet)
{
    // As the expectations below show, 13016 is the font's face, 13017 its size in tenths of a
    // point ("90" gives 9.0), 13018 the edit height, 13019 the toggle height and 13020 the
    // vertical spacing.
    const std::map<unsigned, std::string> all = {
        {13016, "DejaVu Sans"}, {13017, "90"}, {13018, "26"}, {13019, "17"}, {13020, "9"}};
    // Both helpers work on a copy, so that each row differs from the full set in exactly one
    // string.
    auto without = [&](unsigned id) {
        auto s = all;
        s.erase(id);
        return s;
    };
    auto with = [&](unsigned id, const char *text) {
        auto s = all;
        s[id] = text;
        return s;
    };
    // With all five strings read, the text height is the edit height less a border of 12: 26 - 12
    // = 14. If the toggle height or the spacing is unusable, the border stays 0 and the text
    // height equals the edit height, 26. Without a face or a proper size nothing else is read, so
    // even the valid 26 is reported as 0.
    const MetricsCase cases[] = {
        {"all five", all, true, 26, 26 - 12, 17, 9},
        {"no size: no font, nothing read", without(13017), false, 0, 0, 0, 0},
        {"size not a number", with(13017, "nine"), false, 0, 0, 0, 0},
        {"two numbers for the size", with(13017, "90 10"), false, 0, 0, 0, 0},
        {"no face", without(13016), false, 0, 0, 0, 0},
        {"no toggle height: the border stays 0", without(13019), true, 26, 26, 0, 0},
        {"spacing malformed", with(13020, "9px"), true, 26, 26, 17, 0},
    };
    for (const MetricsCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each start reads into fresh statics: run it in a child process.
        pid_t child = fork();
        ASSERT_NE(child, -1);
        // A failed gtest check in the child would be recorded only in the child's copy of the test
        // state. The child therefore compares by hand and reports through its exit status, with
        // the values found on stderr.
        if (child == 0) {
            LcOmBasicString::Initialise(); // the resource tables
            ResourceSet resources(c.strings);
            LcOmApp::Initialise();
            // The font is compared first: a row that expects a font stops here when there is none,
            // so the point size at the end is never read through a null pointer.
            bool ok = (LcOmApp::GetDialogFont() != nullptr) == c.font &&
                      LcOmApp::GetDialogEditHeight(nullptr) == c.editHeight &&
                      LcOmApp::GetDialogTextHeight(nullptr) == c.textHeight &&
                      LcOmApp::GetDialogToggleHeight(nullptr) == c.toggleHeight &&
                      LcOmApp::GetDialogVerticalSpacing(nullptr) == c.spacing &&
                      (!c.font || LcOmApp::GetDialogFont()->pointSizeF() == 9.0);
            if (!ok)
                std::fprintf(stderr, "font %d edit %d text %d toggle %d spacing %d\n",
                             LcOmApp::GetDialogFont() != nullptr, LcOmApp::GetDialogEditHeight(nullptr),
                             LcOmApp::GetDialogTextHeight(nullptr), LcOmApp::GetDialogToggleHeight(nullptr),
                             LcOmApp::GetDialogVerticalSpacing(nullptr));
            // _exit skips the exit handlers and static destructors, which belong to the state
            // copied from the parent, Qt's included. The 3 marks a mismatch.
            _exit(ok ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit status, so a crash during the start fails here
        // and not as a wrong metric.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// Callback for OutputLogBuffer: data is the std::string that collects the text, so it must point
// to one that outlives the call.
void AppendLog(const char *text, void *data)
{
    static_cast<std::string *>(data)->append(text);
}

TEST_F(DesktopApp, ComponentsLogTheirStartInTheTablesOrder)
{
    // Initialise returns 1 only for the first start, so both components must be down here. An
    // earlier test that leaves one of them started makes this test fail.
    ASSERT_EQ(LcOmString::IsInitialised(), 0);
    ASSERT_EQ(LcOmBasicString::IsInitialised(), 0);
    // A log that earlier tests filled to its size takes new lines only by
    // dropping old ones: it starts empty so that the new lines show.
    LcUError::ClearLogBuffer();
    std::string before;
    LcUError::OutputLogBuffer(AppendLog, &before);
    ASSERT_EQ(LcOmString::Initialise(), 1);
    std::string log;
    LcUError::OutputLogBuffer(AppendLog, &log);
    ASSERT_GE(log.size(), before.size());
    // Only what the start added is searched. The size check above keeps substr from throwing,
    // which it does when the position lies beyond the end of the string.
    std::string added = log.substr(before.size());
    size_t outer = added.find("Init: LcOmString (src/lib/zugui/LcOmString)");
    size_t inner = added.find("Init: LcOmBasicString (src/lib/zugui/LcOmBasicString)");
    ASSERT_NE(outer, std::string::npos) << added;
    ASSERT_NE(inner, std::string::npos) << added;
    // LcOmString starts LcOmBasicString itself, and its own line must come first in the log.
    EXPECT_LT(outer, inner);
    EXPECT_EQ(LcOmBasicString::IsInitialised(), 1);
    // A second start is only counted.
    EXPECT_EQ(LcOmString::Initialise(), 0);
    // Two starts need two ends: the first Terminate only counts down and returns 0, the second
    // returns 1 and takes LcOmBasicString down too.
    EXPECT_EQ(LcOmString::Terminate(), 0);
    EXPECT_EQ(LcOmString::Terminate(), 1);
    EXPECT_EQ(LcOmBasicString::IsInitialised(), 0);
}

TEST_F(DesktopApp, AutomationStatus)
{
    // The starting values differ from the expected ones, which shows that a query without an error
    // overwrites both: the text becomes empty and the code -1.
    QString text = "x";
    int code = 0;
    EXPECT_FALSE(LcOmApp::IsAutoError(text, code));
    EXPECT_EQ(text, QString());
    EXPECT_EQ(code, -1);

    LcOmApp::SetAutoError("disk full", 5);
    EXPECT_TRUE(LcOmApp::IsAutoError(text, code));
    EXPECT_EQ(text, QString("disk full"));
    EXPECT_EQ(code, 5);
    // Switching automation on discards the error set before it, so "disk full" with code 5 must no
    // longer be reported.
    LcOmApp::SetAutomated(true);
    EXPECT_TRUE(LcOmApp::IsAutomated());
    EXPECT_FALSE(LcOmApp::IsAutoError(text, code));
    EXPECT_EQ(code, -1);

    LcOmApp::SetAutomatedAction(true);
    // An error is set and then thrown with the same text and code. After the throw neither the
    // automated action nor the error may remain.
    LcOmApp::SetAutoError("bad view", 7);
    try {
        LcOmApp::ThrowAutoError("bad view", 7);
        ADD_FAILURE() << "ThrowAutoError returned";
    } catch (const LcAuComError &error) {
        EXPECT_EQ(error.Error(), DISP_E_EXCEPTION);
        EXPECT_EQ(
            QString::fromStdU16String(std::u16string(error.Description().begin(), error.Description().end())),
            QString("bad view"));
    }
    EXPECT_FALSE(LcOmApp::IsAutomatedAction());
    EXPECT_FALSE(LcOmApp::IsAutoError(text, code));
    // This state is static and would otherwise carry over into the tests that follow.
    LcOmApp::SetAutomated(false);
}

// Deletes the filter's section from the user and the machine copy.
void ZapFilterSection()
{
    LcUStringBuffer base;
    LcUSysRegistry::GetBaseKey(&base);
    // RegZapKey gets the whole path with the base key in it, whereas SetBoolean and GetBoolean
    // below name only the section.
    LcUSysRegistry::RegZapKey(
        9, (std::string("Software\\") + base.GetString() + "\\CustomMessageFilter").c_str());
    LcUSysRegistry::RegZapKey(
        4, (std::string("SOFTWARE\\") + base.GetString() + "\\CustomMessageFilter").c_str());
}

TEST_F(DesktopApp, MessageFilterReadsItsTwoSettings)
{
    LcUSysRegistry::Scope store;
    ASSERT_EQ(LcUSysRegistry::HasInstallRights(), 1); // the tests' own machine folder
    constexpr LcUSysRegistry::Mode kUserCopy = 1, kMachineCopy = 4;
    struct Value
    {
        const char *name;
        int value;
    };
    struct Case
    {
        const char *name;
        std::vector<Value> user, machine;
        int busy, notResponding;
    } cases[] = {
        {"nothing stored: both on", {}, {}, 1, 1},
        {"user turns the busy dialog off", {{"EnableBusyDialog", 0}}, {}, 0, 1},
        {"machine turns the other off", {}, {{"EnableNotRespondingDialog", 0}}, 1, 0},
        {"the user's value wins", {{"EnableBusyDialog", 1}}, {{"EnableBusyDialog", 0}}, 1, 1},
        {"both off", {{"EnableBusyDialog", 0}, {"EnableNotRespondingDialog", 0}}, {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Needed before every case, because registering writes values back. Without it the first
        // case would leave EnableNotRespondingDialog at 1 in the user's copy, and in the third
        // case that 1 would win over the machine's 0.
        ZapFilterSection();
        for (const Value &v : c.user)
            ASSERT_EQ(LcUSysRegistry::SetBoolean("CustomMessageFilter", v.name, v.value, kUserCopy), 1);
        for (const Value &v : c.machine)
            ASSERT_EQ(LcUSysRegistry::SetBoolean("CustomMessageFilter", v.name, v.value, kMachineCopy), 1);
        LcOmApp::RegisterCustomMessageFilter();
        const LcOmMessageFilter *filter = LcOmApp::GetMessageFilter();
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->IsBusyDialogEnabled(), c.busy);
        EXPECT_EQ(filter->IsNotRespondingDialogEnabled(), c.notResponding);
        // A value found nowhere is written back as its default.
        EXPECT_EQ(LcUSysRegistry::GetBoolean("CustomMessageFilter", "EnableBusyDialog", -1, kUserCopy),
                  c.busy);
        EXPECT_EQ(
            LcUSysRegistry::GetBoolean("CustomMessageFilter", "EnableNotRespondingDialog", -1, kUserCopy),
            c.notResponding);
        // Revoking keeps the filter object.
        LcOmApp::RevokeCustomMessageFilter();
        EXPECT_EQ(LcOmApp::GetMessageFilter(), filter);
    }
    // Leaves no stored setting behind for later tests.
    ZapFilterSection();
}

TEST_F(DesktopApp, ErrorBoxAbortEndsTheProcessWithStatusOne)
{
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        LcOmApp::Initialise();
        // Abort is given only to a box that offers Abort, Retry and Ignore. Any other box gets OK,
        // so the test also depends on the error box having the right buttons.
        LcOmMessageBox::SetScript([](const QString &, unsigned style) {
            return (style & LcUError::eMB_BUTTONMASK) == LcUError::eMB_ABORTRETRYIGNORE
                       ? int(LcUError::eID_ABORT)
                       : int(LcUError::eID_OK);
        });
        LcUError::Post(LcUError::eERROR, nullptr, "the model is gone");
        _exit(0); // only when Abort did not end the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Status 1 can be told from the child's own _exit(0), which is reached when Post returns.
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST_F(DesktopApp, ErrorBoxTextsBySeverity)
{
    LcOmApp::Initialise();
    std::vector<QString> shown;
    // Ignore lets the process go on after each box, so one run can cover all severities.
    LcOmMessageBox::SetScript([&](const QString &text, unsigned) {
        shown.push_back(text);
        return int(LcUError::eID_IGNORE);
    });
    struct Case
    {
        int severity;
        const char *begins; // null: no box
    } cases[] = {{LcUError::eWARNING, nullptr},    {LcUError::eDEBUG, nullptr},
                 {LcUError::eERROR, "eERROR: "},   {LcUError::ePRECONDITION, "ePRECONDITION: "},
                 {LcUError::eASSERT, "eASSERT: "}, {7, "UKNOWN: "}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.severity);
        shown.clear();
        // The text goes in as an argument of "%s", so its own %n and %d must reach the box
        // unchanged. Formatting the finished message a second time would take them for conversions
        // with no arguments behind them.
        LcUError::Post(c.severity, nullptr, "%s", "text with %n and %d inside");
        if (!c.begins) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].startsWith(c.begins)) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].endsWith("\"text with %n and %d inside\"")) << shown[0].toStdString();
    }
    // The data pointer is shown in hexadecimal without a prefix: 0xbeef becomes "beef".
    EXPECT_EQ(LcOmApp::FormatError(0, "LcOmFrame", 12, reinterpret_cast<const void *>(0xbeef), "no bar"),
              QString("eERROR: LcOmFrame id(12), data(beef), \"no bar\""));
    LcOmApp::Terminate();
}

TEST_F(DesktopApp, WorkerThreadErrorOpensTheBoxOnTheGuiThread)
{
    LcOmApp::Initialise();
    QApplication *app = TestQtApplication();
    // The flags are atomic because the worker and the GUI thread both use them while the other is
    // running.
    std::atomic<int> boxes{0};
    std::atomic<bool> onGuiThread{false};
    std::atomic<bool> workerWaited{false};
    std::atomic<bool> done{false};
    std::atomic<bool> answered{false};
    LcOmMessageBox::SetScript([&](const QString &, unsigned) {
        ++boxes;
        onGuiThread = QThread::currentThread() == app->thread();
        answered = true;
        return int(LcUError::eID_RETRY);
    });
    std::thread worker([&] {
        LcUError::Post(LcUError::eERROR, nullptr, "from a worker");
        // The post returns only once the box was answered.
        workerWaited = answered.load();
        done = true;
        // The loop below may be asleep waiting for events when done is set, and a flag alone does
        // not wake it. This empty queued call does, and it must come after done so that the loop
        // sees the flag when it wakes.
        QMetaObject::invokeMethod(
            app, [] {}, Qt::QueuedConnection);
    });
    // The GUI thread has to keep handling events here. Joining at once would deadlock: the worker
    // waits for a box that only this thread can open.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    worker.join();
    EXPECT_EQ(boxes.load(), 1);
    EXPECT_TRUE(onGuiThread.load());
    EXPECT_TRUE(workerWaited.load());
    LcOmApp::Terminate();
}

// Sees the quits that reach the application outside any pump.
class QuitWatch : public QObject
{
public:
    int seen = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter on the application object sees the events of every object in its thread, hence
        // the check of the receiver. A quit that arrives inside a pump is not counted.
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance())
            seen += LcOmApp::IsInPumpMessages() ? 0 : 1;
        // False passes the event on, so watching a quit does not stop it from ending the loop.
        return false;
    }
};

TEST_F(DesktopApp, QuitDuringThePumpStaysQueuedForTheHostsEventLoop)
{
    QCoreApplication *app = TestQtApplication();
    QuitWatch watch;
    app->installEventFilter(&watch);
    QObject context; // its queued calls go with it at the end of the test
    // PumpMessages returns 0 or 1 here, so a -1 left at the end shows that the queued call never
    // ran.
    int first = -1, second = -1, ranAfterQuit = 0;
    // Queued so that it runs inside exec() below, as a long operation of the host would: quit()
    // has an effect only while the application's event loop is running.
    QMetaObject::invokeMethod(
        &context,
        [&] {
            QMetaObject::invokeMethod(
                &context,
                [&] {
                    QCoreApplication::quit();
                    ++ranAfterQuit;
                },
                Qt::QueuedConnection);
            // The first pump runs the queued call that quits and returns 0. The second finds the
            // same quit still waiting and returns 0 as well, and the watch has seen none outside a
            // pump.
            first = LcOmApp::PumpMessages();
            second = LcOmApp::PumpMessages();
            EXPECT_EQ(watch.seen, 0);
            // Queued behind the quit the pumps put back; it ends the loop
            // itself only when that quit never came.
            QMetaObject::invokeMethod(
                &context,
                [&] {
                    // If the quit was lost, exec() returns 7 and the test fails, where it would
                    // otherwise hang.
                    if (!watch.seen)
                        QCoreApplication::exit(7);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    EXPECT_EQ(app->exec(), 0);
    app->removeEventFilter(&watch);
    EXPECT_EQ(watch.seen, 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    // The call that quit ran to its end, and only once, although two pumps and the host's loop
    // handled events after it was queued.
    EXPECT_EQ(ranAfterQuit, 1);
    EXPECT_EQ(LcOmApp::IsInPumpMessages(), 0);
    // Nothing is held once the host's loop has quit.
    EXPECT_EQ(LcOmApp::PumpMessages(), 1);
}

TEST_F(DesktopAppWithDocument, WindowCloseDuringThePumpStaysQueuedForTheHostsEventLoop)
{
    // Declared before the window, which holds a pointer to it, and so destroyed after it.
    LcOmDoc document;
    desktoptest::MainWindow window(&document);
    window.show();
    int inPump = -1;
    // Queued so that the close happens inside the pump that follows. Called directly, it would
    // come before any pump had begun.
    QMetaObject::invokeMethod(
        &window,
        [&] {
            inPump = LcOmApp::IsInPumpMessages();
            window.close();
        },
        Qt::QueuedConnection);
    // 0 reports that a close is waiting. The window has to stay visible, since the operation that
    // pumps may still be using it.
    EXPECT_EQ(LcOmApp::PumpMessages(), 0);
    EXPECT_EQ(inPump, 1);
    EXPECT_TRUE(window.isVisible());
    // A later pump of the same long operation still sees the close waiting.
    EXPECT_EQ(LcOmApp::PumpMessages(), 0);
    EXPECT_TRUE(window.isVisible());
    // The host's own loop, outside any pump, carries the close out.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    // With the close carried out nothing is pending, and the pump returns 1 again.
    EXPECT_EQ(LcOmApp::PumpMessages(), 1);
}

TEST_F(DesktopAppWithDocument, EnableAllButLeavesOnlyTheWindowAndItsAncestorsUsable)
{
    LcOmDoc document;
    desktoptest::MainWindow window(&document);
    QMenu *file = window.menuBar()->addMenu("File");
    // The view holds panel and uncle, and panel holds keep and sibling. Panel must stay enabled
    // because Qt disables a widget's children along with it. The parents own these widgets, so
    // nothing is deleted here.
    QWidget *panel = new QWidget(window.GetView());
    QWidget *keep = new QWidget(panel);
    QWidget *sibling = new QWidget(panel);
    QWidget *uncle = new QWidget(window.GetView());
    LcOmApp::EnableAllBut(keep, 0);
    EXPECT_TRUE(keep->isEnabled());
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_FALSE(sibling->isEnabled());
    EXPECT_FALSE(uncle->isEnabled());
    EXPECT_FALSE(file->menuAction()->isEnabled());
    // The same call with 1 enables again what the call with 0 disabled, the menu included.
    LcOmApp::EnableAllBut(keep, 1);
    EXPECT_TRUE(sibling->isEnabled());
    EXPECT_TRUE(uncle->isEnabled());
    EXPECT_TRUE(file->menuAction()->isEnabled());
}

} // namespace

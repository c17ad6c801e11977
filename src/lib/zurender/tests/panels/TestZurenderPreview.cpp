// The module's preview: a waiting click or key stops a preview's render
// and reaches no panel, and while the preview refreshes the kit's render
// progress goes to the preview's progress object through the sheet's event
// handler.
#include "PanelsTestRun.h"

#include "notify/ZurenderNotify.h"
#include "panel/ZurenderSheet.h"
#include "panels/ZurenderMfcPreview.h"
#include "panels/ZurenderPreviewProgress.h"
#include "panels/ZurenderWidgetPreview.h"

#include "CWidgets/LcPreviewWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <string>

namespace
{
// A panel that counts the input that reaches it.
class Panel : public QWidget
{
public:
    // Overriding event() catches input before QWidget hands it to its separate mouse and key
    // handlers. Returning true marks it handled, so Qt offers it to no parent and one event counts
    // once.
    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            ++input;
            return true;
        default:
            return QWidget::event(e);
        }
    }
    int input = 0;
};

// The event is made on the heap because postEvent takes ownership and deletes it after delivery;
// the caller must neither delete it nor post it twice.
QMouseEvent *Mouse(QEvent::Type type, Qt::MouseButton button)
{
    // A press lists its own button among the held ones, as Qt reports real presses; a move is made
    // with no button held.
    return new QMouseEvent(type, QPointF(5, 5), QPointF(5, 5), button,
                           type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons(),
                           Qt::NoModifier);
}

// The overrides do nothing except hand out notify, which the sheet does not own and which is null
// until a test sets it.
struct Sheet : ZurenderSheet
{
    void GetSelectedMaterial(LcUWideStringBuffer *) override {}
    void SetNavigatorRenderStyle(int) override {}
    ZurenderNotify *GetNotify() override { return notify; }
    ZurenderNotify *notify = nullptr;
};

// The kit's percent-done report through the handler: its answer.
int PercentDone(ZurenderNotify &notify, double percent)
{
    // The handler takes its arguments as raw bytes, so the one real value is wrapped in an LtData
    // array and cast. The array lives only for this call.
    LtData args[1] = {RlDataReal(percent)};
    return notify.SessionNotifyHandler(nullptr, 1, ZurenderNotify::ePERCENT_DONE, nullptr, nullptr,
                                       reinterpret_cast<char *>(args));
}
} // namespace

// An answer of 1 lets the render go on and 0 stops it. The move and the middle press answer 1 yet
// still give input 0: the poll takes them off the queue without stopping for them.
TEST(ZurenderPreview, AWaitingClickOrKeyStopsTheRenderAndReachesNoPanel)
{
    const std::string text = RunWithWidgetLayer([] {
        std::string out;
        // Each case holds a maker instead of an event, since the queue deletes what is posted. The
        // maker that returns null posts nothing.
        const struct
        {
            const char *name;
            std::function<QEvent *()> make;
        } cases[] = {
            {"nothing", [] { return nullptr; }},
            {"move", [] { return Mouse(QEvent::MouseMove, Qt::NoButton); }},
            {"middle press", [] { return Mouse(QEvent::MouseButtonPress, Qt::MiddleButton); }},
            {"left press", [] { return Mouse(QEvent::MouseButtonPress, Qt::LeftButton); }},
            {"right press", [] { return Mouse(QEvent::MouseButtonPress, Qt::RightButton); }},
            {"key", [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"); }},
        };
        for (const auto &c : cases) {
            Panel panel;
            ZurenderPreviewProgress progress;
            if (QEvent *event = c.make())
                QCoreApplication::postEvent(&panel, event);
            // The poll must come before processEvents: the other way round the panel would get the
            // event first and count 1.
            const int answer = progress.Progress(0.5);
            // Whatever was left reaches the panel now.
            QCoreApplication::processEvents();
            out += std::string(c.name) + ": " + std::to_string(answer) + " input " +
                   std::to_string(panel.input) + "\n";
            // With nothing waiting the next poll goes on.
            if (progress.Progress(0.6) != 1)
                out += "  stopped again\n";
        }
        return out;
    });
    EXPECT_EQ(text, "nothing: 1 input 0\n"
                    "move: 1 input 0\n"
                    "middle press: 1 input 0\n"
                    "left press: 0 input 0\n"
                    "right press: 0 input 0\n"
                    "key: 0 input 0\n");
}

TEST(ZurenderPreview, ARefreshReportsTheKitsProgressToThePreviewOnly)
{
    const std::string text = RunWithWidgetLayer([] {
        std::string out;
        QWidget parent;
        parent.resize(200, 100);
        ZurenderWidgetPreview widget;
        // Zero means the preview was created. Any other answer ends the run with a text that
        // cannot match the expected one, so the failure names its step.
        if (widget.Create(&parent, "preview", 0) != 0)
            return std::string("no preview");
        auto *preview = dynamic_cast<ZurenderMfcPreview *>(widget.GetWindow());
        if (!preview)
            return std::string("not the module's preview");
        preview->setGeometry(0, 0, 200, 100);
        parent.show();
        ZurenderNotify notify(nullptr, nullptr, nullptr, nullptr);
        Sheet sheet;
        // The sheet must know its handler before it is given to the widget, and both are locals
        // that have to outlive the refresh.
        sheet.notify = &notify;
        out += "sheet " + std::to_string(widget.SetSheet(&sheet)) + "\n";
        Panel panel;
        // The kit reports progress while the render runs: the user pressed
        // a key meanwhile.
        preview->Preview()->SetObserver([&](const char *what, int, int, int) {
            // Only the stage called render adds a line, so a second render in the same refresh
            // would show as a second line and fail the comparison.
            if (std::string(what) != "render")
                return;
            // The key is queued before the report is sent, so it is already waiting when the
            // report polls for input. That is what turns the answer into 6.
            QCoreApplication::postEvent(&panel,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
            out += "during the render: " + std::to_string(PercentDone(notify, 40)) + "\n";
        });
        preview->LFM_SetActive(1, 0);
        preview->LFM_Refresh(0, 0);
        // A key still queued would reach the panel here; the count of 0 shows that the report
        // consumed it.
        QCoreApplication::processEvents();
        out += "panel input " + std::to_string(panel.input) + "\n";
        // After the refresh the progress is detached: the report goes on to
        // the runtime's handler (7), which stops nothing (6 would).
        QCoreApplication::postEvent(&panel, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        out += "after: " + std::to_string(PercentDone(notify, 40)) + "\n";
        QCoreApplication::processEvents();
        // This time nothing polled for input, so the second key is delivered and the count goes
        // from 0 to 1.
        out += "panel input " + std::to_string(panel.input) + "\n";
        // The renderer is waited for before the widget goes, while the panel, handler and text
        // that the observer captured by reference still exist.
        LfApp()->WaitForRenderer();
        LfApp()->DestroyWidget(&widget);
        // Without a running event loop processEvents leaves deleteLater requests pending, so they
        // are flushed here while the parent widget is still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return out;
    });
    EXPECT_EQ(text, "sheet 0\n"
                    "during the render: 6\n"
                    "panel input 0\n"
                    "after: 7\n"
                    "panel input 1\n");
}

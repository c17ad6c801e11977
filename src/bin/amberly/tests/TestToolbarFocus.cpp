// The toolbar and the keyboard: after a command from the toolbar the keys
// go to the view, as after a click in it, so that the navigation keys act
// at once. The main frame is real, with its view and control; the click and
// the key come from xdotool.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "AmberlyTestKit.h"
#include "LcAmDoc.h"
#include "LcAmMainFrame.h"
#include "LcAmView.h"
#include "window/LcOmWindow.h"

namespace
{

// Counts the key presses a window receives.
class KeyCounter : public QObject
{
public:
    int m_presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++m_presses;
        return false;
    }
};

void ProcessUntil(const std::function<bool()> &condition)
{
    // A minute's guard against a hang, not a measure of speed.
    for (const QDeadlineTimer guard(60000); !guard.hasExpired() && !condition();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(MainFrame, AToolbarCommandLeavesTheKeysWithTheView)
{
    ASSERT_TRUE(amberlytest::StartDisplay());
    LcAmMainFrame frame(nullptr);
    ASSERT_TRUE(frame.Create());
    frame.show();
    ASSERT_TRUE(amberlytest::WaitExposed(&frame));
    LcOmWindow *view = nullptr;
    for (QWindow *w : QGuiApplication::allWindows())
        if (auto *om = qobject_cast<LcOmWindow *>(w); om && frame.windowHandle()->isAncestorOf(om))
            view = om;
    ASSERT_NE(view, nullptr) << "the frame has no drawing window";
    KeyCounter keys;
    view->installEventFilter(&keys);

    // The walk command's button, clicked as a user clicks it.
    auto *toolbar = frame.findChild<QToolBar *>("toolbar");
    ASSERT_NE(toolbar, nullptr);
    QWidget *walk = toolbar->widgetForAction(frame.GetAction(32782));
    ASSERT_NE(walk, nullptr);
    const QPoint at = walk->mapToGlobal(walk->rect().center());
    ASSERT_EQ(amberlytest::Xdo({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())}), "");
    ASSERT_EQ(amberlytest::Xdo({"click", "1"}), "");
    ProcessUntil(
        [&] { return frame.GetAction(32782)->isChecked() && QGuiApplication::focusWindow() == view; });
    EXPECT_TRUE(frame.GetAction(32782)->isChecked()) << "the click did not reach the walk command";
    EXPECT_EQ(QGuiApplication::focusWindow(), view) << "the keyboard stayed away from the view";

    ASSERT_EQ(amberlytest::Xdo({"key", "Up"}), "");
    ProcessUntil([&] { return keys.m_presses > 0; });
    EXPECT_GT(keys.m_presses, 0) << "the key did not reach the view";
    view->removeEventFilter(&keys);
}

// The bars are right on the window's first picture, before any refresh of
// the frame's timer: the commands' states when the frame shows, and an
// opened document's mode as soon as the view has handled the open.
TEST(MainFrame, TheBarsShowTheCommandsStatesOnTheFirstPictureAndAnOpenedDocumentsModeAtOnce)
{
    ASSERT_TRUE(amberlytest::StartDisplay());
    amberlytest::Scratch folder;
    const std::string path = folder / "plant.tkd";
    ASSERT_EQ(amberlytest::WriteReview(path, 1000, {}, LcNvViewPoint::eWALK), "");
    LcAmDoc *doc = new LcAmDoc(nullptr);
    {
        LcAmMainFrame frame(doc);
        ASSERT_TRUE(frame.Create());
        // No event has been handled yet, so no refresh has run.
        frame.show();
        // Without an animation applied its commands are disabled.
        for (int id : {32998, 32999, 33001})
            EXPECT_FALSE(frame.GetAction(id)->isEnabled()) << id;
        EXPECT_TRUE(frame.GetAction(LcAmMainFrame::kIdToolbar)->isChecked());
        EXPECT_FALSE(frame.GetAction(32782)->isChecked());

        // A document saved walking is walked once open.
        auto &control = frame.GetActiveView()->GetControl();
        auto framesOwn = control.m_on_file_open;
        int opened = 0;
        bool walkChecked = false;
        control.m_on_file_open = [&] {
            framesOwn();
            ++opened;
            walkChecked = frame.GetAction(32782)->isChecked();
        };
        doc->SetPathName(QString::fromStdString(path), QString());
        frame.GetActiveView()->OnUpdate();
        ProcessUntil([&] { return opened > 0; });
        ASSERT_EQ(opened, 1);
        EXPECT_TRUE(walkChecked);
    }
    doc->Release();
}

} // namespace

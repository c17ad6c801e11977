// The hidden application window: the online-help pointer mode and the
// completion of a move-drop into another process.
#include "FwTestSupport.h"

#include "Api/LcApplicationWindow.h"
#include "Api/LcFrameWindow.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "sn_api.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace
{
// The application window is driven from outside, with made-up mouse events for help mode and with
// messages for the move completion. HelpWnd notes the points it is asked about, which shows which
// window a click in help mode was passed to. The move test hands over a chain of references and
// then names them by index, as the completion message does.
class HelpWnd : public RecordingWnd
{
public:
    using RecordingWnd::RecordingWnd;
    unsigned LFM_OnlineHelp(void *point) override
    {
        asked.push_back(*static_cast<QPoint *>(point));
        return 0;
    }
    std::vector<QPoint> asked;
};

void Mouse(QWidget *receiver, QEvent::Type type, const QPoint &global)
{
    // A move carries no held buttons and so counts as hovering, not dragging. The event is sent,
    // not posted, so its effect can be checked on the next line.
    QMouseEvent event(type, receiver->mapFromGlobal(QPointF(global)), QPointF(global), Qt::LeftButton,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &event);
}
} // namespace

TEST_F(FwTest, HelpModeAsksTheLastWidgetLit)
{
    LcApplication *app = LfApp();
    EXPECT_EQ(app->InitiateOnlineHelp(), 0x40000082u); // help not offered
    HelpWnd frameWnd;
    frameWnd.setGeometry(100, 100, 300, 200);
    auto *inner = new HelpWnd(&frameWnd);
    // On screen the inner widget covers 110 to 209 across and 110 to 189 down: (150, 130) hits it,
    // while (350, 250) hits only the frame.
    inner->setGeometry(10, 10, 100, 80);
    frameWnd.show();
    LcFrameWindow frame;
    frame.SetWindow(&frameWnd);
    LcWidget widget(11);
    widget.SetWindow(inner);
    ASSERT_EQ(app->AddFrame(&frame), 0u);
    ASSERT_EQ(app->AddWidget(&widget), 0u);

    // Metric 7 offers the help; without it InitiateOnlineHelp is refused, as above.
    ASSERT_EQ(app->SetMetrics(7, 1), 0u);
    ASSERT_EQ(app->InitiateOnlineHelp(), 0u);
    LcApplicationWindow *help = app->GetApplicationWindow();
    ASSERT_TRUE(help->InHelpMode());
    Mouse(inner, QEvent::MouseMove, QPoint(150, 130));
    EXPECT_EQ(help->Highlighted(), inner);
    // Off every widget but inside the frame: the widget stays lit.
    Mouse(&frameWnd, QEvent::MouseMove, QPoint(350, 250));
    EXPECT_EQ(help->Highlighted(), inner);
    Mouse(&frameWnd, QEvent::MouseButtonPress, QPoint(351, 251));
    EXPECT_FALSE(help->InHelpMode());
    // The press landed on the frame, yet the lit widget is asked, and with the point of the press,
    // not of the last move.
    EXPECT_EQ(inner->asked, std::vector<QPoint>{QPoint(351, 251)});
    EXPECT_TRUE(frameWnd.asked.empty());
    // Out of help mode a click is a click.
    Mouse(inner, QEvent::MouseButtonPress, QPoint(150, 130));
    EXPECT_EQ(inner->asked.size(), 1u);
}

TEST_F(FwTest, AMoveCompletionDestroysTheEntityItNamesOnce)
{
    LcApplicationWindow *window = LfApp()->GetApplicationWindow();
    _LtEntity *targets[3], *references[3];
    for (int i = 0; i < 3; ++i) {
        targets[i] = LiEntityCreateDirectory(("moved " + std::to_string(i)).c_str(), nullptr);
        references[i] = LiEntityCreateReference(nullptr, targets[i]);
        ASSERT_NE(references[i], nullptr);
    }
    // Linked from the back, so indices 0, 1 and 2 follow the references array.
    _LtEntityRef third{references[2], nullptr}, second{references[1], &third}, first{references[0], &second};
    window->SetDraggedEntities(&first);
    const auto complete = [&](void *p0, uintptr_t index) {
        return LfSendGenMsgToWindow(window, LcApplicationWindow::kMoveCompleted, p0,
                                    reinterpret_cast<void *>(index), nullptr, 0);
    };
    EXPECT_EQ(complete(nullptr, 1), 0u);
    // Type 0 means that the entity no longer exists.
    EXPECT_EQ(LiEntityGetType(references[1], nullptr), 0u);
    EXPECT_NE(LiEntityGetType(references[0], nullptr), 0u);
    EXPECT_NE(LiEntityGetType(references[2], nullptr), 0u);
    // The same index again, one past the end and a first parameter do
    // nothing; index 2 still names the third entity.
    EXPECT_EQ(complete(nullptr, 1), 0u);
    EXPECT_EQ(complete(nullptr, 3), 0u);
    EXPECT_EQ(complete(window, 0), 0u);
    EXPECT_NE(LiEntityGetType(references[0], nullptr), 0u);
    EXPECT_NE(LiEntityGetType(references[2], nullptr), 0u);
    // Destroying index 1 did not move the later entries up, so 2 still means the third reference.
    EXPECT_EQ(complete(nullptr, 2), 0u);
    EXPECT_EQ(LiEntityGetType(references[2], nullptr), 0u);
    EXPECT_NE(LiEntityGetType(references[0], nullptr), 0u);
    EXPECT_EQ(LfSendGenMsgToWindow(window, 0xC0100, nullptr, nullptr, nullptr, 0), 0x40000002u);
    // The chain lies on this test's stack, so the window has to let go of it before the test ends.
    window->SetDraggedEntities(nullptr);
    // The completions destroyed the other two references; the targets are separate entities and
    // all still need destroying.
    LiEntityDestroy(references[0]);
    for (_LtEntity *t : targets)
        LiEntityDestroy(t);
}

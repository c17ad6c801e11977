// The frame's main window: the resizable bit and its status bar, status
// messages and their pop under the no-pop flag, menu commands and tool-bar
// presses and drop-down arrows reaching the handler, the docking control,
// and the close that the frame handle hears of.
#include "Api/LcFrameWindow.h"
#include "Api/LcHandler.h"
#include "Api/LcToolBar.h"
#include "CWidgets/LcCWndContainer.h"
#include "FrameWnd/LcFrameWnd.h"
#include "DialogTestSupport.h"
#include "FwTestSupport.h"
#include "Managers/LcFrameTBM.h"
#include "Managers/LcMenuMgr.h"
#include "Misc/LcBar.h"
#include "Utils/LfStrings.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <deque>
#include <string>

namespace
{
// Checks the main window from both sides: what a change of style, message or configuration does to
// its Qt parts, and which presses and closes come back out. FrameHandler notes the command ids it
// is given, so a test can fire a Qt action and read which id arrived. Handlers are attached with
// SetGroupHandler before the presses and detached at the end, because they are declared after the
// frame or container and so are destroyed before it.
class FrameHandler : public LcHandler
{
public:
    _LtEntityRef *GetEntity() override { return nullptr; }
    _LtEntityRef *GetSelectedEntity() override { return nullptr; }
    unsigned OnMenuPress(unsigned id) override
    {
        menus.push_back(id);
        return 0;
    }
    unsigned OnButtonPress(LcToolBar &, unsigned id) override
    {
        buttons.push_back(id);
        return 0;
    }
    std::vector<unsigned> menus, buttons;
};

constexpr unsigned long long kWithStatusBar = 0x80000;
} // namespace

TEST_F(FwTest, ClearingTheResizableBitRemovesTheFrameAndRebuildsTheStatusBar)
{
    struct Case
    {
        const char *name;
        unsigned long long style;
        bool statusBar;
    };
    const Case cases[] = {{"with status bar", LcFrameWnd::kResizable | kWithStatusBar, true},
                          {"without status bar", LcFrameWnd::kResizable, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcFrameWnd frame(c.style);
        ASSERT_EQ(frame.Create() & 2, 0u);
        frame.resize(300, 200);
        // A guarded pointer, because the bar is expected to be deleted below; it turns null by
        // itself when that happens.
        QPointer<QStatusBar> before = frame.findChild<QStatusBar *>();
        EXPECT_EQ(before != nullptr, c.statusBar);
        if (before)
            before->showMessage("before");
        // The mask names the bit, the value does not set it.
        EXPECT_EQ(frame.LFM_ModifyStyle(LcFrameWnd::kResizable, 0), 0u);
        EXPECT_FALSE(frame.IsResizable());
        EXPECT_FALSE(frame.windowFlags() & Qt::WindowMaximizeButtonHint);
        // Equal minimum and maximum sizes are what stops the user from resizing a Qt window.
        EXPECT_EQ(frame.minimumSize(), frame.maximumSize());
        // Runs the pending deleteLater calls, which would otherwise wait for an event loop. Until
        // then findChild could still come upon the old bar.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStatusBar *after = frame.findChild<QStatusBar *>();
        EXPECT_EQ(after != nullptr, c.statusBar);
        if (c.statusBar) {
            // A new bar: the old one is gone with its text.
            EXPECT_TRUE(before.isNull());
            EXPECT_EQ(after->currentMessage(), "");
        }
        // The first argument names the bits to clear and the second those to set, so this undoes
        // the call above.
        EXPECT_EQ(frame.LFM_ModifyStyle(0, LcFrameWnd::kResizable), 0u);
        EXPECT_TRUE(frame.IsResizable());
        EXPECT_TRUE(frame.windowFlags() & Qt::WindowMaximizeButtonHint);
    }
    // This frame is never created: the style bits have to act on the window's state without
    // Create, and two of them in a single call.
    LcFrameWnd frame(0);
    frame.LFM_ModifyStyle(0, LcFrameWnd::kNoMovement | LcFrameWnd::kTopMost);
    EXPECT_EQ(frame.MovementDisabled(), 1);
    EXPECT_TRUE(frame.windowFlags() & Qt::WindowStaysOnTopHint);
    frame.LFM_ModifyStyle(LcFrameWnd::kNoMovement | LcFrameWnd::kTopMost, 0);
    EXPECT_EQ(frame.MovementDisabled(), 0);
    EXPECT_FALSE(frame.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(FwTest, APoppedMessageUnderTheNoPopFlagLeavesTheStatusText)
{
    LcFrameWnd frame(kWithStatusBar);
    ASSERT_EQ(frame.Create() & 2, 0u);
    char expected[256] = {};
    ASSERT_NE(LfAfxLoadString(1006, expected, sizeof expected), 0);
    QString first = QString::fromUtf8(expected);
    // The bar shows the resource string only up to its first line break, so a string "One\nTwo"
    // would be expected as "One". A string without a break is kept whole.
    first.truncate(first.indexOf('\n') < 0 ? first.size() : first.indexOf('\n'));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(frame.OnSetMessageString(1006), 0u);
    EXPECT_EQ(frame.statusBar()->currentMessage(), first);
    EXPECT_EQ(frame.LastMessageId(), 1006u);
    // Under this flag a pop answers 0 and leaves both the text and the last id alone. Once it is
    // cleared, the same pop answers 1006, the id of the message it replaces.
    frame.SetWindowFlagBits(LcFrameWnd::kNoPopMessage);
    EXPECT_EQ(frame.OnPopMessageString(1007), 0u);
    EXPECT_EQ(frame.statusBar()->currentMessage(), first);
    EXPECT_EQ(frame.LastMessageId(), 1006u);
    frame.SetWindowFlagBits(0);
    EXPECT_EQ(frame.OnPopMessageString(1007), 1006u);
    EXPECT_NE(frame.statusBar()->currentMessage(), first);
}

TEST_F(FwTest, MenuCommandsAndToolButtonsReachTheFramesHandler)
{
    LcFrameWnd frame(LcBaseMgr::kToolBars | LcMenuMgr::kMenuShown);
    FrameHandler handler;
    frame.SetGroupHandler(&handler);
    ASSERT_EQ(frame.Create() & 2, 0u);
    ASSERT_EQ(frame.GetMenuMgr()->ShowMenu(3), 0u);
    QMenuBar *bar = frame.menuBar();
    ASSERT_FALSE(bar->actions().isEmpty());
    QMenu *popup = bar->actions()[0]->menu();
    ASSERT_NE(popup, nullptr);
    QAction *command = popup->actions()[0];
    command->trigger();
    // The action carries its command id as data, so the id the handler heard is compared with the
    // one the menu holds.
    EXPECT_EQ(handler.menus, std::vector<unsigned>{command->data().toUInt()});

    LcBar *tools = frame.ShowToolBar(511, 0);
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->GetHandledWindow(), &frame);
    tools->CommandButton(1049)->trigger();
    EXPECT_EQ(handler.buttons, std::vector<unsigned>{1049});
    // Goes to the frame directly instead of through a button, and has to end in the same handler
    // after the first press.
    EXPECT_EQ(frame.OnBarButton(tools, 1050), 0u);
    EXPECT_EQ(handler.buttons, (std::vector<unsigned>{1049, 1050}));

    // The docking control reaches the frame's tool-bar manager.
    EXPECT_EQ(frame.LFM_ModifyControl(LcFrameWnd::kDockingControl,
                                      reinterpret_cast<void *>(intptr_t{LcFrameTBM::kBottom}), 0),
              0u);
    // The bar was shown before the docking change, so the change has to reach bars that already
    // exist.
    EXPECT_EQ(tools->allowedAreas(), Qt::BottomToolBarArea);
    frame.SetGroupHandler(nullptr);
}

namespace
{
// Counts the closes its window reports and notes whether the window was still active at that
// moment, which can't be found out once close has returned.
class ClosingFrame : public LcFrameWindow
{
public:
    void OnClose() override
    {
        ++closes;
        activeAtClose = static_cast<LcFrameWnd *>(GetWindow())->IsActive();
    }
    int closes = 0;
    // Starts as true, so a close that never reaches OnClose fails the check for false.
    bool activeAtClose = true;
};
} // namespace

TEST_F(FwTest, ClosingTheWindowTellsItsFrameHandleOnceAfterItStopsBeingActive)
{
    ClosingFrame frame;
    ASSERT_EQ(frame.Create(nullptr, "Closing", LcBaseWindow::kVisible), 0u);
    auto *window = static_cast<LcFrameWnd *>(frame.GetWindow());
    // Made active first; otherwise an inactive window at the close would prove nothing about the
    // order.
    window->ActiveSet(1);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(frame.closes, 1);
    EXPECT_FALSE(frame.activeAtClose);
    EXPECT_FALSE(window->IsActive());
    // A frame window without a framework handle closes as a plain one.
    LcFrameWnd plain(0);
    ASSERT_EQ(plain.Create() & 2, 0u);
    EXPECT_TRUE(plain.close());
    // Still 1: closing the plain window must not be reported to the other frame's handle.
    EXPECT_EQ(frame.closes, 1);
    FlushDeletes();
}

TEST_F(FwTest, ADropDownArrowReachesTheFramesHandlerAsAPressOfItsCommand)
{
    LcFrameWnd frame(LcBaseMgr::kToolBars);
    FrameHandler handler;
    frame.SetGroupHandler(&handler);
    ASSERT_EQ(frame.Create() & 2, 0u);
    LcBar *modes = frame.ShowToolBar(562, 0);
    ASSERT_NE(modes, nullptr);
    for (unsigned command : {1118u, 1126u}) {
        QMenu *arrow = modes->CommandButton(command)->menu();
        ASSERT_NE(arrow, nullptr) << command;
        // Stands for the user opening the arrow. The menu is not shown; the signal alone has to
        // count as a press of the button's command.
        emit arrow->aboutToShow();
    }
    EXPECT_EQ(handler.buttons, (std::vector<unsigned>{1118, 1126}));
    // Plain buttons have no arrow.
    EXPECT_EQ(modes->CommandButton(1104)->menu(), nullptr);
    frame.SetGroupHandler(nullptr);

    // A container's bar tells the container's handler.
    LcCWndContainer container;
    container.SetGroupHandler(&handler);
    LcBar inner(&container, LcBar::kWidget, nullptr, nullptr, &container);
    ASSERT_EQ(inner.LoadToolBar(562), 0u);
    // Buttons are numbered by position here, not by command: position 6 of bar 562 is command
    // 1126, which is therefore the id added to the list.
    inner.SetButtonStyle(6, LcBar::kDropDown);
    emit inner.Button(6)->menu()->aboutToShow();
    EXPECT_EQ(handler.buttons, (std::vector<unsigned>{1118, 1126, 1126}));
    container.SetGroupHandler(nullptr);

    // A bar serving a plain window tells nobody.
    QWidget other;
    LcBar loose(&other, LcBar::kWidget, nullptr, nullptr, &other);
    ASSERT_EQ(loose.LoadToolBar(562), 0u);
    loose.SetButtonStyle(0, LcBar::kDropDown);
    emit loose.Button(0)->menu()->aboutToShow();
    // The list is still at three entries, so the loose bar's press did not reach the handler used
    // before.
    EXPECT_EQ(handler.buttons.size(), 3u);
}

namespace
{
// A handler that names each status-bar pane's text after its bit.
class PaneHandler : public FrameHandler
{
public:
    const char *OnUpdateStatusBarPaneText(unsigned pane) override
    {
        texts.push_back("pane " + std::to_string(pane));
        return texts.back().c_str();
    }
    // A deque, because the bar is handed c_str pointers into it: push_back on a deque doesn't move
    // the strings already there, while a growing vector would and could leave those pointers
    // dangling.
    std::deque<std::string> texts;
};
} // namespace

TEST_F(FwTest, AFramesStatusBarHasThePanesOfItsConfigurationWithTheHandlersTexts)
{
    LcFrameWnd frame(kWithStatusBar);
    PaneHandler handler;
    frame.SetGroupHandler(&handler);
    ASSERT_EQ(frame.Create() & 2, 0u);
    // 1600 is the sum of the three pane widths expected below, 700 + 500 + 400. The width is
    // asserted after the events have run, since the pane figures mean nothing at another size.
    frame.resize(1600, 400);
    frame.show();
    QCoreApplication::processEvents();
    LcStatusBar *bar = frame.GetStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frame.statusBar(), bar);
    ASSERT_EQ(bar->width(), 1600);
    // Configuration 7: the message pane, 1004 and 1005 at 700, 500, 400.
    ASSERT_EQ(bar->PaneCount(), 3);
    EXPECT_EQ(bar->PaneIndicator(1), 1004u);
    EXPECT_EQ(bar->PaneIndicator(2), 1005u);
    EXPECT_EQ(bar->PaneRect(0).width(), 700);
    EXPECT_EQ(bar->PaneRect(1), QRect(700, 0, 500, bar->height()));
    EXPECT_EQ(bar->PaneRect(2).width(), 400);
    // The frame's messages show in the message pane.
    char prompt[256] = {};
    ASSERT_NE(LfAfxLoadString(1006, prompt, sizeof prompt), 0);
    frame.OnSetMessageString(1006);
    EXPECT_EQ(bar->PaneText(0), bar->currentMessage());
    EXPECT_FALSE(bar->PaneText(0).isEmpty());
    // While active the handler gives the other panes their texts.
    frame.UpdateStatusBar();
    EXPECT_EQ(bar->PaneText(1), "");
    frame.LFM_SetActive(1, 1);
    frame.UpdateStatusBar();
    // The handler is asked by the pane's bit and not by its position, so panes 1 and 2 ask for 2
    // and 4.
    EXPECT_EQ(bar->PaneText(1), "pane 2");
    EXPECT_EQ(bar->PaneText(2), "pane 4");

    // A new configuration makes the bar anew: 0x8 alone gives the message
    // pane, 1034 and 1081, which share 9/16 of the width.
    ASSERT_EQ(
        frame.LFM_ModifyControl(LcBaseMgr::kStatusConfigControl, reinterpret_cast<void *>(uintptr_t{0x8}), 0),
        0u);
    QCoreApplication::processEvents();
    // Fetched again because the old pointer belongs to the bar that was replaced.
    bar = frame.GetStatusBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->PaneCount(), 3);
    EXPECT_EQ(bar->PaneIndicator(1), 1034u);
    EXPECT_EQ(bar->PaneIndicator(2), 1081u);
    // 1600 * 9 / 16 is 900 for the two panes together. Only their sum is checked, not how they
    // divide it.
    EXPECT_EQ(bar->PaneRect(1).width() + bar->PaneRect(2).width(), 1600 * 9 / 16);
    EXPECT_EQ(bar->PaneText(1), "pane 8");
    // Taken away, the bar goes with the style bit; shown again, both come back.
    ASSERT_EQ(frame.LFM_StatusBar(0, &bar), 0u);
    EXPECT_EQ(bar, nullptr);
    EXPECT_FALSE(frame.Style() & LcBaseMgr::kStatusBarShown);
    ASSERT_EQ(frame.LFM_StatusBar(1, &bar), 0u);
    // The call above had set bar to null, so a pointer here has to come from the bar shown again.
    EXPECT_NE(bar, nullptr);
    EXPECT_TRUE(frame.Style() & LcBaseMgr::kStatusBarShown);
    frame.SetGroupHandler(nullptr);
}

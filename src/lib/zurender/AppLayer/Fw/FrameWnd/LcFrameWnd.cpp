/*
 * Runs a main window as a framework frame and turns its Qt events into calls on the frame's
 * handler. Create must follow construction, as it makes the managers and the first status bar.
 * After that, menu bars are picked up as they become children of the window, and resizes, moves
 * and commands are passed on while a handler is set. Much of the drawing work depends on IsActive,
 * so an inactive frame skips its redraws and status texts.
 */
#include "FrameWnd/LcFrameWnd.h"

#include "Api/LcApplication.h"
#include "Api/LcFrameWindow.h"
#include "Api/LcFwMessageEvent.h"
#include "Api/LcHandler.h"
#include "Api/LcMenu.h"
#include "Api/LcToolBar.h"
#include "Api/LfRouting.h"
#include "DialogWnd/LcStatusBar.h"
#include "Managers/LcMenuMgr.h"
#include "Managers/LcToolBarMgr.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfCommandPrompt.h"

#include <QAction>
#include <QActionEvent>
#include <QChildEvent>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <memory>

LcFrameWnd::LcFrameWnd(unsigned long long style, QWidget *parent) : QMainWindow(parent), LcBaseWnd(style, 1)
{
    m_noMovement = (style & kNoMovement) ? 1 : 0;
}

LcFrameWnd::~LcFrameWnd()
{
    // The handler may keep the layout and placement before the frame goes.
    if (LcHandler *handler = GetHandler()) {
        // Runs in the destructor's body, so the frame's own members and child widgets still exist
        // during both calls.
        handler->OnPreDestroyWindow();
        handler->OnDestroyFrame();
    }
}

unsigned LcFrameWnd::Create()
{
    LcResourceScope scope;
    unsigned status = InitBase();
    status |= InitToolBarMgr();
    auto menus = std::make_unique<LcMenuMgr>();
    // The 64-bit style is passed as two 32-bit halves, low first: 0x100000020 gives 0x20 and 1.
    status |= menus->Init(this, static_cast<unsigned>(Style()), static_cast<unsigned>(Style() >> 32));
    SetMenuMgr(std::move(menus));
    if (Style() & kStatusBarShown)
        MakeStatusBar();
    return status;
}

void LcFrameWnd::MakeStatusBar()
{
    // setStatusBar deletes the bar it replaces.
    auto *bar = new LcStatusBar(150, GetStatusBarConfig());
    // The bar calls back with a width and gets one entry per configured pane, in pane order. The
    // lambda holds this, so it may only run while the frame lives.
    bar->SetPaneWidthsFor([this](int width) {
        std::vector<int> widths;
        for (const Pane &pane : StatusBarPanes(width))
            widths.push_back(pane.width);
        return widths;
    });
    setStatusBar(bar);
    // Must be set before UpdateStatusBar, which writes through m_statusBar and would otherwise
    // skip the new bar.
    m_statusBar = bar;
    UpdateStatusBar();
}

unsigned LcFrameWnd::LFM_StatusBar(int show, LcStatusBar **out)
{
    // Asking for the state that already holds changes neither bar nor style, but out is still
    // filled and the frame redrawn.
    if (show && !m_statusBar) {
        MakeStatusBar();
        SetStyle(Style() | kStatusBarShown);
    } else if (!show && m_statusBar) {
        // The main window deletes the bar later: it is forgotten now.
        m_statusBar = nullptr;
        setStatusBar(nullptr);
        SetStyle(Style() & ~kStatusBarShown);
    }
    if (out)
        *out = m_statusBar.data();
    ReDraw(1);
    return 0;
}

void LcFrameWnd::UpdateStatusBar()
{
    if (IsActive() && m_statusBar)
        m_statusBar->ShowHandlerTexts(GetHandler());
}

unsigned LcFrameWnd::OnBarButton(LcBar *bar, unsigned id)
{
    LcHandler *handler = GetHandler();
    if (!handler)
        return 0;
    // The handle exists only for this call.
    LcToolBar wrapped(bar);
    return handler->OnButtonPress(wrapped, id);
}

void LcFrameWnd::OnCommand(unsigned id)
{
    LcResourceScope scope;
    if (LcHandler *handler = GetHandler())
        handler->OnMenuPress(id);
}

unsigned LcFrameWnd::OnSetMessageString(unsigned id)
{
    const unsigned previous = m_lastMessage;
    // Id 0 leaves the shown text alone but is still remembered: after 57 and then 0, the second
    // call returns 57 and the last id is 0.
    if (id != 0 && statusBar())
        statusBar()->showMessage(LfCommandStatusText(id));
    m_lastMessage = id;
    return previous;
}

unsigned LcFrameWnd::OnPopMessageString(unsigned id)
{
    if (m_flags & kNoPopMessage)
        return 0;
    return OnSetMessageString(id);
}

void LcFrameWnd::ReDraw(int erase)
{
    if (!IsActive())
        return;
    QRect room = rect();
    // An LcFrameTBM takes erase as its show argument, so with docking style 0 a redraw with erase
    // set also reapplies each bar's recorded visibility.
    if (LcToolBarMgr *bars = GetToolBarMgr())
        bars->ArrangeToolBars(&room, erase);
    LcBaseWnd::ReDraw(erase);
}

void LcFrameWnd::RebuildStatusBar()
{
    if (m_statusBar)
        MakeStatusBar();
}

unsigned LcFrameWnd::LFM_ModifyStyle(unsigned long long mask, unsigned long long value)
{
    // A bit counts as named when it is in either argument, and value decides its new state. Mask
    // 0x20 with value 0 fixes the size; mask 0 with value 0x10 still turns topmost on.
    const unsigned long long named = mask | value;
    if (named & kNoMovement)
        m_noMovement = (value & kNoMovement) ? 1 : 0;
    if (named & kResizable) {
        m_resizable = (value & kResizable) != 0;
        setWindowFlag(Qt::WindowMaximizeButtonHint, m_resizable);
        if (m_resizable) {
            // Undoes setFixedSize, which pins both the minimum and the maximum to the current
            // size; resetting just one would leave the window limited.
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            setFixedSize(size());
        }
        RebuildStatusBar();
    }
    if (named & kTopMost)
        setWindowFlag(Qt::WindowStaysOnTopHint, (value & kTopMost) != 0);
    return LcBaseWnd::LFM_ModifyStyle(mask, value);
}

unsigned LcFrameWnd::LFM_ModifyControl(unsigned id, void *value, int c)
{
    if (id == kDockingControl) {
        LcToolBarMgr *bars = GetToolBarMgr();
        // The pointer argument carries the docking style itself as an integer and is not
        // dereferenced.
        return bars ? bars->SetDockingStyle(static_cast<int>(reinterpret_cast<intptr_t>(value))) : 0;
    }
    return LcBaseWnd::LFM_ModifyControl(id, value, c);
}

void LcFrameWnd::WatchMenuBar(QMenuBar *bar)
{
    // The same bar can be reported by more than one child event; a second connection would run
    // each command twice.
    if (bar == m_watched)
        return;
    m_watched = bar;
    for (QAction *action : bar->actions())
        if (action->menu())
            WatchMenu(action->menu());
    bar->installEventFilter(this);
    // The command id is the action's data. Entries that open a menu and separators carry no
    // command, so they are passed over.
    connect(bar, &QMenuBar::triggered, this, [this](QAction *action) {
        if (!action->menu() && !action->isSeparator())
            OnCommand(action->data().toUInt());
    });
}

void LcFrameWnd::WatchMenu(QMenu *menu)
{
    // A menu reached twice (removed and added again) is watched once.
    if (menu->property("tkFrameWatched").toBool())
        return;
    menu->setProperty("tkFrameWatched", true);
    // The connection has the frame as context, so it ends with whichever of the frame and the menu
    // goes first. The handler is looked up at each signal, so a later change of handler takes
    // effect.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        if (LcHandler *handler = GetHandler()) {
            LcMenu handle(menu);
            handler->OnInitMenu(handle);
        }
    });
    connect(menu, &QMenu::hovered, this, [this, menu](QAction *action) {
        if (LcHandler *handler = GetHandler()) {
            LcMenu handle(menu);
            handler->OnMenuSelect(action->data().toUInt(), 0, handle);
        }
    });
}

bool LcFrameWnd::eventFilter(QObject *watched, QEvent *e)
{
    // Catches menus added after WatchMenuBar made its one pass over the bar's actions. The event
    // is then passed on, so the bar still handles it.
    if (watched == m_watched && e->type() == QEvent::ActionAdded)
        if (QMenu *menu = static_cast<QActionEvent *>(e)->action()->menu())
            WatchMenu(menu);
    return QMainWindow::eventFilter(watched, e);
}

void LcFrameWnd::childEvent(QChildEvent *e)
{
    QMainWindow::childEvent(e);
    if (e->removed())
        ContainerChildRemoved(e->child());
}

bool LcFrameWnd::event(QEvent *e)
{
    // Framework messages are tried first, and one that is delivered does not reach Qt's own
    // handling.
    if (DeliverFrameworkMessage(e))
        return true;
    // ChildAdded can arrive while the child is still being constructed, when the cast fails;
    // ChildPolished comes later and finds the finished menu bar.
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildPolished)
        if (auto *bar = qobject_cast<QMenuBar *>(static_cast<QChildEvent *>(e)->child()))
            WatchMenuBar(bar);
    return QMainWindow::event(e);
}

void LcFrameWnd::resizeEvent(QResizeEvent *e)
{
    // The base goes first so that Qt has handled the new size before the bars are arranged and the
    // handler is told.
    QMainWindow::resizeEvent(e);
    ReDraw(1);
    if (IsActive())
        if (LcHandler *handler = GetHandler())
            handler->OnWindowSize(this, width(), height());
}

void LcFrameWnd::focusInEvent(QFocusEvent *e)
{
    QMainWindow::focusInEvent(e);
    if (LcApplication *app = LfApp())
        app->UpdateControls();
}

void LcFrameWnd::moveEvent(QMoveEvent *e)
{
    QMainWindow::moveEvent(e);
    if (LcHandler *handler = GetHandler())
        handler->OnWindowMove(this, x(), y());
}

void LcFrameWnd::closeEvent(QCloseEvent *e)
{
    LcResourceScope scope;
    ActiveSet(0);
    // A background render must not outlive the window it shows in.
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    // Sends the frame a null entity after the render is cancelled and before the handler's
    // OnClose, so the close is reported only once both are done.
    LfSendEntityMsgToWindow(this, LcFwId::LFM_SetEntity, nullptr, nullptr, nullptr, nullptr, 0);
    ActiveSet(0);
    // A frame handle of the application's own hears of the close first.
    if (auto *frame = dynamic_cast<LcFrameWindow *>(GetHandler()))
        frame->OnClose();
    QMainWindow::closeEvent(e);
}

void LcFrameWnd::mousePressEvent(QMouseEvent *e)
{
    QMainWindow::mousePressEvent(e);
    if (e->button() == Qt::RightButton)
        if (LcToolBarMgr *bars = GetToolBarMgr())
            bars->ToolBarMenu();
}

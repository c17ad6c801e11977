#pragma once
// LcFrameWnd: the main window that carries a framework frame. A
// QMainWindow with the base window mixin: its managers keep the frame's
// tool bars (docked in the window's tool-bar areas), menu bar and status
// bar, framework messages go through the entity message map, and its
// window events reach the frame's handler: sizes and moves, menu commands
// (OnMenuPress), menus opening and entries highlighted (OnInitMenu,
// OnMenuSelect), tool-bar presses (OnButtonPress), the right-button menu
// of the bars.
//
// Style bits of the frame: 0x10 topmost, 0x20 resizable (thick frame and
// maximise box), 0x80 movement disabled.
#include "CWidgets/LcBaseWnd.h"
#include "DialogWnd/LcStatusBar.h"

#include <QMainWindow>
#include <QPointer>

class LcBar;
class QChildEvent;
class QMenu;
class QMenuBar;

class LcFrameWnd : public QMainWindow, public LcBaseWnd
{
public:
    static void *operator new(std::size_t size) { return LcBaseWnd::operator new(size); }
    static void operator delete(void *block) { LcBaseWnd::operator delete(block); }

    static constexpr unsigned long long kTopMost = 0x10, kResizable = 0x20, kNoMovement = 0x80;
    static constexpr unsigned kDockingControl = 0x30000;
    // The window flag under which a pop of the status message does nothing.
    static constexpr unsigned kNoPopMessage = 0x40;

    explicit LcFrameWnd(unsigned long long style, QWidget *parent = nullptr);
    ~LcFrameWnd() override;

    QWidget *Window() override { return this; }
    // What the window's creation runs: the managers; 0, or a status with
    // bit 0x2 when they cannot be made (the window is then not usable).
    unsigned Create();

    int MovementDisabled() const { return m_noMovement; }
    bool IsResizable() const { return m_resizable; }
    void *GetOwnerWnd() const { return m_owner; }
    void SetOwnerWnd(void *owner) { m_owner = owner; }
    void SetWindowFlagBits(unsigned flags) { m_flags = flags; }

    // A tool bar whose handled window is this frame was pressed.
    virtual unsigned OnBarButton(LcBar *bar, unsigned id);
    // A menu command: the handler's OnMenuPress.
    void OnCommand(unsigned id);
    // Shows the prompt of command id (cut at its first line feed) in the
    // status bar: the previous message id.
    unsigned OnSetMessageString(unsigned id);
    unsigned OnPopMessageString(unsigned id);
    unsigned LastMessageId() const { return m_lastMessage; }

    void ReDraw(int erase) override;
    // Puts the handler's text of each configured pane into the status bar,
    // while the frame is active.
    void UpdateStatusBar() override;
    // The frame's status bar of panes, or null.
    LcStatusBar *GetStatusBar() const { return m_statusBar.data(); }
    // Makes (show nonzero) or removes the status bar, setting or clearing
    // style bit 0x80000; the bar in out.
    unsigned LFM_StatusBar(int show, LcStatusBar **out) override;
    unsigned LFM_ModifyStyle(unsigned long long mask, unsigned long long value) override;
    unsigned LFM_ModifyControl(unsigned id, void *value, int c) override;

protected:
    bool event(QEvent *event) override;
    // A wrapped child window that is destroyed is told to the window.
    void childEvent(QChildEvent *event) override;
    // Menus added to the watched menu bar are watched too.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void WatchMenuBar(QMenuBar *bar);
    // The handler hears the menu open (OnInitMenu) and its entries
    // highlighted (OnMenuSelect), each with the menu in a menu handle.
    void WatchMenu(QMenu *menu);
    void RebuildStatusBar();
    // A status bar of the window's pane configuration, sized by it.
    void MakeStatusBar();

    int m_noMovement = 0;
    bool m_resizable = true;
    void *m_owner = nullptr;
    unsigned m_flags = 0;
    unsigned m_lastMessage = 0;
    // The menu bar whose commands reach the handler.
    QPointer<QMenuBar> m_watched;
    QPointer<LcStatusBar> m_statusBar;
};

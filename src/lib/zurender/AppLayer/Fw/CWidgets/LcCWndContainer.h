#pragma once
// LcCWndContainer: a plain child window that holds widgets of its own: a
// whole little window with the base window mixin (layout, tool bars,
// status bar, handler) and the entity message map. Its handler hears of
// size changes while the window lives; a closed container hears of none.
// With style bit 0x40000000 it paints a button-face background. A shown
// status bar takes the bottom of the window; the widgets are laid out in
// the room above it.
#include "CWidgets/LcBaseWnd.h"

#include <QPointer>
#include <QWidget>

class LcStatusBar;
class LcWidget;

class QChildEvent;

class LcCWndContainer : public QWidget, public LcBaseWnd
{
public:
    static void *operator new(std::size_t size) { return LcBaseWnd::operator new(size); }
    static void operator delete(void *block) { LcBaseWnd::operator delete(block); }

    static constexpr unsigned long long kDefaultStyle = 609, kBackground = 0x40000000;

    explicit LcCWndContainer(unsigned long long style = kDefaultStyle, QWidget *parent = nullptr);
    ~LcCWndContainer() override;

    QWidget *Window() override { return this; }
    unsigned InitWidget() { return InitBase(); }
    bool IsLive() const { return m_live; }
    bool PaintsBackground() const { return m_background != 0; }
    void SetCommandRelay(int relay) { m_relay = relay; }

    // The tip of a command: the part of its prompt after the first line
    // feed; empty when the prompt has none.
    static QString ToolTipText(unsigned id);

    static constexpr int kStatusBarHeight = 20;

    // Shows the status bar (made when there is none) or, with show 0,
    // deletes it, keeping style bit 0x80000 in step; the bar, or null.
    LcStatusBar *ShowStatusBar(int show);
    LcStatusBar *GetStatusBar() const;
    void ReDraw(int erase) override;

    unsigned LFM_ModifyStyle(unsigned long long mask, unsigned long long value) override;
    unsigned LFM_StatusBar(int show, LcStatusBar **out) override;

    // The creator of widget type 12: a container inside parent.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

protected:
    bool event(QEvent *event) override;
    // A wrapped child window that is destroyed is told to the window.
    void childEvent(QChildEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_live = true;
    int m_background = 0;
    int m_relay = 0;
    QPointer<LcStatusBar> m_statusBar;
};

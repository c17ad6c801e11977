/*
 * Connects a Qt child window to the base window mixin: Qt events are passed to the mixin's
 * container functions, and framework messages are taken out before Qt sees them. The status bar is
 * optional, and its presence decides whether ReDraw leaves the layout to the base class or places
 * the bar and lays out the widgets above it. Closing clears m_live, which is passed along with
 * later size changes.
 */
#include "CWidgets/LcCWndContainer.h"

#include "Api/LcApplication.h"
#include "Api/LcFwMessageEvent.h"
#include "Api/LcHandler.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "DialogWnd/LcStatusBar.h"
#include "Managers/LcWndMgr.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfCommandPrompt.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QStatusTipEvent>
#include <QPainter>

LcCWndContainer::LcCWndContainer(unsigned long long style, QWidget *parent)
    : QWidget(parent), LcBaseWnd(style, 2)
{
    m_background = (style & kBackground) ? 1 : 0;
}

LcCWndContainer::~LcCWndContainer()
{
    // The handler is called from the destructor body, while the members and both base classes
    // still exist.
    if (LcHandler *handler = GetHandler())
        handler->OnPreDestroyWindow();
}

QString LcCWndContainer::ToolTipText(unsigned id)
{
    return LfCommandToolTipText(id);
}

unsigned LcCWndContainer::LFM_ModifyStyle(unsigned long long mask, unsigned long long value)
{
    // A bit named only in mask is cleared, since value alone decides the new state.
    if ((mask | value) & kBackground) {
        m_background = (value & kBackground) ? 1 : 0;
        update();
    }
    return LcBaseWnd::LFM_ModifyStyle(mask, value);
}

LcStatusBar *LcCWndContainer::ShowStatusBar(int show)
{
    if (m_statusBar && !show) {
        // The QPointer becomes null by itself when the bar is deleted, so the ReDraw below takes
        // the path without a bar.
        delete m_statusBar.data();
        SetStyle(Style() & ~kStatusBarShown);
        ReDraw(1);
    } else if (!m_statusBar && show) {
        m_statusBar = new LcStatusBar(150, GetStatusBarConfig(), this);
        m_statusBar->show();
        SetStyle(Style() | kStatusBarShown);
        ReDraw(1);
    }
    return m_statusBar.data();
}

LcStatusBar *LcCWndContainer::GetStatusBar() const
{
    return m_statusBar.data();
}

unsigned LcCWndContainer::LFM_StatusBar(int show, LcStatusBar **out)
{
    LcStatusBar *bar = ShowStatusBar(show);
    if (out)
        *out = bar;
    return 0;
}

void LcCWndContainer::ReDraw(int erase)
{
    if (!m_statusBar) {
        LcBaseWnd::ReDraw(erase);
        return;
    }
    // The bar keeps the bottom strip; the widgets get what is above it.
    QRect client = rect();
    // QRect::bottom() is the last row inside, hence the + 1. A client 100 high has bottom 99, so
    // the bar starts at 80 and the widgets keep rows 0 to 79.
    const QRect bar(client.left(), client.bottom() + 1 - kStatusBarHeight, client.width(), kStatusBarHeight);
    m_statusBar->setGeometry(bar);
    std::vector<int> widths;
    for (const Pane &pane : StatusBarPanes(bar.width()))
        widths.push_back(pane.width);
    m_statusBar->SetPaneWidths(widths);
    client.setBottom(bar.top() - 1);
    // The bar is placed in any case, but the widgets are laid out only while the window is active
    // and has a manager.
    if (IsActive() && GetWndMgr())
        GetWndMgr()->ReDraw(&client, erase);
}

void LcCWndContainer::childEvent(QChildEvent *e)
{
    QWidget::childEvent(e);
    // Qt can send this from the child's own destructor, when only its QObject part is left, so the
    // child must not be used as a widget here.
    if (e->removed())
        ContainerChildRemoved(e->child());
}

bool LcCWndContainer::event(QEvent *e)
{
    if (DeliverFrameworkMessage(e))
        return true;
    // The prompt of a command under the mouse goes to the message pane of
    // the container's own status bar; without one it climbs on.
    if (e->type() == QEvent::StatusTip && m_statusBar) {
        m_statusBar->SetPaneText(0, static_cast<QStatusTipEvent *>(e)->tip());
        return true;
    }
    return QWidget::event(e);
}

void LcCWndContainer::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    ContainerResized(this, m_live);
}

void LcCWndContainer::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    ContainerFocused();
}

void LcCWndContainer::closeEvent(QCloseEvent *e)
{
    LcResourceScope scope;
    // The flag is cleared before the closing work, so a resize caused by that work already counts
    // as one of a closed window.
    m_live = false;
    ContainerClosing(this);
    QWidget::closeEvent(e);
}

void LcCWndContainer::paintEvent(QPaintEvent *e)
{
    ContainerPaint(this, m_background != 0);
    QWidget::paintEvent(e);
}

long LcCWndContainer::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                      unsigned styleHigh, unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(12);
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. A high half of 1 gives 0x100000000.
    const unsigned long long style = styleLow | (static_cast<unsigned long long>(styleHigh) << 32);
    auto *container = new LcCWndContainer(style, static_cast<QWidget *>(parent));
    // On failure the container is deleted before the widget hears of it, so the widget never holds
    // a dead window.
    if (container->InitWidget() & 2) {
        delete container;
        return 0x40000002;
    }
    if (style & kStatusBarShown)
        container->ShowStatusBar(1);
    container->setWindowTitle(QString::fromUtf8(title ? title : ""));
    container->show();
    widget->SetWindow(container);
    return 0;
}

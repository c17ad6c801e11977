/*
 * Wraps a widget in a frameless scroll area whose two bars are switched on or off by flags, not by
 * need.
 */
#include "Misc/LcScrollWindow.h"

#include "Api/LcWidget.h"

#include <QScrollBar>

LcScrollWindow::LcScrollWindow(QWidget *parent) : QScrollArea(parent)
{
    // The widget keeps its own size instead of being stretched to the viewport.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
}

int LcScrollWindow::SetScrollBars(unsigned flags, LcWidget *widget)
{
    m_flags = flags;
    m_widget = widget;
    setHorizontalScrollBarPolicy((flags & kHorizontal) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy((flags & kVertical) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Without a widget to ask, a line step is one pixel.
    const int step = widget ? widget->GetScrollWindowStep() : 1;
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setPageStep(kPageStep);
        bar->setSingleStep(step);
        bar->setValue(0);
    }
    return 0;
}

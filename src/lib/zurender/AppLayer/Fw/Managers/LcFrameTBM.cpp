/*
 * Keeps a frame's tool bars in the docking areas of its main window. The docking style m_docking
 * steers it: its bits choose the allowed areas and whether bars are dynamic, while 0 means that
 * ArrangeToolBars lines the bars up at the top. When the owner is not a QMainWindow, Frame gives
 * null and the docking steps are skipped.
 */
#include "Managers/LcFrameTBM.h"

#include <QMainWindow>

QMainWindow *LcFrameTBM::Frame() const
{
    return qobject_cast<QMainWindow *>(Owner());
}

Qt::ToolBarAreas LcFrameTBM::Areas() const
{
    Qt::ToolBarAreas areas;
    if (m_docking & kLeft)
        areas |= Qt::LeftToolBarArea;
    if (m_docking & kRight)
        areas |= Qt::RightToolBarArea;
    if (m_docking & kTop)
        areas |= Qt::TopToolBarArea;
    if (m_docking & kBottom)
        areas |= Qt::BottomToolBarArea;
    // A style with no side bit, such as 0 or kDynamic alone, falls back to the top area.
    return areas ? areas : Qt::TopToolBarArea;
}

LcBar *LcFrameTBM::NewToolBar(int id)
{
    LcBar *bar = MakeBar(id);
    if (!bar)
        return nullptr;
    // Style 0 counts as dynamic too.
    bar->SetDynamic((m_docking & kDynamic) != 0 || m_docking == 0 ? 1 : 0);
    bar->setAllowedAreas(Areas());
    if (QMainWindow *frame = Frame())
        frame->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

unsigned LcFrameTBM::ShowToolBar(LcBar *bar, int show)
{
    if (bar)
        bar->setVisible(show != 0);
    return 0;
}

unsigned LcFrameTBM::ArrangeToolBars(QRect *out, int show)
{
    QMainWindow *frame = Frame();
    if (frame && m_docking == 0) {
        // Side by side: every bar in the top area, in record order, with no
        // break between them.
        for (const Record &r : Records()) {
            if (!r.bar)
                continue;
            frame->removeToolBarBreak(r.bar.data());
            // Adding a bar again moves it to the end of the area, so going through the records in
            // turn yields their order.
            frame->addToolBar(Qt::TopToolBarArea, r.bar.data());
            if (show)
                r.bar->setVisible(r.shown != 0);
        }
    }
    if (out) {
        *out = frame && frame->centralWidget() ? frame->centralWidget()->geometry()
                                               : (Owner() ? Owner()->rect() : QRect());
    }
    return 0;
}

unsigned LcFrameTBM::SetDockingStyle(int style)
{
    if (style == m_docking)
        return 0;
    // Set before the loop, because Areas reads it. Switching to 0 moves no bar here; the next
    // ArrangeToolBars does.
    m_docking = style;
    for (const Record &r : Records()) {
        if (!r.bar)
            continue;
        r.bar->setAllowedAreas(Areas());
        if (style & kDynamic)
            r.bar->SetDynamic(1);
    }
    return 0;
}

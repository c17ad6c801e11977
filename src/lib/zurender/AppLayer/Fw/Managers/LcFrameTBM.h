#pragma once
// LcFrameTBM: the tool-bar manager of a frame (a QMainWindow). Its bars
// stay separate and dock in the window's tool-bar areas: the docking style
// names the sides a bar may dock on (1 left, 2 right, 4 top, 8 bottom; 0
// the top only) and 0x10 makes the bars dynamic. With style 0 the bars sit
// side by side at the top.
#include "Managers/LcToolBarMgr.h"

class QMainWindow;

class LcFrameTBM : public LcToolBarMgr
{
public:
    static constexpr int kLeft = 1, kRight = 2, kTop = 4, kBottom = 8, kDynamic = 0x10;

    LcFrameTBM() = default;
    ~LcFrameTBM() override = default;
    LcBar *NewToolBar(int id) override;
    unsigned ShowToolBar(LcBar *bar, int show) override;
    unsigned ArrangeToolBars(QRect *out, int show) override;
    unsigned SetDockingStyle(int style) override;
    int DockingStyle() const { return m_docking; }

private:
    QMainWindow *Frame() const;
    Qt::ToolBarAreas Areas() const;

    int m_docking = 0;
};

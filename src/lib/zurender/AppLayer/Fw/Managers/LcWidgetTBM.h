#pragma once
// LcWidgetTBM: the tool-bar manager of a widget or container: one bar at the top of
// the window, into which the buttons of further bars are merged; showing
// and hiding is left to the window.
#include "Managers/LcToolBarMgr.h"

class LcWidgetTBM : public LcToolBarMgr
{
public:
    LcWidgetTBM() = default;
    ~LcWidgetTBM() override = default;
    LcBar *NewToolBar(int id) override;
    unsigned ShowToolBar(LcBar *, int) override { return 0; }
};

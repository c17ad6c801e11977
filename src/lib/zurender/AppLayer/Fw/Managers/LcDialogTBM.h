#pragma once
// LcDialogTBM: the tool-bar manager of a dialog: one bar at the top of
// the window, into which the buttons of further bars are merged; showing
// and hiding is left to the window.
#include "Managers/LcToolBarMgr.h"

class LcDialogTBM : public LcToolBarMgr
{
public:
    LcDialogTBM() = default;
    ~LcDialogTBM() override = default;
    LcBar *NewToolBar(int id) override;
    unsigned ShowToolBar(LcBar *, int) override { return 0; }
};

#pragma once
// LcToolBarPrivateMgr: the manager an application tool bar keeps for its
// one bar: made like a frame's bar, dynamic, never merged, never shown or
// hidden by the manager.
#include "Managers/LcToolBarMgr.h"

class LcToolBarPrivateMgr : public LcToolBarMgr
{
public:
    LcBar *NewToolBar(int id) override;
    unsigned ShowToolBar(LcBar *, int) override { return 0; }
};

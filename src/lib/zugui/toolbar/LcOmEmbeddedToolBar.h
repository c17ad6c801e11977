#pragma once
// LcOmEmbeddedToolBar: a toolbar placed inside another bar (the measure and
// redline bars). The frame's idle pass leaves its buttons alone: the owning
// bar alone sets their states.

#include "toolbar/LcOmBasicToolBar.h"

class LcOmEmbeddedToolBar : public LcOmBasicToolBar
{
public:
    using LcOmBasicToolBar::LcOmBasicToolBar;

    long OnIdleUpdateCmdUI(unsigned, long) override { return 0; }
};

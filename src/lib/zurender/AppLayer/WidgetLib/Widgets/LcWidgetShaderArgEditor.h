#pragma once
// LcWidgetShaderArgEditor (widget type 67): The shader argument editor (a child window).
// Every option acts on the created window and answers 0x40000082 before.
#include "Widgets/LcWidgetCWnd.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetShaderArgEditor : public LcWidgetCWnd
{
public:
    static constexpr unsigned short kType = 67;

    LcWidgetShaderArgEditor() { SetType(kType); }
    ~LcWidgetShaderArgEditor() override = default;

    unsigned EnableAddEntityOnDrop(int on) { return LfWidgetFlag(*this, 1ull << 32, on); }
    unsigned ShowEditBoxes(int on) { return LfWidgetFlag(*this, 1ull << 33, on, true); }
    unsigned ShowShaderArgs(int on) { return LfWidgetFlag(*this, 1ull << 38, on); }
    unsigned SetShaderArgMode(unsigned value) { return LfWidgetCodeWord(*this, 0x330001, value); }
};

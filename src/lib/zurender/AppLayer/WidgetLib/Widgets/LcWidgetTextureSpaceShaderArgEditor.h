#pragma once
// LcWidgetTextureSpaceShaderArgEditor (widget type 63): The texture-space argument editor (a child window).
// Every option acts on the created window and answers 0x40000082 before.
#include "Widgets/LcWidgetCWnd.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetTextureSpaceShaderArgEditor : public LcWidgetCWnd
{
public:
    static constexpr unsigned short kType = 63;

    LcWidgetTextureSpaceShaderArgEditor() { SetType(kType); }
    ~LcWidgetTextureSpaceShaderArgEditor() override = default;

    unsigned EnableAddEntityOnDrop(int on) { return LfWidgetFlag(*this, 1ull << 32, on); }
    unsigned ShowEditBoxes(int on) { return LfWidgetFlag(*this, 1ull << 33, on, true); }
    unsigned SetShaderArgMode(unsigned value) { return LfWidgetCodeWord(*this, 0x330001, value); }
};

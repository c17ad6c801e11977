#pragma once
// LcWidgetShaderArgEditorBasic (widget type 68): The compact argument editor of a material (a child window).
// Every option acts on the created window and answers 0x40000082 before.
#include "Widgets/LcWidgetCWnd.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetShaderArgEditorBasic : public LcWidgetCWnd
{
public:
    static constexpr unsigned short kType = 68;

    LcWidgetShaderArgEditorBasic() { SetType(kType); }
    ~LcWidgetShaderArgEditorBasic() override = default;

    unsigned EnableAddEntityOnDrop(int on) { return LfWidgetFlag(*this, 1ull << 32, on); }
    unsigned ShowEditBoxes(int on) { return LfWidgetFlag(*this, 1ull << 33, on, true); }
    unsigned SetShaderArgMode(unsigned value) { return LfWidgetCodeWord(*this, 0x330001, value); }
};

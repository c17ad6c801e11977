#pragma once
// LcWidgetRenderOptionsBasic (widget type 74): The basic render options dialog.
// Every option acts on the created window and answers 0x40000082 before.
#include "Widgets/LcWidgetDialog.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetRenderOptionsBasic : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 74;

    LcWidgetRenderOptionsBasic() { SetType(kType); }
    ~LcWidgetRenderOptionsBasic() override = default;

    unsigned HideUpdateOptions(int on) { return LfWidgetFlag(*this, 1ull << 16, on); }
    unsigned HideRadiosityOptions(int on) { return LfWidgetFlag(*this, 1ull << 17, on); }
};

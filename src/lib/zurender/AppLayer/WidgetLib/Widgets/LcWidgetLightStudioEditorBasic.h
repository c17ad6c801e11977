#pragma once
// LcWidgetLightStudioEditorBasic (widget type 69): The light studio editor dialog.
// Every option acts on the created window and answers 0x40000082 before.
#include "Widgets/LcWidgetDialog.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetLightStudioEditorBasic : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 69;

    LcWidgetLightStudioEditorBasic() { SetType(kType); }
    ~LcWidgetLightStudioEditorBasic() override = default;

    unsigned ExposeFixedStudioControl(int on) { return LfWidgetFlag(*this, 1ull << 16, on); }
    unsigned ExposeShadowResolutionControl(int on) { return LfWidgetFlag(*this, 1ull << 17, on); }
};

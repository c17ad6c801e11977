#pragma once
// LcWidgetRenderToFile (widget type 75): The render-to-file dialog.
// Every option acts on the created window and answers 0x40000082 before.
#include "Widgets/LcWidgetDialog.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetRenderToFile : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 75;

    LcWidgetRenderToFile() { SetType(kType); }
    ~LcWidgetRenderToFile() override = default;

    unsigned ExposeQTVRControls(int on) { return LfWidgetFlag(*this, 1ull << 16, on); }
    unsigned DisableRendering(int on) { return LfWidgetFlag(*this, 1ull << 17, on); }
};

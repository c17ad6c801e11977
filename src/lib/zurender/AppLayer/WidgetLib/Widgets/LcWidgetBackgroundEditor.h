#pragma once
// LcWidgetBackgroundEditor (widget type 70): The background editor dialog.
// Every option acts on the created window and answers 0x40000082 before.
#include "Widgets/LcWidgetDialog.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetBackgroundEditor : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 70;

    LcWidgetBackgroundEditor() { SetType(kType); }
    ~LcWidgetBackgroundEditor() override = default;

    unsigned ExposeCloudControl(int on) { return LfWidgetFlag(*this, 1ull << 16, on); }
    unsigned EnablePersistentControls(int on) { return LfWidgetFlag(*this, 1ull << 17, on); }
};

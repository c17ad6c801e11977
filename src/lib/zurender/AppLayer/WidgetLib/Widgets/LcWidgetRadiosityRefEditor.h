#pragma once
// LcWidgetRadiosityRefEditor (widget type 92): the radiosity reference editor
// dialog, which holds a shader editor and one flag box.
#include "Widgets/LcWidgetDialog.h"
#include "Widgets/LcWidgetShaderEditor.h"
#include "Widgets/LfFirstChildWidget.h"

class LcWidgetRadiosityRefEditor : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 92;

    LcWidgetRadiosityRefEditor() { SetType(kType); }
    ~LcWidgetRadiosityRefEditor() override = default;

    // Shows (1) or hides (0) the flag boxes: style bit 31.
    unsigned ShowExtControls(int show)
    {
        return show ? ModifyStyle(0, 0x80000000ull) : ModifyStyle(0x80000000ull, 0);
    }
    // The shader editor inside the dialog, or null.
    LcWidgetShaderEditor *GetShaderEditor() const
    {
        return dynamic_cast<LcWidgetShaderEditor *>(LfFirstChildWidget(*this, LcWidgetShaderEditor::kType));
    }
};

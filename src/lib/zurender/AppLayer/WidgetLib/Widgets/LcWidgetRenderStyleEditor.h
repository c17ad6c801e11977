#pragma once
// LcWidgetRenderStyleEditor (widget type 91): the render style editor
// dialog, which holds a shader editor and three flag boxes.
#include "Widgets/LcWidgetDialog.h"
#include "Widgets/LcWidgetShaderEditor.h"
#include "Widgets/LfFirstChildWidget.h"

class LcWidgetRenderStyleEditor : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 91;

    LcWidgetRenderStyleEditor() { SetType(kType); }
    ~LcWidgetRenderStyleEditor() override = default;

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

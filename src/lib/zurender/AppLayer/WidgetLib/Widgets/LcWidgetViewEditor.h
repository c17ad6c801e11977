#pragma once
// LcWidgetViewEditor (widget type 96): the view configuration editor
// dialog, which holds a shader editor.
#include "Widgets/LcWidgetDialog.h"
#include "Widgets/LcWidgetShaderEditor.h"
#include "Widgets/LfFirstChildWidget.h"

class LcWidgetViewEditor : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 96;

    LcWidgetViewEditor() { SetType(kType); }
    ~LcWidgetViewEditor() override = default;

    // The shader editor inside the dialog, or null.
    LcWidgetShaderEditor *GetShaderEditor() const
    {
        return dynamic_cast<LcWidgetShaderEditor *>(LfFirstChildWidget(*this, LcWidgetShaderEditor::kType));
    }
};

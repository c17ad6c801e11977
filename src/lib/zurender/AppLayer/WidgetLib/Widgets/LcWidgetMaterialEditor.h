#pragma once
// LcWidgetMaterialEditor (widget type 71): a container that shows either
// an embedded material editor pages widget or a single embedded shader
// editor, and switches between them on request. Both embedded widgets
// live as long as the editor; only the chosen one has a window.
#include "Widgets/LcWidgetMaterialEditorPages.h"
#include "Widgets/LcWidgetSwitchingEditor.h"

class LcWidgetMaterialEditor : public LcWidgetSwitchingEditor<LcWidgetMaterialEditorPages>
{
public:
    static constexpr unsigned short kType = 71;

    LcWidgetMaterialEditor();
    ~LcWidgetMaterialEditor() override;

    LcWidgetMaterialEditorPages *GetMaterialEditorPages() { return &m_pages; }
    LcWidgetShaderEditor *GetMaterialEditorShader() { return &m_shader; }
    int IsMaterialPageEditorEnabled() const { return m_pageEditor; }
    // Chooses the pages (non-zero) or the single shader editor (zero):
    // 0 when nothing changes, else the statuses of the switch.
    unsigned EnableMaterialPageEditor(int on) { return EnablePageEditor(on); }

    // The create routine of widget type 71.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);
};

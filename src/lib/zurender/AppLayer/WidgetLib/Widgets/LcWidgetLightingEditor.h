#pragma once
// LcWidgetLightingEditor (widget type 97): the lighting twin of the
// material editor, switching between an embedded lighting editor pages
// widget and a single embedded shader editor.
#include "Widgets/LcWidgetLightingEditorPages.h"
#include "Widgets/LcWidgetSwitchingEditor.h"

class LcWidgetLightingEditor : public LcWidgetSwitchingEditor<LcWidgetLightingEditorPages>
{
public:
    static constexpr unsigned short kType = 97;

    LcWidgetLightingEditor();
    ~LcWidgetLightingEditor() override;

    LcWidgetLightingEditorPages *GetLightingEditorPages() { return &m_pages; }
    LcWidgetShaderEditor *GetLightingEditorShader() { return &m_shader; }
    int IsLightingPageEditorEnabled() const { return m_pageEditor; }
    unsigned EnableLightingPageEditor(int on) { return EnablePageEditor(on); }

    // The create routine of widget type 97.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);
};

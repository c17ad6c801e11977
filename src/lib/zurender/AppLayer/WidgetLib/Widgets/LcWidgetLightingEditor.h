#pragma once
// LcWidgetLightingEditor (widget type 97): the lighting twin of the
// material editor, switching between an embedded lighting editor pages
// widget and a single embedded shader editor.
#include "Widgets/LcWidgetCWndContainer.h"
#include "Widgets/LcWidgetLightingEditorPages.h"
#include "Widgets/LcWidgetShaderEditor.h"

class LcWidgetLightingEditor : public LcWidgetCWndContainer
{
public:
    static constexpr unsigned short kType = 97;

    LcWidgetLightingEditor();
    ~LcWidgetLightingEditor() override;

    LcWidgetLightingEditorPages *GetLightingEditorPages() { return &m_pages; }
    LcWidgetShaderEditor *GetLightingEditorShader() { return &m_shader; }
    int IsLightingPageEditorEnabled() const { return m_pageEditor; }
    unsigned EnableLightingPageEditor(int on);

    // The create routine of widget type 97.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

private:
    unsigned CreateWidgets();

    LcWidgetLightingEditorPages m_pages;
    LcWidgetShaderEditor m_shader;
    int m_pageEditor = 1;
};

#include "Widgets/LcWidgetLightingEditor.h"

#include "Widgets/LfSwitchingEditor.h"

LcWidgetLightingEditor::LcWidgetLightingEditor()
{
    SetType(kType);
    SetBaseType(kType);
}

LcWidgetLightingEditor::~LcWidgetLightingEditor() = default;

unsigned LcWidgetLightingEditor::CreateWidgets()
{
    if (m_pageEditor)
        return LfSwitchingCreate(*this, m_pages);
    return LfSwitchingCreate(*this, m_shader);
}

unsigned LcWidgetLightingEditor::EnableLightingPageEditor(int on)
{
    if (on == m_pageEditor)
        return 0;
    m_pageEditor = on;
    if (!m_pages.HasWindow() && !m_shader.HasWindow())
        return 0;
    const unsigned status = LfSwitchingRemove(*this, m_pages, m_shader);
    return status | CreateWidgets();
}

long LcWidgetLightingEditor::CreateForWidget(LcWidget *widget, void *parent, const char *, unsigned styleLow,
                                             unsigned styleHigh, unsigned id)
{
    auto *editor = dynamic_cast<LcWidgetLightingEditor *>(widget);
    // The embedded widgets are the editor's members: a plain widget of
    // the type has none.
    if (!editor)
        return 0x40000002;
    const unsigned status = LfSwitchingContainer(editor, parent, styleLow, styleHigh, id);
    if (status & 2)
        return status;
    return editor->HasWindow() ? editor->CreateWidgets() : status;
}

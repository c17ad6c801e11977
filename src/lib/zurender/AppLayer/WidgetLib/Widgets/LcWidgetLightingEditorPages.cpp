/*
 * Builds a property sheet with a single page that holds a shader editor of one fixed class.
 * Creation makes the sheet, then the page with its editor, and records the editor in the widget
 * last. Until then the level setter has no editor to act on and answers 0x40000082.
 */
#include "Widgets/LcWidgetLightingEditorPages.h"

#include "Utils/LcResourceScope.h"
#include "Widgets/LcWidgetPropertyPage.h"
#include "Widgets/LcWidgetShaderEditor.h"


namespace
{
constexpr unsigned kLightClass = 0x50008;
constexpr int kPageTitle = 8730;
} // namespace

LcWidgetLightingEditorPages::LcWidgetLightingEditorPages()
{
    SetType(kType);
    SetBaseType(kType);
}

LcWidgetLightingEditorPages::~LcWidgetLightingEditorPages() = default;

unsigned LcWidgetLightingEditorPages::SetShaderArgLevel(unsigned)
{
    return m_editor ? m_editor->SetLevel(eSHADER_EDITOR_LEVEL_INTERMEDIATE) : 0x40000082;
}

void LcWidgetLightingEditorPages::Reset()
{
    // Cleared before the base resets, so GetShaderEditor answers null from here on.
    m_editor = nullptr;
    m_interactive = nullptr;
    LcWidgetPropertySheet::Reset();
}

long LcWidgetLightingEditorPages::CreateForWidget(LcWidget *widget, void *parent, const char *,
                                                  unsigned styleLow, unsigned styleHigh, unsigned id)
{
    LcResourceScope scope;
    auto *pages = dynamic_cast<LcWidgetLightingEditorPages *>(widget);
    if (!pages)
        return 0x40000002;
    unsigned status = LfCreateEditorSheet(*pages, parent, styleLow, styleHigh, id);
    // Bit 1 of a status marks failure: 0x40000002 stops here, while 0x40000100 would pass.
    if (status & 2)
        return status;
    LcWidgetPropertyPage *page = nullptr;
    LcWidgetShaderEditor *editor = nullptr;
    status = LfMakeEditorPage(*pages, kPageTitle, pages->m_owned, &page, &editor);
    if (status & 2)
        return status;
    editor->EnableAlwaysApplyChanges(1);
    editor->SetShaderArgMode(2);
    status = editor->SetShaderEditorType(kLightClass);
    // Recorded whatever SetShaderEditorType answered; that answer alone is returned.
    pages->m_editor = editor;
    return status;
}

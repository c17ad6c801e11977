#include "Widgets/LcWidgetLightingEditorPages.h"

#include "Api/LfCreateWidgetBasic.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"
#include "Widgets/LcWidgetPropertyPage.h"
#include "Widgets/LcWidgetShaderEditor.h"

#include <string>

namespace
{
constexpr unsigned kLightClass = 0x50008;
constexpr int kSheetCaption = 8115, kPageTitle = 8730;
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
    pages->SetToolBarResource(511);
    pages->SetMenuResource(3);
    std::string caption;
    LfGetNotifyResourceString(kSheetCaption, caption);
    const unsigned long long style = styleLow | (static_cast<unsigned long long>(styleHigh) << 32);
    unsigned status = LfCreateWidgetBasic(8, pages, parent, caption.c_str(), style, id);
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
    pages->m_editor = editor;
    return status;
}

/*
 * Builds a property sheet with two shader editors, both set to the same shader class and advanced
 * level. The create routine checks the widget's class and calls Build, which makes the sheet, then
 * each page with its editor, and sets an editor's options only once its window exists. The
 * argument mode comes last, when both editors are there to receive it.
 */
#include "Widgets/LcWidgetTextureSpaceEdit.h"

#include "Utils/LcResourceScope.h"
#include "Widgets/LcWidgetPropertyPage.h"
#include "Widgets/LcWidgetShaderEditor.h"

#include <cstdint>

namespace
{
constexpr unsigned kTextureSpaceClass = 0x50005, kArgModeKey = 0x330001, kArgMode = 2;
constexpr int kEditorTitle = 8500, kLayoutTitle = 8685;
} // namespace

LcWidgetTextureSpaceEdit::LcWidgetTextureSpaceEdit()
{
    SetType(kType);
    SetBaseType(kType);
}

LcWidgetTextureSpaceEdit::~LcWidgetTextureSpaceEdit() = default;

void LcWidgetTextureSpaceEdit::Reset()
{
    // Cleared before the base class resets, so the getters no longer hand out the editors.
    m_editor = nullptr;
    m_layout = nullptr;
    LcWidgetPropertySheet::Reset();
}

unsigned LcWidgetTextureSpaceEdit::Build(void *parent, unsigned styleLow, unsigned styleHigh, unsigned id)
{
    unsigned status = LfCreateEditorSheet(*this, parent, styleLow, styleHigh, id);
    if (status & 2)
        return status;

    status = LfMakeEditorPage(*this, kEditorTitle, m_owned, &m_editorPage, &m_editor);
    // The window decides, not the status: the options below need one. Without it the result must
    // still read as a failure, so a status lacking bit 2 is replaced by 0x40000006, which has that
    // bit set.
    if (!m_editor || !m_editor->HasWindow())
        return (status & 2) ? status : 0x40000006;
    m_editor->SetShaderEditorType(kTextureSpaceClass);
    m_editor->EnableAddEntityOnDrop(1);
    m_editor->ShowTextureSpaceSubset(0);
    m_editor->SetLevel(eSHADER_EDITOR_LEVEL_ADVANCED);
    m_editor->EnableAlwaysApplyChanges(1);

    status = LfMakeEditorPage(*this, kLayoutTitle, m_owned, &m_layoutPage, &m_layout);
    if (!m_layout || !m_layout->HasWindow())
        return (status & 2) ? status : 0x40000006;
    m_layout->SetShaderEditorType(kTextureSpaceClass);
    m_layout->EnableAddEntityOnDrop(1);
    // Here the subset is on and the shader combo off, the reverse of the first page's subset
    // setting.
    m_layout->ShowTextureSpaceSubset(1);
    m_layout->ShowShaderCombo(0);
    m_layout->SetTextureSpace2DEditor(1);
    m_layout->SetLevel(eSHADER_EDITOR_LEVEL_ADVANCED);
    m_layout->EnableAlwaysApplyChanges(1);

    // The sheet passes the argument mode on to every editor.
    ModifyControl(kArgModeKey, reinterpret_cast<void *>(uintptr_t{kArgMode}), 1);
    // Each editor also gets the mode directly, under the same code 0x330001 that the sheet was
    // given.
    m_editor->SetShaderArgMode(kArgMode);
    m_layout->SetShaderArgMode(kArgMode);
    // This is the layout page's status; the answers of the option calls are not collected.
    return status;
}

long LcWidgetTextureSpaceEdit::CreateForWidget(LcWidget *widget, void *parent, const char *,
                                               unsigned styleLow, unsigned styleHigh, unsigned id)
{
    LcResourceScope scope;
    // Null and widgets of another class both end as null here.
    auto *edit = dynamic_cast<LcWidgetTextureSpaceEdit *>(widget);
    if (!edit)
        return 0x40000002;
    return edit->Build(parent, styleLow, styleHigh, id);
}

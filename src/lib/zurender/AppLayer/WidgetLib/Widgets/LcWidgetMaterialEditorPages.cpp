/*
 * Builds and maintains a property sheet whose pages each hold a shader editor for one class. A
 * class number maps to a slot, and that slot indexes the titles, the pages and the editors alike.
 * Creation fills the slots in order through MakeSlot; later calls replace or remove single pages
 * through the same slot arrays. The argument mode is set only after the pages exist, once on the
 * sheet and once on each editor.
 */
#include "Widgets/LcWidgetMaterialEditorPages.h"

#include "Utils/LcResourceScope.h"
#include "Widgets/LcWidgetPropertyPage.h"
#include "Widgets/LcWidgetShaderEditor.h"

#include <QCoreApplication>
#include <QResizeEvent>

namespace
{
constexpr unsigned kFirstClass = 0x50001;
// Page titles by slot.
constexpr int kTitles[LcWidgetMaterialEditorPages::eCOUNT] = {8502, 8504, 8505, 8506, 8500};
constexpr unsigned kModeControl = 0x330001, kArgMode = 2;
} // namespace

LcWidgetMaterialEditorPages::LcWidgetMaterialEditorPages()
{
    SetType(kType);
    SetBaseType(kType);
}

LcWidgetMaterialEditorPages::~LcWidgetMaterialEditorPages() = default;

int LcWidgetMaterialEditorPages::SlotOf(unsigned shaderClass)
{
    // The class numbers run in slot order, so the offset from the first is the slot: 0x50003 gives
    // 2, while 0x50006 is one past the end and gives -1.
    return shaderClass >= kFirstClass && shaderClass < kFirstClass + eCOUNT
               ? static_cast<int>(shaderClass - kFirstClass)
               : -1;
}

unsigned LcWidgetMaterialEditorPages::MakeSlot(int slot)
{
    LcWidgetPropertyPage *page = nullptr;
    LcWidgetShaderEditor *editor = nullptr;
    const unsigned status = LfMakeEditorPage(*this, kTitles[slot], m_owned, &page, &editor);
    // Stored before the status test, whereas the editor is recorded only on success. A slot may
    // therefore have a page and no editor, which is why the loops over m_editors test each entry.
    m_pages[slot] = page;
    if (status & 2)
        return status;
    // The inverse of SlotOf: slot 4 gives class 0x50005.
    editor->SetShaderEditorType(kFirstClass + static_cast<unsigned>(slot));
    editor->EnableAddEntityOnDrop(1);
    if (slot == eTEXTURE_SPACE)
        editor->ShowTextureSpaceSubset(1);
    m_editors[slot] = editor;
    return status;
}

unsigned LcWidgetMaterialEditorPages::AddEditorNewPage(unsigned shaderClass, unsigned level)
{
    LcResourceScope scope;
    const int slot = SlotOf(shaderClass);
    if (slot < 0)
        return 2;
    // A page of the class already there is replaced.
    if (m_pages[slot])
        RemovePage(shaderClass);
    const unsigned status = MakeSlot(slot);
    if (status & 2)
        return status;
    // Not null here, because MakeSlot records the editor whenever its status has bit 1 clear.
    LcWidgetShaderEditor *editor = m_editors[slot];
    editor->SetShaderArgLevel(level);
    m_pages[slot]->SetActive(1, 1);
    editor->SetActive(1, 1);
    if (QWidget *sheet = GetWindow()) {
        // Old and new size are equal: the event only makes the sheet run its resize handling for
        // the new page. sendEvent delivers it before returning, so it can live on the stack.
        QResizeEvent relayout(sheet->size(), sheet->size());
        QCoreApplication::sendEvent(sheet, &relayout);
    }
    // The mode travels as the pointer value itself; there is no object behind it.
    ModifyControl(kModeControl, reinterpret_cast<void *>(uintptr_t{kArgMode}), 1);
    // The sheet's children are its tab control's; each editor is told
    // directly.
    for (LcWidgetShaderEditor *e : m_editors)
        if (e)
            e->SetShaderArgMode(kArgMode);
    return status;
}

unsigned LcWidgetMaterialEditorPages::RemovePage(unsigned shaderClass)
{
    LcResourceScope scope;
    const int slot = SlotOf(shaderClass);
    if (slot < 0 || !m_pages[slot])
        return 2;
    // Needs both handles, so the slot is cleared only afterwards. The editor may be null if its
    // creation failed.
    LfDropEditorPage(*this, m_owned, m_pages[slot], m_editors[slot]);
    // Page and editor are gone: nothing keeps pointing at them.
    m_pages[slot] = nullptr;
    m_editors[slot] = nullptr;
    return 0;
}

unsigned LcWidgetMaterialEditorPages::SetShaderArgLevel(unsigned level)
{
    unsigned status = 0;
    // One failing editor does not stop the rest: 0 | 0x40000082 | 0 still reports 0x40000082. With
    // no editors the result is 0.
    for (LcWidgetShaderEditor *editor : m_editors)
        if (editor)
            status |= editor->SetShaderArgLevel(level);
    return status;
}

void LcWidgetMaterialEditorPages::Reset()
{
    // The loop variable is a reference to the array element; a plain pointer would clear only a
    // copy.
    for (LcWidgetShaderEditor *&editor : m_editors)
        editor = nullptr;
    LcWidgetPropertySheet::Reset();
}

long LcWidgetMaterialEditorPages::CreateForWidget(LcWidget *widget, void *parent, const char *,
                                                  unsigned styleLow, unsigned styleHigh, unsigned id)
{
    LcResourceScope scope;
    auto *pages = dynamic_cast<LcWidgetMaterialEditorPages *>(widget);
    // The routine records pages and editors in the widget: a plain widget
    // of the type cannot take them.
    if (!pages)
        return 0x40000002;
    unsigned status = LfCreateEditorSheet(*pages, parent, styleLow, styleHigh, id);
    if (status & 2)
        return status;
    // The first failure ends creation, and the slots filled before it stay recorded in the widget.
    for (int slot = 0; slot < eCOUNT; ++slot) {
        status = pages->MakeSlot(slot);
        if (status & 2)
            return status;
    }
    pages->ModifyControl(kModeControl, reinterpret_cast<void *>(uintptr_t{kArgMode}), 1);
    for (LcWidgetShaderEditor *e : pages->m_editors)
        if (e)
            e->SetShaderArgMode(kArgMode);
    // This is the status of the last slot made; the mode calls above do not change it.
    return status;
}

#pragma once
// What the material and lighting editor widgets share: creating their
// sheet, making a property page in it with a shader editor on it, and
// taking such a page out again, windows and handles together.
#include "Widgets/LcShaderEditor.h"
#include "Widgets/LcWidgetPropertyPage.h"
#include "Widgets/LcWidgetPropertySheet.h"
#include "Widgets/LcWidgetShaderEditor.h"

#include <memory>
#include <new>
#include <vector>

// The handles a sheet widget made for its pages; it owns them, the windows
// belong to the sheet.
using LtOwnedHandles = std::vector<std::unique_ptr<LcWidget>>;

// A new handle of type T kept in owned, or null when memory runs out.
template <class T>
T *LfOwnHandle(LtOwnedHandles &owned)
{
    try {
        auto handle = std::make_unique<T>();
        T *raw = handle.get();
        owned.push_back(std::move(handle));
        return raw;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// The sheet's window under the shared caption: 0 or the status of the
// create.
unsigned LfCreateSheet(LcWidgetPropertySheet &sheet, void *parent, unsigned styleLow, unsigned styleHigh,
                       unsigned id);
// The first step of the pages widgets' create routines: the sheet's tool
// bar and menu resources, then its window under the shared caption. 0 or
// the status of the create.
unsigned LfCreateEditorSheet(LcWidgetPropertySheet &sheet, void *parent, unsigned styleLow,
                             unsigned styleHigh, unsigned id);
// Makes a page titled by string title in the sheet's window and a shader
// editor that fills it; both handles go into owned. 0, 0x40000006 when a
// handle cannot be made, or the failing status of a create.
unsigned LfMakeEditorPage(LcWidgetPropertySheet &sheet, int title, LtOwnedHandles &owned,
                          LcWidgetPropertyPage **page, LcWidgetShaderEditor **editor);
// Makes a page titled by string title in the sheet's window; its handle
// goes into owned. 0, 0x40000002 when the sheet has no window, 0x40000006
// when the handle cannot be made, or the failing status of a create.
unsigned LfMakeSheetPage(LcWidgetPropertySheet &sheet, int title, LtOwnedHandles &owned,
                         LcWidgetPropertyPage **page);
// Creates the widget in the window of a page (or of any widget) under the
// name, with the visible, splittable, entity-taking style every part of a
// sheet has: the create's status (0x40000002 without a window).
unsigned LfPlaceWidget(LcWidget &widget, const LcWidget &on, const char *name = "");
// Takes the page out of the sheet and destroys it with its editor; their
// handles leave owned.
void LfDropEditorPage(LcWidgetPropertySheet &sheet, LtOwnedHandles &owned, LcWidgetPropertyPage *page,
                      LcWidgetShaderEditor *editor);
// The window of a shader editor handle, or null.
inline LcShaderEditor *LfShaderEditorWindow(const LcWidgetShaderEditor *editor)
{
    return editor ? dynamic_cast<LcShaderEditor *>(editor->GetWindow()) : nullptr;
}

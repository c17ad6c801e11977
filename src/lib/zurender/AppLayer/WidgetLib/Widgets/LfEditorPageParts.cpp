/*
 * Builds the pages of a property sheet that carry shader editors and takes them out again. The
 * sheet needs its window first, because LfMakeSheetPage makes a page inside that window;
 * LfMakeEditorPage then lays an editor over such a page, and LfDropEditorPage undoes both. Handles
 * live in the caller's vector while the windows hang in the Qt parent chain, so the two are
 * released separately. In every status the bit of value 2 marks failure: 0x40000002 and 0x40000006
 * both carry it.
 */
#include "Widgets/LfEditorPageParts.h"

#include "Api/LcApplication.h"
#include "Api/LfCreateWidgetBasic.h"
#include "CWidgets/LcPropertySheet.h"
#include "Utils/LfTexts.h"

#include <QVBoxLayout>
#include <algorithm>
#include <new>
#include <string>

namespace
{
constexpr unsigned long long kPartStyle = 0x261;
constexpr int kSheetCaption = 8115;

void Release(LtOwnedHandles &owned, LcWidget *handle)
{
    if (!handle)
        return;
    // The application is told while the handle still exists; after the erase the pointer would
    // dangle.
    if (LcApplication *app = LfApp(); app && app->IsInitialised())
        app->WidgetWindowDestroyed(handle);
    owned.erase(
        std::remove_if(owned.begin(), owned.end(), [handle](const auto &h) { return h.get() == handle; }),
        owned.end());
}
} // namespace

unsigned LfMakeSheetPage(LcWidgetPropertySheet &sheet, int title, LtOwnedHandles &owned,
                         LcWidgetPropertyPage **page)
{
    *page = nullptr;
    auto *sheetWindow = dynamic_cast<LcPropertySheet *>(sheet.GetWindow());
    if (!sheetWindow)
        return 0x40000002;
    std::string text;
    LfGetNotifyResourceString(title, text);
    LcWidgetPropertyPage *made = LfOwnHandle<LcWidgetPropertyPage>(owned);
    if (!made)
        return 0x40000006;
    *page = made;
    // The handle is already in owned and in *page, so after a failed create the caller still has
    // what LfDropEditorPage needs.
    const unsigned status = made->Create(sheetWindow, text.c_str(), kPartStyle);
    if (status & 2)
        return status;
    sheetWindow->AddPage(made->GetWindow(), QString::fromStdString(text));
    return sheetWindow->PostCreate();
}

unsigned LfPlaceWidget(LcWidget &widget, const LcWidget &on, const char *name)
{
    QWidget *window = on.GetWindow();
    if (!window)
        return 0x40000002;
    return widget.Create(window, name, kPartStyle);
}

unsigned LfMakeEditorPage(LcWidgetPropertySheet &sheet, int title, LtOwnedHandles &owned,
                          LcWidgetPropertyPage **page, LcWidgetShaderEditor **editor)
{
    *editor = nullptr;
    unsigned status = LfMakeSheetPage(sheet, title, owned, page);
    if (status & 2)
        return status;
    QWidget *pageWindow = (*page)->GetWindow();
    LcWidgetShaderEditor *shaderEditor = LfOwnHandle<LcWidgetShaderEditor>(owned);
    if (!shaderEditor)
        return 0x40000006;
    *editor = shaderEditor;
    // A failure here leaves the page in the sheet, with both out pointers set.
    status = shaderEditor->Create(pageWindow, "", kPartStyle);
    if (status & 2)
        return status;
    // The page has no layout of its own: the editor fills it.
    auto *fill = new QVBoxLayout(pageWindow);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(shaderEditor->GetWindow());
    return 0;
}

void LfDropEditorPage(LcWidgetPropertySheet &sheet, LtOwnedHandles &owned, LcWidgetPropertyPage *page,
                      LcWidgetShaderEditor *editor)
{
    // The window is fetched before the page's handle is released, since the handle cannot be asked
    // for it afterwards.
    QWidget *pageWindow = page ? page->GetWindow() : nullptr;
    if (pageWindow) {
        const int index = sheet.GetPageIndex(page);
        // The qualified call runs the base class's RemovePage even where a derived sheet overrides
        // it.
        if (index >= 0)
            sheet.LcWidgetPropertySheet::RemovePage(index);
    }
    Release(owned, editor);
    Release(owned, page);
    // Deleting the page's window deletes the editor's window with it, as its Qt child. A null
    // window makes this a no-op.
    delete pageWindow;
}

unsigned LfCreateSheet(LcWidgetPropertySheet &sheet, void *parent, unsigned styleLow, unsigned styleHigh,
                       unsigned id)
{
    std::string caption;
    LfGetNotifyResourceString(kSheetCaption, caption);
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined: high 1 and low 0x261 give 0x100000261.
    const unsigned long long style = styleLow | (static_cast<unsigned long long>(styleHigh) << 32);
    return LfCreateWidgetBasic(8, &sheet, parent, caption.c_str(), style, id);
}

unsigned LfCreateEditorSheet(LcWidgetPropertySheet &sheet, void *parent, unsigned styleLow,
                             unsigned styleHigh, unsigned id)
{
    sheet.SetToolBarResource(511);
    sheet.SetMenuResource(3);
    return LfCreateSheet(sheet, parent, styleLow, styleHigh, id);
}

#include "Widgets/LcWidgetPropertySheet.h"

#include "CWidgets/LcPropertySheet.h"
#include "Utils/LcResourceScope.h"
#include "Widgets/LcWidgetPropertyPage.h"
#include "Widgets/LfWidgetChannels.h"

#include <QTabWidget>

namespace
{
constexpr unsigned kNoSheet = 2;

// The sheet's tab control: the framework sheet's, or a tab widget itself.
QTabWidget *Sheet(const LcWidget &widget)
{
    if (auto *sheet = dynamic_cast<LcPropertySheet *>(widget.GetWindow()))
        return sheet->TabControl();
    return qobject_cast<QTabWidget *>(widget.GetWindow());
}
} // namespace

unsigned LcWidgetPropertySheet::SetActivePage(int index)
{
    LcResourceScope scope;
    QTabWidget *sheet = Sheet(*this);
    if (!sheet)
        return kNoSheet;
    sheet->setCurrentIndex(index);
    return 0;
}

unsigned LcWidgetPropertySheet::RemovePage(int index)
{
    LcResourceScope scope;
    QTabWidget *sheet = Sheet(*this);
    if (!sheet)
        return kNoSheet;
    sheet->removeTab(index);
    return 0;
}

int LcWidgetPropertySheet::GetPageIndex(LcWidgetPropertyPage *page) const
{
    LcResourceScope scope;
    QTabWidget *sheet = Sheet(*this);
    if (!sheet)
        return static_cast<int>(kNoSheet);
    return page && page->GetWindow() ? sheet->indexOf(page->GetWindow()) : -1;
}

unsigned LcWidgetPropertySheet::SetParentControl(int on)
{
    return LfWidgetCodeWord(*this, kParentControlCode, on ? 1u : 0u);
}

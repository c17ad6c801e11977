#pragma once
// LcWidgetPropertySheet: the handle of a property sheet, a tab widget of
// pages. Page selection, removal and look-up act on the sheet directly and
// answer 2 while the handle has no window.
#include "Api/LcWidget.h"

class LcWidgetPropertyPage;

class LcWidgetPropertySheet : public LcWidget
{
public:
    static constexpr unsigned kParentControlCode = 0x80001;

    LcWidgetPropertySheet() : LcWidget(8) {}
    ~LcWidgetPropertySheet() override = default;

    unsigned SetActivePage(int index);
    unsigned RemovePage(int index);
    // The page's index in the sheet (-1 when it is none of its pages), or 2
    // without a window.
    int GetPageIndex(LcWidgetPropertyPage *page) const;
    unsigned SetParentControl(int on);
    // Called while the sheet's window goes, with the page active last.
    virtual void LastPageSetActiveAfterDestroy(int) {}
};

/*
 * Forwards the session view, or a function that supplies it, to the list window behind the handle;
 * while that window is no ZurenderMfcListCtrl, both calls change nothing and return
 * LcFw::kNotReady.
 */
#include "panels/ZurenderWidgetListCtrl.h"

#include "Api/LcFwTypes.h"
#include "panels/ZurenderMfcListCtrl.h"

unsigned ZurenderWidgetListCtrl::SetSessionView(ZurenderSessionView *view)
{
    auto *list = dynamic_cast<ZurenderMfcListCtrl *>(GetWindow());
    if (!list)
        return LcFw::kNotReady;
    list->SetSessionView(view);
    return 0;
}

unsigned ZurenderWidgetListCtrl::SetSessionViewSource(std::function<ZurenderSessionView *()> source)
{
    auto *list = dynamic_cast<ZurenderMfcListCtrl *>(GetWindow());
    if (!list)
        return LcFw::kNotReady;
    list->SetSessionViewSource(std::move(source));
    return 0;
}

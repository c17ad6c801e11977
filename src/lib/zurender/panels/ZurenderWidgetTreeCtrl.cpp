/*
 * Passes a session view, or a function that supplies one, on to the tree control behind the widget
 * handle; both calls need that control to have been created first.
 */
#include "panels/ZurenderWidgetTreeCtrl.h"

#include "Api/LcFwTypes.h"
#include "panels/ZurenderMfcTreeCtrl.h"

unsigned ZurenderWidgetTreeCtrl::SetSessionView(ZurenderSessionView *view)
{
    auto *tree = dynamic_cast<ZurenderMfcTreeCtrl *>(GetWindow());
    if (!tree)
        return LcFw::kNotReady;
    tree->SetSessionView(view);
    return 0;
}

unsigned ZurenderWidgetTreeCtrl::SetSessionViewSource(std::function<ZurenderSessionView *()> source)
{
    auto *tree = dynamic_cast<ZurenderMfcTreeCtrl *>(GetWindow());
    if (!tree)
        return LcFw::kNotReady;
    tree->SetSessionViewSource(std::move(source));
    return 0;
}

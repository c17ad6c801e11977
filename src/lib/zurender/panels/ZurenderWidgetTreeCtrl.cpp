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

/*
 * Finds the archive manager's tree and list inside its window, makes plain ones on request, and
 * passes tool bar presses on to the window.
 */
#include "Widgets/LcWidgetArchiveManager.h"

#include "Api/LcFwTypes.h"
#include "Api/LfRouting.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "Widgets/LfFirstChildWidget.h"

#include <new>

LcWidgetTreeCtrl *LcWidgetArchiveManager::GetTreeCtrl() const
{
    // The cast gives null both when no such child is found and when the child of that type is
    // another class.
    return dynamic_cast<LcWidgetTreeCtrl *>(LfFirstChildWidget(*this, 6));
}

LcWidgetListCtrl *LcWidgetArchiveManager::GetListCtrl() const
{
    return dynamic_cast<LcWidgetListCtrl *>(LfFirstChildWidget(*this, 5));
}

unsigned LcWidgetArchiveManager::OnButtonPress(LcToolBar &bar, unsigned button)
{
    // Without a window the press is dropped, and the answer is still 0.
    if (QWidget *window = GetWindow())
        LfSendGenMsgToWindow(window, LcFwId::LFM_ButtonPress, &bar,
                             reinterpret_cast<void *>(static_cast<uintptr_t>(button)), nullptr, 0);
    return 0;
}

LcWidgetTreeCtrl *LcWidgetArchiveManager::NewTreeCtrl()
{
    try {
        return new LcWidgetTreeCtrl;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

LcWidgetListCtrl *LcWidgetArchiveManager::NewListCtrl()
{
    try {
        return new LcWidgetListCtrl;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

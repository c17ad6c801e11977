/*
 * Holds one process-wide hook for status prompts and finds the base window behind a window object
 * by asking the application for a dialog, then a frame, then a widget.
 */
#include "Utils/LfAppHelpers.h"

#include "Api/LcApplication.h"
#include "Api/LcDialogWindow.h"
#include "Api/LcFrameWindow.h"
#include "Api/LcWidget.h"
#include "CWidgets/LcBaseWnd.h"

namespace
{
// Used on the user-interface thread only, as the menus that install it.
LtStatusMessageHook g_hook = nullptr;
} // namespace

LtStatusMessageHook LfSetStatusMessageHook(LtStatusMessageHook hook)
{
    // The caller gets the old hook so that it can install it again later.
    const LtStatusMessageHook previous = g_hook;
    g_hook = hook;
    return previous;
}

LtStatusMessageHook LfGetStatusMessageHook()
{
    return g_hook;
}

LcBaseWnd *LfGetBaseWnd(void *window)
{
    LcApplication *app = LfApp();
    if (!app || !window)
        return nullptr;
    // The first match decides: a dialog whose window is no LcBaseWnd gives null, and the frame
    // lookup is not tried.
    if (LcDialogWindow *dialog = app->DialogFromWinObject(window))
        return dynamic_cast<LcBaseWnd *>(dialog->GetWindow());
    if (LcFrameWindow *frame = app->FrameFromWinObject(window))
        return dynamic_cast<LcBaseWnd *>(frame->GetWindow());
    if (LcWidget *widget = app->WidgetFromWinObject(window))
        if (widget->GetBaseType() == 12 || widget->GetBaseType() == 13)
            return dynamic_cast<LcBaseWnd *>(widget->GetWindow());
    return nullptr;
}

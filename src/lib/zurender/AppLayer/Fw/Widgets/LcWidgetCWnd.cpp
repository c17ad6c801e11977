/*
 * Turns each setter into one style-bit change or one control code sent through the shared channel
 * helpers.
 */
#include "Widgets/LcWidgetCWnd.h"

#include "Widgets/LfWidgetChannels.h"

unsigned LcWidgetCWnd::EnableAcceptDragDrop(int on)
{
    return LfWidgetFlag(*this, kAcceptDragDrop, on);
}

unsigned LcWidgetCWnd::EnableAutoPaint(int on)
{
    return LfWidgetFlag(*this, kAutoPaint, on);
}

unsigned LcWidgetCWnd::EnableTimer(int period)
{
    // A period of -1 arrives as all one bits and reads back as -1 through intptr_t.
    return LfWidgetCodeWord(*this, kTimerCode, static_cast<uintptr_t>(static_cast<intptr_t>(period)));
}

#pragma once
// LcWidgetCWnd: the handle of a plain framework window (LcCWnd) and the
// base of the handles whose controls are built on one. The control calls
// OnTimer at every tick of the timer EnableTimer starts.
#include "Api/LcWidget.h"

class LcWidgetCWnd : public LcWidget
{
public:
    static constexpr unsigned long long kAcceptDragDrop = 0x10000, kAutoPaint = 0x20000;
    static constexpr unsigned kTimerCode = 0xB0000;

    LcWidgetCWnd() : LcWidget(11) {}
    ~LcWidgetCWnd() override = default;

    unsigned EnableAcceptDragDrop(int on);
    unsigned EnableAutoPaint(int on);
    // A period in milliseconds; 0 or less stops the timer.
    unsigned EnableTimer(int period);
    // 0 when the tick is consumed; anything else lets the control's own
    // handling run.
    virtual int OnTimer() { return 0; }
};

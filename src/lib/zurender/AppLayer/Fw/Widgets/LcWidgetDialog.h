#pragma once
// LcWidgetDialog: the handle of a framework dialog used as a widget. The
// dialog calls OnTimer at every tick of the timer EnableTimer starts.
#include "Api/LcWidget.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetDialog : public LcWidget
{
public:
    static constexpr unsigned kTimerCode = 0xE0000;

    LcWidgetDialog() : LcWidget(14) {}
    ~LcWidgetDialog() override = default;
    unsigned EnableTimer(int period)
    {
        return LfWidgetCodeWord(*this, kTimerCode, static_cast<uintptr_t>(static_cast<intptr_t>(period)));
    }
    // 0 when the tick is consumed; anything else lets the dialog's own
    // handling run.
    virtual int OnTimer() { return 0; }
};

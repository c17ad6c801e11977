#pragma once
// LcWidgetPropertyPage: the handle of one page of a property sheet; its
// sheet places it, so moving the handle leaves it where it is.
#include "Api/LcWidget.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetPropertyPage : public LcWidget
{
public:
    static constexpr unsigned long long kAutoPaint = 0x10000;
    static constexpr unsigned kImageResourceCode = 0x90000, kIconResourceCode = 0x90001;

    LcWidgetPropertyPage() : LcWidget(9) {}
    ~LcWidgetPropertyPage() override = default;
    unsigned EnableAutoPaint(int on) { return LfWidgetFlag(*this, kAutoPaint, on); }
    unsigned SetImageResource(unsigned id) { return LfWidgetCodeWord(*this, kImageResourceCode, id); }
    unsigned SetIconResource(unsigned id) { return LfWidgetCodeWord(*this, kIconResourceCode, id); }
    // A page is placed by its sheet: 0, and the page stays (0x40000082
    // without a window).
    unsigned MoveWindow(int, int, int, int, int) const override { return HasWindow() ? 0 : 0x40000082; }
};

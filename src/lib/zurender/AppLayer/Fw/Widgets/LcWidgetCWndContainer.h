#pragma once
// LcWidgetCWndContainer: the handle of a framework container window that
// holds widgets of its own; the base of the entity explorer's handle and
// of the editor widgets.
#include "Api/LcWidgetContainer.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetCWndContainer : public LcWidgetContainer
{
public:
    static constexpr unsigned long long kAutoPaint = 0x40000000;

    LcWidgetCWndContainer() : LcWidgetContainer(12) {}
    ~LcWidgetCWndContainer() override = default;
    unsigned EnableAutoPaint(int on) { return LfWidgetFlag(*this, kAutoPaint, on); }
};

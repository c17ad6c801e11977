#pragma once
// LcWidgetLightInteractivePlan (widget type 59): The plan view of interactive light placement.
// Every option acts on the created window and answers 0x40000082 before.
#include "Widgets/LcWidgetCWnd.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetPreview;

class LcWidgetLightInteractivePlan : public LcWidgetCWnd
{
public:
    static constexpr unsigned short kType = 59;

    LcWidgetLightInteractivePlan() { SetType(kType); }
    ~LcWidgetLightInteractivePlan() override = default;

    unsigned SetPreview(LcWidgetPreview *preview) { return LfWidgetCode(*this, 0x3B0000, preview); }
};

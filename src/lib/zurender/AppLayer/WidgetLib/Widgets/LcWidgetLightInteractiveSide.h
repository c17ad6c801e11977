#pragma once
// LcWidgetLightInteractiveSide (widget type 60): The side view of interactive light placement.
// Every option acts on the created window and answers 0x40000082 before.
#include "Widgets/LcWidgetCWnd.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetPreview;

class LcWidgetLightInteractiveSide : public LcWidgetCWnd
{
public:
    static constexpr unsigned short kType = 60;

    LcWidgetLightInteractiveSide() { SetType(kType); }
    ~LcWidgetLightInteractiveSide() override = default;

    unsigned SetPreview(LcWidgetPreview *preview) { return LfWidgetCode(*this, 0x3C0000, preview); }
};

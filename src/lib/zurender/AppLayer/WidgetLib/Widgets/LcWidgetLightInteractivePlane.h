#pragma once
// LcWidgetLightInteractivePlane (widget type 86): A plane view of interactive light placement. The type has no create
// routine: creating it answers the framework's 0x40000100.
// Every option acts on the created window and answers 0x40000082 before.
#include "Widgets/LcWidgetCWnd.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetPreview;

class LcWidgetLightInteractivePlane : public LcWidgetCWnd
{
public:
    static constexpr unsigned short kType = 86;

    LcWidgetLightInteractivePlane() { SetType(kType); }
    ~LcWidgetLightInteractivePlane() override = default;

    unsigned SetPreview(LcWidgetPreview *preview) { return LfWidgetCode(*this, 0x560000, preview); }
    unsigned SetProjection(unsigned value) { return LfWidgetCodeWord(*this, 0x560001, value); }
    unsigned SetPosition(unsigned *const position) { return LfWidgetCode(*this, 0x560002, position); }
};

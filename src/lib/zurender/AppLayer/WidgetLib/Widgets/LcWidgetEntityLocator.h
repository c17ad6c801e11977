#pragma once
// LcWidgetEntityLocator (widget type 90): The numeric entity locator dialog.
// Every option acts on the created window and answers 0x40000082 before.
#include "Widgets/LcWidgetDialog.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetEntityLocator : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 90;

    LcWidgetEntityLocator() { SetType(kType); }
    ~LcWidgetEntityLocator() override = default;

    unsigned SetLevel(unsigned value) { return LfWidgetCodeWord(*this, 0x5A0001, value); }
};

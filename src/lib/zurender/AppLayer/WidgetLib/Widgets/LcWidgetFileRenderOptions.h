#pragma once
// LcWidgetFileRenderOptions (widget type 58): The file render options
// dialog, which renders its session view into a file of a fixed type.
#include "Widgets/LcWidgetDialog.h"

class LcWidgetFileRenderOptions : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 58;

    LcWidgetFileRenderOptions() { SetType(kType); }
    ~LcWidgetFileRenderOptions() override = default;
};

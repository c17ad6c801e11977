#pragma once
// LcWidgetStudioLightsOptions (widget type 61): the options of one light
// studio (studio and shadow modes, shadow resolution, fixed switch).
#include "Widgets/LcWidgetDialog.h"

class LcWidgetStudioLightsOptions : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 61;

    LcWidgetStudioLightsOptions() { SetType(kType); }
    ~LcWidgetStudioLightsOptions() override = default;
};

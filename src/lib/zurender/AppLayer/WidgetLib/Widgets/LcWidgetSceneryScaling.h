#pragma once
// LcWidgetSceneryScaling (widget type 53): the scenery scaling window.
#include "Widgets/LcWidgetCWnd.h"

class LcWidgetSceneryScaling : public LcWidgetCWnd
{
public:
    static constexpr unsigned short kType = 53;

    LcWidgetSceneryScaling() { SetType(kType); }
    ~LcWidgetSceneryScaling() override = default;
};

#pragma once
// LcWidgetSceneryRotation (widget type 57): the scenery rotation window.
#include "Widgets/LcWidgetCWnd.h"

class LcWidgetSceneryRotation : public LcWidgetCWnd
{
public:
    static constexpr unsigned short kType = 57;

    LcWidgetSceneryRotation() { SetType(kType); }
    ~LcWidgetSceneryRotation() override = default;
};

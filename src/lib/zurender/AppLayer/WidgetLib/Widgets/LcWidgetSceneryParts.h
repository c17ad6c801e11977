#pragma once
// LcWidgetSceneryParts (widget type 54): the scenery parts window.
#include "Widgets/LcWidgetCWnd.h"

class LcWidgetSceneryParts : public LcWidgetCWnd
{
public:
    static constexpr unsigned short kType = 54;

    LcWidgetSceneryParts() { SetType(kType); }
    ~LcWidgetSceneryParts() override = default;
};

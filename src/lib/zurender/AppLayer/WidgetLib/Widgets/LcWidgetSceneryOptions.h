#pragma once
// LcWidgetSceneryOptions (widget type 55): the scenery options dialog.
#include "Widgets/LcWidgetDialog.h"

class LcWidgetSceneryOptions : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 55;

    LcWidgetSceneryOptions() { SetType(kType); }
    ~LcWidgetSceneryOptions() override = default;
};

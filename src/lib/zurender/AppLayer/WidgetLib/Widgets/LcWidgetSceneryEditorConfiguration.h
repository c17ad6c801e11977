#pragma once
// LcWidgetSceneryEditorConfiguration (widget type 84): the scenery's size,
// vector and turn angle in full.
#include "Widgets/LcWidgetDialog.h"

class LcWidgetSceneryEditorConfiguration : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 84;

    LcWidgetSceneryEditorConfiguration() { SetType(kType); }
    ~LcWidgetSceneryEditorConfiguration() override = default;
};

#pragma once
// LcWidgetSceneryEditorOptions (widget type 85): the scenery editor
// options dialog. It has no options of its own.
#include "Widgets/LcWidgetDialog.h"

class LcWidgetSceneryEditorOptions : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 85;

    LcWidgetSceneryEditorOptions() { SetType(kType); }
    ~LcWidgetSceneryEditorOptions() override = default;
};

#pragma once
// LcWidgetSceneryEditor (widget type 52): the scenery editor, a container
// of the kind combo and the scaling, parts and rotation windows.
#include "Widgets/LcWidgetCWndContainer.h"

class LcWidgetSceneryEditor : public LcWidgetCWndContainer
{
public:
    static constexpr unsigned short kType = 52;

    LcWidgetSceneryEditor() { SetType(kType); }
    ~LcWidgetSceneryEditor() override = default;
};

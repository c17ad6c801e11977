#pragma once
// LcWidgetRadiosityEditor (widget type 80): a container that holds one
// radiosity refinement dialog (type 81) and nothing else.
#include "Widgets/LcWidgetCWndContainer.h"

class LcWidgetRadiosityEditor : public LcWidgetCWndContainer
{
public:
    static constexpr unsigned short kType = 80;

    LcWidgetRadiosityEditor() { SetType(kType); }
    ~LcWidgetRadiosityEditor() override = default;
};

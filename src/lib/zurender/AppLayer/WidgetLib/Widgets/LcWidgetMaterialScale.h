#pragma once
// LcWidgetMaterialScale (widget type 79): the material scale control, one
// number of a kit material with a caption, a drag thumb and an edit.
#include "Widgets/LcWidgetCWnd.h"

class LcWidgetMaterialScale : public LcWidgetCWnd
{
public:
    static constexpr unsigned short kType = 79;

    LcWidgetMaterialScale() { SetType(kType); }
    ~LcWidgetMaterialScale() override = default;
};

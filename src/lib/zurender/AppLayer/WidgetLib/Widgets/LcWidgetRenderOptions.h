#pragma once
// LcWidgetRenderOptions (widget type 56): The render options dialog, which
// chooses the render method of a session view and starts its render.
#include "Widgets/LcWidgetDialog.h"

class LcWidgetRenderOptions : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 56;

    LcWidgetRenderOptions() { SetType(kType); }
    ~LcWidgetRenderOptions() override = default;
};

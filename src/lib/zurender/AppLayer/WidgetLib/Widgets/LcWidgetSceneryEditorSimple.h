#pragma once
// LcWidgetSceneryEditorSimple (widget type 99): the simple scenery editor.
// SetScaleResolution sets the step of both its thumb wheels (the thumb
// wheels' resolution numbers).
#include "Widgets/LcWidgetDialog.h"

class LcWidgetSceneryEditorSimple : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 99;
    static constexpr unsigned kResolutionControl = 0x630001;

    LcWidgetSceneryEditorSimple() { SetType(kType); }
    ~LcWidgetSceneryEditorSimple() override = default;

    unsigned SetScaleResolution(unsigned resolution)
    {
        return LfWidgetCodeWord(*this, kResolutionControl, resolution);
    }
};

#pragma once
// LcWidgetRadiosityEditorBasic (widget type 81): the radiosity refinement
// dialog of the session's current scene.
#include "Widgets/LcWidgetDialog.h"

class LcWidgetRadiosityEditorBasic : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 81;

    LcWidgetRadiosityEditorBasic() { SetType(kType); }
    ~LcWidgetRadiosityEditorBasic() override = default;
};

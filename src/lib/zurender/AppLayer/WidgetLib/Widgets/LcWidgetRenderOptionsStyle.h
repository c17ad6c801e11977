#pragma once
// LcWidgetRenderOptionsStyle (widget type 89): The render style options dialog,
// which edits the render style of the current session view in a shader editor.
#include "Widgets/LcWidgetDialog.h"

class LcWidgetRenderOptionsStyle : public LcWidgetDialog
{
public:
    static constexpr unsigned short kType = 89;

    LcWidgetRenderOptionsStyle() { SetType(kType); }
    ~LcWidgetRenderOptionsStyle() override = default;
};

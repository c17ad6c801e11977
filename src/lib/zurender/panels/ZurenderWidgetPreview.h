#pragma once
// ZurenderWidgetPreview: the handle of the module's preview (widget type
// 1005, a ZurenderMfcPreview).
#include "Widgets/LcWidgetPreview.h"

class ZurenderSheet;

class ZurenderWidgetPreview : public LcWidgetPreview
{
public:
    static constexpr unsigned short kType = 1005;
    ZurenderWidgetPreview() { SetType(kType); }

    // Hands the sheet to the preview: 0, or 0x40000082 before the preview
    // exists.
    unsigned SetSheet(ZurenderSheet *sheet);
};

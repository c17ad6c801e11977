#pragma once
// ZurenderWidgetDropZone: the framework's drop-zone handle with the
// module's widget type (the module drop-zone control, 1003).
#include "Widgets/LcWidgetDropZone.h"

#include "panels/ZurenderWidgets.h"

class ZurenderWidgetDropZone : public LcWidgetDropZone
{
public:
    ZurenderWidgetDropZone() { SetType(kZurenderDropZoneCtrlType); }
    ~ZurenderWidgetDropZone() override = default;
};

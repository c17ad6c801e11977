#pragma once
// LcWidgetName: the handle of a name control, which shows and edits the
// name of one entity.
#include "Widgets/LcWidgetCWnd.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetName : public LcWidgetCWnd
{
public:
    LcWidgetName() { SetType(18); }
    ~LcWidgetName() override = default;
    unsigned SetNameConfig(unsigned config) { return LfWidgetCodeWord(*this, 0x120000, config); }
    unsigned OverrideEntityName(const char *name) { return LfWidgetCode(*this, 0x120001, name); }
    unsigned SetDescriptorText(const char *text) { return LfWidgetCode(*this, 0x120002, text); }
    unsigned SetNamedEntity(_LtEntity *entity) { return LfWidgetCode(*this, 0x120003, entity); }
    unsigned SetEntityMask(_LtEntityMask *mask) { return LfWidgetCode(*this, 0x120004, mask); }
    unsigned MonitorEntityVarType(unsigned type) { return LfWidgetCodeWord(*this, 0x10007, type); }
};

#pragma once
// ZurenderRuntimeNotify: the module's answers to kit session events where
// it has no dock bar: 7 for events of kind 6 and every other code, 0 for
// code 107 and for a kit diagnostic (group 0, code 16), whose text goes to
// the process's log.
#include "AppLayer/Fw/Api/LcCallBackHandler.h"

class ZurenderRuntimeNotify : public LcCallBackHandler
{
public:
    int SessionNotifyHandler(_LtEntity *entity, unsigned kind, unsigned code, void *data, LtData *value,
                             char *arguments) override;
};

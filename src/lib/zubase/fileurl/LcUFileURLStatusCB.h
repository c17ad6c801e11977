#pragma once
// LcUFileURLStatusCB: receives the file URL layer's status on the owner's
// thread; type is LcUFileURL::EUpdateType (1 once the system has gone idle).
#include "fileurl/LcUFileURL.h"

struct LcUFileURLStatusData;

class LcUFileURLStatusCB
{
public:
    virtual ~LcUFileURLStatusCB() = default;
    virtual void UpdateStatus(LcUFileURL::EUpdateType type, const LcUFileURLStatusData *status) = 0;
};

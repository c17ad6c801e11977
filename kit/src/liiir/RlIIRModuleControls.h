// The interactive image renderer's module controls and callback slots, as
// the module's entry hands them out (queries 1, 2 and 12). A control's
// get answers its type; a set takes the value as is, whatever its type.
// The callback slots hand out the IIR object's functions; only the
// cache-full function can be replaced.
#pragma once

#include "lisystem.h"

struct RlIIRModuleControls
{
    LtNat32 initialInterrupt = 1;   // 0x720001
    LtNat32 interruptFrequency = 5; // 0x720002
    LtNat32 initialProgress = 1;    // 0x720003
    LtNat32 progressFrequency = 20; // 0x720004
    LtNat32 cacheOutput = 1;        // 0x720005
    LtNat32 refuseCache = 0;        // 0x720006
    void *editedMaterial = nullptr; // 0x720007
    double minimumDistance = 0.05;  // 0x720008
    LtNat32 regenerateFlags = 0;    // 0x720064
};

// The module's controls (one record per kit context once the entry keeps
// them in its context record).
RlIIRModuleControls *RlIIRModuleControlsGet();
LtStatus RlIIRControlSet(LtNat32 code, const LtData *value);
LtStatus RlIIRControlGet(LtNat32 code, LtData *value);
// Query 12 of the entry: `set` non-zero installs `*slot`.
LtStatus RlIIRCallBacks(int set, LtNat32 code, LtFunc *slot);

// The kit's acceleration switch (module 124, "liesslte"): an on/off switch
// for a platform-specific acceleration of the kit, with the flag that says
// whether the platform offers it and a table of random numbers for the
// accelerated code. This platform offers none: the switch answers off and
// refuses to be turned on, but the module answers the kit's module
// protocol so that applications can install it and query the switch.
#pragma once

#include "lisystem.h"

enum : LtNat32
{
    kRlEsSlteModule = 124,
    // The switch, and a read-only control that always answers false.
    LI_CONTROL_ES_SLTE_ENABLED = 0x7C0001,
    LI_CONTROL_ES_SLTE_READ_ONLY = 0x7C0002,
    // Actions: initialise again, terminate.
    LI_ACTION_ES_SLTE_INITIALISE = 0x7C0002,
    LI_ACTION_ES_SLTE_TERMINATE = 0x7C0004,
    kRlEsSlteTableSize = 1024,
};

LI_EXPORT LtStatus LiEntryEsSlte(LtNat32 query, LtData *answer);

// The module's state, one per process; none outside initialise and
// terminate.
struct RlEsSlteState
{
    LtInt32 available;
    LtInt32 enabled;
    double table[kRlEsSlteTableSize];
};
const RlEsSlteState *RlEsSlteStateGet();

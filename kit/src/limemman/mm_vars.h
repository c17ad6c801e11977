// The memory module's small state record.
#pragma once

#include "limemman.h"

struct RlMemoryState
{
    LtNat32 starts;
};

extern RlMemoryState *g_rlMemoryState;
LtStatus RlMemoryRegisterInterpreter();

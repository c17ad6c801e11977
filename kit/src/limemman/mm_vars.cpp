/*
 * Holds the module's state pointer, null outside initialise and terminate.
 */
#include "mm_vars.h"

RlMemoryState *g_rlMemoryState = nullptr;

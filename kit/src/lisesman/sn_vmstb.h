// The session manager's table for the kit's interpreter: one stub a name
// of the session API, registered at the manager's start step.
#pragma once

#include "ss_vmstb.h"

#include <cstddef>

// Registers the table with the interpreter once per registry: nothing (0)
// without the interpreter's register call or when its look-up already
// knows "LiApplicationGetThreadID".
LtStatus RlSessionManagerRegisterStubs();
// The 90 rows in registration order; rows without a stub register a stub
// that refuses (0x20000012).
const RlVmTableRow *RlSessionManagerStubTable(size_t *count);

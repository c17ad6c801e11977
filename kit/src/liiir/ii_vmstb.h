// The interactive image renderer's names for the kit's interpreter, which
// the module registers when it starts.
#pragma once

#include "lisystem.h"

#include <cstddef>

struct RlVmTableRow;

const RlVmTableRow *RlIIRInterpreterTable(size_t *count);
// Registers the names unless the interpreter is absent or already knows
// "LiEntryIIR"; answers the OR of the registrations' statuses.
LtStatus RlIIRInterpreterRegister();

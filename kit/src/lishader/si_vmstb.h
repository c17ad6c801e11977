// The shading API's table of interpreter stubs (si_vmstb.cpp).
#pragma once

#include "lisystem.h"

#include <cstddef>

struct RlVmTableRow;

// Registers the shading API with the interpreter: 0 when there is none or
// it already knows the table's probe, else the OR of the registrations.
LI_EXPORT LtStatus RlShaderApiBindingsRegister(void);
// The table as written, before the allow-list gates it.
const RlVmTableRow *RlShaderApiBindingsTable(size_t *count);

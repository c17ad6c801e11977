// The geometry module's interpreter table (ge_vmstb.cpp).
#pragma once

#include "ss_vmstb.h"

#include <cstddef>

// Registers the module's names with the interpreter (the module's last
// start step): 0 and nothing registered without an interpreter or when the
// names are known already.
LtStatus RlGeometryInterpreterBind();
// The module's table as written, stubs outside the allow-list included.
const RlVmTableRow *RlGeometryInterpreterTable(size_t *count);

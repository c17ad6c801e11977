// The polygon construction module's interpreter table (po_vmstb.cpp).
#pragma once

#include "ss_vmstb.h"

#include <cstddef>

// Registers the module's names with the interpreter (the module's start
// step): 0 and nothing registered without an interpreter or when the names
// are known already ("LiEntryPolygons" is the probe).
LtStatus RlPolygonsInterpreterBind();
// The module's table as written, stubs outside the allow-list included.
const RlVmTableRow *RlPolygonsInterpreterTable(size_t *count);

// The shading module's hand-out table: the function each callback code
// from 0x50001 to 0x5070C hands out, generated from si_entry_list.txt. The
// table holds addresses only and never calls them; a function not built
// yet is null and hands out nothing. A hook entry hands out the hook
// installed in the shading context field it names.
#pragma once

#include "lisystem.h"

#include <cstddef>

struct RlHandOutEntry
{
    LtNat32 code;
    const char *name;
    LtFunc function;
    int hook;
};

// The first and last codes of the table.
constexpr LtNat32 kRlHandOutFirst = 0x50001, kRlHandOutLast = 0x5070C;

// The entry for a code, or null when the code has none.
const RlHandOutEntry *RlHandOutFind(LtNat32 code);
// The whole table in code order, and its length.
const RlHandOutEntry *RlHandOutTable(size_t *count);

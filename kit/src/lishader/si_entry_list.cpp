// The hand-out table, compiled from the generated list. This file sees no
// other declaration of the functions it names, so each is declared here as
// an address of the kit's function type.
#include "si_entry_list.h"

#include <algorithm>

#include "si_entry_list.inc"

const RlHandOutEntry *RlHandOutTable(size_t *count)
{
    *count = sizeof(kRlHandOutTable) / sizeof(kRlHandOutTable[0]);
    return kRlHandOutTable;
}

const RlHandOutEntry *RlHandOutFind(LtNat32 code)
{
    const RlHandOutEntry *end = kRlHandOutTable + sizeof(kRlHandOutTable) / sizeof(kRlHandOutTable[0]);
    const RlHandOutEntry *found = std::lower_bound(
        kRlHandOutTable, end, code, [](const RlHandOutEntry &e, LtNat32 c) { return e.code < c; });
    return found != end && found->code == code ? found : nullptr;
}

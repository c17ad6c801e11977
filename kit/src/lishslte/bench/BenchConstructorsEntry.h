// The module entry a shader benchmark installs to run its shader
// constructors at initialisation, as the core runtime does.
#pragma once

#include "lisystem.h"

template <LtStatus (*Construct)()>
LtStatus BenchConstructorsEntry(LtNat32 query, LtData *answer)
{
    switch (query) {
    case 3:
        *answer = RlDataNat32(8);
        return 0;
    case 4:
        *answer = RlDataNat32(241);
        return 0;
    case 5:
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(Construct);
        return 0;
    case 6:
        *answer = RlDataText("bench shader constructors");
        return 0;
    default:
        *answer = LtData{};
        return 0;
    }
}

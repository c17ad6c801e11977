// The value record that tag classes read and write: the tag code it was
// handed up under, the value (its form is the tag's), the group id of the
// element that made it, and flags (kFromReference: it came from a
// back-reference; kShared: it was entered as a shared object; kTableOwned:
// the value is the very object the reader's table of shared objects holds,
// which frees it when reading ends, so the record never frees it). A taken
// record has code -1 and no value.
#pragma once

#include "LcRLObject.h"

struct RlArchiveValue
{
    static constexpr LtNat32 kFromReference = 1, kShared = 2, kTableOwned = 4;
    int32_t code = -1;
    void *value = nullptr;
    uint8_t group = 0;
    LtNat32 flags = 0;
};

// The value record that tag classes read and write: the tag code it was
// handed up under, the value (its form is the tag's), the group id of the
// element that made it, and flags (kFromReference: it came from a
// back-reference; kShared: it was entered as a shared object; kTableOwned:
// the value is the very object the reader's table of shared objects holds,
// which frees it when reading ends, so the record never frees it;
// kForward: a reference to a shared object whose record had not been read
// when the reference was, so the record holds no value but the object's
// number, which RlArchiveElementResolve turns into the object once its
// record is in). A taken record has code -1 and no value.
#pragma once

#include "LcRLObject.h"

struct RlArchiveValue
{
    static constexpr LtNat32 kFromReference = 1, kShared = 2, kTableOwned = 4, kForward = 8;
    int32_t code = -1;
    void *value = nullptr;
    uint8_t group = 0;
    LtNat32 flags = 0;
    // The shared object's number, for a kForward record and a reference
    // back to one read before.
    LtNat32 number = 0;
};

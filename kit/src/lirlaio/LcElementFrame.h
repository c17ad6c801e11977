// One element being read: its tag class, attributes, the values its
// children hand up, and what the reading code asked for (stop, skip).
// Tag classes get it in their read operations.
#pragma once

#include "LcArchiveValue.h"
#include "LcValueRing.h"

class LcTagIntBase;
class LcTagAttributes;
class LcDataSource;

struct LcElementFrame
{
    static constexpr LtNat32 kStop = 1, kSkip = 2;
    LcTagIntBase *tag = nullptr;
    LcTagAttributes *attributes = nullptr;
    LcElementFrame *parent = nullptr;
    LcValueRing *values = nullptr;
    // The last ring node before the current child began (none: the start).
    LcValueRing::Node *childStart = nullptr;
    intptr_t userWord = 0;
    LtNat32 flags = 0;
    uint8_t group = 0;
    LtStatus status = 0;
    int32_t resultCode = -1;
    void *resultValue = nullptr;
    LcDataSource *source = nullptr;
    int64_t pendingReference = -1;
    LcValueRing::Node *ownValue = nullptr;
};

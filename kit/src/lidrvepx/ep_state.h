// The extended-pixel driver's state and channel records.
#pragma once

#include "dr_drivr.h"
#include "lidrvepx.h"

#include <cstdio>
#include <vector>

// The strip arrays of one page: where they lie in the file and, per row,
// the row's offset and byte count (0 until the row is written).
struct RlEpxStrips
{
    bool made = false;
    uint64_t offsetsAt = 0, countsAt = 0;
    std::vector<uint32_t> offsets, counts;
};

// A begun channel; the framework reads the format word it starts with.
struct RlEpxChannel
{
    LtNat32 format = 0;
    LtDriverExtDescriptor descriptor{};
    LtNat32 width = 0, height = 0;
    LtInt32 firstRow = 0;
    // The page could not be opened (no file, bad size): nothing is written.
    bool broken = false;
};

struct RlEpxState
{
    FILE *file = nullptr;
    LtNat32 pageFlags = 0;
    LtNat32 sampleWidth = 8;
    LtNat32 order = 0;
    RlEpxStrips strips[3];
    // Where the last written next-page offset lies, 0 for none.
    uint64_t nextPageAt = 0;
    _LtDriver *driver = nullptr;
};

RlEpxState *RlEpxStateGet();
void RlEpxReset(RlEpxState *s);
LtStatus RlEpxImageBeginExt(const LtDriverExtDescriptor *descriptor, void *reference);
LtStatus RlEpxImageExt(void *channel, LtInt32 x, LtInt32 y, LtNat32 width, LtNat32 rows, const void *pixels);
LtStatus RlEpxImageEndExt(void *channel);

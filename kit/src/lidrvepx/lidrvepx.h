// The kit's extended-pixel image driver (module 131, "lidrvepx"): writes
// ".epx" files through the driver framework's extended-image protocol, one
// channel per kind of pixel data. A file is a little-endian TIFF file of
// up to three pages: the RGB colour page (8 bits a sample, a row a strip,
// readable by any TIFF reader), a depth page of 32-bit values with the
// view block that maps them to distances, and a material page of 8- or
// 16-bit material numbers with its legend.
//
// Sizes are checked before anything is written: a page wider or taller
// than 65535 pixels, or a file that would pass 4 GiB, answers 2, since the
// format's sizes and offsets are 16 and 32 bits. Each page keeps its own
// strip arrays, and a row outside its page is refused.
#pragma once

#include "lidriver.h"

enum : LtNat32
{
    RL_EPX_MODULE = 131,
    RL_EPX_CONTROL_FILE = 0x1A000D,
    RL_EPX_CONTROL_FILE_SUFFIX = 0x1A0003,
    RL_EPX_CONTROL_COMPRESSION = 0x1A001C,
    // Channel formats.
    RL_EPX_COLOUR = 0,
    RL_EPX_DEPTH = 1,
    RL_EPX_MATERIAL = 2,
    // The private tag of the channel block.
    RL_EPX_CHANNEL_TAG = 34953,
};

// The view record a depth channel carries (the descriptor's extra data).
struct RlEpxViewRecord
{
    LtNat32 unused;
    LtNat32 perspective;
    double vectors[7][3];
    double range[3];
    LtNat32 last;
};

// One entry of a material channel's legend (the descriptor's extra data).
struct RlEpxLegendEntry
{
    RlEpxLegendEntry *next;
    uint16_t number;
    unsigned char red, green, blue;
    const char *name;
};

LI_EXPORT LtStatus LiEntryDriverEpx(LtNat32 query, LtData *answer);

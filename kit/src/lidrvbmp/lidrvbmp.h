// The kit's bitmap image driver (module 38, "lidrvbmp"): an output driver
// that writes every image sent to it as one Windows bitmap file (24 bits
// a pixel, blue-green-red, rows padded to 4 bytes, bottom row first, 72
// dots an inch) in its output file, and an input driver that reads
// uncompressed bitmaps of 1, 4, 8, 24 and 32 bits a pixel, bottom-up or
// top-down, into a kit image.
#pragma once

#include "lidriver.h"

enum : LtNat32
{
    RL_BMP_MODULE = 38
};

// The module's entry; the same entry makes its driver (LiDriverCreate).
LI_EXPORT LtStatus LiEntryDriverBmp(LtNat32 query, LtData *answer);

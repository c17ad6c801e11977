// The kit's Targa image driver (module 39, "lidrvtga"): an output driver
// that writes every image sent to it as one uncompressed 24-bit Targa file
// (blue-green-red, top row first from a top-left origin, the driver title as the image
// identification field, cut at 255 bytes) in its output file.
#pragma once

#include "lidriver.h"

enum : LtNat32
{
    RL_TGA_MODULE = 39
};

// The module's entry; the same entry makes its driver (LiDriverCreate).
LI_EXPORT LtStatus LiEntryDriverTga(LtNat32 query, LtData *answer);

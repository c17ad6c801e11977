// The kit's Radiance HDR image driver (module 160, "lidrvhdr"): an output
// driver that keeps the rows of each image sent to it as floats and writes
// them as one Radiance picture (RGBE pixels, rows from the top, each row
// run-length coded channel by channel where the format allows it) in its
// output file.
#pragma once

#include "lidriver.h"

enum : LtNat32
{
    RL_HDR_MODULE = 160
};

// The module's entry; the same entry makes its driver (LiDriverCreate).
LI_EXPORT LtStatus LiEntryDriverHdr(LtNat32 query, LtData *answer);

// The kit's picture file driver (module 28, "lidrvrli"): an output driver
// that turns every driver call of a render or a drawing into one record of
// a ".rli" file (a stream of tagged records holding run-length coded RGB
// rows and vector drawing), and an input driver that recognises such files
// and replays their records into a kit image through the image-drawing
// driver "lidrvimg".
#pragma once

#include "lidriver.h"

enum : LtNat32
{
    RL_RLI_MODULE = 28,
    // The diagnostic a failed write posts (writing goes on).
    RL_RLI_WRITE_FAILED = 827
};

// The module's entry; the same entry makes its driver (LiDriverCreate).
LI_EXPORT LtStatus LiEntryDriverRli(LtNat32 query, LtData *answer);

// The kit's PostScript image driver (module 41, "lidrvps"): an output
// driver that writes every image sent to it as a one-page PostScript
// document whose page is the picture at one point a pixel, drawn by
// `colorimage` from hexadecimal rows in the file.
#pragma once

#include "lidriver.h"

enum : LtNat32
{
    RL_PS_MODULE = 41
};

// The module's entry; the same entry makes its driver (LiDriverCreate).
LI_EXPORT LtStatus LiEntryDriverPS(LtNat32 query, LtData *answer);

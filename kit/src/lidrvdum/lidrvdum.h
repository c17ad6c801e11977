// The kit's dummy driver (module 37, "lidrvdum"): a driver that takes every
// output call and throws it away, so that a render sent to it runs through
// every driver call and produces nothing. It reads no images. Its module
// entry is also the driver's entry.
#pragma once

#include "lisystem.h"

enum : LtNat32
{
    RL_DUM_MODULE = 37,
    // The driver's output file (kept nowhere) and its file suffix.
    RL_DUM_CONTROL_FILE = 0x1A000D,
    RL_DUM_CONTROL_FILE_SUFFIX = 0x1A0003,
    // The answer of the input callbacks: this driver reads no images.
    RL_DUM_NO_INPUT = 258,
};

LI_EXPORT LtStatus LiEntryDriverDummy(LtNat32 query, LtData *answer);

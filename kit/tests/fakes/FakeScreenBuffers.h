// A stand-in for the kit's screen buffers (module 69): buffers with a size
// set through control 0x450013, data planes and one current buffer.
#pragma once

#include "lisystem.h"

struct RlScreenBuffer
{
    LtNat32 tag = 0x45B0;
    LtNat32 width = 0, height = 0;
    LtNat32 planes = 0;
};

LI_EXPORT RlScreenBuffer *LiScreenBufferCreate(void);
LI_EXPORT LtStatus LiScreenBufferDestroy(RlScreenBuffer *buffer);
LI_EXPORT LtStatus LiScreenBufferSet(RlScreenBuffer *buffer);
LI_EXPORT LtStatus LiScreenBufferSetControl(RlScreenBuffer *buffer, LtNat32 control, const LtData *value);
LI_EXPORT LtStatus LiScreenBufferAllocateData(RlScreenBuffer *buffer, LtNat32 planes);

// The current buffer (none when cleared) and the buffers alive.
RlScreenBuffer *FakeScreenBufferCurrent();
int &FakeScreenBuffersLive();

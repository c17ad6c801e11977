// The output renderer's records: output buffers, output channels and the
// module state that the entry, the channel functions and the built-in
// channels share.
#pragma once

#include "lirenout.h"

#include <map>

constexpr LtStatus kRlOutputBad = 0x12;
constexpr LtStatus kRlOutputNoMemory = 0x20000006;
constexpr LtStatus kRlOutputRefused = 0x20000012;

struct RlOutputBuffer
{
    LtNat32 capacity = 0;
    LtNat32 used = 0;
    unsigned char *data = nullptr;
};

struct RlOutputChannel
{
    RlOutputChannel *next = nullptr;
    RlOutputChannel *previous = nullptr;
    RlOutputChannel *nextActive = nullptr;
    bool registered = false;
    LtNat32 id = 0;
    LtNat32 kindNumber = 0;
    LtNat32 elementSize = 0;
    LtNat32 status = kRlChannelAutomatic;
    RlOutputBuffer buffer;
    void *data = nullptr;
    LtOutputImageBlock block{};
    void *driverImage = nullptr;
    LtChannelLineBeginFunc lineBegin = nullptr;
    LtChannelLineEndFunc lineEnd = nullptr;
    LtChannelPixelFunc pixel = nullptr;
    LtChannelImageFunc begin = nullptr;
    LtChannelImageFunc end = nullptr;
    // The current line's row, kept by the built-in line begin for its end.
    LtInt32 lineRow = 0;
};

struct RlOutputState
{
    LtNat32 *statusWord = nullptr;
    // True for a thread's copy, which shares the channels of the record.
    bool copy = false;
    // The sub-image of the render and the feed's place in it: the row of
    // the open line (none when lineOpen is false) and its next column.
    LtInt32 x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    bool imageBegun = false, lineOpen = false;
    LtInt32 row = 0, column = 0;
    LtInt32 lastRow = 0;
    LtStatus feedStatus = 0;
    LtFunc savedPixelHook = nullptr;
    LtFunc savedOverride = nullptr;
    std::map<LtNat32, RlOutputChannel *> *byId = nullptr;
    RlOutputChannel *registered = nullptr;
    RlOutputChannel *active = nullptr;
};

RlOutputState *RlOutputStateGet();
// The built-in settings of channels 1 to 4 (size, kind and callbacks).
void RlOutputChannelDefaults(RlOutputChannel *channel);
// Frees what a channel's begin left when the render stops before its end.
void RlOutputChannelRelease(RlOutputChannel *channel);

// The output renderer (module 132, "lirenout"): renders the image once more
// with the advanced renderer's "Intermediate" pass and collects, per pixel,
// output channels at the same time: the colour as bytes, the depth along
// the view axis and the index of the material seen, plus channels an
// application defines. Each channel fills an output buffer one line at a
// time and hands each line to the image driver as an extra image channel
// when the driver takes that kind of channel. The module also hands its
// channel and buffer functions out through its callback slots.
#pragma once

#include "lisystem.h"

struct RlShaderGlobals;
struct RlOutputBuffer;
struct RlOutputChannel;
typedef RlOutputBuffer *LtOutputBuffer;
typedef RlOutputChannel *LtOutputChannel;

enum : LtNat32
{
    kRlOutputModule = 132,
    kRlOutputPass = 0x840001,
    // Channel statuses.
    kRlChannelEnabled = 0x840001,
    kRlChannelDisabled = 0x840002,
    kRlChannelAutomatic = 0x840003,
    // Channel callbacks.
    kRlChannelLineBegin = 0x840001,
    kRlChannelLineEnd = 0x840002,
    kRlChannelPixel = 0x840003,
    kRlChannelBegin = 0x840004,
    kRlChannelEnd = 0x840005,
    // Channel arguments.
    kRlChannelElementSize = 0x840001,
    kRlChannelDriverImage = 0x840002,
    // Built-in channel identifiers.
    kRlChannelColour = 1,
    kRlChannelTemplate = 2,
    kRlChannelDepth = 3,
    kRlChannelMaterial = 4,
    // The driver kind of a channel that is not sent to the driver.
    kRlChannelNoDriver = 0x0FFFFFFF,
};

// The image block handed to a channel's begin and end callbacks and to the
// driver: the sub-image, a word set to 1 before the begin callback, the
// driver channel kind and the driver's channel data.
struct LtOutputImageBlock
{
    LtInt32 x0, x1, y0, y1;
    LtNat32 progressive;
    LtNat32 kind;
    void *extra;
};

typedef LtStatus (*LtChannelLineBeginFunc)(LtOutputChannel channel, LtInt32 x, LtInt32 y, LtInt32 width,
                                           LtInt32 lines);
typedef LtStatus (*LtChannelLineEndFunc)(LtOutputChannel channel);
typedef LtStatus (*LtChannelPixelFunc)(LtOutputChannel channel, RlShaderGlobals *globals);
typedef LtStatus (*LtChannelImageFunc)(LtOutputChannel channel, LtOutputImageBlock *block);

LI_EXPORT LtStatus LiEntryOutputRenderer(LtNat32 query, LtData *answer);

LI_EXPORT LtStatus LiOutputBufferReset(LtOutputBuffer buffer);
LI_EXPORT LtStatus LiOutputBufferInsert(LtOutputBuffer buffer, const void *element, LtNat32 length);
LI_EXPORT LtStatus LiOutputBufferGetDataPtr(LtOutputBuffer buffer, void **out);
LI_EXPORT LtStatus LiOutputBufferGetSize(LtOutputBuffer buffer, LtNat32 *out);
LI_EXPORT LtStatus LiOutputBufferSetSize(LtOutputBuffer buffer, LtNat32 size);

LI_EXPORT LtOutputChannel LiOutputChannelCreate(LtNat32 id);
LI_EXPORT LtStatus LiOutputChannelDestroy(LtOutputChannel channel);
LI_EXPORT LtStatus LiOutputChannelRegister(LtOutputChannel channel);
LI_EXPORT LtStatus LiOutputChannelUnRegister(LtOutputChannel channel);
LI_EXPORT LtStatus LiOutputChannelFindById(LtNat32 id, LtOutputChannel *out);
LI_EXPORT LtStatus LiOutputChannelStatusSet(LtOutputChannel channel, LtNat32 status);
LI_EXPORT LtStatus LiOutputChannelStatusGet(LtOutputChannel channel, LtNat32 *out);
LI_EXPORT LtStatus LiOutputChannelDataSet(LtOutputChannel channel, void *data);
LI_EXPORT LtStatus LiOutputChannelDataGet(LtOutputChannel channel, void **out);
LI_EXPORT LtStatus LiOutputChannelBufferGet(LtOutputChannel channel, LtOutputBuffer *out);
LI_EXPORT LtStatus LiOutputChannelCallBackSet(LtOutputChannel channel, LtNat32 code, LtFunc function);
LI_EXPORT LtStatus LiOutputChannelCallBackGet(LtOutputChannel channel, LtNat32 code, LtFunc *out);
LI_EXPORT LtStatus LiOutputChannelSetArg(LtOutputChannel channel, LtNat32 code, const LtData *value);
LI_EXPORT LtStatus LiOutputChannelGetArg(LtOutputChannel channel, LtNat32 code, LtData *out);

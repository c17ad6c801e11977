// Output buffers and output channels: a buffer grows and never shrinks;
// channels are known by identifier from their creation and fed during a
// render while registered.
#include "ro_state.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Keeps the output buffers and the table and lists through which channels are found and rendered.
// LiOutputChannelCreate enters a channel in the identifier map, and LiOutputChannelRegister links
// it into the list that a render walks. While rendering, the line and pixel callbacks size, reset
// and fill the channel's embedded buffer through the buffer functions. LiOutputChannelDestroy
// undoes all of this and frees the memory. Functions report bad arguments by status, except
// creation, which answers null.
LtStatus LiOutputBufferReset(LtOutputBuffer buffer)
{
    if (!buffer)
        return kRlOutputBad;
    buffer->used = 0;
    return 0;
}

LtStatus LiOutputBufferInsert(LtOutputBuffer buffer, const void *element, LtNat32 length)
{
    if (!buffer || (!element && length))
        return kRlOutputBad;
    // Comparing with the space left avoids the wrap that used + length could have. With capacity
    // 12 and used 9, 3 bytes fit and 4 are refused whole, leaving the buffer unchanged.
    if (length > buffer->capacity - buffer->used)
        return kRlOutputBad;
    // A zero length may come with null pointers, which memcpy does not allow even for no bytes.
    if (length)
        std::memcpy(buffer->data + buffer->used, element, length);
    buffer->used += length;
    return 0;
}

LtStatus LiOutputBufferGetDataPtr(LtOutputBuffer buffer, void **out)
{
    // The pointer holds only until the buffer next grows, since growing may move the block.
    if (!buffer || !out)
        return kRlOutputBad;
    *out = buffer->data;
    return 0;
}

LtStatus LiOutputBufferGetSize(LtOutputBuffer buffer, LtNat32 *out)
{
    // The size reported is the capacity, not the number of bytes inserted so far.
    if (!buffer || !out)
        return kRlOutputBad;
    *out = buffer->capacity;
    return 0;
}

LtStatus LiOutputBufferSetSize(LtOutputBuffer buffer, LtNat32 size)
{
    if (!buffer)
        return kRlOutputBad;
    // This also catches size 0 on a new buffer, so realloc is not asked for an empty block. The
    // used count is not touched here; LineBegin resets it separately.
    if (size <= buffer->capacity)
        return 0;
    auto *grown = static_cast<unsigned char *>(std::realloc(buffer->data, size));
    // A failed realloc leaves the old block valid, so the buffer keeps its data and capacity.
    if (!grown)
        return kRlOutputNoMemory;
    buffer->data = grown;
    buffer->capacity = size;
    return 0;
}

LtOutputChannel LiOutputChannelCreate(LtNat32 id)
{
    RlOutputState *s = RlOutputStateGet();
    // Identifier 0 and one already in use are refused, with the same null as a lack of memory.
    if (!s || !s->byId || id == 0 || s->byId->count(id))
        return nullptr;
    auto *c = new (std::nothrow) RlOutputChannel;
    if (!c)
        return nullptr;
    c->id = id;
    // Set before any begin callback runs, because a channel whose begin does not choose a kind
    // relies on this value.
    c->block.kind = kRlChannelNoDriver;
    RlOutputChannelDefaults(c);
    try {
        s->byId->emplace(id, c);
    } catch (const std::bad_alloc &) {
        // No buffer has been allocated yet, so deleting the channel is enough.
        delete c;
        return nullptr;
    }
    return c;
}

LtStatus LiOutputChannelUnRegister(LtOutputChannel channel)
{
    RlOutputState *s = RlOutputStateGet();
    if (!channel || !s)
        return kRlOutputBad;
    if (!channel->registered)
        return 0;
    // A channel without a predecessor is the head, so the state's own pointer has to move on
    // instead.
    if (channel->previous)
        channel->previous->next = channel->next;
    else
        s->registered = channel->next;
    if (channel->next)
        channel->next->previous = channel->previous;
    channel->next = channel->previous = nullptr;
    channel->registered = false;
    return 0;
}

LtStatus LiOutputChannelDestroy(LtOutputChannel channel)
{
    RlOutputState *s = RlOutputStateGet();
    if (!channel || !s)
        return kRlOutputBad;
    // Both lists and the map have to let go of the channel before its memory is freed, or a later
    // walk would reach a dead pointer.
    LiOutputChannelUnRegister(channel);
    // A channel destroyed while a render holds it leaves the active list.
    for (RlOutputChannel **at = &s->active; *at; at = &(*at)->nextActive)
        if (*at == channel) {
            *at = channel->nextActive;
            break;
        }
    if (s->byId) {
        auto found = s->byId->find(channel->id);
        // The entry is removed only if it still leads to this very channel.
        if (found != s->byId->end() && found->second == channel)
            s->byId->erase(found);
    }
    // Runs while the channel is intact, as it reads the callbacks and data word. An application's
    // own end callback is not called here.
    RlOutputChannelRelease(channel);
    std::free(channel->buffer.data);
    delete channel;
    return 0;
}

LtStatus LiOutputChannelRegister(LtOutputChannel channel)
{
    RlOutputState *s = RlOutputStateGet();
    if (!channel || !s)
        return kRlOutputBad;
    // Begin and end are optional, since the render tests them for null; the line and pixel
    // callbacks are called without a test while feeding.
    if (!channel->elementSize || !channel->lineBegin || !channel->lineEnd || !channel->pixel)
        return kRlOutputBad;
    // Registering again moves the channel to the front, so the most recently registered one is
    // begun and fed first.
    if (channel->registered)
        LiOutputChannelUnRegister(channel);
    channel->next = s->registered;
    channel->previous = nullptr;
    if (s->registered)
        s->registered->previous = channel;
    s->registered = channel;
    channel->registered = true;
    return 0;
}

LtStatus LiOutputChannelFindById(LtNat32 id, LtOutputChannel *out)
{
    RlOutputState *s = RlOutputStateGet();
    if (!out)
        return kRlOutputBad;
    *out = nullptr;
    // The result is already null when a search fails. The map also holds channels that are not
    // registered, so those are found too.
    if (!s || !s->byId)
        return kRlOutputBad;
    auto found = s->byId->find(id);
    if (found == s->byId->end())
        return kRlOutputBad;
    *out = found->second;
    return 0;
}

LtStatus LiOutputChannelStatusSet(LtOutputChannel channel, LtNat32 status)
{
    // The range test relies on kRlChannelEnabled being the lowest status and kRlChannelAutomatic
    // the highest. Execute reads the status when a render starts.
    if (!channel || status < kRlChannelEnabled || status > kRlChannelAutomatic)
        return kRlOutputBad;
    channel->status = status;
    return 0;
}

LtStatus LiOutputChannelStatusGet(LtOutputChannel channel, LtNat32 *out)
{
    if (!channel || !out)
        return kRlOutputBad;
    *out = channel->status;
    return 0;
}

LtStatus LiOutputChannelDataSet(LtOutputChannel channel, void *data)
{
    if (!channel)
        return kRlOutputBad;
    // The built-in depth and material channels keep their own object in this word during a render
    // and delete it in their end callback, so their word must not be replaced meanwhile.
    channel->data = data;
    return 0;
}

LtStatus LiOutputChannelDataGet(LtOutputChannel channel, void **out)
{
    if (!channel || !out)
        return kRlOutputBad;
    *out = channel->data;
    return 0;
}

LtStatus LiOutputChannelBufferGet(LtOutputChannel channel, LtOutputBuffer *out)
{
    if (!channel || !out)
        return kRlOutputBad;
    *out = &channel->buffer;
    return 0;
}

LtStatus LiOutputChannelCallBackSet(LtOutputChannel channel, LtNat32 code, LtFunc function)
{
    if (!channel)
        return kRlOutputBad;
    // The pointer is cast to the signature belonging to the code, without a check, so the caller
    // has to supply a matching function. Null removes a callback.
    switch (code) {
    case kRlChannelLineBegin:
        channel->lineBegin = reinterpret_cast<LtChannelLineBeginFunc>(function);
        return 0;
    case kRlChannelLineEnd:
        channel->lineEnd = reinterpret_cast<LtChannelLineEndFunc>(function);
        return 0;
    case kRlChannelPixel:
        channel->pixel = reinterpret_cast<LtChannelPixelFunc>(function);
        return 0;
    case kRlChannelBegin:
        channel->begin = reinterpret_cast<LtChannelImageFunc>(function);
        return 0;
    case kRlChannelEnd:
        channel->end = reinterpret_cast<LtChannelImageFunc>(function);
        return 0;
    default:
        return kRlOutputBad;
    }
}

LtStatus LiOutputChannelCallBackGet(LtOutputChannel channel, LtNat32 code, LtFunc *out)
{
    if (!channel || !out)
        return kRlOutputBad;
    switch (code) {
    case kRlChannelLineBegin:
        *out = reinterpret_cast<LtFunc>(channel->lineBegin);
        return 0;
    case kRlChannelLineEnd:
        *out = reinterpret_cast<LtFunc>(channel->lineEnd);
        return 0;
    case kRlChannelPixel:
        *out = reinterpret_cast<LtFunc>(channel->pixel);
        return 0;
    case kRlChannelBegin:
        *out = reinterpret_cast<LtFunc>(channel->begin);
        return 0;
    case kRlChannelEnd:
        *out = reinterpret_cast<LtFunc>(channel->end);
        return 0;
    default:
        return kRlOutputBad;
    }
}

LtStatus LiOutputChannelSetArg(LtOutputChannel channel, LtNat32 code, const LtData *value)
{
    if (!channel || !value)
        return kRlOutputBad;
    switch (code) {
    case kRlChannelElementSize:
        // The type is checked before the union is read, so a value of another kind leaves the
        // channel unchanged.
        if (value->type != LtTypeNat32)
            return kRlOutputBad;
        channel->elementSize = value->value.n32;
        return 0;
    case kRlChannelDriverImage:
        if (value->type != LtTypeGenericPtr)
            return kRlOutputBad;
        // ImageBegin overwrites this for a channel with a driver kind, and ImageEnd clears it.
        channel->driverImage = value->value.ptr;
        return 0;
    default:
        return kRlOutputBad;
    }
}

LtStatus LiOutputChannelGetArg(LtOutputChannel channel, LtNat32 code, LtData *out)
{
    if (!channel || !out)
        return kRlOutputBad;
    switch (code) {
    case kRlChannelElementSize:
        *out = RlDataNat32(channel->elementSize);
        return 0;
    case kRlChannelDriverImage:
        *out = LtData{};
        // The type matches what LiOutputChannelSetArg asks for, so the answer can be passed back
        // to it.
        out->type = LtTypeGenericPtr;
        out->value.ptr = channel->driverImage;
        return 0;
    default:
        return kRlOutputBad;
    }
}

/*
 * Keeps one process-wide slot number through which a stream leads back to its context. While it is
 * negative, attaching does nothing and lookups answer none; attaching a null context clears the
 * slot.
 */
#include "element/LcOpElementRWContext.h"

#include "stream/LcUStream.h"

int LcOpElementRWContext::s_stream_slot = -1;

LcOpElementRWContext::~LcOpElementRWContext() = default;

void LcOpElementRWContext::SetStreamRWContext(LcUStream *stream, LcOpElementRWContext *context)
{
    if (stream && s_stream_slot >= 0)
        stream->SetUserData(s_stream_slot, context);
}

LcOpElementRWContext *LcOpElementRWContext::GetStreamRWContext(LcUStream *stream)
{
    if (!stream || s_stream_slot < 0)
        return nullptr;
    return static_cast<LcOpElementRWContext *>(stream->GetUserData(s_stream_slot));
}

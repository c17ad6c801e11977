/*
 * Stores the text given at construction as one wide string and reports a stream error as failure.
 */
#include "document/LcOpTkdStatsWriteChunk.h"

#include "document/LcOpTkdFormat.h"

LcOpTkdStatsWriteChunk::LcOpTkdStatsWriteChunk(LcUWriteChunkStream *container, const unsigned short *text)
    : LcUWriteChunk(container, LcOpTkdFormat::kStats), m_text(text)
{}

LcOpTkdStatsWriteChunk::~LcOpTkdStatsWriteChunk() = default;

int LcOpTkdStatsWriteChunk::WriteContents(LcUWriteStream *stream)
{
    static const unsigned short empty[1] = {0};
    // A null string is written as empty, so the field exists either way.
    stream->WriteWideString(m_text.GetString() ? m_text.GetString() : empty);
    return !stream->IsError();
}

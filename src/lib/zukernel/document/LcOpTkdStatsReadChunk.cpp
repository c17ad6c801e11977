/*
 * Reads the statistics text into a local buffer, then keeps it for the summary and passes it on to
 * the target, if there is one.
 */
#include "document/LcOpTkdStatsReadChunk.h"

#include "document/LcOpTkdFormat.h"
#include "string/LcUWideStringBuffer.h"

LcOpTkdStatsReadChunk::LcOpTkdStatsReadChunk(LcUReadChunkStream *container, LcUWideString *target)
    : LcUReadChunk(container, LcOpTkdFormat::kStats), m_target(target)
{}

LcOpTkdStatsReadChunk::~LcOpTkdStatsReadChunk() = default;

int LcOpTkdStatsReadChunk::ReadContents(LcUReadStream *stream)
{
    LcUWideStringBuffer text;
    stream->ReadWideString(&text);
    if (stream->IsError())
        return 0;
    // Reached only after the error test, so a failed read leaves m_text unchanged too.
    m_text = text.GetString();
    if (m_target)
        *m_target = m_text;
    return 1;
}

void LcOpTkdStatsReadChunk::SummaryContents(LcUWideStringBuffer *out)
{
    out->SetString(m_text.GetString());
}

/*
 * Reads a document's geometry compression record and passes it on in three copies: one kept for
 * the summary, one for the caller's target if there is one, and one for the geometry context of
 * the read stream.
 */
#include "document/LcOpTkdCompressReadChunk.h"

#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdReadStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

LcOpTkdCompressReadChunk::LcOpTkdCompressReadChunk(LcOpTkdReadStream *container, ZuglCompress *target,
                                                   const char *key)
    : LcUReadChunk(container, LcOpTkdFormat::kGeometryCompress), m_tkd(container), m_target(target)
{
    SetEncryptKey(key, LcUChunk::eENCRYPT_VERSION_0);
}

LcOpTkdCompressReadChunk::~LcOpTkdCompressReadChunk() = default;

int LcOpTkdCompressReadChunk::ReadContents(LcUReadStream *stream)
{
    ZuglCompress read;
    read.ReadContents(stream);
    // A stream error leaves before the first assignment, so m_read also keeps its former value and
    // the summary never shows a half-read record.
    if (stream->IsError())
        return 0;
    m_read = read;
    if (m_target)
        *m_target = read;
    m_tkd->GetGeometryContext()->EditCompress() = read;
    return 1;
}

void LcOpTkdCompressReadChunk::SummaryContents(LcUWideStringBuffer *out)
{
    LcUStringBuffer text;
    LcOpTkdFormat::SummarizeCompress(m_read, &text);
    out->SetFromUTF8String(text.GetString());
}

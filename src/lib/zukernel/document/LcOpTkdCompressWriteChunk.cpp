/*
 * Writes the geometry compression record under the document key and gives the same settings to the
 * stream's geometry context, so the stored record and the geometry written through that context
 * agree.
 */
#include "document/LcOpTkdCompressWriteChunk.h"

#include "compress/ZuglStreamContext.h"
#include "document/LcOpTkdFormat.h"
#include "node/ZuglDB.h"

LcOpTkdCompressWriteChunk::LcOpTkdCompressWriteChunk(LcUWriteChunkStream *container,
                                                     const ZuglCompress &compress, const char *key)
    : LcUWriteChunk(container, LcOpTkdFormat::kGeometryCompress), m_compress(compress)
{
    SetEncryptKey(key, LcUChunk::eENCRYPT_VERSION_0);
}

LcOpTkdCompressWriteChunk::~LcOpTkdCompressWriteChunk() = default;

int LcOpTkdCompressWriteChunk::WriteContents(LcUWriteStream *stream)
{
    m_compress.WriteContents(stream);
    // A stream without a geometry context still gets the record; just the hand-over is skipped.
    if (ZuglStreamContext *context = ZuglDB::GetStreamContext(stream))
        context->EditCompress() = m_compress;
    return !stream->IsError();
}

/*
 * Stores a borrowed path-link map as one chunk. The constructor keeps only the pointer, so paths
 * entered up to the moment WriteContents runs are stored too.
 */
#include "document/LcOpTkfPathMapWriteChunk.h"

#include "document/LcOpTkfFormat.h"
#include "path/LcOaPathLinkMap.h"
#include "stream/LcUWriteStream.h"

LcOpTkfPathMapWriteChunk::LcOpTkfPathMapWriteChunk(LcUWriteChunkStream *container, LcOaPathLinkMap *map)
    : LcUWriteChunk(container, LcOpTkfFormat::kPathMap), m_map(map)
{}

LcOpTkfPathMapWriteChunk::~LcOpTkfPathMapWriteChunk() = default;

int LcOpTkfPathMapWriteChunk::WriteContents(LcUWriteStream *stream)
{
    if (!m_map)
        return 0;
    m_map->WriteContentsImplicit(stream, LcOpTkfFormat::kPathMapWriteFlags);
    return !stream->IsError();
}

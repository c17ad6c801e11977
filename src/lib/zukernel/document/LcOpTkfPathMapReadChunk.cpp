/*
 * Restores the containing stream's path-link map from its chunk. The root partition is taken from
 * that stream, so it has to be set there before this chunk is read.
 */
#include "document/LcOpTkfPathMapReadChunk.h"

#include "document/LcOpTkdReadStream.h"
#include "document/LcOpTkfFormat.h"
#include "path/LcOaPathLinkMap.h"
#include "stream/LcUReadStream.h"

LcOpTkfPathMapReadChunk::LcOpTkfPathMapReadChunk(LcOpTkdReadStream *container)
    : LcUReadChunk(container, LcOpTkfFormat::kPathMap), m_tkd(container)
{}

LcOpTkfPathMapReadChunk::~LcOpTkfPathMapReadChunk() = default;

int LcOpTkfPathMapReadChunk::ReadContents(LcUReadStream *stream)
{
    // The map is rooted at the models loaded since the scene set was read.
    LcOaBaseStreamContext *base = m_tkd->GetBaseStreamContext();
    base->SetRootPartition(m_tkd->GetRootPartition());
    LcOaPathLinkMap *map = base->GetPathLinkMap();
    // A stream without a map fails the chunk; otherwise the stream's error state alone decides
    // success.
    if (!map)
        return 0;
    map->ReadContentsImplicit(stream, LcOpTkfFormat::kPathMapReadFlags);
    return !stream->IsError();
}

/*
 * Stores a borrowed scene set as one chunk. The set is read when WriteContents runs, not at
 * construction, so it has to live until then.
 */
#include "document/LcOpTkfSceneSetWriteChunk.h"

#include "document/LcOpTkfFormat.h"
#include "scene/LcOpSceneSet.h"
#include "stream/LcUWriteStream.h"

LcOpTkfSceneSetWriteChunk::LcOpTkfSceneSetWriteChunk(LcUWriteChunkStream *container, const LcOpSceneSet *set)
    : LcUWriteChunk(container, LcOpTkfFormat::kSceneSet), m_set(set)
{}

LcOpTkfSceneSetWriteChunk::~LcOpTkfSceneSetWriteChunk() = default;

int LcOpTkfSceneSetWriteChunk::WriteContents(LcUWriteStream *stream)
{
    if (!m_set)
        return 0;
    m_set->WriteContents(stream);
    return !stream->IsError();
}

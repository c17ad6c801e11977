/*
 * Chooses a chunk reader by name: two names are matched here, and other names go to the inherited
 * element chunk factory.
 */
#include "document/LcOpTkfReadStream.h"

#include <cstring>

#include "document/LcOpTkfFormat.h"
#include "document/LcOpTkfPathMapReadChunk.h"
#include "document/LcOpTkfSceneSetReadChunk.h"
#include "scene/LcOpSceneSet.h"

LcOpTkfReadStream::LcOpTkfReadStream(LcUChunkFile *file, LcOpSceneSet *set)
    : LcOpTkdReadStream(file, set, LcOpElementRWContext::eACTION_TKF), m_set(set)
{}

LcOpTkfReadStream::~LcOpTkfReadStream()
{
    // The chunks point back to this stream, so they are deleted before destruction moves on to the
    // base class.
    DeleteChunks();
}

LcUReadChunk *LcOpTkfReadStream::CreateChunk(const char *name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, LcOpTkfFormat::kSceneSet) == 0)
        return new LcOpTkfSceneSetReadChunk(this, m_set);
    if (std::strcmp(name, LcOpTkfFormat::kPathMap) == 0)
        return new LcOpTkfPathMapReadChunk(this);
    return CreateElementChunk(name);
}

// LcOpTkfSceneSetWriteChunk: the scene set of a file-set document
// ("LcOpTkfSceneSet"): its model references, units and, from version 53,
// up and north vectors (LcOpSceneSet::WriteContents).
#pragma once

#include "chunk/LcUWriteChunk.h"

class LcOpSceneSet;

class LcOpTkfSceneSetWriteChunk : public LcUWriteChunk
{
public:
    LcOpTkfSceneSetWriteChunk(LcUWriteChunkStream *container, const LcOpSceneSet *set);
    ~LcOpTkfSceneSetWriteChunk() override;

    int WriteContents(LcUWriteStream *stream) override;

private:
    const LcOpSceneSet *m_set;
};

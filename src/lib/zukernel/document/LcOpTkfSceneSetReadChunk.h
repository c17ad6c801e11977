// LcOpTkfSceneSetReadChunk: reads the scene set chunk of a file-set
// document ("LcOpTkfSceneSet") into a scene set (LcOpSceneSet::
// ReadContents). Its summary lists the model references' file names, one
// indented line each.
#pragma once

#include "chunk/LcUReadChunk.h"

class LcOpSceneSet;

class LcOpTkfSceneSetReadChunk : public LcUReadChunk
{
public:
    // set may be null: the chunk then fails to read.
    LcOpTkfSceneSetReadChunk(LcUReadChunkStream *container, LcOpSceneSet *set);
    ~LcOpTkfSceneSetReadChunk() override;

    void SummaryContents(LcUWideStringBuffer *out) override;

protected:
    int ReadContents(LcUReadStream *stream) override;

private:
    LcOpSceneSet *m_set;
};

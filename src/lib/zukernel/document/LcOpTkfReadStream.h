// LcOpTkfReadStream: the read stream of a file-set document. Besides the
// chunks every document kind shares (scene props and elements, read under
// the file-set action into the scene set) it makes the readers of the scene
// set chunk and of the path-link map chunk.
#pragma once

#include "document/LcOpTkdReadStream.h"

class LcOpSceneSet;

class LcOpTkfReadStream : public LcOpTkdReadStream
{
public:
    // set: receives the models and the review data; may be null.
    LcOpTkfReadStream(LcUChunkFile *file, LcOpSceneSet *set);
    ~LcOpTkfReadStream() override;

    LcUReadChunk *CreateChunk(const char *name) override;

    LcOpSceneSet *GetSceneSet() const { return m_set; }

private:
    LcOpSceneSet *m_set;
};

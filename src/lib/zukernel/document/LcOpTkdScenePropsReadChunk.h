// LcOpTkdScenePropsReadChunk: reads the scene props record
// ("LcOpQelScenePropsChunk") into the scene props: the saved file name and,
// from format version 49, the reserved Nat64, which is dropped.
#pragma once

#include "chunk/LcUReadChunk.h"

class LcOpSceneProps;
class LcOpTkdReadStream;

class LcOpTkdScenePropsReadChunk : public LcUReadChunk
{
public:
    LcOpTkdScenePropsReadChunk(LcOpTkdReadStream *container, LcOpSceneProps *props);
    ~LcOpTkdScenePropsReadChunk() override;

protected:
    int ReadContents(LcUReadStream *stream) override;

private:
    LcOpSceneProps *m_props;
};

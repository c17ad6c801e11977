// LcOpTkfPathMapWriteChunk: the path-link map of a file-set document
// ("LcOpTkfPathMap"): every path the element chunks refer to, in the map's
// implicit tree form, so that a reader finds the paths again in models that
// may have changed since. The map is the write stream's own (that of its
// scene-model stream context); the elements enter their paths before
// anything is written.
#pragma once

#include "chunk/LcUWriteChunk.h"

class LcOaPathLinkMap;

class LcOpTkfPathMapWriteChunk : public LcUWriteChunk
{
public:
    LcOpTkfPathMapWriteChunk(LcUWriteChunkStream *container, LcOaPathLinkMap *map);
    ~LcOpTkfPathMapWriteChunk() override;

    int WriteContents(LcUWriteStream *stream) override;

private:
    LcOaPathLinkMap *m_map;
};

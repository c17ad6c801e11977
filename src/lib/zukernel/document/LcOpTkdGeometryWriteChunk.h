// LcOpTkdGeometryWriteChunk: the geometry of a paged published document
// ("LcOpTkdGeometry"): a multi-chunk in 65,536-byte segments with one
// sub-stream per geometry, geometry i (from 0) holding the drawing-layer
// form of the geometry whose page id is i + 1; or, for a single stream, all
// of them one after the other in the one sub-stream.
#pragma once

#include <vector>

#include "chunk/LcUMultiWriteChunk.h"

class LcUWriteChunkStream;
class ZuglGeometry;

class LcOpTkdGeometryWriteChunk : public LcUMultiWriteChunk
{
public:
    // Holds a reference to every geometry while it lives.
    LcOpTkdGeometryWriteChunk(LcUWriteChunkStream *container, const std::vector<ZuglGeometry *> &geometry,
                              int singleStream = 0);
    ~LcOpTkdGeometryWriteChunk() override;

    int WriteContents(LcUWriteStream *stream) override;
    // Geometry is paged in later: nothing of it counts for progress.
    std::uint64_t EstimateSize() override { return 0; }

private:
    std::vector<ZuglGeometry *> m_geometry;
    int m_single;
};

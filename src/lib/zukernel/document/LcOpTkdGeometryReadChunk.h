// LcOpTkdGeometryReadChunk: the reader of a paged published document's
// geometry multi-chunk. Reading it pages nothing in: the document keeps its
// geometry in the file, and the geometry page file (LcOpTkdGeomPageFile)
// opens single sub-streams through this chunk when geometry is asked for.
// Read whole, it only checks the segment directory.
#pragma once

#include "chunk/LcUMultiReadChunk.h"

class LcUReadChunkStream;

class LcOpTkdGeometryReadChunk : public LcUMultiReadChunk
{
public:
    explicit LcOpTkdGeometryReadChunk(LcUReadChunkStream *container);
    ~LcOpTkdGeometryReadChunk() override;

    int ReadAllSubChunks() override { return 1; }
};

/*
 * Binds the multi-chunk reader to the format's geometry chunk name, adding no state.
 */
#include "document/LcOpTkdGeometryReadChunk.h"

#include "document/LcOpTkdFormat.h"

LcOpTkdGeometryReadChunk::LcOpTkdGeometryReadChunk(LcUReadChunkStream *container)
    : LcUMultiReadChunk(container, LcOpTkdFormat::kGeometry)
{}

LcOpTkdGeometryReadChunk::~LcOpTkdGeometryReadChunk() = default;

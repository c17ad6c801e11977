#include "document/LcOpTkdGeometryWriteChunk.h"

#include "document/LcOpTkdFormat.h"
#include "geometry/ZuglGeometry.h"
#include "node/ZuglNode.h"

LcOpTkdGeometryWriteChunk::LcOpTkdGeometryWriteChunk(LcUWriteChunkStream *container,
                                                     const std::vector<ZuglGeometry *> &geometry,
                                                     int singleStream)
    : LcUMultiWriteChunk(container, LcOpTkdFormat::kGeometry), m_geometry(geometry), m_single(singleStream)
{
    SetSegmentSize(LcOpTkdFormat::kGeometrySegmentSize);
    for (ZuglGeometry *g : m_geometry)
        if (g)
            g->Ref();
}

LcOpTkdGeometryWriteChunk::~LcOpTkdGeometryWriteChunk()
{
    for (ZuglGeometry *g : m_geometry)
        if (g)
            g->Unref();
}

int LcOpTkdGeometryWriteChunk::WriteContents(LcUWriteStream *)
{
    if (!Begin(m_single ? 1 : (int)m_geometry.size()))
        return 0;
    LcUWriteStream *single = m_single ? OpenStream() : nullptr;
    if (m_single && !single)
        return 0;
    for (ZuglGeometry *g : m_geometry) {
        LcUWriteStream *stream = m_single ? single : OpenStream();
        if (!stream || !g)
            return 0;
        ZuglNode::Write(stream, g);
        if (stream->IsError())
            return 0;
        if (!m_single && CloseStream(stream) < 0)
            return 0;
    }
    if (m_single && CloseStream(single) < 0)
        return 0;
    return End();
}

#include "document/LcOpTkdGeometryWriteChunk.h"

#include "document/LcOpTkdFormat.h"
#include "fragment/LcOaFragment.h"
#include "stream/LcUZFilter.h"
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
    static const unsigned char kZeros[LcOpTkdFormat::kGeometryDictionarySize] = {};
    if (m_filter) {
        if (m_huffman_only)
            m_filter->SetStrategy(LcOpTkdFormat::kHuffmanOnlyStrategy);
        if (m_dictionary)
            m_filter->SetDictionary(kZeros, (int)sizeof kZeros);
    }
    int ok = WriteAll();
    TakeBackCompression();
    return ok && End();
}

void LcOpTkdGeometryWriteChunk::TakeBackCompression()
{
    // The chunk's table and every later chunk are compressed as usual.
    if (m_filter) {
        m_filter->SetStrategy(LcUZFilter::eDEFAULT_STRATEGY);
        m_filter->ClearDictionary();
    }
}

int LcOpTkdGeometryWriteChunk::WriteAll()
{
    if (!Begin(m_single ? 1 : (int)m_geometry.size()))
        return 0;
    LcUWriteStream *single = m_single ? OpenStream() : nullptr;
    if (m_single && !single)
        return 0;
    for (size_t i = 0; i < m_geometry.size(); ++i) {
        ZuglGeometry *g = m_geometry[i];
        LcUWriteStream *stream = m_single ? single : OpenStream();
        if (!stream || !g)
            return 0;
        if (i < m_fragments.size() && m_fragments[i])
            m_fragments[i]->SetupGeomPrecisionForWrite(stream);
        ZuglNode::Write(stream, g);
        if (stream->IsError())
            return 0;
        if (!m_single && CloseStream(stream) < 0)
            return 0;
    }
    if (m_single && CloseStream(single) < 0)
        return 0;
    return 1;
}

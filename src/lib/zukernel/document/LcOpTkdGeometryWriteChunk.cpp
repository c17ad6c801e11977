#include "document/LcOpTkdGeometryWriteChunk.h"

#include <algorithm>

#include "document/LcOpTkdFormat.h"
#include "fragment/LcOaFragment.h"
#include "stream/LcUZFilter.h"
#include "geometry/ZuglGeometry.h"
#include "node/ZuglNode.h"
#include "paged/ZuglGeomPageFile.h"

namespace
{

std::vector<LcOpTkdGeometryWriteChunk::Source> InMemory(const std::vector<ZuglGeometry *> &geometry)
{
    std::vector<LcOpTkdGeometryWriteChunk::Source> sources(geometry.size());
    for (size_t i = 0; i < geometry.size(); ++i)
        sources[i].geometry = geometry[i];
    return sources;
}

} // namespace

LcOpTkdGeometryWriteChunk::LcOpTkdGeometryWriteChunk(LcUWriteChunkStream *container,
                                                     const std::vector<ZuglGeometry *> &geometry,
                                                     int singleStream)
    : LcOpTkdGeometryWriteChunk(container, InMemory(geometry), singleStream)
{}

LcOpTkdGeometryWriteChunk::LcOpTkdGeometryWriteChunk(LcUWriteChunkStream *container,
                                                     const std::vector<Source> &sources, int singleStream)
    : LcUMultiWriteChunk(container, LcOpTkdFormat::kGeometry), m_sources(sources), m_single(singleStream)
{
    SetSegmentSize(LcOpTkdFormat::kGeometrySegmentSize);
    for (const Source &source : m_sources) {
        if (source.geometry)
            source.geometry->Ref();
        if (source.file)
            source.file->Ref();
    }
}

LcOpTkdGeometryWriteChunk::~LcOpTkdGeometryWriteChunk()
{
    for (const Source &source : m_sources) {
        if (source.geometry)
            source.geometry->Unref();
        if (source.file)
            source.file->Unref();
    }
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

void LcOpTkdGeometryWriteChunk::PrepareUpTo(std::size_t limit)
{
    for (; m_prepared < limit && m_prepared < m_sources.size(); ++m_prepared) {
        const Source &source = m_sources[m_prepared];
        if (!source.geometry && source.file && source.id && !source.file->GetCache(source.id))
            source.file->PrepareRead(source.id);
    }
}

void LcOpTkdGeometryWriteChunk::CancelPrepared()
{
    std::vector<ZuglGeomPageFile *> files;
    for (std::size_t i = 0; i < m_prepared && i < m_sources.size(); ++i) {
        ZuglGeomPageFile *file = m_sources[i].geometry ? nullptr : m_sources[i].file;
        if (file && std::find(files.begin(), files.end(), file) == files.end()) {
            files.push_back(file);
            file->CancelPrepared();
        }
    }
    m_prepared = 0;
}

int LcOpTkdGeometryWriteChunk::WriteAll()
{
    m_prepared = 0;
    int ok = WriteStreams();
    if (!ok)
        CancelPrepared();
    return ok;
}

int LcOpTkdGeometryWriteChunk::WriteStreams()
{
    if (!Begin(m_single ? 1 : (int)m_sources.size()))
        return 0;
    LcUWriteStream *single = m_single ? OpenStream() : nullptr;
    if (m_single && !single)
        return 0;
    // One stream has one object table from its start: a geometry written
    // into it stays alive until the stream is closed, or the next one read
    // could land at its address and be written as a reference to it.
    std::vector<ZuglGeometry *> written;
    struct Release
    {
        std::vector<ZuglGeometry *> &held;
        ~Release()
        {
            for (ZuglGeometry *g : held)
                g->Unref();
        }
    } release{written};
    for (size_t i = 0; i < m_sources.size(); ++i) {
        const Source &source = m_sources[i];
        PrepareUpTo(i + kReadAhead);
        ZuglGeometry *g = source.geometry;
        // Stored geometry is read now; nothing is paged out meanwhile, so
        // that no geometry held only in memory can go while it is saved.
        LcUPageFile::Status status = 2;
        if (!g && source.file && source.id)
            g = source.file->ReadGeom(source.id, 0, &status, LcUPage::eACTION_NO_PAGE_OUT, nullptr);
        LcUWriteStream *stream = g ? (m_single ? single : OpenStream()) : nullptr;
        if (!stream) {
            // A geometry read and not cached is let go.
            if (g && !source.geometry) {
                g->Ref();
                g->Unref();
            }
            return 0;
        }
        g->Ref();
        if (m_single)
            written.push_back(g);
        if (i < m_fragments.size() && m_fragments[i])
            m_fragments[i]->SetupGeomPrecisionForWrite(stream);
        ZuglNode::Write(stream, g);
        if (!m_single)
            g->Unref();
        if (stream->IsError())
            return 0;
        if (!m_single && CloseStream(stream) < 0)
            return 0;
    }
    if (m_single && CloseStream(single) < 0)
        return 0;
    return 1;
}

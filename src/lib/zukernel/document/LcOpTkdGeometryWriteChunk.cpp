#include "document/LcOpTkdGeometryWriteChunk.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "compress/ZuglStreamContext.h"
#include "document/LcOpTkdFormat.h"
#include "fragment/LcOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "node/ZuglDB.h"
#include "node/ZuglNode.h"
#include "paged/ZuglGeomPageFile.h"
#include "platform/LcUWorkerPool.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "stream/LcUZFilter.h"

namespace
{

std::vector<LcOpTkdGeometryWriteChunk::Source> InMemory(const std::vector<ZuglGeometry *> &geometry)
{
    std::vector<LcOpTkdGeometryWriteChunk::Source> sources(geometry.size());
    for (size_t i = 0; i < geometry.size(); ++i)
        sources[i].geometry = geometry[i];
    return sources;
}

// A run of consecutive geometries coded on a worker into memory, each
// through a stream configured as the chunk's sub-streams are (without their
// filters) and a drawing-layer context of its own holding the compression
// record it is written with. Runs rather than single geometries, so that a
// plant of many small items does not pay a hand-over per item.
struct CodeJob : LcUWorkerPool::Task
{
    const LcUWriteStream *config = nullptr;
    const ZuglStreamContext *context = nullptr;
    std::vector<ZuglGeometry *> geometry;
    std::vector<ZuglCompress> compress;
    // The coded sub-streams one after the other, and where each ends.
    std::vector<unsigned char> bytes;
    std::vector<std::size_t> ends;
    int ok = 0;

    void Run() override
    {
        for (std::size_t i = 0; i < geometry.size(); ++i) {
            LcUStreamBuffer buffer;
            LcUWriteStream stream(&buffer);
            stream.CopyConfig(*config);
            ZuglStreamContext own;
            if (context) {
                own.EditCompress() = compress[i];
                own.SetGeomPageFile(context->GetGeomPageFile());
                own.SetPaged(context->IsPaged());
                ZuglDB::SetStreamContext(&stream, &own);
            }
            if (!stream.Begin(0, 0))
                return;
            ZuglNode::Write(&stream, geometry[i]);
            if (!stream.End())
                return;
            const unsigned char *coded = buffer.GetAlignedBuffer();
            if (coded)
                bytes.insert(bytes.end(), coded, coded + buffer.GetAlignedSize());
            ends.push_back(bytes.size());
        }
        ok = 1;
    }
};

} // namespace

LcOpTkdGeometryOwnFilter::LcOpTkdGeometryOwnFilter() = default;

LcOpTkdGeometryOwnFilter::~LcOpTkdGeometryOwnFilter() = default;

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

void LcOpTkdGeometryWriteChunk::SetCompression(LcUZFilter *filter, int huffmanOnly, int dictionary)
{
    m_huffman_only = huffmanOnly;
    m_dictionary = dictionary;
    m_filter = nullptr;
    m_own_filter.reset();
    if (!filter)
        return;
    LcUWriteStream *stream = ConfigStream();
    for (int i = 0; i < stream->GetNumActiveFilters(); ++i) {
        if (stream->GetActiveFilter(i) != filter)
            continue;
        if (!m_own_filter)
            m_own_filter = std::make_unique<LcUZFilter>(filter->GetBufferSize(), filter->GetLevel());
        stream->SetActiveFilter(i, m_own_filter.get());
    }
    m_filter = m_own_filter.get();
}

int LcOpTkdGeometryWriteChunk::CanWriteBeside() const
{
    if (m_single || GetWorkers() < 2)
        return 0;
    for (const Source &source : m_sources)
        if (!source.geometry)
            return 0;
    return 1;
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

ZuglGeometry *LcOpTkdGeometryWriteChunk::ReadSource(std::size_t i)
{
    const Source &source = m_sources[i];
    PrepareUpTo(i + kReadAhead);
    ZuglGeometry *g = source.geometry;
    // Stored geometry is read now; nothing is paged out meanwhile, so that no
    // geometry held only in memory can go while it is saved.
    LcUPageFile::Status status = 2;
    if (!g && source.file && source.id)
        g = source.file->ReadGeom(source.id, 0, &status, LcUPage::eACTION_NO_PAGE_OUT, nullptr);
    if (g)
        g->Ref();
    return g;
}

int LcOpTkdGeometryWriteChunk::WriteStreamsOnWorkers()
{
    // The sub-streams' configuration, which the workers copy; and the
    // drawing-layer context as one thread would leave it after each
    // geometry's fragment set its precision, followed here in order so that
    // every geometry is coded with the record one thread would code it with.
    LcUWriteStream config(nullptr);
    config.CopyConfig(*ConfigStream());
    config.ClearActiveFilters();
    ZuglStreamContext *shared = ZuglDB::GetStreamContext(ConfigStream());
    ZuglStreamContext followed;
    LcUWriteStream follower(nullptr);
    follower.CopyConfig(config);
    if (shared) {
        followed.EditCompress() = shared->GetCompress();
        ZuglDB::SetStreamContext(&follower, &followed);
    }

    const int workers = GetWorkers();
    LcUWorkerPool pool(workers);
    std::deque<std::shared_ptr<CodeJob>> inFlight;
    struct Release
    {
        LcUWorkerPool &pool;
        std::deque<std::shared_ptr<CodeJob>> &jobs;
        std::shared_ptr<CodeJob> &filling;
        ~Release()
        {
            pool.Stop();
            for (const std::shared_ptr<CodeJob> &job : jobs)
                for (ZuglGeometry *g : job->geometry)
                    g->Unref();
            if (filling)
                for (ZuglGeometry *g : filling->geometry)
                    g->Unref();
        }
    };
    std::shared_ptr<CodeJob> filling;
    Release release{pool, inFlight, filling};
    // Runs of a length that still gives every worker several, at most 64
    // geometries; enough runs ahead to keep the workers busy while one is
    // appended.
    const std::size_t run = std::clamp<std::size_t>(m_sources.size() / ((std::size_t)workers * 8), 1, 64);
    const std::size_t limit = (std::size_t)workers * 4;
    auto append = [&](CodeJob &job) {
        int ok = job.ok;
        std::size_t begin = 0;
        for (std::size_t k = 0; ok && k < job.ends.size(); ++k) {
            ok = AppendStream(job.bytes.data() + begin, job.ends[k] - begin) >= 0;
            begin = job.ends[k];
        }
        for (ZuglGeometry *g : job.geometry)
            g->Unref();
        job.geometry.clear();
        return ok;
    };
    auto appendFinished = [&](int wait) {
        while (!inFlight.empty()) {
            std::shared_ptr<CodeJob> job = inFlight.front();
            if (wait || inFlight.size() > limit)
                pool.Wait(*job);
            else if (!pool.IsDone(*job))
                return 1;
            inFlight.pop_front();
            if (!append(*job))
                return 0;
        }
        return 1;
    };
    auto submit = [&]() {
        std::shared_ptr<CodeJob> job = std::move(filling);
        filling.reset();
        if (!pool.Add(job)) {
            // No thread could start: this one codes the run, after those before.
            if (!appendFinished(1))
                return 0;
            job->Run();
            return append(*job);
        }
        inFlight.push_back(std::move(job));
        return appendFinished(0);
    };
    for (size_t i = 0; i < m_sources.size(); ++i) {
        ZuglGeometry *g = ReadSource(i);
        if (!g)
            return 0;
        if (i < m_fragments.size() && m_fragments[i])
            m_fragments[i]->SetupGeomPrecisionForWrite(&follower);
        if (!filling) {
            filling = std::make_shared<CodeJob>();
            filling->config = &config;
            filling->context = shared;
        }
        filling->geometry.push_back(g);
        filling->compress.push_back(followed.GetCompress());
        if (filling->geometry.size() >= run && !submit())
            return 0;
    }
    if (filling && !submit())
        return 0;
    if (!appendFinished(1))
        return 0;
    // Later chunks find the context as one thread leaves it.
    if (shared)
        shared->EditCompress() = followed.GetCompress();
    return 1;
}

int LcOpTkdGeometryWriteChunk::WriteStreams()
{
    if (!Begin(m_single ? 1 : (int)m_sources.size()))
        return 0;
    // Separate sub-streams are coded on workers when there are any; a
    // single stream shares one object table and is coded here.
    if (!m_single && GetWorkers() > 1 && CanAppendStreams())
        return WriteStreamsOnWorkers();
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
        ZuglGeometry *g = ReadSource(i);
        LcUWriteStream *stream = g ? (m_single ? single : OpenStream()) : nullptr;
        if (!stream) {
            // A geometry read and not cached is let go.
            if (g)
                g->Unref();
            return 0;
        }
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

#include "document/LcOpTkdGeomPageFile.h"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/LcOpTkdFileRef.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdGeometryReadChunk.h"
#include "document/LcOpTkdReadStream.h"
#include "compress/ZuglCompress.h"
#include "compress/ZuglStreamContext.h"
#include "fileurl/LcUFileURL.h"
#include "geometry/ZuglGeometry.h"
#include "memory/LcUMemoryPool.h"
#include "node/ZuglDB.h"
#include "paged/ZuglGeomRef.h"
#include "platform/LcUWorkerPool.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUZFilter.h"

namespace
{

// Geometry streams may be deflated against a preset dictionary of zeros; it
// is offered only while geometry is read.
class GeometryDictionary
{
public:
    explicit GeometryDictionary(LcUZFilter *filter) : m_filter(filter)
    {
        static const unsigned char kZeros[LcOpTkdFormat::kGeometryDictionarySize] = {};
        if (m_filter)
            m_filter->SetDictionary(kZeros, (int)sizeof kZeros);
    }
    ~GeometryDictionary()
    {
        if (m_filter)
            m_filter->ClearDictionary();
    }
    GeometryDictionary(const GeometryDictionary &) = delete;
    GeometryDictionary &operator=(const GeometryDictionary &) = delete;

private:
    LcUZFilter *m_filter;
};

// The bytes of the key that begins a stored form: read version,
// compression flags, the three precisions, the coordinate precision and
// the sub-stream's size.
constexpr std::size_t kStoredFormKeyBytes = sizeof(std::int32_t) + sizeof(std::uint32_t) +
                                            3 * sizeof(std::uint8_t) + sizeof(float) + sizeof(std::uint64_t);
using FormKeyBytes = std::array<unsigned char, kStoredFormKeyBytes>;

template <typename T>
unsigned char *PutValue(unsigned char *at, T value)
{
    std::memcpy(at, &value, sizeof(T));
    return at + sizeof(T);
}

// The key of a form read at version, under the document's compression
// record, of a sub-stream of size bytes.
FormKeyBytes FormKey(int version, const ZuglCompress &compress, std::uint64_t size)
{
    FormKeyBytes key;
    unsigned char *at = key.data();
    at = PutValue<std::int32_t>(at, version);
    at = PutValue<std::uint32_t>(at, compress.GetFlags());
    at = PutValue<std::uint8_t>(at, compress.GetNormalPrecision());
    at = PutValue<std::uint8_t>(at, compress.GetColourPrecision());
    at = PutValue<std::uint8_t>(at, compress.GetTextureCoordinatePrecision());
    at = PutValue<float>(at, compress.GetCoordinatePrecision());
    PutValue<std::uint64_t>(at, size);
    return key;
}

void AppendFormKey(std::vector<unsigned char> *form, int version, const ZuglCompress &compress,
                   std::uint64_t size)
{
    const FormKeyBytes key = FormKey(version, compress, size);
    form->insert(form->end(), key.begin(), key.end());
}

// Raw bytes are compared in pieces of this size.
constexpr std::uint32_t kRawPiece = 65536;
// Threads decoding ahead at most, for every page file together: a window
// decodes in a few milliseconds.
constexpr unsigned kMaxDecodeWorkers = 16;
// Raw bytes read at once from each file at most when comparing segments:
// a run of segments is one read and one task.
constexpr std::uint64_t kRawRun = 1u << 18;
// Segment comparisons kept per file at most.
constexpr std::size_t kKeptSegmentPairs = 1u << 16;

std::atomic<std::uint64_t> s_next_serial{1};

std::atomic<int> s_decode_pages_ahead{1};
std::atomic<int> s_decode_leading_pages{1};
// Pages decoding ahead, or decoded and not read yet, per file at most, and
// the bytes of their sub-streams: what is decoded ahead is not in the
// cache, where a page-out could let it go.
constexpr std::size_t kMaxPageDecodes = 1024;
constexpr std::uint64_t kMaxPageDecodeBytes = std::uint64_t(64) << 20;
// The document's first pages decoded while it is read at most: half of what
// may decode ahead, so that the pages the first frame tells beyond them do
// not push them out before it reads them (the oldest give way first).
constexpr unsigned kLeadingPages = (unsigned)kMaxPageDecodes / 2;
constexpr std::uint64_t kLeadingPageBytes = kMaxPageDecodeBytes / 2;
// Decoded segments kept for the pages told next, per file at most: 16 MiB
// of the geometry's 64 KiB segments.
constexpr std::size_t kKeptPageSegments = 256;
// Pages handed to the decoding threads together at most, and the bytes of
// their sub-streams.
constexpr std::size_t kPageBatchPages = 64;
constexpr std::uint64_t kPageBatchBytes = 1u << 20;
// Pages whose bytes were on their way started at once at most.
constexpr int kAwaitedChecks = 64;

// The threads that decode ahead for every page file, started on first need
// and kept for the process: a merge then starts and ends no threads of its
// own. Null when no thread could start: segments then decode on the
// caller's thread. A child process made by fork has none of its parent's
// threads: it starts its own when it needs them.
std::mutex s_pool_mutex;
LcUWorkerPool *s_pool = nullptr;

void LockPool()
{
    s_pool_mutex.lock();
}

void UnlockPool()
{
    s_pool_mutex.unlock();
}

// Renewed in a child made by fork, whose segments handed to the parent's
// threads never decode.
std::atomic<unsigned> s_pool_generation{0};

void ForgetPoolInChild()
{
    // The parent's pool stays behind unused: its threads are not here.
    s_pool = nullptr;
    s_pool_generation.fetch_add(1);
    s_pool_mutex.unlock();
}

LcUWorkerPool *DecodePool()
{
    struct Start : LcUWorkerPool::Task
    {
        void Run() override {}
    };
    static const int registered = pthread_atfork(&LockPool, &UnlockPool, &ForgetPoolInChild) == 0;
    (void)registered;
    std::lock_guard<std::mutex> lock(s_pool_mutex);
    if (!s_pool) {
        const unsigned processors = std::thread::hardware_concurrency();
        auto made = std::make_unique<LcUWorkerPool>((int)std::clamp(processors, 1u, kMaxDecodeWorkers));
        // Its threads start here, under the lock, so that every later
        // caller only adds tasks and waits for them.
        auto start = std::make_shared<Start>();
        if (!made->Add(start))
            return nullptr;
        made->Wait(*start);
        s_pool = made.release();
    }
    return s_pool;
}

void AppendBytes(const unsigned char *bytes, long size, void *context)
{
    auto *out = static_cast<std::vector<unsigned char> *>(context);
    out->insert(out->end(), bytes, bytes + size);
}

using Piece = std::pair<const unsigned char *, std::size_t>;

// The pieces of a form's bytes after its key: size of them from skip on in
// the first of the decoded segments it lies in, on through the others; 0
// when the segments fall short (the chunk's last decoded short).
int FormPieces(const std::vector<const std::vector<unsigned char> *> &segments, std::uint64_t skip,
               std::uint64_t size, std::vector<Piece> *pieces)
{
    std::uint64_t left = size;
    for (std::size_t k = 0; k < segments.size() && left > 0; ++k) {
        const std::vector<unsigned char> &bytes = *segments[k];
        if (skip > bytes.size())
            return 0;
        const std::uint64_t n = std::min<std::uint64_t>(left, bytes.size() - skip);
        pieces->emplace_back(bytes.data() + skip, (std::size_t)n);
        left -= n;
        skip = 0;
    }
    return left == 0;
}

} // namespace

LcOpTkdGeomPageFile::LcOpTkdGeomPageFile(LcOpTkdFileRef *document, int chunkIndex)
    : m_chunk_index(chunkIndex), m_memory_pool(LcUMemoryPool::Create())
{
    SetDocument(document, chunkIndex);
}

LcOpTkdGeomPageFile::~LcOpTkdGeomPageFile()
{
    DropPageDecodes();
    DropExpected();
    if (m_document)
        m_document->Unref();
    // Geometry read from the pages that lives on keeps the pool.
    m_memory_pool->Unref();
}

void LcOpTkdGeomPageFile::SetDocument(LcOpTkdFileRef *document, int chunkIndex)
{
    if (document)
        document->Ref();
    if (m_document)
        m_document->Unref();
    // Pages decoding ahead are the old document's.
    DropPageDecodes();
    m_document = document;
    m_chunk_index = chunkIndex;
    m_serial = s_next_serial.fetch_add(1);
    m_segment_pairs.clear();
    // Comparisons of the old document's bytes are let go.
    m_raw_compares.clear();
    // Segments decoded ahead are the old document's.
    m_decoded.clear();
    m_form_compares.clear();
}

LcOpTkdGeometryReadChunk *LcOpTkdGeomPageFile::GetChunk() const
{
    LcOpTkdReadStream *stream = m_document ? m_document->GetStream() : nullptr;
    if (!stream || m_chunk_index < 0 || m_chunk_index >= stream->GetNumChunks())
        return nullptr;
    // Only a chunk of the geometry's name was made by its reader.
    LcUReadChunk *chunk = stream->GetChunk(m_chunk_index);
    if (!chunk || chunk->IsUnknown() || !chunk->IsMultiChunk() ||
        !chunk->GetName().Equal(LcOpTkdFormat::kGeometry))
        return nullptr;
    return static_cast<LcOpTkdGeometryReadChunk *>(chunk);
}

unsigned LcOpTkdGeomPageFile::GetNumEntries() const
{
    LcOpTkdGeometryReadChunk *chunk = GetChunk();
    return chunk ? (unsigned)chunk->GetNumStreams() : 0u;
}

struct LcOpTkdGeomPageFile::RawSource
{
    LcOpTkdGeometryReadChunk *chunk = nullptr;
    LcUMultiReadChunk::RawPlace place;
    // The key its form begins with.
    FormKeyBytes key{};
};

void LcOpTkdGeomPageFile::PrepareRead(unsigned id)
{
    LcOpTkdGeometryReadChunk *chunk = id ? GetChunk() : nullptr;
    if (!chunk)
        return;
    chunk->PrepareReadStream(chunk->GetNumStreams() == 1 ? 0 : (int)id - 1);
    if (s_decode_pages_ahead.load(std::memory_order_relaxed))
        StartPageDecode(id);
}

unsigned LcOpTkdGeomPageFile::DecodeLeadingPages()
{
    LcOpTkdGeometryReadChunk *chunk = GetChunk();
    if (!chunk || chunk->GetNumStreams() < 2 || !s_decode_pages_ahead.load(std::memory_order_relaxed) ||
        !s_decode_leading_pages.load(std::memory_order_relaxed))
        return 0;
    const unsigned entries = (unsigned)chunk->GetNumStreams();
    auto size = [&](unsigned id) { return chunk->GetStreamSize((int)id - 1); };
    std::uint64_t told = 0;
    unsigned id = 1;
    for (; id <= entries && id <= kLeadingPages && told + size(id) <= kLeadingPageBytes; ++id) {
        told += size(id);
        PrepareRead(id);
    }
    SendPageBatch();
    return id - 1;
}

void LcOpTkdGeomPageFile::SetDecodeLeadingPages(int on)
{
    s_decode_leading_pages.store(on ? 1 : 0);
}

int LcOpTkdGeomPageFile::IsDecodeLeadingPages()
{
    return s_decode_leading_pages.load();
}

void LcOpTkdGeomPageFile::SetDecodePagesAhead(int on)
{
    s_decode_pages_ahead.store(on ? 1 : 0);
}

int LcOpTkdGeomPageFile::IsDecodePagesAhead()
{
    return s_decode_pages_ahead.load();
}

// How every page of one document is read: the chunk's stream set-up
// without its filters (the segments are decoded already) and without the
// readers' contexts, which belong to the document and its thread; the
// version sub-streams are read at; the document's geometry compression.
struct LcOpTkdGeomPageFile::PageConfig
{
    LcUReadStream stream{nullptr};
    int version = 0;
    ZuglCompress compress;
    int paged = 0;
    // The file's memory pool, referenced.
    LcUMemoryPool *pool = nullptr;

    PageConfig() = default;
    PageConfig(const PageConfig &) = delete;
    PageConfig &operator=(const PageConfig &) = delete;
    ~PageConfig()
    {
        if (pool)
            pool->Unref();
    }
};

// A page inflated and decoded on a decoding thread: the segments its bytes
// lie in (each decoded by the first thread that needs it), and once
// decoded, its geometry. It holds nothing of the file, so that one left to
// run after the file went runs soundly; the file takes its geometry, or
// lets it go, on its own thread.
struct LcOpTkdGeomPageFile::PageDecode
{
    std::shared_ptr<const PageConfig> config;
    std::vector<std::shared_ptr<LcUMultiReadChunk::SegmentDecode>> segments;
    // The sub-stream's bytes: from skip on in the first segment.
    std::uint64_t skip = 0;
    std::uint64_t size = 0;
    // Decoded once, by whichever comes first: the pool's thread, or the
    // file's reading thread when it wants the page before a thread began
    // it. Either waits for the other to finish; a drop before either began
    // it decodes nothing.
    std::once_flag once;
    std::atomic<bool> done{false};
    // One reference to the geometry read, null when it did not decode
    // soundly.
    ZuglNode *node = nullptr;
    // The pool's fork generation it was handed out in.
    unsigned generation = 0;
    // Whether its batch went to the pool.
    bool sent = false;
    // Tells it from an earlier decode of the same page.
    std::uint64_t serial = 0;
    // The segments its bytes lie in, and whether their bytes are still on
    // their way (its segments are not handed out yet).
    int first = 0;
    int last = -1;
    bool awaiting = false;

    void Finish()
    {
        std::call_once(once, [this] {
            Decode();
            segments.clear();
            done.store(true, std::memory_order_release);
        });
    }

    void Decode()
    {
        std::vector<const std::vector<unsigned char> *> bytes;
        for (const auto &segment : segments) {
            bytes.push_back(&segment->Bytes());
            if (bytes.back()->empty())
                return;
        }
        std::vector<Piece> pieces;
        if (size == 0 || size > 0x7fffffffu || !FormPieces(bytes, skip, size, &pieces))
            return;
        // One piece of memory, 8-aligned as the stream's binary blocks want.
        std::vector<std::uint64_t> data((std::size_t)((size + 7) / 8));
        unsigned char *at = reinterpret_cast<unsigned char *>(data.data());
        for (const Piece &piece : pieces) {
            std::memcpy(at, piece.first, piece.second);
            at += piece.second;
        }
        LcUMemoryPool::Use pool(config->pool);
        LcUStreamBuffer sink;
        sink.SetBuffer(reinterpret_cast<unsigned char *>(data.data()), (int)size,
                       LcUStreamBuffer::eHINT_IN_PLACE);
        LcUReadStream reader(&sink);
        reader.CopyConfig(config->stream);
        ZuglStreamContext context;
        context.EditCompress() = config->compress;
        context.SetPaged(config->paged);
        if (!reader.Begin(0, 0))
            return;
        if (config->version > 0)
            reader.SetCurrentReadVersion(config->version);
        ZuglDB::SetStreamContext(&reader, &context);
        ZuglNode *read = ZuglNode::ReadChecked(&reader, ZuglGeometry::GetClassType());
        if (read)
            read->Ref();
        ZuglDB::SetStreamContext(&reader, nullptr);
        // The sub-stream holds exactly one geometry, as ReadOwnStream reads it.
        const int ended = reader.End(1);
        if (read && (!ended || reader.IsError())) {
            read->Unref();
            read = nullptr;
        }
        node = read;
    }
};

// Pages handed to the pool together, decoded in the order they were told:
// one task, and one thread woken, for several pages.
struct LcOpTkdGeomPageFile::PageBatch : LcUWorkerPool::Task
{
    std::vector<std::shared_ptr<PageDecode>> pages;
    std::uint64_t bytes = 0;

    void Run() override
    {
        for (const std::shared_ptr<PageDecode> &page : pages)
            page->Finish();
        pages.clear();
    }
};

void LcOpTkdGeomPageFile::SendPageBatch()
{
    std::shared_ptr<PageBatch> batch = std::move(m_page_batch);
    m_page_batch.reset();
    if (!batch || batch->pages.empty())
        return;
    for (const std::shared_ptr<PageDecode> &page : batch->pages)
        page->sent = true;
    // No thread could start: each page is decoded when it is read.
    if (LcUWorkerPool *pool = DecodePool())
        pool->Add(batch);
}

void LcOpTkdGeomPageFile::StartPageDecode(unsigned id)
{
    if (m_no_page_decodes || m_page_decodes.count(id))
        return;
    RawSource source;
    if (!GetRawSource(id, &source))
        return;
    LcOpTkdGeometryReadChunk *chunk = source.chunk;
    const std::uint64_t size = chunk->GetStreamSize((int)id - 1);
    // The oldest give way to newer ones: the traversal told them first and
    // passed them by, or will read them soon.
    auto current = [&](const std::pair<unsigned, std::uint64_t> &entry) {
        auto it = m_page_decodes.find(entry.first);
        return it != m_page_decodes.end() && it->second->serial == entry.second;
    };
    while (!m_page_decodes.empty() && !m_page_decode_order.empty() &&
           (m_page_decodes.size() >= kMaxPageDecodes || m_page_decode_bytes + size > kMaxPageDecodeBytes)) {
        const std::pair<unsigned, std::uint64_t> oldest = m_page_decode_order.front();
        m_page_decode_order.pop_front();
        if (!current(oldest))
            continue;
        auto it = m_page_decodes.find(oldest.first);
        std::shared_ptr<PageDecode> job = std::move(it->second);
        m_page_decodes.erase(it);
        DropPageDecode(job);
    }
    // Entries of pages read since are let go once they outnumber the rest.
    if (m_page_decode_order.size() > 2 * m_page_decodes.size() + kMaxPageDecodes) {
        std::deque<std::pair<unsigned, std::uint64_t>> kept;
        for (const auto &entry : m_page_decode_order)
            if (current(entry))
                kept.push_back(entry);
        m_page_decode_order.swap(kept);
    }
    if (!m_page_config) {
        // Under a limit on the address space the pages are read here: each
        // decoding thread takes address space of its own (its stack, an
        // arena of the C heap), which the limit keeps for the geometry.
        rlimit limit;
        if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY) {
            m_no_page_decodes = 1;
            return;
        }
        // The threads read a local file themselves; the bytes of any other
        // are read here once they have come.
        m_page_reader = chunk->OpenSegmentsReader();
        auto config = std::make_shared<PageConfig>();
        config->stream.CopyConfig(*chunk->GetStream());
        config->stream.ClearActiveFilters();
        for (int i = 0; i < LcUStream::eNUM_USER_DATA; ++i)
            config->stream.SetUserData(i, nullptr);
        config->version = chunk->GetStreamVersion();
        const ZuglStreamContext *context = m_document->GetStream()->GetGeometryContext();
        config->compress = context->GetCompress();
        config->paged = context->IsPaged();
        m_memory_pool->Ref();
        config->pool = m_memory_pool;
        m_page_config = std::move(config);
    }
    const LcUMultiReadChunk::RawPlace &place = source.place;
    auto job = std::make_shared<PageDecode>();
    job->config = m_page_config;
    job->skip = place.skip;
    job->size = size;
    job->first = place.first;
    job->last = place.last;
    job->generation = s_pool_generation.load();
    const int started = StartPageSegments(chunk, job.get());
    if (started < 0)
        return;
    job->serial = ++m_page_decode_serial;
    m_page_decode_order.emplace_back(id, job->serial);
    m_page_decodes.emplace(id, job);
    m_page_decode_bytes += size;
    ++m_page_decodes_started;
    if (started == 0) {
        // Its bytes are still on their way.
        job->awaiting = true;
        m_page_awaiting.emplace_back(id, job->serial);
        return;
    }
    AddToPageBatch(job);
}

void LcOpTkdGeomPageFile::AddToPageBatch(const std::shared_ptr<PageDecode> &job)
{
    if (!m_page_batch)
        m_page_batch = std::make_shared<PageBatch>();
    m_page_batch->pages.push_back(job);
    m_page_batch->bytes += job->size;
    if (m_page_batch->pages.size() >= kPageBatchPages || m_page_batch->bytes >= kPageBatchBytes)
        SendPageBatch();
}

int LcOpTkdGeomPageFile::StartPageSegments(LcOpTkdGeometryReadChunk *chunk, PageDecode *job)
{
    // Segments handed out for an earlier page are shared; the others are
    // handed out now.
    std::vector<std::shared_ptr<LcUMultiReadChunk::SegmentDecode>> segments(
        (std::size_t)(job->last - job->first + 1));
    std::vector<int> wanted;
    for (int k = job->first; k <= job->last; ++k) {
        auto known = m_page_segments.find(k);
        if (known != m_page_segments.end())
            segments[(std::size_t)(k - job->first)] = known->second;
        else
            wanted.push_back(k);
    }
    if (!wanted.empty()) {
        // Without a descriptor of the threads' own the bytes are read here,
        // and only once they have come.
        if (!m_page_reader && !chunk->AreSegmentBytesHere(wanted.front(), wanted.back()))
            return 0;
        std::vector<std::shared_ptr<LcUMultiReadChunk::SegmentDecode>> decodes;
        int started = 0;
        if (chunk->BeginRead(nullptr)) {
            // Decoders take the dictionary offered now.
            GeometryDictionary dictionary(m_document->GetStream()->GetZFilter());
            started = chunk->StartDecodeSegments(wanted, nullptr, m_page_reader, &decodes);
            chunk->EndRead();
        }
        if (!started) {
            m_no_page_decodes = 1;
            return -1;
        }
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            if (!decodes[i])
                return -1;
            if (m_page_segments.size() >= kKeptPageSegments) {
                m_page_segments.erase(m_page_segment_order.front());
                m_page_segment_order.pop_front();
            }
            if (m_page_segments.insert_or_assign(wanted[i], decodes[i]).second)
                m_page_segment_order.push_back(wanted[i]);
            segments[(std::size_t)(wanted[i] - job->first)] = std::move(decodes[i]);
        }
    }
    job->segments = std::move(segments);
    return 1;
}

void LcOpTkdGeomPageFile::StartAwaitedPages()
{
    LcOpTkdGeometryReadChunk *chunk = m_page_awaiting.empty() ? nullptr : GetChunk();
    if (!chunk)
        return;
    for (int checked = 0; checked < kAwaitedChecks && !m_page_awaiting.empty(); ++checked) {
        const std::pair<unsigned, std::uint64_t> front = m_page_awaiting.front();
        auto it = m_page_decodes.find(front.first);
        if (it == m_page_decodes.end() || it->second->serial != front.second) {
            m_page_awaiting.pop_front();
            continue;
        }
        std::shared_ptr<PageDecode> job = it->second;
        const int started = StartPageSegments(chunk, job.get());
        // In the order told: those behind it wait with it.
        if (started == 0)
            return;
        m_page_awaiting.pop_front();
        job->awaiting = false;
        if (started < 0) {
            // Read as always.
            m_page_decodes.erase(it);
            m_page_decode_bytes -= job->size;
            continue;
        }
        AddToPageBatch(job);
    }
}

void LcOpTkdGeomPageFile::CancelPrepared()
{
    if (m_document && m_document->GetStream())
        m_document->GetStream()->CancelPreparedRequests();
}

void LcOpTkdGeomPageFile::ReadStatusHint(unsigned id, int hint)
{
    if (LcOpTkdGeometryReadChunk *chunk = id ? GetChunk() : nullptr)
        chunk->ReadStatusHint((int)id - 1, hint);
}

void LcOpTkdGeomPageFile::Pump()
{
    if (m_document && m_document->GetFileURL())
        m_document->GetFileURL()->Pump();
    StartAwaitedPages();
}

void LcOpTkdGeomPageFile::FinishedWaiting()
{
    if (m_document && m_document->GetFileURL())
        m_document->GetFileURL()->FinishedWaiting();
}

int LcOpTkdGeomPageFile::WaitForData(unsigned maxMs)
{
    if (m_document && m_document->GetFileURL())
        return m_document->GetFileURL()->WaitForTransfer(maxMs);
    return -1;
}

void LcOpTkdGeomPageFile::GeometryEdited(ZuglGeomRef *ref)
{
    if (!ref)
        return;
    ref->SetPageId(0);
    ref->SetPageFile(nullptr);
}

std::uint64_t LcOpTkdGeomPageFile::GetStoredFormLength(unsigned id)
{
    LcOpTkdGeometryReadChunk *chunk = id ? GetChunk() : nullptr;
    if (!chunk || chunk->GetNumStreams() < 2 || id > (unsigned)chunk->GetNumStreams())
        return 0;
    const std::uint64_t size = chunk->GetStreamSize((int)id - 1);
    return size == 0 ? 0 : kStoredFormKeyBytes + size;
}

int LcOpTkdGeomPageFile::ReadStoredForm(unsigned id, std::vector<unsigned char> *form)
{
    form->clear();
    if (id == 0 || GetNumEntries() < 2 || id > GetNumEntries())
        return 0;
    LcOpTkdGeometryReadChunk *chunk = GetChunk();
    if (!chunk || !chunk->BeginRead(nullptr))
        return 0;
    ++m_stored_form_reads;
    if (ReadDecodedForm(chunk, id, form)) {
        ++m_forms_decoded_ahead;
        chunk->EndRead();
        return 1;
    }
    form->clear();
    LcOpTkdReadStream *document = m_document->GetStream();
    int ok = 0;
    {
        GeometryDictionary dictionary(document->GetZFilter());
        const std::uint64_t size = chunk->GetStreamSize((int)id - 1);
        LcUReadStream *stream = chunk->OpenStream((int)id - 1, 1, nullptr);
        // Text streams spell one value in more than one way: no form.
        if (stream && !stream->IsAscii() && size <= (std::uint64_t)form->max_size() / 2) {
            AppendFormKey(form, stream->GetCurrentReadVersion(),
                          document->GetGeometryContext()->GetCompress(), size);
            // Grown as the bytes arrive: a damaged table may claim more.
            ok = stream->ReadNat8ArrayInPlace((long)size, &AppendBytes, form);
        }
        if (stream && !chunk->CloseStream(stream))
            ok = 0;
    }
    chunk->EndRead();
    if (!ok)
        form->clear();
    return ok;
}

ZuglNode *LcOpTkdGeomPageFile::TakePageDecode(unsigned id, int poll, int *pending)
{
    *pending = 0;
    StartAwaitedPages();
    auto it = m_page_decodes.find(id);
    if (it == m_page_decodes.end())
        return nullptr;
    std::shared_ptr<PageDecode> job = it->second;
    if (job->awaiting) {
        // Its bytes have not come: a poll leaves it, a read that waits reads
        // it as always.
        if (poll) {
            *pending = 1;
            return nullptr;
        }
        m_page_decodes.erase(it);
        m_page_decode_bytes -= job->size;
        return nullptr;
    }
    // A read that is to wait for this page sends the pages told since the
    // last batch to the threads meanwhile; otherwise they fill their batch.
    if (m_page_batch && !poll && (!job->sent || !job->done.load(std::memory_order_acquire)))
        SendPageBatch();
    if (job->generation != s_pool_generation.load()) {
        // Made by fork: the thread decoding it is the parent's and never
        // finishes here, so nothing of it is touched.
        m_page_decodes.erase(it);
        m_page_decode_bytes -= job->size;
        job->node = nullptr;
        return nullptr;
    }
    if (poll && !job->done.load(std::memory_order_acquire)) {
        *pending = 1;
        return nullptr;
    }
    m_page_decodes.erase(it);
    m_page_decode_bytes -= job->size;
    job->Finish();
    ZuglNode *node = job->node;
    job->node = nullptr;
    if (node)
        ++m_pages_decoded_ahead;
    return node;
}

void LcOpTkdGeomPageFile::DropPageDecode(const std::shared_ptr<PageDecode> &job)
{
    m_page_decode_bytes -= job->size;
    if (job->generation != s_pool_generation.load()) {
        job->node = nullptr;
        return;
    }
    // Marked before the decode begins, so that one not begun never runs;
    // one running is waited for.
    std::call_once(job->once, [&] {
        job->segments.clear();
        job->done.store(true, std::memory_order_release);
    });
    if (job->node) {
        job->node->Unref();
        job->node = nullptr;
    }
}

void LcOpTkdGeomPageFile::DropPageDecodes()
{
    std::unordered_map<unsigned, std::shared_ptr<PageDecode>> jobs;
    jobs.swap(m_page_decodes);
    for (const auto &entry : jobs)
        DropPageDecode(entry.second);
    m_page_batch.reset();
    m_page_awaiting.clear();
    m_page_decode_order.clear();
    m_page_decode_bytes = 0;
    m_page_segments.clear();
    m_page_segment_order.clear();
    m_page_config.reset();
    m_page_reader.reset();
    m_no_page_decodes = 0;
}

int LcOpTkdGeomPageFile::GetRawSource(unsigned id, RawSource *source)
{
    LcOpTkdGeometryReadChunk *chunk = id ? GetChunk() : nullptr;
    if (!chunk || chunk->GetNumStreams() < 2 || id > (unsigned)chunk->GetNumStreams() || chunk->IsError() ||
        !chunk->GetRawPlace((int)id - 1, &source->place))
        return 0;
    // Text streams keep no form; the version read at must be known.
    if (chunk->GetStream()->IsAscii() || chunk->GetStreamVersion() <= 0)
        return 0;
    source->chunk = chunk;
    source->key =
        FormKey(chunk->GetStreamVersion(), m_document->GetStream()->GetGeometryContext()->GetCompress(),
                chunk->GetStreamSize((int)id - 1));
    return 1;
}

void LcOpTkdGeomPageFile::ExpectStoredFormReads(const std::vector<unsigned> &ids)
{
    // Segments decoded or decoding for a list told before stay where the
    // new list's first window holds them, so that a reader may tell the
    // file early and again when it reads; those of a parent process's
    // threads never finish here.
    std::unordered_map<int, DecodedSegment> kept;
    if (!ids.empty() && m_decoded_generation == s_pool_generation.load())
        kept.swap(m_decoded);
    DropExpected();
    if (ids.empty()) {
        // Comparisons still running are let go: they hold nothing of this file.
        m_form_compares.clear();
        return;
    }
    m_expected = ids;
    m_expected_at.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        m_expected_at.try_emplace(ids[i], i);
    // The first window decodes from now on, while the reader does what it
    // does before its first read.
    LcOpTkdGeometryReadChunk *chunk = GetNumEntries() >= 2 ? GetChunk() : nullptr;
    if (chunk && !chunk->IsError() && chunk->GetSegmentSize() != 0 && chunk->BeginRead(nullptr)) {
        m_decoded.swap(kept);
        DecodeAhead(chunk, 0);
        chunk->EndRead();
    }
}

void LcOpTkdGeomPageFile::DropExpected()
{
    // Segments still decoding are let go: they hold nothing of this file.
    m_expected.clear();
    m_expected_at.clear();
    m_decoded.clear();
}

int LcOpTkdGeomPageFile::ReadDecodedForm(LcOpTkdGeometryReadChunk *chunk, unsigned id,
                                         std::vector<unsigned char> *form)
{
    RawSource source;
    if (m_expected.empty() || !GetRawSource(id, &source))
        return 0;
    if (m_decoded_generation != s_pool_generation.load()) {
        // Made by fork: the threads decoding are the parent's, and never
        // finish here.
        for (auto it = m_decoded.begin(); it != m_decoded.end();)
            it = it->second.bytes ? std::next(it) : m_decoded.erase(it);
        m_decoded_generation = s_pool_generation.load();
    }
    const LcUMultiReadChunk::RawPlace &place = source.place;
    auto in_window = [&] {
        for (int k = place.first; k <= place.last; ++k)
            if (m_decoded.find(k) == m_decoded.end())
                return 0;
        return 1;
    };
    if (!in_window()) {
        auto at = m_expected_at.find(id);
        if (at == m_expected_at.end())
            return 0;
        DecodeAhead(chunk, at->second);
        if (!in_window())
            return 0;
    }
    // Its segments, as soon as they are decoded; their bytes stay with the
    // decodes, which comparisons on other threads may read as well.
    std::vector<const std::vector<unsigned char> *> segments;
    for (int k = place.first; k <= place.last; ++k) {
        auto entry = m_decoded.find(k);
        if (!entry->second.bytes)
            entry->second.bytes = &entry->second.decode->Bytes();
        // A short last segment may be empty and sound; others are empty
        // only when they did not decode. Either is read as always.
        if (entry->second.bytes->empty()) {
            m_decoded.erase(entry);
            return 0;
        }
        segments.push_back(entry->second.bytes);
    }
    const std::uint64_t size = chunk->GetStreamSize((int)id - 1);
    if (size > (std::uint64_t)form->max_size() / 2)
        return 0;
    // The chunk's last segment decoded short of the sub-stream's end: read
    // as always, which tells why.
    std::vector<Piece> pieces;
    if (!FormPieces(segments, place.skip, size, &pieces))
        return 0;
    form->assign(source.key.begin(), source.key.end());
    for (const Piece &piece : pieces)
        form->insert(form->end(), piece.first, piece.first + piece.second);
    return 1;
}

void LcOpTkdGeomPageFile::DecodeAhead(LcOpTkdGeometryReadChunk *chunk, std::size_t at)
{
    const std::uint32_t segment = chunk->GetSegmentSize();
    if (segment == 0)
        return;
    const std::size_t most = std::max<std::size_t>(1, m_window_bytes / segment);
    std::unordered_map<int, DecodedSegment> kept;
    kept.swap(m_decoded);
    std::vector<int> wanted;
    std::unordered_set<int> window;
    for (std::size_t i = at; i < m_expected.size() && window.size() < most; ++i) {
        LcUMultiReadChunk::RawPlace place;
        if (!chunk->GetRawPlace((int)m_expected[i] - 1, &place))
            continue;
        std::size_t more = 0;
        for (int k = place.first; k <= place.last; ++k)
            more += window.find(k) == window.end() ? 1 : 0;
        if (window.size() + more > most) {
            // A page larger than the window is read as always.
            if (window.empty())
                continue;
            break;
        }
        for (int k = place.first; k <= place.last; ++k) {
            if (window.find(k) != window.end())
                continue;
            auto old = kept.find(k);
            window.insert(k);
            if (old != kept.end())
                m_decoded.emplace(k, std::move(old->second));
            else
                wanted.push_back(k);
        }
    }
    kept.clear();
    if (wanted.empty())
        return;
    // In the file's order, so that neighbours are read at once.
    std::sort(wanted.begin(), wanted.end());
    std::vector<std::shared_ptr<LcUMultiReadChunk::SegmentDecode>> decodes;
    {
        // Decoders take the dictionary offered now.
        GeometryDictionary dictionary(m_document->GetStream()->GetZFilter());
        chunk->StartDecodeSegments(wanted, DecodePool(), &decodes);
    }
    m_decoded_generation = s_pool_generation.load();
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (decodes[i]) {
            m_decoded[wanted[i]].decode = std::move(decodes[i]);
            ++m_segment_decodes_started;
        }
    }
}

// The stored forms of two pages compared on a decoding thread from the
// decodes of their segments, waiting for them there: it holds those and
// nothing of either file, so that one left running after the files went
// compares soundly.
struct LcOpTkdGeomPageFile::FormCompare : LcUWorkerPool::Task
{
    // A form's bytes after its key: from skip on in the first segment,
    // on through the others.
    struct Side
    {
        std::vector<std::shared_ptr<LcUMultiReadChunk::SegmentDecode>> decodes;
        std::uint64_t skip = 0;
    };
    Side a;
    Side b;
    // Bytes of each form after the key, equal for both.
    std::uint64_t size = 0;
    // 1 equal, 0 not, -1 not decoded soundly.
    int same = -1;
    // The pool that took it, if one did, in the process's fork generation
    // it was handed out in.
    LcUWorkerPool *pool = nullptr;
    unsigned generation = 0;

    void Run() override
    {
        same = Compare();
        a.decodes.clear();
        b.decodes.clear();
    }

    // The pieces of one side's form, as ReadDecodedForm puts them together,
    // each segment waited for; 0 when one did not decode soundly or they
    // fall short.
    int Pieces(const Side &side, std::vector<Piece> *pieces) const
    {
        std::vector<const std::vector<unsigned char> *> segments;
        for (const auto &decode : side.decodes) {
            segments.push_back(&decode->Bytes());
            if (segments.back()->empty())
                return 0;
        }
        return FormPieces(segments, side.skip, size, pieces);
    }

    int Compare() const
    {
        std::vector<Piece> x, y;
        if (!Pieces(a, &x) || !Pieces(b, &y))
            return -1;
        std::size_t i = 0, j = 0, at_x = 0, at_y = 0;
        while (i < x.size() && j < y.size()) {
            const std::size_t n = std::min(x[i].second - at_x, y[j].second - at_y);
            if (std::memcmp(x[i].first + at_x, y[j].first + at_y, n) != 0)
                return 0;
            at_x += n;
            at_y += n;
            if (at_x == x[i].second) {
                ++i;
                at_x = 0;
            }
            if (at_y == y[j].second) {
                ++j;
                at_y = 0;
            }
        }
        return 1;
    }
};

int LcOpTkdGeomPageFile::WindowDecodes(
    const RawSource &source, const LcUWorkerPool *pool,
    std::vector<std::shared_ptr<LcUMultiReadChunk::SegmentDecode>> *decodes) const
{
    if (m_expected.empty() || m_decoded_generation != s_pool_generation.load())
        return 0;
    for (int k = source.place.first; k <= source.place.last; ++k) {
        auto entry = m_decoded.find(k);
        if (entry == m_decoded.end() || !entry->second.decode || !entry->second.decode->IsHandedTo(pool) ||
            (entry->second.bytes && entry->second.bytes->empty()))
            return 0;
        decodes->push_back(entry->second.decode);
    }
    return 1;
}

void LcOpTkdGeomPageFile::StartStoredFormCompares(const std::vector<PagePair> &pairs)
{
    if (m_expected.empty() || pairs.empty())
        return;
    LcUWorkerPool *pool = DecodePool();
    if (!pool)
        return;
    std::vector<std::shared_ptr<LcUWorkerPool::Task>> tasks;
    for (const PagePair &pair : pairs) {
        auto *theirs = dynamic_cast<LcOpTkdGeomPageFile *>(pair.other);
        if (!theirs)
            continue;
        const PlacePair key{theirs->m_serial, (int)pair.id, (int)pair.other_id};
        if (m_form_compares.find(key) != m_form_compares.end())
            continue;
        RawSource mine, their;
        if (!GetRawSource(pair.id, &mine) || !theirs->GetRawSource(pair.other_id, &their))
            continue;
        auto job = std::make_shared<FormCompare>();
        // A form begins with its key, which holds the size of the rest.
        if (mine.key != their.key) {
            job->same = 0;
            m_form_compares.emplace(key, std::move(job));
            continue;
        }
        if (!WindowDecodes(mine, pool, &job->a.decodes) ||
            !theirs->WindowDecodes(their, pool, &job->b.decodes))
            continue;
        job->a.skip = mine.place.skip;
        job->b.skip = their.place.skip;
        job->size = mine.chunk->GetStreamSize((int)pair.id - 1);
        job->pool = pool;
        job->generation = s_pool_generation.load();
        tasks.push_back(job);
        m_form_compares.emplace(key, std::move(job));
    }
    // Added after the decodes they wait for, in the same pool: a thread
    // that takes one finds its decodes taken by threads before it.
    if (!tasks.empty() && !pool->Add(tasks)) {
        for (const std::shared_ptr<LcUWorkerPool::Task> &task : tasks) {
            auto *job = static_cast<FormCompare *>(task.get());
            job->pool = nullptr;
            job->Run();
        }
    }
}

int LcOpTkdGeomPageFile::ComparedStoredForms(unsigned id, ZuglGeomPageFile *other, unsigned otherId)
{
    auto *theirs = dynamic_cast<LcOpTkdGeomPageFile *>(other);
    auto found = theirs ? m_form_compares.find(PlacePair{theirs->m_serial, (int)id, (int)otherId})
                        : m_form_compares.end();
    if (found == m_form_compares.end())
        return -1;
    FormCompare &job = *found->second;
    if (job.pool) {
        // Handed to a parent process's threads, it never runs here.
        if (job.generation != s_pool_generation.load())
            return -1;
        job.pool->Wait(job);
    }
    if (job.same >= 0)
        ++m_forms_compared_ahead;
    return job.same;
}

namespace
{

// Whether segments of the two chunks decode alike from equal bytes: the same
// cipher key, and the same filters in the same order, each of a kind whose
// decoding depends on nothing but what is compared here. Geometry is always
// read with the same preset dictionary offered to the document's filter.
int SameDecoding(const LcUReadChunk *a, LcUZFilter *a_zlib, const std::vector<LcUStreamFilter *> &a_filters,
                 const LcUReadChunk *b, LcUZFilter *b_zlib, const std::vector<LcUStreamFilter *> &b_filters)
{
    const int a_enciphered = (a->GetFlags() & LcUChunk::eENCRYPTED) != 0;
    if (a_enciphered != ((b->GetFlags() & LcUChunk::eENCRYPTED) != 0))
        return 0;
    if (a_enciphered) {
        const int length = a->GetEncryptKeyLength();
        if (length <= 0 || length != b->GetEncryptKeyLength() ||
            a->GetEncryptVersion() != b->GetEncryptVersion() ||
            std::memcmp(a->GetEncryptKey().GetString(), b->GetEncryptKey().GetString(), (size_t)length) != 0)
            return 0;
    }
    if (a_filters.size() != b_filters.size())
        return 0;
    for (size_t i = 0; i < a_filters.size(); ++i) {
        const LcUStreamFilter *fa = a_filters[i];
        const LcUStreamFilter *fb = b_filters[i];
        if (!fa || !fb)
            return 0;
        if (fa == a->GetDecipherFilter() && fb == b->GetDecipherFilter())
            continue;
        if (fa == a_zlib && fb == b_zlib && a_zlib->GetReadLimit() == b_zlib->GetReadLimit() &&
            a_zlib->GetDictionary() == b_zlib->GetDictionary())
            continue;
        return 0;
    }
    return 1;
}

} // namespace

int LcOpTkdGeomPageFile::RawSourcesAlike(unsigned id, LcOpTkdGeomPageFile *theirs, unsigned otherId,
                                         RawSource *mine, RawSource *their)
{
    if (!theirs || !GetRawSource(id, mine) || !theirs->GetRawSource(otherId, their))
        return 0;
    LcOpTkdGeometryReadChunk *a = mine->chunk;
    LcOpTkdGeometryReadChunk *b = their->chunk;
    if (mine->key != their->key || a->GetSegmentSize() != b->GetSegmentSize() ||
        mine->place.skip != their->place.skip ||
        mine->place.last - mine->place.first != their->place.last - their->place.first ||
        mine->place.ends_chunk != their->place.ends_chunk)
        return 0;
    const std::vector<LcUStreamFilter *> *a_filters = a->GetSegmentFilters();
    const std::vector<LcUStreamFilter *> *b_filters = b->GetSegmentFilters();
    return a_filters && b_filters &&
           SameDecoding(a, m_document->GetStream()->GetZFilter(), *a_filters, b,
                        theirs->m_document->GetStream()->GetZFilter(), *b_filters);
}

int LcOpTkdGeomPageFile::IsSameRawStoredForm(unsigned id, ZuglGeomPageFile *other, unsigned otherId)
{
    KeepRawCompares();
    return SameRawStoredForm(id, other, otherId);
}

int LcOpTkdGeomPageFile::SameRawStoredForm(unsigned id, ZuglGeomPageFile *other, unsigned otherId)
{
    auto *theirs = dynamic_cast<LcOpTkdGeomPageFile *>(other);
    RawSource mine, their;
    if (!RawSourcesAlike(id, theirs, otherId, &mine, &their))
        return 0;
    for (int k = 0; k <= mine.place.last - mine.place.first; ++k) {
        if (!SameRawSegment(mine.chunk, mine.place.first + k, theirs, their.chunk, their.place.first + k))
            return 0;
    }
    return 1;
}

// Segments of one chunk compared with segments of another by their raw
// bytes on a decoding thread, a piece of each at a time, read through
// descriptors of the comparison's own: it refers to nothing of either chunk
// or file, so that one left running after they went still reads soundly.
struct LcOpTkdGeomPageFile::RawCompare : LcUWorkerPool::Task
{
    std::shared_ptr<const LcUMultiReadChunk::RawReader> a;
    std::shared_ptr<const LcUMultiReadChunk::RawReader> b;
    // Of each pair: where each segment starts in its file and their size,
    // the same for both, and what the answer is kept as.
    struct Segments
    {
        std::uint64_t a_start;
        std::uint64_t b_start;
        std::uint64_t size;
        PlacePair key;
    };
    std::vector<Segments> segments;
    // Of each pair: 1 equal, 0 not, -1 not read.
    std::vector<int> same;
    // The pool that took it, if one did, in the process's fork generation
    // it was handed out in.
    LcUWorkerPool *pool = nullptr;
    unsigned generation = 0;

    void Run() override
    {
        same.assign(segments.size(), -1);
        // Not zeroed: every byte compared is read first.
        std::unique_ptr<unsigned char[]> x(new (std::nothrow) unsigned char[kRawPiece]);
        std::unique_ptr<unsigned char[]> y(new (std::nothrow) unsigned char[kRawPiece]);
        if (x && y) {
            for (std::size_t i = 0; i < segments.size(); ++i) {
                const Segments &pair = segments[i];
                int equal = 1;
                for (std::uint64_t at = 0; equal > 0 && at < pair.size; at += kRawPiece) {
                    const std::uint32_t n = (std::uint32_t)std::min<std::uint64_t>(kRawPiece, pair.size - at);
                    if (!a->Read(pair.a_start + at, x.get(), n) || !b->Read(pair.b_start + at, y.get(), n))
                        equal = -1;
                    else
                        equal = std::memcmp(x.get(), y.get(), n) == 0;
                }
                same[i] = equal;
            }
        }
        a.reset();
        b.reset();
    }
};

std::vector<unsigned char> LcOpTkdGeomPageFile::StartRawCompares(const std::vector<PagePair> &pairs)
{
    // What was being compared is kept first, so that nothing is compared
    // twice.
    KeepRawCompares();
    std::vector<unsigned char> unknown(pairs.size(), 0);
    // The segment pairs whose bytes are not known to be equal or not yet,
    // each once, with their chunks.
    struct Wanted
    {
        LcOpTkdGeometryReadChunk *a;
        LcOpTkdGeometryReadChunk *b;
        RawCompare::Segments segments;
    };
    std::vector<Wanted> wanted;
    std::unordered_set<PlacePair, PlacePairHash> listed;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const PagePair &pair = pairs[i];
        auto *theirs = dynamic_cast<LcOpTkdGeomPageFile *>(pair.other);
        RawSource mine, their;
        if (!RawSourcesAlike(pair.id, theirs, pair.other_id, &mine, &their))
            continue;
        for (int k = 0; k <= mine.place.last - mine.place.first; ++k) {
            const int a_k = mine.place.first + k;
            const int b_k = their.place.first + k;
            std::uint64_t a_start = 0, a_end = 0, b_start = 0, b_end = 0;
            if (!mine.chunk->GetSegmentExtent(a_k, &a_start, &a_end) ||
                !their.chunk->GetSegmentExtent(b_k, &b_start, &b_end))
                break;
            // Told apart without their bytes, as SameRawSegment does.
            if ((mine.chunk == their.chunk && a_start == b_start) || a_end - a_start != b_end - b_start)
                continue;
            const PlacePair key{theirs->m_serial, a_k, b_k};
            if (m_segment_pairs.find(key) != m_segment_pairs.end())
                continue;
            unknown[i] = 1;
            if (listed.insert(key).second)
                wanted.push_back({mine.chunk, their.chunk, {a_start, b_start, a_end - a_start, key}});
        }
    }
    // Each chunk is read through one descriptor over the segments wanted of
    // it; a chunk that gives none has its segments compared as
    // SameRawSegment compares them.
    std::vector<std::pair<LcOpTkdGeometryReadChunk *, std::shared_ptr<const LcUMultiReadChunk::RawReader>>>
        readers;
    auto reader_of = [&](LcOpTkdGeometryReadChunk *chunk, int side) {
        for (const auto &entry : readers)
            if (entry.first == chunk)
                return entry.second;
        std::uint64_t first = UINT64_MAX, end = 0;
        for (const Wanted &w : wanted) {
            if ((side == 0 ? w.a : w.b) != chunk)
                continue;
            const std::uint64_t start = side == 0 ? w.segments.a_start : w.segments.b_start;
            first = std::min(first, start);
            end = std::max(end, start + w.segments.size);
        }
        readers.emplace_back(chunk, end > first ? chunk->OpenSharedRawReader(first, end - first) : nullptr);
        return readers.back().second;
    };
    // Tasks of about kRawRun bytes of each file, each of one other file,
    // handed out together.
    LcUWorkerPool *pool = wanted.size() > 1 ? DecodePool() : nullptr;
    std::vector<std::shared_ptr<LcUWorkerPool::Task>> tasks;
    for (std::size_t i = 0; i < wanted.size();) {
        std::size_t n = 1;
        std::uint64_t bytes = wanted[i].segments.size;
        while (i + n < wanted.size() && wanted[i + n].b == wanted[i].b && bytes < kRawRun)
            bytes += wanted[i + n++].segments.size;
        auto job = std::make_shared<RawCompare>();
        job->a = reader_of(wanted[i].a, 0);
        job->b = reader_of(wanted[i].b, 1);
        if (job->a && job->b) {
            for (std::size_t k = i; k < i + n; ++k)
                job->segments.push_back(wanted[k].segments);
            job->generation = s_pool_generation.load();
            job->pool = pool;
            tasks.push_back(job);
            m_raw_compares.push_back(std::move(job));
        }
        i += n;
    }
    // Nothing was left running before (kept above): every comparison here
    // is one of these.
    if (!pool || !pool->Add(tasks)) {
        for (const std::shared_ptr<RawCompare> &job : m_raw_compares) {
            job->pool = nullptr;
            job->Run();
        }
    }
    return unknown;
}

void LcOpTkdGeomPageFile::KeepRawCompares()
{
    std::vector<std::shared_ptr<RawCompare>> compares;
    compares.swap(m_raw_compares);
    for (const std::shared_ptr<RawCompare> &job : compares) {
        // Handed to a parent process's threads, it never runs here.
        if (job->pool) {
            if (job->generation != s_pool_generation.load())
                continue;
            job->pool->Wait(*job);
        }
        // Segments not read here are read, or not, as SameRawSegment reads
        // them.
        for (std::size_t k = 0; k < job->segments.size(); ++k) {
            if (job->same[k] < 0)
                continue;
            if (m_segment_pairs.size() >= kKeptSegmentPairs)
                m_segment_pairs.clear();
            m_segment_pairs.emplace(job->segments[k].key, job->same[k]);
        }
    }
}

void LcOpTkdGeomPageFile::AreSameRawStoredForms(const std::vector<PagePair> &pairs,
                                                std::vector<unsigned char> *same)
{
    StartRawCompares(pairs);
    KeepRawCompares();
    same->resize(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        (*same)[i] = (unsigned char)SameRawStoredForm(pairs[i].id, pairs[i].other, pairs[i].other_id);
}

void LcOpTkdGeomPageFile::StartSameRawStoredForms(const std::vector<PagePair> &pairs,
                                                  std::vector<unsigned char> *known)
{
    const std::vector<unsigned char> unknown = StartRawCompares(pairs);
    known->resize(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        (*known)[i] = unknown[i]
                          ? (unsigned char)2
                          : (unsigned char)SameRawStoredForm(pairs[i].id, pairs[i].other, pairs[i].other_id);
}

int LcOpTkdGeomPageFile::SameRawSegment(LcOpTkdGeometryReadChunk *chunk, int mine, LcOpTkdGeomPageFile *other,
                                        LcOpTkdGeometryReadChunk *otherChunk, int theirs)
{
    std::uint64_t a_start = 0, a_end = 0, b_start = 0, b_end = 0;
    if (!chunk->GetSegmentExtent(mine, &a_start, &a_end) ||
        !otherChunk->GetSegmentExtent(theirs, &b_start, &b_end))
        return 0;
    if (chunk == otherChunk && a_start == b_start)
        return 1;
    if (a_end - a_start != b_end - b_start)
        return 0;
    const PlacePair pair{other->m_serial, mine, theirs};
    auto known = m_segment_pairs.find(pair);
    if (known != m_segment_pairs.end())
        return known->second;
    std::vector<unsigned char> *a = &m_raw_mine;
    std::vector<unsigned char> *b = &m_raw_theirs;
    if (a->size() < kRawPiece) {
        a->resize(kRawPiece);
        b->resize(kRawPiece);
    }
    int same = 1;
    for (std::uint64_t at = 0; same && at < a_end - a_start; at += kRawPiece) {
        const std::uint32_t n = (std::uint32_t)std::min<std::uint64_t>(kRawPiece, a_end - a_start - at);
        if (!chunk->ReadRawBytes(a_start + at, a->data(), n) ||
            !otherChunk->ReadRawBytes(b_start + at, b->data(), n))
            return 0; // not kept: the bytes may come yet
        same = std::memcmp(a->data(), b->data(), n) == 0;
    }
    if (m_segment_pairs.size() >= kKeptSegmentPairs)
        m_segment_pairs.clear();
    m_segment_pairs.emplace(pair, same);
    return same;
}

ZuglNode *LcOpTkdGeomPageFile::ReadOwnStream(LcOpTkdGeometryReadChunk *chunk, unsigned id, int wait,
                                             int *wouldBlock)
{
    LcUReadStream *stream = chunk->OpenStream((int)id - 1, wait, wouldBlock);
    if (!stream)
        return nullptr;
    ZuglNode *node = ZuglNode::ReadChecked(stream, ZuglGeometry::GetClassType());
    if (node)
        node->Ref();
    // The stream holds exactly one geometry: anything left over is damage.
    if (!chunk->CloseStream(stream) && node) {
        node->Unref();
        node = nullptr;
    }
    return node;
}

ZuglNode *LcOpTkdGeomPageFile::ReadSingleStream(LcOpTkdGeometryReadChunk *chunk, unsigned id, int wait,
                                                int *wouldBlock)
{
    LcUReadStream *stream = chunk->OpenStream(0, wait, wouldBlock);
    if (!stream)
        return nullptr;
    ++m_single_walks;
    // Everything read stays alive until the walk ends: the stream's object
    // table may name parts of an earlier geometry in a later one. The walk
    // ends where the stream's data does.
    std::vector<ZuglNode *> read;
    while (!stream->IsError()) {
        ZuglNode *node = ZuglNode::ReadChecked(stream, ZuglGeometry::GetClassType());
        if (!node)
            break;
        // Each geometry is written once: a reference where the next one
        // should begin names an object that was gone when it was written.
        if (stream->WasLastObjectReference()) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            break;
        }
        node->Ref();
        read.push_back(node);
    }
    // The stream ends with a read error either way; what was read before it
    // is sound.
    chunk->CloseStream(stream);
    ZuglNode *found = nullptr;
    for (unsigned k = 1; k <= (unsigned)read.size(); ++k) {
        ZuglNode *node = read[k - 1];
        if (k == id) {
            found = node;
            found->Ref();
        } else if (!GetCache(k)) {
            SetCache(k, static_cast<ZuglGeometry *>(node));
        }
    }
    for (ZuglNode *node : read)
        node->Unref();
    return found;
}

void *LcOpTkdGeomPageFile::IRead(unsigned id, Type type, Status *status)
{
    *status = 2;
    // A document written with one geometry stream holds geometry 1, 2, ...
    // one after the other in stream 0: id k is the k-th object there.
    unsigned entries = GetNumEntries();
    int single = entries == 1;
    if (id == 0 || (id > entries && !single))
        return nullptr;
    if (!single) {
        // Decoded ahead on a decoding thread: taken, or waited for.
        int pending = 0;
        if (ZuglNode *decoded = TakePageDecode(id, type == 2, &pending)) {
            decoded->UnrefNoDelete();
            *status = 0;
            return static_cast<ZuglGeometry *>(decoded);
        }
        if (pending) {
            *status = 1;
            return nullptr;
        }
    }
    LcOpTkdGeometryReadChunk *chunk = GetChunk();
    if (!chunk || !chunk->BeginRead(nullptr))
        return nullptr;
    ZuglNode *node = nullptr;
    int wouldBlock = 0;
    {
        GeometryDictionary dictionary(m_document->GetStream()->GetZFilter());
        LcUMemoryPool::Use pool(m_memory_pool);
        const int wait = type == 0 ? 1 : 0;
        node = single ? ReadSingleStream(chunk, id, wait, &wouldBlock)
                      : ReadOwnStream(chunk, id, wait, &wouldBlock);
    }
    if (!node && wouldBlock)
        *status = 1;
    chunk->EndRead();
    if (!node)
        return nullptr;
    // The caller takes the reference of the object read.
    node->UnrefNoDelete();
    *status = 0;
    return static_cast<ZuglGeometry *>(node);
}

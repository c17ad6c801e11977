// LcUMultiReadChunk: reads a multi-chunk's table and opens its sub-streams
// one by one, decoding segments or copying the chunk into a segment file
// where that is asked for.
#include "chunk/LcUMultiReadChunk.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>

#include "chunk/LcUChunkCopyFile.h"
#include "chunk/LcUProgress.h"
#include "chunk/LcUReadChunkStream.h"
#include "chunk/LcUSegmentReadFile.h"
#include "fileurl/LcUFileURL.h"
#include "memory/LcUMemory.h"
#include "platform/LcUWorkerPool.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamFilter.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Forwards reads to the container and counts the bytes the stream consumed,
// so that a block read without a recorded end can be stepped over exactly.
class LcUCountingSink : public LcUStreamSink
{
public:
    explicit LcUCountingSink(LcUStreamSink *to) : m_to(to) {}
    // Only reading is forwarded; both write operations refuse, as the sink is put under a read
    // stream.
    int WriteLock(unsigned char **, int *) override { return 0; }
    int WriteProcess(int) override { return 0; }
    int ReadBegin(const LcUReadStream *stream) override { return m_to->ReadBegin(stream); }
    int ReadLock(const unsigned char **block, int *size) override { return m_to->ReadLock(block, size); }
    int ReadProcess(int count) override
    {
        // Bytes are counted when the stream consumes them, not when ReadLock offers them, because
        // a locked block may reach far beyond what the stream takes.
        if (count > 0)
            m_count += (std::uint64_t)count;
        return m_to->ReadProcess(count);
    }
    int ReadEnd() override { return m_to->ReadEnd(); }
    int GetDirectReadSize() const override { return m_to->GetDirectReadSize(); }
    int ReadDirect(unsigned char *data, int size, int *count) override
    {
        int ok = m_to->ReadDirect(data, size, count);
        // Direct reads bypass ReadProcess, so they are counted here. The count is added even if
        // the call failed after delivering some bytes.
        if (*count > 0)
            m_count += (std::uint64_t)*count;
        return ok;
    }
    std::uint64_t GetCount() const { return m_count; }

private:
    LcUStreamSink *m_to;
    std::uint64_t m_count = 0;
};

// Unit in which PreConvertSegments copies a chunk without segments.
constexpr std::uint32_t kPieceSize = 65536;
// Bytes fetched ahead at either end of a chunk below version 6, where the size of the table is not
// known beforehand.
constexpr std::uint32_t kTablePrefetch = 1024;

// Requests to the file URL take 32-bit sizes. A larger range is cut to its first 0xffffffff bytes,
// which is enough for a prefetch or a test whether to wait.
std::uint32_t Clamp32(std::uint64_t n)
{
    return n > 0xffffffffu ? 0xffffffffu : (std::uint32_t)n;
}

} // namespace

LcUMultiReadChunk::LcUMultiReadChunk(LcUReadChunkStream *container, const char *name)
    : LcUReadChunk(container, name)
{
    SetMultiChunk(1);
}

LcUMultiReadChunk::~LcUMultiReadChunk()
{
    Clear();
}

int LcUMultiReadChunk::Version() const
{
    return (int)GetContainer()->GetVersion();
}

int LcUMultiReadChunk::Fail()
{
    // With m_ok at 0, OpenStream, CloseStream, PrepareReadStream and the segment decoding refuse
    // to work until the next Begin sets it again.
    m_ok = 0;
    return 0;
}

int LcUMultiReadChunk::ReadNat32(std::uint32_t *value)
{
    return GetContainer()->ReadRawNat32(value);
}

int LcUMultiReadChunk::ReadFilePtr(std::uint64_t *value)
{
    return GetContainer()->ReadRawFilePtr(value);
}

int LcUMultiReadChunk::Seek(std::uint64_t pos)
{
    return GetContainer()->GetFile()->SetFilePtr(pos);
}

std::uint64_t LcUMultiReadChunk::ChunkEnd() const
{
    return GetStartFilePtr() + GetSize();
}

std::uint64_t LcUMultiReadChunk::GetStreamSize(int index) const
{
    if (index < 0 || index >= m_num_streams)
        return 0;
    // m_starts has one entry more than there are sub-streams, the last being the end of the last
    // one. Starts of 100, 140 and 200 mean two sub-streams of 40 and 60 bytes.
    return m_starts[(size_t)index + 1] - m_starts[(size_t)index];
}

int LcUMultiReadChunk::GetNumSegments() const
{
    return m_segment_reader ? m_segment_reader->GetNumSegments() : 0;
}

int LcUMultiReadChunk::IsSegmentConverted(int k) const
{
    // Converted has no const form, hence the cast; the bit is only read.
    return m_segment_reader && k >= 0 && k < m_segment_reader->GetNumSegments() &&
           const_cast<LcUSegmentReadFile *>(m_segment_reader)->Converted().GetBit(k) != 0;
}

int LcUMultiReadChunk::GetRawPlace(int index, RawPlace *place) const
{
    // Text files spell one value in more than one way.
    if (!m_ok || !m_segment_reader || index < 0 || index >= m_num_streams || GetContainer()->IsRawAscii())
        return 0;
    // An empty sub-stream has no segment range and so gets no place. The range is also checked
    // against the segments that really exist.
    int first = 0, last = -1;
    if (!SegmentRange(index, &first, &last) || last >= m_segment_reader->GetNumSegments())
        return 0;
    place->first = first;
    place->last = last;
    place->ends_chunk = last == m_segment_reader->GetNumSegments() - 1;
    // The offset in the decoded bytes of the first segment. With segments of 1000 bytes, a
    // sub-stream starting at 2500 has first 2 and skip 500.
    place->skip = m_starts[(size_t)index] - (std::uint64_t)first * m_segment_size;
    return 1;
}

int LcUMultiReadChunk::GetSegmentExtent(int k, std::uint64_t *start, std::uint64_t *end) const
{
    if (!m_segment_reader || k < 0 || k >= m_segment_reader->GetNumSegments())
        return 0;
    *start = m_segment_reader->GetSegmentStart(k);
    *end = m_segment_reader->GetSegmentEnd(k);
    return 1;
}

int LcUMultiReadChunk::AreSegmentBytesHere(int first, int last)
{
    if (!m_segment_reader || first < 0 || last < first || last >= m_segment_reader->GetNumSegments())
        return 0;
    LcUReadChunkStream *container = GetContainer();
    LcUChunkFile *file = container ? container->GetFile() : nullptr;
    if (!file)
        return 0;
    LcUFileURLHandle *handle = nullptr;
    LcUFileURL *url = file->GetFileURL(&handle);
    // A file without a URL manager has no prefetch to wait for, so its bytes count as here.
    if (!url)
        return 1;
    const std::uint64_t start = m_segment_reader->GetSegmentStart(first);
    const std::uint64_t end = m_segment_reader->GetSegmentEnd(last);
    // A run too long for one 32-bit request is answered with 0, as if its bytes had still to come.
    return end > start && end - start <= 0xffffffffu &&
           url->TestReadNoWait(handle, start, (std::uint32_t)(end - start)) == LcUFileURL::eDONE;
}

// The list belongs to the segment reader, so the pointer ends with it, at the latest at the next
// Clear.
const std::vector<LcUStreamFilter *> *LcUMultiReadChunk::GetSegmentFilters() const
{
    return m_segment_reader ? &m_segment_reader->GetFilters() : nullptr;
}

int LcUMultiReadChunk::ReadRawBytesAtOnce(std::uint64_t pos, unsigned char *out, std::uint32_t size)
{
    LcUReadChunkStream *container = GetContainer();
    LcUChunkFile *file = container ? container->GetFile() : nullptr;
    // The size is compared with what is left after pos instead of adding the two, so a huge size
    // cannot wrap round and pass. An empty range is refused too.
    if (!file || size == 0 || pos < GetStartFilePtr() || pos > ChunkEnd() || size > ChunkEnd() - pos)
        return 0;
    LcUFileURLHandle *handle = nullptr;
    LcUFileURL *url = file->GetFileURL(&handle);
    return url && handle && url->ReadLocal(handle, pos, out, size);
}

// The caller owns the descriptor and must close it; RawReader does so in its destructor. The
// result is -1 when the range leaves the chunk or the file gives no such descriptor.
int LcUMultiReadChunk::OpenRawReader(std::uint64_t pos, std::uint64_t size)
{
    LcUReadChunkStream *container = GetContainer();
    LcUChunkFile *file = container ? container->GetFile() : nullptr;
    if (!file || size == 0 || pos < GetStartFilePtr() || pos > ChunkEnd() || size > ChunkEnd() - pos)
        return -1;
    LcUFileURLHandle *handle = nullptr;
    LcUFileURL *url = file->GetFileURL(&handle);
    return url && handle ? url->OpenLocalReader(handle, pos, size) : -1;
}

LcUMultiReadChunk::RawReader::~RawReader()
{
    close(m_fd);
}

// pread takes its own offset and leaves the descriptor's position alone, so several worker threads
// can share one reader. It may deliver fewer bytes than asked, hence the loop.
int LcUMultiReadChunk::RawReader::Read(std::uint64_t pos, unsigned char *out, std::size_t size) const
{
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = pread(m_fd, out + done, size - done, (off_t)(pos + done));
        if (n < 0 && errno == EINTR)
            continue;
        // An end of file before size bytes counts as a failure, like an error: the caller gets all
        // bytes or 0.
        if (n <= 0)
            return 0;
        done += (std::size_t)n;
    }
    return 1;
}

std::shared_ptr<const LcUMultiReadChunk::RawReader> LcUMultiReadChunk::OpenSharedRawReader(std::uint64_t pos,
                                                                                           std::uint64_t size)
{
    const int fd = OpenRawReader(pos, size);
    if (fd < 0)
        return nullptr;
    // Until the RawReader exists nothing owns the descriptor, so it is closed here when the
    // allocation throws.
    try {
        return std::make_shared<const RawReader>(fd);
    } catch (...) {
        close(fd);
        throw;
    }
}

int LcUMultiReadChunk::ReadRawBytes(std::uint64_t pos, unsigned char *out, std::uint32_t size)
{
    // A local file as it was opened is read at once, leaving the blocks
    // queued for the chunk's own reads in place.
    if (ReadRawBytesAtOnce(pos, out, size))
        return 1;
    LcUReadChunkStream *container = GetContainer();
    LcUChunkFile *file = container ? container->GetFile() : nullptr;
    if (!file || pos < GetStartFilePtr() || pos > ChunkEnd() || size > ChunkEnd() - pos)
        return 0;
    // The fallback moves the file's shared position, which a read in progress relies on, so the
    // old one is put back whether or not the read succeeded.
    const std::uint64_t saved = file->GetFilePtr();
    int ok = file->SetFilePtr(pos) && file->Read(out, size) == size;
    // If the position cannot be put back the call fails, even with the bytes read, because the
    // next read would start at the wrong place.
    if (!file->SetFilePtr(saved))
        ok = 0;
    return ok;
}

namespace
{

using RawReader = LcUMultiReadChunk::RawReader;

// A segment decoded on a worker: its bytes in (a part of the bytes read for
// a run of segments, or read by the worker itself through a descriptor of
// the jobs' own), its decoded bytes out. It refers to nothing of the
// chunk, so that it may be left to run after the chunk went.
struct DecodeJob : LcUWorkerPool::Task, LcUMultiReadChunk::SegmentDecode
{
    // Shared by all jobs of one call and kept alive by them, as the chunk and its filters may go
    // first.
    std::shared_ptr<const LcUStreamFilter::SegmentDecoder> decoder;
    std::uint32_t segment_size = 0;
    // Bytes of a whole run, shared by the jobs of its segments; offset and size mark this job's
    // part. The buffer is freed when the last of them has decoded.
    std::shared_ptr<const std::vector<unsigned char>> run;
    std::size_t offset = 0;
    std::size_t size = 0;
    // Where the segment's bytes lie in the file, read here when set.
    std::shared_ptr<const RawReader> reader;
    std::uint64_t pos = 0;
    // The chunk's last segment may decode short.
    int last = 0;
    // The pool that took it, if one did.
    LcUWorkerPool *pool = nullptr;
    // Set by Take when the bytes are handed over. It has no lock, so Take belongs to one thread.
    int taken = 0;
    // Decoded once, by whichever comes first: the pool's thread, or a
    // caller that wants the bytes before a thread began it. Either waits
    // for the other to finish.
    std::once_flag once;
    std::vector<unsigned char> out;

    void Run() override
    {
        std::call_once(once, [this] { Decode(); });
    }

    // Failure has no code of its own: out is simply left empty. That also covers a job that got
    // neither run nor reader because its bytes could not be read.
    void Decode()
    {
        const unsigned char *in = run ? run->data() + offset : nullptr;
        std::unique_ptr<unsigned char[]> own;
        if (reader) {
            // A failed allocation leaves own null, and the segment then counts as not decoded
            // instead of throwing from here.
            own.reset(new (std::nothrow) unsigned char[size]);
            if (own && reader->Read(pos, own.get(), size))
                in = own.get();
            // The hold on the descriptor is given up as soon as the bytes are in, not only when
            // the result is fetched.
            reader.reset();
        }
        // Each segment but the chunk's last must decode to exactly segment_size bytes: with 1000,
        // a middle segment that gives 999 is rejected, while the last may give any length.
        if (!in || !decoder->Decode(in, size, segment_size, &out) || (!last && out.size() != segment_size))
            out.clear();
        run.reset();
    }

    // Moves the bytes out, so a second Take gives an empty vector. Bytes first decodes on this
    // thread if no worker began, or waits for the one that did.
    std::vector<unsigned char> Take() override
    {
        if (taken)
            return {};
        Bytes();
        taken = 1;
        return std::move(out);
    }

    // The reference points into the job, so it is good only while the job lives and before Take
    // has moved the bytes away.
    const std::vector<unsigned char> &Bytes() override
    {
        std::call_once(once, [this] { Decode(); });
        return out;
    }

    // A job that no pool accepted answers false, even for a null p.
    bool IsHandedTo(const LcUWorkerPool *p) const override { return pool && pool == p; }
};

// Bytes of neighbouring segments read at once at most: each read of the
// file is a request of its own.
constexpr std::uint64_t kDecodeReadRun = 1u << 20;

} // namespace

LcUMultiReadChunk::SegmentDecode::~SegmentDecode() = default;

int LcUMultiReadChunk::StartDecodeSegments(const std::vector<int> &segments, LcUWorkerPool *pool,
                                           std::vector<std::shared_ptr<SegmentDecode>> *decodes)
{
    return StartDecodeSegments(segments, pool, nullptr, decodes);
}

// One descriptor over all segments, from the start of the first to the end of the last. A caller
// can open it once and pass it to several calls of StartDecodeSegments.
std::shared_ptr<const LcUMultiReadChunk::RawReader> LcUMultiReadChunk::OpenSegmentsReader()
{
    if (!m_ok || !m_segment_reader || m_segment_reader->GetNumSegments() <= 0)
        return nullptr;
    const std::uint64_t first = m_segment_reader->GetSegmentStart(0);
    const std::uint64_t end = m_segment_reader->GetSegmentEnd(m_segment_reader->GetNumSegments() - 1);
    return end > first ? OpenSharedRawReader(first, end - first) : nullptr;
}

int LcUMultiReadChunk::StartDecodeSegments(const std::vector<int> &segments, LcUWorkerPool *pool,
                                           const std::shared_ptr<const RawReader> &given,
                                           std::vector<std::shared_ptr<SegmentDecode>> *decodes)
{
    // Slot i answers for segments[i]. It stays null for an index out of range, and all slots are
    // null when the result is 0.
    decodes->assign(segments.size(), nullptr);
    if (!m_ok || !m_segment_reader || m_segment_size == 0 || GetContainer()->IsRawAscii())
        return 0;
    const std::vector<LcUStreamFilter *> &filters = m_segment_reader->GetFilters();
    // Only a chain of exactly one filter that offers a decoder can be decoded apart from the
    // stream. With no filter, or two, the result is 0 and the sub-streams have to be read through
    // OpenStream.
    std::shared_ptr<const LcUStreamFilter::SegmentDecoder> decoder =
        filters.size() == 1 && filters[0] ? filters[0]->MakeSegmentDecoder() : nullptr;
    if (!decoder)
        return 0;
    const int count = m_segment_reader->GetNumSegments();
    // A local file as it was opened is read by the decoding threads
    // themselves, through a descriptor of their own, so that this thread
    // only hands the segments out.
    std::shared_ptr<const RawReader> reader = given;
    // Without a pool this thread does all the decoding, so no descriptor is opened and the bytes
    // are read in runs further down.
    if (pool && !reader) {
        // The smallest start and largest end cover the listed segments in whatever order they
        // come. If no index is in range, end stays below first and nothing is opened.
        std::uint64_t first = UINT64_MAX, end = 0;
        for (const int k : segments) {
            if (k < 0 || k >= count)
                continue;
            first = std::min(first, m_segment_reader->GetSegmentStart(k));
            end = std::max(end, m_segment_reader->GetSegmentEnd(k));
        }
        if (end > first)
            reader = OpenSharedRawReader(first, end - first);
    }
    if (reader) {
        for (size_t i = 0; i < segments.size(); ++i) {
            const int k = segments[i];
            if (k < 0 || k >= count)
                continue;
            auto job = std::make_shared<DecodeJob>();
            job->decoder = decoder;
            job->segment_size = m_segment_size;
            // Judged by the chunk's segments, not by the list: only the segment at the chunk's end
            // may decode short.
            job->last = k == count - 1;
            job->pos = m_segment_reader->GetSegmentStart(k);
            job->size = (size_t)(m_segment_reader->GetSegmentEnd(k) - job->pos);
            // An empty segment gets no reader, and its job then ends with no bytes.
            if (job->size > 0)
                job->reader = reader;
            (*decodes)[i] = job;
            // When there is no pool, or it does not take the job, the slot still holds it and Take
            // or Bytes decodes it on the calling thread.
            if (pool && pool->Add(job))
                job->pool = pool;
        }
        // The result says only that the jobs were made; a segment that could not be read or
        // decoded shows as an empty vector in its own job.
        return 1;
    }
    // Otherwise runs of segments that follow one another in the list and in
    // the file are read at once; their segments go to the threads as soon
    // as read.
    for (size_t i = 0; i < segments.size();) {
        const int k = segments[i];
        if (k < 0 || k >= count) {
            ++i;
            continue;
        }
        const std::uint64_t start = m_segment_reader->GetSegmentStart(k);
        size_t n = 1;
        // The list 4, 5, 6, 9 gives a run of three and then one of one. A run stops before it
        // would pass kDecodeReadRun, but a single segment larger than that is still read, since n
        // starts at 1.
        while (i + n < segments.size() && segments[i + n] == k + (int)n && k + (int)n < count &&
               m_segment_reader->GetSegmentEnd(k + (int)n) - start <= kDecodeReadRun)
            ++n;
        const std::uint64_t end = m_segment_reader->GetSegmentEnd(k + (int)n - 1);
        auto run = std::make_shared<std::vector<unsigned char>>();
        if (end > start && end - start <= 0xffffffffu) {
            run->resize((size_t)(end - start));
            // A failed read empties the run, so none of its jobs gets input and each of them ends
            // without bytes; the other runs are not affected.
            if (!ReadRawBytes(start, run->data(), (std::uint32_t)(end - start)))
                run->clear();
        }
        for (size_t j = 0; j < n; ++j) {
            const int segment = k + (int)j;
            auto job = std::make_shared<DecodeJob>();
            job->decoder = decoder;
            job->segment_size = m_segment_size;
            job->last = segment == count - 1;
            // The job's place in the run is its distance in the file from the run's first byte.
            job->offset = (size_t)(m_segment_reader->GetSegmentStart(segment) - start);
            job->size = (size_t)(m_segment_reader->GetSegmentEnd(segment) -
                                 m_segment_reader->GetSegmentStart(segment));
            if (!run->empty() && job->size > 0)
                job->run = run;
            (*decodes)[i + j] = job;
            if (pool && pool->Add(job))
                job->pool = pool;
        }
        i += n;
    }
    return 1;
}

int LcUMultiReadChunk::DecodeSegments(const std::vector<int> &segments, LcUWorkerPool *pool,
                                      std::vector<std::vector<unsigned char>> *decoded)
{
    std::vector<std::shared_ptr<SegmentDecode>> decodes;
    const int ok = StartDecodeSegments(segments, pool, &decodes);
    decoded->assign(segments.size(), std::vector<unsigned char>());
    // The indexing is sound even after a result of 0, because StartDecodeSegments fills one slot
    // per segment before it checks anything. Take waits for the workers in list order.
    for (size_t i = 0; i < segments.size(); ++i) {
        if (decodes[i])
            (*decoded)[i] = decodes[i]->Take();
    }
    return ok;
}

// The configuration is not read here but only noted for Begin, since raw table fields may stand
// before it in the chunk.
int LcUMultiReadChunk::IBeginRead(int readConfig, int needFormat)
{
    m_read_config = readConfig;
    m_need_format = needFormat;
    return 1;
}

int LcUMultiReadChunk::IEndRead(int)
{
    return m_ok;
}

// Reads the whole chunk in one go: table, all sub-chunks, then the table is dropped. Clear leaves
// m_ok as it is, so it can still be tested afterwards.
int LcUMultiReadChunk::ReadContents(LcUReadStream *)
{
    if (!Begin())
        return Fail();
    int result = ReadAllSubChunks();
    Clear();
    return result && m_ok;
}

// Reads only the table and keeps it, so that sub-streams can be opened one by one until
// ClearContents. A second call while loaded does nothing.
int LcUMultiReadChunk::ReadMultiChunkContents()
{
    if (IsLoaded())
        return 1;
    LcUReadChunkStream *container = GetContainer();
    LcUChunkFile *file = container ? container->GetFile() : nullptr;
    if (!file) {
        if (container)
            container->SetError(LcUChunkStream::eNO_FILE);
        return 0;
    }
    LcUFileURLHandle *handle = nullptr;
    LcUFileURL *url = file->GetFileURL(&handle);
    // The table can lie at both ends of the chunk, so both are requested before the first read
    // waits. This is skipped when the chunk was already prepared.
    if (url && handle && !IsPrepared()) {
        std::uint64_t start = GetStartFilePtr();
        std::uint64_t size = GetSize();
        if (Version() >= 6) {
            // The header and footer words come from the file, so they are limited to the chunk's
            // size before they are used for a request.
            std::uint32_t header = (std::uint32_t)std::min<std::uint64_t>(GetHeader(), size);
            std::uint32_t footer = (std::uint32_t)std::min<std::uint64_t>(GetFooter(), size);
            if (header > 0)
                url->PrepareRead(handle, start, header);
            if (footer > 0)
                url->PrepareRead(handle, start + size - footer, footer);
        } else if (size > 0) {
            // The two requests do not overlap: a chunk of 1500 bytes asks for 1024 at the front
            // and the remaining 476 at the end, and one of 300 bytes asks once.
            std::uint32_t head = (std::uint32_t)std::min<std::uint64_t>(kTablePrefetch, size);
            url->PrepareRead(handle, start, head);
            if (size > head)
                url->PrepareRead(handle, start + size - std::min<std::uint64_t>(kTablePrefetch, size - head),
                                 (std::uint32_t)std::min<std::uint64_t>(kTablePrefetch, size - head));
        }
    }
    // Progress and cancel mark left by an earlier read are cleared, as a sink still marked
    // cancelled would refuse to deliver the table.
    container->SetProgress(nullptr);
    container->SetCancelled(0);
    if (!BeginChunkRead())
        return 0;
    if (!Begin()) {
        Clear();
        DropDecipherFilter();
        // A more exact error set on the way, such as eSEGMENT_ERROR from MakeSegmentReader, is
        // kept.
        if (!container->IsError())
            container->SetError(LcUChunkStream::eCHUNK_ERROR);
        return 0;
    }
    SetLoaded(1);
    return 1;
}

int LcUMultiReadChunk::ReadTypedSizes(int count, std::vector<std::uint32_t> *sizes)
{
    // Read one by one: a count the data do not back ends at the end of the
    // chunk's bytes rather than in a huge allocation.
    LcUReadStream *stream = GetStream();
    sizes->clear();
    for (int i = 0; i < count; ++i) {
        std::uint32_t value = stream->ReadNat32();
        if (stream->IsError())
            return 0;
        sizes->push_back(value);
    }
    return 1;
}

int LcUMultiReadChunk::MakeSegmentReader(std::uint64_t dataStart, const std::vector<std::uint32_t> &sizes)
{
    delete m_segment_reader;
    m_segment_reader = new LcUSegmentReadFile(GetContainer(), GetStream(), m_segment_size);
    // A reader that fails its setup is deleted at once, because the other methods take a non-null
    // m_segment_reader as ready for use.
    if (!m_segment_reader->Setup(dataStart, sizes)) {
        delete m_segment_reader;
        m_segment_reader = nullptr;
        GetContainer()->SetError(LcUChunkStream::eSEGMENT_ERROR);
        return 0;
    }
    return 1;
}

// Up to version 2 the count and the start pointers lead the chunk. Version 3 has the count, data
// start and sizes in front, and an optional segment table at the end. From version 4 on the sizes
// stand in a typed stream behind the data, from version 5 on together with the count. Version 6
// replaces the pointers by the header and footer words.
int LcUMultiReadChunk::Begin()
{
    Clear();
    m_ok = 1;
    LcUReadChunkStream *container = GetContainer();
    LcUChunkFile *file = container ? container->GetFile() : nullptr;
    if (!file)
        return Fail();
    LcUReadStream *stream = GetStream();
    // A chunk that shares the container's configuration was given its
    // version when its read began; its own configuration below replaces it.
    m_stream_version = stream->GetCurrentReadVersion();
    const int v = Version();
    const std::uint64_t chunkStart = GetStartFilePtr();
    const std::uint64_t chunkEnd = ChunkEnd();
    std::uint64_t pos = file->GetFilePtr();
    if (pos < chunkStart || pos > chunkEnd)
        return Fail();
    std::uint64_t n = 0;
    std::vector<std::uint64_t> starts;
    std::vector<std::uint32_t> segments;
    std::uint64_t d = 0;           // data start
    std::uint64_t physicalEnd = 0; // where the segments' bytes must end
    if (v <= 4) {
        std::uint32_t count = 0;
        if (!ReadNat32(&count))
            return Fail();
        // No sub-streams is valid: the table stays empty as Clear left it, and the chunk counts as
        // read.
        if (count == 0)
            return 1;
        // Every table entry takes at least four bytes of the chunk.
        if (count > 0x7fffffffu || count > (chunkEnd - pos) / 4)
            return Fail();
        n = count;
    }
    if (v <= 2) {
        starts.reserve((size_t)n + 1);
        std::uint64_t previous = 0;
        for (std::uint64_t i = 0; i < n; ++i) {
            std::uint64_t s = 0;
            if (!ReadFilePtr(&s))
                return Fail();
            // Starts may repeat, which means an empty sub-stream, but must not go back, since
            // sizes are taken as the difference of neighbours.
            if (s < chunkStart || s > chunkEnd || s < previous)
                return Fail();
            starts.push_back(s);
            previous = s;
        }
    } else if (v == 3) {
        if (!ReadFilePtr(&d) || d < chunkStart || d > chunkEnd)
            return Fail();
        starts.reserve((size_t)n + 1);
        // Starts count from 0 here. Whether they become file positions is known only after the
        // segment size has been read, behind the configuration.
        std::uint64_t s = 0;
        for (std::uint64_t i = 0; i < n; ++i) {
            std::uint32_t size = 0;
            if (!ReadNat32(&size))
                return Fail();
            starts.push_back(s);
            s += size;
        }
        starts.push_back(s);
    }
    if (v == 6 && !ReadNat32(&m_segment_size))
        return Fail();
    if (m_read_config) {
        // The configuration block must end exactly where it ends: raw fields
        // or the data follow it.
        std::uint64_t blockStart = file->GetFilePtr();
        std::uint64_t blockEnd = 0;
        int counted = 0;
        if (v == 6) {
            // The header word counts from the start of the chunk, so it includes the segment size
            // field that was just read.
            blockEnd = chunkStart + GetHeader();
        } else if (v == 4 || v == 5) {
            if (!ReadFilePtr(&blockEnd))
                return Fail();
            blockStart = file->GetFilePtr();
        } else if (v <= 2) {
            // Nothing records the end of the block in these versions, but the first sub-stream
            // follows it directly.
            blockEnd = starts.empty() ? chunkEnd : starts[0];
        } else {
            counted = 1;
            blockEnd = chunkEnd;
        }
        if (blockEnd < blockStart || blockEnd > chunkEnd)
            return Fail();
        // The range keeps the stream from reading table or data bytes as part of its
        // configuration.
        container->SetReadRange(blockEnd - blockStart);
        if (counted) {
            // Version 3 does not record the block's end: count the bytes the
            // stream consumed and step over exactly those (binary blocks
            // end on an 8-byte boundary).
            LcUStreamSink *own = stream->GetSink();
            LcUCountingSink counter(own);
            stream->SetSink(&counter);
            int ended = stream->Begin(m_read_config, m_need_format);
            m_stream_version = stream->GetCurrentReadVersion();
            if (ended)
                ended = stream->End(stream->IsAscii() ? 0 : 1);
            // The counter is a local object, so the stream gets its own sink back before any
            // return.
            stream->SetSink(own);
            if (!ended)
                return Fail();
            std::uint64_t used = counter.GetCount();
            // Rounds up to a multiple of 8: 21 bytes used become 24, and 24 stay 24.
            if (!stream->IsAscii())
                used = (used + 7) & ~(std::uint64_t)7;
            // The sink reads ahead in blocks of up to 64 KB, so the file's position is normally
            // beyond what the stream used and has to be set explicitly.
            if (used > blockEnd - blockStart || !Seek(blockStart + used))
                return Fail();
        } else {
            if (!stream->Begin(m_read_config, m_need_format) || !stream->End(1) || !Seek(blockEnd))
                return Fail();
            m_stream_version = stream->GetCurrentReadVersion();
        }
    }
    if (v >= 4) {
        std::uint64_t trailing = 0;
        if (v == 4 || v == 5) {
            if (!ReadFilePtr(&trailing) || !ReadNat32(&m_segment_size))
                return Fail();
        } else {
            // Checked before the subtraction below, which would wrap round for a footer larger
            // than the chunk.
            if (GetFooter() > chunkEnd - chunkStart)
                return Fail();
            trailing = chunkEnd - GetFooter();
        }
        // The data begins right behind the leading fields, where the file now stands; the trailing
        // table must therefore not start before this point.
        d = file->GetFilePtr();
        if (trailing < d || trailing > chunkEnd || !Seek(trailing))
            return Fail();
        physicalEnd = trailing;
        container->SetReadRange(chunkEnd - trailing);
        if (!stream->Begin(0, 0))
            return Fail();
        int ok = 1;
        if (v >= 5) {
            int count = stream->ReadInt32();
            ok = !stream->IsError() && count >= 0;
            n = ok ? (std::uint64_t)count : 0;
        }
        std::vector<std::uint32_t> sizes;
        if (ok && n > 0) {
            // With segments, their count and physical sizes precede the logical sizes of the
            // sub-streams, so the order of these two reads is fixed by the format.
            if (m_segment_size > 0) {
                int m = stream->ReadInt32();
                ok = !stream->IsError() && m >= 0 && ReadTypedSizes(m, &segments);
            }
            ok = ok && ReadTypedSizes((int)n, &sizes);
        }
        // The stream is ended after a failure as well, so that it is not left open, and either
        // failure rejects the table.
        if (!stream->End(ok ? 1 : 0) || !ok)
            return Fail();
        // With segments the starts are offsets in the decoded data, otherwise positions in the
        // file. Sizes 40 and 60 with data at 500 give 0, 40, 100 or 500, 540, 600.
        std::uint64_t s = m_segment_size > 0 ? 0 : d;
        starts.reserve(sizes.size() + 1);
        for (std::uint32_t size : sizes) {
            starts.push_back(s);
            s += size;
        }
        starts.push_back(s);
        // Sub-streams stored as they are must end before the trailing table begins.
        if (m_segment_size == 0 && s > trailing)
            return Fail();
    } else if (v <= 2) {
        // No end is stored for the last sub-stream; it runs to the end of the chunk.
        starts.push_back(chunkEnd);
    } else {
        if (!ReadNat32(&m_segment_size))
            return Fail();
        if (m_segment_size > 0) {
            std::uint64_t g = 0;
            if (!ReadFilePtr(&g) || g < d || g > chunkEnd || !Seek(g))
                return Fail();
            physicalEnd = g;
            // The segment table runs to the chunk's end, one raw word per segment.
            std::uint64_t m = (chunkEnd - g) / (container->IsRawAscii() ? 16 : 4);
            for (std::uint64_t k = 0; k < m; ++k) {
                std::uint32_t size = 0;
                if (!ReadNat32(&size))
                    return Fail();
                segments.push_back(size);
            }
        } else {
            // Without segments the offsets collected above become file positions, and the last of
            // them, the end of the data, must lie in the chunk.
            for (std::uint64_t &s : starts)
                s += d;
            if (starts.back() > chunkEnd)
                return Fail();
        }
    }
    if (m_segment_size > 0 && v >= 3 && n > 0) {
        // The segments must lie in the data, and the sub-streams must fill
        // them: every segment but the last holds exactly S logical bytes.
        std::uint64_t total = starts.back();
        std::uint64_t m = segments.size();
        std::uint64_t physical = 0;
        for (std::uint32_t size : segments)
            physical += size;
        // The sizes are the physical ones, after any filter, so their sum is held against the room
        // between data start and table.
        if (physical > physicalEnd - d)
            return Fail();
        // Three segments of 1000 bytes must hold from 2001 to 3000 logical bytes: more would not
        // fit, and fewer would leave the last segment without data. With no segments at all, the
        // total has to be 0.
        if (total > m * m_segment_size || (m > 0 && total <= (m - 1) * m_segment_size))
            return Fail();
        // Unfiltered segments hold their logical bytes as they are.
        if (stream->GetNumActiveFilters() == 0) {
            for (std::uint64_t k = 0; k < m; ++k) {
                // A total of 2500 with segments of 1000 must be stored as 1000, 1000 and 500.
                std::uint64_t logical = k + 1 < m ? m_segment_size : total - k * m_segment_size;
                if (segments[(size_t)k] != logical)
                    return Fail();
            }
        }
        // No segments means that every sub-stream is empty, so no reader is needed.
        if (m > 0 && !MakeSegmentReader(d, segments))
            return Fail();
    }
    // Up to version 2 there is no separate data start and d is 0; the file then stays where it is.
    if (!Seek(d ? d : file->GetFilePtr()))
        return Fail();
    // The table is put in place only after all checks, so a failed Begin leaves no sub-stream that
    // could be opened.
    m_starts.swap(starts);
    m_num_streams = (int)n;
    return m_ok;
}

// Segments [first, last] that sub-stream index spans; 0 when it is empty.
int LcUMultiReadChunk::SegmentRange(int index, int *first, int *last) const
{
    std::uint64_t start = m_starts[(size_t)index];
    std::uint64_t end = m_starts[(size_t)index + 1];
    // The test for a segment size of 0 also guards the divisions below. Bytes 1500 to 3000 in
    // segments of 1000 span 1 to 2: the end is exclusive, so end - 1 keeps segment 3 out.
    if (end <= start || m_segment_size == 0)
        return 0;
    *first = (int)(start / m_segment_size);
    *last = (int)((end - 1) / m_segment_size);
    return 1;
}

// The bytes come from the segment file when there are segments, from the chunk's copy when
// PreConvertSegments made one, and otherwise from the chunk file. With wait at 0, null and
// *wouldBlock at 1 mean try again later; null and 0 mean failure. CloseStream ends the stream.
LcUReadStream *LcUMultiReadChunk::OpenStream(int index, int wait, int *wouldBlock)
{
    if (wouldBlock)
        *wouldBlock = 0;
    if (!m_ok || index < 0 || index >= m_num_streams)
        return nullptr;
    LcUReadChunkStream *container = GetContainer();
    std::uint64_t start = m_starts[(size_t)index];
    std::uint64_t size = m_starts[(size_t)index + 1] - start;
    LcUChunkFile *from = container->GetFile();
    LcUChunkFileSink *sink = container;
    std::uint64_t pos = start;
    int first = 0, last = -1;
    if (m_segment_reader) {
        if (SegmentRange(index, &first, &last)) {
            if (last >= m_segment_reader->GetNumSegments())
                return nullptr;
            for (int k = first; k <= last; ++k) {
                if (m_segment_reader->Converted().GetBit(k))
                    continue;
                // Convert answers 0 for done and 1 for would block; anything else is a failure.
                // Segments finished before a 1 keep their bit, so the next try goes on from there.
                int result = m_segment_reader->Convert(k, wait);
                if (result == 1) {
                    if (wouldBlock)
                        *wouldBlock = 1;
                    return nullptr;
                }
                if (result != 0)
                    return nullptr;
                m_segment_reader->Converted().SetBit(k);
                m_segment_reader->Requested().SetBit(k);
            }
        }
        from = m_segment_reader;
        sink = m_segment_reader->GetSink();
    } else if (m_chunk_copy) {
        from = m_chunk_copy;
        sink = m_chunk_copy->GetSink();
        // The copy begins with the chunk's first byte at 0, so file positions are shifted by the
        // chunk's start.
        pos = start - GetStartFilePtr();
    } else if (m_segment_size > 0 && size == 0) {
        // An empty sub-stream of a chunk without segments: nothing to read.
        pos = GetStartFilePtr();
    }
    if (!wait && size > 0) {
        LcUFileURLHandle *handle = nullptr;
        LcUFileURL *url = from->GetFileURL(&handle);
        // Only a remote file is tested; a local one is read at once even when wait is 0.
        if (url && url->IsRemote(handle) &&
            url->TestReadNoWait(handle, pos, Clamp32(size)) == LcUFileURL::eWOULD_BLOCK) {
            if (wouldBlock)
                *wouldBlock = 1;
            return nullptr;
        }
    }
    // Position and range must both be set before Begin, since reading starts from them. The range
    // makes the stream end at the end of the sub-stream.
    if (!from->SetFilePtr(pos))
        return nullptr;
    sink->SetReadRange(size);
    LcUReadStream *stream = GetStream();
    if (!stream->Begin(0, 0))
        return nullptr;
    // A sub-stream carries no configuration of its own: it is read at the
    // chunk's version, not the registry's.
    if (m_stream_version > 0)
        stream->SetCurrentReadVersion(m_stream_version);
    return stream;
}

int LcUMultiReadChunk::CloseStream(LcUReadStream *stream)
{
    // There is one stream for all sub-streams, so any other pointer is refused, and one sub-stream
    // has to be closed before the next is opened.
    if (!m_ok || stream != GetStream())
        return 0;
    int result = stream->End(1);
    // A chain of the segment reader that is still active is ended with the stream, and a failure
    // there fails the close too.
    if (m_segment_reader && m_segment_reader->IsChainActive() && !m_segment_reader->EndChain())
        result = 0;
    return result;
}

int LcUMultiReadChunk::BeginRead(LcUProgress *progress)
{
    return BeginRead(progress, 0.0, 1.0);
}

int LcUMultiReadChunk::BeginRead(LcUProgress *progress, double start, double scale)
{
    if (!IsLoaded())
        return 0;
    LcUReadChunkStream *container = GetContainer();
    container->SetProgress(progress, start, scale);
    container->SetCancelled(0);
    // Sub-streams of a segmented chunk do not come through the container's sink, so the reader
    // needs the same progress range.
    if (m_segment_reader)
        m_segment_reader->SetReaderProgress(progress, start, scale);
    return 1;
}

// Tells only whether reading was cancelled since BeginRead; other failures are seen at OpenStream
// and CloseStream.
int LcUMultiReadChunk::EndRead()
{
    return !GetContainer()->IsCancelled();
}

// The caller must have a segment reader and a k within its segments. The file is asked to fetch
// the stored bytes and the segment file to make room for the decoded ones.
void LcUMultiReadChunk::RequestSegment(int k)
{
    LcUSegmentReadFile *reader = m_segment_reader;
    // Neighbouring sub-streams can share a segment; the Requested bit keeps it from being asked
    // for twice.
    if (reader->Converted().GetBit(k) || reader->Requested().GetBit(k))
        return;
    LcUFileURLHandle *handle = nullptr;
    LcUFileURL *url = GetContainer()->GetFile()->GetFileURL(&handle);
    if (url && handle)
        url->PrepareRead(handle, reader->GetSegmentStart(k),
                         Clamp32(reader->GetSegmentEnd(k) - reader->GetSegmentStart(k)));
    LcUFileURLHandle *segmentHandle = nullptr;
    LcUFileURL *segmentURL = reader->GetSegmentURL(&segmentHandle);
    if (segmentURL && segmentHandle)
        segmentURL->PrepareWrite(segmentHandle, (std::uint64_t)k * m_segment_size, m_segment_size);
    reader->Requested().SetBit(k);
}

void LcUMultiReadChunk::PrepareReadStream(int index)
{
    if (!m_ok || index < 0 || index >= m_num_streams)
        return;
    std::uint64_t start = m_starts[(size_t)index];
    std::uint64_t size = m_starts[(size_t)index + 1] - start;
    LcUFileURLHandle *handle = nullptr;
    if (m_segment_reader) {
        int first = 0, last = -1;
        if (!SegmentRange(index, &first, &last) || last >= m_segment_reader->GetNumSegments())
            return;
        // The segments are requested before the read of the segment file, because they have to be
        // converted before that file holds the sub-stream's bytes.
        for (int k = first; k <= last; ++k)
            RequestSegment(k);
        LcUFileURL *url = m_segment_reader->GetSegmentURL(&handle);
        if (url && handle)
            url->PrepareRead(handle, start, Clamp32(size));
    } else if (m_chunk_copy) {
        LcUFileURL *url = m_chunk_copy->GetSegmentURL(&handle);
        if (url && handle && size > 0)
            url->PrepareRead(handle, start - GetStartFilePtr(), Clamp32(size));
    } else if (size > 0) {
        LcUFileURL *url = GetContainer()->GetFile()->GetFileURL(&handle);
        if (url && handle)
            url->PrepareRead(handle, start, Clamp32(size));
    }
}

void LcUMultiReadChunk::PrepareReadContents()
{
    if (IsLoaded()) {
        for (int i = 0; i < m_num_streams; ++i)
            PrepareReadStream(i);
        return;
    }
    // Not loaded: the table is prefetched by ReadMultiChunkContents.
}

void LcUMultiReadChunk::ReadStatusHint(int index, int factor)
{
    if (index < 0 || index >= m_num_streams)
        return;
    LcUFileURLHandle *handle = nullptr;
    LcUFileURL *url = nullptr;
    if (m_segment_reader)
        url = m_segment_reader->GetSegmentURL(&handle);
    else if (m_chunk_copy)
        url = m_chunk_copy->GetSegmentURL(&handle);
    else
        url = GetContainer()->GetFile()->GetFileURL(&handle);
    // The size is made signed before the multiplication, so a negative factor gives a negative
    // hint: 100 bytes and -1 make -100.
    if (url && handle)
        url->ReadStatusHint(handle, (std::int64_t)GetStreamSize(index) * factor);
}

void LcUMultiReadChunk::ICancelPreparedRequests()
{
    LcUFileURLHandle *handle = nullptr;
    LcUFileURL *url = nullptr;
    if (m_segment_reader)
        url = m_segment_reader->GetSegmentURL(&handle);
    else if (m_chunk_copy)
        url = m_chunk_copy->GetSegmentURL(&handle);
    if (url && handle)
        url->CancelPreparedRequests(handle);
    // Segments asked for but not yet converted lose their mark, so that RequestSegment will ask
    // for them again.
    if (m_segment_reader)
        m_segment_reader->Requested() = m_segment_reader->Converted();
}

int LcUMultiReadChunk::PreConvertSegments(LcUProgress *progress)
{
    return PreConvertSegments(progress, 0.0, 1.0);
}

// Makes all sub-streams readable from a local segment file: segments are converted, and a chunk
// without segments is copied whole. start and scale map the progress into a part of a larger task.
int LcUMultiReadChunk::PreConvertSegments(LcUProgress *progress, double start, double scale)
{
    if (!IsLoaded() || !m_ok)
        return 0;
    LcUReadChunkStream *container = GetContainer();
    LcUChunkFile *source = container->GetFile();
    if (!m_segment_reader && !m_chunk_copy) {
        // A chunk with a segment size and data but no reader has nothing that could be converted.
        if (m_segment_size > 0 && m_num_streams > 0 && m_starts.back() > 0)
            return 0;
        m_chunk_copy = new LcUChunkCopyFile(container, GetStream());
        if (!m_chunk_copy->Create(GetSize())) {
            delete m_chunk_copy;
            m_chunk_copy = nullptr;
            container->SetError(LcUChunkStream::eSEGMENT_ERROR);
            return 0;
        }
    } else if (m_chunk_copy) {
        // The copy was made by an earlier call, so nothing is left to do.
        return BeginRead(nullptr) && EndRead();
    }
    // The sinks get no progress of their own, because this method reports it per sub-stream or per
    // piece and the two would mix.
    if (!BeginRead(nullptr))
        return 0;
    if (m_segment_reader) {
        LcUFileURLHandle *handle = nullptr;
        // All segments are requested before the first is waited for, so that the later ones can
        // arrive while the earlier are converted.
        if (source->GetFileURL(&handle)) {
            for (int i = 0; i < m_num_streams; ++i) {
                int first = 0, last = -1;
                if (SegmentRange(i, &first, &last) && last < m_segment_reader->GetNumSegments())
                    for (int k = first; k <= last; ++k)
                        RequestSegment(k);
            }
        }
        for (int i = 0; i < m_num_streams; ++i) {
            int first = 0, last = -1;
            if (SegmentRange(i, &first, &last)) {
                if (last >= m_segment_reader->GetNumSegments()) {
                    // Each way out after this point ends the chain first, so the stream can be
                    // used for other reads.
                    m_segment_reader->EndChain();
                    return 0;
                }
                for (int k = first; k <= last; ++k) {
                    if (m_segment_reader->Converted().GetBit(k))
                        continue;
                    if (m_segment_reader->Convert(k, 1) != 0) {
                        m_segment_reader->EndChain();
                        return 0;
                    }
                    m_segment_reader->Converted().SetBit(k);
                    m_segment_reader->Requested().SetBit(k);
                }
            }
            // With start 0.5, scale 0.5 and four sub-streams, the first one done reports 0.625. A
            // cancel is noted in the container, where EndRead finds it.
            if (progress && !progress->Progress(start + (i + 1) * scale / m_num_streams))
                container->SetCancelled(1);
        }
        m_segment_reader->EndChain();
        return EndRead();
    }
    // Not segmented: copy the chunk's bytes piece by piece.
    LcUFileURLHandle *handle = nullptr;
    LcUFileURL *url = source->GetFileURL(&handle);
    LcUFileURLHandle *copyHandle = nullptr;
    LcUFileURL *copyURL = m_chunk_copy->GetSegmentURL(&copyHandle);
    if (!url || !handle || !copyURL || !copyHandle) {
        EndRead();
        delete m_chunk_copy;
        m_chunk_copy = nullptr;
        return 0;
    }
    std::uint64_t chunkStart = GetStartFilePtr();
    std::uint64_t size = GetSize();
    // Whole pieces only: 150000 bytes make two, and the rest of 18928 is copied without a report,
    // so the second piece already reaches the end of the scale.
    std::uint64_t pieces = size / kPieceSize;
    // The loop queues all reads and writes before the copying below waits for the first.
    for (std::uint64_t off = 0; off < size; off += kPieceSize) {
        std::uint32_t n = (std::uint32_t)std::min<std::uint64_t>(kPieceSize, size - off);
        url->PrepareRead(handle, chunkStart + off, n);
        copyURL->PrepareWrite(copyHandle, off, n);
    }
    unsigned char *region = static_cast<unsigned char *>(LcUMemory::AllocRegion(kPieceSize));
    if (!region) {
        EndRead();
        return 0;
    }
    int ok = 1;
    std::uint64_t j = 0;
    for (std::uint64_t off = 0; ok && off < size; off += kPieceSize, ++j) {
        std::uint32_t n = (std::uint32_t)std::min<std::uint64_t>(kPieceSize, size - off);
        if (url->Read(handle, LcUFileURL::eWAIT, chunkStart + off, region, n) != LcUFileURL::eDONE ||
            copyURL->Write(copyHandle, LcUFileURL::eWAIT, off, region, n) != LcUFileURL::eDONE) {
            ok = 0;
            break;
        }
        // Only a full piece reports, which also keeps a chunk under 64 KB from dividing by zero
        // pieces. A cancel does not stop the loop, so the copy is still whole; the result of
        // EndRead tells of the cancel.
        if (n == kPieceSize && progress &&
            !progress->Progress(start + (double)(j + 1) * scale / (double)pieces))
            container->SetCancelled(1);
    }
    LcUMemory::DeallocRegion(region, kPieceSize);
    if (!ok) {
        // A copy with holes must not serve reads.
        EndRead();
        delete m_chunk_copy;
        m_chunk_copy = nullptr;
        return 0;
    }
    return EndRead();
}

// Drops the table and the files made from it. m_ok and the loaded mark are left alone; Begin and
// ClearContents see to those.
void LcUMultiReadChunk::Clear()
{
    m_starts.clear();
    m_num_streams = 0;
    m_segment_size = 0;
    delete m_segment_reader;
    m_segment_reader = nullptr;
    delete m_chunk_copy;
    m_chunk_copy = nullptr;
}

void LcUMultiReadChunk::ClearContents()
{
    Clear();
    DropDecipherFilter();
    // Both marks are taken back, so the next ReadMultiChunkContents prefetches and reads the table
    // anew.
    SetPrepared(0);
    SetLoaded(0);
}

void LcUMultiReadChunk::SummaryHeader(LcUWideStringBuffer *buffer)
{
    if (!buffer)
        return;
    // The summary needs the table, so it is loaded on demand and stays loaded. The result is not
    // tested: if loading fails, the line shows the empty table's zeros.
    if (!IsLoaded())
        ReadMultiChunkContents();
    LcUReadChunk::SummaryHeader(buffer);
    LcUWideStringBuffer line;
    static constexpr LcUWideLiteral kFormat(u"%d sub chunks, %d bytes per sub chunk, %d segment size\n");
    // The bytes per sub chunk are the chunk's whole size, table included, divided and rounded
    // down: 1000 bytes and three sub-streams show 333. No sub-streams shows 0.
    line.Format(kFormat, m_num_streams, m_num_streams ? (int)(GetSize() / (std::uint64_t)m_num_streams) : 0,
                (int)m_segment_size);
    buffer->Append(line.GetString());
}

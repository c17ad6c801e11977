// Scratch geometry pages: geometry of a model built in memory written to a
// private temporary file under memory pressure and read back on demand.
#include "document/LcOpScratchPageFile.h"

#include <system_error>

#include "archive/LcOaArchive.h"
#include "file/LcUSysFile.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLManager.h"
#include "geometry/ZuglGeometry.h"
#include "node/ZuglNode.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"
#include "paging/LcUPageOutProgress.h"
#include "stream/LcUStreamFileURLHandle.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

constexpr LcUWideLiteral kTempPrefix(u"lcupage");
constexpr LcUWideLiteral kTempExtension(u"tktemp");

// The stop test of a page-out of the page file's own file access: it goes
// all the way, waiting for the writes.
class WholePageOut : public LcUPageOutProgress
{
public:
    WholePageOut() : LcUPageOutProgress(1) {}

protected:
    int IShouldStop(int) override { return 0; }
};

// The sink of the page file's archive: every entry is an archive of its
// own, begun and ended by itself, and keeps the block it was written or read
// through for the next one instead of giving it back to the system each time
// (tens of thousands of small entries are written as a model is drawn).
class ScratchSink : public LcUStreamFileURLHandle
{
public:
    using LcUStreamFileURLHandle::LcUStreamFileURLHandle;
    ~ScratchSink() override
    {
        if (m_spare)
            LcUStreamFileURLHandle::DeallocBlock(m_spare, m_spare_size);
    }
    ScratchSink(const ScratchSink &) = delete;
    ScratchSink &operator=(const ScratchSink &) = delete;

protected:
    unsigned char *AllocBlock(int size) override
    {
        if (m_spare && m_spare_size == size) {
            unsigned char *block = m_spare;
            m_spare = nullptr;
            return block;
        }
        return LcUStreamFileURLHandle::AllocBlock(size);
    }
    int DeallocBlock(unsigned char *block, int size) override
    {
        if (!block || m_spare)
            return LcUStreamFileURLHandle::DeallocBlock(block, size);
        m_spare = block;
        m_spare_size = size;
        return 1;
    }

private:
    unsigned char *m_spare = nullptr;
    int m_spare_size = 0;
};

// Marks the page file busy for one read or write: a page-out asked for from
// inside one (the file manager may ask for memory) must not start another
// on the same archive.
class BusyScope
{
public:
    explicit BusyScope(int *busy) : m_busy(busy) { *m_busy = 1; }
    ~BusyScope() { *m_busy = 0; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    int *m_busy;
};

} // namespace

// The page-out job.

LcOpScratchPageOut::~LcOpScratchPageOut()
{
    for (ZuglGeomRef *ref : m_refs)
        ref->Unref();
}

void LcOpScratchPageOut::Append(ZuglGeomRef *ref)
{
    ref->Ref();
    m_refs.push_back(ref);
}

int LcOpScratchPageOut::PageOut(LcUPage::Context, LcUPage::Action, int, int level,
                                LcUPageOutProgress *progress)
{
    if (level != kPageOutLevel || std::this_thread::get_id() != m_owner)
        return 0;
    // While the page file's writer has geometry to write it is freeing
    // memory already, and a write here would wait for it while the pager's
    // lock, which the writer may need, is held.
    if (m_file && m_file->IsWriting())
        return 0;
    while (m_resume < m_refs.size()) {
        ZuglGeomRef *ref = m_refs[m_resume++];
        const ZuglGeometry *geometry = ref->LoadedGeometry();
        if (!geometry)
            continue;
        // The memory only really goes when the reference held the last
        // count on its geometry.
        const int freed = geometry->GetRefCount() == 1;
        ref->PageOut();
        if (progress && (progress->IsStopped() || progress->ShouldStop(freed)))
            return 0;
    }
    return 1;
}

// The page file.

const unsigned short *LcOpScratchPageFile::GetTempPrefix()
{
    return kTempPrefix;
}

const unsigned short *LcOpScratchPageFile::GetTempExtension()
{
    return kTempExtension;
}

LcOpScratchPageFile::LcOpScratchPageFile(LcUFileURL *manager) : m_url(manager) {}

LcOpScratchPageFile::LcOpScratchPageFile() : m_url(new LcUFileURL)
{
    m_owned_url = m_url;
}

LcOpScratchPageFile::~LcOpScratchPageFile()
{
    StopWriter();
    RemovePageOut();
    for (auto &kept : m_kept)
        kept.second->Unref();
    m_kept.clear();
    delete m_archive;
    delete m_sink;
    // A temporary handle removes its file when it is closed.
    if (m_handle)
        m_url->CloseURL(m_handle);
    delete m_owned_url;
}

void LcOpScratchPageFile::TrimCache()
{
    LcUFileURLManager *manager = m_owned_url ? m_owned_url->GetManager() : nullptr;
    if (!manager || manager->GetCleanCount() + manager->GetDirtyCount() <= kCachedBlocks)
        return;
    WholePageOut whole;
    manager->PageOut(0, 0, 0, 6, &whole);
}

void LcOpScratchPageFile::RemovePageOut()
{
    if (!m_page_out)
        return;
    LcOpScratchPageOut *job = m_page_out;
    m_page_out = nullptr;
    LcUPage::RemovePageOut(job);
    delete job;
}

void LcOpScratchPageFile::FinishAppend()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_complete = 1;
    }
    EndAppendIfDone();
}

int LcOpScratchPageFile::GetPendingCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pending;
}

void LcOpScratchPageFile::EndAppendIfDone()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_complete || m_pending > 0 || !m_jobs.empty() || m_writing)
            return;
    }
    std::lock_guard<std::mutex> io(m_io);
    if (m_handle)
        m_url->EndAppend(m_handle);
}

unsigned LcOpScratchPageFile::GetNumEntries() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return (unsigned)m_entries.size() + 1;
}

int LcOpScratchPageFile::GetEntryRange(unsigned id, std::uint64_t *start, std::uint64_t *end) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (id == 0 || id > m_entries.size() || m_entries[id - 1].m_state != 0)
        return 0;
    *start = m_entries[id - 1].m_start;
    *end = m_entries[id - 1].m_end;
    return 1;
}

int LcOpScratchPageFile::IsWriting() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return !m_jobs.empty() || m_writing;
}

int LcOpScratchPageFile::HasWriter() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_writer.joinable();
}

void LcOpScratchPageFile::WaitForWrites()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_written.wait(lock, [this] { return m_jobs.empty() && !m_writing; });
}

void LcOpScratchPageFile::WaitForEntry(std::unique_lock<std::mutex> &lock, unsigned id)
{
    m_written.wait(lock, [this, id] { return m_entries[id - 1].m_state != 1; });
}

int LcOpScratchPageFile::CanWriteLater()
{
    if (!m_owned_url || m_busy)
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_writer_failed)
            return 0;
    }
    std::unique_lock<std::mutex> io(m_io, std::try_to_lock);
    // Held by the writer: the file is open.
    return !io.owns_lock() || OpenFile();
}

unsigned LcOpScratchPageFile::WriteGeomLater(ZuglGeometry *geometry)
{
    if (!geometry || !m_owned_url)
        return 0;
    std::unique_lock<std::mutex> lock(m_lock);
    Entry entry;
    entry.m_state = 1;
    m_entries.push_back(entry);
    const WriteJob job{(unsigned)m_entries.size(), geometry};
    // The reference has its entry now.
    if (m_pending > 0)
        --m_pending;
    if (!m_writer.joinable() && !m_stop) {
        try {
            m_writer = std::thread(&LcOpScratchPageFile::WriterLoop, this);
        } catch (const std::system_error &) {
            // No thread to be had: written here instead.
        }
    }
    if (!m_writer.joinable()) {
        lock.unlock();
        WriteJobNow(job);
        EndAppendIfDone();
        return job.m_id;
    }
    m_jobs.push_back(job);
    lock.unlock();
    m_wake.notify_one();
    return job.m_id;
}

void LcOpScratchPageFile::WriterLoop()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_jobs.empty())
            return;
        const WriteJob job = m_jobs.front();
        m_jobs.pop_front();
        m_writing = 1;
        lock.unlock();
        WriteJobNow(job);
        lock.lock();
        m_writing = 0;
        if (m_jobs.empty()) {
            m_written.notify_all();
            lock.unlock();
            EndAppendIfDone();
            lock.lock();
        }
    }
}

void LcOpScratchPageFile::WriteJobNow(const WriteJob &job)
{
    std::uint64_t start = 0, end = 0;
    int written;
    {
        std::lock_guard<std::mutex> io(m_io);
        written = AppendGeometry(job.m_geometry, &start, &end);
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        Entry &entry = m_entries[job.m_id - 1];
        entry.m_start = start;
        entry.m_end = end;
        entry.m_state = written ? 0 : 2;
        if (!written) {
            m_kept[job.m_id] = job.m_geometry;
            // What comes next is written where the failure shows.
            m_writer_failed = 1;
        }
    }
    m_written.notify_all();
    // Nobody else holds it: its memory goes here, not on the drawing thread.
    if (written)
        job.m_geometry->Unref();
}

void LcOpScratchPageFile::StopWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_writer.joinable())
            return;
        m_stop = 1;
    }
    m_wake.notify_one();
    // The writer ends once its queue is empty.
    m_writer.join();
}

void LcOpScratchPageFile::PrepareRead(unsigned id)
{
    std::unique_lock<std::mutex> io(m_io, std::try_to_lock);
    std::uint64_t start = 0, end = 0;
    if (io.owns_lock() && m_handle && GetEntryRange(id, &start, &end) && end - start <= 0xFFFFFFFFu)
        m_url->PrepareRead(m_handle, start, (std::uint32_t)(end - start));
}

void LcOpScratchPageFile::CancelPrepared()
{
    std::lock_guard<std::mutex> io(m_io);
    if (m_handle)
        m_url->CancelPreparedRequests(m_handle);
}

void LcOpScratchPageFile::ReadStatusHint(unsigned id, int hint)
{
    // Only a hint: skipped while the writer has the file.
    std::unique_lock<std::mutex> io(m_io, std::try_to_lock);
    std::uint64_t start = 0, end = 0;
    if (io.owns_lock() && m_handle && GetEntryRange(id, &start, &end))
        m_url->ReadStatusHint(m_handle, (std::int64_t)(end - start) * hint);
}

void LcOpScratchPageFile::Pump()
{
    m_url->Pump();
}

void LcOpScratchPageFile::FinishedWaiting()
{
    m_url->FinishedWaiting();
}

int LcOpScratchPageFile::WaitForData(unsigned maxMs)
{
    return m_url->WaitForTransfer(maxMs);
}

void LcOpScratchPageFile::AddScratchGeometry(ZuglGeomRef *ref)
{
    AddGeometry(ref);
}

int LcOpScratchPageFile::AddGeometry(ZuglGeomRef *ref)
{
    LcUPage::PageOut(0, 0, nullptr);
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_complete || !ref)
        return 1;
    // Handed over twice, a reference would be written twice and counted
    // pending twice.
    if (ref->GetPageFile() == this)
        return m_pending;
    // A reference that pages from elsewhere and holds nothing in memory
    // would lose its geometry if bound here.
    if (ref->GetPageFile() && ref->GetPageId() != 0 && !ref->LoadedGeometry())
        return m_pending;
    if (!m_page_out) {
        m_page_out = new LcOpScratchPageOut;
        m_page_out->SetPageFile(this);
        LcUPage::AddPageOut(m_page_out);
    }
    m_page_out->Append(ref);
    ref->SetPageFile(this);
    ref->SetPageId(0);
    return ++m_pending;
}

void LcOpScratchPageFile::GeometryEdited(ZuglGeomRef *ref)
{
    if (!ref || ref->GetPageId() == 0)
        return;
    // The entry keeps what was written; the cache must not hand the
    // changed geometry out as that entry's.
    const unsigned id = ref->GetPageId();
    if (GetCache(id) && GetCache(id) == ref->LoadedGeometry())
        SetCache(id, nullptr);
    ref->SetPageId(0);
    std::lock_guard<std::mutex> lock(m_lock);
    // Geometry kept because its write failed is the reference's now.
    auto kept = m_kept.find(id);
    if (kept != m_kept.end() && kept->second == ref->LoadedGeometry()) {
        kept->second->Unref();
        m_kept.erase(kept);
    }
    ++m_pending;
    // The next page-out walks the list from its start again, so that the
    // edited geometry is written even when the walk had passed it.
    if (m_page_out)
        m_page_out->SetResumeIndex(0);
}

int LcOpScratchPageFile::OpenFile()
{
    if (m_handle)
        return 1;
    if (!m_url)
        return 0;
    // Made exclusively in the user's private auto-delete folder, so that a
    // file left by a process that died is cleaned away at the next start.
    LcUWideStringBuffer path;
    if (!LcUSysFile::MakeTempFileW(LcUSysFile::GetAutoDeleteDirKey(), kTempPrefix, kTempExtension, 0, &path))
        return 0;
    m_handle = m_url->OpenURL(path.GetString(), LcUFileURL::eOPEN_TEMPORARY | LcUFileURL::eOPEN_WRITE_APPEND);
    if (!m_handle) {
        LcUSysFile::RemoveW(path.GetString(), 1);
        return 0;
    }
    m_file_name = path.GetString();
    m_sink = new ScratchSink(m_url, m_handle);
    m_archive = new LcOaArchive(m_sink);
    m_archive->SetAscii(0);
    m_archive->SetDebug(0);
    m_archive->SetCompressed(0);
    return 1;
}

int LcOpScratchPageFile::AppendGeometry(const ZuglNode *geometry, std::uint64_t *start, std::uint64_t *end)
{
    if (!OpenFile())
        return 0;
    // Always at the end of the file: the bytes of a write that failed half
    // way stay unused behind the last entry.
    *start = LcUFileURL::GetFileSize(m_handle);
    m_sink->SetFilePointer(*start);
    m_sink->SetReadLimit(0);
    if (!m_archive->BeginWrite(0))
        return 0;
    ZuglNode::Write(m_archive, geometry);
    const int failed = m_archive->IsError();
    if (!m_archive->EndWrite() || failed)
        return 0;
    *end = LcUFileURL::GetFileSize(m_handle);
    TrimCache();
    return 1;
}

unsigned LcOpScratchPageFile::IWrite(void *object)
{
    const ZuglNode *geometry = static_cast<const ZuglNode *>(object);
    if (!geometry || m_busy)
        return 0;
    std::unique_lock<std::mutex> io(m_io, std::try_to_lock);
    if (!io.owns_lock()) {
        // The writer has the file and may need the pager's lock, which a
        // page-out on this thread holds: then nothing is written now.
        if (LcUPage::IsPagingOutOnThisThread())
            return 0;
        io.lock();
    }
    BusyScope busy(&m_busy);
    Entry entry;
    if (!AppendGeometry(geometry, &entry.m_start, &entry.m_end))
        return 0;
    unsigned id;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_entries.push_back(entry);
        id = (unsigned)m_entries.size();
        if (m_pending > 0)
            --m_pending;
    }
    io.unlock();
    EndAppendIfDone();
    return id;
}

unsigned LcOpScratchPageFile::AppendEntryBytes(const void *data, std::uint32_t size)
{
    if ((!data && size) || m_busy)
        return 0;
    std::lock_guard<std::mutex> io(m_io);
    if (!OpenFile())
        return 0;
    Entry entry;
    entry.m_start = LcUFileURL::GetFileSize(m_handle);
    if (m_url->Write(m_handle, LcUFileURL::eWAIT, entry.m_start, data, size) != LcUFileURL::eDONE)
        return 0;
    entry.m_end = LcUFileURL::GetFileSize(m_handle);
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries.push_back(entry);
    return (unsigned)m_entries.size();
}

void *LcOpScratchPageFile::IRead(unsigned id, Type type, Status *status)
{
    *status = 2;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (id == 0 || id > m_entries.size())
            return nullptr;
        if (m_entries[id - 1].m_state == 1) {
            // With the writer still: a read that does not wait asks again.
            if (type != 0 || LcUPage::IsPagingOutOnThisThread()) {
                *status = 1;
                return nullptr;
            }
            WaitForEntry(lock, id);
        }
        auto kept = m_kept.find(id);
        if (kept != m_kept.end()) {
            // Its write failed: the geometry the page file kept, whose
            // count it keeps too.
            *status = 0;
            return kept->second;
        }
    }
    std::unique_lock<std::mutex> io(m_io, std::try_to_lock);
    if (!io.owns_lock()) {
        if (type != 0 || LcUPage::IsPagingOutOnThisThread()) {
            *status = 1;
            return nullptr;
        }
        io.lock();
    }
    std::uint64_t start = 0, end = 0;
    if (!m_handle || m_busy || !GetEntryRange(id, &start, &end) || end <= start || end - start > 0xFFFFFFFFu)
        return nullptr;
    const std::uint32_t size = (std::uint32_t)(end - start);
    if (type != 0 && m_url->TestRead(m_handle, start, size) == LcUFileURL::eWOULD_BLOCK) {
        *status = 1;
        return nullptr;
    }
    BusyScope busy(&m_busy);
    m_sink->SetFilePointer(start);
    m_sink->SetReadLimit(end);
    if (!m_archive->BeginRead(0))
        return nullptr;
    LcUReadStream *stream = m_archive->GetReadStream();
    ZuglNode *node = ZuglNode::ReadChecked(stream, ZuglGeometry::GetClassType());
    if (node)
        node->Ref();
    const int ended = m_archive->EndRead(1);
    if (node && (!ended || stream->IsError())) {
        node->Unref();
        node = nullptr;
    }
    if (!node)
        return nullptr;
    // The caller takes the reference of the object read.
    node->UnrefNoDelete();
    *status = 0;
    TrimCache();
    if (m_page_out)
        m_page_out->SetResumeIndex(0);
    return static_cast<ZuglGeometry *>(node);
}

// LcUFileURLManager's bookkeeping of open files: construction and shutdown,
// opening a local file or a remote one with its private cache file, and
// closing, which takes the file's queued transfers back, waits for its
// running ones and writes out what the file still owes.
#include "fileurl/LcUFileURLManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include "action/LcUActionQueue.h"
#include "action/LcUActionQueueLock.h"
#include "container/LcUVoidPtrDictIt.h"
#include "error/LcUError.h"
#include "fileurl/LcUFileURLBlock.h"
#include "fileurl/LcUFileURLCacheFile.h"
#include "fileurl/LcUFileURLHandle.h"
#include "fileurl/LcUFileURLHttp.h"
#include "fileurl/LcUFileURLRecorder.h"
#include "fileurl/LcUFileURLTransfer.h"
#include "memory/LcUMemory.h"
#include "platform/LcUSysFilePosix.h"
#include "string/LcUStringBuffer.h"

namespace
{

constexpr uint64_t kBlock = LcUFileURL::kBlockSize;
constexpr int kQueueSize = 11;
// Blocks a bit array can count; larger remote files are refused.
constexpr uint64_t kMaxBlocks = 0x7FFFFFFF;

LcUFileURLRecorder *s_recorder = nullptr;

} // namespace

uint64_t LcUFileURLManager::NowMs()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

void *LcUFileURLManager::BlockKey(uint64_t block)
{
    return reinterpret_cast<void *>(uintptr_t(block + 1));
}

LcUFileURLManager::Hold::Hold(const LcUFileURLManager *manager) : m_manager(manager)
{
    m_manager->m_cache_lock.lock();
    ++m_manager->m_cache_depth;
}

LcUFileURLManager::Hold::~Hold()
{
    --m_manager->m_cache_depth;
    m_manager->m_cache_lock.unlock();
}

LcUFileURLManager::Park::Park(const LcUFileURLManager *manager) : m_manager(manager)
{
    // Only the holder gets here (every member takes the lock first), so the
    // depth is its own. Unheld (the destructor after leaving the pager) or
    // inside a page-out there is nothing to let go of.
    if (m_manager->m_cache_depth == 0 || m_manager->m_paging_out)
        return;
    m_depth = m_manager->m_cache_depth;
    ++m_manager->m_parked;
    m_manager->m_cache_depth = 0;
    for (int i = 0; i < m_depth; ++i)
        m_manager->m_cache_lock.unlock();
}

LcUFileURLManager::Park::~Park()
{
    if (m_depth == 0)
        return;
    for (int i = 0; i < m_depth; ++i)
        m_manager->m_cache_lock.lock();
    m_manager->m_cache_depth = m_depth;
    --m_manager->m_parked;
}

LcUFileURLManager::LcUFileURLManager()
{
    m_io_queue = new LcUActionQueue(kQueueSize, 1, 0);
    m_download_queue = new LcUActionQueue(kQueueSize, LcUFileURL::kDownloadThreads, 0);
    m_last_on_demand_ms = NowMs();
    LcUPage::AddPageOut(this);
}

LcUFileURLManager::~LcUFileURLManager()
{
    while (!m_handles.empty())
        CloseURL(m_handles.back());
    // Taken without the cache lock (the pager's lock comes first); once it
    // returns no page-out can reach this manager any more.
    LcUPage::RemovePageOut(this);
    // Anything still pending belongs to no handle now; let it finish.
    while (m_io_pending + m_downloads_pending > 0)
        ProcessFinished(1);
    delete m_io_queue;
    delete m_download_queue;
    for (void *&connection : m_http) {
        LcUFileURLHttp::CloseConnection(connection);
        connection = nullptr;
    }
    while (m_clean.m_first)
        FreeBlock(m_clean.m_first);
}

void LcUFileURLManager::SetRecorder(LcUFileURLRecorder *recorder)
{
    s_recorder = recorder;
}
LcUFileURLRecorder *LcUFileURLManager::GetRecorder()
{
    return s_recorder;
}

int LcUFileURLManager::ConserveMemory() const
{
    Park park(this);
    return LcUPage::ShouldConserveMemory();
}

// Unbuffered unless the pager asks to conserve address space.
int LcUFileURLManager::IsBuffered() const
{
    return LcUPage::ShouldConserveAddressSpace();
}

// Opening and closing.

LcUFileURLHandle *LcUFileURLManager::OpenURL(const unsigned short *name, int flags)
{
    if (!name)
        return nullptr;
    LcUStringBuffer scheme, host, path;
    LcUFileURL::ECrackURLType kind = LcUFileURL::CrackURL(name, &scheme, &host, &path);
    if (kind == LcUFileURL::eOTHER)
        return nullptr;
    uint64_t size = 0;
    int readOnly = 0;
    // A remote file's blocks are asked only of the version whose size this
    // query finds, and only of a server that serves ranges. The query runs
    // before the cache lock is taken: the thread may pump its events while
    // it waits, and a page-out must not wait for the server.
    std::string url, validator;
    if (kind == LcUFileURL::eREMOTE) {
        if (!LcUFileURL::CanonicalURL(name, &url) ||
            !LcUFileURLHttp::QuerySize(url.c_str(), &size, &validator, 1))
            return nullptr;
    } else if (!LcUFileURL::GetURLSize(name, &size, &readOnly))
        return nullptr;
    Hold hold(this);
    LcUFileURLHandle *h = new LcUFileURLHandle;
    h->m_manager = this;
    h->m_name = name;
    h->m_size = size;
    if (kind == LcUFileURL::eLOCAL) {
        std::string local;
        LcUFileURL::LocalPath(name, &local);
        h->m_writable = !(flags & LcUFileURL::eOPEN_READ_ONLY) && !readOnly;
        h->m_delete_on_close = (flags & LcUFileURL::eOPEN_TEMPORARY) != 0;
        h->m_fd = open(local.c_str(), (h->m_writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        struct stat st;
        if (h->m_fd >= 0 && fstat(h->m_fd, &st) == 0 && uint64_t(st.st_size) == size) {
            h->m_opened_mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        }
        LcUSysFilePosix::FromNative(local.c_str(), &h->m_local_path);
    } else {
        std::string cachePath;
        uint64_t blocks = (size + kBlock - 1) / kBlock;
        if (blocks <= kMaxBlocks)
            h->m_fd = LcUFileURLCacheFile::CreateTemp(url, size, &cachePath);
        if (h->m_fd >= 0) {
            LcUSysFilePosix::FromNative(cachePath.c_str(), &h->m_local_path);
            h->m_writable = 1;
            h->m_delete_on_close = 1;
            flags |= LcUFileURL::eOPEN_TEMPORARY;
            h->m_remote = new LcUFileURLHandle::Remote;
            h->m_remote->m_block_count = blocks;
            h->m_remote->m_downloaded = LcUBitArray(int(blocks));
            h->m_remote->m_downloading = LcUBitArray(int(blocks));
            h->m_remote->m_url = url.c_str();
            h->m_remote->m_validator = validator.c_str();
            m_last_on_demand_ms = NowMs();
        }
    }
    h->m_flags = flags;
    if (h->m_fd < 0) {
        delete h->m_remote;
        delete h;
        return nullptr;
    }
    // A temporary is used through its descriptor only: its name goes now,
    // so that nothing is left behind however the process ends.
    if (h->m_delete_on_close && unlink(LcUSysFilePosix::ToNative(h->m_local_path.GetString()).c_str()) == 0)
        h->m_name_removed = 1;
    if (flags & LcUFileURL::eOPEN_NEW_CONTENTS) {
        uint64_t bits = size / kBlock + 1;
        if (bits <= kMaxBlocks) {
            h->m_blank = LcUBitArray(int(bits));
            h->m_blank.SetAll();
            h->m_has_blank = 1;
        }
    }
    if (flags & LcUFileURL::eOPEN_WRITE_APPEND) {
        if (size == 0)
            StartAppendBlock(h, 0);
        else
            LcUError::Post(LcUError::eERROR, LcUFileURL::GetComponent(),
                           "eOPEN_WRITE_APPEND only implemented for initially empty files");
    }
    m_handles.push_back(h);
    if (s_recorder)
        s_recorder->RecordOpen(h, h->m_writable);
    ThrottledUpdateStatus(LcUFileURL::eUPDATE_NORMAL, 0);
    return h;
}

// Takes this handle's waiting transfers back from both queues, or only its
// downloads whose cancel generation has moved on; they complete as never
// run. Transfers of other handles stay queued.
void LcUFileURLManager::DiscardQueued(LcUFileURLHandle *handle, int cancelledOnly)
{
    for (LcUActionQueue *queue : {m_io_queue, m_download_queue}) {
        if (cancelledOnly && queue != m_download_queue)
            continue;
        std::vector<LcUFileURLTransfer *> taken;
        {
            LcUActionQueueLock lock(queue, LcUActionQueue::eDO_NOT_WAIT);
            LcUPtrVector<LcUAction> &waiting = queue->EditQueue();
            for (int i = 0; i < waiting.Size();) {
                LcUFileURLTransfer *t = static_cast<LcUFileURLTransfer *>(waiting[i]);
                int take = t->m_handle == handle;
                if (take && cancelledOnly)
                    take = t->m_cancel && t->m_cancel->load() != t->m_generation;
                if (take) {
                    taken.push_back(t);
                    waiting.Erase(waiting.Begin() + i);
                } else
                    ++i;
            }
        }
        for (LcUFileURLTransfer *t : taken) {
            t->m_discarded = 1;
            Complete(t);
            delete t;
        }
    }
}

void LcUFileURLManager::WaitForHandle(LcUFileURLHandle *handle)
{
    while (handle->m_pending_actions > 0)
        ProcessFinished(1);
}

void LcUFileURLManager::DropQueues(LcUFileURLHandle *handle)
{
    for (std::deque<LcUFileURLBlock *> *queue : {&m_requests, &m_buffers}) {
        std::deque<LcUFileURLBlock *> kept;
        std::vector<LcUFileURLBlock *> dropped;
        for (LcUFileURLBlock *b : *queue) {
            if (handle == nullptr || b->m_handle == handle)
                dropped.push_back(b);
            else
                kept.push_back(b);
        }
        queue->swap(kept);
        for (LcUFileURLBlock *b : dropped)
            Release(b);
    }
}

void LcUFileURLManager::CloseURL(LcUFileURLHandle *handle)
{
    Hold hold(this);
    auto it = std::find(m_handles.begin(), m_handles.end(), handle);
    if (!handle || it == m_handles.end())
        return;
    if (s_recorder)
        s_recorder->RecordClose(handle);
    m_handles.erase(it);
    ThrottledUpdateStatus(LcUFileURL::eUPDATE_NORMAL, 1);
    DiscardQueued(handle, 0);
    WaitForHandle(handle);
    EndAppendBlock(handle);
    DropQueues(handle);
    DestroyHandle(handle);
}

void LcUFileURLManager::DestroyHandle(LcUFileURLHandle *handle)
{
    std::vector<LcUFileURLBlock *> blocks;
    for (LcUVoidPtrDictIt it = handle->m_blocks.Begin(); it.IsValid(); it.Next())
        blocks.push_back(static_cast<LcUFileURLBlock *>(it.GetValue()));
    std::vector<void *> data;
    data.reserve(blocks.size());
    for (LcUFileURLBlock *b : blocks) {
        // Unwritten data of a file that outlives the handle is written now.
        if (b->m_state == LcUFileURLBlock::eDIRTY && !handle->m_delete_on_close && b->m_data) {
            uint64_t off = b->m_index * kBlock;
            uint64_t want = handle->m_size > off ? handle->m_size - off : 0;
            if (want > kBlock)
                want = kBlock;
            uint64_t done = 0;
            while (done < want) {
                ssize_t n = pwrite(handle->m_fd, b->m_data + done, size_t(want - done), off_t(off + done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(), "WriteFile error %d",
                                   n < 0 ? errno : EIO);
                    break;
                }
                done += uint64_t(n);
            }
        }
        ListRemove(b);
        b->m_refs = 0;
        data.push_back(b->m_data);
        b->m_data = nullptr;
        FreeBlock(b);
    }
    // The data areas go back together: those read in turn adjoin and are
    // unmapped in one step.
    LcUMemory::DeallocRegions(data.data(), data.size(), unsigned(kBlock));
    if (handle->m_fd >= 0)
        close(handle->m_fd);
    if (handle->m_delete_on_close && !handle->m_name_removed)
        unlink(LcUSysFilePosix::ToNative(handle->m_local_path.GetString()).c_str());
    delete handle->m_remote;
    delete handle;
}

// The worker side.

void *LcUFileURLManager::GetConnection(int threadIndex)
{
    if (threadIndex < 0 || threadIndex >= LcUFileURL::kDownloadThreads)
        return nullptr;
    if (!m_http[threadIndex])
        m_http[threadIndex] = LcUFileURLHttp::OpenConnection();
    return m_http[threadIndex];
}

void LcUFileURLManager::TransferDone(LcUFileURLTransfer *transfer)
{
    {
        std::lock_guard<std::mutex> guard(m_finished_lock);
        m_finished.push_back(transfer);
    }
    m_finished_signal.notify_all();
}

// LcUFileURLManager's reads, writes and tests: finding the wanted block at
// the front of the queues (dropping skipped ones), waiting for its transfer,
// copying bytes in or out, and the append block of a file written from
// empty.
#include "fileurl/LcUFileURLManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include "error/LcUError.h"
#include "fileurl/LcUFileURLBlock.h"
#include "fileurl/LcUFileURLHandle.h"
#include "fileurl/LcUFileURLHttp.h"

namespace
{

constexpr uint64_t kBlock = LcUFileURL::kBlockSize;

} // namespace

// Finding blocks for reads and writes.

void LcUFileURLManager::WaitWhileBusy(LcUFileURLBlock *b, int forWrite)
{
    // A cancelled wait leaves the block busy: its access fails.
    while (b->m_state == LcUFileURLBlock::eREADING || b->m_state == LcUFileURLBlock::eDOWNLOADING ||
           (forWrite && b->m_state == LcUFileURLBlock::eWRITING))
        if (!AwaitTransfer(b->m_handle))
            return;
}

int LcUFileURLManager::AwaitTransfer(LcUFileURLHandle *handle)
{
    if (!LcUFileURLHttp::HasWaitHook()) {
        ProcessFinished(1);
        return 1;
    }
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(m_finished_lock);
            if (m_io_pending + m_downloads_pending == 0 ||
                m_finished_signal.wait_for(hold, std::chrono::milliseconds(LcUFileURLHttp::kWaitSliceMs),
                                           [&] { return !m_finished.empty(); }))
                break;
        }
        int goOn = 1;
        {
            Park park(this);
            goOn = LcUFileURLHttp::RunWaitHook();
        }
        if (!goOn) {
            // The handle's running downloads end at their next look at
            // the generation, and its queued ones fail without a request.
            if (handle && handle->m_remote)
                handle->m_remote->m_cancel_generation.fetch_add(1);
            ProcessFinished(0);
            return 0;
        }
    }
    ProcessFinished(0);
    return 1;
}

LcUFileURLBlock *LcUFileURLManager::FindForAccess(LcUFileURLHandle *handle, uint64_t block, int isWrite,
                                                  uint64_t restLength)
{
    for (int round = 0; round < 2; ++round) {
        int dropped = 0;
        while (!m_buffers.empty()) {
            LcUFileURLBlock *b = m_buffers.front();
            m_buffers.pop_front();
            if (b->m_handle == handle && b->m_index == block) {
                if (dropped >= 2)
                    LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(),
                                   "Skipped %d blocks in buffer", dropped);
                return b; // the queue's reference passes to the caller
            }
            Release(b);
            ++dropped;
        }
        if (dropped >= 2)
            LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(), "Skipped %d blocks in buffer",
                           dropped);
        dropped = 0;
        while (!m_requests.empty()) {
            LcUFileURLBlock *b = m_requests.front();
            if (b->m_handle == handle && b->m_index == block) {
                if (dropped >= 2)
                    LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(),
                                   "Skipped %d blocks in requests", dropped);
                // Not started yet: wait until its queue has room and start it.
                while (!m_requests.empty() && m_requests.front() == b) {
                    Pump();
                    if (!m_requests.empty() && m_requests.front() == b) {
                        if (m_io_pending + m_downloads_pending == 0) {
                            // Nothing to wait for (no memory for a data area): give up on it.
                            m_requests.pop_front();
                            Release(b);
                            return nullptr;
                        }
                        if (!AwaitTransfer(handle))
                            return nullptr;
                    }
                }
                break; // now in the buffer queue
            }
            m_requests.pop_front();
            Release(b);
            ++dropped;
        }
        if (!m_buffers.empty() && m_buffers.front()->m_handle == handle &&
            m_buffers.front()->m_index == block) {
            LcUFileURLBlock *b = m_buffers.front();
            m_buffers.pop_front();
            return b;
        }
        if (dropped >= 2)
            LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(), "Skipped %d blocks in requests",
                           dropped);
        if (round == 0) {
            Announce(handle, block * kBlock, restLength, isWrite);
            // Announce may skip the first block when it repeats the last request.
            if (m_requests.empty() && m_buffers.empty())
                return nullptr;
            Pump();
        }
    }
    return nullptr;
}

LcUFileURL::EStatus LcUFileURLManager::Read(LcUFileURLHandle *handle, LcUFileURL::EType type, uint64_t pos,
                                            void *data, uint32_t len)
{
    Hold hold(this);
    Pump();
    if (!handle || (!data && len))
        return LcUFileURL::eFAILED;
    if (type == LcUFileURL::eTEST) {
        LcUFileURL::EStatus s = TestRead(handle, pos, len);
        if (s == LcUFileURL::eWOULD_BLOCK) {
            m_waiting = 1;
            return s;
        }
    }
    handle->m_read_total += len;
    if (len == 0)
        return LcUFileURL::eDONE;
    if (pos > handle->m_size || handle->m_size - pos < len)
        return LcUFileURL::eFAILED;
    unsigned char *out = static_cast<unsigned char *>(data);
    uint64_t p = pos, end = pos + len;
    while (p < end) {
        uint64_t block = p / kBlock;
        LcUFileURLBlock *b = FindForAccess(handle, block, 0, end - block * kBlock);
        if (!b)
            return LcUFileURL::eFAILED;
        WaitWhileBusy(b, 0);
        if ((b->m_state != LcUFileURLBlock::eCLEAN && b->m_state != LcUFileURLBlock::eDIRTY &&
             b->m_state != LcUFileURLBlock::eWRITING) ||
            !b->m_data) {
            Release(b);
            return LcUFileURL::eFAILED;
        }
        uint64_t off = p - block * kBlock;
        uint64_t n = std::min<uint64_t>(kBlock - off, end - p);
        memcpy(out + (p - pos), b->m_data + off, size_t(n));
        Release(b);
        p += n;
    }
    ThrottledUpdateStatus(LcUFileURL::eUPDATE_NORMAL, 0);
    return LcUFileURL::eDONE;
}

int LcUFileURLManager::LocalDescriptor(LcUFileURLHandle *handle, uint64_t pos, uint64_t len)
{
    if (!handle || len == 0)
        return -1;
    int fd = -1;
    {
        Hold hold(this);
        // A remote file's cache file fills as blocks arrive, and a file
        // written through this handle holds in the cache what its bytes on
        // disk do not yet.
        if (handle->m_remote || handle->m_writable || handle->m_has_blank || handle->m_append ||
            handle->m_opened_mtime_ns < 0 || pos > handle->m_size || handle->m_size - pos < len)
            return -1;
        fd = handle->m_fd;
    }
    // A file changed in place since it was opened is read as before: the
    // cache may still hold its old bytes, and a block cut short reads as
    // its bytes and zeros.
    struct stat st;
    if (fstat(fd, &st) != 0 || uint64_t(st.st_size) != handle->m_size ||
        int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec != handle->m_opened_mtime_ns)
        return -1;
    return fd;
}

int LcUFileURLManager::OpenLocalReader(LcUFileURLHandle *handle, uint64_t pos, uint64_t len)
{
    const int fd = LocalDescriptor(handle, pos, len);
    return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

int LcUFileURLManager::ReadLocal(LcUFileURLHandle *handle, uint64_t pos, void *data, uint32_t len)
{
    if (!data)
        return 0;
    const int fd = LocalDescriptor(handle, pos, len);
    if (fd < 0)
        return 0;
    unsigned char *out = static_cast<unsigned char *>(data);
    uint32_t done = 0;
    while (done < len) {
        ssize_t n = pread(fd, out + done, len - done, off_t(pos + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        done += uint32_t(n);
    }
    Hold hold(this);
    handle->m_read_total += len;
    return 1;
}

void LcUFileURLManager::StartAppendBlock(LcUFileURLHandle *handle, uint64_t block)
{
    LcUFileURLBlock *b = GetEntry(handle, block);
    if (!GiveDataArea(b)) {
        if (b->m_refs == 0)
            FreeBlock(b);
        return;
    }
    memset(b->m_data, 0, kBlock);
    b->m_state = LcUFileURLBlock::eCLEAN;
    Reference(b);
    handle->m_append = b;
}

void LcUFileURLManager::EndAppendBlock(LcUFileURLHandle *handle)
{
    if (!handle->m_append)
        return;
    LcUFileURLBlock *b = handle->m_append;
    handle->m_append = nullptr;
    Release(b);
}

void LcUFileURLManager::EndAppend(LcUFileURLHandle *handle)
{
    Hold hold(this);
    if (handle)
        EndAppendBlock(handle);
}

LcUFileURL::EStatus LcUFileURLManager::Write(LcUFileURLHandle *handle, LcUFileURL::EType type, uint64_t pos,
                                             const void *data, uint32_t len)
{
    Hold hold(this);
    Pump();
    if (!handle || (!data && len) || !handle->m_writable)
        return LcUFileURL::eFAILED;
    int appending = handle->m_append && pos == handle->m_size;
    if (type == LcUFileURL::eTEST && !appending) {
        LcUFileURL::EStatus s = TestWrite(handle, pos, len);
        if (s == LcUFileURL::eWOULD_BLOCK)
            return s;
    }
    const unsigned char *in = static_cast<const unsigned char *>(data);
    uint64_t p = pos, end = pos + len;
    if (end < pos)
        return LcUFileURL::eFAILED;
    while (p < end) {
        uint64_t block = p / kBlock;
        uint64_t off = p - block * kBlock;
        uint64_t n = std::min<uint64_t>(kBlock - off, end - p);
        if (appending) {
            LcUFileURLBlock *b = handle->m_append;
            if (!b || b->m_index != block || !b->m_data)
                return LcUFileURL::eFAILED;
            memcpy(b->m_data + off, in + (p - pos), size_t(n));
            b->m_state = LcUFileURLBlock::eDIRTY;
            handle->m_size += n;
            if (off + n == kBlock) {
                EndAppendBlock(handle);
                StartAppendBlock(handle, block + 1);
            }
        } else {
            LcUFileURLBlock *b = FindForAccess(handle, block, 1, end - block * kBlock);
            if (!b)
                return LcUFileURL::eFAILED;
            WaitWhileBusy(b, 1);
            if ((b->m_state != LcUFileURLBlock::eCLEAN && b->m_state != LcUFileURLBlock::eDIRTY) ||
                !b->m_data) {
                Release(b);
                return LcUFileURL::eFAILED;
            }
            memcpy(b->m_data + off, in + (p - pos), size_t(n));
            b->m_state = LcUFileURLBlock::eDIRTY;
            if (p + n > handle->m_size)
                handle->m_size = p + n;
            Release(b);
        }
        if (handle->m_has_blank && block < uint64_t(handle->m_blank.GetSize()))
            handle->m_blank.ClearBit(int(block));
        p += n;
    }
    if (type == LcUFileURL::eWAIT && m_dirty_count > LcUFileURL::kMaxDirtyConserving && ConserveMemory())
        WriteAllDirty(1);
    return LcUFileURL::eDONE;
}

// Tests.

LcUFileURL::EStatus LcUFileURLManager::Test(LcUFileURLHandle *handle, uint64_t pos, uint32_t len, int isWrite)
{
    Pump();
    m_waiting = 0;
    if (!handle)
        return LcUFileURL::eFAILED;
    if (len == 0)
        return LcUFileURL::eDONE;
    uint64_t first = pos / kBlock, last = (pos + len - 1) / kBlock;
    for (uint64_t i = first; i <= last && i >= first; ++i) {
        LcUFileURLBlock *found = nullptr;
        for (LcUFileURLBlock *b : m_buffers)
            if (b->m_handle == handle && b->m_index == i) {
                found = b;
                break;
            }
        if (!found) {
            if (!m_requests.empty()) {
                if (m_io_pending + m_downloads_pending == 0 &&
                    int(m_buffers.size()) < LcUFileURL::kBufferQueueFloor) {
                    // The pump could start nothing with the buffer queue
                    // below its floor and no transfer running: the first
                    // request found no memory for its data area or no
                    // worker. Waiting would never end.
                    return LcUFileURL::eFAILED;
                }
                if (int(m_buffers.size()) < LcUFileURL::kBufferQueueFloor || !ConserveMemory()) {
                    m_waiting = 1;
                    return LcUFileURL::eWOULD_BLOCK;
                }
                return LcUFileURL::eFAILED;
            }
            LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(),
                           "Testing for unprepared block %d, is_write(%d)", int(i), isWrite);
            return LcUFileURL::eFAILED;
        }
        int s = found->m_state;
        // A block in the buffer queue without data and without a transfer
        // has failed (its read or download, or its whole remote file): it
        // stays failed until it is announced again, so waiting for it would
        // never end.
        if (s == LcUFileURLBlock::eINVALID &&
            std::find(m_requests.begin(), m_requests.end(), found) == m_requests.end())
            return LcUFileURL::eFAILED;
        if (s == LcUFileURLBlock::eINVALID || s == LcUFileURLBlock::eREADING ||
            s == LcUFileURLBlock::eDOWNLOADING || (isWrite && s == LcUFileURLBlock::eWRITING)) {
            m_waiting = 1;
            return LcUFileURL::eWOULD_BLOCK;
        }
    }
    return LcUFileURL::eDONE;
}

LcUFileURL::EStatus LcUFileURLManager::TestRead(LcUFileURLHandle *handle, uint64_t pos, uint32_t len)
{
    Hold hold(this);
    return Test(handle, pos, len, 0);
}

int LcUFileURLManager::NeedsTransfer(LcUFileURLHandle *handle, uint64_t pos, uint32_t len) const
{
    if (!handle || !handle->m_remote || handle->m_remote->m_failure || len == 0)
        return 0;
    uint64_t first = pos / kBlock, last = (pos + len - 1) / kBlock;
    for (uint64_t i = first; i <= last && i >= first; ++i) {
        // A block downloaded before and gone from the buffer queue is read
        // back from the download cache by a transfer too, queued behind
        // those the server may be holding: it is announced like any other.
        const bool buffered = std::any_of(m_buffers.begin(), m_buffers.end(), [&](const LcUFileURLBlock *b) {
            return b->m_handle == handle && b->m_index == i;
        });
        if (!buffered)
            return 1;
    }
    return 0;
}

LcUFileURL::EStatus LcUFileURLManager::TestReadNoWait(LcUFileURLHandle *handle, uint64_t pos, uint32_t len)
{
    Hold hold(this);
    // With requests pending, a block missing from the buffer queue is
    // answered as on its way; only an empty request queue makes the test
    // answer that it was never announced.
    if (m_requests.empty() && NeedsTransfer(handle, pos, len)) {
        Announce(handle, pos, len, 0);
        Pump();
    }
    return Test(handle, pos, len, 0);
}

LcUFileURL::EStatus LcUFileURLManager::TestWrite(LcUFileURLHandle *handle, uint64_t pos, uint32_t len)
{
    Hold hold(this);
    return Test(handle, pos, len, 1);
}

void LcUFileURLManager::CancelPreparedRequests(LcUFileURLHandle *)
{
    CancelAllPreparedRequests();
}

void LcUFileURLManager::CancelAllPreparedRequests()
{
    Hold hold(this);
    DropQueues(nullptr);
}

void LcUFileURLManager::ReadStatusHint(LcUFileURLHandle *handle, int64_t n)
{
    Hold hold(this);
    if (!handle)
        return;
    if (n < 0 && uint64_t(-n) > handle->m_read_total)
        handle->m_read_total = 0;
    else
        handle->m_read_total += uint64_t(n);
}

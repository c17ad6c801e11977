// LcUFileURLManager's scheduling: announcing ranges, starting the queued
// blocks' local reads and downloads as far as the queues and memory allow,
// completing finished transfers on the owner's thread, the background
// download of a remote file's remaining blocks and the writing of dirty
// blocks.
#include "fileurl/LcUFileURLManager.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "action/LcUActionQueue.h"
#include "error/LcUError.h"
#include "fileurl/LcUFileURLBlock.h"
#include "fileurl/LcUFileURLHandle.h"
#include "fileurl/LcUFileURLHttp.h"
#include "fileurl/LcUFileURLTransfer.h"

namespace
{

constexpr uint64_t kBlock = LcUFileURL::kBlockSize;

unsigned s_background_delay_ms = LcUFileURL::kIdleBeforeBackgroundMs;
// Blocks asked for with one range request at most: a run this long spends
// little on each request, and ten pending runs keep the memory in flight
// bounded.
constexpr size_t kMaxRunBlocks = 16;

} // namespace

void LcUFileURLManager::SetBackgroundDelay(unsigned ms)
{
    s_background_delay_ms = ms;
}

// Announcing.

void LcUFileURLManager::Announce(LcUFileURLHandle *handle, uint64_t pos, uint64_t len, int isWrite)
{
    if (len == 0)
        return;
    uint64_t first = pos / kBlock, last = (pos + len - 1) / kBlock;
    LcUFileURLBlock *tail = !m_requests.empty()  ? m_requests.back()
                            : !m_buffers.empty() ? m_buffers.back()
                                                 : nullptr;
    if (tail && tail->m_handle == handle && tail->m_index == first)
        ++first;
    for (uint64_t i = first; i <= last && i >= first; ++i) {
        LcUFileURLBlock *b = GetEntry(handle, i);
        if (handle->m_remote)
            b->m_generation = handle->m_remote->m_cancel_generation.load();
        // A block of new contents that was never written reads zero: its
        // data area is cleared rather than read, unless it is new memory,
        // which reads zero already (clearing it would touch every page).
        if (isWrite && handle->m_has_blank && i < uint64_t(handle->m_blank.GetSize()) &&
            handle->m_blank.GetBit(int(i)) && b->m_state == LcUFileURLBlock::eINVALID) {
            int given = GiveDataArea(b);
            if (given == kDataArea)
                memset(b->m_data, 0, kBlock);
            if (given)
                b->m_state = LcUFileURLBlock::eCLEAN;
        }
        ++b->m_refs;
        m_requests.push_back(b);
    }
}

void LcUFileURLManager::PrepareRead(LcUFileURLHandle *handle, uint64_t pos, uint32_t len)
{
    Hold hold(this);
    if (!handle)
        return;
    Announce(handle, pos, len, 0);
    Pump();
}

void LcUFileURLManager::PrepareWrite(LcUFileURLHandle *handle, uint64_t pos, uint32_t len)
{
    Hold hold(this);
    if (!handle)
        return;
    Announce(handle, pos, len, 1);
    Pump();
}

// Transfers: the owner's part.

int LcUFileURLManager::StartLocal(LcUFileURLBlock *b, int isWrite)
{
    if (m_io_pending >= LcUFileURL::kMaxIOPending || !b->m_data)
        return 0;
    LcUFileURLTransfer *t =
        new LcUFileURLTransfer(this, isWrite ? LcUFileURLTransfer::eWRITE : LcUFileURLTransfer::eREAD, b);
    if (!t)
        return 0;
    t->m_fd = b->m_handle->m_fd;
    t->m_offset = b->m_index * kBlock;
    t->m_file_size = b->m_handle->m_size;
    t->m_data = b->m_data;
    if (!m_io_queue->AddAction(t, 0, LcUActionQueue::eREFUSE_WHEN_FULL)) {
        delete t;
        return 0;
    }
    Reference(b);
    b->m_state = isWrite ? LcUFileURLBlock::eWRITING : LcUFileURLBlock::eREADING;
    ++m_io_pending;
    if (isWrite)
        ++m_writes_pending;
    ++b->m_handle->m_pending_actions;
    m_activity = 1;
    return 1;
}

int LcUFileURLManager::StartDownload(LcUFileURLBlock *const *run, int count, int onDemand)
{
    LcUFileURLBlock *b = run[0];
    LcUFileURLHandle::Remote *r = b->m_handle->m_remote;
    if (m_downloads_pending >= LcUFileURL::kMaxDownloadsPending || !r || count < 1)
        return 0;
    for (int i = 0; i < count; ++i)
        if (!run[i]->m_data)
            return 0;
    LcUFileURLTransfer *t = new LcUFileURLTransfer(this, LcUFileURLTransfer::eDOWNLOAD, b);
    t->m_offset = b->m_index * kBlock;
    t->m_file_size = b->m_handle->m_size;
    t->m_data = b->m_data;
    t->m_url = r->m_url;
    t->m_validator = r->m_validator;
    t->m_cancel = &r->m_cancel_generation;
    t->m_generation = b->m_generation;
    t->m_run.assign(run, run + count);
    for (int i = 0; i < count; ++i)
        t->m_areas.push_back(run[i]->m_data);
    if (!m_download_queue->AddAction(t, 0, LcUActionQueue::eREFUSE_WHEN_FULL)) {
        delete t;
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        Reference(run[i]);
        run[i]->m_state = LcUFileURLBlock::eDOWNLOADING;
        r->m_downloading.SetBit(int(run[i]->m_index));
    }
    ++m_downloads_pending;
    ++b->m_handle->m_pending_actions;
    if (onDemand)
        m_last_on_demand_ms = NowMs();
    m_activity = 1;
    return 1;
}

void LcUFileURLManager::Complete(LcUFileURLTransfer *t)
{
    LcUFileURLBlock *b = t->m_block;
    LcUFileURLHandle *h = t->m_handle;
    --h->m_pending_actions;
    if (t->m_kind == LcUFileURLTransfer::eDOWNLOAD) {
        --m_downloads_pending;
        LcUFileURLHandle::Remote *r = h->m_remote;
        if (!t->m_discarded && !t->m_cancelled && !t->m_ok) {
            LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(), "DownloadFile block=%d FAILED(%d)",
                           int(b->m_index), t->m_error);
            // A block that failed after its retries fails its file: asking
            // the server again and again would spin the reader and flood the
            // server, and a picture with holes must not pass for whole. The
            // file's other downloads are cancelled (those queued are taken
            // back by ProcessFinished) and nothing more is asked of it.
            if (!r->m_failure) {
                r->m_failure = LcUFileURLHttp::FailureOf(t->m_error);
                // Why, for the message of a load that this failure ends.
                LcUFileURLHttp::SetLastError(r->m_url.GetString(), t->m_error, t->m_elapsed_ms);
                r->m_cancel_generation.fetch_add(1);
            }
        }
        for (LcUFileURLBlock *block : t->m_run) {
            r->m_downloading.ClearBit(int(block->m_index));
            if (t->m_ok) {
                block->m_state = LcUFileURLBlock::eDIRTY;
                if (!r->m_downloaded.GetBit(int(block->m_index))) {
                    r->m_downloaded.SetBit(int(block->m_index));
                    ++r->m_downloaded_count;
                }
                continue;
            }
            block->m_state = LcUFileURLBlock::eINVALID;
            // Asked for again since the stall while its old download was
            // still running: it is downloaded under the new request.
            if (t->m_cancelled && !r->m_failure && block->m_refs > 1 &&
                block->m_generation != t->m_generation &&
                block->m_generation == r->m_cancel_generation.load())
                StartDownload(&block, 1, 1);
        }
        for (size_t i = 1; i < t->m_run.size(); ++i)
            Release(t->m_run[i]);
    } else {
        --m_io_pending;
        if (t->m_kind == LcUFileURLTransfer::eWRITE) {
            --m_writes_pending;
            if (t->m_discarded)
                b->m_state = LcUFileURLBlock::eDIRTY;
            else if (t->m_ok)
                b->m_state = LcUFileURLBlock::eCLEAN;
            else {
                LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(), "WriteFile error %d",
                               t->m_error);
                b->m_state = LcUFileURLBlock::eDIRTY;
            }
        } else if (t->m_discarded)
            b->m_state = LcUFileURLBlock::eINVALID;
        else if (t->m_ok)
            b->m_state = LcUFileURLBlock::eCLEAN;
        else {
            LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(), "ReadFile error %d", t->m_error);
            b->m_state = LcUFileURLBlock::eINVALID;
        }
    }
    m_activity = 1;
    Release(b);
    // Only now: a release may let a page-out in, whose handing back of the
    // queues' results would otherwise delete the transfer under its caller.
    t->m_completed = 1;
}

int LcUFileURLManager::ProcessFinished(int wait)
{
    std::vector<LcUFileURLTransfer *> done;
    {
        std::unique_lock<std::mutex> hold(m_finished_lock);
        if (wait && m_io_pending + m_downloads_pending > 0)
            m_finished_signal.wait(hold, [&] { return !m_finished.empty(); });
        done.swap(m_finished);
    }
    std::vector<LcUFileURLHandle *> failed;
    for (LcUFileURLTransfer *t : done) {
        Complete(t);
        if (t->m_kind == LcUFileURLTransfer::eDOWNLOAD && t->m_handle->m_remote->m_failure &&
            std::find(failed.begin(), failed.end(), t->m_handle) == failed.end())
            failed.push_back(t->m_handle);
        if (t->m_queue_done)
            delete t;
    }
    // The failed files' cancelled downloads that no worker has taken yet
    // fail now rather than each taking a worker first.
    for (LcUFileURLHandle *h : failed)
        DiscardQueued(h, 1);
    // The queues hand the actions back; each is deleted once both sides are done.
    m_io_queue->ProcessResults();
    m_download_queue->ProcessResults();
    return int(done.size());
}

int LcUFileURLManager::WaitForTransfer(unsigned maxMs)
{
    Hold hold(this);
    // Requests that can start now do, so that there is something to wait for.
    Pump();
    {
        std::unique_lock<std::mutex> hold_finished(m_finished_lock);
        if (m_finished.empty()) {
            if (m_io_pending + m_downloads_pending == 0)
                return -1;
            // A worker signals each transfer it ends; a download always ends,
            // by its data, its failure or its deadline.
            if (!m_finished_signal.wait_for(hold_finished, std::chrono::milliseconds(maxMs),
                                            [&] { return !m_finished.empty(); }))
                return 0;
        }
    }
    ProcessFinished(0);
    return 1;
}

int LcUFileURLManager::HasRemoteWork() const
{
    if (m_downloads_pending > 0)
        return 1;
    for (LcUFileURLHandle *h : m_handles)
        if (h->m_remote && !h->m_remote->m_background_done && !h->m_remote->m_failure &&
            h->m_remote->m_downloaded_count < h->m_remote->m_block_count)
            return 1;
    return 0;
}

int LcUFileURLManager::BackgroundStep()
{
    if (m_downloads_pending > 0 || NowMs() - m_last_on_demand_ms < s_background_delay_ms)
        return 0;
    for (LcUFileURLHandle *h : m_handles) {
        LcUFileURLHandle::Remote *r = h->m_remote;
        if (!r || r->m_background_done || r->m_failure || r->m_downloaded_count >= r->m_block_count)
            continue;
        // From the next background block to the end, then once from the start
        // for blocks whose on-demand download failed earlier.
        for (int pass = 0; pass < 2; ++pass) {
            uint64_t from = pass == 0 ? r->m_next_background : 0;
            uint64_t to = pass == 0 ? r->m_block_count : r->m_next_background;
            for (uint64_t i = from; i < to; ++i) {
                if (r->m_downloaded.GetBit(int(i)) || r->m_downloading.GetBit(int(i)) || FindEntry(h, i))
                    continue;
                LcUFileURLBlock *b = GetEntry(h, i);
                b->m_generation = r->m_cancel_generation.load();
                if (!GiveDataArea(b) || !StartDownload(&b, 1, 0)) {
                    FreeBlock(b);
                    return 0;
                }
                r->m_next_background = i + 1;
                return 1;
            }
        }
        // Nothing left that the background may fetch for this handle.
        r->m_background_done = 1;
    }
    return 0;
}

int LcUFileURLManager::StartWrites()
{
    int started = 0;
    while (m_dirty.m_first && m_io_pending < LcUFileURL::kMaxIOPending &&
           m_writes_pending < LcUFileURL::kMaxWritesPending && (ConserveMemory() || m_io_pending == 0)) {
        // Asking the pager lets a page-out in, which may have written the
        // dirty blocks meanwhile.
        LcUFileURLBlock *b = m_dirty.m_first;
        if (!b || !StartLocal(b, 1))
            break;
        ++started;
    }
    return started;
}

int LcUFileURLManager::Pump()
{
    Hold hold(this);
    m_activity = 0;
    ProcessFinished(0);
    while (!m_requests.empty()) {
        if (int(m_buffers.size()) >= LcUFileURL::kBufferQueueFloor && ConserveMemory())
            break;
        LcUFileURLBlock *b = m_requests.front();
        LcUFileURLHandle::Remote *r = b->m_handle->m_remote;
        int download =
            b->m_state == LcUFileURLBlock::eINVALID && r && !r->m_downloaded.GetBit(int(b->m_index));
        if (download && (r->m_failure || b->m_generation != r->m_cancel_generation.load())) {
            // The file has failed, or the block was asked for before its
            // download was cancelled: it fails without a request.
        } else if (download) {
            // The blocks that follow in the queue and in the file go with
            // it in one range request.
            size_t count = 1;
            while (count < m_requests.size() && count < kMaxRunBlocks) {
                LcUFileURLBlock *next = m_requests[count];
                if (next->m_handle != b->m_handle || next->m_index != b->m_index + count ||
                    next->m_state != LcUFileURLBlock::eINVALID || next->m_generation != b->m_generation ||
                    r->m_downloaded.GetBit(int(next->m_index)) || r->m_downloading.GetBit(int(next->m_index)))
                    break;
                ++count;
            }
            size_t given = 0;
            while (given < count && GiveDataArea(m_requests[given]))
                ++given;
            if (given == 0)
                break;
            std::vector<LcUFileURLBlock *> run(m_requests.begin(), m_requests.begin() + long(given));
            if (!StartDownload(run.data(), int(given), 1))
                break;
            for (LcUFileURLBlock *started : run) {
                m_requests.pop_front();
                m_buffers.push_back(started);
            }
            m_activity = 1;
            continue;
        } else {
            if (!GiveDataArea(b))
                break;
            if (b->m_state == LcUFileURLBlock::eINVALID && !StartLocal(b, 0))
                break;
        }
        m_requests.pop_front();
        m_buffers.push_back(b);
        m_activity = 1;
    }
    if (HasRemoteWork())
        BackgroundStep();
    StartWrites();
    if (m_activity)
        ThrottledUpdateStatus(LcUFileURL::eUPDATE_NORMAL, 0);
    return m_io_pending > 0 || HasRemoteWork();
}

int LcUFileURLManager::OnIdle()
{
    Hold hold(this);
    m_waiting = 0;
    if (Pump())
        return 1;
    ThrottledUpdateStatus(LcUFileURL::eUPDATE_IDLE, 1);
    return 0;
}

void LcUFileURLManager::WriteAllDirty(int wait)
{
    for (;;) {
        while (m_dirty.m_first && m_io_pending < LcUFileURL::kMaxIOPending)
            if (!StartLocal(m_dirty.m_first, 1))
                break;
        if (!wait || m_io_pending == 0)
            break;
        ProcessFinished(1);
        if (!m_dirty.m_first && m_writes_pending == 0)
            break;
    }
}

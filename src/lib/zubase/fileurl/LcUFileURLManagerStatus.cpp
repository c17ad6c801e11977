// LcUFileURLManager's status reports: the local and remote states and
// fractions over the open files, sent to the status callback at most once
// per time slot unless forced.
#include "fileurl/LcUFileURLManager.h"

#include "fileurl/LcUFileURLBlock.h"
#include "fileurl/LcUFileURLHandle.h"
#include "fileurl/LcUFileURLStatusCB.h"
#include "fileurl/LcUFileURLStatusData.h"

void LcUFileURLManager::GetStatus(LcUFileURLStatusData *data)
{
    if (!data)
        return;
    Hold hold(this);
    *data = LcUFileURLStatusData();
    uint64_t readTotal = 0, sizeTotal = 0, blocks = 0, downloaded = 0;
    int anySize = 0;
    for (LcUFileURLHandle *h : m_handles) {
        // m_read_total counts requested bytes, repeats included, so the read fraction can pass 1:
        // reading a 100-byte file twice gives 2.0.
        readTotal += h->m_read_total;
        sizeTotal += h->m_size;
        anySize |= h->m_size != 0;
        if (h->m_remote) {
            blocks += h->m_remote->m_block_count;
            downloaded += h->m_remote->m_downloaded_count;
        }
    }
    data->m_read_fraction = sizeTotal ? double(readTotal) / double(sizeTotal) : 0.0;
    data->m_download_fraction = blocks ? double(downloaded) / double(blocks) : 0.0;
    int frontReady = !m_buffers.empty() && (m_buffers.front()->m_state == LcUFileURLBlock::eCLEAN ||
                                            m_buffers.front()->m_state == LcUFileURLBlock::eDIRTY);
    // Until some read has been counted, queued requests alone leave the local state at 1. After
    // that, 2 needs a front block with data and no test left waiting; otherwise it is 3.
    if (data->m_read_fraction > 0.0 && (m_io_pending > 0 || !m_requests.empty()))
        data->m_local_state = (!m_waiting && frontReady) ? 2 : 3;
    else
        data->m_local_state = anySize ? 1 : 0;
    if (blocks == 0)
        data->m_remote_state = 0;
    else if (m_downloads_pending > 0 || !m_requests.empty())
        data->m_remote_state = (!m_waiting && frontReady) ? 2 : 3;
    else
        data->m_remote_state = 1;
}

void LcUFileURLManager::SetStatusCB(LcUFileURLStatusCB *callback)
{
    Hold hold(this);
    m_status_cb = callback;
    // Forced, so a new callback gets a report at once even if this slot is already used.
    ThrottledUpdateStatus(LcUFileURL::eUPDATE_NORMAL, 1);
}

void LcUFileURLManager::ThrottledUpdateStatus(LcUFileURL::EUpdateType type, int force)
{
    Hold hold(this);
    // Slots are fixed divisions of the clock, not time since the last report, so two reports may
    // fall close together across a boundary.
    uint64_t tick = NowMs() / LcUFileURL::kStatusSlotMs;
    if (!force && tick == m_status_tick)
        return;
    // The slot is used up even when no callback is set.
    m_status_tick = tick;
    if (!m_status_cb)
        return;
    LcUFileURLStatusData data;
    GetStatus(&data);
    // Copied while the lock is held, since another thread may replace m_status_cb once Park lets
    // go.
    LcUFileURLStatusCB *callback = m_status_cb;
    // Called without the cache lock, so that it may start a page-out.
    Park park(this);
    callback->UpdateStatus(type, &data);
}

// The worker side of block transfers: a local read or write of one block,
// or the download of a run of blocks over the worker's own HTTP connection. Only
// the transfer's own fields are touched here; the manager completes the
// transfer on its owner's thread.
#include "fileurl/LcUFileURLTransfer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cstring>

#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLBlock.h"
#include "fileurl/LcUFileURLHttp.h"
#include "fileurl/LcUFileURLManager.h"

namespace
{

constexpr uint64_t kBlock = LcUFileURL::kBlockSize;

} // namespace

LcUFileURLTransfer::LcUFileURLTransfer(LcUFileURLManager *manager, EKind kind, LcUFileURLBlock *block)
    : m_manager(manager), m_kind(kind), m_block(block), m_handle(block->m_handle)
{}

int LcUFileURLTransfer::WaitBeforeRetry(unsigned ms)
{
    // In short steps, so that a cancelled download does not hold its worker
    // for the whole wait.
    constexpr unsigned kStepMs = 10;
    for (unsigned waited = 0;; waited += kStepMs) {
        if (m_cancel && m_cancel->load() != m_generation)
            return 0;
        if (waited >= ms)
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kStepMs, ms - waited)));
    }
}

void LcUFileURLTransfer::DoAction(int threadIndex)
{
    if (m_kind == eDOWNLOAD) {
        void *connection = m_manager->GetConnection(threadIndex);
        if (m_cancel && m_cancel->load() != m_generation)
            m_cancelled = 1;
        else if (connection) {
            const int attempts = LcUFileURLHttp::GetRetryAttempts();
            for (int attempt = 0; attempt < attempts; ++attempt) {
                if (attempt > 0 && !WaitBeforeRetry(LcUFileURLHttp::GetRetryDelayMs(attempt)))
                    break; // the file's downloads were cancelled meanwhile
                ++m_attempts;
                const uint64_t start = LcUFileURLHttp::NowMs();
                m_ok = LcUFileURLHttp::DownloadRange(
                    connection, m_url.GetString(), m_offset, uint32_t(kBlock), m_areas.data(),
                    uint32_t(m_areas.size()), m_file_size, &m_bytes, &m_error, m_cancel, m_generation,
                    m_validator.GetString());
                m_elapsed_ms = LcUFileURLHttp::NowMs() - start;
                if (m_ok || !LcUFileURLHttp::IsRetryable(m_error))
                    break;
            }
            m_cancelled = !m_ok && (LcUFileURLHttp::IsCancelError(m_error) ||
                                    (m_cancel && m_cancel->load() != m_generation));
            m_stalled = !m_ok && LcUFileURLHttp::IsStallError(m_error);
        }
        // A stalled server would stall every other download of the same
        // file too: moving the generation on ends those running now and
        // drops those still waiting, before a worker can start one of them.
        if (m_stalled && m_cancel) {
            unsigned expected = m_generation;
            m_cancel->compare_exchange_strong(expected, m_generation + 1);
        }
    } else if (m_kind == eREAD) {
        // A short block at the end of the file reads as its bytes and zeros.
        uint32_t done = 0;
        while (done < kBlock) {
            ssize_t n = pread(m_fd, m_data + done, kBlock - done, off_t(m_offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                m_error = errno ? errno : EINVAL;
                break;
            }
            if (n == 0)
                break;
            done += uint32_t(n);
        }
        if (done < kBlock)
            memset(m_data + done, 0, kBlock - done);
        m_bytes = done;
        m_ok = done > 0;
        if (!m_ok && !m_error)
            m_error = EINVAL;
    } else {
        // Only the bytes inside the file are written, so the last block does
        // not grow the file to a whole block.
        uint64_t want = m_file_size > m_offset ? m_file_size - m_offset : 0;
        if (want > kBlock)
            want = kBlock;
        uint64_t done = 0;
        while (done < want) {
            ssize_t n = pwrite(m_fd, m_data + done, size_t(want - done), off_t(m_offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = (n < 0 && errno) ? errno : EINVAL;
                break;
            }
            done += uint64_t(n);
        }
        m_bytes = uint32_t(done);
        m_ok = done == want;
    }
    m_manager->TransferDone(this);
}

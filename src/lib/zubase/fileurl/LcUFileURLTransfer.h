#pragma once
// LcUFileURLTransfer: one transfer handed to a worker thread: a local read
// or write of a block, or the download of a run of consecutive blocks of one
// file with a single range request. The worker fills in
// the result; the owner's thread completes the transfer afterwards.
#include <atomic>
#include <cstdint>
#include <vector>

#include "action/LcUAction.h"
#include "string/LcUStringBuffer.h"

class LcUFileURLBlock;
class LcUFileURLHandle;
class LcUFileURLManager;

class LcUFileURLTransfer : public LcUAction
{
public:
    enum EKind
    {
        eREAD = 0,
        eWRITE = 1,
        eDOWNLOAD = 2
    };

    LcUFileURLTransfer(LcUFileURLManager *manager, EKind kind, LcUFileURLBlock *block);

    void DoAction(int threadIndex) override;
    // The manager completes the transfer from its own completion list; the
    // action object is deleted by whichever of the queue and the manager is
    // done with it last (both run on the owner's thread).
    int ProcessResult() override
    {
        m_queue_done = 1;
        return m_completed;
    }

    // Waits ms before a retry; 0 when the file's downloads were cancelled meanwhile.
    int WaitBeforeRetry(unsigned ms);

    LcUFileURLManager *m_manager;
    EKind m_kind;
    LcUFileURLBlock *m_block;
    LcUFileURLHandle *m_handle;
    // Inputs copied on the owner's thread, so a worker reads nothing shared.
    int m_fd = -1;
    uint64_t m_offset = 0;
    uint64_t m_file_size = 0;
    unsigned char *m_data = nullptr;
    LcUStringBuffer m_url;
    // The file's validator as the open found it (an ETag or a date), empty
    // when the server gave none: ranges are asked only of that file.
    LcUStringBuffer m_validator;
    // A download's blocks, the first one being m_block, and their data areas.
    std::vector<LcUFileURLBlock *> m_run;
    std::vector<unsigned char *> m_areas;
    // A download belongs to its handle's cancel generation at the time it was
    // started; it is dropped once that generation has moved on.
    std::atomic<unsigned> *m_cancel = nullptr;
    unsigned m_generation = 0;
    // Results.
    int m_ok = 0;
    int m_error = 0;
    uint32_t m_bytes = 0;
    int m_stalled = 0;         // the server stopped sending
    int m_cancelled = 0;       // dropped because another download of the handle stalled or failed
    int m_attempts = 0;        // requests sent for this download, retries included
    uint64_t m_elapsed_ms = 0; // how long its last request ran
    // Set on the owner's thread when the queued action was taken back before it ran.
    int m_discarded = 0;
    int m_completed = 0;
    int m_queue_done = 0;
};

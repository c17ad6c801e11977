#pragma once
// LcUFileURLManager: the block cache and transfer machinery behind one
// LcUFileURL.
//
// Files are read and written in 64 KB blocks. Announced blocks wait in the
// request queue, move to the buffer queue when their transfer starts and are
// consumed from its front by reads, in announcement order. Unreferenced
// blocks rest on the clean list (reusable) or the dirty list (to be written).
// One worker thread reads and writes local blocks; four download remote
// blocks with HTTP range requests into the file's private cache file. The
// workers only move bytes: they hand each finished transfer back through a
// completion list, and every state change happens on the owner's thread.
//
// The manager is a page-out of the memory pager: asked for memory it frees
// clean blocks (level 0) and writes out dirty ones (level 6). A page-out may
// come from any thread, so the cache has a lock: the owner's thread holds it
// through each member call and a page-out holds it while it works. The owner
// lets go of it, whatever its depth, while it asks the pager whether to
// conserve memory or calls the status callback, because a page-out on
// another thread holds the pager's lock while it waits for the cache's.
//
// The members are defined by concern: open files (LcUFileURLManager.cpp),
// block entries and memory (…Blocks.cpp), scheduling and completing
// transfers (…Transfers.cpp), reads, writes and tests (…Access.cpp) and
// status reports (…Status.cpp); the workers' side is LcUFileURLTransfer.cpp.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "fileurl/LcUFileURL.h"
#include "paging/LcUPageOut.h"

class LcUActionQueue;
class LcUFileURLBlock;
class LcUFileURLHandle;
class LcUFileURLRecorder;
class LcUFileURLStatusCB;
class LcUFileURLTransfer;
struct LcUFileURLStatusData;

class LcUFileURLManager : public LcUPageOut
{
public:
    LcUFileURLManager();
    ~LcUFileURLManager() override;
    LcUFileURLManager(const LcUFileURLManager &) = delete;
    LcUFileURLManager &operator=(const LcUFileURLManager &) = delete;

    LcUFileURLHandle *OpenURL(const unsigned short *name, int flags);
    void CloseURL(LcUFileURLHandle *handle);
    void PrepareRead(LcUFileURLHandle *handle, uint64_t pos, uint32_t len);
    void PrepareWrite(LcUFileURLHandle *handle, uint64_t pos, uint32_t len);
    LcUFileURL::EStatus TestRead(LcUFileURLHandle *handle, uint64_t pos, uint32_t len);
    LcUFileURL::EStatus TestReadNoWait(LcUFileURLHandle *handle, uint64_t pos, uint32_t len);
    LcUFileURL::EStatus TestWrite(LcUFileURLHandle *handle, uint64_t pos, uint32_t len);
    LcUFileURL::EStatus Read(LcUFileURLHandle *handle, LcUFileURL::EType type, uint64_t pos, void *data,
                             uint32_t len);
    int ReadLocal(LcUFileURLHandle *handle, uint64_t pos, void *data, uint32_t len);
    int OpenLocalReader(LcUFileURLHandle *handle, uint64_t pos, uint64_t len);
    LcUFileURL::EStatus Write(LcUFileURLHandle *handle, LcUFileURL::EType type, uint64_t pos,
                              const void *data, uint32_t len);
    void EndAppend(LcUFileURLHandle *handle);
    void CancelPreparedRequests(LcUFileURLHandle *handle);
    void CancelAllPreparedRequests();
    int Pump();
    int OnIdle();
    void ReadStatusHint(LcUFileURLHandle *handle, int64_t n);
    void FinishedWaiting() { m_waiting = 0; }
    int WaitForTransfer(unsigned maxMs);
    void GetStatus(LcUFileURLStatusData *data);
    void SetStatusCB(LcUFileURLStatusCB *callback);
    void ThrottledUpdateStatus(LcUFileURL::EUpdateType type, int force);

    int PageOut(LcUPage::Context context, LcUPage::Action action, int reserved, int level,
                LcUPageOutProgress *progress) override;

    // Inspection, for tests and the test engine.
    int GetOpenHandleCount() const { return int(m_handles.size()); }
    LcUFileURLHandle *GetOpenHandle(int i) const { return m_handles[size_t(i)]; }
    int GetRequestCount() const { return int(m_requests.size()); }
    int GetBufferCount() const { return int(m_buffers.size()); }
    int GetCleanCount() const { return m_clean_count; }
    int GetDirtyCount() const { return m_dirty_count; }
    // State of a handle's block, or -1 when the cache holds no entry for it.
    int GetBlockState(LcUFileURLHandle *handle, uint64_t block) const;

    // The process-wide recorder of opened and closed handles (null for none).
    static void SetRecorder(LcUFileURLRecorder *recorder);
    static LcUFileURLRecorder *GetRecorder();
    // Idle time before background downloads start (5000 ms; tests shorten or
    // lengthen it).
    static void SetBackgroundDelay(unsigned ms);

    // For the transfers on the workers only: the HTTP connection of a download
    // worker (made on first use, null for a bad index), and the hand-over of a
    // finished transfer to the owner's thread.
    void *GetConnection(int threadIndex);
    void TransferDone(LcUFileURLTransfer *transfer);

private:
    // The handle's own descriptor where ReadLocal may read [pos, pos + len)
    // of it: a local file opened read-only and as it was when opened; -1
    // otherwise.
    int LocalDescriptor(LcUFileURLHandle *handle, uint64_t pos, uint64_t len);
    // Holds the cache lock for a scope.
    class Hold
    {
    public:
        explicit Hold(const LcUFileURLManager *manager);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        const LcUFileURLManager *m_manager;
    };

    // Lets go of the cache lock for a scope in which the owner calls the
    // pager or the status callback, and takes it back as deep as before. A
    // page-out keeps the lock: it already holds the pager's.
    class Park
    {
    public:
        explicit Park(const LcUFileURLManager *manager);
        ~Park();
        Park(const Park &) = delete;
        Park &operator=(const Park &) = delete;

    private:
        const LcUFileURLManager *m_manager;
        int m_depth = 0;
    };

    struct List
    {
        LcUFileURLBlock *m_first = nullptr;
        LcUFileURLBlock *m_last = nullptr;
    };

    static uint64_t NowMs();
    // The key of a block in its handle's dictionary (never null).
    static void *BlockKey(uint64_t block);
    LcUFileURLBlock *FindEntry(LcUFileURLHandle *handle, uint64_t block) const;
    LcUFileURLBlock *GetEntry(LcUFileURLHandle *handle, uint64_t block);
    void Announce(LcUFileURLHandle *handle, uint64_t pos, uint64_t len, int isWrite);
    // Gives the block its 64 KB data area; 0 when no memory could be had
    // (the memory manager counts the failure, so the pager reports it).
    // Read-ahead goes without; an access that cannot is failed. The answer
    // is kFreshDataArea when the area is new memory known to read zero,
    // kDataArea when it is the block's own or one taken from a clean block.
    enum
    {
        kDataArea = 1,
        kFreshDataArea = 2
    };
    int GiveDataArea(LcUFileURLBlock *block);
    void Reference(LcUFileURLBlock *block);
    void Release(LcUFileURLBlock *block);
    void FreeBlock(LcUFileURLBlock *block);
    void ListAppend(List &list, int which, LcUFileURLBlock *block);
    void ListRemove(LcUFileURLBlock *block);
    int StartLocal(LcUFileURLBlock *block, int isWrite);
    // Downloads a run of consecutive blocks of one remote file with one request.
    int StartDownload(LcUFileURLBlock *const *run, int count, int onDemand);
    int ProcessFinished(int wait);
    void Complete(LcUFileURLTransfer *transfer);
    void WaitWhileBusy(LcUFileURLBlock *block, int forWrite);
    // Waits for a transfer to end and completes what finished. A thread
    // with a wait hook (LcUFileURLHttp::SetWaitHook) waits in slices and
    // runs the hook between them with the cache lock let go; 0 when the
    // hook cancelled: handle's downloads are cancelled and the caller
    // gives up on its block.
    int AwaitTransfer(LcUFileURLHandle *handle);
    void WaitForHandle(LcUFileURLHandle *handle);
    // Takes the handle's waiting transfers (only its cancelled downloads, when
    // asked) back from the queues.
    void DiscardQueued(LcUFileURLHandle *handle, int cancelledOnly);
    int BackgroundStep();
    int StartWrites();
    void WriteAllDirty(int wait);
    int HasRemoteWork() const;
    LcUFileURLBlock *FindForAccess(LcUFileURLHandle *handle, uint64_t block, int isWrite,
                                   uint64_t restLength);
    LcUFileURL::EStatus Test(LcUFileURLHandle *handle, uint64_t pos, uint32_t len, int isWrite);
    // Whether a read of the range would wait for a transfer: a block of it
    // is not in the buffer queue (to be downloaded, or read back from the
    // download cache), and the file's downloads have not failed for good.
    int NeedsTransfer(LcUFileURLHandle *handle, uint64_t pos, uint32_t len) const;
    void DropQueues(LcUFileURLHandle *handle);
    void StartAppendBlock(LcUFileURLHandle *handle, uint64_t block);
    void EndAppendBlock(LcUFileURLHandle *handle);
    int ConserveMemory() const;
    int IsBuffered() const;
    void DestroyHandle(LcUFileURLHandle *handle);

    // The cache lock, how often its holder has taken it, whether a page-out
    // runs under it and how many owner calls have let go of it midway.
    mutable std::recursive_mutex m_cache_lock;
    mutable int m_cache_depth = 0;
    int m_paging_out = 0;
    mutable int m_parked = 0;

    std::vector<LcUFileURLHandle *> m_handles;
    LcUFileURLStatusCB *m_status_cb = nullptr;
    uint64_t m_status_tick = ~uint64_t(0);
    int m_waiting = 0;
    int m_unbuffered = 1;
    std::deque<LcUFileURLBlock *> m_requests;
    std::deque<LcUFileURLBlock *> m_buffers;
    List m_clean;
    List m_dirty;
    int m_clean_count = 0;
    int m_dirty_count = 0;

    LcUActionQueue *m_io_queue = nullptr;
    LcUActionQueue *m_download_queue = nullptr;
    int m_io_pending = 0;
    int m_writes_pending = 0;
    int m_downloads_pending = 0;
    uint64_t m_last_on_demand_ms = 0;
    int m_activity = 0;

    // Finished transfers, handed over by the workers.
    std::mutex m_finished_lock;
    std::condition_variable m_finished_signal;
    std::vector<LcUFileURLTransfer *> m_finished;
    void *m_http[LcUFileURL::kDownloadThreads] = {}; // one HTTP connection per download worker
};

#pragma once
// LcUFileURL: block-wise, prefetching access to local files and to remote
// files over HTTP or HTTPS, and the class-level services that classify file
// names and URLs, find a remote file's size, turn a URL into a local file and
// re-base relative references when a document has moved.
//
// An object owns one LcUFileURLManager, which holds the shared 64 KB block
// cache, one worker thread for local reads and writes and four for remote
// block downloads. Every member runs on the thread that owns the object; only
// the transfers run on the workers. Reads consume blocks in the order their
// ranges were announced with PrepareRead.
//
// Names are UTF-16 texts: a local path, or a "file://", "http://" or
// "https://" URL. Results are 1 (or a pointer) for success and 0 (or null) for
// failure; block operations answer an EStatus.
#include <cstdint>
#include <string>

class LcUComponent;
class LcUFileURLHandle;
class LcUFileURLManager;
class LcUFileURLStatusCB;
class LcUProgress;
class LcUResolvedURL;
class LcUStringBuffer;
class LcUWideStringBuffer;
struct LcUFileURLStatusData;

class LcUFileURL
{
public:
    // What CrackURL found.
    enum ECrackURLType
    {
        eLOCAL = 0,  // no ":" at all, or the scheme "file"
        eREMOTE = 1, // "http" or "https" while remote access is enabled
        eOTHER = 2   // another scheme, a name that cannot be split, or remote access disabled
    };

    // Answer of reads, writes and tests.
    enum EStatus
    {
        eDONE = 0,
        eWOULD_BLOCK = 1,
        eFAILED = 2
    };

    // How Read and Write wait.
    enum EType
    {
        eWAIT = 0, // wait as long as needed
        eTEST = 1  // test first and answer eWOULD_BLOCK instead of waiting
    };

    // Flags of OpenURL.
    enum EOpenFlags
    {
        eOPEN_READ_ONLY = 1,
        eOPEN_TEMPORARY = 2,
        eOPEN_NEW_CONTENTS = 4,
        eOPEN_WRITE_APPEND = 8
    };

    // Why a remote file stopped being read. A block whose download failed
    // for good (after its retries) fails the whole file: its server is asked
    // nothing more, and every read of a block not yet here fails at once,
    // until the file is opened again.
    enum ERemoteFailure
    {
        eREMOTE_OK = 0,
        eREMOTE_NETWORK = 1, // no connection, or an error or malformed answer from the server
        eREMOTE_STALLED = 2, // the server sent the block too slowly
        eREMOTE_CHANGED = 3  // the file on the server is not the one that was opened
    };

    // Kind of a status update.
    enum EUpdateType
    {
        eUPDATE_NORMAL = 0,
        eUPDATE_IDLE = 1
    };

    // Fixed values of the block cache.
    static constexpr unsigned kBlockSize = 65536;
    static constexpr int kBufferQueueFloor = 4;
    static constexpr int kMaxIOPending = 10;
    static constexpr int kMaxWritesPending = 2;
    static constexpr int kMaxDirtyConserving = 64;
    static constexpr int kMaxDownloadsPending = 10;
    static constexpr int kDownloadThreads = 4;
    static constexpr unsigned kIdleBeforeBackgroundMs = 5000;
    static constexpr unsigned kStatusSlotMs = 75;

    LcUFileURL();
    ~LcUFileURL();
    LcUFileURL(const LcUFileURL &) = delete;
    LcUFileURL &operator=(const LcUFileURL &) = delete;

    // Handles.
    LcUFileURLHandle *OpenURL(const unsigned short *name, int flags);
    void CloseURL(LcUFileURLHandle *handle);
    static uint64_t GetFileSize(LcUFileURLHandle *handle);
    int IsRemote(LcUFileURLHandle *handle);
    // The handle's ERemoteFailure (eREMOTE_OK for a local file).
    static int GetRemoteFailure(LcUFileURLHandle *handle);

    // Announcing, testing, reading and writing ranges.
    void PrepareRead(LcUFileURLHandle *handle, uint64_t pos, uint32_t len);
    void PrepareWrite(LcUFileURLHandle *handle, uint64_t pos, uint32_t len);
    EStatus TestRead(LcUFileURLHandle *handle, uint64_t pos, uint32_t len);
    // TestRead for a reader that must not wait for the network (a frame
    // paging geometry in): a remote range that no queue holds (never
    // announced, dropped by a read out of order, or downloaded before and
    // let go from the buffer queue) is announced first, so that the answer
    // is eWOULD_BLOCK and the reader asks again later, where TestRead
    // answers eFAILED and a Read would wait for the transfer, which may
    // stand in the request queue behind downloads the server holds. A file
    // whose downloads failed for good is not asked again.
    EStatus TestReadNoWait(LcUFileURLHandle *handle, uint64_t pos, uint32_t len);
    EStatus TestWrite(LcUFileURLHandle *handle, uint64_t pos, uint32_t len);
    EStatus Read(LcUFileURLHandle *handle, EType type, uint64_t pos, void *data, uint32_t len,
                 LcUProgress *progress = nullptr);
    // Reads len bytes at pos with one positioned read of the file itself,
    // past the block cache and its queues, when the handle is a local file
    // opened read-only, found by fstat as it was when opened (same size
    // and modification time). 1 when all len bytes came so; 0 for any
    // other file, or when the read failed or came short: Read then gives
    // the answer it always gave.
    int ReadLocal(LcUFileURLHandle *handle, uint64_t pos, void *data, uint32_t len);
    // A descriptor of the file of its own, opened close-on-exec, where
    // ReadLocal would read the len bytes at pos: for reads on other threads
    // that may outlive the handle. The caller closes it. -1 for any other
    // file.
    int OpenLocalReader(LcUFileURLHandle *handle, uint64_t pos, uint64_t len);
    EStatus Write(LcUFileURLHandle *handle, EType type, uint64_t pos, const void *data, uint32_t len,
                  LcUProgress *progress = nullptr);
    void EndAppend(LcUFileURLHandle *handle);
    void CancelPreparedRequests(LcUFileURLHandle *handle);
    void CancelAllPreparedRequests();

    // Background work and status.
    int Pump();
    int OnIdle();
    void ReadStatusHint(LcUFileURLHandle *handle, int64_t n);
    void FinishedWaiting();
    // Sleeps until a transfer of this object's files ends (a block read, or a
    // download that brought its data, failed or passed its deadline) or
    // maxMs went by. 1 when one ended, 0 when the time ran out, -1 when none
    // was running.
    int WaitForTransfer(unsigned maxMs);
    void GetStatus(LcUFileURLStatusData *data);
    void SetStatusCB(LcUFileURLStatusCB *callback);
    void ThrottledUpdateStatus(EUpdateType type, int force);

    // The manager behind this object (for the test engine and the page-out).
    LcUFileURLManager *GetManager() const { return m_manager; }

    // Names and resolution. Optional narrow buffers receive the URL's parts
    // ("file", "", "" for a local file).
    static ECrackURLType CrackURL(const unsigned short *name, LcUStringBuffer *scheme = nullptr,
                                  LcUStringBuffer *host = nullptr, LcUStringBuffer *path = nullptr);
    // 1 and the size when the file exists or the server answers; readOnly
    // (optional) is set for a local file without write permission.
    static int GetURLSize(const unsigned short *name, uint64_t *size, int *readOnly = nullptr);
    static int CheckURLCanOpen(const unsigned short *name, LcUProgress *progress = nullptr);
    // Why this thread's last size query of a remote file failed, or the
    // download that failed a remote file it reads, in words for a message:
    // the URL and the cause ("http://host/a.tkd: the server answered 404
    // Not Found"). 0 and an empty text when nothing failed since the last
    // query, or when it was cancelled.
    static int GetLastRemoteFailure(LcUWideStringBuffer *out);
    // A new resolution naming a local file with the contents, or null. A
    // remote file is downloaded whole (LcUFileURLHttp::DownloadFile): with
    // the deadlines of range reads, progress reported to progress, and
    // cancelled when progress answers 0.
    static LcUResolvedURL *ResolveURL(const unsigned short *name, int useCache,
                                      LcUProgress *progress = nullptr);
    static int ResolveURLName(const unsigned short *name, LcUWideStringBuffer *out,
                              LcUProgress *progress = nullptr);
    static void CloseResolvedURL(LcUResolvedURL *resolved, int removeFile);
    static int CalculateURLName(const unsigned short *oldBase, const unsigned short *name,
                                const unsigned short *newBase, LcUWideStringBuffer *out);
    static int CalculateURLDisplayName(const unsigned short *name, LcUWideStringBuffer *out);
    static int IsRemoteEnabled();
    static void SetRemoteEnabled(int enabled);

    // Component "LcUFileURL" (starts LcUString, LcUSysRegistry, LcUPage and LcUActionQueue).
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

private:
    friend class LcUFileURLManager;
    // The local path of a kind-0 name, in the file system's encoding.
    static int LocalPath(const unsigned short *name, std::string *out);
    // The canonical form of a URL name (8-bit).
    static int CanonicalURL(const unsigned short *name, std::string *out);

    LcUFileURLManager *m_manager;
};

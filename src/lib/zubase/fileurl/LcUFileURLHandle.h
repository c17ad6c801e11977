#pragma once
// LcUFileURLHandle: one file opened through an LcUFileURL, from OpenURL to
// CloseURL. It holds the name as given, the local file (the file itself or,
// for a remote file, its private cache file), the size, the blocks of the
// cache that belong to it, and for a remote file the download bookkeeping.
// The manager owns and changes it; callers use it as an opaque key and may
// read the properties below.
#include <atomic>
#include <cstdint>

#include "container/LcUBitArray.h"
#include "container/LcUVoidPtrDict.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

class LcUFileURLBlock;
class LcUFileURLManager;

class LcUFileURLHandle
{
public:
    LcUFileURLHandle() = default;
    LcUFileURLHandle(const LcUFileURLHandle &) = delete;
    LcUFileURLHandle &operator=(const LcUFileURLHandle &) = delete;

    LcUFileURLManager *GetManager() const { return m_manager; }
    const unsigned short *GetName() const { return m_name.GetString(); }
    const unsigned short *GetLocalPath() const { return m_local_path.GetString(); }
    int GetFlags() const { return m_flags; }
    uint64_t GetSize() const { return m_size; }
    uint64_t GetReadTotal() const { return m_read_total; }
    int IsRemote() const { return m_remote != nullptr; }
    // Why a remote file stopped being read (LcUFileURL::ERemoteFailure);
    // eREMOTE_OK for a local file and while reads go on.
    int GetRemoteFailure() const { return m_remote ? m_remote->m_failure : 0; }
    int IsWritable() const { return m_writable; }
    // Number of the handle in the test engine's log, -1 when not recorded.
    int GetTestLogIndex() const { return m_test_log_index; }
    void SetTestLogIndex(int index) { m_test_log_index = index; }

    // Download bookkeeping of a remote file.
    struct Remote
    {
        uint64_t m_next_background = 0;
        uint64_t m_block_count = 0;
        uint64_t m_downloaded_count = 0;
        LcUBitArray m_downloaded;
        LcUBitArray m_downloading;
        LcUStringBuffer m_url;       // canonical URL that the ranges are asked of
        LcUStringBuffer m_validator; // the file's ETag or date at the open, or empty
        int m_background_done = 0;   // the background found nothing more to fetch
        // Set by the first download that failed for good: the file asks
        // nothing more of its server, and every block not yet here fails.
        int m_failure = 0;
        // Moved on by the worker whose download stalls; downloads started under
        // an older value are dropped.
        std::atomic<unsigned> m_cancel_generation{0};
    };

private:
    friend class LcUFileURLManager;

    LcUFileURLManager *m_manager = nullptr;
    LcUWideStringBuffer m_name;
    LcUWideStringBuffer m_local_path;
    int m_flags = 0;
    int m_writable = 0;
    uint64_t m_size = 0;
    uint64_t m_read_total = 0;
    int m_test_log_index = -1;
    Remote *m_remote = nullptr;
    int m_fd = -1;
    // The modification time fstat told of a local file when it was opened
    // (-1 when unknown): a file changed since is read through the blocks.
    int64_t m_opened_mtime_ns = -1;
    int m_delete_on_close = 0;
    // The temporary's name was removed once it was open.
    int m_name_removed = 0;
    LcUVoidPtrDict m_blocks; // block index + 1 -> LcUFileURLBlock*
    LcUBitArray m_blank;     // blocks that start blank (open flag 4)
    int m_has_blank = 0;
    LcUFileURLBlock *m_append = nullptr;
    int m_pending_actions = 0; // queued or running actions of this handle
};

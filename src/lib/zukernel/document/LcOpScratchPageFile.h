// LcOpScratchPageFile: where the geometry of a model built in memory goes
// when memory runs short. Every scene that a scene plug-in builds gets one;
// the geometry references the model makes are handed to it, and its
// page-out job writes their geometry, one entry after the other, to a
// private temporary file (made exclusively in the user's auto-delete
// folder, removed when the page file goes) and reads it back when it is
// drawn again. Geometry drawn from the buffers it was uploaded to is
// written here too, so that its arrays can go (ZuglGeomRef::
// ReleaseClientCopy). A scene that pages from a published document drops it.
//
// A page file made with a file access of its own keeps at most
// kCachedBlocks of the file's blocks in memory: what is written goes to the
// file and what was read back is not kept, since the geometry read holds it
// (the file is where memory goes, not a cache of it).
//
// Entry id k (from 1) is one byte range of the file: one object archive,
// uncompressed and binary, holding one drawing-layer geometry.
//
// A page file with a file access of its own also has a writer thread
// (WriteGeomLater): the drawing thread hands it geometry nobody else holds
// and goes on drawing from the buffers, while the writer codes the
// geometry, appends it and frees it. The entry's id is given at the hand-
// over; a read of it (a pick, an edit, a save) waits until the writer has
// written it. Node counts are not atomic, so the writer only ever touches
// the geometry handed to it; the file, its archive and its file access are
// used by one thread at a time (m_io). Geometry whose write failed stays
// with the page file and is what its entry reads.
//
// Read status: 0 read, 1 not there yet (ask again), 2 failed. Read type 0
// waits for the data, any other only tests.
//
// The page-out job holds a count on every reference handed over, and each
// reference holds one on this page file: whoever drops the page file calls
// RemovePageOut first, or neither goes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "paged/ZuglGeomPageFile.h"
#include "paging/LcUPageOut.h"
#include "string/LcUWideString.h"

class LcOaArchive;
class LcOpScratchPageFile;
class LcUFileURL;
class LcUFileURLHandle;
class LcUStreamFileURLHandle;
class ZuglGeometry;
class ZuglNode;

// The page-out job of a scratch page file: the references handed to it, in
// hand-over order, each with a count held, and where the next page-out goes
// on from.
class LcOpScratchPageOut : public LcUPageOut
{
public:
    LcOpScratchPageOut() = default;
    // Releases every reference.
    ~LcOpScratchPageOut() override;
    LcOpScratchPageOut(const LcOpScratchPageOut &) = delete;
    LcOpScratchPageOut &operator=(const LcOpScratchPageOut &) = delete;

    // Takes a count on ref and appends it.
    void Append(ZuglGeomRef *ref);
    int GetNumRefs() const { return (int)m_refs.size(); }
    ZuglGeomRef *GetRef(int i) const { return m_refs[(size_t)i]; }
    std::size_t GetResumeIndex() const { return m_resume; }
    void SetResumeIndex(std::size_t index) { m_resume = index; }
    // The page file whose writer a page-out leaves alone (not counted).
    void SetPageFile(const LcOpScratchPageFile *file) { m_file = file; }

    // Acts at level 5 only (answers 0 at every other): pages out the
    // references that hold geometry, from the resume index on, until the
    // progress reports enough (0) or the list ends (1). A page-out asked
    // for on another thread than the one that made the job is left alone
    // (0): the file access it writes through belongs to that thread.
    int PageOut(LcUPage::Context context, LcUPage::Action action, int reserved, int level,
                LcUPageOutProgress *progress) override;

    static constexpr int kPageOutLevel = 5;

private:
    std::vector<ZuglGeomRef *> m_refs;
    std::size_t m_resume = 0;
    const LcOpScratchPageFile *m_file = nullptr;
    std::thread::id m_owner = std::this_thread::get_id();
};

class LcOpScratchPageFile : public ZuglGeomPageFile
{
public:
    // The prefix and extension of the temporary file's name.
    static const unsigned short *GetTempPrefix();
    static const unsigned short *GetTempExtension();

    // Reads and writes through manager (not owned; it must outlive the page
    // file). No file exists until the first write.
    explicit LcOpScratchPageFile(LcUFileURL *manager);
    // Reads and writes through a file access of its own, which goes with
    // the page file.
    LcOpScratchPageFile();
    // Removes and deletes the page-out job and closes (so removes) the file.
    ~LcOpScratchPageFile() override;

    // No more geometry will be handed over; appending ends once nothing is
    // pending.
    void FinishAppend();
    int IsComplete() const { return m_complete; }
    int GetPendingCount() const;
    // Whether the writer thread has geometry it has not written yet.
    int IsWriting() const;

    // The number of entries (stored, or handed to the writer) + 1.
    unsigned GetNumEntries() const;
    // Byte range of entry id; 0 for id 0, an id beyond the entries, or one
    // the writer has not written (or failed to).
    int GetEntryRange(unsigned id, std::uint64_t *start, std::uint64_t *end) const;
    // Waits until the writer has written (or failed to write) everything
    // handed to it.
    void WaitForWrites();
    // Whether this page file's writer thread is running.
    int HasWriter() const;
    // The temporary file's name (empty before the first write) and its open
    // handle (null before).
    const LcUWideString &GetFileName() const { return m_file_name; }
    LcUFileURL *GetFileURL() const { return m_url; }
    LcUFileURLHandle *GetHandle() const { return m_handle; }

    // Test aid: stores bytes as they are as a new entry (making the file
    // when there is none); its id, 0 when nothing could be stored. Shows
    // what reading makes of entries that are damaged or cut short.
    unsigned AppendEntryBytes(const void *data, std::uint32_t size);

    // The page-out job; null before the first geometry was handed over and
    // after RemovePageOut.
    LcOpScratchPageOut *GetPageOut() const { return m_page_out; }
    // Takes the job off the memory manager and deletes it: the geometry
    // still in memory is no longer paged out through this file.
    void RemovePageOut();

    void *GetStoreInfo() override { return nullptr; }
    void PrepareRead(unsigned id) override;
    void CancelPrepared() override;
    void ReadStatusHint(unsigned id, int hint) override;
    void Pump() override;
    void FinishedWaiting() override;
    int WaitForData(unsigned maxMs) override;
    // Lets the memory manager page out first; when complete answers 1 and
    // takes nothing; else appends ref to the page-out job (made on first
    // use), binds it to this file with id 0 and answers the pending count.
    void AddScratchGeometry(ZuglGeomRef *ref) override;
    // The reference about to be edited loses its id (the cache lets go of
    // the entry's geometry) and is written again, as a new entry, by the
    // next page-out or when it is let go after it is drawn.
    void GeometryEdited(ZuglGeomRef *ref) override;
    // AddScratchGeometry's answer, for callers that want it.
    int AddGeometry(ZuglGeomRef *ref);
    // With a file access of its own: 1 once its file is open (made here,
    // on the calling thread, when there is none, so that a file that cannot
    // be made is known before anything is handed over), and until a write
    // on the writer thread failed; the writer is started on the first
    // hand-over.
    int CanWriteLater() override;
    // The entry is given its id now and written on the writer thread
    // (here, at once, when no thread can be started).
    unsigned WriteGeomLater(ZuglGeometry *geometry) override;

    // Blocks of the file an own file access keeps in memory at most.
    static constexpr int kCachedBlocks = 16;

protected:
    void *IRead(unsigned id, Type type, Status *status) override;
    unsigned IWrite(void *object) override;

private:
    struct Entry
    {
        std::uint64_t m_start = 0;
        std::uint64_t m_end = 0;
        // 0 written, 1 handed to the writer, 2 the write failed (the
        // geometry is in m_kept).
        int m_state = 0;
    };
    struct WriteJob
    {
        unsigned m_id;
        ZuglGeometry *m_geometry;
    };

    // Under m_io: makes the file when there is none, appends geometry as
    // an entry and trims the cache; 1 with its byte range.
    int AppendGeometry(const ZuglNode *geometry, std::uint64_t *start, std::uint64_t *end);
    // The writer thread's loop, and one job of it (m_io not held).
    void WriterLoop();
    void WriteJobNow(const WriteJob &job);
    // Ends appending once complete and nothing is pending any more.
    void EndAppendIfDone();
    void StopWriter();
    // Waits until entry id is no longer with the writer (m_lock held).
    void WaitForEntry(std::unique_lock<std::mutex> &lock, unsigned id);
    int OpenFile();
    // With a file access of its own: writes the blocks written and lets go
    // of those kept once more than kCachedBlocks are.
    void TrimCache();

    LcUFileURL *m_url;
    LcUFileURL *m_owned_url = nullptr;
    LcUFileURLHandle *m_handle = nullptr;
    LcUWideString m_file_name;
    LcUStreamFileURLHandle *m_sink = nullptr;
    LcOaArchive *m_archive = nullptr;
    int m_complete = 0;
    // The entries and the writer's queue, under m_lock; the file's use
    // (handle, archive, file access) under m_io.
    mutable std::mutex m_lock;
    std::mutex m_io;
    std::condition_variable m_written;
    std::condition_variable m_wake;
    std::vector<Entry> m_entries;
    std::deque<WriteJob> m_jobs;
    std::unordered_map<unsigned, ZuglGeometry *> m_kept;
    int m_writing = 0;
    int m_stop = 0;
    int m_writer_failed = 0;
    std::thread m_writer;
    int m_pending = 0;
    int m_busy = 0;
    LcOpScratchPageOut *m_page_out = nullptr;
};

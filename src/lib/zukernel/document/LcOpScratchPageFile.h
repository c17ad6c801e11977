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
// Entry id k (from 1) is the bytes from the k-th start offset to the next
// one (the last one to the end of the file): one object archive,
// uncompressed and binary, holding one drawing-layer geometry.
//
// Read status: 0 read, 1 not there yet (ask again), 2 failed. Read type 0
// waits for the data, any other only tests.
//
// The page-out job holds a count on every reference handed over, and each
// reference holds one on this page file: whoever drops the page file calls
// RemovePageOut first, or neither goes.
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

#include "paged/ZuglGeomPageFile.h"
#include "paging/LcUPageOut.h"
#include "string/LcUWideString.h"

class LcOaArchive;
class LcOpScratchPageFile;
class LcUFileURL;
class LcUFileURLHandle;
class LcUStreamFileURLHandle;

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
    int GetPendingCount() const { return m_pending; }

    // The number of stored entries + 1.
    unsigned GetNumEntries() const { return (unsigned)m_starts.size() + 1; }
    // Byte range of entry id; 0 for id 0 or an id beyond the entries.
    int GetEntryRange(unsigned id, std::uint64_t *start, std::uint64_t *end) const;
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

    // Blocks of the file an own file access keeps in memory at most.
    static constexpr int kCachedBlocks = 16;

protected:
    void *IRead(unsigned id, Type type, Status *status) override;
    unsigned IWrite(void *object) override;

private:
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
    std::vector<std::uint64_t> m_starts;
    std::uint64_t m_end = 0;
    int m_complete = 0;
    int m_pending = 0;
    int m_busy = 0;
    LcOpScratchPageOut *m_page_out = nullptr;
};

// LcOaFragmentQueue: a first-in-first-out queue of fragments whose geometry
// is being paged in. Adding a fragment starts the read of its geometry (once
// per page, however many queued fragments share it) and hands the oldest
// fragments to a process method as soon as their geometry is in memory, so
// that drawing or comparing goes on while later reads are still under way.
//
// An entry holds a lock on its fragment's geometry once that is in memory,
// so a page-out meanwhile cannot take it away; the lock is given back when
// the entry is processed, cancelled, cleared or the queue goes. A fragment
// whose geometry cannot be had (its page failed to read, or it has none) is
// dropped without being handed to the process method with type 0 or 2.
//
// Entries come from a fast arena of entry-sized blocks: the queue is filled
// and emptied once per frame and allocates nothing per entry from the heap.
// How many entries name each page or loaded geometry is counted, so that
// finding whether a geometry is queued already costs the same however long
// the queue is (a page file that decodes pages ahead keeps it long).
//
// Single-threaded; the page files may read in the background, and the
// queue polls them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "memory/LcUFastArena.h"
#include "paging/LcUPage.h"

class LcOaFragment;
class ZuglGeometry;

class LcOaFragmentQueue
{
public:
    enum ProcessType
    {
        // The geometry is in memory: process now.
        ePROCESS_NOW = 0,
        // Wait for the geometry, then process. The method decides how long
        // it waits; it returns 0 when it gave up (the entry stays queued)
        // and must check that the geometry came: a page can fail to read.
        ePROCESS_WAIT = 1,
        // Only poll: never wait for a geometry.
        ePROCESS_POLL = 2,
        // Never wait either, and do not keep the oldest entry while its
        // geometry is still on its way: it is taken out unprocessed and
        // counted (GetSkippedCount); the read of its page goes on, for a
        // later frame to find.
        ePROCESS_SKIP = 3
    };
    // Handles one fragment; non-zero when it was processed.
    typedef int (*ProcessMethod)(ProcessType type, LcOaFragment *fragment, void *data);

    // The queue pages geometry in with action, hands fragments to method
    // with data, and processes its oldest entries while it holds more than
    // max_size (at least 1).
    LcOaFragmentQueue(LcUPage::Action action, ProcessMethod method, void *data, int max_size);
    // Gives back every lock and releases the arena.
    ~LcOaFragmentQueue();
    LcOaFragmentQueue(const LcOaFragmentQueue &) = delete;
    LcOaFragmentQueue &operator=(const LcOaFragmentQueue &) = delete;

    // Appends fragment and starts the read of its geometry unless a queued
    // fragment already shares it. Over the maximum size, processes the
    // oldest entries with type and skip-ahead wait until the queue is back
    // within it or one cannot be processed; otherwise polls once (type 2).
    // A fragment without a geometry reference is not queued.
    void Add(LcOaFragment *fragment, ProcessType type, int wait);
    // Processes one entry: the oldest one, or with skip_ahead, while the
    // oldest one's geometry is still on its way, the first later one whose
    // geometry is in memory. 1 when an entry was processed and removed; 0
    // when none was: the queue is empty, type 2 found nothing ready, the
    // method gave up waiting (the entry stays), the oldest entry's
    // geometry could not be had (that entry is dropped), or type 3 found it
    // still on its way (that entry is skipped).
    int Process(ProcessType type, int skip_ahead);
    // Processes until the queue is empty: 1 then (also for an empty
    // queue), 0 as soon as a Process returns 0.
    int Drain(ProcessType type, int skip_ahead);
    // Cancels the prepared reads of every entry's page file and gives back
    // the entries' locks; the entries stay.
    void Cancel();
    // Appends fragment without touching its geometry (nothing is read,
    // locked or processed).
    void AddCancel(LcOaFragment *fragment);
    // Starts again the reads of entries whose geometry is not in memory
    // (after Cancel) and locks the geometry of those that are.
    void Prepare();
    // Drops every entry at once, giving back the locks they still hold.
    void Clear();
    int IsEmpty() const { return m_size == 0; }
    int GetSize() const { return m_size; }
    int GetMaxSize() const { return m_max_size; }
    void SetProcessMethod(ProcessMethod method, void *data)
    {
        m_method = method;
        m_data = data;
    }
    // Entries dropped since the queue was made because their geometry could
    // not be had.
    unsigned GetDroppedCount() const { return m_dropped; }
    // Entries skipped since the queue was made because their geometry was
    // still on its way (type 3).
    unsigned GetSkippedCount() const { return m_skipped; }

    // Component "LcOaFragmentQueue": starts LcUError.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    // What two entries share when ZuglGeomRef::IsSameGeometry says so: the
    // page (file and id), or for a geometry on no page the geometry itself;
    // both null for a reference that holds neither.
    struct GeometryKey
    {
        const void *m_file = nullptr;
        std::uintptr_t m_id = 0;
        bool operator==(const GeometryKey &other) const
        {
            return m_file == other.m_file && m_id == other.m_id;
        }
        bool IsNone() const { return !m_file && !m_id; }
    };
    struct GeometryKeyHash
    {
        std::size_t operator()(const GeometryKey &key) const
        {
            return std::hash<const void *>()(key.m_file) ^ (std::size_t)(key.m_id * 0x9E3779B97F4A7C15ull);
        }
    };
    static GeometryKey KeyOf(const class ZuglGeomRef *ref);

    struct Entry
    {
        Entry *m_next;
        LcOaFragment *m_fragment;
        const ZuglGeometry *m_locked;
        // The key it was counted under when queued.
        GeometryKey m_key;
    };

    Entry *NewEntry(LcOaFragment *fragment);
    void Append(Entry *entry);
    // Gives back the entry's lock (if any), pages the geometry out when
    // memory is short, and frees the entry (already unlinked).
    void Retire(Entry *entry, int page_out);
    void Unlock(Entry *entry);
    // Whether another entry before stop (null: any entry) shares the
    // geometry of ref.
    int IsQueuedGeometry(const class ZuglGeomRef *ref, const Entry *stop) const;

    LcUPage::Action m_action;
    ProcessMethod m_method;
    void *m_data;
    int m_max_size;
    LcUFastArena m_arena;
    Entry *m_head = nullptr;
    Entry *m_tail = nullptr;
    int m_size = 0;
    unsigned m_dropped = 0;
    unsigned m_skipped = 0;
    // Queued entries per key.
    std::unordered_map<GeometryKey, int, GeometryKeyHash> m_queued;
};

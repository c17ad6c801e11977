#pragma once
// LcUPageFile: the abstract, reference-counted store to which paged-out
// objects are written and from which they are read back by id (1-based; 0 is
// no id), with a cache of the objects loaded now (entry id - 1 holds the
// object of id, null when it is not loaded). Subclasses do the storing and
// own the cached objects: the base destructor frees the cache table only.

#include "container/LcUVoidPtrVector.h"
#include "paging/LcUPage.h"

class LcUPageOutProgress;

class LcUPageFile
{
public:
    // Values are the subclasses' own; 0 is "done" for Status.
    typedef int Type;
    typedef int Status;

    LcUPageFile() = default;
    LcUPageFile(const LcUPageFile &) = delete;
    LcUPageFile &operator=(const LcUPageFile &) = delete;

    void Ref() { ++m_ref_count; }
    void UnrefNoDelete() { --m_ref_count; }
    // Lowers the count and destroys the page file when it reaches zero.
    void Unref();
    int GetRefCount() const { return m_ref_count; }

    // Resizes the cache to n entries (new entries null); 0 when memory failed.
    int SetCacheSize(unsigned n);
    unsigned GetCacheSize() const { return static_cast<unsigned>(m_cache.Size()); }

    // Describes the store; what it returns is the subclass's business and
    // nothing in the base calls it.
    virtual void *GetStoreInfo() = 0;
    // Starts fetching entry id in the background.
    virtual void PrepareRead(unsigned id) = 0;
    // Drops every such request.
    virtual void CancelPrepared() = 0;
    // -1 when a loaded object left the cache; writers give 1 after writing.
    virtual void ReadStatusHint(unsigned id, int hint) = 0;
    // Lets a store that fetches in the background make progress.
    virtual void Pump() {}
    // Tells the store that its caller stopped waiting.
    virtual void FinishedWaiting() {}
    // Sleeps until a read the store runs in the background ends - its data
    // came, it failed or it passed its deadline - or maxMs went by, so that
    // a caller waiting for an entry need not ask again and again. 1 when a
    // read ended, 0 when the time ran out, -1 when nothing was running (and
    // by default).
    virtual int WaitForData(unsigned maxMs)
    {
        (void)maxMs;
        return -1;
    }
    virtual ~LcUPageFile();

protected:
    // Reads entry id and returns the object, setting *status.
    virtual void *IRead(unsigned id, Type type, Status *status) = 0;
    // Stores an object; its new id, 0 on failure (and by default).
    virtual unsigned IWrite(void *object);

    // Grows the cache with nulls to id entries and stores object at id - 1;
    // tells ReadStatusHint(id, -1) when a loaded object is replaced by null.
    // Id 0 is ignored.
    void SetCache(unsigned id, void *object);
    // The cached object, or null for id 0 or an id beyond the cache.
    void *GetCache(unsigned id) const;
    // A cached object at once with status 0; otherwise, unless action is 6,
    // a page-out first to make room, then IRead.
    void *Read(unsigned id, Type type, Status *status, LcUPage::Action action, LcUPageOutProgress *progress);
    unsigned Write(void *object) { return IWrite(object); }

private:
    int m_ref_count = 0;
    LcUVoidPtrVector m_cache;
};

// LcOcomLock: the shared lock behind automation wrappers. A wrapper holds
// an LcOcomLockRef to one of these; the lock knows whether the wrapper may
// still touch its data (valid), whether it may write (its type) and which
// kernel write lock a scoped write takes for it.
//
// Every lock bound to a review state watches the scene part (0x20000): a
// scene change (a new document) invalidates every lock but a permanent one
// and renews the state's lock set, so wrappers made before the change
// answer error 513 and new wrappers get fresh locks.
//
// An element lock (type 6) also watches its element class: the class
// itself and, when the class keeps a part of the review, that part (the
// kernel edits some classes, undo and redo among them, through a lock on
// the part). Any change of the element by another writer - the kernel's
// own edits, an undo or redo, another wrapper's lock - may free the
// objects that wrappers under this lock point into, so it invalidates the
// lock (513). The lock's own scoped writes are not reported back to it and
// leave it valid, and so do the automation layer's other writes (marked by
// LcOcomOwnWrite), since the automation objects keep their wrappers in step
// themselves. New wrappers make new element locks, so they work again.
//
// Types: 0 read-only (writes fail with 503), 1 writable (members take their
// own kernel locks), 2 permanent (never invalidated), 3 parts and 6 element
// (a scoped write takes a kernel write lock on the parts or the element
// class; a write check without it fails with 504).
//
// Scoped writes nest: an inner write on a lock that already holds its
// kernel lock shares it, and the kernel lock is given back when the
// outermost write ends, so an outer write never continues unlocked; an
// inner write while the outer one holds no kernel lock (refused, or taken
// back by the kernel) fails its check with 504.
//
// Counts change atomically (wrappers may be released on any thread);
// everything else runs on the review state's thread. A lock never reaches a
// state that has gone: when the state's lock set is released with its state,
// every lock of the state is detached, and all but permanent ones are
// invalidated.
#pragma once

#include <atomic>

#include "state/LcOpNotify.h"

class LcOpState;
class LcOaNode;
class LcOaFragment;
class LcOpElementClass;

class LcOcomLock : public LcOpNotify
{
public:
    enum Type
    {
        eREAD_ONLY = 0,
        eWRITABLE = 1,
        ePERMANENT = 2,
        ePARTS = 3,
        eELEMENT = 6
    };
    // Bits of Check.
    enum CheckBits
    {
        eCHECK_VALID = 1,
        eCHECK_WRITABLE = 2,
        eCHECK_KERNEL_LOCK = 4,
        eCHECK_READ = 1,
        eCHECK_WRITE = 7
    };
    // The scene part every lock watches.
    static constexpr unsigned kScenePart = 0x20000;

    explicit LcOcomLock(int type);
    LcOcomLock(LcOpState *state, unsigned parts);
    LcOcomLock(const LcOpElementClass *elementClass, LcOpState *state, unsigned parts);
    ~LcOcomLock() override;
    LcOcomLock(const LcOcomLock &) = delete;
    LcOcomLock &operator=(const LcOcomLock &) = delete;

    // Binds to a state or detaches (null), then starts the watch if none is
    // held.
    void SetState(LcOpState *state);
    LcOpState *GetState() const { return m_state; }
    void StartWatch();
    void EndWatch();

    // Raises LcOcomErr 513, 503 or 504 (tested in that order) or returns.
    void Check(unsigned bits) const;
    int AcquireKernelLock();
    void ReleaseKernelLock();

    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;
    void NotifyDelta(const LcOpElementClass *elementClass, const LcOpDelta *delta, unsigned parts,
                     Access access) override;
    int RevokeOk(LcOpLock *lock) override;
    void Revoke(LcOpLock *lock) override;

    int GetType() const { return m_type; }
    int IsValid() const { return m_valid; }
    unsigned GetParts() const { return m_parts; }
    LcOpLock *GetKernelLock() const { return m_kernel_lock; }
    LcOpLock *GetWatchLock() const { return m_watch_lock; }
    // The watches of an element lock on its class and on the class's part.
    LcOpLock *GetElementWatchLock() const { return m_element_watch; }
    LcOpLock *GetPartWatchLock() const { return m_part_watch; }
    int GetCount() const { return m_count.load(); }

    // Reference counting for LcOcomLockRef.
    void AddRef() { m_count.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the lock at 0.
    void Release();

    // The state's lock set is going with its state: forget it.
    static void DetachAll(const LcOpState *state);

private:
    friend class LcOcomLockSet;
    void Register();
    void Unregister();
    // The part an element lock's class keeps in the review; 0 for none or
    // for other lock types.
    unsigned ClassPart() const;
    // The element changed: invalid unless the automation layer made the
    // change.
    void InvalidateForElementChange();
    // Gives a watch back to the bound state and clears it.
    void EndOneWatch(LcOpLock *&watch);

    LcOpState *m_state = nullptr;
    unsigned m_parts = 0;
    LcOpLock *m_kernel_lock = nullptr;
    LcOpLock *m_watch_lock = nullptr;
    // Element locks: the watch on the element class and the one on its part.
    LcOpLock *m_element_watch = nullptr;
    LcOpLock *m_part_watch = nullptr;
    const LcOaNode *m_node = nullptr;
    const LcOaFragment *m_fragment = nullptr;
    const LcOpElementClass *m_element_class = nullptr;
    std::atomic<int> m_count{0};
    unsigned char m_valid = 1;
    int m_type;
    // Scoped writes running on this lock.
    int m_write_depth = 0;
};

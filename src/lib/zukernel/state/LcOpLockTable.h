// LcOpLockTable: the lock-and-notify protocol of the review state, carried
// out over two lists: the held read and write locks, and the watch locks in
// the order they were taken. The review kernel owns one and forwards its
// Lock, Update, Unlock, BeginEdit and EndEdit to it; what the kernel adds
// (undo records, keeping the global properties, its reactions to a change,
// its edit events) comes back through the Host hooks.
//
// Requests: checked by kind; an element class locked as parts becomes a
// parts lock; a notified write names at most one part; conflicting holders
// are visited newest first, asked to give their lock up and told it is
// gone. Changes are delivered to the watch locks in the order taken, never
// to the writer itself; inside an edit bracket the parts one writer posts
// are united and delivered once at the outermost EndEdit. Notifications may
// nest (a watcher may write while told); at a depth of 1000 the update is
// dropped with "Aborting infinite loop". A watch released while changes are
// being delivered is only marked, and removed when the outermost delivery
// ends, so the walk over the list stays valid.
//
// Handles are checked: Update and Unlock with a lock the table does not hold
// (already released, revoked or never granted) do nothing. A handle is the
// lock record's address, and no address serves two records (LcOpLock), so
// a stale handle stays stale after other locks are taken. Everything runs
// on the user-interface thread.
#pragma once

#include <cstddef>
#include <vector>

#include "element/LcOpElementRWContext.h"
#include "state/LcOpPluginEnum.h"

class LcOaFragment;
class LcOaNode;
class LcOpElement;
class LcOpElementClass;
class LcOpLock;
class LcOpNotify;
class LcOpStateEvent;

class LcOpLockTable : public LcOpPluginEnum
{
public:
    // What the kernel adds to the protocol. Every hook has an inert default.
    class Host
    {
    public:
        virtual ~Host();
        // While the kernel copies its current view element into its viewer,
        // parts requests on the current view are refused.
        virtual int IsCopyingCurrentView() { return 0; }
        // A granted parts write lock on exactly the global properties.
        virtual void KeepGlobalProps() {}
        // A granted write lock covering elementClass (none when no class
        // covers it): record the element's state for undo unless noUndo.
        // 1 when an undo record was made.
        virtual int RecordUndo(LcOpLock *lock, const LcOpElementClass *elementClass, int noUndo);
        // The element of a class, for delta notifications and forward
        // deltas; none when absent.
        virtual LcOpElement *GetHostElement(int classIndex);
        // After the last write lock of an operation outside an edit bracket,
        // or at the outermost EndEdit: the undo record is closed.
        virtual void CloseUndoRecord() {}
        // Outside an edit bracket, before the watchers are told of a change.
        virtual void ReactToUpdate(const LcOpLock *lock, unsigned mask);
        // Every change a writer posts, inside an edit bracket or not,
        // before anything else: 0 drops it (nobody is told).
        virtual int AcceptUpdate(const LcOpLock *, unsigned) { return 1; }
        // The outermost BeginEdit and EndEdit.
        virtual void BeginEditEvent(const char *name);
        virtual void EndEditEvent();
    };

    // The nesting depth of notifications at which an update is dropped.
    static constexpr int kMaxNotifyDepth = 1000;

    explicit LcOpLockTable(Host *host = nullptr);
    // Frees every lock left, without telling the holders.
    ~LcOpLockTable();
    LcOpLockTable(const LcOpLockTable &) = delete;
    LcOpLockTable &operator=(const LcOpLockTable &) = delete;

    // The five requests of LcOpState; none when refused, also when no
    // memory is left for the lock's record.
    LcOpLock *Lock(const LcOpStateEvent *event, Access access, LcOpNotify *notify);
    LcOpLock *Lock(const LcOpElementClass *elementClass, Access access, LcOpNotify *notify, unsigned parts);
    LcOpLock *Lock(const LcOaFragment *fragment, unsigned parts, Access access, LcOpNotify *notify);
    LcOpLock *Lock(const LcOaNode *node, unsigned parts, Access access, LcOpNotify *notify);
    LcOpLock *Lock(unsigned parts, Access access, LcOpNotify *notify);
    // The kernel's own write lock: no notify object, any parts; with force
    // conflicting holders are revoked without asking, and a forced lock
    // that finds no memory takes the record the table keeps in reserve, so
    // that emptying the review still works when memory has run out.
    LcOpLock *LockWrite(unsigned parts, int force);

    void Update(LcOpLock *lock, unsigned parts);
    // Tells the watchers of parts at once that they changed under lock,
    // also inside an edit bracket: the edit's batch and the host's
    // ReactToUpdate take no part (AcceptUpdate still sees the change and
    // may drop it). The kernel's write scope closes this way.
    void UpdateNow(LcOpLock *lock, unsigned parts);
    void Unlock(LcOpLock *lock);

    void BeginEdit(const char *name);
    void EndEdit();
    // Empties both lists, telling every holder and watcher that its lock is
    // gone (Revoke, held locks first, each list in order) and freeing them.
    void RevokeAll();
    int GetEditDepth() const { return m_edit_depth; }

    // The undo action in progress: eACTION_DO normally, eACTION_UNDO or
    // eACTION_REDO while the kernel replays one. Undo and redo mark what
    // they post with 0x1000 and 0x2000.
    void SetUndoAction(LcOpElementRWContext::Action action) { m_undo_action = action; }
    LcOpElementRWContext::Action GetUndoAction() const { return m_undo_action; }
    // The global switch that turns undo recording off.
    void SetUndoOff(int off) { m_undo_off = off ? 1 : 0; }
    int IsUndoOff() const { return m_undo_off; }

    // 1 when the table holds the lock (held or watch, not marked released).
    int IsLocked(const LcOpLock *lock) const;
    int GetNumHeldLocks() const { return (int)m_held.size(); }
    LcOpLock *GetHeldLock(int i) const { return m_held[(size_t)i]; }
    int GetNumWatchLocks() const;
    int GetNotifyDepth() const { return m_notify_depth; }

    // The element class that owns the lowest bit of parts: of two classes
    // shadowing the same part, the one with the higher index; none.
    static const LcOpElementClass *FindClassForParts(unsigned parts);

private:
    // A watch lock with the fields a delivery tests kept beside it, so that
    // a walk over the watches reads one array and no lock record it skips.
    struct Watch
    {
        LcOpLock *m_lock;
        int m_released;
        unsigned m_parts;
        Access m_access;
        LockType m_lock_type;
        LcOpNotify *m_notify;
        const void *m_object;
    };
    // Live (not released) watches of each watch access; a delivery of an
    // access that none asked for does not walk the list at all.
    static constexpr int kNumAccess = eACCESS_END_WRITE + 1;
    // Which watches a delivery reaches.
    enum Reach
    {
        eREACH_ALL,
        eREACH_OBJECTS // node, fragment, element and event watches only
    };

    LcOpLock *Request(LockType type, const void *object, unsigned parts, Access access, LcOpNotify *notify,
                      int force);
    // Revokes the held locks that conflict; 0 when one refuses.
    int RevokeConflicts(LockType type, const void *object, unsigned parts, Access access, int force);
    void GrantWrite(LcOpLock *lock, int noUndo);
    // Tells the watches of access of a posted mask changed under lock;
    // writer is skipped.
    void Deliver(unsigned posted, Access access, const LcOpLock *changed, const LcOpNotify *writer,
                 Reach reach);
    void Tell(const Watch &watch, unsigned posted, Access access, const LcOpLock *changed);
    // Delivers the parts collected inside the edit bracket.
    void FlushPending();
    void RemoveHeld(LcOpLock *lock);
    void CompactWatches();
    int FindHeld(const LcOpLock *lock) const;
    int FindWatch(const LcOpLock *lock) const;
    int HasHeldWrites() const;
    // A new record; the reserve one for a forced request when no memory is
    // left; none when neither is there.
    LcOpLock *NewRecord(int force);
    // Makes a reserve record when there is none, and room for one more held
    // lock, as far as memory allows.
    void Restock();

    Host *m_host;
    Host m_inert_host;
    std::vector<LcOpLock *> m_held;
    // A record made ahead for a forced request that finds no memory; made
    // again once memory allows. It is an ordinary record, so no address
    // serves two locks.
    LcOpLock *m_spare = nullptr;
    std::vector<Watch> m_watches;
    int m_live_watches[kNumAccess] = {};
    int m_edit_depth = 0;
    int m_notify_depth = 0;
    int m_watches_released = 0;
    // Parts posted inside the edit bracket, not yet delivered, and by whom.
    unsigned m_pending = 0;
    int m_has_pending = 0;
    const LcOpNotify *m_pending_writer = nullptr;
    LcOpElementRWContext::Action m_undo_action = LcOpElementRWContext::eACTION_DO;
    int m_undo_off = 0;
};

// LcOpStateWatcher: the usual way for a long-lived object (a viewer, tool,
// bar, dialog, tree, cache or automation object) to follow the review state
// and to write to it.
//
// A watcher holds at most one parts watch lock and any number of element
// class and event watch locks, and is told of every change they cover. It
// takes one write lock at a time, nestable on the same target: repeated
// BeginWrite on the same mask and object only count, and the last EndWrite
// posts the update and releases. It gives every lock up whenever the state
// asks. LcOpWatcherAutoWrite holds such a write for a scope.
#pragma once

#include <cstddef>
#include <vector>

#include "state/LcOpNotify.h"

class LcOpState;
class LcUComponent;

class LcOpStateWatcher : public LcOpNotify
{
public:
    // Which Lock overload a write uses: the values of LockType.
    enum DetailType
    {
        eDETAIL_PARTS = 0,
        eDETAIL_NODE = 1,
        eDETAIL_FRAGMENT = 2,
        eDETAIL_ELEMENT = 3,
        eDETAIL_EVENT = 4
    };

    LcOpStateWatcher() = default;
    LcOpStateWatcher(LcOpState *state, unsigned mask);
    // Ends an open write without posting, then every watch.
    ~LcOpStateWatcher() override;
    LcOpStateWatcher(const LcOpStateWatcher &) = delete;
    LcOpStateWatcher &operator=(const LcOpStateWatcher &) = delete;

    void BeginWatch(LcOpState *state, unsigned mask);
    // Stores the state only: the watcher can write without being told.
    void BeginNoWatch(LcOpState *state);
    void AddWatch(const LcOpElementClass *elementClass);
    void AddWatch(const LcOpStateEvent *event);
    void EndWatch();

    int BeginWrite(unsigned parts);
    int BeginWrite(LcOaNode *node, unsigned parts);
    int BeginWrite(LcOaFragment *fragment, unsigned parts);
    int BeginWrite(const LcOpElementClass *elementClass, unsigned parts);
    int BeginWrite(LcOpStateEvent *event);
    void EndWrite(int notify);

    int IsWriteLocked() const { return m_write_lock != nullptr; }
    LcOpLock *GetWriteLock() const { return m_write_lock; }
    LcOpState *GetState() const { return m_state; }
    int GetWriteCount() const { return m_write_count; }

    int RevokeOk(LcOpLock *) override { return 1; }
    void Revoke(LcOpLock *lock) override;

    // Component "LcOpStateWatcher".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    LcOpLock *GetNotifyLock() const { return m_watch_lock; }
    int GetNumElementNotifyLocks() const { return (int)m_element_locks.size(); }
    LcOpLock *GetElementNotifyLock(int i) const { return m_element_locks[(size_t)i]; }
    int GetNumEventNotifyLocks() const { return (int)m_event_locks.size(); }
    LcOpLock *GetEventNotifyLock(int i) const { return m_event_locks[(size_t)i]; }

private:
    int BeginWriteInternal(DetailType type, unsigned mask, const void *object);
    void EndWriteInternal(int notify, int force);

    LcOpState *m_state = nullptr;
    unsigned m_watch_mask = 0;
    LcOpLock *m_watch_lock = nullptr;
    std::vector<LcOpLock *> m_element_locks;
    std::vector<LcOpLock *> m_event_locks;
    unsigned m_write_mask = 0;
    const void *m_write_object = nullptr;
    LcOpLock *m_write_lock = nullptr;
    int m_write_count = 0;
};

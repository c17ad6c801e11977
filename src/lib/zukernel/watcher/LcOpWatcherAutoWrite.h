// LcOpWatcherAutoWrite: one level of a watcher's write held for a scope;
// closed with notification when the scope ends.
#pragma once

#include "watcher/LcOpStateWatcher.h"

// Each constructor calls the matching BeginWrite and remembers whether it succeeded. With a null
// watcher or a refused write m_began is 0 and the destructor does nothing, so it does not close a
// level that somebody else opened. The watcher is borrowed and must outlive this object.
class LcOpWatcherAutoWrite
{
public:
    LcOpWatcherAutoWrite(LcOpStateWatcher *watcher, unsigned parts)
        : m_watcher(watcher), m_began(watcher ? watcher->BeginWrite(parts) : 0)
    {}
    LcOpWatcherAutoWrite(LcOpStateWatcher *watcher, LcOaNode *node, unsigned parts)
        : m_watcher(watcher), m_began(watcher ? watcher->BeginWrite(node, parts) : 0)
    {}
    LcOpWatcherAutoWrite(LcOpStateWatcher *watcher, LcOaFragment *fragment, unsigned parts)
        : m_watcher(watcher), m_began(watcher ? watcher->BeginWrite(fragment, parts) : 0)
    {}
    LcOpWatcherAutoWrite(LcOpStateWatcher *watcher, const LcOpElementClass *elementClass, unsigned parts)
        : m_watcher(watcher), m_began(watcher ? watcher->BeginWrite(elementClass, parts) : 0)
    {}
    LcOpWatcherAutoWrite(LcOpStateWatcher *watcher, LcOpStateEvent *event)
        : m_watcher(watcher), m_began(watcher ? watcher->BeginWrite(event) : 0)
    {}
    LcOpWatcherAutoWrite(const LcOpWatcherAutoWrite &other) = default;
    LcOpWatcherAutoWrite &operator=(const LcOpWatcherAutoWrite &other) = default;
    ~LcOpWatcherAutoWrite()
    {
        if (m_began)
            m_watcher->EndWrite(1);
    }

    // Both tests are needed: the state may revoke the lock after BeginWrite succeeded, leaving
    // m_began at 1 with no lock.
    int IsLocked() const { return m_began && m_watcher->IsWriteLocked(); }
    // Answers the watcher's current write lock, whichever level took it.
    operator LcOpLock *() const { return m_watcher ? m_watcher->GetWriteLock() : nullptr; }

private:
    LcOpStateWatcher *m_watcher;
    int m_began;
};

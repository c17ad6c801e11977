// LcOpAutoLock: a write lock held for a scope. It never gives its lock up
// for a conflicting request. When it goes out of scope still holding the
// lock it posts the change (Update with its parts) and then releases, so
// watchers are told while the write lock is still held and the end-write
// notification follows.
#pragma once

#include "state/LcOpNotify.h"

class LcOpState;

class LcOpAutoLock : public LcOpNotify
{
public:
    LcOpAutoLock(LcOpState *state, unsigned parts);
    LcOpAutoLock(const LcOaNode *node, LcOpState *state, unsigned parts);
    LcOpAutoLock(const LcOaFragment *fragment, LcOpState *state, unsigned parts);
    // For a class locked as parts (lock type 0) the class's part joins the
    // stored parts.
    LcOpAutoLock(const LcOpElementClass *elementClass, LcOpState *state, unsigned parts);
    LcOpAutoLock(const LcOpStateEvent *event, LcOpState *state);
    ~LcOpAutoLock() override;
    LcOpAutoLock(const LcOpAutoLock &) = delete;
    LcOpAutoLock &operator=(const LcOpAutoLock &) = delete;

    int IsLocked() const { return m_lock != nullptr; }
    operator LcOpLock *() const { return m_lock; }
    unsigned GetParts() const { return m_parts; }

    void Notify(unsigned, Access) override {}
    int RevokeOk(LcOpLock *) override { return 0; }
    void Revoke(LcOpLock *lock) override;

private:
    LcOpState *m_state;
    unsigned m_parts;
    LcOpLock *m_lock = nullptr;
};

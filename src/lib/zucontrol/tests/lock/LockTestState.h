// LockTestState: a review state over the real lock table for the lock
// tests. A new document is a forced write of the scene part; writes can be
// refused to show what a member does without its kernel lock.
#pragma once

#include "state/LcOpLock.h"
#include "state/LcOpLockTable.h"
#include "state/LcOpState.h"

class LockTestState : public LcOpState, public LcOpLockTable::Host
{
public:
    LockTestState() : m_table(this) {}

    LcOpLockTable &Table() { return m_table; }

    LcOpLock *Lock(const LcOpStateEvent *event, Access access, LcOpNotify *notify) override
    {
        return m_table.Lock(event, access, notify);
    }
    LcOpLock *Lock(const LcOpElementClass *c, Access access, LcOpNotify *notify, unsigned parts) override
    {
        return m_refuse_writes && access == eACCESS_WRITE ? nullptr : m_table.Lock(c, access, notify, parts);
    }
    LcOpLock *Lock(unsigned parts, Access access, LcOpNotify *notify) override
    {
        return m_refuse_writes && access == eACCESS_WRITE ? nullptr : m_table.Lock(parts, access, notify);
    }
    void Update(LcOpLock *lock, Part parts) override
    {
        ++m_updates;
        m_table.Update(lock, parts);
    }
    void Unlock(LcOpLock *lock) override { m_table.Unlock(lock); }

    // What opening a new document tells every watcher of the scene.
    void NewDocument()
    {
        LcOpLock *w = m_table.LockWrite(0x20000, 1);
        m_table.Update(w, 0x20000);
        m_table.Unlock(w);
    }
    // The kernel takes every conflicting lock on `parts` back.
    void ForceWrite(unsigned parts)
    {
        LcOpLock *w = m_table.LockWrite(parts, 1);
        m_table.Unlock(w);
    }

    bool m_refuse_writes = false;
    int m_updates = 0;

private:
    LcOpLockTable m_table;
};

// LcOcomLockRef: a counted reference to an LcOcomLock, held by every
// automation wrapper. Copies share the lock; the last release deletes it.
// LcOcomScopedLockRef is the scoped write: made from a wrapper's reference
// it takes the kernel lock, and gives it back when it goes out of scope,
// also when the member raises (before the error is reported).
#pragma once

#include "lock/LcOcomLock.h"

class LcOcomLockRef
{
public:
    LcOcomLockRef() = default;
    // A new lock of type 0, 1 or 2, not bound to a state.
    explicit LcOcomLockRef(int type);
    // A new parts lock (type 3) of a state.
    LcOcomLockRef(LcOpState *state, unsigned parts);
    // A new element lock (type 6) of a state.
    LcOcomLockRef(const LcOpElementClass *elementClass, LcOpState *state, unsigned parts);
    LcOcomLockRef(const LcOcomLockRef &other) { CopyConstruct(other); }
    LcOcomLockRef &operator=(const LcOcomLockRef &other)
    {
        Assign(other);
        return *this;
    }
    virtual ~LcOcomLockRef();

    void CopyConstruct(const LcOcomLockRef &other);
    void Assign(const LcOcomLockRef &other);
    LcOcomLock *GetLock() const { return m_lock; }
    LcOpState *GetState() const { return m_lock ? m_lock->GetState() : nullptr; }
    void SetState(LcOpState *state)
    {
        if (m_lock)
            m_lock->SetState(state);
    }
    // The lock's check; an empty reference is an invalidated object (513).
    void Check(unsigned bits) const;

    // Shares source's lock and, with take, takes its kernel lock.
    void AcquireFrom(const LcOcomLockRef &source, int take);
    // Gives the kernel lock back and releases the reference.
    void UnlockAndRelease();

    // The references of the lock set of this lock's state; an empty
    // reference when the state has none.
    const LcOcomLockRef &PermanentLockRef() const;
    const LcOcomLockRef &WritableLockRef() const;
    const LcOcomLockRef &ReadOnlyLockRef() const;

protected:
    void Reset();

private:
    LcOcomLock *m_lock = nullptr;
    // Whether this reference took the lock's kernel lock (a scoped write).
    bool m_writing = false;
};

class LcOcomScopedLockRef : public LcOcomLockRef
{
public:
    explicit LcOcomScopedLockRef(const LcOcomLockRef &source) { AcquireFrom(source, 1); }
    ~LcOcomScopedLockRef() override { UnlockAndRelease(); }
    LcOcomScopedLockRef(const LcOcomScopedLockRef &) = delete;
    LcOcomScopedLockRef &operator=(const LcOcomScopedLockRef &) = delete;
};

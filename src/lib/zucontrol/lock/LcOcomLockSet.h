// LcOcomLockSet: the three standing locks of a review state from which new
// wrappers take their references: permanent (type 2, for objects that own
// their data and outlive a new document), writable (type 1) and read-only
// (type 0). It is the state's automation extension; a scene change renews
// the writable and read-only locks, so wrappers made afterwards get valid
// ones while older wrappers keep the invalidated ones.
#pragma once

#include "lock/LcOcomLockRef.h"
#include "state/LcOpState.h"

class LcOcomLockSet : public LcOpStateXBase
{
public:
    explicit LcOcomLockSet(LcOpState *state);

    // Replaces the writable and read-only references with new locks.
    void Renew();
    // The state is going (or another extension replaces this one): detaches
    // every lock of the state and deletes the set.
    void Release() override;

    LcOpState *GetState() const { return m_state; }
    const LcOcomLockRef &GetPermanent() const { return *m_permanent; }
    const LcOcomLockRef &GetWritable() const { return *m_writable; }
    const LcOcomLockRef &GetReadOnly() const { return *m_read_only; }
    // Counts the renewals: it changes whenever the scene was replaced, so an
    // object that keeps links into the scene past a renewal can tell that
    // they are gone.
    unsigned long long GetGeneration() const { return m_generation; }

    // The automation layer's own writes on the state (a wrapper's scoped
    // write, a state-object member): element locks of the state take the
    // changes posted meanwhile as made through the automation objects, which
    // keep their wrappers in step themselves, and stay valid.
    void BeginOwnWrite() { ++m_own_writes; }
    void EndOwnWrite()
    {
        if (m_own_writes > 0)
            --m_own_writes;
    }
    int IsOwnWriteRunning() const { return m_own_writes > 0; }

    // The set of a state; null when it has none.
    static LcOcomLockSet *Of(const LcOpState *state);

protected:
    ~LcOcomLockSet() override;

private:
    LcOpState *m_state;
    LcOcomLockRef *m_permanent;
    LcOcomLockRef *m_writable;
    LcOcomLockRef *m_read_only;
    unsigned long long m_generation = 0;
    int m_own_writes = 0;
};

// Marks a write of the automation layer on a state for as long as it lives;
// made before the kernel lock whose release posts the change.
class LcOcomOwnWrite
{
public:
    explicit LcOcomOwnWrite(LcOpState *state);
    ~LcOcomOwnWrite();
    LcOcomOwnWrite(const LcOcomOwnWrite &) = delete;
    LcOcomOwnWrite &operator=(const LcOcomOwnWrite &) = delete;

private:
    LcOpState *m_state;
};

// Makes the state's lock set when it has no extension yet.
void InstallLockSet(LcOpState *state);

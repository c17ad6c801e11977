// The standing locks of a review state.
#include "lock/LcOcomLockSet.h"

LcOcomLockSet::LcOcomLockSet(LcOpState *state)
    : m_state(state), m_permanent(new LcOcomLockRef(LcOcomLock::ePERMANENT)), m_writable(nullptr),
      m_read_only(nullptr)
{
    m_read_only = new LcOcomLockRef(LcOcomLock::eREAD_ONLY);
    m_writable = new LcOcomLockRef(LcOcomLock::eWRITABLE);
    m_permanent->SetState(state);
    m_writable->SetState(state);
    m_read_only->SetState(state);
}

LcOcomLockSet::~LcOcomLockSet()
{
    delete m_permanent;
    delete m_writable;
    delete m_read_only;
}

void LcOcomLockSet::Renew()
{
    // A scene change can reach several locks of the state and each one runs this, so the
    // generation may rise by more than one; compare it for inequality only.
    ++m_generation;
    // Drops only the set's own share: wrappers that still hold the old lock keep it alive.
    delete m_writable;
    m_writable = nullptr;
    delete m_read_only;
    m_read_only = nullptr;
    m_read_only = new LcOcomLockRef(LcOcomLock::eREAD_ONLY);
    m_writable = new LcOcomLockRef(LcOcomLock::eWRITABLE);
    m_writable->SetState(m_state);
    m_read_only->SetState(m_state);
}

void LcOcomLockSet::Release()
{
    // Clears the state pointer in every registered lock first, so that locks outliving the set in
    // some wrapper do not call into the state when they are deleted.
    LcOcomLock::DetachAll(m_state);
    delete this;
}

LcOcomLockSet *LcOcomLockSet::Of(const LcOpState *state)
{
    return state ? dynamic_cast<LcOcomLockSet *>(state->GetCOMxtension()) : nullptr;
}

void InstallLockSet(LcOpState *state)
{
    // An extension of another type is left in place, and Of then still returns null.
    if (state && !state->GetCOMxtension())
        state->SetCOMxtension(new LcOcomLockSet(state));
}

LcOcomOwnWrite::LcOcomOwnWrite(LcOpState *state) : m_state(state)
{
    InstallLockSet(state);
    if (LcOcomLockSet *set = LcOcomLockSet::Of(state))
        set->BeginOwnWrite();
}

LcOcomOwnWrite::~LcOcomOwnWrite()
{
    // Looked up again: the set may have been replaced meanwhile.
    if (LcOcomLockSet *set = LcOcomLockSet::Of(m_state))
        set->EndOwnWrite();
}

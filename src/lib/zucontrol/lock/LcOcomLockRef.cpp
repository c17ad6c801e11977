// Counted references to automation locks and the scoped write.
#include "lock/LcOcomLockRef.h"

#include "error/LcOcomErr.h"
#include "lock/LcOcomLockSet.h"

namespace
{
const LcOcomLockRef &EmptyRef()
{
    static const LcOcomLockRef empty;
    return empty;
}
} // namespace

LcOcomLockRef::LcOcomLockRef(int type) : m_lock(new LcOcomLock(type))
{
    m_lock->AddRef();
}

LcOcomLockRef::LcOcomLockRef(LcOpState *state, unsigned parts)
{
    // The set has to exist before the lock starts its watch, because a scene change reported to
    // the lock renews the set it finds through the state.
    InstallLockSet(state);
    m_lock = new LcOcomLock(state, parts);
    m_lock->AddRef();
}

LcOcomLockRef::LcOcomLockRef(const LcOpElementClass *elementClass, LcOpState *state, unsigned parts)
{
    InstallLockSet(state);
    m_lock = new LcOcomLock(elementClass, state, parts);
    m_lock->AddRef();
}

LcOcomLockRef::~LcOcomLockRef()
{
    Reset();
}

void LcOcomLockRef::Reset()
{
    if (m_lock)
        m_lock->Release();
    m_lock = nullptr;
    m_writing = false;
}

void LcOcomLockRef::CopyConstruct(const LcOcomLockRef &other)
{
    // Overwrites m_lock without releasing it, so this reference must be empty. m_writing is not
    // copied: only the reference that took the kernel lock gives it back.
    m_lock = other.m_lock;
    if (m_lock)
        m_lock->AddRef();
}

void LcOcomLockRef::Assign(const LcOcomLockRef &other)
{
    if (other.m_lock)
        other.m_lock->AddRef();
    Reset();
    m_lock = other.m_lock;
}

void LcOcomLockRef::Check(unsigned bits) const
{
    if (!m_lock)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    m_lock->Check(bits);
}

void LcOcomLockRef::AcquireFrom(const LcOcomLockRef &source, int take)
{
    Assign(source);
    if (take && m_lock) {
        // The result is dropped because a refused kernel lock still raises the write depth (0 to
        // 1), and m_writing makes UnlockAndRelease lower it again. On a parts or element lock the
        // write check then raises 504.
        m_lock->AcquireKernelLock();
        m_writing = true;
    }
}

void LcOcomLockRef::UnlockAndRelease()
{
    // Must come before Reset, which clears m_writing and may delete the lock.
    if (m_lock && m_writing)
        m_lock->ReleaseKernelLock();
    Reset();
}

const LcOcomLockRef &LcOcomLockRef::PermanentLockRef() const
{
    LcOcomLockSet *set = LcOcomLockSet::Of(GetState());
    return set ? set->GetPermanent() : EmptyRef();
}

const LcOcomLockRef &LcOcomLockRef::WritableLockRef() const
{
    // Renew deletes the reference object returned here, so copy it instead of keeping its address
    // across a scene change.
    LcOcomLockSet *set = LcOcomLockSet::Of(GetState());
    return set ? set->GetWritable() : EmptyRef();
}

const LcOcomLockRef &LcOcomLockRef::ReadOnlyLockRef() const
{
    LcOcomLockSet *set = LcOcomLockSet::Of(GetState());
    return set ? set->GetReadOnly() : EmptyRef();
}

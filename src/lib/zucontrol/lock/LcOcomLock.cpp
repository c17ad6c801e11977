// Automation locks: validity, write checks, kernel write locks and the
// scene watch.
#include "lock/LcOcomLock.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "element/LcOpElementClass.h"
#include "error/LcOcomErr.h"
#include "lock/LcOcomLockSet.h"
#include "state/LcOpLock.h"
#include "state/LcOpState.h"

namespace
{
// Every lock bound to a state, by state, so that none keeps a state that
// has gone.
std::mutex s_registry_lock;
std::unordered_map<const LcOpState *, std::vector<LcOcomLock *>> &Registry()
{
    static std::unordered_map<const LcOpState *, std::vector<LcOcomLock *>> registry;
    return registry;
}
} // namespace

LcOcomLock::LcOcomLock(int type) : m_type(type) {}

LcOcomLock::LcOcomLock(LcOpState *state, unsigned parts) : m_parts(parts), m_type(ePARTS)
{
    SetState(state);
}

LcOcomLock::LcOcomLock(const LcOpElementClass *elementClass, LcOpState *state, unsigned parts)
    : m_parts(parts), m_element_class(elementClass), m_type(eELEMENT)
{
    SetState(state);
}

LcOcomLock::~LcOcomLock()
{
    m_write_depth = 0;
    ReleaseKernelLock();
    EndWatch();
    Unregister();
}

void LcOcomLock::Register()
{
    if (!m_state)
        return;
    std::lock_guard<std::mutex> lock(s_registry_lock);
    Registry()[m_state].push_back(this);
}

void LcOcomLock::Unregister()
{
    if (!m_state)
        return;
    std::lock_guard<std::mutex> lock(s_registry_lock);
    auto it = Registry().find(m_state);
    if (it == Registry().end())
        return;
    auto &locks = it->second;
    for (auto l = locks.begin(); l != locks.end(); ++l)
        if (*l == this) {
            locks.erase(l);
            break;
        }
    if (locks.empty())
        Registry().erase(it);
}

void LcOcomLock::DetachAll(const LcOpState *state)
{
    std::vector<LcOcomLock *> locks;
    {
        std::lock_guard<std::mutex> lock(s_registry_lock);
        auto it = Registry().find(state);
        if (it == Registry().end())
            return;
        locks.swap(it->second);
        Registry().erase(it);
    }
    for (LcOcomLock *l : locks) {
        // Their data goes with the state; only a permanent lock's objects
        // own theirs.
        if (l->m_type != ePERMANENT)
            l->m_valid = 0;
        if (l->m_kernel_lock)
            l->m_state->Unlock(l->m_kernel_lock);
        l->m_kernel_lock = nullptr;
        l->EndWatch();
        l->m_state = nullptr;
    }
}

void LcOcomLock::SetState(LcOpState *state)
{
    if (state != m_state) {
        int depth = m_write_depth;
        m_write_depth = 0;
        ReleaseKernelLock();
        m_write_depth = depth;
        EndWatch();
        Unregister();
        m_state = state;
        Register();
    }
    StartWatch();
}

unsigned LcOcomLock::ClassPart() const
{
    if (m_type != eELEMENT || !m_element_class)
        return 0;
    return unsigned(m_element_class->GetShadowedPart());
}

void LcOcomLock::StartWatch()
{
    if (!m_state)
        return;
    if (!m_watch_lock)
        m_watch_lock = m_state->Lock(kScenePart, eACCESS_NOTIFY, this);
    if (m_type != eELEMENT || !m_element_class)
        return;
    if (!m_element_watch)
        m_element_watch = m_state->Lock(m_element_class, eACCESS_NOTIFY, this, 0);
    // The kernel may also change the element through a lock on the part the
    // class keeps (its own writes, undo and redo); a class locked as that
    // part is watched as it already.
    const bool lockedAsPart =
        (m_element_class->GetFlags() & eELEMENT_SHADOW) && m_element_class->GetShadowedType() == eLOCK_PARTS;
    const unsigned part = ClassPart();
    if (!m_part_watch && part && !lockedAsPart)
        m_part_watch = m_state->Lock(part, eACCESS_NOTIFY, this);
}

void LcOcomLock::EndOneWatch(LcOpLock *&watch)
{
    if (watch && m_state)
        m_state->Unlock(watch);
    watch = nullptr;
}

void LcOcomLock::EndWatch()
{
    EndOneWatch(m_watch_lock);
    EndOneWatch(m_element_watch);
    EndOneWatch(m_part_watch);
}

void LcOcomLock::Check(unsigned bits) const
{
    if ((bits & eCHECK_VALID) && !m_valid)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    if ((bits & eCHECK_WRITABLE) && m_type == eREAD_ONLY)
        throw LcOcomErr(LcOcomErr::eREAD_ONLY, 0);
    if ((bits & eCHECK_KERNEL_LOCK) && m_type != eWRITABLE && m_type != ePERMANENT && !m_kernel_lock)
        throw LcOcomErr(LcOcomErr::eLOCK_FAILED, 0);
}

int LcOcomLock::AcquireKernelLock()
{
    // An inner scoped write shares what the outer one holds (or lacks).
    if (m_write_depth++ == 0 && m_state && !m_kernel_lock) {
        if (m_type == ePARTS)
            m_kernel_lock = m_state->Lock(m_parts, eACCESS_WRITE, this);
        else if (m_type == eELEMENT)
            m_kernel_lock = m_state->Lock(m_element_class, eACCESS_WRITE, this, m_parts);
    }
    return (m_type == eWRITABLE || m_type == ePERMANENT || m_kernel_lock) ? 1 : 0;
}

void LcOcomLock::ReleaseKernelLock()
{
    if (m_write_depth > 0 && --m_write_depth > 0)
        return;
    if (m_kernel_lock && m_state) {
        // An element lock posts what the kernel locked for the class: a
        // shadow class (the scene lights) is locked as its part, which the
        // lock's own parts (the undo bits at most) do not name.
        unsigned parts = m_parts;
        if (m_type == eELEMENT)
            parts |= m_kernel_lock->GetParts();
        {
            // Other automation locks of the element are not invalidated by
            // a change made through the automation objects.
            LcOcomOwnWrite own(m_state);
            m_state->Update(m_kernel_lock, static_cast<Part>(parts & ~(unsigned(ePART_UNDO) | ePART_REDO)));
        }
        m_state->Unlock(m_kernel_lock);
    }
    m_kernel_lock = nullptr;
}

void LcOcomLock::Notify(unsigned parts, Access)
{
    if (!(parts & kScenePart)) {
        // Another writer changed the element this lock guards.
        if (parts & ClassPart())
            InvalidateForElementChange();
        return;
    }
    if (m_type != ePERMANENT)
        m_valid = 0;
    // Renewing may drop the set's last reference to this very lock: hold one
    // until the renewal is over.
    AddRef();
    if (LcOcomLockSet *set = m_state ? LcOcomLockSet::Of(m_state) : nullptr)
        set->Renew();
    Release();
}

void LcOcomLock::InvalidateForElementChange()
{
    const LcOcomLockSet *set = m_state ? LcOcomLockSet::Of(m_state) : nullptr;
    if (!set || !set->IsOwnWriteRunning())
        m_valid = 0;
}

void LcOcomLock::NotifyElement(const LcOpElementClass *elementClass, unsigned, Access)
{
    if (m_type == eELEMENT && elementClass && elementClass == m_element_class)
        InvalidateForElementChange();
}

void LcOcomLock::NotifyDelta(const LcOpElementClass *elementClass, const LcOpDelta *, unsigned parts,
                             Access access)
{
    NotifyElement(elementClass, parts, access);
}

int LcOcomLock::RevokeOk(LcOpLock *)
{
    return 1;
}

void LcOcomLock::Revoke(LcOpLock *lock)
{
    if (lock == m_kernel_lock)
        m_kernel_lock = nullptr;
    if (lock == m_watch_lock)
        m_watch_lock = nullptr;
    if (lock == m_element_watch)
        m_element_watch = nullptr;
    if (lock == m_part_watch)
        m_part_watch = nullptr;
}

void LcOcomLock::Release()
{
    if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

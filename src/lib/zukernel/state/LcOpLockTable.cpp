#include "state/LcOpLockTable.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "element/LcOpDeltaElement.h"
#include "element/LcOpElement.h"
#include "element/LcOpElementClass.h"
#include "error/LcUError.h"
#include "state/LcOpLock.h"
#include "state/LcOpNotify.h"
#include "state/LcOpState.h"

namespace
{

int IsSinglePartOrNone(unsigned mask)
{
    return (mask & (mask - 1)) == 0;
}

// A held lock and a request conflict when their masks share a bit, they
// name the same object (or one of them names none) and one of them writes.
int Conflicts(const LcOpLock *held, const void *object, unsigned parts, LcOpPluginEnum::Access access)
{
    if ((held->m_parts & parts) == 0)
        return 0;
    if (held->m_object && object && held->m_object != object)
        return 0;
    return held->m_access == LcOpPluginEnum::eACCESS_WRITE || access == LcOpPluginEnum::eACCESS_WRITE;
}

} // namespace

LcOpLockTable::Host::~Host() = default;

int LcOpLockTable::Host::RecordUndo(LcOpLock *, const LcOpElementClass *, int)
{
    return 0;
}

LcOpElement *LcOpLockTable::Host::GetHostElement(int)
{
    return nullptr;
}

void LcOpLockTable::Host::ReactToUpdate(const LcOpLock *, unsigned) {}

void LcOpLockTable::Host::BeginEditEvent(const char *) {}

void LcOpLockTable::Host::EndEditEvent() {}

LcOpLockTable::LcOpLockTable(Host *host) : m_host(host ? host : &m_inert_host)
{
    Restock();
}

LcOpLockTable::~LcOpLockTable()
{
    delete m_spare;
    for (LcOpLock *lock : m_held)
        delete lock;
    for (Watch &watch : m_watches)
        delete watch.m_lock;
}

const LcOpElementClass *LcOpLockTable::FindClassForParts(unsigned parts)
{
    parts &= ~(unsigned)ePART_UNDO_REDO;
    if (!parts)
        return nullptr;
    unsigned lowest = parts & (~parts + 1);
    // When two classes shadow the same part the one with the higher index
    // (registered later) owns it, as in the kernel's part table: its element
    // is the one a change of the part records for undo.
    for (int i = LcOpElement::GetNumElements() - 1; i >= 0; --i) {
        const LcOpElementClass *c = LcOpElement::GetClass(i);
        if (c && (unsigned)c->GetShadowedPart() == lowest)
            return c;
    }
    return nullptr;
}

int LcOpLockTable::FindHeld(const LcOpLock *lock) const
{
    for (size_t i = 0; i < m_held.size(); ++i)
        if (m_held[i] == lock)
            return (int)i;
    return -1;
}

int LcOpLockTable::FindWatch(const LcOpLock *lock) const
{
    for (size_t i = 0; i < m_watches.size(); ++i)
        if (m_watches[i].m_lock == lock && !m_watches[i].m_released)
            return (int)i;
    return -1;
}

int LcOpLockTable::IsLocked(const LcOpLock *lock) const
{
    return lock && (FindHeld(lock) >= 0 || FindWatch(lock) >= 0);
}

int LcOpLockTable::GetNumWatchLocks() const
{
    int n = 0;
    for (int count : m_live_watches)
        n += count;
    return n;
}

int LcOpLockTable::HasHeldWrites() const
{
    for (const LcOpLock *lock : m_held)
        if (lock->m_access == eACCESS_WRITE)
            return 1;
    return 0;
}

LcOpLock *LcOpLockTable::Lock(const LcOpStateEvent *event, Access access, LcOpNotify *notify)
{
    if (!event || !notify)
        return nullptr;
    return Request(eLOCK_EVENT, event, ePART_EVENT, access, notify, 0);
}

LcOpLock *LcOpLockTable::Lock(const LcOpElementClass *elementClass, Access access, LcOpNotify *notify,
                              unsigned parts)
{
    if (!elementClass || !notify || (parts & ~(unsigned)ePART_UNDO_REDO))
        return nullptr;
    unsigned part = elementClass->GetShadowedPart();
    if ((elementClass->GetFlags() & eELEMENT_SHADOW) && elementClass->GetShadowedType() == eLOCK_PARTS)
        return Request(eLOCK_PARTS, nullptr, parts | part, access, notify, 0);
    return Request(eLOCK_ELEMENT, elementClass, parts | part, access, notify, 0);
}

LcOpLock *LcOpLockTable::Lock(const LcOaFragment *fragment, unsigned parts, Access access, LcOpNotify *notify)
{
    if (!fragment || !notify || (parts & ePART_NOT_FRAGMENT))
        return nullptr;
    return Request(eLOCK_FRAGMENT, fragment, parts, access, notify, 0);
}

LcOpLock *LcOpLockTable::Lock(const LcOaNode *node, unsigned parts, Access access, LcOpNotify *notify)
{
    if (!node || !notify || (parts & ePART_NOT_NODE))
        return nullptr;
    return Request(eLOCK_NODE, node, parts, access, notify, 0);
}

LcOpLock *LcOpLockTable::Lock(unsigned parts, Access access, LcOpNotify *notify)
{
    if (!notify)
        return nullptr;
    if ((parts & ePART_CURRENT_VIEW) && m_host->IsCopyingCurrentView())
        return nullptr;
    return Request(eLOCK_PARTS, nullptr, parts, access, notify, 0);
}

LcOpLock *LcOpLockTable::LockWrite(unsigned parts, int force)
{
    return Request(eLOCK_PARTS, nullptr, parts, eACCESS_WRITE, nullptr, force);
}

void LcOpLockTable::Restock()
{
    if (!m_spare)
        m_spare = new (std::nothrow) LcOpLock();
    // Room for one more held lock, so that the forced request taking the
    // reserve record needs no memory to be listed either.
    if (m_held.size() == m_held.capacity()) {
        try {
            m_held.reserve(m_held.size() < 4 ? 8 : m_held.size() * 2);
        } catch (const std::bad_alloc &) {
        }
    }
}

LcOpLock *LcOpLockTable::NewRecord(int force)
{
    LcOpLock *lock = new (std::nothrow) LcOpLock();
    if (!lock && force)
        std::swap(lock, m_spare);
    Restock();
    return lock;
}

int LcOpLockTable::RevokeConflicts(LockType, const void *object, unsigned parts, Access access, int force)
{
    if (m_held.empty())
        return 1;
    // A snapshot, newest first: a holder told of its loss may release or
    // take other locks, so each one is checked to be still held. Without
    // memory for it nothing is revoked and the request is refused.
    std::vector<LcOpLock *> held;
    try {
        held.assign(m_held.rbegin(), m_held.rend());
    } catch (const std::bad_alloc &) {
        return 0;
    }
    for (LcOpLock *lock : held) {
        if (FindHeld(lock) < 0 || !Conflicts(lock, object, parts, access))
            continue;
        LcOpNotify *holder = lock->m_notify;
        if (!holder)
            return 0;
        if (!force && !holder->RevokeOk(lock))
            return 0;
        holder->Revoke(lock);
        if (FindHeld(lock) >= 0)
            RemoveHeld(lock);
    }
    return 1;
}

LcOpLock *LcOpLockTable::Request(LockType type, const void *object, unsigned parts, Access access,
                                 LcOpNotify *notify, int force)
{
    if ((unsigned)access > eACCESS_END_WRITE)
        return nullptr;
    int noUndo = (parts & ePART_UNDO) || m_undo_off;
    unsigned mask = parts & ~(unsigned)ePART_UNDO_REDO;
    if (access == eACCESS_WRITE && notify && (!IsSinglePartOrNone(mask) || (mask & ePART_KERNEL_ONLY)))
        return nullptr;
    // Made before the conflicts are revoked, so that the new lock never
    // reuses the memory of one revoked for it: a revoked holder's stale
    // handle then never names the lock that replaced it.
    LcOpLock *lock = NewRecord(force);
    if (!lock)
        return nullptr;
    if ((access == eACCESS_READ || access == eACCESS_WRITE) &&
        !RevokeConflicts(type, object, mask, access, force)) {
        delete lock;
        return nullptr;
    }
    lock->m_parts = mask;
    lock->m_access = access;
    lock->m_notify = notify;
    lock->m_lock_type = type;
    lock->m_object = object;
    // A list that cannot grow refuses the request and stays as it was.
    try {
        if (access == eACCESS_READ || access == eACCESS_WRITE)
            m_held.push_back(lock);
        else
            m_watches.push_back(Watch{lock, 0, mask, access, type, notify, object});
    } catch (const std::bad_alloc &) {
        delete lock;
        return nullptr;
    }
    if (access != eACCESS_READ && access != eACCESS_WRITE)
        ++m_live_watches[access];
    if (access == eACCESS_WRITE)
        GrantWrite(lock, noUndo);
    return lock;
}

void LcOpLockTable::GrantWrite(LcOpLock *lock, int noUndo)
{
    if (lock->m_lock_type == eLOCK_PARTS && lock->m_parts == ePART_GLOBAL_PROPS)
        m_host->KeepGlobalProps();
    if (m_edit_depth == 0)
        Deliver(lock->m_parts, eACCESS_BEGIN_WRITE, lock, lock->m_notify, eREACH_ALL);
    // The begin-write watchers may have revoked the new lock.
    if (FindHeld(lock) < 0)
        return;
    if (!lock->m_notify && m_undo_action == LcOpElementRWContext::eACTION_DO)
        return;
    const LcOpElementClass *covered = lock->m_lock_type == eLOCK_ELEMENT
                                          ? static_cast<const LcOpElementClass *>(lock->m_object)
                                          : FindClassForParts(lock->m_parts);
    int recorded = m_host->RecordUndo(lock, covered, noUndo);
    if (!recorded && covered && (covered->GetFlags() & eELEMENT_DELTA)) {
        LcOpElement *element = m_host->GetHostElement(covered->GetIndex());
        if (element)
            static_cast<LcOpDeltaElement *>(element)->ApplyForwardDelta(m_undo_action);
    }
    lock->m_undo_class = covered;
}

void LcOpLockTable::Update(LcOpLock *lock, unsigned parts)
{
    if (!lock || FindHeld(lock) < 0 || lock->m_access != eACCESS_WRITE)
        return;
    unsigned posted = parts & ~(unsigned)ePART_UNDO_REDO;
    if (lock->m_lock_type == eLOCK_ELEMENT)
        posted = lock->m_parts;
    else if (lock->m_lock_type == eLOCK_EVENT)
        posted = ePART_EVENT;
    if (!m_host->AcceptUpdate(lock, posted))
        return;
    if (m_undo_action == LcOpElementRWContext::eACTION_UNDO)
        posted |= ePART_UNDO;
    else if (m_undo_action == LcOpElementRWContext::eACTION_REDO)
        posted |= ePART_REDO;

    if (m_edit_depth > 0) {
        if (m_has_pending && m_pending_writer != lock->m_notify)
            FlushPending();
        Deliver(posted, eACCESS_NOTIFY, lock, lock->m_notify, eREACH_OBJECTS);
        m_pending |= posted;
        m_has_pending = 1;
        m_pending_writer = lock->m_notify;
        return;
    }
    m_host->ReactToUpdate(lock, posted);
    Deliver(posted, eACCESS_NOTIFY, lock, lock->m_notify, eREACH_ALL);
}

void LcOpLockTable::UpdateNow(LcOpLock *lock, unsigned parts)
{
    if (!lock || FindHeld(lock) < 0 || lock->m_access != eACCESS_WRITE)
        return;
    unsigned posted = parts & ~(unsigned)ePART_UNDO_REDO;
    if (!m_host->AcceptUpdate(lock, posted))
        return;
    Deliver(posted, eACCESS_NOTIFY, lock, lock->m_notify, eREACH_ALL);
}

void LcOpLockTable::FlushPending()
{
    if (!m_has_pending)
        return;
    LcOpLock collected;
    collected.m_parts = m_pending;
    collected.m_access = eACCESS_WRITE;
    collected.m_notify = const_cast<LcOpNotify *>(m_pending_writer);
    unsigned posted = m_pending;
    const LcOpNotify *writer = m_pending_writer;
    m_pending = 0;
    m_has_pending = 0;
    m_pending_writer = nullptr;
    m_host->ReactToUpdate(&collected, posted);
    // Only the parts watches: the object watches were told at once.
    Deliver(posted, eACCESS_NOTIFY, &collected, writer, eREACH_ALL);
}

void LcOpLockTable::Deliver(unsigned posted, Access access, const LcOpLock *changed, const LcOpNotify *writer,
                            Reach reach)
{
    if (m_notify_depth + 1 >= kMaxNotifyDepth) {
        LcUError::Post(LcUError::eERROR, LcOpState::GetComponent(), "Aborting infinite loop");
        return;
    }
    // Nobody watches for this access: nothing to walk. (A release marked
    // during a delivery is compacted by the outermost one, still running.)
    if (m_live_watches[access] == 0)
        return;
    ++m_notify_depth;
    // Watches taken while this delivery runs are not told of this change.
    size_t count = m_watches.size();
    for (size_t i = 0; i < count && i < m_watches.size(); ++i) {
        const Watch &watch = m_watches[i];
        if (watch.m_access != access || watch.m_released || !watch.m_notify || watch.m_notify == writer)
            continue;
        if (watch.m_lock_type != eLOCK_ELEMENT && (watch.m_parts & posted) == 0)
            continue;
        if (watch.m_lock_type == eLOCK_PARTS) {
            if (reach == eREACH_OBJECTS)
                continue;
            // The common case, told here directly.
            watch.m_notify->Notify((posted & watch.m_parts) | (posted & ePART_UNDO_REDO), access);
            continue;
        }
        if (watch.m_lock_type != changed->m_lock_type || watch.m_object != changed->m_object)
            continue;
        // Told from a copy: a watcher may take watches and so move the list.
        Tell(Watch(watch), posted, access, changed);
    }
    --m_notify_depth;
    if (m_notify_depth == 0 && m_watches_released)
        CompactWatches();
}

void LcOpLockTable::Tell(const Watch &watch, unsigned posted, Access access, const LcOpLock *changed)
{
    LcOpNotify *notify = watch.m_notify;
    unsigned mask = (posted & watch.m_parts) | (posted & ePART_UNDO_REDO);
    switch (watch.m_lock_type) {
    case eLOCK_PARTS:
        notify->Notify(mask, access);
        break;
    case eLOCK_NODE:
        notify->NotifyNode(static_cast<const LcOaNode *>(changed->m_object), mask, access);
        break;
    case eLOCK_FRAGMENT:
        notify->NotifyFragment(static_cast<const LcOaFragment *>(changed->m_object), mask, access);
        break;
    case eLOCK_EVENT:
        notify->NotifyEvent(static_cast<const LcOpStateEvent *>(changed->m_object), access);
        break;
    case eLOCK_ELEMENT: {
        const LcOpElementClass *c = static_cast<const LcOpElementClass *>(watch.m_object);
        unsigned flags = posted & ePART_UNDO_REDO;
        const LcOpDelta *delta = nullptr;
        if (c->GetFlags() & eELEMENT_DELTA) {
            if (LcOpElement *element = m_host->GetHostElement(c->GetIndex())) {
                const LcOpDeltaElement *de = static_cast<const LcOpDeltaElement *>(element);
                if (access == eACCESS_NOTIFY)
                    delta = de->GetNotifyDelta() ? de->GetNotifyDelta() : de->GetBackwardDelta(m_undo_action);
                else if (access == eACCESS_BEGIN_WRITE)
                    delta = de->GetForwardDelta(m_undo_action);
            }
        }
        if (delta)
            notify->NotifyDelta(c, delta, flags, access);
        else
            notify->NotifyElement(c, flags, access);
        break;
    }
    }
}

void LcOpLockTable::RemoveHeld(LcOpLock *lock)
{
    int i = FindHeld(lock);
    if (i < 0)
        return;
    m_held.erase(m_held.begin() + i);
    delete lock;
    // A reserve record used up while memory had run out is made again
    // once locks are given back.
    Restock();
}

void LcOpLockTable::CompactWatches()
{
    auto released = [](const Watch &watch) {
        if (!watch.m_released)
            return false;
        delete watch.m_lock;
        return true;
    };
    m_watches.erase(std::remove_if(m_watches.begin(), m_watches.end(), released), m_watches.end());
    m_watches_released = 0;
}

void LcOpLockTable::Unlock(LcOpLock *lock)
{
    if (!lock)
        return;
    // The held locks are few, the watches many: a held lock is looked for
    // among its own first.
    int w = FindHeld(lock) >= 0 ? -1 : FindWatch(lock);
    if (w >= 0) {
        --m_live_watches[m_watches[(size_t)w].m_access];
        if (m_notify_depth > 0) {
            m_watches[(size_t)w].m_released = 1;
            m_watches_released = 1;
        } else {
            m_watches.erase(m_watches.begin() + w);
            delete lock;
        }
        return;
    }
    if (FindHeld(lock) < 0)
        return;
    if (lock->m_access == eACCESS_READ) {
        RemoveHeld(lock);
        return;
    }
    if (m_edit_depth == 0)
        Deliver(lock->m_parts, eACCESS_END_WRITE, lock, lock->m_notify, eREACH_ALL);
    // An end-write watcher may have released it already.
    if (FindHeld(lock) < 0)
        return;
    const LcOpElementClass *undoClass = lock->m_undo_class;
    if (undoClass && (undoClass->GetFlags() & eELEMENT_DELTA))
        if (LcOpElement *element = m_host->GetHostElement(undoClass->GetIndex()))
            static_cast<LcOpDeltaElement *>(element)->RemoveNotifyDelta();
    RemoveHeld(lock);
    if (m_edit_depth == 0 && !HasHeldWrites())
        m_host->CloseUndoRecord();
}

void LcOpLockTable::RevokeAll()
{
    // Taken out first: a holder told of its loss may unlock its other
    // locks, which are then no longer in the lists and are left alone.
    std::vector<LcOpLock *> held;
    held.swap(m_held);
    std::vector<Watch> watches;
    watches.swap(m_watches);
    m_watches_released = 0;
    for (int &count : m_live_watches)
        count = 0;
    for (LcOpLock *lock : held) {
        if (lock->m_notify)
            lock->m_notify->Revoke(lock);
        delete lock;
    }
    for (Watch &watch : watches) {
        if (!watch.m_released && watch.m_lock->m_notify)
            watch.m_lock->m_notify->Revoke(watch.m_lock);
        delete watch.m_lock;
    }
}

void LcOpLockTable::BeginEdit(const char *name)
{
    if (m_edit_depth++ == 0)
        m_host->BeginEditEvent(name);
}

void LcOpLockTable::EndEdit()
{
    if (m_edit_depth == 0)
        return;
    if (--m_edit_depth > 0)
        return;
    FlushPending();
    m_host->EndEditEvent();
    if (!HasHeldWrites())
        m_host->CloseUndoRecord();
}

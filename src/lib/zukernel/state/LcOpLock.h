// LcOpLock: the record a lock request of the review state returns. The
// state owns it; a client holds it only as a handle until it passes it to
// Unlock (or the state revokes it). Locks are logical records with
// callbacks, not operating-system locks.
#pragma once

#include <cstddef>
#include <new>

#include "state/LcOpPluginEnum.h"

class LcOpElementClass;
class LcOpNotify;

class LcOpLock
{
public:
    using Access = LcOpPluginEnum::Access;

    LcOpLock() {}
    LcOpLock &operator=(const LcOpLock &other) = default;

    // Lock records come from a range of addresses in which none is used
    // twice, so a handle kept past its lock never names another lock.
    static void *operator new(std::size_t size);
    // Null instead of std::bad_alloc when no memory is left.
    static void *operator new(std::size_t size, const std::nothrow_t &) noexcept;
    static void operator delete(void *block, std::size_t size);

    unsigned GetParts() const { return m_parts; }
    Access GetAccess() const { return m_access; }
    LcOpNotify *GetNotify() const { return m_notify; }
    const LcOpElementClass *GetUndoClass() const { return m_undo_class; }
    LcOpPluginEnum::LockType GetLockType() const { return m_lock_type; }
    const void *GetObject() const { return m_object; }
    int IsWatch() const
    {
        return m_access == LcOpPluginEnum::eACCESS_NOTIFY ||
               m_access == LcOpPluginEnum::eACCESS_BEGIN_WRITE ||
               m_access == LcOpPluginEnum::eACCESS_END_WRITE;
    }

    // The requested mask without the undo and redo bits.
    unsigned m_parts = 0;
    Access m_access = LcOpPluginEnum::eACCESS_NOTIFY;
    LcOpNotify *m_notify = nullptr;
    const LcOpElementClass *m_undo_class = nullptr;
    LcOpPluginEnum::LockType m_lock_type = LcOpPluginEnum::eLOCK_PARTS;
    // The node, fragment, element class or event; none for a parts lock.
    const void *m_object = nullptr;
};

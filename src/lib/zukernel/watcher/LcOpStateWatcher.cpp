/*
 * Tracks the locks one object holds on a review state and turns nested write requests into a
 * single state lock. The BeginWrite overloads meet in BeginWriteInternal, which either counts a
 * repeat or takes a lock of the matching kind; EndWriteInternal undoes one level, and at the last
 * one posts the update and unlocks. The state can call Revoke at moments such as during that
 * update, so lock pointers are tested again after calls into it. New watches are refused while a
 * write is open.
 */
#include "watcher/LcOpStateWatcher.h"

#include <algorithm>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "state/LcOpState.h"

namespace
{

LcUComponent s_component;

// Returns 1 when the lock was found, which lets Revoke try the second list only if the first did
// not hold it.
int RemoveFrom(std::vector<LcOpLock *> *locks, LcOpLock *lock)
{
    auto at = std::find(locks->begin(), locks->end(), lock);
    if (at == locks->end())
        return 0;
    locks->erase(at);
    return 1;
}

} // namespace

LcOpStateWatcher::LcOpStateWatcher(LcOpState *state, unsigned mask)
{
    BeginWatch(state, mask);
}

LcOpStateWatcher::~LcOpStateWatcher()
{
    // Forced, so a write nested three deep is released at once. It has to come before EndWatch,
    // which clears the state pointer needed for unlocking.
    EndWriteInternal(0, 1);
    EndWatch();
}

void LcOpStateWatcher::BeginWatch(LcOpState *state, unsigned mask)
{
    // An open write lock belongs to the current state, so the watcher must not be moved to another
    // one until it is closed.
    if (m_write_count > 0)
        return;
    EndWatch();
    m_state = state;
    m_watch_mask = mask;
    // With a zero mask the state is still kept, so element and event watches can be added
    // afterwards.
    if (m_state && mask)
        m_watch_lock = m_state->Lock(mask, eACCESS_NOTIFY, this);
}

void LcOpStateWatcher::BeginNoWatch(LcOpState *state)
{
    m_state = state;
}

void LcOpStateWatcher::AddWatch(const LcOpElementClass *elementClass)
{
    if (m_write_count > 0 || !m_state)
        return;
    // A refused lock is not stored, so the lists hold no null entries.
    if (LcOpLock *lock = m_state->Lock(elementClass, eACCESS_NOTIFY, this, 0))
        m_element_locks.push_back(lock);
}

void LcOpStateWatcher::AddWatch(const LcOpStateEvent *event)
{
    if (m_write_count > 0 || !m_state)
        return;
    if (LcOpLock *lock = m_state->Lock(event, eACCESS_NOTIFY, this))
        m_event_locks.push_back(lock);
}

void LcOpStateWatcher::EndWatch()
{
    if (m_state) {
        if (m_watch_lock)
            m_state->Unlock(m_watch_lock);
        // Unlocking may call back; take the lists first.
        std::vector<LcOpLock *> elements;
        std::vector<LcOpLock *> events;
        elements.swap(m_element_locks);
        events.swap(m_event_locks);
        for (LcOpLock *lock : elements)
            m_state->Unlock(lock);
        for (LcOpLock *lock : events)
            m_state->Unlock(lock);
    }
    m_watch_lock = nullptr;
    m_element_locks.clear();
    m_event_locks.clear();
    m_state = nullptr;
}

int LcOpStateWatcher::BeginWrite(unsigned parts)
{
    return BeginWriteInternal(eDETAIL_PARTS, parts, nullptr);
}

int LcOpStateWatcher::BeginWrite(LcOaNode *node, unsigned parts)
{
    return BeginWriteInternal(eDETAIL_NODE, parts, node);
}

int LcOpStateWatcher::BeginWrite(LcOaFragment *fragment, unsigned parts)
{
    return BeginWriteInternal(eDETAIL_FRAGMENT, parts, fragment);
}

int LcOpStateWatcher::BeginWrite(const LcOpElementClass *elementClass, unsigned parts)
{
    return BeginWriteInternal(eDETAIL_ELEMENT, parts, elementClass);
}

int LcOpStateWatcher::BeginWrite(LcOpStateEvent *event)
{
    return BeginWriteInternal(eDETAIL_EVENT, ePART_EVENT, event);
}

int LcOpStateWatcher::BeginWriteInternal(DetailType type, unsigned mask, const void *object)
{
    if (!m_state)
        return 0;
    if (m_write_count > 0) {
        // Two BeginWrite(1) calls bring the count to 2; a BeginWrite(2) in between returns 0 and
        // leaves the count alone, so it must not be paired with an EndWrite.
        if (mask == m_write_mask && object == m_write_object) {
            ++m_write_count;
            return 1;
        }
        LcUError::Log("LcOpStateWatcher::BeginWriteInternal: Recursive lock failed, change in target\n");
        return 0;
    }
    // A held lock with a zero count occurs while EndWriteInternal is posting its update: a
    // listener is trying to write through the same watcher.
    if (m_write_lock) {
        LcUError::Log("LcOpStateWatcher::BeginWriteInternal: Lock failed, invoked from update\n");
        return 0;
    }
    m_write_mask = mask;
    m_write_object = object;
    switch (type) {
    case eDETAIL_PARTS:
        m_write_lock = m_state->Lock(mask, eACCESS_WRITE, this);
        break;
    case eDETAIL_NODE:
        m_write_lock = m_state->Lock(static_cast<const LcOaNode *>(object), mask, eACCESS_WRITE, this);
        break;
    case eDETAIL_FRAGMENT:
        m_write_lock = m_state->Lock(static_cast<const LcOaFragment *>(object), mask, eACCESS_WRITE, this);
        break;
    case eDETAIL_ELEMENT:
        m_write_lock =
            m_state->Lock(static_cast<const LcOpElementClass *>(object), eACCESS_WRITE, this, mask);
        break;
    case eDETAIL_EVENT:
        m_write_lock = m_state->Lock(static_cast<const LcOpStateEvent *>(object), eACCESS_WRITE, this);
        break;
    }
    // The count stays 0 on failure, so the mask and object just stored are not compared with those
    // of the next call.
    if (!m_write_lock)
        return 0;
    m_write_count = 1;
    return 1;
}

void LcOpStateWatcher::EndWrite(int notify)
{
    EndWriteInternal(notify, 0);
}

void LcOpStateWatcher::EndWriteInternal(int notify, int force)
{
    // Inner levels only count down, and their notify value is ignored; the outermost EndWrite
    // decides whether an update is posted.
    if (!force && m_write_count > 1) {
        --m_write_count;
        return;
    }
    // Cleared before the update while the lock is still set, which is how BeginWriteInternal
    // recognises a call made from inside it.
    m_write_count = 0;
    if (m_write_lock && m_state) {
        if (notify)
            m_state->Update(m_write_lock, (Part)(m_write_mask & ~(unsigned)ePART_UNDO_REDO));
        // The update may have revoked the lock.
        if (m_write_lock)
            m_state->Unlock(m_write_lock);
    }
    m_write_lock = nullptr;
}

void LcOpStateWatcher::Revoke(LcOpLock *lock)
{
    if (!lock)
        return;
    // The count is kept, so outstanding EndWrite calls still balance; they find no lock and post
    // nothing.
    if (lock == m_write_lock) {
        m_write_lock = nullptr;
        return;
    }
    if (lock == m_watch_lock) {
        m_watch_lock = nullptr;
        m_state = nullptr;
        return;
    }
    if (!RemoveFrom(&m_element_locks, lock))
        RemoveFrom(&m_event_locks, lock);
}

int LcOpStateWatcher::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpStateWatcher", __FILE__);
    // Only the first start brings up the components this one depends on; Terminate shuts them down
    // in the reverse order.
    if (!start.IsFirst())
        return 0;
    LcUError::Initialise();
    LcOpState::Initialise();
    return 1;
}

int LcOpStateWatcher::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpState::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcOpStateWatcher::IsInitialised()
{
    return s_component.IsInitialised();
}

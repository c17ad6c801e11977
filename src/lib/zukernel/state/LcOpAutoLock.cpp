/*
 * Takes a write lock on construction and, on destruction, posts the change and unlocks. The
 * constructors differ only in what they lock and which parts they store for that post. With no
 * state, or when no lock is granted, m_lock stays null and the destructor does nothing, so callers
 * test IsLocked.
 */
#include "state/LcOpAutoLock.h"

#include "element/LcOpElementClass.h"
#include "state/LcOpState.h"

LcOpAutoLock::LcOpAutoLock(LcOpState *state, unsigned parts) : m_state(state), m_parts(parts)
{
    if (m_state)
        m_lock = m_state->Lock(parts, eACCESS_WRITE, this);
}

LcOpAutoLock::LcOpAutoLock(const LcOaNode *node, LcOpState *state, unsigned parts)
    : m_state(state), m_parts(parts)
{
    if (m_state)
        m_lock = m_state->Lock(node, parts, eACCESS_WRITE, this);
}

LcOpAutoLock::LcOpAutoLock(const LcOaFragment *fragment, LcOpState *state, unsigned parts)
    : m_state(state), m_parts(parts)
{
    if (m_state)
        m_lock = m_state->Lock(fragment, parts, eACCESS_WRITE, this);
}

LcOpAutoLock::LcOpAutoLock(const LcOpElementClass *elementClass, LcOpState *state, unsigned parts)
    : m_state(state), m_parts(parts)
{
    if (m_state)
        m_lock = m_state->Lock(elementClass, eACCESS_WRITE, this, parts);
    // The part is added after the lock call, which gets the caller's parts alone; it is there for
    // the update posted at the end.
    if (elementClass && elementClass->GetShadowedType() == eLOCK_PARTS)
        m_parts |= elementClass->GetShadowedPart();
}

LcOpAutoLock::LcOpAutoLock(const LcOpStateEvent *event, LcOpState *state)
    : m_state(state), m_parts(ePART_EVENT)
{
    if (m_state)
        m_lock = m_state->Lock(event, eACCESS_WRITE, this);
}

LcOpAutoLock::~LcOpAutoLock()
{
    if (!m_lock)
        return;
    // The undo/redo bit may be part of the lock request, but it is masked out of the posted
    // change.
    m_state->Update(m_lock, (Part)(m_parts & ~ePART_UNDO_REDO));
    // The update may have revoked the lock (Revoke forgets it).
    if (m_lock)
        m_state->Unlock(m_lock);
}

void LcOpAutoLock::Revoke(LcOpLock *lock)
{
    if (lock == m_lock)
        m_lock = nullptr;
}

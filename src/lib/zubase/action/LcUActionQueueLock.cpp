/*
 * Takes the queue's edit lock on construction and gives it back on destruction, with the queue's
 * m_current_lock deciding which object is responsible for the unlock.
 */
#include "action/LcUActionQueueLock.h"

LcUActionQueueLock::LcUActionQueueLock(LcUActionQueue *queue, LcUActionQueue::EWaitType waitType)
    : m_queue(queue)
{
    if (m_queue && !m_queue->m_current_lock) {
        m_queue->LockForEdit(waitType);
        m_queue->m_current_lock = this;
    }
}

LcUActionQueueLock::~LcUActionQueueLock()
{
    if (IsLocked()) {
        // Cleared before unlocking, while the queue is still held for editing.
        m_queue->m_current_lock = nullptr;
        m_queue->UnlockForEdit();
    }
}

int LcUActionQueueLock::IsLocked() const
{
    return m_queue && m_queue->m_current_lock == this;
}

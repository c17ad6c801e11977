#include "thread/LcURecursiveLock.h"

#include "error/LcUError.h"
#include "platform/LcUSysThread.h"

LcURecursiveLock::LcURecursiveLock() = default;

LcURecursiveLock::~LcURecursiveLock()
{
    // Reported, then the members are destroyed anyway.
    if (m_count != 0)
        LcUError::Post(LcUError::eERROR, LcULock::GetComponent(), 17, this,
                       "LcURecursiveLock::~LcURecursiveLock");
}

// Takes the lock; the owner passes at once and only raises the count, any
// other thread waits until the count is back to zero. The guard is never
// held while waiting.
void LcURecursiveLock::Lock()
{
    LcUThreadId self = LcUSysThread::Self();
    m_guard.Lock();
    while (m_count != 0 && m_owner != self)
        m_free.Wait(m_guard);
    m_owner = self;
    ++m_count;
    m_guard.Unlock();
}

// Releases one hold of the owner. An Unlock of a free lock, or by a thread
// that does not own it, would let a second thread in beside the owner: it is
// posted as eERROR id 18 and changes nothing.
void LcURecursiveLock::Unlock()
{
    LcUThreadId self = LcUSysThread::Self();
    m_guard.Lock();
    if (m_count == 0 || m_owner != self) {
        m_guard.Unlock();
        LcUError::Post(LcUError::eERROR, LcULock::GetComponent(), 18, this, "LcURecursiveLock::Unlock");
        return;
    }
    int now_free = --m_count == 0;
    if (now_free)
        m_owner = LcUThreadId();
    m_guard.Unlock();
    if (now_free)
        m_free.Signal();
}

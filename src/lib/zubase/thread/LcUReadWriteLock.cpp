#include "thread/LcUReadWriteLock.h"

#include "error/LcUError.h"

LcUReadWriteLock::LcUReadWriteLock() = default;

LcUReadWriteLock::~LcUReadWriteLock()
{
    if (m_state != 0 || m_waiting_writers != 0)
        LcUError::Post(LcUError::eERROR, LcULock::GetComponent(), 19, this,
                       "LcUReadWriteLock::~LcUReadWriteLock");
}

// Enters as one more reader once no writer holds the lock or waits for it,
// then passes the signal on so that the next waiting reader enters too.
void LcUReadWriteLock::ReadLock()
{
    m_guard.Lock();
    while (m_state < 0 || m_waiting_writers != 0)
        m_readers.Wait(m_guard);
    ++m_state;
    m_guard.Unlock();
    m_readers.Signal();
}

void LcUReadWriteLock::ReadUnlock()
{
    m_guard.Lock();
    if (m_state <= 0) {
        m_guard.Unlock();
        LcUError::Post(LcUError::eERROR, LcULock::GetComponent(), 20, this, "LcUReadWriteLock::ReadUnlock");
        return;
    }
    int wake_writer = --m_state == 0 && m_waiting_writers != 0;
    m_guard.Unlock();
    if (wake_writer)
        m_writers.Signal();
}

void LcUReadWriteLock::WriteLock()
{
    m_guard.Lock();
    while (m_state != 0) {
        ++m_waiting_writers;
        m_writers.Wait(m_guard);
        --m_waiting_writers;
    }
    m_state = -1;
    m_guard.Unlock();
}

// Hands the lock to a waiting writer first; with none, lets the readers in.
void LcUReadWriteLock::WriteUnlock()
{
    m_guard.Lock();
    if (m_state >= 0) {
        m_guard.Unlock();
        LcUError::Post(LcUError::eERROR, LcULock::GetComponent(), 21, this, "LcUReadWriteLock::WriteUnlock");
        return;
    }
    m_state = 0;
    int writers_wait = m_waiting_writers != 0;
    m_guard.Unlock();
    if (writers_wait)
        m_writers.Signal();
    else
        m_readers.Signal();
}

int LcUReadWriteLock::GetState()
{
    m_guard.Lock();
    int state = m_state;
    m_guard.Unlock();
    return state;
}

int LcUReadWriteLock::GetWaitingWriters()
{
    m_guard.Lock();
    int waiting = m_waiting_writers;
    m_guard.Unlock();
    return waiting;
}

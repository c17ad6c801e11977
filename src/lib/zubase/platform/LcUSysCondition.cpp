#include "platform/LcUSysCondition.h"

#include "platform/LcUSysLock.h"

int LcUSysCondition::Create()
{
    if (m_created)
        return 0;
    if (pthread_mutex_init(&m_mutex, nullptr) != 0)
        return 0;
    if (pthread_cond_init(&m_cond, nullptr) != 0) {
        pthread_mutex_destroy(&m_mutex);
        return 0;
    }
    m_signalled = 1; // created signalled: the first wait passes
    m_created = 1;
    return 1;
}

int LcUSysCondition::WaitEvent()
{
    if (!m_created || pthread_mutex_lock(&m_mutex) != 0)
        return 0;
    while (!m_signalled) {
        if (pthread_cond_wait(&m_cond, &m_mutex) != 0) {
            pthread_mutex_unlock(&m_mutex);
            return 0;
        }
    }
    m_signalled = 0; // auto-reset: this waiter consumes the signal
    pthread_mutex_unlock(&m_mutex);
    return 1;
}

int LcUSysCondition::Wait(LcUSysLock &lock)
{
    // The lock is released before the wait and taken after it; a signal sent
    // in between stays in the flag, so it is not lost.
    // A caller that did not hold the lock is not given it afterwards.
    int released = lock.Unlock();
    int waited = WaitEvent();
    int taken = released ? lock.Lock() : 0;
    return released && waited && taken;
}

int LcUSysCondition::Signal()
{
    if (!m_created || pthread_mutex_lock(&m_mutex) != 0)
        return 0;
    m_signalled = 1;
    pthread_cond_signal(&m_cond);
    pthread_mutex_unlock(&m_mutex);
    return 1;
}

int LcUSysCondition::Destroy()
{
    if (!m_created)
        return 0;
    int ok = pthread_cond_destroy(&m_cond) == 0;
    ok = (pthread_mutex_destroy(&m_mutex) == 0) && ok;
    m_created = 0;
    return ok;
}

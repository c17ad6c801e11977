/*
 * Keeps a count under a mutex, with Inc signalling the condition that Dec sleeps on. The mutex
 * does not guard m_created, so Create must finish before other calls start and Destroy must follow
 * the last.
 */
#include "platform/LcUSysSemaphore.h"

int LcUSysSemaphore::Create()
{
    if (m_created)
        return 0;
    if (pthread_mutex_init(&m_mutex, nullptr) != 0)
        return 0;
    if (pthread_cond_init(&m_cond, nullptr) != 0) {
        pthread_mutex_destroy(&m_mutex);
        return 0;
    }
    m_count = 0;
    m_created = 1;
    return 1;
}

int LcUSysSemaphore::Inc()
{
    if (!m_created || pthread_mutex_lock(&m_mutex) != 0)
        return 0;
    int ok = m_count < eMAX_COUNT;
    if (ok) {
        ++m_count;
        pthread_cond_signal(&m_cond);
    }
    pthread_mutex_unlock(&m_mutex);
    return ok;
}

int LcUSysSemaphore::Dec()
{
    if (!m_created || pthread_mutex_lock(&m_mutex) != 0)
        return 0;
    // Rechecked after each wake-up, which may be spurious or come after another Dec took the unit.
    while (m_count == 0) {
        if (pthread_cond_wait(&m_cond, &m_mutex) != 0) {
            pthread_mutex_unlock(&m_mutex);
            return 0;
        }
    }
    --m_count;
    pthread_mutex_unlock(&m_mutex);
    return 1;
}

int LcUSysSemaphore::Destroy()
{
    if (!m_created)
        return 0;
    int ok = pthread_cond_destroy(&m_cond) == 0;
    // Destroying the mutex comes first in the expression so that it runs even when the condition
    // failed.
    ok = (pthread_mutex_destroy(&m_mutex) == 0) && ok;
    m_created = 0;
    return ok;
}

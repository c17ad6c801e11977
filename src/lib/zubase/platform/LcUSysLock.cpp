#include "platform/LcUSysLock.h"

// The mutex is recursive, as the lock of the original platform was: its
// owner may take it again. A recursive pthread mutex also refuses an unlock
// by a thread that does not own it (EPERM).
int LcUSysLock::Create()
{
    if (m_created)
        return 0;
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0)
        return 0;
    int ok = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
             pthread_mutex_init(&m_mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    m_created = ok ? 1 : 0;
    return m_created;
}

int LcUSysLock::Lock()
{
    return m_created && pthread_mutex_lock(&m_mutex) == 0;
}

int LcUSysLock::Unlock()
{
    return m_created && pthread_mutex_unlock(&m_mutex) == 0;
}

int LcUSysLock::Destroy()
{
    if (!m_created || pthread_mutex_destroy(&m_mutex) != 0)
        return 0;
    m_created = 0;
    return 1;
}

#pragma once

#include <pthread.h>

// A re-entrant mutex: the thread that holds it may take it again and must
// release it as often. Lowest layer of the locks: every operation maps to
// one system call and answers non-zero on success, 0 on failure.
// Construction and destruction do nothing; Create and Destroy are explicit.
class LcUSysLock
{
public:
    LcUSysLock() = default;
    ~LcUSysLock() = default;
    LcUSysLock(const LcUSysLock &) = delete;
    LcUSysLock &operator=(const LcUSysLock &) = delete;

    // Makes the mutex (not owned). 0 when it cannot be made or already exists.
    int Create();
    // Waits without time limit until the calling thread owns the mutex.
    int Lock();
    // Releases one hold; 0 when the calling thread does not hold the mutex.
    int Unlock();
    // Frees the mutex; 0 when it was never made or is still held.
    int Destroy();

    int IsCreated() const { return m_created; }

private:
    pthread_mutex_t m_mutex;
    int m_created = 0;
};

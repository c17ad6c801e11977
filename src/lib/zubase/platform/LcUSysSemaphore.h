#pragma once

#include <pthread.h>

// A counting semaphore with initial count 0 and maximum count 0x0FFFFFFF.
// Every operation answers non-zero on success, 0 on failure; construction
// and destruction do nothing, Create and Destroy are explicit.
class LcUSysSemaphore
{
public:
    enum
    {
        eMAX_COUNT = 0x0FFFFFFF
    };

    LcUSysSemaphore() = default;
    ~LcUSysSemaphore() = default;
    LcUSysSemaphore(const LcUSysSemaphore &) = delete;
    LcUSysSemaphore &operator=(const LcUSysSemaphore &) = delete;

    int Create();
    // Releases one: raises the count (0 when it is already at the maximum).
    int Inc();
    // Waits without time limit until the count is above 0, then lowers it.
    int Dec();
    int Destroy();

    int IsCreated() const { return m_created; }

private:
    pthread_mutex_t m_mutex;
    pthread_cond_t m_cond;
    unsigned m_count = 0;
    int m_created = 0;
};

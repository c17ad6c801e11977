#pragma once

#include "platform/LcUSysSemaphore.h"

// A counting semaphore, count 0 at construction, at most 0x0FFFFFFF.
class LcUSemaphore
{
public:
    LcUSemaphore();
    ~LcUSemaphore();
    LcUSemaphore(const LcUSemaphore &) = delete;
    LcUSemaphore &operator=(const LcUSemaphore &) = delete;

    // Releases one waiter (raises the count).
    void Inc();
    // Waits without time limit until the count is above 0, then lowers it.
    void Dec();

private:
    LcUSysSemaphore m_semaphore;
};

#pragma once

#include "platform/LcUThreadId.h"
#include "thread/LcUCondition.h"
#include "thread/LcULock.h"

// A lock that its owner may take again without blocking; other threads wait
// until the owner has called Unlock as often as Lock. Only the owner may
// unlock it: an Unlock by any other thread, or of a free lock, posts
// eERROR id 18 and changes nothing.
class LcURecursiveLock
{
public:
    LcURecursiveLock();
    ~LcURecursiveLock();
    LcURecursiveLock(const LcURecursiveLock &) = delete;
    LcURecursiveLock &operator=(const LcURecursiveLock &) = delete;

    void Lock();
    void Unlock();

private:
    LcULock m_guard;
    int m_count = 0;
    LcUThreadId m_owner;
    LcUCondition m_free; // signalled when the count falls to zero
};

#pragma once

#include "thread/LcULock.h"

// Holds an LcULock for the life of the object: locks in the constructor and
// unlocks in the destructor.
class LcUCritical
{
public:
    explicit LcUCritical(LcULock &lock) : m_lock(lock) { m_lock.Lock(); }
    ~LcUCritical() { m_lock.Unlock(); }
    LcUCritical(const LcUCritical &) = delete;
    LcUCritical &operator=(const LcUCritical &) = delete;

private:
    LcULock &m_lock;
};

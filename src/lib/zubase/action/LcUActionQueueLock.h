#pragma once
// LcUActionQueueLock: locks an action queue for editing for the life of the
// object. Only the outermost lock of a queue locks and unlocks it; a nested
// one does nothing, so functions that need the lock can take it whether or
// not their caller holds it already.

#include "action/LcUActionQueue.h"

class LcUActionQueueLock
{
public:
    LcUActionQueueLock(LcUActionQueue *queue, LcUActionQueue::EWaitType waitType);
    ~LcUActionQueueLock();
    LcUActionQueueLock(const LcUActionQueueLock &) = delete;
    LcUActionQueueLock &operator=(const LcUActionQueueLock &) = delete;

    // Whether this object is the queue's current lock.
    int IsLocked() const;

private:
    LcUActionQueue *m_queue;
};

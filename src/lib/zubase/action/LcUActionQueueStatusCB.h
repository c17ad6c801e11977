#pragma once
// LcUActionQueueStatusCB: told how full an action queue is, as the percentage
// of its maximum that is waiting (100 when an add found it full). Called on
// the owner's thread, only when the value changed.

class LcUActionQueueStatusCB
{
public:
    virtual ~LcUActionQueueStatusCB() = default;
    virtual void UpdateLoading(int percent) = 0;
};

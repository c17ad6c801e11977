#pragma once

#include "platform/LcUSysCondition.h"

class LcULock;

// An auto-reset event, created signalled: a signal wakes exactly one waiter
// or, when nobody waits, lets the next wait pass (a signal is never lost),
// and the first wait after construction passes at once. Waiters re-test
// their own predicate after waking.
class LcUCondition
{
public:
    LcUCondition();
    ~LcUCondition();
    LcUCondition(const LcUCondition &) = delete;
    LcUCondition &operator=(const LcUCondition &) = delete;

    // Releases lock once, waits for the event without time limit, takes lock
    // again.
    void Wait(LcULock &lock);
    // Sets the event.
    void Signal();

private:
    LcUSysCondition m_condition;
};

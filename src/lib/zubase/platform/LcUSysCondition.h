#pragma once

#include <pthread.h>

class LcUSysLock;

// An auto-reset event: a flag under a mutex with a condition variable.
// It is created signalled, so the first wait passes at once. A signal wakes
// exactly one waiter, or, when nobody waits, lets the next wait pass: the
// wait always tests the flag, so a signal sent before the wait is not lost.
// Users re-test their own predicate after waking.
class LcUSysCondition
{
public:
    LcUSysCondition() = default;
    ~LcUSysCondition() = default;
    LcUSysCondition(const LcUSysCondition &) = delete;
    LcUSysCondition &operator=(const LcUSysCondition &) = delete;

    int Create();
    // Releases lock once, waits for the event without time limit, takes lock
    // again. 1 only when all three steps succeed.
    int Wait(LcUSysLock &lock);
    // Waits for the event alone (no outer lock).
    int WaitEvent();
    // Sets the event.
    int Signal();
    int Destroy();

    int IsCreated() const { return m_created; }

private:
    pthread_mutex_t m_mutex;
    pthread_cond_t m_cond;
    int m_signalled = 0;
    int m_created = 0;
};

#pragma once
// A bounded, thread-safe traversal queue for many producers and one
// consumer. Every field is read and changed under the mutex; the conditions
// are events, so a signal given before the other side waits is not lost.
//
// Remove returns, in order of preference: a pending high code, the oldest
// item, a pending low code. Producers wait while the ring is full (Enter) or
// while a code of the same kind is pending (EnterHigh, EnterLow).

#include "thread/LcUCondition.h"
#include "thread/LcULock.h"
#include "traversal/LcOcTraversalQueue.h"

class LcOcTraversalFIFO : public LcOcTraversalQueue
{
public:
    // A capacity below 1 is taken as 1 (the fault is posted).
    explicit LcOcTraversalFIFO(int capacity);
    ~LcOcTraversalFIFO() override;

    void Flush() override;
    // A code of 0 is indistinguishable from none and is ignored.
    void EnterLow(int code) override;
    void EnterHigh(int code) override;
    void Enter(void *item) override;
    int Remove(void **item) override;
    void Clear() override;

    int GetCapacity() const { return m_capacity; }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

protected:
    // Call with the lock held.
    int IsEmpty() const { return m_count == 0; }
    int IsFull() const { return m_count >= m_capacity; }

private:
    void **m_ring;
    int m_capacity;
    void **m_write;
    void **m_read;
    int m_count;
    int m_high_code;
    int m_low_code;
    LcULock m_lock;
    LcUCondition m_not_empty;
    LcUCondition m_not_full;
    int m_consumer_waiting;
    LcUCondition m_idle;
    // Producers of codes wait on events of their own, so that a wake-up
    // meant for a producer of items is never taken by one of them.
    LcUCondition m_high_free;
    LcUCondition m_low_free;
    void *m_fallback = nullptr;
};

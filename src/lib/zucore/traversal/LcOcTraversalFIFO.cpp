// A bounded ring of items and two pending codes, guarded by one mutex.
//
// Every wait takes the lock, tests, and when the test fails waits on an
// event (LcUCondition::Wait releases the lock while it waits and takes it
// again). The events are auto-reset and remember a signal given while nobody
// waits, so a change made between the test and the wait is never missed.
// Each event has waiters of one kind only, each waiter re-tests after waking,
// and a producer of items that leaves room behind passes the wake-up on, so
// that several producers waiting for room all get in.

#include "traversal/LcOcTraversalFIFO.h"

#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "thread/LcUThread.h"

namespace
{
LcUComponent s_component;
}

int LcOcTraversalFIFO::Initialise()
{
    int first = s_component.Initialise("LcOcTraversalFIFO", "zucore traversal/LcOcTraversalFIFO.cpp");
    if (first) {
        LcULock::Initialise();
        LcUThread::Initialise();
        LcOcTraversalQueue::Initialise();
        LcUError::Initialise();
    }
    return first;
}

int LcOcTraversalFIFO::Terminate()
{
    int last = s_component.Terminate();
    if (last) {
        LcUError::Terminate();
        LcOcTraversalQueue::Terminate();
        LcUThread::Terminate();
        LcULock::Terminate();
    }
    return last;
}

int LcOcTraversalFIFO::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOcTraversalFIFO::GetComponent()
{
    return &s_component;
}

LcOcTraversalFIFO::LcOcTraversalFIFO(int capacity)
    : m_ring(nullptr), m_capacity(capacity), m_write(nullptr), m_read(nullptr), m_count(0), m_high_code(0),
      m_low_code(0), m_consumer_waiting(0)
{
    if (m_capacity < 1) {
        LcUError::Post(LcUError::ePRECONDITION, &s_component, "Traversal FIFO capacity %d taken as 1",
                       capacity);
        m_capacity = 1;
    }
    std::size_t bytes = static_cast<std::size_t>(m_capacity) * sizeof(void *);
    if (bytes <= 0xffffffffu)
        m_ring = static_cast<void **>(LcUMemory::Malloc(static_cast<unsigned>(bytes)));
    if (!m_ring) {
        // The queue still works, with room for one item.
        LcUError::Post(LcUError::eERROR, &s_component, "No memory for a traversal FIFO of %d entries",
                       capacity);
        m_capacity = 1;
        m_ring = &m_fallback;
    }
    m_write = m_ring;
    m_read = m_ring;
    // The events start signalled; waits re-test, so that first pass is
    // harmless.
}

LcOcTraversalFIFO::~LcOcTraversalFIFO()
{
    if (m_ring != &m_fallback)
        LcUMemory::Free(m_ring);
}

void LcOcTraversalFIFO::Enter(void *item)
{
    m_lock.Lock();
    while (IsFull())
        m_not_full.Wait(m_lock);
    *m_write = item;
    if (++m_write == m_ring + m_capacity)
        m_write = m_ring;
    ++m_count;
    int roomLeft = !IsFull();
    m_lock.Unlock();
    m_not_empty.Signal();
    if (roomLeft)
        m_not_full.Signal();
}

void LcOcTraversalFIFO::EnterHigh(int code)
{
    m_lock.Lock();
    while (m_high_code != 0)
        m_high_free.Wait(m_lock);
    m_high_code = code;
    m_lock.Unlock();
    m_not_empty.Signal();
}

void LcOcTraversalFIFO::EnterLow(int code)
{
    m_lock.Lock();
    while (m_low_code != 0)
        m_low_free.Wait(m_lock);
    m_low_code = code;
    m_lock.Unlock();
    m_not_empty.Signal();
}

int LcOcTraversalFIFO::Remove(void **item)
{
    m_lock.Lock();
    while (IsEmpty() && m_high_code == 0 && m_low_code == 0) {
        m_consumer_waiting = 1;
        // Signalled outside the lock, as every signal here.
        m_lock.Unlock();
        m_idle.Signal();
        m_lock.Lock();
        if (!IsEmpty() || m_high_code != 0 || m_low_code != 0)
            break;
        m_not_empty.Wait(m_lock);
    }
    int result = 0;
    int took = 0; // 1 high code, 2 item, 3 low code
    if (m_high_code != 0) {
        result = m_high_code;
        m_high_code = 0;
        took = 1;
    } else if (!IsEmpty()) {
        took = 2;
        *item = *m_read;
        if (++m_read == m_ring + m_capacity)
            m_read = m_ring;
        --m_count;
    } else {
        result = m_low_code;
        m_low_code = 0;
        took = 3;
    }
    m_consumer_waiting = 0;
    m_lock.Unlock();
    if (took == 1)
        m_high_free.Signal();
    else if (took == 3)
        m_low_free.Signal();
    m_not_full.Signal();
    return result;
}

void LcOcTraversalFIFO::Flush()
{
    m_lock.Lock();
    while (!(IsEmpty() && m_high_code == 0 && m_low_code == 0 && m_consumer_waiting))
        m_idle.Wait(m_lock);
    m_lock.Unlock();
    // Another thread flushing at the same time re-tests too.
    m_idle.Signal();
}

void LcOcTraversalFIFO::Clear()
{
    m_lock.Lock();
    m_count = 0;
    m_write = m_ring;
    m_read = m_ring;
    m_lock.Unlock();
    m_not_full.Signal();
}

#pragma once

#include "thread/LcUCondition.h"
#include "thread/LcULock.h"

// A reader-writer lock that prefers writers: a reader does not enter while a
// writer holds the lock or waits for it.
class LcUReadWriteLock
{
public:
    LcUReadWriteLock();
    ~LcUReadWriteLock();
    LcUReadWriteLock(const LcUReadWriteLock &) = delete;
    LcUReadWriteLock &operator=(const LcUReadWriteLock &) = delete;

    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

    // Snapshots for diagnostics and tests: readers inside when positive, -1
    // while a writer holds the lock, 0 when free; and the writers waiting.
    int GetState();
    int GetWaitingWriters();

private:
    LcULock m_guard;
    int m_state = 0; // readers inside when positive, -1 for the writer, 0 free
    int m_waiting_writers = 0;
    LcUCondition m_readers;
    LcUCondition m_writers;
};

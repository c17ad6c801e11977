// Cost of the lock primitives, uncontended and with every benchmark thread
// contending for one lock.

#include <benchmark/benchmark.h>

#include "thread/LcUCritical.h"
#include "thread/LcULock.h"
#include "thread/LcUReadWriteLock.h"
#include "thread/LcURecursiveLock.h"
#include "thread/LcUSemaphore.h"

namespace
{

// The locks and the counter are at namespace scope because the library runs a benchmark function
// in several threads at once; locals would give each thread its own lock and no contention. The
// plain counter is touched only while a lock is held.
LcULock g_lock;
LcURecursiveLock g_recursive;
LcUReadWriteLock g_read_write;
long g_counter = 0;

void BM_LockUnlock(benchmark::State &state)
{
    for (auto _ : state) {
        LcUCritical hold(g_lock);
        benchmark::DoNotOptimize(++g_counter);
    }
}
// Runs with 1, 2, 4 and 8 threads. Wall time is used because a blocked thread spends little CPU
// time, which would hide the waiting.
BENCHMARK(BM_LockUnlock)->ThreadRange(1, 8)->UseRealTime();

void BM_RecursiveLockUnlock(benchmark::State &state)
{
    for (auto _ : state) {
        g_recursive.Lock();
        benchmark::DoNotOptimize(++g_counter);
        g_recursive.Unlock();
    }
}
BENCHMARK(BM_RecursiveLockUnlock)->ThreadRange(1, 8)->UseRealTime();

// Mostly readers, one write in 64, as a shared cache sees it.
void BM_ReadWriteMostlyReads(benchmark::State &state)
{
    long i = 0;
    for (auto _ : state) {
        // The count is per thread: passes 1 to 63 read and pass 64 writes.
        if ((++i & 63) == 0) {
            g_read_write.WriteLock();
            benchmark::DoNotOptimize(++g_counter);
            g_read_write.WriteUnlock();
        } else {
            g_read_write.ReadLock();
            benchmark::DoNotOptimize(g_counter);
            g_read_write.ReadUnlock();
        }
    }
}
BENCHMARK(BM_ReadWriteMostlyReads)->ThreadRange(1, 8)->UseRealTime();

void BM_SemaphoreIncDec(benchmark::State &state)
{
    // Local and run by a single thread, so this pair is measured uncontended.
    LcUSemaphore semaphore;
    for (auto _ : state) {
        semaphore.Inc();
        semaphore.Dec();
    }
}
BENCHMARK(BM_SemaphoreIncDec);

} // namespace

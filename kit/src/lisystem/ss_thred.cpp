// Thread services of a single-threaded kit: a created thread runs on the
// thread that joins it; locks, signals and semaphores keep their shape for
// a build with real threads. The recursive lock is a real one: render
// threads that the application starts share the lists it guards. Thread
// handles are keys of the thread table, never pointers.
#include "limemman.h"
#include "ss_state.h"

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

namespace
{

constexpr LtNat32 kThreadBuckets = 67;

struct RlThreadRecord
{
    LtNat32 parent;
    void *argument;
    LtThreadFunc function;
    LtNat32 handle;
    LtNat32 number;
    RlClockSet *clocks;
};

LtNat32 g_nextThreadHandle = 0;

} // namespace

// Threads created and not yet joined, by handle. The table is ours rather
// than a kit hash table because it outlives the kit's free lists at
// terminate.
struct RlThreadTable
{
    std::unordered_map<LtNat32, RlThreadRecord *> records;
};

struct RlRecursiveLock
{
    void *cell = nullptr;
    LtNat32 owner = 0;
    // How often the holder has taken it; read and written by the holder only.
    int depth = 0;
    void *second = nullptr;
    void *third = nullptr;
    std::recursive_mutex mutex;
    std::atomic<std::thread::id> holder{};
};

LtStatus RlThreadTableInitialise()
{
    RlSystemState *st = g_rlState;
    st->liveThreads = 0;
    st->threadTable = new (std::nothrow) RlThreadTable;
    if (!st->threadTable)
        return 0x20000006;
    st->threadTable->records.reserve(kThreadBuckets);
    return 0;
}

LtStatus RlThreadTableTerminate()
{
    RlSystemState *st = g_rlState;
    // Threads never joined are dropped with the table.
    if (st->threadTable)
        for (auto &entry : st->threadTable->records)
            std::free(entry.second);
    delete st->threadTable;
    st->threadTable = nullptr;
    st->multithreaded = false;
    return 0;
}

// The kit runs multithreaded from the application's first LiThreadBegin to
// its last LiThreadEnd: free lists, diagnostics and contexts take their
// locks and per-thread copies meanwhile. The flag changes on the
// application thread only, before its workers start and after they are
// joined, so no worker sees it change under a call it is making.
LtStatus LiThreadBegin(void)
{
    RlSystemState *st = g_rlState;
    if (!st)
        return 0;
    if (LtStatus refused = RlApplicationThreadOnly(0x1043D, false))
        return refused;
    ++st->threadsBegun;
    st->multithreaded = true;
    return 0;
}
LtStatus LiThreadEnd(void)
{
    RlSystemState *st = g_rlState;
    if (!st)
        return 0;
    if (LtStatus refused = RlApplicationThreadOnly(0x1043C, false))
        return refused;
    if (st->threadsBegun && --st->threadsBegun == 0 && st->liveThreads == 0)
        st->multithreaded = false;
    return 0;
}

LtStatus RlApplicationThreadOnly(LtNat32 code, bool alone)
{
    RlSystemState *st = g_rlState;
    if (!st || (RlOnApplicationThread() && !(alone && st->threadsBegun)))
        return 0;
    RlDiagnose(0x20000022, kApplicationThreadMessage, {static_cast<int32_t>(code)});
    return 0x20000022;
}
void LiThreadExit(void *) {}
LtNat32 LiThreadSelf(void)
{
    return 0;
}
LtNat32 LiThreadMain(void)
{
    return 0;
}
int LiThreadProcessors(void)
{
    return 1;
}

LtNat32 LiThreadCreate(void *, void *argument, LtThreadFunc function)
{
    RlSystemState *st = g_rlState;
    if (!st || !st->threadTable)
        return 0;
    auto *r = static_cast<RlThreadRecord *>(std::malloc(sizeof(RlThreadRecord)));
    if (!r)
        return 0;
    // Handles start above 0 and are never reused while the kit runs.
    LtNat32 handle = ++g_nextThreadHandle;
    if (handle == 0)
        handle = ++g_nextThreadHandle;
    *r = RlThreadRecord{0, argument, function, handle, st->liveThreads, nullptr};
    try {
        st->threadTable->records.emplace(handle, r);
    } catch (...) {
        std::free(r);
        return 0;
    }
    st->multithreaded = true;
    if (st->timing) {
        char name[32];
        std::snprintf(name, sizeof name, "thread %u", r->number);
        r->clocks = RlClockSetFind(name, nullptr);
        RlClockSetAdd(r->clocks, st->clocks[RlClockThreadUser]);
        RlClockSetAdd(r->clocks, st->clocks[RlClockThreadKernel]);
        RlClockSetStart(r->clocks);
    }
    ++st->liveThreads;
    return handle;
}

LtStatus LiThreadJoin(LtNat32 handle, void **result)
{
    RlSystemState *st = g_rlState;
    if (!st || !st->threadTable)
        return 0;
    auto found = st->threadTable->records.find(handle);
    if (found == st->threadTable->records.end())
        return 0;
    RlThreadRecord *r = found->second;
    st->threadTable->records.erase(found);
    if (r->clocks) {
        RlClockSetStop(r->clocks);
        RlClockSetReport(r->clocks);
        RlClockSetReset(r->clocks);
    }
    if (result)
        *result = nullptr;
    if (r->function)
        r->function(r->argument);
    std::free(r);
    if (--st->liveThreads == 0 && st->threadsBegun == 0)
        st->multithreaded = false;
    return 0;
}

void *LiThreadLockCreate(void)
{
    return std::calloc(1, sizeof(LtNat32));
}
LtStatus LiThreadLockDestroy(void *lock)
{
    std::free(lock);
    return 0;
}
void LiThreadDebugLock(void *, const char *) {}
void LiThreadDebugUnlock(void *, const char *) {}
LtStatus LiThreadLockNameSet(void *, const char *)
{
    return 0;
}

RlRecursiveLock *LiThreadLockRecursiveCreate(void)
{
    auto *lock = new (std::nothrow) RlRecursiveLock;
    if (!lock)
        return nullptr;
    lock->cell = std::calloc(1, sizeof(LtNat32));
    lock->second = std::calloc(1, sizeof(LtNat32));
    if (!lock->cell || !lock->second) {
        LiThreadLockRecursiveDestroy(lock);
        return nullptr;
    }
    return lock;
}

RlRecursiveLock *LiThreadLockRecursive(RlRecursiveLock *lock, const char *)
{
    if (!lock)
        return nullptr;
    lock->mutex.lock();
    lock->holder.store(std::this_thread::get_id());
    lock->owner = LiThreadSelf();
    ++lock->depth;
    return lock;
}

// An unlock by a thread that does not hold the lock, or one more than the
// locks taken, is ignored.
RlRecursiveLock *LiThreadUnlockRecursive(RlRecursiveLock *lock, const char *)
{
    if (!lock || lock->holder.load() != std::this_thread::get_id() || lock->depth <= 0)
        return lock;
    if (--lock->depth == 0)
        lock->holder.store(std::thread::id{});
    lock->mutex.unlock();
    return lock;
}

LtStatus LiThreadLockRecursiveDestroy(RlRecursiveLock *lock)
{
    if (lock) {
        std::free(lock->cell);
        std::free(lock->second);
        std::free(lock->third);
        delete lock;
    }
    return 0;
}

void *LiThreadSignalCreate(void)
{
    return std::calloc(1, sizeof(LtNat32));
}
LtStatus LiThreadSignalDestroy(void *signal)
{
    std::free(signal);
    return 0;
}
void LiThreadSignal(void *, int) {}
void LiThreadDebugWait(void *, void *, int) {}
void *LiThreadSemaphoreCreate(void)
{
    void *s = LiAllocate(sizeof(LtNat32));
    if (s)
        *static_cast<LtNat32 *>(s) = 0;
    return s;
}
LtStatus LiThreadSemaphoreDestroy(void *semaphore)
{
    LiDeallocate(semaphore);
    return 0;
}
LtStatus LiThreadSemaphoreClaim(void *)
{
    return 0;
}
LtStatus LiThreadSemaphoreRelease(void *)
{
    return 0;
}
void *LiThreadSpecificDataCreate(void)
{
    void **key = static_cast<void **>(LiAllocate(sizeof(void *)));
    if (key)
        *key = nullptr;
    return key;
}
LtStatus LiThreadSpecificDataDestroy(void *key)
{
    LiDeallocate(key);
    return 0;
}
void *LiThreadDebugTSDSet(void *key, void *value)
{
    if (key)
        *static_cast<void **>(key) = value;
    return value;
}
void *LiThreadDebugTSDGet(void *key)
{
    return key ? *static_cast<void **>(key) : nullptr;
}

// Once records guard a function that is to run once per farmed job. No job
// is farmed in this build, so the guarded function runs on every call; the
// records keep their lock cell and done flag for a build with workers.
#include "limemman.h"
#include "mt_vars.h"

struct RlMultiThreadOnceRecord
{
    void *lock;
    bool done;
    RlMultiThreadOnceRecord *next;
};

RlMultiThreadOnceRecord *RlMultiThreadOnceMake(RlMultiThreadState *st)
{
    if (!st || !st->onceChain)
        return nullptr;
    auto *once = static_cast<RlMultiThreadOnceRecord *>(LiAllocate(sizeof(RlMultiThreadOnceRecord)));
    if (!once)
        return nullptr;
    once->lock = LiThreadLockCreate();
    if (!once->lock) {
        LiDeallocate(once);
        return nullptr;
    }
    once->done = false;
    once->next = *st->onceChain;
    *st->onceChain = once;
    return once;
}

void RlMultiThreadOnceClearAll(RlMultiThreadState *st)
{
    if (!st || !st->onceChain)
        return;
    for (RlMultiThreadOnceRecord *once = *st->onceChain; once; once = once->next)
        once->done = false;
}

void RlMultiThreadOnceDestroyAll(RlMultiThreadState *st)
{
    if (!st || !st->onceChain)
        return;
    while (RlMultiThreadOnceRecord *once = *st->onceChain)
        LiMultiThreadOnceDestroy(once);
    st->workerOnce = nullptr;
}

RlMultiThreadOnceRecord *LiMultiThreadOnceCreate(void)
{
    return RlMultiThreadOnceMake(RlMultiThreadCurrent());
}

LtStatus LiMultiThreadOnceDestroy(RlMultiThreadOnceRecord *once)
{
    if (!once)
        return 0;
    RlMultiThreadState *st = RlMultiThreadCurrent();
    if (!st || !st->onceChain)
        return 2;
    for (RlMultiThreadOnceRecord **link = st->onceChain; *link; link = &(*link)->next) {
        if (*link != once)
            continue;
        *link = once->next;
        LtStatus status = LiThreadLockDestroy(once->lock);
        LiDeallocate(once);
        return status;
    }
    return 2;
}

LtStatus LiMultiThreadOnceReset(RlMultiThreadOnceRecord *once)
{
    if (!once)
        return 0x20000012;
    once->done = false;
    return 0;
}

LtStatus LiMultiThreadOnce(RlMultiThreadOnceRecord *once, LtMultiThreadOnceFunc function, void *argument)
{
    if (!once || !function)
        return 0x20000012;
    // Farming is always off: every call runs the function.
    return function(argument);
}

LtStatus LiMultiThreadWorkerOnce(LtMultiThreadOnceFunc function, void *argument)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    return LiMultiThreadOnce(st ? st->workerOnce : nullptr, function, argument);
}

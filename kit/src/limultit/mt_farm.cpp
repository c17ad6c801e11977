// The job calls of the farm. With no workers installed (the built-in
// worker set answers 0 threads) a job runs in the caller's thread: the
// farmer calls the thread main once, and the worker inside it takes every
// sub-task of the current task in order. With workers, the farmed forms in
// mt_work.cpp run the thread main on each worker thread.
#include "mt_vars.h"

LtStatus LiMultiThreadBegin(RlMultiThreadTask *task)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    if (!st)
        return 0x20000012;
    st->currentTask = task;
    st->bytesPerRow = st->rowWidth = st->rowCount = 0;
    st->imageInfoSet = false;
    for (void *&channel : st->channels)
        channel = nullptr;
    RlMultiThreadOnceClearAll(st);
    // A job opened inside a worker runs in that worker's thread.
    const int threads = st->isWorker || !task ? 0 : LiMultiThreadThreads();
    st->farming = threads > 0;
    // A farmed image job is cut into strips: stripes of the minimum task
    // height, or one band per worker for the split kind.
    if (st->farming)
        RlMultiThreadTaskCut(task, st->imageTaskKind == 1 ? LtNat32(threads) : 0xFFFFFFFFu,
                             st->minimumTaskHeight ? st->minimumTaskHeight : 1);
    return 0;
}

LtStatus LiMultiThreadSetImageInfo(LtNat32 bytesPerPixel, LtNat32 rowWidth, LtNat32 rowCount)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    if (!st)
        return 0x20000012;
    st->bytesPerRow = bytesPerPixel * rowWidth;
    st->rowWidth = rowWidth;
    st->rowCount = rowCount;
    st->imageInfoSet = true;
    return 0;
}

LtStatus LiMultiThreadFarmerBegin(LtThreadFunc threadMain)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    if (!st)
        return 0x20000012;
    st->threadMain = threadMain;
    return 0;
}

LtStatus LiMultiThreadFarmer(LtMultiThreadOutputFunc output, void *userData)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    if (!st)
        return 0x20000012;
    if (st->farming)
        return RlMultiThreadFarmRun(st, output, userData);
    // The thread main's own result is not used.
    if (st->threadMain)
        st->threadMain(nullptr);
    return 0;
}

LtStatus LiMultiThreadWorkerBegin(LtMultiThreadStepFunc init, void *argument)
{
    // A worker thread of a farmed job sets itself up; in the caller's
    // thread there is nothing to set up.
    RlMultiThreadState *st = RlMultiThreadCurrent();
    if (st && st->isWorker && st->job && init)
        return init(argument);
    return 0;
}

LtStatus LiMultiThreadWorker(LtMultiThreadTaskFunc function, void *userData)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    if (!st || !function)
        return 0x20000012;
    if (st->isWorker && st->job)
        return RlMultiThreadFarmWork(st, function, userData);
    st->taskFunction = function;
    st->taskUserData = userData;
    LtStatus status = 0;
    // Room for the largest sub-task of any kind, aligned for a pointer.
    alignas(8) unsigned char subTask[64];
    while (!LiMultiThreadTaskFinished(st->currentTask)) {
        LtNat32 size = 0;
        LtStatus next = LiMultiThreadTaskNext(subTask, &size, st->currentTask);
        status |= next;
        // A failed next leaves the task where it was; running on would
        // never end.
        if (next & 2)
            break;
        // A failed sub-task does not stop the job.
        status |= function(-5, subTask, userData);
    }
    return status;
}

LtStatus LiMultiThreadWorkerEnd(LtMultiThreadStepFunc end, void *argument, LtStatus status)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    if (!st)
        return 0x20000012;
    st->lastWorkerStatus = status;
    if (st->isWorker && st->job && end)
        return end(argument);
    return 0;
}

LtStatus LiMultiThreadFarmerEnd(void)
{
    return 0;
}

LtStatus LiMultiThreadEnd(void)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    if (!st)
        return 0x20000012;
    RlMultiThreadOnceClearAll(st);
    st->farming = false;
    LtData progress{};
    progress.type = LtTypeNat32;
    progress.value.n32 = 0;
    LiProgress(0x520109, &progress);
    return 0;
}

LtStatus LiMultiThreadScanlineOutput(LtNat32 row, void *data, LtMultiThreadRowFunc function)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    if (!st || !function)
        return 0x20000012;
    // A row function that outputs a row again would recurse without end.
    if (st->inScanline)
        return 0x20000012;
    st->inScanline = true;
    LtStatus status = function(row, data);
    st->inScanline = false;
    return status;
}

int LiMultiThreadIsFarmer(void)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    return st ? st->isFarmer : 1;
}

int LiMultiThreadIsWorker(void)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    return st ? st->isWorker : 1;
}

int LiMultiThreadIsWorkerTerminating(void)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    return st ? st->workerTerminating : 1;
}

int LiMultiThreadIsFarming(void)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    return st ? st->farming : 0;
}

int LiMultiThreadIsMultiThreading(void)
{
    return LiMultiThreadIsFarming();
}

int LiMultiThreadThreads(void)
{
    return RlMultiThreadGetWorkers().threads();
}

// Outside a farmed job there is no farmer or worker to talk to and no
// channel to touch.
LtStatus LiMultiThreadWorkerFinished(void)
{
    return 0x20000012;
}

LtStatus LiMultiThreadWorkerActive(void)
{
    return 0x20000012;
}

LtStatus LiMultiThreadWorkerInput(LtInt32 *code, void **, LtNat32 *)
{
    if (code)
        *code = 0;
    return 0x20000012;
}

LtStatus LiMultiThreadWorkerOutput(LtInt32, const void *, LtNat32)
{
    return 0x20000012;
}

LtStatus LiMultiThreadFarmerInput(LtInt32 *code, void **, LtNat32 *)
{
    if (code)
        *code = 0;
    return 0x20000012;
}

LtStatus LiMultiThreadFarmerOutput(LtInt32, const void *, LtNat32)
{
    return 0x20000012;
}

LtStatus LiMultiThreadImageRead(void *)
{
    return 0x20000012;
}

LtStatus LiMultiThreadImageDestroy(void *)
{
    return 0x20000012;
}

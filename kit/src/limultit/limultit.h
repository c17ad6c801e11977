// The task farm module (module 82, "limultit"): a renderer or an image
// post-process describes a job as a task that is cut into sub-tasks, opens
// the job, runs a farmer and a worker over it and closes it. The module's
// initialise installs the standard worker threads (unless a host installed
// its own), as many as control 0x520001 asks: -1 or 0 one per core, 1 none,
// N above 1 N. With no workers LiMultiThreadThreads answers 0, farming never
// turns on and every job runs in the caller's own thread, sub-task after
// sub-task in order. With workers, the farmer's thread hands the workers'
// rows to its output in sub-task order while each worker runs on its own
// copy of the contexts.
//
// Besides the job calls the module offers its building blocks: tasks (image
// strips and primitive lists), channels of coded messages, blocking queues
// and stacks of single values, and once records.
#pragma once

#include "lisystem.h"

struct RlMultiThreadTask;
struct RlMultiThreadChannel;
struct RlMultiThreadQueue;
struct RlMultiThreadStack;
struct RlMultiThreadOnceRecord;

// The image rectangle of an image task and the sub-task an image task hands
// out: columns and rows, inclusive.
struct LtMultiThreadRect
{
    LtInt32 left;
    LtInt32 right;
    LtInt32 top;
    LtInt32 bottom;
};

// One element of a primitive list's ring: the successor and the item.
struct LtMultiThreadRingElement
{
    LtMultiThreadRingElement *next;
    void *item;
};

// The operations of a task kind, fetched from the kind's query function by
// codes 0x520004 (create) to 0x520009 (viable).
typedef LtStatus (*LtMultiThreadTaskCreateFunc)(const void *data, void **state);
typedef void (*LtMultiThreadTaskDestroyFunc)(void *state);
typedef int (*LtMultiThreadTaskFinishedFunc)(void *state);
typedef LtStatus (*LtMultiThreadTaskNextFunc)(void *subTask, LtNat32 *size, void *state);
typedef void (*LtMultiThreadTaskResetFunc)(void *state);
typedef int (*LtMultiThreadTaskViableFunc)(void *state);
typedef LtFunc (*LtMultiThreadTaskQueryFunc)(LtNat32 code);

// The size of the largest sub-task a built-in kind hands out; the buffer
// given to LiMultiThreadTaskNext must hold at least this many bytes.
inline constexpr LtNat32 kLtMultiThreadSubTaskMax = 16;

// The task function of a worker, called as f(-5, sub-task, user data).
typedef LtStatus (*LtMultiThreadTaskFunc)(int code, void *subTask, void *userData);
typedef LtStatus (*LtMultiThreadOutputFunc)(LtInt32 code, void *data, LtNat32 size, void *userData);
typedef LtStatus (*LtMultiThreadStepFunc)(void *argument);
typedef LtStatus (*LtMultiThreadRowFunc)(LtNat32 row, void *data);
typedef LtStatus (*LtMultiThreadFlushFunc)(LtInt32 code, void *buffer, void *userData);
typedef LtStatus (*LtMultiThreadOnceFunc)(void *argument);

// Tasks.
LI_EXPORT RlMultiThreadTask *LiMultiThreadTaskCreate(LtMultiThreadTaskQueryFunc kind, const void *data,
                                                     LtNat32 size);
LI_EXPORT RlMultiThreadTask *LiMultiThreadTaskImageHSplit(const LtMultiThreadRect *rectangle);
LI_EXPORT RlMultiThreadTask *LiMultiThreadTaskImageHStripe(const LtMultiThreadRect *rectangle);
LI_EXPORT RlMultiThreadTask *LiMultiThreadTaskPrimitiveList(LtMultiThreadRingElement *const *list);
LI_EXPORT LtStatus LiMultiThreadTaskDestroy(RlMultiThreadTask *task);
LI_EXPORT LtStatus LiMultiThreadTaskReset(RlMultiThreadTask *task);
LI_EXPORT LtStatus LiMultiThreadTaskNext(void *subTask, LtNat32 *size, RlMultiThreadTask *task);
LI_EXPORT int LiMultiThreadTaskFinished(RlMultiThreadTask *task);
LI_EXPORT int LiMultiThreadTaskViable(RlMultiThreadTask *task);
// Copies the task's data (the current task's when task is none) to out,
// which holds at least the data's size; with no task either, asks the
// current view for its sub-image.
LI_EXPORT LtStatus LiMultiThreadTaskGetSubimage(RlMultiThreadTask *task, LtMultiThreadRect *out);

// Channels carry coded messages with a copy of their data. A pop grows the
// caller's receive buffer (allocated with LiAllocate) to the message size.
LI_EXPORT RlMultiThreadChannel *LiMultiThreadChannelCreate(void *argument);
LI_EXPORT LtStatus LiMultiThreadChannelDestroy(RlMultiThreadChannel *channel);
LI_EXPORT LtStatus LiMultiThreadChannelPush(LtInt32 code, const void *data, LtNat32 size,
                                            RlMultiThreadChannel *channel);
LI_EXPORT LtStatus LiMultiThreadChannelPop(LtInt32 *code, void **buffer, LtNat32 *capacity,
                                           RlMultiThreadChannel *channel);
LI_EXPORT LtStatus LiMultiThreadChannelFlush(LtMultiThreadFlushFunc handler, void **buffer, LtNat32 *capacity,
                                             RlMultiThreadChannel *channel, void *userData);

// Blocking queues (first in, first out) and stacks (last in, first out) of
// pointer-sized values; capacity 0 is unbounded. A pop that would wait on
// an empty one, or a push on a full one, when no other thread can ever
// change it answers 0x20000022 at once instead of waiting forever.
LI_EXPORT RlMultiThreadQueue *LiMultiThreadQueueCreate(LtNat32 capacity);
LI_EXPORT LtStatus LiMultiThreadQueueDestroy(RlMultiThreadQueue *queue);
LI_EXPORT LtStatus LiMultiThreadQueuePush(void *value, RlMultiThreadQueue *queue);
LI_EXPORT LtStatus LiMultiThreadQueuePop(void **value, RlMultiThreadQueue *queue);
LI_EXPORT LtNat32 LiMultiThreadQueueLength(RlMultiThreadQueue *queue);
LI_EXPORT RlMultiThreadStack *LiMultiThreadStackCreate(LtNat32 capacity);
LI_EXPORT LtStatus LiMultiThreadStackDestroy(RlMultiThreadStack *stack);
LI_EXPORT LtStatus LiMultiThreadStackPush(void *value, RlMultiThreadStack *stack);
LI_EXPORT LtStatus LiMultiThreadStackPop(void **value, RlMultiThreadStack *stack);
LI_EXPORT LtNat32 LiMultiThreadStackLength(RlMultiThreadStack *stack);

// Once records: with farming off the guarded function runs on every call.
LI_EXPORT RlMultiThreadOnceRecord *LiMultiThreadOnceCreate(void);
LI_EXPORT LtStatus LiMultiThreadOnceDestroy(RlMultiThreadOnceRecord *once);
LI_EXPORT LtStatus LiMultiThreadOnceReset(RlMultiThreadOnceRecord *once);
LI_EXPORT LtStatus LiMultiThreadOnce(RlMultiThreadOnceRecord *once, LtMultiThreadOnceFunc function,
                                     void *argument);
LI_EXPORT LtStatus LiMultiThreadWorkerOnce(LtMultiThreadOnceFunc function, void *argument);

// Job calls, in the order a caller makes them.
LI_EXPORT LtStatus LiMultiThreadBegin(RlMultiThreadTask *task);
LI_EXPORT LtStatus LiMultiThreadSetImageInfo(LtNat32 bytesPerPixel, LtNat32 rowWidth, LtNat32 rowCount);
LI_EXPORT LtStatus LiMultiThreadFarmerBegin(LtThreadFunc threadMain);
LI_EXPORT LtStatus LiMultiThreadFarmer(LtMultiThreadOutputFunc output, void *userData);
LI_EXPORT LtStatus LiMultiThreadWorkerBegin(LtMultiThreadStepFunc init, void *argument);
LI_EXPORT LtStatus LiMultiThreadWorker(LtMultiThreadTaskFunc function, void *userData);
LI_EXPORT LtStatus LiMultiThreadWorkerEnd(LtMultiThreadStepFunc end, void *argument, LtStatus status);
LI_EXPORT LtStatus LiMultiThreadFarmerEnd(void);
LI_EXPORT LtStatus LiMultiThreadEnd(void);
LI_EXPORT LtStatus LiMultiThreadScanlineOutput(LtNat32 row, void *data, LtMultiThreadRowFunc function);

// Queries.
LI_EXPORT int LiMultiThreadIsFarmer(void);
LI_EXPORT int LiMultiThreadIsWorker(void);
LI_EXPORT int LiMultiThreadIsWorkerTerminating(void);
LI_EXPORT int LiMultiThreadIsFarming(void);
LI_EXPORT int LiMultiThreadIsMultiThreading(void);
LI_EXPORT int LiMultiThreadThreads(void);

// Operations that exchange messages with the farmer or workers of a farmed
// job: each answers 0x20000012 and touches nothing. LiMultiThreadDriverSetup,
// in a worker thread of a farmed job, sends that worker's image output
// (the driver's image callbacks) to the farmer; elsewhere it answers
// 0x20000012.
LI_EXPORT LtStatus LiMultiThreadWorkerFinished(void);
LI_EXPORT LtStatus LiMultiThreadWorkerActive(void);
LI_EXPORT LtStatus LiMultiThreadWorkerInput(LtInt32 *code, void **buffer, LtNat32 *capacity);
LI_EXPORT LtStatus LiMultiThreadWorkerOutput(LtInt32 code, const void *data, LtNat32 size);
LI_EXPORT LtStatus LiMultiThreadFarmerInput(LtInt32 *code, void **buffer, LtNat32 *capacity);
LI_EXPORT LtStatus LiMultiThreadFarmerOutput(LtInt32 code, const void *data, LtNat32 size);
LI_EXPORT LtStatus LiMultiThreadImageRead(void *image);
LI_EXPORT LtStatus LiMultiThreadImageDestroy(void *image);
LI_EXPORT LtStatus LiMultiThreadDriverSetup(void *driver);

LI_EXPORT LtStatus LiEntryMultiThread(LtNat32 query, LtData *answer);

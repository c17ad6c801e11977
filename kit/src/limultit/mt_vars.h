// The farm record of module 82, one per kit context, and the worker
// interface through which a build with threads would take part.
#pragma once

#include "limultit.h"

inline constexpr LtNat32 kRlMultiThreadModule = 82;
// Free-list identifiers: channel messages and queue nodes.
inline constexpr LtNat32 kRlMultiThreadMessageList = 0x520001;
inline constexpr LtNat32 kRlMultiThreadNodeList = 0x520002;
// What a wait answers when no other thread could ever end it.
inline constexpr LtStatus kRlMultiThreadWouldBlock = 0x20000022;

// Where the farm's workers come from. The module's initialise installs
// RlMultiThreadStandardWorkers unless a host has installed a set of its
// own, and its terminate takes back what it installed. The built-in set
// answers no workers, so every job runs in the caller's thread and a
// blocking wait has nobody to wait for; RlMultiThreadSetWorkers installs
// another set (none restores the built-in one) on behalf of a host.
struct RlMultiThreadWorkers
{
    // The number of worker threads a job may be spread over.
    int (*threads)();
    // Whether a thread other than the caller can push to or pop from a
    // queue or stack, so that waiting on its signal can end.
    bool (*othersRunning)();
};

const RlMultiThreadWorkers &RlMultiThreadGetWorkers();
// Installs workers (none restores the built-in one) and answers the former.
const RlMultiThreadWorkers *RlMultiThreadSetWorkers(const RlMultiThreadWorkers *workers);

struct RlMultiThreadState
{
    // Controls 0x520001 to 0x520006.
    LtInt32 control1;
    LtNat32 control2;
    LtNat32 minimumTaskHeight;
    LtNat32 imageTaskKind;
    LtNat32 checkInterval;
    LtBoolean imageOutput;

    RlFreeList *messages;
    LtNat32 pendingStatus;

    LtNat32 bytesPerRow;
    LtNat32 rowWidth;
    LtNat32 rowCount;
    bool imageInfoSet;

    RlMultiThreadTask *currentTask;
    LtThreadFunc threadMain;
    LtMultiThreadTaskFunc taskFunction;
    void *taskUserData;
    LtStatus lastWorkerStatus;

    bool farming;
    bool isFarmer;
    bool isWorker;
    bool workerTerminating;

    // The chain of once records; a copied record points at the first
    // context's cell, so every context shares one chain.
    RlMultiThreadOnceRecord **onceChain;
    RlMultiThreadOnceRecord *onceHead;
    RlMultiThreadOnceRecord *workerOnce;
    void *locks[3];
    void *channels[3];
    bool inScanline;

    // The farmed job this record takes part in (the farmer's, shared by
    // its workers' copies) and, in a worker, the order number of the
    // sub-task it runs.
    struct RlMultiThreadJob *job;
    LtNat32 subTaskIndex;

    // The install of the standard workers this record's initialise holds
    // (0: none), taken back at terminate.
    LtNat32 workersHeld;
};

// The farm record of the calling context; none before initialise.
RlMultiThreadState *RlMultiThreadCurrent();
// Clears the done flag of every once record in the chain.
void RlMultiThreadOnceClearAll(RlMultiThreadState *st);
// Creates a once record and puts it at the front of st's chain.
RlMultiThreadOnceRecord *RlMultiThreadOnceMake(RlMultiThreadState *st);
// Destroys every once record left in st's chain.
void RlMultiThreadOnceDestroyAll(RlMultiThreadState *st);

// Worker threads of the standard library, as many as
// RlMultiThreadWorkerCount gives for control 0x520001 of the calling
// context, read when a job begins.
const RlMultiThreadWorkers *RlMultiThreadStandardWorkers();
// The most worker threads a job is spread over, whatever the control asks.
inline constexpr int kRlMultiThreadMostWorkers = 256;
// Worker threads for a value of control 0x520001 on a machine with the
// given number of cores: 0 or less asks for one per core, 1 for none (the
// caller's thread runs the job alone), N above 1 for N, at most
// kRlMultiThreadMostWorkers. A count of 1 (one core, or a machine that
// cannot tell) gives no workers.
int RlMultiThreadWorkerCount(LtInt32 control, unsigned cores);
// Ends the threads of the farm's pool (they start again as a job needs
// them), and answers how many it holds.
void RlMultiThreadPoolStop();
size_t RlMultiThreadPoolThreads();
// The farmed forms of LiMultiThreadFarmer and LiMultiThreadWorker.
LtStatus RlMultiThreadFarmRun(RlMultiThreadState *st, LtMultiThreadOutputFunc output, void *userData);
LtStatus RlMultiThreadFarmWork(RlMultiThreadState *st, LtMultiThreadTaskFunc function, void *userData);
// Cuts an image task into strips for a farmed job: parts strips of equal
// height (the last one shorter), none lower than minimum rows. Other kinds
// keep their sub-tasks.
void RlMultiThreadTaskCut(RlMultiThreadTask *task, LtNat32 parts, LtNat32 minimum);

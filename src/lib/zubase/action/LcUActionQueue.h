#pragma once
// LcUActionQueue: runs LcUActions on a fixed set of worker threads and hands
// the finished ones back to the thread that owns the queue, which completes
// them in ProcessResults.
//
// Waiting actions are taken strictly first in, first out; with several threads
// they finish in any order and are completed in finishing order. The number
// of waiting actions is bounded by the maximum queue size. The owner may lock
// the queue (LcUActionQueueLock) to edit the waiting and finished lists, and
// can cancel the running actions.
//
// Threads: the workers start with the first action added, so that a queue
// that is made and never used (every file manager of a review, most of
// which only read local files) costs no threads; the destructor clears the
// queue (cancelling and waiting for running actions), stops the workers and
// joins every one of them before anything they use is freed. AddAction,
// ProcessResults, the lock, Clear and the destructor are called from the
// owner's thread only.

#include "container/LcUPtrVector.h"

class LcUAction;
class LcUActionQueueLock;
class LcUActionQueueStatusCB;
class LcUComponent;

class LcUActionQueue
{
public:
    // How LockForEdit treats running actions.
    enum EWaitType
    {
        eWAIT_FOR_RUNNING = 0, // wait until every running action has finished
        eCANCEL_AND_WAIT = 1,  // ask every running action to cancel, then wait
        eDO_NOT_WAIT = 2       // lock at once; running actions go on
    };

    // How AddAction treats a full queue.
    enum EAddActionType
    {
        eREFUSE_WHEN_FULL = 0,
        eWAIT_FOR_SPACE = 1,
        eADD_REGARDLESS = 2
    };

    // At least one waiting action and one thread are always allowed.
    LcUActionQueue(int maxQueueSize = 50, int numThreads = 1, int autoDeleteMode = 0);
    virtual ~LcUActionQueue();
    LcUActionQueue(const LcUActionQueue &) = delete;
    LcUActionQueue &operator=(const LcUActionQueue &) = delete;

    // 1 when queued (the queue owns the action from then on), 0 when refused:
    // the queue is full (eREFUSE_WHEN_FULL) or no worker thread could be made.
    // Waiting for space while holding the queue's lock would never end: the
    // workers cannot take an action meanwhile.
    int AddAction(LcUAction *action, int processResultsFirst, EAddActionType type);
    // Completes every finished action; 1 when there were any.
    int ProcessResults();
    // Cancels and waits for running actions, deletes every waiting and every
    // finished action.
    void Clear();
    // Calls CancelAction of every running action.
    void CancelCurrentActions();

    // No action waiting and none running (finished actions do not count).
    int IsEmpty();
    int CalcIsEmpty();

    // The action thread i runs now, or null.
    LcUAction *GetCurrentAction(int i);

    // The lists, to be edited only while the queue is locked for editing.
    LcUPtrVector<LcUAction> &EditQueue() { return m_queue; }
    LcUPtrVector<LcUAction> &EditResults() { return m_results; }

    void SetStatusCB(LcUActionQueueStatusCB *callback) { m_status_cb = callback; }
    LcUActionQueueStatusCB *GetStatusCB() const { return m_status_cb; }
    int GetMaxQueueSize() const { return m_max_queue_size; }
    int GetNumThreads() const { return m_num_threads; }
    int IsAutoDeleteMode() const { return m_auto_delete; }
    LcUActionQueueLock *GetCurrentLock() const { return m_current_lock; }

    // Component "LcUActionQueue" (starts LcUError, LcUMemory and LcUThread).
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

private:
    friend class LcUActionQueueLock;
    struct Shared;
    struct Worker;

    // Makes the worker threads; 0 when none could be made (memory or address
    // space ran out), which the pager is told.
    int StartThreads();
    void StopThreads();
    static void WorkerMain(void *arg);
    void RunWorker(int index);

    // Returns holding the critical section; UnlockForEdit leaves it.
    void LockForEdit(EWaitType waitType);
    void UnlockForEdit();
    // Sends percent to the status callback when it differs from the last one.
    void UpdateLoading(int percent);
    int LoadingPercent() const;

    LcUPtrVector<LcUAction> m_queue;
    LcUPtrVector<LcUAction> m_results;
    LcUActionQueueStatusCB *m_status_cb = nullptr;
    int m_last_loading = -1;
    int m_max_queue_size;
    int m_num_threads;
    LcUActionQueueLock *m_current_lock = nullptr;
    int m_known_empty = 0;
    int m_auto_delete;
    // Critical section, events and the per-thread records.
    Shared *m_shared = nullptr;
    // Whether the workers were asked to start (the first AddAction).
    int m_threads_started = 0;
};

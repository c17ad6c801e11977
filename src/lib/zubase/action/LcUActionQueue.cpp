#include "action/LcUActionQueue.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "action/LcUAction.h"
#include "action/LcUActionQueueLock.h"
#include "action/LcUActionQueueStatusCB.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "paging/LcUPageExhausted.h"
#include "thread/LcULock.h"
#include "thread/LcUThread.h"

namespace
{
constinit LcUComponent s_component;
// How long the queue waits for a new thread to start, and for its threads to
// end, before it says so in the log (it goes on waiting for the latter).
constexpr std::chrono::milliseconds kThreadWait(5000);
} // namespace

// One worker thread: its own index (handed over in its start record, so no
// thread can read another's), the action it runs and its idle event.
struct LcUActionQueue::Worker
{
    LcUActionQueue *m_queue = nullptr;
    int m_index = 0;
    LcUThread m_thread;
    int m_created = 0;
    LcUAction *m_current = nullptr;
    // The running action that was last asked to cancel, so that a lock that
    // waits in several rounds asks each action once.
    LcUAction *m_cancelled = nullptr;
    int m_idle = 1;
};

// The critical section guards both lists and the current-action slots. The
// manual-reset events are flags under one mutex with one condition variable;
// every wait tests its flags, so a signal sent before a wait is never lost.
// The event mutex is only ever taken briefly, inside or outside the critical
// section, and nobody waits on an event while holding the critical section.
struct LcUActionQueue::Shared
{
    explicit Shared(int numThreads) : m_workers(new Worker[numThreads]) {}
    ~Shared() { delete[] m_workers; }

    LcULock m_critical;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_space = 1;
    int m_work = 0;
    int m_stop = 0;
    int m_started = 0;
    int m_ended = 0;
    // Workers whose thread was made; none when no thread could be had.
    int m_created = 0;
    Worker *m_workers;

    void Set(int &event, int value)
    {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            event = value;
        }
        m_changed.notify_all();
    }
    int Get(const int &event)
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        return event;
    }
};

LcUComponent *LcUActionQueue::GetComponent()
{
    return &s_component;
}

int LcUActionQueue::Initialise()
{
    LcUComponent::Start start(&s_component, "LcUActionQueue", nullptr);
    if (!start.IsFirst())
        return 1;
    LcUError::Initialise();
    LcUMemory::Initialise();
    LcUThread::Initialise();
    return 1;
}

int LcUActionQueue::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcUThread::Terminate();
    LcUMemory::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcUActionQueue::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUActionQueue::LcUActionQueue(int maxQueueSize, int numThreads, int autoDeleteMode)
    : m_max_queue_size(maxQueueSize > 0 ? maxQueueSize : 1), m_num_threads(numThreads > 0 ? numThreads : 1),
      m_auto_delete(autoDeleteMode)
{
    m_shared = new Shared(m_num_threads);
    for (int i = 0; i < m_num_threads; ++i) {
        Worker &worker = m_shared->m_workers[i];
        worker.m_queue = this;
        worker.m_index = i;
    }
}

LcUActionQueue::~LcUActionQueue()
{
    Clear();
    StopThreads();
    // Every worker has been joined: nothing else can touch the lists now.
    // Anything still in them (added or finished while a lock that did not
    // wait was held) is deleted rather than leaked.
    for (int i = 0; i < m_queue.Size(); ++i)
        delete m_queue[i];
    for (int i = 0; i < m_results.Size(); ++i)
        delete m_results[i];
    m_queue.Clear();
    m_results.Clear();
    delete m_shared;
    m_shared = nullptr;
}

int LcUActionQueue::StartThreads()
{
    m_threads_started = 1;
    int created = 0;
    for (int i = 0; i < m_num_threads; ++i) {
        Worker &worker = m_shared->m_workers[i];
        worker.m_created = worker.m_thread.Create(WorkerMain, &worker, 0);
        if (!worker.m_created)
            continue;
        ++created;
        m_shared->m_created = created;
        std::unique_lock<std::mutex> hold(m_shared->m_mutex);
        if (!m_shared->m_changed.wait_for(hold, kThreadWait, [&] { return m_shared->m_started >= created; }))
            LcUError::Log("LcUActionQueue: worker thread %d did not start within 5000 ms\n", i);
    }
    // No thread could be had: memory or address space ran out.
    if (created == 0)
        LcUPageExhausted::Report();
    return created;
}

void LcUActionQueue::StopThreads()
{
    m_shared->Set(m_shared->m_stop, 1);
    int created = 0;
    for (int i = 0; i < m_num_threads; ++i)
        created += m_shared->m_workers[i].m_created;
    {
        std::unique_lock<std::mutex> hold(m_shared->m_mutex);
        if (!m_shared->m_changed.wait_for(hold, kThreadWait, [&] { return m_shared->m_ended >= created; }))
            LcUError::Log("LcUActionQueue: worker threads did not end within 5000 ms; still waiting\n");
    }
    // A worker still inside an action uses this queue's lists and events:
    // join every thread before any of that is freed.
    for (int i = 0; i < m_num_threads; ++i) {
        Worker &worker = m_shared->m_workers[i];
        if (worker.m_created)
            worker.m_thread.WaitForCompletion();
        worker.m_created = 0;
    }
}

void LcUActionQueue::WorkerMain(void *arg)
{
    Worker *worker = static_cast<Worker *>(arg);
    worker->m_queue->RunWorker(worker->m_index);
}

void LcUActionQueue::RunWorker(int index)
{
    Shared &shared = *m_shared;
    Worker &worker = shared.m_workers[index];
    {
        std::lock_guard<std::mutex> hold(shared.m_mutex);
        ++shared.m_started;
    }
    shared.m_changed.notify_all();
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(shared.m_mutex);
            shared.m_changed.wait(hold, [&] { return shared.m_work || shared.m_stop; });
            if (shared.m_stop)
                break;
        }
        shared.m_critical.Lock();
        int waiting = m_queue.Size();
        LcUAction *action = nullptr;
        if (waiting > 0) {
            action = m_queue.Front();
            m_queue.Erase(m_queue.Begin());
            worker.m_current = action;
        }
        {
            std::lock_guard<std::mutex> hold(shared.m_mutex);
            if (waiting <= 1)
                shared.m_work = 0;
            // Space is measured after the take: a full queue that gives one
            // action to a worker has room again.
            if (m_queue.Size() < m_max_queue_size)
                shared.m_space = 1;
            if (action)
                worker.m_idle = 0;
        }
        shared.m_changed.notify_all();
        if (action) {
            shared.m_critical.Unlock();
            action->DoAction(index);
            shared.m_critical.Lock();
            if (m_auto_delete)
                delete action;
            else
                m_results.PushBack(action);
            worker.m_current = nullptr;
            worker.m_cancelled = nullptr;
            shared.Set(worker.m_idle, 1);
        }
        shared.m_critical.Unlock();
    }
    {
        std::lock_guard<std::mutex> hold(shared.m_mutex);
        ++shared.m_ended;
    }
    shared.m_changed.notify_all();
}

int LcUActionQueue::LoadingPercent() const
{
    return static_cast<int>(static_cast<long long>(m_queue.Size()) * 100 / m_max_queue_size);
}

void LcUActionQueue::UpdateLoading(int percent)
{
    if (!m_status_cb || percent == m_last_loading)
        return;
    m_last_loading = percent;
    m_status_cb->UpdateLoading(percent);
}

int LcUActionQueue::AddAction(LcUAction *action, int processResultsFirst, EAddActionType type)
{
    if (!action)
        return 0;
    if (processResultsFirst)
        ProcessResults();
    Shared &shared = *m_shared;
    if (!m_threads_started)
        StartThreads();
    // Without a worker thread (none could be made when memory or address
    // space ran out) nothing would ever run it: refuse rather than leave
    // its owner waiting.
    if (shared.m_created == 0)
        return 0;
    if (type == eREFUSE_WHEN_FULL && !shared.Get(shared.m_space)) {
        UpdateLoading(100);
        return 0;
    }
    if (type == eWAIT_FOR_SPACE && !shared.Get(shared.m_space)) {
        UpdateLoading(100);
        std::unique_lock<std::mutex> hold(shared.m_mutex);
        shared.m_changed.wait(hold, [&] { return shared.m_space != 0; });
    }
    shared.m_critical.Lock();
    if (!m_queue.PushBack(action)) {
        shared.m_critical.Unlock();
        return 0;
    }
    {
        std::lock_guard<std::mutex> hold(shared.m_mutex);
        shared.m_work = 1;
        if (m_queue.Size() >= m_max_queue_size)
            shared.m_space = 0;
    }
    shared.m_changed.notify_all();
    m_known_empty = 0;
    if (m_status_cb)
        UpdateLoading(LoadingPercent());
    shared.m_critical.Unlock();
    return 1;
}

int LcUActionQueue::ProcessResults()
{
    LcUPtrVector<LcUAction> taken;
    m_shared->m_critical.Lock();
    taken.Swap(m_results);
    if (m_status_cb)
        UpdateLoading(LoadingPercent());
    m_shared->m_critical.Unlock();
    for (int i = 0; i < taken.Size(); ++i) {
        LcUAction *action = taken[i];
        if (action->ProcessResult())
            delete action;
    }
    return taken.Size() > 0;
}

void LcUActionQueue::CancelCurrentActions()
{
    m_shared->m_critical.Lock();
    for (int i = 0; i < m_num_threads; ++i) {
        Worker &worker = m_shared->m_workers[i];
        if (worker.m_current) {
            worker.m_cancelled = worker.m_current;
            worker.m_current->CancelAction();
        }
    }
    m_shared->m_critical.Unlock();
}

void LcUActionQueue::LockForEdit(EWaitType waitType)
{
    Shared &shared = *m_shared;
    shared.Set(shared.m_work, 0);
    if (waitType == eCANCEL_AND_WAIT)
        CancelCurrentActions();
    for (;;) {
        if (waitType != eDO_NOT_WAIT) {
            std::unique_lock<std::mutex> hold(shared.m_mutex);
            shared.m_changed.wait(hold, [&] {
                for (int i = 0; i < m_num_threads; ++i)
                    if (!shared.m_workers[i].m_idle)
                        return false;
                return true;
            });
        }
        shared.m_critical.Lock();
        if (waitType == eDO_NOT_WAIT)
            return;
        int running = 0;
        for (int i = 0; i < m_num_threads; ++i) {
            Worker &worker = shared.m_workers[i];
            if (!worker.m_current)
                continue;
            running = 1;
            // An action a worker took between the cancel and this round is
            // asked too, or the wait could last as long as that action.
            if (waitType == eCANCEL_AND_WAIT && worker.m_cancelled != worker.m_current) {
                worker.m_cancelled = worker.m_current;
                worker.m_current->CancelAction();
            }
        }
        if (!running)
            return;
        shared.m_critical.Unlock();
    }
}

void LcUActionQueue::UnlockForEdit()
{
    Shared &shared = *m_shared;
    int waiting = m_queue.Size();
    {
        std::lock_guard<std::mutex> hold(shared.m_mutex);
        if (waiting > 0)
            shared.m_work = 1;
        shared.m_space = waiting < m_max_queue_size ? 1 : 0;
    }
    shared.m_changed.notify_all();
    if (waiting > 0)
        m_known_empty = 0;
    shared.m_critical.Unlock();
}

void LcUActionQueue::Clear()
{
    LcUActionQueueLock lock(this, eCANCEL_AND_WAIT);
    m_shared->m_critical.Lock();
    for (int i = 0; i < m_queue.Size(); ++i)
        delete m_queue[i];
    for (int i = 0; i < m_results.Size(); ++i)
        delete m_results[i];
    m_queue.Clear();
    m_results.Clear();
    m_shared->m_critical.Unlock();
}

int LcUActionQueue::IsEmpty()
{
    if (m_known_empty)
        return 1;
    return CalcIsEmpty();
}

int LcUActionQueue::CalcIsEmpty()
{
    m_shared->m_critical.Lock();
    int empty = m_queue.Empty() ? 1 : 0;
    for (int i = 0; empty && i < m_num_threads; ++i)
        if (m_shared->m_workers[i].m_current)
            empty = 0;
    m_known_empty = empty;
    m_shared->m_critical.Unlock();
    return empty;
}

LcUAction *LcUActionQueue::GetCurrentAction(int i)
{
    if (i < 0 || i >= m_num_threads)
        return nullptr;
    m_shared->m_critical.Lock();
    LcUAction *action = m_shared->m_workers[i].m_current;
    m_shared->m_critical.Unlock();
    return action;
}

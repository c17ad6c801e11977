// LcUWorkerPool: threads that run tasks in the order they were added, for a
// writer that hands work out and takes the results back in its own order.
//
// The threads start with the first task, so a pool that is never given
// work starts none. A task's Run is called once, on one of the threads;
// whatever it writes the adding thread may read once Wait returned for it.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class LcUWorkerPool
{
public:
    class Task
    {
    public:
        virtual ~Task();
        virtual void Run() = 0;

    private:
        friend class LcUWorkerPool;
        bool m_done = false;
    };

    explicit LcUWorkerPool(int workers);
    // Stops the threads (see Stop).
    ~LcUWorkerPool();
    LcUWorkerPool(const LcUWorkerPool &) = delete;
    LcUWorkerPool &operator=(const LcUWorkerPool &) = delete;

    // 0 when no thread could be started (the caller then runs the task
    // itself); the pool keeps a reference to the task until it has run.
    int Add(const std::shared_ptr<Task> &task);
    // Adds the tasks together, in their order, waking one thread; each
    // thread that takes a task with more waiting wakes others, so that the
    // caller does not pay for every thread's wake. 0, with none added, when
    // no thread could be started.
    int Add(const std::vector<std::shared_ptr<Task>> &tasks);
    bool IsDone(const Task &task);
    // Waits until the task has run; it must have been added.
    void Wait(const Task &task);
    // Tasks not begun are dropped (never waited for after this); those
    // running finish first.
    void Stop();

private:
    // Starts the threads unless they run; 0 when none could start.
    int StartThreads();
    void Work();

    int m_wanted;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<Task>> m_queue;
    bool m_stop = false;
};

// LcUWorkerPool: a queue of tasks and the threads that take them in order.
#include "platform/LcUWorkerPool.h"

#include <system_error>

LcUWorkerPool::Task::~Task() = default;

LcUWorkerPool::LcUWorkerPool(int workers) : m_wanted(workers < 1 ? 1 : workers) {}

LcUWorkerPool::~LcUWorkerPool()
{
    Stop();
}

int LcUWorkerPool::StartThreads()
{
    if (!m_threads.empty())
        return 1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = false;
    }
    try {
        for (int i = 0; i < m_wanted; ++i)
            m_threads.emplace_back([this] { Work(); });
    } catch (const std::system_error &) {
        // Fewer threads than asked for still work; none does not.
    }
    return m_threads.empty() ? 0 : 1;
}

int LcUWorkerPool::Add(const std::shared_ptr<Task> &task)
{
    if (!StartThreads())
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(task);
    }
    m_work.notify_one();
    return 1;
}

int LcUWorkerPool::Add(const std::vector<std::shared_ptr<Task>> &tasks)
{
    if (tasks.empty())
        return 1;
    if (!StartThreads())
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.insert(m_queue.end(), tasks.begin(), tasks.end());
    }
    m_work.notify_one();
    return 1;
}

bool LcUWorkerPool::IsDone(const Task &task)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return task.m_done;
}

void LcUWorkerPool::Wait(const Task &task)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] { return task.m_done; });
}

void LcUWorkerPool::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_work.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();
}

void LcUWorkerPool::Work()
{
    for (;;) {
        std::shared_ptr<Task> task;
        std::size_t waiting = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_work.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
            waiting = m_queue.size();
        }
        // Tasks added together woke one thread: two more for those left
        // reach every thread in a few rounds. A thread that is not asleep
        // costs nothing to tell.
        for (std::size_t i = 0; i < waiting && i < 2; ++i)
            m_work.notify_one();
        task->Run();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            task->m_done = true;
        }
        m_done.notify_all();
    }
}

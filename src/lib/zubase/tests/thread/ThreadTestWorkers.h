#pragma once
// Runs closures on LcUThread threads; a test starts a group of them and joins
// them all before it checks its counts.

#include <functional>
#include <memory>
#include <vector>

#include "thread/LcUThread.h"

class TestWorkers
{
public:
    ~TestWorkers() { JoinAll(); }

    // Starts body on a new thread; 1 when the thread runs.
    int Start(std::function<void()> body, int priority = 0)
    {
        auto worker = std::make_unique<Worker>();
        worker->m_body = std::move(body);
        int ok = worker->m_thread.Create(&Worker::Run, worker.get(), priority);
        if (ok)
            m_workers.push_back(std::move(worker));
        return ok;
    }

    void JoinAll()
    {
        for (auto &worker : m_workers)
            worker->m_thread.WaitForCompletion();
        m_workers.clear();
    }

private:
    struct Worker
    {
        std::function<void()> m_body;
        LcUThread m_thread;
        static void Run(void *self) { static_cast<Worker *>(self)->m_body(); }
    };
    std::vector<std::unique_ptr<Worker>> m_workers;
};

#pragma once
// Helpers of the action-queue tests: a one-shot flag that threads wait for,
// and a test action whose work can be held at a gate, cancelled and counted.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "action/LcUAction.h"

// A flag that, once set, stays set; Wait returns at once after that.
class TestFlag
{
public:
    void Set()
    {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_set = true;
        }
        m_changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_changed.wait(hold, [&] { return m_set; });
    }
    bool IsSet()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_set;
    }
    // Waits until the flag is set or *stop becomes true (announced by Poke).
    void WaitUnless(const std::atomic<bool> *stop)
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_changed.wait(hold, [&] { return m_set || stop->load(); });
    }
    void Poke()
    {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set = false;
};

// Counts up and lets a thread wait until the count reaches a value.
class TestCounter
{
public:
    void Add()
    {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            ++m_count;
        }
        m_changed.notify_all();
    }
    void WaitFor(int count)
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_changed.wait(hold, [&] { return m_count >= count; });
    }
    int Get()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

// What the actions of one test report to it.
struct TestLedger
{
    TestCounter m_started;   // DoAction entered
    TestCounter m_done;      // DoAction returned
    TestCounter m_cancelled; // CancelAction called
    std::atomic<int> m_destroyed{0};
    std::atomic<int> m_processed{0};
    std::atomic<int> m_processed_elsewhere{0}; // ProcessResult not on the owner's thread
    std::thread::id m_owner = std::this_thread::get_id();
    std::mutex m_order_mutex;
    int m_order[256] = {};
    int m_order_count = 0;
};

class TestAction : public LcUAction
{
public:
    // gate: DoAction waits for it (null: no wait). stopOnCancel: a cancel
    // opens the action's own way out of the gate.
    TestAction(TestLedger *ledger, int id, TestFlag *gate = nullptr, bool stopOnCancel = true, int keep = 1)
        : m_ledger(ledger), m_id(id), m_gate(gate), m_stop_on_cancel(stopOnCancel), m_keep(keep)
    {}
    ~TestAction() override { ++m_ledger->m_destroyed; }

    void DoAction(int threadIndex) override
    {
        m_thread_index = threadIndex;
        m_ledger->m_started.Add();
        if (m_gate)
            m_gate->WaitUnless(&m_stop);
        m_work_finished = 1; // written by the worker after the wait: must not be freed yet
        m_ledger->m_done.Add();
    }
    int ProcessResult() override
    {
        if (std::this_thread::get_id() != m_ledger->m_owner)
            ++m_ledger->m_processed_elsewhere;
        ++m_ledger->m_processed;
        {
            std::lock_guard<std::mutex> hold(m_ledger->m_order_mutex);
            if (m_ledger->m_order_count < 256)
                m_ledger->m_order[m_ledger->m_order_count++] = m_id;
        }
        return m_keep;
    }
    void CancelAction() override
    {
        m_ledger->m_cancelled.Add();
        if (m_stop_on_cancel && m_gate) {
            m_stop = true;
            m_gate->Poke();
        }
    }

    int m_thread_index = -1;
    int m_work_finished = 0;

private:
    TestLedger *m_ledger;
    int m_id;
    TestFlag *m_gate;
    bool m_stop_on_cancel;
    int m_keep;
    std::atomic<bool> m_stop{false};
};

// The worker pool: every task added runs once, on a thread of the pool,
// and what it wrote is seen once Wait returned; the threads start with the
// first task; tasks added together run in their order and wake every
// thread they need; Stop waits for the task running and the pool starts
// again when given more.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/LcUWorkerPool.h"

namespace
{

struct Square : LcUWorkerPool::Task
{
    explicit Square(int n) : in(n) {}
    void Run() override
    {
        out = in * in;
        thread = std::this_thread::get_id();
        ++runs;
    }
    int in;
    int out = -1;
    int runs = 0;
    std::thread::id thread;
};

// A task that holds its thread until the test lets it go.
struct Gate : LcUWorkerPool::Task
{
    void Run() override
    {
        std::unique_lock<std::mutex> lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
    }
    void WaitStarted()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return started; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool open = false;
};

TEST(WorkerPool, EveryTaskRunsOnceOnAPoolThreadAndItsResultIsSeenAfterWait)
{
    for (int workers : {1, 3, 16}) {
        SCOPED_TRACE(workers);
        LcUWorkerPool pool(workers);
        std::vector<std::shared_ptr<Square>> tasks;
        for (int n = 0; n < 500; ++n) {
            tasks.push_back(std::make_shared<Square>(n));
            ASSERT_EQ(pool.Add(tasks.back()), 1);
        }
        std::set<std::thread::id> threads;
        for (int n = 0; n < 500; ++n) {
            pool.Wait(*tasks[(size_t)n]);
            EXPECT_TRUE(pool.IsDone(*tasks[(size_t)n]));
            EXPECT_EQ(tasks[(size_t)n]->out, n * n);
            EXPECT_EQ(tasks[(size_t)n]->runs, 1);
            EXPECT_NE(tasks[(size_t)n]->thread, std::this_thread::get_id());
            threads.insert(tasks[(size_t)n]->thread);
        }
        EXPECT_LE(threads.size(), (size_t)workers);
    }
}

TEST(WorkerPool, StopLetsTheRunningTaskFinishAndThePoolStartsAgain)
{
    LcUWorkerPool pool(1);
    auto gate = std::make_shared<Gate>();
    auto behind = std::make_shared<Square>(7);
    ASSERT_EQ(pool.Add(gate), 1);
    ASSERT_EQ(pool.Add(behind), 1);
    gate->WaitStarted();
    // The one thread is held: the task behind it has not begun.
    EXPECT_FALSE(pool.IsDone(*behind));
    EXPECT_EQ(behind->runs, 0);
    std::thread opener([&] { gate->Open(); });
    pool.Stop();
    opener.join();
    // Stop returned after the held task ended; the one behind ran at most
    // once (when the gate opened before the queue was dropped).
    EXPECT_TRUE(pool.IsDone(*gate));
    EXPECT_LE(behind->runs, 1);

    auto again = std::make_shared<Square>(9);
    ASSERT_EQ(pool.Add(again), 1);
    pool.Wait(*again);
    EXPECT_EQ(again->out, 81);
}

TEST(WorkerPool, TasksAddedTogetherRunInOrderOnEveryThread)
{
    // Four gates added first in one batch hold all four threads at once,
    // so each thread was woken though the batch woke one; the tasks behind
    // them run once the gates open. Added to a single thread, the batch
    // runs in its order.
    constexpr int kWorkers = 4;
    LcUWorkerPool pool(kWorkers);
    std::vector<std::shared_ptr<Gate>> gates;
    std::vector<std::shared_ptr<Square>> squares;
    std::vector<std::shared_ptr<LcUWorkerPool::Task>> batch;
    for (int i = 0; i < kWorkers; ++i) {
        gates.push_back(std::make_shared<Gate>());
        batch.push_back(gates.back());
    }
    for (int n = 0; n < 100; ++n) {
        squares.push_back(std::make_shared<Square>(n));
        batch.push_back(squares.back());
    }
    ASSERT_EQ(pool.Add(batch), 1);
    for (const auto &gate : gates)
        gate->WaitStarted();
    for (const auto &gate : gates)
        EXPECT_FALSE(pool.IsDone(*gate));
    for (const auto &gate : gates)
        gate->Open();
    for (int n = 0; n < 100; ++n) {
        pool.Wait(*squares[(size_t)n]);
        EXPECT_EQ(squares[(size_t)n]->out, n * n);
        EXPECT_EQ(squares[(size_t)n]->runs, 1);
    }
    EXPECT_EQ(pool.Add(std::vector<std::shared_ptr<LcUWorkerPool::Task>>()), 1);

    // One thread takes them in the order given.
    struct Note : LcUWorkerPool::Task
    {
        Note(std::vector<int> *order, int n) : order(order), n(n) {}
        void Run() override { order->push_back(n); }
        std::vector<int> *order;
        int n;
    };
    LcUWorkerPool single(1);
    std::vector<int> order;
    std::vector<std::shared_ptr<LcUWorkerPool::Task>> notes;
    for (int n = 0; n < 20; ++n)
        notes.push_back(std::make_shared<Note>(&order, n));
    ASSERT_EQ(single.Add(notes), 1);
    single.Wait(*notes.back());
    std::vector<int> expected;
    for (int n = 0; n < 20; ++n)
        expected.push_back(n);
    EXPECT_EQ(order, expected);
}

} // namespace

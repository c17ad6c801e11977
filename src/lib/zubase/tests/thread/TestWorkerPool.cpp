// The worker pool: every task added runs once, on a thread of the pool,
// and what it wrote is seen once Wait returned; the threads start with the
// first task; Stop waits for the task running and the pool starts again
// when given more.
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

} // namespace

// Locks, conditions, semaphores, recursive and reader-writer locks: single
// thread contracts, the failures they post, and many threads hammering each
// primitive with counts that must come out exact.

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "thread/LcUCondition.h"
#include "thread/LcUCritical.h"
#include "thread/LcULock.h"
#include "thread/LcUReadWriteLock.h"
#include "thread/LcURecursiveLock.h"
#include "thread/LcUSemaphore.h"
#include "thread/LcUThread.h"
#include "thread/ThreadTestPosts.h"
#include "thread/ThreadTestWorkers.h"

namespace
{

constexpr int kThreads = 8;
constexpr int kRounds = 2000;

class LcULockTest : public ::testing::Test
{
protected:
    void SetUp() override { LcUThread::Initialise(); }
    void TearDown() override { LcUThread::Terminate(); }
};

// Spins (yielding) until pred holds; no timing is involved.
template <class Pred>
void YieldUntil(Pred pred)
{
    while (!pred())
        std::this_thread::yield();
}

TEST_F(LcULockTest, LockIsReentrantAndExcludesOtherThreads)
{
    LcULock lock;
    lock.Lock();
    lock.Lock(); // the owner takes it again without blocking
    std::atomic<int> other_inside{0};
    std::atomic<int> other_started{0};
    TestWorkers workers;
    ASSERT_TRUE(workers.Start([&] {
        other_started = 1;
        LcUCritical hold(lock);
        other_inside = 1;
    }));
    YieldUntil([&] { return other_started.load() == 1; });
    lock.Unlock();
    for (int i = 0; i < 100; ++i)
        std::this_thread::yield();
    EXPECT_EQ(other_inside.load(), 0) << "one Unlock of two must not free the lock";
    lock.Unlock();
    workers.JoinAll();
    EXPECT_EQ(other_inside.load(), 1);
}

TEST_F(LcULockTest, CriticalSectionsKeepCountsExact)
{
    LcULock lock;
    long counter = 0; // deliberately not atomic: the lock alone protects it
    std::latch start(kThreads);
    TestWorkers workers;
    for (int t = 0; t < kThreads; ++t)
        ASSERT_TRUE(workers.Start([&] {
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i) {
                LcUCritical hold(lock);
                LcUCritical again(lock); // nested hold by the owner
                ++counter;
            }
        }));
    workers.JoinAll();
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
}

TEST_F(LcULockTest, ConditionKeepsASignalSentBeforeTheWait)
{
    LcULock lock;
    LcUCondition condition;
    LcUCritical hold(lock);
    condition.Wait(lock); // created signalled: the first wait passes at once
    condition.Signal();   // nobody waits: the signal is kept...
    condition.Wait(lock); // ...and lets this wait pass
    condition.Signal();
    condition.Signal(); // an auto-reset event keeps one signal, not a count
    condition.Wait(lock);
    SUCCEED();
}

TEST_F(LcULockTest, ConditionSignalFromAnotherThreadBeforeTheWaitIsNotLost)
{
    // The signal is sent and finished before the waiter starts to wait.
    LcULock lock;
    LcUCondition condition;
    {
        LcUCritical hold(lock);
        condition.Wait(lock); // use up the initial signal
    }
    TestWorkers workers;
    ASSERT_TRUE(workers.Start([&] { condition.Signal(); }));
    workers.JoinAll();
    LcUCritical hold(lock);
    condition.Wait(lock);
    SUCCEED();
}

TEST_F(LcULockTest, ConditionsPassTurnsBetweenThreads)
{
    // Threads take turns by number; each waits on its own condition and
    // re-tests the turn after waking, as every user of the event must.
    constexpr int kPlayers = 4;
    constexpr int kTurns = 500;
    LcULock lock;
    LcUCondition turn_changed[kPlayers];
    int turn = 0;
    std::vector<int> order;
    TestWorkers workers;
    for (int p = 0; p < kPlayers; ++p)
        ASSERT_TRUE(workers.Start([&, p] {
            for (int i = 0; i < kTurns; ++i) {
                lock.Lock();
                while (turn % kPlayers != p)
                    turn_changed[p].Wait(lock);
                order.push_back(p);
                ++turn;
                lock.Unlock();
                turn_changed[(p + 1) % kPlayers].Signal();
            }
        }));
    workers.JoinAll();
    ASSERT_EQ(order.size(), static_cast<size_t>(kPlayers * kTurns));
    for (size_t i = 0; i < order.size(); ++i)
        ASSERT_EQ(order[i], static_cast<int>(i % kPlayers)) << "at " << i;
}

TEST_F(LcULockTest, SemaphoreCountsEveryIncAndDec)
{
    LcUSemaphore items;
    LcULock lock;
    long consumed = 0;
    constexpr int kProducers = 4;
    constexpr int kConsumers = 4;
    std::latch start(kProducers + kConsumers);
    TestWorkers workers;
    for (int p = 0; p < kProducers; ++p)
        ASSERT_TRUE(workers.Start([&] {
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i)
                items.Inc();
        }));
    for (int c = 0; c < kConsumers; ++c)
        ASSERT_TRUE(workers.Start([&] {
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i) {
                items.Dec();
                LcUCritical hold(lock);
                ++consumed;
            }
        }));
    workers.JoinAll();
    EXPECT_EQ(consumed, static_cast<long>(kConsumers) * kRounds);
    // Releases made before anyone waits are kept.
    items.Inc();
    items.Inc();
    items.Dec();
    items.Dec();
}

TEST_F(LcULockTest, RecursiveLockBlocksOthersUntilFullyReleased)
{
    LcURecursiveLock lock;
    lock.Lock();
    lock.Lock();
    std::atomic<int> started{0};
    std::atomic<int> inside{0};
    TestWorkers workers;
    ASSERT_TRUE(workers.Start([&] {
        started = 1;
        lock.Lock();
        inside = 1;
        lock.Unlock();
    }));
    YieldUntil([&] { return started.load() == 1; });
    lock.Unlock();
    for (int i = 0; i < 100; ++i)
        std::this_thread::yield();
    EXPECT_EQ(inside.load(), 0) << "still held once by its owner";
    lock.Unlock();
    workers.JoinAll();
    EXPECT_EQ(inside.load(), 1);
}

TEST_F(LcULockTest, RecursiveLockKeepsCountsExactUnderContention)
{
    LcURecursiveLock lock;
    long counter = 0;
    std::latch start(kThreads);
    TestWorkers workers;
    for (int t = 0; t < kThreads; ++t)
        ASSERT_TRUE(workers.Start([&] {
            start.arrive_and_wait();
            for (int i = 0; i < kRounds / 2; ++i) {
                lock.Lock();
                lock.Lock();
                ++counter;
                lock.Unlock();
                ++counter;
                lock.Unlock();
            }
        }));
    workers.JoinAll();
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
}

TEST_F(LcULockTest, RecursiveLockUnlockByAnotherThreadIsRefused)
{
    // An Unlock by a thread that does not own the lock must not release it
    // under its owner's feet: it posts id 18 and changes nothing.
    PostRecorder posts(LcULock::GetComponent());
    LcURecursiveLock lock;
    lock.Lock();
    TestWorkers workers;
    ASSERT_TRUE(workers.Start([&] { lock.Unlock(); }));
    workers.JoinAll();
    std::vector<RecordedPost> seen = posts.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].severity, LcUError::eERROR);
    EXPECT_EQ(seen[0].id, 18);
    EXPECT_EQ(seen[0].data, &lock);
    EXPECT_EQ(seen[0].text, "LcURecursiveLock::Unlock");

    // The owner still holds it exactly once: another thread cannot enter,
    // and the owner's one Unlock is accepted without a post.
    std::atomic<int> inside{0};
    std::atomic<int> started{0};
    ASSERT_TRUE(workers.Start([&] {
        started = 1;
        lock.Lock();
        inside = 1;
        lock.Unlock();
    }));
    YieldUntil([&] { return started.load() == 1; });
    for (int i = 0; i < 100; ++i)
        std::this_thread::yield();
    EXPECT_EQ(inside.load(), 0);
    lock.Unlock();
    workers.JoinAll();
    EXPECT_EQ(inside.load(), 1);
    EXPECT_TRUE(posts.Take().empty());
}

TEST_F(LcULockTest, RecursiveLockMisuseIsPosted)
{
    PostRecorder posts(LcULock::GetComponent());
    {
        LcURecursiveLock lock;
        lock.Unlock(); // never taken
        std::vector<RecordedPost> seen = posts.Take();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].id, 18);
        EXPECT_EQ(seen[0].text, "LcURecursiveLock::Unlock");
        lock.Lock(); // still usable: the refused Unlock changed nothing
        lock.Unlock();
        EXPECT_TRUE(posts.Take().empty());
    }
    auto *held = new LcURecursiveLock;
    held->Lock();
    const void *address = held;
    delete held;
    std::vector<RecordedPost> seen = posts.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, 17);
    EXPECT_EQ(seen[0].data, address);
    EXPECT_EQ(seen[0].text, "LcURecursiveLock::~LcURecursiveLock");
}

TEST_F(LcULockTest, ReadWriteLockLetsReadersShare)
{
    LcUReadWriteLock lock;
    lock.ReadLock();
    EXPECT_EQ(lock.GetState(), 1);
    TestWorkers workers;
    std::atomic<int> state_seen{0};
    ASSERT_TRUE(workers.Start([&] {
        lock.ReadLock(); // would block for ever if readers excluded each other
        state_seen = lock.GetState();
        lock.ReadUnlock();
    }));
    workers.JoinAll();
    EXPECT_EQ(state_seen.load(), 2);
    lock.ReadUnlock();
    EXPECT_EQ(lock.GetState(), 0);
    lock.WriteLock();
    EXPECT_EQ(lock.GetState(), -1);
    lock.WriteUnlock();
    EXPECT_EQ(lock.GetState(), 0);
}

TEST_F(LcULockTest, ReadWriteLockPrefersAWaitingWriter)
{
    // A reader holds the lock; a writer starts waiting; readers that come
    // after it must wait for it. When the first reader leaves, the writer
    // enters; when it leaves, all the waiting readers enter.
    constexpr int kLateReaders = 4;
    LcUReadWriteLock lock;
    LcULock order_lock;
    std::string order;
    lock.ReadLock();
    TestWorkers workers;
    ASSERT_TRUE(workers.Start([&] {
        lock.WriteLock();
        {
            LcUCritical hold(order_lock);
            order += 'W';
        }
        lock.WriteUnlock();
    }));
    YieldUntil([&] { return lock.GetWaitingWriters() == 1; });
    std::atomic<int> readers_started{0};
    for (int r = 0; r < kLateReaders; ++r)
        ASSERT_TRUE(workers.Start([&] {
            ++readers_started;
            lock.ReadLock();
            {
                LcUCritical hold(order_lock);
                order += 'R';
            }
            lock.ReadUnlock();
        }));
    YieldUntil([&] { return readers_started.load() == kLateReaders; });
    for (int i = 0; i < 100; ++i)
        std::this_thread::yield();
    {
        LcUCritical hold(order_lock);
        EXPECT_EQ(order, "") << "no late reader may pass a waiting writer";
    }
    EXPECT_EQ(lock.GetState(), 1);
    lock.ReadUnlock();
    workers.JoinAll();
    EXPECT_EQ(order, "W" + std::string(kLateReaders, 'R'));
    EXPECT_EQ(lock.GetState(), 0);
    EXPECT_EQ(lock.GetWaitingWriters(), 0);
}

TEST_F(LcULockTest, ReadWriteLockExcludesWritersUnderContention)
{
    constexpr int kReaders = 6;
    constexpr int kWriters = 3;
    LcUReadWriteLock lock;
    std::atomic<int> readers_inside{0};
    std::atomic<int> writers_inside{0};
    std::atomic<int> violations{0};
    std::atomic<long> reads{0};
    long written = 0; // guarded by the write lock alone
    std::latch start(kReaders + kWriters);
    TestWorkers workers;
    for (int r = 0; r < kReaders; ++r)
        ASSERT_TRUE(workers.Start([&] {
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i) {
                lock.ReadLock();
                ++readers_inside;
                if (writers_inside.load() != 0)
                    ++violations;
                ++reads;
                --readers_inside;
                lock.ReadUnlock();
            }
        }));
    for (int w = 0; w < kWriters; ++w)
        ASSERT_TRUE(workers.Start([&] {
            start.arrive_and_wait();
            for (int i = 0; i < kRounds / 4; ++i) {
                lock.WriteLock();
                if (++writers_inside != 1 || readers_inside.load() != 0)
                    ++violations;
                ++written;
                --writers_inside;
                lock.WriteUnlock();
            }
        }));
    workers.JoinAll();
    EXPECT_EQ(violations.load(), 0);
    EXPECT_EQ(reads.load(), static_cast<long>(kReaders) * kRounds);
    EXPECT_EQ(written, static_cast<long>(kWriters) * (kRounds / 4));
    EXPECT_EQ(lock.GetState(), 0);
    EXPECT_EQ(lock.GetWaitingWriters(), 0);
}

TEST_F(LcULockTest, ReadWriteLockMisuseIsPostedAndChangesNothing)
{
    struct Case
    {
        const char *name;
        int readers; // readers inside before the call
        int writer;  // whether a writer holds it before the call
        int call;    // 0 ReadUnlock, 1 WriteUnlock
        int id;
        const char *text;
    };
    const Case cases[] = {
        {"ReadUnlock of a free lock", 0, 0, 0, 20, "LcUReadWriteLock::ReadUnlock"},
        {"ReadUnlock while a writer holds it", 0, 1, 0, 20, "LcUReadWriteLock::ReadUnlock"},
        {"WriteUnlock of a free lock", 0, 0, 1, 21, "LcUReadWriteLock::WriteUnlock"},
        {"WriteUnlock while readers hold it", 2, 0, 1, 21, "LcUReadWriteLock::WriteUnlock"},
    };
    PostRecorder posts(LcULock::GetComponent());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcUReadWriteLock lock;
        for (int r = 0; r < c.readers; ++r)
            lock.ReadLock();
        if (c.writer)
            lock.WriteLock();
        int state = lock.GetState();
        if (c.call == 0)
            lock.ReadUnlock();
        else
            lock.WriteUnlock();
        std::vector<RecordedPost> seen = posts.Take();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].id, c.id);
        EXPECT_EQ(seen[0].data, &lock);
        EXPECT_EQ(seen[0].text, c.text);
        EXPECT_EQ(lock.GetState(), state);
        for (int r = 0; r < c.readers; ++r)
            lock.ReadUnlock();
        if (c.writer)
            lock.WriteUnlock();
        EXPECT_TRUE(posts.Take().empty());
    }
    // Destroyed while held: reported, then destroyed anyway.
    auto *held = new LcUReadWriteLock;
    held->ReadLock();
    const void *address = held;
    delete held;
    std::vector<RecordedPost> seen = posts.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, 19);
    EXPECT_EQ(seen[0].data, address);
    EXPECT_EQ(seen[0].text, "LcUReadWriteLock::~LcUReadWriteLock");
}

} // namespace

// Action queue: work spread over several workers, results completed on the
// owner's thread in finishing order, the bounded queue, locking for edits,
// cancelling, and teardown that waits for running work.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "action/ActionTestUtil.h"
#include "action/LcUActionQueue.h"
#include "action/LcUActionQueueLock.h"
#include "action/LcUActionQueueStatusCB.h"
#include "thread/LcUThread.h"

namespace
{

class ActionQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { LcUActionQueue::Initialise(); }
    void TearDown() override { LcUActionQueue::Terminate(); }
};

// Records every loading percentage; can run a hook when it sees 100 %.
class RecordingStatus : public LcUActionQueueStatusCB
{
public:
    void UpdateLoading(int percent) override
    {
        m_values.push_back(percent);
        if (percent == 100 && m_on_full)
            m_on_full->Set();
    }
    std::vector<int> m_values;
    TestFlag *m_on_full = nullptr;
};

// Completes results until `count` actions have been processed.
void ProcessUntil(LcUActionQueue &queue, TestLedger &ledger, int count)
{
    ledger.m_done.WaitFor(count);
    while (ledger.m_processed.load() < count) {
        ledger.m_done.WaitFor(count);
        queue.ProcessResults();
    }
}

TEST_F(ActionQueueTest, ManyActionsOverSeveralWorkersCompleteOnTheOwnersThread)
{
    TestLedger ledger;
    const int count = 200;
    {
        LcUActionQueue queue(8, 4, 0);
        EXPECT_EQ(queue.GetNumThreads(), 4);
        EXPECT_EQ(queue.GetMaxQueueSize(), 8);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(queue.AddAction(new TestAction(&ledger, i), 1, LcUActionQueue::eWAIT_FOR_SPACE), 1);
        ProcessUntil(queue, ledger, count);
        EXPECT_FALSE(queue.ProcessResults());
        EXPECT_TRUE(queue.IsEmpty());
    }
    EXPECT_EQ(ledger.m_processed.load(), count);
    EXPECT_EQ(ledger.m_processed_elsewhere.load(), 0);
    EXPECT_EQ(ledger.m_destroyed.load(), count);
    std::set<int> seen(ledger.m_order, ledger.m_order + 200);
    EXPECT_EQ(seen.size(), 200u);
}

TEST_F(ActionQueueTest, EveryWorkerRunsAtOnceWithItsOwnIndex)
{
    // Four actions that each hold their worker until all four run: only four
    // workers running side by side can get past the gate.
    TestLedger ledger;
    TestFlag all_running;
    std::vector<TestAction *> actions;
    LcUActionQueue queue(10, 4, 0);
    for (int i = 0; i < 4; ++i) {
        actions.push_back(new TestAction(&ledger, i, &all_running));
        ASSERT_EQ(queue.AddAction(actions.back(), 0, LcUActionQueue::eREFUSE_WHEN_FULL), 1);
    }
    ledger.m_started.WaitFor(4);
    std::set<int> indices;
    for (int i = 0; i < 4; ++i) {
        LcUAction *running = queue.GetCurrentAction(i);
        ASSERT_NE(running, nullptr);
        indices.insert(static_cast<TestAction *>(running)->m_thread_index);
    }
    EXPECT_EQ(indices, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(queue.GetCurrentAction(-1), nullptr);
    EXPECT_EQ(queue.GetCurrentAction(4), nullptr);
    EXPECT_FALSE(queue.IsEmpty());
    all_running.Set();
    ProcessUntil(queue, ledger, 4);
}

TEST_F(ActionQueueTest, OneWorkerTakesActionsFirstInFirstOut)
{
    TestLedger ledger;
    TestFlag gate;
    LcUActionQueue queue(50, 1, 0);
    // Hold the worker so that everything else queues up behind the first.
    ASSERT_EQ(queue.AddAction(new TestAction(&ledger, 0, &gate), 0, LcUActionQueue::eREFUSE_WHEN_FULL), 1);
    for (int i = 1; i < 20; ++i)
        ASSERT_EQ(queue.AddAction(new TestAction(&ledger, i), 0, LcUActionQueue::eREFUSE_WHEN_FULL), 1);
    gate.Set();
    ProcessUntil(queue, ledger, 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ledger.m_order[i], i);
}

TEST_F(ActionQueueTest, FullQueueRefusesAddsUnlessTold)
{
    TestLedger ledger;
    TestFlag gate;
    RecordingStatus status;
    LcUActionQueue queue(11, 1, 0);
    queue.SetStatusCB(&status);
    ASSERT_EQ(queue.AddAction(new TestAction(&ledger, 0, &gate), 0, LcUActionQueue::eREFUSE_WHEN_FULL), 1);
    ledger.m_started.WaitFor(1);
    for (int i = 1; i <= 11; ++i)
        ASSERT_EQ(queue.AddAction(new TestAction(&ledger, i), 0, LcUActionQueue::eREFUSE_WHEN_FULL), 1) << i;
    EXPECT_EQ(queue.EditQueue().Size(), 11); // read only: the worker is held at the gate

    TestAction refused(&ledger, 99);
    EXPECT_EQ(queue.AddAction(&refused, 0, LcUActionQueue::eREFUSE_WHEN_FULL), 0);
    ASSERT_FALSE(status.m_values.empty());
    EXPECT_EQ(status.m_values.back(), 100);
    EXPECT_EQ(queue.AddAction(new TestAction(&ledger, 12), 0, LcUActionQueue::eADD_REGARDLESS), 1);
    // 12 waiting of 11; the same value again is not sent twice.
    EXPECT_EQ(status.m_values.back(), 109);
    for (size_t i = 1; i < status.m_values.size(); ++i)
        EXPECT_NE(status.m_values[i], status.m_values[i - 1]);

    gate.Set();
    ProcessUntil(queue, ledger, 13);
    EXPECT_EQ(status.m_values.back(), 0);
}

TEST_F(ActionQueueTest, QueueHasRoomAgainOnceAWorkerTookTheAction)
{
    // Maximum 1: the only waiting action is taken by the worker, so the next
    // add must find room, not a queue that stays full for ever.
    TestLedger ledger;
    TestFlag gate;
    LcUActionQueue queue(1, 1, 0);
    ASSERT_EQ(queue.AddAction(new TestAction(&ledger, 0, &gate), 0, LcUActionQueue::eREFUSE_WHEN_FULL), 1);
    ledger.m_started.WaitFor(1);
    EXPECT_EQ(queue.AddAction(new TestAction(&ledger, 1), 0, LcUActionQueue::eREFUSE_WHEN_FULL), 1);
    TestAction refused(&ledger, 2);
    EXPECT_EQ(queue.AddAction(&refused, 0, LcUActionQueue::eREFUSE_WHEN_FULL), 0);
    gate.Set();
    ProcessUntil(queue, ledger, 2);
}

TEST_F(ActionQueueTest, AddWaitsForSpaceUntilAWorkerTakesAnAction)
{
    TestLedger ledger;
    TestFlag gate;
    TestFlag reported_full;
    RecordingStatus status;
    status.m_on_full = &reported_full;
    LcUActionQueue queue(1, 1, 0);
    queue.SetStatusCB(&status);
    ASSERT_EQ(queue.AddAction(new TestAction(&ledger, 0, &gate), 0, LcUActionQueue::eREFUSE_WHEN_FULL), 1);
    ledger.m_started.WaitFor(1);
    ASSERT_EQ(queue.AddAction(new TestAction(&ledger, 1), 0, LcUActionQueue::eREFUSE_WHEN_FULL), 1);
    // The add below reports 100 % and then waits; the helper opens the gate
    // only after that report, so the add can only return through a worker
    // making room.
    std::thread opener([&] {
        reported_full.Wait();
        gate.Set();
    });
    EXPECT_EQ(queue.AddAction(new TestAction(&ledger, 2), 0, LcUActionQueue::eWAIT_FOR_SPACE), 1);
    opener.join();
    ProcessUntil(queue, ledger, 3);
    EXPECT_EQ(ledger.m_order[0], 0);
    EXPECT_EQ(ledger.m_order[2], 2);
}

TEST_F(ActionQueueTest, NestedLockNeitherLocksNorUnlocks)
{
    TestLedger ledger;
    LcUActionQueue queue(10, 2, 0);
    {
        LcUActionQueueLock outer(&queue, LcUActionQueue::eWAIT_FOR_RUNNING);
        EXPECT_TRUE(outer.IsLocked());
        EXPECT_EQ(queue.GetCurrentLock(), &outer);
        {
            LcUActionQueueLock inner(&queue, LcUActionQueue::eCANCEL_AND_WAIT);
            EXPECT_FALSE(inner.IsLocked());
        }
        EXPECT_EQ(queue.GetCurrentLock(), &outer);
        // Still locked: an action added now stays in the list for editing.
        ASSERT_EQ(queue.AddAction(new TestAction(&ledger, 1), 0, LcUActionQueue::eREFUSE_WHEN_FULL), 1);
        ASSERT_EQ(queue.AddAction(new TestAction(&ledger, 2), 0, LcUActionQueue::eREFUSE_WHEN_FULL), 1);
        ASSERT_EQ(queue.EditQueue().Size(), 2);
        // Edit: drop the first waiting action.
        delete queue.EditQueue()[0];
        queue.EditQueue().Erase(queue.EditQueue().Begin());
    }
    EXPECT_EQ(queue.GetCurrentLock(), nullptr);
    ProcessUntil(queue, ledger, 1);
    EXPECT_EQ(ledger.m_order[0], 2);
    EXPECT_EQ(ledger.m_started.Get(), 1);
}

TEST_F(ActionQueueTest, LockThatDoesNotWaitLeavesTheRunningActionAlone)
{
    TestLedger ledger;
    TestFlag gate;
    LcUActionQueue queue(10, 1, 0);
    auto *running = new TestAction(&ledger, 0, &gate);
    ASSERT_EQ(queue.AddAction(running, 0, LcUActionQueue::eREFUSE_WHEN_FULL), 1);
    ledger.m_started.WaitFor(1);
    {
        LcUActionQueueLock lock(&queue, LcUActionQueue::eDO_NOT_WAIT);
        EXPECT_EQ(queue.GetCurrentAction(0), running);
        EXPECT_EQ(ledger.m_cancelled.Get(), 0);
    }
    gate.Set();
    ProcessUntil(queue, ledger, 1);
}

TEST_F(ActionQueueTest, CancelReachesTheRunningActionOnly)
{
    TestLedger ledger;
    TestFlag never;
    LcUActionQueue queue(10, 1, 0);
    ASSERT_EQ(queue.AddAction(new TestAction(&ledger, 0, &never), 0, LcUActionQueue::eREFUSE_WHEN_FULL), 1);
    ASSERT_EQ(queue.AddAction(new TestAction(&ledger, 1), 0, LcUActionQueue::eREFUSE_WHEN_FULL), 1);
    ledger.m_started.WaitFor(1);
    queue.CancelCurrentActions();
    EXPECT_EQ(ledger.m_cancelled.Get(), 1);
    // The cancelled action returns early; the next one still runs.
    ProcessUntil(queue, ledger, 2);
    EXPECT_EQ(ledger.m_cancelled.Get(), 1);
}

TEST_F(ActionQueueTest, ClearCancelsTheRunningActionAndWaitsBeforeDeleting)
{
    TestLedger ledger;
    TestFlag never;
    LcUActionQueue queue(10, 1, 0);
    auto *running = new TestAction(&ledger, 0, &never);
    ASSERT_EQ(queue.AddAction(running, 0, LcUActionQueue::eREFUSE_WHEN_FULL), 1);
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(queue.AddAction(new TestAction(&ledger, i), 0, LcUActionQueue::eREFUSE_WHEN_FULL), 1);
    ledger.m_started.WaitFor(1);
    queue.Clear();
    EXPECT_EQ(ledger.m_cancelled.Get(), 1);
    EXPECT_EQ(ledger.m_done.Get(), 1);       // the running action returned before Clear did
    EXPECT_EQ(ledger.m_destroyed.load(), 6); // it and the five waiting ones
    EXPECT_EQ(ledger.m_processed.load(), 0);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.ProcessResults());
}

TEST_F(ActionQueueTest, DestroyingAQueueWaitsForAnActionThatIgnoresCancel)
{
    // The running action does not stop when cancelled; a helper lets it go
    // only after the cancel, so the queue's destructor must still be waiting
    // for it then. The action writes to itself after the gate: freed under
    // the worker, that write would be a use after free.
    TestLedger ledger;
    TestFlag gate;
    std::thread opener;
    {
        LcUActionQueue queue(10, 2, 0);
        ASSERT_EQ(
            queue.AddAction(new TestAction(&ledger, 0, &gate, false), 0, LcUActionQueue::eREFUSE_WHEN_FULL),
            1);
        ledger.m_started.WaitFor(1);
        opener = std::thread([&] {
            ledger.m_cancelled.WaitFor(1);
            gate.Set();
        });
    }
    opener.join();
    EXPECT_EQ(ledger.m_done.Get(), 1);
    EXPECT_EQ(ledger.m_destroyed.load(), 1);
}

// A queue starts its workers with its first action, so one that is made
// and never used costs no thread; destroying a queue, used or not, ends its
// threads.
TEST_F(ActionQueueTest, WorkersStartWithTheFirstActionAndEndWithTheQueue)
{
    int before = LcUThread::GetNumThreads();
    for (int threads : {1, 2, 4, 8}) {
        {
            LcUActionQueue unused(5, threads, 0);
            EXPECT_EQ(LcUThread::GetNumThreads(), before) << threads;
        }
        EXPECT_EQ(LcUThread::GetNumThreads(), before) << threads;
        {
            TestLedger ledger;
            LcUActionQueue queue(5, threads, 0);
            ASSERT_EQ(queue.AddAction(new TestAction(&ledger, 0), 0, LcUActionQueue::eWAIT_FOR_SPACE), 1);
            EXPECT_EQ(LcUThread::GetNumThreads(), before + threads);
            ledger.m_done.WaitFor(1);
            queue.ProcessResults();
            // An idle queue keeps its workers until it goes.
            EXPECT_EQ(LcUThread::GetNumThreads(), before + threads);
        }
        EXPECT_EQ(LcUThread::GetNumThreads(), before) << threads;
    }
}

TEST_F(ActionQueueTest, AutoDeleteModeDeletesOnTheWorker)
{
    TestLedger ledger;
    {
        LcUActionQueue queue(20, 2, 1);
        EXPECT_TRUE(queue.IsAutoDeleteMode());
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(queue.AddAction(new TestAction(&ledger, i), 0, LcUActionQueue::eWAIT_FOR_SPACE), 1);
        ledger.m_done.WaitFor(10);
        // Deleted right after the work; nothing is handed back.
        queue.Clear();
        EXPECT_FALSE(queue.ProcessResults());
    }
    EXPECT_EQ(ledger.m_processed.load(), 0);
    EXPECT_EQ(ledger.m_destroyed.load(), 10);
}

TEST_F(ActionQueueTest, ResultThatKeepsItsActionGivesItBackToItsCreator)
{
    TestLedger ledger;
    auto *kept = new TestAction(&ledger, 0, nullptr, true, 0);
    {
        LcUActionQueue queue;
        EXPECT_EQ(queue.GetMaxQueueSize(), 50);
        EXPECT_EQ(queue.GetNumThreads(), 1);
        EXPECT_FALSE(queue.IsAutoDeleteMode());
        ASSERT_EQ(queue.AddAction(kept, 0, LcUActionQueue::eREFUSE_WHEN_FULL), 1);
        ProcessUntil(queue, ledger, 1);
    }
    EXPECT_EQ(ledger.m_destroyed.load(), 0);
    delete kept;
    EXPECT_EQ(ledger.m_destroyed.load(), 1);
}

TEST_F(ActionQueueTest, OutOfRangeSettingsStillGiveAWorkingQueue)
{
    TestLedger ledger;
    LcUActionQueue queue(0, 0, 0);
    EXPECT_EQ(queue.GetMaxQueueSize(), 1);
    EXPECT_EQ(queue.GetNumThreads(), 1);
    EXPECT_EQ(queue.AddAction(nullptr, 0, LcUActionQueue::eADD_REGARDLESS), 0);
    ASSERT_EQ(queue.AddAction(new TestAction(&ledger, 0), 0, LcUActionQueue::eWAIT_FOR_SPACE), 1);
    ProcessUntil(queue, ledger, 1);
}

} // namespace

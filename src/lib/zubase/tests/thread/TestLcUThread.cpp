// Threads started through LcUThread: running, counting, priorities (best
// effort), ending early, and the failures they post.

#include <atomic>
#include <latch>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "thread/LcULock.h"
#include "thread/LcUThread.h"
#include "thread/ThreadTestPosts.h"

namespace
{

// Runs threads through LcUThread and checks their effects, the running-thread count and the errors
// posted on misuse. The fixture brackets each test with Initialise and Terminate, since the thread
// component keeps static state. Thread functions report through a record that the test owns, which
// must outlive the thread and is read after WaitForCompletion. Counts are compared with a value
// taken at the start of the test, not with a fixed number.
class LcUThreadTest : public ::testing::Test
{
protected:
    void SetUp() override { LcUThread::Initialise(); }
    void TearDown() override { LcUThread::Terminate(); }
};

struct RunRecord
{
    std::atomic<int> runs{0};
    // Not atomic: the new thread writes it, and the tests read it only after WaitForCompletion has
    // returned.
    LcUThreadId id;
};

void RecordRun(void *data)
{
    auto *record = static_cast<RunRecord *>(data);
    record->id = LcUThread::Self();
    ++record->runs;
}

TEST_F(LcUThreadTest, RunsTheFunctionAndCountsTheThread)
{
    const int before = LcUThread::GetNumThreads();
    RunRecord record;
    LcUThread thread;
    EXPECT_FALSE(thread.IsRunning());
    ASSERT_EQ(thread.Create(&RecordRun, &record, 0), 1);
    EXPECT_TRUE(thread.IsRunning());
    // Holds even if RecordRun has already returned, because a thread leaves the count when it is
    // waited for, not when its function ends.
    EXPECT_EQ(LcUThread::GetNumThreads(), before + 1);
    EXPECT_EQ(thread.WaitForCompletion(), 1);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(record.runs.load(), 1);
    EXPECT_NE(record.id, LcUThread::Main());
    EXPECT_EQ(LcUThread::Self(), LcUThread::Main());
    EXPECT_EQ(LcUThread::GetNumThreads(), before);
}

TEST_F(LcUThreadTest, CountsThreadsNotYetWaitedFor)
{
    const int before = LcUThread::GetNumThreads();
    RunRecord first_record, second_record;
    LcUThread first, second;
    ASSERT_EQ(first.Create(&RecordRun, &first_record, 0), 1);
    ASSERT_EQ(second.Create(&RecordRun, &second_record, 0), 1);
    EXPECT_EQ(LcUThread::GetNumThreads(), before + 2);
    first.WaitForCompletion();
    // Only the wait on first has happened, so second still counts whether or not its function has
    // finished.
    EXPECT_EQ(LcUThread::GetNumThreads(), before + 1);
    second.WaitForCompletion();
    EXPECT_EQ(LcUThread::GetNumThreads(), before);
    EXPECT_NE(first_record.id, second_record.id);
}

TEST_F(LcUThreadTest, EveryListedPriorityRuns)
{
    // Raising a priority needs privilege here; a refusal still runs the thread.
    for (int priority = -3; priority <= 3; ++priority) {
        SCOPED_TRACE(priority);
        RunRecord record;
        LcUThread thread;
        ASSERT_EQ(thread.Create(&RecordRun, &record, priority), 1);
        EXPECT_EQ(thread.WaitForCompletion(), 1);
        EXPECT_EQ(record.runs.load(), 1);
    }
}

TEST_F(LcUThreadTest, UnlistedPriorityFailsAndIsPosted)
{
    PostRecorder posts(LcUThread::GetComponent());
    const int before = LcUThread::GetNumThreads();
    // -4 and 4 lie just outside the accepted range of -3 to 3; 7 is well beyond it.
    for (int priority : {7, -4, 4}) {
        SCOPED_TRACE(priority);
        RunRecord record;
        LcUThread thread;
        EXPECT_EQ(thread.Create(&RecordRun, &record, priority), 0);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_EQ(LcUThread::GetNumThreads(), before);
        // Take also empties the recorder, so each pass sees only its own post and the check after
        // the loop sees only what came later, such as from the destructors.
        std::vector<RecordedPost> seen = posts.Take();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].id, 0);
        EXPECT_EQ(seen[0].data, &thread);
        EXPECT_EQ(seen[0].text, "LcUThread::Create - Can't create thread");
        EXPECT_EQ(record.runs.load(), 0);
    }
    // A failed thread is not running: destroying it posts nothing.
    EXPECT_TRUE(posts.Take().empty());
}

TEST_F(LcUThreadTest, WaitWithoutAThreadIsPostedAndLeavesTheCount)
{
    PostRecorder posts(LcUThread::GetComponent());
    const int before = LcUThread::GetNumThreads();
    LcUThread thread;
    // With no thread to wait for, the call returns 0 and posts id 1. The count must not drop, as
    // no Create had raised it.
    EXPECT_EQ(thread.WaitForCompletion(), 0);
    std::vector<RecordedPost> seen = posts.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, 1);
    EXPECT_EQ(seen[0].text, "LcUThread::WaitForCompletion - Wait failed");
    EXPECT_EQ(LcUThread::GetNumThreads(), before);

    // A second wait on a finished thread fails the same way.
    RunRecord record;
    // The failed wait leaves the object usable: the same LcUThread can still create a thread and
    // be waited for.
    ASSERT_EQ(thread.Create(&RecordRun, &record, 0), 1);
    EXPECT_EQ(thread.WaitForCompletion(), 1);
    EXPECT_EQ(thread.WaitForCompletion(), 0);
    // The earlier post was already taken, and the successful wait adds none, so the single post
    // here belongs to the second wait.
    EXPECT_EQ(posts.Take().size(), 1u);
    EXPECT_EQ(LcUThread::GetNumThreads(), before);
}

void ExitEarly(void *data)
{
    auto *record = static_cast<RunRecord *>(data);
    ++record->runs;
    LcUThread::Exit();
    ++record->runs; // never reached
}

TEST_F(LcUThreadTest, ExitEndsTheCallingThread)
{
    RunRecord record;
    LcUThread thread;
    ASSERT_EQ(thread.Create(&ExitEarly, &record, 0), 1);
    EXPECT_EQ(thread.WaitForCompletion(), 1);
    // A count of 2 would mean that Exit had returned to its caller.
    EXPECT_EQ(record.runs.load(), 1);
}

TEST_F(LcUThreadTest, ManyThreadsStartAndAreCountedTogether)
{
    constexpr int kThreads = 16;
    const int before = LcUThread::GetNumThreads();
    // Sized for the 16 threads plus the test thread, 17 arrivals. No thread can get past the latch
    // until the test thread arrives too, so all of them overlap.
    std::latch all_started(kThreads + 1);
    // One Arg is shared by all the threads. It carries pointers because the lambda must be
    // captureless to convert to the plain function pointer that Create takes.
    struct Arg
    {
        std::latch *latch;
        std::atomic<int> *runs;
    };
    std::atomic<int> runs{0};
    Arg arg{&all_started, &runs};
    LcUThread threads[kThreads];
    for (LcUThread &thread : threads)
        ASSERT_EQ(thread.Create(
                      [](void *data) {
                          auto *a = static_cast<Arg *>(data);
                          // Counted before the latch, so each thread has recorded its run by the
                          // time the latch opens.
                          ++*a->runs;
                          a->latch->arrive_and_wait();
                      },
                      &arg, 0),
                  1);
    all_started.arrive_and_wait(); // every thread is alive at this point
    EXPECT_EQ(LcUThread::GetNumThreads(), before + kThreads);
    for (LcUThread &thread : threads)
        thread.WaitForCompletion();
    EXPECT_EQ(runs.load(), kThreads);
    EXPECT_EQ(LcUThread::GetNumThreads(), before);
}

TEST_F(LcUThreadTest, ThreadIdsAreTheKernelsAndFollowAFork)
{
    // The id is kept per thread; a forked child runs on a new thread, whose
    // id (equal to the child's process id) it must report, not its parent's.
    const LcUThreadId parent = LcUThread::Self();
    EXPECT_EQ(parent.GetId(), static_cast<unsigned>(gettid()));
    pid_t child = fork();
    ASSERT_NE(child, -1);
    // The child reports through its exit status, since a failed expectation there would be
    // recorded only in its own copy of the test state. _exit skips exit handlers and stdio
    // flushing, which would otherwise repeat the parent's buffered output.
    if (child == 0)
        _exit(LcUThread::Self().GetId() == static_cast<unsigned>(getpid()) && LcUThread::Self() != parent
                  ? 0
                  : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has meaning only after a normal exit, so a child killed by a signal must stop
    // the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child's new id must not affect the value that the parent keeps.
    EXPECT_EQ(LcUThread::Self(), parent);
}

TEST_F(LcUThreadTest, ComponentState)
{
    EXPECT_GE(LcUThread::GetNumProcessors(), 1);
    EXPECT_TRUE(LcUThread::IsMultiThreaded());
    EXPECT_TRUE(LcUThread::IsInitialised());
    EXPECT_TRUE(LcULock::IsInitialised()) << "LcUThread starts LcULock";
    LcUThread::SetMultiThreaded(0);
    EXPECT_FALSE(LcUThread::IsMultiThreaded());
    // The flag is static and would outlast this test, so it is set back to 1.
    LcUThread::SetMultiThreaded(1);
}

} // namespace

// The task farm with the standard worker threads installed: the worker
// count follows control 0x520001, the module installs the standard workers
// itself unless a host installed its own, a farmed image job hands every
// row to exactly one sub-task on a worker thread, each worker sets itself
// up and takes itself down once, and the farmer answers as one.
#include "../../lisystem/tests/KitTestFixture.h"
#include "limultit.h"
#include "mt_vars.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{

class FarmWorkersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMultiThread), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        RlMultiThreadSetWorkers(RlMultiThreadStandardWorkers());
    }
    void TearDown() override
    {
        RlMultiThreadSetWorkers(nullptr);
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    static void Threads(LtInt32 count)
    {
        const LtData value = RlDataNat32(LtNat32(count), LtTypeInt32);
        ASSERT_EQ(LiControlSet(0x520001, &value), 0u);
    }
};

struct Log
{
    std::mutex lock;
    std::vector<LtMultiThreadRect> rects;
    std::set<std::thread::id> taskThreads;
    std::map<std::thread::id, int> inits, ends;
    int notWorker = 0;
};

Log *g_log = nullptr;

LtStatus Record(int code, void *subTask, void *)
{
    std::lock_guard<std::mutex> guard(g_log->lock);
    EXPECT_EQ(code, -5);
    g_log->rects.push_back(*static_cast<LtMultiThreadRect *>(subTask));
    g_log->taskThreads.insert(std::this_thread::get_id());
    if (LiMultiThreadIsWorker() != 1 || LiMultiThreadIsFarming() != 1)
        ++g_log->notWorker;
    // The third sub-task fails; the job goes on.
    return g_log->rects.size() == 3 ? 0x100 : 0;
}

LtStatus Init(void *)
{
    std::lock_guard<std::mutex> guard(g_log->lock);
    ++g_log->inits[std::this_thread::get_id()];
    return 0;
}

LtStatus End(void *)
{
    std::lock_guard<std::mutex> guard(g_log->lock);
    ++g_log->ends[std::this_thread::get_id()];
    return 0;
}

void *WorkerMain(void *)
{
    LtStatus status = LiMultiThreadWorkerBegin(Init, nullptr);
    status |= LiMultiThreadWorker(Record, nullptr);
    LiMultiThreadWorkerEnd(End, nullptr, status);
    return nullptr;
}

} // namespace

TEST_F(FarmWorkersTest, TheWorkerCountFollowsTheControl)
{
    // One per core; a single core (or none known) gives no workers.
    const unsigned known = std::thread::hardware_concurrency();
    const int cores = known > 1 ? (known < 256 ? int(known) : 256) : 0;
    const struct
    {
        LtInt32 control;
        int threads;
    } cases[] = {{-1, cores}, {0, cores}, {1, 0}, {2, 2}, {16, 16}, {100000, 256}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_NO_FATAL_FAILURE(Threads(c.control));
        EXPECT_EQ(LiMultiThreadThreads(), c.threads);
    }
    // Without a task there is nothing to farm.
    EXPECT_EQ(LiMultiThreadBegin(nullptr), 0u);
    EXPECT_EQ(LiMultiThreadIsFarming(), 0);
    EXPECT_EQ(LiMultiThreadEnd(), 0u);
}

TEST_F(FarmWorkersTest, AFarmedImageJobRunsEveryRowOnceOnWorkers)
{
    Log log;
    g_log = &log;
    ASSERT_NO_FATAL_FAILURE(Threads(8));
    const LtMultiThreadRect rect{2, 30, 5, 104};
    RlMultiThreadTask *task = LiMultiThreadTaskImageHStripe(&rect);
    ASSERT_NE(task, nullptr);
    ASSERT_EQ(LiMultiThreadBegin(task), 0u);
    EXPECT_EQ(LiMultiThreadIsFarming(), 1);
    EXPECT_EQ(LiMultiThreadIsMultiThreading(), 1);
    EXPECT_EQ(LiMultiThreadSetImageInfo(3, 29, 100), 0u);
    EXPECT_EQ(LiMultiThreadFarmerBegin(WorkerMain), 0u);
    // The failed sub-task is the workers' business; the farmer answers 0.
    EXPECT_EQ(LiMultiThreadFarmer(nullptr, nullptr), 0u);
    EXPECT_EQ(LiMultiThreadIsFarmer(), 0);
    EXPECT_EQ(LiMultiThreadIsWorker(), 0);
    EXPECT_EQ(LiMultiThreadFarmerEnd(), 0u);
    EXPECT_EQ(LiMultiThreadEnd(), 0u);
    EXPECT_EQ(LiMultiThreadIsFarming(), 0);

    std::vector<int> covered(100, 0);
    for (const LtMultiThreadRect &r : log.rects) {
        EXPECT_EQ(r.left, 2);
        EXPECT_EQ(r.right, 30);
        ASSERT_GE(r.top, 5);
        ASSERT_LE(r.bottom, 104);
        for (LtInt32 y = r.top; y <= r.bottom; ++y)
            ++covered[size_t(y - 5)];
    }
    EXPECT_EQ(covered, std::vector<int>(100, 1));
    EXPECT_GT(log.rects.size(), 1u);
    EXPECT_EQ(log.notWorker, 0);
    EXPECT_EQ(log.taskThreads.count(std::this_thread::get_id()), 0u);
    // Eight workers, each set up and taken down once on its own thread.
    EXPECT_EQ(log.inits.size(), 8u);
    EXPECT_EQ(log.inits, log.ends);
    for (const auto &[thread, count] : log.inits) {
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(count, 1);
    }
    EXPECT_EQ(LiMultiThreadTaskFinished(task), 1);
    EXPECT_EQ(LiMultiThreadTaskDestroy(task), 0u);
    g_log = nullptr;
}

// The farm's threads outlive a job: the next job's workers run on the same
// threads, a job of more workers starts only the threads missing, one of
// fewer uses some of them, and the module's terminate ends them all (a job
// after the next start makes them again). Every job still sets each of its
// workers up and takes it down once, and runs every row once.
TEST_F(FarmWorkersTest, TheFarmsThreadsStayBetweenJobsAndEndWithTheModule)
{
    auto job = [](LtInt32 threads, Log &log) {
        g_log = &log;
        ASSERT_NO_FATAL_FAILURE(Threads(threads));
        const LtMultiThreadRect rect{0, 9, 0, 63};
        RlMultiThreadTask *task = LiMultiThreadTaskImageHStripe(&rect);
        ASSERT_NE(task, nullptr);
        ASSERT_EQ(LiMultiThreadBegin(task), 0u);
        EXPECT_EQ(LiMultiThreadFarmerBegin(WorkerMain), 0u);
        EXPECT_EQ(LiMultiThreadFarmer(nullptr, nullptr), 0u);
        EXPECT_EQ(LiMultiThreadFarmerEnd(), 0u);
        EXPECT_EQ(LiMultiThreadEnd(), 0u);
        EXPECT_EQ(LiMultiThreadTaskDestroy(task), 0u);
        g_log = nullptr;
        std::vector<int> covered(64, 0);
        for (const LtMultiThreadRect &r : log.rects)
            for (LtInt32 y = r.top; y <= r.bottom; ++y)
                ++covered[size_t(y)];
        EXPECT_EQ(covered, std::vector<int>(64, 1));
        EXPECT_EQ(log.inits.size(), size_t(threads));
        EXPECT_EQ(log.inits, log.ends);
    };
    auto threadsOf = [](const Log &log) {
        std::set<std::thread::id> ids;
        for (const auto &[thread, count] : log.inits) {
            EXPECT_EQ(count, 1);
            ids.insert(thread);
        }
        return ids;
    };
    Log first, second, more, fewer;
    ASSERT_NO_FATAL_FAILURE(job(8, first));
    EXPECT_EQ(RlMultiThreadPoolThreads(), 8u);
    ASSERT_NO_FATAL_FAILURE(job(8, second));
    EXPECT_EQ(threadsOf(second), threadsOf(first));
    ASSERT_NO_FATAL_FAILURE(job(12, more));
    EXPECT_EQ(RlMultiThreadPoolThreads(), 12u);
    std::set<std::thread::id> all = threadsOf(more);
    for (std::thread::id id : threadsOf(first))
        EXPECT_EQ(all.count(id), 1u);
    ASSERT_NO_FATAL_FAILURE(job(4, fewer));
    EXPECT_EQ(RlMultiThreadPoolThreads(), 12u);
    for (std::thread::id id : threadsOf(fewer))
        EXPECT_EQ(all.count(id), 1u);

    ASSERT_EQ(LiSystemTerminate(), 0u);
    EXPECT_EQ(RlMultiThreadPoolThreads(), 0u);
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMultiThread), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    RlMultiThreadSetWorkers(RlMultiThreadStandardWorkers());
    Log again;
    ASSERT_NO_FATAL_FAILURE(job(3, again));
    EXPECT_EQ(RlMultiThreadPoolThreads(), 3u);
}

// A job opened on a thread the kit cannot go multithreaded from runs there,
// sub-task after sub-task, as without workers.
TEST_F(FarmWorkersTest, AJobFromAnotherThreadRunsInThatThread)
{
    Log log;
    g_log = &log;
    ASSERT_NO_FATAL_FAILURE(Threads(8));
    const LtMultiThreadRect rect{0, 9, 0, 39};
    RlMultiThreadTask *task = LiMultiThreadTaskImageHStripe(&rect);
    ASSERT_NE(task, nullptr);
    LtStatus farmer = 99;
    std::thread::id caller;
    std::thread other([&] {
        caller = std::this_thread::get_id();
        LtStatus s = LiMultiThreadBegin(task);
        s |= LiMultiThreadFarmerBegin(WorkerMain);
        s |= LiMultiThreadFarmer(nullptr, nullptr);
        s |= LiMultiThreadFarmerEnd();
        s |= LiMultiThreadEnd();
        farmer = s;
    });
    other.join();
    EXPECT_EQ(farmer, 0u);
    EXPECT_EQ(log.taskThreads, std::set<std::thread::id>{caller});
    EXPECT_EQ(log.notWorker, int(log.rects.size()));
    EXPECT_TRUE(log.inits.empty());
    std::vector<int> covered(40, 0);
    for (const LtMultiThreadRect &r : log.rects)
        for (LtInt32 y = r.top; y <= r.bottom; ++y)
            ++covered[size_t(y)];
    EXPECT_EQ(covered, std::vector<int>(40, 1));
    EXPECT_EQ(LiMultiThreadTaskDestroy(task), 0u);
    g_log = nullptr;
}

TEST(FarmWorkerCount, ControlAndCoresGiveTheWorkers)
{
    const struct
    {
        LtInt32 control;
        unsigned cores;
        int workers;
    } cases[] = {
        {-1, 16, 16},  {0, 16, 16},   {-7, 8, 8},         {-1, 1, 0},      {0, 0, 0},
        {1, 16, 0},    {1, 1, 0},     {2, 16, 2},         {3, 16, 3},      {3, 1, 3},
        {256, 4, 256}, {257, 4, 256}, {10000000, 4, 256}, {-1, 1000, 256},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.control << " on " << c.cores << " cores");
        EXPECT_EQ(RlMultiThreadWorkerCount(c.control, c.cores), c.workers);
    }
}

// The module's own install of the standard workers, without a host hook.
class FarmDefaultWorkersTest : public ::testing::Test
{
protected:
    // The built-in set, which stands for no host hook.
    void SetUp() override { RlMultiThreadSetWorkers(nullptr); }
    void TearDown() override
    {
        if (g_rlRegistry)
            LiSystemTerminate();
        RlMultiThreadSetWorkers(nullptr);
    }
    static void Start()
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMultiThread), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
    }
    // Runs an image job over 64 rows and answers whether it was farmed.
    static void Job(Log &log, bool &farmed)
    {
        g_log = &log;
        const LtMultiThreadRect rect{0, 7, 0, 63};
        RlMultiThreadTask *task = LiMultiThreadTaskImageHStripe(&rect);
        ASSERT_NE(task, nullptr);
        ASSERT_EQ(LiMultiThreadBegin(task), 0u);
        farmed = LiMultiThreadIsFarming() == 1;
        EXPECT_EQ(LiMultiThreadSetImageInfo(3, 8, 64), 0u);
        EXPECT_EQ(LiMultiThreadFarmerBegin(WorkerMain), 0u);
        EXPECT_EQ(LiMultiThreadFarmer(nullptr, nullptr), 0u);
        EXPECT_EQ(LiMultiThreadFarmerEnd(), 0u);
        EXPECT_EQ(LiMultiThreadEnd(), 0u);
        EXPECT_EQ(LiMultiThreadTaskFinished(task), 1);
        EXPECT_EQ(LiMultiThreadTaskDestroy(task), 0u);
        g_log = nullptr;
        std::vector<int> covered(64, 0);
        for (const LtMultiThreadRect &r : log.rects)
            for (LtInt32 y = r.top; y <= r.bottom; ++y)
                ++covered[size_t(y)];
        EXPECT_EQ(covered, std::vector<int>(64, 1));
    }
    static void Threads(LtInt32 count)
    {
        const LtData value = RlDataNat32(LtNat32(count), LtTypeInt32);
        ASSERT_EQ(LiControlSet(0x520001, &value), 0u);
    }
};

TEST_F(FarmDefaultWorkersTest, InitialiseInstallsTheStandardWorkersAndTerminateTakesThemBack)
{
    EXPECT_EQ(LiMultiThreadThreads(), 0);
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(&RlMultiThreadGetWorkers(), RlMultiThreadStandardWorkers());
    const unsigned known = std::thread::hardware_concurrency();
    EXPECT_EQ(LiMultiThreadThreads(), known > 1 ? (known < 256 ? int(known) : 256) : 0);
    // The count is read as each job begins: a change reaches the next one.
    for (const LtInt32 count : {3, 5}) {
        SCOPED_TRACE(count);
        ASSERT_NO_FATAL_FAILURE(Threads(count));
        Log log;
        bool farmed = false;
        ASSERT_NO_FATAL_FAILURE(Job(log, farmed));
        EXPECT_TRUE(farmed);
        EXPECT_EQ(log.inits.size(), size_t(count));
        EXPECT_EQ(log.inits, log.ends);
        EXPECT_EQ(log.taskThreads.count(std::this_thread::get_id()), 0u);
        EXPECT_EQ(log.notWorker, 0);
    }
    // One thread: the caller's thread runs the job alone.
    ASSERT_NO_FATAL_FAILURE(Threads(1));
    Log alone;
    bool farmed = true;
    ASSERT_NO_FATAL_FAILURE(Job(alone, farmed));
    EXPECT_FALSE(farmed);
    EXPECT_TRUE(alone.inits.empty());
    EXPECT_EQ(alone.taskThreads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(alone.notWorker, int(alone.rects.size()));

    LiSystemTerminate();
    EXPECT_NE(&RlMultiThreadGetWorkers(), RlMultiThreadStandardWorkers());
    EXPECT_EQ(LiMultiThreadThreads(), 0);
    // A second life installs them again.
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(&RlMultiThreadGetWorkers(), RlMultiThreadStandardWorkers());
    LiSystemTerminate();
    EXPECT_NE(&RlMultiThreadGetWorkers(), RlMultiThreadStandardWorkers());
}

int TwoThreads()
{
    return 2;
}

bool NoOthers()
{
    return false;
}

TEST_F(FarmDefaultWorkersTest, AHostsWorkersStayThroughInitialiseAndTerminate)
{
    static const RlMultiThreadWorkers host{TwoThreads, NoOthers};
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "installed before initialise" : "installed after start");
        if (before)
            RlMultiThreadSetWorkers(&host);
        ASSERT_NO_FATAL_FAILURE(Start());
        if (!before) {
            EXPECT_EQ(RlMultiThreadSetWorkers(&host), RlMultiThreadStandardWorkers());
        }
        EXPECT_EQ(&RlMultiThreadGetWorkers(), &host);
        // The host's count, not the control's.
        ASSERT_NO_FATAL_FAILURE(Threads(5));
        EXPECT_EQ(LiMultiThreadThreads(), 2);
        LiSystemTerminate();
        EXPECT_EQ(&RlMultiThreadGetWorkers(), &host);
        RlMultiThreadSetWorkers(nullptr);
    }
    // A host that installs none keeps none.
    ASSERT_NO_FATAL_FAILURE(Start());
    RlMultiThreadSetWorkers(nullptr);
    EXPECT_EQ(LiMultiThreadThreads(), 0);
    LiSystemTerminate();
    EXPECT_EQ(LiMultiThreadThreads(), 0);
}

namespace
{

// A module's context whose copies count themselves, note whether any
// worker had started the job when they were made, and free themselves.
struct CopyLog
{
    std::atomic<int> started{0}, copies{0}, madeLate{0}, frees{0};
    std::mutex lock;
    std::set<void *> read;
};

CopyLog *g_copies = nullptr;
int g_master = 0;

LtStatus CountedCopy(void *, void **out)
{
    g_copies->madeLate += g_copies->started.load() != 0;
    *out = new int(++g_copies->copies);
    return 0;
}

LtStatus CountedFree(void *record)
{
    ++g_copies->frees;
    delete static_cast<int *>(record);
    return 0;
}

void *ReadingWorkerMain(void *)
{
    ++g_copies->started;
    {
        std::lock_guard<std::mutex> guard(g_copies->lock);
        g_copies->read.insert(LiContext(60));
    }
    return WorkerMain(nullptr);
}

} // namespace

// Every worker's copies of the contexts exist before any worker runs the
// job (they are copied from records the farmer's side reads, which running
// workers may change), yet each worker reads copies of its own, and every
// copy is freed once the job is over.
TEST_F(FarmWorkersTest, EveryWorkersCopiesAreMadeBeforeAnyWorkerRuns)
{
    CopyLog copies;
    g_copies = &copies;
    ASSERT_EQ(LiContextRegister(60, &g_master, CountedCopy, CountedFree, nullptr), 0u);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        copies.started = 0;
        copies.read.clear();
        const int before = copies.copies.load();
        Log log;
        g_log = &log;
        ASSERT_NO_FATAL_FAILURE(Threads(8));
        const LtMultiThreadRect rect{0, 9, 0, 63};
        RlMultiThreadTask *task = LiMultiThreadTaskImageHStripe(&rect);
        ASSERT_NE(task, nullptr);
        ASSERT_EQ(LiMultiThreadBegin(task), 0u);
        EXPECT_EQ(LiMultiThreadFarmerBegin(ReadingWorkerMain), 0u);
        EXPECT_EQ(LiMultiThreadFarmer(nullptr, nullptr), 0u);
        EXPECT_EQ(LiMultiThreadFarmerEnd(), 0u);
        EXPECT_EQ(LiMultiThreadEnd(), 0u);
        EXPECT_EQ(LiMultiThreadTaskDestroy(task), 0u);
        g_log = nullptr;
        EXPECT_EQ(copies.copies.load() - before, 8);
        EXPECT_EQ(copies.madeLate.load(), 0);
        EXPECT_EQ(copies.started.load(), 8);
        EXPECT_EQ(copies.read.size(), 8u);
        EXPECT_EQ(copies.read.count(&g_master), 0u);
        EXPECT_EQ(copies.read.count(nullptr), 0u);
        EXPECT_EQ(copies.frees.load(), copies.copies.load());
        EXPECT_EQ(log.inits.size(), 8u);
    }
    EXPECT_EQ(LiContextUnregister(60), 0u);
    g_copies = nullptr;
}

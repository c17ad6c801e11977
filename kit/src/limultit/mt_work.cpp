// Farmed jobs on threads of the standard library. The farmer hands the job
// to as many threads of the farm's pool, each of which makes its own copy
// of the kit's contexts (while the farmer waits, since the copies are read
// from the farmer's records), takes sub-tasks in task order from the
// shared task, runs the task function over them and destroys its copies.
// The pool's threads stay between jobs (starting threads is most of what a
// short job's start costs): the pool starts them as jobs first need them
// and ends them when the module terminates. The rows a worker's image output sends are kept per
// sub-task; the farmer hands them to its output function in sub-task order,
// so the rows arrive in the order one thread would have produced them.
#include "mt_vars.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

struct _LtDriver;
LI_EXPORT _LtDriver *LiDriverGet(void);
LI_EXPORT LtStatus LiDriverSet(_LtDriver *driver);

struct RlMultiThreadJob
{
    struct Row
    {
        LtNat32 row;
        std::vector<unsigned char> data;
    };
    // The rows of one sub-task, in the order its worker sent them.
    struct Part
    {
        std::deque<Row> rows;
        bool done = false;
    };

    std::mutex lock;
    std::condition_variable changed;
    RlMultiThreadTask *task = nullptr;
    LtThreadFunc threadMain = nullptr;
    LtNat32 rowBytes = 0;
    size_t started = 0;
    size_t copied = 0;
    size_t live = 0;
    // The workers' context copies, all made by the farmer before any worker
    // runs (so none runs the job while another's are still being copied
    // from the farmer's records), with their statuses; each worker takes
    // the next.
    std::vector<RlContextCopies> copies;
    std::vector<LtStatus> copyStatus;
    size_t taken = 0;
    // The job's number, never repeated: a pool thread runs one part of a
    // job at most, so every part has a thread of its own.
    uint64_t serial = 0;
    LtStatus startStatus = 0;
    std::deque<Part> parts;
    // The sub-task whose rows the farmer hands on now: a row or the end of
    // a later sub-task cannot move it on, so only those of this one wake
    // it (the rest wait in their parts until it gets there).
    size_t delivering = 0;
    // A non-zero answer of the farmer's output: workers stop sending rows
    // and taking sub-tasks.
    std::atomic<uint32_t> refused{0};
    // The farmer's current driver and interrupt test. The test runs on one
    // thread at a time: the workers' asks, and the farmer's own while it
    // waits for rows (a test that asks the application belongs on the
    // thread that started the job, and this way it is asked there too).
    // Its first answer other than 0 is the answer to every later ask.
    _LtDriver *driver = nullptr;
    LtStatus (*interrupt)(void) = nullptr;
    std::mutex interruptLock;
    LtStatus interrupted = 0;
};

namespace
{

constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kDriverModule = 26;
// The driver's image callbacks a worker's image output goes through.
constexpr LtNat32 kImageBeginSlot = 0x1A0003, kImageEndSlot = 0x1A0004, kImageTypeSlot = 0x1A0020,
                  kScanBytesSlot = 0x1A000F, kScanRealsSlot = 0x1A0010, kScanRGBASlot = 0x1A0032,
                  kInterruptSlot = 0x1A001A;

// Context copies and their destruction are made one at a time: the kit's
// context service is not made for several at once.
std::mutex g_contexts;
std::atomic<int> g_workersRunning{0};

int StandardThreads()
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    return RlMultiThreadWorkerCount(st ? st->control1 : -1, std::thread::hardware_concurrency());
}

bool StandardOthersRunning()
{
    return g_workersRunning.load() > 0;
}

constexpr RlMultiThreadWorkers kStandardWorkers{StandardThreads, StandardOthersRunning};

// The driver's image begin, end and type belong to the farmer, which
// opens and closes the image once for the whole job.
LtStatus RelayBegin(LtInt32, LtInt32, LtInt32, LtInt32)
{
    return 0;
}

LtStatus RelayEnd(void)
{
    return 0;
}

LtStatus RelayType(LtInt32)
{
    return 0;
}

// The farmer's interrupt test, one asker at a time.
LtStatus AskInterrupt(RlMultiThreadJob *job)
{
    if (!job || !job->interrupt)
        return 0;
    std::lock_guard<std::mutex> guard(job->interruptLock);
    if (job->interrupted == 0)
        job->interrupted = job->interrupt();
    return job->interrupted;
}

// A worker's interrupt test asks the farmer's.
LtStatus RelayInterrupt(void)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    return AskInterrupt(st ? st->job : nullptr);
}

// How long the farmer waits for a row before it asks its interrupt test
// again.
constexpr std::chrono::milliseconds kInterruptPollPeriod{20};

// A finished row of a worker: kept with its sub-task for the farmer.
LtStatus RelayRow(LtInt32 row, const void *data)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    if (!st || !st->job || row < 0 || !data)
        return kRefused;
    RlMultiThreadJob *job = st->job;
    if (const LtStatus refused = job->refused.load())
        return refused;
    // The worker's own image info gives the length of its line buffer.
    const size_t bytes = st->imageInfoSet && st->bytesPerRow ? st->bytesPerRow : job->rowBytes;
    const auto *from = static_cast<const unsigned char *>(data);
    RlMultiThreadJob::Row kept{LtNat32(row), std::vector<unsigned char>(from, from + bytes)};
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(job->lock);
        if (st->subTaskIndex >= job->parts.size())
            return kRefused;
        job->parts[st->subTaskIndex].rows.push_back(std::move(kept));
        wake = st->subTaskIndex == job->delivering;
    }
    if (wake)
        job->changed.notify_all();
    return 0;
}

LtStatus RelayBytes(LtInt32 row, const unsigned char *data)
{
    return RelayRow(row, data);
}

LtStatus RelayReals(LtInt32 row, const double *data)
{
    return RelayRow(row, data);
}

// One worker's part of a job, on a thread of the pool; idle is called
// once the part's work is done, before the farmer can see it end.
template <typename Idle>
void WorkerThread(RlMultiThreadJob *job, Idle idle)
{
    g_workersRunning.fetch_add(1);
    size_t index = 0;
    {
        std::lock_guard<std::mutex> guard(job->lock);
        index = job->taken++;
    }
    LtStatus made = 0;
    {
        std::lock_guard<std::mutex> guard(g_contexts);
        made = job->copyStatus[index];
        if (job->copies[index].table)
            RlContextCopiesTake(&job->copies[index]);
        RlMultiThreadState *st = made == 0 ? RlMultiThreadCurrent() : nullptr;
        if (made == 0 && !st)
            made = kRefused;
        if (st) {
            st->isWorker = true;
            st->isFarmer = false;
            st->workerTerminating = false;
            st->farming = true;
            st->job = job;
            st->subTaskIndex = 0;
            made |= LiMultiThreadDriverSetup(nullptr);
        }
    }
    {
        std::lock_guard<std::mutex> guard(job->lock);
        job->startStatus |= made;
        ++job->copied;
    }
    job->changed.notify_all();
    if (made == 0 && job->threadMain)
        job->threadMain(nullptr);
    {
        std::lock_guard<std::mutex> guard(g_contexts);
        if (RlMultiThreadState *st = RlMultiThreadCurrent())
            st->workerTerminating = true;
        LiContextDestroy();
    }
    g_workersRunning.fetch_sub(1);
    idle();
    // Told under the lock: once the farmer sees the last part end it frees
    // the job, and this thread goes on to another.
    std::lock_guard<std::mutex> guard(job->lock);
    --job->live;
    job->changed.notify_all();
}

// The farm's threads. A job is handed to them as tickets, one per worker;
// an idle thread takes the next ticket and runs that worker's part. The
// pool keeps at least as many threads as there are tickets waiting and
// parts running, so every worker of a job runs at once; each starts as
// soon as it has taken its copies, whatever the others' threads do.
class Pool
{
public:
    ~Pool() { Stop(); }

    // Hands up to count tickets of the job out; answers how many, fewer
    // only when no more threads could be started.
    size_t Hand(RlMultiThreadJob *job, size_t count)
    {
        std::unique_lock<std::mutex> guard(lock_);
        // A pool that is being stopped takes no job until its threads end.
        stopped_.wait(guard, [this] { return !stopping_; });
        size_t handed = 0;
        for (; handed < count; ++handed) {
            if (threads_.size() < tickets_.size() + running_ + 1) {
                try {
                    threads_.emplace_back([this] { Run(); });
                } catch (...) {
                    break;
                }
            }
            tickets_.push_back(job);
        }
        wake_.notify_all();
        return handed;
    }

    // Ends every thread once the tickets handed out have run.
    void Stop()
    {
        std::vector<std::thread> ending;
        {
            std::lock_guard<std::mutex> guard(lock_);
            stopping_ = true;
            ending.swap(threads_);
        }
        wake_.notify_all();
        for (std::thread &t : ending) {
            // A thread of the pool cannot wait for its own end.
            if (t.get_id() == std::this_thread::get_id())
                t.detach();
            else
                t.join();
        }
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = false;
        stopped_.notify_all();
    }

    size_t Threads()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return threads_.size();
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> guard(lock_);
        // The job this thread ran a part of last: the parts of a job start
        // as their threads come, so a thread that finished one early leaves
        // the job's other tickets to the threads kept for them.
        uint64_t last = 0;
        for (;;) {
            auto next = tickets_.end();
            wake_.wait(guard, [&] {
                next = std::find_if(tickets_.begin(), tickets_.end(),
                                    [&](const RlMultiThreadJob *job) { return job->serial != last; });
                return stopping_ || next != tickets_.end();
            });
            if (next == tickets_.end())
                return;
            RlMultiThreadJob *job = *next;
            tickets_.erase(next);
            last = job->serial;
            ++running_;
            guard.unlock();
            // The thread counts as idle again before its job can end, so
            // the next job finds it free and starts no thread in its place.
            WorkerThread(job, [this] {
                std::lock_guard<std::mutex> idle(lock_);
                --running_;
            });
            guard.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_, stopped_;
    std::vector<std::thread> threads_;
    std::deque<RlMultiThreadJob *> tickets_;
    size_t running_ = 0;
    bool stopping_ = false;
};

Pool &ThePool()
{
    static Pool pool;
    return pool;
}

} // namespace

void RlMultiThreadPoolStop()
{
    ThePool().Stop();
}

size_t RlMultiThreadPoolThreads()
{
    return ThePool().Threads();
}

int RlMultiThreadWorkerCount(LtInt32 control, unsigned cores)
{
    const unsigned wanted = control > 0 ? unsigned(control) : cores;
    if (wanted <= 1)
        return 0;
    return wanted < unsigned(kRlMultiThreadMostWorkers) ? int(wanted) : kRlMultiThreadMostWorkers;
}

const RlMultiThreadWorkers *RlMultiThreadStandardWorkers()
{
    return &kStandardWorkers;
}

LtStatus RlMultiThreadFarmRun(RlMultiThreadState *st, LtMultiThreadOutputFunc output, void *userData)
{
    if (!st || !st->threadMain)
        return kRefused;
    auto *job = new (std::nothrow) RlMultiThreadJob;
    if (!job)
        return kNoMemory;
    static std::atomic<uint64_t> serials{0};
    job->serial = ++serials;
    job->task = st->currentTask;
    job->threadMain = st->threadMain;
    job->rowBytes = st->imageInfoSet ? st->bytesPerRow : 0;
    if (LiModuleIsInitialised(kDriverModule, 0) == 0) {
        job->driver = LiDriverGet();
        job->interrupt = reinterpret_cast<LtStatus (*)(void)>(LiCallBackGet(kInterruptSlot));
    }
    LtStatus status = LiThreadBegin();
    if (status != 0) {
        // The kit cannot go multithreaded from this thread: the job runs
        // here, sub-task after sub-task, as without workers.
        delete job;
        st->farming = false;
        st->threadMain(nullptr);
        st->farming = true;
        return 0;
    }
    st->isFarmer = true;
    st->job = job;
    const int wanted = LiMultiThreadThreads();
    const size_t asked = wanted > 0 ? size_t(wanted) : 1;
    // Every worker's copies exist before the first ticket goes out.
    try {
        job->copies.resize(asked, RlContextCopies{nullptr, 0});
        job->copyStatus.resize(asked, 0);
    } catch (...) {
        status |= LiThreadEnd();
        st->isFarmer = false;
        st->job = nullptr;
        delete job;
        return status | kNoMemory;
    }
    {
        std::lock_guard<std::mutex> guard(g_contexts);
        for (size_t i = 0; i < asked; ++i)
            job->copyStatus[i] = RlContextCopiesMake(&job->copies[i]);
    }
    // Every ticket counts as live before any worker can end.
    {
        std::lock_guard<std::mutex> guard(job->lock);
        job->live = asked;
    }
    const size_t workers = ThePool().Hand(job, asked);
    {
        std::lock_guard<std::mutex> guard(job->lock);
        job->live -= asked - workers;
    }
    // Copies of tickets no thread could take.
    if (workers < asked) {
        std::lock_guard<std::mutex> guard(g_contexts);
        for (size_t i = workers; i < asked; ++i)
            RlContextCopiesFree(&job->copies[i]);
    }
    LtStatus delivered = workers == 0 ? kNoMemory : 0;
    {
        std::unique_lock<std::mutex> guard(job->lock);
        // The farmer's output waits until every worker has set its copies
        // up (each takes the farmer's driver).
        job->changed.wait(guard, [&] { return job->copied == workers; });
        // Rows go out sub-task after sub-task; a sub-task's rows may go
        // while it still runs.
        size_t at = 0;
        for (;;) {
            // An interrupt the farmer's thread sees reaches the workers
            // at their next ask through the same test.
            guard.unlock();
            AskInterrupt(job);
            guard.lock();
            if (!job->changed.wait_for(guard, kInterruptPollPeriod, [&] {
                    return (at < job->parts.size() &&
                            (!job->parts[at].rows.empty() || job->parts[at].done)) ||
                           job->live == 0;
                }))
                continue;
            if (at < job->parts.size() && !job->parts[at].rows.empty()) {
                RlMultiThreadJob::Row row = std::move(job->parts[at].rows.front());
                job->parts[at].rows.pop_front();
                guard.unlock();
                if (delivered == 0 && output) {
                    delivered = output(LtInt32(row.row), row.data.data(), LtNat32(row.data.size()), userData);
                    if (delivered != 0)
                        job->refused.store(delivered);
                }
                guard.lock();
                continue;
            }
            if (at < job->parts.size() && job->parts[at].done) {
                job->delivering = ++at;
                continue;
            }
            break;
        }
    }
    // The workers' parts end with their copies destroyed.
    {
        std::unique_lock<std::mutex> guard(job->lock);
        job->changed.wait(guard, [&] { return job->live == 0; });
    }
    status |= LiThreadEnd();
    status |= job->startStatus | delivered;
    st->isFarmer = false;
    st->job = nullptr;
    delete job;
    return status;
}

LtStatus RlMultiThreadFarmWork(RlMultiThreadState *st, LtMultiThreadTaskFunc function, void *userData)
{
    RlMultiThreadJob *job = st ? st->job : nullptr;
    if (!job || !function)
        return kRefused;
    st->taskFunction = function;
    st->taskUserData = userData;
    LtStatus status = 0;
    alignas(8) unsigned char subTask[64];
    for (;;) {
        size_t index = 0;
        {
            std::lock_guard<std::mutex> guard(job->lock);
            if (job->refused.load() != 0 || LiMultiThreadTaskFinished(job->task))
                break;
            LtNat32 size = 0;
            const LtStatus next = LiMultiThreadTaskNext(subTask, &size, job->task);
            status |= next;
            if (next & 2)
                break;
            index = job->parts.size();
            job->parts.emplace_back();
        }
        st->subTaskIndex = LtNat32(index);
        // A failed sub-task does not stop the job.
        status |= function(-5, subTask, userData);
        bool wake = false;
        {
            std::lock_guard<std::mutex> guard(job->lock);
            job->parts[index].done = true;
            wake = index == job->delivering;
        }
        if (wake)
            job->changed.notify_all();
    }
    return status;
}

LtStatus LiMultiThreadDriverSetup(void *)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    if (!st || !st->isWorker || !st->job)
        return kRefused;
    // Without the driver module there is no image output to take over.
    if (LiModuleIsInitialised(kDriverModule, 0) != 0)
        return 0;
    // A worker's context starts without a current driver: it shares the
    // farmer's, whose image output the relays below take over.
    if (st->job->driver && LiDriverSet(st->job->driver) != 0)
        return kRefused;
    // The worker's image output goes to the farmer instead of the driver.
    const struct
    {
        LtNat32 slot;
        LtFunc function;
    } relays[] = {
        {kImageBeginSlot, reinterpret_cast<LtFunc>(RelayBegin)},
        {kImageEndSlot, reinterpret_cast<LtFunc>(RelayEnd)},
        {kImageTypeSlot, reinterpret_cast<LtFunc>(RelayType)},
        {kScanBytesSlot, reinterpret_cast<LtFunc>(RelayBytes)},
        {kScanRealsSlot, reinterpret_cast<LtFunc>(RelayReals)},
        {kScanRGBASlot, reinterpret_cast<LtFunc>(RelayReals)},
        {kInterruptSlot, reinterpret_cast<LtFunc>(RelayInterrupt)},
    };
    for (const auto &relay : relays)
        if (LiCallBackSet(relay.slot, relay.function) != 0)
            return kRefused;
    return 0;
}

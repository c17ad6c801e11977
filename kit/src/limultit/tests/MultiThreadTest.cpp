// The task farm on a kit with the memory module and module 82 installed:
// the module's answers, controls and functions by code; a whole job run in
// the caller's thread; image and primitive-list tasks; queues, stacks and
// channels, with the refused waits; once records.
#include "../../lisystem/tests/KitTestFixture.h"
#include "limultit.h"
#include "mt_vars.h"

#include <string>
#include <vector>

namespace
{

// Gives each test its own kit life, with the worker set at null, so LiMultiThreadThreads answers 0
// and a job's sub-tasks run inline. The tests can therefore keep plain, unlocked logs and compare
// exact call orders. A test that wants workers must install its own set after SetUp.
class FarmTest : public ::testing::Test
{
protected:
    // The modules go in between initialise and start. A failed ASSERT here makes googletest skip
    // the test body but still run TearDown. The last check matters because tests read
    // RlMultiThreadCurrent()->currentTask and other fields without testing the pointer.
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMultiThread), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_NE(RlMultiThreadCurrent(), nullptr);
        // These jobs run in the caller's thread: the host installs no workers.
        RlMultiThreadSetWorkers(nullptr);
    }
    void TearDown() override
    {
        // A set installed by a host survives LiSystemTerminate, so without this reset a test that
        // left early could hand its workers to the next one.
        RlMultiThreadSetWorkers(nullptr);
        // SetUp may have stopped before the registry existed, and a test may have ended the kit
        // itself; terminate runs only while there is a registry.
        if (g_rlRegistry)
            LiSystemTerminate();
    }
};

// Puts one query straight to the module's entry function. The answer starts zeroed, so a field the
// entry leaves alone reads as 0. The check is an EXPECT because googletest's fatal assertions need
// a function returning void.
LtData Ask(LtNat32 query)
{
    LtData d{};
    EXPECT_EQ(LiEntryMultiThread(query, &d), 0u);
    return d;
}

// Brings functions of different signatures to one pointer type, so they can be compared by address
// and returned from one lookup. Such a pointer must be cast back to its real type before it is
// called.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

TEST_F(FarmTest, EntryAnswersAndFunctionsByCode)
{
    EXPECT_EQ(Ask(3).value.i32, 8);
    // 82 is 0x52, the number above the low 16 bits in the control and function codes used below,
    // such as 0x520001.
    EXPECT_EQ(Ask(4).value.n32, 82u);
    EXPECT_STREQ(Ask(6).value.str, "limultit");
    EXPECT_EQ(Ask(13).value.n32, 0x7048326u);
    EXPECT_EQ(Ask(15).value.n32, 0x41669B46u);
    EXPECT_EQ(Ask(16).type, static_cast<LtNat32>(LtTypeBoolean));
    EXPECT_EQ(Ask(16).value.n32, 0u);
    // For query 7 only the type is checked: a null type says that there is no value to read.
    EXPECT_EQ(Ask(7).type, static_cast<LtNat32>(LtTypeNull));
    EXPECT_STREQ(LiProgressGetProcessString(82, reinterpret_cast<void *>(1)), "General");

    auto execute = reinterpret_cast<LtExecuteFunc>(Ask(8).value.func);
    ASSERT_NE(execute, nullptr);
    EXPECT_EQ(execute(0x520001), 2u);
    EXPECT_EQ(execute(0x520002), 0x20000012u);

    auto lookup = reinterpret_cast<LtCallBackFunc>(Ask(12).value.func);
    ASSERT_NE(lookup, nullptr);
    // Starts as a valid but unrelated function, so that a result left over from before the call
    // cannot pass for an answer.
    LtFunc f = Fn(LiMultiThreadQueuePop);
    // The first argument selects the kind of lookup: 1 is refused even for 0x520400, a code that
    // the loop below finds with 0.
    EXPECT_EQ(lookup(1, 0x520400, &f), 0x20000012u);
    struct Case
    {
        LtNat32 code;
        LtFunc function;
    } cases[] = {
        {0x520400, Fn(LiMultiThreadWorkerOnce)},
        {0x520409, Fn(LiMultiThreadTaskNext)},
        {0x520419, Fn(LiMultiThreadBegin)},
        {0x520436, Fn(LiMultiThreadQueueCreate)},
        {0x520001, Fn(LiMultiThreadOnceCreate)},
        {0x520002, Fn(LiMultiThreadOnce)},
        {0x520003, Fn(LiMultiThreadOnceDestroy)},
        {0x52000A, Fn(LiMultiThreadImageRead)},
        {0x52000C, Fn(LiMultiThreadScanlineOutput)},
        {0x52000E, Fn(LiMultiThreadImageDestroy)},
        {0x520437, nullptr},
        {0x520004, nullptr},
    };
    for (const Case &c : cases) {
        // Seeded again for each code. For 0x520437 and 0x520004 the expected null thus proves that
        // the lookup cleared the pointer, not merely that it found nothing.
        f = Fn(LiMultiThreadQueuePop);
        lookup(0, c.code, &f);
        EXPECT_EQ(f, c.function) << std::hex << c.code;
    }
}

TEST_F(FarmTest, ControlsKeepTheirDefaultsAndValues)
{
    struct Case
    {
        LtNat32 code;
        LtNat32 type;
        LtNat32 value;
    } defaults[] = {
        {0x520001, LtTypeInt32, 0xFFFFFFFF}, {0x520002, LtTypeNat32, 16}, {0x520003, LtTypeNat32, 4},
        {0x520004, LtTypeEnum, 0},           {0x520005, LtTypeNat32, 16}, {0x520006, LtTypeBoolean, 1},
    };
    // Each control is read at its default, then set and read back. The default of 0x520001 is -1
    // seen as 32 bits.
    for (const Case &c : defaults) {
        LtData d{};
        EXPECT_EQ(LiControlGet(c.code, &d), 0u) << std::hex << c.code;
        EXPECT_EQ(d.type, c.type) << std::hex << c.code;
        EXPECT_EQ(d.value.n32, c.value) << std::hex << c.code;
        // Adding 7 gives a value that differs from each default: 16 becomes 23, and 0xFFFFFFFF
        // wraps round to 6. The Boolean control goes from 1 to 8 and reads back as 8, so the value
        // is kept as given and not reduced to 0 or 1.
        LtData set = Nat(c.value + 7, c.type);
        EXPECT_EQ(LiControlSet(c.code, &set), 0u);
        EXPECT_EQ(LiControlGet(c.code, &d), 0u);
        EXPECT_EQ(d.value.n32, c.value + 7);
    }
    LtData d = Nat(1);
    // The code just past the last control is refused with 18 both ways.
    EXPECT_EQ(LiControlSet(0x520007, &d), 18u);
    EXPECT_EQ(LiControlGet(0x520007, &d), 18u);
}

// What a job's callbacks saw, in order.
struct JobLog
{
    std::vector<std::string> calls;
    std::vector<LtMultiThreadRect> rects;
    std::vector<void *> items;
    LtStatus failOn = 0;
};

// Step and ThreadMain reach the log through this pointer, since their argument carries a text or
// nothing. It must be set before a job starts and point at a log that outlives the job.
JobLog *g_log = nullptr;

// The log arrives as the user pointer given to LiMultiThreadWorker. The rectangle is copied out,
// so the log does not depend on how long the sub-task's memory lasts.
LtStatus RecordRect(int code, void *subTask, void *user)
{
    auto *log = static_cast<JobLog *>(user);
    log->calls.push_back("task " + std::to_string(code));
    log->rects.push_back(*static_cast<LtMultiThreadRect *>(subTask));
    return 0;
}

LtStatus RecordItem(int, void *subTask, void *user)
{
    auto *log = static_cast<JobLog *>(user);
    // For a primitive list the sub-task memory holds the item's pointer, hence one more
    // dereference than for a rectangle, which lies in that memory itself.
    void *item = *static_cast<void **>(subTask);
    log->items.push_back(item);
    // The second item's sub-task fails; the job goes on.
    return log->items.size() == 2 ? log->failOn : 0;
}

LtStatus Step(void *argument)
{
    g_log->calls.push_back(static_cast<const char *>(argument));
    return 0;
}

// Goes through a worker's whole life: begin, work, end. Step would log "init" and "end" if it were
// called; with no workers both calls answer 0 without calling it, which is what the expected log
// relies on. The const_cast is harmless because Step only reads the text.
void *ThreadMain(void *argument)
{
    g_log->calls.push_back(argument ? "main with argument" : "main");
    EXPECT_EQ(LiMultiThreadWorkerBegin(Step, const_cast<char *>("init")), 0u);
    LtStatus status = LiMultiThreadWorker(RecordRect, g_log);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(LiMultiThreadWorkerEnd(Step, const_cast<char *>("end"), status), 0u);
    return nullptr;
}

TEST_F(FarmTest, ImageJobOverRowsTenToNineteenRunsInTheCallersThreadAsOneSubTask)
{
    JobLog log;
    g_log = &log;
    LtMultiThreadRect rect{3, 40, 10, 19};
    RlMultiThreadTask *task = LiMultiThreadTaskImageHStripe(&rect);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(LiMultiThreadBegin(task), 0u);
    EXPECT_EQ(LiMultiThreadIsMultiThreading(), 0);
    EXPECT_EQ(LiMultiThreadIsFarming(), 0);
    EXPECT_EQ(LiMultiThreadThreads(), 0);
    EXPECT_EQ(LiMultiThreadSetImageInfo(4, 38, 10), 0u);
    // 4 times 38 is 152; the 10 rows play no part in this figure.
    EXPECT_EQ(RlMultiThreadCurrent()->bytesPerRow, 152u);
    EXPECT_EQ(LiMultiThreadFarmerBegin(ThreadMain), 0u);
    EXPECT_EQ(LiMultiThreadFarmer(nullptr, nullptr), 0u);
    EXPECT_EQ(LiMultiThreadFarmerEnd(), 0u);
    EXPECT_EQ(LiMultiThreadEnd(), 0u);
    // Neither the init nor the end function runs; the thread main runs once.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"main", "task -5"}));
    // Fatal, because the lines below index the first rectangle.
    ASSERT_EQ(log.rects.size(), 1u);
    EXPECT_EQ(log.rects[0].left, 3);
    EXPECT_EQ(log.rects[0].right, 40);
    EXPECT_EQ(log.rects[0].top, 10);
    EXPECT_EQ(log.rects[0].bottom, 19);
    EXPECT_EQ(LiMultiThreadTaskFinished(task), 1);
    // Ending the job leaves the task current; only destroying it clears the pointer, so no stale
    // task remains in the record.
    EXPECT_EQ(RlMultiThreadCurrent()->currentTask, task);
    EXPECT_EQ(LiMultiThreadTaskDestroy(task), 0u);
    EXPECT_EQ(RlMultiThreadCurrent()->currentTask, nullptr);
    g_log = nullptr;
}

// Without workers a rectangle comes out whole, as one sub-task or none. Being viable is a separate
// question from having work: rows 5 to 7 give one sub-task yet are not viable.
TEST_F(FarmTest, ImageTasksHandOutTheirRectangle)
{
    struct Case
    {
        LtMultiThreadRect rect;
        int subTasks;
        int viable;
    } cases[] = {
        {{0, 9, 10, 19}, 1, 1}, {{0, 9, 7, 7}, 1, 0}, // one row
        {{0, 9, 5, 7}, 1, 0},                         // three rows: below the minimum of 4
        {{0, 9, 5, 8}, 1, 1},                         // four rows
        {{0, 9, 8, 5}, 0, 0},                         // bottom above top: nothing to do
        {{0, 9, -3, 4}, 0, 0},                        // rows compare as unsigned
    };
    // Rows are counted inclusively, so 5 to 8 is four rows and just meets the default minimum. A
    // top of -3 reads as 4294967293, which lies beyond a bottom of 4, and the task is finished
    // before its first sub-task.
    for (const Case &c : cases) {
        RlMultiThreadTask *task = LiMultiThreadTaskImageHSplit(&c.rect);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(LiMultiThreadTaskViable(task), c.viable) << c.rect.top << ".." << c.rect.bottom;
        for (int pass = 0; pass < 2; ++pass) {
            int count = 0;
            // The limit of 10 turns a task that never finishes into a failed count instead of an
            // endless loop.
            while (!LiMultiThreadTaskFinished(task) && count < 10) {
                LtMultiThreadRect out{};
                LtNat32 size = 0;
                ASSERT_EQ(LiMultiThreadTaskNext(&out, &size, task), 0u);
                EXPECT_EQ(size, sizeof(LtMultiThreadRect));
                EXPECT_EQ(out.left, c.rect.left);
                EXPECT_EQ(out.right, c.rect.right);
                EXPECT_EQ(out.top, c.rect.top);
                EXPECT_EQ(out.bottom, c.rect.bottom);
                ++count;
            }
            EXPECT_EQ(count, c.subTasks) << c.rect.top << ".." << c.rect.bottom;
            // A reset job runs again from the top.
            EXPECT_EQ(LiMultiThreadTaskReset(task), 0u);
        }
        LtMultiThreadRect copy{};
        // With null in place of a task, the call still gives the rectangle of the task just built.
        // Its bottom is unchanged after both passes and resets.
        EXPECT_EQ(LiMultiThreadTaskGetSubimage(nullptr, &copy), 0u);
        EXPECT_EQ(copy.bottom, c.rect.bottom);
        EXPECT_EQ(LiMultiThreadTaskDestroy(task), 0u);
    }
    // A lower minimum makes three rows worth farming.
    LtData two = Nat(2);
    // The new minimum is set before the task is built. It is not put back, since TearDown ends
    // this kit and the next SetUp installs the module afresh.
    ASSERT_EQ(LiControlSet(0x520003, &two), 0u);
    LtMultiThreadRect three{0, 9, 5, 7};
    RlMultiThreadTask *task = LiMultiThreadTaskImageHSplit(&three);
    EXPECT_EQ(LiMultiThreadTaskViable(task), 1);
    LiMultiThreadTaskDestroy(task);
}

TEST_F(FarmTest, NullTasksAndRefusedRectangles)
{
    LtMultiThreadRect out{};
    // Starts at 9 so that the 0 checked below must have been written by the call.
    LtNat32 size = 9;
    EXPECT_EQ(LiMultiThreadTaskNext(&out, &size, nullptr), 0u);
    EXPECT_EQ(size, 0u);
    // A null task counts as finished and not viable, so a loop that runs until finished ends at
    // once.
    EXPECT_EQ(LiMultiThreadTaskFinished(nullptr), 1);
    EXPECT_EQ(LiMultiThreadTaskViable(nullptr), 0);
    EXPECT_EQ(LiMultiThreadTaskReset(nullptr), 0u);
    EXPECT_EQ(LiMultiThreadTaskDestroy(nullptr), 0u);

    LtMultiThreadRect ok{0, 1, 0, 1};
    RlMultiThreadTask *first = LiMultiThreadTaskImageHSplit(&ok);
    ASSERT_NE(first, nullptr);
    // Every one of the 2^32 rows: the strips could never advance, so the
    // builder refuses it and leaves no current task.
    LtMultiThreadRect all{0, 9, 0, -1};
    // The bottom of -1 reads as 4294967295, and the inclusive count of 2^32 does not fit in 32
    // bits: it wraps to 0.
    EXPECT_EQ(LiMultiThreadTaskImageHSplit(&all), nullptr);
    EXPECT_EQ(RlMultiThreadCurrent()->currentTask, nullptr);
    EXPECT_EQ(LiMultiThreadTaskImageHSplit(nullptr), nullptr);
    // The task built first is the caller's to destroy.
    EXPECT_EQ(LiMultiThreadTaskDestroy(first), 0u);
}

TEST_F(FarmTest, PrimitiveListJobVisitsEveryItemOnceAndOrsTheStatuses)
{
    int a = 1, b = 2, c = 3;
    // Declared from last to first because each element takes the address of the next. The
    // following line closes the ring, so no null marks the end, and the job must stop on coming
    // back to its start.
    LtMultiThreadRingElement e3{nullptr, &c}, e2{&e3, &b}, e1{&e2, &a};
    e3.next = &e1;
    LtMultiThreadRingElement *list = &e1;
    RlMultiThreadTask *task = LiMultiThreadTaskPrimitiveList(&list);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(LiMultiThreadTaskViable(task), 1);
    JobLog log;
    log.failOn = 0x40000000;
    EXPECT_EQ(LiMultiThreadBegin(task), 0u);
    // The worker is called directly, with no farmer around it. The three statuses 0, 0x40000000
    // and 0 are combined by OR, so the failure of the second item survives the success of the
    // third.
    EXPECT_EQ(LiMultiThreadWorker(RecordItem, &log), 0x40000000u);
    EXPECT_EQ(log.items, (std::vector<void *>{&a, &b, &c}));
    EXPECT_EQ(LiMultiThreadTaskViable(task), 0);
    EXPECT_EQ(LiMultiThreadEnd(), 0u);
    LiMultiThreadTaskDestroy(task);

    // An empty list still gives a task, one that is finished from the start, so the caller has
    // something to destroy as usual.
    LtMultiThreadRingElement *empty = nullptr;
    task = LiMultiThreadTaskPrimitiveList(&empty);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(LiMultiThreadTaskFinished(task), 1);
    EXPECT_EQ(LiMultiThreadTaskViable(task), 0);
    LiMultiThreadTaskDestroy(task);
}

// A task kind whose next fails at once: the worker stops instead of asking
// for ever.
LtStatus StuckCreate(const void *, void **state)
{
    *state = nullptr;
    return 0;
}
void StuckNothing(void *) {}
// Never reports an end, so a failing next is the only thing that can stop the worker.
int StuckFinished(void *)
{
    return 0;
}
LtStatus StuckNext(void *, LtNat32 *, void *)
{
    return 0x40000002;
}
int StuckViable(void *)
{
    return 1;
}
// Fails after setting the state to null, which shows what the kit does with a half-made task.
LtStatus FailingCreate(const void *, void **state)
{
    *state = nullptr;
    return 2;
}
int g_destroyed = 0;
void CountDestroy(void *)
{
    ++g_destroyed;
}
// A task kind is a plain function from a code to a function and has no room for user data, so the
// choice of create function is made at compile time through the template argument.
template <bool Fails>
LtFunc StuckKind(LtNat32 code)
{
    switch (code) {
    case 0x520004:
        return Fails ? Fn(FailingCreate) : Fn(StuckCreate);
    case 0x520005:
        return Fn(CountDestroy);
    case 0x520006:
        return Fn(StuckFinished);
    case 0x520007:
        return Fn(StuckNext);
    case 0x520008:
        return Fn(StuckNothing);
    case 0x520009:
        return Fn(StuckViable);
    default:
        return nullptr;
    }
}

TEST_F(FarmTest, CustomKindsFailingNextOrCreate)
{
    int data = 5;
    RlMultiThreadTask *task = LiMultiThreadTaskCreate(StuckKind<false>, &data, sizeof data);
    ASSERT_NE(task, nullptr);
    LiMultiThreadBegin(task);
    JobLog log;
    // The status of the failed next comes back as the worker's own, and RecordRect is never called
    // because no sub-task was handed out.
    EXPECT_EQ(LiMultiThreadWorker(RecordRect, &log), 0x40000002u);
    EXPECT_TRUE(log.calls.empty());
    g_destroyed = 0;
    LiMultiThreadTaskDestroy(task);
    EXPECT_EQ(g_destroyed, 1);

    g_destroyed = 0;
    EXPECT_EQ(LiMultiThreadTaskCreate(StuckKind<true>, &data, sizeof data), nullptr);
    // The kind's destroy function runs even when its create function failed. A kind must therefore
    // accept in destroy whatever state its create left behind, here null.
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(RlMultiThreadCurrent()->currentTask, nullptr);
}

TEST_F(FarmTest, QueuesComeOutInPushOrderAndStacksReversed)
{
    int v[3] = {};
    // Room for two values. The queue carries pointers and the test compares addresses only, so the
    // contents of v do not matter.
    RlMultiThreadQueue *q = LiMultiThreadQueueCreate(2);
    ASSERT_NE(q, nullptr);
    void *out = &v[2];
    // Nobody else could ever push: the pop answers at once.
    EXPECT_EQ(LiMultiThreadQueuePop(&out, q), 0x20000022u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(LiMultiThreadQueuePush(&v[0], q), 0u);
    EXPECT_EQ(LiMultiThreadQueuePush(&v[1], q), 0u);
    EXPECT_EQ(LiMultiThreadQueueLength(q), 2u);
    // Full, and nobody could ever pop.
    EXPECT_EQ(LiMultiThreadQueuePush(&v[2], q), 0x20000022u);
    EXPECT_EQ(LiMultiThreadQueueLength(q), 2u);
    EXPECT_EQ(LiMultiThreadQueuePop(&out, q), 0u);
    // The refused third push left nothing behind: the order is still v[0], v[1], and v[2] enters
    // only after this pop makes room.
    EXPECT_EQ(out, &v[0]);
    // One pop clears full.
    EXPECT_EQ(LiMultiThreadQueuePush(&v[2], q), 0u);
    EXPECT_EQ(LiMultiThreadQueuePop(&out, q), 0u);
    EXPECT_EQ(out, &v[1]);
    EXPECT_EQ(LiMultiThreadQueuePop(&out, q), 0u);
    EXPECT_EQ(out, &v[2]);
    EXPECT_EQ(LiMultiThreadQueueLength(q), 0u);
    EXPECT_EQ(LiMultiThreadQueuePush(&v[0], q), 0u);
    // Destroying a queue that still holds a value frees its node.
    EXPECT_EQ(LiMultiThreadQueueDestroy(q), 0u);

    // A capacity of 0 sets no limit here: three pushes go in, while the stack made with 1 below
    // refuses its second.
    RlMultiThreadStack *s = LiMultiThreadStackCreate(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(LiMultiThreadStackPop(&out, s), 0x20000022u);
    for (int &x : v)
        EXPECT_EQ(LiMultiThreadStackPush(&x, s), 0u);
    EXPECT_EQ(LiMultiThreadStackLength(s), 3u);
    for (int i = 2; i >= 0; --i) {
        EXPECT_EQ(LiMultiThreadStackPop(&out, s), 0u);
        EXPECT_EQ(out, &v[i]);
    }
    EXPECT_EQ(LiMultiThreadStackPop(&out, s), 0x20000022u);
    EXPECT_EQ(LiMultiThreadStackPush(&v[0], s), 0u);
    EXPECT_EQ(LiMultiThreadStackDestroy(s), 0u);

    RlMultiThreadStack *bounded = LiMultiThreadStackCreate(1);
    EXPECT_EQ(LiMultiThreadStackPush(&v[0], bounded), 0u);
    EXPECT_EQ(LiMultiThreadStackPush(&v[1], bounded), 0x20000022u);
    EXPECT_EQ(LiMultiThreadStackLength(bounded), 1u);
    EXPECT_EQ(LiMultiThreadStackDestroy(bounded), 0u);

    EXPECT_EQ(LiMultiThreadQueuePush(&v[0], nullptr), 0x20000012u);
    EXPECT_EQ(LiMultiThreadStackPop(nullptr, s), 0x20000012u);
}

// Workers of a build with threads: while the pop waits, "another thread"
// pushes the value it waits for.
RlMultiThreadQueue *g_waitedOn = nullptr;
int g_waits = 0;
int g_late = 0;
int OneWorker()
{
    return 1;
}
// Stands in for the wait of a real worker set. Answering true makes the pop look at the queue
// again; it finds the value pushed here.
bool PushWhileWaiting()
{
    ++g_waits;
    LiMultiThreadQueuePush(&g_late, g_waitedOn);
    return true;
}

TEST_F(FarmTest, APopWaitsWhenAnotherThreadCanPush)
{
    // Static because the kit keeps the pointer to the set, not a copy, so the set must live as
    // long as it is installed.
    static const RlMultiThreadWorkers workers{OneWorker, PushWhileWaiting};
    RlMultiThreadSetWorkers(&workers);
    EXPECT_EQ(LiMultiThreadThreads(), 1);
    // Set before the pop, since the wait function pushes to this queue.
    g_waitedOn = LiMultiThreadQueueCreate(0);
    g_waits = 0;
    void *out = nullptr;
    EXPECT_EQ(LiMultiThreadQueuePop(&out, g_waitedOn), 0u);
    EXPECT_EQ(out, &g_late);
    // Exactly one wait: the first look finds the queue empty, the wait pushes, and the second look
    // succeeds.
    EXPECT_EQ(g_waits, 1);
    LiMultiThreadQueueDestroy(g_waitedOn);
    g_waitedOn = nullptr;
    RlMultiThreadSetWorkers(nullptr);
    EXPECT_EQ(LiMultiThreadThreads(), 0);
}

struct Flushed
{
    std::vector<LtInt32> codes;
    std::vector<std::string> texts;
};

// Reads the buffer as a text, so messages flushed through it must include their terminating zero.
// Code 9 fails on purpose, to show whether the flush goes on to the next message.
LtStatus Collect(LtInt32 code, void *buffer, void *user)
{
    auto *f = static_cast<Flushed *>(user);
    f->codes.push_back(code);
    f->texts.emplace_back(static_cast<const char *>(buffer));
    return code == 9 ? 0x40000000 : 0;
}

TEST_F(FarmTest, ChannelsCarryCodesAndCopiesOfTheirData)
{
    RlMultiThreadChannel *c = LiMultiThreadChannelCreate(nullptr);
    ASSERT_NE(c, nullptr);
    char text[] = "first message";
    // The size counts the terminating zero: 13 characters and 1 make 14.
    EXPECT_EQ(LiMultiThreadChannelPush(7, text, sizeof text, c), 0u);
    // The channel holds a copy: changing the caller's data changes nothing.
    text[0] = 'F';
    EXPECT_EQ(LiMultiThreadChannelPush(8, nullptr, 0, c), 0u);

    LtInt32 code = 0;
    void *buffer = nullptr;
    LtNat32 capacity = 0;
    EXPECT_EQ(LiMultiThreadChannelPop(&code, &buffer, &capacity, c), 0u);
    EXPECT_EQ(code, 7);
    // A buffer of capacity 0 grows to the message's size.
    EXPECT_EQ(capacity, sizeof text);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(static_cast<char *>(buffer), "first message");
    EXPECT_EQ(LiMultiThreadChannelPop(&code, &buffer, &capacity, c), 0u);
    EXPECT_EQ(code, 8);
    // The empty message with code 8 neither shrinks nor releases the buffer, which stays at 14
    // bytes.
    EXPECT_EQ(capacity, sizeof text);
    EXPECT_EQ(LiMultiThreadChannelPop(&code, &buffer, &capacity, c), 0x20000022u);

    // A receive buffer only grows.
    EXPECT_EQ(LiMultiThreadChannelPush(9, "ab", 3, c), 0u);
    EXPECT_EQ(LiMultiThreadChannelPush(10, "xyz", 4, c), 0u);
    Flushed f;
    // Both messages are delivered although the first one's status is a failure, and that failure
    // is in the result. The texts take 3 and 4 bytes, so the 14-byte buffer is reused.
    EXPECT_EQ(LiMultiThreadChannelFlush(Collect, &buffer, &capacity, c, &f), 0x40000000u);
    EXPECT_EQ(f.codes, (std::vector<LtInt32>{9, 10}));
    EXPECT_EQ(f.texts, (std::vector<std::string>{"ab", "xyz"}));
    EXPECT_EQ(capacity, sizeof text);

    // Messages never popped go with the channel.
    EXPECT_EQ(LiMultiThreadChannelPush(11, "left", 5, c), 0u);
    EXPECT_EQ(LiMultiThreadChannelDestroy(c), 0u);
    // The receive buffer belongs to the caller, not to the channel, and is released separately
    // after the channel is gone.
    LiDeallocate(buffer);
    // Null data is accepted only with size 0, as in the push of code 8; with size 4 it is refused.
    // The new channel is stored in c within the call so that the next line can destroy it.
    EXPECT_EQ(LiMultiThreadChannelPush(1, nullptr, 4, c = LiMultiThreadChannelCreate(nullptr)), 0x20000012u);
    LiMultiThreadChannelDestroy(c);
}

int g_onceCalls = 0;
// Returns its argument as the status, so each call can choose whether the function succeeds.
LtStatus CountCall(void *argument)
{
    ++g_onceCalls;
    return static_cast<LtStatus>(reinterpret_cast<uintptr_t>(argument));
}

TEST_F(FarmTest, OnceRunsItsFunctionEveryTimeWithFarmingOff)
{
    RlMultiThreadOnceRecord *once = LiMultiThreadOnceCreate();
    ASSERT_NE(once, nullptr);
    g_onceCalls = 0;
    LiMultiThreadBegin(nullptr);
    EXPECT_EQ(LiMultiThreadOnce(once, CountCall, nullptr), 0u);
    EXPECT_EQ(LiMultiThreadOnce(once, CountCall, reinterpret_cast<void *>(0x40000000)), 0x40000000u);
    EXPECT_EQ(LiMultiThreadOnce(once, CountCall, nullptr), 0u);
    EXPECT_EQ(LiMultiThreadWorkerOnce(CountCall, nullptr), 0u);
    EXPECT_EQ(LiMultiThreadWorkerOnce(CountCall, nullptr), 0u);
    // Three calls through the record and two through the worker once: with farming off neither
    // remembers an earlier run, whether that run succeeded or failed.
    EXPECT_EQ(g_onceCalls, 5);
    EXPECT_EQ(LiMultiThreadOnceReset(once), 0u);
    EXPECT_EQ(LiMultiThreadEnd(), 0u);

    EXPECT_EQ(LiMultiThreadOnceDestroy(once), 0u);
    // A record not in the chain (here: one already destroyed) answers 2.
    EXPECT_EQ(LiMultiThreadOnceDestroy(once), 2u);
    EXPECT_EQ(LiMultiThreadOnceDestroy(nullptr), 0u);
    // Records left behind go at terminate.
    EXPECT_NE(LiMultiThreadOnceCreate(), nullptr);
}

// Carries the thread's findings back to the test. The comparisons with the copied record are made
// inside the thread, while its context exists; afterwards the test only compares the copy's
// address. The status starts at 1 so that a thread that never ran cannot pass.
struct ThreadSeen
{
    RlMultiThreadState *main = nullptr;
    RlMultiThreadState *copy = nullptr;
    RlMultiThreadOnceRecord *once = nullptr;
    bool sharedChain = false;
    bool ownWorkerOnce = false;
    LtStatus destroyed = 1;
};

// A thread's context holds a copy of the farm record: its own worker once
// record, and the chain of once records shared with every other context.
void *InThread(void *argument)
{
    auto *seen = static_cast<ThreadSeen *>(argument);
    EXPECT_EQ(LiContextCopy(), 0u);
    seen->copy = RlMultiThreadCurrent();
    // Without a separate copy the comparisons below would say nothing, so the flags stay false and
    // the test fails on them.
    if (seen->copy && seen->copy != seen->main) {
        seen->sharedChain = seen->copy->onceChain == seen->main->onceChain;
        seen->ownWorkerOnce = seen->copy->workerOnce && seen->copy->workerOnce != seen->main->workerOnce;
        seen->once = LiMultiThreadOnceCreate();
    }
    seen->destroyed = LiContextDestroy();
    return nullptr;
}

TEST_F(FarmTest, AThreadsContextCopiesTheRecordAndSharesTheOnceChain)
{
    ThreadSeen seen;
    seen.main = RlMultiThreadCurrent();
    LtNat32 thread = LiThreadCreate(nullptr, &seen, InThread);
    ASSERT_NE(thread, 0u);
    // The join comes before any result is read, as the thread writes to seen without a lock.
    ASSERT_EQ(LiThreadJoin(thread, nullptr), 0u);
    ASSERT_NE(seen.copy, nullptr);
    EXPECT_NE(seen.copy, seen.main);
    EXPECT_TRUE(seen.sharedChain);
    EXPECT_TRUE(seen.ownWorkerOnce);
    EXPECT_EQ(seen.destroyed, 0u);
    // The record the thread made is in the shared chain: the main context
    // can destroy it, and only once.
    ASSERT_NE(seen.once, nullptr);
    // Destroying the thread's context left the main one in place, with the same record as before.
    EXPECT_EQ(RlMultiThreadCurrent(), seen.main);
    EXPECT_EQ(LiMultiThreadOnceDestroy(seen.once), 0u);
    EXPECT_EQ(LiMultiThreadOnceDestroy(seen.once), 2u);
    // The main context's worker once record is still there.
    g_onceCalls = 0;
    EXPECT_EQ(LiMultiThreadWorkerOnce(CountCall, nullptr), 0u);
    EXPECT_EQ(g_onceCalls, 1);
}

// Calls scanline output from inside its own row function. The inner call must be refused before it
// reaches the function; otherwise this would recurse without end. The inner status goes out
// through data, the outer one through the return value.
LtStatus RowAgain(LtNat32 row, void *data)
{
    auto *inner = static_cast<LtStatus *>(data);
    *inner = LiMultiThreadScanlineOutput(row, nullptr, RowAgain);
    return 0x40000000;
}

TEST_F(FarmTest, ScanlineOutputRefusesReentryAndFarmingOnlyCallsRefuse)
{
    LtStatus inner = 0;
    EXPECT_EQ(LiMultiThreadScanlineOutput(3, &inner, RowAgain), 0x40000000u);
    EXPECT_EQ(inner, 0x20000012u);
    // The mark that refuses re-entry is cleared even though the row function failed, so a later
    // row can be output.
    EXPECT_EQ(RlMultiThreadCurrent()->inScanline, false);

    EXPECT_EQ(LiMultiThreadIsFarmer(), 0);
    EXPECT_EQ(LiMultiThreadIsWorker(), 0);
    EXPECT_EQ(LiMultiThreadIsWorkerTerminating(), 0);
    LtInt32 code = 5;
    EXPECT_EQ(LiMultiThreadWorkerInput(&code, nullptr, nullptr), 0x20000012u);
    // The refused call still writes the code, turning 5 into 0.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(LiMultiThreadFarmerOutput(1, "x", 1), 0x20000012u);
    EXPECT_EQ(LiMultiThreadWorkerFinished(), 0x20000012u);
    EXPECT_EQ(LiMultiThreadDriverSetup(nullptr), 0x20000012u);
}

// Installs only the memory module, so there is no farm record. It stands outside the fixture,
// whose SetUp would install module 82, and therefore ends the kit itself.
TEST(FarmWithoutModule, QueriesAnswerAsWithoutARecord)
{
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    // With no record the thread counts as both farmer and worker, while with the module installed
    // and farming off both answers are 0. Code that branches on these two must allow for either
    // pair.
    EXPECT_EQ(LiMultiThreadIsFarmer(), 1);
    EXPECT_EQ(LiMultiThreadIsWorker(), 1);
    EXPECT_EQ(LiMultiThreadIsFarming(), 0);
    EXPECT_EQ(LiMultiThreadBegin(nullptr), 0x20000012u);
    EXPECT_EQ(LiMultiThreadOnceCreate(), nullptr);
    LiSystemTerminate();
}

} // namespace

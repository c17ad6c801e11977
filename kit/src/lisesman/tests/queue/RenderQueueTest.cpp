// The render queue of session views and its thread: a disabled queue
// renders at once, queued requests merge and order as their flags say, a
// render is interrupted, waited for or left alone, a view's requests are
// dropped while it renders, the thread starts with the first push and
// stops at shut-down, edit locks nest, and three threads pushing, locking
// and rendering at once never render two requests together. Renders go to
// a recording stand-in whose gated renders run until they are released or
// interrupted (checking the queue's request as a renderer does); waits are
// on its condition, never on time.
#include "KitTestFixture.h"
#include "limemman.h"
#include "sn_notfy.h"
#include "sn_rqueu.h"
#include "sn_svupd.h"
#include "sn_vars.h"
#include "sn_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct Render
{
    std::string view;
    LtNat32 flags;
    int kind;
    LtStatus status;
    bool operator==(const Render &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Render &r)
{
    return out << r.view << " 0x" << std::hex << r.flags << std::dec << " kind " << r.kind << " status "
               << r.status;
}

// The stand-in renderer. A gated view's next render runs until the test
// releases it or the queue asks renders to stop.
struct Recorder
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Render> renders;
    std::set<const RlSessionViewRecord *> gated;
    bool released = false;
    int entered = 0;
    std::map<const RlSessionViewRecord *, std::string> names;
    std::atomic<int> running{0};
    std::atomic<int> overlaps{0};
    // The resume row each render of a view with a render state began with.
    std::vector<std::pair<std::string, LtNat32>> rows;
    // What a view's next render does on its thread after its gate, before
    // it returns (dropping views, shutting the queue down).
    std::map<const RlSessionViewRecord *, std::function<void()>> atEnd;
};

Recorder &R()
{
    static Recorder recorder;
    return recorder;
}

LtStatus FakeRender(RlSessionViewRecord *view, LtNat32 flags)
{
    Recorder &r = R();
    if (r.running.fetch_add(1) > 0)
        r.overlaps.fetch_add(1);
    bool gated;
    std::string name;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        gated = r.gated.erase(view) > 0 && !r.released;
        name = r.names[view];
        if (view && view->renderState)
            r.rows.emplace_back(name, view->renderState->resumeRow);
        ++r.entered;
        r.changed.notify_all();
    }
    bool interrupted = false;
    if (gated) {
        // The queue's interrupt request is the session manager's interrupt
        // flag, which a renderer checks between its steps.
        std::unique_lock<std::mutex> guard(r.lock);
        while (!r.released && !RlSessionInterruptGet()) {
            guard.unlock();
            std::this_thread::yield();
            guard.lock();
        }
        interrupted = !r.released;
    }
    std::function<void()> atEnd;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (auto it = r.atEnd.find(view); it != r.atEnd.end()) {
            atEnd = std::move(it->second);
            r.atEnd.erase(it);
        }
    }
    if (atEnd)
        atEnd();
    r.running.fetch_sub(1);
    const LtStatus status = interrupted ? 0x40 : 0;
    std::lock_guard<std::mutex> guard(r.lock);
    r.renders.push_back({name, flags, RlThreadGetKind(), status});
    r.changed.notify_all();
    return status;
}

class RenderQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(RlSessionThreadInitialise(), 0u);
        previous_ = RlRenderQueueSetExecute(FakeRender);
        Recorder &r = R();
        std::lock_guard<std::mutex> guard(r.lock);
        r.renders.clear();
        r.gated.clear();
        r.released = false;
        r.entered = 0;
        r.overlaps = 0;
        r.rows.clear();
        r.atEnd.clear();
        const std::pair<RlSessionViewRecord *, const char *> names[] = {{&a_, "A"}, {&b_, "B"}, {&c_, "C"},
                                                                        {&d_, "D"}, {&f_, "F"}, {&g_, "G"}};
        for (auto [view, name] : names)
            r.names[view] = name;
    }
    void TearDown() override
    {
        ASSERT_EQ(RlSessionThreadTerminate(), 0u);
        EXPECT_EQ(RlRenderQueueIsEnabled(), 0) << "terminate leaves the queue disabled";
        RlRenderQueueSetExecute(previous_);
    }

    static void Gate(const RlSessionViewRecord *view)
    {
        std::lock_guard<std::mutex> guard(R().lock);
        R().gated.insert(view);
        R().released = false;
    }
    static void Release()
    {
        std::lock_guard<std::mutex> guard(R().lock);
        R().released = true;
        R().changed.notify_all();
    }
    static void WaitEntered(int n)
    {
        std::unique_lock<std::mutex> guard(R().lock);
        R().changed.wait(guard, [&] { return R().entered >= n; });
    }
    static std::vector<Render> WaitRenders(size_t n)
    {
        std::unique_lock<std::mutex> guard(R().lock);
        R().changed.wait(guard, [&] { return R().renders.size() >= n; });
        return R().renders;
    }
    static void Forget()
    {
        std::lock_guard<std::mutex> guard(R().lock);
        R().renders.clear();
        R().entered = 0;
        R().released = false;
        R().rows.clear();
    }
    static void AtEnd(const RlSessionViewRecord *view, std::function<void()> f)
    {
        std::lock_guard<std::mutex> guard(R().lock);
        R().atEnd[view] = std::move(f);
    }

    RlSessionViewRecord a_, b_, c_, d_, f_, g_;
    RlRenderQueueExecuteFunc previous_ = nullptr;
};

} // namespace

TEST_F(RenderQueueTest, ADisabledQueueRendersAtOnceOnTheCallersThread)
{
    EXPECT_EQ(RlRenderQueueIsEnabled(), 0);
    EXPECT_EQ(RlRenderQueuePush(&a_, 1), 0u);
    std::thread other([&] { EXPECT_EQ(RlRenderQueuePush(&b_, 0x11), 0u); });
    other.join();
    EXPECT_EQ(WaitRenders(2), (std::vector<Render>{{"A", 1, 0, 0}, {"B", 0x11, 2, 0}}));
    EXPECT_EQ(RlRenderQueueLockForEdit(0), 0u);
    EXPECT_EQ(RlRenderQueueUnlockForEdit(), 0u);
    struct Case
    {
        LtNat32 action;
        LtStatus status;
    } const cases[] = {{1, 0x20000012}, {2, 0x20000012}, {3, 0x20000012}, {5, 0x20000012}, {9, 0x20000012}};
    for (const Case &c : cases)
        EXPECT_EQ(RlRenderQueueAction(c.action, nullptr), c.status) << c.action;
}

TEST_F(RenderQueueTest, AnInterruptOnADisabledQueueEndsTheSynchronousRendersProgressWith64)
{
    // A render running on the caller's thread sees the interrupt at its
    // next check: its outermost progress scope ends with 64 and clears the
    // flag, so the next render runs on. The progress levels come from the
    // kit's free lists.
    ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory}));
    ASSERT_EQ(RlSessionNotifyInitialise(), 0u);
    constexpr LtNat32 kSilent = 0x10000;
    ASSERT_EQ(RlProgressBegin(nullptr, 1, kSilent, 0, nullptr, 0), 0u);
    ASSERT_EQ(RlProgressBegin(nullptr, 2, kSilent, 0, nullptr, 0), 0u);
    EXPECT_EQ(RlRenderQueueAction(4, nullptr), 0u);
    EXPECT_TRUE(RlRenderQueueInterruptRequested());
    EXPECT_EQ(RlProgressEnd(nullptr, 2), 64u);
    EXPECT_EQ(RlProgressEnd(nullptr, 1), 64u);
    EXPECT_EQ(RlSessionInterruptGet(), 0u);
    EXPECT_FALSE(RlRenderQueueInterruptRequested());
    ASSERT_EQ(RlProgressBegin(nullptr, 3, kSilent, 0, nullptr, 0), 0u);
    EXPECT_EQ(RlProgressEnd(nullptr, 3), 0u);
    EXPECT_EQ(RlSessionNotifyTerminate(), 0u);
    EndKit();
}

TEST_F(RenderQueueTest, QueuedRequestsMergeAndOrderAsTheirFlagsSay)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<char, LtNat32>> pushes;
        std::vector<Render> rendered;
    } const cases[] = {
        {"a newer render of a view replaces its queued one",
         {{'A', 1}, {'B', 1}, {'A', 0x11}},
         {{"B", 1, 1, 0}, {"A", 0x11, 1, 0}}},
        {"an update replaces nothing", {{'A', 1}, {'A', 2}}, {{"A", 1, 1, 0}, {"A", 2, 1, 0}}},
        {"a render replaces a redisplay", {{'A', 4}, {'A', 1}}, {{"A", 1, 1, 0}}},
        {"a redisplay replaces a redisplay",
         {{'A', 4}, {'B', 1}, {'A', 4}},
         {{"B", 1, 1, 0}, {"A", 4, 1, 0}}},
        {"emptying first leaves the new request alone",
         {{'A', 1}, {'B', 1}, {'C', 1}, {'D', 0x80001}},
         {{"D", 1, 1, 0}}},
        {"a front request goes first", {{'A', 1}, {'B', 0x20001}}, {{"B", 0x20001, 1, 0}, {"A", 1, 1, 0}}},
        // The interrupted request (G, kept since the edit lock dropped it)
        // goes back to the queue; the interrupting one goes first.
        {"interrupting first queues the interrupted render again",
         {{'A', 1}, {'B', 0x40001}},
         {{"B", 0x20001, 1, 0}, {"A", 1, 1, 0}, {"G", 1, 1, 0}}},
    };
    ASSERT_EQ(RlRenderQueueAction(0, nullptr), 0u);
    std::map<char, RlSessionViewRecord *> views = {{'A', &a_}, {'B', &b_}, {'C', &c_}, {'D', &d_}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        // G renders until the edit lock interrupts it; while the lock is
        // held nothing leaves the queue.
        Gate(&g_);
        ASSERT_EQ(RlRenderQueuePush(&g_, 1), 0u);
        WaitEntered(1);
        ASSERT_EQ(RlRenderQueueLockForEdit(kRlEditDrop), 0u);
        for (auto [view, flags] : c.pushes)
            ASSERT_EQ(RlRenderQueuePush(views[view], flags), 0u);
        ASSERT_EQ(RlRenderQueueUnlockForEdit(), 0u);
        // F, pushed last, is rendered last: everything before it is all
        // the case rendered.
        ASSERT_EQ(RlRenderQueuePush(&f_, 1), 0u);
        std::vector<Render> expected = {{"G", 1, 1, 0x40}};
        expected.insert(expected.end(), c.rendered.begin(), c.rendered.end());
        expected.push_back({"F", 1, 1, 0});
        EXPECT_EQ(WaitRenders(expected.size()), expected);
    }
}

TEST_F(RenderQueueTest, ARenderOfTheRenderingViewInterruptsItAndRendersOnceWithTheNewFlags)
{
    ASSERT_EQ(RlRenderQueueAction(0, nullptr), 0u);
    Gate(&a_);
    ASSERT_EQ(RlRenderQueuePush(&a_, 1), 0u);
    WaitEntered(1);
    ASSERT_EQ(RlRenderQueuePush(&a_, 0x11), 0u);
    ASSERT_EQ(RlRenderQueuePush(&f_, 1), 0u);
    EXPECT_EQ(WaitRenders(3), (std::vector<Render>{{"A", 1, 1, 0x40}, {"A", 0x11, 1, 0}, {"F", 1, 1, 0}}));
}

TEST_F(RenderQueueTest, AnInterruptingPushWaitsForARenderThatMayNotBeInterrupted)
{
    struct Case
    {
        const char *name;
        LtNat32 running;
        std::vector<Render> rendered;
    } const cases[] = {
        {"interrupted and queued again behind the new request",
         1,
         {{"A", 1, 1, 0x40}, {"B", 0x20001, 1, 0}, {"A", 1, 1, 0}}},
        {"waited for", 0x200001, {{"A", 0x200001, 1, 0}, {"B", 0x20001, 1, 0}}},
    };
    ASSERT_EQ(RlRenderQueueAction(0, nullptr), 0u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        Gate(&a_);
        ASSERT_EQ(RlRenderQueuePush(&a_, c.running), 0u);
        WaitEntered(1);
        // Released from aside: a push that waits for A returns only after
        // this; one that interrupts A has ended A's render before.
        std::thread releaser;
        if (c.running & kRlQueueNoInterrupt)
            releaser = std::thread(Release);
        ASSERT_EQ(RlRenderQueuePush(&b_, 0x40001), 0u);
        if (releaser.joinable())
            releaser.join();
        ASSERT_EQ(RlRenderQueuePush(&f_, 1), 0u);
        std::vector<Render> expected = c.rendered;
        expected.push_back({"F", 1, 1, 0});
        EXPECT_EQ(WaitRenders(expected.size()), expected);
    }
}

TEST_F(RenderQueueTest, DroppingAViewWhileItRendersRemovesOnlyItsQueuedRequests)
{
    struct Case
    {
        const char *name;
        RlSessionViewRecord *dropped;
        std::vector<Render> rendered;
    } const cases[] = {
        {"its own", &a_, {{"A", 1, 1, 0}, {"B", 1, 1, 0}, {"F", 1, 1, 0}}},
        {"every view", nullptr, {{"A", 1, 1, 0}, {"F", 1, 1, 0}}},
    };
    ASSERT_EQ(RlRenderQueueAction(0, nullptr), 0u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        Gate(&a_);
        ASSERT_EQ(RlRenderQueuePush(&a_, 1), 0u);
        WaitEntered(1);
        ASSERT_EQ(RlRenderQueuePush(&a_, 2), 0u);
        ASSERT_EQ(RlRenderQueuePush(&b_, 1), 0u);
        // The drop does not wait for A's render, which goes on.
        EXPECT_EQ(RlRenderQueueDropView(c.dropped), 0u);
        Release();
        ASSERT_EQ(RlRenderQueuePush(&f_, 1), 0u);
        EXPECT_EQ(WaitRenders(c.rendered.size()), c.rendered);
    }
}

TEST_F(RenderQueueTest, TheThreadStartsWithTheFirstPushAndStopsAtShutDown)
{
    ASSERT_EQ(RlRenderQueueAction(0, nullptr), 0u);
    EXPECT_EQ(RlRenderQueueIsEnabled(), 1);
    ASSERT_EQ(RlRenderQueuePush(&a_, 1), 0u);
    WaitRenders(1);
    EXPECT_EQ(RlThreadGetKind(), 0);
    // Another thread renders at once, on itself, marked synchronous.
    std::thread other([&] { EXPECT_EQ(RlRenderQueuePush(&b_, 1), 0u); });
    other.join();
    EXPECT_EQ(WaitRenders(2), (std::vector<Render>{{"A", 1, 1, 0}, {"B", 0x800001, 2, 0}}));

    // Shut-down interrupts the running render, empties the queue and joins
    // the thread; the queue is disabled again.
    Forget();
    Gate(&c_);
    ASSERT_EQ(RlRenderQueuePush(&c_, 1), 0u);
    WaitEntered(1);
    ASSERT_EQ(RlRenderQueuePush(&d_, 1), 0u);
    EXPECT_EQ(RlRenderQueueAction(1, nullptr), 0u);
    EXPECT_EQ(RlRenderQueueIsEnabled(), 0);
    EXPECT_EQ(RlRenderQueueAction(1, nullptr), 0x20000012u);
    ASSERT_EQ(RlRenderQueuePush(&f_, 1), 0u);
    EXPECT_EQ(WaitRenders(2), (std::vector<Render>{{"C", 1, 1, 0x40}, {"F", 1, 0, 0}}));

    // Enabled again, the next push starts a new thread.
    ASSERT_EQ(RlRenderQueueAction(0, nullptr), 0u);
    ASSERT_EQ(RlRenderQueuePush(&a_, 0x11), 0u);
    EXPECT_EQ(WaitRenders(3)[2], (Render{"A", 0x11, 1, 0}));
}

TEST_F(RenderQueueTest, EditLocksNestAndAnUnlockWithoutALockIsRefused)
{
    ASSERT_EQ(RlRenderQueueAction(0, nullptr), 0u);
    ASSERT_EQ(RlRenderQueuePush(&a_, 1), 0u);
    WaitRenders(1);
    EXPECT_EQ(RlRenderQueueLockForEdit(0), 0u);
    EXPECT_EQ(RlRenderQueueLockForEdit(kRlEditWait), 0u);
    EXPECT_EQ(RlRenderQueueUnlockForEdit(), 0u);
    EXPECT_EQ(RlRenderQueueUnlockForEdit(), 0u);
    EXPECT_EQ(RlRenderQueueUnlockForEdit(), 0x20000012u);
    EXPECT_EQ(RlRenderQueueAction(3, nullptr), 0x20000012u);
    LtData options = RlDataNat32(kRlEditWait, LtTypeInt32);
    EXPECT_EQ(RlRenderQueueAction(2, &options), 0u);
    EXPECT_EQ(RlRenderQueueAction(3, nullptr), 0u);
    // A shut-down inside an edit lock gives the lock up rather than hang.
    EXPECT_EQ(RlRenderQueueLockForEdit(0), 0u);
    EXPECT_EQ(RlRenderQueueAction(1, nullptr), 0u);
    EXPECT_EQ(RlRenderQueueIsEnabled(), 0);
}

TEST_F(RenderQueueTest, PushingLockingAndRenderingOnThreeThreadsNeverOverlapsRenders)
{
    constexpr int kPushes = 400, kSynchronous = 150;
    ASSERT_EQ(RlRenderQueueAction(0, nullptr), 0u);
    ASSERT_EQ(RlRenderQueuePush(&a_, 1), 0u);
    std::atomic<int> insideLock{0};
    std::thread other([&] {
        for (int i = 0; i < kSynchronous; ++i)
            EXPECT_EQ(RlRenderQueuePush(i % 2 ? &c_ : &d_, 1), 0u);
    });
    static const LtNat32 kFlags[] = {1, 2, 4, 0x40001, 0x20011, 0x200001, 0x80001};
    for (int i = 0; i < kPushes; ++i) {
        ASSERT_EQ(RlRenderQueuePush(i % 3 ? &a_ : &b_, kFlags[i % 7]), 0u);
        if (i % 10 == 0) {
            ASSERT_EQ(RlRenderQueueLockForEdit(i % 20 ? LtNat32{0} : LtNat32{kRlEditWait}), 0u);
            insideLock += R().running.load();
            ASSERT_EQ(RlRenderQueueUnlockForEdit(), 0u);
        }
    }
    other.join();
    ASSERT_EQ(RlRenderQueueAction(1, nullptr), 0u);
    EXPECT_EQ(insideLock.load(), 0) << "a render ran inside an edit lock";
    EXPECT_EQ(R().overlaps.load(), 0) << "two renders ran at once";
    std::lock_guard<std::mutex> guard(R().lock);
    int synchronous = 0;
    for (const Render &r : R().renders)
        synchronous += r.kind == 2;
    EXPECT_EQ(synchronous, kSynchronous);
}

// A stand-in render shaped like the session view update's begin: it opens
// its outermost progress scope (which clears the progress flag) only after
// the queue asked it to stop, then runs its interrupt check.
LtStatus LateProgressRender(RlSessionViewRecord *view, LtNat32 flags)
{
    Recorder &r = R();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        ++r.entered;
        r.changed.notify_all();
    }
    while (!RlSessionInterruptGet())
        std::this_thread::yield();
    constexpr LtNat32 kSilent = 0x10000;
    LtStatus status = RlProgressBegin(nullptr, 7, kSilent, 0, nullptr, 0);
    if (RlSessionInterruptGet())
        status |= 0x40;
    const LtStatus ended = RlProgressEnd(nullptr, 7);
    std::lock_guard<std::mutex> guard(r.lock);
    r.renders.push_back({r.names[view], flags, RlThreadGetKind(), status | (ended << 8)});
    r.changed.notify_all();
    return status;
}

TEST_F(RenderQueueTest, ARenderThatOpensItsProgressAfterTheInterruptStillStops)
{
    // Each case asks the running render to stop and waits for it; the render
    // has not opened its progress yet, so the stop must survive the
    // progress begin. Status 0x4040: interrupted, and its progress ended
    // with 64.
    struct Case
    {
        const char *name;
        std::function<void()> interrupt;
    } const cases[] = {
        {"an edit lock",
         [] {
             ASSERT_EQ(RlRenderQueueLockForEdit(kRlEditDrop), 0u);
             ASSERT_EQ(RlRenderQueueUnlockForEdit(), 0u);
         }},
        {"action 4", [] { ASSERT_EQ(RlRenderQueueAction(4, nullptr), 0u); }},
        {"a render of the same view", [] {}},
    };
    ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory}));
    ASSERT_EQ(RlSessionNotifyInitialise(), 0u);
    ASSERT_EQ(RlRenderQueueAction(0, nullptr), 0u);
    RlRenderQueueSetExecute(LateProgressRender);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        ASSERT_EQ(RlRenderQueuePush(&a_, 1), 0u);
        WaitEntered(1);
        c.interrupt();
        // The third case interrupts by this push; the render it queues
        // runs once the stop is let go.
        ASSERT_EQ(RlRenderQueuePush(&a_, 0x11), 0u);
        EXPECT_EQ(RlSessionInterruptGet(), 0u) << "the request to stop outlived the wait";
        EXPECT_EQ(WaitRenders(1)[0], (Render{"A", 1, 1, 0x4040}));
        // The new render runs until it too is asked to stop.
        WaitEntered(2);
        ASSERT_EQ(RlRenderQueueAction(4, nullptr), 0u);
        EXPECT_EQ(WaitRenders(2)[1], (Render{"A", 0x11, 1, 0x4040}));
    }
    ASSERT_EQ(RlRenderQueueAction(1, nullptr), 0u);
    RlRenderQueueSetExecute(FakeRender);
    EXPECT_EQ(RlSessionNotifyTerminate(), 0u);
    EndKit();
}

TEST_F(RenderQueueTest, AnEditLockQueuesTheInterruptedRenderAgainAsItsOptionsSay)
{
    // A's render stops at row 7 (its resume row). Option 8 makes the queued
    // render start over; option 4 drops it, and then its row is left.
    struct Case
    {
        const char *name;
        LtNat32 options;
        std::vector<Render> rendered;
        std::vector<std::pair<std::string, LtNat32>> rows;
    } const cases[] = {
        {"queued again, resuming", 0, {{"A", 1, 1, 0x40}, {"A", 1, 1, 0}}, {{"A", 7}, {"A", 7}}},
        {"queued again from the start",
         kRlEditRestart,
         {{"A", 1, 1, 0x40}, {"A", 1, 1, 0}},
         {{"A", 7}, {"A", 0}}},
        {"waited for, then nothing to queue", kRlEditWait | kRlEditRestart, {{"A", 1, 1, 0}}, {{"A", 7}}},
        {"dropped", kRlEditDrop, {{"A", 1, 1, 0x40}}, {{"A", 7}}},
        {"dropped, its row kept", kRlEditDrop | kRlEditRestart, {{"A", 1, 1, 0x40}}, {{"A", 7}}},
    };
    RlSessionViewRenderState state;
    a_.renderState = &state;
    ASSERT_EQ(RlRenderQueueAction(0, nullptr), 0u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        state.resumeRow = 7;
        Gate(&a_);
        ASSERT_EQ(RlRenderQueuePush(&a_, 1), 0u);
        WaitEntered(1);
        std::thread releaser;
        if (c.options & kRlEditWait)
            releaser = std::thread(Release);
        ASSERT_EQ(RlRenderQueueLockForEdit(c.options), 0u);
        if (releaser.joinable())
            releaser.join();
        ASSERT_EQ(RlRenderQueueUnlockForEdit(), 0u);
        ASSERT_EQ(RlRenderQueuePush(&f_, 1), 0u);
        std::vector<Render> expected = c.rendered;
        expected.push_back({"F", 1, 1, 0});
        EXPECT_EQ(WaitRenders(expected.size()), expected);
        std::lock_guard<std::mutex> guard(R().lock);
        EXPECT_EQ(R().rows, c.rows);
        EXPECT_EQ(state.resumeRow, c.rows.back().second);
    }
    ASSERT_EQ(RlRenderQueueAction(1, nullptr), 0u);
    a_.renderState = nullptr;
}

TEST_F(RenderQueueTest, AViewDroppedFromInsideItsRenderLosesItsRequestsWithoutADeadlock)
{
    // A's render drops a view as it ends. With the application thread
    // waiting for that render inside an edit lock (which would queue the
    // interrupted render again), the drop cannot wait for the queue lock;
    // the dropped view's requests and its interrupted render still go.
    struct Case
    {
        const char *name;
        bool editLock;
        RlSessionViewRecord *dropped;
        std::vector<Render> rendered;
    } const cases[] = {
        {"itself, the render finishing", false, &a_, {{"A", 1, 1, 0}, {"B", 1, 1, 0}}},
        {"itself, under an edit lock", true, &a_, {{"A", 1, 1, 0x40}, {"B", 1, 1, 0}}},
        {"another view, under an edit lock", true, &b_, {{"A", 1, 1, 0x40}, {"A", 2, 1, 0}, {"A", 1, 1, 0}}},
        {"every view, under an edit lock", true, nullptr, {{"A", 1, 1, 0x40}}},
    };
    ASSERT_EQ(RlRenderQueueAction(0, nullptr), 0u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        Gate(&a_);
        ASSERT_EQ(RlRenderQueuePush(&a_, 1), 0u);
        WaitEntered(1);
        ASSERT_EQ(RlRenderQueuePush(&a_, 2), 0u);
        ASSERT_EQ(RlRenderQueuePush(&b_, 1), 0u);
        LtStatus dropStatus = 1;
        AtEnd(&a_, [&] { dropStatus = RlRenderQueueDropView(c.dropped); });
        if (c.editLock) {
            ASSERT_EQ(RlRenderQueueLockForEdit(0), 0u);
            ASSERT_EQ(RlRenderQueueUnlockForEdit(), 0u);
        } else {
            Release();
        }
        ASSERT_EQ(RlRenderQueuePush(&f_, 1), 0u);
        std::vector<Render> expected = c.rendered;
        expected.push_back({"F", 1, 1, 0});
        EXPECT_EQ(WaitRenders(expected.size()), expected);
        EXPECT_EQ(dropStatus, 0u);
    }
}

TEST_F(RenderQueueTest, AShutDownFromInsideARenderIsRefusedAndTheQueueRunsOn)
{
    ASSERT_EQ(RlRenderQueueAction(0, nullptr), 0u);
    LtStatus inside = 0;
    AtEnd(&a_, [&] { inside = RlRenderQueueAction(1, nullptr); });
    ASSERT_EQ(RlRenderQueuePush(&a_, 1), 0u);
    ASSERT_EQ(RlRenderQueuePush(&f_, 1), 0u);
    EXPECT_EQ(WaitRenders(2), (std::vector<Render>{{"A", 1, 1, 0}, {"F", 1, 1, 0}}));
    EXPECT_EQ(inside, 0x20000012u);
    EXPECT_EQ(RlRenderQueueIsEnabled(), 1);
}

// Paging policy: limits, zones and targets; page-outs asked level by level
// until the stop test is met, against the allocator's count and against a
// process-memory counter that the tests drive.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "memory/LcUMemory.h"
#include "memory/LcUSysVirtualMemory.h"
#include "paging/LcUPage.h"
#include "paging/LcUPageOut.h"
#include "paging/LcUPageOutObserver.h"
#include "paging/LcUPageOutProgress.h"
#include "paging/LcUPageSysMemory.h"

namespace
{

constexpr unsigned kMB = 1u << 20;
constexpr uint64_t kGB = 1ull << 30;
// A 64-bit address space, far larger than any machine's memory.
constexpr uint64_t kLargeAddressSpace = 1ull << 47;

// The process-memory counter of the tests.
uint64_t s_fake_process_memory = 0;
uint64_t FakeProcessMemory()
{
    return s_fake_process_memory;
}

// The pager's clock in most tests: a second passes between any two
// questions, so every question reads the counter that the tests change.
uint64_t s_clock_ms = 0;
uint64_t EveryReadingDue()
{
    return s_clock_ms += 1000;
}

// A clock that moves only when a test moves it, and a counter that counts
// its readings.
uint64_t s_hand_clock_ms = 0;
uint64_t HandClock()
{
    return s_hand_clock_ms;
}
int s_process_reads = 0;
uint64_t CountedProcessMemory()
{
    ++s_process_reads;
    return s_fake_process_memory;
}

// Reports (or takes back) external memory of any size, in pieces that the
// 32-bit reporting calls take.
void ReportExternal(uint64_t bytes, bool alloc)
{
    while (bytes > 0) {
        unsigned piece = bytes > kGB ? static_cast<unsigned>(kGB) : static_cast<unsigned>(bytes);
        if (alloc)
            LcUMemory::ReportExternalAlloc(piece);
        else
            LcUMemory::ReportExternalDealloc(piece);
        bytes -= piece;
    }
}

class PagePolicyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUMemory::Initialise();
        LcUPage::SetProcessMemoryFunc(FakeProcessMemory);
        LcUPage::SetClock(EveryReadingDue);
        LcUPage::Initialise();
        s_fake_process_memory = 0;
    }
    void TearDown() override
    {
        LcUPage::ClearOutOfMemory();
        LcUPage::SetProcessMemoryFunc(LcUPage::GetDefaultProcessMemoryFunc());
        LcUPage::SetClock(nullptr);
        LcUPage::Terminate();
        LcUMemory::Terminate();
    }
};

// Records what the observers are told, and, with a page-out, in which order.
class RecordingObserver : public LcUPageOutObserver
{
public:
    void BeginPageOut() override { m_events.push_back(-1); }
    void EndPageOut(LcUPage::PageOutStatus status) override { m_events.push_back(status); }
    std::vector<int> m_events;
};

// A page-out that gives back `step` bytes per call from `level` up, from a
// store of reported external memory or from the fake process counter, and
// asks the stop test after each step.
class FakePageOut : public LcUPageOut
{
public:
    FakePageOut(uint64_t store, uint64_t step, int fromLevel, bool process)
        : m_store(store), m_step(step), m_from_level(fromLevel), m_process(process)
    {
        if (!m_process)
            ReportExternal(m_store, true);
    }
    ~FakePageOut() override
    {
        if (!m_process)
            ReportExternal(m_store, false);
    }
    int PageOut(LcUPage::Context context, LcUPage::Action action, int reserved, int level,
                LcUPageOutProgress *progress) override
    {
        m_levels.push_back(level);
        m_context = context;
        m_action = action;
        m_reserved = reserved;
        m_conserve_inside = LcUPage::ShouldConserveMemory();
        if (level >= m_from_level && m_store > 0) {
            uint64_t step = m_step < m_store ? m_step : m_store;
            m_store -= step;
            if (m_process)
                s_fake_process_memory -= step;
            else
                ReportExternal(step, false);
            progress->ShouldStop(0); // a cheap probe first
            progress->ShouldStop(1);
        }
        return m_store == 0;
    }
    uint64_t m_store;
    uint64_t m_step;
    int m_from_level;
    bool m_process;
    std::vector<int> m_levels;
    int m_context = -1;
    int m_action = -1;
    int m_reserved = -1;
    int m_conserve_inside = 0;
};

class CountingProgress : public LcUPageOutProgress
{
public:
    explicit CountingProgress(int stopAfter) : m_stop_after(stopAfter) {}
    int m_asked = 0;
    int m_stop_after;

protected:
    int IShouldStop(int) override { return ++m_asked >= m_stop_after; }
};

TEST_F(PagePolicyTest, LimitsZonesAndTargetsFollowTheMachine)
{
    struct Case
    {
        uint64_t physical_mb;
        uint64_t address_space;
        uint64_t limit_mb, zone_mb, target_mb, alloc_zone_mb, alloc_target_mb;
    };
    const Case cases[] = {
        {512, 0xFFFFFFFFu, 448, 438, 428, 433, 428},
        // Below 128 MB half is used, and the factors win over the offsets.
        {100, 0xFFFFFFFFu, 50, 45, 40, 40, 36},
        {128, 0xFFFFFFFFu, 64, 57, 51, 52, 47},
        // Machines beyond 4 GB keep their figures whole.
        {6144, kLargeAddressSpace, 6080, 6070, 6060, 6065, 6060},
        {40960, kLargeAddressSpace, 40896, 40886, 40876, 40881, 40876},
    };
    auto saturated = [](uint64_t bytes) {
        return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(bytes);
    };
    for (const Case &c : cases) {
        LcUPage::SetMachineMemory(c.physical_mb * kMB, c.address_space);
        SCOPED_TRACE(c.physical_mb);
        EXPECT_EQ(LcUPage::GetPhysicalMemoryMB(), c.physical_mb);
        EXPECT_EQ(LcUPage::GetPhysicalMemory64(), c.physical_mb * kMB);
        EXPECT_EQ(LcUPage::GetProcessMemoryLimit64(), c.limit_mb * kMB);
        EXPECT_EQ(LcUPage::GetProcessMemoryZone64() / kMB, c.zone_mb);
        EXPECT_EQ(LcUPage::GetProcessMemoryTarget64() / kMB, c.target_mb);
        EXPECT_EQ(LcUPage::GetAllocMemoryLimit64(), LcUPage::GetProcessMemoryZone64());
        EXPECT_EQ(LcUPage::GetAllocMemoryZone64() / kMB, c.alloc_zone_mb);
        EXPECT_EQ(LcUPage::GetAllocMemoryTarget64() / kMB, c.alloc_target_mb);
        EXPECT_FALSE(LcUPage::ShouldConserveAddressSpace());
        // The 32-bit getters saturate.
        EXPECT_EQ(LcUPage::GetPhysicalMemory(), saturated(LcUPage::GetPhysicalMemory64()));
        EXPECT_EQ(LcUPage::GetProcessMemoryLimit(), saturated(LcUPage::GetProcessMemoryLimit64()));
        EXPECT_EQ(LcUPage::GetProcessMemoryZone(), saturated(LcUPage::GetProcessMemoryZone64()));
        EXPECT_EQ(LcUPage::GetAllocMemoryTarget(), saturated(LcUPage::GetAllocMemoryTarget64()));
    }
}

TEST_F(PagePolicyTest, SettersRestoreDefaultsForValuesOutOfRange)
{
    LcUPage::SetMachineMemory(512 * kMB, 0xFFFFFFFFu);
    LcUPage::SetProcessMemoryZoneFactor(1.5);
    EXPECT_EQ(LcUPage::GetProcessMemoryZoneFactor(), 0.9);
    LcUPage::SetProcessMemoryTargetFactor(0.5);
    EXPECT_EQ(LcUPage::GetProcessMemoryTargetFactor(), 0.5);
    LcUPage::SetProcessMemoryTargetFactor(0.0);
    EXPECT_EQ(LcUPage::GetProcessMemoryTargetFactor(), 0.8);
    LcUPage::SetAllocMemoryZoneFactor(-1.0);
    EXPECT_EQ(LcUPage::GetAllocMemoryZoneFactor(), 0.9);
    LcUPage::SetAllocMemoryTargetFactor(1.0);
    EXPECT_EQ(LcUPage::GetAllocMemoryTargetFactor(), 0.8);
    LcUPage::SetProcessMemoryZoneOffset(0);
    EXPECT_EQ(LcUPage::GetProcessMemoryZoneOffset(), 10 * kMB);
    LcUPage::SetProcessMemoryTargetOffset(0);
    EXPECT_EQ(LcUPage::GetProcessMemoryTargetOffset(), 20 * kMB);
    LcUPage::SetAllocMemoryZoneOffset(0);
    EXPECT_EQ(LcUPage::GetAllocMemoryZoneOffset(), 5 * kMB);
    LcUPage::SetAllocMemoryTargetOffset(0);
    EXPECT_EQ(LcUPage::GetAllocMemoryTargetOffset(), 10 * kMB);

    // A fixed process limit drags the adaptive allocator limit along...
    LcUPage::SetProcessMemoryLimit(200 * kMB);
    EXPECT_EQ(LcUPage::GetProcessMemoryZone(), 190 * kMB);
    EXPECT_EQ(LcUPage::GetAllocMemoryLimit(), 190 * kMB);
    // ...a fixed allocator limit stays where it is put...
    LcUPage::SetAllocMemoryLimit(50 * kMB);
    LcUPage::SetProcessMemoryLimit(300 * kMB);
    EXPECT_EQ(LcUPage::GetAllocMemoryLimit(), 50 * kMB);
    EXPECT_EQ(LcUPage::GetAllocMemoryZone(), 45 * kMB);
    // ...and 0 returns both to their automatic values.
    LcUPage::SetAllocMemoryLimit(0);
    EXPECT_EQ(LcUPage::GetAllocMemoryLimit(), 290 * kMB);
    LcUPage::SetProcessMemoryLimit(0);
    EXPECT_EQ(LcUPage::GetProcessMemoryLimit(), 448 * kMB);
}

TEST_F(PagePolicyTest, NoPageOutWhenMemoryIsBelowTheLimitAndNobodyAsks)
{
    RecordingObserver observer;
    FakePageOut page_out(0, 0, 0, false);
    LcUPage::AddPageOutObserver(&observer);
    LcUPage::AddPageOut(&page_out);
    LcUPage::SetAllocMemoryLimit(LcUMemory::GetMemoryAllocated() + 64 * kMB);
    EXPECT_EQ(LcUPage::PageOut(0, 0, nullptr), LcUPage::ePAGE_OUT_NOT_NEEDED);
    EXPECT_EQ(observer.m_events, (std::vector<int>{0}));
    EXPECT_TRUE(page_out.m_levels.empty());
    EXPECT_FALSE(LcUPage::ShouldConserveMemory());
    LcUPage::RemovePageOut(&page_out);
    LcUPage::RemovePageOutObserver(&observer);
}

// A page-out that counts its calls, is done at once and asks the stop test.
class CountedPageOut : public LcUPageOut
{
public:
    int PageOut(LcUPage::Context, LcUPage::Action, int, int, LcUPageOutProgress *progress) override
    {
        ++m_calls;
        progress->ShouldStop(1);
        return 1;
    }
    std::atomic<int> m_calls{0};
};

class CountedObserver : public LcUPageOutObserver
{
public:
    void BeginPageOut() override { ++m_begins; }
    void EndPageOut(LcUPage::PageOutStatus) override {}
    std::atomic<int> m_begins{0};
};

TEST_F(PagePolicyTest, PageOutsRegisterAndLeaveFromManyThreadsAtOnce)
{
    // Every LcUFileURL registers itself from the thread that owns it, and
    // asks from there whether to conserve memory.
    constexpr int kThreads = 8;
    constexpr int kPerThread = 64;
    LcUPage::SetAllocMemoryLimit(LcUMemory::GetMemoryAllocated() + 64 * kMB);
    std::vector<std::unique_ptr<CountedPageOut>> page_outs;
    std::vector<std::unique_ptr<CountedObserver>> observers;
    for (int i = 0; i < kThreads * kPerThread; ++i)
        page_outs.push_back(std::make_unique<CountedPageOut>());
    for (int i = 0; i < kThreads; ++i)
        observers.push_back(std::make_unique<CountedObserver>());
    auto onThreads = [&](bool add) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t, add] {
                if (add)
                    LcUPage::AddPageOutObserver(observers[t].get());
                for (int i = t * kPerThread; i < (t + 1) * kPerThread; ++i) {
                    if (add)
                        LcUPage::AddPageOut(page_outs[i].get());
                    else
                        LcUPage::RemovePageOut(page_outs[i].get());
                    LcUPage::ShouldConserveMemory();
                }
                if (!add)
                    LcUPage::RemovePageOutObserver(observers[t].get());
            });
        for (std::thread &thread : threads)
            thread.join();
    };

    // Every registration arrived: one page-out asks the stop test each, and
    // it stops at the last of them.
    onThreads(true);
    CountingProgress all(kThreads * kPerThread);
    EXPECT_EQ(LcUPage::PageOut(0, 0, &all), LcUPage::ePAGE_OUT_SUCCEEDED);
    for (const auto &page_out : page_outs)
        EXPECT_EQ(page_out->m_calls.load(), 1);
    for (const auto &observer : observers)
        EXPECT_EQ(observer->m_begins.load(), 1);

    // Every removal took: only a page-out registered afterwards is asked.
    onThreads(false);
    CountedPageOut probe;
    LcUPage::AddPageOut(&probe);
    CountingProgress one(1);
    EXPECT_EQ(LcUPage::PageOut(0, 0, &one), LcUPage::ePAGE_OUT_SUCCEEDED);
    EXPECT_EQ(probe.m_calls.load(), 1);
    int calls = 0;
    for (const auto &page_out : page_outs)
        calls += page_out->m_calls.load();
    EXPECT_EQ(calls, kThreads * kPerThread);
    for (const auto &observer : observers)
        EXPECT_EQ(observer->m_begins.load(), 1);
    LcUPage::RemovePageOut(&probe);
}

TEST_F(PagePolicyTest, AllocatorPageOutGoesUpLevelByLevelUntilBelowTarget)
{
    // Limit = now + 40 MB, target = limit - 10 MB; 50 MB more is allocated,
    // so more than 20 MB must be given back.
    unsigned base = LcUMemory::GetMemoryAllocated();
    LcUPage::SetAllocMemoryLimit(base + 40 * kMB);
    LcUPage::SetAllocMemoryTargetFactor(0.01);
    LcUPage::SetAllocMemoryTargetOffset(10 * kMB);
    ASSERT_EQ(LcUPage::GetAllocMemoryTarget(), base + 30 * kMB);

    RecordingObserver observer;
    FakePageOut quick(12 * kMB, 12 * kMB, 0, false); // all at level 0, then done
    FakePageOut slow(38 * kMB, 4 * kMB, 1, false);   // 4 MB per level from level 1
    LcUPage::AddPageOutObserver(&observer);
    LcUPage::AddPageOut(&quick);
    LcUPage::AddPageOut(&slow);
    EXPECT_TRUE(LcUPage::ShouldConserveMemory());
    // A block that came and went left a spare page in its arena.
    void *spare = LcUMemory::Alloc(64, 8);
    LcUMemory::Dealloc(spare, 64, 8);
    ASSERT_GE(LcUMemory::GetSparePages(), 1u);

    EXPECT_EQ(LcUPage::PageOut(3, 4, nullptr), LcUPage::ePAGE_OUT_SUCCEEDED);
    // Under pressure the memory manager's spare pages go back first.
    EXPECT_EQ(LcUMemory::GetSparePages(), 0u);
    EXPECT_EQ(quick.m_levels, (std::vector<int>{0}));
    // 50 - 12 = 38 over; -4 per level: 34, 30 (not below), 26 at level 3.
    EXPECT_EQ(slow.m_levels, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(slow.m_context, 3);
    EXPECT_EQ(slow.m_action, 4);
    EXPECT_EQ(slow.m_reserved, 0);
    EXPECT_TRUE(slow.m_conserve_inside);
    EXPECT_EQ(observer.m_events, (std::vector<int>{-1, 1}));
    EXPECT_LT(LcUMemory::GetMemoryAllocated(), LcUPage::GetAllocMemoryTarget());
    EXPECT_FALSE(LcUPage::IsOutOfMemory());

    LcUPage::RemovePageOut(&quick);
    LcUPage::RemovePageOut(&slow);
    LcUPage::RemovePageOutObserver(&observer);
}

TEST_F(PagePolicyTest, FailedPageOutLatchesOutOfMemoryUntilCleared)
{
    unsigned base = LcUMemory::GetMemoryAllocated();
    LcUPage::SetAllocMemoryLimit(base + 4 * kMB);
    RecordingObserver observer;
    FakePageOut empty(0, 0, 0, false);                 // nothing to give: done at level 0
    FakePageOut stubborn(16 * kMB, 1 * kMB, 7, false); // gives nothing at levels 0 to 6
    LcUPage::AddPageOutObserver(&observer);
    LcUPage::AddPageOut(&empty);
    LcUPage::AddPageOut(&stubborn);

    EXPECT_EQ(LcUPage::PageOut(0, 0, nullptr), LcUPage::ePAGE_OUT_FAILED);
    EXPECT_EQ(empty.m_levels, (std::vector<int>{0}));
    EXPECT_EQ(stubborn.m_levels, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(observer.m_events, (std::vector<int>{-1, 2}));
    EXPECT_TRUE(LcUPage::IsOutOfMemory());

    // Fails at once, telling nobody, until cleared.
    EXPECT_EQ(LcUPage::PageOut(0, 0, nullptr), LcUPage::ePAGE_OUT_FAILED);
    EXPECT_EQ(stubborn.m_levels.size(), 7u);
    EXPECT_EQ(observer.m_events.size(), 2u);
    LcUPage::ClearOutOfMemory();
    EXPECT_FALSE(LcUPage::IsOutOfMemory());
    LcUPage::RemovePageOut(&empty);
    LcUPage::RemovePageOut(&stubborn);
    LcUPage::RemovePageOutObserver(&observer);
}

// An allocation of the memory manager that found no memory latches the
// pager out of memory as a failed page-out does, so that whatever failed for
// want of the block is reported as that; failures the pager has taken in
// and cleared, or that came before it started, latch nothing more.
TEST_F(PagePolicyTest, AFailedAllocationLatchesOutOfMemoryUntilCleared)
{
    LcUPage::SetAllocMemoryLimit(LcUMemory::GetMemoryAllocated() + 64 * kMB);
    FakePageOut page_out(0, 0, 0, false);
    LcUPage::AddPageOut(&page_out);
    EXPECT_FALSE(LcUPage::IsOutOfMemory());

    LcUSysVirtualMemory::SetMaxReservation(1);
    EXPECT_EQ(LcUMemory::AllocRegion(65536), nullptr);
    LcUSysVirtualMemory::SetMaxReservation(0);
    EXPECT_TRUE(LcUPage::IsOutOfMemory());
    EXPECT_EQ(LcUPage::PageOut(0, 0, nullptr), LcUPage::ePAGE_OUT_FAILED);
    // The latch answers at once: no page-out is asked.
    EXPECT_TRUE(page_out.m_levels.empty());
    LcUPage::ClearOutOfMemory();
    EXPECT_FALSE(LcUPage::IsOutOfMemory());
    EXPECT_EQ(LcUPage::PageOut(0, 0, nullptr), LcUPage::ePAGE_OUT_NOT_NEEDED);

    // A failure another allocator reports latches as well (the pager may
    // first hear of it in a page-out).
    LcUMemory::ReportExternalAllocFailure();
    EXPECT_EQ(LcUPage::PageOut(0, 0, nullptr), LcUPage::ePAGE_OUT_FAILED);
    EXPECT_TRUE(LcUPage::IsOutOfMemory());
    LcUPage::ClearOutOfMemory();

    // A failure while the pager is stopped is not taken in when it starts.
    LcUPage::RemovePageOut(&page_out);
    LcUPage::Terminate();
    LcUMemory::ReportExternalAllocFailure();
    LcUPage::Initialise();
    EXPECT_FALSE(LcUPage::IsOutOfMemory());
}

TEST_F(PagePolicyTest, PageOutsThatAreAllDoneEndTheClimb)
{
    // Memory is below the limit, so the caller's progress is the stop test.
    LcUPage::SetAllocMemoryLimit(LcUMemory::GetMemoryAllocated() + 64 * kMB);
    FakePageOut a(0, 0, 0, false);
    FakePageOut b(0, 0, 0, false);
    LcUPage::AddPageOut(&a);
    LcUPage::AddPageOut(&b);
    CountingProgress never(1000);
    EXPECT_EQ(LcUPage::PageOut(0, 0, &never), LcUPage::ePAGE_OUT_FAILED);
    EXPECT_EQ(a.m_levels, (std::vector<int>{0}));
    EXPECT_EQ(b.m_levels, (std::vector<int>{0}));
    LcUPage::ClearOutOfMemory();

    // With a caller's progress that is satisfied at once, the first page-out
    // that asks it ends the page-out.
    FakePageOut giver(8 * kMB, 1 * kMB, 0, false);
    LcUPage::AddPageOut(&giver);
    CountingProgress soon(2);
    EXPECT_EQ(LcUPage::PageOut(0, 0, &soon), LcUPage::ePAGE_OUT_SUCCEEDED);
    EXPECT_EQ(giver.m_levels, (std::vector<int>{0}));
    EXPECT_EQ(soon.m_asked, 2);
    LcUPage::RemovePageOut(&a);
    LcUPage::RemovePageOut(&b);
    LcUPage::RemovePageOut(&giver);
}

TEST_F(PagePolicyTest, ProcessOverItsLimitPagesOutUntilBelowItsZone)
{
    LcUPage::SetMachineMemory(1024 * kMB, 0xFFFFFFFFu);
    LcUPage::SetProcessMemoryLimit(100 * kMB); // zone 90 MB, target 80 MB
    ASSERT_EQ(LcUPage::GetProcessMemoryZone(), 90 * kMB);
    s_fake_process_memory = 120 * kMB;
    FakePageOut page_out(60 * kMB, 10 * kMB, 0, true);
    LcUPage::AddPageOut(&page_out);

    EXPECT_EQ(LcUPage::PageOut(0, 0, nullptr), LcUPage::ePAGE_OUT_SUCCEEDED);
    // 110, 100, 90 (not below the zone), 80.
    EXPECT_EQ(page_out.m_levels, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(s_fake_process_memory, 80 * kMB);
    // The allocator limit was pulled down to what is allocated now.
    EXPECT_EQ(LcUPage::GetAllocMemoryLimit(), LcUMemory::GetMemoryAllocated());
    LcUPage::RemovePageOut(&page_out);
}

TEST_F(PagePolicyTest, AllocatorLimitFollowsTheProcessMemory)
{
    LcUPage::SetMachineMemory(1024 * kMB, 0xFFFFFFFFu);
    LcUPage::SetProcessMemoryLimit(100 * kMB); // zone 90, target 80
    CountingProgress never(1000);

    // Between zone and limit: the allocator limit drops to what is allocated.
    s_fake_process_memory = 95 * kMB;
    LcUPage::PageOut(0, 0, &never);
    LcUPage::ClearOutOfMemory();
    unsigned lowered = LcUPage::GetAllocMemoryLimit();
    EXPECT_LT(lowered, 90 * kMB);

    // Below the target: back to the process zone.
    s_fake_process_memory = 50 * kMB;
    LcUPage::PageOut(0, 0, &never);
    LcUPage::ClearOutOfMemory();
    EXPECT_EQ(LcUPage::GetAllocMemoryLimit(), 90 * kMB);
}

// A render asks whether to conserve memory for every block it reads, and
// pages in and out as the allocator swings by more than the zone offset: the
// process counter is read at most four times a second of the pager's clock,
// and between readings the process's figure follows the allocator.
TEST_F(PagePolicyTest, TheProcessIsReadAFewTimesASecondAndFollowsTheAllocatorBetween)
{
    LcUPage::SetProcessMemoryFunc(CountedProcessMemory);
    LcUPage::SetClock(HandClock);
    LcUPage::SetMachineMemory(4 * kGB, kLargeAddressSpace);
    s_fake_process_memory = 200 * kMB;
    s_process_reads = 0;
    FakePageOut idle(0, 0, 0, false);
    LcUPage::AddPageOut(&idle);
    // 200,000 questions one millisecond apart: 200 s of the clock.
    constexpr int kQuestions = 200000;
    for (int i = 0; i < kQuestions; ++i) {
        ++s_hand_clock_ms;
        ReportExternal(8 * kMB, i % 2 == 0);
        EXPECT_FALSE(LcUPage::ShouldConserveMemory());
        if (i % 100 == 0) {
            EXPECT_EQ(LcUPage::PageOut(0, 0, nullptr), LcUPage::ePAGE_OUT_NOT_NEEDED);
        }
    }
    EXPECT_LE(s_process_reads, kQuestions / 250 + 1);
    EXPECT_GE(s_process_reads, kQuestions / 250);

    // Between readings the figure is the last reading moved by the
    // allocator's count, up and down.
    s_hand_clock_ms += 1000;
    EXPECT_EQ(LcUPage::GetProcessPrivateMemoryUsage64(), 200 * kMB);
    const int reads = s_process_reads;
    s_fake_process_memory = 985 * kMB; // not seen until the next reading
    ReportExternal(100 * kMB, true);
    EXPECT_EQ(LcUPage::GetProcessPrivateMemoryUsage64(), 300 * kMB);
    ReportExternal(150 * kMB, false);
    EXPECT_EQ(LcUPage::GetProcessPrivateMemoryUsage64(), 150 * kMB);
    ReportExternal(50 * kMB, true);
    EXPECT_EQ(s_process_reads, reads);

    // A quarter of a second on, the process is read again and the
    // allocator limit follows it as before: above the process zone, it is
    // lowered to what the allocator holds.
    s_hand_clock_ms += 250;
    EXPECT_EQ(LcUPage::GetProcessPrivateMemoryUsage64(), 985 * kMB);
    EXPECT_EQ(s_process_reads, reads + 1);
    LcUPage::SetProcessMemoryLimit64(1000 * kMB); // zone 990 MB
    ReportExternal(8 * kMB, true);
    LcUPage::ShouldConserveMemory();
    EXPECT_EQ(LcUPage::GetAllocMemoryLimit64(), LcUMemory::GetMemoryAllocated64());
    ReportExternal(8 * kMB, false);
    LcUPage::RemovePageOut(&idle);
}

// On a 40 GB machine the policy decides on the full figures: 6 GB allocated
// is no reason to conserve, and a page-out above 4 GB stops at the right
// point on either measure.
TEST_F(PagePolicyTest, DecisionsUseFiguresAboveFourGigabytes)
{
    LcUPage::SetMachineMemory(40 * kGB, kLargeAddressSpace);
    s_fake_process_memory = 1 * kGB; // below the process target: adaptive limit stays at the zone
    const uint64_t base = LcUMemory::GetMemoryAllocated64();
    {
        FakePageOut held(6 * kGB, 1 * kGB, 0, false);
        EXPECT_EQ(LcUMemory::GetMemoryAllocated64(), base + 6 * kGB);
        EXPECT_FALSE(LcUPage::ShouldConserveMemory());
        EXPECT_EQ(LcUPage::PageOut(0, 0, nullptr), LcUPage::ePAGE_OUT_NOT_NEEDED);
        EXPECT_TRUE(held.m_levels.empty());

        // Allocator side: limit 5 GB above the base, so the target lies
        // 10 MB below that and two 1 GB steps are needed.
        LcUPage::SetAllocMemoryLimit64(base + 5 * kGB);
        ASSERT_EQ(LcUPage::GetAllocMemoryTarget64(), base + 5 * kGB - 10 * kMB);
        LcUPage::AddPageOut(&held);
        EXPECT_TRUE(LcUPage::ShouldConserveMemory());
        EXPECT_EQ(LcUPage::PageOut(0, 0, nullptr), LcUPage::ePAGE_OUT_SUCCEEDED);
        EXPECT_EQ(held.m_levels, (std::vector<int>{0, 1}));
        EXPECT_EQ(held.m_store, 4 * kGB);
        EXPECT_LT(LcUMemory::GetMemoryAllocated64(), LcUPage::GetAllocMemoryTarget64());
        EXPECT_GT(LcUMemory::GetMemoryAllocated64(), 4 * kGB);
        LcUPage::RemovePageOut(&held);
    }

    // Process side: 9 GB private against a limit of 8 GB (zone 8 GB - 10 MB),
    // given back 512 MB per level: 8.5, 8, 7.5 GB.
    LcUPage::SetAllocMemoryLimit64(0);
    LcUPage::SetProcessMemoryLimit64(8 * kGB);
    ASSERT_EQ(LcUPage::GetProcessMemoryZone64(), 8 * kGB - 10 * kMB);
    s_fake_process_memory = 9 * kGB;
    EXPECT_EQ(LcUPage::GetProcessPrivateMemoryUsage(), 0xFFFFFFFFu);
    FakePageOut process(4 * kGB, kGB / 2, 0, true);
    LcUPage::AddPageOut(&process);
    EXPECT_EQ(LcUPage::PageOut(0, 0, nullptr), LcUPage::ePAGE_OUT_SUCCEEDED);
    EXPECT_EQ(process.m_levels, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(s_fake_process_memory, 7 * kGB + kGB / 2);
    EXPECT_EQ(LcUPage::GetAllocMemoryLimit64(), LcUMemory::GetMemoryAllocated64());
    LcUPage::RemovePageOut(&process);
}

TEST_F(PagePolicyTest, WithoutAProcessCounterTheAllocatorLimitIsFixed)
{
    LcUPage::Terminate();
    LcUPage::SetProcessMemoryFunc(nullptr);
    LcUPage::Initialise();
    LcUPage::SetMachineMemory(512 * kMB, 0xFFFFFFFFu);
    EXPECT_EQ(LcUPage::GetProcessPrivateMemoryUsage(), 0u);
    EXPECT_EQ(LcUPage::GetAllocMemoryLimit(), 438 * kMB);
    LcUPage::SetProcessMemoryLimit(200 * kMB);
    EXPECT_EQ(LcUPage::GetAllocMemoryLimit(), 438 * kMB);
}

TEST_F(PagePolicyTest, CorruptPageFileNameIsKeptUntilCleared)
{
    const unsigned short name[] = {'g', 'e', 'o', 'm', 0x00E9, 0};
    EXPECT_EQ(LcUPage::GetPageFileCorrupt()[0], 0);
    LcUPage::SetPageFileCorrupt(name);
    ASSERT_NE(LcUPage::GetPageFileCorrupt(), nullptr);
    EXPECT_EQ(LcUPage::GetPageFileCorrupt()[4], 0x00E9);
    EXPECT_EQ(LcUPage::GetPageFileCorrupt()[5], 0);
    LcUPage::ClearPageFileCorrupt();
    EXPECT_EQ(LcUPage::GetPageFileCorrupt()[0], 0);
}

TEST_F(PagePolicyTest, RealCountersOfThisProcess)
{
    LcUPage::SetProcessMemoryFunc(LcUPage::GetDefaultProcessMemoryFunc());
    EXPECT_GT(LcUPage::GetPhysicalMemory(), 0u);
    // The machine's memory as the system reports it, however large.
    uint64_t physical = 0;
    ASSERT_TRUE(LcUPageSysMemory::ReadPhysicalMemory(&physical));
    EXPECT_EQ(LcUPage::GetPhysicalMemory64(), physical);
    EXPECT_EQ(LcUPage::GetPhysicalMemoryMB(), physical >> 20);
    EXPECT_GT(LcUPage::GetVirtualAddressSpace(), 0u);
    EXPECT_GT(LcUPage::GetProcessPrivateMemoryUsage(), 0u);
    unsigned parts[5] = {};
    unsigned total =
        LcUPage::CalcProcessAddressSpaceUsage(&parts[0], &parts[1], &parts[2], &parts[3], &parts[4]);
    EXPECT_GT(parts[0], 0u); // this test's own heap and stacks
    EXPECT_GT(parts[2], 0u); // the test program and its libraries
    for (unsigned part : parts)
        EXPECT_LE(part, total);
    EXPECT_LE(LcUPage::GetProcessMemoryLimit64(), LcUPage::GetPhysicalMemory64());
    LcUPage::LogMemStats();
}

} // namespace

// Components started for the first time on several threads at once: every
// thread comes back from the start only once the component and what it
// depends on are set up, and a start that comes back to its own component
// through a dependency, on the same thread, goes through.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "fileurl/LcUFileURL.h"
#include "paging/LcUPage.h"

namespace
{

constexpr int kThreads = 8;

constinit LcUComponent s_top;
constinit LcUComponent s_dependency;
std::atomic<int> s_top_ready{0};
std::atomic<int> s_dependency_ready{0};
// Threads on their way to starting the top component; its first start
// waits until all are, so that the others come to it while it starts.
std::atomic<int> s_arrived{0};
int s_threads = 0;

int StartTop();

// The dependency's start comes back to the top component, which is still
// starting on this same thread.
int StartDependency()
{
    LcUComponent::Start start(&s_dependency, "StartDependency", nullptr);
    if (!start.IsFirst())
        return 1;
    StartTop();
    s_dependency_ready = 1;
    return 1;
}

int StartTop()
{
    LcUComponent::Start start(&s_top, "StartTop", nullptr);
    if (!start.IsFirst())
        return 1;
    StartDependency();
    while (s_arrived.load() < s_threads)
        std::this_thread::yield();
    s_top_ready = 1;
    return 1;
}

void StopTop()
{
    if (!s_top.Terminate())
        return;
    s_top_ready = 0;
    if (s_dependency.Terminate())
        s_dependency_ready = 0;
}

} // namespace

TEST(ComponentStart, ConcurrentFirstStartsWaitForTheWholeStart)
{
    LcUError::Initialise();
    ASSERT_EQ(s_top.IsInitialised(), 0);
    s_threads = kThreads;
    s_arrived = 0;
    std::atomic<int> early{0};
    std::barrier together(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            together.arrive_and_wait();
            ++s_arrived;
            StartTop();
            if (!s_top_ready.load() || !s_dependency_ready.load())
                ++early;
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(early.load(), 0);
    // One start counted per thread, and the dependency's return to the top
    // component once more.
    EXPECT_EQ(s_top.IsInitialised(), kThreads + 1);
    EXPECT_EQ(s_dependency.IsInitialised(), 1);
    for (int t = 0; t < kThreads + 1; ++t)
        StopTop();
    EXPECT_EQ(s_top.IsInitialised(), 0);
    EXPECT_EQ(s_dependency.IsInitialised(), 0);

    // Started again on one thread, alone: nothing waits.
    s_threads = 1;
    s_arrived = 1;
    EXPECT_EQ(StartTop(), 1);
    EXPECT_EQ(s_top_ready.load(), 1);
    StopTop();
    StopTop();
    LcUError::Terminate();
}

TEST(ComponentStart, FileURLsStartedOnSeveralThreadsFindThePagerReady)
{
    // As documents opened at once on reader threads do: each thread starts
    // the file URLs and at once relies on the pager they started, whose
    // corrupt page-file name is the last thing it makes.
    ASSERT_EQ(LcUFileURL::IsInitialised(), 0);
    ASSERT_EQ(LcUPage::IsInitialised(), 0);
    std::atomic<int> early{0};
    std::barrier together(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            together.arrive_and_wait();
            LcUFileURL::Initialise();
            if (!LcUPage::GetPageFileCorrupt())
                ++early;
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(early.load(), 0);
    for (int t = 0; t < kThreads; ++t)
        LcUFileURL::Terminate();
    EXPECT_EQ(LcUFileURL::IsInitialised(), 0);
    EXPECT_EQ(LcUPage::IsInitialised(), 0);
}

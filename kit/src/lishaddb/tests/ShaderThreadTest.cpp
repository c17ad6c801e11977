// Render threads work on their own copies of the database state.
#include "ShaderDbFixture.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

class ShaderThreadTest : public ShaderDbTest
{};

TEST_F(ShaderThreadTest, EachThreadHasItsOwnCounterAndComparisonList)
{
    ASSERT_EQ(FakeShaderMatte(), 0u);
    LtShader a = LiShaderCreate(0x50002, "matte"), b = LiShaderCreate(0x50002, "matte");
    LtData value = Real(0.25);
    // Only a is changed, so comparing it with b finds exactly one difference, and the main
    // thread's list starts with "diffuse".
    ASSERT_EQ(LiShaderSetArg(a, "diffuse", &value), 0u);
    LtNat32 result = 0;
    const char *const *mainList = nullptr;
    ASSERT_EQ(LiShaderCompare(a, b, &result, &mainList), 0u);
    // Read before the threads start, because each copied context is expected to begin from this
    // value.
    const LtNat32 mainCount = RlShaderChangeCountGet();
    constexpr int kThreads = 4;
    // The starting values are ones that the checks reject, such as a copy status of 2, so a thread
    // that did nothing cannot pass. Each thread writes only its own element, which needs no lock.
    struct Seen
    {
        LtStatus copy = 2;
        LtNat32 before = 0, after = 0;
        const char *const *list = nullptr;
        LtNat32 differing = 0;
        int made = 0;
    } seen[kThreads];
    // Threads are started only after this call, and LiThreadEnd comes only after they have all
    // been joined.
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            Seen &s = seen[t];
            s.copy = LiContextCopy();
            s.before = RlShaderChangeCountGet();
            // The jump adds 0xFFFFF to the caller's own counter. With a shared counter the four
            // threads would add up and some would not read mainCount + 0xFFFFF.
            RlShaderChangeCountJump();
            s.after = RlShaderChangeCountGet();
            LiShaderCompare(a, b, &s.differing, &s.list);
            // Four threads create and destroy instances of one prototype at the same time; all 200
            // creations in each must succeed.
            for (int i = 0; i < 200; ++i) {
                LtShader made = LiShaderCreate(0x50002, "matte");
                s.made += made != nullptr;
                LiShaderDestroy(made);
            }
            LiContextDestroy();
        });
    for (std::thread &t : threads)
        t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(seen[t].copy, 0u);
        EXPECT_EQ(seen[t].before, mainCount);
        EXPECT_EQ(seen[t].after, mainCount + 0xFFFFF);
        EXPECT_EQ(seen[t].differing, 1u);
        // Only the addresses are compared. The list is not read here, since its thread has already
        // destroyed its context.
        EXPECT_NE(seen[t].list, mainList);
        EXPECT_EQ(seen[t].made, 200);
    }
    EXPECT_EQ(RlShaderChangeCountGet(), mainCount);
    // The main thread's list still reads as before, so the comparisons in the other threads did
    // not write over it.
    EXPECT_STREQ(mainList[0], "diffuse");
    LiShaderDestroy(a);
    LiShaderDestroy(b);
}

// Each instance's prepare entry, counted by the data it is given.
std::mutex g_preparedLock;
// Filled under the lock while threads run. The test reads it without the lock, but only after
// every thread has been joined.
std::map<void *, int> g_prepared;

// Runs on whichever thread resets the shader, so different shaders can bring several threads here
// at once.
LtStatus CountPrepare(void *data)
{
    std::lock_guard<std::mutex> guard(g_preparedLock);
    ++g_prepared[data];
    return 0;
}

// Render threads that reset the same fresh shaders at once (the shaders of
// one view) set each up once: its prepare entry runs one time, and every
// thread's reset answers 0.
TEST_F(ShaderThreadTest, ThreadsResettingFreshShadersAtOnceSetEachUpOnce)
{
    FakeShaderDefinition counted{
        .shaderClass = 0x50001, .name = "counted", .entries = {{4, reinterpret_cast<LtFunc>(CountPrepare)}}};
    ASSERT_EQ(FakeShaderConstruct(counted), 0u);
    constexpr int kShaders = 64, kThreads = 8;
    std::vector<LtShader> shaders;
    for (int i = 0; i < kShaders; ++i) {
        shaders.push_back(LiShaderCreate(0x50001, "counted"));
        ASSERT_NE(shaders.back(), nullptr);
    }
    // Emptied after the shaders are made, so only calls caused by the resets are counted.
    g_prepared.clear();
    std::atomic<int> ready{0};
    // A thread that never reached its resets leaves -1, which differs from the 0 of a thread whose
    // resets all succeeded.
    std::vector<int> failed(kThreads, -1);
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            if (LiContextCopy() != 0)
                return;
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            failed[t] = 0;
            for (LtShader shader : shaders)
                failed[t] += LiShaderReset(shader) != 0;
            LiContextDestroy();
        });
    for (std::thread &t : threads)
        t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(failed, std::vector<int>(kThreads, 0));
    // Both checks are needed: the size finds a shader that was never prepared, the counts below
    // find one that was prepared twice.
    EXPECT_EQ(g_prepared.size(), size_t(kShaders));
    for (const auto &[data, count] : g_prepared)
        EXPECT_EQ(count, 1) << data;
    for (LtShader shader : shaders)
        LiShaderDestroy(shader);
}

} // namespace

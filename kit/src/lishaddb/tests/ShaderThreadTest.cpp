// Render threads work on their own copies of the database state.
#include "ShaderDbFixture.h"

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
    ASSERT_EQ(LiShaderSetArg(a, "diffuse", &value), 0u);
    LtNat32 result = 0;
    const char *const *mainList = nullptr;
    ASSERT_EQ(LiShaderCompare(a, b, &result, &mainList), 0u);
    const LtNat32 mainCount = RlShaderChangeCountGet();
    constexpr int kThreads = 4;
    struct Seen
    {
        LtStatus copy = 2;
        LtNat32 before = 0, after = 0;
        const char *const *list = nullptr;
        LtNat32 differing = 0;
        int made = 0;
    } seen[kThreads];
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            Seen &s = seen[t];
            s.copy = LiContextCopy();
            s.before = RlShaderChangeCountGet();
            RlShaderChangeCountJump();
            s.after = RlShaderChangeCountGet();
            LiShaderCompare(a, b, &s.differing, &s.list);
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
        EXPECT_NE(seen[t].list, mainList);
        EXPECT_EQ(seen[t].made, 200);
    }
    EXPECT_EQ(RlShaderChangeCountGet(), mainCount);
    EXPECT_STREQ(mainList[0], "diffuse");
    LiShaderDestroy(a);
    LiShaderDestroy(b);
}

} // namespace

// Render threads end their copies of the shading context at once: each
// copy's light pools go back to the kit, and the references their sample
// lists used join the kit's general reference list, while the settings
// every thread shares stay as they were.
#include "ShadingFixture.h"

#include <latch>
#include <thread>

namespace
{

constexpr int kThreads = 8;
// Collection of wholly free blocks, a free-list setting of the whole kit.
constexpr LtNat32 kCollectControl = 0x1000E;

LtNat32 Collecting()
{
    LtData value{};
    EXPECT_EQ(LiControlGet(kCollectControl, &value), 0u);
    EXPECT_EQ(value.type, LtTypeBoolean);
    return value.value.n32;
}

} // namespace

TEST_F(ShadingTest, ThreadsEndingTheirCopiesAtOnceLeaveSharedSettingsAlone)
{
    // rounds: sample references each thread takes and gives back first, so
    // its pool holds blocks that teardown hands to the general list.
    for (int rounds : {0, 300}) {
        SCOPED_TRACE(rounds);
        ASSERT_EQ(Collecting(), 1u);
        ASSERT_EQ(LiThreadBegin(), 0u);
        LtStatus copies[kThreads] = {};
        int taken[kThreads] = {};
        // Every copy is made and used before any ends, so the teardowns run
        // side by side.
        std::latch ready(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                copies[t] = LiContextCopy();
                std::vector<RlGenericReference *> refs;
                for (int r = 0; copies[t] == 0 && r < rounds; ++r)
                    if (RlGenericReference *ref = LiLightSampleReferenceCreate(nullptr))
                        refs.push_back(ref);
                taken[t] = static_cast<int>(refs.size());
                for (RlGenericReference *ref : refs)
                    LiLightSampleReferenceDestroy(ref, 0);
                ready.arrive_and_wait();
                LiContextDestroy();
            });
        for (std::thread &t : threads)
            t.join();
        ASSERT_EQ(LiThreadEnd(), 0u);
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(copies[t], 0u) << t;
            EXPECT_EQ(taken[t], rounds) << t;
        }
        EXPECT_EQ(Collecting(), 1u);
        // The general list still hands out sound records after the merges.
        std::vector<RlGenericReference *> refs;
        for (int r = 0; r < 2 * rounds + 1; ++r) {
            RlGenericReference *ref = LiGenericReferenceCreate(&refs);
            ASSERT_NE(ref, nullptr);
            refs.push_back(ref);
        }
        for (RlGenericReference *ref : refs)
            EXPECT_EQ(LiGenericReferenceDestroy(ref, nullptr), nullptr);
    }
}

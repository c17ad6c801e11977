// Two threads following the kit's thread rule (the application thread
// begins threading, the other copies its context) each build and destroy
// primitives of their own at the same time: every primitive comes out whole
// and the run ends with the pools as it began.
#include "PrimitiveModelFixture.h"

#include <atomic>
#include <thread>

namespace
{

using ThreadCreates = PrimitiveModelTest;

// A mesh of one quadrilateral: four vertices, one polygon over them.
bool BuildAndDestroyQuad(double offset)
{
    LtPrimitive p = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(3), 3);
    if (!p)
        return false;
    const auto vertices = PrimitiveModelTest::AddVertices(
        p, {{offset, 0, 0}, {offset + 1, 0, 0}, {offset + 1, 1, 0}, {offset, 1, 0}});
    bool whole = vertices.size() == 4 && PrimitiveModelTest::AddPolygon(p, vertices) != nullptr &&
                 PrimitiveModelTest::Ring(p).size() == 4 && PrimitiveModelTest::PolygonsOf(p).size() == 1;
    if (LiPrimitiveDestroy(p) != 0)
        whole = false;
    return whole;
}

TEST_F(ThreadCreates, TwoThreadsBuildAndDestroyPrimitivesAtOnce)
{
    constexpr int kRounds = 20000;
    std::atomic<int> broken{0};
    std::atomic<bool> go{false};
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::thread other([&] {
        if (LiContextCopy() != 0) {
            ++broken;
            return;
        }
        while (!go.load())
            std::this_thread::yield();
        for (int round = 0; round < kRounds; ++round)
            if (!BuildAndDestroyQuad(10))
                ++broken;
        if (LiContextDestroy() != 0)
            ++broken;
    });
    go = true;
    for (int round = 0; round < kRounds; ++round)
        if (!BuildAndDestroyQuad(0))
            ++broken;
    other.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(broken.load(), 0);
    // One more primitive after the threads: the pools still serve.
    EXPECT_TRUE(BuildAndDestroyQuad(0));
}

} // namespace

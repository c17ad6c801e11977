// Filters on many threads at once: each thread's copy of the module state
// keeps its own filter under way and its own recycled cells and nodes, so
// sixteen workers running adaptive filters get the one-thread answer.
#include "FilterFixture.h"

#include <atomic>
#include <thread>

namespace
{

double RunEdgePixels(int pixels, std::atomic<int> *failed)
{
    LtPulseGenerator g = LiPulseGeneratorCreate(LiPulseAdaptiveRect);
    LtReconstructor r = LiReconstructorCreate(LiReconstructorBox);
    LtFilter f = g && r ? LiFilterCreate(g, r) : nullptr;
    if (!f) {
        ++*failed;
        return -1;
    }
    const LtData level = RlDataNat32(4);
    LiPulseGeneratorSetArg(g, 2, &level);
    double sum = 0;
    for (int i = 0; i < pixels; ++i) {
        // An edge whose place moves with the pixel.
        struct Edge
        {
            double at;
        } edge{0.2 + 0.6 * (i % 7) / 7.0};
        auto map = [](LtShadeContext, void *) -> LtStatus { return 0; };
        auto shade = [](LtShadeContext c, void *data) -> LtStatus {
            const double at = static_cast<Edge *>(data)->at;
            c->Co[0] = c->Co[1] = c->Co[2] = c->Xo + 0.3 * c->Yo > at ? 1.0 : 0.0;
            return 0;
        };
        _LtShadeContext c{};
        c.N[2] = 1;
        if (LiFilterExecute(f, map, nullptr, shade, &c, &edge) != 0)
            ++*failed;
        sum += c.Co[0];
    }
    LiFilterDestroy(f);
    LiPulseGeneratorDestroy(g);
    LiReconstructorDestroy(r);
    return sum;
}

TEST_F(FilterTest, SixteenWorkersFilterAsOneThreadDoes)
{
    CoverFragment();
    std::atomic<int> failed{0};
    constexpr int kPixels = 300, kThreads = 16;
    const double alone = RunEdgePixels(kPixels, &failed);
    ASSERT_EQ(failed.load(), 0);
    ASSERT_GT(alone, 0.0);
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<double> sums(kThreads, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            if (LiContextCopy() != 0) {
                ++failed;
                return;
            }
            // A copy of its own, not the application thread's record.
            if (RlFilterModuleGet() == module)
                ++failed;
            sums[t] = RunEdgePixels(kPixels, &failed);
            LiContextDestroy();
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(failed.load(), 0);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(sums[t], alone) << t;
}

} // namespace

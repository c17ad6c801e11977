// Views from many threads: each thread's kit context has its own view
// state (context slot 9), so sixteen threads that each set, evaluate and
// project through their own current view get, bit for bit, what one
// thread gets alone.
#include "ViewFixture.h"

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace
{

constexpr int kThreads = 16;
constexpr int kPoints = 100000;

std::vector<double> Points()
{
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> place(-5, 5);
    std::vector<double> points(3 * kPoints);
    for (double &p : points)
        p = place(random);
    return points;
}

// Sets thread t's own view and projects the points through it.
bool ProjectThrough(int t, const std::vector<double> &points, std::vector<double> &screen,
                    std::vector<int32_t> &pixels)
{
    const double from[3] = {10.0 + t, -3.0 * t, 2}, to[3] = {0, 0, 0.1 * t}, up[3] = {0, 0, 1};
    if (LiViewSetPinhole(nullptr, from, to, up, t % 2 ? 2 : 1, t % 2 ? 20.0 + 5 * t : 4.0 + t) != 0 ||
        LiViewSetResolution(nullptr, 320 + 16 * t, 240, 1) != 0 || LiViewEvaluate(nullptr) != 0)
        return false;
    screen.resize(4 * kPoints);
    pixels.resize(2 * kPoints);
    for (int i = 0; i < kPoints; ++i) {
        LiViewProjectWorldToScreen(&points[3 * i], &screen[4 * i]);
        LiViewProjectScreenToImage(&screen[4 * i], &pixels[2 * i]);
    }
    return true;
}

TEST_F(ViewTest, SixteenThreadsProjectAsOneThreadDoes)
{
    const std::vector<double> points = Points();
    std::vector<std::vector<double>> screens(kThreads);
    std::vector<std::vector<int32_t>> pixels(kThreads);
    for (int t = 0; t < kThreads; ++t)
        ASSERT_TRUE(ProjectThrough(t, points, screens[t], pixels[t]));
    // The application thread's own view, which no worker may disturb.
    const double from[3] = {1, 1, 1}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    ASSERT_EQ(LiViewSetPinhole(nullptr, from, to, up, 2, 33), 0u);
    ASSERT_EQ(LiViewEvaluate(nullptr), 0u);
    const RlViewImageMap mine = *RlViewData(nullptr)->imageMap;
    std::atomic<int> failed{0}, different{0};
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            if (LiContextCopy() != 0) {
                ++failed;
                return;
            }
            std::vector<double> screen;
            std::vector<int32_t> pixel;
            if (!ProjectThrough(t, points, screen, pixel))
                ++failed;
            else if (std::memcmp(screen.data(), screens[t].data(), screen.size() * sizeof(double)) != 0 ||
                     pixel != pixels[t])
                ++different;
            if (LiContextDestroy() != 0)
                ++failed;
        });
    for (std::thread &t : threads)
        t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(different.load(), 0);
    EXPECT_EQ(std::memcmp(&mine, RlViewData(nullptr)->imageMap, sizeof mine), 0);
}

} // namespace

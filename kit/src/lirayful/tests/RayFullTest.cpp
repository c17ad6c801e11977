// The full ray tracer's pass "Raytrace Full" over the ray-trace core: its
// entry and controls, one ray per pixel corner where the colour is
// constant, edges halved four times where it changes, pixels rebuilt from
// their edges, the interrupt countdown, and bands on workers giving the
// one-thread picture.
#include "RayPassFixture.h"
#include "RayScene.h"

#include <map>
#include <mutex>
#include <string>
#include <thread>

using raytest::Shaded;

namespace
{

constexpr LtNat32 kFull = 0x890001;

size_t Casts()
{
    return Shaded().eyeHits + Shaded().emptyFlags.size();
}

} // namespace

TEST_F(RayPassTest, FullEntryAnswersTheModuleQueries)
{
    ASSERT_NO_FATAL_FAILURE(ExpectRayEntryAnswers(LiEntryRayTraceFull, {{3, LtTypeInt32, 8},
                                                                        {4, LtTypeNat32, 137},
                                                                        {13, LtTypeNat32, 0x07048326},
                                                                        {15, LtTypeNat32, 0x41669C07},
                                                                        {16, LtTypeBoolean, 0}}));
    LtData a{};
    ASSERT_EQ(LiEntryRayTraceFull(6, &a), 0u);
    EXPECT_EQ(std::string(a.value.str), "lirayful");
    ASSERT_EQ(LiEntryRayTraceFull(11, &a), 0u);
    EXPECT_EQ(std::string(a.value.str), "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60");
    ASSERT_EQ(LiEntryRayTraceFull(20, &a), 0u);
    auto name = reinterpret_cast<const char *(*)(void *)>(a.value.func);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name(reinterpret_cast<void *>(1))), "Raytrace Full");
    EXPECT_EQ(name(reinterpret_cast<void *>(100)), nullptr);
    struct Control
    {
        LtNat32 code;
        LtNat32 type;
        double value;
    };
    for (const Control &c : {Control{0x890001, LtTypeBoolean, 0}, Control{0x890002, LtTypeFloat, 0.125},
                             Control{0x890003, LtTypeNat32, 0}, Control{0x890004, LtTypeNat32, 0},
                             Control{0x890005, LtTypeBitfield, 0}}) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(LiControlGet(c.code, &a), 0u);
        EXPECT_EQ(a.type, c.type);
        EXPECT_EQ(c.type == LtTypeFloat ? a.value.d : double(a.value.n32), c.value);
    }
    EXPECT_EQ(LiControlGet(0x890006, &a), 18u);
    EXPECT_EQ(LiCallBackGet(0x890001), nullptr);
    EXPECT_EQ(LiExecute(0x890002), 0x20000012u);
}

// Where the colour is constant every corner is traced once and nothing is
// refined; each pixel gets the colour. A one-pixel window casts two
// corner lines of two corners each.
TEST_F(RayPassTest, FullConstantRegionsCostOneRayPerCorner)
{
    LtPrimitive p = Face({{-30, -30, 0}, {30, -30, 0}, {30, 30, 0}, {-30, 30, 0}});
    SetList({p});
    ASSERT_EQ(looks_.Colour(p, {0.2, 0.4, 0.6}), 0u);
    ASSERT_EQ(LiExecute(kFull), 0u);
    EXPECT_EQ(Casts(), (W + 1) * (H + 1));
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x) {
            const unsigned char *px = Pixel(x, y);
            EXPECT_EQ(std::vector<unsigned char>(px, px + 3), (std::vector<unsigned char>{51, 102, 153}))
                << x << " " << y;
        }
    raytest::ShadedClear();
    const LtNat32 one[4] = {3, 3, 4, 4};
    ASSERT_EQ(LiViewSetSubImage(nullptr, one), 0u);
    std::memset(image_->data, 0, size_t{image_->stride} * H);
    ASSERT_EQ(LiExecute(kFull), 0u);
    EXPECT_EQ(Casts(), 4u);
    EXPECT_EQ(Pixel(0, 0)[1], 102);
}

// A white region ending at 0.3 of pixel column 7 on black: the edges that
// cross the boundary (one a corner line) are halved four times, 4 rays
// each, whatever the threshold below the change; the pixel across it
// comes out near its white fraction. With a threshold above the change
// nothing is refined and the pixel is the plain mean of its edge means.
TEST_F(RayPassTest, FullEdgesRefineWhereTheColourChanges)
{
    const double unit = 20.0 / H, boundary = (7.3 - W / 2.0) * unit;
    LtPrimitive p = Face({{-30, -30, 0}, {boundary, -30, 0}, {boundary, 30, 0}, {-30, 30, 0}});
    ASSERT_EQ(looks_.Colour(p, {1, 1, 1}), 0u);
    SetList({p});
    struct Case
    {
        double threshold;
        size_t extra;
        int low, high;
    };
    const Case cases[] = {
        {0.125, 4 * (H + 1), 77 - 16, 77 + 16},
        {0.0, 4 * (H + 1), 77 - 16, 77 + 16},
        {10.0, 0, 128, 128},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.threshold);
        ASSERT_EQ(Set(0x890002, RlDataReal(c.threshold, LtTypeFloat)), 0u);
        raytest::ShadedClear();
        ASSERT_EQ(LiExecute(kFull), 0u);
        EXPECT_EQ(Casts(), (W + 1) * (H + 1) + c.extra);
        for (LtNat32 y = 0; y < H; ++y) {
            EXPECT_EQ(Pixel(6, y)[0], 255) << y;
            EXPECT_EQ(Pixel(8, y)[0], 0) << y;
            EXPECT_GE(Pixel(7, y)[0], c.low) << y;
            EXPECT_LE(Pixel(7, y)[0], c.high) << y;
        }
    }
}

namespace
{

std::vector<LtNat32> &FullInterrupts()
{
    static std::vector<LtNat32> lines;
    return lines;
}

LtStatus CountFullInterrupt()
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    FullInterrupts().push_back(c ? c->octree.linesFinished : 99);
    return 0;
}

} // namespace

// The countdown of the full pass: 0x890003 rows before the first test,
// then a test every 0x890004 + 1 rows.
TEST_F(RayPassTest, FullInterruptTestsFollowTheCountdown)
{
    SetList({});
    ASSERT_EQ(LiCallBackSet(0x1A001A, reinterpret_cast<LtFunc>(CountFullInterrupt)), 0u);
    struct Case
    {
        LtNat32 first, every;
        std::vector<LtNat32> lines;
    };
    const Case cases[] = {
        {0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {0, 1, {0, 2, 4, 6, 8, 10}},
        {5, 2, {5, 8, 11}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.every);
        ASSERT_EQ(Set(0x890003, RlDataNat32(c.first)), 0u);
        ASSERT_EQ(Set(0x890004, RlDataNat32(c.every)), 0u);
        FullInterrupts().clear();
        EXPECT_EQ(LiExecute(kFull), 0u);
        EXPECT_EQ(FullInterrupts(), c.lines);
    }
}

// "Raytrace Full" by one thread and by six workers over their own bands:
// the same lines byte for byte.
TEST_F(RayPassTest, FullBandsOnWorkersGiveTheOneThreadPicture)
{
    const LtNat32 w = 64, h = 48;
    ASSERT_NO_FATAL_FAILURE(RandomFaces(5, 40));
    ASSERT_NO_FATAL_FAILURE(LookDown(w, h));
    ASSERT_NO_FATAL_FAILURE(UseImage(w, h));
    ASSERT_EQ(LiExecute(kFull), 0u);
    const std::vector<unsigned char> first = Pixels();
    ASSERT_NO_FATAL_FAILURE(TakeLines());
    ASSERT_EQ(LiViewEvaluate(nullptr), 0u);
    ASSERT_EQ(LiRayTraceInitialise(), 0u);
    const LtNat32 workers = 6;
    std::vector<LtStatus> results(workers, 99);
    std::mutex contexts;
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<std::thread> threads;
    for (LtNat32 k = 0; k < workers; ++k)
        threads.emplace_back([&, k] {
            {
                std::lock_guard<std::mutex> guard(contexts);
                if (LiContextCopy() != 0 || LiDriverSet(driver_) != 0 || WorkerShadingBegin() != 0)
                    return;
            }
            const LtNat32 band[4] = {0, w - 1, k * h / workers, (k + 1) * h / workers - 1};
            LtStatus r = LiViewSetSubImage(nullptr, band);
            r |= RlRayTraceFullRender();
            r |= LiRayTraceTerminate();
            r |= WorkerShadingEnd();
            results[k] = r;
            std::lock_guard<std::mutex> guard(contexts);
            LiContextDestroy();
        });
    for (std::thread &t : threads)
        t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(results, std::vector<LtStatus>(workers, 0u));
    ASSERT_EQ(RaySentLines().size(), h);
    for (LtNat32 y = 0; y < h; ++y)
        EXPECT_EQ(RaySentLines()[LtInt32(y)],
                  std::vector<unsigned char>(first.begin() + 3 * w * y, first.begin() + 3 * w * (y + 1)))
            << "line " << y;
}

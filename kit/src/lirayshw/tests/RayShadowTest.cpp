// Shadow rays of the ray-traced shadows module over the core's octree:
// its entry and bias control, blockers one after another along a segment,
// the faces one-sided solids block through, primitives that cast no
// shadow, and where a shadow ray starts.
#include "RayPassFixture.h"
#include "RoadScene.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

class RayShadowTest : public RayPassTest
{
protected:
    // A square of side 2 around the z axis at height z, facing +z.
    LtPrimitive Square(double z) { return Face({{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}}); }
};

} // namespace

TEST_F(RayShadowTest, EntryAnswersTheModuleQueries)
{
    ASSERT_NO_FATAL_FAILURE(ExpectRayEntryAnswers(LiEntryRayTraceShadows, {{3, LtTypeInt32, 8},
                                                                           {4, LtTypeNat32, 138},
                                                                           {13, LtTypeNat32, 0x07041319},
                                                                           {15, LtTypeNat32, 0x4017D82A},
                                                                           {16, LtTypeBoolean, 0}}));
    LtData a{};
    ASSERT_EQ(LiEntryRayTraceShadows(6, &a), 0u);
    EXPECT_EQ(std::string(a.value.str), "lirayshw");
    ASSERT_EQ(LiEntryRayTraceShadows(11, &a), 0u);
    EXPECT_EQ(std::string(a.value.str), "KIVO 7.41.25 (release)   Built for intel\\nt4\\msoft60");
    ASSERT_EQ(LiEntryRayTraceShadows(20, &a), 0u);
    EXPECT_EQ(a.type, 0u);

    ASSERT_EQ(LiControlGet(0x8A0001, &a), 0u);
    EXPECT_EQ(a.type, LtTypeFloat);
    EXPECT_EQ(a.value.d, 1e-4);
    EXPECT_EQ(LiControlGet(0x8A0002, &a), 18u);
    EXPECT_EQ(LiCallBackGet(0x8A0001), reinterpret_cast<LtFunc>(LiRayTraceShadow));
    EXPECT_EQ(LiCallBackGet(0x8A0002), reinterpret_cast<LtFunc>(LiRayTraceShadowNext));
    EXPECT_EQ(LiCallBackGet(0x8A0003), nullptr);
    EXPECT_EQ(LiCallBackSet(0x8A0001, reinterpret_cast<LtFunc>(LiRayTraceShadowNext)), 0x20000012u);
    EXPECT_EQ(LiExecute(0x8A0007), 0u);
}

// Two blockers along one segment: the shadow query reports the nearer,
// the next query from the same origin the farther, a third none; the hit
// queries describe each blocker in turn.
TEST_F(RayShadowTest, BlockersComeNearerThenFartherThenNone)
{
    LtPrimitive near = Square(1), far = Square(2), beyond = Square(20);
    SetList({far, near, beyond});
    const double o[3] = {0.25, 0.5, 0}, d[3] = {0, 0, 1};
    EXPECT_EQ(LiRayTraceShadow(o, d, 0, 10, nullptr), 1.0);
    EXPECT_EQ(LiRayTraceIntersectPrimitive(), near);
    EXPECT_NEAR(LiRayTraceIntersectDistance(), 1.0, 1e-12);
    double point[3];
    _LtPrimitive *p = nullptr;
    void *polygon = nullptr;
    ASSERT_EQ(LiRayTraceIntersect(&p, &polygon, point), 0u);
    EXPECT_EQ(p, near);
    EXPECT_EQ(polygon, LiRayTraceIntersectPolygon());
    EXPECT_NEAR(point[2], 1.0, 1e-12);
    EXPECT_EQ(LiRayTraceShadowNext(o, d, 0, 10, nullptr), 1.0);
    EXPECT_EQ(LiRayTraceIntersectPrimitive(), far);
    EXPECT_NEAR(LiRayTraceIntersectDistance(), 2.0, 1e-12);
    EXPECT_EQ(LiRayTraceShadowNext(o, d, 0, 10, nullptr), 0.0);
    EXPECT_EQ(LiRayTraceIntersectPrimitive(), nullptr);
    // A new shadow query starts over.
    EXPECT_EQ(LiRayTraceShadow(o, d, 0, 10, nullptr), 1.0);
    EXPECT_EQ(LiRayTraceIntersectPrimitive(), near);
    // The query leaves the kind it found in force.
    EXPECT_EQ(core_->octree.currentKind, 5u);
}

// A worker tracing the main thread's lent octree meets the blockers in the
// same order: its continuing query skips the blocker it reported by its
// own stamps, and the lent tree's items keep theirs.
TEST_F(RayShadowTest, AWorkerOnTheLentOctreeMeetsTheBlockersInTurn)
{
    LtPrimitive near = Square(1), far = Square(2), beyond = Square(20);
    SetList({far, near, beyond});
    ASSERT_EQ(LiRayTraceInitialise(), 0u);
    RlRayTraceOctreeLend(core_);
    ASSERT_EQ(core_->holder->shared.load(), core_);
    const RlRayTraceState &lent = core_->octree;
    auto itemStamps = [&] {
        std::vector<LtNat32> stamps;
        for (LtNat32 i = 0; i < lent.itemCount; ++i)
            stamps.push_back(lent.itemBlocks[i / kRlItemBlock][i % kRlItemBlock].stamp);
        return stamps;
    };
    const std::vector<LtNat32> before = itemStamps();
    struct
    {
        bool borrowed = false;
        double found[3] = {-1, -1, -1};
        _LtPrimitive *blocker[3] = {};
    } seen;
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::thread worker([&] {
        if (LiContextCopy() != 0)
            return;
        const double o[3] = {0.25, 0.5, 0}, d[3] = {0, 0, 1};
        for (int k = 0; k < 3; ++k) {
            seen.found[k] =
                k == 0 ? LiRayTraceShadow(o, d, 0, 10, nullptr) : LiRayTraceShadowNext(o, d, 0, 10, nullptr);
            seen.blocker[k] = LiRayTraceIntersectPrimitive();
            if (k == 0)
                seen.borrowed = RlRayTraceContextGet()->octree.shared != nullptr;
        }
        LiRayTraceTerminate();
        LiContextDestroy();
    });
    worker.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    RlRayTraceOctreeLendEnd(core_);
    EXPECT_TRUE(seen.borrowed);
    EXPECT_EQ(std::vector<double>(seen.found, seen.found + 3), (std::vector<double>{1, 1, 0}));
    EXPECT_EQ(seen.blocker[0], near);
    EXPECT_EQ(seen.blocker[1], far);
    EXPECT_EQ(seen.blocker[2], nullptr);
    EXPECT_EQ(itemStamps(), before);
}

// A one-sided closed solid blocks through the faces turned away from the
// ray's origin: a ray from below the road's box is blocked by its top face
// (not its bottom), a ray leaving the top face upwards is not blocked by
// the box; a two-sided face blocks from either side; flag 0x4000 never
// blocks.
TEST_F(RayShadowTest, FacesThatBlock)
{
    LtPrimitive box = RoadPrimitive(RoadBox());
    ASSERT_NE(box, nullptr);
    made_.push_back(box);
    LtPrimitive plain = Square(-5), twoSided = Square(-6), none = Square(-7);
    ASSERT_EQ(LiPrimitiveSetFlags(twoSided, LiPrimitiveGetFlags(twoSided) | 0x40), 0u);
    ASSERT_EQ(LiPrimitiveSetFlags(none, LiPrimitiveGetFlags(none) | 0x4000 | 0x40), 0u);
    SetList({box, plain, twoSided, none});
    // The box spans x -1.7 to -0.7, y 0 to 1, z -0.5 to 0.5.
    const double below[3] = {-1.2, -3, 0.1}, up[3] = {0, 1, 0};
    EXPECT_EQ(LiRayTraceShadow(below, up, 0, 10, nullptr), 1.0);
    EXPECT_NEAR(LiRayTraceIntersectDistance(), 4.0, 1e-12);
    void *top = LiRayTraceIntersectPolygon();
    ASSERT_NE(top, nullptr);
    const double onTop[3] = {-1.2, 1, 0.1};
    EXPECT_EQ(LiRayTraceShadow(onTop, up, 0, 10, top), 0.0);

    struct Case
    {
        const char *what;
        double z;
        double dz;
        double blocked;
        double distance;
    };
    // Squares at -5 (one-sided), -6 (two-sided) and -7 (no shadow cast).
    const Case cases[] = {
        {"one-sided, from its back", -5.5, 1, 1.0, 0.5},
        {"one-sided from its front: on to the two-sided one", -4.5, -1, 1.0, 1.5},
        {"two-sided, from its front", -5.8, -1, 1.0, 0.2},
        {"no shadow cast, from its front", -6.5, -1, 0.0, 0},
        {"no shadow cast, from its back: on to the two-sided one", -10, 1, 1.0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const double o[3] = {0.2, 0.3, c.z}, d[3] = {0, 0, c.dz};
        EXPECT_EQ(LiRayTraceShadow(o, d, 0, 100, nullptr), c.blocked);
        if (c.blocked != 0.0) {
            EXPECT_NEAR(LiRayTraceIntersectDistance(), c.distance, 1e-12);
        }
    }
}

// A shadow ray starts at start + bias + the start tolerance, and the leaf
// test accepts hits up to the tolerance behind that: with bias 0 the ray
// starts at start + tolerance.
TEST_F(RayShadowTest, WhereAShadowRayStarts)
{
    const double t = 0.5;
    SetList({Square(t)});
    const double o[3] = {0.1, 0.1, 0}, d[3] = {0, 0, 1};
    struct Case
    {
        double bias;
        double start;
        double blocked;
    };
    const Case cases[] = {
        {1e-4, t - 5e-5, 0.0}, {1e-4, t - 1.5e-4, 1.0}, {0, t - 5e-5, 1.0},
        {0, t - 5e-6, 1.0},    {0, t + 5e-6, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bias << " " << c.start);
        ASSERT_EQ(Set(0x8A0001, RlDataReal(c.bias, LtTypeFloat)), 0u);
        EXPECT_EQ(LiRayTraceShadow(o, d, c.start, 10, nullptr), c.blocked);
    }
}

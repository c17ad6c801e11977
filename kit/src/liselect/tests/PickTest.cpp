// The primitives under a pixel of a perspective and of a parallel view:
// overlapping primitives nearest first, pixels that miss, no list or a view
// that cannot be evaluated, and the near and far range of a pixel ray
// nearly perpendicular to the view direction.
#include "SelectionFixture.h"

namespace
{

using Pick = ViewSelectionTest;

TEST_F(Pick, APixelOverOverlappingPrimitivesGivesBothNearestFirst)
{
    // 100 x 100 pixels, 90 degrees: the image covers [-5, 5]^2 at z = 0
    // from the eye at z = 5; pixel (50, 50) looks at (0.05, -0.05).
    ASSERT_NO_FATAL_FAILURE(LookDown({0, 0, 5}, 2, 90, 100, 100));
    LtPrimitive low = Mesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2, 3}}, 1);
    LtPrimitive high = Mesh({{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {{0, 1, 2, 3}}, 1);
    SetList({low, high});
    struct Row
    {
        LtNat32 x, y;
        std::vector<LtPrimitive> expected;
    };
    const std::vector<Row> rows = {
        {50, 50, {high, low}},
        // (-4.95, 4.95) at z = 0 lies outside both squares.
        {0, 0, {}},
        // x = 0.85 at z = 0 is inside both; the ray meets z = 1 at 0.68.
        {58, 50, {high, low}},
        // x = 1.15 at z = 0 misses the low square; at z = 1 it is 0.92.
        {61, 50, {high}},
    };
    for (const Row &row : rows) {
        LtReference *ring = LiPrimitivePick(row.x, row.y);
        EXPECT_EQ(Primitives(ring), row.expected) << row.x << ", " << row.y;
        LiPrimitiveReferenceDestroy(ring, 0);
    }
}

TEST_F(Pick, NoListOrAViewThatCannotBeEvaluatedGivesNothing)
{
    ASSERT_NO_FATAL_FAILURE(LookDown({0.5, 0.5, 5}, 2, 60, 64, 48));
    SetList({Square(0)});
    LtReference *ring = LiPrimitivePick(32, 24);
    ASSERT_EQ(Primitives(ring).size(), 1u);
    LiPrimitiveReferenceDestroy(ring, 0);
    ASSERT_NO_FATAL_FAILURE(Unevaluable());
    EXPECT_EQ(LiPrimitivePick(32, 24), nullptr);
    ASSERT_NO_FATAL_FAILURE(LookDown({0.5, 0.5, 5}, 2, 60, 64, 48));
    ring = LiPrimitivePick(32, 24);
    EXPECT_EQ(Primitives(ring).size(), 1u);
    LiPrimitiveReferenceDestroy(ring, 0);
    EXPECT_EQ(LiPrimitiveListSet(nullptr), 0u);
    EXPECT_EQ(LiPrimitivePick(32, 24), nullptr);
}

TEST_F(Pick, ARayNearlyPerpendicularToTheViewDirectionUsesTheLeastCosine)
{
    // 179 degrees across one row of 20 pixels: the last column's ray runs
    // within 0.03 degrees of +x while the view looks along -z. Its cosine
    // (about 0.00046) is raised to 0.001, so the ray's range is near /
    // 0.001 = 1000 to far / 0.001 = 100000; the cosine itself would start
    // it near 2200.
    ASSERT_NO_FATAL_FAILURE(LookDown({0, 0, 0}, 2, 179, 20, 1));
    ASSERT_EQ(LiViewSetClipping(nullptr, 1, 100), 0u);
    struct Row
    {
        double at;
        bool hit;
    };
    const Row rows[] = {{5, false}, {999, false}, {1001, true}, {99999, true}, {100001, false}};
    for (const Row &row : rows) {
        // A two-sided wall across the x axis at x = at, deep enough in z
        // for the ray's slight fall.
        LtPrimitive wall =
            Mesh({{row.at, -1, -100}, {row.at, 1, -100}, {row.at, 1, 1}, {row.at, -1, 1}}, {{0, 1, 2, 3}}, 1);
        ASSERT_EQ(LiPrimitiveSetSidedness(wall, 1), 0u);
        SetList({wall});
        LtReference *ring = LiPrimitivePick(19, 0);
        EXPECT_EQ(ring != nullptr, row.hit) << row.at;
        LiPrimitiveReferenceDestroy(ring, 0);
    }
}

TEST_F(Pick, AParallelViewCastsAlongTheViewDirectionWithinNearAndFar)
{
    // Parallel: 10 x 10 pixels over [0, 1]^2 from z = 11, the ray starting
    // at the eye's plane: squares at t = 11 - z.
    ASSERT_NO_FATAL_FAILURE(LookDown({0.5, 0.5, 11}, 1, 1, 10, 10));
    ASSERT_EQ(LiViewSetClipping(nullptr, 2, 8), 0u);
    LtPrimitive inRange = Square(5), tooNear = Square(10), tooFar = Square(1);
    SetList({tooFar, inRange, tooNear});
    LtReference *ring = LiPrimitivePick(3, 7);
    EXPECT_EQ(Primitives(ring), std::vector<LtPrimitive>{inRange});
    LiPrimitiveReferenceDestroy(ring, 0);
    // Wider clipping takes all three, nearest first.
    ASSERT_EQ(LiViewSetClipping(nullptr, 0.5, 20), 0u);
    ring = LiPrimitivePick(3, 7);
    EXPECT_EQ(Primitives(ring), (std::vector<LtPrimitive>{tooNear, inRange, tooFar}));
    LiPrimitiveReferenceDestroy(ring, 0);
}

TEST_F(Pick, TheCallBackLookUpHandsOutThePixelPick)
{
    LtData a{};
    ASSERT_EQ(LiEntryGeometrySelection(12, &a), 0u);
    LtFunc f = nullptr;
    EXPECT_EQ(reinterpret_cast<LtCallBackFunc>(a.value.func)(0, 0x10040A, &f), 0u);
    EXPECT_EQ(f, reinterpret_cast<LtFunc>(LiPrimitivePick));
}

} // namespace

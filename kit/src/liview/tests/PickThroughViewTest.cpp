// The geometry selection's pixel and region picks through this module's
// views: a pixel ray of a perspective and of a parallel view (its eye,
// image plane, direction and clipping as the view delivers them), a view
// that cannot be evaluated, and a region of pixels classified through the
// view's viewport, projected bounds and polygon clipping.
#include "../../liselect/tests/SelectionFixture.h"
#include "liview.h"

namespace
{

using PickThroughView = ViewSelectionTest;

} // namespace

TEST_F(PickThroughView, APixelOfAPerspectiveViewGivesThePrimitivesUnderItNearestFirst)
{
    // 100 x 100 pixels, 90 degrees: the image covers [-5, 5]^2 at z = 0
    // from the eye at z = 5; pixel (50, 50) looks at (0.05, -0.05).
    ASSERT_NO_FATAL_FAILURE(LookDown({0, 0, 5}, 2, 90, 100, 100));
    LtPrimitive low = Mesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2, 3}}, 1);
    LtPrimitive high = Mesh({{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {{0, 1, 2, 3}}, 1);
    SetList({low, high});
    const struct
    {
        LtNat32 x, y;
        std::vector<LtPrimitive> expected;
    } rows[] = {
        {50, 50, {high, low}},
        // (-4.95, 4.95) at z = 0 lies outside both squares.
        {0, 0, {}},
        // x = 0.85 at z = 0 is inside both; the ray meets z = 1 at 0.68.
        {58, 50, {high, low}},
        // x = 1.15 at z = 0 misses the low square; at z = 1 it is 0.92.
        {61, 50, {high}},
        // y runs down the image: row 38 looks at y = 1.15, row 61 at -1.15.
        {50, 38, {high}},
        {50, 61, {high}},
    };
    for (const auto &row : rows) {
        LtReference *ring = LiPrimitivePick(row.x, row.y);
        EXPECT_EQ(Primitives(ring), row.expected) << row.x << ", " << row.y;
        LiPrimitiveReferenceDestroy(ring, 0);
    }
}

TEST_F(PickThroughView, AParallelViewPicksWithinItsClipping)
{
    // 10 x 10 pixels over [0, 1]^2 from z = 11, clipping 2 to 8: the
    // square at z = 5 is in range, the one at 10 too near, at 1 too far.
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

TEST_F(PickThroughView, AViewThatCannotBeEvaluatedPicksNothing)
{
    ASSERT_NO_FATAL_FAILURE(LookDown({0.5, 0.5, 5}, 2, 60, 64, 48));
    SetList({Square(0)});
    LtReference *ring = LiPrimitivePick(32, 24);
    ASSERT_EQ(Primitives(ring).size(), 1u);
    LiPrimitiveReferenceDestroy(ring, 0);
    ASSERT_NO_FATAL_FAILURE(Unevaluable());
    EXPECT_EQ(LiPrimitivePick(32, 24), nullptr);
}

TEST_F(PickThroughView, ARegionOfPixelsSelectsByTheModeBits)
{
    // A parallel view down -z from z = 3 (the quads lie between the
    // clipping distances 1 and 5) over [0, 20]^2 at 200 x 200 pixels: pixel
    // columns and rows are tenths of world units, rows running down from
    // y = 20. The region is pixels 0..99 by 100..199: world x 0 to 10,
    // y 0 to 10.
    ASSERT_NO_FATAL_FAILURE(LookDown({10, 10, 3}, 1, 20, 200, 200));
    const double region[4] = {0, 99, 100, 199};
    LtPrimitive inside = Quad({1, 1, 2, 1, 2, 2, 1, 2});
    LtPrimitive outside = Quad({11, 11, 12, 11, 12, 12, 11, 12});
    // One triangle inside and one wholly outside: its box is partly inside.
    LtPrimitive mixed =
        Mesh({{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {15, 1, 0}, {16, 1, 0}, {16, 2, 0}}, {{0, 1, 2}, {3, 4, 5}});
    // Across the region's right edge.
    LtPrimitive across = Quad({9, 4, 11, 4, 11, 5, 9, 5});
    SetList({inside, outside, mixed, across});
    const LtNat32 depth = LiViewSize();
    const struct
    {
        LtNat32 mode;
        std::vector<LtPrimitive> expected;
    } rows[] = {
        {0, {inside}},
        {2, {inside, mixed, across}},
        // Boxes only: a box partly inside is selected under 0x2 alone.
        {1, {inside}},
        {3, {inside, mixed, across}},
    };
    for (const auto &row : rows) {
        LtReference *out = reinterpret_cast<LtReference *>(&out);
        EXPECT_EQ(RlPrimitivePickRegion(region, 1, 5, row.mode, &out), 0u) << row.mode;
        EXPECT_EQ(Primitives(out), row.expected) << "mode " << row.mode;
        LiPrimitiveReferenceDestroy(out, 0);
        EXPECT_EQ(LiViewSize(), depth) << "the pushed view is popped";
    }
    // The projection made the one-sided mixed mesh two-sided for a while.
    EXPECT_EQ(LiPrimitiveGetSidedness(mixed), 0u);
    // The current view is as it was: its resolution is the whole image.
    LtNat32 width = 0, height = 0;
    double aspect = 0;
    ASSERT_EQ(LiViewGetResolution(nullptr, &width, &height, &aspect), 0u);
    EXPECT_EQ(width, 200u);
    EXPECT_EQ(height, 200u);
}

TEST_F(PickThroughView, ARegionOfAViewThatCannotBeEvaluatedAnswersItsStatus)
{
    SetList({Square(0)});
    ASSERT_NO_FATAL_FAILURE(Unevaluable());
    const LtNat32 depth = LiViewSize();
    const double region[4] = {0, 10, 0, 10};
    LtReference *out = reinterpret_cast<LtReference *>(&out);
    const LtStatus status = RlPrimitivePickRegion(region, 1, 5, 0, &out);
    EXPECT_EQ(status, 0x20000012u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(LiViewSize(), depth);
}

// Evaluation and image settings: the clipping fix-ups, the field of view
// across the image, sub-images, scaling, viewports, and the views that
// evaluation refuses.
#include "ViewFixture.h"

#include <cstring>
#include <limits>

namespace
{

TEST_F(ViewTest, ClippingFixUps)
{
    // In perspective, a near distance of 0 becomes a thousandth of the far one (100 gives 0.1),
    // and nothing nearer than 0.001 is kept: -3 and 0.0005 become 0.001 and 0.002. Equal distances
    // are spread by a thousandth each way (5 gives 4.995 and 5.005), and reversed ones are
    // swapped. A parallel view keeps a negative near distance.
    struct Case
    {
        LtNat32 projection;
        double nearDistance, farDistance;
        double evaluatedNear, evaluatedFar;
    } cases[] = {
        {2, 0, 100, 0.1, 100},         {2, 0, 0, 0.001, 0.002}, {2, 5, 5, 4.995, 5.005}, {2, 100, 1, 1, 100},
        {2, -3, 0.0005, 0.001, 0.002}, {1, -5, 5, -5, 5},       {1, 2, 2, 1.998, 2.002},
    };
    for (const Case &c : cases) {
        LtView view = LiViewCreate();
        const double from[3] = {1, 0, 0}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
        // The last argument depends on the projection: an angle of 90 degrees for perspective, a
        // width of 4 for parallel.
        ASSERT_EQ(LiViewSetPinhole(view, from, to, up, c.projection, c.projection == 2 ? 90 : 4), 0u);
        ASSERT_EQ(LiViewSetClipping(view, c.nearDistance, c.farDistance), 0u);
        const RlViewCamera &cam = Camera(view);
        EXPECT_NEAR(cam.nearDistance, c.evaluatedNear, 1e-12) << c.nearDistance << " " << c.farDistance;
        EXPECT_NEAR(cam.farDistance, c.evaluatedFar, 1e-12) << c.nearDistance << " " << c.farDistance;
        EXPECT_EQ(LiViewDestroy(view), 0u);
    }
}

TEST_F(ViewTest, FieldOfViewLiesAcrossTheSmallerSide)
{
    struct Case
    {
        LtNat32 width, height;
        // The 90 degrees lie across the smaller side, so at 768 × 576 they are vertical. The half
        // height at distance 1 is then tan 45° = 1, the half width 768 / 576 = 4/3, and the
        // horizontal angle 2 · atan(4/3), about 106 degrees.
        double horizontal, vertical;
    } cases[] = {{768, 576, 2 * std::atan(4.0 / 3.0), M_PI / 2},
                 {576, 768, M_PI / 2, 2 * std::atan(4.0 / 3.0)},
                 {500, 500, M_PI / 2, M_PI / 2}};
    for (const Case &c : cases) {
        LtView view = LiViewCreate();
        ASSERT_EQ(LiViewSetResolution(view, c.width, c.height, 1), 0u);
        const RlViewCamera &cam = Camera(view);
        EXPECT_NEAR(cam.viewDimension, M_PI / 2, 1e-12) << c.width;
        // The extents span the image on the screen plane at the focal
        // distance.
        EXPECT_NEAR(2 * std::atan(vc::Length(cam.horizontal) / 2 / cam.focalDistance), c.horizontal, 1e-12)
            << c.width;
        // The extent vectors run across the whole image, hence the division by 2 before the half
        // angle is taken.
        EXPECT_NEAR(2 * std::atan(vc::Length(cam.vertical) / 2 / cam.focalDistance), c.vertical, 1e-12)
            << c.width;
        // The angle is divided by the larger pixel count: at 768 × 576 it is (π/2) / 768, about
        // 0.002 radians.
        EXPECT_NEAR(cam.pixelAngle, M_PI / 2 / std::max(c.width, c.height), 1e-15);
        EXPECT_EQ(LiViewDestroy(view), 0u);
    }
}

TEST_F(ViewTest, ResolutionAndSubImage)
{
    LtView view = LiViewCreate();
    ASSERT_EQ(LiViewSetResolution(view, 640, 480, 1), 0u);
    // The order is first column, last column, first row, last row, with the last ones included:
    // 100 to 199 is 100 pixels wide.
    const LtNat32 rectangle[4] = {100, 199, 50, 149};
    ASSERT_EQ(LiViewSetSubImage(view, rectangle), 0u);
    const RlViewImageMap &m = Map(view);
    // The fractions are the edges of the rectangle and not its size. The left edge is 100 / 640 =
    // 0.15625 and the right edge is (199 + 1) / 640 = 0.3125; the lower edge is (149 + 1) / 480,
    // again 0.3125.
    EXPECT_DOUBLE_EQ(m.subImage[0], 0.15625);
    EXPECT_DOUBLE_EQ(m.subImage[1], 0.3125);
    EXPECT_DOUBLE_EQ(m.subImage[2], 50.0 / 480.0);
    EXPECT_DOUBLE_EQ(m.subImage[3], 0.3125);
    EXPECT_EQ(m.pixelBounds[0], 100u);
    EXPECT_EQ(m.pixelBounds[1], 199u);
    EXPECT_EQ(m.pixelBounds[2], 50u);
    EXPECT_EQ(m.pixelBounds[3], 149u);
    // Beyond the image: cut at the last column and row.
    const LtNat32 beyond[4] = {600, 700, 400, 500};
    ASSERT_EQ(LiViewSetSubImage(view, beyond), 0u);
    EXPECT_EQ(Map(view).pixelBounds[1], 639u);
    EXPECT_EQ(Map(view).pixelBounds[3], 479u);
    // A resolution switches it off and resets it to the whole image.
    ASSERT_EQ(LiViewSetResolution(view, 640, 480, 1.0), 0u);
    LtNat32 back[4];
    ASSERT_EQ(LiViewGetSubImage(view, back), 0u);
    EXPECT_EQ(back[0], 0u);
    EXPECT_EQ(back[1], 639u);
    EXPECT_EQ(back[2], 0u);
    EXPECT_EQ(back[3], 479u);
    EXPECT_EQ(Map(view).subImage[1], 1.0);
    // Refusals change nothing.
    struct Refusal
    {
        LtNat32 x, y;
        double aspect;
        LtNat32 message;
    } refusals[] = {{0, 480, 1, 487}, {640, 0, 1, 487}, {640, 480, 0.00001, 488}, {640, 480, -1, 488}};
    for (const Refusal &r : refusals) {
        Recorded().clear();
        EXPECT_EQ(LiViewSetResolution(view, r.x, r.y, r.aspect), 18u);
        EXPECT_EQ(RecordedWith(r.message).size(), 1u);
    }
    // The last column, 9, lies before the first, 10, so the rectangle is empty and refused.
    const LtNat32 reversed[4] = {10, 9, 0, 5};
    EXPECT_EQ(LiViewSetSubImage(view, reversed), 18u);
    LtNat32 x = 0, y = 0;
    double aspect = 0;
    // The resolution read back must be the last accepted one, untouched by the refused calls
    // above.
    ASSERT_EQ(LiViewGetResolution(view, &x, &y, &aspect), 0u);
    EXPECT_EQ(x, 640u);
    EXPECT_EQ(y, 480u);
    EXPECT_EQ(aspect, 1.0);
    EXPECT_EQ(LiViewDestroy(view), 0u);
}

TEST_F(ViewTest, ScaleImage)
{
    LtView view = LiViewCreate();
    ASSERT_EQ(LiViewSetResolution(view, 320, 240, 1), 0u);
    const LtNat32 rectangle[4] = {10, 19, 10, 19};
    ASSERT_EQ(LiViewSetSubImage(view, rectangle), 0u);
    ASSERT_EQ(LiViewScaleImage(view, 2), 0u);
    LtNat32 x = 0, y = 0, back[4];
    ASSERT_EQ(LiViewGetResolution(view, &x, &y, nullptr), 0u);
    ASSERT_EQ(LiViewGetSubImage(view, back), 0u);
    EXPECT_EQ(x, 640u);
    EXPECT_EQ(y, 480u);
    // The sub-image is scaled by its edges: the first column 10 becomes 20, and the last becomes
    // (19 + 1) × 2 - 1 = 39, which keeps ten columns as twenty.
    EXPECT_EQ(back[0], 20u);
    EXPECT_EQ(back[1], 39u);
    Recorded().clear();
    EXPECT_EQ(LiViewScaleImage(view, 0), 18u);
    EXPECT_EQ(RecordedWith(487).size(), 1u);
    // A product beyond 32 bits is refused instead of wrapping.
    EXPECT_EQ(LiViewScaleImage(view, 0x10000000u), 18u);
    // 640 × 0x10000000 is 0x2800000000, whose lower 32 bits are 0. The width read back must still
    // be the old 640.
    ASSERT_EQ(LiViewGetResolution(view, &x, &y, nullptr), 0u);
    EXPECT_EQ(x, 640u);
    EXPECT_EQ(LiViewDestroy(view), 0u);
}

TEST_F(ViewTest, Viewports)
{
    struct Case
    {
        double region[4]; // x0, x1, y0, y1
        LtNat32 flags;
        int32_t expected[4];
        // Flag 0x2 gives the evaluated image the size of the region, 320 × 240; without it the
        // image keeps 640 × 480. The third region, 320 × 120, is too wide for a 4:3 image, so it
        // grows about its middle to 240 rows: -60 to 179.
        LtNat32 width, height; // the evaluated image
    } cases[] = {
        {{0, 319, 0, 239}, 0, {0, 319, 0, 239}, 640, 480},
        {{0, 319, 0, 239}, 0x2, {0, 319, 0, 239}, 320, 240},
        {{0, 319, 0, 119}, 0, {0, 319, -60, 179}, 640, 480},
    };
    for (const Case &c : cases) {
        LtView view = LiViewCreate();
        ASSERT_EQ(LiViewSetResolution(view, 640, 480, 1), 0u);
        ASSERT_EQ(LiViewSetViewport(view, c.region, c.flags), 0u);
        int32_t r[4];
        ASSERT_EQ(LiViewGetViewport(view, r), 0u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r[i], c.expected[i]) << c.flags << " " << i;
        LtNat32 x = 0, y = 0;
        ASSERT_EQ(LiViewGetResolution(view, &x, &y, nullptr), 0u);
        // The resolution that was set is answered unchanged, even where flag 0x2 makes the
        // evaluated image smaller.
        EXPECT_EQ(x, 640u);
        const RlViewImageMap &m = Map(view);
        EXPECT_EQ(m.resolution[0], c.width);
        EXPECT_EQ(m.resolution[1], c.height);
        // The zoomed screen: the viewport's top-left corner is now (0, 0).
        ASSERT_EQ(LiViewSet(view), 0u);
        double corner[4] = {0, 0, 0, 1}, world[3], back[4];
        const double *s2w = RlViewData(view)->definition->screenToWorld;
        // The expected corner on the unit screen of the whole image; for the third row y is -60 /
        // 480 = -0.125. The definition's matrix, which leaves the viewport out, takes it to the
        // world, and projecting it back through the zoomed view must give (0, 0).
        double full[4] = {c.expected[0] / 640.0, c.expected[2] / 480.0, 0, 1};
        vc::TransformHPoint(full, s2w, corner);
        for (int i = 0; i < 3; ++i)
            world[i] = corner[i] / corner[3];
        LiViewProjectWorldToScreen(world, back);
        EXPECT_NEAR(back[0] / back[3], 0, 1e-12);
        EXPECT_NEAR(back[1] / back[3], 0, 1e-12);
        ASSERT_EQ(LiViewSet(&RlViewStateGet()->defaultView.record), 0u);
        EXPECT_EQ(LiViewDestroy(view), 0u);
    }
    LtView view = LiViewCreate();
    // First and last column are both 5, which leaves no width, so the region is refused. Four
    // zeros, on the other hand, are accepted.
    const double degenerate[4] = {5, 5, 0, 10};
    EXPECT_EQ(LiViewSetViewport(view, degenerate, 0), 0x20000012u);
    const double none[4] = {};
    EXPECT_EQ(LiViewSetViewport(view, none, 0), 0u);
    EXPECT_EQ(LiViewDestroy(view), 0u);
}

// Views that cannot be built are refused at evaluation with nothing stored
// in the camera, and evaluation tries again next time.
TEST_F(ViewTest, EvaluationRefusesWhatHasNoCamera)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    // The swapped row becomes -5 and 0 once the distances are in order, so its far distance is 0
    // as well. In the last row 1.5e308 is finite, but on a 4:3 image the longer side would be
    // 2e308, beyond the largest double of about 1.8e308.
    struct Case
    {
        const char *what;
        double from[3];
        LtNat32 projection;
        double dimension, nearDistance, farDistance;
    } cases[] = {
        {"parallel far 0", {1, 0, 0}, 1, 4, -5, 0},
        {"parallel far 0 swapped", {1, 0, 0}, 1, 4, 0, -5},
        {"NaN eye", {nan, 0, 0}, 2, 90, 1, 100},
        {"infinite eye", {inf, 0, 0}, 2, 90, 1, 100},
        {"infinite far", {1, 0, 0}, 2, 90, 1, inf},
        {"NaN near", {1, 0, 0}, 1, 4, nan, 10},
        {"infinite width", {1, 0, 0}, 1, inf, 1, 10},
        {"width overflowing across", {1, 0, 0}, 1, 1.5e308, 1, 10},
    };
    for (const Case &c : cases) {
        LtView view = LiViewCreate();
        // Evaluating the untouched view first fills the camera with good values, so the copy can
        // show whether a failed evaluation stored anything.
        ASSERT_EQ(LiViewEvaluate(view), 0u);
        const RlViewCamera before = *view->camera;
        const double to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
        // The setters accept these values with status 0; it is evaluation that refuses them.
        ASSERT_EQ(LiViewSetPinhole(view, c.from, to, up, c.projection, c.dimension), 0u) << c.what;
        ASSERT_EQ(LiViewSetClipping(view, c.nearDistance, c.farDistance), 0u);
        EXPECT_EQ(LiViewEvaluate(view), 0x20000012u) << c.what;
        EXPECT_EQ(std::memcmp(&before, view->camera, sizeof before), 0) << c.what;
        // The flag has to stay set. If it were cleared, the next call would take the old camera
        // for a valid result and answer success.
        EXPECT_TRUE(view->flags & kRlViewNeedsEvaluation) << c.what;
        EXPECT_EQ(LiViewEvaluate(view), 0x20000012u) << c.what;
        // Made current, the view projects nothing: every projection answers
        // the evaluation's failure and leaves its result as it was.
        ASSERT_EQ(LiViewSet(view), 0u);
        const double world[3] = {0, 0, 0}, screen[4] = {0.5, 0.5, 0.5, 1}, box[6] = {-1, 1, -1, 1, -1, 1};
        const int32_t pixel[2] = {1, 1};
        // The sevens are marks. Several projections share these arrays, so a single write by one
        // of them would show in the checks below.
        double out[4] = {7, 7, 7, 7}, direction[3] = {7, 7, 7};
        int32_t image[4] = {7, 7, 7, 7};
        EXPECT_EQ(LiViewProjectWorldToScreen(world, out), 0x20000012u) << c.what;
        EXPECT_EQ(LiViewProjectScreenToWorld(screen, out), 0x20000012u) << c.what;
        EXPECT_EQ(LiViewProjectImageToWorld(pixel, out, direction), 0x20000012u) << c.what;
        EXPECT_EQ(LiViewProjectScreenToImage(screen, image), 0x20000012u) << c.what;
        EXPECT_EQ(LiViewProjectWorldToImage(world, image), 0x20000012u) << c.what;
        EXPECT_EQ(LiViewProjectBoundsToImage(box, image), 0x20000012u) << c.what;
        for (double v : out)
            EXPECT_EQ(v, 7.0) << c.what;
        for (double v : direction)
            EXPECT_EQ(v, 7.0) << c.what;
        for (int32_t v : image)
            EXPECT_EQ(v, 7) << c.what;
        EXPECT_EQ(LiViewDestroy(view), 0u);
    }
}

} // namespace

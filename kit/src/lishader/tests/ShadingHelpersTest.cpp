// The ray and image shading helpers: the maths utilities (the rectangular
// wave's integral against scipy's quad), the noise perturbation, the pixel
// geometry and eye-ray set-ups, the shadow switch, the s-t range, shader
// reference rings and prototype queries, and a material's colour over a
// patch.
#include "ShadingFixture.h"
#include "ligeom.h"
#include "si_aautl.h"
#include "si_ray.h"
#include "si_slist.h"
#include "si_utils.h"
#include "lixform.h"
#include "xf_procl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>


// The noise service, when it is present.
LI_EXPORT double LiNoise2(double x, double y);

namespace
{

using Vec = std::array<double, 3>;

// The vertices the logged vertex shader was given, in order.
std::vector<void *> &VerticesSeen()
{
    // Being a function-local static, the list is built on first use and shared by the shader
    // callbacks and the tests. PatchColourTest::SetUp empties it, so each patch test counts from
    // zero.
    static std::vector<void *> seen;
    return seen;
}

// The transforms the shading globals held as the logged vertex shader ran.
std::vector<void *> &TransformsSeen()
{
    // SetUp does not empty this list, so a test that compares it must clear it just before the
    // evaluation it looks at.
    static std::vector<void *> seen;
    return seen;
}

// Serves as entries 2 and 3 of the "seeing" vertex shader. It keeps only pointers, so a test can
// check which vertices were shaded, in what order and under which transform, but must not follow
// them once the primitive is destroyed.
LtStatus SeeVertex(LtShaderPrototype, RlShaderGlobals *g, void *, void *vertex)
{
    VerticesSeen().push_back(vertex);
    TransformsSeen().push_back(g ? g->transform : nullptr);
    return 0;
}

// The colour shader of a patch: the number of vertices seen so far as red,
// the shading phase as green.
LtStatus PatchColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    // The count is taken when the colour shader runs, so it also shows order: a red of 4 means
    // four vertices had been shaded before the colour was asked for.
    g->Co[0] = static_cast<double>(VerticesSeen().size());
    g->Co[1] = RlShadingContextGet()->shadingPhase;
    g->Co[2] = 0.5;
    return 0;
}

// Installed as entry 4, the reset that preparing a shader needs. It has no state to reset and only
// reports success.
LtStatus ResetNone(void *)
{
    return 0;
}

// Adds primitives and an image set-up to the geometry kit. The tests write straight into the
// shared context and globals, so whatever they point at local objects has to be taken back before
// those objects die.
class ShadingHelpersTest : public GeometryShadingTest
{
protected:
    // The order matters: the globals may still point at a vertex of a primitive about to be
    // destroyed, so they are cleared first, and the primitives go while the geometry module is
    // still there, before the base class takes the kit down.
    void TearDown() override
    {
        globals->prim = nullptr;
        globals->vertexData = nullptr;
        for (LtPrimitive p : primitives)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        ShadingTest::TearDown();
    }
    // A vertex at the position given, of a primitive the fixture destroys.
    void *VertexAt(LtPrimitive p, Vec at)
    {
        void *v = LiVertexCreate(p);
        // EXPECT rather than ASSERT, since a fatal gtest assertion returns without a value and
        // cannot be used in a function that returns one.
        EXPECT_NE(v, nullptr);
        LtData d = RlDataPointer(at.data());
        EXPECT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_WORLD, &d), 0u);
        return v;
    }
    LtPrimitive Primitive()
    {
        // The world position is the only property asked for, which is all the eye-ray set-ups and
        // the patch tests give their vertices.
        const LtNat32 ids[] = {LI_PROP_VERT_WORLD};
        LtPrimitive p = LiPrimitiveCreate(LiContentsMatch(1, ids), 0);
        EXPECT_NE(p, nullptr);
        primitives.push_back(p);
        return p;
    }
    // A view: an image of width by height pixels, its axes, corner, eye
    // point and origin, and its window.
    struct View
    {
        // The tests count pixels from window[0] = 10 in x and window[2] = 5 in y, so the first
        // pixel's centre lies 10.5 and 5.5 steps from the corner.
        LtNat32 width = 640, height = 480;
        LtInt32 window[4] = {10, 629, 5, 474};
        // (0.6, 0.8, 0) is a unit vector, so this axis is 6.4 long and slanted in x and y. Over
        // 640 pixels one step is (0.006, 0.008, 0), of length 0.01. The y axis gives 4.8 / 480 =
        // 0.01 as well, downwards in z.
        double axisX[3] = {6.4 * 0.6, 6.4 * 0.8, 0};
        double axisY[3] = {0, 0, -4.8};
        double corner[3] = {-3, -2, 2.4};
        double eye[3] = {0, 0, 10};
        double origin[3] = {0, 0, -1};
        double param14[3] = {1, 0, 0}, param14b[3] = {0, 1, 0}, param15[3] = {0, 0, 9};
    };
    // The context receives pointers into the View, not its values. The View must therefore outlive
    // the binding, and a later change to one of its members is seen by the helpers without binding
    // again.
    void Bind(View &v)
    {
        context->imageWidth = &v.width;
        context->imageHeight = &v.height;
        for (int i = 0; i < 4; ++i)
            context->imageWindow[i] = &v.window[i];
        context->imageAxisX = v.axisX;
        context->imageAxisY = v.axisY;
        context->imageCorner = v.corner;
        context->viewEyePoint = v.eye;
        context->viewOrigin = v.origin;
        context->viewParam14 = v.param14;
        context->viewParam14b = v.param14b;
        context->viewParam15 = v.param15;
    }
    // Must run before the bound View goes out of scope. It leaves perspectiveView alone, so a test
    // that changes that sets it back to 1 itself. The null pointers also serve to check what the
    // helpers do with no image bound.
    void Unbind()
    {
        context->imageWidth = context->imageHeight = nullptr;
        for (int i = 0; i < 4; ++i)
            context->imageWindow[i] = nullptr;
        context->imageAxisX = context->imageAxisY = context->imageCorner = nullptr;
        context->viewEyePoint = nullptr;
        context->viewOrigin = nullptr;
        context->viewParam14 = context->viewParam14b = context->viewParam15 = nullptr;
    }
    // Every primitive made by Primitive(), destroyed in TearDown. A test must not destroy one
    // itself.
    std::vector<LtPrimitive> primitives;
};

} // namespace

// With t = (x - edge0) / (edge1 - edge0), the curve is 2t² up to the middle and 1 - 2(1 - t)²
// after it. So t = 0.25 gives 2 * 0.0625 = 0.125 and t = 0.75 gives 0.875. The usual cubic 3t² -
// 2t³ would give 0.15625 at 0.25 and fail.
TEST(ShadingMaths, SmoothStepIsTwoParabolas)
{
    const struct
    {
        double edge0, edge1, x, expected;
    } cases[] = {
        {0, 1, 0.25, 0.125}, {0, 1, 0.75, 0.875}, {0, 1, 0, 0},       {0, 1, 1, 1},       {0, 1, 0.5, 0.5},
        {0, 1, -3, 0},       {0, 1, 7, 1},        {2, 4, 2.5, 0.125}, {2, 4, 3.5, 0.875},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.edge0 << " " << k.edge1 << " " << k.x);
        // Exact comparison is possible because the inputs and results are all sums of a few powers
        // of two, which doubles hold without rounding.
        EXPECT_EQ(LiSmoothStep(k.edge0, k.edge1, k.x), k.expected);
    }
}

// The wave has period 1 and is on for the first duty part of each period, so the integral is the
// length of the on parts inside the interval.
TEST(ShadingMaths, RectangularWaveIntegralCases)
{
    const struct
    {
        // Two cases by hand: from 0.25 to 2.75 at duty 0.5 the on parts are 0.25 + 0.5 + 0.5 =
        // 1.25. From -1.3 to 4.2 at duty 0.3 the wave is off until -1, then five whole periods
        // give 1.5 and the stretch from 4 to 4.2 gives 0.2, in all 1.7.
        double x0, x1, duty, expected;
    } cases[] = {
        {0.2, 0.4, 0.5, 0.2},
        {0.6, 0.9, 0.5, 0},
        {0.25, 2.75, 0.5, 1.25},
        // Across one whole number, and over negative arguments.
        {0.75, 1.25, 0.5, 0.25},
        {-1.3, 4.2, 0.3, 1.7},
        // An empty interval, a wave that is never on and one always on.
        {3.5, 3.5, 0.5, 0},
        {0.1, 5.1, 0, 0},
        {0.1, 5.1, 1, 5},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.x0 << " " << k.x1 << " " << k.duty);
        EXPECT_NEAR(LiRectWaveIntegration(k.x0, k.x1, k.duty), k.expected, 1e-15);
    }
}

// Writes random intervals to a file, lets the Python script integrate them, and compares its
// answers with the kit's in the same order. It needs python3 at the path in the command, and scipy
// for the script.
TEST(ShadingMaths, RectangularWaveIntegralAgreesWithQuad)
{
    // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/rectwaveXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string in = std::string(folder) + "/intervals.txt",
                      out = std::string(folder) + "/integrals.txt";
    // The fixed seed draws the same intervals on each run with a given standard library, so a
    // mismatch can be reproduced.
    std::mt19937_64 random(105);
    std::uniform_real_distribution<double> start(-1000, 1000), length(0, 40), unit(0, 1);
    struct Interval
    {
        double x0, x1, duty;
    };
    std::vector<Interval> intervals;
    constexpr int kIntervals = 10000;
    for (int i = 0; i < kIntervals; ++i) {
        // For the short intervals x1 lies between x0 and the next whole number: x0 = 3.2 and a
        // draw of 0.5 give x1 = 3.2 + 0.5 * 0.8 = 3.6. This tests the case with no period boundary
        // inside.
        const double x0 = start(random);
        // Every tenth interval stays within one period.
        const double x1 = i % 10 ? x0 + length(random) : x0 + unit(random) * (std::ceil(x0) - x0);
        intervals.push_back({x0, x1, unit(random)});
    }
    {
        // The enclosing block closes the file, and so flushes it, before the script is started on
        // it.
        std::ofstream file(in);
        // Seventeen significant digits bring a double back unchanged when read, so both sides
        // integrate the very same interval.
        file.precision(17);
        for (const Interval &k : intervals)
            file << k.x0 << ' ' << k.x1 << ' ' << k.duty << '\n';
    }
    const std::string command = "/usr/bin/python3 " ZURTKIT_SOURCE_DIR
                                "/src/lishader/tests/rect_wave_reference.py < " +
                                in + " > " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream answers(out);
    int mismatched = 0, read = 0;
    for (const Interval &k : intervals) {
        double expected = 0;
        // The answers carry no key, only their order, so a missing or unreadable number stops the
        // test here instead of shifting all later comparisons.
        ASSERT_TRUE(answers >> expected);
        ++read;
        const double got = LiRectWaveIntegration(k.x0, k.x1, k.duty);
        // The second half of the condition runs only for a real mismatch, so it counts each one
        // but prints just the first five. The total is still checked after the loop.
        if (std::fabs(got - expected) > 1e-9 && ++mismatched <= 5)
            ADD_FAILURE() << "[" << k.x0 << ", " << k.x1 << "] duty " << k.duty << ": quad " << expected
                          << " here " << got;
    }
    EXPECT_EQ(read, kIntervals);
    EXPECT_EQ(mismatched, 0);
    std::remove(in.c_str());
    std::remove(out.c_str());
    // rmdir removes only an empty folder, so both files have to be deleted first.
    rmdir(folder);
}

TEST_F(ShadingHelpersTest, NoisePerturbationStaysWithinTheUnitRange)
{
    std::mt19937_64 random(27);
    // Values from -2 to 3 and amplitudes up to 8 either way push many results well outside 0 to 1,
    // so the limits at both ends are exercised.
    std::uniform_real_distribution<double> value(-2, 3), coordinate(-500, 500), amplitude(-8, 8);
    for (int i = 0; i < 10000; ++i) {
        const double v =
            RlNoise2Perturb(value(random), coordinate(random), coordinate(random), 3.7, amplitude(random));
        ASSERT_GE(v, 0.0);
        ASSERT_LE(v, 1.0);
    }
    // NaN has to be turned into 0 explicitly: std::clamp alone would hand it back, since each
    // comparison with NaN is false.
    EXPECT_EQ(RlNoise2Perturb(NAN, 0.5, 0.5, 1, 1), 0.0);
    // With amplitude 0 the noise has no weight, and the value must come back exactly.
    EXPECT_EQ(RlNoise2Perturb(0.5, 0.25, 0.75, 2, 0), 0.5);
}

TEST_F(ShadingHelpersTest, NoisePerturbationFollowsTheNoise)
{
    const struct
    {
        double value, x, y, frequency, amplitude;
    } cases[] = {{0.5, 0.3, 0.7, 2, 0.4}, {0.25, -4.1, 9.3, 0.5, 0.2}, {0.75, 12.5, -3.25, 1, 0.1}};
    for (const auto &k : cases) {
        const double expected = std::clamp(
            k.value + (LiNoise2(k.x * k.frequency, k.y * k.frequency) - 0.5) * k.amplitude, 0.0, 1.0);
        // The comparison is exact, so the perturbation has to keep the rounding of this formula;
        // reordering its arithmetic could fail the test with no real change in the result.
        EXPECT_EQ(RlNoise2Perturb(k.value, k.x, k.y, k.frequency, k.amplitude), expected);
    }
}

// Checks the steps as axis over pixel count, and the first pixel's centre as corner plus
// half-pixel offsets, relative to the eye point in a perspective view and to the view origin in a
// parallel one.
TEST_F(ShadingHelpersTest, PixelAxesStepOverTheImage)
{
    View v;
    Bind(v);
    for (LtInt32 perspective : {1, 0}) {
        SCOPED_TRACE(perspective);
        context->perspectiveView = perspective;
        RlShadingImagePixelAxes();
        // 640 pixels over an axis 6.4 long.
        EXPECT_NEAR(std::sqrt(context->pixelStepX[0] * context->pixelStepX[0] +
                              context->pixelStepX[1] * context->pixelStepX[1] +
                              context->pixelStepX[2] * context->pixelStepX[2]),
                    0.01, 1e-15);
        EXPECT_NEAR(context->pixelStepY[2], -0.01, 1e-15);
        // In z the centre is 2.4 - 10 - 0.055 = -7.655 for the perspective view and 2.4 + 1 -
        // 0.055 = 3.345 for the parallel one, so taking the wrong point shows at once.
        const double *origin = perspective ? v.eye : v.origin;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(context->firstPixelCentre[i],
                        v.corner[i] - origin[i] + 10.5 * context->pixelStepX[i] +
                            5.5 * context->pixelStepY[i],
                        1e-14);
    }
    context->perspectiveView = 1;
    // An image of no pixels leaves the steps as they were.
    v.width = 0;
    // 42 is a marker no real step here would have. The width of 0 reaches the helper through the
    // bound pointer, and the step must not be divided by it.
    context->pixelStepX[0] = 42;
    RlShadingImagePixelAxes();
    EXPECT_EQ(context->pixelStepX[0], 42.0);
    Unbind();
    RlShadingImagePixelAxes();
    EXPECT_EQ(context->pixelStepX[0], 42.0);
}

// The contents argument chooses the kind of ray: null means the pixel at (xi, yi), and a
// primitive's contents mean the vertex in globals->vertexData.
TEST_F(ShadingHelpersTest, PerspectiveEyeRaysOfPixelsAndOfVertices)
{
    View v;
    Bind(v);
    // A pixel ray: (xi, yi) on the image plane through the eye point.
    globals->xi = 3;
    globals->yi = 4;
    ASSERT_EQ(RlEyeRaySetUpPerspective(context, globals, nullptr), 0u);
    EXPECT_EQ(globals->modI, kRlPixelRayDistance);
    EXPECT_EQ(globals->modI, 1e38);
    // The unscaled direction is (3, 4, -1), whose length is sqrt(9 + 16 + 1) = sqrt(26). A pixel
    // ray has no end point, hence the huge distance in modI.
    const Vec direction = {3 / std::sqrt(26.0), 4 / std::sqrt(26.0), -1 / std::sqrt(26.0)};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(globals->unitI[i], direction[i], 1e-15);
    // A vertex: from the eye point to its position.
    LtPrimitive p = Primitive();
    // The vertex minus the eye point is (3, 4, 10) - (0, 0, 10) = (3, 4, 0), a 3-4-5 triangle, so
    // the length and unit vector can be compared exactly.
    globals->vertexData = VertexAt(p, {3, 4, 10});
    ASSERT_EQ(RlEyeRaySetUpPerspective(context, globals, LiPrimitiveGetContents(p)), 0u);
    EXPECT_EQ((Vec{globals->I[0], globals->I[1], globals->I[2]}), (Vec{3, 4, 0}));
    EXPECT_EQ(globals->modI, 5.0);
    // Exact equality needs a division by the length: 3 / 5 rounds to the double 0.6, while 3 * (1
    // / 5) comes out one step higher.
    EXPECT_EQ((Vec{globals->unitI[0], globals->unitI[1], globals->unitI[2]}), (Vec{0.6, 0.8, 0}));
    Unbind();
    // With no view bound the set-up reports an error status instead of following null pointers.
    EXPECT_EQ(RlEyeRaySetUpPerspective(context, globals, nullptr), 0x20000012u);
}

// In a parallel view all rays share one direction and it is the start E that moves over the image,
// so E is what this test works out for itself.
TEST_F(ShadingHelpersTest, ParallelEyeRaysStartOnTheImage)
{
    View v;
    Bind(v);
    context->perspectiveView = 0;
    // Has to come after perspectiveView is cleared and before the ray set-up: it fills in the
    // first pixel centre and the steps, from which the expected start is computed below.
    RlShadingImagePixelAxes();
    globals->xi = 0.5;
    globals->yi = 0.25;
    // Negative xs asks for the pixel to be derived from xi: 0.5 * 640 = 320. ys is already 7 and
    // must stay so, although yi would give 0.25 * 480 = 120.
    globals->xs = -1;
    globals->ys = 7;
    ASSERT_EQ(RlEyeRaySetUpParallel(context, globals, nullptr), 0u);
    // A negative pixel x comes from xi; y stays.
    EXPECT_EQ(globals->xs, 320.0);
    EXPECT_EQ(globals->ys, 7.0);
    EXPECT_EQ((Vec{globals->unitI[0], globals->unitI[1], globals->unitI[2]}), (Vec{0, 0, -1}));
    Vec eye{};
    for (int i = 0; i < 3; ++i) {
        // The steps count from the window's first pixel, not from pixel 0: 310 steps along x and 2
        // along y.
        eye[i] = context->firstPixelCentre[i] + (320 - 10) * context->pixelStepX[i] +
                 (7 - 5) * context->pixelStepY[i];
        EXPECT_NEAR(globals->E[i], eye[i], 1e-14);
    }
    EXPECT_EQ(globals->modI, 1e38);
    LtPrimitive p = Primitive();
    // The vertex lies 6 units from the ray's start along its direction (0, 0, -1), so modI must
    // become that distance.
    globals->vertexData = VertexAt(p, {eye[0], eye[1], eye[2] - 6});
    ASSERT_EQ(RlEyeRaySetUpParallel(context, globals, LiPrimitiveGetContents(p)), 0u);
    EXPECT_NEAR(globals->modI, 6.0, 1e-12);
    context->perspectiveView = 1;
    Unbind();
}

TEST_F(ShadingHelpersTest, RayShadingStartsWithShadowsAllowed)
{
    // Both fields start at the opposite of what is expected, so the checks pass only if the
    // initialisation really sets them.
    context->rayShadowsAllowed = 0;
    context->eyeRaySetUpHook = nullptr;
    ASSERT_EQ(RlRayShadeInitialise(), 0u);
    EXPECT_EQ(RlShadowRaysEnableGet(), 1);
    EXPECT_EQ(context->eyeRaySetUpHook, reinterpret_cast<LtFunc>(RlEyeRaySetUpPerspective));
    EXPECT_EQ(RlShadowRaysEnableSet(0), 0u);
    EXPECT_EQ(RlShadowRaysEnableGet(), 0);
    EXPECT_EQ(context->rayShadowsAllowed, 0);
    EXPECT_EQ(RlShadowRaysEnableSet(1), 0u);
    EXPECT_EQ(context->rayShadowsAllowed, 1);
    EXPECT_EQ(RlRayShadeTerminate(), 0u);
    EXPECT_EQ(RlShaderReferenceInitialise(), 0u);
    EXPECT_EQ(RlShaderReferenceTerminate(), 0u);
}

namespace
{

// Range methods that answer their purpose as the range's first value.
template <int purpose>
LtStatus RangeOf(RlShadingContext *, double *range)
{
    // Each table slot gets its own instance, so the number written tells the test which slot was
    // called.
    range[0] = purpose;
    return 0;
}

template <int purpose>
LtStatus ExtendedRangeOf(RlShadingContext *, double *range, double *diagonal)
{
    // Writes the mark to both outputs, so the test sees that range and diagonal come from the same
    // call.
    range[0] = diagonal[0] = purpose;
    return 0;
}

// Gives the context a non-null service pointer. The cases depend on whether a service is present,
// not on what it does.
LtStatus PixelPolygonService(void)
{
    return 0;
}

} // namespace

// Two things choose the range method: the pixel-polygon slot 0 when that method is usable,
// otherwise the slot belonging to the active kind of anti-aliasing.
TEST_F(ShadingHelpersTest, TheSTRangeAsksTheAntiAliasingState)
{
    // The marks 0 to 3 never equal -1, so a -1 left in place shows that a call wrote nothing.
    double range[4] = {-1, -1, -1, -1}, diagonal[4] = {-1, -1, -1, -1};
    auto *aa = static_cast<RlAAState *>(context->aaState);
    ASSERT_NE(aa, nullptr);
    // Without the anti-aliasing state there is no range to give.
    context->aaState = nullptr;
    EXPECT_EQ(LiShadingSTRange(range), 0x20000102u);
    EXPECT_EQ(LiShadingSTRangeExtended(range, diagonal), 0x20000102u);
    EXPECT_EQ(range[0], -1.0);
    context->aaState = aa;
    // The state belongs to the shading module and is changed in place, so a full copy is kept to
    // put its own methods back at the end.
    RlAAState saved = *aa;
    aa->stRange[0] = RangeOf<0>;
    aa->stRange[1] = RangeOf<1>;
    aa->stRange[2] = RangeOf<2>;
    aa->stRange[3] = RangeOf<3>;
    aa->stRangeExtended[0] = ExtendedRangeOf<0>;
    aa->stRangeExtended[1] = ExtendedRangeOf<1>;
    aa->stRangeExtended[2] = ExtendedRangeOf<2>;
    aa->stRangeExtended[3] = ExtendedRangeOf<3>;
    const struct
    {
        // Slot 1 serves screen samples, reflected rays and no kind at all, slot 2 the light loop,
        // and slot 3 baking and patches. Method 5 uses slot 0 only with both the switch and the
        // service; with the switch off a light loop falls back to 2, and without the service a
        // patch falls back to 3.
        LtInt32 method, pixelPolygon, kind;
        bool service;
        double purpose;
    } cases[] = {
        {3, 1, kRlAAKindScreenSample, true, 1},
        {3, 1, kRlAAKindReflectedRay, true, 1},
        {3, 1, kRlAAKindLightLoop, true, 2},
        {3, 1, kRlAAKindBaking, true, 3},
        {3, 1, kRlAAKindPatch, true, 3},
        {3, 1, kRlAAKindNone, true, 1},
        // The renderer's pixel polygon serves the pixel-polygon method only
        // while it is switched on and present.
        {5, 1, kRlAAKindLightLoop, true, 0},
        {5, 0, kRlAAKindLightLoop, true, 2},
        {5, 1, kRlAAKindPatch, false, 3},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.method << " " << k.pixelPolygon << " " << k.kind);
        context->shadingMethod = k.method;
        context->pixelPolygonEnabled = k.pixelPolygon;
        context->pixelPolygonService = k.service ? reinterpret_cast<LtFunc>(PixelPolygonService) : nullptr;
        aa->activeKind = k.kind;
        // The marks are reset for each case, so an answer left from the case before cannot pass.
        range[0] = diagonal[0] = -1;
        EXPECT_EQ(LiShadingSTRange(range), 0u);
        EXPECT_EQ(range[0], k.purpose);
        range[0] = -1;
        EXPECT_EQ(LiShadingSTRangeExtended(range, diagonal), 0u);
        EXPECT_EQ(range[0], k.purpose);
        EXPECT_EQ(diagonal[0], k.purpose);
    }
    // A purpose without a method has no range.
    aa->activeKind = kRlAAKindScreenSample;
    context->shadingMethod = 3;
    aa->stRange[1] = nullptr;
    EXPECT_EQ(LiShadingSTRange(range), 0x20000102u);
    *aa = saved;
    context->shadingMethod = 0;
    context->pixelPolygonService = nullptr;
}

// A ring is handed around as a pointer to its last reference, whose next is the first. Append and
// remove return the ring's new pointer, which the caller must use from then on.
TEST_F(ShadingHelpersTest, ShaderRingsKeepTheirOrderAndCopies)
{
    // Made without Made(), because destroying the ring at the end destroys them too and the
    // fixture would release them a second time. Two share a prototype, so the order can be checked
    // only by pointer, not by name.
    LtShader shaders[3] = {LiShaderCreate(kRlColourClass, "plain"), LiShaderCreate(kRlColourClass, "plain"),
                           LiShaderCreate(kRlReflectanceClass, "matte")};
    for (LtShader s : shaders)
        ASSERT_NE(s, nullptr);
    LtShaderReference *ring = LiShaderListCreate(3, shaders);
    ASSERT_NE(ring, nullptr);
    auto members = [](LtShaderReference *r) {
        std::vector<void *> out;
        // Starts at last->next, the first member, and stops after the last one has been added. A
        // ring of one points to itself, so the loop then runs exactly once.
        auto *last = reinterpret_cast<RlGenericReference *>(r);
        for (RlGenericReference *at = last->next;; at = at->next) {
            out.push_back(at->data);
            if (at == last)
                break;
        }
        return out;
    };
    EXPECT_EQ(members(ring), (std::vector<void *>{shaders[0], shaders[1], shaders[2]}));
    // A copy of the references holds the same shaders; a deep copy others
    // of the same prototypes.
    LtShaderReference *same = LiShaderReferenceCopy(ring, 0);
    EXPECT_EQ(members(same), members(ring));
    LtShaderReference *deep = LiShaderReferenceCopy(ring, 1);
    std::vector<void *> copies = members(deep);
    ASSERT_EQ(copies.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(copies[i], shaders[i]);
        EXPECT_STREQ(RlShaderGetName(static_cast<LtShader>(copies[i])), RlShaderGetName(shaders[i]));
    }
    // The second argument says whether the shaders go with the references: 0 for the plain copy,
    // whose shaders the ring still uses, and 1 for the deep copy, which has its own.
    EXPECT_EQ(LiShaderReferenceDestroy(same, 0), 0u);
    EXPECT_EQ(LiShaderReferenceDestroy(deep, 1), 0u);
    // Removing takes the first reference off; appending puts it last.
    LtShaderReference *removed = nullptr;
    ring = LiShaderReferenceRemove(ring, &removed);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(reinterpret_cast<RlGenericReference *>(removed)->data, shaders[0]);
    EXPECT_EQ(members(ring), (std::vector<void *>{shaders[1], shaders[2]}));
    ring = LiShaderReferenceAppend(ring, removed);
    EXPECT_EQ(members(ring), (std::vector<void *>{shaders[1], shaders[2], shaders[0]}));
    LtShaderReference *single = LiShaderReferenceCreate(shaders[0]);
    EXPECT_EQ(members(single), (std::vector<void *>{shaders[0]}));
    // Destroyed with 0, since shaders[0] is also a member of the ring and is still needed there.
    EXPECT_EQ(LiShaderReferenceDestroy(single, 0), 0u);
    // The ring's own shaders go with it (the leak check sees them freed).
    EXPECT_EQ(LiShaderReferenceDestroy(ring, 1), 0u);
    EXPECT_EQ(LiShaderReferenceDestroy(nullptr, 1), 0u);
}

TEST_F(ShadingHelpersTest, PrototypeQueriesOfAShader)
{
    LtShader plain = Made(kRlColourClass, "plain");
    LtShader matte = Made(kRlReflectanceClass, "matte");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(matte, nullptr);
    EXPECT_EQ(RlShaderGetClass(plain), kRlColourClass);
    EXPECT_EQ(RlShaderGetClass(matte), kRlReflectanceClass);
    EXPECT_STREQ(RlShaderGetName(plain), "plain");
    EXPECT_STREQ(RlShaderGetName(matte), "matte");
    // "plain" shows its colour and "matte" its ambient and diffuse factors;
    // "matte"'s predefined reflectance arguments are hidden, and only the
    // arguments a shader shows are counted.
    EXPECT_EQ(RlShaderGetArgCount(plain), 1u);
    EXPECT_EQ(RlShaderGetArgCount(matte), 2u);
    EXPECT_EQ(RlShaderGetClass(nullptr), 0u);
    EXPECT_EQ(RlShaderGetName(nullptr), nullptr);
    EXPECT_EQ(RlShaderGetArgCount(nullptr), 0u);
}

namespace
{

// With the transforms module, which places primitives.
class PatchColourTest : public ShadingHelpersTest
{
protected:
    // Each fixture installs its own module and then calls its base, so the order is transforms,
    // geometry, view and shading.
    void InstallMore() override
    {
        ASSERT_EQ(LiInstallModule(LiEntryTransforms), 0u);
        ShadingHelpersTest::InstallMore();
    }
    void SetUp() override
    {
        ShadingHelpersTest::SetUp();
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNone);
        const LtFunc see = reinterpret_cast<LtFunc>(SeeVertex), paint = reinterpret_cast<LtFunc>(PatchColour);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlVertexClass,
                                       .name = "seeing",
                                       .entries = {{2, see}, {3, see}, {4, reset}}}),
                  0u);
        FakeShaderDefinition colour{.shaderClass = kRlColourClass,
                                    .name = "patch colour",
                                    .entries = {{2, paint}, {3, paint}, {4, reset}}};
        // Evaluated per sample, so a patch context may serve it.
        colour.defaultFlags[4] = 0x1;
        ASSERT_EQ(FakeShaderConstruct(colour), 0u);
        // The default vertex shader belongs to the context, so it is remembered here and put back
        // in TearDown.
        savedVertexShader = context->defaultVertexShader;
        context->defaultVertexShader = Made(kRlVertexClass, "seeing");
        material = LiMaterialCreate();
        ASSERT_NE(material, nullptr);
        LtShader colourShader = Made(kRlColourClass, "patch colour");
        LtNat32 flags = 0;
        // Checks that the flag set on the definition has reached the created shader. Without it
        // the patch-context test could fail for a reason unrelated to patches.
        ASSERT_EQ(LiShaderGetFlags(colourShader, 4, &flags), 0u);
        ASSERT_EQ(flags & 0x1, 0x1u);
        ASSERT_EQ(LiMaterialSetShader(material, colourShader), 0u);
        VerticesSeen().clear();
        p = Primitive();
        // Six vertices, at x = 0 to 5, give the last test more than the four a patch uses.
        for (int i = 0; i < 6; ++i)
            vertices.push_back(VertexAt(p, {double(i), 0, 0}));
    }
    // The context must let go of the "seeing" shader before the base TearDown destroys it, and the
    // material goes before the colour shader it was given.
    void TearDown() override
    {
        context->defaultVertexShader = savedVertexShader;
        if (material)
            LiMaterialDestroy(material);
        ShadingHelpersTest::TearDown();
    }
    LtShader savedVertexShader = nullptr;
    LtMaterial material = nullptr;
    LtPrimitive p = nullptr;
    std::vector<void *> vertices;
};

} // namespace

// Four vertices are passed, but with the contexts off there is a single evaluation, at the first
// one.
TEST_F(PatchColourTest, WithoutContextsOnlyTheFirstVertexIsEvaluated)
{
    if (auto *aa = static_cast<RlAAState *>(context->aaState))
        aa->contextsOn = 0;
    double normal[3] = {0, 0, 1}, colour[3] = {-1, -1, -1};
    context->shadingPhase = 2;
    void *primBefore = globals->prim;
    ASSERT_EQ(LiShadingEvalPatchColour(material, p, 4, vertices.data(), normal, colour), 0u);
    EXPECT_EQ(VerticesSeen(), (std::vector<void *>{vertices[0]}));
    // Red 1 is one vertex seen, and green 3 shows that the shader ran in phase 3 although the
    // caller's phase was 2, which must be back afterwards.
    EXPECT_EQ((Vec{colour[0], colour[1], colour[2]}), (Vec{1, 3, 0.5}));
    // The phase and the globals are as they were.
    EXPECT_EQ(context->shadingPhase, 2);
    EXPECT_EQ(globals->prim, primBefore);
    // N must point at the globals' own storage again; left on the caller's normal, it would dangle
    // once this test returns.
    EXPECT_EQ(globals->N, globals->storageN);
}

// The vertices are shaded with the primitive's own transform in the
// globals, and with none for a primitive without one (its transform
// property's value is the place of the key, never a transform).
TEST_F(PatchColourTest, TheVerticesAreShadedWithThePrimitivesTransform)
{
    if (auto *aa = static_cast<RlAAState *>(context->aaState))
        aa->contextsOn = 0;
    double normal[3] = {0, 0, 1}, colour[3] = {-1, -1, -1};
    TransformsSeen().clear();
    ASSERT_EQ(LiShadingEvalPatchColour(material, p, 1, vertices.data(), normal, colour), 0u);
    EXPECT_EQ(TransformsSeen(), (std::vector<void *>{nullptr}));

    // The translation (2, 3, 4) sits in elements 12 to 14, the last row as written here.
    const LtFloat shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1};
    LtTransform transform = LiTransformDefine(shift);
    ASSERT_NE(transform, nullptr);
    ASSERT_EQ(LiPrimitiveSetTransform(p, transform), 0u);
    LiTransformDestroy(transform);
    // The local handle has been given up, so the expected pointer is the one the primitive itself
    // reports.
    LtTransform held = LiPrimitiveGetTransform(p);
    ASSERT_NE(held, nullptr);
    TransformsSeen().clear();
    ASSERT_EQ(LiShadingEvalPatchColour(material, p, 1, vertices.data(), normal, colour), 0u);
    EXPECT_EQ(TransformsSeen(), (std::vector<void *>{held}));
}

// Covers a null vertex in the list, a count of zero, and a null material, normal and vertex list.
// Each refusal must come before the colour is written and must leave no phase change or saved
// globals behind.
TEST_F(PatchColourTest, BadPatchesAreRefusedAndLeaveTheColour)
{
    double normal[3] = {0, 0, 1}, colour[3] = {-1, -1, -1};
    std::vector<void *> holes = {nullptr, vertices[1]};
    EXPECT_EQ(LiShadingEvalPatchColour(material, p, 2, holes.data(), normal, colour), 0x20000012u);
    EXPECT_EQ(colour[0], -1.0);
    EXPECT_EQ(LiShadingEvalPatchColour(material, p, 0, vertices.data(), normal, colour), 0x20000012u);
    EXPECT_EQ(LiShadingEvalPatchColour(nullptr, p, 1, vertices.data(), normal, colour), 0x20000012u);
    EXPECT_EQ(LiShadingEvalPatchColour(material, p, 1, vertices.data(), nullptr, colour), 0x20000012u);
    EXPECT_EQ(LiShadingEvalPatchColour(material, p, 1, nullptr, normal, colour), 0x20000012u);
    EXPECT_EQ(colour[0], -1.0);
    EXPECT_EQ(context->shadingPhase, 2);
    EXPECT_EQ(globals->saved, nullptr);
}

TEST_F(PatchColourTest, MoreThanFourVerticesUseTheFirstFour)
{
    auto *aa = static_cast<RlAAState *>(context->aaState);
    ASSERT_NE(aa, nullptr);
    // Whether a patch context exists depends on the state the module set up, so its absence skips
    // the test rather than failing it.
    if (!aa->contexts[kRlAAKindPatch])
        GTEST_SKIP() << "no patch context in the anti-aliasing state";
    aa->contextsOn = 1;
    const LtInt32 kind = aa->activeKind;
    double normal[3] = {0, 0, 1}, colour[3] = {-1, -1, -1};
    ASSERT_EQ(LiShadingEvalPatchColour(material, p, 6, vertices.data(), normal, colour), 0u);
    EXPECT_EQ(VerticesSeen(), (std::vector<void *>{vertices[0], vertices[1], vertices[2], vertices[3]}));
    // The colour shader saw all four vertices already shaded, and its last result is what the
    // caller receives.
    EXPECT_EQ(colour[0], 4.0);
    EXPECT_EQ(aa->activeKind, kind);
    // The patch context's sampler, when one is installed, was told of four
    // vertices (without a sampler the context has no arguments to read).
    LtData count{};
    // Argument 3 is the context's vertex count, read back as a 32-bit number. The status
    // 0x20000102 is accepted as "no sampler"; with any other the call must have succeeded and the
    // count must be 4, not 6.
    const LtStatus got = LiAAContextSTGetArg(aa->contexts[kRlAAKindPatch], 3, &count);
    if (got != 0x20000102) {
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(count.value.n32, 4u);
    }
}

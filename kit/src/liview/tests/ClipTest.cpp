// Clipping and projection through the current view: the screen-point
// classification, polygon clipping in homogeneous screen space (checked
// against shapely on random triangles), clipping from bounds, the plane
// choice of a sub-image, the mappings between screen, image and world,
// and line paths drawn through the driver.
#include "ViewFixture.h"
#include "ss_entry.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{

// The segments the view draws through the driver, and the polyline ends.
std::vector<std::vector<double>> &Segments()
{
    // The list is built on first use and lives until the program ends, so segments outlast the
    // test that drew them unless they are cleared.
    static std::vector<std::vector<double>> segments;
    return segments;
}

int &PolylineEnds()
{
    static int ends = 0;
    return ends;
}

LtStatus CountEnd()
{
    ++PolylineEnds();
    return 0;
}

// The driver module's place (module 26), handing out its polyline end.
LtStatus DriverCallBacks(int set, LtNat32 slot, LtFunc *value)
{
    // Only slot 0x1A0006 of set 0 is answered. The upper half, 0x1A, is 26, the module number the
    // entry below gives. For anything else the caller's value stays untouched.
    if (set || slot != 0x1A0006)
        return 0x20000012;
    *value = reinterpret_cast<LtFunc>(CountEnd);
    return 0;
}

LtStatus DriverInitialise()
{
    return 0;
}

LtStatus DriverEntry(LtNat32 query, LtData *answer)
{
    // Static storage lets the entry outlive the call that hands it out.
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 26},
        .initialise = DriverInitialise,
        .name = "lidriver",
        .callBacks = DriverCallBacks,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

} // namespace

// The driver module's primitive call, wrapped at link time: the wrap
// records the segments the view hands the driver and passes the call on to
// the driver module, which this program links.
struct _LtDriver;
struct LtDriverPointList;
// With the linker's wrap option, calls to LiDriverImagePrimitive land in the __wrap_ function, and
// the __real_ name reaches the driver's own definition. Both names must match the wrapped symbol
// exactly, hence the C linkage.
extern "C" LtStatus __real_LiDriverImagePrimitive(_LtDriver *driver, LtNat32 flags, LtNat32 count,
                                                  const LtDriverPointList *points);
LI_EXPORT LtStatus __wrap_LiDriverImagePrimitive(_LtDriver *driver, LtNat32 flags, LtNat32 count,
                                                 const LtDriverPointList *points)
{
    // These checks run inside whichever test is drawing and are charged to it. They do not stop
    // the call, so the reads below still take place when one fails.
    EXPECT_EQ(driver, nullptr);
    EXPECT_EQ(flags, 0x404u);
    EXPECT_EQ(count, 2u);
    // The point list is only declared here, so this local type mirrors its start: two pointers,
    // image first and screen second. The cast holds only while the driver's own type keeps that
    // order.
    struct List
    {
        LtInt32 **image;
        double **screen;
    };
    const auto *list = reinterpret_cast<const List *>(points);
    EXPECT_EQ(list->image, nullptr);
    // The coordinates are copied, since the record is read after the call has returned. One
    // segment is eight doubles: x, y, z, w of the start at 0 to 3 and of the end at 4 to 7.
    std::vector<double> segment(list->screen[0], list->screen[0] + 4);
    segment.insert(segment.end(), list->screen[1], list->screen[1] + 4);
    Segments().push_back(segment);
    return __real_LiDriverImagePrimitive(driver, flags, count, points);
}

namespace
{

// Every test starts from a started system with the stub driver module installed, an evaluated 640
// by 480 view and empty driver records. The wrap and the stub write those records, and the path
// test reads them.
class ClipTest : public ViewTest
{
protected:
    void SetUp() override
    {
        // Both modules are installed between initialising and starting the system. A failed ASSERT
        // in SetUp keeps the test body from running on a half-built system.
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(DriverEntry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(RlViewStateRegister(), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiViewSetResolution(nullptr, 640, 480, 1), 0u);
        ASSERT_EQ(LiViewEvaluate(nullptr), 0u);
        // Both records are static, so what an earlier test drew would otherwise be counted here.
        Segments().clear();
        PolylineEnds() = 0;
    }
};

TEST_F(ClipTest, ClassifyScreenPoints)
{
    // The answers are 2 for all points inside, 1 for a ring across an edge and 0 for points all
    // outside one plane. A point exactly on a plane counts as outside, so the ring on x = 0 gives
    // 0, and no points at all give 2. The bounds scale with w: 1.6 with w = 2 is 0.8 and lies
    // inside.
    struct Case
    {
        const char *what;
        std::vector<double> points;
        LtNat32 expected;
    } cases[] = {
        {"none", {}, 2},
        {"all on x = 0", {0, 0.1, 0.5, 1, 0, 0.5, 0.5, 1, 0, 0.9, 0.2, 1}, 0},
        {"inside", {0.2, 0.2, 0.5, 1, 0.8, 0.2, 0.5, 1, 0.5, 0.8, 0.5, 1}, 2},
        {"across the left edge", {-0.2, 0.2, 0.5, 1, 0.8, 0.2, 0.5, 1, 0.5, 0.8, 0.5, 1}, 1},
        {"beyond the far plane", {0.2, 0.2, 1.5, 1, 0.8, 0.2, 2, 1}, 0},
        {"inside, homogeneous", {0.4, 0.4, 1, 2, 1.6, 1.6, 1, 2}, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LiViewClassifyScreenPoints(LtNat32(c.points.size() / 4), c.points.data()), c.expected)
            << c.what;
}

TEST_F(ClipTest, TriangleAcrossTheLeftEdgeBecomesAQuadrilateral)
{
    // Screen position and a colour per vertex.
    const double triangle[3][7] = {
        {-0.2, 0.5, 0.5, 1, 1, 0, 0}, {0.6, 0.2, 0.5, 1, 0, 1, 0}, {0.6, 0.8, 0.5, 1, 0, 0, 1}};
    // A convex polygon gains at most one vertex per plane, so a triangle cut by six planes has at
    // most 3 + 6 = 9 vertices, within the 16 allowed.
    double out[16 * 7], scratch[16 * 7];
    LtNat32 count = 0;
    ASSERT_EQ(RlViewClipHPolygon(3, 7, &triangle[0][0], out, scratch, 16, &count), 1u);
    ASSERT_EQ(count, 4u);
    int onEdge = 0;
    for (LtNat32 i = 0; i < count; ++i) {
        const double *v = out + 7 * i;
        // On the plane up to the rounding of the interpolation.
        if (std::fabs(v[0]) < 1e-15) {
            ++onEdge;
            // A quarter of the way from the outside vertex: its colour
            // weighs three quarters.
            EXPECT_NEAR(v[4], 0.75, 1e-12);
            // Each crossing lies on a different edge, one towards the green vertex and one towards
            // the blue. Only the sum of the two is the same for both.
            EXPECT_NEAR(v[5] + v[6], 0.25, 1e-12);
        } else {
            EXPECT_GT(v[0], 0);
        }
    }
    // Two edges leave the outside vertex, so two new vertices replace it: 3 - 1 + 2 = 4.
    EXPECT_EQ(onEdge, 2);
    // Entirely inside: the same vertices.
    const double inside[3][7] = {
        {0.2, 0.5, 0.5, 1, 1, 0, 0}, {0.6, 0.2, 0.5, 1, 0, 1, 0}, {0.6, 0.8, 0.5, 1, 0, 0, 1}};
    ASSERT_EQ(RlViewClipHPolygon(3, 7, &inside[0][0], out, scratch, 16, &count), 1u);
    ASSERT_EQ(count, 3u);
    // The comparison is bytewise: untouched vertices must come out in the same order and without
    // any rounding.
    EXPECT_EQ(std::memcmp(out, inside, sizeof inside), 0);
    // Entirely outside one plane: nothing.
    const double outside[3][7] = {
        {-0.2, 0.5, 0.5, 1, 1, 0, 0}, {-0.6, 0.2, 0.5, 1, 0, 1, 0}, {0, 0.8, 0.5, 1, 0, 0, 1}};
    // The third vertex has x = 0 exactly. It lies on the plane and must not keep the triangle
    // alive.
    EXPECT_EQ(RlViewClipHPolygon(3, 7, &outside[0][0], out, scratch, 16, &count), 0u);
    EXPECT_EQ(count, 0u);
}

// Shoelace formula on the points after division by w. The stride counts doubles per vertex, the
// modulo closes the ring, and the absolute value makes the result independent of winding.
double Area(const double *v, LtNat32 count, LtNat32 stride)
{
    double twice = 0;
    for (LtNat32 i = 0; i < count; ++i) {
        const double *a = v + stride * i, *b = v + stride * ((i + 1) % count);
        twice += a[0] / a[3] * (b[1] / b[3]) - b[0] / b[3] * (a[1] / a[3]);
    }
    return std::fabs(twice) / 2;
}

TEST_F(ClipTest, RandomTrianglesClipToShapelysIntersection)
{
    const LtNat32 rectangle[4] = {100, 539, 60, 419};
    ASSERT_EQ(LiViewSetSubImage(nullptr, rectangle), 0u);
    // The sub-image edges read through r below and the clipping planes follow from this
    // evaluation, so it has to come after the rectangle is set.
    ASSERT_EQ(LiViewEvaluate(nullptr), 0u);
    const double *r = RlViewData(nullptr)->imageMap->subImage;
    // mkdtemp writes the folder's real name over the X characters, so this must be a writable
    // array and not a pointer to a literal.
    char folder[] = "/tmp/zurtkit-view-clip-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string input = std::string(folder) + "/triangles.txt",
                      output = std::string(folder) + "/areas.txt";
    constexpr int kTriangles = 10000;
    std::mt19937_64 random(20270101);
    // Positions reach half a screen beyond each side of 0 to 1, which gives triangles inside,
    // outside and across the edges. The weight stays positive, so the division by w is always
    // defined.
    std::uniform_real_distribution<double> place(-0.5, 1.5), weight(0.5, 2);
    std::vector<double> areas;
    {
        std::FILE *f = std::fopen(input.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // Seventeen significant digits bring a double back exactly, so the script works on the
        // same numbers. The first line holds the rectangle, and each later line holds one
        // triangle.
        std::fprintf(f, "%.17g %.17g %.17g %.17g\n", r[0], r[1], r[2], r[3]);
        for (int t = 0; t < kTriangles; ++t) {
            double triangle[12];
            for (int k = 0; k < 3; ++k) {
                const double w = weight(random), x = place(random), y = place(random);
                // Homogeneous points, inside in depth.
                triangle[4 * k + 0] = x * w;
                triangle[4 * k + 1] = y * w;
                triangle[4 * k + 2] = 0.5 * w;
                triangle[4 * k + 3] = w;
                std::fprintf(f, "%.17g %.17g ", triangle[4 * k] / w, triangle[4 * k + 1] / w);
            }
            std::fprintf(f, "\n");
            double out[16 * 4], scratch[16 * 4];
            LtNat32 count = 0;
            const LtNat32 kept = RlViewClipHPolygon(3, 4, triangle, out, scratch, 16, &count);
            // A triangle clipped away still gets an entry, which keeps areas[t] in step with line
            // t of the answers.
            areas.push_back(kept ? Area(out, count, 4) : 0);
        }
        // Closing flushes the buffered lines, which the script must find complete when it runs
        // below.
        std::fclose(f);
    }
    const std::string command =
        "/usr/bin/python3 " ZURTKIT_VIEW_TEST_DIR "/clip_reference.py " + input + " " + output;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream answers(output);
    int compared = 0, cut = 0;
    for (double expected; answers >> expected; ++compared) {
        // Stops before a surplus answer would index past the end of areas. Too few answers show up
        // in the count after the loop.
        ASSERT_LT(compared, kTriangles);
        EXPECT_NEAR(areas[compared], expected, 1e-9) << "triangle " << compared;
        if (expected > 0 && areas[compared] > 0)
            ++cut;
    }
    EXPECT_EQ(compared, kTriangles);
    // Guards against a hollow pass in which nearly all areas are zero on both sides: more than
    // 2500 triangles must truly overlap the rectangle.
    EXPECT_GT(cut, kTriangles / 4);
    // The folder must be empty before rmdir can remove it. An ASSERT that fails earlier returns at
    // once and leaves the files behind.
    std::remove(input.c_str());
    std::remove(output.c_str());
    rmdir(folder);
}

TEST_F(ClipTest, ClippingFromBounds)
{
    // The default view looks from (1, 0, 0) down -x: a corner at x lies at
    // distance 1 - x along the view-plane normal.
    struct Case
    {
        // Corners from x = -9 to -1 lie at distances 2 to 10, and the expected margin is 0.008, a
        // thousandth of that depth. A flat box at distance 5 gets a thousandth of the distance,
        // 0.005. At distance 0 the margin is 0.001.
        double bounds[6];
        double nearDistance, farDistance;
    } cases[] = {{{-9, -1, -1, 1, -1, 1}, 1.992, 10.008},
                 {{-4, -4, 0, 0, 0, 0}, 4.995, 5.005},
                 {{1, 1, 0, 0, 0, 0}, -0.001, 0.001}};
    for (const Case &c : cases) {
        double n = 0, f = 0;
        ASSERT_EQ(LiViewGetBoundsClipping(nullptr, c.bounds, &n, &f), 0u);
        EXPECT_NEAR(n, c.nearDistance, 1e-12);
        EXPECT_NEAR(f, c.farDistance, 1e-12);
    }
    const double bad[6] = {0, 1, 0, std::nan(""), 0, 1};
    double n = 0, f = 0;
    EXPECT_EQ(LiViewGetBoundsClipping(nullptr, bad, &n, &f), 0x20000012u);
}

TEST_F(ClipTest, SubImageEdgeNearTheBorderClipsAtTheBorder)
{
    ASSERT_EQ(LiViewSetResolution(nullptr, 2000, 1000, 1), 0u);
    // The last column is inclusive: 999 puts the right edge at 1000 / 2000 = 0.5. Column 1 would
    // put the left edge at 0.0005, but so near the border it is expected at 0.
    const LtNat32 rectangle[4] = {1, 999, 0, 999};
    ASSERT_EQ(LiViewSetSubImage(nullptr, rectangle), 0u);
    ASSERT_EQ(LiViewEvaluate(nullptr), 0u);
    const _LtView *v = RlViewData(nullptr);
    EXPECT_EQ(v->imageMap->subImage[0], 0.0);
    EXPECT_DOUBLE_EQ(v->imageMap->subImage[1], 0.5);
    // A plane holds the factors of x, y, z and w, positive inside: right is 0.5 w - x. The view
    // keeps right at index 0 and left at index 1. The bytewise comparison also tells -0.0 from 0.
    const double left[4] = {1, 0, 0, 0}, right[4] = {-1, 0, 0, 0.5};
    EXPECT_EQ(std::memcmp(v->planes[1], left, sizeof left), 0);
    EXPECT_EQ(std::memcmp(v->planes[0], right, sizeof right), 0);
}

TEST_F(ClipTest, ScreenToImage)
{
    struct Case
    {
        double screen[4];
        // The pixel is x / w times the width, rounded down and held within the image: 1 gives 640
        // and so 639, and -3 gives 0. With w = 0 the coordinates are expected to be used
        // undivided: 0.999 * 640 = 639.36 gives 639.
        int32_t column, row;
    } cases[] = {{{0.5, 0.5, 0, 1}, 320, 240}, {{1, 1, 0, 1}, 639, 479}, {{0, 0, 0, 1}, 0, 0},
                 {{-3, 7, 0, 1}, 0, 479},      {{1, 1, 0, 2}, 320, 240}, {{0.999, 0.5, 0, 0}, 639, 240},
                 {{1.0 / 640, 0, 0, 1}, 1, 0}};
    for (const Case &c : cases) {
        int32_t pixel[2] = {-1, -1};
        EXPECT_EQ(LiViewProjectScreenToImage(c.screen, pixel), 0u);
        EXPECT_EQ(pixel[0], c.column) << c.screen[0];
        EXPECT_EQ(pixel[1], c.row) << c.screen[1];
    }
}

TEST_F(ClipTest, PixelRaysPassThePixelCentres)
{
    struct Case
    {
        LtNat32 projection;
        int32_t pixel[2];
    } cases[] = {{2, {0, 0}}, {2, {639, 479}}, {2, {320, 17}}, {1, {0, 0}}, {1, {100, 400}}};
    for (const Case &c : cases) {
        const double from[3] = {3, -4, 2}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
        ASSERT_EQ(LiViewSetPinhole(nullptr, from, to, up, c.projection, c.projection == 2 ? 50 : 6), 0u);
        ASSERT_EQ(LiViewSetResolution(nullptr, 640, 480, 1), 0u);
        double point[3], direction[3];
        ASSERT_EQ(LiViewProjectImageToWorld(c.pixel, point, direction), 0u);
        EXPECT_NEAR(vc::Length(direction), 1, 1e-12);
        // Two distances along the ray must both fall on the pixel's centre, which tests the
        // direction as well as the point. For column 0 the centre is 0.5 / 640.
        for (double along : {1.0, 3.0}) {
            double world[3], s[4];
            for (int i = 0; i < 3; ++i)
                world[i] = point[i] + along * direction[i];
            LiViewProjectWorldToScreen(world, s);
            EXPECT_NEAR(s[0] / s[3], (c.pixel[0] + 0.5) / 640, 1e-12);
            EXPECT_NEAR(s[1] / s[3], (c.pixel[1] + 0.5) / 480, 1e-12);
            int32_t back[2];
            LiViewProjectWorldToImage(world, back);
            EXPECT_EQ(back[0], c.pixel[0]);
            EXPECT_EQ(back[1], c.pixel[1]);
            // The way back uses the whole homogeneous point, depth included, so it must return
            // this very point and not just one on the same ray.
            double again[3];
            LiViewProjectScreenToWorld(s, again);
            ExpectVector(again, world[0], world[1], world[2], 1e-9);
        }
    }
}

TEST_F(ClipTest, PathsDrawClippedSegments)
{
    // The second point outside on the right: one segment cut at x = w, and
    // no polyline end.
    const double a[4] = {0.5, 0.5, 0.5, 1}, outside[4] = {1.5, 0.5, 0.5, 1}, inside[4] = {0.25, 0.75, 0.5, 1};
    LiPathBegin();
    LiPathPoint4(a);
    LiPathPoint4(outside);
    LiPathEnd();
    ASSERT_EQ(Segments().size(), 1u);
    // The segment runs from x = 0.5 to 1.5 and meets x = w halfway, at x = 1.
    const std::vector<double> cut = {0.5, 0.5, 0.5, 1, 1, 0.5, 0.5, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(Segments()[0][i], cut[i], 1e-15) << i;
    EXPECT_EQ(PolylineEnds(), 0);
    // A path whose last point lies inside gets the call.
    Segments().clear();
    LiPathBegin();
    LiPathPoint4(outside);
    LiPathPoint4(a);
    LiPathPoint4(inside);
    LiPathEnd();
    ASSERT_EQ(Segments().size(), 2u);
    EXPECT_NEAR(Segments()[0][0], 1, 1e-15);
    // The count was still 0 after the first path, so this 1 belongs to the second path alone.
    EXPECT_EQ(PolylineEnds(), 1);
    // A segment wholly outside draws nothing.
    Segments().clear();
    const double far[4] = {2, 0.5, 0.5, 1};
    LiPathBegin();
    LiPathPoint4(outside);
    LiPathPoint4(far);
    // Checked before any LiPathEnd: segments are expected at the driver as soon as their second
    // point arrives.
    EXPECT_TRUE(Segments().empty());
    // World points go through the current view's matrix.
    LiPathBegin();
    const double origin[3] = {-1, 0, 0}, nearby[3] = {-1, 0.1, 0};
    LiPathPoint3(origin);
    LiPathPoint3(nearby);
    ASSERT_EQ(Segments().size(), 1u);
    // The default view looks along the x axis, so a point on that axis projects to the middle of
    // the screen, once divided by w.
    EXPECT_NEAR(Segments()[0][0] / Segments()[0][3], 0.5, 1e-12);
}

TEST_F(ClipTest, PixelsOfAnImageWiderThanACoordinateReachSaturate)
{
    // The huge scale goes to a view of its own, so the default view keeps its size for later use.
    LtView view = LiViewCreate();
    ASSERT_EQ(LiViewSet(view), 0u);
    ASSERT_EQ(LiViewSetResolution(nullptr, 768, 576, 1), 0u);
    ASSERT_EQ(LiViewScaleImage(nullptr, 5000000), 0u); // 3.84e9 columns
    struct Case
    {
        double x;
        // A quarter of 3.84e9 columns is 960000000 and fits. Three quarters is 2.88e9, past
        // 2147483647, and must stop there instead of wrapping to a negative column.
        int32_t column;
    } cases[] = {{0.25, 960000000}, {0.75, INT32_MAX}, {1, INT32_MAX}};
    for (const Case &c : cases) {
        const double screen[4] = {c.x, 0.5, 0.5, 1};
        int32_t pixel[2] = {0, 0};
        ASSERT_EQ(LiViewProjectScreenToImage(screen, pixel), 0u);
        EXPECT_EQ(pixel[0], c.column) << c.x;
        EXPECT_EQ(pixel[1], 1440000000) << c.x;
    }
    // A box on the right half, wholly inside: its columns lie past the
    // largest coordinate.
    const double box[6] = {-0.5, -0.3, 0.2, 0.3, -0.1, 0.1};
    // The order is first column, last column, first row, last row.
    int32_t rectangle[4] = {0, 0, 0, 0};
    EXPECT_EQ(LiViewProjectBoundsToImage(box, rectangle), 2u);
    EXPECT_GT(rectangle[0], 2000000000);
    EXPECT_EQ(rectangle[1], INT32_MAX);
    EXPECT_GT(rectangle[2], 0);
    EXPECT_LE(rectangle[2], rectangle[3]);
    // Without a viewport the whole image: its last column saturates.
    int32_t viewport[4] = {0, 0, 0, 0};
    ASSERT_EQ(LiViewGetViewport(nullptr, viewport), 0u);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], INT32_MAX);
    // 576 rows scaled by 5000000 end at row 2879999999, which is past the largest coordinate, so
    // the comparison picks INT32_MAX.
    EXPECT_EQ(viewport[3], 2879999999 > INT32_MAX ? INT32_MAX : 2879999999);
    // The default view is made current again before the test's own view is destroyed, so the
    // current view never refers to a destroyed one.
    ASSERT_EQ(LiViewSet(&RlViewStateGet()->defaultView.record), 0u);
    EXPECT_EQ(LiViewDestroy(view), 0u);
}

} // namespace

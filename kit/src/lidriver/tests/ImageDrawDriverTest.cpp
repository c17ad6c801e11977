// The image-drawing driver "lidrvimg": its window, colours, scan lines,
// lines, polygons, circles, ellipses and arcs drawn into kit images, the
// real-time calls, its controls, and coordinates that no image holds.
// Pixels are pinned by hand where the cases are small; Bresenham is
// checked against the ideal line over random segments, filled polygons
// against shapely's crossings row by row, circles and ellipses against
// their equations at pixel centres.
#include "DriverFixture.h"
#include "ImagePng.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <set>
#include <sstream>

namespace
{

// A set drops duplicates and order, so two drawings compare by which pixels they cover, and size()
// counts distinct pixels even where a primitive sets one twice.
typedef std::set<std::pair<int, int>> Pixels;

// The red byte, 200, differs from the white background's 255 and from the 0 and 7 that tests put
// into the buffers beforehand, so that byte alone tells ink from the rest.
const unsigned char kInk[3] = {200, 10, 20};

// Returns what the command wrote to standard output. A pipe that can't be opened gives an empty
// string and the exit status is dropped, so a failed command shows itself only through missing
// output, which the caller has to check for.
std::string RunCommand(const std::string &command)
{
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    // A short read doesn't end the loop, only a read of nothing does. The count is passed to
    // append, so the bytes need no terminator.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Holds the driver, the images and the scratch folder of one test. Images from Make belong to the
// fixture and live until TearDown, so a test never destroys them itself. The drawing helpers
// return the driver's status unchecked, because many tests expect one other than 0.
class ImageDrawTest : public DriverTest
{
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        img_ = LiDriverFindFromName("lidrvimg");
        // A fatal failure in SetUp keeps the test body from running, so the tests use img_ without
        // checking it for null.
        ASSERT_NE(img_, nullptr);
    }
    void TearDown() override
    {
        // Images go before the base class tears down. Anything a test adds to made_ by hand, such
        // as an image read back from disk, is released here too.
        for (LtImage image : made_)
            LiImageDestroy(image);
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
        // Make switches 32-bit depths on and leaves them on. Switching them off here keeps one
        // test's setting out of the next.
        RlImageAllow32BitDepths(0);
        DriverTest::TearDown();
    }

    // Creates an image, sizes it and allocates its pixels. It uses EXPECT throughout because the
    // ASSERT macros need a void function and this one returns the image. The order counts: 32-bit
    // depths are allowed before the depth is set, and size and depth are fixed before the data is
    // allocated from them.
    LtImage Make(LtNat32 width, LtNat32 height, LtNat32 depth = 24, LtImage (*create)() = LiImageCreate)
    {
        LtImage image = create();
        EXPECT_NE(image, nullptr);
        made_.push_back(image);
        if (depth == 32)
            RlImageAllow32BitDepths(1);
        image->width = width;
        image->height = height;
        // An image that already has the wanted depth from its create function is left alone, so
        // LiImageSetDepth is called only for a real change.
        if (depth != image->depth) {
            EXPECT_EQ(LiImageSetDepth(image, depth), 0u);
        }
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        return image;
    }

    // DisplayBegin, the image attached, ImageBegin over all of it (which
    // clears it to the white background) and the ink as foreground.
    void Begin(LtImage image)
    {
        // The order is fixed: the display state comes first, the image is attached to it, and
        // ImageBegin then opens a window on that image. A failed ASSERT leaves only this helper,
        // and the test goes on with its failure recorded.
        ASSERT_EQ(LiDriverDisplayBegin(img_), 0u);
        Attach(image);
        // The limits are inclusive and both x values come before the y values, so a 10 by 10 image
        // passes 0, 9, 0, 9.
        ASSERT_EQ(LiDriverImageBegin(img_, 0, LtInt32(image->width) - 1, 0, LtInt32(image->height) - 1), 0u);
        ASSERT_EQ(LiDriverColourRGBNat8(img_, kInk), 0u);
    }
    // Changes only the target of the current display state. Every caller follows it with
    // LiDriverImageBegin, which sets the window that drawing is clipped to.
    void Attach(LtImage image)
    {
        const LtData value = RlDataPointer(image);
        ASSERT_EQ(LiDriverSetControl(img_, kLiControlDriverImage, &value), 0u);
    }

    // Address of a pixel's first byte. Rows are stride bytes apart, which may be more than width
    // times the pixel size, and the casts to size_t keep the products out of int. There is no
    // range check; some callers pass the column after the last one they want, to get the end of a
    // byte range.
    static const unsigned char *At(LtImage image, int x, int y)
    {
        return image->data + size_t(y) * image->stride + size_t(x) * RlImagePixelBytes(image->depth);
    }
    // The pixels of the ink's red byte.
    static Pixels Inked(LtImage image)
    {
        // The whole image is scanned, not just the window, so a pixel set outside the window turns
        // up in the comparison as well.
        Pixels out;
        for (int y = 0; y < int(image->height); ++y)
            for (int x = 0; x < int(image->width); ++x)
                if (At(image, x, y)[0] == kInk[0])
                    out.insert({x, y});
        return out;
    }
    static size_t InkedOnRow(LtImage image, int y)
    {
        size_t n = 0;
        for (int x = 0; x < int(image->width); ++x)
            n += At(image, x, y)[0] == kInk[0];
        return n;
    }

    LtStatus Line(LtInt32 x0, LtInt32 y0, LtInt32 x1, LtInt32 y1)
    {
        const LtInt32 a[2] = {x0, y0}, b[2] = {x1, y1};
        return LiDriverLine2(img_, a, b);
    }
    // The default flags, 0x202, ask for a filled polygon; 0x402 draws the same points as an open
    // polyline. The driver takes an array of pointers, one to each vertex's x and y, rather than a
    // flat list.
    LtStatus Polygon(const std::vector<std::pair<LtInt32, LtInt32>> &v, LtNat32 flags = 0x202)
    {
        std::vector<LtInt32> xy;
        for (auto [x, y] : v) {
            xy.push_back(x);
            xy.push_back(y);
        }
        // The pointers are taken in a second pass, once xy has its final size. Taken while xy
        // still grew, they would dangle as soon as push_back moved its storage.
        std::vector<LtInt32 *> points;
        for (size_t i = 0; i < v.size(); ++i)
            points.push_back(xy.data() + 2 * i);
        const LtDriverPointList list = {points.data(), nullptr};
        return LiDriverImagePrimitive(img_, flags, LtNat32(v.size()), &list);
    }
    // Circles, ellipses and arcs pass a plain record through the point list parameter, and the
    // flags tell the driver how to read it. The count is 1 for one record, and 0x200 added to the
    // kind asks for a fill: 0x2000 is an outline, 0x2200 a disc.
    LtStatus Circle(LtInt32 cx, LtInt32 cy, LtInt32 r, bool fill)
    {
        LtInt32 record[3] = {cx, cy, r};
        return LiDriverImagePrimitive(img_, fill ? 0x2200 : 0x2000, 1,
                                      reinterpret_cast<const LtDriverPointList *>(record));
    }
    LtStatus Ellipse(LtInt32 cx, LtInt32 cy, LtInt32 rx, LtInt32 ry, bool fill)
    {
        LtInt32 record[4] = {cx, cy, rx, ry};
        return LiDriverImagePrimitive(img_, fill ? 0x4200 : 0x4000, 1,
                                      reinterpret_cast<const LtDriverPointList *>(record));
    }
    // Unlike the circle and the ellipse, the arc's record is six doubles: centre, radii, then
    // start and end angle in degrees. Passing integers here would make the driver read wrong
    // values.
    LtStatus Arc(double cx, double cy, double rx, double ry, double from, double to)
    {
        double record[6] = {cx, cy, rx, ry, from, to};
        return LiDriverImagePrimitive(img_, 0x8000, 1, reinterpret_cast<const LtDriverPointList *>(record));
    }
    // Clears the window of the driver's current state to the background and keeps the foreground
    // colour, so ink needs no setting again. The image argument doesn't choose what is cleared; it
    // only appears in the failure message.
    void Wipe(LtImage image) { ASSERT_EQ(LiDriverClear(img_), 0u) << image; }

    // Makes the folder on first use and returns the same one afterwards. An empty TMPDIR counts as
    // unset.
    std::string Folder()
    {
        if (folder_.empty()) {
            const char *tmp = std::getenv("TMPDIR");
            folder_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/image-draw-XXXXXX";
            // mkdtemp overwrites the six X characters in place, so it is given the string's own
            // buffer and folder_ ends up holding the real name.
            EXPECT_NE(mkdtemp(folder_.data()), nullptr);
        }
        return folder_;
    }

    _LtDriver *img_ = nullptr;
    std::vector<LtImage> made_;
    // Empty until Folder() is called, which TearDown takes to mean that there is nothing to
    // delete.
    std::string folder_;
};

// The recorded message numbers in order, as text. Comparing the whole list also catches an extra
// or a missing message. Recorded() collects until it is cleared, so callers clear it just before
// the call they look at.
std::vector<std::string> Messages()
{
    std::vector<std::string> out;
    for (const RecordedDiagnostic &d : Recorded())
        out.push_back(std::to_string(d.message));
    return out;
}

} // namespace

// No display state is open here, so the name and capability have to come from the driver itself
// rather than from an image it draws into.
TEST_F(ImageDrawTest, TheDriverIsBuiltInWithItsCapabilityAndName)
{
    LtData value{};
    ASSERT_EQ(LiDriverGetControl(img_, kLiControlDriverName, &value), 0u);
    EXPECT_STREQ(value.value.str, "lidrvimg");
    ASSERT_EQ(LiDriverGetControl(img_, kLiControlDriverCapability, &value), 0u);
    EXPECT_EQ(value.type, LtTypeBitfield);
    EXPECT_EQ(value.value.n32, 7722u);
    // Without a drawing state the state's controls answer 18.
    EXPECT_EQ(LiDriverGetControl(img_, kLiControlDriverWidth, &value), 18u);
    EXPECT_EQ(LiDriverGetControl(img_, kLiControlDriverImage, &value), 18u);
}

TEST_F(ImageDrawTest, OnlyLiveKitImagesAreAttached)
{
    ASSERT_EQ(LiDriverDisplayBegin(img_), 0u);
    // A zeroed structure that the kit didn't create. It has the right type but is refused with 18.
    _LtImage stranger{};
    LtData value = RlDataPointer(&stranger);
    EXPECT_EQ(LiDriverSetControl(img_, kLiControlDriverImage, &value), 18u);
    LtImage image = Make(4, 4);
    value = RlDataPointer(image);
    // Through the module's control, which hands the image to this driver.
    ASSERT_EQ(LiControlSet(kLiControlDriverImage, &value), 0u);
    LtData got{};
    // Reading the image back from the driver proves that the module's control reached it. The
    // width comes from the attached image: 4, as Make was told.
    ASSERT_EQ(LiDriverGetControl(img_, kLiControlDriverImage, &got), 0u);
    EXPECT_EQ(got.value.ptr, image);
    ASSERT_EQ(LiDriverGetControl(img_, kLiControlDriverWidth, &got), 0u);
    EXPECT_EQ(got.value.n32, 4u);
}

TEST_F(ImageDrawTest, ControlsAnswerTheirDefaultsWithoutDisplayUtilities)
{
    LtImage image = Make(8, 6);
    Begin(image);
    // The value is a double so that one column holds both the reals and the integers exactly. The
    // three multipliers are 256 squared, 256 and 1, the place values of three base-256 digits,
    // which fits the size of 256. Rows with a status other than 0 expect no value.
    struct Case
    {
        LtNat32 code;
        LtNat32 type;
        double value;
        LtStatus status;
    } const cases[] = {
        {kLiControlDriverGamma, LtTypeFloat, 1.0, 0},
        {kLiControlDriverConversion, LtTypeEnum, 6, 0},
        {kLiControlDriverWidth, LtTypeNat32, 8, 0},
        {kLiControlDriverHeight, LtTypeNat32, 6, 0},
        {kLiControlDriverRgbBase, LtTypeInt32, 0, 0},
        {kLiControlDriverRgbSize, LtTypeInt32, 256, 0},
        {kLiControlDriverRgbRMult, LtTypeNat32, 65536, 0},
        {kLiControlDriverRgbGMult, LtTypeNat32, 256, 0},
        {kLiControlDriverRgbBMult, LtTypeNat32, 1, 0},
        {kLiControlDriverDitherAmp, LtTypeFloat, 0.0, 0},
        {0x1A001E, LtTypeNat32, 0, 0},
        {kLiControlDriverRgbRMask, LtTypeNull, 0, 258},
        {0x1A0026, LtTypeBoolean, 0, 0},
        {0x1A0002, LtTypeNull, 0, 18},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        LtData value{};
        ASSERT_EQ(LiDriverGetControl(img_, c.code, &value), c.status);
        if (c.status != 0)
            continue;
        EXPECT_EQ(value.type, c.type);
        // Reals are read from the double member and the rest as Int32, including Nat32, Enum and
        // Boolean. The largest expected value is 65536, so signed and unsigned readings agree.
        if (c.type == LtTypeFloat)
            EXPECT_EQ(value.value.d, c.value);
        else
            EXPECT_EQ(double(value.value.i32), c.value);
    }
    // The width can be set only to what it already is: 9 is refused on this image 8 wide, while 8
    // is accepted. Gamma is refused with another status, 258.
    LtData other = RlDataNat32(9);
    EXPECT_EQ(LiDriverSetControl(img_, kLiControlDriverWidth, &other), 18u);
    LtData same = RlDataNat32(8);
    EXPECT_EQ(LiDriverSetControl(img_, kLiControlDriverWidth, &same), 0u);
    LtData gamma = RlDataReal(2.2, LtTypeFloat);
    EXPECT_EQ(LiDriverSetControl(img_, kLiControlDriverGamma, &gamma), 258u);
}

TEST_F(ImageDrawTest, ImageBeginSetsTheWindowAndPostsItsDiagnostics)
{
    // Limits are inclusive on a 100 by 100 image. A window partly outside is cut and posts 590, so
    // columns 0 to 199 become 0 to 99; one wholly outside posts 589 and answers 18. Origin mode
    // subtracts the window's own corner: columns 10 to 19 and rows 5 to 9 become 0 to 9 and 0 to
    // 4.
    struct Case
    {
        const char *name;
        bool origin;
        LtInt32 x0, x1, y0, y1;
        LtStatus status;
        std::vector<std::string> messages;
        // Read only where the status is 0. The failing rows leave it empty.
        LtInt32 window[4];
    } const cases[] = {
        {"inside", false, 2, 7, 1, 3, 0, {}, {2, 7, 1, 3}},
        {"origin mode", true, 10, 19, 5, 9, 0, {}, {0, 9, 0, 4}},
        {"past the right edge", false, 0, 199, 0, 49, 0, {"590"}, {0, 99, 0, 49}},
        {"past the right and bottom", false, 50, 199, 50, 149, 0, {"590"}, {50, 99, 50, 99}},
        {"past the bottom", false, 0, 9, 90, 120, 0, {"590"}, {0, 9, 90, 99}},
        {"before the left edge", false, -5, 9, 0, 9, 0, {"590"}, {0, 9, 0, 9}},
        {"wholly right", false, 200, 300, 0, 10, 18, {"589"}, {}},
        {"wholly below", false, 0, 10, 100, 110, 18, {"589"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LtData origin = RlDataNat32(c.origin, LtTypeBoolean);
        // Set in every case, false ones included, because the control keeps its value and the
        // origin case would otherwise shift the windows after it.
        ASSERT_EQ(LiControlSet(kLiControlDriverSetAtOrigin, &origin), 0u);
        LtImage image = Make(100, 100);
        ASSERT_EQ(LiDriverDisplayBegin(img_), 0u);
        Attach(image);
        // Cleared after the image is attached, so the list holds only what ImageBegin itself
        // posts.
        Recorded().clear();
        EXPECT_EQ(LiDriverImageBegin(img_, c.x0, c.x1, c.y0, c.y1), c.status);
        EXPECT_EQ(Messages(), c.messages);
        if (c.status == 0) {
            EXPECT_EQ(image->xmin, c.window[0]);
            EXPECT_EQ(image->xmax, c.window[1]);
            EXPECT_EQ(image->ymin, c.window[2]);
            EXPECT_EQ(image->ymax, c.window[3]);
        }
        ASSERT_EQ(LiDriverDisplayEnd(img_), 0u);
    }
    // A fresh state with no image attached. The window would fit the images above, but without a
    // target the call answers 18 and posts 588.
    ASSERT_EQ(LiDriverDisplayBegin(img_), 0u);
    Recorded().clear();
    EXPECT_EQ(LiDriverImageBegin(img_, 0, 9, 0, 9), 18u);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"588"}));
    EXPECT_EQ(Recorded()[0].status, 0x40000000u);
    EXPECT_EQ(Recorded()[0].module, 26u);
}

TEST_F(ImageDrawTest, OriginModeMovesLinesToTheImageCorner)
{
    LtData origin = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(kLiControlDriverSetAtOrigin, &origin), 0u);
    LtImage image = Make(100, 100);
    // Zero differs from both the white background and the ink, so it marks bytes that neither the
    // clear nor the line has touched.
    std::memset(image->data, 0, size_t{image->stride} * image->height);
    ASSERT_EQ(LiDriverDisplayBegin(img_), 0u);
    Attach(image);
    ASSERT_EQ(LiDriverImageBegin(img_, 10, 19, 5, 9), 0u);
    ASSERT_EQ(LiDriverColourRGBNat8(img_, kInk), 0u);
    ASSERT_EQ(Line(10, 5, 19, 9), 0u);
    const Pixels drawn = Inked(image);
    // The window's corner (10, 5) is taken off both ends, which gives a line from (0, 0) to (9,
    // 4). Its longer side is 9 columns, so it has ten pixels.
    EXPECT_EQ(drawn.size(), 10u);
    EXPECT_TRUE(drawn.count({0, 0}));
    EXPECT_TRUE(drawn.count({9, 4}));
    // The clear covered the window only.
    EXPECT_EQ(At(image, 9, 4)[1], kInk[1]);
    EXPECT_EQ(At(image, 10, 0)[0], 0u);
}

TEST_F(ImageDrawTest, LinesSetBresenhamsPixelsInTheirDirection)
{
    // Ties decide these rows. From (0, 0) to (4, 2) the ideal y at x = 1 is 0.5 and goes to 1;
    // drawn from the other end it goes to 0, so a half always steps towards the end point. The
    // clipped line keeps the rounding of its full length: it passes through (0, 0) and then
    // matches the first row.
    struct Case
    {
        const char *name;
        LtInt32 x0, y0, x1, y1;
        Pixels pixels;
    } const cases[] = {
        {"shallow", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"shallow, backwards", 4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {"steep", 0, 0, 2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
        {"one point", 3, 3, 3, 3, {{3, 3}}},
        {"horizontal", 6, 8, 9, 8, {{6, 8}, {7, 8}, {8, 8}, {9, 8}}},
        {"clipped at its start", -4, -2, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"wholly outside", 20, 20, 30, 30, {}},
    };
    LtImage image = Make(10, 10);
    Begin(image);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Wipe(image);
        EXPECT_EQ(Line(c.x0, c.y0, c.x1, c.y1), 0u);
        EXPECT_EQ(Inked(image), c.pixels);
    }
}

TEST_F(ImageDrawTest, BresenhamSetsOnePixelPerMajorStepNearTheLine)
{
    constexpr int kSize = 64;
    LtImage image = Make(kSize, kSize);
    Begin(image);
    // The seed is fixed, so each run draws the same 10000 segments and a failure can be repeated.
    std::mt19937 random(104);
    std::uniform_int_distribution<int> coordinate(0, kSize - 1);
    for (int n = 0; n < 10000; ++n) {
        const int x0 = coordinate(random), y0 = coordinate(random);
        const int x1 = coordinate(random), y1 = coordinate(random);
        Wipe(image);
        ASSERT_EQ(Line(x0, y0, x1, y1), 0u);
        const Pixels drawn = Inked(image);
        // The major axis is the one with the longer run. An exact diagonal counts as shallow, and
        // either choice would give the same pixel count.
        const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
        const int major = steep ? std::abs(y1 - y0) : std::abs(x1 - x0);
        ASSERT_EQ(drawn.size(), size_t(major + 1)) << x0 << "," << y0 << " " << x1 << "," << y1;
        ASSERT_TRUE(drawn.count({x0, y0}) && drawn.count({x1, y1}));
        // The major coordinates that occur. The pixel count alone would allow two pixels on one
        // step and none on another; as many distinct steps as pixels rules that out.
        std::set<int> steps;
        for (auto [x, y] : drawn) {
            const double m = steep ? y : x, minor = steep ? x : y;
            const double a0 = steep ? y0 : x0, b0 = steep ? x0 : y0;
            const double a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
            // A single point has no major run, so its own minor coordinate is used instead of
            // dividing by zero.
            const double ideal = major == 0 ? b0 : b0 + (b1 - b0) * (m - a0) / (a1 - a0);
            // The bound includes 0.5 because a tie may go either way. For (0, 0) to (4, 2) at x =
            // 1 the ideal is 0.5, and both y = 0 and y = 1 are half a pixel off. Halves are exact
            // in a double, so no tolerance is needed.
            ASSERT_LE(std::fabs(minor - ideal), 0.5) << x0 << "," << y0 << " " << x1 << "," << y1;
            steps.insert(int(m));
        }
        ASSERT_EQ(steps.size(), size_t(major + 1));
    }
}

TEST_F(ImageDrawTest, SmallCirclesSetTheirHandComputedPixels)
{
    // A fill leaves out the last column of each row that the outline reaches. With radius 2 about
    // (5, 5) the outline's top row covers x = 4 to 6 and the fill's only 4 and 5; the middle rows
    // stop at 6 instead of 7. That makes 2 + 4 + 4 + 4 + 2 = 16 pixels.
    struct Case
    {
        const char *name;
        LtInt32 r;
        bool fill;
        Pixels pixels;
    } const cases[] = {
        {"radius 0", 0, false, {{5, 5}}},
        {"radius 1", 1, false, {{4, 5}, {6, 5}, {5, 4}, {5, 6}}},
        {"radius 2",
         2,
         false,
         {{5, 7}, {5, 3}, {7, 5}, {3, 5}, {6, 7}, {4, 7}, {6, 3}, {4, 3}, {7, 6}, {3, 6}, {7, 4}, {3, 4}}},
        {"filled radius 2",
         2,
         true,
         {{4, 3},
          {5, 3},
          {3, 4},
          {4, 4},
          {5, 4},
          {6, 4},
          {3, 5},
          {4, 5},
          {5, 5},
          {6, 5},
          {3, 6},
          {4, 6},
          {5, 6},
          {6, 6},
          {4, 7},
          {5, 7}}},
    };
    LtImage image = Make(11, 11);
    Begin(image);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Wipe(image);
        EXPECT_EQ(Circle(5, 5, c.r, c.fill), 0u);
        EXPECT_EQ(Inked(image), c.pixels);
    }
}

TEST_F(ImageDrawTest, CirclesAndEllipsesFollowTheirEquationsAtPixelCentres)
{
    constexpr int kSize = 101, kCentre = 50;
    LtImage image = Make(kSize, kSize);
    Begin(image);
    struct Case
    {
        int rx, ry;
    } const cases[] = {{6, 6}, {13, 13}, {40, 40}, {30, 12}, {9, 45}, {1, 20}};
    for (const Case &c : cases) {
        for (bool fill : {false, true}) {
            SCOPED_TRACE(std::to_string(c.rx) + "x" + std::to_string(c.ry) + (fill ? " filled" : ""));
            Wipe(image);
            if (c.rx == c.ry)
                ASSERT_EQ(Circle(kCentre, kCentre, c.rx, fill), 0u);
            else
                ASSERT_EQ(Ellipse(kCentre, kCentre, c.rx, c.ry, fill), 0u);
            const Pixels drawn = Inked(image);
            // Value of the ellipse equation with both radii grown by the given amount: at most 1
            // is inside or on the curve. For radius 6 grown by 1, the pixel at x = 57 on the
            // centre row gives 7/7 = 1 and may be set; x = 58 gives 8/7 squared and may not.
            auto level = [&](int x, int y, double grow) {
                const double u = (x - kCentre) / (c.rx + grow), v = (y - kCentre) / (c.ry + grow);
                return u * u + v * v;
            };
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const bool set = drawn.count({x, y}) != 0;
                    // No pixel further out than a pixel beyond the curve;
                    // a fill covers everything a pixel and a half inside it,
                    // an outline nothing that far inside.
                    if (level(x, y, 1.0) > 1) {
                        ASSERT_FALSE(set) << x << "," << y;
                    }
                    // Radii of 2 or less are skipped, since they have no useful interior a pixel
                    // and a half deep. For a radius of 1 the shrunken radius would be -0.5, and
                    // squaring would hide its sign.
                    if (c.rx > 2 && c.ry > 2 && level(x, y, -1.5) <= 1) {
                        ASSERT_EQ(set, fill) << x << "," << y;
                    }
                }
            if (fill && c.rx == c.ry) {
                const double area = std::numbers::pi * c.rx * c.rx;
                // The allowance is the circumference, about one pixel's width all the way round.
                // For radius 6 that is 113.1 pixels give or take 37.7.
                EXPECT_NEAR(double(drawn.size()), area, 2 * std::numbers::pi * c.rx);
            }
        }
    }
}

TEST_F(ImageDrawTest, ArcsDrawTheirQuadrantsOfTheEllipse)
{
    LtImage image = Make(61, 41);
    Begin(image);
    ASSERT_EQ(Ellipse(30, 20, 25, 15, false), 0u);
    const Pixels ellipse = Inked(image);
    ASSERT_GT(ellipse.size(), 100u);

    Wipe(image);
    // The centre and radii lose their fractions rather than being rounded: 30.7 becomes 30 and
    // 25.9 becomes 25, which is exactly the ellipse drawn above.
    ASSERT_EQ(Arc(30.7, 20.2, 25.9, 15.1, 0, 360), 0u);
    EXPECT_EQ(Inked(image), ellipse);
    Wipe(image);
    // Equal start and end angles mean the full turn, not an empty arc.
    ASSERT_EQ(Arc(30, 20, 25, 15, 45, 45), 0u);
    EXPECT_EQ(Inked(image), ellipse);

    // The four quarter arcs: each in its own quadrant, together the ellipse.
    struct Quarter
    {
        // The signs give the side of the centre on which the quarter lies. Rows grow downwards, so
        // 0 to 90 degrees is right of the centre and below it.
        double from, to;
        int sx, sy;
    } const quarters[] = {{0, 90, 1, 1}, {90, 180, -1, 1}, {180, 270, -1, -1}, {270, 360, 1, -1}};
    Pixels all;
    for (const Quarter &q : quarters) {
        SCOPED_TRACE(q.from);
        Wipe(image);
        ASSERT_EQ(Arc(30, 20, 25, 15, q.from, q.to), 0u);
        const Pixels drawn = Inked(image);
        EXPECT_GT(drawn.size(), 20u);
        for (auto [x, y] : drawn) {
            EXPECT_TRUE(ellipse.count({x, y}));
            // Zero is allowed because pixels on an axis may belong to both neighbouring quarters.
            EXPECT_GE((x - 30) * q.sx, 0) << x << "," << y;
            EXPECT_GE((y - 20) * q.sy, 0) << x << "," << y;
        }
        all.insert(drawn.begin(), drawn.end());
    }
    EXPECT_EQ(all, ellipse);

    // An arc within one quadrant, and the rest of the way round from there.
    Wipe(image);
    ASSERT_EQ(Arc(30, 20, 25, 15, 30, 60), 0u);
    const Pixels part = Inked(image);
    Wipe(image);
    // A start angle larger than the end goes on past 360, so 60 to 30 covers 330 degrees, eleven
    // times the span of the part above. Joining the two has to give the ellipse back without a gap
    // at either angle.
    ASSERT_EQ(Arc(30, 20, 25, 15, 60, 30), 0u);
    const Pixels rest = Inked(image);
    EXPECT_GT(part.size(), 3u);
    EXPECT_GT(rest.size(), part.size() * 4);
    for (auto [x, y] : part) {
        EXPECT_GT(x, 30 + 5);
        EXPECT_GT(y, 20 + 5);
    }
    Pixels both = part;
    both.insert(rest.begin(), rest.end());
    EXPECT_EQ(both, ellipse);
}

TEST_F(ImageDrawTest, PolygonsFillTheirRowsOrAnswerTheirStatus)
{
    // Fills leave out the right column and the bottom row, so the square from 0 to 4 covers 4 by 4
    // pixels. Vertices must turn clockwise on screen; the reversed, reflex and flat shapes answer
    // 2 and draw nothing. The polyline sets 5 + 5 - 1 = 9 pixels, as the corner is shared and the
    // last point isn't joined to the first.
    struct Case
    {
        const char *name;
        std::vector<std::pair<LtInt32, LtInt32>> points;
        LtNat32 flags;
        LtStatus status;
        size_t pixels;
    } const cases[] = {
        {"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 0x202, 0, 16},
        {"square the other way round", {{0, 0}, {0, 4}, {4, 4}, {4, 0}}, 0x202, 2, 0},
        {"reflex vertex", {{0, 0}, {4, 0}, {2, 2}, {4, 4}, {0, 4}}, 0x202, 2, 0},
        {"flat", {{0, 3}, {4, 3}, {8, 3}}, 0x202, 2, 0},
        {"one point", {{1, 1}}, 0x202, 18, 0},
        {"flag 8", {{0, 0}, {4, 0}, {4, 4}}, 0x20A, 258, 0},
        {"unknown kind", {{0, 0}, {4, 0}, {4, 4}}, 0x802, 256, 0},
        {"polyline", {{0, 0}, {4, 0}, {4, 4}}, 0x402, 0, 9},
    };
    LtImage image = Make(10, 10);
    Begin(image);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Wipe(image);
        EXPECT_EQ(Polygon(c.points, c.flags), c.status);
        EXPECT_EQ(Inked(image).size(), c.pixels);
    }
    Wipe(image);
    ASSERT_EQ(Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), 0u);
    // The count of 16 doesn't say where the pixels are, so this pins them to columns and rows 0 to
    // 3.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(At(image, x, y)[0] == kInk[0], x < 4 && y < 4) << x << "," << y;
}

TEST_F(ImageDrawTest, FilledPolygonsCoverShapelysCrossingsRowByRow)
{
    constexpr int kSize = 64;
    std::mt19937 random(1040);
    std::uniform_int_distribution<int> coordinate(0, kSize - 1);
    std::vector<std::vector<std::pair<LtInt32, LtInt32>>> polygons;
    // Positive when o, a, b turn clockwise on screen, where y grows downwards: (0, 0), (4, 0), (4,
    // 4) gives 4 * 4 - 0 * 4 = 16. The cast to int64_t comes first, so the products are computed
    // in 64 bits.
    auto cross = [](std::pair<LtInt32, LtInt32> o, std::pair<LtInt32, LtInt32> a,
                    std::pair<LtInt32, LtInt32> b) {
        return int64_t(a.first - o.first) * (b.second - o.second) -
               int64_t(a.second - o.second) * (b.first - o.first);
    };
    // Draws that collapse to fewer than three distinct points, or to points on one line, are
    // dropped, so the loop runs until 300 usable hulls exist.
    while (polygons.size() < 300) {
        std::vector<std::pair<LtInt32, LtInt32>> p;
        const int n = 3 + int(random() % 8);
        for (int i = 0; i < n; ++i)
            p.push_back({coordinate(random), coordinate(random)});
        // The convex hull (monotone chain), turning clockwise on screen.
        std::sort(p.begin(), p.end());
        p.erase(std::unique(p.begin(), p.end()), p.end());
        if (p.size() < 3)
            continue;
        std::vector<std::pair<LtInt32, LtInt32>> hull(2 * p.size());
        size_t k = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            // Popping on zero as well as on negative values removes points in the middle of a
            // straight edge, so only true corners stay.
            while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0)
                --k;
            hull[k++] = p[i];
        }
        // The second chain walks back from the right end. The limit t keeps the first chain and
        // its last point from being popped.
        for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
            while (k >= t && cross(hull[k - 2], hull[k - 1], p[i - 1]) <= 0)
                --k;
            hull[k++] = p[i - 1];
        }
        // The second chain ends on the point the first began with, so the last entry is a
        // duplicate and is cut off.
        hull.resize(k - 1);
        if (hull.size() >= 3)
            polygons.push_back(hull);
    }
    const std::string input = Folder() + "/polygons.txt";
    {
        std::ofstream out(input);
        for (const auto &p : polygons) {
            for (auto [x, y] : p)
                out << x << ' ' << y << ' ';
            out << '\n';
        }
    }
    // The script runs once for all polygons: one line of coordinates in for each, one line of
    // numbers out, in the same order. If Python or a module it needs is absent, the output ends
    // early and the getline assertion below reports how many answers came.
    std::istringstream oracle(RunCommand(
        "/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lidriver/tests/polygon_rows.py < '" + input + "'"));
    LtImage image = Make(kSize, kSize);
    Begin(image);
    size_t checked = 0;
    std::string line;
    for (const auto &p : polygons) {
        ASSERT_TRUE(std::getline(oracle, line)) << "the oracle answered " << checked << " polygons";
        std::istringstream row(line);
        // Each answer line starts with an area. It is read to get past it, to the row counts that
        // follow.
        double area;
        row >> area;
        Wipe(image);
        ASSERT_EQ(Polygon(p), 0u);
        LtInt32 top = kSize, bottom = 0;
        for (auto [x, y] : p) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        size_t total = 0;
        // The rows run from the top vertex up to, but not including, the bottom one, and the
        // oracle gives one count for each. The bottom row must stay empty, and comparing the total
        // with the whole image catches ink outside these rows.
        for (LtInt32 y = top; y < bottom; ++y) {
            size_t expected = 0;
            ASSERT_TRUE(row >> expected);
            ASSERT_EQ(InkedOnRow(image, y), expected) << "polygon " << checked << " row " << y;
            total += expected;
        }
        EXPECT_EQ(InkedOnRow(image, bottom), 0u);
        EXPECT_EQ(Inked(image).size(), total);
        ++checked;
    }
    EXPECT_EQ(checked, polygons.size());
}

TEST_F(ImageDrawTest, ColourBytesFollowTheImageKindAndDepth)
{
    struct Case
    {
        const char *name;
        LtImage (*create)();
        LtNat32 depth;
        bool fill;
        std::vector<int> cleared;
        // Its length also sets how many bytes are compared: 3, 4 or 1 by depth. Both byte lists
        // describe the pixel at (2, 2).
        std::vector<int> bytes;
    } const cases[] = {
        {"RGB 24 line", LiImageCreate, 24, false, {255, 255, 255}, {200, 10, 20}},
        {"RGB 24 fill", LiImageCreate, 24, true, {255, 255, 255}, {200, 10, 20}},
        {"RGB 32 line", LiImageCreate, 32, false, {255, 255, 255, 255}, {200, 10, 20, 255}},
        {"RGB 32 fill", LiImageCreate, 32, true, {255, 255, 255, 255}, {200, 10, 20, 255}},
        // An 8-bit image takes the low byte of an index for clears and
        // lines (0 without image utilities) and the red byte for fills.
        {"8-bit line", LiLirtImageCreate, 8, false, {0}, {0}},
        {"8-bit fill", LiLirtImageCreate, 8, true, {0}, {200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LtImage image = Make(6, 6, c.depth, c.create);
        ASSERT_EQ(LiDriverDisplayBegin(img_), 0u);
        Attach(image);
        ASSERT_EQ(LiDriverImageBegin(img_, 0, 5, 0, 5), 0u);
        // The clear writes the background (white, alpha 255) as a line does.
        EXPECT_EQ(std::vector<int>(At(image, 2, 2), At(image, 2, 2) + c.bytes.size()), c.cleared);
        ASSERT_EQ(LiDriverColourRGBNat8(img_, kInk), 0u);
        // The filled circle and the line both cover (2, 2), the pixel read before and after
        // drawing, so either branch is checked in the same place.
        if (c.fill)
            ASSERT_EQ(Circle(2, 2, 1, true), 0u);
        else
            ASSERT_EQ(Line(0, 2, 5, 2), 0u);
        EXPECT_EQ(std::vector<int>(At(image, 2, 2), At(image, 2, 2) + c.bytes.size()), c.bytes);
        ASSERT_EQ(LiDriverDisplayEnd(img_), 0u);
    }
}

TEST_F(ImageDrawTest, ScanLinesWriteTheWindowsRowsAndIgnoreOthers)
{
    LtData origin = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(kLiControlDriverSetAtOrigin, &origin), 0u);
    LtImage image = Make(8, 4, 32);
    // A value that no clear writes, so bytes outside the 4 by 2 window can be recognised as
    // untouched.
    std::memset(image->data, 7, size_t{image->stride} * image->height);
    ASSERT_EQ(LiDriverDisplayBegin(img_), 0u);
    Attach(image);
    ASSERT_EQ(LiDriverImageBegin(img_, 100, 103, 50, 51), 0u);
    const unsigned char rgb[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const unsigned char rgba[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Rows are named in the caller's coordinates: the window begins at row 50, so 50 goes to image
    // row 0 and 51 to row 1. Three-byte input gets alpha 255, while four-byte input keeps its own.
    // Rows outside the window answer 0 and write nothing, including 54, which would be row 4 of an
    // image with rows 0 to 3.
    EXPECT_EQ(LiDriverScanRGBNat8(img_, 50, rgb), 0u);
    EXPECT_EQ(LiDriverScanRGBANat8(img_, 51, rgba), 0u);
    EXPECT_EQ(LiDriverScanRGBNat8(img_, 49, rgb), 0u);
    EXPECT_EQ(LiDriverScanRGBNat8(img_, 54, rgb), 0u);
    // A row of the image below the window is not the window's.
    EXPECT_EQ(LiDriverScanRGBNat8(img_, 52, rgb), 0u);
    EXPECT_EQ(std::vector<int>(At(image, 0, 0), At(image, 4, 0)),
              (std::vector<int>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));
    EXPECT_EQ(std::vector<int>(At(image, 0, 1), At(image, 4, 1)),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    // Outside the window the image keeps its bytes.
    EXPECT_EQ(At(image, 4, 0)[0], 7u);
    EXPECT_EQ(At(image, 0, 2)[0], 7u);
    const LtInt32 indices[4] = {1, 2, 3, 4};
    // An RGB image has no use for colour indices while image utilities aren't running, so the call
    // is refused even for a row inside the window.
    EXPECT_EQ(LiDriverScanIndex(img_, 50, indices), 258u);
}

TEST_F(ImageDrawTest, ScanLinesOfAWindowCutAtTheLeftStartAtTheirOwnColumn)
{
    LtImage image = Make(4, 1);
    std::memset(image->data, 0, size_t{image->stride} * image->height);
    ASSERT_EQ(LiDriverDisplayBegin(img_), 0u);
    Attach(image);
    ASSERT_EQ(LiDriverImageBegin(img_, -2, 1, 0, 0), 0u);
    // The line describes columns -2 to 1 as asked for, not the cut window 0 to 1. The first two
    // pixels are skipped, so column 0 takes the third value, 3, and column 1 takes 4. Column 2
    // lies outside and stays 0.
    const unsigned char rgb[12] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    ASSERT_EQ(LiDriverScanRGBNat8(img_, 0, rgb), 0u);
    EXPECT_EQ(At(image, 0, 0)[0], 3u);
    EXPECT_EQ(At(image, 1, 0)[0], 4u);
    EXPECT_EQ(At(image, 2, 0)[0], 0u);
}

TEST_F(ImageDrawTest, DrawingWithoutATargetAnswersTwo)
{
    const LtInt32 p[2] = {1, 1};
    EXPECT_EQ(LiDriverClear(img_), 2u);
    EXPECT_EQ(LiDriverPoint2(img_, p), 2u);
    EXPECT_EQ(LiDriverColourRGBNat8(img_, kInk), 2u);
    EXPECT_EQ(LiDriverDisplayEnd(img_), 2u);
    // An open state without an image still answers 2. The answer changes only once an image is
    // attached: the HDRI image makes ImageBegin answer 256 and later drawing 258.
    ASSERT_EQ(LiDriverDisplayBegin(img_), 0u);
    EXPECT_EQ(LiDriverLine2(img_, p, p), 2u);
    EXPECT_EQ(Circle(1, 1, 1, false), 2u);
    // An HDRI image has no bytes the driver writes.
    LtImage hdri = Make(4, 4, 96, LiHDRIImageCreate);
    Attach(hdri);
    ASSERT_EQ(LiDriverImageBegin(img_, 0, 3, 0, 3), 256u);
    EXPECT_EQ(LiDriverLine2(img_, p, p), 258u);
}

TEST_F(ImageDrawTest, NestedStatesKeepTheirOwnImages)
{
    LtImage outer = Make(5, 5), inner = Make(5, 5);
    Begin(outer);
    // Opens a second state on top of the first, with its own image. Ending it brings back the
    // outer one complete, so the next line lands in the outer image in ink without attaching or
    // setting a colour again.
    Begin(inner);
    ASSERT_EQ(Line(0, 0, 4, 0), 0u);
    ASSERT_EQ(LiDriverDisplayEnd(img_), 0u);
    ASSERT_EQ(Line(0, 4, 4, 4), 0u);
    EXPECT_EQ(Inked(inner), (Pixels{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    EXPECT_EQ(Inked(outer), (Pixels{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
}

TEST_F(ImageDrawTest, RealTimeCallsAnswerByMode)
{
    LtImage image = Make(8, 8, 8, LiLirtImageCreate);
    Begin(image);
    // These three answers hold before real-time mode starts. Inside it the same cell call
    // succeeds, and a null cell pointer is accepted with it; a count of 300 is refused with 18,
    // being more than the 256 cells reported below.
    EXPECT_EQ(LiDriverSetColourCells(img_, nullptr, 0, 4), 256u);
    EXPECT_EQ(LiDriverUpdate(img_, 0), 16u);
    EXPECT_EQ(LiDriverBitBlt(img_, 0), 0u);
    ASSERT_EQ(LiDriverRtInitialise(img_), 0u);
    EXPECT_EQ(LiDriverSetColourCells(img_, nullptr, 0, 300), 18u);
    EXPECT_EQ(LiDriverSetColourCells(img_, nullptr, 0, 4), 0u);
    EXPECT_EQ(LiDriverUpdate(img_, 0), 0u);
    // Clearing is refused only while real-time mode is on; after LiDriverRtTerminate the same call
    // works again.
    EXPECT_EQ(LiDriverClear(img_), 258u);
    EXPECT_EQ(LiDriverRefresh(img_), 258u);
    LtData flag = RlDataNat32(1, LtTypeBoolean);
    // Refresh is refused until this control is set, and accepted right after.
    ASSERT_EQ(LiDriverSetControl(img_, 0x1A0026, &flag), 0u);
    EXPECT_EQ(LiDriverRefresh(img_), 0u);
    LtData cells{};
    ASSERT_EQ(LiDriverGetControl(img_, 0x1A001E, &cells), 0u);
    EXPECT_EQ(cells.value.n32, 256u);
    // The Lirt target is the image handed out.
    EXPECT_EQ(LiDriverBitBlt(img_, 0), 1u);
    ASSERT_EQ(LiDriverRtTerminate(img_), 0u);
    EXPECT_EQ(LiDriverUpdate(img_, 0), 16u);
    EXPECT_EQ(LiDriverClear(img_), 0u);
}

TEST_F(ImageDrawTest, CoordinatesNoImageHoldsDrawClippedOrAnswerAStatus)
{
    LtImage image = Make(10, 10);
    Begin(image);
    const double nan = std::nan(""), inf = HUGE_VAL;
    // The calls are wrapped in functions so that building the table draws nothing; each runs after
    // its own wipe. Extents such as INT_MIN to INT_MAX span 4294967295, more than an Int32 holds,
    // yet the diagonal still sets its 10 pixels in the image. A radius of 1000000 is drawn, while
    // an ellipse radius of (1 << 20) + 1, or 1048577, is refused.
    struct Case
    {
        const char *name;
        std::function<LtStatus()> call;
        LtStatus status;
        // SIZE_MAX stands for any number of pixels; the arc with huge angles has only its status
        // checked.
        size_t pixels;
    } const cases[] = {
        {"line across the whole plane", [&] { return Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX); }, 0, 10},
        {"line far outside", [&] { return Line(INT_MIN, 5, INT_MIN + 1, INT_MAX); }, 0, 0},
        {"point far outside",
         [&] {
             const LtInt32 p[2] = {INT_MAX, INT_MIN};
             return LiDriverPoint2(img_, p);
         },
         0, 0},
        {"circle of radius 1e9", [&] { return Circle(5, 5, 1000000000, false); }, 18, 0},
        {"filled circle of radius INT_MAX", [&] { return Circle(5, 5, INT_MAX, true); }, 18, 0},
        {"negative radius", [&] { return Circle(5, 5, -3, true); }, 18, 0},
        {"circle far outside", [&] { return Circle(INT_MAX, INT_MIN, 1000, true); }, 0, 0},
        {"circle about the window", [&] { return Circle(5, 5, 1000000, false); }, 0, 0},
        {"filled circle about the window", [&] { return Circle(5, 5, 1000000, true); }, 0, 100},
        {"ellipse wider than any image", [&] { return Ellipse(5, 5, (1 << 20) + 1, 3, true); }, 18, 0},
        {"arc with a NaN centre", [&] { return Arc(nan, 5, 3, 3, 0, 90); }, 18, 0},
        {"arc with an infinite radius", [&] { return Arc(5, 5, inf, 3, 0, 90); }, 18, 0},
        {"arc with a NaN angle", [&] { return Arc(5, 5, 3, 3, nan, 90); }, 18, 0},
        {"arc with a centre past Int32", [&] { return Arc(1e12, 5, 3, 3, 0, 90); }, 18, 0},
        {"arc with huge angles", [&] { return Arc(5, 5, 3, 3, 1e300, -1e300); }, 0, SIZE_MAX},
        {"polygon over the whole plane",
         [&] {
             return Polygon({{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}});
         },
         0, 100},
        {"thin polygon far below",
         [&] {
             return Polygon({{0, 100}, {5, INT_MAX}, {0, INT_MAX}});
         },
         0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Wipe(image);
        EXPECT_EQ(c.call(), c.status);
        if (c.pixels != SIZE_MAX) {
            EXPECT_EQ(Inked(image).size(), c.pixels);
        }
    }
}

TEST_F(ImageDrawTest, APictureOfEveryPrimitiveIsWrittenAndReadBack)
{
    LtImage image = Make(160, 120);
    Begin(image);
    const unsigned char blue[3] = {30, 60, 200}, green[3] = {20, 160, 40};
    ASSERT_EQ(Polygon({{10, 10}, {70, 20}, {60, 60}, {20, 50}}), 0u);
    ASSERT_EQ(LiDriverColourRGBNat8(img_, blue), 0u);
    ASSERT_EQ(Circle(110, 35, 25, true), 0u);
    ASSERT_EQ(LiDriverColourRGBNat8(img_, kInk), 0u);
    ASSERT_EQ(Circle(110, 35, 28, false), 0u);
    ASSERT_EQ(Ellipse(45, 90, 35, 18, false), 0u);
    ASSERT_EQ(LiDriverColourRGBNat8(img_, green), 0u);
    ASSERT_EQ(Ellipse(120, 95, 30, 15, true), 0u);
    ASSERT_EQ(LiDriverColourRGBNat8(img_, kInk), 0u);
    ASSERT_EQ(Arc(120, 95, 36, 20, 200, 340), 0u);
    // A fan of 16 lines from (80, 118). Rows grow downwards, so the sine is subtracted to point
    // them up: k = 0 ends at (155, 118) and k = 8 at (80, 78). All ends stay inside the 160 by 120
    // image.
    for (int k = 0; k < 16; ++k)
        ASSERT_EQ(Line(80, 118, 80 + int(75 * std::cos(k * std::numbers::pi / 16)),
                       118 - int(40 * std::sin(k * std::numbers::pi / 16))),
                  0u);
    const std::string path = Folder() + "/primitives.png";
    ASSERT_EQ(ImagePngWrite(image, path.c_str()), 0u);
    LtImage read = ImagePngRead(path.c_str());
    ASSERT_NE(read, nullptr);
    made_.push_back(read);
    LtBoolean equal = 0;
    // PNG loses nothing, so the image read back must equal the drawn one, not just resemble it.
    ASSERT_EQ(LiImageCompare(image, read, &equal), 0u);
    EXPECT_EQ(equal, 1u);
    // Names a file to copy the picture to for looking at; without it the picture goes when
    // TearDown deletes the folder.
    if (const char *keep = std::getenv("TK_KEEP_DRAW_PNG"))
        std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
}

TEST_F(ImageDrawTest, DisplayImagesAreDrawnInTheDisplaysColourIndices)
{
    // A colour-cube display of 6 levels (index = 36 r + 6 g + b) publishes
    // its parameters once its utilities are set up.
    LtDriver screen =
        MakeTestDriver<0>("screen", {kRlDrvDisplayBegin, kRlDrvDisplayEnd, kRlDrvImageBegin, kRlDrvScanIndex},
                          {{kLiControlDriverCapability, Typed(LtTypeBitfield, 4)},
                           {kLiControlDriverRgbSize, Typed(LtTypeInt32, 6)}});
    // The utilities are started without naming a driver, so the new screen driver has to be the
    // current one by now.
    ASSERT_EQ(LiDriverGet(), screen);
    ASSERT_EQ(LiDriverInitialiseImageUtils(3), 0u);
    LtImage display = LiDisplayImageCreate();
    made_.push_back(display);
    ASSERT_EQ(display->kind, kLiImageKindDisplay);
    ASSERT_EQ(display->depth, 8u);
    display->width = 6;
    display->height = 2;
    ASSERT_EQ(LiImageAllocateData(display), 0u);

    ASSERT_EQ(LiDriverDisplayBegin(img_), 0u);
    Attach(display);
    ASSERT_EQ(LiDriverImageBegin(img_, 0, 5, 0, 1), 0u);
    // The driver answers the display's parameters while it draws for it.
    LtData size{};
    // With an RGB target this control answered 256; while the driver draws for a display image it
    // passes on the display's own 6.
    ASSERT_EQ(LiDriverGetControl(img_, kLiControlDriverRgbSize, &size), 0u);
    EXPECT_EQ(size.value.i32, 6);
    // With 6 levels, 255 becomes level 5, so white is 36 * 5 + 6 * 5 + 5 = 215. By the same sum
    // the red below is 36 * 5 = 180 and the blue is 5.
    EXPECT_EQ(At(display, 3, 1)[0], 215u) << "the white background's index";
    const unsigned char red[3] = {255, 0, 0};
    ASSERT_EQ(LiDriverColourRGBNat8(img_, red), 0u);
    ASSERT_EQ(Line(0, 0, 5, 0), 0u);
    const unsigned char blue[18] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255};
    // The scan line comes in as RGB, three bytes a pixel, and the driver turns each pixel into one
    // index byte.
    ASSERT_EQ(LiDriverScanRGBNat8(img_, 1, blue), 0u);
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(At(display, x, 0)[0], 180u) << x;
        EXPECT_EQ(At(display, x, 1)[0], 5u) << x;
    }
    // On an RGB image the utilities stop: indices are refused again.
    LtImage rgb = Make(6, 2);
    Attach(rgb);
    ASSERT_EQ(LiDriverImageBegin(img_, 0, 5, 0, 1), 0u);
    const LtInt32 indices[6] = {};
    EXPECT_EQ(LiDriverScanIndex(img_, 0, indices), 258u);
    ASSERT_EQ(LiDriverDisplayEnd(img_), 0u);
    EXPECT_EQ(LiDriverTerminateImageUtils(), 0u);
}

TEST_F(ImageDrawTest, AScanAfterAnotherStateMovedTheImagesWindowReadsOnlyItsOwnLine)
{
    LtImage image = Make(10, 1);
    std::memset(image->data, 0, size_t{image->stride});
    ASSERT_EQ(LiDriverDisplayBegin(img_), 0u);
    Attach(image);
    ASSERT_EQ(LiDriverImageBegin(img_, 5, 9, 0, 0), 0u);
    // A nested state on the same image widens its window, then ends.
    ASSERT_EQ(LiDriverDisplayBegin(img_), 0u);
    Attach(image);
    ASSERT_EQ(LiDriverImageBegin(img_, 0, 9, 0, 0), 0u);
    ASSERT_EQ(LiDriverDisplayEnd(img_), 0u);
    // Both windows were cleared to white when they began. Zeroing the row again leaves only what
    // the scan below writes.
    std::memset(image->data, 0, size_t{image->stride});
    // The outer state's line starts at its own first column, 5.
    std::vector<unsigned char> line(30);
    // Pixel i of the line carries 1 + i in all three bytes. The outer window starts at column 5,
    // so column 5 must show 1 and column 9 must show 5, which is x - 4. Taking the start from the
    // widened window would put other values there and write into columns 0 to 4. The vector holds
    // ten pixels, though the window needs five.
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = static_cast<unsigned char>(1 + i / 3);
    ASSERT_EQ(LiDriverScanRGBNat8(img_, 0, line.data()), 0u);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(At(image, x, 0)[0], x < 5 ? 0 : x - 4) << x;
}

// The image device control takes a live kit image as the target, as the
// image control does, and answers it: a session view whose device is a
// kit image hands its device over here and the driver draws into it.
TEST_F(ImageDrawTest, TheImageDeviceIsTheTargetImage)
{
    constexpr LtNat32 kImageDevice = 0x1A000D;
    LtData got{};
    EXPECT_EQ(LiDriverGetControl(img_, kImageDevice, &got), 18u) << "no drawing state";
    ASSERT_EQ(LiDriverDisplayBegin(img_), 0u);
    _LtImage stranger{};
    LtData value = RlDataPointer(&stranger);
    EXPECT_EQ(LiDriverSetControl(img_, kImageDevice, &value), 18u);
    LtImage image = Make(5, 3);
    value = RlDataPointer(image);
    ASSERT_EQ(LiDriverSetControl(img_, kImageDevice, &value), 0u);
    ASSERT_EQ(LiDriverGetControl(img_, kImageDevice, &got), 0u);
    EXPECT_EQ(got.value.ptr, image);
    ASSERT_EQ(LiDriverGetControl(img_, kLiControlDriverImage, &got), 0u);
    EXPECT_EQ(got.value.ptr, image) << "one target for both controls";
    ASSERT_EQ(LiDriverGetControl(img_, kLiControlDriverHeight, &got), 0u);
    EXPECT_EQ(got.value.n32, 3u);
    // Drawn into: a cleared window takes the background colour.
    ASSERT_EQ(LiDriverImageBegin(img_, 0, 4, 0, 2), 0u);
    const unsigned char red[3] = {255, 0, 0};
    // Set after ImageBegin has already cleared to white, so an explicit clear is needed to bring
    // red in.
    ASSERT_EQ(LiDriverBGColourRGBNat8(img_, red), 0u);
    ASSERT_EQ(LiDriverClear(img_), 0u);
    const unsigned char *p = static_cast<const unsigned char *>(image->data);
    EXPECT_EQ(p[0], 255);
    // Red and white both start with 255, so it is the second byte that tells the new background
    // from the old.
    EXPECT_EQ(p[1], 0);
    LiDriverImageEnd(img_);
    LiDriverDisplayEnd(img_);
}

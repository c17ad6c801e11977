// The defaults the framework gives a driver that implements only a small
// core, the packed line pattern, buffered extended images and the copy of
// a kit image to a driver.
#include "DriverFixture.h"
#include "liview.h"

#include <cstring>

using Line = std::pair<LtInt32, std::vector<LtInt32>>;

// Float samples are clamped to 0..1, scaled by 255 and rounded to nearest before the driver's byte
// callback gets them: 0.5 gives 127.5 and so 128, 1.2 gives 255, -0.1 gives 0, and 0.002 gives
// 0.51 and so 1.
TEST_F(DriverTest, FloatScanLinesReachAByteDriverAsBytes)
{
    MakeTestDriver<0>("bytes");
    // Window bounds are inclusive, so columns 0 to 2 make three pixels. The scan calls take no
    // length: each row below is read for as many pixels as this window is wide.
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 2, 0, 0), 0u);
    const double row[9] = {0.5, 1.2, -0.1, 0, 1, 0.999, 0.002, 0.004, 0.49};
    EXPECT_EQ(LiDriverScanRGBFloat(nullptr, 0, row), 0u);
    ASSERT_EQ(TestDriver<0>().lines.size(), 1u);
    EXPECT_EQ(TestDriver<0>().lines[0], (Line{0, {128, 255, 0, 0, 255, 255, 1, 1, 125}}));

    // Alpha is dropped from four-channel rows: the 99s vanish and twelve bytes become nine.
    const unsigned char rgba[12] = {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99};
    EXPECT_EQ(LiDriverScanRGBANat8(nullptr, 1, rgba), 0u);
    EXPECT_EQ(TestDriver<0>().lines[1], (Line{1, {1, 2, 3, 4, 5, 6, 7, 8, 9}}));

    // Colour is not multiplied by alpha. The last pixel has alpha 0 and still arrives as 51 51 51,
    // which is 0.2 * 255.
    const double rgbaf[12] = {1, 0, 0.5, 0.3, 0, 1, 0, 1, 0.2, 0.2, 0.2, 0};
    EXPECT_EQ(LiDriverScanRGBAFloat(nullptr, 2, rgbaf), 0u);
    EXPECT_EQ(TestDriver<0>().lines[2], (Line{2, {255, 0, 128, 0, 255, 0, 51, 51, 51}}));
}

// The converting scan calls learn the row width from the framework's own ImageBegin. Without it
// they can't tell how many pixels to read, so they must fail and send nothing.
TEST_F(DriverTest, ScanConversionsNeedTheFrameworksImageBegin)
{
    MakeTestDriver<0>("bytes");
    const double row[3] = {0.5, 0.5, 0.5};
    const unsigned char rgba[4] = {1, 2, 3, 4};
    EXPECT_EQ(LiDriverScanRGBFloat(nullptr, 0, row), 256u);
    // Columns 4 to 3 describe an empty window. ImageBegin accepts it, and the failure shows up in
    // the scan calls, with 2 for RGB floats and 258 for both RGBA forms.
    ASSERT_EQ(LiDriverImageBegin(nullptr, 4, 3, 0, 0), 0u);
    EXPECT_EQ(LiDriverScanRGBFloat(nullptr, 0, row), 2u) << "no pixels";
    EXPECT_EQ(LiDriverScanRGBANat8(nullptr, 0, rgba), 258u);
    EXPECT_EQ(LiDriverScanRGBAFloat(nullptr, 0, row), 258u);

    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 0, 0, 0), 0u);
    // The unary plus turns the lambda into a plain function pointer, which the cast to LtFunc
    // needs.
    auto plain = +[](LtInt32, LtInt32, LtInt32, LtInt32) -> LtStatus { return 0; };
    // A replaced ImageBegin no longer records the window. The one-pixel window begun just before
    // doesn't count either: the scan answers 256, as it did before any begin.
    ASSERT_EQ(LiDriverSetCallBack(nullptr, kRlDrvImageBegin, reinterpret_cast<LtFunc>(plain)), 0u);
    EXPECT_EQ(LiDriverScanRGBFloat(nullptr, 0, row), 256u);
    EXPECT_TRUE(TestDriver<0>().lines.empty());
}

// Each call below lacks a callback in this driver, so its default must be built from the five it
// does have. The shared log shows which core calls came out and in what order.
TEST_F(DriverTest, DefaultsBuildColoursPointsPolylinesAndResets)
{
    MakeTestDriver<0>(
        "lines", {kRlDrvDisplayBegin, kRlDrvDisplayEnd, kRlDrvImageBegin, kRlDrvColourRGBNat8, kRlDrvLine2});
    auto &log = TestDriver<0>().log;
    // Making the driver already logs a DisplayBegin, so the log is emptied to hold just the calls
    // under test.
    log.clear();
    const double grey[3] = {0.2, 1.5, -3};
    EXPECT_EQ(LiDriverColourRGBFloat(nullptr, grey), 0u);
    // Edge flags fall back to a plain colour: 2 and 4 give black, 1 gives mid grey 128. They
    // account for the second to fourth log entries.
    EXPECT_EQ(LiDriverEdgeFlag(nullptr, 2), 0u);
    EXPECT_EQ(LiDriverEdgeFlag(nullptr, 4), 0u);
    EXPECT_EQ(LiDriverEdgeFlag(nullptr, 1), 0u);
    const LtInt32 p[2] = {3, 4};
    // A point becomes a line whose two ends are equal, logged as Line2 3 4 3 4.
    EXPECT_EQ(LiDriverPoint2(nullptr, p), 0u);
    LtInt32 a[2] = {0, 0}, b[2] = {5, 0}, c[2] = {5, 5};
    LtInt32 *points[3] = {a, b, c};
    // The first member of the list carries integer image points, the second homogeneous screen
    // points. The one not used is null.
    const LtDriverPointList list = {points, nullptr};
    // Three points make an open polyline of two segments, a to b and b to c, with no closing line
    // back to a. The two refused primitives after it add nothing to the log.
    EXPECT_EQ(LiDriverImagePrimitive(nullptr, 0x402, 3, &list), 0u);
    EXPECT_EQ(LiDriverImagePrimitive(nullptr, 0x602, 3, &list), 258u) << "not a polyline";
    EXPECT_EQ(LiDriverImagePrimitive(nullptr, 0x400, 3, &list), 258u) << "no point form";
    // Reset has no callback of its own here and is made of DisplayEnd followed by DisplayBegin, in
    // that order.
    EXPECT_EQ(LiDriverReset(nullptr), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"Colour 51 255 0", "Colour 0 0 0", "Colour 0 0 0",
                                             "Colour 128 128 128", "Line2 3 4 3 4", "Line2 0 0 5 0",
                                             "Line2 5 0 5 5", "DisplayEnd", "DisplayBegin"}));
    // Formats 0, 3, 4 and 5 are reported as supported, 1 and 2 as not. The call itself succeeds
    // either way, so the answer has to be read from the output word.
    LtNat32 supported[6];
    for (LtNat32 format = 0; format < 6; ++format)
        EXPECT_EQ(LiDriverChannelSupported(nullptr, format, &supported[format]), 0u);
    EXPECT_EQ(std::vector<LtNat32>(supported, supported + 6), (std::vector<LtNat32>{1, 0, 0, 1, 1, 1}));
}

// World and screen geometry reaches a driver of image lines through the
// current view's projection; without a view (the view module not started)
// nothing can be projected: the call fails and draws nothing.
TEST_F(DriverTest, WorldAndScreenGeometryIsProjectedThroughTheCurrentViewOrRefused)
{
    // Screen points are homogeneous.
    const double w0[3] = {0, 0, 0}, w1[3] = {0.5, 0.25, 0};
    double s0[4] = {0.1, 0.2, 0, 1}, s1[4] = {0.6, 0.4, 0, 1}, s2[4] = {0.3, 0.9, 0, 1};
    // The list takes an array of pointers to points, so the three arrays have to outlive every
    // call of draw.
    double *screen[3] = {s0, s1, s2};
    const LtDriverPointList list = {nullptr, screen};
    auto draw = [&]() {
        // A braced list evaluates its calls from left to right, so the statuses and the log
        // entries come in the order written. The log comparison below depends on that.
        return std::vector<LtStatus>{LiDriverImagePrimitive(nullptr, 0x404, 3, &list),
                                     LiDriverLine3(nullptr, w0, w1), LiDriverLine4(nullptr, s0, s1),
                                     LiDriverPoint3(nullptr, w1), LiDriverPoint4(nullptr, s2)};
    };
    MakeTestDriver<0>("lines", {kRlDrvDisplayBegin, kRlDrvImageBegin, kRlDrvLine2});
    TestDriver<0>().log.clear();
    // The polyline primitive reports the missing view with a different status from the four single
    // line and point calls.
    EXPECT_EQ(draw(), (std::vector<LtStatus>{0x20000012, 2, 2, 2, 2}));
    EXPECT_TRUE(TestDriver<0>().log.empty());

    // The first half needs a kit without the view module, so the kit is shut down and started
    // again with LiEntryView added. The driver is then made afresh for the new session.
    LiSystemTerminate();
    // A fatal assertion inside the helper returns from the helper alone. This wrapper stops the
    // test as well if the start failed.
    ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryVirtualMachine, LiEntryDriver, LiEntryView}));
    ASSERT_NE(LiViewGet(), nullptr);
    ASSERT_EQ(LiViewSetResolution(LiViewGet(), 200, 100, 1), 0u);
    MakeTestDriver<0>("lines", {kRlDrvDisplayBegin, kRlDrvImageBegin, kRlDrvLine2});
    TestDriver<0>().log.clear();
    EXPECT_EQ(draw(), (std::vector<LtStatus>{0, 0, 0, 0, 0}));
    // The lines are the view's own projections of the points.
    auto image = [](const double *at) {
        // The -1 start values can't pass for a projected pixel if the projection leaves its output
        // alone.
        LtInt32 pixel[2] = {-1, -1};
        EXPECT_EQ(LiViewProjectScreenToImage(at, pixel), 0u);
        return std::to_string(pixel[0]) + " " + std::to_string(pixel[1]);
    };
    // World points take two steps, world to screen and then screen to image. The expected text
    // comes from the view itself, so the test doesn't repeat the camera's arithmetic.
    auto world = [&](const double *at) {
        double onScreen[4];
        EXPECT_EQ(LiViewProjectWorldToScreen(at, onScreen), 0u);
        return image(onScreen);
    };
    // Five calls give six lines: two from the polyline and one from each of the others, with both
    // point forms drawn as zero-length lines.
    EXPECT_EQ(TestDriver<0>().log,
              (std::vector<std::string>{
                  "Line2 " + image(s0) + " " + image(s1), "Line2 " + image(s1) + " " + image(s2),
                  "Line2 " + world(w0) + " " + world(w1), "Line2 " + image(s0) + " " + image(s1),
                  "Line2 " + world(w1) + " " + world(w1), "Line2 " + image(s2) + " " + image(s2)}));
    // Fixed numbers anchor the comparison above, which would also hold if every projection were
    // wrong in the same way. On 200 by 100 pixels, 0.1 and 0.2 give 20 20, and 0.6 and 0.4 give
    // 120 40.
    EXPECT_EQ(image(s0), "20 20");
    EXPECT_EQ(image(s1), "120 40");
}

// Point2 is built on Line2, so a driver with no line of its own gives the same 256 for both.
TEST_F(DriverTest, Line2WithoutItsOwnGoesThroughTheNullDriver)
{
    MakeTestDriver<0>("nolines");
    const LtInt32 p[2] = {1, 1};
    EXPECT_EQ(LiDriverLine2(nullptr, p, p), 256u);
    EXPECT_EQ(LiDriverPoint2(nullptr, p), 256u);
}

TEST_F(DriverTest, PackedLinePatterns)
{
    // Lengths alternate between drawn and blank runs, so the pair count is half their number. With
    // a total length of 32 each bit is worth 1: 0x0000000F has four set bits and 28 clear ones,
    // hence 4 and 28. The two patterns without any change of bit send no lengths, and the count
    // tells them apart: 0 for all clear, 0xFFFFFFFF for all set.
    struct Case
    {
        LtNat32 pattern;
        std::vector<double> lengths;
        LtNat32 pairs;
    } cases[] = {
        {0x0000000F, {4, 28}, 1},
        {0xF0F0F0F0, {4, 4, 4, 4, 4, 4, 4, 4}, 4},
        {0x8000000F, {4, 27, 1, 27}, 2},
        {0x80000000, {1, 31}, 1},
        {0, {}, 0},
        {0xFFFFFFFF, {}, 0xFFFFFFFF},
    };
    MakeTestDriver<0>("dashes", {kRlDrvDisplayBegin, kRlDrvLinePattern});
    for (const Case &c : cases) {
        // The -1 marker shows that the callback really ran: for the two rows with no lengths, a
        // leftover empty vector would pass unnoticed.
        TestDriver<0>().pattern = {-1};
        EXPECT_EQ(LiDriverPackedLinePattern(nullptr, c.pattern, 32.0), 0u);
        EXPECT_EQ(TestDriver<0>().pattern, c.lengths) << std::hex << c.pattern;
        EXPECT_EQ(TestDriver<0>().patternCount, c.pairs) << std::hex << c.pattern;
    }
    TestDriver<0>().pattern.clear();
    // The length scales the runs. At 8.0 each of the 32 bits is worth 0.25, so 4 and 28 bits
    // become 1 and 7.
    EXPECT_EQ(LiDriverPackedLinePattern(nullptr, 0x0000000F, 8.0), 0u);
    EXPECT_EQ(TestDriver<0>().pattern, (std::vector<double>{1, 7}));
}

TEST_F(DriverTest, CopyingAnRgbImageSendsItsWindowAtItsOffset)
{
    MakeTestDriver<0>(
        "copy", {kRlDrvDisplayBegin, kRlDrvImageBegin, kRlDrvImageEnd, kRlDrvScanRGBNat8, kRlDrvImageType});
    LtImage image = LiImageCreate();
    // Width and height have to be set before the allocation, which sizes the pixel data from them.
    image->width = 4;
    image->height = 4;
    ASSERT_EQ(LiImageAllocateData(image), 0u);
    // Every byte encodes its place as row * 16 + index, so a shifted or swapped row shows up. Rows
    // are addressed through the stride, which need not equal 12.
    for (LtNat32 r = 0; r < 4; ++r)
        for (LtNat32 i = 0; i < 12; ++i)
            image->data[r * image->stride + i] = static_cast<unsigned char>(r * 16 + i);
    image->xoffset = 10;
    image->yoffset = 20;
    TestDriver<0>().log.clear();
    ASSERT_EQ(LiDriverCopyImage(nullptr, image), 0u);
    // The window is the image's offset plus its size less one: columns 10 to 13 and rows 20 to 23.
    // Scan lines carry the shifted row numbers.
    EXPECT_EQ(TestDriver<0>().log,
              (std::vector<std::string>{"ImageBegin 10 13 20 23", "ScanRGBNat8 20", "ScanRGBNat8 21",
                                        "ScanRGBNat8 22", "ScanRGBNat8 23", "ImageEnd"}));
    ASSERT_EQ(TestDriver<0>().lines.size(), 4u);
    EXPECT_EQ(TestDriver<0>().lines[2].second[0], 32);
    EXPECT_EQ(TestDriver<0>().lines[2].second[11], 43);

    EXPECT_EQ(LiDriverCopyImage(nullptr, nullptr), 18u);
    EXPECT_EQ(RecordedWith(640).size(), 1u);
    // The driver's ImageType callback is made to fail with 2. The copy passes that status on and
    // leaves one record numbered 641, where the null image left 640.
    TestDriver<0>().imageTypeAnswer = 2;
    EXPECT_EQ(LiDriverCopyImage(nullptr, image), 2u);
    EXPECT_EQ(RecordedWith(641).size(), 1u);
    // The copy doesn't take the image over, so the test still has to destroy it.
    LiImageDestroy(image);
}

TEST_F(DriverTest, CopyingAnHdriImageSendsFloatLinesAsBytes)
{
    MakeTestDriver<0>("copy");
    LtImage image = LiHDRIImageCreate();
    image->width = 2;
    image->height = 1;
    ASSERT_EQ(LiImageAllocateData(image), 0u);
    const float pixels[6] = {0.5f, 2.0f, 0.0f, 1.0f, 0.25f, -1.0f};
    // The pixel store is addressed as bytes, so the six floats, two pixels of three channels, are
    // copied in by memcpy.
    std::memcpy(image->data, pixels, sizeof pixels);
    TestDriver<0>().log.clear();
    ASSERT_EQ(LiDriverCopyImage(nullptr, image), 0u);
    EXPECT_EQ(TestDriver<0>().log,
              (std::vector<std::string>{"ImageBegin 0 1 0 0", "ScanRGBNat8 0", "ImageEnd"}));
    // The floats follow the same clamp and rounding as float scan lines: 2.0 gives 255, 0.25 gives
    // 63.75 and so 64, and -1.0 gives 0.
    EXPECT_EQ(TestDriver<0>().lines[0].second, (std::vector<LtInt32>{128, 255, 0, 255, 64, 0}));
    LiImageDestroy(image);
}

namespace
{

// Sends rows of a 2 x 4 extended RGB image, one row per call, in the order
// given; each pixel's bytes are the row number.
void SendExtRows(std::initializer_list<LtInt32> order)
{
    for (LtInt32 r : order) {
        const unsigned char row[6] = {static_cast<unsigned char>(r), static_cast<unsigned char>(r),
                                      static_cast<unsigned char>(r), static_cast<unsigned char>(r),
                                      static_cast<unsigned char>(r), static_cast<unsigned char>(r)};
        // ASSERT_EQ leaves the function with a bare return, which is why this helper has to return
        // void.
        ASSERT_EQ(LiDriverImageExt(nullptr, nullptr, 0, r, 2, 1, row), 0u);
    }
}

} // namespace

TEST_F(DriverTest, ExtendedRowsReachTheDriverInOrder)
{
    for (LtBoolean progressive : {0u, 1u}) {
        LtDriver d = MakeTestDriver<0>("rows");
        ASSERT_EQ(LiDriverSet(d), 0u);
        ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 1, 0, 3), 0u);
        // The first four fields are the inclusive window, two columns by four rows, and the fifth
        // is the progressive flag that this loop varies.
        const LtDriverExtDescriptor descriptor = {0, 1, 0, 3, progressive, 0, nullptr};
        ASSERT_EQ(LiDriverImageBeginExt(nullptr, &descriptor, nullptr), 0u);
        auto &log = TestDriver<0>().log;
        log.clear();
        SendExtRows({2, 3});
        EXPECT_TRUE(log.empty()) << "nothing before the top rows are in";
        // Row 0 is the next one due. A progressive image passes it on at once, while the other
        // kind goes on holding it.
        SendExtRows({0});
        if (progressive) {
            EXPECT_EQ(log, (std::vector<std::string>{"ScanRGBNat8 0"}));
        } else {
            EXPECT_TRUE(log.empty());
        }
        SendExtRows({1});
        ASSERT_EQ(LiDriverImageEndExt(nullptr, nullptr), 0u);
        // Whatever the arrival order 2, 3, 0, 1, the driver sees rows 0 to 3, each once. In the
        // progressive case row 0 isn't sent again at the end.
        EXPECT_EQ(log, (std::vector<std::string>{"ScanRGBNat8 0", "ScanRGBNat8 1", "ScanRGBNat8 2",
                                                 "ScanRGBNat8 3"}))
            << progressive;
        const auto &lines = TestDriver<0>().lines;
        ASSERT_EQ(lines.size(), 4u);
        for (LtInt32 r = 0; r < 4; ++r)
            EXPECT_EQ(lines[r], (Line{r, std::vector<LtInt32>(6, r)}));
        // The next round makes a new driver in the same test slot, so this one has to go first.
        ASSERT_EQ(LiDriverDestroy(d), 0u);
    }
}

// A driver that takes extended rows straight through (capability 8) may
// begin its image while another driver's buffered image is open: the next
// pass over the open image keeps that image's window, so rows outside it
// are refused rather than written past the buffer, and its rows reach
// their driver at their own places.
TEST_F(DriverTest, AStraightThroughBeginLeavesAnOpenBufferedImageItsWindow)
{
    LtDriver buffered = MakeTestDriver<0>("rows");
    LtDriver straight =
        MakeTestDriver<1>("straight", CoreCallbacks(), {{kLiControlDriverCapability, Typed(LtTypeNat32, 8)}});
    ASSERT_EQ(LiDriverSet(buffered), 0u);
    const LtDriverExtDescriptor small = {0, 1, 0, 3, 0, 0, nullptr};
    ASSERT_EQ(LiDriverImageBeginExt(nullptr, &small, nullptr), 0u);
    ASSERT_EQ(LiDriverSet(straight), 0u);
    // This window lies far from the small one. If it replaced the open image's window, row
    // 0x7FFFFF00 would be accepted for a buffer of just four rows.
    const LtDriverExtDescriptor tall = {0, 1, 0x7FFFFF00, 0x7FFFFFF0, 0, 0, nullptr};
    ASSERT_EQ(LiDriverImageBeginExt(nullptr, &tall, nullptr), 0u);
    // This ends the straight driver's image and leaves the buffered one open.
    ASSERT_EQ(LiDriverImageEndExt(nullptr, nullptr), 0u);
    ASSERT_EQ(LiDriverSet(buffered), 0u);
    ASSERT_EQ(LiDriverImageBeginExt(nullptr, &small, nullptr), 0u) << "the next pass over the open image";
    const unsigned char row[6] = {};
    EXPECT_EQ(LiDriverImageExt(nullptr, nullptr, 0, 100, 2, 1, row), 0x20000012u)
        << "outside the open window";
    EXPECT_EQ(LiDriverImageExt(nullptr, nullptr, 0, 0x7FFFFF00, 2, 1, row), 0x20000012u);
    TestDriver<0>().lines.clear();
    SendExtRows({0, 1, 2, 3});
    ASSERT_EQ(LiDriverImageEndExt(nullptr, nullptr), 0u);
    const auto &lines = TestDriver<0>().lines;
    ASSERT_EQ(lines.size(), 4u);
    for (LtInt32 r = 0; r < 4; ++r)
        EXPECT_EQ(lines[r].first, r);
    EXPECT_TRUE(TestDriver<1>().lines.empty());
}

// Rows before a begin, rows outside the window and areas too large to buffer each have their own
// status, and a refused row must not spoil the image that is open.
TEST_F(DriverTest, ExtendedImageMisuse)
{
    MakeTestDriver<0>("rows");
    const unsigned char row[6] = {};
    EXPECT_EQ(LiDriverImageExt(nullptr, nullptr, 0, 0, 2, 1, row), 18u);
    EXPECT_EQ(LiDriverImageEndExt(nullptr, nullptr), 0x20000010u);
    const LtDriverExtDescriptor descriptor = {0, 1, 0, 3, 0, 0, nullptr};
    ASSERT_EQ(LiDriverImageBeginExt(nullptr, &descriptor, nullptr), 0u);
    // The blocks stick out on the left, above, on the right and below the window of columns 0 to 1
    // and rows 0 to 3. In the last one, adding the row count to y would overflow a signed 32-bit
    // integer. The row array holds a single row, so the two-row block has to be refused before its
    // bytes are read.
    struct Case
    {
        LtInt32 x, y;
        LtNat32 width, rows;
    } outside[] = {{-1, 0, 2, 1}, {0, -1, 2, 1}, {1, 0, 2, 1}, {0, 3, 2, 2}, {0, 0x7FFFFFFF, 1, 1}};
    for (const Case &c : outside)
        EXPECT_EQ(LiDriverImageExt(nullptr, nullptr, c.x, c.y, c.width, c.rows, row), 0x20000012u)
            << c.x << c.y;
    EXPECT_EQ(LiDriverImageEndExt(nullptr, nullptr), 0u);
    const LtDriverExtDescriptor depth = {0, 1, 0, 3, 0, 1, nullptr};
    ASSERT_EQ(LiDriverImageBeginExt(nullptr, &depth, nullptr), 0u);
    // The row is accepted with status 0 although its format isn't used, so a caller may send such
    // channels without handling an error.
    EXPECT_EQ(LiDriverImageExt(nullptr, nullptr, 0, 0, 2, 1, row), 0u) << "an ignored format";
    EXPECT_EQ(LiDriverImageEndExt(nullptr, nullptr), 0u);

    // A window wider than the area: the buffered rows would be read past
    // their end, so they are refused and nothing reaches the driver.
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 9, 0, 3), 0u);
    TestDriver<0>().lines.clear();
    ASSERT_EQ(LiDriverImageBeginExt(nullptr, &descriptor, nullptr), 0u);
    // Storing the row succeeds because it fits the buffer. The mismatch with the ten-pixel
    // ImageBegin window is reported when the image is ended.
    EXPECT_EQ(LiDriverImageExt(nullptr, nullptr, 0, 0, 2, 1, row), 0u);
    EXPECT_EQ(LiDriverImageEndExt(nullptr, nullptr), 0x20000012u);
    EXPECT_TRUE(TestDriver<0>().lines.empty());
    const LtDriverExtDescriptor huge = {0, 0x7FFFFFF0, 0, 0x7FFFFFF0, 0, 4, nullptr};
    EXPECT_EQ(LiDriverImageBeginExt(nullptr, &huge, nullptr), 0x20000006u) << "an area no buffer can hold";
}

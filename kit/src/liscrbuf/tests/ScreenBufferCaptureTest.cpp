// The current buffer between the renderers and the current driver, over
// the real driver module and its image-drawing driver "lidrvimg": lines
// sent to the driver land in the buffer and in the driver's image, capture
// only keeps them from the driver, a display reproduces the buffer in a
// fresh image, and images are copied in and made from a buffer.
#include "ScreenBufferTestFixture.h"

namespace
{

// Sends an image's rows to the driver as RGB float lines over the
// rectangle.
LtStatus Send(_LtDriver *driver, LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1, double seed)
{
    // Statuses are OR-ed and sending goes on after a failure, so the result is 0 exactly when each
    // call answered 0. A nonzero result may mix several codes, which is why callers compare it
    // with 0.
    LtStatus status = LiDriverImageBegin(driver, x0, x1, y0, y1);
    // Both bounds are inclusive: x from 10 to 19 gives 10 pixels and 30 doubles.
    std::vector<double> line(3 * size_t(x1 - x0 + 1));
    for (LtInt32 y = y0; y <= y1; ++y) {
        // Values stay in [0, 1) and depend on the row, so a line stored in the wrong row shows up.
        // With seed 0.2, row 5 starts at 0.2 + 0.55 = 0.75.
        for (size_t i = 0; i < line.size(); ++i)
            line[i] = std::fmod(seed + 0.37 * double(i) + 0.11 * y, 1.0);
        status |= LiDriverScanRGBFloat(driver, y, line.data());
    }
    return status | LiDriverImageEnd(driver);
}

TEST_F(ScreenBufferTest, CapturedLinesLandInTheBufferAndReachTheDriver)
{
    LtImage seen = Image(100, 50);
    _LtDriver *driver = DriveInto(seen);
    LtScreenBuffer b = Make(100, 50, LI_SCREEN_BUFFER_COLOUR);
    ASSERT_EQ(LiScreenBufferSet(b), 0u);
    EXPECT_EQ(LiScreenBufferGet(), b);
    ASSERT_EQ(Send(driver, 10, 19, 5, 9, 0.2), 0u);
    LtNat32 sub[4];
    ASSERT_EQ(LiScreenBufferGetSubImage(b, sub), 0u);
    // The rectangle of the driver's image begin has become the buffer's sub-image, in the order
    // x0, x1, y0, y1, inclusive.
    EXPECT_EQ(std::vector<LtNat32>(sub, sub + 4), (std::vector<LtNat32>{10, 19, 5, 9}));
    // The buffer's sub-image as bytes equals the driver's image there.
    LtImage made = LiScreenBufferCreateImage(b);
    ASSERT_NE(made, nullptr);
    images_.push_back(made);
    ASSERT_EQ(made->width, 10u);
    ASSERT_EQ(made->height, 5u);
    // Row y of the made image corresponds to row y + 5 of the driver's. The offset of 30 bytes
    // skips the 10 pixels left of the rectangle, and the length of 30 covers its 10 pixels. Each
    // image uses its own stride.
    for (LtNat32 y = 0; y < 5; ++y)
        EXPECT_EQ(0, std::memcmp(made->data + size_t{y} * made->stride,
                                 seen->data + size_t{y + 5} * seen->stride + 30, 30))
            << "row " << y;
    // Unset: the driver's own callbacks are back, nothing is captured.
    ASSERT_EQ(LiScreenBufferSet(nullptr), 0u);
    for (LtNat32 code : {kRlDrvImageBegin, kRlDrvScanRGBFloat, kRlDrvScanRGBAFloat, kRlDrvScanRGBNat8})
        EXPECT_NE(LiCallBackGet(code), nullptr);
    // The capture left the sub-image at 10 to 19 by 5 to 9, and scan rows count from the
    // sub-image. Widening it to the whole buffer makes row 5 the first captured row and fills all
    // 300 bytes.
    const LtNat32 whole[4] = {0, 99, 0, 49};
    ASSERT_EQ(LiScreenBufferSetSubImage(b, whole), 0u);
    std::vector<unsigned char> before(3 * 100);
    ASSERT_EQ(LiScreenBufferGetScanRGBNat8(b, 5, before.data()), 0u);
    // The new seed matters: row 5 would now start at 0.25 instead of 0.75, so a line still being
    // captured would change the bytes read below.
    ASSERT_EQ(Send(driver, 10, 19, 5, 9, 0.7), 0u);
    std::vector<unsigned char> after(3 * 100);
    ASSERT_EQ(LiScreenBufferGetScanRGBNat8(b, 5, after.data()), 0u);
    EXPECT_EQ(before, after);
    LiDriverDisplayEnd(driver);
}

TEST_F(ScreenBufferTest, CaptureOnlySendsTheDriverNothing)
{
    LtImage seen = Image(20, 10);
    _LtDriver *driver = DriveInto(seen);
    ASSERT_EQ(LiDriverImageBegin(driver, 0, 19, 0, 9), 0u);
    // Taken after an image begin sent while no buffer was set, so whatever that call does to the
    // image is already part of the reference.
    const std::vector<unsigned char> white = Bytes(seen);
    LtScreenBuffer b = Make(20, 10, LI_SCREEN_BUFFER_COLOUR);
    ASSERT_EQ(LiScreenBufferSet(b), 0u);
    const LtData on = Flag(true);
    LtData controlSet{};
    ASSERT_EQ(LiEntryScreenBuffer(1, &controlSet), 0u);
    ASSERT_EQ(reinterpret_cast<LtControlSetFunc>(controlSet.value.func)(0x450064, &on), 0u);
    ASSERT_EQ(Send(driver, 0, 19, 0, 9, 0.4), 0u);
    EXPECT_EQ(Bytes(seen), white) << "the driver's image is unchanged";
    // With capture only on, a display still answers success but leaves the driver's image alone.
    EXPECT_EQ(LiScreenBufferDisplay(b), 0u);
    EXPECT_EQ(Bytes(seen), white);
    double line[3 * 20];
    ASSERT_EQ(LiScreenBufferGetScanRGBFloat(b, 3, line), 0u);
    // Row 3 starts at 0.4 + 3 * 0.11 = 0.73. The comparison is in doubles, so a layer that rounded
    // to bytes would fail it.
    EXPECT_DOUBLE_EQ(line[0], std::fmod(0.4 + 0.33, 1.0)) << "the buffer has the line";
}

TEST_F(ScreenBufferTest, DisplayIntoAFreshImageReproducesTheBuffer)
{
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "RGBA lines" : "RGB lines");
        LtScreenBuffer b =
            Make(6, 4, LtNat32{LI_SCREEN_BUFFER_COLOUR} | (alpha ? LtNat32{LI_SCREEN_BUFFER_ALPHA} : 0u));
        for (LtNat32 r = 0; r < 4; ++r) {
            double line[18];
            // The values are sixteenths from 0 to 1 with both ends included: in row 0, i = 0 gives
            // 0, i = 1 gives 13/16 and i = 13 gives 1.
            for (int i = 0; i < 18; ++i)
                line[i] = (i * 13 + r * 7) % 17 / 16.0;
            ASSERT_EQ(LiScreenBufferSetScanRGBFloat(b, r, line), 0u);
        }
        LtImage target = Image(6, 4);
        _LtDriver *driver = DriveInto(target);
        ASSERT_EQ(LiScreenBufferDisplay(b), 0u);
        LtImage made = LiScreenBufferCreateImage(b);
        ASSERT_NE(made, nullptr);
        images_.push_back(made);
        // One image came through the driver and the other straight from the buffer, so equality
        // needs both paths to round to bytes alike.
        EXPECT_EQ(Bytes(target), Bytes(made));
        LiDriverDisplayEnd(driver);
        LiScreenBufferDestroy(b);
    }
}

TEST_F(ScreenBufferTest, CopyImageWithNegativeOffsetsClipsToTheSubImage)
{
    LtImage image = Image(4, 4);
    // Each component gets its own value, from 0 up to 48 + 12 + 2 = 62, so a shift by one pixel,
    // row or component can be seen.
    for (LtNat32 y = 0; y < 4; ++y)
        for (LtNat32 x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                image->data[y * image->stride + 3 * x + c] = static_cast<unsigned char>(16 * y + 4 * x + c);
    image->xoffset = -2;
    image->yoffset = -1;
    LtScreenBuffer b = Make(5, 5, LI_SCREEN_BUFFER_COLOUR);
    ASSERT_EQ(LiScreenBufferCopyImage(b, image), 0u);
    for (LtNat32 y = 0; y < 5; ++y) {
        unsigned char row[15];
        ASSERT_EQ(LiScreenBufferGetScanRGBNat8(b, y, row), 0u);
        for (LtNat32 x = 0; x < 5; ++x) {
            // Offsets of -2 and -1 cut off two columns and one row, leaving 2 by 3 pixels. Buffer
            // pixel (0, 0) takes image pixel (2, 1), whose first component is 16 + 8 = 24; pixels
            // outside stay 0.
            const bool inside = x < 2 && y < 3;
            const int expected = inside ? 16 * (y + 1) + 4 * (x + 2) : 0;
            EXPECT_EQ(row[3 * x], expected) << x << "," << y;
        }
    }
    // At offset 5 the image starts just past the last column, 4, so nothing overlaps and the copy
    // is refused rather than answered as an empty success.
    image->xoffset = 5;
    EXPECT_EQ(LiScreenBufferCopyImage(b, image), 0x20000012u);
    // Put back so that the next refusal comes from the depth, not from the offset. The single
    // record of 715 also shows that the offset refusal did not post that number.
    image->xoffset = 0;
    LiImageSetDepth(image, 8);
    EXPECT_EQ(LiScreenBufferCopyImage(b, image), 0x20000012u);
    EXPECT_EQ(RecordedWith(715).size(), 1u);
    EXPECT_EQ(LiScreenBufferCopyImage(b, nullptr), 0x20000012u);
    EXPECT_EQ(RecordedWith(750).size(), 1u);
}

TEST_F(ScreenBufferTest, SetRefusesBuffersWithoutColour)
{
    LtScreenBuffer b = Make(4, 4, LI_SCREEN_BUFFER_DEPTH);
    EXPECT_EQ(LiScreenBufferSet(b), 0x20000012u);
    EXPECT_EQ(RecordedWith(710).size(), 1u);
    EXPECT_EQ(LiScreenBufferGet(), nullptr);
}

// Destroying the current buffer unsets it first: the driver gets its own
// callbacks back and no hook writes into the released record.
TEST_F(ScreenBufferTest, DestroyingTheCurrentBufferUnsetsIt)
{
    LtImage seen = Image(8, 8);
    _LtDriver *driver = DriveInto(seen);
    // Must be read before the buffer is set, because setting replaces the callback. Comparing with
    // this pointer later proves that the very same function came back, not just some function.
    LtFunc own = LiCallBackGet(kRlDrvScanRGBFloat);
    LtScreenBuffer b = Make(8, 8, LI_SCREEN_BUFFER_COLOUR);
    ASSERT_EQ(LiScreenBufferSet(b), 0u);
    EXPECT_NE(LiCallBackGet(kRlDrvScanRGBFloat), own);
    ASSERT_EQ(LiScreenBufferDestroy(b), 0u);
    EXPECT_EQ(LiScreenBufferGet(), nullptr);
    EXPECT_EQ(LiCallBackGet(kRlDrvScanRGBFloat), own);
    // Lines must still go through once the buffer is gone; a hook left behind would reach a
    // destroyed record here.
    EXPECT_EQ(Send(driver, 0, 7, 0, 7, 0.1), 0u);
}

TEST_F(ScreenBufferTest, RenderDepthRefusesABufferOfAnotherSize)
{
    // No buffer is current yet. This refusal and the size mismatch below answer the same status,
    // so the diagnostic numbers 757 and 758 tell them apart.
    EXPECT_EQ(RlScreenBufferRenderView(), 0x20000012u);
    EXPECT_EQ(RecordedWith(757).size(), 1u);
    ASSERT_EQ(LiViewSetResolution(nullptr, 320, 240, 1.0), 0u);
    LtScreenBuffer b = Make(640, 480, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_DEPTH);
    ASSERT_EQ(LiScreenBufferSet(b), 0u);
    EXPECT_EQ(RlScreenBufferRenderView(), 0x20000012u);
    EXPECT_EQ(RecordedWith(758).size(), 1u);
}

TEST_F(ScreenBufferTest, ReadImageOfAMissingFileAnswersNone)
{
    // A null name and a file that cannot be found both answer null, but post different
    // diagnostics, 751 and 752.
    EXPECT_EQ(LiScreenBufferReadImage(nullptr), nullptr);
    EXPECT_EQ(RecordedWith(751).size(), 1u);
    EXPECT_EQ(LiScreenBufferReadImage("/nonexistent/none.png"), nullptr);
    EXPECT_EQ(RecordedWith(752).size(), 1u);
}

} // namespace

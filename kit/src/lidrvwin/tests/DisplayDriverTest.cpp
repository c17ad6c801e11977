// The display driver over the real driver framework on Qt's offscreen
// platform: a picture sent row by row and grabbed from the window equals
// the source (ImageMagick's compare counts no differing pixel), buffering
// keeps the window unchanged until image end, lines merge into one
// polyline with its end pixel, rows outside the image are ignored, and the
// controls, diagnostics, pointer and interrupt answer as the driver says.
#include "WinDriverFixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstring>
#include <random>

namespace
{

// Sends rows, lines and primitives through the driver calls, then reads the pixels back from a
// widget grab and compares them with the expected colours. StartWith must come first, with 0 for
// the driver's own window and 1 for a window the application supplies. Controls and gamma are set
// before the image they affect, and drawing calls come between image begin and image end. Grabs
// happen both inside and after an image, since some tests check what is not yet visible. The two
// colours carry a full alpha byte because pixel() on a Format_RGB32 image returns opaque values.
constexpr QRgb kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

class DisplayDriverTest : public WinDriverTest
{
protected:
    // Sends an RGB picture (3 bytes a pixel, row after row) through the
    // driver as one image.
    void SendPicture(const std::vector<unsigned char> &rgb, int width, int height, bool end = true)
    {
        // The bounds are inclusive, so a width of 64 is sent as columns 0 to 63. A failed ASSERT
        // leaves just this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(LiDriverImageBegin(nullptr, 0, width - 1, 0, height - 1), 0u);
        for (int y = 0; y < height; ++y)
            ASSERT_EQ(LiDriverScanRGBNat8(nullptr, y, &rgb[size_t(y) * width * 3]), 0u);
        // Passing end as false leaves the image open, so the caller can look at the window before
        // image end and must end the image itself.
        if (end) {
            ASSERT_EQ(LiDriverImageEnd(nullptr), 0u);
        }
    }
    static std::vector<unsigned char> Noise(int width, int height)
    {
        // The fixed seed produces the same picture on every run, so a failure can be repeated. The
        // cast keeps the low eight bits of each number.
        std::mt19937 random(11);
        std::vector<unsigned char> rgb(size_t(width) * height * 3);
        for (auto &b : rgb)
            b = static_cast<unsigned char>(random());
        return rgb;
    }
    QImage Grab()
    {
        QWidget *window = LiDrvWinPictureWidget();
        EXPECT_NE(window, nullptr);
        // Pending events are handled first so that queued updates reach the window before the
        // grab. With no window the check above fails without stopping the test, and a null image
        // is returned.
        QCoreApplication::processEvents();
        return window ? window->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
    }
    void Line(int x0, int y0, int x1, int y1)
    {
        const LtInt32 a[2] = {x0, y0}, b[2] = {x1, y1};
        ASSERT_EQ(LiDriverLine2(nullptr, a, b), 0u);
    }
};

TEST_F(DisplayDriverTest, CopiedPictureGrabbedFromTheWindowIsExact)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    SetGamma(1.0);
    // StartWith(0) has already begun the display, and a second begin without an end still answers
    // 0.
    ASSERT_EQ(LiDriverDisplayBegin(nullptr), 0u);
    constexpr int kWidth = 64, kHeight = 48;
    std::vector<unsigned char> rgb = Noise(kWidth, kHeight);
    ASSERT_NO_FATAL_FAILURE(SendPicture(rgb, kWidth, kHeight));
    const QImage grabbed = Grab();
    ASSERT_EQ(grabbed.size(), QSize(kWidth, kHeight));
    // This constructor copies nothing: the image reads the vector's memory, so rgb must stay alive
    // and unchanged until the file is saved.
    const QImage source(rgb.data(), kWidth, kHeight, kWidth * 3, QImage::Format_RGB888);
    const std::string a = Folder() + "source.png", b = Folder() + "window.png";
    ASSERT_TRUE(source.save(QString::fromStdString(a)));
    ASSERT_TRUE(grabbed.save(QString::fromStdString(b)));
    // The AE metric is printed on the error stream, hence the redirection into the captured
    // output; "null:" discards the difference picture. The result is compared as text, so an error
    // message fails the test as well.
    EXPECT_EQ(TkTestCommandOutput("compare -metric AE '" + a + "' '" + b + "' null: 2>&1"), "0");
    EXPECT_EQ(LiDriverDisplayEnd(nullptr), 0u);
}

TEST_F(DisplayDriverTest, KitImageCopiedToTheDriverIsExactInTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    SetGamma(1.0);
    constexpr int kWidth = 37, kHeight = 23;
    LtImage image = LiImageCreate();
    // The size has to be in place before the data is allocated, because the allocation depends on
    // it.
    image->width = kWidth;
    image->height = kHeight;
    ASSERT_EQ(LiImageAllocateData(image), 0u);
    const std::vector<unsigned char> rgb = Noise(kWidth, kHeight);
    // Rows are copied one at a time because the destination advances by the image's stride, which
    // may be larger than the 37 * 3 = 111 bytes of pixels in a row.
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(image->data + size_t(y) * image->stride, &rgb[size_t(y) * kWidth * 3], kWidth * 3);
    ASSERT_EQ(LiDriverCopyImage(nullptr, image), 0u);
    // Destroying the image before the grab proves that the window no longer needs the caller's
    // pixels once the copy call has returned.
    LiImageDestroy(image);
    const QImage grabbed = Grab();
    ASSERT_EQ(grabbed.size(), QSize(kWidth, kHeight));
    // The explicit row length matters here: 111 bytes is not a multiple of four, and without it
    // QImage would assume rows padded to 112 bytes and skew the picture.
    const QImage source(rgb.data(), kWidth, kHeight, kWidth * 3, QImage::Format_RGB888);
    const std::string a = Folder() + "copied.png", b = Folder() + "window.png";
    ASSERT_TRUE(source.save(QString::fromStdString(a)));
    ASSERT_TRUE(grabbed.save(QString::fromStdString(b)));
    EXPECT_EQ(TkTestCommandOutput("compare -metric AE '" + a + "' '" + b + "' null: 2>&1"), "0");
}

TEST_F(DisplayDriverTest, BufferingShowsNothingBeforeImageEnd)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    SetGamma(1.0);
    SetModuleBoolean(kLiControlDriverBuffering, true);
    ASSERT_EQ(LiDriverDisplayBegin(nullptr), 0u);
    std::vector<unsigned char> rgb(size_t(8) * 4 * 3, 0);
    // The image stays open. Its zero bytes are black pixels, so any row or line that reached the
    // window early would show against the white background.
    ASSERT_NO_FATAL_FAILURE(SendPicture(rgb, 8, 4, false));
    Line(0, 0, 7, 3);
    QImage before = Grab();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(before.pixel(x, y), kWhite) << x << "," << y;
    ASSERT_EQ(LiDriverImageEnd(nullptr), 0u);
    QImage after = Grab();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(after.pixel(x, y), kBlack) << x << "," << y;
}

TEST_F(DisplayDriverTest, ConsecutiveLinesMergeIntoOnePolylineWithItsEndPixel)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    SetGamma(1.0);
    ASSERT_EQ(LiDriverDisplayBegin(nullptr), 0u);
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 19, 0, 9), 0u);
    // The second line starts at (9, 5), where the first one ends, and that shared point is what
    // lets the driver join them.
    Line(0, 5, 9, 5);
    Line(9, 5, 9, 0);
    // Still pending: nothing drawn yet.
    QImage pending = Grab();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(pending.pixel(x, y), kWhite) << x << "," << y;
    // A line that does not continue the polyline draws it first.
    Line(15, 8, 15, 8);
    QImage drawn = Grab();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            // Expected are ten pixels in row 5, six in column 9 sharing (9, 5), and the single
            // point (15, 8): 16 in all. Pixel (9, 0) is the polyline's end, and the zero-length
            // line must still mark its one pixel.
            const bool on = (y == 5 && x <= 9) || (x == 9 && y <= 5) || (x == 15 && y == 8);
            EXPECT_EQ(drawn.pixel(x, y), on ? kBlack : kWhite) << x << "," << y;
        }
    EXPECT_EQ(LiDriverImageEnd(nullptr), 0u);
}

TEST_F(DisplayDriverTest, RowsOutsideTheImageAreIgnored)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    SetGamma(1.0);
    ASSERT_EQ(LiDriverDisplayBegin(nullptr), 0u);
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 9, 0, 9), 0u);
    std::vector<unsigned char> row(30, 0);
    // Row 10 is the first one past the inclusive bound 9, and 400 lies far beyond it. Both answer
    // 0, and row 9 staying white shows that a row outside is dropped and not clamped to the last
    // one.
    EXPECT_EQ(LiDriverScanRGBNat8(nullptr, 10, row.data()), 0u);
    EXPECT_EQ(LiDriverScanRGBNat8(nullptr, 400, row.data()), 0u);
    const QImage grabbed = Grab();
    EXPECT_EQ(grabbed.pixel(0, 9), kWhite);
    EXPECT_EQ(LiDriverImageEnd(nullptr), 0u);
}

TEST_F(DisplayDriverTest, SetAtOriginMovesTheImageToTheStoreCorner)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    SetGamma(1.0);
    SetModuleBoolean(kLiControlDriverSetAtOrigin, true);
    // The store is made exactly as large as the image, 10 by 10, so coordinates from 20 and 30
    // upwards would miss it entirely without the move to the origin.
    const LtData w = RlDataNat32(10), h = RlDataNat32(10);
    ASSERT_EQ(LiDriverSetControl(driver_, kLiControlDriverWidth, &w), 0u);
    ASSERT_EQ(LiDriverSetControl(driver_, kLiControlDriverHeight, &h), 0u);
    ASSERT_EQ(LiDriverDisplayBegin(nullptr), 0u);
    ASSERT_EQ(LiDriverImageBegin(nullptr, 20, 29, 30, 39), 0u);
    std::vector<unsigned char> row(30, 0);
    // Rows keep their image coordinates: row 30 minus the lower bound 30 lands in store row 0, and
    // columns 20 to 29 land in 0 to 9. Row 31 is not sent, so store row 1 keeps the background.
    ASSERT_EQ(LiDriverScanRGBNat8(nullptr, 30, row.data()), 0u);
    ASSERT_EQ(LiDriverImageEnd(nullptr), 0u);
    const QImage grabbed = Grab();
    EXPECT_EQ(grabbed.pixel(0, 0), kBlack);
    EXPECT_EQ(grabbed.pixel(9, 0), kBlack);
    EXPECT_EQ(grabbed.pixel(0, 1), kWhite);
}

TEST_F(DisplayDriverTest, ImageBeginBeforeDisplayBeginIsRefused)
{
    // Making the driver current began its display: end it first.
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    ASSERT_EQ(LiDriverDisplayEnd(nullptr), 0u);
    EXPECT_EQ(LiDriverImageBegin(nullptr, 0, 9, 0, 9), 18u);
    EXPECT_TRUE(WinDiagnosed(491));
    ASSERT_EQ(LiDriverDisplayBegin(nullptr), 0u);
    EXPECT_EQ(LiDriverImageBegin(nullptr, 0, 9, 0, 9), 0u);
}

TEST_F(DisplayDriverTest, EmbeddedModeDrawsIntoTheApplicationWindow)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(1));
    SetGamma(1.0);
    EXPECT_EQ(LiDrvWinConsoleWidget(), nullptr);
    ASSERT_EQ(LiDriverDisplayBegin(nullptr), 0u);
    // The display has begun but no window has been supplied yet, so the image is refused with 18
    // and diagnostic 492. The same call succeeds inside SendPicture once the control is set.
    EXPECT_EQ(LiDriverImageBegin(nullptr, 0, 9, 0, 9), 18u);
    EXPECT_TRUE(WinDiagnosed(492));

    QWidget host;
    host.resize(40, 30);
    // The driver is given the address of this record and later hands the same address back, so the
    // record and the host widget must outlive their use by the driver.
    LtWinDrvWindow window{};
    window.widget = &host;
    const LtData pointer = RlDataPointer(&window);
    ASSERT_EQ(LiDriverSetControl(driver_, RL_WN_CONTROL_WINDOW, &pointer), 0u);
    const LtData x = RlDataNat32(5), y = RlDataNat32(6);
    ASSERT_EQ(LiDriverSetControl(driver_, RL_WN_CONTROL_XOFFSET, &x), 0u);
    ASSERT_EQ(LiDriverSetControl(driver_, RL_WN_CONTROL_YOFFSET, &y), 0u);
    std::vector<unsigned char> rgb(size_t(4) * 2 * 3, 0);
    ASSERT_NO_FATAL_FAILURE(SendPicture(rgb, 4, 2));
    // The size came from the image, as diagnostic 493 says.
    EXPECT_TRUE(WinDiagnosed(493));
    const QImage grabbed = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(grabbed.pixel(5, 6), kBlack);
    // The last pixel of the 4 x 2 image is at 5 + 4 - 1 = 8 across and 6 + 2 - 1 = 7 down; the
    // next checks step just outside that rectangle.
    EXPECT_EQ(grabbed.pixel(8, 7), kBlack);
    // The store is the image's 4 x 2 at the offsets; the rest is the host's.
    EXPECT_NE(grabbed.pixel(9, 7), kBlack);
    EXPECT_NE(grabbed.pixel(4, 6), kBlack);
    EXPECT_NE(grabbed.pixel(5, 8), kBlack);
    // The same control answers the record, which the OpenGL driver reads.
    LtData back{};
    ASSERT_EQ(LiDriverGetControl(driver_, RL_WN_CONTROL_WINDOW, &back), 0u);
    EXPECT_EQ(back.value.ptr, &window);
    // No pointer in embedded mode.
    LtNat32 state = 7;
    LtInt32 px = 0, py = 0;
    EXPECT_EQ(LiDrvWinGetPointingDevice(&state, &px, &py), 16u);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(LiDriverDisplayEnd(nullptr), 0u);
}

// An application window that was smaller than the image when the driver
// first drew into it shows the whole image once it has grown: its store
// follows the window's size, and no row below the first size is dropped.
TEST_F(DisplayDriverTest, AnApplicationWindowThatGrewShowsEveryRow)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(1));
    SetGamma(1.0);
    ASSERT_EQ(LiDriverDisplayBegin(nullptr), 0u);
    QWidget host;
    // The host starts four rows shorter than the image. The first picture is accepted in that
    // state, and the second one follows the resize so that rows 2 to 5 have somewhere to go.
    host.resize(8, 2);
    LtWinDrvWindow window{};
    window.widget = &host;
    const LtData pointer = RlDataPointer(&window);
    ASSERT_EQ(LiDriverSetControl(driver_, RL_WN_CONTROL_WINDOW, &pointer), 0u);
    const std::vector<unsigned char> rgb = Noise(8, 6);
    ASSERT_NO_FATAL_FAILURE(SendPicture(rgb, 8, 6));
    host.resize(8, 6);
    ASSERT_NO_FATAL_FAILURE(SendPicture(rgb, 8, 6));
    const QImage grabbed = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(grabbed.size(), QSize(8, 6));
    int wrong = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // The byte offset counts whole rows of eight pixels first: pixel (3, 2) starts at (2 *
            // 8 + 3) * 3 = 57.
            const unsigned char *p = &rgb[(size_t(y) * 8 + x) * 3];
            wrong += grabbed.pixel(x, y) != qRgb(p[0], p[1], p[2]);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(LiDriverDisplayEnd(nullptr), 0u);
}

TEST_F(DisplayDriverTest, ControlsAnswerAsTheDriverKeepsThem)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(1));
    LtData v{};
    ASSERT_EQ(LiDriverGetControl(driver_, kLiControlDriverName, &v), 0u);
    EXPECT_STREQ(v.value.str, "lidrvwin");
    ASSERT_EQ(LiDriverGetControl(driver_, kLiControlDriverCapability, &v), 0u);
    EXPECT_EQ(v.value.n32, 0x3A0Fu);
    ASSERT_EQ(LiDriverGetControl(driver_, RL_WN_CONTROL_PALETTE_CELLS, &v), 0u);
    EXPECT_EQ(v.value.n32, 0u);
    const LtData spare = RlDataNat32(77);
    ASSERT_EQ(LiDriverSetControl(driver_, RL_WN_CONTROL_SPARE_2, &spare), 0u);
    ASSERT_EQ(LiDriverGetControl(driver_, RL_WN_CONTROL_SPARE_2, &v), 0u);
    EXPECT_EQ(v.value.n32, 77u);
    // A scale outside the user unit is refused with 592 and kept.
    const LtData scale = RlDataReal(3.0);
    // The call itself still answers 0; the refusal shows in the diagnostic and in the scale
    // staying at 1.0.
    ASSERT_EQ(LiDriverSetControl(driver_, RL_WN_CONTROL_SCALE, &scale), 0u);
    EXPECT_TRUE(WinDiagnosed(592));
    ASSERT_EQ(LiDriverGetControl(driver_, RL_WN_CONTROL_SCALE, &v), 0u);
    EXPECT_DOUBLE_EQ(v.value.d, 1.0);
    // Unit 4 is the one that takes its scale from the control, so it has to be selected before the
    // same value 3.0 is accepted.
    const LtData user = RlDataNat32(4, LtTypeEnum);
    ASSERT_EQ(LiDriverSetControl(driver_, RL_WN_CONTROL_LOGICAL_UNITS, &user), 0u);
    ASSERT_EQ(LiDriverSetControl(driver_, RL_WN_CONTROL_SCALE, &scale), 0u);
    ASSERT_EQ(LiDriverGetControl(driver_, RL_WN_CONTROL_SCALE, &v), 0u);
    EXPECT_DOUBLE_EQ(v.value.d, 3.0);
    // The driver's own answer for an unknown control.
    EXPECT_EQ(driver_->control_get(0x1A0030, &v), 0x102u);
    EXPECT_EQ(driver_->control_set(0x1A0030, &v), 0x102u);
}

TEST_F(DisplayDriverTest, CtrlCInTheWindowInterrupts)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    ASSERT_EQ(LiDriverDisplayBegin(nullptr), 0u);
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 9, 0, 9), 0u);
    EXPECT_EQ(LiDriverCheckInterrupt(nullptr), 0u);
    QWidget *window = LiDrvWinPictureWidget();
    ASSERT_NE(window, nullptr);
    // The window exists only after image begin, so that call precedes the post. The following
    // check delivers the key, reports 64 once and clears the interrupt.
    QCoreApplication::postEvent(window,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "\x03"));
    EXPECT_EQ(LiDriverCheckInterrupt(nullptr), 64u);
    EXPECT_EQ(LiDriverCheckInterrupt(nullptr), 0u);
}

TEST_F(DisplayDriverTest, ButtonsAndMotionBecomeThePointingState)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    ASSERT_EQ(LiDriverDisplayBegin(nullptr), 0u);
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 19, 0, 19), 0u);
    QWidget *window = LiDrvWinPictureWidget();
    ASSERT_NE(window, nullptr);
    LtNat32 state = 0;
    LtInt32 x = 0, y = 0;
    ASSERT_EQ(LiDrvWinGetPointingDevice(&state, &x, &y), 0u);
    // The mask leaves out 0x100000 and 0x200000, the motion and inside bits, which depend on where
    // the real pointer happens to be.
    EXPECT_EQ(state & 0xFFFFF, 0x22222u);
    QCoreApplication::postEvent(window,
                                new QMouseEvent(QEvent::MouseButtonPress, QPointF(4, 7), QPointF(4, 7),
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    LtNat32 changed = 0;
    // The press is already queued, so this call has an event to return. The state goes from
    // 0x22222 to 0x22221, and the two differ in the bits 0x3 that are checked in changed.
    ASSERT_EQ(LiDrvWinNextPointingDevice(&state, &x, &y, &changed), 0u);
    EXPECT_EQ(state & 0xFFFFF, 0x22000u | 0x1 | 0x20 | 0x200);
    EXPECT_EQ(changed & 0x3, 0x3u);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 7);
    ASSERT_EQ(LiDrvWinGetPointingDevice(&state, &x, &y), 0u);
    EXPECT_TRUE(state & 0x200000); // inside the image rectangle
    EXPECT_FALSE(state & 0x100000);
}

} // namespace

namespace
{

// Adds nothing to the fixture; it gives the primitive tests a suite name of their own while they
// keep the picture, grab and line helpers.
class DisplayPrimitiveTest : public DisplayDriverTest
{};

TEST_F(DisplayPrimitiveTest, PolygonsAndCirclesFillInTheDrawingColour)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    SetGamma(1.0);
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 29, 0, 29), 0u);
    const unsigned char red[3] = {255, 0, 0};
    ASSERT_EQ(LiDriverColourRGBNat8(nullptr, red), 0u);
    LtInt32 corners[4][2] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    // The driver takes an array of pointers, one for each point, and not the coordinates in one
    // block, so the corner array must live through the call.
    LtInt32 *list[4] = {corners[0], corners[1], corners[2], corners[3]};
    LtDriverPointList polygon{list, nullptr};
    ASSERT_EQ(LiDriverImagePrimitive(nullptr, 0x600 | 0x2, 4, &polygon), 0u);
    // The three values are the centre (20, 20) and the radius 4. Pixel (17, 20) is three away and
    // filled; (20, 26) is six away and stays white.
    LtInt32 circle[3] = {20, 20, 4};
    LtInt32 *values[1] = {circle};
    LtDriverPointList block{values, nullptr};
    ASSERT_EQ(LiDriverImagePrimitive(nullptr, 0x2200, 1, &block), 0u);
    // Neither integer nor view points, and an unknown kind.
    EXPECT_EQ(LiDriverImagePrimitive(nullptr, 0x600, 4, &polygon), 0x100u);
    EXPECT_EQ(LiDriverImagePrimitive(nullptr, 0x1000, 1, &block), 0x100u);
    ASSERT_EQ(LiDriverImageEnd(nullptr), 0u);
    const QImage grabbed = Grab();
    const QRgb kRed = 0xFFFF0000;
    EXPECT_EQ(grabbed.pixel(5, 5), kRed);
    EXPECT_EQ(grabbed.pixel(2, 2), kRed);
    EXPECT_EQ(grabbed.pixel(10, 5), kWhite);
    EXPECT_EQ(grabbed.pixel(20, 20), kRed);
    EXPECT_EQ(grabbed.pixel(17, 20), kRed);
    EXPECT_EQ(grabbed.pixel(20, 26), kWhite);
    EXPECT_EQ(grabbed.pixel(15, 15), kWhite);
}

TEST_F(DisplayPrimitiveTest, ThickLinesScaleWithTheUserUnit)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    SetGamma(1.0);
    const LtData user = RlDataNat32(4, LtTypeEnum), scale = RlDataReal(2.0);
    // The unit must be set before the scale, since a scale given under another unit is refused and
    // 1.0 would remain.
    ASSERT_EQ(LiDriverSetControl(driver_, RL_WN_CONTROL_LOGICAL_UNITS, &user), 0u);
    ASSERT_EQ(LiDriverSetControl(driver_, RL_WN_CONTROL_SCALE, &scale), 0u);
    const LtData w = RlDataNat32(30), h = RlDataNat32(30);
    ASSERT_EQ(LiDriverSetControl(driver_, kLiControlDriverWidth, &w), 0u);
    ASSERT_EQ(LiDriverSetControl(driver_, kLiControlDriverHeight, &h), 0u);
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 29, 0, 29), 0u);
    // A line from (1, 5) to (10, 5) lands from (2, 10) to (20, 10).
    Line(1, 5, 10, 5);
    ASSERT_EQ(LiDriverImageEnd(nullptr), 0u);
    const QImage grabbed = Grab();
    EXPECT_EQ(grabbed.pixel(2, 10), kBlack);
    EXPECT_EQ(grabbed.pixel(20, 10), kBlack);
    EXPECT_EQ(grabbed.pixel(1, 10), kWhite);
    EXPECT_EQ(grabbed.pixel(21, 10), kWhite);
    EXPECT_EQ(grabbed.pixel(10, 5), kWhite);
}

} // namespace

namespace
{

TEST_F(DisplayDriverTest, ClosingTheWindowEndsItUntilTheNextImage)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 9, 0, 9), 0u);
    QWidget *window = LiDrvWinPictureWidget();
    ASSERT_NE(window, nullptr);
    window->close();
    // The closed widget is deleted through a deferred-delete event, which processEvents does not
    // deliver outside a running loop, so it is sent by type. The local pointer is dangling from
    // here on and must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(LiDrvWinPictureWidget(), nullptr);
    std::vector<unsigned char> row(30, 0);
    EXPECT_EQ(LiDriverScanRGBNat8(nullptr, 0, row.data()), 18u);
    EXPECT_EQ(LiDriverRefresh(nullptr), 18u);
    LtNat32 state = 1;
    LtInt32 x = 0, y = 0;
    EXPECT_EQ(LiDrvWinGetPointingDevice(&state, &x, &y), 16u);
    EXPECT_EQ(state, 0u);
    // Image end still answers 0 without a window. The next image begin then creates a new one, and
    // rows are accepted again.
    ASSERT_EQ(LiDriverImageEnd(nullptr), 0u);
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 9, 0, 9), 0u);
    EXPECT_NE(LiDrvWinPictureWidget(), nullptr);
    EXPECT_EQ(LiDriverScanRGBNat8(nullptr, 0, row.data()), 0u);
}

TEST_F(DisplayDriverTest, AWiderImageInTheSameWindowConvertsWholeRows)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    SetGamma(1.0);
    const LtData w = RlDataNat32(40), h = RlDataNat32(4);
    ASSERT_EQ(LiDriverSetControl(driver_, kLiControlDriverWidth, &w), 0u);
    ASSERT_EQ(LiDriverSetControl(driver_, kLiControlDriverHeight, &h), 0u);
    // This narrow image of four columns comes first so that anything sized for its rows would be
    // too small for the 40 columns that follow.
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 3, 0, 3), 0u);
    ASSERT_EQ(LiDriverImageEnd(nullptr), 0u);
    // Same window, an image rectangle ten times as wide.
    std::vector<unsigned char> row(40 * 3, 0);
    // Byte 117 is the red value of column 39, the last pixel. It can turn red only if the row is
    // converted to its very end.
    row[39 * 3] = 255;
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 39, 0, 3), 0u);
    ASSERT_EQ(LiDriverScanRGBNat8(nullptr, 1, row.data()), 0u);
    ASSERT_EQ(LiDriverImageEnd(nullptr), 0u);
    const QImage grabbed = Grab();
    EXPECT_EQ(grabbed.pixel(39, 1), 0xFFFF0000);
    EXPECT_EQ(grabbed.pixel(20, 1), kBlack);
    EXPECT_EQ(grabbed.pixel(20, 2), kWhite);
}

} // namespace

namespace
{

TEST_F(DisplayDriverTest, ColoursSetBeforeDisplayBeginApplyWhenItBegins)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    SetGamma(1.0);
    ASSERT_EQ(LiDriverDisplayEnd(nullptr), 0u);
    // Ending the display may have left diagnostics behind; clearing them makes the later check
    // speak for the two colour calls alone.
    WinDiagnostics().clear();
    const unsigned char green[3] = {0, 255, 0}, grey[3] = {60, 60, 60};
    EXPECT_EQ(LiDriverColourRGBNat8(nullptr, green), 0u);
    EXPECT_EQ(LiDriverBGColourRGBNat8(nullptr, grey), 0u);
    EXPECT_TRUE(WinDiagnostics().empty());
    ASSERT_EQ(LiDriverDisplayBegin(nullptr), 0u);
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 9, 0, 9), 0u);
    Line(0, 0, 9, 0);
    ASSERT_EQ(LiDriverImageEnd(nullptr), 0u);
    const QImage grabbed = Grab();
    EXPECT_EQ(grabbed.pixel(4, 0), 0xFF00FF00);
    // The background colour fills the image area that the line does not touch, so both colours set
    // while the display was ended have taken effect.
    EXPECT_EQ(grabbed.pixel(4, 4), qRgb(60, 60, 60));
}

} // namespace

namespace
{

TEST_F(DisplayDriverTest, OwnWindowKeepsTheImageAspectWhenShrunk)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 39, 0, 19), 0u);
    QWidget *window = LiDrvWinPictureWidget();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(40, 20));
    EXPECT_EQ(window->maximumSize(), QSize(40, 20));
    // Narrower: the height follows.
    window->resize(20, 20);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(20, 10));
    // Lower: the width follows.
    window->resize(20, 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(10, 5));
    // Never larger than the image.
    window->resize(80, 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(40, 20));
}

} // namespace

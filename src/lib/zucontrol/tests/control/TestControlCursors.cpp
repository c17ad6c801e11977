// The control's cursors: every entry of the cursor table but the arrow is a
// picture of the control's own, each a different one, with its hot spot
// where the figure points: the middle of a crosshair, the tip of the pencil
// and of the finger, the wiping edge of the eraser, the centre of a
// navigation figure.
#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <set>
#include <string>

#include "ControlTestKit.h"
#include "control/ControlStartup.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32Cursor.h"

using namespace controltest;

namespace
{

// How a cursor's hot spot is found on its picture.
enum class Spot
{
    eCENTRE,     // on the figure's ink (the middle of a navigation figure)
    eCROSSHAIR,  // where the crosshair's arms meet: ink reach pixels away on all four sides
    eLOWER_LEFT, // as near the picture's lower-left corner as the ink goes
    eTOP         // on the topmost row of ink
};

struct Expected
{
    LcOpInputEnum::Cursor cursor;
    QPoint hot;
    Spot spot;
    int reach;
};

const Expected kExpected[] = {
    {LcOpInputEnum::eCURSOR_WALK, {16, 16}, Spot::eCENTRE, 0},
    {LcOpInputEnum::eCURSOR_FLY, {16, 16}, Spot::eCENTRE, 0},
    {LcOpInputEnum::eCURSOR_ORBIT, {16, 16}, Spot::eCENTRE, 0},
    {LcOpInputEnum::eCURSOR_LOOK, {16, 16}, Spot::eCENTRE, 0},
    {LcOpInputEnum::eCURSOR_EXAMINE, {16, 16}, Spot::eCENTRE, 0},
    {LcOpInputEnum::eCURSOR_PAN, {16, 16}, Spot::eCROSSHAIR, 8},
    {LcOpInputEnum::eCURSOR_ZOOM, {13, 13}, Spot::eCROSSHAIR, 3},
    {LcOpInputEnum::eCURSOR_TURNTABLE, {16, 16}, Spot::eCENTRE, 0},
    {LcOpInputEnum::eCURSOR_FOCUS, {16, 16}, Spot::eCROSSHAIR, 8},
    {LcOpInputEnum::eCURSOR_ZOOM_BOX, {8, 8}, Spot::eCROSSHAIR, 4},
    {LcOpInputEnum::eCURSOR_MEASURE, {8, 8}, Spot::eCROSSHAIR, 5},
    {LcOpInputEnum::eCURSOR_HYPERLINK, {12, 2}, Spot::eTOP, 0},
    {LcOpInputEnum::eCURSOR_PAN_WORLD, {16, 16}, Spot::eCENTRE, 0},
    {LcOpInputEnum::eCURSOR_ROLL, {16, 16}, Spot::eCENTRE, 0},
    {LcOpInputEnum::eCURSOR_NO_DRIVER, {16, 16}, Spot::eCENTRE, 0},
    {LcOpInputEnum::eCURSOR_MEASURE_EDGE, {8, 8}, Spot::eCROSSHAIR, 5},
    {LcOpInputEnum::eCURSOR_MEASURE_VERTEX, {8, 8}, Spot::eCROSSHAIR, 5},
    {LcOpInputEnum::eCURSOR_REDLINE, {3, 29}, Spot::eLOWER_LEFT, 0},
    {LcOpInputEnum::eCURSOR_REDLINE_ERASE, {7, 26}, Spot::eLOWER_LEFT, 0},
};

bool Ink(const QImage &image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qAlpha(image.pixel(x, y)) >= 128;
}

// How far the ink reaches towards the lower-left corner: the least x - y
// of an ink pixel.
int LowerLeftReach(const QImage &image)
{
    int best = image.width();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Ink(image, x, y))
                best = std::min(best, x - y);
    return best;
}

int TopInkRow(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Ink(image, x, y))
                return y;
    return -1;
}

class ControlCursors : public ControlFixture
{};

} // namespace

TEST_F(ControlCursors, EveryEntryButTheArrowIsAPictureOfItsOwnWithItsHotSpotOnTheFigure)
{
    const LcOmWin32Cursor &cursors = GetControlCursors();
    EXPECT_EQ(cursors.GetCursor(LcOpInputEnum::eCURSOR_NONE), nullptr);
    ASSERT_NE(cursors.GetCursor(LcOpInputEnum::eCURSOR_ARROW), nullptr);
    EXPECT_EQ(cursors.GetCursor(LcOpInputEnum::eCURSOR_ARROW)->shape(), Qt::ArrowCursor);

    std::set<QByteArray> pictures;
    for (const Expected &e : kExpected) {
        SCOPED_TRACE(int(e.cursor));
        const QCursor *cursor = cursors.GetCursor(e.cursor);
        ASSERT_NE(cursor, nullptr);
        ASSERT_EQ(cursor->shape(), Qt::BitmapCursor) << "the arrow stands in for a missing picture";
        const QImage image = cursor->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(32, 32));
        EXPECT_EQ(cursor->hotSpot(), e.hot);
        EXPECT_TRUE(Ink(image, e.hot.x(), e.hot.y()));
        switch (e.spot) {
        case Spot::eCENTRE:
            break;
        case Spot::eCROSSHAIR:
            for (QPoint arm : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
                EXPECT_TRUE(Ink(image, e.hot.x() + arm.x() * e.reach, e.hot.y() + arm.y() * e.reach))
                    << arm.x() << "," << arm.y();
            break;
        case Spot::eLOWER_LEFT:
            EXPECT_LE(e.hot.x() - e.hot.y() - LowerLeftReach(image), 3);
            break;
        case Spot::eTOP:
            EXPECT_LE(e.hot.y() - TopInkRow(image), 2);
            break;
        }
        const QByteArray bytes(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
        EXPECT_TRUE(pictures.insert(bytes).second) << "the same picture as another cursor";
    }
}

// The pictures are those of the control's own module, found by its name.
TEST_F(ControlCursors, ThePicturesLieBesideTheLibrary)
{
    const std::string folder = tkControlModule::GetModuleFolder();
    LcOmResourceModule module("zucontrol", folder.c_str());
    for (int i = 1; i < LcOmWin32Cursor::kNumCursors; ++i) {
        if (i == LcOpInputEnum::eCURSOR_ARROW)
            continue;
        std::string path;
        EXPECT_EQ(module.FindFile("cursor", LcOmWin32Cursor::kCursorResource[i], "png", &path), 1) << i;
        EXPECT_EQ(path, folder + "/zucontrol_cursor_" + std::to_string(LcOmWin32Cursor::kCursorResource[i]) +
                            ".png");
    }
}

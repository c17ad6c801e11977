// Colours, images, menus and strings of the helpers.
#include "FwTestSupport.h"

#include "TkTestCommandOutput.h"
#include "Utils/LfColour.h"
#include "Utils/LfImage.h"
#include "Utils/LfMenu.h"
#include "Utils/LfStrings.h"
#include "lidriver.h"
#include "limemman.h"

#include <QImage>
#include <QMenu>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

// Red is the low byte, green the next and blue the third. Each channel is multiplied by 255 and
// cut, not rounded: 0.5 gives 127.5 and so 127, 0.25 gives 63.75 and so 63.
TEST(LfColour, ChannelsScaleClampAndComeBack)
{
    struct Case
    {
        double colour[3];
        LtColourRef rgb;
    };
    // Unclamped, 1.2 would be 306, which leaves 50 in a byte. Not-a-number becomes 0 and infinity
    // becomes 255, so neither reaches an undefined conversion to an integer.
    const Case cases[] = {
        {{1.0, 0.5, 0.0}, 255u | (127u << 8)},
        {{1.2, -0.3, 0.25}, 255u | (63u << 16)}, // clamped, not wrapped to 50
        {{NAN, 1.0, INFINITY}, (255u << 8) | (255u << 16)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LfColourToRGB(c.colour), c.rgb);
    double back[3];
    // The way back divides by 255, so the 127 that came from 0.5 returns as 0.498039: a round trip
    // may lose up to one step of a channel.
    LfRGBToColour(255u | (127u << 8), back);
    EXPECT_DOUBLE_EQ(back[0], 1.0);
    EXPECT_NEAR(back[1], 0.498039, 1e-6);
    EXPECT_DOUBLE_EQ(back[2], 0.0);
}

namespace
{
// A kit image of width x height with a pattern that differs in every
// pixel and channel.
_LtImage *Pattern(unsigned width, unsigned height)
{
    _LtImage *image = LiImageCreate();
    // The size has to be set before the data is allocated, since it decides how much is needed.
    image->width = width;
    image->height = height;
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(LiImageAllocateData(image) & 2, 0u);
    // A stride of 0 is read as rows packed without padding, three bytes a pixel.
    const unsigned stride = image->stride ? image->stride : width * 3;
    // Pixel (1, 0) gets 37, 90 and 143, so swapped channels or a shifted row show up as wrong
    // values. The caller destroys the image.
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            for (unsigned c = 0; c < 3; ++c)
                image->data[y * stride + x * 3 + c] =
                    static_cast<unsigned char>((x * 37 + y * 91 + c * 53) % 256);
    return image;
}
} // namespace

// The expected values come from a separate calculation in numpy, so this test needs
// /usr/bin/python3 with numpy installed.
TEST(LfImage, ShrinkingMatchesNumpysBlockMeans)
{
    _LtImage *image = Pattern(48, 48);
    const unsigned stride = image->stride ? image->stride : 48 * 3;
    char path[] = "/tmp/fw-image-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Rows are written one at a time without their padding; numpy's reshape needs exactly 48 * 48
    // * 3 bytes.
    for (unsigned y = 0; y < 48; ++y)
        ASSERT_EQ(write(fd, image->data + y * stride, 48 * 3), 48 * 3);
    close(fd);
    // Each axis is split into 16 blocks of 3, and the nine samples of a block are summed per
    // channel and divided with the remainder dropped: a sum of 1000 expects 111, as does 999.
    const std::string numpy = TkTestCommandOutput(
        std::string("/usr/bin/python3 -c \"import numpy as n; a=n.fromfile('") + path +
        "', dtype=n.uint8).reshape(48,48,3).astype(int); "
        "b=a.reshape(16,3,16,3,3).sum(axis=(1,3))//9; print(' '.join(map(str,b.flatten())))\"");
    // The command has finished with the file, and removing it before the checks leaves nothing
    // behind when one of them fails.
    unlink(path);
    ASSERT_FALSE(numpy.empty());
    std::istringstream expected(numpy);

    QImage bitmap;
    ASSERT_EQ(LfImageToBitmap(image, 16, 16, &bitmap), 0u);
    ASSERT_EQ(bitmap.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // numpy flattens by row, then column, then channel, which is why y is the outer loop
            // and the three channels are read together.
            int r, g, b;
            expected >> r >> g >> b;
            ASSERT_EQ(bitmap.pixel(x, y), qRgb(r, g, b)) << x << "," << y;
        }
    // Asked at its own size, the image is copied as it is.
    ASSERT_EQ(LfImageToBitmap(image, 48, 48, &bitmap), 0u);
    ASSERT_EQ(bitmap.size(), QSize(48, 48));
    // The last column is where a wrong stride or row width would show.
    EXPECT_EQ(bitmap.pixel(47, 13),
              qRgb(image->data[13 * stride + 47 * 3], image->data[13 * stride + 47 * 3 + 1],
                   image->data[13 * stride + 47 * 3 + 2]));
    LiImageDestroy(image);
}

TEST(LfImage, ShrinkReadsOnlyTheImageItIsGiven)
{
    // A 32 x 32 image shrinks to its whole blocks; the address checker
    // watches that nothing past its data is read.
    _LtImage *image = Pattern(32, 32);
    // Blocks are 3 x 3, so 32 / 3 gives 10 whole ones and the last two rows and columns are left
    // out.
    _LtImage *small = LfImageShrink(image);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width, 10u);
    EXPECT_EQ(small->height, 10u);
    LiImageDestroy(small);
    _LtImage *tiny = Pattern(2, 5);
    // Two pixels of width hold no whole block, so there is no smaller image to return.
    EXPECT_EQ(LfImageShrink(tiny), nullptr);
    QImage bitmap;
    // A zero size and a missing image have different error codes, and callers can tell them apart.
    EXPECT_EQ(LfImageToBitmap(image, 0, 16, &bitmap), 0x40000022u);
    EXPECT_EQ(LfImageToBitmap(nullptr, 16, 16, &bitmap), 0x40000012u);
    // A size mismatch that cannot shrink copies the image as it is.
    EXPECT_EQ(LfImageToBitmap(tiny, 16, 16, &bitmap), 0u);
    EXPECT_EQ(bitmap.size(), QSize(2, 5));
    LiImageDestroy(tiny);
    LiImageDestroy(image);
}

namespace
{
// Writes a menu as one letter an entry, P for a sub-menu, - for a separator and i for an item, the
// same letters the cases are built from.
std::string Shape(QMenu &menu)
{
    std::string shape;
    for (QAction *a : menu.actions())
        shape += a->menu() ? "P" : a->isSeparator() ? "-" : "i";
    return shape;
}
} // namespace

TEST(LfMenu, SeparatorsAreTidied)
{
    struct Case
    {
        const char *before;
        const char *after;
    };
    // Separators at either end go and a run between two entries becomes one: "i---i--" ends as
    // "i-i". A sub-menu counts as an entry, so the separator beside it in "i-P-i" stays.
    const Case cases[] = {
        {"-i--i-", "i-i"},   {"---", ""},    {"", ""},          {"i", "i"},
        {"iP-P-i", "iP-Pi"}, {"-P-i", "Pi"}, {"i-P-i", "i-Pi"}, {"i---i--", "i-i"},
    };
    for (const Case &c : cases) {
        // The tidying changes the menu in place, so each case builds its own.
        QMenu menu;
        for (const char *p = c.before; *p; ++p) {
            if (*p == '-')
                menu.addSeparator();
            else if (*p == 'P')
                menu.addMenu("sub");
            else
                menu.addAction("item");
        }
        EXPECT_EQ(LfMenuTidySeparators(&menu), 0u);
        EXPECT_EQ(Shape(menu), c.after) << c.before;
    }
}

TEST_F(FwTest, StringsStayInTheirBuffers)
{
    char *copy = LfNewString("kit memory");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "kit memory");
    // The copy comes from the kit's allocator and has to go back to it, not to free or delete[].
    LiDeallocate(copy);
    EXPECT_EQ(LfNewString(nullptr), nullptr);

    // The prompt of command 1049 is the catalogue's 9049 + 8000.
    char buffer[8];
    // The buffer is filled so that a write too far can be seen: size 5 allows four characters and
    // the terminator at index 4, and index 5 must still be x.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(LfAfxLoadString(1049, buffer, 5), 1049);
    EXPECT_STREQ(buffer, "Mate");
    EXPECT_EQ(buffer[5], 'x');
    char big[64];
    EXPECT_EQ(LfAfxLoadString(1049, big, sizeof big), 1049);
    EXPECT_STREQ(big, "Material\nMaterial");
    // An unknown id answers 0 and also empties the buffer, which still held the previous text.
    EXPECT_EQ(LfAfxLoadString(999, big, sizeof big), 0);
    EXPECT_STREQ(big, "");
    EXPECT_EQ(LfAfxLoadString(1049, big, 0), 0);
}

#include "Utils/LfDialogFont.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>

TEST_F(FwTest, DialogFontsAndFitting)
{
    QWidget dialog;
    auto *label = new QLabel("Some text", &dialog);
    // The height of 200 is well above a line of 40-pixel text, which the first fitting below
    // depends on.
    label->setGeometry(10, 20, 120, 200);
    const QFont before = dialog.font();
    // No font given and none on the application.
    EXPECT_EQ(LfSetDialogFont(&dialog, nullptr, 1), 0x20000012u);
    EXPECT_EQ(dialog.font(), before);
    EXPECT_EQ(LfSetDialogFont(nullptr, &before, 1), 0x20000012u);
    QFont big = before;
    big.setPixelSize(40);
    // With a font on the application, the same call with a null font now succeeds and uses that
    // one.
    LfApp()->SetFont(&big);
    EXPECT_EQ(LfSetDialogFont(&dialog, nullptr, 1), 0u);
    EXPECT_EQ(dialog.font().pixelSize(), 40);
    EXPECT_EQ(label->font().pixelSize(), 40);
    // Takes the application's font away again, so that big, a local, is not left set on it after
    // the test.
    LfApp()->SetFont(nullptr);

    LcSize size;
    EXPECT_EQ(LfGetTextExtent(nullptr, &big, "x", &size), 0x40000002u);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(LfGetTextExtent(&dialog, &big, "Some text", &size), 0u);
    const QFontMetrics metrics(big);
    // Width and height are held against Qt's own metrics, so the test does not depend on which
    // font is installed.
    EXPECT_EQ(size.cx, metrics.horizontalAdvance("Some text"));
    EXPECT_EQ(size.cy, metrics.height());

    // A control as high as its text: nothing moves.
    EXPECT_EQ(LfFitDialogToFont(&dialog, label, &big), 0u);
    EXPECT_EQ(label->geometry(), QRect(10, 20, 120, 200));
    // A lower one: every child is stretched by (h + 8) / height.
    label->setGeometry(10, 20, 120, 10);
    auto *other = new QWidget(&dialog);
    other->setGeometry(0, 50, 30, 30);
    EXPECT_EQ(LfFitDialogToFont(&dialog, label, &big), 0u);
    // If the text were 47 high, the factor would be 55 / 10 = 5.5, moving the top edge from 50 to
    // 275 and the lower edge from 80 to 440. Only the vertical direction is stretched.
    const double factor = (metrics.height() + 8) / 10.0;
    EXPECT_EQ(other->geometry().top(), static_cast<int>(50 * factor));
    // QRect::bottom() is top + height - 1, so the 1 is added back to get the edge at 50 + 30 = 80
    // before scaling.
    EXPECT_EQ(other->geometry().bottom() + 1, static_cast<int>(80 * factor));
    EXPECT_EQ(other->geometry().left(), 0);
    EXPECT_EQ(other->geometry().width(), 30);
    EXPECT_EQ(LfFitDialogToFont(&dialog, nullptr, &big), 0x40000002u);
}

#include <QApplication>
#include <QColorDialog>
#include <QTimer>

TEST(LfColour, WindowsFillAndTheColourDialogAnswers)
{
    QWidget window;
    window.resize(20, 20);
    const LtColourRef teal = 0x10u | (0x80u << 8) | (0x90u << 16);
    EXPECT_EQ(LfFillWindowColour(&window, teal), 0u);
    // The three components differ, so a swap of red and blue in the packed colour would be
    // noticed.
    EXPECT_EQ(window.grab().toImage().pixelColor(10, 10), QColor(0x10, 0x80, 0x90));
    EXPECT_EQ(LfFillWindowColour(nullptr, teal), 0x40000002u);
    // Cancel keeps the colour; OK with another choice answers it.
    for (bool accept : {false, true}) {
        // The timer is set before the dialog opens because the call below does not return until it
        // closes; the timer then fires inside the dialog's own event loop.
        QTimer::singleShot(0, [accept] {
            auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // The colour is changed in both runs, so the cancelled one shows that the choice is
            // dropped and not just that nothing was chosen.
            dialog->setCurrentColor(QColor(1, 2, 3));
            accept ? dialog->accept() : dialog->reject();
        });
        EXPECT_EQ(LfChooseColour(nullptr, teal), accept ? (1u | (2u << 8) | (3u << 16)) : teal);
    }
}

#include "lisesman.h"
#include "sn_api.h"

namespace
{
// A context menu whose second item is the new-entity sub-menu with a
// command for a directory, a material and a light.
struct NewMenu
{
    NewMenu()
    {
        menu.addAction("Open");
        QMenu *sub = menu.addMenu("New");
        // Each action carries its command number as data, which is what the tests read back. The
        // sub-menu sits at index 1, the position they pass to LfMenuNewEntityItems.
        for (int command : {1049, 1050, 1051})
            sub->addAction(QString::number(command))->setData(command);
        menu.addAction("Close");
    }
    QMenu menu;
};
} // namespace

TEST_F(FwTest, TheNewEntityEntryKeepsTheKindsTheEntityMayHold)
{
    const LtNat32 material = 3, directory = 1;
    // Masks of one kind: the empty mask (1) with the kind added.
    _LtEntityMask *const empty = reinterpret_cast<_LtEntityMask *>(1);
    _LtEntityMask *onlyMaterials = LiEntityMaskOperation(empty, 0, 1, &material);
    _LtEntity *folder = LiEntityCreateDirectory("materials", onlyMaterials);
    ASSERT_NE(folder, nullptr);
    LtData access{};
    ASSERT_EQ(LiEntityGetVariable(folder, 0x8000A, &access), 0u);
    ASSERT_TRUE(access.value.n32 & 2);
    {
        // Only materials: the sub-menu becomes the one command, named by
        // the kit's name of the kind (text 423).
        NewMenu m;
        EXPECT_EQ(LfMenuNewEntityItems(&m.menu, 1, folder, nullptr), 0u);
        ASSERT_EQ(m.menu.actions().size(), 3);
        QAction *single = m.menu.actions()[1];
        // The plain action takes the sub-menu's place at index 1, so the entries around it keep
        // their positions.
        EXPECT_EQ(single->menu(), nullptr);
        EXPECT_EQ(single->data().toInt(), 1050);
        EXPECT_EQ(single->text().toStdString(), LiMessageIdGetGString(423));
    }
    {
        // A caller's mask that shares no kind with the folder's: the entry goes.
        NewMenu m;
        // The caller's mask and the folder's are combined: directories against materials leaves
        // nothing, although each alone would allow a command.
        _LtEntityMask *onlyDirectories = LiEntityMaskOperation(empty, 0, 1, &directory);
        EXPECT_EQ(LfMenuNewEntityItems(&m.menu, 1, folder, onlyDirectories), 0u);
        ASSERT_EQ(m.menu.actions().size(), 2);
        EXPECT_EQ(m.menu.actions()[1]->text(), "Close");
    }
    {
        NewMenu m;
        // Without an entity there is nothing to hold a new one, so the entry goes as it does for
        // an empty choice.
        EXPECT_EQ(LfMenuNewEntityItems(&m.menu, 1, nullptr, nullptr), 0u);
        EXPECT_EQ(m.menu.actions().size(), 2);
    }
    {
        // Two kinds left: the sub-menu stays with their commands.
        const LtNat32 both[] = {material, directory};
        _LtEntity *mixed = LiEntityCreateDirectory("mixed", LiEntityMaskOperation(empty, 0, 2, both));
        NewMenu m;
        EXPECT_EQ(LfMenuNewEntityItems(&m.menu, 1, mixed, nullptr), 0u);
        ASSERT_NE(m.menu.actions()[1]->menu(), nullptr);
        std::vector<int> commands;
        for (QAction *a : m.menu.actions()[1]->menu()->actions())
            commands.push_back(a->data().toInt());
        // The light's 1051 is gone, and the rest keep the order of the menu and not that of the
        // mask, which names material first.
        EXPECT_EQ(commands, (std::vector<int>{1049, 1050}));
        LiEntityDestroy(mixed);
    }
    LiEntityDestroy(folder);
}

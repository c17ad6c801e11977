// The program's pictures as they lie beside it: each toolbar's strip holds
// one picture of the toolbar's button size per button (separators take
// none), so every button shows its own picture; the status bar's, the saved
// viewpoints bar's and the hyperlink labels' strips hold the pictures their
// code cuts out of them, with masks that keep what is drawn.
#include <gtest/gtest.h>

#include <QAction>
#include <QIcon>
#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "TestQtApplication.h"
#include "TkTestDisplay.h"
#include "text/LcOmDesktopResourceModule.h"
#include "toolbar/LcOmBasicToolBar.h"

namespace
{

using Module = LcOmDesktopResourceModule;

// The folder of the built program, where its resources are copied.
std::string ProgramFolder()
{
    return std::filesystem::path(TARNWICK_PROGRAM).parent_path().string();
}

// Why picture is no glyph on a transparent ground: "" when it draws
// something and leaves some of its ground clear.
std::string Blankness(const QImage &picture)
{
    int drawn = 0, clear = 0;
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            (qAlpha(argb.pixel(x, y)) >= 128 ? drawn : clear) += 1;
    if (drawn == 0)
        return "nothing is drawn";
    if (clear == 0)
        return "no pixel is transparent";
    return "";
}

// The index of the first picture equal to an earlier one, -1 when all differ.
int FirstRepeat(const std::vector<QImage> &pictures)
{
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (pictures[i].convertToFormat(QImage::Format_ARGB32) ==
                pictures[j].convertToFormat(QImage::Format_ARGB32))
                return int(i);
    return -1;
}

class ProgramBitmaps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TkTestDisplay::Start());
        TestQtApplication();
        m_module = std::make_unique<Module>("tarnwick", ProgramFolder().c_str());
    }
    void TearDown() override { m_module.reset(); }

    std::unique_ptr<Module> m_module;
};

TEST_F(ProgramBitmaps, EveryToolBarButtonShowsAPictureOfItsOwn)
{
    // The frame's toolbars: render styles, viewing, navigation modes, links
    // and tags, section planes, measuring, redlining.
    for (unsigned number : {13000u, 13001u, 13002u, 13128u, 13042u, 13130u, 13121u}) {
        SCOPED_TRACE(number);
        Module::ToolBar resource;
        ASSERT_EQ(m_module->LoadToolBar(number, &resource), 1);
        int buttons = 0;
        for (unsigned command : resource.commands)
            buttons += command != 0;

        // The strip is exactly one picture per button wide, so no picture
        // is cut across two glyphs.
        std::string path;
        ASSERT_EQ(m_module->FindFile("bitmap", number, "png", &path), 1);
        const QImage strip(QString::fromStdString(path));
        ASSERT_FALSE(strip.isNull());
        EXPECT_EQ(strip.size(), QSize(buttons * resource.buttonWidth, resource.buttonHeight));

        std::vector<QImage> pictures;
        ASSERT_EQ(m_module->LoadBitmapStrip(number, resource.buttonWidth, &pictures), 1);
        ASSERT_EQ(int(pictures.size()), buttons);
        for (size_t i = 0; i < pictures.size(); ++i)
            EXPECT_EQ(Blankness(pictures[i]), "") << "picture " << i;
        EXPECT_EQ(FirstRepeat(pictures), -1);

        // The bar built from the resource gives each button its picture.
        LcOmBasicToolBar bar(m_module.get());
        ASSERT_EQ(bar.LoadToolBar(number), 1);
        EXPECT_EQ(bar.GetBitmapCount(), buttons);
        int shown = 0;
        for (QAction *action : bar.actions()) {
            if (action->isSeparator())
                continue;
            const QImage icon = action->icon().pixmap(resource.buttonWidth, resource.buttonHeight).toImage();
            EXPECT_FALSE(action->icon().isNull()) << "command " << action->data().toInt();
            // Compared premultiplied, as a pixmap keeps its pixels.
            if (shown < buttons) {
                EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                          pictures[size_t(shown)].convertToFormat(QImage::Format_ARGB32_Premultiplied))
                    << "command " << action->data().toInt();
            }
            ++shown;
        }
        EXPECT_EQ(shown, buttons);
    }
}

TEST_F(ProgramBitmaps, TheBarsFindTheStripsAndMasksTheyCut)
{
    const struct
    {
        unsigned strip;
        unsigned mask; // 0 for none
        int width;
        int height;
        int count;
    } cases[] = {
        {103, 0, 20, 10, 9},       // status bar: three states of three progress panes
        {13050, 13051, 16, 15, 5}, // saved viewpoints: two views, animation, cut, folder
        {13107, 13108, 16, 15, 4}, // drag images
        {13116, 13117, 16, 16, 1}, // hyperlink label icon
        {13158, 13157, 16, 17, 1}, // redline tag of the comments
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.strip);
        std::string path;
        ASSERT_EQ(m_module->FindFile("bitmap", c.strip, "png", &path), 1);
        const QImage strip = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(strip.isNull());
        EXPECT_EQ(strip.size(), QSize(c.count * c.width, c.height));

        std::vector<QImage> pictures;
        ASSERT_EQ(m_module->LoadBitmapStrip(c.strip, c.width, &pictures), 1);
        ASSERT_EQ(int(pictures.size()), c.count);
        for (size_t i = 0; i < pictures.size(); ++i)
            EXPECT_EQ(Blankness(pictures[i]), "") << "picture " << i;
        EXPECT_EQ(FirstRepeat(pictures), -1);

        if (c.mask == 0)
            continue;
        // A mask pixel that is not black clears the picture's pixel: the
        // mask is white exactly where the strip is transparent.
        ASSERT_EQ(m_module->FindFile("bitmap", c.mask, "png", &path), 1);
        const QImage mask(QString::fromStdString(path));
        ASSERT_EQ(mask.size(), strip.size());
        int wrong = 0;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                wrong += (qGray(mask.pixel(x, y)) > 127) != (qAlpha(strip.pixel(x, y)) < 128);
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace

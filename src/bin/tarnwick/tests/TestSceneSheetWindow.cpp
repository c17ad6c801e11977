// The scene property sheet in the running program: Tools > Scene Properties
// opens it over the review, and dragging the headlight's intensity slider
// relights the view while the drag lasts.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <string>

#include "TarnwickTestKit.h"

namespace
{

using namespace tarnwicktest;


// Pixels of region that differ between two screens, outside the sheet.
int Changed(const QImage &a, const QImage &b, const QRect &region, const QRect &sheet)
{
    int changed = 0;
    for (int y = region.top(); y <= region.bottom(); y += 2)
        for (int x = region.left(); x <= region.right(); x += 2)
            if (!sheet.contains(x, y) && a.pixel(x, y) != b.pixel(x, y))
                ++changed;
    return changed;
}

// The mean brightness (0 to 255) of region outside the sheet.
double Brightness(const QImage &image, const QRect &region, const QRect &sheet)
{
    double sum = 0;
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); y += 2)
        for (int x = region.left(); x <= region.right(); x += 2)
            if (!sheet.contains(x, y)) {
                sum += qGray(image.pixel(x, y));
                ++n;
            }
    return n ? sum / n : 0;
}

// The sheet's next page by Ctrl+Tab: true once the sheet shows another
// page. The key goes again while the sheet does not change, since on a
// loaded display a key typed while the sheet still takes the focus may be
// lost.
bool NextPage(const std::string &sheet, const QRect &placed, const std::string &path)
{
    // The page as drawn: two photographs alike.
    QImage before;
    if (!WaitFor([&] {
            const QImage first = Screenshot(path);
            before = Screenshot(path);
            return !first.isNull() && !before.isNull() && Changed(first, before, placed, QRect()) == 0;
        }))
        return false;
    for (int attempt = 0; attempt < 5; ++attempt) {
        Xdo({"windowfocus", "--sync", sheet, "key", "--clearmodifiers", "ctrl+Tab"});
        if (WaitFor(
                [&] {
                    const QImage now = Screenshot(path);
                    return !now.isNull() && !before.isNull() && Changed(before, now, placed, QRect()) > 0;
                },
                30))
            return true;
    }
    return false;
}

} // namespace

TEST_F(ReviewFolder, DraggingTheHeadlightSliderRelightsTheViewWhileTheDragLasts)
{
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({m_review}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    const QRect main = WindowGeometry(window);

    // Tools, then Scene Properties by its mnemonic.
    std::string sheet;
    ASSERT_TRUE(tarnwicktest::Menu(window, "t", "p")) << program.Errors();
    ASSERT_TRUE(WaitFor([&] {
        return !(sheet = tarnwicktest::VisibleWindow("Scene Properties")).empty() || !program.Running();
    })) << program.Errors();
    ASSERT_FALSE(sheet.empty()) << program.Errors();
    // The sheet to the screen's bottom right, off most of the view; then
    // its third page, the headlight.
    Xdo({"windowmove", "--sync", sheet, "700", "500"});
    const QRect placed = WindowGeometry(sheet);
    ASSERT_TRUE(NextPage(sheet, placed, Path("page.png")));
    ASSERT_TRUE(NextPage(sheet, placed, Path("page.png")));
    // The middle of the review's view, clear of the bars round it (the
    // overview bars draw the relit model too, a moment later).
    const QRect view = QRect(main.x() + main.width() / 4, main.y() + main.height() / 4, main.width() * 7 / 20,
                             main.height() * 3 / 10)
                           .intersected(QRect(0, 0, 1280, 1024));

    // A settled screen: two photographs alike.
    QImage before;
    ASSERT_TRUE(WaitFor([&] {
        const QImage first = Screenshot(Path("first.png"));
        before = Screenshot(Path("before.png"));
        return !first.isNull() && !before.isNull() && Changed(first, before, view, placed) == 0;
    }));

    // The intensity thumb stands at the slider's right end (1.0): pressed
    // there and dragged to the left, held while the view is photographed.
    const int thumbX = placed.x() + placed.width() - 26, thumbY = placed.y() + 73;
    Xdo({"mousemove", "--sync", std::to_string(thumbX), std::to_string(thumbY)});
    Xdo({"mousedown", "1"});
    for (int step = 1; step <= 6; ++step)
        Xdo({"mousemove", "--sync", std::to_string(thumbX - step * 50), std::to_string(thumbY)});
    QImage during;
    const bool relit = WaitFor(
        [&] {
            during = Screenshot(Path("during.png"));
            return !during.isNull() && Changed(before, during, view, placed) > 50;
        },
        60);
    EXPECT_TRUE(relit) << "the view did not change while the slider was dragged";
    // The view as the held thumb lights it, once drawn: two photographs
    // alike.
    QImage dimmed;
    ASSERT_TRUE(WaitFor([&] {
        const QImage first = Screenshot(Path("dimmed.png"));
        dimmed = Screenshot(Path("dimmed.png"));
        return !first.isNull() && !dimmed.isNull() && Changed(first, dimmed, view, placed) == 0;
    }));
    Xdo({"mouseup", "1"});
    const double lit = Brightness(before, view, placed), darker = Brightness(dimmed, view, placed);

    // Cancel puts the headlight back: the view is brighter than the weak
    // headlight made it, and at least as bright as before the drag. The
    // pixels themselves are no measure: a loaded machine draws fewer small
    // items to keep the frame rate, so a frame before the drag may show
    // less of the model than the one after.
    Xdo({"windowfocus", "--sync", sheet, "key", "--clearmodifiers", "Escape"});
    ASSERT_TRUE(WaitFor([&] { return tarnwicktest::VisibleWindow("Scene Properties").empty(); }));
    double now = darker;
    EXPECT_TRUE(WaitFor(
        [&] {
            const QImage after = Screenshot(Path("after.png"));
            now = after.isNull() ? darker : Brightness(after, view, placed);
            return now > darker + 2 && now > lit - 2;
        },
        60))
        << "brightness " << now << " after Cancel, " << lit << " before the drag, " << darker << " during it";
    // And the review is no more changed than it was: Exit asks nothing.
    EXPECT_EQ(Xdo({"getwindowname", window}), "review.tkf - Tarnwick");
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}

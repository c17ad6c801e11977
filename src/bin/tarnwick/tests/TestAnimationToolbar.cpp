// The animation toolbar in the running program: a review with a saved
// animation opens with the toolbar in a row of its own at the top of the
// window, its buttons drawn from their bitmap strip and its three controls
// inside the window. A screenshot of the window goes to TK_KEEP_SCREENSHOTS
// when that names a folder.
#include <filesystem>

#include "TarnwickTestKit.h"
#include "kernel/LcOpKernel.h"
#include "standard/LcOpSavedViewsElement.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpView.h"

namespace
{

// The room the bar's three controls take after its buttons.
int LcOmAnimBarWidths()
{
    return 150 + 50 + 80;
}

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;

// Where the fully opaque pixels of one picture of strip (pictures width
// wide) stand in region of screen, or a null point.
QPoint FindPicture(const QImage &screen, const QRect &region, const QImage &strip, int index, int width)
{
    const QImage picture = strip.copy(index * width, 0, width, strip.height());
    for (int y = region.top(); y + picture.height() <= region.bottom(); ++y)
        for (int x = region.left(); x + width <= region.right(); ++x) {
            bool same = true;
            int compared = 0;
            for (int py = 0; py < picture.height() && same; ++py)
                for (int px = 0; px < width && same; ++px) {
                    const QRgb p = picture.pixel(px, py);
                    if (qAlpha(p) != 255)
                        continue;
                    ++compared;
                    same = (screen.pixel(x + px, y + py) & 0xFFFFFF) == (p & 0xFFFFFF);
                }
            if (same && compared > 0)
                return QPoint(x, y);
        }
    return QPoint();
}

TEST_F(ReviewFolder, TheAnimationToolbarOpensInARowOfItsOwnWithItsButtonsAndControlsInSight)
{
    // The review again, with an animation of two views.
    const std::string review = Path("animated.tkf");
    {
        LcOpKernel kernel;
        const std::u16string from = viewtest::U16(m_document), to = viewtest::U16(review);
        ASSERT_EQ(kernel.LoadFile(viewtest::W(from), nullptr), 0);
        auto *anim = new LcOpAnimView;
        const std::u16string name = u"Walk round";
        anim->SetName(viewtest::W(name));
        for (double bearing : {0.0, 90.0}) {
            auto *view = new LcOpView;
            view->EditViewPoint()->SetCamera(
                viewtest::FramingCamera(kernel.GetPartition()->GetBoundingBox(), bearing));
            anim->AddChild(view);
        }
        const LcOpSavedViewsElement *views = LcOpSavedViewsElement::Get(&kernel);
        ASSERT_TRUE(LcOpSavedViewsElement::InsertView(&kernel, &views->Get(), views->GetNum(), anim));
        ASSERT_EQ(kernel.SaveFile(viewtest::W(to), nullptr), 1);
    }
    const QImage strip(QString::fromStdString(std::filesystem::path(TARNWICK_PROGRAM).parent_path().string() +
                                              "/tarnwick_bitmap_13073.png"));
    ASSERT_FALSE(strip.isNull());
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({review}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    const QRect geometry = tarnwicktest::WindowGeometry(window);
    // The toolbars stand in the window's top rows.
    const QRect top(geometry.x(), geometry.y(), geometry.width(), 150);
    // Record is drawn as it is: it is enabled without a current animation
    // (the others are greyed until one is chosen).
    QImage screen;
    QPoint record;
    const bool found = tarnwicktest::WaitFor([&] {
        screen = tarnwicktest::Screenshot(Path("screen.png"));
        if (screen.isNull())
            return false;
        record = FindPicture(screen, top, strip, 8, 16);
        return !record.isNull();
    });
    if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"); keep && *keep && !screen.isNull())
        screen.copy(geometry).save(QString::fromUtf8(keep) + "/tarnwick-animation-toolbar.png");
    ASSERT_TRUE(found) << "no record button at the top of the window";
    // Its row is below the others, and the time slider, edit and list
    // follow the record button inside the window.
    EXPECT_GT(record.y(), geometry.y() + 50);
    EXPECT_LT(record.x() + 16 + LcOmAnimBarWidths(), geometry.right());
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}

} // namespace

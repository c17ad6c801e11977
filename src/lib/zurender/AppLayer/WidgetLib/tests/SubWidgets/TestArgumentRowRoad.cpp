// One user road on a real X display, with the X server's own pointer and
// keyboard (xdotool): the user drags a thumb wheel of an argument row and
// types a number into its value box, and the kit's shader follows. Skipped
// without a display (run it through scripts/with-display.sh). With
// WIDGETLIB_ROAD_SHOT set to a file name, the screen is saved there after
// the road.
#include "ShaderArgFixture.h"

#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcShdrThumbEdit.h"
#include "TkTestRunProgram.h"

#include <QGuiApplication>
#include <QTest>
#include <cstdlib>
#include <functional>

namespace
{
using F = ShaderArgFixture;

// Bounded by rounds, not by time: a hang guard only.
bool PumpUntil(const std::function<bool()> &done, int rounds = 4000)
{
    for (int round = 0; round < rounds; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done())
            return true;
    }
    return false;
}

int X(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return TkTestRunProgram(argv);
}

int MoveTo(const QPoint &p)
{
    return X({"mousemove", "--sync", std::to_string(p.x()), std::to_string(p.y())});
}
} // namespace

using ArgumentRowRoad = WidgetLibTest;

TEST_F(ArgumentRowRoad, DragTheWheelThenTypeAValue)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X display";
    _LtEntity *granite = F::Make(F::kGranite);
    ASSERT_NE(granite, nullptr);
    ASSERT_EQ(F::SetReal(granite, F::kGraniteScale, 2) & 2, 0u);
    LcCWnd editor;
    editor.setWindowTitle("argument row");
    editor.setAutoFillBackground(true);
    editor.setGeometry(100, 100, 400, 60);
    auto *thumb = new LcShdrThumbEdit(1, &editor);
    unsigned next = 1;
    LcEdit *box = thumb->Initialise(&next, granite, F::kGraniteScale, 24, 0, 18, nullptr, nullptr, 0, 0);
    ASSERT_NE(box, nullptr);
    thumb->OnMenuCommand(1304);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    PumpUntil([] { return false; }, 50);

    // Drag the wheel 30 pixels to the right: 30 steps of 0.1.
    const QPoint start = thumb->mapToGlobal(QPoint(10, thumb->height() / 2));
    ASSERT_EQ(MoveTo(start), 0);
    ASSERT_EQ(X({"mousedown", "1"}), 0);
    for (int dx = 5; dx <= 30; dx += 5)
        ASSERT_EQ(MoveTo(start + QPoint(dx, 0)), 0);
    ASSERT_EQ(X({"mouseup", "1"}), 0);
    EXPECT_TRUE(PumpUntil([&] { return F::Get(granite, F::kGraniteScale).value.d == 5; }))
        << F::Get(granite, F::kGraniteScale).value.d;
    EXPECT_EQ(box->text(), "5");

    // Type a number into the box.
    ASSERT_EQ(MoveTo(box->mapToGlobal(QPoint(box->width() / 2, box->height() / 2))), 0);
    ASSERT_EQ(X({"click", "1"}), 0);
    ASSERT_TRUE(PumpUntil([&] { return box->hasFocus(); }));
    ASSERT_EQ(X({"key", "ctrl+a"}), 0);
    ASSERT_EQ(X({"type", "4.25"}), 0);
    ASSERT_EQ(X({"key", "Return"}), 0);
    EXPECT_TRUE(PumpUntil([&] { return F::Get(granite, F::kGraniteScale).value.d == 4.25; }))
        << F::Get(granite, F::kGraniteScale).value.d;
    if (const char *shot = std::getenv("WIDGETLIB_ROAD_SHOT")) {
        EXPECT_EQ(TkTestRunProgram({"import", "-window", "root", shot}), 0);
    }
    delete thumb;
    LiEntityDestroy(granite);
}

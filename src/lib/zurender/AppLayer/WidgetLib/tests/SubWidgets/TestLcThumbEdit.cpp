// The thumb wheel: the pictures it shows while dragged, what it reports to
// its parent, and the steps its menu offers.
#include "WidgetLibTestSupport.h"

#include "SubWidgets/LcStepMenu.h"
#include "SubWidgets/LcThumbEdit.h"

#include <QAction>
#include <QMenu>
#include <QTest>

namespace
{
// Makes wheels as children of the recording parent. A wheel the test does not delete goes with the
// parent, as Qt deletes child widgets.
class ThumbWheel : public WidgetLibTest
{
protected:
    LcThumbEdit *Make(int reportEveryMove)
    {
        auto *wheel = new LcThumbEdit(reportEveryMove, &parent);
        wheel->MoveAndSizeToBitmap(10, 10);
        wheel->Initialise();
        wheel->show();
        return wheel;
    }
    // The steps the menu offers, in menu order.
    static std::vector<double> Offered(LcThumbEdit *wheel)
    {
        std::vector<double> steps;
        // Without a menu the list stays empty. Actions whose command stands for no step yield
        // nothing above zero and are left out.
        if (QMenu *menu = wheel->PrepareStepMenu())
            for (QAction *action : menu->actions())
                if (const double step = LfStepOfCommand(action->data().toInt()); step > 0)
                    steps.push_back(step);
        return steps;
    }
    ReportingParent parent;
};
} // namespace

// The frame depends on the whole distance from the press point: one frame per 4 pixels, with 602,
// 601, 600 in turn to the right and the other way round to the left. At 13 pixels, 13 / 4 gives 3
// whole steps, a full round, so 602 shows again; at -4 one step leads to 600.
TEST_F(ThumbWheel, TheFrameFollowsTheDragFromThePressPoint)
{
    struct Case
    {
        int dx;
        int frame;
    } cases[] = {{0, 602}, {3, 602}, {4, 601}, {8, 600}, {13, 602}, {-4, 600}, {-8, 601}, {-12, 602}};
    for (const Case &c : cases) {
        // A new wheel for every distance, because the frame reached stays after the release and
        // would spoil the check for 600.
        LcThumbEdit *wheel = Make(1);
        EXPECT_EQ(wheel->ShownImage(), 600) << "frame 600 before any drag";
        QTest::mousePress(wheel, Qt::LeftButton, {}, QPoint(28, 7));
        QTest::mouseMove(wheel, QPoint(28 + c.dx, 7));
        EXPECT_EQ(wheel->ShownImage(), c.frame) << c.dx;
        QTest::mouseRelease(wheel, Qt::LeftButton, {}, QPoint(28 + c.dx, 7));
        delete wheel;
    }
}

TEST_F(ThumbWheel, ReportsEveryMoveOnlyWhenAsked)
{
    for (int every : {0, 1}) {
        // The parent outlives both rounds, so the first round's messages must go before the second
        // is counted.
        parent.messages.clear();
        LcThumbEdit *wheel = Make(every);
        wheel->SetResolution(4);
        QTest::mousePress(wheel, Qt::LeftButton, {}, QPoint(20, 7));
        QTest::mouseMove(wheel, QPoint(25, 7));
        QTest::mouseMove(wheel, QPoint(30, 7));
        QTest::mouseRelease(wheel, Qt::LeftButton, {}, QPoint(30, 7));
        const auto reports = parent.Of(LcThumbEdit::kMouseReport);
        std::vector<uintptr_t> kinds;
        for (const WlMessage &m : reports) {
            kinds.push_back(m.p0);
            EXPECT_EQ(m.p1, reinterpret_cast<uintptr_t>(wheel));
        }
        if (every) {
            // Down, two moves and up. Without reporting of every move the two 0x200 entries drop
            // out and the ends remain.
            EXPECT_EQ(kinds, (std::vector<uintptr_t>{0x201, 0x200, 0x200, 0x202}));
        } else {
            // Fatal on a mismatch, since front() and back() below need the reports to be there.
            ASSERT_EQ(kinds, (std::vector<uintptr_t>{0x201, 0x202}));
        }
        // Button down carries the step; the parent takes the distance at
        // button up from the press point.
        EXPECT_EQ(reports.front().report.step.type, 4u);
        EXPECT_EQ(reports.front().report.step.value.d, 0.1);
        EXPECT_EQ(reports.front().report.x, 20);
        // The parent can work out the drag from the two ends: 30 - 20 = 10 pixels. The report at
        // button up carries no step, hence type 0 below.
        EXPECT_EQ(reports.back().report.x, 30);
        EXPECT_EQ(reports.back().report.step.type, 0u);
        delete wheel;
    }
}

// Numbers 1 to 8 give powers of ten, from 0.0001 up to 1000, so 4 gives 0.1. Numbers outside that
// range, here 0 and 9, fall back to 0.01, the step a new wheel has.
TEST_F(ThumbWheel, ResolutionsGiveTheirSteps)
{
    LcThumbEdit *wheel = Make(0);
    const std::pair<unsigned, double> cases[] = {{1, 0.0001}, {2, 0.001}, {3, 0.01}, {4, 0.1},  {5, 1},
                                                 {6, 10},     {7, 100},   {8, 1000}, {0, 0.01}, {9, 0.01}};
    for (const auto &[n, step] : cases) {
        wheel->SetResolution(n);
        EXPECT_EQ(wheel->GetStep(), step) << n;
    }
}

TEST_F(ThumbWheel, TheMenuOffersTheStepsTheRangeCanUse)
{
    struct Case
    {
        double minimum, maximum;
        bool subRange;
        double subMinimum, subMaximum;
        std::vector<double> offered;
    } cases[] = {
        {-1000, 1000, false, 0, 0, {0.0001, 0.001, 0.01, 0.1, 1, 10, 100, 1000}},
        {0, 5, false, 0, 0, {0.0001, 0.001, 0.01, 0.1, 1}},
        {-5, 5, false, 0, 0, {0.0001, 0.001, 0.01, 0.1, 1}},
        {-50, 0, false, 0, 0, {0.0001, 0.001, 0.01, 0.1, 1, 10}}, // the minimum reaches 10
        {-1000, 1000, true, 0.01, 1, {0.01, 0.1, 1}},
    };
    for (const Case &c : cases) {
        LcThumbEdit *wheel = Make(0);
        wheel->SetMinMax(c.minimum, c.maximum);
        if (c.subRange)
            wheel->SetSubRange(c.subMinimum, c.subMaximum);
        EXPECT_EQ(Offered(wheel), c.offered) << c.minimum << ".." << c.maximum;
        delete wheel;
    }
}

TEST_F(ThumbWheel, TheCurrentStepIsCheckedAndAChosenStepTakesOver)
{
    LcThumbEdit *wheel = Make(0);
    QMenu *menu = wheel->PrepareStepMenu();
    ASSERT_NE(menu, nullptr);
    // Menu 14's commands in its order.
    std::vector<int> commands;
    for (QAction *action : menu->actions())
        commands.push_back(action->data().toInt());
    // The command numbers do not rise with the steps: 1304 comes before 1303 and 1307 before 1306.
    // The step must be looked up from the command and not computed from its number.
    EXPECT_EQ(commands, (std::vector<int>{1300, 1301, 1302, 1304, 1303, 1307, 1306, 1308}));
    EXPECT_TRUE(LfMenuAction(menu, 1302)->isChecked()) << "0.01 after construction";
    wheel->OnMenuCommand(1307);
    EXPECT_EQ(wheel->GetStep(), 10);
    // The check mark is set when the menu is prepared, so it is fetched again after the step has
    // changed.
    menu = wheel->PrepareStepMenu();
    EXPECT_TRUE(LfMenuAction(menu, 1307)->isChecked());
    EXPECT_FALSE(LfMenuAction(menu, 1302)->isChecked());
    // A command that is no step must leave the current one as it is.
    wheel->OnMenuCommand(10000);
    EXPECT_EQ(wheel->GetStep(), 10) << "not a step command";
}

TEST_F(ThumbWheel, DisablingShowsTheDisabledPictureAndEnablingFrame600)
{
    LcThumbEdit *wheel = Make(1);
    QTest::mousePress(wheel, Qt::LeftButton, {}, QPoint(20, 7));
    QTest::mouseMove(wheel, QPoint(24, 7));
    QTest::mouseRelease(wheel, Qt::LeftButton, {}, QPoint(24, 7));
    // The drag moves the wheel off frame 600 first; otherwise the last check could not tell a
    // reset from a picture that was kept.
    ASSERT_EQ(wheel->ShownImage(), 601);
    wheel->setEnabled(false);
    EXPECT_EQ(wheel->ShownImage(), 630);
    wheel->setEnabled(true);
    EXPECT_EQ(wheel->ShownImage(), 600);
}

TEST_F(ThumbWheel, ThePictureIsTheWheelWithTheButtonFaceAround)
{
    LcThumbEdit *wheel = Make(0);
    // grab() renders the widget into a pixmap, so the pixels do not depend on what covers it on
    // the screen.
    const QImage picture = wheel->grab().toImage();
    ASSERT_EQ(picture.size(), QSize(57, 14));
    const QRgb face = wheel->palette().color(QPalette::Button).rgb();
    EXPECT_EQ(picture.pixel(0, 0), face) << "the mask's white is the button face";
    // The last pixel of the 57 by 14 picture, the corner opposite to the one above; the point at
    // 28, 7 lies in the middle, on the wheel.
    EXPECT_EQ(picture.pixel(56, 13), face);
    EXPECT_NE(picture.pixel(28, 7), face) << "the wheel itself";
}

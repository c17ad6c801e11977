// The scenery's rotate and scale rows, driven by mouse and key events: what
// they show while dragging, what they report and when, the bounds of the
// scale, its step menu and the row layout.
#include "WidgetLibTestSupport.h"

#include "Api/LfRouting.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcSceneryRotate.h"
#include "SubWidgets/LcSceneryScale.h"
#include "SubWidgets/LcStepMenu.h"

#include <QAction>
#include <QMenu>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

namespace
{
// The message numbers handed to the two rows in SetUp. The rows report under them, and RowParent
// tells the reports apart by them.
constexpr unsigned kRotateMsg = 0xC00CA, kScaleMsg = 0xC00C9;

// The pixel offset of a slider value from the start of the groove.
int PixelOf(QSlider *slider, int value)
{
    // The option is filled by hand because QSlider keeps its own initStyleOption protected.
    // Position and value are both set to the value asked about, so the slider itself need not
    // move.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = value;
    const QRect groove =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    const QRect handle =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    // The handle travels over the groove less its own width, so the minimum gives 0 and the
    // maximum gives groove width - handle width. The tests subtract two such offsets to get a drag
    // distance.
    return QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value,
                                           groove.width() - handle.width());
}

// The point to press, in the slider's own coordinates. A press beside the handle may page or jump
// the slider, depending on the style, instead of starting a drag. It is worked out from the
// present value and size, so ask for it after SetValue and after any relayout.
QPoint HandleCentre(QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

// Records, as each report arrives, the value it points to and the scale's
// dragging word.
class RowParent : public ReportingParent
{
public:
    // Copies the double behind p0 at once, because the message kept by the base class holds just
    // the address. The message then goes on to ReportingParent, so Of() still finds it.
    unsigned LFM_GenUserMsg(unsigned id, void *p0, void *p1, void *p2) override
    {
        if (id == kScaleMsg)
            dragging.push_back(reinterpret_cast<uintptr_t>(p2));
        // A report without a value adds nothing here, so this list can be shorter than the list of
        // messages. Both rows write to it, in order of arrival.
        if ((id == kScaleMsg || id == kRotateMsg) && p0)
            values.push_back(*static_cast<const double *>(p0));
        return ReportingParent::LFM_GenUserMsg(id, p0, p1, p2);
    }
    // One word for each scale report: 1 for a move of the wheel, 0 for a release or a typed
    // number.
    std::vector<uintptr_t> dragging;
    std::vector<double> values;
};

// Both rows under one recording parent, the rotate row at y = 0 and the scale row at y = 40. The
// rows are Qt children of the parent and go with it.
class SceneryRows : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        // Wide enough that each slider position has a pixel of its own.
        parent.resize(4000, 100);
        rotate = new LcSceneryRotate(&parent);
        // Given before Initialise; the first test finds this title again as the text of the
        // caption.
        rotate->setWindowTitle("Turn");
        unsigned next = 1;
        // The last argument is the number of slider steps for the full turn: 360 / 1000 gives the
        // step size of 0.36 degrees. The counter runs on into the scale row below.
        ASSERT_EQ(rotate->Initialise(&next, kRotateMsg, 0, 0, nullptr, 1000), 0u);
        scale = new LcSceneryScale(&parent);
        scale->setWindowTitle("Width");
        ASSERT_EQ(scale->Initialise(&next, kScaleMsg, 0, 40, 1.0, nullptr), 0u);
    }
    RowParent parent;
    LcSceneryRotate *rotate = nullptr;
    LcSceneryScale *scale = nullptr;
};
} // namespace

TEST_F(SceneryRows, RotateStartsAsItsRowAndFollowsSetValue)
{
    EXPECT_EQ(rotate->Caption()->GetCaption(), "Turn");
    EXPECT_EQ(rotate->GetStepSize(), 0.36);
    EXPECT_EQ(rotate->Slider()->maximum(), 1000);
    EXPECT_EQ(rotate->Slider()->geometry(), QRect(40, 0, 60, 16));
    EXPECT_EQ(rotate->ValueBox()->geometry(), QRect(100, 0, 40, 16));
    rotate->SetValue(90);
    // 90 / 0.36 = 250. Setting the angle from code moves the slider and fills the box but reports
    // nothing to the parent.
    EXPECT_EQ(rotate->Slider()->value(), 250);
    EXPECT_EQ(rotate->ValueBox()->text(), "90");
    EXPECT_TRUE(parent.messages.empty());
}

TEST_F(SceneryRows, RotateDraggedAwayAndBackBeforeReleaseReportsNothing)
{
    rotate->SetValue(90);
    // Initialise leaves the slider 60 pixels wide, too few for 1000 steps. The relayout spreads
    // the row over the 4000-pixel parent, by the split shown in the last test (4000 - 40) / 3 =
    // 1320 pixels for the slider. It has to come before any pixel is worked out.
    LfSendGenMsgToChildren(&parent, LcSceneryRotate::kRelayout, nullptr, nullptr, nullptr, 0);
    QSlider *slider = rotate->Slider();
    ASSERT_GT(slider->width(), 1100);
    // The distance from position 250 to 500, that is from 90 to 500 * 0.36 = 180 degrees.
    const int dx = PixelOf(slider, 500) - PixelOf(slider, 250);
    const QPoint press = HandleCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, press);
    ASSERT_TRUE(rotate->IsDragging());
    QTest::mouseMove(slider, press + QPoint(dx, 0));
    EXPECT_EQ(slider->value(), 500);
    EXPECT_EQ(rotate->ValueBox()->text(), "180");
    QTest::mouseMove(slider, press);
    EXPECT_EQ(rotate->ValueBox()->text(), "90");
    QTest::mouseRelease(slider, Qt::LeftButton, {}, press);
    EXPECT_FALSE(rotate->IsDragging());
    // The rotate row stays silent during the moves, unlike the scale row, and a release at the
    // angle of the press is no change either.
    EXPECT_TRUE(parent.Of(kRotateMsg).empty());
    EXPECT_EQ(rotate->GetValue(), 90);

    // The same drag released at 180 reports once, with the control.
    QTest::mousePress(slider, Qt::LeftButton, {}, press);
    QTest::mouseMove(slider, press + QPoint(dx, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, press + QPoint(dx, 0));
    const auto reports = parent.Of(kRotateMsg);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_DOUBLE_EQ(parent.values.at(0), 180);
    EXPECT_EQ(reports[0].p1, reinterpret_cast<uintptr_t>(rotate));
}

TEST_F(SceneryRows, RotateTakesATypedAngleHeldToItsRange)
{
    // The report counts are running totals, as the messages are not cleared between cases. 45 /
    // 0.36 = 125 is reported once; typing 45 again leaves the total at 1; 400 is held to 360 and
    // -5 to 0, and each of these adds one.
    struct Case
    {
        const char *typed;
        const char *shown;
        int position;
        size_t reports;
    } cases[] = {{"45", "45", 125, 1}, {"45", "45", 125, 1}, {"400", "360", 1000, 2}, {"-5", "0", 0, 3}};
    for (const Case &c : cases) {
        rotate->ValueBox()->setFocus();
        rotate->ValueBox()->clear();
        QTest::keyClicks(rotate->ValueBox(), c.typed);
        QTest::keyClick(rotate->ValueBox(), Qt::Key_Return);
        EXPECT_EQ(rotate->ValueBox()->text(), c.shown) << c.typed;
        EXPECT_EQ(rotate->Slider()->value(), c.position) << c.typed;
        EXPECT_EQ(parent.Of(kRotateMsg).size(), c.reports) << c.typed;
    }
}

// Guards against comparing a typed angle with the one remembered from the press: both are 90 here,
// while the row has stood at 180 since the release.
TEST_F(SceneryRows, RotateTypedBackToTheAngleOfThePressAfterADragIsReported)
{
    rotate->SetValue(90);
    LfSendGenMsgToChildren(&parent, LcSceneryRotate::kRelayout, nullptr, nullptr, nullptr, 0);
    QSlider *slider = rotate->Slider();
    const int dx = PixelOf(slider, 500) - PixelOf(slider, 250);
    const QPoint press = HandleCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, press);
    QTest::mouseMove(slider, press + QPoint(dx, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, press + QPoint(dx, 0));
    ASSERT_EQ(parent.values, (std::vector<double>{180}));
    // 90 is where the drag began, but not the angle held now: it is told.
    rotate->ValueBox()->setFocus();
    rotate->ValueBox()->clear();
    QTest::keyClicks(rotate->ValueBox(), "90");
    QTest::keyClick(rotate->ValueBox(), Qt::Key_Return);
    EXPECT_EQ(parent.values, (std::vector<double>{180, 90}));
    EXPECT_EQ(slider->value(), 250);
}

// The bound is applied before the report goes out, so the parent hears 0.001 and not the typed
// 0.0005. A typed number arrives with the dragging word 0.
TEST_F(SceneryRows, ScaleTypedBelowItsMinimumShowsTheMinimum)
{
    scale->ValueBox()->clear();
    QTest::keyClicks(scale->ValueBox(), "0.0005");
    QTest::keyClick(scale->ValueBox(), Qt::Key_Return);
    EXPECT_EQ(scale->ValueBox()->text(), "0.001");
    const auto reports = parent.Of(kScaleMsg);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(parent.values, (std::vector<double>{0.001}));
    EXPECT_EQ(reports[0].p1, reinterpret_cast<uintptr_t>(scale));
    EXPECT_EQ(parent.dragging, (std::vector<uintptr_t>{0}));
    // Enter again on the same number tells nothing.
    QTest::keyClick(scale->ValueBox(), Qt::Key_Return);
    EXPECT_EQ(parent.Of(kScaleMsg).size(), 1u);
}

TEST_F(SceneryRows, ScaleDraggedBelowItsMinimumStopsAndFreezesTheWheel)
{
    QWidget *wheel = scale->Wheel();
    EXPECT_EQ(scale->ShownImage(), 600);
    // Both moves below are measured from this point and from the value at the press, not from the
    // move before: 1.0 - 8 * 0.01 = 0.92 and 1.0 - 204 * 0.01 = -1.04.
    const QPoint press(30, 7);
    QTest::mousePress(wheel, Qt::LeftButton, {}, press);
    // 8 pixels left at step 0.01: 0.92 on frame 601.
    QTest::mouseMove(wheel, press - QPoint(8, 0));
    EXPECT_EQ(scale->ShownImage(), 601);
    EXPECT_EQ(scale->ValueBox()->text(), "0.92");
    // 204 pixels left would be -1.04 and frame 602: held at 0.001, the
    // wheel keeps its frame.
    QTest::mouseMove(wheel, press - QPoint(204, 0));
    EXPECT_EQ(scale->ShownImage(), 601);
    EXPECT_EQ(scale->ValueBox()->text(), "0.001");
    QTest::mouseRelease(wheel, Qt::LeftButton, {}, press - QPoint(204, 0));
    EXPECT_EQ(scale->GetValue(), 0.001);
    const auto reports = parent.Of(kScaleMsg);
    // Two moves and the release. The release repeats 0.001, the value of the last move, because
    // that differs from the 1.0 held at the press; its dragging word 0 marks the end of the drag.
    ASSERT_EQ(reports.size(), 3u);
    ASSERT_EQ(parent.values.size(), 3u);
    EXPECT_DOUBLE_EQ(parent.values[0], 0.92);
    EXPECT_EQ(parent.values[1], 0.001);
    EXPECT_EQ(parent.values[2], 0.001);
    EXPECT_EQ(parent.dragging, (std::vector<uintptr_t>{1, 1, 0}));
}

// The moves report 1.1 and then 1.0, both with the word 1. The release finds the value of the
// press again and adds no report, so no closing 0 arrives: a parent cannot count on one after each
// drag.
TEST_F(SceneryRows, ScaleReleasedWhereItWasPressedReportsOnlyTheMoves)
{
    QWidget *wheel = scale->Wheel();
    const QPoint press(30, 7);
    QTest::mousePress(wheel, Qt::LeftButton, {}, press);
    QTest::mouseMove(wheel, press + QPoint(10, 0));
    QTest::mouseMove(wheel, press);
    QTest::mouseRelease(wheel, Qt::LeftButton, {}, press);
    EXPECT_EQ(parent.dragging, (std::vector<uintptr_t>{1, 1}));
    EXPECT_EQ(scale->GetValue(), 1.0);
}

TEST_F(SceneryRows, ScaleMenuOffersTheFinestStep)
{
    // The menu is prepared but not shown, and the command is passed in by hand further down, so no
    // popup has to be worked by mouse.
    QMenu *popup = scale->PrepareStepMenu();
    ASSERT_NE(popup, nullptr);
    ASSERT_FALSE(popup->actions().isEmpty());
    EXPECT_EQ(popup->actions().first()->data().toInt(), LcSceneryScale::kFinestStepCommand);
    EXPECT_EQ(popup->actions().first()->text(), "Step 0.00001");
    // The steps of the library's menu follow, the current one checked.
    EXPECT_TRUE(LfMenuAction(popup, 1302)->isChecked());
    EXPECT_EQ(popup->actions().size(), 9);
    scale->OnMenuCommand(LcSceneryScale::kFinestStepCommand);
    EXPECT_EQ(scale->GetStep(), 0.00001);
    // Prepared again because the check mark is expected to follow the new step: it moves from
    // entry 1302 to the finest one.
    popup = scale->PrepareStepMenu();
    EXPECT_TRUE(popup->actions().first()->isChecked());
    EXPECT_FALSE(LfMenuAction(popup, 1302)->isChecked());
    // A drag of 10 pixels now moves the value by 0.0001.
    const QPoint press(30, 7);
    QTest::mousePress(scale->Wheel(), Qt::LeftButton, {}, press);
    QTest::mouseMove(scale->Wheel(), press + QPoint(10, 0));
    QTest::mouseRelease(scale->Wheel(), Qt::LeftButton, {}, press + QPoint(10, 0));
    // 1.0 + 10 * 0.00001. The sum is compared with a small tolerance, since these steps have no
    // exact binary form.
    EXPECT_DOUBLE_EQ(scale->GetValue(), 1.0001);
    // The library's own thumb wheel keeps the menu without it.
    LcThumbEdit wheel(1, &parent);
    wheel.Initialise();
    QMenu *plain = wheel.PrepareStepMenu();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(LfMenuAction(plain, LcSceneryScale::kFinestStepCommand), nullptr);
}

TEST_F(SceneryRows, RelayoutSpreadsBothRowsAcrossTheParent)
{
    // Four gaps of 10 leave 360 of the 400 pixels, three columns of 120: 10 to 130, 140 to 260 and
    // 270 to 390. QRect::right() is the last pixel inside, hence the + 1 in the checks.
    parent.resize(400, 100);
    // One send reaches both rows: the id is taken from the scale class, yet the rotate row is laid
    // out by it too.
    LfSendGenMsgToChildren(&parent, LcSceneryScale::kRelayout, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(rotate->Caption()->geometry().left(), 10);
    EXPECT_EQ(rotate->Caption()->geometry().right() + 1, 130);
    EXPECT_EQ(rotate->Slider()->geometry().left(), 140);
    EXPECT_EQ(rotate->Slider()->geometry().right() + 1, 260);
    EXPECT_EQ(rotate->ValueBox()->geometry().left(), 270);
    EXPECT_EQ(rotate->ValueBox()->geometry().right() + 1, 390);
    EXPECT_EQ(scale->Caption()->geometry().left(), 10);
    EXPECT_EQ(scale->ValueBox()->geometry().left(), 270);
    // The wheel keeps the size of its pictures and is centred in the middle column, 140 + 120 / 2
    // = 200, where the slider fills that column.
    EXPECT_EQ(scale->Wheel()->geometry().center().x(), 200);
    EXPECT_EQ(scale->Wheel()->size(), QSize(LcThumbImages::kWidth, LcThumbImages::kHeight));
    EXPECT_EQ(scale->geometry().top(), 40);
    // Hidden rows keep their places.
    rotate->Show(false);
    scale->Show(false);
    // isVisibleTo asks whether the control would show if the parent did, so the answer does not
    // depend on the parent being on screen.
    EXPECT_FALSE(rotate->Slider()->isVisibleTo(&parent));
    EXPECT_FALSE(scale->Wheel()->isVisibleTo(&parent));
    EXPECT_FALSE(scale->ValueBox()->isVisibleTo(&parent));
    EXPECT_EQ(rotate->ValueBox()->geometry().left(), 270);
}

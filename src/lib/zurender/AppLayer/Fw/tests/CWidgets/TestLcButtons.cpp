// The buttons and text-and-image controls: layouts from a table of cases,
// the button message of one- and two-state buttons, the held button's
// repeat on a test clock, button sizes, enabling by command id, a picture
// of the cross against plain push buttons, and the background colour.
#include "FwTestSupport.h"

#include "CWidgets/LcButtons.h"
#include "CWidgets/LcCWndContainer.h"
#include "CWidgets/LcTextAndImage.h"
#include "Misc/LcGenButton.h"
#include "Misc/LcGenStatic.h"
#include "Misc/LcTAIStatic.h"
#include "TkTestRunProgram.h"
#include "Widgets/LcButtonConfig.h"
#include "Widgets/LcWidgetButtons.h"
#include "Widgets/LcWidgetTextAndImage.h"

#include <QBrush>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QToolTip>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// A host that records the button messages that reach it.
class ButtonHost : public RecordingWnd
{
public:
    // Notes each button message's command id, which travels as an integer inside the pointer p0,
    // and then hands every message on to RecordingWnd, so the base class's handling still runs for
    // the button messages too.
    unsigned LFM_GenUserMsg(unsigned id, void *p0, void *p1, void *p2) override
    {
        if (id == LcButtons::kButtonMessage)
            commands.push_back(static_cast<int>(reinterpret_cast<intptr_t>(p0)));
        return RecordingWnd::LFM_GenUserMsg(id, p0, p1, p2);
    }
    std::vector<int> commands;
};

// Puts an LcWidgetButtons at 300 x 300 in a visible host. The numbers divide evenly, so the
// expected rectangles in the tests can be worked out by hand: three columns are 100 wide, two are
// 150.
class LcButtonsTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        m_host = std::make_unique<ButtonHost>();
        m_host->resize(300, 300);
        m_widget = std::make_unique<LcWidgetButtons>();
        ASSERT_EQ(m_widget->Create(m_host.get(), "", 1), 0u);
        ASSERT_EQ(m_widget->MoveWindow(0, 0, 300, 300, 1), 0u);
        m_host->show();
    }
    void TearDown() override
    {
        // The clock belongs to the class and not to one button. The repeat test installs one that
        // refers to a local variable, which is gone once the test body has returned, so it must be
        // taken out before another test can read it.
        LcGenButton::SetClock(nullptr);
        // The host window goes while m_widget still exists. Keep the order: the widget object has
        // to outlive the window its control was created in.
        m_host.reset();
        m_widget.reset();
        FwTest::TearDown();
    }
    // Null when the widget has no window or one of another type. The tests use the result without
    // checking it, so they rely on Create having succeeded in SetUp.
    LcButtons *Control() { return dynamic_cast<LcButtons *>(m_widget->GetWindow()); }
    // Adds one button through a configuration record. The padding is left, top, right, bottom. A
    // failed ASSERT here leaves only this helper; the calling test runs on, so a later count or
    // geometry check may fail as well.
    void Add(int id, const char *label, unsigned style = 0, LcRect padding = {})
    {
        LcButtonConfig config;
        config.SetID(id);
        config.SetLabel(label);
        config.SetStyle(style);
        config.SetPadding(padding);
        ASSERT_EQ(m_widget->AddButton(&config), 0u);
    }
    std::unique_ptr<ButtonHost> m_host;
    std::unique_ptr<LcWidgetButtons> m_widget;
};
} // namespace

TEST_F(LcButtonsTest, EachLayoutPlacesItsButtons)
{
    struct Case
    {
        const char *name;
        unsigned layout;
        int count;
        std::vector<QRect> rects;
    };
    // Even layouts split 300 by the number of cells. Corner buttons keep their own 40 x 40 size,
    // so the second starts at 300 - 40 = 260. The cross uses the middle cells of a 3 x 3 grid in
    // the order top, right, bottom, left.
    const Case cases[] = {
        {"one row", 0x1, 3, {{0, 0, 100, 300}, {100, 0, 100, 300}, {200, 0, 100, 300}}},
        {"one column", 0x2, 3, {{0, 0, 300, 100}, {0, 100, 300, 100}, {0, 200, 300, 100}}},
        // Two rows of 4 / 2 + 1 = 3 columns, filled column by column.
        {"two rows",
         0x10,
         4,
         {{0, 0, 100, 150}, {0, 150, 100, 150}, {100, 0, 100, 150}, {100, 150, 100, 150}}},
        // Two columns of 3 / 2 + 1 = 2 rows, filled row by row with the
        // column bit.
        {"two columns", 0x22, 3, {{0, 0, 150, 150}, {150, 0, 150, 150}, {0, 150, 150, 150}}},
        {"two corners", 0x4, 2, {{0, 0, 40, 40}, {260, 0, 40, 40}}},
        {"two corners down", 0x6, 2, {{0, 0, 40, 40}, {0, 260, 40, 40}}},
        {"cross",
         0x40,
         4,
         {{100, 0, 100, 100}, {200, 100, 100, 100}, {100, 200, 100, 100}, {0, 100, 100, 100}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty control, so the fixture is rebuilt by hand. The calls stay
        // paired: this TearDown ends the SetUp made by the test framework or by the previous case,
        // and the framework's own TearDown ends the last one.
        TearDown();
        SetUp();
        for (int i = 0; i < c.count; ++i)
            Add(10 + i, "B");
        // The layout is set after the buttons are added, so this checks that buttons already there
        // are moved.
        ASSERT_EQ(m_widget->SetLayout(c.layout), 0u);
        ASSERT_EQ(Control()->Count(), c.count);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(Control()->ButtonAt(i)->geometry(), c.rects[static_cast<size_t>(i)]) << i;
            EXPECT_TRUE(Control()->ButtonAt(i)->isVisible());
            // Labels are hidden without the label bit.
            EXPECT_EQ(Control()->LabelAt(i)->geometry().size(), QSize(0, 0));
        }
    }
}

TEST_F(LcButtonsTest, ACrossOrCornersWithAnotherCountPlacesNothingAndPaddingShrinksTheCell)
{
    Add(1, "T", 0, {2, 3, 4, 5});
    Add(2, "R", 0, {2, 3, 4, 5});
    Add(3, "B", 0, {2, 3, 4, 5});
    ASSERT_EQ(m_widget->SetLayout(0x1), 0u);
    // One row of three gives the first button a 100 x 300 cell, less its padding. The cross needs
    // four buttons, so choosing it with three must leave exactly this rectangle in place.
    const QRect before = Control()->ButtonAt(0)->geometry();
    ASSERT_EQ(m_widget->SetLayout(0x40), 0u);
    EXPECT_EQ(Control()->ButtonAt(0)->geometry(), before);
    // No second SetLayout follows: the cross was remembered although it placed nothing, and adding
    // the fourth button is enough to lay it out. The top cell starts at (100, 0), so padding 2, 3,
    // 4, 5 gives x = 102, y = 3, width 100 - 2 - 4 = 94 and height 100 - 3 - 5 = 92.
    Add(4, "L", 0, {2, 3, 4, 5});
    // Four now: the cross, each 100 x 100 less its padding.
    EXPECT_EQ(Control()->ButtonAt(0)->geometry(), QRect(102, 3, 94, 92));
    EXPECT_EQ(Control()->ButtonAt(1)->geometry(), QRect(202, 103, 94, 92));
    EXPECT_EQ(Control()->ButtonAt(2)->geometry(), QRect(102, 203, 94, 92));
    EXPECT_EQ(Control()->ButtonAt(3)->geometry(), QRect(2, 103, 94, 92));
    // Padding as wide as the cell is not applied.
    TearDown();
    SetUp();
    // Left 200 and right 100 add up to the full width of 300, which would leave nothing of the
    // button, so it keeps its whole cell.
    Add(1, "wide", 0, {200, 0, 100, 0});
    EXPECT_EQ(Control()->ButtonAt(0)->geometry(), QRect(0, 0, 300, 300));
    // With two buttons in a row the second cell is 150 wide and starts at 150. The padding of 60 +
    // 40 fits, so the button starts at 210 and is 150 - 100 = 50 wide.
    Add(2, "narrower", 0, {60, 0, 40, 0});
    EXPECT_EQ(Control()->ButtonAt(1)->geometry(), QRect(210, 0, 50, 300));
}

TEST_F(LcButtonsTest, APressSendsTheCommandOnceAndATwoStateButtonPressedAgainSendsNothing)
{
    Add(7, "plain");
    Add(8, "state", LcGenButton::kTwoState);
    // Two-state buttons of one control exclude each other: this one starts checked and must come
    // off when button 8 is pressed.
    Add(9, "other", LcGenButton::kTwoState | LcGenButton::kChecked);
    EXPECT_TRUE(Control()->ButtonAt(2)->isChecked());
    QTest::mouseClick(Control()->ButtonAt(0), Qt::LeftButton);
    QTest::mouseClick(Control()->ButtonAt(0), Qt::LeftButton);
    // A plain button has no state to hold, so both clicks send its command.
    EXPECT_EQ(m_host->commands, (std::vector<int>{7, 7}));
    QTest::mouseClick(Control()->ButtonAt(1), Qt::LeftButton);
    // Button 8 is already down, so the second click neither sends its command nor lets it up
    // again.
    QTest::mouseClick(Control()->ButtonAt(1), Qt::LeftButton);
    EXPECT_EQ(m_host->commands, (std::vector<int>{7, 7, 8}));
    EXPECT_TRUE(Control()->ButtonAt(1)->isChecked());
    EXPECT_FALSE(Control()->ButtonAt(2)->isChecked());
    // Another button in between: the two-state one sends again.
    QTest::mouseClick(Control()->ButtonAt(2), Qt::LeftButton);
    // Pressing 9 let button 8 up, so this press changes its state again and is reported.
    QTest::mouseClick(Control()->ButtonAt(1), Qt::LeftButton);
    EXPECT_EQ(m_host->commands, (std::vector<int>{7, 7, 8, 9, 8}));
}

TEST_F(LcButtonsTest, AHeldRepeatingButtonSendsAtThePressAndEvery450Milliseconds)
{
    int64_t now = 5000;
    // The clock reads the local variable by reference, so assigning to now moves the button's time
    // without any real waiting.
    LcGenButton::SetClock([&now] { return now; });
    Add(3, "repeat", LcGenButton::kRepeat);
    LcGenButton *button = Control()->ButtonAt(0);
    QTest::mousePress(button, Qt::LeftButton);
    // The first command comes with the press itself, at 5000, before any period has passed.
    EXPECT_EQ(m_host->commands, (std::vector<int>{3}));
    ASSERT_NE(button->RepeatTimerId(), 0);
    // Sets the time and then delivers a timer event by hand. It carries the button's current timer
    // id, because that id is how the button tells its own ticks from others.
    auto tick = [&](int64_t at) {
        now = at;
        QTimerEvent event(button->RepeatTimerId());
        QCoreApplication::sendEvent(button, &event);
    };
    // One millisecond short of the period: 5449 - 5000 = 449, so the tick arrives but sends
    // nothing. At 5450 the 450 are complete and the second command goes out.
    tick(5449);
    EXPECT_EQ(m_host->commands.size(), 1u);
    tick(5450);
    EXPECT_EQ(m_host->commands.size(), 2u);
    // A late tick catches up with the periods it missed, no more.
    tick(6000);
    EXPECT_EQ(m_host->commands, (std::vector<int>{3, 3, 3}));
    // Letting go has to stop the timer as well as clear the held state; an id of 0 means that no
    // timer runs.
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(button->RepeatTimerId(), 0);
    EXPECT_FALSE(button->IsHeld());
    // The release reports nothing, and a stray tick after it neither.
    QTimerEvent stale(1);
    QCoreApplication::sendEvent(button, &stale);
    EXPECT_EQ(m_host->commands.size(), 3u);
}

namespace
{
// Delivers one mouse event directly to the widget, and the handlers have finished when it returns.
// As Qt defines these events, a move names no button, and the held buttons are those after the
// event: left for a press, none for a release.
void SendMouse(QWidget *target, QEvent::Type type)
{
    const QPointF local(5, 5);
    const QPointF global = target->mapToGlobal(local);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, local, global, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}
} // namespace

TEST_F(LcButtonsTest, AButtonsTipIsAToolOfTheControlsTipsAndMetricEightSwitchesRelayedTips)
{
    LcButtonConfig config;
    config.SetID(7);
    config.SetLabel("Go");
    config.SetToolTip("Start the render");
    ASSERT_EQ(m_widget->AddButton(&config), 0u);
    LcGenButton *button = Control()->ButtonAt(0);
    ASSERT_NE(button, nullptr);
    // The text is kept in two places, the control's list of tools and the button's own Qt tip.
    // Both are checked because switching the tips off clears only the button's copy, and switching
    // them on restores it from the list.
    EXPECT_EQ(Control()->ToolTipTextOf(button), "Start the render");
    EXPECT_EQ(button->toolTip(), "Start the render");
    // Deactivated tips are taken off the button and given back.
    ASSERT_EQ(Control()->ToolTipActivate(0), 0u);
    EXPECT_TRUE(button->toolTip().isEmpty());
    ASSERT_EQ(Control()->ToolTipActivate(1), 0u);
    EXPECT_EQ(button->toolTip(), "Start the render");

    // Qt shows one tip for the whole application, so one left over from earlier would spoil the
    // visibility checks below.
    QToolTip::hideText();
    // With the metric at 0 the same move that shows the tip further down must show nothing, though
    // the tool is registered and active.
    ASSERT_EQ(LfApp()->GetMetrics(LcToolTip::kToolTipMetric), 0);
    SendMouse(button, QEvent::MouseMove);
    EXPECT_FALSE(QToolTip::isVisible());

    ASSERT_EQ(LfApp()->SetMetrics(LcToolTip::kToolTipMetric, 1), 0u);
    SendMouse(button, QEvent::MouseMove);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Start the render");
    // A press takes the visible tip away. Together with the release it also makes a full click,
    // which is why the host holds one command 7 at the end of the test.
    SendMouse(button, QEvent::MouseButtonPress);
    EXPECT_FALSE(QToolTip::isVisible());
    SendMouse(button, QEvent::MouseButtonRelease);

    // Inactive tips are not shown by a relay either.
    ASSERT_EQ(Control()->ToolTipActivate(0), 0u);
    SendMouse(button, QEvent::MouseMove);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(m_host->commands, std::vector<int>{7});
}

// Runs one button under three kinds of parent with the metric on. The button has a tip text in
// every case, so the parent's type alone decides whether a mouse move shows it.
TEST_F(FwTest, AButtonRelaysItsMovesOnlyToAFrameworkParentsTips)
{
    ASSERT_EQ(LfApp()->SetMetrics(LcToolTip::kToolTipMetric, 1), 0u);
    struct Case
    {
        const char *name;
        // A function rather than a ready window, so that each parent is made in its own pass of
        // the loop and owned by the unique_ptr there.
        std::function<QWidget *()> make;
        bool shows;
    };
    const Case cases[] = {
        {"a control window", [] { return new LcCWnd; }, true},
        {"a container window",
         [] {
             auto *c = new LcCWndContainer;
             // The container gets its tips by an explicit call before a tool is added; the control
             // window in the case above is used without one.
             c->ToolTipCreate(c);
             return c;
         },
         true},
        {"a plain window", [] { return new QWidget; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> parent(c.make());
        parent->resize(100, 100);
        // The parent owns the button and deletes it at the end of the pass.
        auto *button = new LcGenButton(0, parent.get());
        button->setGeometry(0, 0, 50, 50);
        parent->show();
        // Framework windows register the tip as a tool. The cast gives null for the plain QWidget,
        // whose button gets an ordinary Qt tip instead.
        if (auto *tips = dynamic_cast<LcMsgMap *>(parent.get()))
            ASSERT_EQ(tips->ToolTipAddTool(button, "Tip"), 0u);
        else
            button->setToolTip("Tip");
        QToolTip::hideText();
        SendMouse(button, QEvent::MouseMove);
        EXPECT_EQ(QToolTip::isVisible(), c.shows);
        QToolTip::hideText();
    }
}

// The command deletes the window, and the button with it, while the button is still handling its
// mouse event. After sending the command the button must touch neither itself nor its parent,
// which includes relaying the event to the parent's tips.
TEST_F(FwTest, AButtonWhoseCommandClosesItsWindowRelaysNothingAfterwards)
{
    ASSERT_EQ(LfApp()->SetMetrics(LcToolTip::kToolTipMetric, 1), 0u);
    // A plain button closes at the click of its release, a repeating one
    // at its press.
    for (const unsigned style : {0u, LcGenButton::kRepeat}) {
        SCOPED_TRACE(style);
        // A QPointer turns null when the window is deleted. The closing function may therefore run
        // twice, once from onCommand and once from the clicked signal, because the second delete
        // is given null and does nothing.
        QPointer<LcCWnd> parent = new LcCWnd;
        parent->resize(100, 100);
        auto *button = new LcGenButton(style, parent);
        button->setGeometry(0, 0, 50, 50);
        ASSERT_EQ(parent->ToolTipAddTool(button, "Tip"), 0u);
        parent->show();
        const auto close = [&parent] { delete parent.data(); };
        button->onCommand = [close](LcGenButton *) { close(); };
        QObject::connect(button, &QPushButton::clicked, close);
        QPointer<LcGenButton> held(button);
        SendMouse(button, QEvent::MouseButtonPress);
        // The repeating button is already gone after the press, so the release may be sent only if
        // the button still exists.
        if (held)
            SendMouse(button, QEvent::MouseButtonRelease);
        EXPECT_TRUE(parent.isNull());
        // Does nothing when the window closed as expected; it frees the window if the check above
        // failed.
        delete parent.data();
    }
}

TEST_F(LcButtonsTest, ButtonSizeEnablingAndChecksFollowTheirCodes)
{
    Add(1, "a");
    Add(2, "b");
    ASSERT_EQ(m_widget->SetLayout(0x4), 0u);
    // Width and height are packed into one pointer-sized value, the width in the low 16 bits:
    // 0x00300020 gives 0x20 = 32 wide and 0x30 = 48 high. The right-hand corner button then starts
    // at 300 - 32 = 268.
    ASSERT_EQ(
        m_widget->ModifyControl(LcButtons::kSizeControl, reinterpret_cast<void *>(uintptr_t{0x00300020}), 0),
        0u);
    EXPECT_EQ(Control()->ButtonAt(0)->geometry(), QRect(0, 0, 32, 48));
    EXPECT_EQ(Control()->ButtonAt(1)->geometry(), QRect(268, 0, 32, 48));
    const LcSize size(50, 20);
    // The same setting through a size record. The corner buttons move at once, the second to 300 -
    // 50 = 250.
    ASSERT_EQ(m_widget->SetButtonSize(&size), 0u);
    EXPECT_EQ(Control()->ButtonAt(1)->geometry(), QRect(250, 0, 50, 20));
    // An id no button has changes nothing; a known one only its button.
    ASSERT_EQ(m_widget->EnableButton(99, 0), 0u);
    EXPECT_TRUE(Control()->ButtonAt(0)->isEnabled());
    EXPECT_TRUE(Control()->ButtonAt(1)->isEnabled());
    ASSERT_EQ(m_widget->EnableButton(2, 0), 0u);
    EXPECT_TRUE(Control()->ButtonAt(0)->isEnabled());
    EXPECT_FALSE(Control()->ButtonAt(1)->isEnabled());
    ASSERT_EQ(m_widget->EnableButton(2, 1), 0u);
    EXPECT_TRUE(Control()->ButtonAt(1)->isEnabled());
    ASSERT_EQ(m_widget->SetButtonCheck(1, 1), 0u);
    EXPECT_TRUE(Control()->ButtonAt(0)->isChecked());
    ASSERT_EQ(m_widget->SetButtonCheck(1, 0), 0u);
    EXPECT_FALSE(Control()->ButtonAt(0)->isChecked());
    // A new label by id; a null record adds nothing.
    LcButtonConfig relabel;
    relabel.SetID(2);
    relabel.SetLabel("renamed");
    ASSERT_EQ(m_widget->SetButtonLabel(&relabel), 0u);
    EXPECT_EQ(Control()->ButtonAt(1)->text(), "renamed");
    ASSERT_EQ(m_widget->AddButton(nullptr), 0u);
    EXPECT_EQ(Control()->Count(), 2);
}

TEST_F(LcButtonsTest, TheLabelBitShowsEachLabelBelowItsButton)
{
    Add(1, "under");
    // 0x101 joins the label bit 0x100 to the one-row bit 0x1.
    ASSERT_EQ(m_widget->SetLayout(0x101), 0u);
    const QRect button = Control()->ButtonAt(0)->geometry();
    const QRect label = Control()->LabelAt(0)->geometry();
    EXPECT_EQ(button.top(), 0);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 for a label that touches
    // its button. For the same reason a control 300 high ends at 299.
    EXPECT_EQ(label.top(), button.bottom() + 1);
    EXPECT_EQ(label.bottom(), 299);
    EXPECT_EQ(label.width(), 300);
    EXPECT_EQ(Control()->LabelAt(0)->text(), "under");
}

// Draws the control and a plain window with four QPushButtons at the same places, and compares the
// pictures pixel by pixel. The whole area counts, so the background between the buttons has to
// match too.
TEST_F(LcButtonsTest, TheCrossDrawsAsPlainPushButtons)
{
    const char *names[] = {"Up", "Right", "Down", "Left"};
    for (int i = 0; i < 4; ++i)
        Add(i + 1, names[i]);
    ASSERT_EQ(m_widget->SetLayout(0x40), 0u);
    QWidget plain;
    plain.resize(300, 300);
    const QRect rects[] = {
        {100, 0, 100, 100}, {200, 100, 100, 100}, {100, 200, 100, 100}, {0, 100, 100, 100}};
    std::vector<std::unique_ptr<QPushButton>> buttons;
    for (int i = 0; i < 4; ++i) {
        buttons.push_back(std::make_unique<QPushButton>(names[i], &plain));
        // Takes over the control's font, since another font would make the captions differ
        // although the buttons are drawn alike.
        buttons.back()->setFont(Control()->ButtonAt(i)->font());
        buttons.back()->setGeometry(rects[i]);
    }
    plain.show();
    char folder[] = "/tmp/fwbuttons-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string a = std::string(folder) + "/own.png", b = std::string(folder) + "/plain.png";
    ASSERT_TRUE(Control()->grab().toImage().save(QString::fromStdString(a)));
    ASSERT_TRUE(plain.grab().toImage().save(QString::fromStdString(b)));
    std::string out;
    // The AE metric of ImageMagick's compare counts the pixels that differ, and the program exits
    // with 0 only when the images are alike. The null: target discards the difference picture; the
    // program's output is shown on failure.
    EXPECT_EQ(TkTestRunProgram({"compare", "-metric", "AE", a, b, "null:"}, &out), 0) << out;
    unlink(a.c_str());
    unlink(b.c_str());
    // rmdir removes only an empty folder, so both pictures are deleted first.
    rmdir(folder);
}

namespace
{
// Holds a text-and-image control of 200 x 100 and a bitmap of 20 x 10. The bitmap is much smaller
// than any area it may fill, so filling and keeping its own size give different rectangles.
class LcTextAndImageTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        m_host = std::make_unique<LcCWnd>();
        m_host->resize(200, 100);
        ASSERT_EQ(m_widget.Create(m_host.get(), "", 1), 0u);
        ASSERT_EQ(m_widget.MoveWindow(0, 0, 200, 100, 1), 0u);
        m_host->show();
        m_pixmap = QPixmap(20, 10);
        m_pixmap.fill(Qt::red);
    }
    void TearDown() override
    {
        m_host.reset();
        FwTest::TearDown();
    }
    LcTextAndImage *Control() { return dynamic_cast<LcTextAndImage *>(m_widget.GetWindow()); }
    std::unique_ptr<LcCWnd> m_host;
    LcWidgetTextAndImage m_widget;
    QPixmap m_pixmap;
};
} // namespace

TEST_F(LcTextAndImageTest, EachLayoutPlacesTheTextAndTheImage)
{
    struct Case
    {
        const char *name;
        unsigned layout;
        QRect text, image;
    };
    // The layout is a set of bits. 0xC is image only (0x8) at its own size (0x4), centred at (200
    // - 20) / 2 = 90 and (100 - 10) / 2 = 45. The default 37 is 0x20 + 0x4 + 0x1: centred text in
    // the upper half, and the image in the lower half at y = 50 + (50 - 10) / 2 = 70. A part that
    // is not shown gets an empty rectangle.
    const Case cases[] = {
        {"text only over the whole control", 0x10, {0, 0, 200, 100}, {0, 0, 0, 0}},
        {"text only wins over image only", 0x18, {0, 0, 200, 100}, {0, 0, 0, 0}},
        {"image only, filling", 0x8, {0, 0, 0, 0}, {0, 0, 200, 100}},
        {"image only at its size, centred", 0xC, {0, 0, 0, 0}, {90, 45, 20, 10}},
        {"text above image at its size (the default)", 37, {0, 0, 200, 50}, {90, 70, 20, 10}},
        {"image left of text", 0x2, {100, 0, 100, 100}, {0, 0, 100, 100}},
        {"text left of image", 0x0, {0, 0, 100, 100}, {100, 0, 100, 100}},
    };
    ASSERT_EQ(m_widget.SetText("Caption"), 0u);
    ASSERT_EQ(m_widget.SetBitmap(&m_pixmap), 0u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m_widget.SetLayout(c.layout), 0u);
        EXPECT_EQ(Control()->TextPart()->geometry(), c.text);
        EXPECT_EQ(Control()->ImagePart()->geometry(), c.image);
        // Bit 0x20 alone decides the centring, so the check runs in both directions: centred with
        // the bit, not centred without it.
        EXPECT_EQ(Control()->TextPart()->alignment() == Qt::AlignCenter, (c.layout & 0x20) != 0);
    }
    EXPECT_EQ(Control()->TextPart()->text(), "Caption");
}

TEST_F(LcTextAndImageTest, TheBackgroundColourIsHeldWithinItsRangeNotWrapped)
{
    struct Case
    {
        double rgb[3];
        QColor painted;
    };
    // Components outside 0 to 1 are held at the nearer end: 1.2 becomes 255 and -0.3 becomes 0. A
    // value inside is cut down, not rounded: 0.5 * 255 = 127.5 gives 127.
    const Case cases[] = {
        {{1.2, 0.5, -0.3}, QColor(255, 127, 0)},
        {{0.0, 1.0, 2.0}, QColor(0, 255, 255)},
    };
    ASSERT_EQ(m_widget.SetText("x"), 0u);
    // Image only, while no bitmap has been set, so neither part covers the background that the
    // picture is checked for.
    ASSERT_EQ(m_widget.SetLayout(0x8), 0u);
    for (const Case &c : cases) {
        double rgb[3] = {c.rgb[0], c.rgb[1], c.rgb[2]};
        ASSERT_EQ(m_widget.SetBackgroundColour(rgb), 0u);
        EXPECT_EQ(Control()->BackgroundColour(), c.painted);
        // The text part is moved away: a corner shows the background.
        const QImage shot = Control()->grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(199, 0)), c.painted);
    }
}

TEST_F(LcTextAndImageTest, TheHostsBrushFillsAPartAndNoBrushLeavesTheBackground)
{
    // Answers a brush for the text part only, and notes what it was asked.
    class BrushHost : public RecordingCallBack
    {
    public:
        long ProcessWindowsMessage(long kind, unsigned context, long window) override
        {
            kinds.push_back(kind);
            contexts.push_back(context);
            auto *asked = reinterpret_cast<QWidget *>(window);
            windows.push_back(asked);
            // The answer is a brush address carried in a long, and 0 means no brush. The brush is
            // a member, so it stays valid while the control paints with it.
            return asked == textPart ? reinterpret_cast<long>(&brush) : 0;
        }
        QWidget *textPart = nullptr;
        QBrush brush{QColor(0, 200, 0)};
        std::vector<long> kinds;
        std::vector<unsigned> contexts;
        std::vector<QWidget *> windows;
    } host;
    LfApp()->SetCallBackHandler(&host);
    double blue[3] = {0, 0, 1};
    ASSERT_EQ(m_widget.SetBackgroundColour(blue), 0u);
    ASSERT_EQ(m_widget.SetText("x"), 0u);
    // Can only be filled in once the control exists. Until then textPart is null and no real
    // window is given the brush.
    host.textPart = Control()->TextPart();
    ASSERT_EQ(m_widget.SetBitmap(&m_pixmap), 0u);
    ASSERT_EQ(m_widget.SetLayout(0x0), 0u); // text left, image right, each filling its half
    // Grabbing paints the control at once, so the host is asked for its brushes during this call.
    const QImage shot = Control()->grab().toImage();
    // Puts the fixture's handler back before the checks, because host is a local object and must
    // not be called after the test has ended.
    LfApp()->SetCallBackHandler(&m_callBack);
    // The text part's corner has the host's brush; outside the image part's
    // bitmap the control's own background shows.
    EXPECT_EQ(QColor(shot.pixel(1, 98)), QColor(0, 200, 0));
    EXPECT_EQ(QColor(shot.pixel(198, 98)), QColor(0, 0, 255));
    // Without this the loop below would pass even if the host had not been asked at all.
    ASSERT_FALSE(host.kinds.empty());
    for (size_t i = 0; i < host.kinds.size(); ++i) {
        EXPECT_EQ(host.kinds[i], LcTAIStatic::kStaticColour);
        EXPECT_EQ(host.contexts[i], 0u);
        EXPECT_TRUE(host.windows[i] == Control()->TextPart() || host.windows[i] == Control()->ImagePart());
    }
}

TEST_F(FwTest, TextAndImageSettersWithoutAWindowAnswerNotReady)
{
    // No Create call has been made, so there is no window to take the text. The type number is
    // known all the same.
    LcWidgetTextAndImage widget;
    EXPECT_EQ(widget.SetText("x"), 0x40000082u);
    EXPECT_EQ(widget.GetType(), 20);
}

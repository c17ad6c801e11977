// The numeric argument controls over a kit shader: what they show of an
// argument and of a linked one, what typing and dragging write, and what
// they tell the editor.
#include "ShaderArgFixture.h"

#include "Api/LfRouting.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcShdrSliderEdit.h"
#include "SubWidgets/LcShdrThumbEdit.h"
#include "SubWidgets/LcStepMenu.h"
#include "Utils/LfTexts.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <memory>

namespace
{
using F = ShaderArgFixture;

// The fixture holds at most one wheel and one slider, both children of parent and both deleted in
// TearDown. A test that deletes one itself must set the pointer to null, or it is deleted twice.
class NumericArgument : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        granite = F::Make(F::kGranite);
        ASSERT_NE(granite, nullptr);
        parent.ToolTipCreate(&parent);
        parent.show();
    }
    void TearDown() override
    {
        // The controls go before the shader they edit.
        delete thumb;
        delete slider;
        LiEntityDestroy(granite);
        WidgetLibTest::TearDown();
    }
    // Makes the wheel and its row at y 10, numbered from 50001 on each call, and returns the edit
    // box, or null when the argument is refused. It overwrites thumb, so delete the old wheel
    // before calling again. The range is set before Initialise.
    LcEdit *MakeThumb(unsigned argument, unsigned short linked = 0, unsigned flags = 0, int live = 1,
                      double minimum = -1e20, double maximum = 1e20, _LtEntity *entity = nullptr)
    {
        thumb = new LcShdrThumbEdit(live, &parent);
        thumb->SetMinMax(minimum, maximum);
        unsigned next = 50001;
        return thumb->Initialise(&next, entity ? entity : granite, argument, 20, 0, 10, nullptr, nullptr,
                                 linked, flags);
    }
    // Replaces the whole text and commits it with Return, as a user would.
    static void Type(LcEdit *box, const char *text)
    {
        box->clear();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // The first x is the press, each further one a move, and the release comes at the last. At
    // least one x is needed. Height 7 is the middle of the 14-pixel wheel.
    void Drag(std::initializer_list<int> xs)
    {
        auto it = xs.begin();
        QTest::mousePress(thumb, Qt::LeftButton, {}, QPoint(*it, 7));
        int last = *it;
        for (++it; it != xs.end(); ++it) {
            QTest::mouseMove(thumb, QPoint(*it, 7));
            last = *it;
        }
        QTest::mouseRelease(thumb, Qt::LeftButton, {}, QPoint(last, 7));
    }
    // One entry for each message, in order: 1 for a live change while dragging, 0 for a final one,
    // from a release or from typing.
    std::vector<uintptr_t> Changes() const
    {
        std::vector<uintptr_t> flags;
        for (const WlMessage &m : parent.Of(LcShdrEditBase::kArgumentChanged))
            flags.push_back(m.p0);
        return flags;
    }
    double Real(unsigned argument) const { return F::Get(granite, argument).value.d; }

    _LtEntity *granite = nullptr;
    ReportingParent parent;
    LcShdrThumbEdit *thumb = nullptr;
    LcShdrSliderEdit *slider = nullptr;
    RecordingPrompter prompter;
};
} // namespace

TEST_F(NumericArgument, ADerivedDisplayShowsTheRelationAndWritesItsInverse)
{
    // Relation 32: the control shows linked × value.
    ASSERT_EQ(F::SetReal(granite, F::kGraniteScale, 2) & 2, 0u);
    ASSERT_EQ(F::SetReal(granite, F::kGraniteDetail, 3) & 2, 0u);
    LcEdit *box = MakeThumb(F::kGraniteScale, F::kGraniteDetail, LcShdrEditBase::kDerivedDisplay | 32);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "6");
    Type(box, "9");
    EXPECT_DOUBLE_EQ(Real(F::kGraniteScale), 3) << "9 ÷ 3";
    EXPECT_DOUBLE_EQ(Real(F::kGraniteDetail), 3) << "the linked argument is only read";
    // The write to the linked argument's partner is told once, as a final change.
    EXPECT_EQ(Changes(), std::vector<uintptr_t>{0});
}

TEST_F(NumericArgument, EveryDisplayRelationAndItsInverse)
{
    // The typed values keep the scale positive, as the shader requires.
    struct Case
    {
        // With value v and linked l: 4 shows l + v, 8 shows v − l, 16 shows l − v, 32 shows l × v,
        // 64 shows v ÷ l, 128 shows l ÷ v, and 0 shows v alone. For 128, typing 10 stores 4 ÷ 10 =
        // 0.4.
        unsigned relation;
        double shown; // for value 2 and linked 4
        const char *typed;
        double stored;
    } cases[] = {{4, 6, "10", 6},   {8, -2, "10", 14},   {16, 2, "1", 3}, {32, 8, "10", 2.5},
                 {64, 0.5, "2", 8}, {128, 2, "10", 0.4}, {0, 2, "10", 10}};
    for (const Case &c : cases) {
        ASSERT_EQ(F::SetReal(granite, F::kGraniteScale, 2) & 2, 0u);
        ASSERT_EQ(F::SetReal(granite, F::kGraniteDetail, 4) & 2, 0u);
        LcEdit *box =
            MakeThumb(F::kGraniteScale, F::kGraniteDetail, LcShdrEditBase::kDerivedDisplay | c.relation);
        ASSERT_NE(box, nullptr);
        EXPECT_DOUBLE_EQ(box->GetValue(), c.shown) << c.relation;
        Type(box, c.typed);
        EXPECT_DOUBLE_EQ(Real(F::kGraniteScale), c.stored) << c.relation;
        // The next pass makes a new wheel over reset values, so the old one must go and the
        // pointer be cleared for TearDown.
        delete thumb;
        thumb = nullptr;
    }
}

TEST_F(NumericArgument, ALinkedArgumentThatIsTheArgumentItselfAppliesNoRelation)
{
    ASSERT_EQ(F::SetReal(granite, F::kGraniteScale, 2) & 2, 0u);
    LcEdit *box = MakeThumb(F::kGraniteScale, F::kGraniteScale, LcShdrEditBase::kDerivedDisplay | 32);
    // Applying the relation would show 2 × 2 = 4 and store 9 ÷ 2; the control shows and writes the
    // plain value instead.
    EXPECT_EQ(box->text(), "2");
    Type(box, "9");
    EXPECT_DOUBLE_EQ(Real(F::kGraniteScale), 9);
}

TEST_F(NumericArgument, WriteThroughAddsTheValueToTheLinkedArgument)
{
    ASSERT_EQ(F::SetReal(granite, F::kGraniteScale, 2) & 2, 0u);
    ASSERT_EQ(F::SetReal(granite, F::kGraniteDetail, 0.5) & 2, 0u);
    LcEdit *box = MakeThumb(F::kGraniteScale, F::kGraniteDetail,
                            LcShdrEditBase::kWriteThrough | LcShdrEditBase::kAddToLinked);
    Type(box, "3");
    EXPECT_DOUBLE_EQ(Real(F::kGraniteScale), 3);
    // The whole new value is added, 0.5 + 3, and not the difference from the old value, which
    // would give 1.5.
    EXPECT_DOUBLE_EQ(Real(F::kGraniteDetail), 3.5);
}

TEST_F(NumericArgument, AnInverseThatDividesByALinkedZeroIsRefusedAndTheValueKept)
{
    ASSERT_EQ(F::SetReal(granite, F::kGraniteScale, 2) & 2, 0u);
    ASSERT_EQ(F::SetReal(granite, F::kGraniteDetail, 0) & 2, 0u);
    LcEdit *box = MakeThumb(F::kGraniteScale, F::kGraniteDetail, LcShdrEditBase::kDerivedDisplay | 32);
    EXPECT_EQ(box->text(), "0") << "the linked argument's zero";
    // The inverse would be 9 ÷ 0. The control checks before writing, so the shader keeps 2, the
    // box falls back to what it showed, the user gets one message and the editor hears nothing.
    Type(box, "9");
    EXPECT_DOUBLE_EQ(Real(F::kGraniteScale), 2) << "never inf in the kit";
    EXPECT_EQ(box->text(), "0");
    ASSERT_EQ(prompter.texts.size(), 1u);
    std::string refused;
    LfGetNotifyResourceString(LcShdrEditBase::kRefusedMessage, refused);
    EXPECT_EQ(prompter.texts[0], refused);
    EXPECT_TRUE(Changes().empty());
    // A display dividing by the linked zero shows the zero, not inf.
    delete thumb;
    thumb = nullptr;
    // Relation 64 would show 2 ÷ 0.
    box = MakeThumb(F::kGraniteScale, F::kGraniteDetail, LcShdrEditBase::kDerivedDisplay | 64);
    EXPECT_EQ(box->text(), "0");
}

TEST_F(NumericArgument, ADragBackToItsStartEndsWithOneFinalWrite)
{
    ASSERT_EQ(F::SetReal(granite, F::kGraniteScale, 2) & 2, 0u);
    MakeThumb(F::kGraniteScale);
    Drag({20, 30, 20});
    EXPECT_DOUBLE_EQ(Real(F::kGraniteScale), 2);
    // Both moves write live. The release still writes once more although the value is back at 2,
    // so the editor gets a final change after the live ones.
    EXPECT_EQ(Changes(), (std::vector<uintptr_t>{1, 1, 0}));
}

TEST_F(NumericArgument, APressAndReleaseWithoutMovingWritesNothing)
{
    MakeThumb(F::kGraniteScale);
    // The move event goes to the pressed position, so the offset is zero and the release has
    // nothing to finish.
    Drag({20, 20});
    EXPECT_TRUE(Changes().empty());
}

TEST_F(NumericArgument, WithoutLiveUpdateOnlyTheReleaseWrites)
{
    ASSERT_EQ(F::SetReal(granite, F::kGraniteScale, 2) & 2, 0u);
    // The last argument switches live updates off: the two moves are silent, and the release
    // writes 2 + 50 × 0.01 with flag 0.
    MakeThumb(F::kGraniteScale, 0, 0, 0);
    Drag({20, 30, 70});
    EXPECT_DOUBLE_EQ(Real(F::kGraniteScale), 2.5) << "50 pixels of 0.01";
    EXPECT_EQ(Changes(), std::vector<uintptr_t>{0});
}

TEST_F(NumericArgument, AnIntegerWheelStepsByOneAndOffersMenu17)
{
    // Starts from a known seed of type 1, a signed integer; the write has to keep that type.
    ASSERT_EQ(LfShaderArgSet(granite, F::kGraniteSeed, RlDataNat32(29, 1)) & 2, 0u);
    LcEdit *box = MakeThumb(F::kGraniteSeed);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(thumb->GetStep(), 1);
    EXPECT_EQ(thumb->GetMenuNumber(), 17);
    Drag({20, 27});
    const LtData seed = F::Get(granite, F::kGraniteSeed);
    EXPECT_EQ(seed.type, 1u);
    // 29 + 7 = 36.
    EXPECT_EQ(seed.value.i32, 36) << "7 pixels, 7 steps";
    EXPECT_EQ(box->text(), "36");
}

TEST_F(NumericArgument, DraggingPastTheMaximumWritesItAndFreezesTheWheel)
{
    ASSERT_EQ(F::SetReal(granite, F::kGraniteScale, 2) & 2, 0u);
    LcEdit *box = MakeThumb(F::kGraniteScale, 0, 0, 1, 0, 5);
    // Command 1304 chooses a step of 0.1, so that a short drag reaches the bound.
    thumb->OnMenuCommand(1304);
    ASSERT_EQ(thumb->GetStep(), 0.1);
    QTest::mousePress(thumb, Qt::LeftButton, {}, QPoint(10, 7));
    QTest::mouseMove(thumb, QPoint(30, 7));
    // 20 pixels of 0.1 added to the starting 2.
    EXPECT_DOUBLE_EQ(Real(F::kGraniteScale), 4);
    const int frame = thumb->ShownImage();
    // 44 pixels would give 2 + 4.4 = 6.4, above the maximum of 5.
    QTest::mouseMove(thumb, QPoint(54, 7));
    EXPECT_DOUBLE_EQ(Real(F::kGraniteScale), 5) << "held to the maximum";
    EXPECT_EQ(box->text(), "5");
    EXPECT_EQ(thumb->ShownImage(), frame) << "the wheel stops at the bound";
    QTest::mouseRelease(thumb, Qt::LeftButton, {}, QPoint(54, 7));
    EXPECT_DOUBLE_EQ(Real(F::kGraniteScale), 5);
}

TEST_F(NumericArgument, TheStepMenuShowsTheRangeAndTrimsTheSteps)
{
    struct Case
    {
        double minimum, maximum;
        // A range of −5 to 5 offers steps up to 1; the wide default range offers them up to 1000.
        std::vector<double> steps;
        int first, last; // texts of the range items
    } cases[] = {
        {-5, 5, {0.0001, 0.001, 0.01, 0.1, 1}, 8529, 8530},
        {-1e20, 1e20, {0.0001, 0.001, 0.01, 0.1, 1, 10, 100, 1000}, 8614, 8615},
    };
    for (const Case &c : cases) {
        MakeThumb(F::kGraniteScale, 0, 0, 1, c.minimum, c.maximum);
        QMenu *menu = thumb->PrepareStepMenu();
        ASSERT_NE(menu, nullptr);
        std::vector<double> steps;
        // Commands that are no step give no positive value here, which drops the range items at
        // both ends of the menu.
        for (QAction *action : menu->actions())
            if (const double step = LfStepOfCommand(action->data().toInt()); step > 0)
                steps.push_back(step);
        EXPECT_EQ(steps, c.steps) << c.minimum;
        const auto actions = menu->actions();
        EXPECT_EQ(actions.front()->data().toInt(), 10000);
        EXPECT_EQ(actions.back()->data().toInt(), 10001);
        std::string first, last;
        LfGetNotifyResourceString(c.first, first);
        LfGetNotifyResourceString(c.last, last);
        // Real bounds are appended to the text with three decimals. The ±1e20 range has texts of
        // its own without a number.
        if (c.first == 8529) {
            first += " -5.000";
            last += " 5.000";
        }
        EXPECT_EQ(actions.front()->text().toStdString(), first);
        EXPECT_EQ(actions.back()->text().toStdString(), last);
        // A chosen step takes over and the range items go again.
        thumb->OnMenuCommand(1302);
        EXPECT_EQ(thumb->GetStep(), 0.01);
        EXPECT_EQ(LfMenuAction(menu, 10000), nullptr);
        delete thumb;
        thumb = nullptr;
    }
}

TEST_F(NumericArgument, AVectorComponentIsEditedInTheWholeVector)
{
    // This shader belongs to the test, so the wheels over it are deleted before it is destroyed
    // below.
    _LtEntity *wood = F::Make(F::kWood);
    ASSERT_NE(wood, nullptr);
    // Without a component bit the control shows 0 and writes the vector
    // unchanged.
    LcEdit *box = MakeThumb(F::kTrunkDirection, 0, 0, 1, -1e20, 1e20, wood);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "0");
    // The 5 has no component to go to, so the vector is written back as it was, still as type 8.
    Type(box, "5");
    LtData v = F::Get(wood, F::kTrunkDirection);
    EXPECT_EQ(v.type, 8u);
    EXPECT_EQ((std::vector<double>{v.value.v[0], v.value.v[1], v.value.v[2]}),
              (std::vector<double>{1, 0, 0}));
    delete thumb;
    thumb = nullptr;
    // With kEditY the control reads the vector, replaces y and writes all three back, so x and z
    // survive.
    box = MakeThumb(F::kTrunkDirection, 0, LcShdrEditBase::kEditY, 1, -1e20, 1e20, wood);
    Type(box, "0.5");
    v = F::Get(wood, F::kTrunkDirection);
    EXPECT_EQ((std::vector<double>{v.value.v[0], v.value.v[1], v.value.v[2]}),
              (std::vector<double>{1, 0.5, 0}));
    delete thumb;
    thumb = nullptr;
    LiEntityDestroy(wood);
}

TEST_F(NumericArgument, AnArgumentThatIsNoNumberMakesNoRow)
{
    // A colour has no single number to edit. The wheel object exists all the same, without a
    // label, and TearDown deletes it.
    EXPECT_EQ(MakeThumb(F::kGraniteColour), nullptr);
    EXPECT_EQ(thumb->GetLabel(), nullptr);
}

TEST_F(NumericArgument, TheRowLaysOutInThirdsOfTheEditorsWidth)
{
    parent.resize(400, 100);
    LcEdit *box = MakeThumb(F::kGraniteScale);
    EXPECT_EQ(thumb->GetLabel()->geometry(), QRect(10, 10, 120, 20));
    // In the middle cell: 140 + (120 − 57) ÷ 2 = 171 across and 10 + (20 − 14) ÷ 2 = 13 down.
    EXPECT_EQ(thumb->geometry(), QRect(171, 13, 57, 14)) << "centred at its own size";
    EXPECT_EQ(box->geometry(), QRect(270, 10, 120, 20));
    // A re-layout request after the editor grew.
    parent.resize(800, 100);
    LfSendGenMsgToWindow(thumb, 0x40025, nullptr, nullptr, nullptr, 0);
    // The gap grows with the width: at 800 it is 20, and 4 × 20 + 3 × 240 = 800, so the third cell
    // starts at 540.
    EXPECT_EQ(box->geometry(), QRect(540, 10, 240, 20));
    // The label takes the first number handed in and the edit box the next.
    EXPECT_EQ(thumb->GetLabel()->objectName(), "c50001");
    EXPECT_EQ(box->objectName(), "c50002");
}

TEST_F(NumericArgument, OnlyAFrameworkParentGetsToolTipsAndAnyParentWorks)
{
    LcEdit *box = MakeThumb(F::kGraniteScale);
    EXPECT_FALSE(box->toolTip().isEmpty()) << "the editor's tool tip has the help text";
    QWidget plain;
    plain.resize(400, 100);
    // Made by hand and not through MakeThumb, which uses the fixture's parent; it is deleted below
    // while the plain parent still exists.
    auto *other = new LcShdrThumbEdit(1, &plain);
    unsigned next = 1;
    LcEdit *otherBox = other->Initialise(&next, granite, F::kGraniteScale, 20, 0, 0, nullptr, nullptr, 0, 0);
    ASSERT_NE(otherBox, nullptr);
    EXPECT_TRUE(otherBox->toolTip().isEmpty());
    // The plain parent is no editor, yet a typed value still reaches the shader.
    Type(otherBox, "4");
    EXPECT_DOUBLE_EQ(Real(F::kGraniteScale), 4);
    delete other;
}

TEST_F(NumericArgument, ASliderMapsItsPositionsOntoTheRange)
{
    ASSERT_EQ(F::SetReal(granite, F::kGraniteScale, 2.5) & 2, 0u);
    slider = new LcShdrSliderEdit(1, &parent);
    slider->SetMinMax(0, 10);
    unsigned next = 1;
    LcEdit *box =
        slider->Initialise(&next, granite, F::kGraniteScale, 20, 0, 10, nullptr, 100, nullptr, 0, 0);
    ASSERT_NE(box, nullptr);
    // The range of 10 is split into the 100 steps passed in, so 2.5 stands at position 25 and 4 at
    // position 40.
    EXPECT_EQ(slider->GetStepSize(), 0.1);
    EXPECT_EQ(slider->sliderPosition(), 25);
    EXPECT_EQ(box->text(), "2.5");
    // Dragging to the right end writes the maximum, once more at release.
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(0, y));
    // The last pixel inside the slider; the move writes 10 live and the release repeats it as
    // final.
    QTest::mouseMove(slider, QPoint(slider->width() - 1, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, y));
    EXPECT_DOUBLE_EQ(Real(F::kGraniteScale), 10);
    EXPECT_EQ(Changes(), (std::vector<uintptr_t>{1, 0}));
    // Typing moves the thumb at the next refresh.
    Type(box, "4");
    slider->Refresh();
    EXPECT_EQ(slider->sliderPosition(), 40);
    // The caller owns the menu, so it is held in a unique_ptr.
    std::unique_ptr<QMenu> range(slider->MakeRangeMenu());
    std::string minimum;
    LfGetNotifyResourceString(8529, minimum);
    EXPECT_EQ(range->actions().front()->text().toStdString(), minimum + " 0.000");
}

TEST_F(NumericArgument, ASliderWithoutRangeShowsItsValueDisabledAndWritesNothing)
{
    ASSERT_EQ(F::SetReal(granite, F::kGraniteScale, 3) & 2, 0u);
    slider = new LcShdrSliderEdit(1, &parent);
    // With both ends equal there is no step to divide by, so the position stays 0 while the box
    // still shows the stored value.
    slider->SetMinMax(3, 3);
    unsigned next = 1;
    LcEdit *box =
        slider->Initialise(&next, granite, F::kGraniteScale, 20, 0, 10, nullptr, 100, nullptr, 0, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "3");
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(slider->sliderPosition(), 0);
    // Disabled widgets get no mouse or key input, so the write paths are called directly: the
    // box's commit and the slider's own apply both have to refuse.
    box->setText("7");
    box->Commit(true);
    slider->ApplyValue(0);
    EXPECT_DOUBLE_EQ(Real(F::kGraniteScale), 3);
    EXPECT_TRUE(Changes().empty());
}

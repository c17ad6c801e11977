// The colour, boolean and choice argument controls over kit shaders: what
// they show, what a click or a choice writes, and when the editor hears of
// it.
#include "ShaderArgFixture.h"

#include "Misc/LcStatic.h"
#include "SubWidgets/LcShdrBoolEdit.h"
#include "SubWidgets/LcShdrColEdit.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "SubWidgets/LcShdrEnumEdit.h"
#include "sn_shidx.h"

#include <QTest>

namespace
{
using F = ShaderArgFixture;

// The host's colour chooser, answered by the test.
class Chooser : public RecordingCallBack
{
public:
    // The answer is copied out even on a cancel, so the caller has to go by the return value: 2
    // for cancelled, 0 for chosen.
    unsigned SelectColour(void *, const double in[3], double out[3]) override
    {
        opened.push_back({in[0], in[1], in[2]});
        for (int i = 0; i < 3; ++i)
            out[i] = answer[i];
        return cancel ? 2u : 0u;
    }
    double answer[3] = {0, 0, 0};
    bool cancel = false;
    // The colour the chooser was opened with, one entry for each call.
    std::vector<std::vector<double>> opened;
};

class ChoiceArgument : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        // Has to follow the base SetUp and come before the first click, so that the controls reach
        // this chooser. It is a member and so outlives every control a test makes.
        LfApp()->SetCallBackHandler(&chooser);
        granite = F::Make(F::kGranite);
        layout = F::Make(F::kStLayout);
        ASSERT_NE(granite, nullptr);
        ASSERT_NE(layout, nullptr);
        parent.resize(400, 100);
        parent.show();
    }
    void TearDown() override
    {
        LiEntityDestroy(granite);
        LiEntityDestroy(layout);
        WidgetLibTest::TearDown();
    }
    // Writes the colour past the control, as a type 7 value with the channels in v[0] to v[2]. A
    // control shows it only after a Refresh.
    LtStatus SetColour(double r, double g, double b)
    {
        LtData value{};
        value.type = 7;
        value.value.v[0] = r, value.value.v[1] = g, value.value.v[2] = b;
        return LfShaderArgSet(granite, F::kGraniteColour, value);
    }
    std::vector<double> Colour() const
    {
        const LtData v = F::Get(granite, F::kGraniteColour);
        return {v.value.v[0], v.value.v[1], v.value.v[2]};
    }
    // The count runs from the start of the test, so later checks include the earlier messages.
    size_t Changes() const { return parent.Of(LcShdrEditBase::kArgumentChanged).size(); }

    Chooser chooser;
    _LtEntity *granite = nullptr;
    _LtEntity *layout = nullptr;
    ReportingParent parent;
    unsigned next = 1;
};
} // namespace

TEST_F(ChoiceArgument, EachControlRefusesAnArgumentOfAnotherType)
{
    LcShdrColEdit colour(&parent);
    // A real is no colour, a colour is no boolean, and a boolean is no choice: each control is
    // given an argument that exists but has the wrong type.
    EXPECT_EQ(colour.Initialise(&next, granite, F::kGraniteScale, 20, 0, 0, nullptr), 0x40000102u);
    LcShdrBoolEdit check(&parent);
    EXPECT_EQ(check.Initialise(&next, granite, F::kGraniteColour, 20, 0, 0, nullptr), 0x40000102u);
    LcShdrEnumEdit list(&parent);
    EXPECT_EQ(list.Initialise(&next, layout, F::kStReflect, 20, 0, 0, nullptr), 0x40000102u);
    EXPECT_EQ(colour.GetLabel(), nullptr);
    EXPECT_EQ(check.GetLabel(), nullptr);
    EXPECT_EQ(list.GetLabel(), nullptr);
    // The running control number only moves when a row is made, so a refused argument leaves no
    // hole in the numbering.
    EXPECT_EQ(next, 1u) << "nothing was made";
}

TEST_F(ChoiceArgument, AColourPacksItsChannelsTruncated)
{
    ASSERT_EQ(SetColour(1, 0.5, 0) & 2, 0u);
    LcShdrColEdit colour(&parent);
    ASSERT_EQ(colour.Initialise(&next, granite, F::kGraniteColour, 20, 0, 10, nullptr), 0u);
    // Red is in the low byte. Green is 0.5 × 255 = 127.5, cut to 127 = 0x7F; rounding would give
    // 0x80.
    EXPECT_EQ(colour.GetColour(), 0x007FFFu) << "red 255, green 127, blue 0";
    const QImage picture = colour.grab().toImage();
    // QImage keeps red in the high byte, so the same colour reads the other way round; the mask
    // drops alpha.
    EXPECT_EQ(picture.pixel(picture.width() / 2, picture.height() / 2) & 0xFFFFFF, 0xFF7F00u);
    // The label takes the first two cells, the swatch the third.
    EXPECT_EQ(colour.GetLabel()->geometry(), QRect(10, 10, 250, 20));
    EXPECT_EQ(colour.geometry(), QRect(270, 10, 120, 20));
    EXPECT_EQ(colour.GetLabel()->GetCaption().toStdString(), LiShaderIndexGetString(F::kGraniteColour));
}

TEST_F(ChoiceArgument, AClickWritesTheChosenColourAndTellsOnlyAChange)
{
    ASSERT_EQ(SetColour(1, 0.5, 0) & 2, 0u);
    LcShdrColEdit colour(&parent);
    ASSERT_EQ(colour.Initialise(&next, granite, F::kGraniteColour, 20, 0, 10, nullptr), 0u);
    // The same packed colour: written with the chooser's exact reals, but
    // the editor hears nothing.
    chooser.answer[0] = 1, chooser.answer[1] = 0.501, chooser.answer[2] = 0.003;
    QTest::mouseClick(&colour, Qt::LeftButton);
    ASSERT_EQ(chooser.opened.size(), 1u);
    // The chooser opens with the packed colour turned back into reals, hence 127 ÷ 255 and not the
    // stored 0.5.
    EXPECT_EQ(chooser.opened[0], (std::vector<double>{1, 127 / 255.0, 0}));
    EXPECT_EQ(Colour(), (std::vector<double>{1, 0.501, 0.003}));
    EXPECT_EQ(Changes(), 0u);
    // A new colour: written and told.
    chooser.answer[0] = 0, chooser.answer[1] = 0, chooser.answer[2] = 1;
    QTest::mouseClick(&colour, Qt::LeftButton);
    EXPECT_EQ(Colour(), (std::vector<double>{0, 0, 1}));
    // Blue is the high byte of the packed colour.
    EXPECT_EQ(colour.GetColour(), 0xFF0000u);
    EXPECT_EQ(Changes(), 1u);
    // Cancelled: nothing.
    chooser.cancel = true;
    // The chooser now holds a different colour, red and blue, so taking its answer in spite of the
    // cancel would show up.
    chooser.answer[0] = 1;
    QTest::mouseClick(&colour, Qt::LeftButton);
    EXPECT_EQ(Colour(), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(Changes(), 1u);
}

TEST_F(ChoiceArgument, ChoosingTheSameColourByCommandWritesNothing)
{
    ASSERT_EQ(SetColour(1, 0.5, 0) & 2, 0u);
    LcShdrColEdit colour(&parent);
    ASSERT_EQ(colour.Initialise(&next, granite, F::kGraniteColour, 20, 0, 10, nullptr), 0u);
    chooser.answer[0] = 1, chooser.answer[1] = 0.501, chooser.answer[2] = 0.003;
    // Called directly, the choice is dropped when the packed colour is unchanged. The mouse click
    // in the test before stores the exact reals even then.
    colour.ChooseColour();
    EXPECT_EQ(Colour(), (std::vector<double>{1, 0.5, 0}));
    EXPECT_EQ(Changes(), 0u);
    chooser.answer[1] = 1;
    colour.ChooseColour();
    // Only green changes the packed value, but all three reals are written as answered, so blue
    // becomes 0.003 too.
    EXPECT_EQ(Colour(), (std::vector<double>{1, 1, 0.003}));
    EXPECT_EQ(Changes(), 1u);
    // A change made elsewhere shows at the refresh.
    ASSERT_EQ(SetColour(0, 1, 0) & 2, 0u);
    // The control keeps its own packed colour and does not follow a write to the shader until it
    // is refreshed.
    colour.Refresh();
    EXPECT_EQ(colour.GetColour(), 0x00FF00u);
}

TEST_F(ChoiceArgument, ACheckBoxOfRowHeight20Is13PixelsAnd3Down)
{
    LcShdrBoolEdit check(&parent);
    ASSERT_EQ(check.Initialise(&next, layout, F::kStReflect, 20, 0, 30, nullptr), 0u);
    // W 400: the cell 140 to 260, the box (2 × 20) ÷ 3 = 13 wide.
    EXPECT_EQ(check.geometry(), QRect(193, 33, 13, 13));
    EXPECT_EQ(check.GetLabel()->geometry(), QRect(10, 30, 120, 20));
}

TEST_F(ChoiceArgument, AClickTogglesWritesAndTells)
{
    LcShdrBoolEdit check(&parent);
    ASSERT_EQ(check.Initialise(&next, layout, F::kStReflect, 20, 0, 0, nullptr), 0u);
    ASSERT_EQ(check.IsChecked(), 0);
    check.click();
    EXPECT_EQ(check.IsChecked(), 1);
    // IsChecked is the control's own state and isChecked is Qt's; the two have to agree after a
    // click.
    EXPECT_TRUE(check.isChecked());
    LtData value = F::Get(layout, F::kStReflect);
    EXPECT_EQ(value.type, 6u);
    EXPECT_EQ(value.value.n32, 1u);
    EXPECT_EQ(Changes(), 1u);
    check.click();
    EXPECT_EQ(F::Get(layout, F::kStReflect).value.n32, 0u);
    EXPECT_EQ(Changes(), 2u);
    // Written past the control with the boolean's type 6; the box follows only at the Refresh.
    ASSERT_EQ(LfShaderArgSet(layout, F::kStReflect, RlDataNat32(1, 6)) & 2, 0u);
    check.Refresh();
    EXPECT_TRUE(check.isChecked());
}

TEST_F(ChoiceArgument, AChoiceListOffersTheIndexsChoicesAndWritesANewOne)
{
    LcShdrEnumEdit list(&parent);
    ASSERT_EQ(list.Initialise(&next, granite, F::kGraniteType, 20, 0, 0, nullptr), 0u);
    LtNat32 count = 0;
    const uint16_t *values = nullptr;
    ASSERT_EQ(LiShaderEnumGetIndices(F::kGraniteType, &count, &values) & 2, 0u);
    ASSERT_EQ(list.count(), static_cast<int>(count));
    // Items stand in the order of the index's table, so row i means values[i]. The writes checked
    // below depend on that.
    for (LtNat32 i = 0; i < count; ++i)
        EXPECT_EQ(list.itemText(static_cast<int>(i)).toStdString(), LiShaderIndexGetString(values[i]));
    const unsigned before = F::Get(granite, F::kGraniteType).value.n32;
    EXPECT_EQ(list.GetCurrentValue(), before);
    EXPECT_EQ(list.GetChoices()[static_cast<size_t>(list.currentIndex())], before);
    // Reselecting the current choice writes nothing.
    list.setCurrentIndex(list.currentIndex());
    EXPECT_EQ(Changes(), 0u);
    // Picks a row that is sure to differ from the current one; the choice needs at least four
    // entries for row 3 to exist.
    const int other = list.currentIndex() == 2 ? 3 : 2;
    list.setCurrentIndex(other);
    EXPECT_EQ(F::Get(granite, F::kGraniteType).value.n32, values[other]);
    EXPECT_EQ(Changes(), 1u);
    // The list spans the second and third cells, from 140 to 390.
    EXPECT_EQ(list.geometry(), QRect(140, 0, 250, 20));
    // A change made elsewhere selects its item at the refresh, silently.
    ASSERT_EQ(LfShaderArgSet(granite, F::kGraniteType, RlDataNat32(values[0], 5)) & 2, 0u);
    list.Refresh();
    // values[0] was stored, so row 0 is selected. The count of changes stays at 1, which shows
    // that a refresh does not write back.
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_EQ(Changes(), 1u);
}

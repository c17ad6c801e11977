// The selection, measure and unit pages over the user's global records,
// driven through their controls.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "OptionsTestSupport.h"
#include "options/LcOmColourChoice.h"
#include "options/LcOmMeasureOpts.h"
#include "options/LcOmOptionsSheet.h"
#include "options/LcOmSelectOpts.h"
#include "options/LcOmUnitOpts.h"
#include "string/LcUWideStringBuffer.h"
#include "unit/LcOaUnit.h"

namespace
{

// Checks that the selection, measure and unit pages turn a record into control states and back
// without loss. Each page receives its record through SetValues, is worked through its controls
// and hands the result over in GetValues. Edits and lists are read when OnKillActive leaves the
// page, whereas a chosen colour is in the record at once. The linear unit list is addressed by the
// text that the unit library gives each unit and format.
class GlobalPropsPages : public optionstest::OptionsFixture
{
protected:
    // The colour script is process-wide and may hold a reference to a test's local variable, as
    // the colour test's does, so it is dropped before another test can run it.
    void TearDown() override
    {
        LcOmColourChoice::SetScript({});
        optionstest::OptionsFixture::TearDown();
    }
};

QString LinearName(LcOaUnit::Linear unit, LcOaUnit::LinearDisplayFormat format)
{
    LcUWideStringBuffer text;
    LcOaUnit::UnitFormatToStr(unit, format, &text);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()));
}

// Finds the row by its text, so the helper does not depend on the order of the list. One match is
// required, because two formats with the same text could not be told apart. It returns void
// because ASSERT_EQ needs that, and a failure ends only this helper.
void SelectLinear(QWidget *page, LcOaUnit::Linear unit, LcOaUnit::LinearDisplayFormat format)
{
    auto *list = ControlOf<QListWidget>(page, LcOmUnitOpts::eIDC_LINEAR);
    const QList<QListWidgetItem *> found = list->findItems(LinearName(unit, format), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found.front());
}

} // namespace

TEST_F(GlobalPropsPages, EachResolutionRadioLoadsAndStoresItsValue)
{
    for (const LcOmSelectOpts::Radio &radio : LcOmSelectOpts::kResolutionRadios) {
        SCOPED_TRACE(radio.m_value);
        LcOpSelectProps current;
        current.m_behaviour = radio.m_value;
        LcOmSelectOpts page;
        page.SetValues(current, LcOpSelectProps());
        page.Create();
        for (const LcOmSelectOpts::Radio &other : LcOmSelectOpts::kResolutionRadios)
            EXPECT_EQ(ControlOf<QRadioButton>(&page, other.m_id)->isChecked(), other.m_id == radio.m_id)
                << other.m_id;
        // Choosing it on a page that showed another value stores it.
        LcOpSelectProps elsewhere;
        // Clicking a radio that is already on would prove nothing, so the page is first given
        // another value: 7 when the tested value is 0, otherwise 0. This second SetValues comes
        // after Create and has to update the existing controls.
        elsewhere.m_behaviour = radio.m_value == 0 ? 7 : 0;
        page.SetValues(elsewhere, LcOpSelectProps());
        ControlOf<QRadioButton>(&page, radio.m_id)->click();
        ASSERT_TRUE(page.OnKillActive());
        LcOpSelectProps out;
        page.GetValues(&out);
        EXPECT_EQ(out.m_behaviour, radio.m_value);
    }
}

TEST_F(GlobalPropsPages, ColourButtonsShowTheColourInBytesAndStoreTheChoice)
{
    QColor shown;
    // Stands in for the colour dialog: it notes the colour the page offers and answers with a
    // fixed one.
    LcOmColourChoice::SetScript([&shown](const QColor &colour) {
        shown = colour;
        return QColor(255, 128, 0);
    });
    LcOpSelectProps select;
    select.m_red = 0.0;
    select.m_green = 0.0;
    select.m_blue = 1.0;
    LcOmSelectOpts selectPage;
    selectPage.SetValues(select, select);
    selectPage.Create();
    Click(&selectPage, LcOmSelectOpts::eIDC_COLOUR);
    EXPECT_EQ(shown, QColor(0, 0, 255));
    selectPage.GetValues(&select);
    EXPECT_EQ(select.m_red, 1.0);
    // The choice comes back as bytes over 255, so 128 is stored as about 0.502 and not as 0.5.
    EXPECT_DOUBLE_EQ(select.m_green, 128.0 / 255.0);
    EXPECT_EQ(select.m_blue, 0.0);

    LcOpMeasureProps measure;
    // Values that fall between two bytes: 0.5 times 255 is 127.5 and 0.999 times 255 is 254.745,
    // so rounding would show 128 and 255 where 127 and 254 are expected.
    measure.m_red = 0.5;
    measure.m_green = 1.0;
    measure.m_blue = 0.999;
    LcOmMeasureOpts measurePage;
    measurePage.SetValues(measure, measure);
    measurePage.Create();
    Click(&measurePage, LcOmMeasureOpts::eIDC_COLOUR);
    EXPECT_EQ(shown, QColor(127, 255, 254)); // truncated, not rounded
    measurePage.GetValues(&measure);
    EXPECT_EQ(measure.m_red, 1.0);
    EXPECT_DOUBLE_EQ(measure.m_green, 128.0 / 255.0);

    // Cancelling the dialog keeps the colour.
    LcOmColourChoice::SetScript([](const QColor &) { return QColor(); });
    // A default-constructed QColor is invalid, which is also what QColorDialog returns when it is
    // cancelled.
    Click(&measurePage, LcOmMeasureOpts::eIDC_COLOUR);
    LcOpMeasureProps after;
    measurePage.GetValues(&after);
    EXPECT_EQ(after, measure);
}

TEST_F(GlobalPropsPages, MeasureLineThicknessIsCheckedAndSnapToleranceIsNot)
{
    // The thickness is accepted at 1 and 9 and refused at 0, at 10 and for text. The tolerance
    // passes at 40 and at 0.5 alike. The zeros in refused rows are never compared, since the loop
    // moves on before reading the record.
    const struct Case
    {
        const char *thickness;
        const char *tolerance;
        bool kept;
        int storedThickness;
        double storedTolerance;
    } cases[] = {{"10", "5", false, 0, 0},
                 {"0", "5", false, 0, 0},
                 {"x", "5", false, 0, 0},
                 {"9", "40", true, 9, 40},
                 {"1", "0.5", true, 1, 0.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.thickness) + " " + c.tolerance);
        m_messages.clear();
        LcOmMeasureOpts page;
        page.SetValues(LcOpMeasureProps(), LcOpMeasureProps());
        page.Create();
        Type(&page, LcOmMeasureOpts::eIDC_THICKNESS, QString::fromUtf8(c.thickness));
        Type(&page, LcOmMeasureOpts::eIDC_SNAP_TOLERANCE, QString::fromUtf8(c.tolerance));
        EXPECT_EQ(page.OnKillActive(), c.kept ? 1 : 0);
        EXPECT_EQ(m_messages.size(), c.kept ? 0u : 1u);
        if (!c.kept)
            continue;
        LcOpMeasureProps out;
        page.GetValues(&out);
        EXPECT_EQ(out.m_line_thickness, c.storedThickness);
        EXPECT_DOUBLE_EQ(out.m_snap_tolerance, c.storedTolerance);
    }
}

TEST_F(GlobalPropsPages, SnapFlagsCombineAndDefaultsComeFromTheRecordGiven)
{
    LcOpMeasureProps defaults;
    // Style 2 shares no bit with the boxes ticked below. Those combine to 1 + 4 = 5, and the
    // defaults must then replace the 5 and not add to it.
    defaults.m_snap_style = 2;
    defaults.m_line_thickness = 4;
    LcOmMeasureOpts page;
    page.SetValues(LcOpMeasureProps(), defaults);
    page.Create();
    ControlOf<QCheckBox>(&page, LcOmMeasureOpts::eIDC_SNAP_1)->setChecked(true);
    ControlOf<QCheckBox>(&page, LcOmMeasureOpts::eIDC_SNAP_4)->setChecked(true);
    ASSERT_TRUE(page.OnKillActive());
    LcOpMeasureProps out;
    page.GetValues(&out);
    EXPECT_EQ(out.m_snap_style, 5);
    Click(&page, LcOmMeasureOpts::eIDC_DEFAULTS);
    ASSERT_TRUE(page.OnKillActive());
    page.GetValues(&out);
    EXPECT_EQ(out, defaults);
}

TEST_F(GlobalPropsPages, TheFractionListFollowsTheLinearFormat)
{
    LcOmUnitOpts page;
    page.Create();
    QComboBox *fractions = ControlOf<QComboBox>(&page, LcOmUnitOpts::eIDC_FRACTION);
    ASSERT_EQ(fractions->count(), LcOmUnitOpts::kFractionEntries);
    EXPECT_EQ(fractions->itemText(0), QStringLiteral("1/2"));
    // Entry n stands for 1 over 2 to the power n + 1, so entry 0 is 1/2 and entry 7 is 1/256.
    EXPECT_EQ(fractions->itemText(7), QStringLiteral("1/256"));
    EXPECT_EQ(ControlOf<QListWidget>(&page, LcOmUnitOpts::eIDC_LINEAR)->count(), 16);
    const struct Case
    {
        LcOaUnit::Linear unit;
        LcOaUnit::LinearDisplayFormat format;
        bool fractions;
    } cases[] = {{LcOaUnit::eFEET, LcOaUnit::eDECIMAL, false},
                 {LcOaUnit::eFEET, LcOaUnit::eFEET_INCHES_FRACTIONS, true},
                 {LcOaUnit::eFEET, LcOaUnit::eFEET_DECIMAL_INCHES, false},
                 {LcOaUnit::eINCHES, LcOaUnit::eINCHES_FRACTIONS, true},
                 {LcOaUnit::eMILES, LcOaUnit::eMILES_YARDS_FEET_INCHES_FRACTIONS, true},
                 {LcOaUnit::eMILLIMETRES, LcOaUnit::eDECIMAL, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(LinearName(c.unit, c.format).toStdString());
        SelectLinear(&page, c.unit, c.format);
        // The fraction list has to follow the selection at once, without the page being left. Feet
        // with decimal inches keep it disabled; only formats that end in fractions enable it.
        EXPECT_EQ(fractions->isEnabled(), c.fractions);
        EXPECT_EQ(ControlOf<QLabel>(&page, LcOmUnitOpts::eIDC_FRACTION_LABEL)->isEnabled(), c.fractions);
    }
}

TEST_F(GlobalPropsPages, UnitPageReadsItsListsBackWhenLeft)
{
    LcOaUnitProps current;
    current.m_decimal_places = 3;
    current.m_fractional_precision = 16;
    LcOmUnitOpts page;
    page.SetValues(current, LcOaUnitProps());
    page.Create();
    SelectLinear(&page, LcOaUnit::eINCHES, LcOaUnit::eINCHES_FRACTIONS);
    ControlOf<QListWidget>(&page, LcOmUnitOpts::eIDC_ANGULAR)->setCurrentRow(2);
    // No fraction selected, and decimal places that are no number.
    ControlOf<QComboBox>(&page, LcOmUnitOpts::eIDC_FRACTION)->setCurrentIndex(-1);
    Type(&page, LcOmUnitOpts::eIDC_DECIMAL_PLACES, QStringLiteral("abc"));
    // Neither entry stops the page from being left. The missing fraction is stored as a precision
    // of 1 in place of the 16 given, while the unreadable decimal places leave the earlier 3
    // standing.
    EXPECT_EQ(page.OnKillActive(), 1);
    LcOaUnitProps out;
    page.GetValues(&out);
    EXPECT_EQ(out.m_linear_unit, LcOaUnit::eINCHES);
    EXPECT_EQ(out.m_linear_display_format, LcOaUnit::eINCHES_FRACTIONS);
    EXPECT_EQ(out.m_angular_unit, LcOaUnit::eRADIANS);
    EXPECT_EQ(out.m_fractional_precision, 1);
    EXPECT_EQ(out.m_decimal_places, 3);
    // Entry 5 is 1/64, which is stored as its denominator.
    ControlOf<QComboBox>(&page, LcOmUnitOpts::eIDC_FRACTION)->setCurrentIndex(5);
    Type(&page, LcOmUnitOpts::eIDC_DECIMAL_PLACES, QStringLiteral("6"));
    page.OnKillActive();
    page.GetValues(&out);
    EXPECT_EQ(out.m_fractional_precision, 64);
    EXPECT_EQ(out.m_decimal_places, 6);
}

TEST_F(GlobalPropsPages, UnitValuesGivenBeforeTheWindowShowWhenItOpens)
{
    LcOaUnitProps current;
    current.m_linear_unit = LcOaUnit::eFEET;
    current.m_linear_display_format = LcOaUnit::eFEET_INCHES_FRACTIONS;
    current.m_angular_unit = LcOaUnit::eDEGREES;
    current.m_angular_display_format = LcOaUnit::eDEGREES_MINUTES_SECONDS;
    current.m_fractional_precision = 32;
    current.m_decimal_places = 4;
    {
        // Never opened: the values come back as they were given.
        LcOmUnitOpts page;
        page.SetValues(current, LcOaUnitProps());
        LcOaUnitProps out;
        // With no window there are no controls to read, so the page has to answer from the record
        // it holds.
        page.GetValues(&out);
        EXPECT_EQ(out, current);
    }
    LcOmOptionsSheet sheet(nullptr);
    // The unit page stands second, so its window is made only when it is
    // brought to the front.
    sheet.AddPage(new LcOmMeasureOpts);
    auto *page = new LcOmUnitOpts;
    page->SetValues(current, LcOaUnitProps());
    sheet.AddPage(page);
    sheet.show();
    EXPECT_FALSE(page->HasWindow());
    ASSERT_EQ(sheet.SetActivePage(1), 1);
    ASSERT_TRUE(page->HasWindow());
    QListWidgetItem *linear = ControlOf<QListWidget>(page, LcOmUnitOpts::eIDC_LINEAR)->currentItem();
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->text(), LinearName(LcOaUnit::eFEET, LcOaUnit::eFEET_INCHES_FRACTIONS));
    EXPECT_EQ(ControlOf<QListWidget>(page, LcOmUnitOpts::eIDC_ANGULAR)->currentRow(), 1);
    // The precision of 32 selects entry 4 of the list. It is enabled because the format given ends
    // in fractions.
    EXPECT_EQ(ControlOf<QComboBox>(page, LcOmUnitOpts::eIDC_FRACTION)->currentText(), QStringLiteral("1/32"));
    EXPECT_TRUE(ControlOf<QComboBox>(page, LcOmUnitOpts::eIDC_FRACTION)->isEnabled());
    EXPECT_EQ(ControlOf<QLineEdit>(page, LcOmUnitOpts::eIDC_DECIMAL_PLACES)->text(), QStringLiteral("4"));
    EXPECT_EQ(page->OnKillActive(), 1);
    LcOaUnitProps out;
    page->GetValues(&out);
    // Leaving reads every list and edit back, so an untouched page has to rebuild the same record
    // from its rows and texts.
    EXPECT_EQ(out, current);
    sheet.hide();
}

TEST_F(GlobalPropsPages, SpinsFollowTheirEditsAndLabelsNameTheirControls)
{
    LcOmMeasureOpts page;
    page.SetValues(LcOpMeasureProps(), LcOpMeasureProps());
    page.Create();
    QLineEdit *edit = ControlOf<QLineEdit>(&page, LcOmMeasureOpts::eIDC_THICKNESS);
    QSpinBox *spin = ControlOf<QSpinBox>(&page, LcOmMeasureOpts::eIDC_THICKNESS_SPIN);
    EXPECT_EQ(spin->value(), 1);
    Type(&page, LcOmMeasureOpts::eIDC_THICKNESS, QStringLiteral("7"));
    EXPECT_EQ(spin->value(), 7);
    // The link works both ways: typing 7 moved the spin, and stepping the spin down writes 6 into
    // the edit.
    spin->stepDown();
    EXPECT_EQ(edit->text(), QStringLiteral("6"));
    // A number outside the spin's range is the edit's alone, for the check
    // to refuse.
    edit->setText(QStringLiteral("12"));
    // QSpinBox clamps a value outside its range. If the 12 were passed to it, the clamped number
    // could return through the link and replace the text that the check on leaving has to refuse.
    EXPECT_EQ(spin->value(), 6);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    // Stays false when no label has this text, so a missing label fails the test just as a wrong
    // buddy does. The buddy is the control that receives the focus when the label's shortcut key
    // is pressed.
    bool named = false;
    for (QLabel *label : page.findChildren<QLabel *>())
        if (label->text() == QStringLiteral("Line &thickness:"))
            named = label->buddy() == edit;
    EXPECT_TRUE(named);
}

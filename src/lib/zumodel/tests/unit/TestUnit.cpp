// Units: conversion against GNU units, transform rescaling, printing and
// parsing in every notation, and the names of units and notations.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "string/LcUStringBuffer.h"
#include "matrix/LcLMatrix4f.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLVec3f.h"
#include "unit/LcOaGlobalProps.h"
#include "unit/LcOaUnit.h"
#include "unit/LcOaUnitProps.h"
#include "value/TkValueTestSupport.h"

using TkValueTest::U;
using TkValueTest::Utf8;

namespace
{

// Checks unit conversion, transform rescaling, display texts, parsing and name lookups against
// fixed expected values and a factor table read from disk. The static helpers wrap the formatter
// and the parser so that a test deals in UTF-8 strings, and the read-back tests feed what Print or
// PrintAngle returns into Parse. The suite shares one start of LcOaGlobalProps and one set of
// English unit texts. A test that stops the component or overrides a name therefore has to restore
// both before it ends.
class LcOaUnitTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The name tests compare with English wording such as "Yards, feet, inches and fractions",
        // so these texts have to be in place before the first test runs.
        LcOaGlobalProps::Initialise();
        TkValueTest::AddEnglishUnitTexts();
    }
    static void TearDownTestSuite() { LcOaGlobalProps::Terminate(); }

    // Formats one length with fresh props, so that no setting leaks from one call into the next.
    // The value goes in as it stands: 2.0 with eMILLIMETRES, one place and append set gives
    // "2.0mm". The precision is the denominator of fractions, places the decimals, and append the
    // switch for the unit suffix.
    static std::string Print(double value, LcOaUnit::LinearDisplayFormat format, int precision = 256,
                             int places = 2, LcOaUnit::Linear unit = LcOaUnit::eFEET, int append = 0)
    {
        LcOaUnitProps props;
        props.m_linear_display_format = format;
        props.m_fractional_precision = precision;
        props.m_decimal_places = places;
        LcUWideStringBuffer out;
        LcOaUnit::PrettyPrint(value, unit, props, &out, append);
        return Utf8(out);
    }

    // The angle counterpart of Print, with the unit fixed at degrees. places sets the decimals of
    // the last part shown: the seconds in degree-minute-second form (12.345 with one place ends in
    // 42.0), the number itself in decimal form (45.0 with two places is 45.00).
    static std::string PrintAngle(double value, LcOaUnit::AngularDisplayFormat format, int places,
                                  int append = 0)
    {
        LcOaUnitProps props;
        props.m_angular_display_format = format;
        props.m_decimal_places = places;
        LcUWideStringBuffer out;
        LcOaUnit::PrettyPrint(value, LcOaUnit::eDEGREES, props, &out, append);
        return Utf8(out);
    }

    // Goes through the one-argument overload, which returns a bare number and no status.
    // Unreadable text therefore looks like a real zero: "abc" and an empty text both give 0.0.
    static double Parse(const std::string &utf8)
    {
        LcUWideStringBuffer text;
        text.SetFromUTF8String(utf8.c_str());
        return LcOaUnit::ParseInput(text.GetString());
    }
};

// A table row holds a kind letter, two enumeration values and the expected factor. Rows of kind L
// are looked up as linear units, rows of another letter as angular ones.
TEST_F(LcOaUnitTest, EveryUnitPairMatchesGNUUnits)
{
    std::ifstream table(std::string(TK_TEST_DATA_DIR) + "/unit-factors.txt");
    ASSERT_TRUE(table.good());
    std::string line;
    int linear = 0, angular = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        char kind = 0;
        int from = -1, to = -1;
        double factor = 0.0;
        // A malformed row ends the test here, before half-read numbers are cast to units.
        ASSERT_TRUE(fields >> kind >> from >> to >> factor) << line;
        SCOPED_TRACE(line);
        double ours = kind == 'L' ? LcOaUnit::ScaleFactor(static_cast<LcOaUnit::Linear>(from),
                                                          static_cast<LcOaUnit::Linear>(to))
                                  : LcOaUnit::ScaleFactor(static_cast<LcOaUnit::Angular>(from),
                                                          static_cast<LcOaUnit::Angular>(to));
        // The table has 15 significant digits.
        EXPECT_NEAR(ours, factor, std::fabs(factor) * 2e-14);
        // The tolerance above would let 1.00000000000001 pass, but a unit converted to itself must
        // not change a value at all, so this factor has to be exactly one.
        if (from == to) {
            EXPECT_EQ(ours, 1.0);
        }
        // A value other than 1 shows that Convert really multiplies. The allowance of 1e-13 of the
        // factor is about 2.9e-14 of the converted value, close to the one used for the factor
        // alone.
        double value = kind == 'L' ? LcOaUnit::Convert(3.5, static_cast<LcOaUnit::Linear>(from),
                                                       static_cast<LcOaUnit::Linear>(to))
                                   : LcOaUnit::Convert(3.5, static_cast<LcOaUnit::Angular>(from),
                                                       static_cast<LcOaUnit::Angular>(to));
        EXPECT_NEAR(value, 3.5 * factor, std::fabs(factor) * 1e-13);
        (kind == 'L' ? linear : angular)++;
    }
    // Every ordered pair must occur: 11 linear units give 11 × 11 = 121 rows and 2 angular units
    // give 2 × 2 = 4. A truncated table would pass the loop but fail here.
    EXPECT_EQ(linear, 121);
    EXPECT_EQ(angular, 4);
}

// A unit number outside the tables gives a factor of exactly 1, so a value passes through
// unchanged. Linear units run from 0 to 10 and angular ones from 0 to 1, which makes 11, -1 and 2
// the nearest numbers outside.
TEST_F(LcOaUnitTest, FactorsOutsideTheTablesAreOne)
{
    EXPECT_EQ(LcOaUnit::Convert(1.0, LcOaUnit::eFEET, LcOaUnit::eMETRES), 0.3048);
    EXPECT_EQ(LcOaUnit::ScaleFactor(static_cast<LcOaUnit::Linear>(11), LcOaUnit::eMETRES), 1.0);
    EXPECT_EQ(LcOaUnit::ScaleFactor(LcOaUnit::eFEET, static_cast<LcOaUnit::Linear>(-1)), 1.0);
    EXPECT_EQ(LcOaUnit::ScaleFactor(static_cast<LcOaUnit::Angular>(2), LcOaUnit::eRADIANS), 1.0);
    EXPECT_EQ(LcOaUnit::ScaleFactor(LcOaUnit::eDEGREES, LcOaUnit::eRADIANS), 0.017453292519943295);
    EXPECT_EQ(LcOaUnit::ScaleFactor(LcOaUnit::eMILES, LcOaUnit::eFEET), 5280.0);
}

// Row 3 of the matrix holds the translation. Scaling after the transform multiplies the diagonal
// and that row alike: s is about 3.28084, so (1, 2, 3) becomes about (3.28084, 6.56168, 9.84252).
// Scaling before the transform would leave row 3 at (1, 2, 3).
TEST_F(LcOaUnitTest, ChangeTransformUnitsScalesAfterTheTransform)
{
    LcLTransform3f t;
    t.MakeTranslation(LcLVec3f(1.0, 2.0, 3.0));
    // Local metres into world feet: s = ScaleFactor(c, a) × ScaleFactor(b, d).
    LcOaUnit::ChangeTransformUnits(&t, LcOaUnit::eMETRES, LcOaUnit::eMETRES, LcOaUnit::eMETRES,
                                   LcOaUnit::eFEET);
    LcLMatrix4f m = t.GetMatrix();
    double s = 1.0 / 0.3048;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(m[i][i], s, 1e-12);
        EXPECT_NEAR(m[3][i], (i + 1) * s, 1e-12);
    }
    // Given the same three units, the local and world forms produce reciprocal scales: 25.4 ×
    // 39.3701 = 1000 for local and 0.0393701 × 0.0254 = 0.001 for world.
    LcLTransform3f local, world;
    LcOaUnit::ChangeTransformLocalUnits(&local, LcOaUnit::eINCHES, LcOaUnit::eMILLIMETRES, LcOaUnit::eMETRES);
    LcOaUnit::ChangeTransformWorldUnits(&world, LcOaUnit::eINCHES, LcOaUnit::eMILLIMETRES, LcOaUnit::eMETRES);
    // Local: ScaleFactor(in, mm) × ScaleFactor(m, in); world: ScaleFactor(mm, in) × ScaleFactor(in, m).
    EXPECT_NEAR(local.GetMatrix()[0][0], 1000.0, 1e-10);
    EXPECT_NEAR(world.GetMatrix()[1][1], 0.001, 1e-15);
    // The corner element has to stay at 1 with no tolerance. If it were scaled along with the
    // rest, the homogeneous divide would cancel the change of units.
    EXPECT_NEAR(world.GetMatrix()[3][3], 1.0, 0.0);
}

TEST_F(LcOaUnitTest, PrintsLengthsInEachNotation)
{
    // Fractions are cut, not rounded: 2.999 leaves 0.999 × 256 = 255.744 and prints 255/256. Some
    // values therefore carry an extra 1e-12, since a double just below a quarter inch would print
    // 63/256. Fractions appear in lowest terms, 64/256 as 1/4, and a zero fraction is left out.
    const struct
    {
        // Counted in the leading unit of the row's notation, although each call passes eFEET: 2.5
        // under eINCHES_FRACTIONS means 2.5 inches and prints 2" 1/2.
        double m_value;
        LcOaUnit::LinearDisplayFormat m_format;
        int m_places;
        // The minus sign stands once, at the front, and survives a zero leading part: -0.5 prints
        // -0' 6.00 and -0.25 prints -0" 1/4.
        const char *m_text;
    } cases[] = {
        {5.5, LcOaUnit::eFEET_INCHES_FRACTIONS, 2, "5' 6\""},
        {5.0 + 6.25 / 12.0 + 1e-12, LcOaUnit::eFEET_INCHES_FRACTIONS, 2, "5' 6\" 1/4"},
        {-0.5, LcOaUnit::eFEET_DECIMAL_INCHES, 2, "-0' 6.00"},
        {-2.5, LcOaUnit::eFEET_DECIMAL_INCHES, 1, "-2' 6.0"},
        {0.75, LcOaUnit::eFEET_DECIMAL_INCHES, 2, "0' 9.00"},
        {2.999, LcOaUnit::eINCHES_FRACTIONS, 2, "2\" 255/256"},
        {2.5, LcOaUnit::eINCHES_FRACTIONS, 2, "2\" 1/2"},
        {-0.25, LcOaUnit::eINCHES_FRACTIONS, 2, "-0\" 1/4"},
        {3.0 / 256.0, LcOaUnit::eINCHES_FRACTIONS, 2, "0\" 3/256"},
        {1.0 + (2.0 + 3.5 / 12.0) / 3.0 + 1e-12, LcOaUnit::eYARDS_FEET_INCHES_FRACTIONS, 2, "1yd 2' 3\" 1/2"},
        {2.0 + (100.0 + (1.0 + 7.0 / 12.0) / 3.0) / 1760.0 + 1e-12,
         LcOaUnit::eMILES_YARDS_FEET_INCHES_FRACTIONS, 2, "2mi 100yd 1' 7\""},
        {1234.5678, LcOaUnit::eDECIMAL, 2, "1234.57"},
        {1.0, static_cast<LcOaUnit::LinearDisplayFormat>(6), 2, "unchanged"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_text);
        LcOaUnitProps props;
        props.m_linear_display_format = c.m_format;
        props.m_decimal_places = c.m_places;
        LcUWideStringBuffer out;
        // The old content shows two things: a known notation replaces it, and the unknown notation
        // 6 leaves the buffer alone.
        out.SetFromUTF8String("unchanged");
        LcOaUnit::PrettyPrint(c.m_value, LcOaUnit::eFEET, props, &out, 0);
        EXPECT_EQ(Utf8(out), c.m_text);
    }
    // Only the decimal notation appends the unit.
    EXPECT_EQ(Print(2.0, LcOaUnit::eDECIMAL, 256, 1, LcOaUnit::eMILLIMETRES, 1), "2.0mm");
    // The append switch is set here too. The inch mark comes from the notation, and the 2.0 is not
    // converted from millimetres.
    EXPECT_EQ(Print(2.0, LcOaUnit::eINCHES_FRACTIONS, 256, 1, LcOaUnit::eMILLIMETRES, 1), "2\"");
    // Absurd values print saturated numbers instead of converting out of range.
    EXPECT_EQ(Print(std::nan(""), LcOaUnit::eINCHES_FRACTIONS), "0\"");
    // The whole part stops at the largest 32-bit integer and no fraction follows it, while a NaN
    // counts as zero.
    EXPECT_EQ(Print(1e300, LcOaUnit::eINCHES_FRACTIONS), "2147483647\"");
}

TEST_F(LcOaUnitTest, PrintsAnglesInEachNotation)
{
    EXPECT_EQ(PrintAngle(-10.5, LcOaUnit::eDEGREES_MINUTES_SECONDS, 0), "-10\u00b0-30'0");
    EXPECT_EQ(PrintAngle(12.345, LcOaUnit::eDEGREES_MINUTES_SECONDS, 1), "12\u00b020'42.0");
    EXPECT_EQ(PrintAngle(-0.25, LcOaUnit::eDEGREES_MINUTES_SECONDS, 0), "-0\u00b0-15'0");
    // With append set, the degree sign follows the finished text in both notations, so the
    // degree-minute-second form ends in one as well.
    EXPECT_EQ(PrintAngle(45.0, LcOaUnit::eANGULAR_DECIMAL, 2, 1), "45.00\u00b0");
    EXPECT_EQ(PrintAngle(45.0, LcOaUnit::eDEGREES_MINUTES_SECONDS, 0, 1), "45\u00b00'0\u00b0");
}

TEST_F(LcOaUnitTest, FeetInchFractionTextsReadBack)
{
    const LcOaUnit::LinearDisplayFormat formats[] = {
        LcOaUnit::eFEET_DECIMAL_INCHES, LcOaUnit::eFEET_INCHES_FRACTIONS, LcOaUnit::eINCHES_FRACTIONS,
        LcOaUnit::eYARDS_FEET_INCHES_FRACTIONS, LcOaUnit::eMILES_YARDS_FEET_INCHES_FRACTIONS};
    // Values whose inches are whole 256ths read back exactly.
    const double inches[] = {
        0.0, 1.0 / 256.0, 6.5, 11.0 + 255.0 / 256.0, 35.75, 1000.125, 63360.0 * 3 + 7.0 / 8.0};
    for (LcOaUnit::LinearDisplayFormat format : formats) {
        // Print expects the leading unit of the notation, so the inches are converted first: 6.5
        // inches go in as about 0.5417 for feet or 0.1806 for yards.
        LcOaUnit::Linear lead = format == LcOaUnit::eINCHES_FRACTIONS                    ? LcOaUnit::eINCHES
                                : format == LcOaUnit::eYARDS_FEET_INCHES_FRACTIONS       ? LcOaUnit::eYARDS
                                : format == LcOaUnit::eMILES_YARDS_FEET_INCHES_FRACTIONS ? LcOaUnit::eMILES
                                                                                         : LcOaUnit::eFEET;
        for (double i : inches) {
            // A little over the value, so that truncation cannot drop a 256th.
            double value = LcOaUnit::Convert(i + 1e-9, LcOaUnit::eINCHES, lead);
            // Six places matter for the decimal-inch notation: 1/256 inch is 0.00390625, which two
            // places would print as 0.00, far outside the 1e-6 allowed below.
            std::string text = Print(value, format, 256, 6);
            SCOPED_TRACE(text);
            // The text reads back in the largest unit it shows.
            double back = Parse(text);
            // Parse returns no unit, so the marks in the text tell it. The search runs from the
            // largest unit down, because a mile text may also hold yd and ' marks.
            LcOaUnit::Linear shown = text.find("mi") != std::string::npos   ? LcOaUnit::eMILES
                                     : text.find("yd") != std::string::npos ? LcOaUnit::eYARDS
                                     : text.find('\'') != std::string::npos ? LcOaUnit::eFEET
                                                                            : LcOaUnit::eINCHES;
            EXPECT_NEAR(LcOaUnit::Convert(back, shown, LcOaUnit::eINCHES), i, 1e-6);
        }
    }
}

TEST_F(LcOaUnitTest, DegreeMinuteSecondTextsReadBack)
{
    // The small negative angles are the delicate ones: -0.25 and -0.01 have zero whole degrees, so
    // the sign has to survive on a zero.
    const double angles[] = {0.0, 10.5, -10.5, 12.345, -0.25, -0.01, 359.999, -123.456789, 0.0001};
    for (double angle : angles) {
        std::string text = PrintAngle(angle, LcOaUnit::eDEGREES_MINUTES_SECONDS, 6);
        SCOPED_TRACE(text);
        // The degree sign is U+00B0, two bytes in UTF-8.
        EXPECT_NE(text.find("\xc2\xb0"), std::string::npos);
        // Six decimals of a second leave an error below 1e-6 / 3600, about 2.8e-10 degrees, which
        // fits the allowance.
        EXPECT_NEAR(Parse(text), angle, 1e-9);
    }
}

TEST_F(LcOaUnitTest, ParsesTypedValuesWithUnits)
{
    // A compound text is totalled in its first unit: 3ft6in is 3 + 6/12 = 3.5 feet. Case is
    // ignored. A unit has to follow its number directly, so "3 ft" is a bare 3, but a space before
    // the next number is accepted. In "1min" the m is taken and "in" is left over.
    const struct
    {
        const char16_t *m_text;
        LcOaUnit::ParseStatus m_status;
        // Failure does not always leave the value alone: an empty text keeps the starting -1.0,
        // while "ft" sets 0.0. The status, not the value, tells whether a number was read.
        double m_value;
        LcOaUnit::Linear m_unit;
        int m_rest; // units of text taken, -1: rest untouched
    } cases[] = {
        {u"3ft6in", LcOaUnit::ParseNumberUnit, 3.5, LcOaUnit::eFEET, 6},
        {u"3 ft", LcOaUnit::ParseNumber, 3.0, LcOaUnit::eKILOMETRES, -1},
        {u"12mm", LcOaUnit::ParseNumberUnit, 12.0, LcOaUnit::eMILLIMETRES, 4},
        {u"12", LcOaUnit::ParseNumber, 12.0, LcOaUnit::eKILOMETRES, 2},
        {u"1M50CM", LcOaUnit::ParseNumberUnit, 1.5, LcOaUnit::eMETRES, 6},
        {u"2'6\"", LcOaUnit::ParseNumberUnit, 2.5, LcOaUnit::eFEET, 4},
        {u"1m 20cm 3", LcOaUnit::ParseNumberUnit, 1.2, LcOaUnit::eMETRES, 7},
        {u"1min", LcOaUnit::ParseNumberUnit, 1.0, LcOaUnit::eMETRES, 2},
        {u"-2.5e1cm", LcOaUnit::ParseNumberUnit, -25.0, LcOaUnit::eCENTIMETRES, 8},
        {u"", LcOaUnit::ParseFailed, -1.0, LcOaUnit::eKILOMETRES, -1},
        {u"ft", LcOaUnit::ParseFailed, 0.0, LcOaUnit::eKILOMETRES, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Utf8(U(c.m_text)));
        double value = -1.0;
        // No row holds a kilometre text, so eKILOMETRES as the expected unit means that the parser
        // left the unit untouched.
        LcOaUnit::Linear unit = LcOaUnit::eKILOMETRES;
        const unsigned short *rest = nullptr;
        EXPECT_EQ(LcOaUnit::ParseInput(U(c.m_text), &value, &unit, &rest), c.m_status);
        EXPECT_NEAR(value, c.m_value, 1e-12);
        EXPECT_EQ(unit, c.m_unit);
        if (c.m_rest < 0) {
            EXPECT_EQ(rest, nullptr);
        } else {
            // The rest pointer points into the caller's own text and lives no longer than it. For
            // "12mm" it is the start plus 4, the terminator.
            EXPECT_EQ(rest, U(c.m_text) + c.m_rest);
        }
    }
    double value = 0.0;
    LcOaUnit::Linear unit = LcOaUnit::eMETRES;
    EXPECT_EQ(LcOaUnit::ParseInput(nullptr, &value, &unit, nullptr), LcOaUnit::ParseFailed);
}

// A fraction needs a whole number and a space before it, so "1/2" reads as 1. It is added as a
// positive amount: "-6 1/2" is -6 + 0.5 = -5.5. A zero denominator drops the fraction. Marks
// divide the parts: 1°30'36 is 1 + 30/60 + 36/3600 = 1.51.
TEST_F(LcOaUnitTest, ParsesDecimalsFractionsAndCompoundTexts)
{
    const struct
    {
        const char *m_text;
        double m_value;
    } cases[] = {
        {"  7", 7.0},           {"7 0/8", 7.0},      {"6 1/2", 6.5},
        {"-6 1/2", -5.5},       {"1/2", 1.0},        {"6 1/0", 6.0},
        {"6 x", 6.0},           {"abc", 0.0},        {"", 0.0},
        {"2' 6\"", 2.5},        {"2'", 2.0},         {"1yd 1'", 4.0 / 3.0},
        {"1mi 880yd", 1.5},     {"1\u00b030'", 1.5}, {"10\u00b0", 10.0},
        {"1\u00b030'36", 1.51}, {"3 1/4\"", 3.25},   {"1yd 0' 1\" 1/2", 1.0 + 1.5 / 36.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_text);
        EXPECT_NEAR(Parse(c.m_text), c.m_value, 1e-12);
    }
    EXPECT_EQ(LcOaUnit::ParseInput(nullptr), 0.0);
}

TEST_F(LcOaUnitTest, AbbreviationsNamesAndEnumerationNames)
{
    LcUWideStringBuffer out;
    LcOaUnit::GetUnitAbbreviation(LcOaUnit::eMILLIMETRES, LcOaUnit::eFEET_INCHES_FRACTIONS, &out);
    EXPECT_EQ(Utf8(out), "mm");
    out.SetFromUTF8String("keep");
    // An unknown unit leaves the buffer as it was, and so does an unknown notation with a valid
    // unit in the next call.
    LcOaUnit::GetUnitAbbreviation(static_cast<LcOaUnit::Linear>(11), LcOaUnit::eDECIMAL, &out);
    EXPECT_EQ(Utf8(out), "keep");
    LcOaUnit::GetUnitAbbreviation(LcOaUnit::eDEGREES, static_cast<LcOaUnit::AngularDisplayFormat>(2), &out);
    EXPECT_EQ(Utf8(out), "keep");
    LcOaUnit::GetUnitAbbreviation(LcOaUnit::eRADIANS, LcOaUnit::eDEGREES_MINUTES_SECONDS, &out);
    EXPECT_EQ(Utf8(out), "rad");

    // Every unit and notation with a name reads back from it.
    for (int u = 0; u < LcOaUnit::eNUM_LINEAR; ++u) {
        for (int f = 0; f <= 5; ++f) {
            LcUWideStringBuffer name;
            LcOaUnit::UnitFormatToStr(static_cast<LcOaUnit::Linear>(u),
                                      static_cast<LcOaUnit::LinearDisplayFormat>(f), &name);
            SCOPED_TRACE(Utf8(name));
            LcOaUnit::Linear unit = LcOaUnit::eMETRES;
            LcOaUnit::LinearDisplayFormat format = LcOaUnit::eINCHES_FRACTIONS;
            ASSERT_TRUE(LcOaUnit::StrToUnitFormat(name.GetString(), &unit, &format));
            EXPECT_EQ(unit, u);
            // Several notations can share one name: yards in inches and fractions is plain
            // "Yards". The format read back may thus differ from f, and the test compares the
            // names made from both instead.
            LcUWideStringBuffer again;
            LcOaUnit::UnitFormatToStr(unit, format, &again);
            EXPECT_EQ(Utf8(again), Utf8(name));
        }
    }
    LcOaUnit::UnitFormatToStr(LcOaUnit::eYARDS, LcOaUnit::eYARDS_FEET_INCHES_FRACTIONS, &out);
    EXPECT_EQ(Utf8(out), "Yards, feet, inches and fractions");
    LcOaUnit::UnitFormatToStr(LcOaUnit::eYARDS, LcOaUnit::eINCHES_FRACTIONS, &out);
    EXPECT_EQ(Utf8(out), "Yards");
    LcOaUnit::Linear unit = LcOaUnit::eMILES;
    LcOaUnit::LinearDisplayFormat format = LcOaUnit::eFEET_INCHES_FRACTIONS;
    // Matching depends on case. A failed lookup leaves the unit alone but still resets the format
    // to eDECIMAL, so a caller cannot count on its old format.
    EXPECT_FALSE(LcOaUnit::StrToUnitFormat(U(u"yards"), &unit, &format));
    EXPECT_EQ(unit, LcOaUnit::eMILES);
    EXPECT_EQ(format, LcOaUnit::eDECIMAL);

    LcOaUnit::UnitFormatToStr(LcOaUnit::eDEGREES, LcOaUnit::eDEGREES_MINUTES_SECONDS, &out);
    LcOaUnit::Angular angular = LcOaUnit::eRADIANS;
    LcOaUnit::AngularDisplayFormat angularFormat = LcOaUnit::eANGULAR_DECIMAL;
    ASSERT_TRUE(LcOaUnit::StrToUnitFormat(out.GetString(), &angular, &angularFormat));
    EXPECT_EQ(angular, LcOaUnit::eDEGREES);
    EXPECT_EQ(angularFormat, LcOaUnit::eDEGREES_MINUTES_SECONDS);
    EXPECT_FALSE(LcOaUnit::StrToUnitFormat(U(u"Gradians"), &angular, &angularFormat));

    LcUStringBuffer enumName;
    LcOaUnit::EncodeLinearNameEnum(LcOaUnit::eFEET, &enumName);
    EXPECT_STREQ(enumName.GetString(), "LcOaUnitLinearEnum:3");
    LcOaUnit::Linear decoded = LcOaUnit::eMETRES;
    // The encoded form is the enumeration's name, a colon and the number. 10 is the last linear
    // unit, and the refused texts below have a number too large, another enumeration's name, no
    // number or no name.
    EXPECT_TRUE(LcOaUnit::DecodeLinearNameEnum("LcOaUnitLinearEnum:10", &decoded));
    EXPECT_EQ(decoded, LcOaUnit::eMICRO_INCHES);
    for (const char *bad : {"LcOaUnitLinearEnum:11", "LcOaUnitAngularEnum:1", "LcOaUnitLinearEnum:", "3"})
        EXPECT_FALSE(LcOaUnit::DecodeLinearNameEnum(bad, &decoded)) << bad;
}

TEST_F(LcOaUnitTest, NameCacheIsRebuiltAfterARestart)
{
    LcOaUnit::Initialise();
    LcUWideStringBuffer before;
    // This first lookup fixes the name in the cache, so the override added next does not show.
    LcOaUnit::UnitFormatToStr(LcOaUnit::eMILS, LcOaUnit::eDECIMAL, &before);
    LcOaName::AddOverride("LcOaUnitMils", U(u"Thou"));
    // Cached until the last stop of the component.
    LcUWideStringBuffer cached;
    LcOaUnit::UnitFormatToStr(LcOaUnit::eMILS, LcOaUnit::eDECIMAL, &cached);
    EXPECT_EQ(Utf8(cached), Utf8(before));
    LcOaUnit::Terminate();
    LcOaGlobalProps::Terminate();
    EXPECT_FALSE(LcOaUnit::IsInitialised());
    LcOaGlobalProps::Initialise();
    TkValueTest::AddEnglishUnitTexts();
    // The override has to come before the lookup below, because that lookup fills the new cache.
    LcOaName::AddOverride("LcOaUnitMils", U(u"Thou"));
    LcUWideStringBuffer after;
    LcOaUnit::UnitFormatToStr(LcOaUnit::eMILS, LcOaUnit::eDECIMAL, &after);
    EXPECT_EQ(Utf8(after), "Thou");
    // The cache now holds "Thou" and later tests share the component, so the usual text goes back
    // and the component is restarted once more.
    LcOaName::AddOverride("LcOaUnitMils", U(u"Mils"));
    LcOaUnit::Terminate();
    LcOaGlobalProps::Terminate();
    LcOaGlobalProps::Initialise();
    TkValueTest::AddEnglishUnitTexts();
}

TEST_F(LcOaUnitTest, PropsDefaultsAndComparison)
{
    LcOaUnitProps props;
    EXPECT_EQ(props.m_linear_unit, LcOaUnit::eMETRES);
    EXPECT_EQ(props.m_angular_unit, LcOaUnit::eDEGREES);
    EXPECT_EQ(props.m_linear_display_format, LcOaUnit::eDECIMAL);
    EXPECT_EQ(props.m_angular_display_format, LcOaUnit::eANGULAR_DECIMAL);
    EXPECT_EQ(props.m_fractional_precision, 256);
    EXPECT_EQ(props.m_decimal_places, 2);
    EXPECT_TRUE(props == LcOaGlobalProps::GetDefault().m_unit_props);
    // Pointers to members let the loop change one field at a time, so a comparison that skipped
    // either of them would be caught.
    int LcOaUnitProps::*fields[] = {&LcOaUnitProps::m_fractional_precision, &LcOaUnitProps::m_decimal_places};
    for (auto field : fields) {
        LcOaUnitProps other;
        other.*field += 1;
        EXPECT_TRUE(other != props);
    }
    LcOaUnitProps other;
    other.m_angular_display_format = LcOaUnit::eDEGREES_MINUTES_SECONDS;
    EXPECT_FALSE(other == props);
    other = props;
    EXPECT_TRUE(other == props);
}

} // namespace

// Numbers in the user's locale: read with the locale's thousands separator
// and decimal mark, printed with its decimal mark, and "%lg" values written
// and read in it whatever the process locale is. The base library reads the
// user's locale once per process, so each locale runs in a child process:
// the test program again, with LC_ALL set, running only the inner test.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <map>
#include <string>

#include "TestQtApplication.h"
#include "TkTestRunProgram.h"
#include "string/LcUCLocale.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmString.h"
#include "unit/LcOaGlobalProps.h"
#include "unit/LcOaUnit.h"
#include "value/LcOaData.h"
#include "vector/LcLVecTypes.h"

namespace
{

// What each locale reads and writes.
struct LocaleCase
{
    const char *separator;  // thousands
    const char *thousands;  // 1234.5 as the locale writes it
    const char *half;       // 0.5 as "%lg" writes it
    const char *twoAndHalf; // 2.5 as the locale prints it
};

const std::map<std::string, LocaleCase> &LocaleCases()
{
    static const std::map<std::string, LocaleCase> cases = {
        {"en_US.UTF-8", {",", "1,234.5", "0.5", "2.5"}},
        {"de_DE.UTF-8", {".", "1.234,5", "0,5", "2,5"}},
    };
    return cases;
}

std::string Narrow(const LcUWideStringBuffer &text)
{
    QString wide = QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()));
    return wide.toStdString();
}

// Run only in the child, under LC_ALL of one of the cases.
TEST(LocalisedNumbersInLocale, DISABLED_ReadAndWrittenInTheUserLocale)
{
    const char *name = std::getenv("LC_ALL");
    ASSERT_NE(name, nullptr);
    auto found = LocaleCases().find(name);
    ASSERT_NE(found, LocaleCases().end()) << name;
    const LocaleCase &c = found->second;
    // The process locale stays C and this thread even runs in a C-locale
    // scope: only the user's locale may decide.
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    LcUCLocale cScope;

    ASSERT_EQ(LcOmString::Initialise(), 1);
    LcOaGlobalProps::Initialise();
    EXPECT_STREQ(LcOmString::GetThousandSep(), c.separator);

    EXPECT_DOUBLE_EQ(LcOmString::ReadLocalisedNumber(c.thousands, LcOaUnit::eMETRES, LcOaUnit::eMETRES),
                     1234.5);
    EXPECT_DOUBLE_EQ(LcOmString::ReadLocalisedNumber(c.thousands, LcOaUnit::eMILLIMETRES, LcOaUnit::eMETRES),
                     1234500.0);

    QString text;
    LcOmString::WriteLocaleValue(0.5, &text);
    EXPECT_EQ(text.toStdString(), c.half);
    double value = 0;
    const QString half = QString::fromUtf8(c.half);
    EXPECT_EQ(LcOmString::ReadLocaleValue(&value, &half), 1);
    EXPECT_DOUBLE_EQ(value, 0.5);

    LcOaGlobalProps metres;
    metres.m_unit_props.m_linear_unit = LcOaUnit::eMETRES;
    metres.m_unit_props.m_linear_display_format = LcOaUnit::eDECIMAL;
    metres.m_unit_props.m_decimal_places = 1;
    QString printed;
    LcOmString::PrintLocalisedNumber(&printed, 2500.0, LcOaUnit::eMILLIMETRES, metres, 0);
    EXPECT_EQ(printed.toStdString(), c.twoAndHalf);
    LcOaData length;
    length.SetLinearFloat(2500.0);
    LcUWideStringBuffer pretty;
    LcOmString::PrettyPrint(length, &pretty, LcOaUnit::eDEGREES, LcOaUnit::eMILLIMETRES, metres, 0);
    EXPECT_EQ(Narrow(pretty), c.twoAndHalf);

    LcOaGlobalProps::Terminate();
    LcOmString::Terminate();
}

TEST(LocalisedNumbers, ReadAndWrittenInTheUserLocaleNotTheProcessLocale)
{
    for (const auto &[name, c] : LocaleCases()) {
        SCOPED_TRACE(name);
        locale_t available = newlocale(LC_ALL_MASK, name.c_str(), locale_t(0));
        ASSERT_NE(available, locale_t(0)) << name << " is not installed (package locales-all)";
        freelocale(available);
        std::string out;
        int status = TkTestRunProgram(
            {"/proc/self/exe",
             "--gtest_filter=LocalisedNumbersInLocale.DISABLED_ReadAndWrittenInTheUserLocale",
             "--gtest_also_run_disabled_tests"},
            &out, {{"LC_ALL", name}});
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    }
}

TEST(LocalisedNumbers, VectorReadStopsAtTheFirstWindowWithoutANumber)
{
    TestQtApplication();
    QWidget dialog;
    QLineEdit *x = new QLineEdit(&dialog), *y = new QLineEdit(&dialog), *z = new QLineEdit(&dialog);
    struct Case
    {
        const char *x, *y, *z;
        int read;
        double expected[3];
    } cases[] = {
        {"3", "0", "4", 1, {0.6, 0.0, 0.8}},    // normalised
        {" 0", "-5", "0", 1, {0.0, -1.0, 0.0}}, // blanks before a number
        {"1", "abc", "2", 0, {0.0, 0.0, 1.0}},  // the second is no number
        {"1", "", "2", 0, {0.0, 0.0, 1.0}},     // nor is an empty text
        {"x", "1", "1", 0, {0.0, 0.0, 1.0}},    // the first
        {"0", "2", "-", 0, {0.0, 0.0, 1.0}},    // the last
        // Not finite: refused rather than turned into a NaN direction.
        {"1", "nan", "0", 0, {0.0, 0.0, 1.0}},
        {"inf", "0", "0", 0, {0.0, 0.0, 1.0}},
        {"0", "0", "1e999", 0, {0.0, 0.0, 1.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.x) + "|" + c.y + "|" + c.z);
        x->setText(c.x);
        y->setText(c.y);
        z->setText(c.z);
        LcLUnitVec3f v(0, 0, 1);
        EXPECT_EQ(LcOmString::ReadLocaleValue(&v, x, y, z), c.read);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], c.expected[i], 1e-12) << i;
    }
    // A missing window holds no number either.
    LcLUnitVec3f v(1, 0, 0);
    EXPECT_EQ(LcOmString::ReadLocaleValue(&v, x, nullptr, z), 0);
    EXPECT_EQ(v[0], 1.0);

    // Written back, the three windows read as the same vector.
    LcOmString::WriteLocaleValue(LcLUnitVec3f(0, 0.6, 0.8), x, y, z);
    LcLUnitVec3f back(1, 0, 0);
    ASSERT_EQ(LcOmString::ReadLocaleValue(&back, x, y, z), 1);
    EXPECT_NEAR(back[1], 0.6, 1e-6);
    EXPECT_NEAR(back[2], 0.8, 1e-6);
}

} // namespace

// Labels and display buffers made from resource texts, and numbers moved
// between units: a resource text is never a printf format (only its first
// "%s" is replaced) and every cut lands on a UTF-8 character boundary.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>
#include <cstring>
#include <string>

#include "TestQtApplication.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmString.h"
#include "text/LcOmUtils.h"
#include "unit/LcOaGlobalProps.h"
#include "unit/LcOaUnit.h"

namespace
{

TEST(LocalisedText, RewriteLabelReplacesOneStringPlaceholderOnly)
{
    struct Case
    {
        const char *format, *argument, *label;
    } cases[] = {
        {"Height (%s):", "mm", "Height (mm):"},
        {"%s and %s", "m", "m and %s"},
        {"%n%d %s", "ft", "%n%d ft"},
        {"no placeholder", "m", "no placeholder"},
        {"%s", "%s%n", "%s%n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LcOmString::MakeLabel(QString::fromUtf8(c.format), c.argument).toStdString(), c.label)
            << c.format;
}

TEST(LocalisedText, OverLongLabelIsCutAt99BytesOnACharacterBoundary)
{
    TestQtApplication();
    QWidget dialog;
    QLabel *label = new QLabel(QString::fromUtf8("%s"), &dialog);
    LcOmUtils::SetDlgCtrlID(label, 1201);
    // 98 ASCII bytes then a two-byte degree sign: byte 99 would split it.
    std::string argument(98, 'a');
    argument += "\xC2\xB0tail";
    EXPECT_EQ(LcOmString::RewriteLabel(&dialog, 1201, argument.c_str()), 1);
    EXPECT_EQ(label->text().toUtf8().toStdString(), std::string(98, 'a'));
    EXPECT_EQ(LcOmString::RewriteLabel(nullptr, 1201, "x"), 0);
    EXPECT_EQ(LcOmString::RewriteLabel(&dialog, 999, "x"), 0);
}

TEST(LocalisedText, TreeDisplayBuffer)
{
    struct Case
    {
        const char16_t *text;
        int size;
        const char *expected;
    } cases[] = {
        {u"abcdefghijklmnopqrst", 10, "abcdefghi"}, {u"short", 10, "short"}, {u"", 10, ""},
        {u"abcdefgh\u00b0", 10, "abcdefgh"}, // the degree sign does not fit whole
        {u"abcdefg\u00b0", 10, "abcdefg\xC2\xB0"},
    };
    for (const Case &c : cases) {
        char buffer[16];
        std::memset(buffer, 'x', sizeof buffer);
        LcOmTreeDispInfo info;
        info.pszText = buffer;
        info.cchTextMax = c.size;
        LcOmString::TreeCtrlOnGetdispinfo(&info, reinterpret_cast<const unsigned short *>(c.text));
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(buffer[c.size], 'x'); // nothing written past the buffer
    }
}

TEST(LocalisedText, NumbersBetweenUnits)
{
    LcOaGlobalProps::Initialise();
    EXPECT_DOUBLE_EQ(LcOmString::ReadLocalisedNumber("1000", LcOaUnit::eMETRES, LcOaUnit::eMILLIMETRES), 1.0);
    // Printed numbers depend on the user's locale: TestLocalisedNumbers.cpp
    // pins them per locale.
    LcOaGlobalProps::Terminate();
}

TEST(LocalisedText, RadioButtonBoundToOneValue)
{
    TestQtApplication();
    QWidget dialog;
    QRadioButton *first = new QRadioButton(&dialog);
    QRadioButton *second = new QRadioButton(&dialog);
    LcOmUtils::SetDlgCtrlID(first, 1);
    LcOmUtils::SetDlgCtrlID(second, 2);
    int value = 2;
    LcOmUtils::DDX_RadioEnum(&dialog, false, 1, &value, 1);
    LcOmUtils::DDX_RadioEnum(&dialog, false, 2, &value, 2);
    EXPECT_FALSE(first->isChecked());
    EXPECT_TRUE(second->isChecked());
    first->setChecked(true); // exclusive: second is unchecked now
    value = 7;
    LcOmUtils::DDX_RadioEnum(&dialog, true, 2, &value, 2);
    EXPECT_EQ(value, 7); // an unchecked button leaves the value
    LcOmUtils::DDX_RadioEnum(&dialog, true, 1, &value, 1);
    EXPECT_EQ(value, 1);
}

} // namespace

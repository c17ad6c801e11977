// The animation and cut edit dialogs: the length shown with one decimal in
// the user's locale and stored as shown, the two ranges (0.1 to 10000 s for
// an animation, 0 to 10000 s for a cut) with refused lengths keeping the
// dialog open and the caller's variables as they were, the smoothing list,
// and Cancel leaving everything alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <locale.h>
#include <string>

#include "TestQtApplication.h"
#include "TkTestRunProgram.h"
#include "anim/LcOmAnimCutEditDialog.h"
#include "anim/LcOmAnimEditDialog.h"
#include "app/LcOmMessageBox.h"
#include "text/LcOmString.h"
#include "text/LcOmUtils.h"

namespace
{

using Smoothing = LcOpAnimView::Smoothing;

// Counts the message boxes the dialogs show and answers them with OK.
class MessageCount
{
public:
    MessageCount()
    {
        LcOmMessageBox::SetScript([this](const QString &text, unsigned) {
            ++m_count;
            m_last = text.toStdString();
            return 1;
        });
    }
    ~MessageCount() { LcOmMessageBox::SetScript({}); }
    int m_count = 0;
    std::string m_last;
};

// Presses a button of the next modal dialog once it is shown.
void PressLater(int buttonId, std::string *shown = nullptr)
{
    QTimer::singleShot(0, [buttonId, shown] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        if (shown)
            if (auto *edit = dialog->findChild<QLineEdit *>())
                *shown = edit->text().toStdString();
        auto *button = qobject_cast<QPushButton *>(LcOmUtils::GetDlgItem(dialog, buttonId));
        ASSERT_NE(button, nullptr);
        button->click();
    });
}

// Both dialogs, confirmed with OK, show 2.26 as text and store what they
// show. Run in the current locale with the decimal mark given.
void ShownAndStoredWithOneDecimal(const char *expectedText)
{
    TestQtApplication();
    double duration = 2.26;
    Smoothing smoothing = LcOpAnimView::eSMOOTHING_SYNC;
    int loop = 1;
    std::string shown;
    PressLater(1, &shown);
    ASSERT_EQ(LcOmAnimEditDialog::RunModal(QStringLiteral("Walk"), &duration, &smoothing, &loop), 1);
    EXPECT_EQ(shown, expectedText);
    EXPECT_DOUBLE_EQ(duration, 2.3);
    EXPECT_EQ(smoothing, LcOpAnimView::eSMOOTHING_SYNC);
    EXPECT_EQ(loop, 1);

    double cut = 2.26;
    shown.clear();
    PressLater(1, &shown);
    ASSERT_EQ(LcOmAnimCutEditDialog::RunModal(&cut), 1);
    EXPECT_EQ(shown, expectedText);
    EXPECT_DOUBLE_EQ(cut, 2.3);
}

TEST(AnimEditDialogs, ShowTheLengthWithOneDecimalAndStoreWhatTheyShow)
{
    ShownAndStoredWithOneDecimal("2.3");
}

// Run only in the child, under LC_ALL=de_DE.UTF-8.
TEST(AnimEditDialogsInLocale, DISABLED_ShowAndReadTheUserDecimalMark)
{
    ASSERT_EQ(LcOmString::Initialise(), 1);
    ShownAndStoredWithOneDecimal("2,3");
    // A length typed with the user's mark is read with it.
    MessageCount messages;
    double cut = 1.0;
    LcOmAnimCutEditDialog dialog(&cut);
    dialog.OnInitDialog();
    dialog.GetDurationEdit()->setText(QStringLiteral("7,5"));
    dialog.OnOK();
    EXPECT_EQ(messages.m_count, 0);
    EXPECT_DOUBLE_EQ(cut, 7.5);
    LcOmString::Terminate();
}

TEST(AnimEditDialogs, ShowAndReadTheUserDecimalMarkUnderAGermanLocale)
{
    locale_t available = newlocale(LC_ALL_MASK, "de_DE.UTF-8", locale_t(0));
    ASSERT_NE(available, locale_t(0)) << "de_DE.UTF-8 is not installed (package locales-all)";
    freelocale(available);
    std::string out;
    const int status = TkTestRunProgram(
        {"/proc/self/exe", "--gtest_filter=AnimEditDialogsInLocale.DISABLED_ShowAndReadTheUserDecimalMark",
         "--gtest_also_run_disabled_tests"},
        &out, {{"LC_ALL", "de_DE.UTF-8"}});
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

TEST(AnimEditDialogs, RefuseLengthsOutsideTheirRangeAndKeepTheDialogOpen)
{
    TestQtApplication();
    const struct Case
    {
        bool cut;
        const char *typed;
        bool accepted;
        double stored;
    } cases[] = {
        {false, "0.05", false, 0},     // below an animation's 0.1
        {false, "0.1", true, 0.1},     // its lower bound
        {false, "0", false, 0},        // no animation without a length
        {true, "0", true, 0},          // a cut may be empty
        {true, "-0.5", false, 0},      // but never negative
        {false, "10000", true, 10000}, // the upper bound, both
        {true, "10000", true, 10000},  {false, "10000.1", false, 0},
        {true, "10000.1", false, 0},   {false, "abc", false, 0}, // no number
        {true, "", false, 0},          {true, "3x", false, 0},   // a number with text after it
        {false, "nan", false, 0},      {true, "inf", false, 0},
        {true, " 4.5 ", true, 4.5}, // blanks around a number are fine
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cut ? "cut " : "animation ") + "'" + c.typed + "'");
        MessageCount messages;
        const double before = 5.0;
        double duration = before;
        Smoothing smoothing = LcOpAnimView::eSMOOTHING_NONE;
        int loop = 0;
        std::unique_ptr<QDialog> dialog;
        QLineEdit *edit = nullptr;
        if (c.cut) {
            auto *made = new LcOmAnimCutEditDialog(&duration);
            made->OnInitDialog();
            edit = made->GetDurationEdit();
            dialog.reset(made);
        } else {
            auto *made = new LcOmAnimEditDialog(QStringLiteral("Walk"), &duration, &smoothing, &loop);
            made->OnInitDialog();
            made->GetLoopBox()->setChecked(true);
            edit = made->GetDurationEdit();
            dialog.reset(made);
        }
        dialog->show();
        edit->setText(QString::fromUtf8(c.typed));
        if (c.cut)
            static_cast<LcOmAnimCutEditDialog *>(dialog.get())->OnOK();
        else
            static_cast<LcOmAnimEditDialog *>(dialog.get())->OnOK();
        if (c.accepted) {
            EXPECT_EQ(messages.m_count, 0);
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_DOUBLE_EQ(duration, c.stored);
            if (!c.cut) {
                EXPECT_EQ(loop, 1);
            }
        } else {
            EXPECT_EQ(messages.m_count, 1);
            EXPECT_NE(messages.m_last.find("10000"), std::string::npos) << messages.m_last;
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(duration, before);
            EXPECT_EQ(loop, 0);
        }
    }
}

TEST(AnimEditDialogs, SmoothingSelectsItsEntryAndOKStoresTheSelection)
{
    TestQtApplication();
    const struct Case
    {
        unsigned stored;
        int selected;
    } cases[] = {{0, 0}, {1, 1}, {5, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        double duration = 10;
        auto smoothing = Smoothing(c.stored);
        int loop = 0;
        LcOmAnimEditDialog dialog(QStringLiteral("Walk &1 %s"), &duration, &smoothing, &loop);
        dialog.OnInitDialog();
        ASSERT_EQ(dialog.GetSmoothingList()->count(), 2);
        EXPECT_EQ(dialog.GetSmoothingList()->currentIndex(), c.selected);
        // The name is shown as it is, after the title string.
        EXPECT_TRUE(dialog.windowTitle().endsWith(QStringLiteral("Walk &1 %s")))
            << dialog.windowTitle().toStdString();
        dialog.GetSmoothingList()->setCurrentIndex(1 - c.selected);
        dialog.OnOK();
        EXPECT_EQ(smoothing, c.selected ? LcOpAnimView::eSMOOTHING_NONE : LcOpAnimView::eSMOOTHING_SYNC);
        EXPECT_DOUBLE_EQ(duration, 10.0);
    }
}

TEST(AnimEditDialogs, CancelLeavesTheVariablesAlone)
{
    TestQtApplication();
    double duration = 12.34;
    Smoothing smoothing = LcOpAnimView::eSMOOTHING_NONE;
    int loop = 1;
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // Edits that Cancel throws away.
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("99"));
        dialog->findChild<QComboBox *>()->setCurrentIndex(1);
        dialog->findChild<QCheckBox *>()->setChecked(false);
        qobject_cast<QPushButton *>(LcOmUtils::GetDlgItem(dialog, 2))->click();
    });
    EXPECT_EQ(LcOmAnimEditDialog::RunModal(QStringLiteral("Walk"), &duration, &smoothing, &loop), 0);
    EXPECT_EQ(duration, 12.34);
    EXPECT_EQ(smoothing, LcOpAnimView::eSMOOTHING_NONE);
    EXPECT_EQ(loop, 1);

    double cut = 3.0;
    PressLater(2);
    EXPECT_EQ(LcOmAnimCutEditDialog::RunModal(&cut), 0);
    EXPECT_EQ(cut, 3.0);
}

} // namespace

// The open-URL dialog: the run's history offered newest first without an
// older URL that equals or, letter case aside, begins an offered one; OK
// with a typed URL keeps it for the next dialog, while Cancel and an empty
// text keep nothing.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "../TestQtApplication.h"
#include "dialog/LcOmOpenURLDlg.h"
#include "text/LcOmDesktopResourceModule.h"
#include "../DisplayWait.h"

namespace
{

QString Text(const LcUWideStringBuffer &text)
{
    return text.IsNull() ? QString()
                         : QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()));
}

QStringList Offered(const LcOmOpenURLDlg &dialog)
{
    QStringList items;
    for (int i = 0; i < dialog.GetCombo()->count(); ++i)
        items.push_back(dialog.GetCombo()->itemText(i));
    return items;
}

} // namespace

TEST(OpenURLDlg, TheHistoryIsOfferedNewestFirstWithoutAnOlderURLThatBeginsAnOfferedOne)
{
    const struct
    {
        QStringList history; // oldest first
        QStringList offered;
    } cases[] = {
        {{}, {}},
        {{"http://a/1.tkd", "http://b/2.tkd"}, {"http://b/2.tkd", "http://a/1.tkd"}},
        // Equal, and equal but for letter case.
        {{"http://a/1.tkd", "http://a/1.tkd"}, {"http://a/1.tkd"}},
        {{"http://a/1.tkd", "HTTP://A/1.TKD"}, {"HTTP://A/1.TKD"}},
        // An older URL that begins a newer one is left out, not the other
        // way round.
        {{"http://a/", "http://a/1.tkd"}, {"http://a/1.tkd"}},
        {{"Http://A/", "http://a/1.tkd"}, {"http://a/1.tkd"}},
        {{"http://a/1.tkd", "http://a/"}, {"http://a/", "http://a/1.tkd"}},
        {{"http://a/1.tkd", "http://c/", "http://a/1"}, {"http://a/1", "http://c/", "http://a/1.tkd"}},
        {{"http://a/1", "http://c/", "http://a/1.tkd"}, {"http://a/1.tkd", "http://c/"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LcOmOpenURLDlg::ListItems(c.history), c.offered) << c.history.join(' ').toStdString();
}

TEST(OpenURLDlg, OkKeepsATypedURLForTheNextDialogAndCancelOrAnEmptyTextNothing)
{
    TestQtApplication();
    LcOmOpenURLDlg::History().clear();
    const struct
    {
        const char *typed;
        bool ok;
        QString url;
        QStringList history;
    } cases[] = {
        {"http://127.0.0.1:1/a.tkd", true, "http://127.0.0.1:1/a.tkd", {"http://127.0.0.1:1/a.tkd"}},
        {"http://127.0.0.1:1/b.tkd", false, "", {"http://127.0.0.1:1/a.tkd"}},
        {"", true, "", {"http://127.0.0.1:1/a.tkd"}},
        {"http://127.0.0.1:1/",
         true,
         "http://127.0.0.1:1/",
         {"http://127.0.0.1:1/a.tkd", "http://127.0.0.1:1/"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        LcOmOpenURLDlg dialog;
        ASSERT_EQ(LcOmDesktopResourceModule::FindControl(&dialog, LcOmOpenURLDlg::kComboId),
                  dialog.GetCombo());
        // The box has its label, which leads to it.
        const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0]->buddy(), dialog.GetCombo());
        EXPECT_EQ(labels[0]->text(), QStringLiteral("&Address:"));
        const QStringList before = LcOmOpenURLDlg::History();
        dialog.show();
        ASSERT_TRUE(displaywait::Exposed(&dialog));
        EXPECT_EQ(Offered(dialog), LcOmOpenURLDlg::ListItems(before));
        EXPECT_EQ(dialog.GetCombo()->currentText(), QString());
        QTest::keyClicks(dialog.GetCombo()->lineEdit(), QString::fromUtf8(c.typed));
        auto *button = qobject_cast<QPushButton *>(LcOmDesktopResourceModule::FindControl(
            &dialog, c.ok ? LcOmOpenURLDlg::kOkId : LcOmOpenURLDlg::kCancelId));
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(dialog.result(), c.ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        EXPECT_EQ(Text(dialog.GetURL()), c.url);
        EXPECT_EQ(LcOmOpenURLDlg::History(), c.history);
    }
    // The next dialog offers the newest first; the older URL that begins
    // with the newer one stays.
    LcOmOpenURLDlg next;
    next.show();
    EXPECT_EQ(Offered(next), QStringList({"http://127.0.0.1:1/", "http://127.0.0.1:1/a.tkd"}));
    LcOmOpenURLDlg::History().clear();
}

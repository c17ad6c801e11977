// The Open URL dialog's list of earlier addresses and what OK keeps.
#include <gtest/gtest.h>

#include <QComboBox>

#include "AmberlyTestKit.h"
#include "LcAmOpenURLDlg.h"

namespace
{

TEST(OpenURLHistory, NewestFirstAndAnAddressThatBeginsAListedOneIsLeftOut)
{
    struct Case
    {
        QStringList history; // oldest first
        QStringList listed;
    } cases[] = {
        {{}, {}},
        {{"http://a/x.tkd"}, {"http://a/x.tkd"}},
        {{"http://a/x.tkd", "http://b/y.tkd"}, {"http://b/y.tkd", "http://a/x.tkd"}},
        // The same address twice is listed once.
        {{"http://a/x.tkd", "http://a/x.tkd"}, {"http://a/x.tkd"}},
        // A, then a longer B that begins with A in other letters: only B.
        {{"http://host/m", "HTTP://HOST/m.tkd"}, {"HTTP://HOST/m.tkd"}},
        // B, then the shorter A: both, A first, as no listed item begins with B.
        {{"HTTP://HOST/m.tkd", "http://host/m"}, {"http://host/m", "HTTP://HOST/m.tkd"}},
        {{"a", "b", "a"}, {"a", "b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LcAmOpenURLDlg::ListItems(c.history), c.listed) << c.history.join(' ').toStdString();
}

TEST(OpenURLDialog, OkKeepsANonEmptyAddressInTheRunsHistory)
{
    ASSERT_TRUE(amberlytest::StartDisplay());
    LcAmOpenURLDlg::History().clear();
    {
        LcAmOpenURLDlg dialog;
        EXPECT_EQ(dialog.GetCombo()->count(), 0);
        dialog.GetCombo()->setEditText(QStringLiteral("http://127.0.0.1:1/a.tkd"));
        dialog.accept();
        EXPECT_EQ(dialog.m_url, QStringLiteral("http://127.0.0.1:1/a.tkd"));
    }
    {
        // An empty address opens nothing and is not kept.
        LcAmOpenURLDlg dialog;
        dialog.GetCombo()->setEditText(QString());
        dialog.accept();
        EXPECT_TRUE(dialog.m_url.isEmpty());
    }
    {
        LcAmOpenURLDlg dialog;
        dialog.GetCombo()->setEditText(QStringLiteral("http://127.0.0.1:1/a.tkd"));
        dialog.accept();
    }
    {
        // Cancel keeps nothing.
        LcAmOpenURLDlg dialog;
        dialog.GetCombo()->setEditText(QStringLiteral("http://elsewhere/b.tkd"));
        dialog.reject();
    }
    EXPECT_EQ(LcAmOpenURLDlg::History(), QStringList({QStringLiteral("http://127.0.0.1:1/a.tkd"),
                                                      QStringLiteral("http://127.0.0.1:1/a.tkd")}));
    LcAmOpenURLDlg dialog;
    ASSERT_EQ(dialog.GetCombo()->count(), 1);
    EXPECT_EQ(dialog.GetCombo()->itemText(0), QStringLiteral("http://127.0.0.1:1/a.tkd"));
    LcAmOpenURLDlg::History().clear();
}

} // namespace

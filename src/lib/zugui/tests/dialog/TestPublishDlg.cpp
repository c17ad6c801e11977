// The publish and password dialogs, driven as a user would drive them.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "DialogTestSupport.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "dialog/LcOmWin32ExpiryDate.h"
#include "dialog/LcOmWin32LocaleDlgCreator.h"
#include "dialog/LcOmWin32PasswordDlg.h"
#include "dialog/LcOmWin32PublishDlg.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmResourceModule.h"

namespace
{

using Dlg = LcOmWin32PublishDlg;

// Null gives an empty string, so a comparison with u"" cannot tell a null text from an empty one.
// The cast relies on unsigned short and char16_t both being 16 bits wide.
std::u16string U16(const unsigned short *text)
{
    return text ? std::u16string(reinterpret_cast<const char16_t *>(text)) : std::u16string();
}

// The default of -1 marks an absent entry. A box stores 0 or 1, so -1 says that nothing was
// written while 0 says that an unticked box was.
int StoredInt(const char *name)
{
    // Mode 1: the user copy only, nothing written back.
    return LcUSysRegistry::GetInt32(Dlg::kSection, name, -1, 1);
}

// The default "<absent>" plays the part of -1 in StoredInt: it keeps a missing entry apart from
// one stored as an empty text.
std::string StoredString(const char *name)
{
    // The buffer owns the characters, so the result is returned as a std::string copy that
    // outlives it.
    LcUStringBuffer value;
    LcUSysRegistry::GetString(Dlg::kSection, name, "<absent>", &value, 1);
    return value.GetString() ? value.GetString() : "";
}

// Each test registers its handlers with WhenModal first and then opens the dialog with a call that
// blocks until the dialog closes. The handlers act as the user during that call, and the returned
// value, the attribute and the store are compared afterwards.
class PublishDialog : public ::testing::Test
{
protected:
    // The application comes first because Qt widgets cannot be created without one; the creator's
    // Initialise is paired with Terminate in TearDown.
    void SetUp() override
    {
        TestQtApplication();
        LcOmWin32LocaleDlgCreator::Initialise();
    }
    void TearDown() override { LcOmWin32LocaleDlgCreator::Terminate(); }

    DialogTestSettings m_settings;
    // Gathers the message texts the dialogs report, so a test can check the wording and also that
    // there was no message.
    DialogMessages m_messages;
};

} // namespace

// The store has the box ticked and the attribute carries a password with its flag, yet the
// password field is left untouched. OK must then drop the old password and both flags, and write
// the box back as 0.
TEST_F(PublishDialog, AnEmptyPasswordClearsTheProtectionWhateverTheBoxShows)
{
    // Starting from 1 makes the later 0 meaningful: it has to come from the dialog and not from a
    // default.
    LcUSysRegistry::SetInt32(Dlg::kSection, "Display At Password", 1, 1);
    LcUSysRegistry::SetString(Dlg::kSection, "Author", "Ann Old", 1);
    LcOaExPublishAttribute attribute;
    attribute.SetPassword(LcUWideString(reinterpret_cast<const unsigned short *>(u"old")));
    attribute.AddFlag(LcOaPublishAttribute::Flag(Dlg::eFLAG_DISPLAY_AT_PASSWORD));
    // "300" selects the publish dialog and "301" the password dialog. The handler must be
    // registered before DoOnFilePublish, which does not return while the dialog is open.
    WhenModal("300", [](QDialog *dialog) {
        // The fields start from the store.
        EXPECT_EQ(ControlOf<QLineEdit>(dialog, Dlg::eIDC_AUTHOR)->text(), QStringLiteral("Ann Old"));
        EXPECT_TRUE(ControlOf<QCheckBox>(dialog, Dlg::eIDC_DISPLAY_AT_PASSWORD)->isChecked());
        // Nothing is stored under "Expires" here, so the dialog opens with the date picker
        // disabled.
        EXPECT_FALSE(ControlOf<QDateTimeEdit>(dialog, Dlg::eIDC_EXPIRY_DATE)->isEnabled());
        // The title holds one letter outside ASCII to exercise both encodings: U+00DC is one
        // 16-bit unit in the attribute and the two bytes C3 9C in the store.
        Type(dialog, Dlg::eIDC_TITLE, QStringLiteral("Plant \u00DCbersicht"));
        Type(dialog, Dlg::eIDC_AUTHOR, QStringLiteral("Ann"));
        ControlOf<QCheckBox>(dialog, Dlg::eIDC_RESAVE)->setChecked(true);
        Click(dialog, LcOmWin32LocaleDlg::eIDOK);
    });
    // The call returns 1 when the dialog ends with OK and 0 when it is cancelled.
    EXPECT_EQ(LcOmWin32LocaleDlgCreator::DoOnFilePublish(nullptr, &attribute), 1);
    EXPECT_EQ(StoredInt("Display At Password"), 0);
    // Masking with both flags and expecting 0 proves that neither survived, though the attribute
    // came in with the second one set.
    EXPECT_EQ(attribute.GetFlags() & (Dlg::eFLAG_PASSWORD | Dlg::eFLAG_DISPLAY_AT_PASSWORD), 0u);
    EXPECT_TRUE(attribute.GetPassword().IsEmpty());
    EXPECT_EQ(attribute.GetFlags() & Dlg::eFLAG_RESAVE, unsigned(Dlg::eFLAG_RESAVE));
    EXPECT_EQ(attribute.GetFlags() & Dlg::eFLAG_EXPIRES, 0u);
    EXPECT_EQ(U16(attribute.GetTitle().GetString()), u"Plant \u00DCbersicht");
    EXPECT_EQ(U16(attribute.GetAuthor().GetString()), u"Ann");
    EXPECT_GT(attribute.GetPublishDate(), 0);
    // The store keeps the texts in UTF-8 and the boxes as 0 or 1.
    EXPECT_EQ(StoredString("Title"), "Plant \xC3\x9C"
                                     "bersicht");
    EXPECT_EQ(StoredString("Author"), "Ann");
    EXPECT_EQ(StoredString("Comments"), "");
    EXPECT_EQ(StoredInt("Allow Resave"), 1);
    // A 0 rather than -1 shows that unticked boxes are written too, not skipped.
    EXPECT_EQ(StoredInt("Display On Open"), 0);
    EXPECT_EQ(StoredInt("Expires"), 0);
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(PublishDialog, AConfirmedPasswordProtectsTheDocument)
{
    LcOaExPublishAttribute attribute;
    WhenModal("300", [](QDialog *dialog) {
        Type(dialog, Dlg::eIDC_PASSWORD, QStringLiteral("s3cret"));
        ControlOf<QCheckBox>(dialog, Dlg::eIDC_DISPLAY_AT_PASSWORD)->setChecked(true);
        // Registered before the click on OK below, because that click opens the confirmation and
        // returns after it has closed. This handler therefore runs inside the outer one.
        WhenModal("301", [](QDialog *confirm) {
            // Confirm mode: the confirm label shows, the enter label not.
            EXPECT_FALSE(ControlOf<QLabel>(confirm, LcOmWin32PasswordDlg::eIDC_ENTER_STATIC)->isVisible());
            EXPECT_TRUE(ControlOf<QLabel>(confirm, LcOmWin32PasswordDlg::eIDC_CONFIRM_STATIC)->isVisible());
            Type(confirm, LcOmWin32PasswordDlg::eIDC_PASSWORD, QStringLiteral("s3cret"));
            Click(confirm, LcOmWin32LocaleDlg::eIDOK);
        });
        Click(dialog, LcOmWin32LocaleDlg::eIDOK);
    });
    EXPECT_EQ(LcOmWin32LocaleDlgCreator::DoOnFilePublish(nullptr, &attribute), 1);
    EXPECT_EQ(U16(attribute.GetPassword().GetString()), u"s3cret");
    // Compared with the whole mask, not with nonzero, so that one flag alone would fail.
    EXPECT_EQ(attribute.GetFlags() & (Dlg::eFLAG_PASSWORD | Dlg::eFLAG_DISPLAY_AT_PASSWORD),
              unsigned(Dlg::eFLAG_PASSWORD | Dlg::eFLAG_DISPLAY_AT_PASSWORD));
    EXPECT_EQ(StoredInt("Display At Password"), 1);
    // The password itself never reaches the store.
    EXPECT_EQ(StoredString("Password"), "<absent>");
}

TEST_F(PublishDialog, AMistypedConfirmationKeepsBothDialogsOpen)
{
    LcOaExPublishAttribute attribute;
    // Both start false and are set inside the handlers, so a handler that did not run fails the
    // test as well.
    bool confirmStayed = false, publishStayed = false;
    WhenModal("300", [&](QDialog *dialog) {
        Type(dialog, Dlg::eIDC_TITLE, QStringLiteral("Kept?"));
        Type(dialog, Dlg::eIDC_PASSWORD, QStringLiteral("s3cret"));
        WhenModal("301", [&](QDialog *confirm) {
            // Two letters are swapped and the length is kept, so a comparison by length alone
            // would let this through.
            Type(confirm, LcOmWin32PasswordDlg::eIDC_PASSWORD, QStringLiteral("s3cert"));
            Click(confirm, LcOmWin32LocaleDlg::eIDOK);
            confirmStayed = confirm->isVisible();
            // OK left the confirmation open, so it has to be cancelled here; otherwise the click
            // that opened it would not return.
            Click(confirm, LcOmWin32LocaleDlg::eIDCANCEL);
        });
        Click(dialog, LcOmWin32LocaleDlg::eIDOK);
        // Cancelling the confirmation returns to the publish dialog.
        publishStayed = dialog->isVisible();
        Click(dialog, LcOmWin32LocaleDlg::eIDCANCEL);
    });
    EXPECT_EQ(LcOmWin32LocaleDlgCreator::DoOnFilePublish(nullptr, &attribute), 0);
    EXPECT_TRUE(confirmStayed);
    EXPECT_TRUE(publishStayed);
    // Asserted, not expected, since the next line reads element 0.
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_EQ(m_messages.Texts()[0], QStringLiteral("The passwords do not match."));
    // Nothing was stored (opening wrote the empty defaults back).
    EXPECT_EQ(StoredString("Title"), "");
    EXPECT_TRUE(attribute.GetPassword().IsNull() || attribute.GetPassword().IsEmpty());
    EXPECT_EQ(attribute.GetFlags() & Dlg::eFLAG_PASSWORD, 0u);
}

// The lookup goes from the text keyed by name, to the module's own text, to the built-in English
// wording.
TEST_F(PublishDialog, TheMismatchMessageComesFromTheTableOrTheModule)
{
    LcOmResourceModule module("zutestpubmod");
    EXPECT_EQ(LcOmWin32PasswordDlg::MismatchText(&module), QStringLiteral("The passwords do not match."));
    {
        // The key is the module's name followed by "_res_" and the number of the text.
        DialogTestText own("zutestpubmod_res_59406", u"Module text");
        EXPECT_EQ(LcOmWin32PasswordDlg::MismatchText(&module), QStringLiteral("Module text"));
        // Added while the module text is still in place, so the result shows which of the two
        // wins.
        DialogTestText keyed("IDS_WIN32_PASSWORDS_DO_NOT_MATCH", u"Keyed text");
        EXPECT_EQ(LcOmWin32PasswordDlg::MismatchText(&module), QStringLiteral("Keyed text"));
    }
}

// The first OK is refused for want of a date, the second succeeds after one is set. The title
// typed before the refusal must still reach the store.
TEST_F(PublishDialog, AnInvalidExpiryDateIsReportedAndNothingIsLost)
{
    LcOaExPublishAttribute attribute;
    bool stayed = false;
    WhenModal("300", [&](QDialog *dialog) {
        Type(dialog, Dlg::eIDC_TITLE, QStringLiteral("Expiring"));
        ControlOf<QCheckBox>(dialog, Dlg::eIDC_EXPIRES)->setChecked(true);
        QDateTimeEdit *date = ControlOf<QDateTimeEdit>(dialog, Dlg::eIDC_EXPIRY_DATE);
        EXPECT_TRUE(date->isEnabled());
        // The user steps the picker down to its first value: no date.
        date->setFocus();
        // The picker's minimum stands for "no date" and is shown as that text in place of a date.
        date->setDateTime(date->minimumDateTime());
        EXPECT_EQ(date->text(), QStringLiteral("No date"));
        Click(dialog, LcOmWin32LocaleDlg::eIDOK);
        stayed = dialog->isVisible();
        EXPECT_EQ(dialog->focusWidget(), date);
        // Read between the two clicks: the refused OK must not have stored the title or the ticked
        // box, which still have the values written on opening.
        EXPECT_EQ(StoredString("Title"), "");
        EXPECT_EQ(StoredInt("Expires"), 0);
        // A valid date then publishes everything.
        date->setDateTime(QDateTime(QDate(2031, 7, 9), QTime(13, 14, 15), Qt::UTC));
        EXPECT_TRUE(date->hasAcceptableInput());
        Click(dialog, LcOmWin32LocaleDlg::eIDOK);
    });
    EXPECT_EQ(LcOmWin32LocaleDlgCreator::DoOnFilePublish(nullptr, &attribute), 1);
    EXPECT_TRUE(stayed);
    // Exactly one message for two clicks on OK: the second one passed without complaint.
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_EQ(m_messages.Texts()[0], LcOmWin32PublishDlg::InvalidDateText());
    EXPECT_TRUE(m_messages.Texts()[0].contains(QStringLiteral("1980")));
    // 2031-07-09 13:14:14 UTC: seconds at two-second resolution.
    const long expected = 1941369254L;
    // The picker was set to 13:14:15; the odd second is rounded down, giving 1941369254 and not
    // 1941369255.
    EXPECT_EQ(attribute.GetExpiryDate(), expected);
    EXPECT_EQ(attribute.GetFlags() & Dlg::eFLAG_EXPIRES, unsigned(Dlg::eFLAG_EXPIRES));
    EXPECT_EQ(StoredInt("Expires"), 1);
    EXPECT_EQ(StoredInt("Expiry Date"), int(expected));
    EXPECT_EQ(StoredString("Title"), "Expiring");
}

TEST_F(PublishDialog, AStoredExpiryDateIsShownWhenItExpires)
{
    LcUSysRegistry::SetInt32(Dlg::kSection, "Expires", 1, 1);
    LcUSysRegistry::SetInt32(Dlg::kSection, "Expiry Date", 1941369254, 1);
    LcOaExPublishAttribute attribute;
    WhenModal("300", [](QDialog *dialog) {
        QDateTimeEdit *date = ControlOf<QDateTimeEdit>(dialog, Dlg::eIDC_EXPIRY_DATE);
        EXPECT_TRUE(date->isEnabled());
        // Compared in UTC so that the result does not depend on the time zone the picker works in.
        EXPECT_EQ(date->dateTime().toUTC(), QDateTime(QDate(2031, 7, 9), QTime(13, 14, 14), Qt::UTC));
        Click(dialog, LcOmWin32LocaleDlg::eIDCANCEL);
    });
    EXPECT_EQ(LcOmWin32LocaleDlgCreator::DoOnFilePublish(nullptr, &attribute), 0);
}

// The attribute holds the full 64-bit seconds, while the store has 32 bits read as unsigned.
// 4107819968 is above 2147483647 but still fits; 4354819198 exceeds 4294967295 and is stored as
// 4294967294, the largest even value that fits.
TEST_F(PublishDialog, ExpiryDatesAfter2038AreRememberedAndLaterThan2106Clamped)
{
    const struct
    {
        QDateTime picked;
        long long attribute;
        unsigned stored;
    } cases[] = {
        {QDateTime(QDate(2100, 3, 4), QTime(5, 6, 8), Qt::UTC), 4107819968LL, 4107819968u},
        {QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58), Qt::UTC), 4354819198LL, 4294967294u},
    };
    for (const auto &c : cases) {
        LcOaExPublishAttribute attribute;
        QDateTime picked = c.picked;
        WhenModal("300", [picked](QDialog *dialog) {
            ControlOf<QCheckBox>(dialog, Dlg::eIDC_EXPIRES)->setChecked(true);
            ControlOf<QDateTimeEdit>(dialog, Dlg::eIDC_EXPIRY_DATE)->setDateTime(picked);
            Click(dialog, LcOmWin32LocaleDlg::eIDOK);
        });
        EXPECT_EQ(LcOmWin32LocaleDlgCreator::DoOnFilePublish(nullptr, &attribute), 1);
        EXPECT_EQ(attribute.GetExpiryDate(), c.attribute);
        // StoredInt returns these values as negative numbers, 4294967294 as -2, and the cast
        // restores them. The clamped value thus stays distinct from the -1 of an absent entry.
        EXPECT_EQ(unsigned(StoredInt("Expiry Date")), c.stored);
        // The next dialog shows what the store remembers.
        WhenModal("300", [stored = c.stored](QDialog *dialog) {
            QDateTimeEdit *date = ControlOf<QDateTimeEdit>(dialog, Dlg::eIDC_EXPIRY_DATE);
            // The attribute passed in still holds the unclamped date in the second case, so this
            // also shows that the picker is filled from the store.
            EXPECT_EQ(date->dateTime().toUTC(), LcOmWin32ExpiryDate::ToCalendar(stored));
            Click(dialog, LcOmWin32LocaleDlg::eIDCANCEL);
        });
        EXPECT_EQ(LcOmWin32LocaleDlgCreator::DoOnFilePublish(nullptr, &attribute), 0);
    }
}

TEST_F(PublishDialog, AStoredExpiryDateOutsideTheDosRangeShowsNoDate)
{
    LcUSysRegistry::SetInt32(Dlg::kSection, "Expires", 1, 1);
    // 86400 is 1970-01-02, before the range begins at 315532800 (1980-01-01). The picker falls
    // back to "No date" even though "Expires" is ticked.
    LcUSysRegistry::SetInt32(Dlg::kSection, "Expiry Date", 86400, 1);
    LcOaExPublishAttribute attribute;
    WhenModal("300", [](QDialog *dialog) {
        QDateTimeEdit *date = ControlOf<QDateTimeEdit>(dialog, Dlg::eIDC_EXPIRY_DATE);
        EXPECT_EQ(date->dateTime(), LcOmWin32ExpiryDate::NoDate());
        EXPECT_EQ(date->text(), QStringLiteral("No date"));
        Click(dialog, LcOmWin32LocaleDlg::eIDCANCEL);
    });
    EXPECT_EQ(LcOmWin32LocaleDlgCreator::DoOnFilePublish(nullptr, &attribute), 0);
}

// Needs no fixture, as it calls the conversions without opening a dialog.
TEST(LcOmWin32ExpiryDate, ConvertsAtTwoSecondsWithinTheDosRange)
{
    // Each row gives the seconds put in, whether they are in range, and the seconds expected after
    // going to a calendar time and back.
    const struct
    {
        long long seconds;
        int ok;
        long long back;
    } cases[] = {
        {315532800LL, 1, 315532800LL},   // 1980-01-01 00:00:00
        {1941369255LL, 1, 1941369254LL}, // odd seconds round down
        {4354819198LL, 1, 4354819198LL}, // 2107-12-31 23:59:58
        {315532799LL, 0, 0},             // 1979
        {4354819200LL, 0, 0},            // 2108
        {0, 0, 0},
    };
    std::int64_t none = -1;
    EXPECT_EQ(LcOmWin32ExpiryDate::ToSeconds(LcOmWin32ExpiryDate::NoDate(), &none), 0);
    for (const auto &c : cases) {
        // Out of range, ToCalendar returns an invalid QDateTime, and ToSeconds must in turn refuse
        // that with 0. The result is compared on success alone.
        QDateTime calendar = LcOmWin32ExpiryDate::ToCalendar(c.seconds);
        EXPECT_EQ(calendar.isValid(), c.ok != 0) << c.seconds;
        std::int64_t back = -1;
        EXPECT_EQ(LcOmWin32ExpiryDate::ToSeconds(calendar, &back), c.ok) << c.seconds;
        if (c.ok) {
            EXPECT_EQ(back, c.back);
        }
    }
    // A calendar time in another zone is read in UTC.
    QDateTime berlin(QDate(2031, 7, 9), QTime(15, 14, 14), Qt::OffsetFromUTC, 7200);
    std::int64_t seconds = 0;
    // 15:14:14 at an offset of 7200 seconds is 13:14:14 UTC, the same moment as in the table.
    EXPECT_EQ(LcOmWin32ExpiryDate::ToSeconds(berlin, &seconds), 1);
    EXPECT_EQ(seconds, 1941369254LL);
}

// Given an attribute, DoPublishGUI opens the publish dialog for viewing: the fields checked here
// are filled from the attribute and disabled, while the password field stays usable and its text
// is returned in the buffer.
TEST_F(PublishDialog, DisplayModeShowsTheAttributeAndAsksForThePassword)
{
    LcOaExPublishAttribute attribute;
    attribute.SetTitle(LcUWideString(reinterpret_cast<const unsigned short *>(u"Shown")));
    // Display On Open is left out on purpose of the check below: one box must show ticked and
    // another not.
    attribute.SetFlags(Dlg::eFLAG_PASSWORD | Dlg::eFLAG_RESAVE);
    LcUWideStringBuffer password;
    WhenModal("300", [](QDialog *dialog) {
        QLineEdit *title = ControlOf<QLineEdit>(dialog, Dlg::eIDC_TITLE);
        EXPECT_EQ(title->text(), QStringLiteral("Shown"));
        EXPECT_FALSE(title->isEnabled());
        EXPECT_TRUE(ControlOf<QCheckBox>(dialog, Dlg::eIDC_RESAVE)->isChecked());
        EXPECT_FALSE(ControlOf<QCheckBox>(dialog, Dlg::eIDC_RESAVE)->isEnabled());
        EXPECT_FALSE(ControlOf<QCheckBox>(dialog, Dlg::eIDC_DISPLAY_ON_OPEN)->isChecked());
        EXPECT_FALSE(ControlOf<QDateTimeEdit>(dialog, Dlg::eIDC_EXPIRY_DATE)->isVisible());
        EXPECT_TRUE(ControlOf<QLineEdit>(dialog, Dlg::eIDC_PASSWORD)->isEnabled());
        Type(dialog, Dlg::eIDC_PASSWORD, QStringLiteral("typed"));
        Click(dialog, LcOmWin32LocaleDlg::eIDOK);
    });
    // No "301" handler is registered: in this mode the typed password is returned without a
    // confirmation.
    EXPECT_EQ(LcOmWin32LocaleDlgCreator::DoPublishGUI(nullptr, &attribute, &password, LcUWideString()), 1);
    EXPECT_EQ(U16(password.GetString()), u"typed");
}

// With no attribute, DoPublishGUI opens the password dialog instead, in enter mode. Its title is
// the dialog's text, " - " and the file name.
TEST_F(PublishDialog, ThePasswordDialogNamesTheFile)
{
    LcUWideStringBuffer password;
    WhenModal("301", [](QDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Passwort - plant.tkd"));
        EXPECT_TRUE(ControlOf<QLabel>(dialog, LcOmWin32PasswordDlg::eIDC_ENTER_STATIC)->isVisible());
        EXPECT_FALSE(ControlOf<QLabel>(dialog, LcOmWin32PasswordDlg::eIDC_CONFIRM_STATIC)->isVisible());
        EXPECT_EQ(dialog->focusWidget(), ControlOf<QLineEdit>(dialog, LcOmWin32PasswordDlg::eIDC_PASSWORD));
        Type(dialog, LcOmWin32PasswordDlg::eIDC_PASSWORD, QStringLiteral("open sesame"));
        Click(dialog, LcOmWin32LocaleDlg::eIDOK);
    });
    // Set after the handler is registered but before the dialog opens, which is soon enough
    // because the handler runs during the call.
    DialogTestText title("IDD_WIN32_PASSWORD_DLG", u"Passwort");
    EXPECT_EQ(LcOmWin32LocaleDlgCreator::DoPublishGUI(
                  nullptr, nullptr, &password,
                  LcUWideString(reinterpret_cast<const unsigned short *>(u"plant.tkd"))),
              1);
    EXPECT_EQ(U16(password.GetString()), u"open sesame");

    WhenModal("301", [](QDialog *dialog) { Click(dialog, LcOmWin32LocaleDlg::eIDCANCEL); });
    // Filled beforehand so that a cancelled dialog can be seen to leave the caller's buffer as it
    // was.
    LcUWideStringBuffer untouched(reinterpret_cast<const unsigned short *>(u"before"));
    EXPECT_EQ(LcOmWin32LocaleDlgCreator::DoPublishGUI(nullptr, nullptr, &untouched, LcUWideString()), 0);
    EXPECT_EQ(U16(untouched.GetString()), u"before");
}

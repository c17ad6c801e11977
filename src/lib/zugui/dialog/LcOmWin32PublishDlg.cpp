// The publish dialog: properties and protections of a published document.
#include "dialog/LcOmWin32PublishDlg.h"

#include <QByteArray>

#include <ctime>

#include "attribute/LcOaExPublishAttribute.h"
#include "dialog/LcOmWin32ExpiryDate.h"
#include "dialog/LcOmWin32LocaleText.h"
#include "dialog/LcOmWin32PasswordDlg.h"
#include "error/LcUError.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

constexpr int kOKButton = 2;
constexpr int kWarningIcon = 3;
// The last even second an unsigned 32-bit value holds.
constexpr long long kLastStoredExpiry = 4294967294LL;

// Null gives an empty QString, so callers can pass on a lookup that found nothing. Other text is
// read up to its terminating zero, and the cast relies on unsigned short and char16_t both being
// 16 bits wide.
QString FromWide(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// The pointer from utf16() leads into the storage of text and holds only while text is alive and
// unchanged, which the reference parameter ensures for the length of this call.
LcUWideString ToWide(const QString &text)
{
    return LcUWideString(reinterpret_cast<const unsigned short *>(text.utf16()));
}

// The index is the row in kTextFields, not a control id. The cases must keep the order of that
// table and of SetAttributeText, or a text would show up under another label. Comments, row 7, is
// the default case, which also gives the compiler a return on every path.
const LcUWideString &AttributeText(const LcOaPublishAttribute *a, int i)
{
    switch (i) {
    case 0:
        return a->GetTitle();
    case 1:
        return a->GetSubject();
    case 2:
        return a->GetAuthor();
    case 3:
        return a->GetPublisher();
    case 4:
        return a->GetPublishedFor();
    case 5:
        return a->GetCopyright();
    case 6:
        return a->GetKeywords();
    default:
        return a->GetComments();
    }
}

// The counterpart of AttributeText, with the same row numbers: a text read through one index must
// be written through the same index here.
void SetAttributeText(LcOaPublishAttribute *a, int i, const LcUWideString &text)
{
    switch (i) {
    case 0:
        a->SetTitle(text);
        break;
    case 1:
        a->SetSubject(text);
        break;
    case 2:
        a->SetAuthor(text);
        break;
    case 3:
        a->SetPublisher(text);
        break;
    case 4:
        a->SetPublishedFor(text);
        break;
    case 5:
        a->SetCopyright(text);
        break;
    case 6:
        a->SetKeywords(text);
        break;
    default:
        a->SetComments(text);
        break;
    }
}

} // namespace

// The row number ties everything together: it indexes m_texts, picks the case in AttributeText and
// SetAttributeText, and is the grid row on screen. Moving a row therefore means moving the
// matching cases too. m_name is the key under which the text is kept in the settings store, so
// changing it loses sight of values saved earlier; the visible label is separate and can change
// freely.
const LcOmWin32PublishDlg::TextField LcOmWin32PublishDlg::kTextFields[8] = {
    {eIDC_TITLE, 1014, "Title", "IDC_WIN32_PUBDLG_TITLE_STATIC", "Title:"},
    {eIDC_SUBJECT, 1015, "Subject", "IDC_WIN32_PUBDLG_SUBJECT_STATIC", "Subject:"},
    {eIDC_AUTHOR, 1016, "Author", "IDC_WIN32_PUBDLG_AUTHOR_STATIC", "Author:"},
    {eIDC_PUBLISHER, 1017, "Publisher", "IDC_WIN32_PUBDLG_PUBLISHER_STATIC", "Publisher:"},
    {eIDC_PUBLISHED_FOR, 1021, "Published For", "IDC_WIN32_PUBDLG_PUBLISHEDFOR_STATIC", "Published for:"},
    {eIDC_COPYRIGHT, 1018, "Copyright", "IDC_WIN32_PUBDLG_COPYRIGHT_STATIC", "Copyright:"},
    {eIDC_KEYWORDS, 1019, "Keywords", "IDC_WIN32_PUBDLG_KEYWORDS_STATIC", "Keywords:"},
    {eIDC_COMMENTS, 1020, "Comments", "IDC_WIN32_PUBDLG_COMMENTS_STATIC", "Comments:"},
};

// The fields are filled from the settings store, not from the attribute, which is first read when
// OK is pressed. m_display keeps its initial 0, and Build depends on that to connect the expiry
// check box.
LcOmWin32PublishDlg::LcOmWin32PublishDlg(const LcOmResourceModule *module, LcOaExPublishAttribute *attribute,
                                         QWidget *owner)
    : LcOmWin32LocaleDlg(eTEMPLATE, owner), m_module(module), m_attribute(attribute)
{
    Build();
    LoadFromStore();
}

// m_display is set in the initializer list because Build already tests it. m_attribute stays null,
// as this mode writes nothing back; OnOK leaves before it would use the pointer. ShowAttribute
// does not touch the password edit, so its state is settled here.
LcOmWin32PublishDlg::LcOmWin32PublishDlg(const LcOmResourceModule *module,
                                         const LcOaPublishAttribute *attribute, int withPassword,
                                         QWidget *owner)
    : LcOmWin32LocaleDlg(eTEMPLATE, owner), m_module(module), m_display(1)
{
    Build();
    ShowAttribute(attribute);
    m_password_edit->setEnabled(withPassword != 0);
}

// Empties the edit and overwrites the characters of m_password. A copy that a caller took through
// GetPassword keeps its text, since QString detaches shared data before writing to it.
LcOmWin32PublishDlg::~LcOmWin32PublishDlg()
{
    m_password_edit->clear();
    m_password.fill(QChar(0));
}

// Creates the controls for both modes; the constructors fill them afterwards, so every pointer
// member must be set when this returns. Each control gets an English text and a key for
// SetTextKey. The running row puts the texts in rows 0 to 7, the password in 8, three check boxes
// in 9 to 11 and the expiry date in 12.
void LcOmWin32PublishDlg::Build()
{
    setWindowTitle(QStringLiteral("Publish"));
    SetTitleKey("IDD_WIN32_PUBLISH_DLG");
    QGridLayout *grid = GetGrid();
    int row = 0;
    for (int i = 0; i < 8; ++i, ++row) {
        auto *label = MakeControl<QLabel>(kTextFields[i].m_label);
        label->setText(QString::fromUtf8(kTextFields[i].m_label_text));
        SetTextKey(label, kTextFields[i].m_label_key);
        m_texts[i] = MakeControl<QLineEdit>(kTextFields[i].m_id);
        label->setBuddy(m_texts[i]);
        grid->addWidget(label, row, 0);
        grid->addWidget(m_texts[i], row, 1);
    }
    auto *passwordLabel = MakeControl<QLabel>(eIDC_PASSWORD_STATIC);
    passwordLabel->setText(QStringLiteral("Password:"));
    SetTextKey(passwordLabel, "IDC_WIN32_PUBDLG_PASSWORD_STATIC");
    m_password_edit = MakeControl<QLineEdit>(eIDC_PASSWORD);
    m_password_edit->setEchoMode(QLineEdit::Password);
    grid->addWidget(passwordLabel, row, 0);
    grid->addWidget(m_password_edit, row++, 1);

    m_display_at_password = MakeControl<QCheckBox>(eIDC_DISPLAY_AT_PASSWORD);
    m_display_at_password->setText(QStringLiteral("Show these properties when asking for the password"));
    SetTextKey(m_display_at_password, "IDC_WIN32_PUBDLG_DISPLAY_AT_PASSWORD");
    grid->addWidget(m_display_at_password, row++, 1);
    m_display_on_open = MakeControl<QCheckBox>(eIDC_DISPLAY_ON_OPEN);
    m_display_on_open->setText(QStringLiteral("Show these properties when the document opens"));
    SetTextKey(m_display_on_open, "IDC_WIN32_PUBDLG_DISPLAY");
    grid->addWidget(m_display_on_open, row++, 1);
    m_resave = MakeControl<QCheckBox>(eIDC_RESAVE);
    m_resave->setText(QStringLiteral("Allow the document to be saved again"));
    SetTextKey(m_resave, "IDC_WIN32_PUBDLG_RESAVE");
    grid->addWidget(m_resave, row++, 1);

    m_expires = MakeControl<QCheckBox>(eIDC_EXPIRES);
    m_expires->setText(QStringLiteral("Expires on:"));
    SetTextKey(m_expires, "IDC_WIN32_PUBDLG_EXPIRY_DATE_CHECK");
    m_date = MakeControl<QDateTimeEdit>(eIDC_EXPIRY_DATE);
    // The picker works in UTC, like the current time set below, so the local time zone does not
    // shift the time that is shown and read back.
    m_date->setTimeSpec(Qt::UTC);
    // Qt shows the special value text when the picker stands at its minimum. Making NoDate the
    // minimum is what turns that one value into the "no date" entry; a different minimum would
    // show it as an ordinary date.
    m_date->setDateTimeRange(LcOmWin32ExpiryDate::NoDate(), LcOmWin32ExpiryDate::Maximum());
    const unsigned short *none = LcOmWin32LocaleText::Find("IDS_WIN32_PUBDLG_NO_DATE");
    m_date->setSpecialValueText(none ? FromWide(none) : QStringLiteral("No date"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_date->setCalendarPopup(true);
    // The present moment is only a starting value. LoadFromStore or ShowAttribute replaces it when
    // there is an expiry date to show.
    m_date->setDateTime(QDateTime::currentDateTimeUtc());
    grid->addWidget(m_expires, row, 0);
    grid->addWidget(m_date, row++, 1);
    // In display mode the picker stays disabled whatever the check box says, so the two are linked
    // in edit mode only.
    if (!m_display)
        connect(m_expires, &QCheckBox::toggled, this, [this] { UpdateDateEnabling(); });
}

// Missing entries fall back to empty texts and cleared boxes. A box is ticked only for a stored
// value of exactly 1; a 2, for instance, leaves it clear.
void LcOmWin32PublishDlg::LoadFromStore()
{
    for (int i = 0; i < 8; ++i) {
        LcUStringBuffer value;
        LcUSysRegistry::GetString(kSection, kTextFields[i].m_name, "", &value, kMode);
        m_texts[i]->setText(QString::fromUtf8(value.GetString() ? value.GetString() : ""));
    }
    m_resave->setChecked(LcUSysRegistry::GetInt32(kSection, "Allow Resave", 0, kMode) == 1);
    m_display_on_open->setChecked(LcUSysRegistry::GetInt32(kSection, "Display On Open", 0, kMode) == 1);
    m_display_at_password->setChecked(LcUSysRegistry::GetInt32(kSection, "Display At Password", 0, kMode) ==
                                      1);
    m_expires->setChecked(LcUSysRegistry::GetInt32(kSection, "Expires", 0, kMode) == 1);
    // The value comes back as a signed int but stands for an unsigned time: a stored 4294967294
    // reads as -2, and the cast to unsigned restores it. Zero counts as no date stored and leaves
    // the picker at the present moment.
    int expiry = LcUSysRegistry::GetInt32(kSection, "Expiry Date", 0, kMode);
    if (m_expires->isChecked() && expiry != 0) {
        // A stored time the picker cannot show leaves it without a date.
        QDateTime shown = LcOmWin32ExpiryDate::ToCalendar(std::int64_t(unsigned(expiry)));
        m_date->setDateTime(shown.isValid() ? shown : LcOmWin32ExpiryDate::NoDate());
    }
    // Qt emits toggled only when the state changes. A box that was clear and stays clear sends
    // nothing, so without this call the picker would remain enabled beside an unticked box.
    UpdateDateEnabling();
}

// A null attribute is allowed: flags is then 0, so the texts stay empty, the boxes are cleared and
// the picker is hidden.
void LcOmWin32PublishDlg::ShowAttribute(const LcOaPublishAttribute *attribute)
{
    unsigned flags = attribute ? attribute->GetFlags() : 0;
    for (int i = 0; i < 8; ++i) {
        if (attribute)
            m_texts[i]->setText(FromWide(AttributeText(attribute, i).GetString()));
        m_texts[i]->setEnabled(false);
    }
    m_display_at_password->setChecked((flags & eFLAG_DISPLAY_AT_PASSWORD) != 0);
    m_display_on_open->setChecked((flags & eFLAG_DISPLAY_ON_OPEN) != 0);
    m_resave->setChecked((flags & eFLAG_RESAVE) != 0);
    m_expires->setChecked((flags & eFLAG_EXPIRES) != 0);
    for (QWidget *box : {static_cast<QWidget *>(m_display_at_password),
                         static_cast<QWidget *>(m_display_on_open), static_cast<QWidget *>(m_resave),
                         static_cast<QWidget *>(m_expires), static_cast<QWidget *>(m_date)})
        box->setEnabled(false);
    // A set flag also proves that attribute is not null, because flags is 0 without one. That is
    // why the expiry date can be read here with no further check.
    if (flags & eFLAG_EXPIRES) {
        QDateTime shown = LcOmWin32ExpiryDate::ToCalendar(attribute->GetExpiryDate());
        m_date->setDateTime(shown.isValid() ? shown : LcOmWin32ExpiryDate::NoDate());
    } else {
        m_date->hide();
    }
}

// In display mode the password edit is the only input field that can be enabled, so it takes the
// focus when a password is wanted.
void LcOmWin32PublishDlg::OnInitDialog()
{
    if (m_display && m_password_edit->isEnabled())
        m_password_edit->setFocus();
}

void LcOmWin32PublishDlg::UpdateDateEnabling()
{
    m_date->setEnabled(m_expires->isChecked());
}

// Returns 0 and leaves *seconds untouched when the picker holds no usable date. OnOK calls it only
// when the expiry box is ticked.
int LcOmWin32PublishDlg::ReadExpiry(long long *seconds) const
{
    // A date being typed that does not yet read as a date is not one.
    if (!m_date->hasAcceptableInput())
        return 0;
    // std::int64_t and long long may be distinct types of the same size, so their pointers are not
    // interchangeable; the result passes through this local.
    std::int64_t value = 0;
    if (!LcOmWin32ExpiryDate::ToSeconds(m_date->dateTime(), &value))
        return 0;
    *seconds = value;
    return 1;
}

QString LcOmWin32PublishDlg::InvalidDateText()
{
    // The two %d take the first and the last year, in the order of the arguments below.
    static const char16_t kShipped[] =
        u"The expiry date is not a valid date. Choose a date between the years %d and %d.";
    LcUWideStringBuffer text;
    LcOmWin32LocaleText::Format(&text, "IDS_WIN32_PUBDLG_INVALID_EXPIRY_DATE",
                                reinterpret_cast<const unsigned short *>(kShipped),
                                LcOmWin32ExpiryDate::kFirstYear, LcOmWin32ExpiryDate::kLastYear);
    return FromWide(text.GetString());
}

// Returning without done() keeps the dialog open. In edit mode the order matters: the date check
// and the password confirmation can both still turn back, so they come before the first call that
// changes the attribute or the settings store.
void LcOmWin32PublishDlg::OnOK()
{
    if (m_display) {
        m_password = m_password_edit->text();
        done(eIDOK);
        return;
    }
    if (!m_attribute)
        return;

    // Everything is checked before anything is stored.
    long long expiry = 0;
    const bool expires = m_expires->isChecked();
    if (expires && !ReadExpiry(&expiry)) {
        // Kept in a named variable because the message box receives a pointer into this string's
        // storage.
        QString message = InvalidDateText();
        LcUError::MessageBoxA(reinterpret_cast<const unsigned short *>(message.utf16()), kOKButton,
                              kWarningIcon, -1);
        m_date->setFocus();
        return;
    }
    QString password = m_password_edit->text();
    // An empty password needs no confirmation; further down it means that the attribute's password
    // is removed.
    if (!password.isEmpty()) {
        LcOmWin32PasswordDlg confirm(LcOmWin32PasswordDlg::eCONFIRM, m_module, password, nullptr, this);
        int answer = confirm.DoModal();
        if (answer != eIDOK) {
            password.fill(QChar(0));
            return;
        }
    }

    unsigned flags = m_attribute->GetFlags();
    if (!password.isEmpty()) {
        m_attribute->SetPassword(ToWide(password));
        password.fill(QChar(0));
        // The flags are read again after SetPassword, so that a flag changed by that call is not
        // lost when SetFlags writes the whole set below.
        flags = m_attribute->GetFlags() | eFLAG_PASSWORD;
        int atPassword = m_display_at_password->isChecked() ? 1 : 0;
        flags = atPassword ? flags | eFLAG_DISPLAY_AT_PASSWORD : flags & ~unsigned(eFLAG_DISPLAY_AT_PASSWORD);
        LcUSysRegistry::SetInt32(kSection, "Display At Password", atPassword, kMode);
    } else {
        // Showing the properties at the password prompt makes no sense without a password, so both
        // bits are cleared and 0 is stored, even if the box is ticked.
        m_attribute->RemovePassword();
        flags = m_attribute->GetFlags() & ~unsigned(eFLAG_PASSWORD | eFLAG_DISPLAY_AT_PASSWORD);
        LcUSysRegistry::SetInt32(kSection, "Display At Password", 0, kMode);
    }

    StoreEdits();
    m_attribute->SetPublishDate(long(std::time(nullptr)));

    int resave = m_resave->isChecked() ? 1 : 0;
    int onOpen = m_display_on_open->isChecked() ? 1 : 0;
    // Only the bits of these two boxes change. Example: flags of 0x83 (password, on open, at
    // password) with resave ticked and on open clear become 0xC3 here and 0xC1 on the next line.
    flags = resave ? flags | eFLAG_RESAVE : flags & ~unsigned(eFLAG_RESAVE);
    flags = onOpen ? flags | eFLAG_DISPLAY_ON_OPEN : flags & ~unsigned(eFLAG_DISPLAY_ON_OPEN);
    LcUSysRegistry::SetInt32(kSection, "Allow Resave", resave, kMode);
    LcUSysRegistry::SetInt32(kSection, "Display On Open", onOpen, kMode);
    // Must come before AddFlag and RemoveFlag below: flags does not carry the choice made about
    // the expiry date, and writing it later would undo that choice.
    m_attribute->SetFlags(flags);
    if (expires) {
        // The store keeps a 32-bit value, read back as unsigned (to early
        // 2106); a later date is remembered as the last one it holds. The
        // attribute keeps the full time.
        long long stored = expiry;
        if (stored > kLastStoredExpiry) {
            LcUError::Log("LcOmWin32PublishDlg: the expiry date is remembered as 2106-02-07\n");
            stored = kLastStoredExpiry;
        }
        // Values above 2147483647 turn negative as an int: 3000000000 is stored as -1294967296.
        // LoadFromStore casts back to unsigned and gets the same time again.
        LcUSysRegistry::SetInt32(kSection, "Expiry Date", int(unsigned(stored)), kMode);
        m_attribute->SetExpiryDate(long(expiry));
        m_attribute->AddFlag(LcOaPublishAttribute::eHAS_EXPIRY_DATE);
    } else {
        // Only the flag goes. The "Expiry Date" entry in the store keeps its last value, which
        // LoadFromStore ignores while "Expires" is 0.
        m_attribute->RemoveFlag(LcOaPublishAttribute::eHAS_EXPIRY_DATE);
    }
    LcUSysRegistry::SetInt32(kSection, "Expires", expires ? 1 : 0, kMode);
    done(eIDOK);
}

// Needs a non-null m_attribute, which OnOK has checked by then. Each text goes to the attribute as
// UTF-16 and to the settings store as UTF-8. Empty texts are written too, so a field the user
// cleared comes up empty next time.
void LcOmWin32PublishDlg::StoreEdits()
{
    for (int i = 0; i < 8; ++i) {
        QString text = m_texts[i]->text();
        SetAttributeText(m_attribute, i, ToWide(text));
        QByteArray utf8 = text.toUtf8();
        LcUSysRegistry::SetString(kSection, kTextFields[i].m_name, utf8.constData(), kMode);
    }
}

// Entering or confirming a published document's password.
#include "dialog/LcOmWin32PasswordDlg.h"

#include "dialog/LcOmWin32LocaleText.h"
#include "error/LcUError.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"

namespace
{

// The message-box arguments of a plain warning with an OK button.
constexpr int kOKButton = 2;
constexpr int kWarningIcon = 3;

QString FromWide(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

} // namespace

LcOmWin32PasswordDlg::LcOmWin32PasswordDlg(Mode mode, const LcOmResourceModule *module,
                                           const QString &expected, const unsigned short *fileName,
                                           QWidget *owner)
    : LcOmWin32LocaleDlg(eTEMPLATE, owner), m_mode(mode), m_module(module), m_expected(expected),
      m_file_name(FromWide(fileName))
{
    setWindowTitle(QStringLiteral("Password"));
    SetTitleKey("IDD_WIN32_PASSWORD_DLG");
    auto *enter = MakeControl<QLabel>(eIDC_ENTER_STATIC);
    enter->setText(QStringLiteral("Enter the password:"));
    SetTextKey(enter, "IDC_WIN32_PWDDLG_PASSWORD_STATIC");
    auto *confirm = MakeControl<QLabel>(eIDC_CONFIRM_STATIC);
    confirm->setText(QStringLiteral("Type the password again to confirm it:"));
    SetTextKey(confirm, "IDC_WIN32_PWDDLG_CONFIRM_STATIC");
    m_edit = MakeControl<QLineEdit>(eIDC_PASSWORD);
    m_edit->setEchoMode(QLineEdit::Password);
    GetGrid()->addWidget(enter, 0, 0);
    GetGrid()->addWidget(confirm, 1, 0);
    GetGrid()->addWidget(m_edit, 2, 0);
    // Both labels exist in either mode, so Control finds each of them by number and both get their
    // localised text; only the one for the mode is visible.
    enter->setVisible(mode == eENTER);
    confirm->setVisible(mode == eCONFIRM);
}

LcOmWin32PasswordDlg::~LcOmWin32PasswordDlg()
{
    // Clears the edit and overwrites the strings held by the dialog. GetPassword returns a QString
    // of its own, so a caller's copy keeps its characters and has to be wiped separately.
    m_edit->clear();
    m_expected.fill(QChar(0));
    m_password.fill(QChar(0));
}

void LcOmWin32PasswordDlg::OnInitDialog()
{
    // DoModal has already applied the localised title by now. Added in the constructor, the file
    // name would be lost when that title is set. A title "Password" and a file "plan" give
    // "Password - plan".
    if (!m_file_name.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(" - ") + m_file_name);
    m_edit->setFocus();
}

QString LcOmWin32PasswordDlg::MismatchText(const LcOmResourceModule *module)
{
    // The string table comes first, then the module's own string, which counts only when its load
    // returns more than 0, and last the built-in English text.
    if (const unsigned short *text = LcOmWin32LocaleText::Find("IDS_WIN32_PASSWORDS_DO_NOT_MATCH"))
        return FromWide(text);
    LcUWideStringBuffer own;
    if (LcOmWin32BasicString::LoadResString(module, eIDS_PASSWORDS_DO_NOT_MATCH, &own) > 0)
        return FromWide(own.GetString());
    return QStringLiteral("The passwords do not match.");
}

void LcOmWin32PasswordDlg::OnOK()
{
    QString typed = m_edit->text();
    // The comparison is exact, including case. In enter mode m_expected is not looked at, and even
    // an empty text is accepted.
    if (m_mode == eCONFIRM && typed != m_expected) {
        QString message = MismatchText(m_module);
        LcUError::MessageBoxA(reinterpret_cast<const unsigned short *>(message.utf16()), kOKButton,
                              kWarningIcon, -1);
        // Selecting the text lets the next attempt replace it. The return skips done, so the
        // dialog stays open and m_password stays empty.
        m_edit->selectAll();
        m_edit->setFocus();
        return;
    }
    m_password = typed;
    done(eIDOK);
}

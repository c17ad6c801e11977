#pragma once
// LcOmWin32PasswordDlg: entering a document's password (template 301), or
// confirming one just typed in the publish dialog.
//
// In enter mode OK hands back what was typed; in confirm mode OK needs the
// text to equal the expected password, and otherwise says so and stays
// open. The password edit is cleared when the dialog goes, so the text does
// not linger in the widget. The passwords of the published format are
// obfuscation for the format's sake, not security.

#include <QLabel>
#include <QLineEdit>

#include "dialog/LcOmWin32LocaleDlg.h"

class LcOmResourceModule;

class LcOmWin32PasswordDlg : public LcOmWin32LocaleDlg
{
public:
    enum
    {
        eTEMPLATE = 301,
        eIDC_PASSWORD = 1051,
        eIDC_ENTER_STATIC = 1023,
        eIDC_CONFIRM_STATIC = 1052,
        // The module's own text of the mismatch message.
        eIDS_PASSWORDS_DO_NOT_MATCH = 59406
    };
    enum Mode
    {
        eENTER = 0,
        eCONFIRM = 1
    };

    // expected is the password to confirm (confirm mode); fileName (may be
    // null) joins the title.
    LcOmWin32PasswordDlg(Mode mode, const LcOmResourceModule *module, const QString &expected,
                         const unsigned short *fileName, QWidget *owner);
    ~LcOmWin32PasswordDlg() override;

    QString GetPassword() const { return m_password; }

    // The mismatch message: its localised text, the module's string, or the
    // shipped English text.
    static QString MismatchText(const LcOmResourceModule *module);

protected:
    void OnOK() override;
    void OnInitDialog() override;

private:
    Mode m_mode;
    const LcOmResourceModule *m_module;
    QString m_expected;
    QString m_file_name;
    QString m_password;
    QLineEdit *m_edit;
};

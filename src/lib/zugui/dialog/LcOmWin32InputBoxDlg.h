#pragma once
// LcOmWin32InputBoxDlg: a one-line input box (template 303): a prompt and an
// edit that starts with the initial text and has the focus.

#include <QLabel>
#include <QLineEdit>

#include "dialog/LcOmWin32LocaleDlg.h"

class LcOmWin32InputBoxDlg : public LcOmWin32LocaleDlg
{
public:
    enum
    {
        eTEMPLATE = 303,
        eIDC_PROMPT = 1028,
        eIDC_TEXT = 1029
    };
    // Longest text the edit takes.
    static constexpr int kMaxText = 1000;

    // A null title takes the localised product title.
    LcOmWin32InputBoxDlg(const unsigned short *prompt, const unsigned short *initial,
                         const unsigned short *title, QWidget *owner);

    QString GetText() const { return m_text; }

protected:
    void OnOK() override;
    void OnInitDialog() override;

private:
    QLineEdit *m_edit;
    QString m_text;
};

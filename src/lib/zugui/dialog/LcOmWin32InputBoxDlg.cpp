// A one-line input box.
#include "dialog/LcOmWin32InputBoxDlg.h"

namespace
{

QString FromWide(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

} // namespace

LcOmWin32InputBoxDlg::LcOmWin32InputBoxDlg(const unsigned short *prompt, const unsigned short *initial,
                                           const unsigned short *title, QWidget *owner)
    : LcOmWin32LocaleDlg(eTEMPLATE, owner)
{
    // A null title takes the product's English name and registers a key for it, so DoModal can
    // localise it. A title the caller passes gets no key and is shown as given.
    if (title) {
        setWindowTitle(FromWide(title));
    } else {
        setWindowTitle(QStringLiteral("Tarnwick"));
        SetTitleKey("IDS_WIN32_TARNWICK_TITLE");
    }
    auto *label = MakeControl<QLabel>(eIDC_PROMPT);
    label->setText(FromWide(prompt));
    m_edit = MakeControl<QLineEdit>(eIDC_TEXT);
    // The limit also cuts an initial text of more than 1000 characters.
    m_edit->setMaxLength(kMaxText);
    m_edit->setText(FromWide(initial));
    label->setBuddy(m_edit);
    GetGrid()->addWidget(label, 0, 0);
    GetGrid()->addWidget(m_edit, 1, 0);
}

void LcOmWin32InputBoxDlg::OnInitDialog()
{
    m_edit->setFocus();
    m_edit->selectAll();
}

void LcOmWin32InputBoxDlg::OnOK()
{
    // m_text is filled only here, so GetText stays empty after a cancel.
    m_text = m_edit->text();
    done(eIDOK);
}

// The cut edit dialog: a cut's length in seconds, stored on OK.
#include "anim/LcOmAnimCutEditDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "app/LcOmMessageBox.h"
#include "error/LcUError.h"
#include "text/LcOmString.h"
#include "text/LcOmUtils.h"

// Edits one double owned by the caller through m_duration. The first show runs OnInitDialog, which
// formats the value into the edit; OK runs OnOK, which parses it with ReadDuration, writes it with
// Store and only then accepts. The pointer is kept for the life of the dialog, so the variable
// must outlive it. ReadDuration and ShowDuration are static and take the edit as an argument, so
// the animation edit dialog uses the same parsing and format.
LcOmAnimCutEditDialog::LcOmAnimCutEditDialog(double *duration, QWidget *parent)
    : QDialog(parent), m_duration(duration)
{
    setObjectName(QStringLiteral("AnimCutEditDialog"));
    setWindowTitle(QStringLiteral("Edit Cut"));
    auto *form = new QFormLayout(this);
    m_edit = new QLineEdit(this);
    LcOmUtils::SetDlgCtrlID(m_edit, eIDC_DURATION);
    form->addRow(QStringLiteral("&Duration (s):"), m_edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    LcOmUtils::SetDlgCtrlID(buttons->button(QDialogButtonBox::Ok), 1);
    LcOmUtils::SetDlgCtrlID(buttons->button(QDialogButtonBox::Cancel), 2);
    // OK goes to OnOK and not straight to accept, so a refused length can keep the dialog open;
    // Cancel rejects without touching the variable.
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

LcOmAnimCutEditDialog::~LcOmAnimCutEditDialog() = default;

int LcOmAnimCutEditDialog::RunModal(double *duration)
{
    if (!duration)
        return 0;
    LcOmAnimCutEditDialog dialog(duration);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

void LcOmAnimCutEditDialog::showEvent(QShowEvent *event)
{
    // The flag keeps a later show, after a hide for example, from overwriting what the user has
    // typed.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

int LcOmAnimCutEditDialog::OnInitDialog()
{
    m_initialised = 1;
    ShowDuration(m_edit, m_duration ? *m_duration : 0.0);
    return 1;
}

void LcOmAnimCutEditDialog::OnOK()
{
    double length = 0;
    if (!ReadDuration(m_edit, kMinDuration, kMaxDuration, &length))
        return;
    Store(length);
    accept();
}

void LcOmAnimCutEditDialog::Store(double length)
{
    if (m_duration)
        *m_duration = length;
}

int LcOmAnimCutEditDialog::ReadDuration(QLineEdit *edit, double low, double high, double *length)
{
    double read = 0;
    // Both bounds are accepted: with 0 to 10000, 10000 passes and 10000.5 is refused. A NaN fails
    // both comparisons and is refused too.
    if (edit && LcOmString::ReadWholeLocaleValue(&read, edit->text()) && read >= low && read <= high) {
        *length = read;
        return 1;
    }
    QString lowText, highText;
    LcOmString::WriteLocaleValue(low, &lowText);
    LcOmString::WriteLocaleValue(high, &highText);
    LcOmMessageBox::Show(QStringLiteral("Please enter a number from %1 to %2.").arg(lowText, highText),
                         LcUError::eMB_OK | LcUError::eMB_ICONWARNING);
    if (edit) {
        // Once the message is dismissed, the whole text is selected so that typing replaces the
        // refused entry.
        edit->setFocus();
        edit->selectAll();
    }
    return 0;
}

void LcOmAnimCutEditDialog::ShowDuration(QLineEdit *edit, double value)
{
    QString text;
    // One decimal is kept, so 2.34 appears as 2.3, and this text is what ReadDuration later
    // parses.
    LcOmString::WriteLocaleFixed(value, 1, &text);
    if (edit)
        edit->setText(text);
}

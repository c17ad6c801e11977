/*
 * Asks for one line of text in a modal dialog and hands it back as UTF-8 in a caller's buffer. Ask
 * fills the widgets and runs the dialog; OK goes through accept, which saves the edit's text in
 * m_answer before the dialog closes, and Ask then passes that text to CopyAnswer. Cancel skips the
 * saving, and Ask returns -1 with the buffer untouched.
 */
#include "Dialogs/LcStringDlg.h"

#include "Utils/LcResourceScope.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cstring>

LcStringDlg::LcStringDlg(QWidget *parent) : QDialog(parent)
{
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("-1"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("50010"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_prompt);
    column->addWidget(m_edit);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &LcStringDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LcStringDlg::reject);
}

void LcStringDlg::accept()
{
    m_answer = m_edit->text();
    QDialog::accept();
}

int LcStringDlg::Ask(char *buffer, unsigned size, const char *caption, const char *prompt,
                     const char *defaultText)
{
    LcResourceScope scope;
    setWindowTitle(QString::fromUtf8(caption ? caption : ""));
    m_prompt->setText(QString::fromUtf8(prompt ? prompt : ""));
    m_edit->setText(QString::fromUtf8(defaultText ? defaultText : ""));
    if (exec() != QDialog::Accepted)
        return -1;
    return CopyAnswer(m_answer.toUtf8(), buffer, size);
}

int LcStringDlg::CopyAnswer(const QByteArray &answer, char *buffer, unsigned size)
{
    // With no room even for the terminator nothing is written, so the buffer need not be
    // terminated after this 0.
    if (!buffer || size == 0)
        return 0;
    const auto length = static_cast<unsigned>(answer.size());
    // Strictly less, since the terminator needs a byte too; QByteArray keeps a zero after its
    // data, so length + 1 bytes can be read.
    if (length < size) {
        std::memcpy(buffer, answer.constData(), length + 1);
        return static_cast<int>(length);
    }
    // Example: the bytes 61 C3 A9 with size 3 start at cut 2, where A9 is a continuation byte; cut
    // 1 holds C3, a start, so only 61 is copied and 1 is returned.
    unsigned cut = size - 1;
    // Back off to the start of a character: continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(answer[cut]) & 0xC0) == 0x80)
        --cut;
    std::memcpy(buffer, answer.constData(), cut);
    buffer[cut] = '\0';
    return static_cast<int>(cut);
}

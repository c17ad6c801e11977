/*
 * Builds a one-field dialog and, when it is accepted, turns the typed text into a 64-bit number
 * kept in m_id; cancelling leaves m_id as it was.
 */
#include "viewpoints/LcOmFindTagDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

LcOmFindTagDlg::LcOmFindTagDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplate));
    setWindowTitle(QStringLiteral("Find Tag"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Tag number:"), this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(kEditId));
    label->setBuddy(m_edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

// Answers 0 for empty, malformed or too large text, so a typed "0" can't be told from these.
std::uint64_t LcOmFindTagDlg::ScanId(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    std::uint64_t id = 0;
    for (QChar c : trimmed) {
        // One bad character rejects the whole text: "12a" gives 0, not 12.
        if (c < u'0' || c > u'9')
            return 0;
        const unsigned digit = unsigned(c.unicode() - u'0');
        // A number past 64 bits is not one: it must not wrap onto another.
        if (id > (UINT64_MAX - digit) / 10)
            return 0;
        // At 1844674407370955161 a further 5 still fits, reaching UINT64_MAX exactly; a 6 has
        // already returned 0.
        id = id * 10 + digit;
    }
    return id;
}

void LcOmFindTagDlg::DoDataExchange(int save)
{
    if (save)
        m_id = ScanId(m_edit->text());
}

void LcOmFindTagDlg::accept()
{
    // Stores the number first, so m_id is set before the base class closes the dialog and reports
    // acceptance.
    DoDataExchange(1);
    QDialog::accept();
}

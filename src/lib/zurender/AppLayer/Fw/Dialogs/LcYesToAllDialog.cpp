/*
 * Puts a question with Yes, No and Yes to all and writes the choice through the caller's result
 * pointer. The buttons go through Answer, while Escape and the close box go through reject; both
 * store the choice before the dialog ends. Yes and Yes to all both end as accepted, so the dialog
 * code alone can't tell them apart and the stored int must be read. The pointer may be null, but
 * otherwise must stay valid as long as the dialog can be answered.
 */
#include "Dialogs/LcYesToAllDialog.h"

#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace
{
constexpr int kYesText = 9215, kNoText = 9216, kYesToAllText = 9217;

QString Text(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return QString::fromStdString(text);
}
} // namespace

LcYesToAllDialog::LcYesToAllDialog(QWidget *parent, const QString &message, const QString &title, int *result)
    : QDialog(parent), m_result(result)
{
    // Held to the end of the constructor, so it covers the button texts fetched below.
    LcResourceScope scope;
    setWindowTitle(title);
    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("50011"));
    m_message->setWordWrap(true);
    m_yes = new QPushButton(Text(kYesText), this);
    m_no = new QPushButton(Text(kNoText), this);
    m_yesToAll = new QPushButton(Text(kYesToAllText), this);
    m_yesToAll->setObjectName(QStringLiteral("50010"));
    // Enter answers Yes unless another button has the focus.
    m_yes->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_yes);
    buttons->addWidget(m_no);
    buttons->addWidget(m_yesToAll);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_message);
    column->addLayout(buttons);
    connect(m_yes, &QPushButton::clicked, this, [this] { Answer(kYes, true); });
    connect(m_no, &QPushButton::clicked, this, [this] { Answer(kNo, false); });
    connect(m_yesToAll, &QPushButton::clicked, this, [this] { Answer(kYesToAll, true); });
}

QString LcYesToAllDialog::Message() const
{
    return m_message->text();
}

// Escape and the close box come here: No.
void LcYesToAllDialog::reject()
{
    if (m_result)
        *m_result = kNo;
    QDialog::reject();
}

void LcYesToAllDialog::Answer(int answer, bool accepted)
{
    if (m_result)
        *m_result = answer;
    // No calls the base reject directly, because the override would store the answer a second
    // time.
    if (accepted)
        accept();
    else
        QDialog::reject();
}

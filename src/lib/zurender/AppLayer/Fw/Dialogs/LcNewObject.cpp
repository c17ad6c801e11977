/*
 * Shows the names of an item array as a list and writes the id of the chosen item through the
 * caller's answer pointer. Both the OK button and a double click end in accept, while the cancel
 * button ends in reject.
 */
#include "Dialogs/LcNewObject.h"

#include "Utils/LcResourceScope.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfTexts.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
QString Text(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return QString::fromStdString(text);
}
} // namespace

// The items are not copied: accept reads their ids again, so the array must live until the dialog
// closes. A null array or a count below 1 gives an empty list.
LcNewObject::LcNewObject(int *answer, const char *caption, const LtWinfo *items, int count, QWidget *parent,
                         void *font)
    : QDialog(parent), m_answer(answer), m_items(items), m_count(items && count > 0 ? count : 0)
{
    LcResourceScope scope;
    setWindowTitle(caption && *caption ? QString::fromUtf8(caption) : Text(9212));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("50010"));
    for (int i = 0; i < m_count; ++i)
        m_list->addItem(QString::fromUtf8(m_items[i].name ? m_items[i].name : ""));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(Text(9213), QDialogButtonBox::AcceptRole);
    buttons->addButton(Text(9214), QDialogButtonBox::RejectRole);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_list);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &LcNewObject::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LcNewObject::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    if (font)
        LfSetDialogFont(this, static_cast<const QFont *>(font), 1);
}

void LcNewObject::accept()
{
    const int row = m_list->currentRow();
    // The list can have a current row that is not selected, so the selection is tested too before
    // the row counts as a choice.
    if (m_answer && row >= 0 && row < m_count && m_list->currentItem() && m_list->currentItem()->isSelected())
        *m_answer = static_cast<int>(m_items[row].id);
    QDialog::accept();
}

void LcNewObject::reject()
{
    if (m_answer)
        *m_answer = -1;
    QDialog::reject();
}

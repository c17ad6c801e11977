#include "TkOpenURLDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QStringList &TkOpenURLDlg::History()
{
    static QStringList history;
    return history;
}

QStringList TkOpenURLDlg::ListItems(const QStringList &history)
{
    QStringList items;
    for (auto it = history.crbegin(); it != history.crend(); ++it) {
        bool listed = false;
        for (const QString &item : items)
            if (item.startsWith(*it, Qt::CaseInsensitive)) {
                listed = true;
                break;
            }
        if (!listed)
            items.push_back(*it);
    }
    return items;
}

TkOpenURLDlg::TkOpenURLDlg(const QString &title, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(title);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QString::number(kComboId));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setMinimumWidth(420);
    m_combo->addItems(ListItems(History()));
    m_combo->setCurrentIndex(-1);
    m_combo->setEditText(QString());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TkOpenURLDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TkOpenURLDlg::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    layout->addWidget(buttons);
    m_combo->setFocus();
}

void TkOpenURLDlg::accept()
{
    m_url = m_combo->currentText();
    if (!m_url.isEmpty())
        History().push_back(m_url);
    QDialog::accept();
}

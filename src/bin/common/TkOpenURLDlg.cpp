/*
 * Builds an editable combo box above OK and Cancel, filled once from the shared history when the
 * dialog is constructed. An address accepted here is therefore offered by the next dialog built.
 */
#include "TkOpenURLDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialog/LcOmOpenURLDlg.h"

// The history and its listing are the desktop layer's open-URL dialog's.
QStringList &TkOpenURLDlg::History()
{
    return LcOmOpenURLDlg::History();
}

QStringList TkOpenURLDlg::ListItems(const QStringList &history)
{
    return LcOmOpenURLDlg::ListItems(history);
}

TkOpenURLDlg::TkOpenURLDlg(const QString &title, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(title);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QString::number(kComboId));
    m_combo->setEditable(true);
    // Enter in the box adds no item of its own; accept alone records an address.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setMinimumWidth(420);
    m_combo->addItems(ListItems(History()));
    // Adding items to an empty combo box selects the first one, so the selection and text are
    // cleared to open blank.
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
    // OK on an empty box still closes as accepted, so callers must check m_url.
    if (!m_url.isEmpty())
        History().push_back(m_url);
    QDialog::accept();
}

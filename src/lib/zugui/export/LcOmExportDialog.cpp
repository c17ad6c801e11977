// The parts the export settings dialogs share.
#include "export/LcOmExportDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "text/LcOmDesktopResourceModule.h"

// m_choice receives the dialog while it is still being built, which works because it only keeps
// the pointer and looks the controls up by id later. Creating the grid with this as its parent
// makes it the dialog's layout.
LcOmExportDialog::LcOmExportDialog(LcOpState *state, const char *section, LcOmExportSizeChoice::Ids ids,
                                   QWidget *parent)
    : QDialog(parent), m_state(state), m_choice(this, state, section, ids), m_ids(ids),
      m_grid(new QGridLayout(this))
{}

// m_initialised is only read here; an OnInitDialog that sets it is not run a second time when the
// caller has already called it. Closing the window counts as cancel, as every result but Accepted
// gives 2.
int LcOmExportDialog::DoModal()
{
    if (!m_initialised)
        OnInitDialog();
    return exec() == QDialog::Accepted ? 1 : 2;
}

void LcOmExportDialog::OnSizeSelect()
{
    m_choice.OnSizeSelect();
}

void LcOmExportDialog::OnAASelect()
{
    m_choice.OnAASelect();
}

void LcOmExportDialog::OnWidthDone()
{
    m_choice.OnWidthDone();
}

void LcOmExportDialog::OnHeightDone()
{
    m_choice.OnHeightDone();
}

// The id is what ControlOf finds a control by, so a control must be added before FillLists or
// ConnectSharedControls runs; both use the found pointer without a test.
void LcOmExportDialog::Add(QWidget *control, int id, int row, int column, int span)
{
    LcOmDesktopResourceModule::SetControlId(control, id);
    m_grid->addWidget(control, row, column, 1, span);
}

void LcOmExportDialog::AddLabel(const QString &text, int row)
{
    m_grid->addWidget(new QLabel(text, this), row, 0);
}

void LcOmExportDialog::AddFormatRow(int row, int formatId, int optionsId)
{
    AddLabel(QStringLiteral("Format:"), row);
    Add(new QComboBox(this), formatId, row, 1, 2);
    Add(new QPushButton(QStringLiteral("Options..."), this), optionsId, row, 3);
}

// Takes four grid rows, row to row + 3. OK is returned because ConnectSharedControls is handed
// that button, while it finds Cancel by the dialog's eIDCANCEL, which cancelId has to match.
QPushButton *LcOmExportDialog::AddSizeRows(int row, int okId, int cancelId)
{
    AddLabel(QStringLiteral("Size:"), row);
    Add(new QComboBox(this), m_ids.sizeCombo, row, 1, 3);
    AddLabel(QStringLiteral("Width:"), row + 1);
    Add(new QLineEdit(this), m_ids.widthEdit, row + 1, 1);
    // Placed by hand, since AddLabel only fills the first column.
    m_grid->addWidget(new QLabel(QStringLiteral("Height:"), this), row + 1, 2);
    Add(new QLineEdit(this), m_ids.heightEdit, row + 1, 3);
    AddLabel(QStringLiteral("Anti-aliasing:"), row + 2);
    Add(new QComboBox(this), m_ids.antiAliasCombo, row + 2, 1, 3);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    Add(ok, okId, row + 3, 2);
    Add(new QPushButton(QStringLiteral("Cancel"), this), cancelId, row + 3, 3);
    return ok;
}

// The smart tag options page.

#include "options/LcOmSmartTagsOpts.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

#include "find/LcOmFindObject.h"
#include "options/LcOmSmartTagsCombo.h"
#include "options/LcOmSmartTagsListCtrl.h"

namespace
{

LcOmPropertyPage *Make()
{
    return new LcOmSmartTagsOpts;
}

} // namespace

// Ties the class name and base class to the factory above, so the page can be created through its
// class record.
const LcOmPageClass LcOmSmartTagsOpts::kClass("LcOmSmartTagsOpts", &LcOmPropertyPage::kClass, Make);

LcOmSmartTagsOpts::LcOmSmartTagsOpts() : LcOmPropertyPage(eTEMPLATE)
{
    setWindowTitle(QStringLiteral("Smart Tags"));
}

// The widths are saved while the list still exists. The list is a child widget and is destroyed
// after this object's members, so its pointer to m_find is cleared before that object goes.
LcOmSmartTagsOpts::~LcOmSmartTagsOpts()
{
    if (m_list) {
        m_list->CacheColumnWidths();
        m_list->SaveColumns();
        m_list->SetState(nullptr, nullptr);
    }
}

// Replacing m_find destroys the previous find object, so an existing list is given the new one at
// once. Before the controls exist, OnInitDialog does it.
void LcOmSmartTagsOpts::SetDocState(LcOpState *state)
{
    m_state = state;
    m_find = std::make_unique<LcOmFindObject>();
    if (m_list)
        m_list->SetState(m_state, m_find.get());
}

void LcOmSmartTagsOpts::SetValues(const LcOpSmartTagsProps &current, const LcOpSmartTagsProps &defaults)
{
    m_working = current;
    m_hide_category = current.m_hide_category;
    m_defaults = defaults;
    // Rows can be built only once the dialog is set up; until then the record waits behind
    // m_pending.
    if (m_window_ready) {
        ResetValues(m_working);
        m_pending = 0;
    } else {
        m_pending = 1;
    }
}

// The check box is read live, but the lines come from the working record, which takes in row edits
// when OnKillActive runs.
void LcOmSmartTagsOpts::GetValues(LcOpSmartTagsProps *out) const
{
    if (!out)
        return;
    *out = m_working;
    if (auto *box = qobject_cast<QCheckBox *>(GetDlgItem(eIDC_HIDE_CATEGORY)))
        out->m_hide_category = box->isChecked() ? 1 : 0;
    else
        out->m_hide_category = m_hide_category;
}

void LcOmSmartTagsOpts::CreateControls()
{
    auto *layout = new QGridLayout(this);
    m_list = LcOmWithId(new LcOmSmartTagsListCtrl(this), eIDC_LIST);
    layout->addWidget(m_list, 0, 0, 1, 2);
    layout->addWidget(
        LcOmWithId(new QCheckBox(QStringLiteral("&Hide the category"), this), eIDC_HIDE_CATEGORY), 1, 0);
    auto *defaults = LcOmWithId(new QPushButton(QStringLiteral("&Defaults"), this), eIDC_DEFAULTS);
    layout->addWidget(defaults, 1, 1, Qt::AlignRight);
    layout->setRowStretch(0, 1);
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
}

int LcOmSmartTagsOpts::OnInitDialog()
{
    // Loaded in the order of the list's Column values, category 0 and property 1, and before any
    // row is inserted.
    m_list->LoadColumn(kColumnSection, "Category", kCategoryTitle, kDefaultColumnWidth);
    m_list->LoadColumn(kColumnSection, "Property", kPropertyTitle, kDefaultColumnWidth);
    m_list->SetState(m_state, m_find.get());
    m_window_ready = 1;
    if (m_pending) {
        ResetValues(m_working);
        m_pending = 0;
    }
    return 1;
}

// OnKillActive emptied the list and set m_pending, so coming back rebuilds the rows here.
int LcOmSmartTagsOpts::OnSetActive()
{
    if (m_pending && m_window_ready) {
        ResetValues(m_working);
        m_pending = 0;
    }
    return 1;
}

void LcOmSmartTagsOpts::ResetValues(const LcOpSmartTagsProps &record)
{
    if (!m_list)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_list->DeleteAllRows();
    for (int i = 0; i < record.GetNumLines(); ++i)
        m_list->InsertRow(-1, record.GetCategory(i), record.GetProperty(i), record.GetFlags(i));
    // An empty record still gets one blank row, which gives EditCell a cell to open.
    if (record.GetNumLines() == 0)
        m_list->InsertRow(-1, nullptr, nullptr, 0);
    m_list->EditCell(0, LcOmSmartTagsListCtrl::eCATEGORY, 0);
    m_hide_category = record.m_hide_category;
    if (auto *box = qobject_cast<QCheckBox *>(GetDlgItem(eIDC_HIDE_CATEGORY)))
        box->setChecked(m_hide_category != 0);
    QApplication::restoreOverrideCursor();
}

int LcOmSmartTagsOpts::OnKillActive()
{
    // While pending, the list does not reflect the record. Going on would replace the working
    // record with an empty one.
    if (m_pending || !m_list)
        return 1;
    if (auto *box = qobject_cast<QCheckBox *>(GetDlgItem(eIDC_HIDE_CATEGORY)))
        m_hide_category = box->isChecked() ? 1 : 0;
    // Closing turns text still being typed into an entry, so the loop can read it. It may also
    // append a blank row, which the loop skips for having no property.
    m_list->CloseActiveEditor();
    m_working.Empty();
    m_working.m_hide_category = m_hide_category;
    for (int row = 0; row < m_list->GetNumRows(); ++row) {
        if (m_list->GetItemText(row, LcOmSmartTagsListCtrl::ePROPERTY).isEmpty())
            continue;
        LcOaName *category =
            LcOmSmartTagsListCtrl::GetSelectedName(m_list->GetCombo(row, LcOmSmartTagsListCtrl::eCATEGORY));
        LcOaName *property =
            LcOmSmartTagsListCtrl::GetSelectedName(m_list->GetCombo(row, LcOmSmartTagsListCtrl::ePROPERTY));
        // A line needs a category to be looked up (and to be stored).
        if (!category)
            continue;
        // The names are borrowed from the combos, so lines are added before DeleteAllRows releases
        // the entries.
        m_working.AddLine(category, property, m_list->GetRowFlags(row));
    }
    m_list->DeleteAllRows();
    m_pending = 1;
    return 1;
}

// Changes just the rows and the check box; the working record takes the defaults over when the
// page is left.
void LcOmSmartTagsOpts::OnDefaults()
{
    ResetValues(m_defaults);
}

/*
 * Keeps the in-place editor of one grid cell and sends closing and committing to the grid method
 * for its kind. Setting one kind retires the other, so the lookups can simply try the combo box
 * first.
 */
#include "find/LcOmFindListRow.h"

#include "find/LcOmFindList.h"
#include "find/LcOmFindListDate.h"
#include "find/LcOmGridCombo.h"

LcOmFindListCell::LcOmFindListCell() = default;

LcOmFindListCell::~LcOmFindListCell()
{
    Destroy();
}

void LcOmFindListCell::SetDate(LcOmFindListDate *date)
{
    // Deletion waits for the event loop, so the combo is hidden as well to leave the screen at
    // once.
    if (m_combo) {
        m_combo->deleteLater();
        m_combo->hide();
        m_combo = nullptr;
    }
    m_date = date;
}

void LcOmFindListCell::SetCombo(LcOmGridCombo *combo)
{
    if (m_date) {
        m_date->hide();
        m_date->deleteLater();
        m_date = nullptr;
    }
    m_combo = combo;
}

QWidget *LcOmFindListCell::GetWindow() const
{
    if (m_combo)
        return m_combo;
    return m_date;
}

void LcOmFindListCell::Close()
{
    if (m_combo)
        m_combo->GetGrid()->CloseCombo(m_combo);
    else if (m_date)
        m_date->GetGrid()->CommitDate(m_date);
}

void LcOmFindListCell::Commit()
{
    if (m_combo)
        m_combo->GetGrid()->OnComboCloseUp(m_combo);
    else if (m_date)
        m_date->GetGrid()->CommitDate(m_date);
}

// An editor carries its own row number, so it must be told when its row moves; a cell without one
// ignores this.
void LcOmFindListCell::SetRow(int row)
{
    if (m_combo)
        m_combo->SetRow(row);
    if (m_date)
        m_date->SetRow(row);
}

void LcOmFindListCell::Destroy()
{
    // Deleted later: a cell may be destroyed from its own editor's key handler.
    if (m_combo) {
        m_combo->hide();
        m_combo->deleteLater();
        m_combo = nullptr;
    }
    if (m_date) {
        m_date->hide();
        m_date->deleteLater();
        m_date = nullptr;
    }
}

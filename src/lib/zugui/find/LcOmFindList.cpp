/*
 * Lets the user build a find specification in a grid with one condition per row, made of category,
 * property, condition and value. Committing a cell opens the one to its right, and completing a
 * row has the owner make the specification and opens the next row. The lists offered come from the
 * find cache, looked up through the choices further left, so refilling a cell clears those after
 * it. m_rows, m_row_complete and the list's items share one row index. Changes to the scene, the
 * units or the stored specification reload the grid, or mark it for reloading while hidden.
 */
#include "find/LcOmFindList.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

#include "find/LcOmFindListDate.h"
#include "find/LcOmFindListOwner.h"
#include "find/LcOmGridCombo.h"
#include "find/LcOpFindCondition.h"
#include "findcache/LcOpFindCache.h"
#include "kernel/LcOpKernel.h"
#include "name/LcOaName.h"
#include "options/LcOpGlobalProps.h"
#include "partition/LcOaPartition.h"
#include "standard/LcOpFindSpecElement.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmString.h"
#include "text/LcOmWin32BasicString.h"

namespace
{

// The order is part of the logic: a cell depends on the ones before it, OnCellClick looks at
// column - 1, CommitCell goes on to column + 1, and the value comes last.
constexpr int kCategory = 0;
constexpr int kProperty = 1;
constexpr int kCondition = 2;
constexpr int kValue = 3;
constexpr int kColumns = 4;

QString FromWide(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// The conditions that take no value.
bool TakesNoValue(unsigned condition)
{
    // This is a range test, so a condition code placed between these two enumerators would count
    // as taking no value.
    return condition >= LcOpFindCondition::eATTRIB && condition <= LcOpFindCondition::eNO_PROP;
}

// The row icons: a plain condition, one that begins an "or" group, and
// either with options of its own.
QImage RowIcon(int index)
{
    // Bit 0 of the index selects the "or" fork and its colour, bit 1 adds the red dot for special
    // options. Index 3 is thus a fork with a dot.
    QImage image(LcOmFindList::kRowImageSize, LcOmFindList::kRowImageSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = (index & 1) ? QColor(200, 120, 0) : QColor(40, 90, 180);
    p.setPen(QPen(ink, 2));
    if (index & 1) {
        // "or": a fork.
        p.drawLine(3, 3, 8, 8);
        p.drawLine(13, 3, 8, 8);
        p.drawLine(8, 8, 8, 13);
    } else {
        // "and": a bar joining the row to the one above.
        p.drawLine(8, 2, 8, 13);
        p.drawLine(5, 13, 11, 13);
    }
    if (index & 2) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(QRectF(10, 9, 5, 5));
    }
    return image;
}

} // namespace

LcOmFindList::LcOmFindList(QWidget *parent) : LcOmListCtrl(parent), m_row_icons(kRowImageSize, kRowImageSize)
{
    // The icons must be added in the order 0 to 3, because UpdateRowIcons uses the same numbers as
    // image indices.
    for (int i = 0; i < 4; ++i)
        m_row_icons.Add(RowIcon(i));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    // A scroll by the user (not one the grid makes to show a cell) first
    // commits an open value editor.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int) { OnUserScroll(); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int) { OnUserScroll(); });
}

LcOmFindList::~LcOmFindList()
{
    // Watching ends first, so no notification can start a reload while the rows are being taken
    // down.
    EndWatch();
    m_open_editor = nullptr;
    ++m_change_counter;
    // Going from the last row up means DeleteRow has no later rows to renumber. The rows go
    // through DeleteRow so that the names and values held by the combo entries are released.
    for (int row = GetNumRows() - 1; row >= 0; --row)
        DeleteRow(row);
    --m_change_counter;
}

QString LcOmFindList::ResourceText(unsigned id)
{
    LcUWideStringBuffer text;
    LcOmWin32BasicString::LoadResString(id, &text);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()),
                              qsizetype(text.GetLength()));
}

void LcOmFindList::Init(LcOpState *state, LcOmFindListOwner *owner)
{
    m_state = state;
    m_owner = owner;
    // The text must be loaded before rows are made: it labels the entry that asks for a longer
    // list, and OnComboCloseUp recognises that entry by it.
    m_more_text = ResourceText(kMoreText);
    SetImageList(&m_row_icons);
    if (state) {
        // The unit properties are noted so that Notify can tell a change of units from other
        // changes to the global properties.
        if (const LcOpGlobalProps *props = state->GetGlobalProps())
            m_unit_props = props->m_unit_props;
        LoadFromElement(LcOpFindSpecElement::Get(state));
    }
    // The empty row for the next condition comes after the loaded ones. It is also added without a
    // state, where there is nothing to load or watch.
    AppendNewRowAndEdit();
    if (!state)
        return;
    // Watching starts once the grid is filled, so the first load is not disturbed by notifications
    // to this list.
    BeginWatch(state, kPartGlobalProps | kPartScene);
    AddWatch(LcOpFindSpecElement::GetClass());
    if (auto *kernel = dynamic_cast<LcOpKernel *>(state)) {
        AddWatch(reinterpret_cast<const LcOpStateEvent *>(kernel->GetUserPropertyEvent()));
        AddWatch(reinterpret_cast<const LcOpStateEvent *>(kernel->GetBeginEditEvent()));
        AddWatch(reinterpret_cast<const LcOpStateEvent *>(kernel->GetEndEditEvent()));
    }
}

void LcOmFindList::AppendNewRowAndEdit()
{
    const int row = AddRow();
    EditCell(row, kCategory, 0);
}

// A new row follows the owner's match-case box. Only the unchecked state sets the ignore-case bit;
// without an owner the default flags stand.
unsigned LcOmFindList::NewRowFlags()
{
    unsigned flags = kDefaultFlags;
    if (m_owner && m_owner->GetMatchCase() == LcOmFindListOwner::eMATCH_CASE_UNCHECKED)
        flags |= LcOpFindCondition::eIGNORE_CASE;
    return flags;
}

// Appends one empty row and returns its index. The list item, the record and the completion mark
// are all added at the end, which keeps the three index for index.
int LcOmFindList::AddRow()
{
    // An open editor is closed first, which lets it finish with its own cell before the grid
    // changes.
    if (m_open_editor)
        m_open_editor->Close();
    // The counter is up while the list itself changes cells. It is a counter because such
    // stretches nest, as when the destructor calls DeleteRow, so each increment needs its own
    // decrement on every way out.
    ++m_change_counter;
    const int row = InsertItem(GetItemCount(), QString(), -1);
    auto record = std::make_unique<LcOmFindListRow>();
    for (int column = 0; column < kColumns; ++column) {
        record->m_cells[size_t(column)] = std::make_unique<LcOmFindListCell>();
        // The combo is told its row and column, and the handlers ask it for them later. DeleteRow
        // has to correct the row when rows above are removed.
        record->m_cells[size_t(column)]->SetCombo(new LcOmGridCombo(this, row, column));
    }
    record->m_flags = NewRowFlags();
    m_rows.push_back(std::move(record));
    m_row_complete.push_back(0);
    UpdateRowIcons();
    --m_change_counter;
    return row;
}

// Releases what the entries hold before emptying the combo. The meaning of the data depends on the
// column: a value entry owns an LcOaData, a category or property entry holds one reference on its
// name, and a condition entry is a plain number. Zero marks an entry with nothing to release.
// Calling clear() directly on a filled combo would leak these.
void LcOmFindList::ClearEntries(LcOmGridCombo *combo)
{
    if (!combo)
        return;
    for (int i = 0; i < combo->count(); ++i) {
        const quintptr data = combo->GetEntryData(i);
        if (!data)
            continue;
        if (combo->GetColumn() == kValue)
            delete reinterpret_cast<LcOaData *>(data);
        else if (combo->GetColumn() != kCondition)
            reinterpret_cast<LcOaName *>(data)->Unref();
    }
    combo->clear();
}

// An index out of range does nothing. An open editor is hidden without being committed, whichever
// row it belongs to, and the pointer is dropped before the cells it may point to are destroyed.
void LcOmFindList::DeleteRow(int row)
{
    if (row < 0 || row >= GetNumRows())
        return;
    if (m_open_editor) {
        LcOmFindListCell *open = m_open_editor;
        m_open_editor = nullptr;
        QWidget *window = open->GetWindow();
        if (window)
            window->hide();
    }
    ++m_change_counter;
    LcOmFindListRow *record = m_rows[size_t(row)].get();
    for (auto &cell : record->m_cells) {
        // The entries are released while the combo still exists. A cell with a date editor has no
        // combo, which ClearEntries accepts.
        ClearEntries(cell->GetCombo());
        cell->Destroy();
    }
    m_rows.erase(m_rows.begin() + row);
    DeleteItem(row);
    m_row_complete.erase(m_row_complete.begin() + row);
    // The rows below moved up by one. After row 1 of four is deleted, the former rows 2 and 3 are
    // told they are now 1 and 2; otherwise their editors would write into the wrong row.
    for (int r = row; r < GetNumRows(); ++r)
        for (auto &cell : m_rows[size_t(r)]->m_cells)
            cell->SetRow(r);
    m_modified = 1;
    --m_change_counter;
}

void LcOmFindList::DeleteAllRows()
{
    if (m_open_editor)
        m_open_editor->Close();
    // Deleting from the end avoids renumbering and keeps the indices still to come valid.
    for (int row = GetNumRows() - 1; row >= 0; --row)
        DeleteRow(row);
}

LcOmFindListRow *LcOmFindList::GetRow(int row) const
{
    return row >= 0 && row < GetNumRows() ? m_rows[size_t(row)].get() : nullptr;
}

int LcOmFindList::IsRowComplete(int row) const
{
    return row >= 0 && row < GetNumRows() ? int(m_row_complete[size_t(row)]) : 0;
}

unsigned LcOmFindList::GetRowFlags(int row) const
{
    const LcOmFindListRow *record = GetRow(row);
    return record ? record->m_flags : 0;
}

void LcOmFindList::SetRowFlags(int row, unsigned flags)
{
    if (LcOmFindListRow *record = GetRow(row))
        record->m_flags = flags;
}

int LcOmFindList::GetRowValueType(int row) const
{
    const LcOmFindListRow *record = GetRow(row);
    return record ? record->m_value_type : 0;
}

// The order of the codes is the order shown in the combo. The first one is also the one
// SelectAgain picks when the cell had no choice yet. Type 0 is what FillCell records when no
// property has been found for the row.
std::vector<unsigned> LcOmFindList::GetConditionsFor(int valueType)
{
    switch (valueType) {
    case 0:
        return {1, 2};
    case LcOaData::eTYPE_BOOLEAN:
    case LcOaData::eTYPE_NAME:
        return {6, 7, 3, 4};
    case LcOaData::eTYPE_WIDE_STRING:
        return {6, 7, 12, 13, 3, 4};
    case LcOaData::eTYPE_TIME:
        return {6, 7, 8, 9, 11, 10, 14, 3, 4};
    case LcOaData::eTYPE_FLOAT:
    case LcOaData::eTYPE_INT32:
    case LcOaData::eTYPE_LINEAR_FLOAT:
    case LcOaData::eTYPE_ANGULAR_FLOAT:
        return {6, 7, 8, 9, 11, 10, 3, 4};
    default:
        return {3, 4};
    }
}

// Codes 1 and 3 share a text, as do 2 and 4. This is no trouble as long as GetConditionsFor does
// not offer both of a pair in one list, since AddRowFromCondition finds the entry by its text. The
// result 0 for an unknown code makes that method refuse the row.
unsigned LcOmFindList::GetConditionTextId(unsigned condition)
{
    switch (condition) {
    case 1:
    case 3:
        return 13215;
    case 2:
    case 4:
        return 13216;
    case 6:
        return 13207;
    case 7:
        return 13208;
    case 8:
        return 13210;
    case 9:
        return 13212;
    case 10:
        return 13211;
    case 11:
        return 13209;
    case 12:
        return 13213;
    case 13:
        return 13214;
    case 14:
        return 13217;
    default:
        return 0;
    }
}

// A full pass is asked for when the user picks the "more" entry. Otherwise only an invalid cache
// is worked on, in a pass that need not complete it; FillCell then sees that it is not fully valid
// and offers the "more" entry. Null is accepted, since a row may have no value cache.
void LcOmFindList::ValidateCache(LcOpFindCacheBase *cache, int full)
{
    if (!cache)
        return;
    if (full)
        cache->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
    else if (cache->GetValid() == LcOpFindCacheBase::eINVALID)
        cache->Validate(LcOpFindCacheBase::eVALIDATE_ADDED_TIMED);
}

// The category's cache of the row's chosen category entry.
LcOpFindPropertyCache *LcOmFindList::FindCategoryCache(int row)
{
    LcOmFindListRow *record = GetRow(row);
    LcOpFindCache *cache = m_state ? LcOpFindCache::GetFindCache(m_state) : nullptr;
    if (!record || !cache)
        return nullptr;
    LcOmGridCombo *combo = record->m_cells[kCategory]->GetCombo();
    // The chosen entry's data is the name itself. The "more" entry holds zero, so it leads to no
    // cache.
    const auto *name =
        combo ? reinterpret_cast<const LcOaName *>(combo->GetEntryData(combo->currentIndex())) : nullptr;
    if (!name)
        return nullptr;
    ValidateCache(cache, 0);
    // A cache that is valid in part may not have met this name yet. The full validation is
    // therefore kept for a failed lookup, and the name is searched a second time.
    LcOpFindPropertyCache *category = cache->Find(name);
    if (!category) {
        cache->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
        category = cache->Find(name);
    }
    return category;
}

// Works like FindCategoryCache one level down, and depends on it. The "no property" entry holds
// zero data and gives null here, from which FillCell derives value type 0.
LcOpFindValueCache *LcOmFindList::FindValueCache(int row)
{
    LcOpFindPropertyCache *category = FindCategoryCache(row);
    LcOmFindListRow *record = GetRow(row);
    if (!category || !record)
        return nullptr;
    LcOmGridCombo *combo = record->m_cells[kProperty]->GetCombo();
    const auto *name =
        combo ? reinterpret_cast<const LcOaName *>(combo->GetEntryData(combo->currentIndex())) : nullptr;
    if (!name)
        return nullptr;
    ValidateCache(category, 0);
    LcOpFindValueCache *values = category->Find(name);
    if (!values) {
        category->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
        values = category->Find(name);
    }
    return values;
}

// Values are printed in the units of the root partition. Without a state or partition, unit code 0
// is used, and without global properties a default set, so there is a text in these cases too.
void LcOmFindList::PrintValue(const LcOaData &value, LcUWideStringBuffer *out) const
{
    const LcOaPartition *root = m_state ? m_state->GetPartition() : nullptr;
    const auto angular = LcOaUnit::Angular(root ? root->GetAngularUnits() : 0);
    const auto linear = LcOaUnit::Linear(root ? root->GetLinearUnits() : 0);
    const LcOpGlobalProps *props = m_state ? m_state->GetGlobalProps() : nullptr;
    if (props) {
        LcOmString::PrettyPrint(value, out, angular, linear, *props, 0);
    } else {
        const LcOpGlobalProps defaults;
        LcOmString::PrettyPrint(value, out, angular, linear, defaults, 0);
    }
}

// Refills one combo from the cache, and then empties the cells to its right because their lists
// were made for the old choice. If the cache needed is missing, the property and value combos keep
// their entries, but the cells to the right are still cleared.
void LcOmFindList::FillCell(LcOmGridCombo *combo, int row, int column, int full)
{
    LcOmFindListRow *record = GetRow(row);
    if (!record || !combo)
        return;
    LcOpFindCache *cache = m_state ? LcOpFindCache::GetFindCache(m_state) : nullptr;
    ++m_change_counter;
    switch (column) {
    case kCategory: {
        ClearEntries(combo);
        if (!cache)
            break;
        ValidateCache(cache, full);
        QString last;
        for (int i = 0; i < cache->GetNumSubCaches(); ++i) {
            auto *name = const_cast<LcOaName *>(cache->GetSubCache(i)->GetName());
            const QString text = FromWide(name->GetUserNameA());
            // Neighbouring categories with the same user name appear once, and the first name
            // stands for them. The count test lets an empty text through as the first entry.
            if (combo->count() && text == last)
                continue;
            last = text;
            // The entry keeps this reference until ClearEntries gives it back.
            name->Ref();
            combo->addItem(text, QVariant::fromValue(quintptr(name)));
        }
        // Zero data together with this text marks the entry that asks for the complete list.
        if (cache->GetValid() != LcOpFindCacheBase::eVALID)
            combo->addItem(m_more_text, QVariant::fromValue(quintptr(0)));
        break;
    }
    case kProperty: {
        LcOpFindPropertyCache *category = FindCategoryCache(row);
        if (!category)
            break;
        ClearEntries(combo);
        ValidateCache(category, full);
        // This entry lets the row test the category alone. It shares zero data with the "more"
        // entry, so the two are told apart by text.
        combo->addItem(ResourceText(kNoPropertyText), QVariant::fromValue(quintptr(0)));
        for (int i = 0; i < category->GetNumSubCaches(); ++i) {
            auto *name = const_cast<LcOaName *>(category->GetSubCache(i)->GetName());
            name->Ref();
            combo->addItem(FromWide(name->GetUserNameA()), QVariant::fromValue(quintptr(name)));
        }
        if (category->GetValid() != LcOpFindCacheBase::eVALID)
            combo->addItem(m_more_text, QVariant::fromValue(quintptr(0)));
        break;
    }
    case kCondition: {
        LcOpFindValueCache *values = FindValueCache(row);
        ValidateCache(values, 0);
        // The type is set before the conditions are listed, because it decides which are offered.
        // EditCell later reads it to choose between a date editor and a combo for the value.
        record->m_value_type = values ? int(values->GetPropertyType()) : 0;
        ClearEntries(combo);
        for (unsigned condition : GetConditionsFor(record->m_value_type))
            combo->addItem(ResourceText(GetConditionTextId(condition)),
                           QVariant::fromValue(quintptr(condition)));
        break;
    }
    case kValue: {
        LcOpFindValueCache *values = FindValueCache(row);
        if (!values)
            break;
        ClearEntries(combo);
        ValidateCache(values, full);
        for (int i = 0; i < values->GetNumData(); ++i) {
            // Every entry gets its own heap copy, which ClearEntries deletes.
            auto *value = new LcOaData;
            values->GetData(i, value);
            LcUWideStringBuffer text;
            PrintValue(*value, &text);
            combo->addItem(FromWide(text.GetString()), QVariant::fromValue(quintptr(value)));
        }
        if (values->GetValid() != LcOpFindCacheBase::eVALID)
            combo->addItem(m_more_text, QVariant::fromValue(quintptr(0)));
        break;
    }
    default:
        break;
    }
    --m_change_counter;
    if (column < kValue)
        ClearCellsRightOf(row, column);
}

// The choices are dropped along with the texts, and the row no longer counts as complete until
// CompleteRow marks it again.
void LcOmFindList::ClearCellsRightOf(int row, int column)
{
    LcOmFindListRow *record = GetRow(row);
    if (!record)
        return;
    ++m_change_counter;
    for (int c = column + 1; c < kColumns; ++c) {
        SetItemText(row, c, QString());
        LcOmFindListCell *cell = record->m_cells[size_t(c)].get();
        if (cell->GetDate()) {
            // The cell is about to receive another editor, so the pointer to the open one must not
            // stay on it.
            if (m_open_editor == cell)
                m_open_editor = nullptr;
            cell->SetCombo(new LcOmGridCombo(this, row, c));
        } else if (LcOmGridCombo *combo = cell->GetCombo()) {
            // The entries stay in the combo with their references; just the selection goes. They
            // are released at the next refill or when the row is deleted.
            combo->setCurrentIndex(-1);
            if (combo->isEditable())
                combo->setEditText(QString());
        }
    }
    --m_change_counter;
    m_modified = 1;
    m_row_complete[size_t(row)] = 0;
}

// Restores the choice after a refill by its text, since the old entries and their data are gone. A
// cell without an earlier choice gets the first entry, and a text no longer in the list leaves
// nothing selected. If the "more" entry was chosen, there is no real choice to restore.
void LcOmFindList::SelectAgain(LcOmGridCombo *combo, const QString &noted, int hadSelection)
{
    if (!hadSelection) {
        combo->setCurrentIndex(combo->count() ? 0 : -1);
        return;
    }
    if (noted == m_more_text)
        return;
    combo->setCurrentIndex(combo->findText(noted, Qt::MatchStartsWith));
}

void LcOmFindList::FillAndSelect(LcOmGridCombo *combo, int row, int column, int full)
{
    const int hadSelection = combo->currentIndex() >= 0;
    // The text is copied before FillCell, which empties the combo.
    const QString noted = hadSelection ? combo->itemText(combo->currentIndex()) : QString();
    FillCell(combo, row, column, full);
    ++m_change_counter;
    SelectAgain(combo, noted, hadSelection);
    --m_change_counter;
}

// Fills the cell's editor as needed, puts it over the cell and records it as the open one. full
// nonzero has the cache validated completely first. An invalid row or column gives null and leaves
// the open editor as it is.
LcOmFindListCell *LcOmFindList::EditCell(int row, int column, int full)
{
    LcOmFindListRow *record = GetRow(row);
    if (!record || column < 0 || column >= kColumns)
        return nullptr;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LcOmFindListCell *cell = record->m_cells[size_t(column)].get();
    if (column == kCategory || column == kProperty || column == kCondition) {
        LcOmGridCombo *combo = cell->GetCombo();
        // A category combo that already has entries is not refilled, because FillCell would clear
        // the property, condition and value. Opening the property or condition cell does refill
        // it, so the cells after it have to be chosen again.
        if (column != kCategory || full || combo->count() == 0)
            FillAndSelect(combo, row, column, full);
    } else {
        if (record->m_value_type == LcOaData::eTYPE_TIME) {
            if (!cell->GetDate()) {
                // The combo's values must be released before the date editor takes its place in
                // the cell.
                ClearEntries(cell->GetCombo());
                cell->SetDate(new LcOmFindListDate(this, row));
            }
        } else {
            if (!cell->GetCombo())
                cell->SetCombo(new LcOmGridCombo(this, row, column));
            FillAndSelect(cell->GetCombo(), row, column, full);
        }
    }
    PlaceEditor(cell, row, column, 1);
    // The row and column are kept beside the editor because paintEvent needs them to move it along
    // with its cell.
    m_open_editor = cell;
    m_edit_row = row;
    m_edit_column = column;
    QApplication::restoreOverrideCursor();
    return cell;
}

// The move to show the right edge is limited by the left one, so a cell wider than the view ends
// with its start visible. In a view 300 wide, a cell from 250 to 330 moves by 30; one from 20 to
// 420 moves by 20 and not 120.
int LcOmFindList::EnsureCellVisible(LcOmListCtrl *list, int row, int column)
{
    list->EnsureVisible(row);
    if (column < 0 || column >= list->GetColumnCount())
        return 1;
    QHeaderView *header = list->horizontalHeader();
    QScrollBar *bar = list->horizontalScrollBar();
    const int left = header->sectionPosition(column) - header->offset();
    const int right = left + header->sectionSize(column);
    const int width = list->viewport()->width();
    if (right > width)
        bar->setValue(bar->value() + std::min(right - width, left));
    else if (left < 0)
        bar->setValue(bar->value() + left);
    return 1;
}

// show 1 scrolls to the cell, shows the editor and gives it the focus, and show 0 hides it after
// placing it. Other values move it without changing whether it is shown, which paintEvent uses.
void LcOmFindList::PlaceEditor(LcOmFindListCell *cell, int row, int column, int show)
{
    QWidget *editor = cell ? cell->GetWindow() : nullptr;
    if (!editor)
        return;
    if (show == 1)
        EnsureCellVisible(row, column);
    // In a column that is missing or too narrow the editor is hidden, even if it was asked to be
    // shown.
    if (column >= GetColumnCount() || GetColumnWidth(column) < kMinColumnWidth) {
        editor->hide();
        return;
    }
    const QRect item = GetItemRect(row);
    QHeaderView *header = horizontalHeader();
    // The small inset keeps the cell's border visible. The category cell also leaves room at its
    // left for the row's icon.
    int left = header->sectionPosition(column) - horizontalOffset() + 2;
    int width = GetColumnWidth(column) - 3;
    if (column == kCategory) {
        left += kIconRoom;
        width -= kIconRoom;
    }
    // If the cell starts outside the view, the list is scrolled and the position worked out again,
    // since the header's offset has changed.
    if (left < 0 || left > viewport()->width()) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left);
        left =
            header->sectionPosition(column) - horizontalOffset() + 2 + (column == kCategory ? kIconRoom : 0);
    }
    // The editor may be larger than its cell: it has a minimum width, and its height grows to the
    // editor's own size hint.
    QRect rect(left, item.top(), std::max(width, kMinEditorWidth),
               std::max(item.height(), editor->sizeHint().height()));
    // paintEvent comes through here on each paint with an open editor. Setting the geometry just
    // when it differs avoids needless moves and the repaints they cause.
    if (editor->geometry() != rect)
        editor->setGeometry(rect);
    if (show == 1) {
        editor->show();
        editor->raise();
        editor->setFocus(Qt::OtherFocusReason);
    } else if (show == 0) {
        editor->hide();
    }
    m_editor_rect = rect;
}

// A click on row -1, outside the rows, commits the open editor. In a row, a cell opens once the
// cell to its left has a choice, so a row is filled from left to right.
void LcOmFindList::OnCellClick(int row, int column)
{
    if (row == -1) {
        if (m_open_editor)
            m_open_editor->Commit();
        m_open_editor = nullptr;
        return;
    }
    LcOmFindListRow *record = GetRow(row);
    if (!record)
        return;
    if (column > 0) {
        LcOmGridCombo *left = record->m_cells[size_t(column - 1)]->GetCombo();
        if (!left || left->currentIndex() < 0)
            return;
    }
    // All visible editors are closed, not just the one in m_open_editor, before another is placed.
    for (const auto &r : m_rows)
        for (const auto &cell : r->m_cells) {
            QWidget *window = cell->GetWindow();
            if (window && window->isVisible())
                cell->Close();
        }
    // With a condition that needs no value, the value cell has nothing to edit and stays closed.
    if (column == kValue) {
        LcOmGridCombo *condition = record->m_cells[kCondition]->GetCombo();
        if (condition && TakesNoValue(unsigned(condition->GetEntryData(condition->currentIndex()))))
            return;
    }
    if (column >= 0 && column < kColumns)
        EditCell(row, column, 0);
}

int LcOmFindList::CommitOpenEditor()
{
    if (!m_open_editor)
        return 0;
    m_open_editor->Commit();
    return 1;
}

// Writes the combo's text to the cell without going on to the next cell, unlike CommitCell. An
// empty text leaves the cell as it was, and a combo already hidden is ignored.
void LcOmFindList::CloseCombo(LcOmGridCombo *combo)
{
    if (!combo->isVisible())
        return;
    const QString text = combo->GetCellText();
    if (!text.isEmpty())
        SetItemText(combo->GetRow(), combo->GetColumn(), text);
    // The focus is taken to the list before hiding. Qt would otherwise pass it from the hidden
    // combo to some other widget.
    setFocus(Qt::OtherFocusReason);
    combo->hide();
    m_open_editor = nullptr;
}

void LcOmFindList::OnComboDelete(LcOmGridCombo *combo)
{
    // The row is read first, and the combo is not used after DeleteRow, which destroys the cells
    // of that row.
    const int row = combo->GetRow();
    CloseCombo(combo);
    DeleteRow(row);
    UpdateRowIcons();
}

void LcOmFindList::OnComboCloseUp(LcOmGridCombo *combo)
{
    const int row = combo->GetRow();
    const int column = combo->GetColumn();
    const int index = combo->currentIndex();
    // Both tests are needed: zero data alone would also match the "no property" entry. Picking
    // "more" is no choice but a request, so the cell is filled again from a fully validated cache
    // and dropped down instead of committed.
    if (index >= 0 && combo->GetEntryData(index) == 0 && combo->itemText(index) == m_more_text) {
        LcOmFindListCell *cell = EditCell(row, column, 1);
        if (cell && cell->GetCombo()) {
            setFocus(Qt::OtherFocusReason);
            cell->GetWindow()->setFocus(Qt::OtherFocusReason);
            cell->GetCombo()->DropDown();
            m_open_editor = cell;
        }
        return;
    }
    setFocus(Qt::OtherFocusReason);
    CommitCell(row, column, combo);
}

// Stores the chosen text and moves on. A property, for instance, opens the condition cell; a
// condition that takes no value completes the row at once, and so does a value.
void LcOmFindList::CommitCell(int row, int column, LcOmGridCombo *combo)
{
    const QString text = combo->GetCellText();
    // The comparison must come before SetItemText below, or the texts would be equal and the
    // change would go unnoticed.
    if (GetItemText(row, column) != text)
        m_modified = 1;
    combo->hide();
    if (m_open_editor && m_open_editor->GetCombo() == combo)
        m_open_editor = nullptr;
    SetItemText(row, column, text);
    // Without a choice the row stops here, except in the value cell: a typed value needs no entry,
    // because GetRowCondition reads it from the cell's text.
    if (combo->currentIndex() < 0 && column != kValue)
        return;
    int complete = column == kValue;
    if (column == kCondition)
        complete = TakesNoValue(unsigned(combo->GetEntryData(combo->currentIndex())));
    if (!complete) {
        EditCell(row, column + 1, 0);
        return;
    }
    CompleteRow(row);
}

// Finishing the last row adds an empty one, so row + 1 exists for the EditCell at the end. That
// trailing row is the one IsComplete and GetCaseSummary leave out.
void LcOmFindList::CompleteRow(int row)
{
    if (row == GetNumRows() - 1)
        AddRow();
    // The mark is set before the owner is called, so that IsComplete already counts this row while
    // the specification is made.
    m_row_complete[size_t(row)] = 1;
    if (m_owner)
        m_owner->MakeFindSpec();
    EditCell(row + 1, kCategory, 0);
}

void LcOmFindList::CommitDate(LcOmFindListDate *date)
{
    m_open_editor = nullptr;
    setFocus(Qt::OtherFocusReason);
    const QString text = date->text();
    if (!text.isEmpty())
        SetItemText(date->GetRow(), date->GetColumn(), text);
    date->hide();
}

void LcOmFindList::OnDateCloseUp(LcOmFindListDate *date)
{
    const int row = date->GetRow();
    const int column = date->GetColumn();
    const QString text = date->text();
    // This is compared before CommitDate, which writes the text into the cell and would make the
    // two equal. An unchanged date closes without completing the row again.
    const bool changed = GetItemText(row, column) != text;
    CommitDate(date);
    if (!changed)
        return;
    SetItemText(row, column, text);
    m_modified = 1;
    if (column == kValue)
        CompleteRow(row);
    else
        EditCell(row, column + 1, 0);
}

// The last row is the empty one waiting for input and is not looked at: of three rows, the first
// two must be complete. A single row is judged by itself, and an empty grid is not complete.
int LcOmFindList::IsComplete() const
{
    if (GetNumRows() < 2)
        return GetNumRows() ? int(m_row_complete[0]) : 0;
    for (int row = 0; row + 1 < GetNumRows(); ++row)
        if (!m_row_complete[size_t(row)])
            return 0;
    return 1;
}

// The first row sets the standard and the others, without the trailing row, are compared with it.
// If they all ignore case the answer is eCASE_NONE, if none does it is eCASE_ALL, and one
// differing row gives eCASE_MIXED.
LcOmFindList::FindSpecCase LcOmFindList::GetCaseSummary() const
{
    if (GetNumRows() == 0)
        return eCASE_NONE;
    const bool ignores = m_rows[0]->m_flags & LcOpFindCondition::eIGNORE_CASE;
    for (int row = 1; row + 1 < GetNumRows(); ++row)
        if (bool(m_rows[size_t(row)]->m_flags & LcOpFindCondition::eIGNORE_CASE) != ignores)
            return eCASE_MIXED;
    return ignores ? eCASE_NONE : eCASE_ALL;
}

void LcOmFindList::UpdateRowIcons()
{
    ++m_change_counter;
    for (int row = 0; row < GetNumRows(); ++row) {
        const unsigned flags = m_rows[size_t(row)]->m_flags;
        // The first row has nothing above it to join, so it shows no icon, or icon 2 if its flags
        // are not a default set. Later rows show 0 or 1 for "and" or "or", plus 2 for special
        // flags: a row that begins a group and has such flags gets 3.
        int icon = row == 0 ? -1 : ((flags & LcOpFindCondition::eNEW_GROUP) ? 1 : 0);
        if (flags != kDefaultFlags && flags != kDefaultGroupFlags)
            icon = row == 0 ? 2 : icon + 2;
        SetItemImage(row, icon);
    }
    --m_change_counter;
    viewport()->update();
}

// Reads one row back into a condition. Category, property and condition must each have a choice;
// otherwise the result is 0 and out is not touched. The row's completion mark is not consulted, so
// that is up to the caller.
int LcOmFindList::GetRowCondition(int row, LcOpFindCondition *out) const
{
    const LcOmFindListRow *record = GetRow(row);
    if (!record || !out)
        return 0;
    for (int column = kCategory; column <= kCondition; ++column) {
        LcOmGridCombo *combo = record->m_cells[size_t(column)]->GetCombo();
        if (!combo || combo->currentIndex() < 0)
            return 0;
    }
    auto entry = [record](int column) -> quintptr {
        LcOmGridCombo *combo = record->m_cells[size_t(column)]->GetCombo();
        return combo->GetEntryData(combo->currentIndex());
    };
    out->Clear();
    // The item category stands for the item itself: no category.
    auto *category = reinterpret_cast<LcOaName *>(entry(kCategory));
    const char *node = LcOaName::StandardInternalName(LcOaName::eNODE);
    if (category && category->GetInternalName() && std::strcmp(category->GetInternalName(), node) == 0)
        category = nullptr;
    out->SetAttrib(category);
    // The "no property" entry holds zero, so it sets a null property.
    out->SetPropA(reinterpret_cast<LcOaName *>(entry(kProperty)));
    out->SetCondition(unsigned(entry(kCondition)));
    out->SetFlags(record->m_flags);
    // The value: a chosen entry's own value while the cell still shows it,
    // the date editor's time, else the cell's text read as the property's type.
    LcOaData value;
    const LcOmFindListCell *cell = record->m_cells[kValue].get();
    const QString text = GetItemText(row, kValue);
    LcOmGridCombo *combo = cell->GetCombo();
    // chosen is zero when there is no combo, so the test further down reads the combo's text only
    // when one exists.
    const quintptr chosen = combo ? combo->GetEntryData(combo->currentIndex()) : 0;
    if (cell->GetDate()) {
        value.SetTime(cell->GetDate()->GetTime());
    } else if (chosen && combo->itemText(combo->currentIndex()) == text) {
        value = *reinterpret_cast<const LcOaData *>(chosen);
    } else {
        // The converted text is held in a variable because the call below gets a pointer into it.
        const std::u16string wide = text.toStdU16String();
        LcOmString::FromLocalisedString(&value, reinterpret_cast<const unsigned short *>(wide.c_str()),
                                        record->m_value_type);
    }
    out->SetValue(value);
    return 1;
}

// Rebuilds a row from a stored condition without asking the cache. The name and value combos get
// the stored entry and the "more" entry, from which the user can have the complete list fetched.
// The result is 0, and the row is gone again, if the condition does not suit the type of its
// value.
int LcOmFindList::AddRowFromCondition(const LcOpFindCondition &condition)
{
    const int row = AddRow();
    LcOmFindListRow *record = GetRow(row);
    ++m_change_counter;
    auto nameCell = [&](int column, LcOaName *name, const QString &fallback) {
        LcOmGridCombo *combo = record->m_cells[size_t(column)]->GetCombo();
        const QString text = name ? FromWide(name->GetUserNameA()) : fallback;
        // The reference matches the one FillCell takes, and ClearEntries releases it in the same
        // way. A null name leaves zero data, as the "no property" entry has.
        if (name)
            name->Ref();
        combo->addItem(text, QVariant::fromValue(quintptr(name)));
        combo->addItem(m_more_text, QVariant::fromValue(quintptr(0)));
        combo->setCurrentIndex(0);
        SetItemText(row, column, text);
    };
    // This undoes the step in GetRowCondition that stores the item category as none, so a row
    // looks the same after it is saved and loaded.
    LcOaName *category = condition.GetAttrib();
    if (!category && m_state)
        category = LcOaName::StandardName(LcOaName::eNODE, m_state->EditNameDict());
    nameCell(kCategory, category, QString());
    nameCell(kProperty, condition.GetPropA(), ResourceText(kNoPropertyText));

    record->m_value_type = int(condition.GetValue().GetType());
    LcOmGridCombo *conditions = record->m_cells[kCondition]->GetCombo();
    const std::vector<unsigned> offered = GetConditionsFor(record->m_value_type);
    for (unsigned c : offered)
        conditions->addItem(ResourceText(GetConditionTextId(c)), QVariant::fromValue(quintptr(c)));
    const unsigned textId = GetConditionTextId(condition.GetCondition());
    // The code must be among those offered for the type. The text alone is not enough, because
    // different codes share one.
    const int found =
        textId && std::count(offered.begin(), offered.end(), condition.GetCondition())
            ? conditions->findText(ResourceText(textId), Qt::MatchFixedString | Qt::MatchCaseSensitive)
            : -1;
    if (found < 0) {
        // The counter is lowered on this way out as well, before DeleteRow raises and lowers it
        // for itself.
        --m_change_counter;
        DeleteRow(row);
        return 0;
    }
    conditions->setCurrentIndex(found);
    SetItemText(row, kCondition, conditions->itemText(found));

    // Without a property or a value type the value cell stays empty, as for a row that tests the
    // category alone.
    if (condition.GetPropA() && record->m_value_type != 0) {
        LcUWideStringBuffer text;
        PrintValue(condition.GetValue(), &text);
        LcOmFindListCell *cell = record->m_cells[kValue].get();
        if (record->m_value_type == LcOaData::eTYPE_TIME) {
            auto *date = new LcOmFindListDate(this, row);
            date->SetTime(condition.GetValue().GetTime());
            cell->SetDate(date);
            SetItemText(row, kValue, date->text());
        } else {
            LcOmGridCombo *combo = cell->GetCombo();
            combo->addItem(FromWide(text.GetString()),
                           QVariant::fromValue(quintptr(new LcOaData(condition.GetValue()))));
            combo->addItem(m_more_text, QVariant::fromValue(quintptr(0)));
            combo->setCurrentIndex(0);
            SetItemText(row, kValue, combo->itemText(0));
        }
    }
    // The stored flags replace the ones AddRow set from the owner's match-case box. The icons
    // still show the old flags until the caller runs UpdateRowIcons.
    record->m_flags = condition.GetFlags();
    --m_change_counter;
    return 1;
}

// Replaces the whole grid by the stored specification. Without an element the grid is left empty,
// the owner is not told, and the result is still 1. No empty row is added here; Init and Refresh
// do that.
int LcOmFindList::LoadFromElement(const LcOpFindSpecElement *element)
{
    DeleteAllRows();
    if (!element)
        return 1;
    const LcOpFindSpec &spec = element->Get();
    for (int i = 0; i < spec.GetNumConditions(); ++i) {
        if (AddRowFromCondition(*spec.GetCondition(i))) {
            // The last mark belongs to the row just added, since AddRow appends and a refused row
            // has been removed again.
            m_row_complete.back() = 1;
            m_modified = 1;
        }
    }
    if (m_state)
        LcOpFindCache::GetFindCache(m_state);
    UpdateRowIcons();
    if (m_owner) {
        // The owner is told after all rows are loaded, because the case summary is taken from the
        // finished grid.
        m_owner->UpdateFindSpec(spec);
        m_owner->UpdateCaseSensitivity(GetCaseSummary());
        m_owner->ShowSearchOptions(spec.IsResultDisjoint(), spec.GetSearchMode());
    }
    return 1;
}

void LcOmFindList::Refresh()
{
    // While this is set, the Notify methods ignore what arrives, so the reload cannot start itself
    // again. There is no return between here and the reset at the end, and none may be added
    // without clearing it.
    m_self_update = 1;
    if (m_open_editor)
        m_open_editor->Close();
    m_open_editor = nullptr;
    // The new units are noted before the reload, so the same change does not count as a difference
    // at the next notification.
    if (m_state && m_state->GetGlobalProps())
        m_unit_props = m_state->GetGlobalProps()->m_unit_props;
    LoadFromElement(m_state ? LcOpFindSpecElement::Get(m_state) : nullptr);
    LcOpFindCache *cache = m_state ? LcOpFindCache::GetFindCache(m_state) : nullptr;
    if (cache && cache->GetValid() == LcOpFindCacheBase::eINVALID && cache->GetNumSteps() == 0.0)
        cache->Validate(LcOpFindCacheBase::eVALIDATE_ADDED_TIMED);
    // An empty row is offered only when there are categories to choose from.
    if (cache && cache->GetNumSubCaches() > 0)
        AppendNewRowAndEdit();
    m_self_update = 0;
}

// Several changes while the list is hidden cost a single reload, done by OnShow when the list
// appears.
void LcOmFindList::RefreshOrMark()
{
    if (isVisible())
        Refresh();
    else
        m_refresh_pending = 1;
}

void LcOmFindList::OnShow(int show)
{
    if (show && m_refresh_pending) {
        m_refresh_pending = 0;
        Refresh();
    }
}

void LcOmFindList::Notify(unsigned parts, Access)
{
    if (m_self_update)
        return;
    // A scene change reloads in any case, so the test of the units can be left out. Other changes
    // to the global properties matter only if the units differ, as they change how values are
    // printed.
    if (parts & kPartScene) {
        RefreshOrMark();
        return;
    }
    if ((parts & kPartGlobalProps) && m_state && m_state->GetGlobalProps() &&
        m_state->GetGlobalProps()->m_unit_props != m_unit_props)
        RefreshOrMark();
}

void LcOmFindList::NotifyElement(const LcOpElementClass *elementClass, unsigned, Access)
{
    if (!m_self_update && elementClass == LcOpFindSpecElement::GetClass())
        RefreshOrMark();
}

void LcOmFindList::NotifyEvent(const LcOpStateEvent *event, Access)
{
    if (m_self_update)
        return;
    if (m_user_property_monitor.NeedUpdate(dynamic_cast<LcOpKernel *>(m_state), event))
        RefreshOrMark();
}

QMenu *LcOmFindList::MakeContextMenu(int row)
{
    // An id of 0 stands for a separator. A flag of 0 marks a plain command, while the others
    // become check boxes showing that bit of the row's flags.
    struct Command
    {
        unsigned id;
        unsigned flag;
    };
    static const Command kCommands[] = {
        {kDeleteRowCommand, 0},
        {kDeleteAllCommand, 0},
        {0, 0},
        {kCategoryInternalCommand, LcOpFindCondition::eATTRIB_INTERNAL},
        {kCategoryUserCommand, LcOpFindCondition::eATTRIB_USER},
        {kPropertyInternalCommand, LcOpFindCondition::ePROP_INTERNAL},
        {kPropertyUserCommand, LcOpFindCondition::ePROP_USER},
        {0, 0},
        {kIgnoreCaseCommand, LcOpFindCondition::eIGNORE_CASE},
        {kNegateCommand, LcOpFindCondition::eNEGATE},
        {0, 0},
        {kNewGroupCommand, LcOpFindCondition::eNEW_GROUP},
    };
    auto *menu = new QMenu(this);
    const LcOmFindListRow *record = GetRow(row);
    for (const Command &command : kCommands) {
        // Without a row only the commands on the whole grid stay.
        if (!record && command.id != kDeleteAllCommand)
            continue;
        if (!command.id) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(ResourceText(command.id));
        action->setData(command.id);
        // Commands with a flag are reached only with a valid row, because the test at the top of
        // the loop has skipped them otherwise. That is why record can be used here without a
        // check.
        if (command.flag) {
            action->setCheckable(true);
            action->setChecked(record->m_flags & command.flag);
        }
        // The first row has no group above it from which it could begin a new one, so the command
        // is shown but cannot be picked.
        if (command.id == kNewGroupCommand && row == 0)
            action->setEnabled(false);
    }
    return menu;
}

// Carries out one menu command. An unknown command returns before anything changes; the others end
// by redrawing the icons and having the owner make the specification anew.
void LcOmFindList::OnContextCommand(int row, unsigned command)
{
    unsigned bit = 0;
    switch (command) {
    case kDeleteRowCommand:
    case kDeleteAllCommand:
        if (command == kDeleteRowCommand)
            DeleteRow(row);
        else
            DeleteAllRows();
        // The grid is not left without a row, so the user has a place to begin the next condition.
        if (GetNumRows() == 0)
            AppendNewRowAndEdit();
        break;
    case kCategoryInternalCommand:
        bit = LcOpFindCondition::eATTRIB_INTERNAL;
        break;
    case kCategoryUserCommand:
        bit = LcOpFindCondition::eATTRIB_USER;
        break;
    case kPropertyInternalCommand:
        bit = LcOpFindCondition::ePROP_INTERNAL;
        break;
    case kPropertyUserCommand:
        bit = LcOpFindCondition::ePROP_USER;
        break;
    case kIgnoreCaseCommand:
        bit = LcOpFindCondition::eIGNORE_CASE;
        break;
    case kNegateCommand:
        bit = LcOpFindCondition::eNEGATE;
        break;
    case kNewGroupCommand:
        // The first row has no conditions above it to be joined with.
        bit = row > 0 ? unsigned(LcOpFindCondition::eNEW_GROUP) : 0u;
        break;
    default:
        return;
    }
    // A zero bit, as after a deletion or for a new group on the first row, changes no flags.
    if (bit && GetRow(row)) {
        // Changing the ignore-case bit of one row can make the rows differ, so the owner's display
        // of case matching is brought up to date.
        SetRowFlags(row, ToggleFlag(GetRowFlags(row), bit));
        if (command == kIgnoreCaseCommand && m_owner)
            m_owner->UpdateCaseSensitivity(GetCaseSummary());
    }
    UpdateRowIcons();
    if (m_owner)
        m_owner->MakeFindSpec();
}

void LcOmFindList::ShowContextMenu(int row, const QPoint &global)
{
    if (GetNumRows() == 0)
        return;
    // The menu is a child of the list, so without this owner it would stay until the list itself
    // is destroyed.
    std::unique_ptr<QMenu> menu(MakeContextMenu(row));
    QAction *chosen = menu->exec(global);
    // Closing the menu without a choice gives null.
    if (chosen && chosen->data().isValid())
        OnContextCommand(row, chosen->data().toUInt());
}

void LcOmFindList::OnEditorContextMenu(QWidget *editor, const QPoint &global)
{
    const QPoint local = viewport()->mapFromGlobal(global);
    int row = HitTest(local);
    // A combo knows its row, which is surer than the click's position, as an editor can reach
    // beyond its cell. For other editors the position decides.
    if (auto *combo = qobject_cast<LcOmGridCombo *>(editor))
        row = combo->GetRow();
    ShowContextMenu(row, global);
}

void LcOmFindList::mouseReleaseEvent(QMouseEvent *event)
{
    LcOmListCtrl::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        int column = -1;
        const int row = HitTest(event->position().toPoint(), &column);
        OnCellClick(row, column);
    } else if (event->button() == Qt::RightButton) {
        const QPoint point = event->position().toPoint();
        ShowContextMenu(HitTest(point), viewport()->mapToGlobal(point));
    }
}

void LcOmFindList::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu of a right click opens at the release; the keyboard's menu
    // key opens it for the edit row.
    if (event->reason() == QContextMenuEvent::Keyboard)
        ShowContextMenu(m_edit_row, viewport()->mapToGlobal(GetItemRect(m_edit_row).center()));
    // Accepting the event keeps it from going on to the parent widget, also when no menu was
    // opened here.
    event->accept();
}

void LcOmFindList::OnUserScroll()
{
    // Only an open value editor is committed. The other editors stay open and are moved with their
    // cell by paintEvent.
    if (m_open_editor && m_edit_column == kValue)
        m_open_editor->Commit();
    setFocus(Qt::OtherFocusReason);
}

void LcOmFindList::paintEvent(QPaintEvent *event)
{
    LcOmListCtrl::paintEvent(event);
    // The open editor follows its cell (after scrolling or a column's
    // resize), staying shown.
    if (m_open_editor) {
        QWidget *editor = m_open_editor->GetWindow();
        if (editor && editor->isVisible())
            PlaceEditor(m_open_editor, m_edit_row, m_edit_column, kFollow);
    }
}

// The smart tag list: rows of category and property chosen in place.

#include "options/LcOmSmartTagsListCtrl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

#include "find/LcOmFindList.h"
#include "findcache/LcOpFindCache.h"
#include "findcache/LcOpFindPropertyCache.h"
#include "name/LcOaName.h"
#include "options/LcOmSmartTagsCombo.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"

namespace
{

// A null pointer gives an empty string. Otherwise the text is read as UTF-16 up to its terminating
// zero, so the caller must pass terminated text.
QString FromWide(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// The fallback is used both when the resource can't be loaded and when it loads as an empty
// string.
QString ResourceText(unsigned id, const char *fallback)
{
    LcUWideStringBuffer text;
    if (LcOmWin32BasicString::LoadResString(id, &text) && text.GetLength() > 0)
        return FromWide(text.GetString());
    return QString::fromUtf8(fallback);
}

// Compares the text, not the pointers. Two names without a user name count as the same, since both
// become empty strings.
bool SameUserName(const LcOaName *a, const LcOaName *b)
{
    return FromWide(a->GetUserNameA()) == FromWide(b->GetUserNameA());
}

// A wait cursor for as long as the scope lasts.
class WaitCursor
{
public:
    // Qt keeps override cursors on a stack, so scopes may nest as long as each push has its pop.
    // Copying is deleted because a copy would pop a cursor it had not pushed.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The category cache of a name in the find cache: by equality, then by
// equal internal name.
LcOpFindPropertyCache *FindCategory(LcOpFindCache *cache, const LcOaName *name)
{
    // Both a missing cache and an unselected category end here, so callers can pass the results of
    // their lookups unchecked.
    if (!cache || !name)
        return nullptr;
    if (LcOpFindPropertyCache *found = cache->Find(name))
        return found;
    // A null internal name is compared as an empty one on both sides. Categories that have no name
    // object at all are skipped.
    const QByteArray wanted(name->GetInternalName() ? name->GetInternalName() : "");
    for (int i = 0; i < cache->GetNumSubCaches(); ++i) {
        LcOpFindPropertyCache *category = cache->GetSubCache(i);
        const LcOaName *other = category->GetName();
        if (other && wanted == QByteArray(other->GetInternalName() ? other->GetInternalName() : ""))
            return category;
    }
    return nullptr;
}

// Caches that are already valid are left alone, which keeps repeated fills from validating again.
// Null is accepted.
void Validate(LcOpFindCacheBase *cache)
{
    if (cache && cache->GetValid() != LcOpFindCacheBase::eVALID)
        cache->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
}

} // namespace

LcOmSmartTagsListCtrl::LcOmSmartTagsListCtrl(QWidget *parent) : LcOmListCtrl(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The view's own cell editing is off because the combos laid over the cells are the editors.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A change of current row, by keyboard for instance, opens that row's editor through
    // OnItemChanged. Changes the list causes itself are filtered there by m_suppress.
    if (QItemSelectionModel *selection = selectionModel())
        connect(selection, &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &current, const QModelIndex &) {
                    if (current.isValid())
                        OnItemChanged(current.row());
                });
}

// The combos store their names as plain integers in the item data, which Qt does not reference
// count. The references taken by AddEntry therefore have to be given back here by hand.
LcOmSmartTagsListCtrl::~LcOmSmartTagsListCtrl()
{
    m_editor = nullptr;
    for (Row &row : m_rows) {
        ReleaseEntries(row.m_category);
        ReleaseEntries(row.m_property);
    }
}

// Stores the pointers without taking ownership and refills nothing. Combos already filled keep
// their entries until the next FillCategory or FillProperty reads the new state.
void LcOmSmartTagsListCtrl::SetState(LcOpState *state, LcOmFindObject *find)
{
    m_state = state;
    m_find = find;
}

// Null for a row out of range or any column but the two. Several methods rely on this as their
// range check.
LcOmSmartTagsCombo *LcOmSmartTagsListCtrl::GetCombo(int row, int column) const
{
    if (row < 0 || row >= GetNumRows())
        return nullptr;
    const Row &record = m_rows[std::size_t(row)];
    return column == eCATEGORY ? record.m_category : column == ePROPERTY ? record.m_property : nullptr;
}

// The flags belong to the row but are kept on its category combo, so they move with the row when
// others are inserted or deleted.
unsigned LcOmSmartTagsListCtrl::GetRowFlags(int row) const
{
    LcOmSmartTagsCombo *category = GetCombo(row, eCATEGORY);
    return category ? category->GetFlags() : 0;
}

void LcOmSmartTagsListCtrl::SetRowFlags(int row, unsigned flags)
{
    if (LcOmSmartTagsCombo *category = GetCombo(row, eCATEGORY))
        category->SetFlags(flags);
}

// The pointer is borrowed: no reference is added. A caller that goes on to release or refill the
// combo must take its own reference first, as EditCell does.
LcOaName *LcOmSmartTagsListCtrl::GetSelectedName(const LcOmSmartTagsCombo *combo)
{
    return combo ? reinterpret_cast<LcOaName *>(combo->GetEntryData(combo->currentIndex())) : nullptr;
}

// The reference is counted before the pointer goes into the item data, and ReleaseEntries is its
// counterpart. A null name is allowed and makes an entry that has text but yields no name.
int LcOmSmartTagsListCtrl::AddEntry(LcOmSmartTagsCombo *combo, const QString &text, LcOaName *name)
{
    if (name)
        name->Ref();
    combo->addItem(text, QVariant::fromValue(quintptr(name)));
    return combo->count() - 1;
}

// Each name is released before the items are cleared, since the item data is the place its pointer
// is kept. Clearing a combo directly would leak the references.
void LcOmSmartTagsListCtrl::ReleaseEntries(LcOmSmartTagsCombo *combo)
{
    if (!combo)
        return;
    for (int i = 0; i < combo->count(); ++i)
        if (auto *name = reinterpret_cast<LcOaName *>(combo->GetEntryData(i)))
            name->Unref();
    combo->clear();
}

int LcOmSmartTagsListCtrl::FindEntry(const LcOmSmartTagsCombo *combo, const LcOaName *name)
{
    if (!combo || !name)
        return -1;
    // Equality is tried over the whole list before user names are. If entry 0 merely shares the
    // user name and entry 1 equals the name, the result is 1.
    for (int i = 0; i < combo->count(); ++i) {
        const auto *entry = reinterpret_cast<const LcOaName *>(combo->GetEntryData(i));
        if (entry && (entry == name || *entry == *name))
            return i;
    }
    for (int i = 0; i < combo->count(); ++i) {
        const auto *entry = reinterpret_cast<const LcOaName *>(combo->GetEntryData(i));
        if (entry && SameUserName(entry, name))
            return i;
    }
    return -1;
}

// The text becomes the user name, while the internal name is the same fixed one for everything
// typed. Such a name can't be told apart by its internal name, so the row gets both user-name
// flags, even if just one of its cells was typed: flags 0x01 become 0x0B.
void LcOmSmartTagsListCtrl::AddUserEntered(LcOmSmartTagsCombo *combo, const QString &text)
{
    auto *name = new LcOaName(reinterpret_cast<const unsigned short *>(text.utf16()), kUserEnteredName);
    combo->setCurrentIndex(AddEntry(combo, text, name));
    SetRowFlags(combo->GetRow(), GetRowFlags(combo->GetRow()) | kUserEnteredFlags);
}

// Row 0 is filled from the find cache and later rows copy row 0's entries, including any that were
// typed there. Each copy holds its own reference. Refilling also clears the row's property cell
// and selection, as a property has meaning only under its category.
void LcOmSmartTagsListCtrl::FillCategory(int row)
{
    LcOmSmartTagsCombo *combo = GetCombo(row, eCATEGORY);
    if (!combo)
        return;
    ReleaseEntries(combo);
    if (row == 0) {
        LcOpFindCache *cache = m_state ? LcOpFindCache::GetFindCache(m_state) : nullptr;
        Validate(cache);
        QString last;
        for (int i = 0; cache && i < cache->GetNumSubCaches(); ++i) {
            auto *name = const_cast<LcOaName *>(cache->GetSubCache(i)->GetName());
            if (!name)
                continue;
            const QString text = FromWide(name->GetUserNameA());
            // Only neighbours with the same user name are merged: A, A, B gives two entries, but
            // A, B, A gives three. The count test lets a first entry with empty text through,
            // which would otherwise equal the initial value of last.
            if (combo->count() && text == last)
                continue;
            last = text;
            AddEntry(combo, text, name);
        }
    } else if (LcOmSmartTagsCombo *first = GetCombo(0, eCATEGORY)) {
        for (int i = 0; i < first->count(); ++i)
            AddEntry(combo, first->itemText(i), reinterpret_cast<LcOaName *>(first->GetEntryData(i)));
    }
    // Qt selects the first item added to an empty combo. Resetting the index keeps that from
    // passing for a choice.
    combo->setCurrentIndex(-1);
    SetItemText(row, ePROPERTY, QString());
    if (LcOmSmartTagsCombo *property = GetCombo(row, ePROPERTY))
        property->setCurrentIndex(-1);
}

// Lists the properties of the category selected in the same row, so the category must be chosen
// first. With no category, or one the cache does not have, the combo is left empty.
void LcOmSmartTagsListCtrl::FillProperty(int row)
{
    LcOmSmartTagsCombo *combo = GetCombo(row, ePROPERTY);
    if (!combo)
        return;
    LcOpFindCache *cache = m_state ? LcOpFindCache::GetFindCache(m_state) : nullptr;
    LcOpFindPropertyCache *category = FindCategory(cache, GetSelectedName(GetCombo(row, eCATEGORY)));
    ReleaseEntries(combo);
    if (!category)
        return;
    // The category is validated before its sub-caches are counted and read.
    Validate(category);
    for (int i = 0; i < category->GetNumSubCaches(); ++i)
        if (auto *name = const_cast<LcOaName *>(category->GetSubCache(i)->GetName()))
            AddEntry(combo, FromWide(name->GetUserNameA()), name);
    combo->setCurrentIndex(-1);
}

// Each combo carries its own row number, which closing and committing use to find the cell.
// InsertRow calls this before adding its record and DeleteRow after erasing one. Inserting at 1
// among three rows turns 1 and 2 into 2 and 3; deleting row 1 of three turns the former 2 into 1.
void LcOmSmartTagsListCtrl::Renumber(int from, int delta)
{
    for (int i = from; i < GetNumRows(); ++i) {
        m_rows[std::size_t(i)].m_category->SetRow(m_rows[std::size_t(i)].m_category->GetRow() + delta);
        m_rows[std::size_t(i)].m_property->SetRow(m_rows[std::size_t(i)].m_property->GetRow() + delta);
    }
}

int LcOmSmartTagsListCtrl::InsertRow(int row, const LcOaName *category, const LcOaName *property,
                                     unsigned flags)
{
    // The open editor is committed while row numbers are still the old ones, and row changes
    // caused by the insertion are ignored until the count drops again. Each way out must decrement
    // it.
    ++m_suppress;
    CommitEditor();
    // Callers pass -1 to append.
    if (row < 0 || row > GetNumRows())
        row = GetNumRows();
    const int index = InsertItem(row, QString());
    if (index < 0) {
        --m_suppress;
        return -1;
    }
    Renumber(index, 1);
    Row record{new LcOmSmartTagsCombo(this, index, eCATEGORY),
               new LcOmSmartTagsCombo(this, index, ePROPERTY)};
    record.m_category->setMaxVisibleItems(kDropDownRows);
    record.m_property->setMaxVisibleItems(kDropDownRows);
    record.m_category->SetFlags(flags);
    // The record must be in m_rows before the fills below, because they reach the combos through
    // GetCombo.
    m_rows.insert(m_rows.begin() + index, record);
    if (m_editor && m_edit_row >= index)
        ++m_edit_row;

    FillCategory(index);
    if (category) {
        int entry = FindEntry(record.m_category, category);
        // A name the document lacks still gets an entry, so the row shows it and hands it back
        // unchanged later.
        if (entry < 0)
            entry = AddEntry(record.m_category, FromWide(category->GetUserNameA()),
                             const_cast<LcOaName *>(category));
        record.m_category->setCurrentIndex(entry);
        SetItemText(index, eCATEGORY, record.m_category->itemText(entry));
    }
    // Has to follow the category's selection, which decides what properties are listed.
    FillProperty(index);
    if (property) {
        int entry = FindEntry(record.m_property, property);
        if (entry < 0)
            entry = AddEntry(record.m_property, FromWide(property->GetUserNameA()),
                             const_cast<LcOaName *>(property));
        record.m_property->setCurrentIndex(entry);
        SetItemText(index, ePROPERTY, record.m_property->itemText(entry));
    } else {
        const QString none = ResourceText(kNoPropertyText, "(no property)");
        if (record.m_property->findText(none, Qt::MatchExactly) < 0)
            AddEntry(record.m_property, QString(), nullptr);
        record.m_property->setCurrentIndex(-1);
    }
    --m_suppress;
    return index;
}

// The names are released at once, but the combos are destroyed later from the event loop. Callers
// must not use the row's combos after this returns.
int LcOmSmartTagsListCtrl::DeleteRow(int row)
{
    if (row < 0 || row >= GetNumRows())
        return 0;
    ++m_suppress;
    CommitEditor();
    Row record = m_rows[std::size_t(row)];
    for (LcOmSmartTagsCombo *combo : {record.m_category, record.m_property}) {
        ReleaseEntries(combo);
        combo->hide();
        // The editor may be the one whose key or closing led here.
        combo->deleteLater();
    }
    m_rows.erase(m_rows.begin() + row);
    // The erase has already moved the later records down, so renumbering starts at row itself.
    Renumber(row, -1);
    DeleteItem(row);
    m_editor = nullptr;
    if (GetNumRows() > 0) {
        // The row that moved up takes over, or the new last one: deleting row 2 of three gives
        // min(2, 1) = 1.
        const int next = std::min(row, GetNumRows() - 1);
        // This combo is remembered but not shown. OnLButtonUp ignores clicks while m_editor is
        // null, so without it the list would stop reacting after a deletion.
        m_editor = GetCombo(next, eCATEGORY);
        m_edit_row = next;
        m_edit_column = eCATEGORY;
        m_editor_selection = m_editor->currentIndex();
    }
    --m_suppress;
    return 1;
}

// Going backwards keeps the indexes of the rows still to be deleted unchanged.
int LcOmSmartTagsListCtrl::DeleteAllRows()
{
    for (int row = GetNumRows() - 1; row >= 0; --row)
        if (!DeleteRow(row))
            return 0;
    return 1;
}

void LcOmSmartTagsListCtrl::PlaceEditor(LcOmSmartTagsCombo *combo, int row, int column, int show)
{
    if (!combo)
        return;
    // Scrolling comes first because the positions below are measured from the scrolled view.
    if (show)
        LcOmFindList::EnsureCellVisible(this, row, column);
    if (column >= GetColumnCount() || GetColumnWidth(column) < kMinColumnWidth) {
        combo->hide();
        return;
    }
    QHeaderView *header = horizontalHeader();
    // Viewport coordinates: a column starting at 230 with the header scrolled by 50 gives 230 - 50
    // + 2 = 182.
    int left = header->sectionPosition(column) - header->offset() + 2;
    if (show && (left < 0 || left > viewport()->width())) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left);
        // Scrolling moved the header's offset, so the earlier value no longer holds.
        left = header->sectionPosition(column) - header->offset() + 2;
    }
    const QRect item = GetItemRect(row);
    // A 230 wide column gets a 227 wide editor; a 12 wide one would get 9 and is raised to 20. The
    // editor may be taller than its row if the combo needs the height.
    const QRect rect(left, item.top(), std::max(GetColumnWidth(column) - 3, kMinEditorWidth),
                     std::max(item.height(), combo->sizeHint().height()));
    // paintEvent comes through here too, so an unchanged geometry is not set again on each
    // repaint.
    if (combo->geometry() != rect)
        combo->setGeometry(rect);
    m_editor_rect = rect;
    if (show) {
        combo->show();
        combo->raise();
        combo->setFocus(Qt::OtherFocusReason);
    }
}

// Refilling drops the combo's entries, so the current choice is saved, the list rebuilt and the
// choice looked up again. A cell that doesn't exist is ignored.
void LcOmSmartTagsListCtrl::EditCell(int row, int column, int refresh)
{
    LcOmSmartTagsCombo *combo = GetCombo(row, column);
    if (!combo)
        return;
    WaitCursor wait;
    if (column == eCATEGORY) {
        // A category list that has entries is reused unless a refresh is asked for; the property
        // list below is rebuilt each time because the category may have changed.
        if (refresh || combo->count() == 0) {
            const QString text = combo->GetCellText();
            LcOaName *chosen = GetSelectedName(combo);
            // The fill releases the entries' references, so this extra one keeps the name alive
            // until it has been found or added again.
            if (chosen)
                chosen->Ref();
            FillCategory(row);
            int entry = chosen ? FindEntry(combo, chosen) : combo->findText(text, Qt::MatchExactly);
            if (entry < 0 && !text.isEmpty())
                entry = AddEntry(combo, text, chosen);
            combo->setCurrentIndex(entry);
            if (chosen)
                chosen->Unref();
        }
    } else {
        const QString text = combo->GetCellText();
        LcOaName *chosen = GetSelectedName(combo);
        if (chosen)
            chosen->Ref();
        FillProperty(row);
        int entry = chosen ? FindEntry(combo, chosen) : combo->findText(text, Qt::MatchExactly);
        // A property the category does not list is kept as a typed name, which also sets the row's
        // user-name flags.
        if (entry < 0 && !text.isEmpty())
            AddUserEntered(combo, text);
        else
            combo->setCurrentIndex(entry);
        if (chosen)
            chosen->Unref();
    }
    if (m_editor && m_editor != combo)
        m_editor->hide();
    PlaceEditor(combo, row, column, 1);
    m_editor = combo;
    m_edit_row = row;
    m_edit_column = column;
    // OnComboCloseUp compares against this index to tell a new choice from an editor that was just
    // opened and closed.
    m_editor_selection = combo->currentIndex();
}

// Settles the combo's text into an entry, writes it to the cell and moves the editor on if the
// choice is new. Text that still equals the selected entry is taken as it is; edited text is
// matched, added or, when emptied, may delete the row.
void LcOmSmartTagsListCtrl::OnComboCloseUp(LcOmSmartTagsCombo *combo)
{
    if (!combo)
        return;
    const int row = combo->GetRow();
    const int column = combo->GetColumn();
    QString text;
    const int selected = combo->currentIndex();
    if (selected >= 0 && combo->currentText() == combo->itemText(selected)) {
        text = combo->itemText(selected);
    } else {
        const QString typed = combo->currentText();
        int match = -1;
        // The first entry in list order that starts with the typed text wins, ignoring case. With
        // Element, Item and Material, typing "it" selects Item.
        for (int i = 0; i < combo->count() && match < 0 && !typed.isEmpty(); ++i)
            if (combo->itemText(i).startsWith(typed, Qt::CaseInsensitive))
                match = i;
        if (match >= 0) {
            combo->setCurrentIndex(match);
            text = combo->itemText(match);
        } else if (typed.isEmpty()) {
            // Emptying a cell removes its row, except for the last one left, which stays without a
            // choice. After DeleteRow the combo is awaiting destruction, hence the immediate
            // return.
            if (GetNumRows() > 1) {
                DeleteRow(row);
                FocusList();
                return;
            }
            combo->setCurrentIndex(-1);
        } else {
            AddUserEntered(combo, typed);
            text = typed;
        }
    }
    // The focus moves before the combo is hidden, as Qt would otherwise pass it on to some other
    // widget.
    FocusList();
    combo->hide();
    SetItemText(row, column, text);
    const int now = combo->currentIndex();
    // The editor stays closed when nothing is selected or the selection is the one it opened with:
    // opened on entry 3 and closed on 3, it does not advance.
    if (now < 0 || (combo == m_editor && now == m_editor_selection) || text.isEmpty())
        return;
    if (column == eCATEGORY) {
        EditCell(row, ePROPERTY, 0);
        return;
    }
    // The last row's property was chosen, so a new row is appended for the editor to move to.
    if (row + 1 >= GetNumRows())
        InsertRow(-1, nullptr, nullptr, 0);
    EditCell(row + 1, eCATEGORY, 0);
}

void LcOmSmartTagsListCtrl::CloseActiveEditor()
{
    // m_editor can point to a hidden combo, after a closing or a deletion, and that one has
    // nothing left to close.
    if (m_editor && m_editor->isVisible())
        OnComboCloseUp(m_editor);
}

// Unlike OnComboCloseUp, this copies the text without matching it, adding a name or moving on. An
// empty text leaves the cell as it was.
void LcOmSmartTagsListCtrl::CommitEditor()
{
    LcOmSmartTagsCombo *combo = m_editor;
    if (!combo)
        return;
    // Forgotten first, so that a repaint or focus change set off below finds no active editor.
    m_editor = nullptr;
    const QString text = combo->GetCellText();
    if (combo->isVisible())
        FocusList();
    if (!text.isEmpty())
        SetItemText(combo->GetRow(), combo->GetColumn(), text);
    combo->hide();
}

void LcOmSmartTagsListCtrl::OnLButtonUp(const QPoint &point)
{
    if (!m_editor)
        return;
    int column = 0;
    const int row = HitTest(point, &column);
    // A property can't be opened before its row has a category; the click just closes the current
    // editor.
    if (row >= 0 && column == ePROPERTY && !GetSelectedName(GetCombo(row, eCATEGORY)) &&
        GetCombo(row, eCATEGORY)->currentIndex() < 0) {
        CloseActiveEditor();
        return;
    }
    // A click off the rows counts as a full closing, which may add or delete rows. It therefore
    // has to come before the loop over m_rows.
    if (row < 0)
        CloseActiveEditor();
    for (const Row &record : m_rows)
        if (record.m_category->isVisible() || record.m_property->isVisible()) {
            // CommitEditor works on m_editor, so each combo still visible is made the active one
            // before it is committed.
            m_editor = record.m_category->isVisible() ? record.m_category : record.m_property;
            CommitEditor();
        }
    if (row >= 0) {
        EditCell(row, column == ePROPERTY ? ePROPERTY : eCATEGORY, 0);
        return;
    }
    // A row is appended only if the last one has a property, so repeated clicks on the empty area
    // don't pile up blank rows.
    if (GetNumRows() == 0 || !GetItemText(GetNumRows() - 1, ePROPERTY).isEmpty())
        InsertRow(-1, nullptr, nullptr, 0);
    EditCell(GetNumRows() - 1, eCATEGORY, 0);
}

void LcOmSmartTagsListCtrl::FocusList()
{
    // A list taking the focus makes a row current, which is no choice of
    // the user's.
    ++m_suppress;
    // m_suppress is a count, not a switch: called within InsertRow it goes from 1 to 2 and back to
    // 1, and the outer suppression stays in force.
    setFocus(Qt::OtherFocusReason);
    --m_suppress;
}

void LcOmSmartTagsListCtrl::OnItemChanged(int row)
{
    if (m_suppress || row < 0 || row >= GetNumRows())
        return;
    ++m_suppress;
    // Handled as a click just inside the row's category cell, so the keyboard and the mouse share
    // one path. The count is held meanwhile because opening an editor may change the current row
    // again.
    OnLButtonUp(GetItemRect(row).topLeft() +
                QPoint(horizontalHeader()->sectionPosition(eCATEGORY) - horizontalHeader()->offset() + 1, 1));
    SetItemSelected(row, false);
    --m_suppress;
}

void LcOmSmartTagsListCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    LcOmListCtrl::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The position is already in viewport coordinates, as Qt delivers a scroll area's mouse
    // events.
    OnLButtonUp(event->position().toPoint());
    // Rows are chosen to be edited, never kept selected; the press selected
    // the row after its item change was handled.
    clearSelection();
}

void LcOmSmartTagsListCtrl::contextMenuEvent(QContextMenuEvent *event)
{
    int row = -1;
    // A menu opened by key has no row under the pointer to go by, so the edited row is used, or
    // the selected one without an editor.
    if (event->reason() == QContextMenuEvent::Keyboard)
        row = m_editor ? m_edit_row : GetSelectedItem();
    else
        row = HitTest(viewport()->mapFromGlobal(event->globalPos()));
    ShowContextMenu(row, event->globalPos());
    event->accept();
}

// The editor is placed with show 0, so painting neither scrolls the list nor takes the focus.
void LcOmSmartTagsListCtrl::paintEvent(QPaintEvent *event)
{
    LcOmListCtrl::paintEvent(event);
    // The open editor follows its cell as the list scrolls or its columns
    // change width.
    if (m_editor && m_editor->isVisible())
        PlaceEditor(m_editor, m_edit_row, m_edit_column, 0);
}

void LcOmSmartTagsListCtrl::scrollContentsBy(int dx, int dy)
{
    // The list takes the focus before its contents move. When PlaceEditor itself scrolls, it
    // focuses the combo afterwards, so the focus still ends up on the editor.
    FocusList();
    LcOmListCtrl::scrollContentsBy(dx, dy);
}

QMenu *LcOmSmartTagsListCtrl::MakeContextMenu(int row)
{
    if (GetNumRows() == 0)
        return nullptr;
    struct Command
    {
        unsigned m_id;
        unsigned m_flag;
        const char *m_text;
    };
    // Position 4, the separator, goes with the row's commands off any row.
    static const Command kCommands[] = {
        {kCategoryInternalCommand, 0x01, "Category by &Internal Name"},
        {kCategoryUserCommand, 0x02, "Category by &User Name"},
        {kPropertyInternalCommand, 0x04, "Property by I&nternal Name"},
        {kPropertyUserCommand, 0x08, "Property by U&ser Name"},
        {0, 0, nullptr},
        {kInsertRowCommand, 0, "I&nsert Row"},
        {kDeleteRowCommand, 0, "&Delete Row"},
        {kDeleteAllCommand, 0, "Delete &All Rows"},
    };
    const bool onRow = row >= 0 && row < GetNumRows();
    auto *menu = new QMenu(this);
    menu->setObjectName(QString::number(kContextMenu));
    int position = 0;
    for (const Command &command : kCommands) {
        // Off any row just Insert Row and Delete All Rows remain. The separator is recognised by
        // its index in the table, so this number must follow any reordering.
        const bool rowOnly = command.m_flag || command.m_id == kDeleteRowCommand || position == 4;
        ++position;
        if (!onRow && rowOnly)
            continue;
        if (!command.m_id) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(QString::fromUtf8(command.m_text));
        action->setData(command.m_id);
        if (command.m_flag) {
            action->setCheckable(true);
            // Flags 0x0A tick both user-name commands. The row is valid here, because commands
            // with a flag were skipped off a row.
            action->setChecked((GetRowFlags(row) & command.m_flag) != 0);
        }
    }
    return menu;
}

void LcOmSmartTagsListCtrl::ShowContextMenu(int row, const QPoint &global)
{
    QMenu *menu = MakeContextMenu(row);
    if (!menu)
        return;
    QAction *chosen = menu->exec(global);
    // The id is read before the menu is deleted, since the menu owns its actions. Zero means it
    // was dismissed.
    const unsigned command = chosen ? chosen->data().toUInt() : 0;
    delete menu;
    if (command)
        OnContextCommand(row, command);
}

void LcOmSmartTagsListCtrl::OnContextCommand(int row, unsigned command)
{
    const bool onRow = row >= 0 && row < GetNumRows();
    switch (command) {
    case kCategoryInternalCommand:
    case kCategoryUserCommand:
    case kPropertyInternalCommand:
    case kPropertyUserCommand: {
        if (!onRow)
            return;
        // The bits must agree with the flags in MakeContextMenu's table, which decide the check
        // marks.
        const unsigned bit = command == kCategoryInternalCommand   ? 0x01
                             : command == kCategoryUserCommand     ? 0x02
                             : command == kPropertyInternalCommand ? 0x04
                                                                   : 0x08;
        SetRowFlags(row, LcOmFindList::ToggleFlag(GetRowFlags(row), bit));
        return;
    }
    case kDeleteAllCommand:
        DeleteAllRows();
        // An empty row is put back so that there is a cell to edit.
        InsertRow(-1, nullptr, nullptr, 0);
        EditCell(0, eCATEGORY, 0);
        return;
    case kDeleteRowCommand:
        if (!onRow)
            return;
        DeleteRow(row);
        // Deleting the only row replaces it with an empty one. Otherwise no editor is opened, and
        // DeleteRow has already picked the row to carry on from.
        if (row == 0 && GetNumRows() == 0) {
            InsertRow(-1, nullptr, nullptr, 0);
            EditCell(0, eCATEGORY, 0);
        }
        return;
    case kInsertRowCommand: {
        // The new row goes before the clicked one, or to the end off any row.
        const int at = InsertRow(onRow ? row : -1, nullptr, nullptr, 0);
        if (at >= 0)
            EditCell(at, eCATEGORY, 0);
        return;
    }
    default:
        return;
    }
}

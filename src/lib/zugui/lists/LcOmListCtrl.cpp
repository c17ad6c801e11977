/*
 * Shows a table of rows with text, an icon and a data value, and keeps column widths in the
 * settings store. The rows live either in the model, filled through InsertItem and SetItemText, or
 * with an owner whose cells are asked for as Qt paints them; SetOwnerData switches between the
 * two. In owner mode the calls that edit rows fail, and SetItemCount gives the number of rows.
 * Column widths are read when a column is added; to store them, call CacheColumnWidths and then
 * SaveColumns.
 */
#include "lists/LcOmListCtrl.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>

#include "registry/LcUSysRegistry.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmImageList.h"
#include "text/LcOmWin32BasicString.h"

// The cells of the list: the rows the list keeps, or the owner's rows, asked
// for as Qt shows them.
class LcOmListModel : public QAbstractTableModel
{
public:
    // The list is the model's QObject parent and so deletes it; the list's destructor has nothing
    // to do.
    explicit LcOmListModel(LcOmListCtrl *list) : QAbstractTableModel(list), m_list(list) {}

    // One kept row. m_texts may be shorter than the number of columns, and the cells beyond its
    // end show as empty; an image of -1 is the value for none set.
    struct Row
    {
        std::vector<QString> m_texts;
        std::uintptr_t m_data = 0;
        int m_image = -1;
    };

    int rowCount(const QModelIndex &parent) const override
    {
        // A table has no child rows, so a valid parent, which is a cell, has none.
        if (parent.isValid())
            return 0;
        return m_list->m_owner_data ? m_owner_count : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(m_titles.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The row is checked again because the owner or m_rows is indexed with it directly below.
        if (!index.isValid() || index.row() >= rowCount(QModelIndex()))
            return {};
        const int row = index.row();
        const int column = index.column();
        if (role == Qt::DisplayRole) {
            if (LcOmListOwnerData *owner = m_list->m_owner_data)
                return owner->GetCellText(row, column);
            const Row &r = m_rows[size_t(row)];
            return size_t(column) < r.m_texts.size() ? r.m_texts[size_t(column)] : QString();
        }
        // The icon belongs to the first column. When the image list yields a null icon, the cell
        // falls through to the empty value and shows text alone.
        if (role == Qt::DecorationRole && column == 0 && m_list->m_images) {
            const int image =
                m_list->m_owner_data ? m_list->m_owner_data->GetRowImage(row) : m_rows[size_t(row)].m_image;
            const QImage icon = m_list->m_images->GetIcon(image);
            if (!icon.isNull())
                return QPixmap::fromImage(icon);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            size_t(section) < m_titles.size())
            return m_titles[size_t(section)];
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void AddColumn(const QString &title)
    {
        const int column = int(m_titles.size());
        // Qt needs the begin and end calls around the change itself, so that the view and header
        // follow; the same holds for rows and resets below.
        beginInsertColumns(QModelIndex(), column, column);
        m_titles.push_back(title);
        endInsertColumns();
    }
    int InsertRow(int index, const QString &text, int image)
    {
        // Positions outside the list are pulled in: with 3 rows, -1 inserts at 0 and 99 appends at
        // 3. The caller gets the position really used.
        index = std::clamp(index, 0, int(m_rows.size()));
        beginInsertRows(QModelIndex(), index, index);
        Row row;
        row.m_texts.push_back(text);
        row.m_image = image;
        m_rows.insert(m_rows.begin() + index, std::move(row));
        endInsertRows();
        return index;
    }
    void RemoveRow(int index)
    {
        beginRemoveRows(QModelIndex(), index, index);
        m_rows.erase(m_rows.begin() + index);
        endRemoveRows();
    }
    void Reset(int ownerCount)
    {
        // Drops the kept rows and sets the owner's count in one step. A reset also clears the
        // view's selection.
        beginResetModel();
        m_rows.clear();
        m_owner_count = ownerCount;
        endResetModel();
    }
    void Changed(int first, int last)
    {
        // An empty range or a table without columns has no valid corner cells to report.
        if (first > last || columnCount(QModelIndex()) == 0)
            return;
        emit dataChanged(index(first, 0), index(last, columnCount(QModelIndex()) - 1));
    }
    // Gives null in owner mode as well as for a bad row, which is how the setters that use it
    // refuse both cases. The pointer holds until rows are next inserted or removed.
    Row *GetRow(int row)
    {
        if (m_list->m_owner_data || row < 0 || size_t(row) >= m_rows.size())
            return nullptr;
        return &m_rows[size_t(row)];
    }

private:
    LcOmListCtrl *m_list;
    std::vector<QString> m_titles;
    std::vector<Row> m_rows;
    int m_owner_count = 0;
};

LcOmListCtrl::LcOmListCtrl(QWidget *parent) : QTableView(parent), m_model(new LcOmListModel(this))
{
    setModel(m_model);
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height taken from the font, with 4 pixels to spare.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    // Lets a column shrink to nothing; with Qt's own minimum, SetColumnWidth could not reach 0.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

LcOmListCtrl::~LcOmListCtrl() = default;

void LcOmListCtrl::ReserveColumns(int n)
{
    if (n > 0)
        m_reserved_columns = n;
}

int LcOmListCtrl::LoadColumn(const char *section, const char *valueName, const char *title)
{
    int width = kDefaultColumnWidth;
    // Shares the list's present width among the reserved columns: 400 pixels for 4 columns gives
    // 100 each. The list should therefore have its size before the columns are loaded.
    if (m_reserved_columns > 0)
        width = this->width() / m_reserved_columns;
    return AddColumnWithDefault(section, valueName, title, width);
}

int LcOmListCtrl::AddColumnWithDefault(const char *section, const char *valueName, const char *title,
                                       int width)
{
    const int column = m_column_count;
    // Remembers where the width came from, so that SaveColumns can write it back to the same
    // place.
    m_column_places.push_back(ColumnPlace{section ? section : "", valueName ? valueName : "", column});
    const int stored =
        LcUSysRegistry::GetInt32(section ? section : "", valueName ? valueName : "", width, kSettingsMode);
    // A stored width of zero, below zero or at least kMaxStoredWidth is ignored and the default
    // stays.
    if (stored > 0 && stored < kMaxStoredWidth)
        width = stored;

    m_model->AddColumn(QString::fromUtf8(title ? title : ""));
    // The header column must exist in the model before it can be resized. The mask keeps the low
    // 16 bits, so a width of 65636 would show as 100.
    horizontalHeader()->resizeSection(column, width & 0xFFFF);
    m_widths.push_back(std::uint32_t(width));
    m_column_count = column + 1;
    return column;
}

int LcOmListCtrl::LoadColumn(const char *section, const char *valueName, unsigned titleId)
{
    LcUWideStringBuffer text;
    LcOmWin32BasicString::LoadResString(titleId, &text);
    // The resource text is UTF-16; it passes through UTF-8 because the shared path takes a char
    // title.
    const QString title =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()), qsizetype(text.GetLength()));
    return LoadColumn(section, valueName, title.toUtf8().constData());
}

int LcOmListCtrl::LoadColumn(const char *section, const char *valueName, unsigned titleId, int defaultWidth)
{
    LcUWideStringBuffer text;
    LcOmWin32BasicString::LoadResString(titleId, &text);
    const QString title =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()), qsizetype(text.GetLength()));
    return AddColumnWithDefault(section, valueName, title.toUtf8().constData(), defaultWidth);
}

void LcOmListCtrl::CacheColumnWidths()
{
    // Copies the widths on screen, including those the user dragged, into the values that
    // SaveColumns writes.
    for (int column = 0; column < m_column_count; ++column)
        m_widths[size_t(column)] = std::uint32_t(columnWidth(column));
}

void LcOmListCtrl::SaveColumns()
{
    // Writes the cached widths, not the live ones: after a drag from 80 to 120 without
    // CacheColumnWidths, 80 is stored. The places are then forgotten, so a second call writes
    // nothing and HasColumnPlace answers 0.
    for (const ColumnPlace &place : m_column_places)
        LcUSysRegistry::SetInt32(place.m_section.c_str(), place.m_value_name.c_str(),
                                 int(m_widths[size_t(place.m_column)]), kSettingsMode);
    m_column_places.clear();
}

int LcOmListCtrl::GetSavedWidth(int column) const
{
    // The cached width, which differs from GetColumnWidth after a drag until the cache is
    // refreshed.
    return column >= 0 && column < m_column_count ? int(m_widths[size_t(column)]) : -1;
}

int LcOmListCtrl::GetColumnWidth(int column) const
{
    return column >= 0 && column < m_column_count ? columnWidth(column) : -1;
}

int LcOmListCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_column_count || width < 0)
        return 0;
    horizontalHeader()->resizeSection(column, width & 0xFFFF);
    return 1;
}

int LcOmListCtrl::HasColumnPlace(int column) const
{
    return std::any_of(m_column_places.begin(), m_column_places.end(),
                       [column](const ColumnPlace &place) { return place.m_column == column; });
}

int LcOmListCtrl::GetItemCount() const
{
    return m_model->rowCount(QModelIndex());
}

int LcOmListCtrl::InsertItem(int index, const QString &text, int image)
{
    // An owner's rows are not kept here, so there is nothing to insert into.
    if (m_owner_data)
        return -1;
    return m_model->InsertRow(index, text, image);
}

int LcOmListCtrl::SetItemText(int row, int column, const QString &text)
{
    LcOmListModel::Row *r = m_model->GetRow(row);
    if (!r || column < 0 || column >= m_column_count)
        return 0;
    // Texts grow on demand: setting column 3 of a fresh row, which holds one text, makes four,
    // with columns 1 and 2 empty.
    if (r->m_texts.size() <= size_t(column))
        r->m_texts.resize(size_t(column) + 1);
    r->m_texts[size_t(column)] = text;
    m_model->Changed(row, row);
    return 1;
}

QString LcOmListCtrl::GetItemText(int row, int column) const
{
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= m_column_count)
        return {};
    // Goes through the model, so that kept rows and owner rows are read the same way.
    return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
}

int LcOmListCtrl::SetItemData(int row, std::uintptr_t data)
{
    LcOmListModel::Row *r = m_model->GetRow(row);
    if (!r)
        return 0;
    r->m_data = data;
    return 1;
}

std::uintptr_t LcOmListCtrl::GetItemData(int row) const
{
    // A missing row and a row whose data is 0 give the same answer.
    LcOmListModel::Row *r = m_model->GetRow(row);
    return r ? r->m_data : 0;
}

int LcOmListCtrl::SetItemImage(int row, int image)
{
    LcOmListModel::Row *r = m_model->GetRow(row);
    if (!r)
        return 0;
    r->m_image = image;
    m_model->Changed(row, row);
    return 1;
}

int LcOmListCtrl::GetItemImage(int row) const
{
    if (m_owner_data)
        return row >= 0 && row < GetItemCount() ? m_owner_data->GetRowImage(row) : -1;
    LcOmListModel::Row *r = m_model->GetRow(row);
    return r ? r->m_image : -1;
}

int LcOmListCtrl::DeleteItem(int row)
{
    if (!m_model->GetRow(row))
        return 0;
    m_model->RemoveRow(row);
    return 1;
}

void LcOmListCtrl::DeleteAllItems()
{
    m_model->Reset(0);
}

void LcOmListCtrl::SetOwnerData(LcOmListOwnerData *source)
{
    // The source is kept as a bare pointer and called during painting, so it must outlive its use
    // here. Kept rows are dropped and the count starts at 0; with an owner, SetItemCount has to
    // follow before anything shows. Null goes back to kept rows.
    m_owner_data = source;
    m_model->Reset(0);
}

void LcOmListCtrl::SetItemCount(int count)
{
    // Without an owner the count follows from the kept rows, and the call does nothing.
    if (m_owner_data)
        m_model->Reset(std::max(count, 0));
}

void LcOmListCtrl::RedrawItems(int first, int last)
{
    // The range is cut to the rows there are: -3 to 100 in a list of 5 becomes 0 to 4. In an empty
    // list last becomes -1 and Changed returns at once.
    first = std::max(first, 0);
    last = std::min(last, GetItemCount() - 1);
    m_model->Changed(first, last);
}

void LcOmListCtrl::SetImageList(const LcOmImageList *images)
{
    // Kept by pointer and read whenever a first cell is painted, so the images must outlive their
    // use here. Without a known icon size the view keeps the one it has.
    m_images = images;
    int width = 0;
    int height = 0;
    if (images && images->GetIconSize(&width, &height))
        setIconSize(QSize(width, height));
    m_model->Changed(0, GetItemCount() - 1);
}

int LcOmListCtrl::GetSelectedItem() const
{
    const std::vector<int> rows = GetSelectedItems();
    return rows.empty() ? -1 : rows.front();
}

std::vector<int> LcOmListCtrl::GetSelectedItems() const
{
    std::vector<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt does not promise row order for the selection. Sorting makes GetSelectedItem return the
    // topmost row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void LcOmListCtrl::SetItemSelected(int row, bool selected)
{
    if (row < 0 || row >= GetItemCount() || m_column_count == 0)
        return;
    // Adds or removes this row alone; other selected rows stay as they are. The Rows flag widens
    // the one cell to its whole row.
    selectionModel()->select(m_model->index(row, 0),
                             (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                 QItemSelectionModel::Rows);
}

int LcOmListCtrl::HitTest(const QPoint &point, int *column) const
{
    const QModelIndex index = indexAt(point);
    // The column is reported even when the point is below the last row; past the last column it is
    // -1.
    if (column)
        *column = index.isValid() ? index.column() : columnAt(point.x());
    return index.isValid() ? index.row() : -1;
}

QRect LcOmListCtrl::GetItemRect(int row) const
{
    if (row < 0 || row >= GetItemCount())
        return {};
    // Spans all columns in viewport coordinates: scrolled 30 pixels right with columns of 100 and
    // 80, the rectangle starts at -30 and is 180 wide.
    return QRect(-horizontalOffset(), rowViewportPosition(row), horizontalHeader()->length(), rowHeight(row));
}

void LcOmListCtrl::EnsureVisible(int row)
{
    // Aims at the column now at the left edge, so a list scrolled sideways is not pulled back to
    // its first column.
    if (row >= 0 && row < GetItemCount() && m_column_count > 0)
        scrollTo(m_model->index(row, std::max(columnAt(0), 0)), QAbstractItemView::EnsureVisible);
}

void LcOmListCtrl::OnRButtonDown(Qt::KeyboardModifiers, const QPoint &)
{
    setFocus(Qt::MouseFocusReason);
}

void LcOmListCtrl::mousePressEvent(QMouseEvent *event)
{
    // A right press takes the focus but does not reach QTableView, whose handling would change the
    // selection. Accepting the event keeps it from going on to the parent widget.
    if (event->button() == Qt::RightButton) {
        OnRButtonDown(event->modifiers(), event->position().toPoint());
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

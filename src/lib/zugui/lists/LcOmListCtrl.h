#pragma once
// LcOmListCtrl: a report list (rows of cells under a header of columns)
// whose column widths are kept between sessions.
//
// Each column is added together with its place in the settings store (a
// section and a value name). Its width is read from there when the column
// is added and written back when the owner saves the columns. Saving takes
// two steps, because the widths are read from the window while it lives and
// written later (typically in the owner's destructor): CacheColumnWidths
// copies the present widths, SaveColumns writes the copies. Widths the user
// changed after the last cache are not saved.
//
// The rows are either kept by the list (InsertItem, SetItemText, …) or, with
// an owner-data source (SetOwnerData), held by the owner: the list then only
// knows how many rows there are and asks the source for each cell it shows.
// A right press takes the focus and does nothing else: the row under the
// pointer is not selected by it, so an owner's context menu sees the
// selection as it was.
//
// GUI thread only.

#include <QString>
#include <QTableView>

#include <cstdint>
#include <string>
#include <vector>

class LcOmImageList;
class LcOmListModel;

// The owner of an owner-data list: asked for the cells the list shows.
class LcOmListOwnerData
{
public:
    virtual ~LcOmListOwnerData() = default;
    // The text of the cell (row, column), for rows below the list's count.
    virtual QString GetCellText(int row, int column) = 0;
    // The index in the list's image list of the row's icon, or -1 for none.
    virtual int GetRowImage(int /*row*/) { return -1; }
};

class LcOmListCtrl : public QTableView
{
    Q_OBJECT

public:
    // Width of a column with no stored width and no reserved columns.
    static constexpr int kDefaultColumnWidth = 100;
    // Stored widths must lie strictly between 0 and this; others are damaged
    // or left from another layout and are ignored.
    static constexpr int kMaxStoredWidth = 1000;
    // Settings mode of the widths: the user's section, inheriting older
    // versions' values, the default written back when none is stored.
    static constexpr int kSettingsMode = 11;

    explicit LcOmListCtrl(QWidget *parent = nullptr);
    ~LcOmListCtrl() override;

    LcOmListCtrl(const LcOmListCtrl &) = delete;
    LcOmListCtrl &operator=(const LcOmListCtrl &) = delete;

    // The number of columns the owner means to show: a column without a
    // stored width then gets the list's width divided by it. n <= 0 is ignored.
    void ReserveColumns(int n);
    // Adds a column with the title, its width read from (section, value
    // name); gives the new column's index.
    int LoadColumn(const char *section, const char *valueName, const char *title);
    // The same with the title loaded from the numbered string of the
    // process's resource module.
    int LoadColumn(const char *section, const char *valueName, unsigned titleId);
    // The same with the width a column has when none is stored (or the
    // stored one is out of range), in place of the list's own choice.
    int LoadColumn(const char *section, const char *valueName, unsigned titleId, int defaultWidth);
    // Copies each column's present width into the widths that SaveColumns writes.
    void CacheColumnWidths();
    // Writes each column's last loaded or cached width to its place, then
    // forgets the places: a second call writes nothing.
    void SaveColumns();

    int GetColumnCount() const { return m_column_count; }
    // The width last loaded or cached for the column, or -1 outside the columns.
    int GetSavedWidth(int column) const;
    // The column's present width on screen, or -1 outside the columns.
    int GetColumnWidth(int column) const;
    int SetColumnWidth(int column, int width);
    // 1 while the column still has a place to be saved to.
    int HasColumnPlace(int column) const;

    // Rows kept by the list. Indexes out of range give 0, -1, "" or nothing.
    int GetItemCount() const;
    // Inserts a row before index (clamped to the row count) with the text in
    // its first cell; gives its index.
    int InsertItem(int index, const QString &text, int image = -1);
    int SetItemText(int row, int column, const QString &text);
    QString GetItemText(int row, int column) const;
    int SetItemData(int row, std::uintptr_t data);
    std::uintptr_t GetItemData(int row) const;
    int SetItemImage(int row, int image);
    int GetItemImage(int row) const;
    int DeleteItem(int row);
    void DeleteAllItems();

    // Rows held by the owner: the source is asked for every shown cell; null
    // returns the list to rows of its own (emptied either way). The source
    // must outlive its use.
    void SetOwnerData(LcOmListOwnerData *source);
    LcOmListOwnerData *GetOwnerData() const { return m_owner_data; }
    // The number of owner rows (owner data only).
    void SetItemCount(int count);
    // Asks the owner again for the rows first to last.
    void RedrawItems(int first, int last);

    // The icons of the rows' first cells (null: none). The list must outlive its use.
    void SetImageList(const LcOmImageList *images);
    const LcOmImageList *GetImageList() const { return m_images; }

    // Selection: the first selected row or -1, all selected rows in order.
    int GetSelectedItem() const;
    std::vector<int> GetSelectedItems() const;
    void SetItemSelected(int row, bool selected);

    // The row (-1 for none) and column under a point of the viewport.
    int HitTest(const QPoint &point, int *column = nullptr) const;
    // The row's rectangle across all columns, in viewport coordinates (empty
    // outside the rows).
    QRect GetItemRect(int row) const;
    void EnsureVisible(int row);

protected:
    // A right press: takes the keyboard focus only.
    virtual void OnRButtonDown(Qt::KeyboardModifiers modifiers, const QPoint &point);

    void mousePressEvent(QMouseEvent *event) override;

private:
    int AddColumnWithDefault(const char *section, const char *valueName, const char *title, int width);

    struct ColumnPlace
    {
        std::string m_section;
        std::string m_value_name;
        int m_column = 0;
    };

    LcOmListModel *m_model;
    std::vector<ColumnPlace> m_column_places;
    int m_column_count = 0;
    int m_reserved_columns = 0;
    std::vector<std::uint32_t> m_widths;
    LcOmListOwnerData *m_owner_data = nullptr;
    const LcOmImageList *m_images = nullptr;

    friend class LcOmListModel;
};

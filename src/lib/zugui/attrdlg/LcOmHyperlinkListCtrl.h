#pragma once
// LcOmHyperlinkListCtrl: the grid of the hyperlinks dialog: one row per
// hyperlink with its name, address, category and number of attachment
// points. Each row owns its link (an LcOaURLDef held as the row's data)
// until the dialog's OK takes the links; a deleted row destroys its link.
// The first row carries icon 0 and no other row an icon.
//
// Keys: End, Home, Up and Down move the current row; Insert adds a link,
// Delete deletes the selected row and F2 edits the current one. A right
// click selects the cell under the pointer and offers the menu of the
// dialog's commands with clear-attachment and pick-attachment.
//
// A process-wide guard is set while the grid itself changes its rows, so
// the dialog ignores the item changes it causes.

#include <QRect>
#include <memory>

#include "lists/LcOmListCtrl.h"

class LcOaURLDef;
class LcOmHyperlinkCellEdit;
class LcOmImageList;
class LcOmURLAttributeDialog;
class LcOpState;
class QMenu;

class LcOmHyperlinkListCtrl : public LcOmListCtrl
{
public:
    enum Column
    {
        eCOL_NAME = 0,
        eCOL_URL = 1,
        eCOL_CATEGORY = 2,
        eCOL_ATTACH = 3,
        eNUM_COLUMNS = 4
    };
    // The grid's menu and its two commands of its own.
    static constexpr unsigned kMenu = 13144;
    static constexpr unsigned kCmdClearAttach = 43423;
    static constexpr unsigned kCmdPickAttach = 43424;
    // The icon strip and its mask (16 by 16).
    static constexpr unsigned kIconStrip = 13116;
    static constexpr unsigned kIconMask = 13117;
    static constexpr int kIconSize = 16;
    // Columns narrower than this get no cell edit.
    static constexpr int kMinEditWidth = 10;

    explicit LcOmHyperlinkListCtrl(QWidget *parent = nullptr);
    ~LcOmHyperlinkListCtrl() override;

    // The grid update guard (process-wide).
    static int IsUpdating();

    // Inserts a row at index (clamped) with the texts and the link (taken);
    // the icons follow. The row's index.
    int InsertRow(int index, const QString &name, const QString &url, const QString &category,
                  const QString &count, LcOaURLDef *link);
    int AppendRow(LcOaURLDef *link);
    // The texts of a row built from its link.
    void SetRowFromLink(int row);
    // The row's link (owned by the row); null outside the rows.
    LcOaURLDef *GetLink(int row) const;
    // The row's link handed to the caller, the row keeping none.
    LcOaURLDef *TakeLink(int row);
    // Deletes the row and destroys its link.
    void DeleteRow(int row);
    // Deletes every row whose name and address are both empty.
    void DeleteEmptyRows();
    // Moves row from to index to with its texts and link; nothing unless
    // both are rows.
    void MoveRow(int from, int to);
    // Icon 0 on the first row, none on the others.
    void ReassignIcons();

    // Makes (row, 0) current and the only selected row.
    void SelectCell(int row, int column);
    // Places the cell edit over (row, column), shown with the focus or
    // hidden.
    void PlaceCellEdit(int row, int column, int show);
    // Writes a cell's text (the cell edit's end); sets modified.
    void SetCellText(int row, int column, const QString &text);

    // Runs a command of the grid's menu on row.
    void OnMenuCommand(unsigned id, int row);
    // The grid's menu for row (-1 for none), its items enabled as the row
    // allows; the caller deletes it.
    QMenu *MakeContextMenu(int row);
    // The column widths cached and the cell edit placed again.
    void OnHeaderEndTrack();

    // Whether (row, column) is drawn in the highlight colours: the current
    // cell outside the first column, with no row selected and no cell edit
    // shown.
    int IsHighlightedCell(int row, int column) const;
    int GetCurrentRow() const { return m_current_row; }
    int GetCurrentColumn() const { return m_current_column; }
    int IsModified() const { return m_modified; }
    // The rectangle PlaceCellEdit gives the edit (viewport coordinates);
    // empty when the column is too narrow or the cell does not exist.
    QRect CellEditRect(int row, int column) const;

    LcOmURLAttributeDialog *m_dialog = nullptr;
    LcOmHyperlinkCellEdit *m_cell_edit = nullptr;
    LcOpState *m_state = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void LoadIcons();

    int m_current_row = 0;
    int m_current_column = 0;
    QRect m_last_edit_rect;
    int m_modified = 0;
    std::unique_ptr<LcOmImageList> m_icons;
};

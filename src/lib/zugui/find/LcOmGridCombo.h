#pragma once
// LcOmGridCombo: the in-place drop-down list over one cell of a condition
// grid: a fixed list in the category, property and condition columns, an
// editable one in the value column. Keys end the edit as a grid's cell
// editor should: Tab moves on only from the value column, Enter closes the
// list up, Escape cancels, Delete removes the whole row. Keys with Control
// held are left to the combo box. Closing the list up (by choice, Enter or
// Escape in the list) tells the grid, after the list has gone.

#include <QComboBox>
#include <QStringList>

class LcOmFindList;

class LcOmGridCombo : public QComboBox
{
    Q_OBJECT

public:
    // Control id of the editor.
    static constexpr unsigned kControlId = 13307;

    // A hidden editor of the grid for the cell, with the initial entries.
    LcOmGridCombo(LcOmFindList *grid, int row, int column, const QStringList &initial = {});
    ~LcOmGridCombo() override;

    int GetRow() const { return m_row; }
    void SetRow(int row) { m_row = row; }
    int GetColumn() const { return m_column; }
    int IsCancelled() const { return m_cancelled; }
    void SetCancelled(int cancelled) { m_cancelled = cancelled; }
    LcOmFindList *GetGrid() const { return m_grid; }
    // Takes another editor's row, column, grid, initial entries, cancelled
    // flag and all entries with their item data.
    void CopyFrom(const LcOmGridCombo &other);
    // The selected entry's text, else the typed text.
    QString GetCellText() const;
    // The item data of an entry (0 for none).
    quintptr GetEntryData(int index) const;
    // Drops the list down as a user would.
    void DropDown() { showPopup(); }

    void hidePopup() override;

protected:
    // An editor over a cell of a list that is no condition grid (row and
    // column as above): the owner answers the closing, keys and menus
    // itself, so the grid's handling here does nothing.
    LcOmGridCombo(QWidget *list, int row, int column, bool editable);

    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // 1 when the key ended or changed the edit and is used up.
    int HandleKey(QKeyEvent *event);

    LcOmFindList *m_grid;
    int m_row;
    int m_column;
    QStringList m_initial;
    int m_cancelled = 0;
};

#pragma once
// LcOmFindListCell and LcOmFindListRow: one cell of the find condition grid
// with its in-place editor (a combo box, or a date-time editor in the value
// column of a time property), and the record of one grid row: its four
// cells, the value type of its property and the options of its condition.
// The grid owns both.

#include <array>
#include <memory>

class LcOmFindListDate;
class LcOmGridCombo;
class QWidget;

class LcOmFindListCell
{
public:
    LcOmFindListCell();
    ~LcOmFindListCell();
    LcOmFindListCell(const LcOmFindListCell &) = delete;
    LcOmFindListCell &operator=(const LcOmFindListCell &) = delete;

    // Each deletes the editor of the other kind.
    void SetDate(LcOmFindListDate *date);
    void SetCombo(LcOmGridCombo *combo);
    LcOmFindListDate *GetDate() const { return m_date; }
    LcOmGridCombo *GetCombo() const { return m_combo; }
    // The combo box when there is one, else the date editor.
    QWidget *GetWindow() const;
    // Combo: hidden keeping its text; date: committed.
    void Close();
    // Combo: closed up; date: committed.
    void Commit();
    void SetRow(int row);
    void Destroy();

private:
    LcOmFindListDate *m_date = nullptr;
    LcOmGridCombo *m_combo = nullptr;
};

struct LcOmFindListRow
{
    std::array<std::unique_ptr<LcOmFindListCell>, 4> m_cells;
    // LcOaData::Type of the row's property, 0 without one.
    int m_value_type = 0;
    // LcOpFindCondition::Flags.
    unsigned m_flags = 0;
};

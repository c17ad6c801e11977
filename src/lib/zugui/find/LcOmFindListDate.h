#pragma once
// LcOmFindListDate: the in-place date-time editor over the value cell of a
// condition grid row whose property holds times. Enter or Tab, or a day
// chosen in its calendar, closes it up; Escape only commits it.

#include <QDateTimeEdit>

class LcOmFindList;

class LcOmFindListDate : public QDateTimeEdit
{
    Q_OBJECT

public:
    // Control id of the editor.
    static constexpr unsigned kControlId = 13231;

    LcOmFindListDate(LcOmFindList *grid, int row);
    ~LcOmFindListDate() override;

    int GetRow() const { return m_row; }
    void SetRow(int row) { m_row = row; }
    int GetColumn() const { return 3; }
    LcOmFindList *GetGrid() const { return m_grid; }
    // The time shown, in seconds since 1970 (local time as the user sees it).
    long GetTime() const;
    void SetTime(long time);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    LcOmFindList *m_grid;
    int m_row;
};

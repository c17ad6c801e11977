#pragma once
// LcOmHyperlinkCellEdit: the edit box that the hyperlinks grid places over
// one of its cells. Ending the edit (Enter, Escape, losing the focus) hides
// the box and writes its text into the cell; Enter and Escape also delete
// the rows left with neither name nor address. Tab is swallowed, and keys
// typed with Control held go straight to the box.

#include <QLineEdit>

class LcOmHyperlinkListCtrl;

class LcOmHyperlinkCellEdit : public QLineEdit
{
public:
    explicit LcOmHyperlinkCellEdit(QWidget *parent = nullptr);

    // Hides the box and writes its text into its cell (nothing while hidden).
    void EndEdit();

    LcOmHyperlinkListCtrl *m_grid = nullptr;
    int m_column = 0;
    int m_row = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;
};

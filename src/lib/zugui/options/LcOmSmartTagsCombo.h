#pragma once
// LcOmSmartTagsCombo: the in-place editor over one cell of the smart tag
// list: a drop-down combo with an edit field, knowing its row, column and
// list. Closing its list, Enter and Tab all close the editor through the
// list; a context-menu request (the right button's) goes to the list.
// The category editor of a row also keeps the row's find flags.

#include "find/LcOmGridCombo.h"

class LcOmSmartTagsListCtrl;

class LcOmSmartTagsCombo : public LcOmGridCombo
{
    Q_OBJECT

public:
    LcOmSmartTagsCombo(LcOmSmartTagsListCtrl *list, int row, int column);
    ~LcOmSmartTagsCombo() override;

    LcOmSmartTagsListCtrl *GetList() const { return m_list; }
    unsigned GetFlags() const { return m_flags; }
    void SetFlags(unsigned flags) { m_flags = flags; }

    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    LcOmSmartTagsListCtrl *m_list;
    unsigned m_flags = 0;
};

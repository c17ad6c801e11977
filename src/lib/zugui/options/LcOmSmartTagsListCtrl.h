#pragma once
// LcOmSmartTagsListCtrl: the two-column report list (category, property) of
// the smart tag options page. Every cell is chosen in an in-place combo
// (LcOmSmartTagsCombo) filled from the categories and properties of the
// review state's find cache; a text typed that the document does not have
// is kept as a user-entered name, and the row then matches names by their
// user names. Each entry of a combo holds a counted reference to its name.
//
// Choosing a category moves the editor to the row's property; choosing a
// property moves it to the next row's category, adding an empty row at the
// end. A context menu toggles the row's find flags and inserts and deletes
// rows.
//
// GUI thread only.

#include <QRect>
#include <QString>

#include <vector>

#include "lists/LcOmListCtrl.h"

class LcOaName;
class LcOmFindObject;
class LcOmSmartTagsCombo;
class LcOpState;
class QMenu;

class LcOmSmartTagsListCtrl : public LcOmListCtrl
{
    Q_OBJECT

public:
    enum Column
    {
        eCATEGORY = 0,
        ePROPERTY = 1
    };
    // The context menu and its commands.
    static constexpr unsigned kContextMenu = 13150;
    static constexpr unsigned kCategoryInternalCommand = 43414;
    static constexpr unsigned kCategoryUserCommand = 43422;
    static constexpr unsigned kPropertyInternalCommand = 43415;
    static constexpr unsigned kPropertyUserCommand = 43416;
    static constexpr unsigned kDeleteAllCommand = 43445;
    static constexpr unsigned kDeleteRowCommand = 43446;
    static constexpr unsigned kInsertRowCommand = 43447;
    // The text of the property combo's empty entry.
    static constexpr unsigned kNoPropertyText = 13222;
    // The internal name of a name the user typed.
    static constexpr const char *kUserEnteredName = "LcSmartTagsUserEntered";
    // The flags a user-entered name adds: category and property matched by
    // their user names.
    static constexpr unsigned kUserEnteredFlags = 0x02 | 0x08;
    // Entries an open drop-down shows.
    static constexpr int kDropDownRows = 9;
    // Editors over narrower columns are not shown; editors are at least this
    // wide.
    static constexpr int kMinColumnWidth = 10;
    static constexpr int kMinEditorWidth = 20;

    explicit LcOmSmartTagsListCtrl(QWidget *parent = nullptr);
    ~LcOmSmartTagsListCtrl() override;

    // The state whose find cache fills the combos, and the page's find object.
    void SetState(LcOpState *state, LcOmFindObject *find);

    // Inserts a row before row (at the end when row is out of range) showing
    // the names (either may be null) with the flags; its index, or -1.
    int InsertRow(int row, const LcOaName *category, const LcOaName *property, unsigned flags);
    // 0 for a row out of range.
    int DeleteRow(int row);
    // From the last row to the first; 0 at the first failure.
    int DeleteAllRows();
    // Fills, places and shows the editor of the cell; refresh refills the
    // category list.
    void EditCell(int row, int column, int refresh);
    // The closing of an editor: its list closed, Enter or Tab.
    void OnComboCloseUp(LcOmSmartTagsCombo *combo);
    // Closes the active editor as its closing does, when it is shown.
    void CloseActiveEditor();
    // Takes the active editor's text into its cell, hides it and forgets it.
    void CommitEditor();

    int GetNumRows() const { return int(m_rows.size()); }
    LcOmSmartTagsCombo *GetCombo(int row, int column) const;
    unsigned GetRowFlags(int row) const;
    void SetRowFlags(int row, unsigned flags);
    LcOmSmartTagsCombo *GetActiveEditor() const { return m_editor; }
    int GetEditRow() const { return m_edit_row; }
    int GetEditColumn() const { return m_edit_column; }
    // The name of the combo's selected entry; null for none.
    static LcOaName *GetSelectedName(const LcOmSmartTagsCombo *combo);

    // The context menu of the row (-1: off any row), the commands' ids as
    // the actions' data; the caller owns it. Null without rows.
    QMenu *MakeContextMenu(int row);
    void OnContextCommand(int row, unsigned command);
    void ShowContextMenu(int row, const QPoint &global);
    // A left-button release at a point of the viewport.
    void OnLButtonUp(const QPoint &point);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Row
    {
        LcOmSmartTagsCombo *m_category;
        LcOmSmartTagsCombo *m_property;
    };

    void FillCategory(int row);
    void FillProperty(int row);
    void ReleaseEntries(LcOmSmartTagsCombo *combo);
    // Adds an entry holding a reference to name; its index.
    static int AddEntry(LcOmSmartTagsCombo *combo, const QString &text, LcOaName *name);
    // The entry of name: by identity or equality, then by equal user name; -1.
    static int FindEntry(const LcOmSmartTagsCombo *combo, const LcOaName *name);
    // Adds the text as a user-entered name, selects it and marks the row.
    void AddUserEntered(LcOmSmartTagsCombo *combo, const QString &text);
    // show 1: brings the cell into view first, then shows the editor with
    // the focus; 0: only moves it over its cell.
    void PlaceEditor(LcOmSmartTagsCombo *combo, int row, int column, int show);
    void OnItemChanged(int row);
    void FocusList();
    void Renumber(int from, int delta);

    LcOpState *m_state = nullptr;
    LcOmFindObject *m_find = nullptr;
    int m_edit_row = 0;
    int m_edit_column = 0;
    LcOmSmartTagsCombo *m_editor = nullptr;
    int m_suppress = 0;
    int m_editor_selection = -1;
    QRect m_editor_rect;
    std::vector<Row> m_rows;
};

#pragma once
// LcOmAttributeListCtrl: the two-column list of a list page: row i shows
// property i of the category, its user name and its value printed in the
// state's units. The control owns the properties, in row order, and is the
// editor of user-defined properties when its page is editable: a double
// click on a value edits it (a boolean toggles), the name cell is renamed
// in a line edit placed over it, and its context menu inserts, deletes,
// renames and sets properties, adds, renames and deletes categories, copies
// names and values to the clipboard and reaches the node's hyperlinks.
// Every change is written back at once through the sheet's
// UpdateElementData.
//
// Names and values are shown from their UTF-16 units as the model holds
// them, so long texts and unpaired surrogates show as they are.

#include <QString>
#include <QTableWidget>

#include "property/LcOaPropertyVector.h"

class LcOaPathLink;
class LcOmAttributeSheet;
class LcOmListAttributePage;
class LcOpState;
class QLineEdit;
class QMenu;

class LcOmAttributeListCtrl : public QTableWidget
{
public:
    // The context menu and the popups inserted into it.
    static constexpr unsigned kMenu = 13139;
    static constexpr unsigned kTypeMenu = 13475;
    static constexpr unsigned kBooleanMenu = 13473;
    // Commands.
    enum Command : unsigned
    {
        eCMD_COPY_VALUE = 43302,
        eCMD_EDIT_HYPERLINKS = 43305,
        eCMD_COPY_ROW = 43306,
        eCMD_COPY_ALL = 43307,
        eCMD_DELETE_HYPERLINKS = 43309,
        eCMD_OPEN_HYPERLINK = 43310,
        eCMD_NEW_CATEGORY = 43542,
        eCMD_DELETE_CATEGORY = 43543,
        eCMD_DELETE_PROPERTY = 43544,
        eCMD_EDIT_VALUE = 43545,
        eCMD_INSERT_STRING = 43547,
        eCMD_INSERT_BOOLEAN = 43548,
        eCMD_INSERT_FLOAT = 43549,
        eCMD_INSERT_INT = 43550,
        eCMD_SET_TRUE = 43551,
        eCMD_SET_FALSE = 43552,
        eCMD_RENAME_PROPERTY = 43554,
        eCMD_RENAME_CATEGORY = 43555
    };
    // Texts: the value prompt, the refusals of a number and of an integer,
    // the new category's name and the category-name prompt.
    static constexpr unsigned kStringValuePrompt = 13443;
    static constexpr unsigned kStringBadFloat = 13442;
    static constexpr unsigned kStringBadInt = 13441;
    static constexpr unsigned kStringNewCategory = 13444;
    static constexpr unsigned kStringCategoryPrompt = 13445;
    // The user name of a property inserted by the menu until it is named.
    static constexpr const char16_t *kNewPropertyName = u"...";

    LcOmAttributeListCtrl(LcOpState *state, LcOmAttributeSheet *sheet, LcOmListAttributePage *page,
                          QWidget *parent = nullptr);
    ~LcOmAttributeListCtrl() override;

    LcOpState *GetState() const { return m_state; }
    const LcOaPropertyVector &GetProperties() const { return m_properties; }
    LcOaPropertyVector &EditProperties() { return m_properties; }

    // Deletes every row, then inserts one per property with its two texts.
    void FillList(int changeDepth);
    // The name and value texts a property shows.
    QString NameText(const LcOaProperty &property) const;
    QString ValueText(const LcOaProperty &property) const;
    // The row's texts (empty out of range).
    QString RowName(int row) const;
    QString RowValue(int row) const;

    // Edits the row's value: a boolean toggles, any other type is asked for
    // with the input box. 1 when the value changed and was written.
    int EditValue(int row);
    // Starts renaming the row's property in a line edit over its name
    // cell; 0 when refused (page not editable, no such row).
    int EditLabel(int row);
    // Ends a rename: a non-empty text renames the property and writes.
    void EndLabelEdit(int row, const QString &text);
    QLineEdit *GetLabelEdit() const { return m_label_edit; }
    // Inserts a property of the command's type before row (appends for a
    // row outside the list) and starts naming it.
    void InsertProperty(unsigned command, int row);
    // Moves the property of row s to row t, keeping the others' order.
    void MoveProperty(int source, int target);

    // The context menu for a row (-1: none under the pointer), as shown;
    // the caller owns it.
    QMenu *BuildContextMenu(int row) const;
    // Runs a command of the context menu on a row.
    void OnCommand(unsigned command, int row);
    // Shows the context menu at a point of the viewport and runs its choice.
    void OnContextMenu(const QPoint &viewportPoint);

    // Copies text to the clipboard as plain text.
    static void CopyToClipboard(const QString &text);

    // The row whose cell lies under a point of the viewport; -1 when none.
    int HitRow(const QPoint &viewportPoint) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void WriteBack();
    void SetRowTexts(int row, const QString &name, const QString &value);
    void PrintRow(int row);
    const LcOaPathLink *SelectedPath() const;

    LcOpState *m_state;
    LcOmAttributeSheet *m_sheet;
    LcOmListAttributePage *m_page;
    LcOaPropertyVector m_properties;
    QLineEdit *m_label_edit = nullptr;
    int m_label_row = -1;
    QPoint m_press_at;
    int m_press_row = -1;
};

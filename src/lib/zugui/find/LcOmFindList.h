#pragma once
// LcOmFindList: the grid of conditions of the find-items bar. Each row is
// one condition of the find specification in four columns: category,
// property, condition and value. The user edits a row cell by cell from the
// left with in-place editors over the cells (LcOmGridCombo, and for time
// values LcOmFindListDate). The lists are filled from the review state's
// find caches: a first fill looks only briefly, and a last "more" entry
// asks for the complete search. The last row is always an empty new row;
// completing a row appends the next one and has the owner rebuild the
// specification. A context menu edits the options of one condition.
//
// The grid follows the find-specification element of the review state and
// the kernel's user-property, begin-edit and end-edit events; while hidden
// it only notes that it must refresh, and does so when shown (OnShow).
//
// GUI thread only.

#include <QRect>
#include <QString>

#include <memory>
#include <vector>

#include "find/LcOmFindListRow.h"
#include "kernelex/LcOpUserPropertyEventMonitor.h"
#include "lists/LcOmListCtrl.h"
#include "text/LcOmImageList.h"
#include "unit/LcOaUnitProps.h"
#include "watcher/LcOpStateWatcher.h"

class LcOaData;
class LcOpFindCacheBase;
class LcUWideStringBuffer;
class LcOmFindListOwner;
class LcOpFindCondition;
class LcOpFindSpecElement;
class LcOpFindValueCache;
class LcOpFindPropertyCache;
class QMenu;

class LcOmFindList : public LcOmListCtrl, public LcOpStateWatcher
{
    Q_OBJECT

public:
    enum FindSpecCase
    {
        eCASE_ALL = 1,  // every row matches case
        eCASE_NONE = 2, // no row does
        eCASE_MIXED = 3
    };

    // Texts: the "more" entry, "no property", and the condition texts.
    static constexpr unsigned kMoreText = 13206;
    static constexpr unsigned kNoPropertyText = 13222;
    // Row icons: bitmap and mask, 16 by 16.
    static constexpr unsigned kRowImages = 13148;
    static constexpr unsigned kRowImagesMask = 13149;
    static constexpr int kRowImageSize = 16;
    // Context menu and its commands.
    static constexpr unsigned kContextMenu = 13142;
    static constexpr unsigned kDeleteRowCommand = 43313;
    static constexpr unsigned kDeleteAllCommand = 43314;
    static constexpr unsigned kCategoryInternalCommand = 43414;
    static constexpr unsigned kCategoryUserCommand = 43422;
    static constexpr unsigned kPropertyInternalCommand = 43415;
    static constexpr unsigned kPropertyUserCommand = 43416;
    static constexpr unsigned kIgnoreCaseCommand = 43417;
    static constexpr unsigned kNegateCommand = 43418;
    static constexpr unsigned kNewGroupCommand = 43427;
    // Flags of a new row (names matched by user name), and with a new group.
    static constexpr unsigned kDefaultFlags = 0x0A;
    static constexpr unsigned kDefaultGroupFlags = 0x4A;
    // Part bits the grid watches: the global properties and the scene.
    static constexpr unsigned kPartGlobalProps = 0x4000;
    static constexpr unsigned kPartScene = 0x20000;
    // Editors narrower than this are not shown; editors are at least this wide.
    static constexpr int kMinColumnWidth = 10;
    static constexpr int kMinEditorWidth = 20;
    // Room for the row icon left of the category editor.
    static constexpr int kIconRoom = 15;

    explicit LcOmFindList(QWidget *parent = nullptr);
    ~LcOmFindList() override;

    // Keeps the state and the owner, loads the rows from the state's find
    // specification, appends a new row and opens its category editor, and
    // starts following the state.
    void Init(LcOpState *state, LcOmFindListOwner *owner);

    int AddRow();
    void DeleteRow(int row);
    void DeleteAllRows();
    // Fills and opens the cell's editor; full runs the complete search.
    // Null for a row without data.
    LcOmFindListCell *EditCell(int row, int column, int full);
    void OnCellClick(int row, int column);
    // Commits the open editor: 1, or 0 when none is open.
    int CommitOpenEditor();
    int IsComplete() const;
    FindSpecCase GetCaseSummary() const;
    void UpdateRowIcons();
    static unsigned ToggleFlag(unsigned flags, unsigned bit)
    {
        return (flags & bit) ? flags & ~bit : flags | bit;
    }
    int EnsureCellVisible(int row, int column) { return EnsureCellVisible(this, row, column); }
    // Scrolls any report list so that the cell is in view, for in-place
    // editors over it; 1.
    static int EnsureCellVisible(LcOmListCtrl *list, int row, int column);
    void OnShow(int show);
    void Refresh();
    // Replaces the rows with the conditions of the element (none: no rows).
    int LoadFromElement(const LcOpFindSpecElement *element);
    // Adds a complete row from the condition; 0 (no row) when its condition
    // is not offered for its value's type.
    int AddRowFromCondition(const LcOpFindCondition &condition);

    // The rows, for the owner that builds the specification.
    int GetNumRows() const { return int(m_rows.size()); }
    int IsRowComplete(int row) const;
    unsigned GetRowFlags(int row) const;
    void SetRowFlags(int row, unsigned flags);
    int GetRowValueType(int row) const;
    LcOmFindListRow *GetRow(int row) const;
    // The condition of a row whose category, property and condition are
    // chosen: 1, else 0. The item category gives no category; the value is
    // the chosen value entry while the cell shows it, the date editor's
    // time, or else the cell's text read as the property's type.
    int GetRowCondition(int row, LcOpFindCondition *out) const;
    // The cell's text as the grid shows it.
    QString GetCellText(int row, int column) const { return GetItemText(row, column); }
    LcOmFindListCell *GetOpenEditor() const { return m_open_editor; }
    QRect GetEditorRect() const { return m_editor_rect; }
    int IsModified() const { return m_modified; }
    void SetModified(int modified) { m_modified = modified; }
    int IsSelfUpdate() const { return m_self_update; }
    void SetSelfUpdate(int selfUpdate) { m_self_update = selfUpdate; }
    int IsRefreshPending() const { return m_refresh_pending; }
    const QString &GetMoreText() const { return m_more_text; }
    // The conditions offered for a value type, in order.
    static std::vector<unsigned> GetConditionsFor(int valueType);
    // The text id of a condition, 0 for one the grid does not offer.
    static unsigned GetConditionTextId(unsigned condition);

    // The context menu of the row (-1: none), its commands' ids as the
    // actions' data; the caller owns it.
    QMenu *MakeContextMenu(int row);
    // Runs a context-menu command on the row.
    void OnContextCommand(int row, unsigned command);
    // Shows the context menu at the global point and runs the choice.
    void ShowContextMenu(int row, const QPoint &global);

    // From the editors.
    void OnComboCloseUp(LcOmGridCombo *combo);
    void CloseCombo(LcOmGridCombo *combo);
    void OnComboDelete(LcOmGridCombo *combo);
    void OnDateCloseUp(LcOmFindListDate *date);
    void CommitDate(LcOmFindListDate *date);
    void OnEditorContextMenu(QWidget *editor, const QPoint &global);

    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;
    void NotifyEvent(const LcOpStateEvent *event, Access access) override;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void OnUserScroll();
    void FillCell(LcOmGridCombo *combo, int row, int column, int full);
    void ClearEntries(LcOmGridCombo *combo);
    void ClearCellsRightOf(int row, int column);
    void SelectAgain(LcOmGridCombo *combo, const QString &noted, int hadSelection);
    void FillAndSelect(LcOmGridCombo *combo, int row, int column, int full);
    // show: 1 shows the editor and gives it the focus, 0 hides it, kFollow
    // only moves it.
    static constexpr int kFollow = 2;
    void PlaceEditor(LcOmFindListCell *cell, int row, int column, int show);
    void CommitCell(int row, int column, LcOmGridCombo *combo);
    void CompleteRow(int row);
    void ValidateCache(LcOpFindCacheBase *cache, int full);
    LcOpFindPropertyCache *FindCategoryCache(int row);
    LcOpFindValueCache *FindValueCache(int row);
    void PrintValue(const LcOaData &value, LcUWideStringBuffer *out) const;
    void AppendNewRowAndEdit();
    void RefreshOrMark();
    unsigned NewRowFlags();
    static QString ResourceText(unsigned id);

    LcOmFindListCell *m_open_editor = nullptr;
    QRect m_editor_rect;
    int m_edit_row = 0;
    int m_edit_column = 0;
    LcOpState *m_state = nullptr;
    int m_self_update = 0;
    int m_modified = 0;
    int m_change_counter = 0;
    QString m_more_text;
    std::vector<std::uint32_t> m_row_complete;
    LcOmFindListOwner *m_owner = nullptr;
    LcOmImageList m_row_icons;
    int m_refresh_pending = 0;
    LcOpUserPropertyEventMonitor m_user_property_monitor;
    std::vector<std::unique_ptr<LcOmFindListRow>> m_rows;
    // The unit properties the rows were last loaded with.
    LcOaUnitProps m_unit_props;
};

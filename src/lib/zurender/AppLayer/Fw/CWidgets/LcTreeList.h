#pragma once
// LcTreeList: an entity tree shown as a row of side-by-side entity lists,
// one per tree level. The first column lists the children of the root;
// selecting an entity in a column lists its children in the next column
// and empties the columns after it. Opening an entity in the last column
// moves every column one place to the left; the entities that scrolled
// out on the left wait on a stack, and the first column's ".." item
// brings them back one at a time.
//
// Each column is an entity list widget made by the control's tree-list
// widget; the control owns the widgets of its ten slots.
#include "CWidgets/LcCWnd.h"
#include "Managers/LcEntityManager.h"

class LcWidgetListCtrl;
class LcListCtrl;
struct _LtEntityMask;

class LcTreeList : public LcCWnd, public LcEntityManager
{
public:
    static constexpr unsigned kColumns = 10, kMaxDepth = 9;
    // Style bits the tree-list widget sets.
    static constexpr unsigned long long kTickBoxes = 0x10000, kEntityImages = 0x20000,
                                        kSetEntityAdds = 0x40000, kDragScroll = 0x80000, kShuffle = 0x400000;
    // Control codes of its own.
    static constexpr unsigned kMonitorControl = 0x10007, kClosedMaskControl = 0x1000A,
                              kDepthControl = 0xA0000, kExpandableControl = 0xA0001;
    // Value ids of the column lists: first and last.
    static constexpr unsigned kFirstColumnValue = 12, kLastColumnValue = 21;

    explicit LcTreeList(unsigned depth, QWidget *parent = nullptr);
    ~LcTreeList() override;

    // The column's list widget, made on first use by the tree-list widget
    // of this control; null when there is none.
    LcWidgetListCtrl *GetListCtrl(unsigned column);
    unsigned CheckInitialised();
    unsigned ResetTreeDepth(unsigned depth);
    unsigned UpdateControls(int redraw, QWidget *selectWindow);
    unsigned Arrange(int width, int height);
    unsigned ShuffleControls(_LtEntity *entity, int up);

    unsigned GetTreeDepth() const { return m_depth; }
    bool IsInitialised() const { return m_initialised != 0; }
    int GetParentCount() const { return m_parentCount; }
    _LtEntity *GetShownEntity(unsigned column) const { return column < kColumns ? m_shown[column] : nullptr; }
    _LtEntity *GetSelectedEntity() const { return m_selected; }
    // The list control of a column while its window lives, else null.
    LcListCtrl *ColumnList(unsigned column) const;

    unsigned LFM_SetEntity(_LtEntity *entity, int redraw) override;
    unsigned LFM_SetEntity(_LtEntityRef *chain, int redraw) override;
    unsigned LFM_SelectEntity(_LtEntity *entity, void *window) override;
    unsigned LFM_UpdateSelectEntity(_LtEntityRef *chain, void *window) override;
    unsigned LFM_UpdateSetEntity(_LtEntityRef *chain, void *window) override;
    unsigned LFM_UpdateSelectParent(_LtEntity *entity) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override;
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;
    unsigned LFM_GetValue(unsigned id, LtData *value) override;

    // The creator of widget type 10.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct ParentRecord
    {
        virtual ~ParentRecord() = default;
        ParentRecord *next = nullptr;
        ParentRecord *previous = nullptr;
        _LtEntity *entity = nullptr;
    };

    unsigned CreateColumn(unsigned column);
    void DestroyColumnWindow(unsigned column);
    void Show(unsigned column, _LtEntity *entity, int redraw);
    void ApplyColumnStyle(unsigned column, unsigned long long remove, unsigned long long add);
    bool InParentStack(_LtEntity *entity) const;
    void ClearParentStack();
    int ColumnOf(const QWidget *window) const;

    LcWidgetListCtrl *m_columns[kColumns] = {};
    _LtEntity *m_shown[kColumns] = {};
    unsigned m_capacity = kColumns;
    unsigned m_depth;
    int m_initialised = 0;
    QWidget *m_selectWindow = nullptr;
    int m_setEntityAdds = 0;
    _LtEntityMask *m_expandable;
    int m_shuffle = 1;
    _LtEntity *m_selected = nullptr;
    int m_parentCount = 0;
    ParentRecord *m_bottom = nullptr;
    ParentRecord *m_top = nullptr;
    int m_justWentUp = 0;
    int m_creating = 0;
    _LtEntityMask *m_closed = nullptr;
    // The column styles set so far, for columns made later.
    unsigned long long m_columnStyle = 0;
};

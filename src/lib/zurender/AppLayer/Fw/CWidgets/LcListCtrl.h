#pragma once
// LcListCtrl: the framework's entity list, a QListWidget that shows the
// children of one kit entity (the root entity) as icons (48 x 48) or a
// list, one item per entity, labelled with its name. A ".." item leads back
// to the parent; double click or Enter steps into a child. Items are sorted
// by name in the user's collation (each item keeps its name's sort key, so
// sorting reads no name twice), ".." first. It is a drop target for
// dragged entities and keeps its root through the entity manager.
#include "CWidgets/LcEntityImages.h"
#include "CWidgets/LcMsgMap.h"
#include "Managers/LcEntityManager.h"
#include "OLE/LcOLEDT.h"
#include "CWidgets/LcEntityMenu.h"
#include "CWidgets/LcEntityMenuRecords.h"
#include "OLE/LfEntityDrag.h"

#include <QIcon>
#include <QListWidget>

#include <functional>

class LcWidget;
class LcWidgetListCtrl;
struct _LtEntityMask;

class LcListCtrl : public QListWidget, public LcOLEDT, public LcMsgMap, public LcEntityManager
{
public:
    // Style bits.
    static constexpr unsigned long long kTickBoxes = 0x10000, kShowParent = 0x20000, kDragAccept = 0x40000,
                                        kShowLeaves = 0x4000000, kInternalUpdate = 0x8000000,
                                        kMultipleSelection = 0x2000000, kSortingOff = 0x10000000,
                                        kExposeMove = 0x20000000, kExposeLink = 0x40000000,
                                        kShowImages = 0x400000, kSignificantOverlays = 0x80000000;
    // Control codes.
    static constexpr unsigned kFilterMaskControl = 0x10002, kTickValueControl = 0x10003,
                              kTickToggleControl = 0x10004, kViewModeControl = 0x10006,
                              kAcceptEffectsControl = 0x10009, kCutCopyMaskControl = 0x1000B,
                              kHasTickControl = 0x1000C, kFilterFuncControl = 0x50001,
                              kTickMaskControl = 0x50005, kRefImageMaskControl = 0x50004;
    // The item data role of an item's entity.
    static constexpr int kEntityRole = Qt::UserRole + 1;

    using TickBoxValueFunc = int (*)(_LtEntity *);
    using TickBoxToggleFunc = int (*)(_LtEntity *, int *);
    using HasTickBoxFunc = int (*)(_LtEntity *);
    using EntityFilterFunc = int (*)(_LtEntity *);

    explicit LcListCtrl(QWidget *parent = nullptr);
    ~LcListCtrl() override;

    QWidget *Window() override { return this; }

    // The creator of widget type 5: a list inside parent.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    // Fills the list with the entity's children, or appends the entity
    // when append is the item count.
    unsigned InitList(_LtEntity *entity, int append);
    unsigned UpdateControls() { return InitList(GetEntity(), 0); }
    int FindItem(_LtEntity *entity) const;
    _LtEntity *EntityAt(int index) const;
    bool IsParentItem(int index) const;
    unsigned ToggleCheckState(int index, _LtEntity *entity);
    unsigned UpdateSelection(int reportEmpty);

    // Starts editing the label of the entity's item: 0x40000002 when it
    // has none.
    unsigned EditRename(_LtEntity *entity);

    // The right-click menu at a point of the viewport; the runner stands in
    // for the shown menu in tests. Answers the command carried out.
    void SetMenuRunner(LcEntityMenu::Runner runner) { m_menuRunner = std::move(runner); }
    unsigned OnRclick(const QPoint &point);
    static constexpr unsigned kMenuConfControl = 0x10001, kRClickMenuFuncControl = 0x10000;
    // The widget's own menu records: the right-click menu function, else
    // the widget's OnRClickMenu; the count, the array in *records.
    unsigned WidgetMenuRecords(_rclickmenu **records);

    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override;
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;
    unsigned LFM_SetActive(int active, int update) override;
    unsigned LFM_SetEntity(_LtEntity *entity, int update) override;
    unsigned LFM_SetEntity(_LtEntityRef *chain, int update) override;
    unsigned LFM_SelectEntity(_LtEntity *entity, void *sender) override;
    unsigned LFM_SelectEntity(_LtEntityRef *chain, void *sender) override;
    // Value 6: the selected entity alone, else the selected list, as an
    // entity list the list keeps until it is asked again.
    unsigned LFM_GetValue(unsigned id, LtData *value) override;
    static constexpr unsigned kSelectedValue = 6;
    // The selected list, else the selected entity, else the selected
    // items; null for none. The caller frees it.
    _LtEntityRef *SelectedRef() const;
    unsigned LFM_AddEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;

    _LtEntity *ODTDragEnter(const QPoint &point) override;
    unsigned ODTDragLeave() override { return 0; }
    unsigned ODTDragDrop() override { return 0; }
    _LtEntity *ODTInDragDrop(const QPoint &point) override;
    unsigned ODTAddLcObjects(_LtEntity *target, _LtEntity *entity, unsigned flags) override;

    _LtEntity *SelectedEntity() const { return m_selectedEntity; }

    // Cut, copy and paste. A cut dims the items of its entities until the
    // clipboard changes, a cut entity leaves the list or the cut is pasted.
    unsigned EditCopy(_LtEntityRef *list);
    unsigned EditCut(_LtEntityRef *list);
    // The item's pictures (48 x 48 and 16 x 16) made again from the
    // entity's preview: nothing changes without one (the kit's status is
    // the answer); 0 with images off or no entity.
    unsigned UpdateEntityImage(_LtEntity *entity, int index, int redraw);
    bool ImagesShown() const { return m_imagesShown; }
    // The entity commands the menu carries out: each entity's image made
    // again (an image made is announced as changed; the last answer), each
    // saved through the parent (the answers or-ed), and each handed to the
    // widget to apply, else (no widget, or one that does not handle it) to
    // the host (the host's answers or-ed).
    unsigned RegenImage(_LtEntityRef *list);
    unsigned EditSave(_LtEntityRef *list);
    unsigned Attach(_LtEntityRef *list);
    unsigned CutCancel(_LtEntity *entity, int empty);
    unsigned EditPaste(int index);
    unsigned PasteEntity(_LtEntity *target);
    bool IsCutItem(int index) const;
    unsigned LFM_CutEntity(_LtEntity *entity) override;

    // Starts a drag of the selection (or of the entity alone) with the
    // effects allowed. The runner takes the data object and answers the
    // effect; the default runs a QDrag (the tests give their own, as an
    // offscreen drag ends at once).
    using DragRunner = LfEntityDragRunner;
    void SetDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }
    unsigned DoADragDrop(_LtEntity *entity, unsigned effects);
    // How a cut pasted from another process is reported back, per entity
    // that was added; the default is LcOleMoveServer::SendCompletion.
    using CompletionSender = std::function<bool(int pid, uint64_t serial, uint32_t key)>;
    void SetCompletionSender(CompletionSender sender) { m_sender = std::move(sender); }

    // Style bit of drag leaving, and the control of the drag-source effects.
    static constexpr unsigned long long kDragLeave = 0x80000;
    static constexpr unsigned kDragEffectsControl = 0x10008;

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    bool Accepts(_LtEntity *entity, bool appending) const;
    void AddItem(_LtEntity *entity, bool parentItem);
    void Sort();
    void RemoveItem(int index);
    void Step(bool byKey);
    _LtEntity *CurrentEntity() const;
    bool HitsTickBox(QListWidgetItem *item, const QPoint &point);
    LcWidgetListCtrl *ListWidget() const;
    bool HasTickBox(_LtEntity *entity) const;
    int TickValue(_LtEntity *entity) const;
    // Whether a key press goes up to the parent: Control+C and Control+V
    // do not while the current entity is outside the cut-copy mask.
    bool ReportsKey(const QKeyEvent &event) const;
    // The item's pictures at both sizes: the ".." picture, or the entity's.
    QIcon ItemIcon(_LtEntity *entity, bool parentItem);
    QIcon EntityIcon(_LtEntity *entity, _LtImage *replacement);
    // The widget's image in place of the entity's preview, or none.
    _LtImage *Replacement(_LtEntity *entity);

    bool m_imagesShown = true;
    LcEntityImages m_large{LcEntityImages::kLarge}, m_small{LcEntityImages::kSmall};
    _LtEntityMask *m_refImageMask;
    bool m_tickBoxes = false, m_showParent = false, m_showLeaves = false, m_internalUpdate = false,
         m_multiple = false, m_sortingOff = false, m_stepping = false;
    _LtEntityMask *m_filterMask, *m_tickMask, *m_cutCopyMask;
    TickBoxValueFunc m_tickValue = nullptr;
    TickBoxToggleFunc m_tickToggle = nullptr;
    HasTickBoxFunc m_hasTick = nullptr;
    EntityFilterFunc m_filter = nullptr;
    _LtEntity *m_outside = nullptr;
    _LtEntity *m_selectedEntity = nullptr;
    _LtEntityRef *m_selectedList = nullptr;
    _LtEntityRef *m_answered = nullptr;
    _LtEntityRef *m_cutList = nullptr;
    int m_clipboardListener = 0;
    LcEntityMenu::Runner m_menuRunner = LcEntityMenu::Exec;
    unsigned m_menuConfiguration = LcEntityMenu::kDefaultConfiguration;
    LcEntityMenuRecords::Func m_rclickFunc = nullptr;
    bool m_dragLeave = true;
    unsigned m_dragEffects = 7;
    QPoint m_rightPoint;
    _LtEntity *m_rightEntity = nullptr;
    DragRunner m_dragRunner;
    CompletionSender m_sender;
};

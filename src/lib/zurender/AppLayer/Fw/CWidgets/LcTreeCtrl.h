#pragma once
// LcTreeCtrl: the framework's entity tree, a QTreeWidget that shows a root
// entity and, as they are expanded, its children. One entity may have
// several items (it may be linked under several parents): an index from
// entity to items (and from a link's target to the link items) finds them
// without a search, so renames, changes and deletions reach every item.
// Children are added lazily on first expansion; an item without children
// then loses its expander, unless it is an archive or an unresolved link.
// The caret follows the framework's selection mask, skipping items that
// may not be selected. The tree keeps its own selection (the view's is
// off): one item, or with multiple selection Control and Shift ranges.
// Siblings are sorted by the collation of their labels unless sorting is
// off. Cut items are dimmed until the clipboard changes. While a drag
// hovers near the top or bottom edge, timer ticks scroll the tree. Items
// show their entity's preview image (16 x 16, or 48 x 48 with large
// images), else their class icon, converted once per type and kind and
// shared, else a default picture; flagged entities and links carry a mark.
#include "CWidgets/LcEntityImages.h"
#include "CWidgets/LcMsgMap.h"
#include "Managers/LcEntityManager.h"
#include "OLE/LcOLEDT.h"
#include "CWidgets/LcEntityMenu.h"
#include "CWidgets/LcEntityMenuRecords.h"
#include "OLE/LfEntityDrag.h"
#include "OLE/LfEntityPaste.h"

#include <QPixmap>
#include <QTreeWidget>

#include <unordered_map>
#include <vector>

class LcWidget;
class LcWidgetTreeCtrl;
class LcTreeHistory;
struct _LtEntityMask;

class LcTreeCtrl : public QTreeWidget, public LcOLEDT, public LcMsgMap, public LcEntityManager
{
public:
    // Style bits.
    static constexpr unsigned long long kTickBoxes = 0x100000, kRootHidden = 0x200000,
                                        kExposeMove = 0x4000000, kExposeLink = 0x8000000,
                                        kDragScroll = 0x10000, kDragAccept = 0x20000, kUnsorted = 0x40000000,
                                        kMultipleSelection = 1ull << 32;
    // Key flags of SelectMultiple.
    static constexpr unsigned kShiftKey = 4, kControlKey = 8;
    // Control codes.
    static constexpr unsigned kFilterMaskControl = 0x10002, kTickValueControl = 0x10003,
                              kTickToggleControl = 0x10004, kAcceptEffectsControl = 0x10009,
                              kCutCopyMaskControl = 0x1000B, kHasTickControl = 0x1000C,
                              kTickMaskControl = 0x60005, kSelectionMaskControl = 0x60007,
                              kAttachHistoryControl = 0x60001;
    // Style bit: the expanded items go to the widget as a history when the
    // tree is destroyed.
    static constexpr unsigned long long kSaveHistory = 0x2000000;
    // Style bits of the item images: shown, and 48 x 48 instead of 16 x 16.
    static constexpr unsigned long long kShowImages = 0x80000, kLargeImages = 0x800000;
    // Wider images, with the light badges of materials beside their previews.
    static constexpr unsigned long long kSignificantOverlays = 0x80000000;
    // The view mode (bit 4 images shown, bit 1 large images) and the masks
    // of the types that get their preview and of the links that get the
    // reference mark.
    static constexpr unsigned kViewModeControl = 0x10006, kRefImageMaskControl = 0x60004,
                              kImageMaskControl = 0x60006;
    static constexpr int kEntityRole = Qt::UserRole + 1;

    using TickBoxValueFunc = int (*)(_LtEntity *);
    using TickBoxToggleFunc = int (*)(_LtEntity *, int *);
    using HasTickBoxFunc = int (*)(_LtEntity *);

    explicit LcTreeCtrl(QWidget *parent = nullptr);
    ~LcTreeCtrl() override;

    QWidget *Window() override { return this; }

    // The creator of widget type 6: a tree inside parent.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    unsigned TreeAdd(_LtEntity *entity, QTreeWidgetItem *parent);

    // Item images. The item's image made again from its entity: 2 when
    // images are off or the entity's type is outside the image mask.
    unsigned ReplaceEntityImage(_LtEntity *entity, QTreeWidgetItem *item);
    // The item's image and those of everything below it; all items for none.
    void ReplaceAllImages(QTreeWidgetItem *item);
    // Switches between 16 x 16 and 48 x 48 images, every item's made again.
    void ToggleLargeImages();
    bool ImagesShown() const { return m_imagesShown; }
    bool LargeImages() const { return m_largeImages; }
    int ImageSize() const;
    unsigned ExpandEntity(_LtEntity *entity, QTreeWidgetItem *item);
    unsigned UpdateControls(int incremental);
    // Every item of the entity, in the order they were made; with follow
    // links, also the items of links to it.
    std::vector<QTreeWidgetItem *> FindItems(_LtEntity *entity, bool followLinks) const;
    QTreeWidgetItem *FindItem(_LtEntity *entity, bool followLinks = false) const;
    static _LtEntity *EntityOf(const QTreeWidgetItem *item);
    bool ExpandedOnce(const QTreeWidgetItem *item) const;
    bool IsSelectable(const QTreeWidgetItem *item) const;
    bool IsCutItem(const QTreeWidgetItem *item) const;
    unsigned UpdateSelection();

    // Toggles the item's tick box through the toggle function, else the
    // widget's OnTickBoxClick (nothing without either): a non-zero answer
    // ticks it; a reported change asks the parent to update its preview.
    unsigned ToggleCheckState(QTreeWidgetItem *item, _LtEntity *entity);
    // Whether the point (viewport coordinates) is on the item's tick box.
    bool HitsTickBox(const QTreeWidgetItem *item, const QPoint &point) const;

    // The selection, kept by the tree itself, in display order.
    std::vector<QTreeWidgetItem *> SelectedItems() const;
    // The selected entities; the first is the one lowest on the screen.
    _LtEntityRef *GetSelectedEntityRef() const;
    // A click on the item with the key flags: Shift selects the range from
    // the anchor, Control toggles the item, else the item alone.
    void SelectMultiple(QTreeWidgetItem *item, unsigned keyFlags);
    // Selects the selectable items from first to last in display order,
    // and nothing else; false when neither is shown.
    bool SelectItems(QTreeWidgetItem *first, QTreeWidgetItem *last);
    QTreeWidgetItem *ShiftAnchor() const { return m_anchor; }

    // Auto-scroll while a drag hovers: the hover point (viewport
    // coordinates) starts or stops the timer; each tick scrolls one line
    // towards the edge the point is near.
    void DragHover(const QPoint &point);
    void StopAutoScroll();
    bool AutoScrolling() const { return m_scrollTimer != 0; }
    int AutoScrollTimerId() const { return m_scrollTimer; }
    void OnAutoScrollTick();

    // A click on the caret's label renames it once the double-click time
    // has passed without a double click (a timer tick).
    bool RenamePending() const { return m_renamePending; }
    int RenameTimerId() const { return m_renameTimer; }
    // Asks the parent to edit the selection: the root when nothing is
    // selected, else the selected entities.
    unsigned UpdateSetEntity();

    // Drags the selection with the effects; the runner stands in for the
    // platform drag in tests.
    void SetDragRunner(LfEntityDragRunner runner) { m_dragRunner = std::move(runner); }
    unsigned DoADragDrop(unsigned effects);

    // Pastes the clipboard's entities into the first entity of the list
    // (a pasted cut leaves the clipboard as it is).
    unsigned PasteEntity(_LtEntityRef *list);
    void SetCompletionSender(LfCompletionSender sender) { m_sender = std::move(sender); }

    unsigned CutEntity(_LtEntityRef *list);
    // The entity commands the menu carries out: each entity's image made
    // again (an image made is announced as changed), each saved through
    // the parent, and the entity handed to the host to apply.
    unsigned RegenImage(_LtEntityRef *list);
    unsigned EditSave(_LtEntityRef *list);
    unsigned Attach(_LtEntity *entity);
    unsigned CutCancel(int empty);
    int CutCount() const { return static_cast<int>(m_cut.size()); }

    // Starts editing the label of the entity's item: 0x40000002 when it
    // has none.
    unsigned EditRename(_LtEntity *entity);

    // The names of the expanded items from start and its siblings (the
    // top level when none), with their expanded children below them, as a
    // new level of history (a new history when none is given); null when
    // nothing there is expanded. The item first visible is marked.
    LcTreeHistory *CreateTreeHistory(LcTreeHistory *history, QTreeWidgetItem *start);
    // Expands the items whose names the history holds, level by level,
    // from start and its siblings (the top level when none); the item
    // marked as first visible becomes the history item.
    void SetHistory(const LcTreeHistory *history, QTreeWidgetItem *start);
    QTreeWidgetItem *HistoryItem() const { return m_historyItem; }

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
    // Value 6: the selected entities, as an entity list the tree keeps
    // until it is asked again.
    unsigned LFM_GetValue(unsigned id, LtData *value) override;
    static constexpr unsigned kSelectedValue = 6;
    unsigned LFM_AddEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_CutEntity(_LtEntity *entity) override;
    // Kind 125 makes every image again.
    unsigned LFM_Notify(_LtEntity *entity, unsigned id, void *text, char *args) override;

    _LtEntity *ODTDragEnter(const QPoint &point) override;
    unsigned ODTDragLeave() override;
    unsigned ODTDragDrop() override;
    _LtEntity *ODTInDragDrop(const QPoint &point) override;
    unsigned ODTAddLcObjects(_LtEntity *target, _LtEntity *entity, unsigned flags) override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QTreeWidgetItem *MakeItem(_LtEntity *entity, QTreeWidgetItem *parent, bool insert = true);
    void Index(QTreeWidgetItem *item);
    void Unindex(QTreeWidgetItem *item);
    void DeleteItem(QTreeWidgetItem *item);
    bool Passes(_LtEntity *entity) const;
    bool HasShownChild(_LtEntity *entity) const;
    void UpdateInPlace(QTreeWidgetItem *item);
    QTreeWidgetItem *Selectable(QTreeWidgetItem *from, bool down) const;
    void MoveCaret(QTreeWidgetItem *to);
    void SetCaret(QTreeWidgetItem *to);
    void StopRenameTimer();
    unsigned EditItem(QTreeWidgetItem *item);
    std::vector<QTreeWidgetItem *> Shown() const;
    void InsertItems(QTreeWidgetItem *parent, QList<QTreeWidgetItem *> items);
    // Adds the item's children the first time it opens.
    void OpenOnce(QTreeWidgetItem *item);
    LcWidgetTreeCtrl *TreeWidget() const;
    bool HasTickBox(_LtEntity *entity) const;
    int TickValue(_LtEntity *entity) const;
    // Whether a key press goes up to the parent: Control+C and Control+V
    // do not while the caret's entity is outside the cut-copy mask.
    bool ReportsKey(const QKeyEvent &event) const;
    // The picture of the entity's item at the image size (null when none
    // could be made); images off leave the item without one.
    QPixmap EntityImage(_LtEntity *entity);
    void SetItemImage(QTreeWidgetItem *item);

    bool m_saveHistory = true;
    bool m_imagesShown = true, m_largeImages = false;
    LcEntityImages m_images{LcEntityImages::kSmall};
    QTreeWidgetItem *m_historyItem = nullptr;
    bool m_tickBoxes = false, m_rootHidden = false, m_multiple = false, m_sorted = true, m_dragScroll = false,
         m_clickPending = false;
    QTreeWidgetItem *m_anchor = nullptr, *m_clicked = nullptr;
    _LtEntityRef *m_answered = nullptr;
    unsigned m_pendingKeys = 0;
    bool m_renamePending = false;
    int m_renameTimer = 0;
    int m_scrollTimer = 0, m_scrollTicks = 0;
    QPoint m_scrollPoint;
    _LtEntityMask *m_filterMask, *m_selectionMask, *m_tickMask, *m_cutCopyMask;
    _LtEntityMask *m_imageMask, *m_refImageMask;
    TickBoxValueFunc m_tickValue = nullptr;
    TickBoxToggleFunc m_tickToggle = nullptr;
    HasTickBoxFunc m_hasTick = nullptr;
    std::unordered_multimap<_LtEntity *, QTreeWidgetItem *> m_items, m_linkItems;
    std::vector<QTreeWidgetItem *> m_cut;
    int m_clipboardListener = 0;
    LcEntityMenu::Runner m_menuRunner = LcEntityMenu::Exec;
    unsigned m_menuConfiguration = LcEntityMenu::kDefaultConfiguration;
    LcEntityMenuRecords::Func m_rclickFunc = nullptr;
    LfEntityDragRunner m_dragRunner;
    LfCompletionSender m_sender;
};

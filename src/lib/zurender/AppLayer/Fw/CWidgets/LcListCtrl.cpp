// The entity list control.
#include "CWidgets/LcListCtrl.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Api/LcWidget.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "OLE/LcOleEntityKeys.h"
#include "OLE/LcOleMoveServer.h"
#include "OLE/LfEntityDrag.h"
#include "OLE/LfEntityPaste.h"
#include "OLE/LfOleDataSource.h"
#include "CWidgets/LcEntityRenameDelegate.h"
#include "Utils/LfEntityHelpers.h"
#include "lidriver.h"
#include "Utils/LfVirtualKey.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <QApplication>
#include <QCollator>
#include <QMimeData>
#include <QCollatorSortKey>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <optional>
#include <vector>

namespace
{
// The value itself is the mask here, not the address of one, so it may be handed to LfEntityInMask
// but must not be dereferenced.
_LtEntityMask *const kAllKinds = reinterpret_cast<_LtEntityMask *>(5);
constexpr int kLargeIcon = 48, kSmallIcon = 16;
// The view-mode control's bit for the icon view.
constexpr uintptr_t kIconViewBit = 1;
// The item data role of the cut mark.
constexpr int kCutRole = Qt::UserRole + 2;
// How far the right button must move before it drags.
constexpr int kRightDragDistance = 4;
// Drop flags a control keeps in step with its expose styles.
constexpr unsigned kMoveDropFlag = 0x10, kLinkDropFlag = 0x20;

QString NameOf(_LtEntity *entity)
{
    return QString::fromStdString(LfEntityName(entity));
}

_LtEntity *ParentOf(_LtEntity *entity)
{
    return LfEntityParent(entity);
}

bool InMask(_LtEntityMask *mask, _LtEntity *entity)
{
    return LfEntityInMask(mask, entity) != 0;
}

QCollator &Collator()
{
    // One collator serves all items because sort keys can only be compared when they come from the
    // same collator settings.
    static QCollator collator;
    return collator;
}

// An item: its entity, whether it is the ".." item, and the sort key of
// its name, made once when the item is made.
class LcListItem : public QListWidgetItem
{
public:
    LcListItem(_LtEntity *entity, bool parentItem, const QString &text)
        : QListWidgetItem(text), m_parentItem(parentItem), m_key(Collator().sortKey(text))
    {
        // The item holds a bare pointer and does not own the entity; the rename delegate reads it
        // back through the same role.
        setData(LcListCtrl::kEntityRole, QVariant::fromValue(static_cast<void *>(entity)));
    }
    bool IsParentItem() const { return m_parentItem; }
    bool operator<(const QListWidgetItem &other) const override
    {
        // The cast relies on the list holding nothing but LcListItem objects, so new items must be
        // made through AddItem.
        const auto &that = static_cast<const LcListItem &>(other);
        // The ".." item sorts before everything else, which keeps it at index 0, where
        // LFM_ModifyStyle looks for it.
        if (m_parentItem != that.m_parentItem)
            return m_parentItem;
        return m_key.compare(that.m_key) < 0;
    }

private:
    bool m_parentItem;
    QCollatorSortKey m_key;
};

_LtEntity *EntityOf(const QListWidgetItem *item)
{
    // A null item gives a null entity, so callers may pass currentItem() or item() of an index out
    // of range directly.
    return item ? static_cast<_LtEntity *>(item->data(LcListCtrl::kEntityRole).value<void *>()) : nullptr;
}

_LtEntityRef *One(_LtEntity *entity)
{
    // The caller owns the new chain of one and must destroy it.
    return LiEntityRefPrepend(nullptr, entity);
}
} // namespace

LcListCtrl::LcListCtrl(QWidget *parent)
    : QListWidget(parent), m_refImageMask(kAllKinds), m_filterMask(kAllKinds), m_tickMask(kAllKinds),
      m_cutCopyMask(kAllKinds)
{
    m_skipLeaves = 1;
    setIconSize(QSize(m_large.Width(), kLargeIcon));
    setViewMode(QListView::IconMode);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    m_sender = LcOleMoveServer::SendCompletion;
    m_dragRunner = LfDefaultEntityDragRunner(this);
    // No click or key opens the label editor by itself; EditRename opens it explicitly.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The 2 passed on after a rename is the flag that LFM_EntityChanged reads as a changed name.
    setItemDelegate(new LcEntityRenameDelegate(
        kEntityRole, [this](_LtEntity *entity) { LFM_UpdateEntityChanged(entity, 2); }, this));
    setDragEnabled(true);
    // Any change of the clipboard that is not our cut undims the cut items.
    m_clipboardListener = LfAddClipboardListener([this] {
        // The zero leaves the clipboard alone, because it already holds the newer contents.
        if (m_cutList && !LfIsClipboardCut())
            CutCancel(nullptr, 0);
    });
}

LcListCtrl::~LcListCtrl()
{
    // The listener captures this object, so it is removed before the cut list it looks at is
    // destroyed.
    LfRemoveClipboardListener(m_clipboardListener);
    RevokeDropTarget();
    LiEntityRefDestroy(m_selectedList);
    LiEntityRefDestroy(m_cutList);
    LiEntityRefDestroy(m_answered);
}

_LtEntityRef *LcListCtrl::SelectedRef() const
{
    // The chain the parent selected comes first, then the single selected entity, and only then
    // the highlighted items. The result is a new chain, or null, which the caller must destroy.
    _LtEntityRef *chain = m_selectedList ? LfEntityRefCopy(m_selectedList, 0) : nullptr;
    if (!chain && m_selectedEntity)
        chain = One(m_selectedEntity);
    if (!chain)
        for (QListWidgetItem *it : selectedItems())
            chain = LiEntityRefPrepend(chain, EntityOf(it));
    return chain;
}

unsigned LcListCtrl::LFM_GetValue(unsigned id, LtData *value)
{
    constexpr LtNat32 kEntityList = 11;
    if (id != kSelectedValue || !value)
        return 2;
    // The chain handed out stays the list's own: it is valid until the next request for the value
    // or the end of the control, so a receiver that needs it longer must copy it.
    LiEntityRefDestroy(m_answered);
    m_answered = SelectedRef();
    value->type = kEntityList;
    value->value.ptr = m_answered;
    return 0;
}

bool LcListCtrl::Accepts(_LtEntity *entity, bool) const
{
    // The mask is tested first, so the filter function is not called for null or for a kind the
    // mask leaves out.
    if (!entity || !InMask(m_filterMask, entity))
        return false;
    return !m_filter || m_filter(entity) != 0;
}

void LcListCtrl::AddItem(_LtEntity *entity, bool parentItem)
{
    // The ".." item holds the entity it is made with, which InitList gives as the shown entity and
    // not its parent. Code that searches items by entity must therefore skip it.
    auto *item = new LcListItem(entity, parentItem, parentItem ? QStringLiteral("..") : NameOf(entity));
    // The list toggles tick boxes itself, through its functions: the view
    // must not flip them on a click.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    // Items without a box get no check state at all, and HitsTickBox tells them apart by that.
    if (!parentItem && m_tickBoxes && HasTickBox(entity)) {
        // A non-zero value is ticked.
        item->setCheckState(TickValue(entity) ? Qt::Checked : Qt::Unchecked);
    }
    if (m_imagesShown)
        item->setIcon(ItemIcon(entity, parentItem));
    addItem(item);
}

_LtImage *LcListCtrl::Replacement(_LtEntity *entity)
{
    LcWidgetListCtrl *widget = ListWidget();
    if (!widget)
        return nullptr;
    // The widget is shown the picture that would be used, the preview or else the class icon, and
    // may answer with another. Whoever calls this method destroys the image it returns.
    _LtImage *offered = LcEntityImages::Preview(entity);
    if (!offered)
        offered = LcEntityImages::ClassIcon(entity, LfEntityIsArchive(GetEntity()));
    return reinterpret_cast<_LtImage *>(widget->OnModifyImage(entity, reinterpret_cast<_image *>(offered)));
}

QIcon LcListCtrl::EntityIcon(_LtEntity *entity, _LtImage *replacement)
{
    // The class icon is the archive's when the list shows an archive.
    const bool archive = LfEntityIsArchive(GetEntity());
    // Both sizes go into one icon, so a change between icon and list view only has to set another
    // icon size.
    QIcon icon;
    icon.addPixmap(m_large.Picture(entity, replacement, archive, m_refImageMask));
    icon.addPixmap(m_small.Picture(entity, replacement, archive, m_refImageMask));
    return icon;
}

QIcon LcListCtrl::ItemIcon(_LtEntity *entity, bool parentItem)
{
    if (parentItem) {
        QIcon icon;
        icon.addPixmap(m_large.Parent());
        icon.addPixmap(m_small.Parent());
        return icon;
    }
    // The widget may give an image of its own in place of the preview,
    // destroyed once drawn.
    _LtImage *replacement = Replacement(entity);
    QIcon icon = EntityIcon(entity, replacement);
    // The pixmaps have been made by now, so the widget's image is no longer needed.
    if (replacement)
        LiImageDestroy(replacement);
    return icon;
}

unsigned LcListCtrl::UpdateEntityImage(_LtEntity *entity, int index, int redraw)
{
    QListWidgetItem *it = index >= 0 ? item(index) : nullptr;
    if (!m_imagesShown || !entity || !it)
        return 0;
    // Zeroed first, so that a read that sets nothing leaves the pointer null for the test below.
    LtData preview{};
    const unsigned status = LiEntityGetVariable(entity, 0x8040, &preview);
    _LtImage *replacement = Replacement(entity);
    // With neither a preview nor an image from the widget the item keeps its present icon, and the
    // caller gets the status of the read.
    if (!preview.value.ptr && !replacement)
        return status;
    it->setIcon(EntityIcon(entity, replacement));
    if (replacement)
        LiImageDestroy(replacement);
    if (redraw)
        viewport()->update(visualItemRect(it));
    return 0;
}

void LcListCtrl::Sort()
{
    // With sorting off the items stay in the order they were added, ".." first.
    if (!m_sortingOff)
        sortItems(Qt::AscendingOrder);
}

// With append at 0 the list is rebuilt from the entity's children; otherwise the entity itself is
// added as one more item. A null entity empties the list, unless appending.
unsigned LcListCtrl::InitList(_LtEntity *entity, int append)
{
    if (!entity) {
        if (!append)
            clear();
        return 0;
    }
    std::vector<_LtEntity *> sources;
    if (append) {
        // A refused entity leaves before anything is drawn or sorted.
        if (!Accepts(entity, true))
            return 0;
        sources.push_back(entity);
    } else {
        clear();
        // The kept class icons go with the old items, so the new ones are made from the current
        // images.
        m_large.Forget();
        m_small.Forget();
        bool anyPasses = false;
        for (_LtEntity *child : LfEntityChildren(entity)) {
            sources.push_back(child);
            // Only the mask counts here. Children that pass the mask but are refused by the filter
            // function still keep the entity itself from being shown in their place.
            anyPasses |= InMask(m_filterMask, child);
        }
        // A leaf, or an entity none of whose children passes the mask, is shown as its own single
        // item.
        if (m_showLeaves && (LiEntityIsLeaf(entity) || !anyPasses))
            sources.assign(1, entity);
    }
    setUpdatesEnabled(false);
    // With internal update on, ".." is left out at the entity that was set from outside. If A was
    // set and the user stepped into its child B, B shows ".." and A does not.
    if (!append && m_showParent && !(m_internalUpdate && entity == m_outside))
        AddItem(entity, true);
    for (_LtEntity *source : sources)
        if (Accepts(source, append != 0))
            AddItem(source, false);
    // One sort after all additions is enough, and painting stays off until it is done.
    Sort();
    setUpdatesEnabled(true);
    return 0;
}

int LcListCtrl::FindItem(_LtEntity *entity) const
{
    if (!entity)
        return -1;
    // The ".." item is passed over because it carries the shown entity, which would otherwise be
    // found as if it were one of its own children.
    for (int i = 0; i < count(); ++i)
        if (!IsParentItem(i) && EntityOf(item(i)) == entity)
            return i;
    return -1;
}

_LtEntity *LcListCtrl::EntityAt(int index) const
{
    return EntityOf(item(index));
}

bool LcListCtrl::IsParentItem(int index) const
{
    const auto *it = static_cast<const LcListItem *>(item(index));
    return it && it->IsParentItem();
}

unsigned LcListCtrl::ToggleCheckState(int index, _LtEntity *entity)
{
    QListWidgetItem *it = item(index);
    // A toggle function set through LFM_ModifyControl takes precedence; the widget is only looked
    // up when there is none, and with neither the click changes nothing.
    LcWidgetListCtrl *widget = m_tickToggle ? nullptr : ListWidget();
    if (!it || (!m_tickToggle && !widget))
        return 0;
    int changed = 0;
    const int value =
        m_tickToggle ? m_tickToggle(entity, &changed) : widget->OnTickBoxClick(entity, &changed);
    // The box follows the value answered, not the opposite of its former state, so a refused
    // toggle can leave it as it was. Whether the preview must be renewed is told separately
    // through changed.
    it->setCheckState(value ? Qt::Checked : Qt::Unchecked);
    if (changed)
        LFM_UpdatePreview(0);
    return 0;
}

_LtEntity *LcListCtrl::CurrentEntity() const
{
    // The head of the selected chain wins over the single entity, and both win over the view's
    // current item, which may differ when the selection was set by a message.
    if (m_selectedList)
        return m_selectedList->entity;
    if (m_selectedEntity)
        return m_selectedEntity;
    return EntityOf(currentItem());
}

unsigned LcListCtrl::UpdateSelection(int)
{
    const QList<QListWidgetItem *> selected = selectedItems();
    _LtEntityRef *chain = nullptr;
    if (selected.isEmpty()) {
        // With nothing highlighted the shown entity itself is reported as the selection.
        chain = One(GetEntity());
    } else {
        // Built in index order by prepending; the current item goes first.
        std::vector<std::pair<int, _LtEntity *>> rows;
        for (QListWidgetItem *it : selected)
            rows.push_back({row(it), EntityOf(it)});
        // With rows 1, 3 and 5 selected and 3 current, 1 and then 5 are prepended and 3 last, so
        // the chain reads 3, 5, 1.
        std::sort(rows.begin(), rows.end());
        for (const auto &[index, entity] : rows)
            if (item(index) != currentItem())
                chain = LiEntityRefPrepend(chain, entity);
        // The current item can be unselected, for instance after a Control click on it, and is
        // then left out.
        if (currentItem() && currentItem()->isSelected())
            chain = LiEntityRefPrepend(chain, EntityOf(currentItem()));
    }
    // The list names itself, so a parent that holds several lists knows
    // which one the selection came from.
    const unsigned answer = LFM_UpdateSelectEntity(chain, this);
    // The chain lives only for the call above; LFM_SelectEntity makes its own copy for that
    // reason.
    LiEntityRefDestroy(chain);
    return answer;
}

bool LcListCtrl::HitsTickBox(QListWidgetItem *it, const QPoint &point)
{
    if (!it || !it->data(Qt::CheckStateRole).isValid())
        return false;
    // The style is asked for the box with the item's real rectangle, text and features, since the
    // place of the box depends on the layout of the whole item.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualItemRect(it);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = it->text();
    const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    return box.contains(point);
}

void LcListCtrl::mousePressEvent(QMouseEvent *e)
{
    QListWidgetItem *hit = itemAt(e->position().toPoint());
    // A click on a tick box ends here: it neither changes the selection nor can begin a drag in
    // the base class.
    if (m_tickBoxes && e->button() == Qt::LeftButton && HitsTickBox(hit, e->position().toPoint())) {
        ToggleCheckState(row(hit), EntityOf(hit));
        return;
    }
    QListWidget::mousePressEvent(e);
    if (e->button() == Qt::RightButton) {
        m_rightPoint = e->position().toPoint();
        // The entity is remembered for mouseMoveEvent, which may start a right-button drag with
        // it; ".." cannot be dragged.
        m_rightEntity = hit && !static_cast<LcListItem *>(hit)->IsParentItem() ? EntityOf(hit) : nullptr;
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    // This has to follow the base class, which has just changed the highlighted items that are
    // read here.
    UpdateSelection(1);
    if (hit && static_cast<LcListItem *>(hit)->IsParentItem() && m_showParent)
        LFM_UpdateSelectParent(GetEntity());
}

void LcListCtrl::mouseMoveEvent(QMouseEvent *e)
{
    QListWidget::mouseMoveEvent(e);
    if (!(e->buttons() & Qt::RightButton) || !m_rightEntity)
        return;
    const QPoint moved = e->position().toPoint() - m_rightPoint;
    // The distance must be exceeded in one direction: a move by 4 and 3 pixels does nothing, one
    // by 5 and 0 starts the drag.
    if (std::abs(moved.x()) > kRightDragDistance || std::abs(moved.y()) > kRightDragDistance) {
        _LtEntity *entity = m_rightEntity;
        // Cleared before the drag, so that further moves during the same press do not start
        // another one.
        m_rightEntity = nullptr;
        // A right-button drag copies or links, never moves.
        DoADragDrop(entity, m_dragEffects & (kCopy | kLink));
    }
}

void LcListCtrl::startDrag(Qt::DropActions)
{
    // The base class is not called, so its own drag of item data does not take place; entities are
    // dragged instead.
    DoADragDrop(EntityOf(currentItem()), m_dragEffects & 7);
}

void LcListCtrl::mouseDoubleClickEvent(QMouseEvent *e)
{
    QListWidget::mouseDoubleClickEvent(e);
    // A double-click on empty space is ignored, although an entity may still be selected.
    if (itemAt(e->position().toPoint()))
        Step(false);
}

LcWidgetListCtrl *LcListCtrl::ListWidget() const
{
    LcApplication *app = LfApp();
    // The answer is null without an application or when the control belongs to a widget of another
    // class, so each caller needs a fallback. The lookup takes a non-const pointer, hence the
    // cast.
    return app ? dynamic_cast<LcWidgetListCtrl *>(app->WidgetFromWinObject(const_cast<LcListCtrl *>(this)))
               : nullptr;
}

bool LcListCtrl::HasTickBox(_LtEntity *entity) const
{
    // The mask has the first word, then the function set by the parent, then the widget; without
    // either of the last two, each entity in the mask has a box.
    if (!InMask(m_tickMask, entity))
        return false;
    if (m_hasTick)
        return m_hasTick(entity) != 0;
    LcWidgetListCtrl *widget = ListWidget();
    return !widget || widget->EntityHasTickBox(entity) != 0;
}

int LcListCtrl::TickValue(_LtEntity *entity) const
{
    if (m_tickValue)
        return m_tickValue(entity);
    LcWidgetListCtrl *widget = ListWidget();
    return widget ? widget->OnGetTickBoxValue(entity) : 0;
}

bool LcListCtrl::ReportsKey(const QKeyEvent &e) const
{
    const bool copyOrPaste =
        (e.modifiers() & Qt::ControlModifier) && (e.key() == Qt::Key_C || e.key() == Qt::Key_V);
    if (!copyOrPaste)
        return true;
    _LtEntity *current = CurrentEntity();
    // Control+C and Control+V are kept from the parent when the current entity is outside the cut
    // and copy mask; with no current entity they are reported.
    return !current || InMask(m_cutCopyMask, current);
}

void LcListCtrl::keyReleaseEvent(QKeyEvent *e)
{
    LFM_UpdateMessage(0x101, LfVirtualKey(*e));
    QListWidget::keyReleaseEvent(e);
}

void LcListCtrl::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        LFM_UpdateMessage(0x202, 0);
    QListWidget::mouseReleaseEvent(e);
}

void LcListCtrl::keyPressEvent(QKeyEvent *e)
{
    // The report goes up before the key is handled, so the parent still finds the selection as it
    // was before the key moved it.
    if (ReportsKey(*e))
        LFM_UpdateMessage(0x100, LfVirtualKey(*e));
    if (e->matches(QKeySequence::Copy)) {
        // Copying is the parent's (entities, not the label's text).
        e->accept();
        return;
    }
    // Enter steps into the current entity and does not reach the base class; without a current
    // entity it is handled like other keys.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && CurrentEntity()) {
        Step(true);
        return;
    }
    QListWidget::keyPressEvent(e);
    // Control+A selects every item only with multiple selection; the
    // selection then goes up as after an arrow key.
    const bool selectAll = e->matches(QKeySequence::SelectAll) && m_multiple;
    // Select all is treated as the Down key so that it shares the case that reports the selection.
    switch (selectAll ? Qt::Key_Down : e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        UpdateSelection(1);
        if (currentItem() && static_cast<LcListItem *>(currentItem())->IsParentItem() && m_showParent)
            LFM_UpdateSelectParent(GetEntity());
        break;
    default:
        break;
    }
}

// Stepping tells the parent first. Only a list that may not be set from outside and has internal
// update on then changes its own entity; otherwise the change is left to the parent.
void LcListCtrl::Step(bool byKey)
{
    const bool onParent = currentItem() && static_cast<LcListItem *>(currentItem())->IsParentItem();
    _LtEntity *root = GetEntity();
    if (onParent) {
        _LtEntity *up = ParentOf(root);
        // The shown entity has no parent, so there is nowhere to go.
        if (!up)
            return;
        _LtEntityRef *chain = One(up);
        // The step out names the list as where it came from.
        LFM_UpdateSetEntity(chain, this);
        LiEntityRefDestroy(chain);
        // A double-click on ".." stops at the entity set from outside, while a key may go above
        // it: with A set and B shown, the double-click leads back to A but no further.
        if (!CanSetEntity() && m_internalUpdate && (byKey || root != m_outside)) {
            // m_stepping lets LFM_SetEntity pass its CanSetEntity test and keeps it from moving
            // m_outside; it must be cleared again, or later messages would count as steps.
            m_stepping = true;
            LFM_SetEntity(up, 1);
            m_stepping = false;
        }
        return;
    }
    _LtEntity *entity = CurrentEntity();
    if (!entity)
        return;
    // The parent receives the whole selection, whereas the list itself can only step into its
    // first entity below.
    _LtEntityRef *chain = m_selectedList ? LfEntityRefCopy(m_selectedList, 0) : One(entity);
    LFM_UpdateSetEntity(chain, m_selectedEntity);
    LiEntityRefDestroy(chain);
    if (!CanSetEntity() && m_internalUpdate) {
        m_stepping = true;
        LFM_SetEntity(entity, 1);
        m_stepping = false;
    }
}

void LcListCtrl::RemoveItem(int index)
{
    // A cut entity leaving the list ends the cut.
    CutCancel(EntityAt(index), 1);
    // takeItem only detaches the item, so it is deleted here. The cut is ended first because that
    // call still reads the entity from the item.
    delete takeItem(index);
    if (count() > 0) {
        // The neighbour that moved up is reported as selected, or the new last item: removing
        // index 2 of three items gives 1, removing index 1 gives 1 as well.
        const int next = index < count() ? index : index - 1;
        _LtEntityRef *chain = One(EntityAt(next));
        LFM_UpdateSelectEntity(chain, nullptr);
        LiEntityRefDestroy(chain);
    } else {
        LFM_SelectEntity(static_cast<_LtEntity *>(nullptr), nullptr);
    }
}

unsigned LcListCtrl::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    // Only styles named in either argument are touched. A bit present in both counts as added,
    // because the test below looks at add alone.
    const unsigned long long named = remove | add;
    auto on = [&](unsigned long long bit) { return (add & bit) != 0; };
    if (named & kTickBoxes) {
        m_tickBoxes = on(kTickBoxes);
        // An inactive list only notes the style; its items are made when LFM_SetActive makes it
        // active with an update.
        if (IsActive())
            UpdateControls();
    }
    if (named & kShowParent) {
        const bool was = m_showParent;
        m_showParent = on(kShowParent);
        // Showing ".." needs a rebuild because InitList decides whether it belongs there; hiding
        // it only takes away item 0.
        if (m_showParent && !was && IsActive())
            UpdateControls();
        else if (!m_showParent && was && count() > 0 && IsParentItem(0))
            delete takeItem(0);
    }
    if (named & kDragAccept) {
        m_acceptDrops = on(kDragAccept);
        // Drop positions are in viewport coordinates, the ones itemAt expects in ODTInDragDrop.
        if (m_acceptDrops)
            RegisterDropTarget(viewport());
        else
            RevokeDropTarget();
    }
    if (named & kShowLeaves)
        m_showLeaves = on(kShowLeaves);
    if (named & kInternalUpdate)
        m_internalUpdate = on(kInternalUpdate);
    if (named & kMultipleSelection) {
        m_multiple = on(kMultipleSelection);
        setSelectionMode(m_multiple ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);
        SetEntityMode(m_multiple ? 2 : 0);
    }
    if (named & kSortingOff)
        m_sortingOff = on(kSortingOff);
    if ((named & kShowImages) && on(kShowImages) != m_imagesShown) {
        m_imagesShown = on(kShowImages);
        if (IsActive())
            UpdateControls();
    }
    // Wider pictures, with the light badges of materials beside their
    // previews; every item's picture is made anew.
    if ((named & kSignificantOverlays) && on(kSignificantOverlays) != m_large.SignificantOverlays()) {
        m_large.SetSignificantOverlays(on(kSignificantOverlays));
        m_small.SetSignificantOverlays(on(kSignificantOverlays));
        const bool icons = viewMode() == QListView::IconMode;
        // The icon size must follow the new picture width, 58 by 48 in the icon view or 19 by 16
        // in the list view, or the wider pictures would be scaled down.
        setIconSize(icons ? QSize(m_large.Width(), kLargeIcon) : QSize(m_small.Width(), kSmallIcon));
        if (IsActive())
            UpdateControls();
    }
    if (named & kDragLeave)
        m_dragLeave = on(kDragLeave);
    if (named & kExposeMove)
        SetExtraDropFlag(kMoveDropFlag, on(kExposeMove));
    if (named & kExposeLink)
        SetExtraDropFlag(kLinkDropFlag, on(kExposeLink));
    // The base class gets the same bits, including those handled above.
    return LcMsgMap::LFM_ModifyStyle(remove, add);
}

// Depending on id, value is a mask, a function or a set of bits carried in a pointer, so it must
// be cast exactly as the matching case does.
unsigned LcListCtrl::LFM_ModifyControl(unsigned id, void *value, int children)
{
    switch (id) {
    case kFilterMaskControl:
        // An unchanged mask causes no rebuild, which would lose the highlighted items.
        if (static_cast<_LtEntityMask *>(value) != m_filterMask) {
            m_filterMask = static_cast<_LtEntityMask *>(value);
            UpdateControls();
        }
        break;
    case kTickValueControl:
        m_tickValue = reinterpret_cast<TickBoxValueFunc>(value);
        break;
    case kTickToggleControl:
        m_tickToggle = reinterpret_cast<TickBoxToggleFunc>(value);
        break;
    case kHasTickControl:
        m_hasTick = reinterpret_cast<HasTickBoxFunc>(value);
        break;
    case kTickMaskControl:
        m_tickMask = static_cast<_LtEntityMask *>(value);
        break;
    case kCutCopyMaskControl:
        m_cutCopyMask = static_cast<_LtEntityMask *>(value);
        break;
    case kRefImageMaskControl:
        // Only pictures made from now on use the new mask; existing items keep theirs until their
        // icon is made again.
        m_refImageMask = static_cast<_LtEntityMask *>(value);
        break;
    // The value is a set of bits: 5 gives the icon view with images at 48, 4 the list view with
    // images at 16, and 1 the icon view without images.
    case kViewModeControl: {
        constexpr uintptr_t kImagesBit = 4;
        const bool images = reinterpret_cast<uintptr_t>(value) & kImagesBit;
        if (images != m_imagesShown) {
            m_imagesShown = images;
            if (IsActive())
                UpdateControls();
        }
        const bool icons = reinterpret_cast<uintptr_t>(value) & kIconViewBit;
        setViewMode(icons ? QListView::IconMode : QListView::ListMode);
        setIconSize(icons ? QSize(m_large.Width(), kLargeIcon) : QSize(m_small.Width(), kSmallIcon));
        break;
    }
    case kDragEffectsControl:
        // Kept as given; the bits are narrowed where a drag starts, to copy and link for the right
        // button.
        m_dragEffects = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
        break;
    case kMenuConfControl:
        m_menuConfiguration = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
        break;
    case kRClickMenuFuncControl:
        m_rclickFunc = reinterpret_cast<LcEntityMenuRecords::Func>(value);
        break;
    case kAcceptEffectsControl:
        m_acceptedEffects = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
        break;
    case kFilterFuncControl:
        if (reinterpret_cast<EntityFilterFunc>(value) != m_filter) {
            m_filter = reinterpret_cast<EntityFilterFunc>(value);
            UpdateControls();
        }
        break;
    default:
        break;
    }
    return LcMsgMap::LFM_ModifyControl(id, value, children);
}

unsigned LcListCtrl::LFM_SetActive(int active, int update)
{
    LcMsgMap::LFM_SetActive(active, update);
    // Changes made while the list was inactive become visible here.
    if (active && update)
        UpdateControls();
    return 0;
}

unsigned LcListCtrl::LFM_SetEntity(_LtEntity *entity, int update)
{
    // Setting the shown entity again does nothing, so its items and selection survive. A list that
    // may not be set from outside accepts a new entity only during its own step.
    if ((entity && IsCurrentEntity(entity)) || !(m_stepping || CanSetEntity()))
        return 0;
    if (!entity) {
        SetEntity(nullptr);
        m_outside = nullptr;
        if (update)
            clear();
        return 0;
    }
    // A leaf is refused unless leaves may be shown; the list then keeps its present entity.
    if (LiEntityIsLeaf(entity) && !m_showLeaves)
        return 0;
    SetEntity(entity);
    // Only an entity set by others marks the level at which ".." is hidden and a double-click on
    // it stops.
    if (!m_stepping)
        m_outside = GetEntity();
    if (update && IsActive())
        UpdateControls();
    return 0;
}

unsigned LcListCtrl::LFM_SetEntity(_LtEntityRef *chain, int update)
{
    return LFM_SetEntity(chain ? chain->entity : nullptr, update);
}

unsigned LcListCtrl::LFM_SelectEntity(_LtEntity *entity, void *sender)
{
    // A single entity and a chain exclude each other: each form of LFM_SelectEntity drops what the
    // other one stored.
    m_selectedEntity = entity;
    LiEntityRefDestroy(m_selectedList);
    m_selectedList = nullptr;
    const int index = FindItem(entity);
    if (index < 0) {
        // An entity without an item is forgotten, except the shown one, which UpdateSelection
        // reports when nothing is highlighted.
        if (entity != GetEntity())
            m_selectedEntity = nullptr;
        return 0;
    }
    clearSelection();
    QListWidgetItem *it = item(index);
    // Another window's selection only moves the focus here.
    if (sender && sender != this)
        setCurrentItem(it, QItemSelectionModel::NoUpdate);
    else
        setCurrentItem(it, QItemSelectionModel::ClearAndSelect);
    scrollToItem(it);
    return 0;
}

unsigned LcListCtrl::LFM_SelectEntity(_LtEntityRef *chain, void *sender)
{
    m_selectedEntity = nullptr;
    LiEntityRefDestroy(m_selectedList);
    // The list keeps its own copy, so the sender remains free to destroy the chain after the call.
    m_selectedList = LfEntityRefCopy(chain, 0);
    // When the list sent the selection itself, its items are already highlighted, and setting them
    // again would only disturb the view.
    if (m_selectedList && sender == this)
        return 0;
    clearSelection();
    for (_LtEntityRef *n = m_selectedList; n; n = n->next)
        if (const int index = FindItem(n->entity); index >= 0) {
            item(index)->setSelected(true);
            // The Select flag adds to the highlighted items instead of replacing them; the last
            // entity found becomes the current item.
            setCurrentItem(item(index), QItemSelectionModel::Select);
        }
    return 0;
}

unsigned LcListCtrl::LFM_AddEntity(_LtEntity *parent, _LtEntity *entity)
{
    if (!parent || !IsCurrentEntity(parent))
        return 0;
    // A single item holding the shown entity itself has to give way to its first child, so the
    // list is rebuilt instead of extended.
    if (count() == 0 || (m_showLeaves && count() == 1 && EntityAt(0) == GetEntity()))
        UpdateControls();
    else
        InitList(entity, count());
    return LFM_SelectEntity(entity, nullptr);
}

unsigned LcListCtrl::LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity)
{
    if (NoteRemove(parent, entity))
        return 0;
    if (const int index = FindItem(entity); index >= 0)
        RemoveItem(index);
    return 0;
}

unsigned LcListCtrl::LFM_DeleteEntity(_LtEntity *entity, const char *)
{
    // When DropEntity reports that the deletion concerned it, the whole content is renewed;
    // otherwise only the entity's own item goes.
    if (DropEntity(entity)) {
        UpdateControls();
        return 0;
    }
    if (const int index = FindItem(entity); index >= 0)
        RemoveItem(index);
    return 0;
}

unsigned LcListCtrl::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    if (!IsActive())
        return 0;
    constexpr unsigned kNameChanged = 2, kTreeChanged = 0x20000;
    // A changed tree below the shown entity can add or remove children, so single items are not
    // enough to update.
    if (entity && (flags & kTreeChanged) && entity == GetEntity()) {
        UpdateControls();
        return 0;
    }
    constexpr unsigned kImageChanged = 4;
    if (!entity) {
        if (flags & kImageChanged) {
            // No entity means all of them. The items are updated without redrawing, and one
            // repaint follows at the end.
            for (int i = 0; i < count(); ++i)
                if (!IsParentItem(i))
                    UpdateEntityImage(EntityOf(item(i)), i, 0);
            viewport()->repaint();
        }
        return 0;
    }
    const int index = FindItem(entity);
    if (index >= 0 && (flags & kNameChanged))
        item(index)->setText(NameOf(entity));
    if (index >= 0 && (flags & kImageChanged))
        UpdateEntityImage(entity, index, 1);
    return 0;
}

_LtEntity *LcListCtrl::ODTDragEnter(const QPoint &point)
{
    return ODTInDragDrop(point);
}

_LtEntity *LcListCtrl::ODTInDragDrop(const QPoint &point)
{
    if (!m_acceptDrops)
        return nullptr;
    QListWidgetItem *it = itemAt(point);
    // Empty space and ".." both stand for the shown entity as drop target; over any other item
    // that item's entity is the target.
    if (!it || static_cast<LcListItem *>(it)->IsParentItem())
        return GetEntity();
    return EntityOf(it);
}

unsigned LcListCtrl::ODTAddLcObjects(_LtEntity *target, _LtEntity *entity, unsigned flags)
{
    // A move takes the entity out of its parent; the rest the parent adds.
    if (flags & kMove)
        return LiEntitySetEntity(target, entity, nullptr, 0x30000) & 2;
    return LFM_UpdateAddEntity(target, entity);
}

bool LcListCtrl::event(QEvent *e)
{
    // Framework messages arrive as Qt events; one that is delivered here must not go on to the
    // view.
    if (DeliverFrameworkMessage(e))
        return true;
    return QListWidget::event(e);
}

bool LcListCtrl::IsCutItem(int index) const
{
    const QListWidgetItem *it = item(index);
    return it && it->data(kCutRole).toBool();
}

unsigned LcListCtrl::EditCopy(_LtEntityRef *list)
{
    return LfCopyEntitiesToClipboard(list, 1, 0) ? 0 : 0x40000002;
}

unsigned LcListCtrl::EditCut(_LtEntityRef *list)
{
    if (!LfCutEntitiesToClipboard(list))
        return 0;
    // The order matters: the new entities are on the clipboard already, so the older cut is
    // undimmed without emptying it, and only then is the new list stored.
    CutCancel(nullptr, 0);
    m_cutList = LfEntityRefCopy(list, 0);
    for (_LtEntityRef *n = m_cutList; n; n = n->next)
        if (const int index = FindItem(n->entity); index >= 0) {
            QListWidgetItem *it = item(index);
            it->setData(kCutRole, true);
            it->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
        }
    return 0;
}

unsigned LcListCtrl::LFM_CutEntity(_LtEntity *entity)
{
    _LtEntityRef *one = One(entity);
    const unsigned answer = EditCut(one);
    LiEntityRefDestroy(one);
    return answer;
}

unsigned LcListCtrl::CutCancel(_LtEntity *entity, int empty)
{
    if (!m_cutList)
        return 0;
    // With an entity given, the cut ends only if that entity is part of it, but then as a whole:
    // after cutting A and B, removing A undims B too.
    if (entity) {
        bool listed = false;
        for (_LtEntityRef *n = m_cutList; n; n = n->next)
            listed |= n->entity == entity;
        if (!listed)
            return 0;
    }
    for (int i = 0; i < count(); ++i)
        if (IsCutItem(i)) {
            item(i)->setData(kCutRole, false);
            // An invalid variant removes the colour set by EditCut, so the item follows the
            // palette again.
            item(i)->setData(Qt::ForegroundRole, QVariant());
        }
    LiEntityRefDestroy(m_cutList);
    // Must be null before the clipboard is emptied, because the clipboard listener looks at
    // m_cutList and would otherwise end the same cut a second time.
    m_cutList = nullptr;
    if (empty)
        LfEmptyClipboard(this);
    return 0;
}

unsigned LcListCtrl::EditPaste(int index)
{
    // A negative index pastes into the shown entity.
    return PasteEntity(index >= 0 ? EntityAt(index) : GetEntity());
}

unsigned LcListCtrl::PasteEntity(_LtEntity *target)
{
    return LfPasteEntities(this, this, target, true, m_sender);
}

unsigned LcListCtrl::DoADragDrop(_LtEntity *entity, unsigned effects)
{
    if (!m_dragLeave)
        return 0;
    // A selected chain is dragged as a whole, in place of the one entity under the mouse.
    _LtEntityRef *dragged =
        m_selectedList ? LfEntityRefCopy(m_selectedList, 0) : (entity ? One(entity) : nullptr);
    LfDoEntityDrag(this, dragged, effects, m_dragRunner);
    LiEntityRefDestroy(dragged);
    return 0;
}

long LcListCtrl::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                 unsigned)
{
    if (!widget)
        return 0x40000002;
    constexpr unsigned short kListType = 5;
    widget->SetBaseType(kListType);
    // The Qt parent owns the new list; the widget is only told about the window.
    auto *list = new LcListCtrl(static_cast<QWidget *>(parent));
    list->setWindowTitle(QString::fromUtf8(title ? title : ""));
    list->show();
    widget->SetWindow(list);
    return 0;
}

unsigned LcListCtrl::EditRename(_LtEntity *entity)
{
    const int index = FindItem(entity);
    // The ".." item has no index here, so it cannot be renamed.
    if (index < 0)
        return 0x40000002;
    QListWidgetItem *it = item(index);
    // List items are not editable by default, and the view opens no editor without this flag. The
    // delegate's setModelData then carries out the rename.
    it->setFlags(it->flags() | Qt::ItemIsEditable);
    setFocus();
    editItem(it);
    return 0;
}

void LcListCtrl::contextMenuEvent(QContextMenuEvent *e)
{
    OnRclick(viewport()->mapFromGlobal(e->globalPos()));
}

// The method first reports the selection, builds the menu for it, adds the widget's records, runs
// the menu and then carries out the choice. It returns the chosen command, or 0 when there was
// none.
unsigned LcListCtrl::OnRclick(const QPoint &point)
{
    // The parent may answer this by setting the selection, so it has to come before SelectedRef
    // reads it.
    UpdateSelection(1);
    LcEntityMenu::Request request;
    request.configuration = m_menuConfiguration;
    request.root = GetEntity();
    request.list = true;
    request.cutCopyMask = m_cutCopyMask;
    // The selection, else the root alone (with the entity commands greyed).
    _LtEntityRef *targets = SelectedRef();
    for (_LtEntityRef *n = targets; n; n = n->next)
        request.targets.push_back(n->entity);
    request.agrees = [this, targets](unsigned command) {
        int answer = 0;
        // The parent agrees only if the message itself answers 0 and the answer it filled in is
        // not zero; an unanswered question counts as no.
        return LFM_UpdateCanDoEntityOp(targets, &answer, static_cast<int>(command)) == 0 && answer != 0;
    };
    QMenu *popup = nullptr;
    std::unique_ptr<QMenu> menu = LcEntityMenu::Build(request, &popup);
    // Optional, so that the records can be ended at a chosen moment further down, before the menu
    // goes.
    std::optional<LcEntityMenuRecords> records;
    if (menu) {
        _rclickmenu *array = nullptr;
        const unsigned count = WidgetMenuRecords(&array);
        constexpr unsigned kRecordNotice = 8016;
        if (count && array)
            records.emplace(popup, array, count, targets, this, kRecordNotice);
    }
    unsigned command = 0;
    if (menu)
        command = m_menuRunner ? m_menuRunner(popup, viewport()->mapToGlobal(point)) : 0;
    // The index is -1 without targets or when the first has no item; Paste and New then go to the
    // shown entity.
    const int targetIndex = targets ? FindItem(targets->entity) : -1;
    switch (command) {
    case LcEntityMenu::kCut:
        EditCut(targets);
        break;
    case LcEntityMenu::kCopy:
        EditCopy(targets);
        break;
    case LcEntityMenu::kPaste:
        EditPaste(targetIndex);
        break;
    case LcEntityMenu::kDelete:
        LFM_UpdateDeleteEntity(targets);
        break;
    case LcEntityMenu::kRename:
        LFM_UpdateRenameEntity(targets, this);
        break;
    case LcEntityMenu::kNew:
        LFM_UpdateNewEntity(targetIndex >= 0 ? EntityAt(targetIndex) : GetEntity(),
                            reinterpret_cast<_LtEntityMask *>(5), this);
        break;
    case LcEntityMenu::kSave:
        EditSave(targets);
        break;
    case LcEntityMenu::kEdit:
        // The selection goes up to be edited, as a step into it does.
        if (_LtEntityRef *chain = m_selectedList     ? LfEntityRefCopy(m_selectedList, 0)
                                  : m_selectedEntity ? One(m_selectedEntity)
                                                     : nullptr) {
            LFM_UpdateSetEntity(chain, m_selectedEntity);
            LiEntityRefDestroy(chain);
        }
        break;
    case LcEntityMenu::kRegenerate:
    case LcEntityMenu::kApply:
        // Carried out once the menu's records are cleaned up.
        break;
    default:
        // Ids outside the standard commands may belong to a record; 0 matches none, since the
        // records' ids start at 11500.
        if (records)
            records->Dispatch(command);
        break;
    }
    // The records still use the popup and the targets in their clean-up, so this must come before
    // the targets are destroyed and the menu leaves scope.
    records.reset();
    if (command == LcEntityMenu::kRegenerate)
        RegenImage(targets);
    else if (command == LcEntityMenu::kApply)
        Attach(targets);
    LiEntityRefDestroy(targets);
    return command;
}

unsigned LcListCtrl::RegenImage(_LtEntityRef *list)
{
    unsigned answer = 0;
    for (_LtEntityRef *n = list; n; n = n->next) {
        if (!n->entity)
            continue;
        answer = LfEntityRegenerateImage(n->entity);
        if (answer == 0)
            if (LcApplication *app = LfApp())
                app->EntityChanged(n->entity, 4);
    }
    // The answer is that of the last entity, not a sum over the chain as in EditSave.
    return answer;
}

unsigned LcListCtrl::EditSave(_LtEntityRef *list)
{
    unsigned answer = 0;
    for (_LtEntityRef *n = list; n; n = n->next)
        if (n->entity)
            answer |= LFM_UpdateSaveEntity(n->entity, this);
    return answer;
}

unsigned LcListCtrl::Attach(_LtEntityRef *list)
{
    constexpr unsigned kNotHandled = 2;
    LcWidgetListCtrl *widget = ListWidget();
    LcApplication *app = LfApp();
    LcCallBackHandler *host = app ? app->GetCallBackHandler() : nullptr;
    unsigned answer = 0;
    for (_LtEntityRef *n = list; n; n = n->next) {
        if (!n->entity)
            continue;
        // The widget may deal with an entity itself. An answer of 0 ends it there, while one with
        // bit 2 set, or having no widget, passes the entity to the call-back handler.
        if (widget && !(widget->OnApplyEntity(n->entity) & kNotHandled))
            continue;
        if (host)
            answer |= host->ApplyEntity(n->entity);
    }
    return answer;
}

unsigned LcListCtrl::WidgetMenuRecords(_rclickmenu **records)
{
    *records = nullptr;
    // A function set by the parent replaces the widget's own menu commands instead of adding to
    // them.
    if (m_rclickFunc)
        return m_rclickFunc(records, this);
    LcApplication *app = LfApp();
    auto *widget = app ? dynamic_cast<LcWidgetListCtrl *>(app->WidgetFromWinObject(this)) : nullptr;
    return widget ? widget->OnRClickMenu(records, this) : 0;
}

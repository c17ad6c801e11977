// The entity tree control.
#include "CWidgets/LcTreeCtrl.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Api/LcWidget.h"
#include "Widgets/LcTreeHistory.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "OLE/LfEntityPaste.h"
#include "OLE/LcOleMoveServer.h"
#include "OLE/LfOleDataSource.h"
#include "CWidgets/LcEntityImages.h"
#include "CWidgets/LcEntityRenameDelegate.h"
#include "Utils/LfEntityHelpers.h"
#include "Utils/LfImage.h"
#include "Utils/LfVirtualKey.h"
#include "lidriver.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <QApplication>
#include <QCollator>
#include <QCollatorSortKey>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimerEvent>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

namespace
{
// A number cast to a mask pointer, not an object: it is handed on and compared, and must not be
// dereferenced.
_LtEntityMask *const kAllKinds = reinterpret_cast<_LtEntityMask *>(5);
constexpr int kExpandedOnceRole = Qt::UserRole + 2, kCutRole = Qt::UserRole + 3;
constexpr unsigned kMoveDropFlag = 0x10, kLinkDropFlag = 0x20;

QString NameOf(_LtEntity *entity)
{
    return QString::fromStdString(LfEntityName(entity));
}

bool InMask(_LtEntityMask *mask, _LtEntity *entity)
{
    return LfEntityInMask(mask, entity) != 0;
}

// A link stands for another entity: the kit answers its own type beside
// the target's; an unresolved link's target type is 0.
bool IsLink(_LtEntity *entity)
{
    LtNat32 own = 0;
    LiEntityGetType(entity, &own);
    return own != 0;
}

bool IsUnresolvedLink(_LtEntity *entity)
{
    LtNat32 own = 0;
    return LiEntityGetType(entity, &own) == 0 && own != 0;
}

_LtEntity *TargetOf(_LtEntity *link)
{
    return LfEntityTarget(link);
}

std::vector<_LtEntity *> Children(_LtEntity *entity)
{
    return LfEntityChildren(entity);
}

QCollator &Collator()
{
    static QCollator collator;
    return collator;
}

// An item whose siblings are ordered by the collation of their labels; the
// sort key is made once per label, not once per comparison.
class LcTreeItem : public QTreeWidgetItem
{
public:
    void setData(int column, int role, const QVariant &value) override
    {
        QTreeWidgetItem::setData(column, role, value);
        // setText arrives here through the display role, so a renamed label gets a new key. The
        // item is not moved among its siblings by this.
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            m_key = Collator().sortKey(text(0));
    }
    bool operator<(const QTreeWidgetItem &other) const override
    {
        // The cast relies on the tree holding LcTreeItem objects and no plain QTreeWidgetItem;
        // MakeItem is where they are created.
        return m_key.compare(static_cast<const LcTreeItem &>(other).m_key) < 0;
    }
    bool Before(const LcTreeItem &other) const { return m_key.compare(other.m_key) < 0; }

private:
    // QCollatorSortKey has no default constructor, so an item without a label starts with the key
    // of an empty string.
    QCollatorSortKey m_key = Collator().sortKey(QString());
};

constexpr unsigned kRebuildImagesNotice = 125, kImageChanged = 4;

// The edge band, in pixels, in which a hovering drag scrolls the tree.
constexpr int kScrollBand = 16;
constexpr int kScrollInterval = 100;
} // namespace

LcTreeCtrl::LcTreeCtrl(QWidget *parent)
    : QTreeWidget(parent), m_filterMask(kAllKinds), m_selectionMask(kAllKinds), m_tickMask(kAllKinds),
      m_cutCopyMask(kAllKinds), m_imageMask(kAllKinds), m_refImageMask(kAllKinds)
{
    setHeaderHidden(true);
    setIconSize(QSize(m_images.Width(), m_images.Size()));
    // The view selects nothing itself: the tree's own rules decide.
    setSelectionMode(QAbstractItemView::NoSelection);
    // Children are read from the kit when an item is first opened, not when it is made.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { OpenOnce(item); });
    // What a collapse hides leaves the selection.
    connect(this, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *item) {
        // Walks the whole subtree with its own stack in place of recursion. The collapsed item
        // itself keeps its selection state; its descendants lose theirs.
        std::vector<QTreeWidgetItem *> below{item};
        while (!below.empty()) {
            QTreeWidgetItem *at = below.back();
            below.pop_back();
            for (int i = 0; i < at->childCount(); ++i) {
                at->child(i)->setSelected(false);
                below.push_back(at->child(i));
            }
        }
    });
    m_dragRunner = LfDefaultEntityDragRunner(this);
    m_sender = LcOleMoveServer::SendCompletion;
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The 2 sent after a rename is the bit that LFM_EntityChanged reads as a changed name.
    setItemDelegate(new LcEntityRenameDelegate(
        kEntityRole, [this](_LtEntity *entity) { LFM_UpdateEntityChanged(entity, 2); }, this));
    setDragEnabled(true);
    // Drags over the items reach the drop-target mixin.
    RegisterDropTarget(viewport());
    // When the clipboard stops holding a cut, the greyed items return to normal. The argument 0
    // leaves the clipboard alone, since its content now comes from elsewhere. The callback
    // captures this, so the destructor has to remove it.
    m_clipboardListener = LfAddClipboardListener([this] {
        if (!m_cut.empty() && !LfIsClipboardCut())
            CutCancel(0);
    });
}

// The history is gathered here because the QTreeWidget base destroys the items after this body. If
// AttachHistory does not answer 0, the history is still this function's to delete.
LcTreeCtrl::~LcTreeCtrl()
{
    // The widget keeps what was expanded for the next tree it shows.
    if (m_saveHistory)
        if (LcWidgetTreeCtrl *widget = TreeWidget())
            if (LcTreeHistory *history = CreateTreeHistory(nullptr, nullptr))
                if (widget->AttachHistory(history, 0) != 0)
                    delete history;
    StopRenameTimer();
    StopAutoScroll();
    LiEntityRefDestroy(m_answered);
    LfRemoveClipboardListener(m_clipboardListener);
    RevokeDropTarget();
}

_LtEntity *LcTreeCtrl::EntityOf(const QTreeWidgetItem *item)
{
    return item ? static_cast<_LtEntity *>(item->data(0, kEntityRole).value<void *>()) : nullptr;
}

bool LcTreeCtrl::ExpandedOnce(const QTreeWidgetItem *item) const
{
    return item && item->data(0, kExpandedOnceRole).toBool();
}

bool LcTreeCtrl::IsSelectable(const QTreeWidgetItem *item) const
{
    return item && InMask(m_selectionMask, EntityOf(item));
}

bool LcTreeCtrl::IsCutItem(const QTreeWidgetItem *item) const
{
    return item && item->data(0, kCutRole).toBool();
}

bool LcTreeCtrl::Passes(_LtEntity *entity) const
{
    // An unresolved link is shown whatever the filter says; anything else has to be in the mask.
    return IsUnresolvedLink(entity) || InMask(m_filterMask, entity);
}

bool LcTreeCtrl::HasShownChild(_LtEntity *entity) const
{
    for (_LtEntity *child : Children(entity))
        if (InMask(m_filterMask, child))
            return true;
    return false;
}

void LcTreeCtrl::Index(QTreeWidgetItem *item)
{
    _LtEntity *entity = EntityOf(item);
    // A multimap, because one entity can have several items, for example under its archive and
    // again under a link to that archive. A link is also filed under its target, so that a change
    // to the target finds the link's item too.
    m_items.emplace(entity, item);
    if (IsLink(entity))
        if (_LtEntity *target = TargetOf(entity))
            m_linkItems.emplace(target, item);
}

void LcTreeCtrl::Unindex(QTreeWidgetItem *item)
{
    // Searches by item and not by target, so the entry is found even if the link points elsewhere
    // than it did when it was indexed. The price is a walk over the whole map.
    auto drop = [item](std::unordered_multimap<_LtEntity *, QTreeWidgetItem *> &map) {
        for (auto it = map.begin(); it != map.end();)
            it = it->second == item ? map.erase(it) : std::next(it);
    };
    _LtEntity *entity = EntityOf(item);
    auto range = m_items.equal_range(entity);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == item) {
            m_items.erase(it);
            break;
        }
    if (IsLink(entity))
        drop(m_linkItems);
    // The item is about to be deleted, so the raw pointers kept to it must go as well. The
    // recursion below does the same for its descendants, which die with it.
    m_cut.erase(std::remove(m_cut.begin(), m_cut.end(), item), m_cut.end());
    if (m_anchor == item)
        m_anchor = nullptr;
    if (m_clicked == item)
        m_clicked = nullptr;
    if (m_historyItem == item)
        m_historyItem = nullptr;
    for (int i = 0; i < item->childCount(); ++i)
        Unindex(item->child(i));
}

// With insert false the item is made and indexed but belongs to no tree yet; the caller must pass
// it to InsertItems, as the batch builders do.
QTreeWidgetItem *LcTreeCtrl::MakeItem(_LtEntity *entity, QTreeWidgetItem *parent, bool insert)
{
    auto *item = new LcTreeItem;
    // The label has to be set before insertion, because it makes the sort key by which InsertItems
    // finds the place.
    item->setText(0, NameOf(entity));
    item->setData(0, kEntityRole, QVariant::fromValue(static_cast<void *>(entity)));
    // The tree toggles tick boxes itself, through its functions: the view
    // must not flip them on a click.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    if (m_tickBoxes && HasTickBox(entity)) {
        // A non-zero value is ticked, as in the list.
        item->setCheckState(0, TickValue(entity) ? Qt::Checked : Qt::Unchecked);
    }
    SetItemImage(item);
    // The expander is shown without creating children. An archive or an unresolved link gets one
    // even when it has nothing to show yet.
    const bool expandable = LfEntityIsArchive(entity) || IsUnresolvedLink(entity) || HasShownChild(entity);
    item->setChildIndicatorPolicy(expandable ? QTreeWidgetItem::ShowIndicator
                                             : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    if (insert)
        InsertItems(parent, {item});
    Index(item);
    return item;
}

// Takes one of three ways. Unsorted items are appended as they come; a sorted batch for an empty
// level is ordered and added in one go; a sorted batch joining existing siblings is split into
// single inserts, each placed by binary search.
void LcTreeCtrl::InsertItems(QTreeWidgetItem *parent, QList<QTreeWidgetItem *> items)
{
    auto count = [&] { return parent ? parent->childCount() : topLevelItemCount(); };
    auto at = [&](int i) { return static_cast<LcTreeItem *>(parent ? parent->child(i) : topLevelItem(i)); };
    if (!m_sorted || items.size() != 1) {
        // Unsorted items keep the kit's order; a batch is ordered once.
        if (m_sorted)
            std::stable_sort(items.begin(), items.end(), [](QTreeWidgetItem *a, QTreeWidgetItem *b) {
                return static_cast<LcTreeItem *>(a)->Before(*static_cast<LcTreeItem *>(b));
            });
        if (!m_sorted || count() == 0) {
            parent ? parent->addChildren(items) : addTopLevelItems(items);
            return;
        }
        for (QTreeWidgetItem *item : items)
            InsertItems(parent, {item});
        return;
    }
    // After every sibling that does not sort after it.
    const auto &item = *static_cast<LcTreeItem *>(items.front());
    // Assumes the siblings are already in order. Adding Bolt to Apple, Bolt, Bolt, Cup: mid 2 is
    // not after it, so low becomes 3; mid 3 is Cup, so high becomes 3, and the new item follows
    // the equal ones.
    int low = 0, high = count();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (item.Before(*at(mid)))
            high = mid;
        else
            low = mid + 1;
    }
    parent ? parent->insertChild(low, items.front()) : insertTopLevelItem(low, items.front());
}

int LcTreeCtrl::ImageSize() const
{
    return m_images.Size();
}

QPixmap LcTreeCtrl::EntityImage(_LtEntity *entity)
{
    // A kind outside the image mask gets the default picture, and the widget is not asked about
    // it.
    if (!LcEntityImages::TypeInMask(m_imageMask, LcEntityImages::ImageType(entity)))
        return m_images.Default();
    // The widget may give an image of its own in place of the preview.
    _LtImage *replacement = nullptr;
    if (LcWidgetTreeCtrl *widget = TreeWidget()) {
        // The widget is offered the preview, or the class icon where there is none, and may answer
        // with another image. Without a widget, replacement stays null.
        _LtImage *offered = LcEntityImages::Preview(entity);
        if (!offered)
            offered = LcEntityImages::ClassIcon(entity, LfEntityIsArchive(entity));
        replacement =
            reinterpret_cast<_LtImage *>(widget->OnModifyImage(entity, reinterpret_cast<_image *>(offered)));
    }
    const QPixmap picture = m_images.Picture(entity, replacement, LfEntityIsArchive(entity), m_refImageMask);
    // The replacement belongs to this function and is released after the picture has been made
    // from it. The offered image is not released here.
    if (replacement)
        LiImageDestroy(replacement);
    return picture;
}

void LcTreeCtrl::SetItemImage(QTreeWidgetItem *item)
{
    _LtEntity *entity = EntityOf(item);
    if (!m_imagesShown || !entity) {
        item->setIcon(0, QIcon());
        return;
    }
    item->setIcon(0, QIcon(EntityImage(entity)));
}

unsigned LcTreeCtrl::ReplaceEntityImage(_LtEntity *entity, QTreeWidgetItem *item)
{
    // Unlike SetItemImage, this leaves the present icon alone when the kind is outside the image
    // mask. The answer 2 means that nothing was replaced.
    if (!m_imagesShown || !entity || !item ||
        !LcEntityImages::TypeInMask(m_imageMask, LcEntityImages::ImageType(entity)))
        return 2;
    item->setIcon(0, QIcon(EntityImage(entity)));
    return 0;
}

void LcTreeCtrl::ReplaceAllImages(QTreeWidgetItem *item)
{
    // Items wait on a stack and are pushed last to first, so pictures are made from the top of the
    // tree down, parents before children.
    std::vector<QTreeWidgetItem *> pending;
    if (item)
        pending.push_back(item);
    else
        for (int i = topLevelItemCount(); i-- > 0;)
            pending.push_back(topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem *at = pending.back();
        pending.pop_back();
        SetItemImage(at);
        for (int i = at->childCount(); i-- > 0;)
            pending.push_back(at->child(i));
    }
}

void LcTreeCtrl::ToggleLargeImages()
{
    m_largeImages = !m_largeImages;
    if (!m_imagesShown)
        return;
    // The new size has to reach the picture store first, since both the icon size and the new
    // pictures are taken from it.
    m_images.SetSize(m_largeImages ? LcEntityImages::kLarge : LcEntityImages::kSmall);
    setIconSize(QSize(m_images.Width(), m_images.Size()));
    ReplaceAllImages(nullptr);
}

unsigned LcTreeCtrl::TreeAdd(_LtEntity *entity, QTreeWidgetItem *parent)
{
    // A null or filtered entity is skipped quietly; the answer is 0 either way.
    if (!entity || !Passes(entity))
        return 0;
    MakeItem(entity, parent);
    return 0;
}

unsigned LcTreeCtrl::ExpandEntity(_LtEntity *entity, QTreeWidgetItem *item)
{
    if (!item)
        return 0;
    int added = 0;
    // A link's children are its target's; a link that reaches back to one
    // of its own ancestors is not expanded again, so cycles end.
    _LtEntity *shown = IsLink(entity) ? TargetOf(entity) : entity;
    bool cycle = false;
    // Looks for the link's target among the ancestors, directly or behind another link. If archive
    // A holds a link to A, opening that link finds A above it and adds no children.
    for (QTreeWidgetItem *up = item->parent(); up && shown; up = up->parent()) {
        _LtEntity *above = EntityOf(up);
        cycle |= above == shown || (IsLink(above) && TargetOf(above) == shown);
    }
    // An entity that is not a link is expanded without regard to the cycle result. An unresolved
    // link has no target to compare, so its own children are read.
    if (shown == entity || !cycle) {
        QList<QTreeWidgetItem *> batch;
        for (_LtEntity *child : Children(shown ? shown : entity)) {
            if (!Passes(child))
                continue;
            // Made without insertion, so that the level is sorted and handed to the view once and
            // not once per child.
            batch.append(MakeItem(child, item, false));
            ++added;
        }
        InsertItems(item, batch);
    }
    // An ordinary entity counts as opened even with no children, and then loses its expander.
    // Archives and unresolved links are left unmarked here; OpenOnce marks them once they have
    // children.
    if (!LfEntityIsArchive(entity) && !IsUnresolvedLink(entity)) {
        item->setData(0, kExpandedOnceRole, true);
        if (added == 0)
            item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    }
    return 0;
}

void LcTreeCtrl::OpenOnce(QTreeWidgetItem *item)
{
    if (ExpandedOnce(item))
        return;
    ExpandEntity(EntityOf(item), item);
    // An archive or an unresolved link stays unopened while it shows no
    // children, so the next opening reads the kit again; once it shows
    // some, opening it again must not add them a second time.
    if (item->childCount() > 0)
        item->setData(0, kExpandedOnceRole, true);
}

unsigned LcTreeCtrl::UpdateControls(int incremental)
{
    if (!incremental) {
        // The maps and raw pointers are emptied before clear() destroys the items they refer to.
        // Unindex is not needed when everything goes at once.
        m_items.clear();
        m_linkItems.clear();
        m_cut.clear();
        m_anchor = m_clicked = m_historyItem = nullptr;
        clear();
        m_images.Forget();
        if (!m_rootHidden) {
            TreeAdd(GetEntity(), nullptr);
        } else {
            // One batch, ordered once: the view takes the rows together.
            QList<QTreeWidgetItem *> batch;
            for (_LtEntity *child : Children(GetEntity()))
                if (child && Passes(child))
                    batch.append(MakeItem(child, nullptr, false));
            InsertItems(nullptr, batch);
        }
        return 0;
    }
    // In place: items that no longer pass go, expanded items gain the
    // children that now pass; every other item stays as it is.
    for (int i = topLevelItemCount(); i-- > 0;)
        UpdateInPlace(topLevelItem(i));
    if (m_rootHidden) {
        for (_LtEntity *child : Children(GetEntity()))
            if (Passes(child) && !FindItem(child))
                TreeAdd(child, nullptr);
    }
    return 0;
}

void LcTreeCtrl::UpdateInPlace(QTreeWidgetItem *item)
{
    _LtEntity *entity = EntityOf(item);
    // An item that no longer passes goes with its whole subtree, even if some descendants would
    // pass.
    if (!Passes(entity)) {
        DeleteItem(item);
        return;
    }
    // An item not yet opened needs no work: its children will be read with the filter in force
    // when it is opened.
    if (!ExpandedOnce(item))
        return;
    for (int i = item->childCount(); i-- > 0;)
        UpdateInPlace(item->child(i));
    for (_LtEntity *child : Children(entity)) {
        if (!Passes(child))
            continue;
        bool present = false;
        // Compares entities under this parent alone, because the same entity may rightly have an
        // item elsewhere in the tree.
        for (int i = 0; i < item->childCount() && !present; ++i)
            present = EntityOf(item->child(i)) == child;
        if (!present)
            MakeItem(child, item);
    }
}

std::vector<QTreeWidgetItem *> LcTreeCtrl::FindItems(_LtEntity *entity, bool followLinks) const
{
    std::vector<QTreeWidgetItem *> out;
    auto range = m_items.equal_range(entity);
    for (auto it = range.first; it != range.second; ++it)
        out.push_back(it->second);
    if (followLinks) {
        auto links = m_linkItems.equal_range(entity);
        for (auto it = links.first; it != links.second; ++it)
            out.push_back(it->second);
    }
    return out;
}

QTreeWidgetItem *LcTreeCtrl::FindItem(_LtEntity *entity, bool followLinks) const
{
    // FindItems puts the entity's own items before links to it, so a link is returned just when
    // there is no item of its own.
    const std::vector<QTreeWidgetItem *> items = FindItems(entity, followLinks);
    return items.empty() ? nullptr : items.front();
}

void LcTreeCtrl::DeleteItem(QTreeWidgetItem *item)
{
    // Deleting a cut item ends the whole cut and empties the clipboard. It must come before
    // Unindex, which takes the item out of m_cut.
    if (IsCutItem(item))
        CutCancel(1);
    // The parent is read now because the item is gone by the time the parent's expander is set
    // right.
    QTreeWidgetItem *parent = item->parent();
    Unindex(item);
    // The caret on a deleted item goes nowhere: the view would otherwise
    // move it, and the selection with it, to a neighbour.
    for (QTreeWidgetItem *up = currentItem(); up; up = up->parent())
        if (up == item) {
            selectionModel()->clearCurrentIndex();
            break;
        }
    delete item;
    // The last child has gone. An unresolved link becomes unopened again and keeps its expander,
    // so the next opening asks the kit anew; another parent loses its expander.
    if (parent && parent->childCount() == 0) {
        if (IsUnresolvedLink(EntityOf(parent))) {
            parent->setData(0, kExpandedOnceRole, false);
            parent->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            parent->setExpanded(false);
        } else {
            parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        }
    }
}

std::vector<QTreeWidgetItem *> LcTreeCtrl::Shown() const
{
    std::vector<QTreeWidgetItem *> out;
    // itemBelow steps through the rows as displayed, so items under a collapsed parent are not in
    // the result, and neither the selection lists nor the ranges include them.
    for (QTreeWidgetItem *item = topLevelItem(0); item; item = itemBelow(item))
        out.push_back(item);
    return out;
}

std::vector<QTreeWidgetItem *> LcTreeCtrl::SelectedItems() const
{
    std::vector<QTreeWidgetItem *> out;
    for (QTreeWidgetItem *item : Shown())
        if (item->isSelected())
            out.push_back(item);
    return out;
}

_LtEntityRef *LcTreeCtrl::GetSelectedEntityRef() const
{
    _LtEntityRef *chain = nullptr;
    // Each entity goes to the front, so selected rows A, B, C give the chain C, B, A. The chain is
    // null without a selection, and the caller must destroy it.
    for (QTreeWidgetItem *item : SelectedItems())
        chain = LiEntityRefPrepend(chain, EntityOf(item));
    return chain;
}

unsigned LcTreeCtrl::UpdateSelection()
{
    // The chain lives just for this call; a receiver that wants the entities later needs its own
    // list. An empty selection is reported too, as null.
    _LtEntityRef *chain = GetSelectedEntityRef();
    const unsigned answer = LFM_UpdateSelectEntity(chain, nullptr);
    LiEntityRefDestroy(chain);
    return answer;
}

QTreeWidgetItem *LcTreeCtrl::Selectable(QTreeWidgetItem *from, bool down) const
{
    // The search includes the starting item itself, so a caller wanting the next row passes that
    // row, as the arrow keys do.
    for (QTreeWidgetItem *item = from; item; item = down ? itemBelow(item) : itemAbove(item))
        if (IsSelectable(item))
            return item;
    return nullptr;
}

void LcTreeCtrl::SetCaret(QTreeWidgetItem *to)
{
    // NoUpdate moves the caret without touching the selection, so the item is selected by hand.
    // Other selected items stay selected; MoveCaret is the variant that clears them first. The
    // item must not be null.
    selectionModel()->setCurrentIndex(indexFromItem(to), QItemSelectionModel::NoUpdate);
    to->setSelected(true);
}

void LcTreeCtrl::MoveCaret(QTreeWidgetItem *to)
{
    if (!to)
        return;
    clearSelection();
    SetCaret(to);
}

bool LcTreeCtrl::SelectItems(QTreeWidgetItem *first, QTreeWidgetItem *last)
{
    const std::vector<QTreeWidgetItem *> shown = Shown();
    const auto a = std::find(shown.begin(), shown.end(), first),
               b = std::find(shown.begin(), shown.end(), last);
    // With both ends out of sight there is no range, and the selection is left as it was.
    if (a == shown.end() && b == shown.end())
        return false;
    // The caret goes to the end the user reached, so this has to precede the swap that puts the
    // range in row order.
    if (last && IsSelectable(last))
        selectionModel()->setCurrentIndex(indexFromItem(last), QItemSelectionModel::NoUpdate);
    // A range with one end hidden runs from the shown end alone.
    auto from = a == shown.end() ? b : a, to = b == shown.end() ? a : b;
    if (to < from)
        std::swap(from, to);
    // Visits the rows outside the range as well, to deselect them. From row 4 to row 2, rows 2, 3
    // and 4 end up selected, less those the selection mask excludes.
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        const bool inside = it >= from && it <= to;
        (*it)->setSelected(inside && IsSelectable(*it));
    }
    return true;
}

void LcTreeCtrl::SelectMultiple(QTreeWidgetItem *item, unsigned keyFlags)
{
    if (!IsSelectable(item))
        return;
    QTreeWidgetItem *caret = currentItem();
    // The anchor stays put between Shift clicks. With the anchor at row 3, Shift on row 6 selects
    // 3 to 6, and Shift on row 1 then gives 1 to 3. A plain click moves the anchor.
    if ((keyFlags & kShiftKey) && m_multiple) {
        if (!m_anchor)
            m_anchor = caret ? caret : item;
        SelectItems(m_anchor, item);
    } else if ((keyFlags & kControlKey) && m_multiple) {
        // The previous caret stays selected; an item not yet selected
        // becomes the caret.
        if (item->isSelected()) {
            item->setSelected(false);
        } else {
            SetCaret(item);
            if (caret && caret != item)
                caret->setSelected(true);
        }
        if (!m_anchor)
            m_anchor = item;
    } else {
        MoveCaret(item);
        m_anchor = item;
    }
}

void LcTreeCtrl::mousePressEvent(QMouseEvent *e)
{
    QTreeWidgetItem *item = itemAt(e->position().toPoint());
    if (e->button() != Qt::LeftButton || !item) {
        QTreeWidget::mousePressEvent(e);
        return;
    }
    unsigned keys = 0;
    if (e->modifiers() & Qt::ShiftModifier)
        keys |= kShiftKey;
    if (e->modifiers() & Qt::ControlModifier)
        keys |= kControlKey;
    // The view keeps the press for expanders and drags; the selection is
    // the tree's. On an item already selected the choice waits for the
    // release, so that a drag of several items keeps them all.
    QTreeWidgetItem *caret = currentItem();
    // The base handler may move the current index. It is put back afterwards, because
    // SelectMultiple must still see the old caret to extend from it or keep it selected.
    const QModelIndex keep = currentIndex();
    QTreeWidget::mousePressEvent(e);
    selectionModel()->setCurrentIndex(keep, QItemSelectionModel::NoUpdate);
    setFocus();
    m_clicked = item;
    StopRenameTimer();
    m_renamePending = false;
    const QPoint at = e->position().toPoint();
    // The rename needs a click without Shift or Control on the item that was already the caret,
    // within its row and off the tick box. A first click on another item therefore just selects
    // it.
    if (keys == 0 && item == caret && visualItemRect(item).contains(at) && !HitsTickBox(item, at)) {
        // A plain click on the caret's label: a rename, unless a double
        // click follows.
        m_renamePending = true;
        m_clickPending = false;
        item->setSelected(true);
        UpdateSelection();
        return;
    }
    // An unselected item is chosen at once. For a selected one the item and keys wait in m_clicked
    // and m_pendingKeys until mouseReleaseEvent applies them.
    m_clickPending = item->isSelected();
    if (!m_clickPending) {
        SelectMultiple(item, keys);
        m_clicked = item;
    } else {
        m_pendingKeys = keys;
    }
}

void LcTreeCtrl::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        // Three endings of a press: a choice that waited is made now, a rename starts its timer,
        // or a choice already made at the press is merely reported.
        if (m_clickPending && m_clicked) {
            SelectMultiple(m_clicked, m_pendingKeys);
            UpdateSelection();
        } else if (m_renamePending) {
            if (QTreeWidgetItem *caret = currentItem())
                MoveCaret(caret);
            StopRenameTimer();
            // Waits as long as a second click may still arrive. mouseDoubleClickEvent clears
            // m_renamePending and stops the timer, so a double click does not open the editor.
            m_renameTimer = startTimer(QApplication::doubleClickInterval());
        } else if (m_clicked) {
            UpdateSelection();
        }
        m_clickPending = false;
        m_clicked = nullptr;
        LFM_UpdateMessage(0x202, 0);
        // A release on a tick box toggles every selected item that has one.
        const QPoint at = e->position().toPoint();
        // Comes after the selection has been settled, so a click that changed the selection
        // toggles the boxes of the new one. Items without a box have no check state and are passed
        // over.
        if (m_tickBoxes && HitsTickBox(itemAt(at), at))
            for (QTreeWidgetItem *item : SelectedItems())
                if (item->data(0, Qt::CheckStateRole).isValid())
                    ToggleCheckState(item, EntityOf(item));
        if (m_dragScroll)
            StopAutoScroll();
    }
    QTreeWidget::mouseReleaseEvent(e);
}

LcWidgetTreeCtrl *LcTreeCtrl::TreeWidget() const
{
    // The handle is looked up on each call and not stored. The result is null without an
    // application or a matching tree widget, so callers must test it.
    LcApplication *app = LfApp();
    return app ? dynamic_cast<LcWidgetTreeCtrl *>(app->WidgetFromWinObject(const_cast<LcTreeCtrl *>(this)))
               : nullptr;
}

bool LcTreeCtrl::HasTickBox(_LtEntity *entity) const
{
    // Asked in order: the tick mask, then the installed function, then the widget. With neither
    // function nor widget, an entity in the mask has a box.
    if (!InMask(m_tickMask, entity))
        return false;
    if (m_hasTick)
        return m_hasTick(entity) != 0;
    LcWidgetTreeCtrl *widget = TreeWidget();
    return !widget || widget->EntityHasTickBox(entity) != 0;
}

int LcTreeCtrl::TickValue(_LtEntity *entity) const
{
    // An installed function takes precedence over the widget; with neither, the box is shown
    // unticked.
    if (m_tickValue)
        return m_tickValue(entity);
    LcWidgetTreeCtrl *widget = TreeWidget();
    return widget ? widget->OnGetTickBoxValue(entity) : 0;
}

unsigned LcTreeCtrl::ToggleCheckState(QTreeWidgetItem *item, _LtEntity *entity)
{
    // The widget is looked up just when no toggle function is installed. Without either, the item
    // keeps its state.
    LcWidgetTreeCtrl *widget = m_tickToggle ? nullptr : TreeWidget();
    if (!item || (!m_tickToggle && !widget))
        return 0;
    int changed = 0;
    // The callback returns the new state and sets changed separately, so the box follows the value
    // even when no preview update is asked for.
    const int value =
        m_tickToggle ? m_tickToggle(entity, &changed) : widget->OnTickBoxClick(entity, &changed);
    item->setCheckState(0, value ? Qt::Checked : Qt::Unchecked);
    if (changed)
        LFM_UpdatePreview(0);
    return 0;
}

bool LcTreeCtrl::HitsTickBox(const QTreeWidgetItem *item, const QPoint &point) const
{
    if (!item || !item->data(0, Qt::CheckStateRole).isValid())
        return false;
    // The style decides where the indicator sits, so an option like the one used for drawing is
    // built and the style is asked. The point must be in viewport coordinates, as visualItemRect
    // is.
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.rect = visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text(0);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this).contains(point);
}

bool LcTreeCtrl::ReportsKey(const QKeyEvent &e) const
{
    // Just Ctrl+C and Ctrl+V can be held back, and then only with a selection whose caret entity
    // lies outside the cut and copy mask. Other keys are reported.
    const bool copyOrPaste =
        (e.modifiers() & Qt::ControlModifier) && (e.key() == Qt::Key_C || e.key() == Qt::Key_V);
    if (!copyOrPaste || SelectedItems().empty())
        return true;
    _LtEntity *caret = EntityOf(currentItem());
    return !caret || InMask(m_cutCopyMask, caret);
}

void LcTreeCtrl::keyReleaseEvent(QKeyEvent *e)
{
    LFM_UpdateMessage(0x101, LfVirtualKey(*e));
    QTreeWidget::keyReleaseEvent(e);
}

void LcTreeCtrl::keyPressEvent(QKeyEvent *e)
{
    // The key is reported before the tree acts on it, so the receiver still sees the old
    // selection.
    if (ReportsKey(*e))
        LFM_UpdateMessage(0x100, LfVirtualKey(*e));
    if (e->matches(QKeySequence::Copy)) {
        // Copying is the parent's (entities, not the label's text).
        e->accept();
        return;
    }
    QTreeWidgetItem *caret = currentItem();
    const bool shift = m_multiple && (e->modifiers() & Qt::ShiftModifier);
    switch (e->key()) {
    case Qt::Key_Escape:
        if (m_dragScroll)
            StopAutoScroll();
        QTreeWidget::keyPressEvent(e);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool down = e->key() == Qt::Key_Down;
        // Without a caret, either arrow starts at the first top-level item.
        QTreeWidgetItem *next = caret ? (down ? itemBelow(caret) : itemAbove(caret)) : topLevelItem(0);
        // The nearest selectable item in the key's direction; none leaves
        // the caret where it is.
        QTreeWidgetItem *target = Selectable(next, down);
        if (shift && target) {
            if (!m_anchor)
                m_anchor = caret ? caret : target;
            // With rows 2 to 5 selected from anchor 2 and the caret at 5, Shift+Up finds row 4
            // already selected: row 5 is dropped and the caret moves to 4. In other cases the
            // range from the anchor is selected afresh.
            if (caret && caret->isSelected() && target->isSelected()) {
                // The range shrinks back: the old caret leaves it.
                caret->setSelected(false);
                selectionModel()->setCurrentIndex(indexFromItem(target), QItemSelectionModel::NoUpdate);
            } else {
                SelectItems(m_anchor, target);
            }
            UpdateSelection();
            return;
        }
        if (target) {
            MoveCaret(target);
            m_anchor = target;
            UpdateSelection();
        }
        return;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // The view works out how far a page reaches and moves the caret there; the selection is
        // then set by the tree's rules from where it landed.
        QTreeWidget::keyPressEvent(e);
        const bool down = e->key() == Qt::Key_PageDown;
        QTreeWidgetItem *landed = currentItem();
        QTreeWidgetItem *target = Selectable(landed, down);
        // If nothing selectable lies further on, the search turns back, so paging onto an excluded
        // last row settles on the nearest selectable row before it.
        if (!target)
            target = Selectable(landed, !down);
        if (shift && target) {
            if (!m_anchor)
                m_anchor = caret ? caret : target;
            SelectItems(m_anchor, target);
        } else if (target) {
            MoveCaret(target);
            m_anchor = target;
        } else if (caret) {
            // Nothing selectable: the caret goes back where it was.
            selectionModel()->setCurrentIndex(indexFromItem(caret), QItemSelectionModel::NoUpdate);
        }
        UpdateSelection();
        return;
    }
    default:
        QTreeWidget::keyPressEvent(e);
    }
}

void LcTreeCtrl::DragHover(const QPoint &point)
{
    if (!m_dragScroll)
        return;
    const int height = viewport()->height();
    // In a viewport 200 high, y from 0 to 15 and from 184 upwards scrolls.
    const bool nearEdge = point.y() < kScrollBand || point.y() >= height - kScrollBand;
    if (!nearEdge) {
        StopAutoScroll();
        return;
    }
    // A cursor that moves starts the count again.
    if (point != m_scrollPoint)
        m_scrollTicks = 0;
    m_scrollPoint = point;
    // A running timer is kept, so frequent hover calls do not put off the next scroll step.
    if (!m_scrollTimer)
        m_scrollTimer = startTimer(kScrollInterval);
}

void LcTreeCtrl::StopAutoScroll()
{
    if (m_scrollTimer)
        killTimer(m_scrollTimer);
    m_scrollTimer = 0;
    m_scrollTicks = 0;
}

void LcTreeCtrl::OnAutoScrollTick()
{
    m_scrollTicks += kScrollInterval;
    QScrollBar *bar = verticalScrollBar();
    // The timer is started just from an edge band, so a point outside the upper one is taken to be
    // in the lower.
    const int step = m_scrollPoint.y() < kScrollBand ? -1 : 1;
    const int before = bar->value();
    bar->setValue(before + step * bar->singleStep());
    // Nothing left to scroll: the timer stops.
    if (bar->value() == before)
        StopAutoScroll();
}

void LcTreeCtrl::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The first click of the pair may have started the rename timer; both the flag and the timer
    // must go before the entity is opened.
    m_renamePending = false;
    StopRenameTimer();
    QTreeWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        UpdateSetEntity();
}

unsigned LcTreeCtrl::UpdateSetEntity()
{
    // With nothing selected the tree's own entity is sent in its place.
    _LtEntityRef *chain = GetSelectedEntityRef();
    if (!chain)
        chain = LiEntityRefPrepend(nullptr, GetEntity());
    const unsigned answer = LFM_UpdateSetEntity(chain, this);
    LiEntityRefDestroy(chain);
    return answer;
}

void LcTreeCtrl::StopRenameTimer()
{
    if (m_renameTimer)
        killTimer(m_renameTimer);
    m_renameTimer = 0;
}

void LcTreeCtrl::timerEvent(QTimerEvent *e)
{
    if (m_scrollTimer && e->timerId() == m_scrollTimer) {
        OnAutoScrollTick();
        return;
    }
    if (m_renameTimer && e->timerId() == m_renameTimer) {
        // Qt timers repeat, so this one is stopped on its first tick to make it fire once.
        StopRenameTimer();
        if (m_renamePending && currentItem())
            EditItem(currentItem());
        m_renamePending = false;
        return;
    }
    QTreeWidget::timerEvent(e);
}

unsigned LcTreeCtrl::DoADragDrop(unsigned effects)
{
    _LtEntityRef *dragged = GetSelectedEntityRef();
    if (!dragged)
        return 0;
    // The chain must last as long as the drag, so it is destroyed after the runner has returned.
    // An empty selection starts no drag.
    LfDoEntityDrag(this, dragged, effects, m_dragRunner);
    LiEntityRefDestroy(dragged);
    return 0;
}

// Replaces the view's own drag of model rows with one of entities. The actions Qt passes in are
// not consulted.
void LcTreeCtrl::startDrag(Qt::DropActions)
{
    constexpr unsigned kAllEffects = 7;
    DoADragDrop(kAllEffects);
}

unsigned LcTreeCtrl::CutEntity(_LtEntityRef *list)
{
    if (!list)
        return 0;
    // The clipboard is filled first: if that fails, the marks of an earlier cut stay as they are.
    if (!LfCutEntitiesToClipboard(list))
        return 0x40000002;
    // Removes the marks of the previous cut. The 0 matters, since emptying the clipboard here
    // would lose the entities just put on it.
    CutCancel(0);
    // As many items as are cut: the record grows with them.
    for (_LtEntityRef *n = list; n; n = n->next)
        if (QTreeWidgetItem *item = FindItem(n->entity, true)) {
            // One item per entity is marked, its own if it has one, otherwise a link to it. An
            // entity without an item is still cut, just without a mark.
            item->setData(0, kCutRole, true);
            item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
            m_cut.push_back(item);
        }
    return 0;
}

unsigned LcTreeCtrl::LFM_CutEntity(_LtEntity *entity)
{
    _LtEntityRef *one = LiEntityRefPrepend(nullptr, entity);
    const unsigned answer = CutEntity(one);
    LiEntityRefDestroy(one);
    return answer;
}

unsigned LcTreeCtrl::CutCancel(int empty)
{
    if (m_cut.empty())
        return 0;
    // The list is taken over and m_cut emptied before the clipboard is touched, so a clipboard
    // notice arriving from LfEmptyClipboard finds nothing left to cancel.
    const std::vector<QTreeWidgetItem *> cut = std::move(m_cut);
    m_cut.clear();
    for (QTreeWidgetItem *item : cut) {
        item->setData(0, kCutRole, false);
        // An invalid value removes the item's own colour, and the view's palette applies again.
        item->setData(0, Qt::ForegroundRole, QVariant());
    }
    if (empty)
        LfEmptyClipboard(this);
    return 0;
}

unsigned LcTreeCtrl::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    const unsigned long long named = remove | add;
    // A bit in neither argument keeps its state, and a bit in both ends up on, because add alone
    // decides the new value.
    auto on = [&](unsigned long long bit) { return (add & bit) != 0; };
    if (named & kTickBoxes)
        m_tickBoxes = on(kTickBoxes);
    if (named & kRootHidden)
        m_rootHidden = on(kRootHidden);
    if (named & kDragScroll) {
        // Switching this off must also stop a scroll in progress, as DragHover returns early from
        // then on and would not stop it.
        m_dragScroll = on(kDragScroll);
        if (!m_dragScroll)
            StopAutoScroll();
    }
    // The bit is the reverse of the member. Items already in the tree are not moved; the change
    // affects later insertions.
    if (named & kUnsorted)
        m_sorted = !on(kUnsorted);
    if (named & kSaveHistory)
        m_saveHistory = on(kSaveHistory);
    if (named & kDragAccept)
        m_acceptDrops = on(kDragAccept);
    if (named & kMultipleSelection) {
        m_multiple = on(kMultipleSelection);
        // Several selected entities travel as a list.
        SetEntityMode(m_multiple ? 2 : 0);
    }
    if ((named & kShowImages) && on(kShowImages) != m_imagesShown) {
        m_imagesShown = on(kShowImages);
        if (m_imagesShown)
            setIconSize(QSize(m_images.Width(), m_images.Size()));
        ReplaceAllImages(nullptr);
    }
    // The comparison is essential: ToggleLargeImages flips the state, so calling it for an
    // unchanged bit would switch to the wrong size.
    if ((named & kLargeImages) && on(kLargeImages) != m_largeImages)
        ToggleLargeImages();
    // A change of the overlays makes every picture anew.
    if ((named & kSignificantOverlays) && on(kSignificantOverlays) != m_images.SignificantOverlays()) {
        m_images.SetSignificantOverlays(on(kSignificantOverlays));
        if (m_imagesShown)
            setIconSize(QSize(m_images.Width(), m_images.Size()));
        ReplaceAllImages(nullptr);
    }
    if (named & kExposeMove)
        SetExtraDropFlag(kMoveDropFlag, on(kExposeMove));
    if (named & kExposeLink)
        SetExtraDropFlag(kLinkDropFlag, on(kExposeLink));
    return LcMsgMap::LFM_ModifyStyle(remove, add);
}

unsigned LcTreeCtrl::LFM_ModifyControl(unsigned id, void *value, int children)
{
    switch (id) {
    case kFilterMaskControl:
        // Setting the same mask again costs nothing. A new one is applied in place, which keeps
        // expanded items and the selection on those that still pass.
        if (static_cast<_LtEntityMask *>(value) != m_filterMask) {
            m_filterMask = static_cast<_LtEntityMask *>(value);
            UpdateControls(1);
        }
        break;
    case kTickValueControl:
        // The value is a function pointer, kept as it is. Null hands the question back to the
        // widget; the toggle and has-tick codes work the same way.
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
    case kAttachHistoryControl:
        if (value) {
            // The first row is the fallback scroll target; SetHistory replaces it if it meets the
            // item recorded as first visible.
            m_historyItem = topLevelItem(0);
            // With a layout pending the view only notes each expansion and
            // lays the rows out once, after the last.
            scheduleDelayedItemsLayout();
            SetHistory(static_cast<const LcTreeHistory *>(value), nullptr);
            if (m_historyItem)
                scrollToItem(m_historyItem, QAbstractItemView::PositionAtTop);
            // scrollToItem may also shift the view sideways for a deeply nested item, so the left
            // edge is brought back.
            horizontalScrollBar()->setValue(0);
        }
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
    case kSelectionMaskControl:
        m_selectionMask = static_cast<_LtEntityMask *>(value);
        break;
    case kViewModeControl: {
        constexpr uintptr_t kLargeBit = 1, kImagesBit = 4;
        const auto mode = reinterpret_cast<uintptr_t>(value);
        // Mode 5 shows large pictures, 4 small ones, and 1 hides them while still choosing the
        // large size. A change in whether pictures are shown rebuilds the tree, losing its
        // expansion.
        if (((mode & kImagesBit) != 0) != m_imagesShown) {
            m_imagesShown = (mode & kImagesBit) != 0;
            setIconSize(QSize(m_images.Width(), m_images.Size()));
            UpdateControls(0);
        }
        // Sent as a style change so that the size is toggled just when it differs from the present
        // one.
        LFM_ModifyStyle(mode & kLargeBit ? 0 : kLargeImages, mode & kLargeBit ? kLargeImages : 0);
        break;
    }
    case kImageMaskControl:
        // The mask is stored for pictures made later; this case does not remake those already
        // shown.
        m_imageMask = static_cast<_LtEntityMask *>(value);
        break;
    case kRefImageMaskControl:
        m_refImageMask = static_cast<_LtEntityMask *>(value);
        break;
    default:
        break;
    }
    return LcMsgMap::LFM_ModifyControl(id, value, children);
}

unsigned LcTreeCtrl::LFM_SetActive(int active, int update)
{
    LcMsgMap::LFM_SetActive(active, update);
    // Activation with update set rebuilds from the kit. LFM_EntityChanged ignores changes while
    // the tree is inactive, so this is where they are caught up.
    if (active && update)
        UpdateControls(0);
    return 0;
}

unsigned LcTreeCtrl::LFM_SetEntity(_LtEntity *entity, int update)
{
    // Setting the current entity again keeps the items and their expansion. A null entity goes
    // through and is set.
    if (entity && IsCurrentEntity(entity))
        return 0;
    SetEntity(entity);
    if (update)
        UpdateControls(0);
    return 0;
}

unsigned LcTreeCtrl::LFM_SetEntity(_LtEntityRef *chain, int update)
{
    // Only the head of the chain becomes the tree's entity; the rest is not looked at.
    return LFM_SetEntity(chain ? chain->entity : nullptr, update);
}

unsigned LcTreeCtrl::LFM_SelectEntity(_LtEntity *entity, void *sender)
{
    // A selection this tree sent out itself is not applied again, which would collapse a multiple
    // selection to one item.
    if (sender == this)
        return 0;
    // An entity with no item, perhaps because its parent has not been opened, leaves the present
    // selection alone.
    QTreeWidgetItem *item = FindItem(entity, true);
    if (!item)
        return 0;
    clearSelection();
    MoveCaret(item);
    scrollToItem(item);
    return 0;
}

unsigned LcTreeCtrl::LFM_SelectEntity(_LtEntityRef *chain, void *sender)
{
    if (sender == this)
        return 0;
    // Each entity joins the selection as by a Control click.
    clearSelection();
    // SetCaret adds to the selection, so the found items all stay selected and the last one found
    // holds the caret. A null chain just clears the selection.
    for (_LtEntityRef *n = chain; n; n = n->next)
        if (QTreeWidgetItem *item = FindItem(n->entity, true)) {
            SetCaret(item);
            m_clicked = item;
            if (!m_anchor)
                m_anchor = item;
        }
    return 0;
}

unsigned LcTreeCtrl::LFM_GetValue(unsigned id, LtData *value)
{
    constexpr LtNat32 kEntityList = 11;
    if (id != kSelectedValue || !value)
        return 2;
    // The answer stays the tree's property: it is valid until the next request or the tree's end,
    // and the receiver must not destroy it.
    LiEntityRefDestroy(m_answered);
    m_answered = GetSelectedEntityRef();
    value->type = kEntityList;
    value->value.ptr = m_answered;
    return 0;
}

unsigned LcTreeCtrl::LFM_AddEntity(_LtEntity *parent, _LtEntity *entity)
{
    if (!parent)
        return TreeAdd(entity, nullptr);
    // Includes links to the parent, since a link shows its target's children and must gain the new
    // one too.
    const std::vector<QTreeWidgetItem *> items = FindItems(parent, true);
    for (QTreeWidgetItem *item : items) {
        if (ExpandedOnce(item)) {
            if (Passes(entity)) {
                MakeItem(entity, item);
                item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            }
        } else {
            // Not opened yet, so no child is made here; the expander is enough, and OpenOnce will
            // read the new entity with the others.
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
    }
    // A hidden root has no item to be found by, so its new child becomes a top-level item.
    if (items.empty() && IsCurrentEntity(parent) && m_rootHidden)
        TreeAdd(entity, nullptr);
    return 0;
}

unsigned LcTreeCtrl::LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity)
{
    if (NoteRemove(parent, entity))
        return 0;
    std::vector<QTreeWidgetItem *> items = FindItems(entity, false);
    if (items.empty())
        return 0;
    // The first item's next sibling, else its parent, else the previous
    // top-level item takes the selection when a removed item had it.
    QTreeWidgetItem *first = items.front();
    QTreeWidgetItem *holder = first->parent();
    const int index = holder ? holder->indexOfChild(first) : indexOfTopLevelItem(first);
    const int siblings = holder ? holder->childCount() : topLevelItemCount();
    auto at = [&](int i) { return holder ? holder->child(i) : topLevelItem(i); };
    // Of A, B, C, removing B picks C. Removing C picks the parent, or B when they are top-level
    // items.
    QTreeWidgetItem *next =
        index + 1 < siblings ? at(index + 1) : (holder ? holder : (index > 0 ? at(index - 1) : nullptr));
    bool wasSelected = false;
    for (QTreeWidgetItem *item : items) {
        wasSelected |= item->isSelected();
        // The neighbour may itself be due for removal if the entity is shown twice; it is then
        // given up, so that a deleted item is not selected.
        if (item == next)
            next = nullptr;
        DeleteItem(item);
    }
    if (wasSelected && next) {
        clearSelection();
        MoveCaret(next);
        UpdateSelection();
    }
    return 0;
}

unsigned LcTreeCtrl::LFM_DeleteEntity(_LtEntity *entity, const char *)
{
    if (DropEntity(entity)) {
        UpdateControls(0);
        return 0;
    }
    for (QTreeWidgetItem *item : FindItems(entity, false))
        DeleteItem(item);
    return 0;
}

unsigned LcTreeCtrl::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    constexpr unsigned kNameChanged = 2;
    if (!IsActive())
        return 0;
    // A null entity stands for no particular one: a changed image then remakes the pictures of the
    // whole tree, and other flags do nothing.
    if (!entity) {
        if (flags & kImageChanged) {
            ReplaceAllImages(nullptr);
            viewport()->repaint();
        }
        return 0;
    }
    // Links to the entity are refreshed as well. Name and picture are taken from the item's own
    // entity, so a link keeps its own name and not its target's.
    for (QTreeWidgetItem *item : FindItems(entity, true)) {
        if (flags & kNameChanged)
            item->setText(0, NameOf(EntityOf(item)));
        if (flags & kImageChanged)
            ReplaceEntityImage(EntityOf(item), item);
    }
    return 0;
}

unsigned LcTreeCtrl::LFM_Notify(_LtEntity *entity, unsigned id, void *text, char *args)
{
    if (id == kRebuildImagesNotice) {
        ReplaceAllImages(nullptr);
        viewport()->repaint();
    }
    return LcMsgMap::LFM_Notify(entity, id, text, args);
}

_LtEntity *LcTreeCtrl::ODTDragEnter(const QPoint &point)
{
    return ODTInDragDrop(point);
}

unsigned LcTreeCtrl::ODTDragLeave()
{
    StopAutoScroll();
    return 0;
}

unsigned LcTreeCtrl::ODTDragDrop()
{
    StopAutoScroll();
    return 0;
}

_LtEntity *LcTreeCtrl::ODTInDragDrop(const QPoint &point)
{
    // Comes before the acceptance test, so a tree that takes no drops still scrolls under a drag.
    // Over empty space the target is the tree's own entity.
    DragHover(point);
    if (!m_acceptDrops)
        return nullptr;
    QTreeWidgetItem *item = itemAt(point);
    return item ? EntityOf(item) : GetEntity();
}

unsigned LcTreeCtrl::ODTAddLcObjects(_LtEntity *target, _LtEntity *entity, unsigned flags)
{
    // A move is carried out directly on the kit, and of its answer just the bit 2 is returned.
    // Other drops go through LFM_UpdateAddEntity.
    if (flags & kMove)
        return LiEntitySetEntity(target, entity, nullptr, 0x30000) & 2;
    return LFM_UpdateAddEntity(target, entity);
}

bool LcTreeCtrl::event(QEvent *e)
{
    if (DeliverFrameworkMessage(e))
        return true;
    return QTreeWidget::event(e);
}

long LcTreeCtrl::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                 unsigned)
{
    if (!widget)
        return 0x40000002;
    constexpr unsigned short kTreeType = 6;
    widget->SetBaseType(kTreeType);
    auto *tree = new LcTreeCtrl(static_cast<QWidget *>(parent));
    tree->setWindowTitle(QString::fromUtf8(title ? title : ""));
    tree->show();
    widget->SetWindow(tree);
    return 0;
}

// Records one level of siblings and calls itself for the children of the expanded ones. start is
// the first item of the level and null means the top; the caller receives the top level and must
// see to its deletion.
LcTreeHistory *LcTreeCtrl::CreateTreeHistory(LcTreeHistory *history, QTreeWidgetItem *start)
{
    QTreeWidgetItem *holder = start ? start->parent() : nullptr;
    const int count = holder ? holder->childCount() : topLevelItemCount();
    auto at = [&](int i) { return holder ? holder->child(i) : topLevelItem(i); };
    const int first = start ? (holder ? holder->indexOfChild(start) : indexOfTopLevelItem(start)) : 0;
    QTreeWidgetItem *firstVisible = itemAt(QPoint(1, 1));
    LcTreeHistory *level = nullptr;
    for (int i = first; i < count; ++i) {
        QTreeWidgetItem *item = at(i);
        // Collapsed items leave no trace, so a level with nothing expanded gives null and no empty
        // history is made.
        if (!item->isExpanded() || item->childCount() == 0)
            continue;
        if (!level) {
            level = history ? history->NewLevel() : new LcTreeHistory;
            if (!level)
                return nullptr;
        }
        if (level->AddName(LfEntityName(EntityOf(item)).c_str()) != 0)
            continue;
        // Count() - 1 is the index of the name just added, which is how SetHistory recognises the
        // item again.
        if (item == firstVisible)
            level->SetFirstVisible(level->Count() - 1);
        CreateTreeHistory(level, item->child(0));
    }
    return level;
}

void LcTreeCtrl::SetHistory(const LcTreeHistory *history, QTreeWidgetItem *start)
{
    if (!history || history->Count() == 0)
        return;
    // Each name's places in the level, so an item finds its own (or a
    // later one) without a walk over the names.
    std::unordered_map<std::string, std::vector<int>> places;
    // Indexes are added in rising order, which the binary search below depends on. A name that
    // occurs twice keeps both places.
    for (int i = 0; i < history->Count(); ++i)
        places[history->Name(i)].push_back(i);
    QTreeWidgetItem *holder = start ? start->parent() : nullptr;
    auto count = [&] { return holder ? holder->childCount() : topLevelItemCount(); };
    auto at = [&](int i) { return holder ? holder->child(i) : topLevelItem(i); };
    int next = 0;
    for (int i = start ? (holder ? holder->indexOfChild(start) : indexOfTopLevelItem(start)) : 0;
         i < count() && next < history->Count(); ++i) {
        QTreeWidgetItem *item = at(i);
        const auto found = places.find(LfEntityName(EntityOf(item)));
        if (found == places.end())
            continue;
        // Looks for the first place not before next. With names A, B, C and items A, C, B: A takes
        // 0, C takes 2 while next stays 1, and B can still take 1.
        const auto place = std::lower_bound(found->second.begin(), found->second.end(), next);
        if (place == found->second.end())
            continue;
        const int index = *place;
        // The children go in before the item opens (cheaper for the view).
        OpenOnce(item);
        item->setExpanded(true);
        if (index == history->FirstVisible())
            m_historyItem = item;
        // The recursion needs a first child to identify the level by, so an item that turned out
        // empty ends the branch.
        if (item->childCount() > 0)
            SetHistory(history->Child(index), item->child(0));
        // A later name leaves the place where it is.
        if (index == next)
            ++next;
    }
}

unsigned LcTreeCtrl::EditRename(_LtEntity *entity)
{
    return EditItem(FindItem(entity));
}

unsigned LcTreeCtrl::EditItem(QTreeWidgetItem *item)
{
    if (!item)
        return 0x40000002;
    // Items are not editable by default and the view's edit triggers are off, so the editor opens
    // for this call alone and needs the flag set first.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    setFocus();
    editItem(item);
    return 0;
}

unsigned LcTreeCtrl::PasteEntity(_LtEntityRef *list)
{
    // The first entity of the list is the paste target; the others are not used. An empty list
    // answers 0.
    return list ? LfPasteEntities(this, this, list->entity, false, m_sender) : 0;
}

void LcTreeCtrl::contextMenuEvent(QContextMenuEvent *e)
{
    OnRclick(viewport()->mapFromGlobal(e->globalPos()));
}

unsigned LcTreeCtrl::OnRclick(const QPoint &point)
{
    QTreeWidgetItem *hit = itemAt(point);
    std::vector<_LtEntity *> targets;
    if (hit) {
        // With fewer than two items selected, the right click selects the item under it. A larger
        // selection is kept, even when the click falls outside it, and the menu acts on that
        // selection.
        if (SelectedItems().size() < 2 && IsSelectable(hit)) {
            clearSelection();
            MoveCaret(hit);
        }
        for (QTreeWidgetItem *item : SelectedItems())
            targets.push_back(EntityOf(item));
    } else {
        // Empty space opens the root's menu, when the root has no item.
        if (!m_rootHidden || !GetEntity())
            return 0;
        clearSelection();
        targets.push_back(GetEntity());
    }
    UpdateSelection();
    _LtEntityRef *chain = nullptr;
    // Prepending from the back keeps the chain in the order of targets, which is the order of the
    // rows.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
        chain = LiEntityRefPrepend(chain, *it);
    LcEntityMenu::Request request;
    request.configuration = m_menuConfiguration;
    request.root = GetEntity();
    request.targets = targets;
    request.cutCopyMask = m_cutCopyMask;
    // Uses the chain, so it may be called just while this function runs; the chain is destroyed at
    // the end. A command is agreed to when the call returns 0 and sets answer to non-zero.
    request.agrees = [this, chain](unsigned command) {
        int answer = 0;
        return LFM_UpdateCanDoEntityOp(chain, &answer, static_cast<int>(command)) == 0 && answer != 0;
    };
    QMenu *popup = nullptr;
    std::unique_ptr<QMenu> menu = LcEntityMenu::Build(request, &popup);
    // Held optionally, since there may be no records. They add to the popup, so they are made
    // after the menu and before it is run.
    std::optional<LcEntityMenuRecords> records;
    if (menu) {
        _rclickmenu *array = nullptr;
        const unsigned count = WidgetMenuRecords(&array);
        constexpr unsigned kRecordNotice = 8017;
        if (count && array)
            records.emplace(popup, array, count, chain, this, kRecordNotice);
    }
    // Without a menu or a runner the command is 0, which falls to the default case and matches
    // none of the built-in ones.
    const unsigned command = menu && m_menuRunner ? m_menuRunner(popup, viewport()->mapToGlobal(point)) : 0;
    switch (command) {
    case LcEntityMenu::kCut:
        CutEntity(chain);
        break;
    case LcEntityMenu::kCopy:
        LfCopyEntitiesToClipboard(chain, 1, 0);
        break;
    case LcEntityMenu::kPaste:
        PasteEntity(chain);
        break;
    case LcEntityMenu::kDelete:
        LFM_UpdateDeleteEntity(chain);
        break;
    case LcEntityMenu::kRename:
        LFM_UpdateRenameEntity(chain, this);
        break;
    case LcEntityMenu::kNew:
        for (_LtEntity *entity : targets)
            LFM_UpdateNewEntity(entity, reinterpret_cast<_LtEntityMask *>(5), this);
        break;
    case LcEntityMenu::kSave:
        EditSave(chain);
        break;
    case LcEntityMenu::kEdit:
        UpdateSetEntity();
        break;
    case LcEntityMenu::kRegenerate:
    case LcEntityMenu::kApply:
        // Carried out once the menu's records are cleaned up.
        break;
    default:
        if (records)
            records->Dispatch(command);
        break;
    }
    records.reset();
    if (command == LcEntityMenu::kRegenerate)
        RegenImage(chain);
    else if (command == LcEntityMenu::kApply && chain)
        Attach(chain->entity);
    // Released last, because the records, the command handlers and the two delayed commands above
    // all work on this chain.
    LiEntityRefDestroy(chain);
    return command;
}

unsigned LcTreeCtrl::RegenImage(_LtEntityRef *list)
{
    for (_LtEntityRef *n = list; n; n = n->next)
        if (n->entity && LfEntityRegenerateImage(n->entity) == 0)
            if (LcApplication *app = LfApp())
                app->EntityChanged(n->entity, kImageChanged);
    return 0;
}

unsigned LcTreeCtrl::EditSave(_LtEntityRef *list)
{
    for (_LtEntityRef *n = list; n; n = n->next)
        LFM_UpdateSaveEntity(n->entity, this);
    return 0;
}

unsigned LcTreeCtrl::Attach(_LtEntity *entity)
{
    LcApplication *app = LfApp();
    LcCallBackHandler *host = app ? app->GetCallBackHandler() : nullptr;
    // Without an entity, an application or a callback handler nothing is applied and the answer is
    // 0.
    return entity && host ? host->ApplyEntity(entity) : 0;
}

unsigned LcTreeCtrl::WidgetMenuRecords(_rclickmenu **records)
{
    *records = nullptr;
    // An installed function replaces the widget's own records. The output pointer is cleared
    // beforehand, so a caller that tests both count and pointer is covered when neither source
    // fills it.
    if (m_rclickFunc)
        return m_rclickFunc(records, this);
    LcApplication *app = LfApp();
    auto *widget = app ? dynamic_cast<LcWidgetTreeCtrl *>(app->WidgetFromWinObject(this)) : nullptr;
    return widget ? widget->OnRClickMenu(records, this) : 0;
}

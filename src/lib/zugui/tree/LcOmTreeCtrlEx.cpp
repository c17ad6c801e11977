/*
 * Gives a one-column QTreeWidget a caret, an anchor and a selection of several items, run by its
 * own mouse and key handlers. Qt's selection mode is off, and the handlers set the items' selected
 * bits through SetCaret, SelectItems and SelectMultiple, then tell the owner by the Notify signal.
 * A left press on an item remembers it; the release finishes a pending click or opens the label
 * edit, while a move beyond the drag distance turns the press into a drag. While SelectMultiple
 * works, m_selectionComplete holds back the caret's own notifications, and one for the whole
 * change may follow.
 */
#include "tree/LcOmTreeCtrlEx.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidgetItemIterator>

#include <cstdlib>
#include <vector>

namespace
{
// The role that holds an item's datum.
constexpr int kDataRole = Qt::UserRole;
} // namespace

LcOmTreeCtrlEx::LcOmTreeCtrlEx(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    // Keeps Qt's own click and key handling from changing the selection, which would work against
    // the bits set here.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    // Selected items below a collapsed one must lose their bits: the walks that count and clear
    // the selection go over visible items only and would miss them.
    connect(this, &QTreeWidget::itemCollapsed, this, &LcOmTreeCtrlEx::OnItemCollapsing);
}

LcOmTreeCtrlEx::~LcOmTreeCtrlEx() = default;

// A persistent index follows its item when rows move and turns invalid when the item is removed.
// The anchor and the clicked item are kept this way, so a deleted item reads back as null and not
// as a stale pointer.
QPersistentModelIndex LcOmTreeCtrlEx::Persistent(QTreeWidgetItem *item) const
{
    return item ? QPersistentModelIndex(indexFromItem(item)) : QPersistentModelIndex();
}

QTreeWidgetItem *LcOmTreeCtrlEx::GetAnchorItem() const
{
    return m_anchor.isValid() ? itemFromIndex(m_anchor) : nullptr;
}

QTreeWidgetItem *LcOmTreeCtrlEx::ClickedItem() const
{
    return m_clickedItem.isValid() ? itemFromIndex(m_clickedItem) : nullptr;
}

void LcOmTreeCtrlEx::SetAnchor(QTreeWidgetItem *item)
{
    m_anchor = Persistent(item);
}

int LcOmTreeCtrlEx::Create(unsigned style, unsigned extendedStyle, const QRect &rect, QWidget *parent,
                           unsigned id)
{
    (void)extendedStyle;
    // Kept for mousePressEvent, which asks it whether labels may be edited.
    m_style = style;
    m_id = id;
    setParent(parent);
    setRootIsDecorated((style & TVS_LINESATROOT) != 0);
    setItemsExpandable((style & TVS_HASBUTTONS) != 0 || (style & TVS_LINESATROOT) != 0);
    setGeometry(rect);
    // Needed because setParent hides a widget, even one that was showing before.
    show();
    return 1;
}

std::uintptr_t LcOmTreeCtrlEx::GetItemData(const QTreeWidgetItem *item)
{
    // Null gives 0, and so does an item without a datum, so 0 cannot be told apart from nothing
    // set.
    if (!item)
        return 0;
    return item->data(0, kDataRole).value<quintptr>();
}

void LcOmTreeCtrlEx::SetItemData(QTreeWidgetItem *item, std::uintptr_t data)
{
    if (item)
        item->setData(0, kDataRole, QVariant::fromValue<quintptr>(quintptr(data)));
}

QTreeWidgetItem *LcOmTreeCtrlEx::GetCaretItem() const
{
    return currentItem();
}

// The first item of the whole tree, whether or not it is scrolled into view. The selection walks
// start here and go on with itemBelow, which passes over the children of collapsed items but not
// over items outside the viewport.
QTreeWidgetItem *LcOmTreeCtrlEx::GetFirstVisibleItem() const
{
    return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
}

QTreeWidgetItem *LcOmTreeCtrlEx::GetNextVisibleItem(QTreeWidgetItem *item) const
{
    return item ? itemBelow(item) : nullptr;
}

QTreeWidgetItem *LcOmTreeCtrlEx::GetPrevVisibleItem(QTreeWidgetItem *item) const
{
    return item ? itemAbove(item) : nullptr;
}

// Finds the row first and then splits it from left to right: indentation, expand button, icon,
// label and the space after the label. Off all rows it returns null with eNowhere.
QTreeWidgetItem *LcOmTreeCtrlEx::HitTest(const QPoint &point, HitArea *area) const
{
    *area = eNowhere;
    QTreeWidgetItem *item = itemAt(point);
    if (!item)
        return nullptr;
    const QRect rect = visualItemRect(item);
    if (point.x() < rect.left()) {
        // The expand button sits in the last indentation step before the
        // item's own cell.
        const bool hasButton =
            item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
        // A top-level item has a button only when the root is decorated. With an indentation of 20
        // and a cell that starts at 40, x 25 hits the button of an item with children and x 15 is
        // plain indentation.
        const bool decorated = item->parent() || rootIsDecorated();
        *area = (hasButton && decorated && point.x() >= rect.left() - indentation()) ? eButton : eIndent;
        return item;
    }
    // The margin lies on both sides of the icon and of the text. With the cell at 40, a margin of
    // 3, a 16 wide icon and a 50 wide text, the icon reaches to 62 and the label to 118.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    int x = rect.left();
    if (!item->icon(0).isNull()) {
        // A view without an icon size of its own draws with the style's small size, so that width
        // is used.
        const int iconWidth = iconSize().isValid()
                                  ? iconSize().width()
                                  : style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        x += iconWidth + 2 * margin;
        if (point.x() < x) {
            *area = eIcon;
            return item;
        }
    }
    x += fontMetrics().horizontalAdvance(item->text(0)) + 2 * margin;
    *area = point.x() < x ? eLabel : eItemRight;
    return item;
}

int LcOmTreeCtrlEx::GetSelectedCount() const
{
    int count = 0;
    for (QTreeWidgetItem *it = GetFirstVisibleItem(); it; it = GetNextVisibleItem(it))
        count += it->isSelected() ? 1 : 0;
    return count;
}

QTreeWidgetItem *LcOmTreeCtrlEx::GetFirstSelectedItem() const
{
    for (QTreeWidgetItem *it = GetFirstVisibleItem(); it; it = GetNextVisibleItem(it))
        if (it->isSelected())
            return it;
    return nullptr;
}

QTreeWidgetItem *LcOmTreeCtrlEx::GetNextSelectedItem(QTreeWidgetItem *item) const
{
    for (QTreeWidgetItem *it = GetNextVisibleItem(item); it; it = GetNextVisibleItem(it))
        if (it->isSelected())
            return it;
    return nullptr;
}

QTreeWidgetItem *LcOmTreeCtrlEx::GetPrevSelectedItem(QTreeWidgetItem *item) const
{
    for (QTreeWidgetItem *it = GetPrevVisibleItem(item); it; it = GetPrevVisibleItem(it))
        if (it->isSelected())
            return it;
    return nullptr;
}

// Copies the item's state at the moment of the call, so it must run before a change to report the
// old state and after it to report the new one. Null gives an empty description.
LcOmTreeCtrlExItem LcOmTreeCtrlEx::Describe(QTreeWidgetItem *item)
{
    LcOmTreeCtrlExItem out;
    if (!item)
        return out;
    out.hItem = item;
    out.state = (item->isSelected() ? TVIS_SELECTED : 0u) | (item->isExpanded() ? TVIS_EXPANDED : 0u);
    out.lParam = GetItemData(item);
    return out;
}

// Moves the caret and its selected bit together and reports the change. Only the old caret is
// deselected; other selected items keep their bits, and callers that want them gone clear them
// first.
void LcOmTreeCtrlEx::SetCaret(QTreeWidgetItem *item, int action)
{
    QTreeWidgetItem *old = currentItem();
    // Without a move nothing is set and nothing is reported, so a caret whose bit is off stays
    // unselected.
    if (old == item)
        return;
    LcOmTreeCtrlExNotify notify;
    notify.code = LcOmTreeCtrlExNotify::eSelChanged;
    notify.action = action;
    // Taken before the old caret is deselected, so the notification shows the state it had.
    notify.itemOld = Describe(old);
    if (old)
        old->setSelected(false);
    if (item) {
        // NoUpdate moves Qt's current item without touching the selection; the bit is set
        // separately.
        selectionModel()->setCurrentIndex(indexFromItem(item), QItemSelectionModel::NoUpdate);
        item->setSelected(true);
    } else {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    notify.itemNew = Describe(item);
    ReflectSelChanged(notify);
}

void LcOmTreeCtrlEx::ReflectSelChanged(const LcOmTreeCtrlExNotify &notify)
{
    // Zero while SelectMultiple is at work, whose intermediate caret moves are not reported.
    if (!m_selectionComplete)
        return;
    emit Notify(notify);
}

int LcOmTreeCtrlEx::SelectItemEx(QTreeWidgetItem *item, bool select)
{
    QTreeWidgetItem *caret = currentItem();
    if (item == caret) {
        // The caret is asked to be what it already is, so nothing changes and the result is 0.
        // Otherwise it is dropped, leaving no caret.
        if (select)
            return 0;
        SetCaret(nullptr, TVC_UNKNOWN);
        return 1;
    }
    SetCaret(item, TVC_UNKNOWN);
    SetAnchor(item);
    // SetCaret has just deselected the former caret. Setting its bit again makes the selection
    // grow by the item instead of moving to it.
    if (caret)
        caret->setSelected(true);
    return 1;
}

// Selects the visible items between the two ends, deselects the other visible ones and makes the
// second end the caret. The ends may come in either order.
int LcOmTreeCtrlEx::SelectItems(QTreeWidgetItem *from, QTreeWidgetItem *to)
{
    // Without a far end (no anchor and no caret yet) the range is the one
    // item; a null end would otherwise run the range to the tree's end.
    if (!from)
        from = to;
    if (!to)
        to = from;
    QTreeWidgetItem *first = nullptr;
    QTreeWidgetItem *last = nullptr;
    // The end that the walk meets first opens the range and the other closes it. With A B C D
    // visible, from D to B gives first B and last D, so B, C and D are selected and A is cleared.
    for (QTreeWidgetItem *it = GetFirstVisibleItem(); it; it = GetNextVisibleItem(it)) {
        if (it == to || it == from) {
            first = it;
            last = it == to ? from : to;
            break;
        }
    }
    // Neither end is visible, so the selection and the caret stay as they are.
    if (!first)
        return 0;
    // Moving the caret changes the bits of two items, so it comes before the loop, which then sets
    // every visible item right.
    SetCaret(to, TVC_UNKNOWN);
    bool inside = false;
    for (QTreeWidgetItem *it = GetFirstVisibleItem(); it; it = GetNextVisibleItem(it)) {
        bool want = inside;
        if (it == first) {
            want = true;
            inside = true;
        }
        // Tested after the first end, so a range of one item opens and closes on that item.
        if (it == last) {
            want = true;
            inside = false;
        }
        if (it->isSelected() != want)
            it->setSelected(want);
    }
    return 1;
}

void LcOmTreeCtrlEx::ClearSelection(bool multiOnly)
{
    // With multiOnly the current item stays, so arrow keys can still step from it, but its
    // selected bit is cleared below like the others.
    if (!multiOnly)
        SetCaret(nullptr, TVC_UNKNOWN);
    for (QTreeWidgetItem *it = GetFirstVisibleItem(); it; it = GetNextVisibleItem(it))
        if (it->isSelected())
            it->setSelected(false);
}

// The item must not be null. Shift selects the range from the anchor, Control toggles the one
// item, and a plain click leaves it as the only selected one. Shift wins when both are held.
void LcOmTreeCtrlEx::SelectMultiple(QTreeWidgetItem *item, unsigned keyFlags)
{
    QTreeWidgetItem *oldCaret = currentItem();
    // Described now, because the steps below change its selected bit before the notification is
    // sent.
    const LcOmTreeCtrlExItem old = Describe(oldCaret);
    m_selectionComplete = 0;
    if (keyFlags & MK_SHIFT) {
        if (!GetAnchorItem())
            SetAnchor(oldCaret);
        // The anchor is not moved, so a further Shift click measures its range from the same item.
        SelectItems(GetAnchorItem(), item);
    } else if (keyFlags & MK_CONTROL) {
        // Both bits are read before SetCaret, which deselects the old caret and selects the item.
        // If A is the selected caret and B is off, a Control click on B leaves both selected; a
        // second one turns only B off.
        const bool itemSelected = item->isSelected();
        const bool oldSelected = oldCaret && oldCaret->isSelected();
        SetCaret(item, TVC_UNKNOWN);
        if (oldSelected)
            oldCaret->setSelected(true);
        item->setSelected(!itemSelected);
        if (!GetAnchorItem())
            SetAnchor(item);
    } else {
        // Drops the caret too, so the SetCaret that follows is a real move even when the item was
        // the caret already.
        ClearSelection(false);
        SetCaret(item, TVC_UNKNOWN);
        item->setSelected(true);
        SetAnchor(item);
    }
    m_selectionComplete = 1;
    // One report for the whole change, sent only while a mouse press has its item remembered. The
    // flag is set again before it, so slots that move the caret get their notifications.
    if (ClickedItem()) {
        LcOmTreeCtrlExNotify notify;
        notify.code = LcOmTreeCtrlExNotify::eSelChanged;
        notify.action = TVC_BYMOUSE;
        notify.itemOld = old;
        notify.itemNew = Describe(ClickedItem());
        emit Notify(notify);
    }
}

QTreeWidgetItem *LcOmTreeCtrlEx::ItemFromData(std::uintptr_t data, QTreeWidgetItem *start) const
{
    if (!start)
        start = GetFirstVisibleItem();
    if (!start)
        return nullptr;
    // The iterator walks on from start through the rest of the tree in
    // depth-first order, past the ends of start's subtree and its parents.
    for (QTreeWidgetItemIterator it(start); *it; ++it)
        if (GetItemData(*it) == data)
            return *it;
    return nullptr;
}

unsigned LcOmTreeCtrlEx::KeyFlags(Qt::KeyboardModifiers modifiers)
{
    return ((modifiers & Qt::ShiftModifier) ? MK_SHIFT : 0u) |
           ((modifiers & Qt::ControlModifier) ? MK_CONTROL : 0u);
}

void LcOmTreeCtrlEx::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    HitArea area;
    QTreeWidgetItem *item = HitTest(point, &area);
    // Only the icon and the label count as the item. The space to the right of the label is
    // treated like an empty place.
    const bool onItem = item && (area == eIcon || area == eLabel);
    if (event->button() == Qt::RightButton) {
        // With two or more items selected the selection stays, so a right press does not break up
        // the group.
        if (onItem && GetSelectedCount() < 2)
            SetCaret(item, TVC_UNKNOWN);
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    const unsigned keyFlags = KeyFlags(event->modifiers());
    // An edit needs a plain press on the label of the item that is already the caret while the
    // tree has the focus. The press that first selects an item therefore never opens one.
    if (!(keyFlags & (MK_SHIFT | MK_CONTROL)) && (m_style & TVS_EDITLABELS) && area == eLabel &&
        item == currentItem() && hasFocus()) {
        // The edit opens on the release: a press that goes on into a drag
        // drags the caret instead.
        m_clickedItem = Persistent(item);
        m_pressPoint = point;
        m_pendingClick = 0;
        m_pendingEdit = 1;
        event->accept();
        return;
    }
    if (onItem) {
        setFocus(Qt::MouseFocusReason);
        m_clickedItem = Persistent(item);
        m_pressPoint = point;
        // A press on a selected item waits for the release before it changes the selection, so a
        // group can be dragged without shrinking to one item. An unselected item is taken at once.
        if (item->isSelected()) {
            m_pendingClick = 1;
        } else {
            SelectMultiple(item, keyFlags);
            m_pendingClick = 0;
        }
        event->accept();
        return;
    }
    // Off the items: an expand button only expands or collapses; anywhere
    // else the selection and the caret go.
    if (area == eButton)
        item->setExpanded(!item->isExpanded());
    else
        ClearSelection(false);
    event->accept();
}

void LcOmTreeCtrlEx::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_pendingEdit && ClickedItem()) {
        QTreeWidgetItem *item = ClickedItem();
        // Clears first, so the caret moves from nothing to the item and only the edited item is
        // selected.
        ClearSelection(false);
        SetCaret(item, TVC_UNKNOWN);
        // Qt opens no editor for an item without this flag, so it is added just before the edit.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        editItem(item, 0);
    } else if (m_pendingClick && ClickedItem()) {
        // The modifiers held at the release decide here, not those at the press.
        SelectMultiple(ClickedItem(), KeyFlags(event->modifiers()));
    }
    m_pendingClick = 0;
    m_pendingEdit = 0;
    // Forgotten only now, because SelectMultiple sends its notification only while the clicked
    // item is known.
    m_clickedItem = QPersistentModelIndex();
    event->accept();
}

void LcOmTreeCtrlEx::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (ClickedItem()) {
        const int distance = QApplication::startDragDistance();
        // The distance must be exceeded along one axis. With a drag distance of 10, a move by 10
        // and 4 is still a click, and one by 11 and 0 starts the drag.
        if (std::abs(point.x() - m_pressPoint.x()) > distance ||
            std::abs(point.y() - m_pressPoint.y()) > distance) {
            m_pendingClick = 0;
            m_pendingEdit = 0;
            LcOmTreeCtrlExNotify notify;
            notify.code = LcOmTreeCtrlExNotify::eBeginDrag;
            notify.itemNew = Describe(ClickedItem());
            notify.ptDrag = point;
            // Forgotten before the signal goes out, so later moves do not begin a second drag and
            // the release finds nothing left to do.
            m_clickedItem = QPersistentModelIndex();
            emit Notify(notify);
        }
    }
    // With a button held Qt would drag-select; only hover goes on to it.
    if (event->buttons() == Qt::NoButton)
        QTreeWidget::mouseMoveEvent(event);
    else
        event->accept();
}

void LcOmTreeCtrlEx::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        // Other keys move the caret as Qt does; the caret's selected bit
        // follows it.
        QTreeWidgetItem *old = currentItem();
        QTreeWidget::keyPressEvent(event);
        QTreeWidgetItem *now = currentItem();
        if (now != old) {
            // Qt has already moved the current item. Putting it back lets SetCaret see a real
            // change; otherwise it would return at once, without moving the selected bit or
            // sending a notification.
            selectionModel()->setCurrentIndex(indexFromItem(old), QItemSelectionModel::NoUpdate);
            SetCaret(now, TVC_BYKEYBOARD);
        }
        return;
    }
    QTreeWidgetItem *caret = currentItem();
    // Null when there is no caret, or when it is the first or last visible item in the direction
    // of the key.
    QTreeWidgetItem *neighbour = caret ? (key == Qt::Key_Up ? itemAbove(caret) : itemBelow(caret)) : nullptr;
    if (event->modifiers() & Qt::ShiftModifier) {
        if (neighbour) {
            // Decides whether the selection grows or shrinks. With A and B selected and the caret
            // on B, Shift and Down onto an unselected C selects B again and gives A, B, C. Shift
            // and Up onto the selected A leaves B off.
            const bool wasSelected = neighbour->isSelected();
            SetCaret(neighbour, TVC_BYKEYBOARD);
            if (!wasSelected)
                caret->setSelected(true);
        }
        // Sent for each Shift and arrow press, even at the end of the tree where the caret cannot
        // move.
        LcOmTreeCtrlExNotify notify;
        notify.code = LcOmTreeCtrlExNotify::eKeyDown;
        notify.wVKey = key == Qt::Key_Up ? VK_UP : VK_DOWN;
        emit Notify(notify);
        event->accept();
        return;
    }
    // Keeps the caret itself, since SetCaret needs it as the old item of its notification.
    ClearSelection(true);
    if (neighbour) {
        scrollToItem(neighbour);
        SetCaret(neighbour, TVC_BYKEYBOARD);
    }
    event->accept();
}

void LcOmTreeCtrlEx::focusInEvent(QFocusEvent *event)
{
    QTreeWidget::focusInEvent(event);
    // Repaints the whole viewport, as selected items anywhere in it may look different with and
    // without the focus.
    viewport()->update();
}

void LcOmTreeCtrlEx::focusOutEvent(QFocusEvent *event)
{
    QTreeWidget::focusOutEvent(event);
    viewport()->update();
}

void LcOmTreeCtrlEx::OnItemCollapsing(QTreeWidgetItem *item)
{
    // Depth first through the whole subtree below the collapsing item.
    std::vector<QTreeWidgetItem *> stack;
    // Children are pushed last to first, so the stack gives them back from top to bottom. The
    // collapsing item is not pushed and keeps its own selected bit.
    for (int i = item->childCount() - 1; i >= 0; --i)
        stack.push_back(item->child(i));
    while (!stack.empty()) {
        QTreeWidgetItem *it = stack.back();
        stack.pop_back();
        if (it->isSelected())
            it->setSelected(false);
        for (int i = it->childCount() - 1; i >= 0; --i)
            stack.push_back(it->child(i));
    }
}

// The self-drawn tree control: structure, visible order, the selection
// cache, scrolling by rows, painting and input.
#include "tree/LcOmWin32TreeCtrl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "dialog/LcOmWin32LocaleDlgCreator.h"
#include "memory/LcUMemory.h"
#include "text/LcOmImageList.h"
#include "window/LcOmVirtualKey.h"

namespace
{
using Item = LcOmWin32TreeCtrlItem;

constexpr char16_t kRootText[] = u"<<treectrl root>>";
// A wheel notch.
constexpr int kWheelDelta = 120;
// The point size of the rows' font.
constexpr int kFontPoints = 9;

// Gives a * b / c rounded to the nearest whole number, with c positive. The product is taken in 64
// bits so that it cannot overflow, and half of c is added away from zero before the division
// truncates: MulDiv(9, 100, 72) is (900 + 36) / 72 = 13, where 900 / 72 alone would give 12.
int MulDiv(int a, int b, int c)
{
    long long p = static_cast<long long>(a) * b;
    return int((p >= 0 ? p + c / 2 : p - c / 2) / c);
}

QString FromUtf16(const unsigned short *text)
{
    // No length is passed, so the text must end in a zero unit. Null gives a null QString, which
    // the painting code treats as an empty label.
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}
// The tip that shows a cut-off row's whole text over the row. It lies where
// the user points and clicks: the pointer's presses, moves and releases on
// it go on to the rows below (the tree hides the tip as a press reaches it),
// so a click on a row's text selects the row whether its tip shows or not.
class TreeTip : public QLabel
{
public:
    // Qt::ToolTip makes the label a window of its own although it has a parent: it is placed in
    // global coordinates and may reach beyond the tree, while the parent still deletes it.
    TreeTip(QWidget *rows, QWidget *parent) : QLabel(parent, Qt::ToolTip), m_rows(rows) {}

protected:
    void mousePressEvent(QMouseEvent *event) override { Forward(event); }
    void mouseMoveEvent(QMouseEvent *event) override { Forward(event); }
    void mouseReleaseEvent(QMouseEvent *event) override { Forward(event); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { Forward(event); }

private:
    void Forward(QMouseEvent *event)
    {
        // The event's local position is relative to the tip, which lies at a different origin from
        // the rows. Going through the global position gives the point in the rows' own
        // coordinates, as HitTest expects it.
        const QPointF global = event->globalPosition();
        QMouseEvent relayed(event->type(), m_rows->mapFromGlobal(global), global, event->button(),
                            event->buttons(), event->modifiers());
        // sendEvent delivers before it returns, so the relayed event can live on the stack. The
        // press handler may hide the tip during this call; hiding does not delete it, so accepting
        // the event afterwards still works.
        QApplication::sendEvent(m_rows, &relayed);
        event->accept();
    }

    QWidget *m_rows;
};

} // namespace

LcOmWin32TreeCtrl::LcOmWin32TreeCtrl(QWidget *parent) : QAbstractScrollArea(parent)
{
    // The hidden root is the parent of the top-level items and is itself no row. Thanks to it each
    // linked item has a parent, and walks upwards stop at m_hidden_root rather than at null. Other
    // methods use it unchecked, so construction fails when it cannot be allocated.
    m_hidden_root = NewItem();
    if (!m_hidden_root)
        throw std::bad_alloc();
    m_hidden_root->flags |= Item::kExpanded | Item::kExpandedOnce;
    setFocusPolicy(Qt::StrongFocus);
    // Qt need not erase the viewport before a paint, because OnMsgPaint fills the whole client
    // area with the background colour before drawing rows.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // actionTriggered reports user actions on the bar, not setValue calls. It arrives when the
    // slider position has been adjusted but the bar's value has not, which is why the handlers
    // read sliderPosition().
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int a) { OnVerticalAction(a); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int a) { OnHorizontalAction(a); });
    UpdateFonts();
}

LcOmWin32TreeCtrl::~LcOmWin32TreeCtrl()
{
    m_hit.clear();
    // The children go first, because the walk that frees them starts from the hidden root and ends
    // when it is back there. The hidden root itself is left by that call and freed on its own.
    InternalDestroyAllChildren(nullptr, m_hidden_root);
    FreeItem(m_hidden_root);
}

// ---------------------------------------------------------------------------
// Window

void LcOmWin32TreeCtrl::Attach(unsigned mask)
{
    // The mask names the item properties that are asked for through IGetDispInfo. For a property
    // whose bit is missing, the getters and the painting fall back on the item's own flags and
    // links or on a neutral value.
    m_mask = mask;
    // A maximum of -1 stands for no rows: it gives the range 0 to 0, so the bar hides under the
    // as-needed policy.
    SetVerticalBar(-1, 0, 0);
    m_setting_bars = true;
    horizontalScrollBar()->setRange(0, 0);
    m_setting_bars = false;
    LcOmWin32LocaleDlgCreator::SetDlgFont(this);
    UpdateFonts();
    // The tip is made once and reused when Attach is called again. Until then m_tip is null, which
    // ShowTipAt and HideTip allow for.
    if (!m_tip) {
        m_tip = new TreeTip(viewport(), this);
        m_tip->setForegroundRole(QPalette::ToolTipText);
        m_tip->setBackgroundRole(QPalette::ToolTipBase);
        m_tip->setAutoFillBackground(true);
    }
}

void LcOmWin32TreeCtrl::UpdateFonts()
{
    // 9 points on this device; rows are 16 pixels or the font's height + 2.
    const int pixels = MulDiv(kFontPoints, logicalDpiY(), 72);
    // At 96 dpi the font is 9 * 96 / 72 = 12 pixels high, so the rows keep the default height. At
    // 192 dpi it is 24 pixels and the rows become 26 high. Every row has this one height, which
    // lets positions be computed by multiplication.
    m_font = font();
    m_font.setPixelSize(std::max(1, pixels));
    m_bold_font = m_font;
    m_bold_font.setBold(true);
    m_row_height = std::max(kDefaultRowHeight, pixels + 2);
}

void LcOmWin32TreeCtrl::SetImageList(const LcOmImageList *images)
{
    // The list is kept by pointer and read again at each paint, so it must outlive its use here or
    // be replaced by null first. With null the icon width is 0 and the expand buttons move up to
    // the text.
    m_images = images;
    m_image_width = 0;
    m_image_height = 0;
    if (images)
        images->GetIconSize(&m_image_width, &m_image_height);
    RequestRedraw();
}

// Answers the previous setting so that nested callers can put it back. Requests made while
// redrawing is off are dropped, not queued, so the step from off to on asks for one repaint to
// catch up.
int LcOmWin32TreeCtrl::SetRedraw(int redraw)
{
    const int previous = m_redraw;
    m_redraw = redraw ? 1 : 0;
    if (m_redraw && !previous)
        RequestRedraw();
    return previous;
}

void LcOmWin32TreeCtrl::RequestRedraw()
{
    // update() merely schedules a paint. Several changes in a row therefore end in one paint,
    // where the pending recalculation is also done.
    if (m_redraw)
        viewport()->update();
}

// Works on the rows recorded by the last paint, so an item added since is not found until it has
// been painted. With icons 16 wide and a text starting at x = 100, the icon takes x 82 to 97 and
// the button 72 to 79. For these two the row's first and last pixel lines do not count.
LcOmWin32TreeCtrl::Item *LcOmWin32TreeCtrl::HitTest(const QPoint &point, EHit *part) const
{
    if (part)
        *part = eHIT_NONE;
    for (const auto &row : m_hit) {
        const QRect &r = row->textRect;
        const int left = r.left();
        const bool inRow = point.y() > r.top() && point.y() < r.top() + r.height() - 1;
        EHit hit = eHIT_NONE;
        if (r.contains(point))
            hit = eHIT_TEXT;
        else if (inRow && point.x() >= left - m_image_width - 2 && point.x() < left - 2)
            hit = eHIT_ICON;
        else if (row->hasChildren && inRow && point.x() >= left - m_image_width - 12 &&
                 point.x() < left - m_image_width - 4)
            hit = eHIT_BUTTON;
        if (hit != eHIT_NONE) {
            if (part)
                *part = hit;
            return row->item;
        }
    }
    return nullptr;
}

QString LcOmWin32TreeCtrl::GetToolTipAt(const QPoint &point, QRect *rect) const
{
    // fullText is filled at paint time just for rows whose text is cut off at the left or right
    // edge, so a row that shows whole gives no tip.
    for (const auto &row : m_hit)
        if (!row->fullText.empty() && row->textRect.contains(point)) {
            if (rect)
                *rect = row->textRect;
            return QString::fromStdString(row->fullText);
        }
    return QString();
}

// ---------------------------------------------------------------------------
// Structure

LcOmWin32TreeCtrl::Item *LcOmWin32TreeCtrl::NewItem()
{
    // Items live in memory from LcUMemory and are constructed in place. They must be released with
    // FreeItem, which runs the destructor and gives back the same size and alignment; a plain
    // delete would not match.
    void *block = LcUMemory::Alloc(sizeof(Item), alignof(Item));
    return block ? new (block) Item() : nullptr;
}

void LcOmWin32TreeCtrl::FreeItem(Item *item)
{
    item->~Item();
    LcUMemory::Dealloc(item, sizeof(Item), alignof(Item));
}

LcOmWin32TreeCtrl::Item *LcOmWin32TreeCtrl::AddChildItem(Item *parent, Item *after)
{
    Item *item = NewItem();
    if (!item)
        return nullptr;
    if (after) {
        // With a sibling given, the parent argument is not looked at: the new item takes the
        // sibling's parent. Without one, the item becomes the last child of parent, or the last
        // top-level item when parent is null.
        InsertAfter(after, item);
    } else {
        Item *p = parent ? parent : m_hidden_root;
        item->parent = p;
        if (!p->firstChild) {
            p->firstChild = item;
            // m_root mirrors the hidden root's first child, and the walks over visible rows start
            // from it.
            if (p == m_hidden_root)
                m_root = item;
        } else {
            // Building appends child after child to one parent: the last
            // child added is remembered, so that a long list is built in
            // linear time.
            Item *last = m_last_added && m_last_added->parent == p && !m_last_added->nextSibling
                             ? m_last_added
                             : GetLastSiblingItem(p->firstChild);
            last->nextSibling = item;
            item->prevSibling = last;
        }
    }
    m_last_added = item;
    OrderChanged();
    // When several items are added before the next paint, the last one wins: that paint scrolls it
    // into view and the earlier ones leave no request behind.
    m_pending = item;
    m_recalc = eRECALC_ENSURE_VISIBLE;
    RequestRedraw();
    return item;
}

void LcOmWin32TreeCtrl::InsertAfter(Item *after, Item *item)
{
    // The hidden root has no siblings, so nothing can be put after it.
    if (!after || !item || after == m_hidden_root)
        return;
    item->parent = after->parent;
    OrderChanged();
    // The new item takes over the old successor before after->nextSibling is overwritten; in the
    // other order the rest of the sibling list would be lost.
    item->nextSibling = after->nextSibling;
    if (after->nextSibling)
        after->nextSibling->prevSibling = item;
    after->nextSibling = item;
    item->prevSibling = after;
}

// Frees everything below item but keeps item itself. If the top row is among the freed items,
// replacement becomes the top row; it must therefore outlive the call or be null. Caret, anchor,
// root and pending item are set to null when they are freed.
void LcOmWin32TreeCtrl::InternalDestroyAllChildren(Item *replacement, Item *item)
{
    // Depth first without recursion, so a deep chain cannot exhaust the
    // stack.
    m_hit.clear();
    // The remembered last child, the painted rows and the position cursor may all point at items
    // about to be freed, so all are dropped before the walk.
    m_last_added = nullptr;
    OrderChanged();
    Item *c = item->firstChild;
    // Goes down to a childless item, frees it and moves to its next sibling. After the last
    // sibling the parent's firstChild is cleared, so the parent now counts as childless and is
    // freed in turn. For A with children a1 and a2, followed by B, the order is a1, a2, A, B.
    while (c) {
        if (c->firstChild) {
            c = c->firstChild;
            continue;
        }
        // Both links are read before FreeItem, as the item's memory is gone afterwards.
        Item *next = c->nextSibling;
        Item *parent = c->parent;
        if (c == m_top)
            m_top = replacement;
        if (c == m_current)
            m_current = nullptr;
        if (c == m_anchor)
            m_anchor = nullptr;
        if (c == m_root)
            m_root = nullptr;
        if (c == m_pending)
            m_pending = nullptr;
        FreeItem(c);
        if (next) {
            c = next;
        } else if (parent == item) {
            c = nullptr;
        } else {
            parent->firstChild = nullptr;
            c = parent;
        }
    }
    item->firstChild = nullptr;
    // An emptied item counts as collapsed and as not yet expanded. The hidden root keeps its
    // expanded flags, since its children are top-level rows.
    if (item != m_hidden_root)
        item->flags &= std::uint8_t(~(Item::kExpanded | Item::kExpandedOnce));
}

int LcOmWin32TreeCtrl::DeleteAllItems()
{
    InternalDestroyAllChildren(nullptr, m_hidden_root);
    // The reset makes the next paint also forget the content width and scroll back to the left.
    // Without it the horizontal range would still fit the deleted rows.
    m_recalc = eRECALC_RESET;
    RequestRedraw();
    return 1;
}

LcOmWin32TreeCtrl::Item *LcOmWin32TreeCtrl::GetLastSiblingItem(Item *item) const
{
    if (!item)
        return nullptr;
    while (item->nextSibling)
        item = item->nextSibling;
    return item;
}

LcOmWin32TreeCtrl::Item *LcOmWin32TreeCtrl::GetParentItem(Item *item) const
{
    // The hidden root is not handed out: a top-level item answers null, as null itself does.
    return item && item->parent != m_hidden_root ? item->parent : nullptr;
}

void LcOmWin32TreeCtrl::SetItemData(Item *item, std::uint32_t data)
{
    if (item)
        item->data = data;
}

// Counts the item and its ancestors including the hidden root: the hidden root is level 1, a
// top-level item 2, its child 3. The painting takes the indentation from this number and draws
// connectors from level 3 on.
int LcOmWin32TreeCtrl::GetItemLevel(const Item *item) const
{
    int level = 1;
    for (const Item *p = item ? item->parent : nullptr; p; p = p->parent)
        ++level;
    return level;
}

// ---------------------------------------------------------------------------
// Visible order

LcOmWin32TreeCtrl::Item *LcOmWin32TreeCtrl::GetNextVisibleItem(Item *item)
{
    // The next row in depth-first order, entering expanded items only. As a side effect m_level
    // follows the step: one up on entering a child, one down for each ancestor climbed. From a
    // last grandchild at level 4 to the next top-level item it drops twice, to 2. Callers that
    // walk for another purpose save m_level and restore it.
    if (!item)
        return nullptr;
    if (item->firstChild && (item->flags & Item::kExpanded)) {
        ++m_level;
        return item->firstChild;
    }
    if (item->nextSibling)
        return item->nextSibling;
    for (Item *p = item->parent; p && p != m_hidden_root; p = p->parent) {
        --m_level;
        if (p->nextSibling)
            return p->nextSibling;
    }
    return nullptr;
}

LcOmWin32TreeCtrl::Item *LcOmWin32TreeCtrl::GetPrevVisibleItem(Item *item) const
{
    // The row above: the previous sibling's last visible descendant, else
    // the parent; the same item a walk from the root finds, without the
    // walk.
    if (!item || item == m_hidden_root)
        return nullptr;
    if (Item *p = item->prevSibling) {
        // Goes down through last children until it reaches a collapsed or childless item. Unlike
        // GetNextVisibleItem, this leaves m_level alone.
        while (p->firstChild && (p->flags & Item::kExpanded))
            p = GetLastSiblingItem(p->firstChild);
        return p;
    }
    return item->parent != m_hidden_root ? item->parent : nullptr;
}

bool LcOmWin32TreeCtrl::IsInVisibleOrder(const Item *item) const
{
    if (!item || item == m_hidden_root)
        return false;
    // Each ancestor must be expanded; whether the item itself is expanded does not matter.
    // Reaching null before the hidden root means that the item is not linked into this tree, and
    // that also answers false.
    for (const Item *p = item->parent; p != m_hidden_root; p = p->parent)
        if (!p || !(p->flags & Item::kExpanded))
            return false;
    return true;
}

// Must follow each change of links or expanded flags. The cursor remembers one item with its row
// number and m_count the number of rows; both would be stale afterwards, and the cursor could
// point at a freed item.
void LcOmWin32TreeCtrl::OrderChanged()
{
    m_cursor = nullptr;
    m_cursor_pos = -1;
    m_count = -1;
}

std::int64_t LcOmWin32TreeCtrl::GetVisiblePosition(const Item *item)
{
    // Hidden items are sorted out first by a short walk upwards. Otherwise the search below would
    // go through all rows before it failed.
    if (!IsInVisibleOrder(item))
        return -1;
    const int level = m_level;
    std::int64_t found = -1;
    if (m_cursor) {
        // Rows asked for lie near the row asked for last (lining up,
        // scrolling, a range): search both ways from it at once.
        Item *down = m_cursor;
        Item *up = m_cursor;
        std::int64_t d = 0;
        // d is the distance from the cursor on both sides. With the cursor at row 100 and the item
        // at row 97, the upward walk meets it at d = 3 and answers 100 - 3. When one side runs out
        // of rows, the other goes on alone.
        while (down || up) {
            if (down == item) {
                found = m_cursor_pos + d;
                break;
            }
            if (up == item) {
                found = m_cursor_pos - d;
                break;
            }
            ++d;
            if (down)
                down = GetNextVisibleItem(down);
            if (up)
                up = GetPrevVisibleItem(up);
        }
    } else {
        std::int64_t n = 0;
        Item *it = m_root;
        while (it && it != item) {
            it = GetNextVisibleItem(it);
            ++n;
        }
        if (it)
            found = n;
    }
    m_level = level;
    if (found >= 0) {
        // The row found becomes the new cursor, so that the next question about a nearby row is
        // short. The cast is needed because the cursor is also handed out as a changeable item.
        m_cursor = const_cast<Item *>(item);
        m_cursor_pos = found;
    }
    return found;
}

std::int64_t LcOmWin32TreeCtrl::GetVisibleItemCount()
{
    // The count is kept until OrderChanged sets it to -1, so repeated scrolling does not walk the
    // whole tree again for it.
    if (m_count >= 0)
        return m_count;
    const int level = m_level;
    std::int64_t n = 0;
    for (Item *it = m_root; it; it = GetNextVisibleItem(it))
        ++n;
    m_level = level;
    m_count = n;
    return n;
}

LcOmWin32TreeCtrl::Item *LcOmWin32TreeCtrl::GetVisibleItemAt(std::int64_t position)
{
    if (position < 0)
        return nullptr;
    const int level = m_level;
    Item *it = m_root;
    std::int64_t at = 0;
    // From the row asked for last when that is nearer than the first row.
    if (m_cursor && std::llabs(position - m_cursor_pos) < position) {
        it = m_cursor;
        at = m_cursor_pos;
    }
    // At most one of the two loops does any steps, depending on which side of the target the walk
    // starts. A position past the last row ends in null and leaves the cursor as it was.
    for (; it && at < position; ++at)
        it = GetNextVisibleItem(it);
    for (; it && at > position; --at)
        it = GetPrevVisibleItem(it);
    m_level = level;
    if (it) {
        m_cursor = it;
        m_cursor_pos = position;
    }
    return it;
}

int LcOmWin32TreeCtrl::GetRowsThatFit() const
{
    // Counts whole rows only; a row cut off at the bottom is left out. A viewport lower than one
    // row gives 0, which callers have to allow for.
    return m_row_height > 0 ? viewport()->height() / m_row_height : 0;
}

int LcOmWin32TreeCtrl::GetVisibleCount()
{
    const int fit = GetRowsThatFit();
    const int level = m_level;
    int n = 0;
    // Rows that really exist from the top row down, at most as many as fit. Near the end of the
    // list this is less than GetRowsThatFit.
    for (Item *it = m_top; it && n < fit; it = GetNextVisibleItem(it))
        ++n;
    m_level = level;
    return n;
}

int LcOmWin32TreeCtrl::EnsureVisible(Item *item)
{
    // While redrawing is off the rows may still be changing, so the request is noted and carried
    // out by the next paint; the answer 1 then means just that it was noted. InternalRecalculate
    // also turns redrawing off, but sets m_recalculating so that its calls act at once.
    if (!m_redraw && !m_recalculating) {
        m_pending = item;
        m_recalc = eRECALC_ENSURE_VISIBLE;
        return 1;
    }
    if (!m_top)
        m_top = m_root;
    if (!m_top)
        return 0;
    const std::int64_t p = GetVisiblePosition(item);
    // An item inside a collapsed branch has no row to scroll to; the top
    // stays where it is.
    if (p < 0)
        return 0;
    const std::int64_t t = GetVisiblePosition(m_top);
    const int fit = GetRowsThatFit();
    if (t >= 0 && p >= t) {
        // With top row 10 and 5 rows fitting, rows 10 to 14 show. Row 14 changes nothing; row 17
        // moves the top down to 17 - 5 + 1 = 13, which makes it the last whole row. When not even
        // one row fits, the item itself becomes the top row.
        if (p < t + fit)
            return 1;
        const int level = m_level;
        Item *top = m_top;
        for (std::int64_t i = t; top && i < p - std::max(fit, 1) + 1; ++i)
            top = GetNextVisibleItem(top);
        m_level = level;
        if (top)
            m_top = top;
    } else {
        // The item lies above the top row, or the top row is hidden in a collapsed branch and has
        // no position to compare with.
        m_top = item;
    }
    return 1;
}

void LcOmWin32TreeCtrl::SelectSetFirstVisible(Item *item)
{
    // The item is taken as it is. The next paint replaces a null top row by the first row and one
    // inside a collapsed branch by the item that hides it.
    m_top = item;
    m_recalc = eRECALC_COLLAPSED;
    RequestRedraw();
}

// ---------------------------------------------------------------------------
// State

int LcOmWin32TreeCtrl::Expand(Item *item, EExpand kind)
{
    if (!item)
        return 0;
    // Redrawing stays off while the hooks run, so that changes they make to the tree do not ask
    // for paints of a half-finished state. The flag is restored directly and one repaint is
    // requested at the end.
    const int redraw = m_redraw;
    m_redraw = 0;
    // The hook runs before any flag changes and can refuse by answering 0; the item's expanded
    // state then stays as it was.
    if (!IItemExpanding(item, kind)) {
        m_redraw = redraw;
        return 0;
    }
    bool expanded = false;
    switch (kind) {
    case eEXPAND:
        expanded = true;
        break;
    case eCOLLAPSE:
        break;
    case eCOLLAPSE_RESET:
        // The children are deleted, not just hidden. The item itself is the replacement top row,
        // because it survives and sits where they were.
        InternalDestroyAllChildren(item, item);
        break;
    case eTOGGLE:
        expanded = !(item->flags & Item::kExpanded);
        break;
    }
    if (expanded)
        item->flags |= Item::kExpanded | Item::kExpandedOnce;
    else
        item->flags &= std::uint8_t(~Item::kExpanded);
    // The order is declared changed before IItemExpanded runs, so that positions asked for in that
    // hook are computed afresh.
    OrderChanged();
    IItemExpanded(item, kind);
    m_redraw = redraw;
    // Set after both hooks, so this request replaces one left by items added in them; otherwise
    // the view would scroll to the last child added rather than to the expanded item.
    m_pending = item;
    m_recalc = expanded ? eRECALC_EXPANDED : eRECALC_COLLAPSED;
    RequestRedraw();
    return 1;
}

void LcOmWin32TreeCtrl::Ask(Item *item, ITEMINFOX *info, std::uint32_t mask)
{
    *info = ITEMINFOX();
    // The structure is reset before each question, so a field that is not answered keeps its
    // default and not the value of the item asked about before.
    info->mask = mask;
    IGetDispInfo(item, info);
}

int LcOmWin32TreeCtrl::GetItemState_Selected(Item *item)
{
    if (!item || item == m_hidden_root)
        return 0;
    // The answer is asked for once and then kept in two bits: one says that the state is known,
    // the other holds it. Until the known bit is cleared, later calls do not ask again.
    if (!(item->flags & Item::kSelectedKnown)) {
        ITEMINFOX info;
        Ask(item, &info, ITEMINFOX::kSelected);
        item->flags = std::uint8_t((item->flags & ~Item::kSelected) | Item::kSelectedKnown |
                                   (info.selected ? Item::kSelected : 0));
    }
    return (item->flags & Item::kSelected) ? 1 : 0;
}

void LcOmWin32TreeCtrl::SetItemState_Selected(Item *item, int selected)
{
    if (!item || item == m_hidden_root)
        return;
    // Setting a state also marks it as known, so the value set here stands until
    // ClearSelectionCache forgets it.
    item->flags = std::uint8_t((item->flags & ~Item::kSelected) | Item::kSelectedKnown |
                               (selected ? Item::kSelected : 0));
    RequestRedraw();
}

int LcOmWin32TreeCtrl::GetItemState_ContainsSelection(Item *item)
{
    if (!item || item == m_hidden_root)
        return 0;
    if (!(item->flags & Item::kContainsKnown)) {
        ITEMINFOX info;
        Ask(item, &info, ITEMINFOX::kContainsSelection);
        item->flags = std::uint8_t((item->flags & ~Item::kContains) | Item::kContainsKnown |
                                   (info.containsSelection ? Item::kContains : 0));
    }
    return (item->flags & Item::kContains) ? 1 : 0;
}

void LcOmWin32TreeCtrl::SetItemState_ContainsSelection(Item *item, int contains)
{
    if (!item || item == m_hidden_root)
        return;
    item->flags = std::uint8_t((item->flags & ~Item::kContains) | Item::kContainsKnown |
                               (contains ? Item::kContains : 0));
    RequestRedraw();
}

int LcOmWin32TreeCtrl::GetItemState_Bold(Item *item)
{
    if (!item)
        return 0;
    // Unlike the selection, the bold state is not cached: with the mask bit set it is asked for on
    // each call and the item's own flag is not consulted. SetItemState_Bold therefore shows just
    // when that bit is missing.
    if (!(m_mask & ITEMINFOX::kBold) || item == m_hidden_root)
        return (item->flags & Item::kBold) ? 1 : 0;
    ITEMINFOX info;
    Ask(item, &info, ITEMINFOX::kBold);
    return info.bold ? 1 : 0;
}

void LcOmWin32TreeCtrl::SetItemState_Bold(Item *item, int bold)
{
    if (!item)
        return;
    item->flags = std::uint8_t((item->flags & ~Item::kBold) | (bold ? Item::kBold : 0));
    RequestRedraw();
}

const unsigned short *LcOmWin32TreeCtrl::GetItemState_Text(Item *item)
{
    if (item == m_hidden_root)
        return reinterpret_cast<const unsigned short *>(kRootText);
    if (!item || !(m_mask & ITEMINFOX::kText))
        return nullptr;
    // The answer is held in the member m_text_info, which the next call overwrites. A caller that
    // needs the text of two items must copy the first before asking for the second.
    Ask(item, &m_text_info, ITEMINFOX::kText);
    return m_text_info.text;
}

int LcOmWin32TreeCtrl::GetItemState_HasChildren(Item *item)
{
    if (!item)
        return 0;
    if (item == m_hidden_root)
        return 1;
    // With the mask bit set, an item can be reported as having children before any have been
    // added, so that it gets an expand button and can be filled in IItemExpanding. Without the bit
    // the links decide.
    if (!(m_mask & ITEMINFOX::kHasChildren))
        return item->firstChild ? 1 : 0;
    ITEMINFOX info;
    Ask(item, &info, ITEMINFOX::kHasChildren);
    return info.hasChildren ? 1 : 0;
}

int LcOmWin32TreeCtrl::GetItemState_ImageNdx(Item *item)
{
    // -1 means no icon; the painting skips negative numbers.
    if (!item || item == m_hidden_root || !(m_mask & ITEMINFOX::kImage))
        return -1;
    ITEMINFOX info;
    Ask(item, &info, ITEMINFOX::kImage);
    return info.imageNdx;
}

int LcOmWin32TreeCtrl::GetItemState_SelectedImageNdx(Item *item)
{
    if (!item || item == m_hidden_root || !(m_mask & ITEMINFOX::kSelectedImage))
        return -1;
    ITEMINFOX info;
    Ask(item, &info, ITEMINFOX::kSelectedImage);
    return info.selectedImageNdx;
}

LcLVec3f LcOmWin32TreeCtrl::GetItemState_TextColor(Item *item)
{
    // Without the colour bit the item has the normal text colour.
    if (!item || item == m_hidden_root || !(m_mask & ITEMINFOX::kTextColor))
        return LcLVec3f(0.0, 0.0, 0.0);
    ITEMINFOX info;
    Ask(item, &info, ITEMINFOX::kTextColor);
    return info.textColor;
}

// Forgets the cached selection bits, so that the next getter asks again. For one item the anchor
// is dropped only if it is that item. For null the anchor is dropped always and the walk covers
// the visible rows; items inside collapsed branches keep their bits.
void LcOmWin32TreeCtrl::ClearSelectionCache(Item *item)
{
    constexpr std::uint8_t kAll =
        Item::kSelectedKnown | Item::kSelected | Item::kContainsKnown | Item::kContains;
    if (item) {
        item->flags &= std::uint8_t(~kAll);
        if (item == m_anchor)
            m_anchor = nullptr;
        return;
    }
    m_anchor = nullptr;
    const int level = m_level;
    for (Item *it = m_root; it; it = GetNextVisibleItem(it))
        it->flags &= std::uint8_t(~kAll);
    m_level = level;
}

void LcOmWin32TreeCtrl::ClearSelection()
{
    ClearSelectionCache(nullptr);
    const int level = m_level;
    // Differs from forgetting the cache: the rows are marked as known to be unselected, so no
    // question is asked afterwards. The anchor has gone with the call above, while the current
    // item stays.
    for (Item *it = m_root; it; it = GetNextVisibleItem(it))
        it->flags = std::uint8_t((it->flags & ~(Item::kSelected | Item::kContains)) | Item::kSelectedKnown |
                                 Item::kContainsKnown);
    m_level = level;
    RequestRedraw();
}

LcOmWin32TreeCtrl::Item *LcOmWin32TreeCtrl::GetFirstSelectedItem()
{
    const int level = m_level;
    Item *it = m_root;
    while (it && !GetItemState_Selected(it))
        it = GetNextVisibleItem(it);
    m_level = level;
    return it;
}

LcOmWin32TreeCtrl::Item *LcOmWin32TreeCtrl::GetNextSelectedItem(Item *item)
{
    if (!item)
        return nullptr;
    const int level = m_level;
    Item *it = GetNextVisibleItem(item);
    while (it && !GetItemState_Selected(it))
        it = GetNextVisibleItem(it);
    m_level = level;
    return it;
}

void LcOmWin32TreeCtrl::SetCurrentItem(Item *item)
{
    m_current = item;
    RequestRedraw();
}

void LcOmWin32TreeCtrl::Select(Item *item)
{
    // An item that is already selected is not reported again, so IItemSelChanged from here stands
    // for a real change.
    if (GetItemState_Selected(item))
        return;
    SetItemState_Selected(item, 1);
    IItemSelChanged(item);
}

void LcOmWin32TreeCtrl::SelectMultiple(Item *item)
{
    // Each state change below asks for a repaint. With redrawing off these are dropped, and
    // restoring it at the end asks for a single one.
    const int redraw = SetRedraw(0);
    // The modifiers come from the shared key state, not from a parameter. The mouse and key
    // handlers must therefore call SyncModifiers before they get here.
    const bool shift = LcOmVirtualKey::IsKeyDown(LcOmVirtualKey::eVK_SHIFT) != 0;
    const bool control = LcOmVirtualKey::IsKeyDown(LcOmVirtualKey::eVK_CONTROL) != 0;
    if (item)
        m_current = item;
    // Read before ClearSelection, which sets the anchor to null. Without an anchor the range
    // starts and ends at the item itself.
    Item *rangeStart = m_anchor ? m_anchor : item;
    if (!item) {
        ISelChanging(1);
        ClearSelection();
        ISelChanged(1);
        m_anchor = nullptr;
    } else if (shift) {
        ISelChanging(0);
        ClearSelection();
        m_anchor = rangeStart;
        // Every row from the first of the two to the other, both included.
        const int level = m_level;
        Item *it = m_root;
        // The walk stops at whichever end comes first, and the other becomes the far end. With the
        // anchor in row 7 and a click on row 3 it stops at row 3 and selects rows 3 to 7. The
        // anchor stays at row 7, so another shift-click starts from there again.
        while (it && it != item && it != rangeStart)
            it = GetNextVisibleItem(it);
        if (it) {
            Item *end = it == item ? rangeStart : item;
            for (;;) {
                Select(it);
                if (it == end)
                    break;
                it = GetNextVisibleItem(it);
                if (!it)
                    break;
            }
        }
        m_level = level;
        ISelChanged(0);
    } else if (control) {
        ISelChanging(0);
        // The cached state is forgotten first, so that the toggle starts from a freshly asked
        // state. This may also drop the anchor, which is why it is put back below: after a plain
        // click on A and a control-click on C, a shift-click on E still selects from A.
        ClearSelectionCache(item);
        SetItemState_Selected(item, GetItemState_Selected(item) ? 0 : 1);
        IItemSelChanged(item);
        ISelChanged(0);
        m_anchor = rangeStart;
    } else {
        ISelChanging(1);
        ClearSelection();
        Select(item);
        ISelChanged(1);
        m_anchor = item;
    }
    SetRedraw(redraw);
}

void LcOmWin32TreeCtrl::MarkContainsUpwards(Item *item)
{
    // Starts with the item itself and ends below the hidden root. Each step requests a repaint, so
    // the painting code turns redrawing off around its calls.
    for (Item *a = item; a && a != m_hidden_root; a = a->parent)
        SetItemState_ContainsSelection(a, 1);
}

// ---------------------------------------------------------------------------
// Recalculation and scrolling

void LcOmWin32TreeCtrl::SetVerticalBar(std::int64_t max, int page, std::int64_t pos)
{
    // Qt's range runs to the last top position; positions are 32-bit.
    QScrollBar *bar = verticalScrollBar();
    // Tells the action handlers that the bar is being set by the control and not by the user.
    m_setting_bars = true;
    const int step = std::max(page, 1);
    // max is the last row's number. With 100 rows and 20 to a page, max is 99 and the last top
    // position 99 - 20 + 1 = 80, which shows rows 80 to 99.
    const std::int64_t last = std::max<std::int64_t>(0, max - step + 1);
    bar->setRange(0, int(std::min<std::int64_t>(last, INT32_MAX)));
    bar->setPageStep(step);
    bar->setSingleStep(1);
    bar->setValue(int(std::clamp<std::int64_t>(pos, 0, INT32_MAX)));
    m_setting_bars = false;
}

void LcOmWin32TreeCtrl::SetHorizontalBar()
{
    QScrollBar *bar = horizontalScrollBar();
    m_setting_bars = true;
    const int page = std::max(viewport()->width(), 1);
    // The range is the part that does not fit: a content 500 wide in a viewport of 300 can be
    // scrolled by 0 to 200 pixels.
    bar->setRange(0, std::max(0, m_content_width - page));
    bar->setPageStep(page);
    bar->setSingleStep(10);
    bar->setValue(m_hpos);
    m_setting_bars = false;
}

void LcOmWin32TreeCtrl::InternalRecalculate()
{
    if (m_size_changed)
        m_hpos = 0;
    if (m_recalc == eRECALC_NONE && !m_size_changed)
        return;
    if (m_recalc == eRECALC_ENSURE_VISIBLE) {
        const int redraw = m_redraw;
        m_redraw = 0;
        // Lets EnsureVisible move the top row now, although redrawing is off; otherwise it would
        // just note the request again.
        m_recalculating = true;
        EnsureVisible(m_pending);
        m_recalculating = false;
        m_redraw = redraw;
    } else if (m_recalc == eRECALC_RESET) {
        m_content_width = 0;
        m_horizontal_changed = false;
        m_hpos = 0;
        SetVerticalBar(-1, 0, 0);
        SetHorizontalBar();
    } else if (m_recalc == eRECALC_EXPANDED && m_pending) {
        // The children from the last to the first, then the item itself:
        // as many children as fit show below the item, which stays in view.
        const int redraw = m_redraw;
        m_redraw = 0;
        m_recalculating = true;
        // With the item in row 4, ten children and 5 rows fitting, the last child first moves the
        // top to row 10. The children above it then pull the top up to row 5 and the item itself
        // to row 4, so the item and its first four children show.
        for (Item *c = GetLastSiblingItem(m_pending->firstChild); c; c = c->prevSibling)
            EnsureVisible(c);
        EnsureVisible(m_pending);
        m_recalculating = false;
        m_redraw = redraw;
    }
    if (!m_root) {
        m_top = nullptr;
    } else {
        if (!m_top)
            m_top = m_root;
        // A top row inside a branch collapsed since gives way to the
        // collapsed item that hides it.
        Item *shown = m_top;
        // The loop goes on to the hidden root, so the outermost collapsed ancestor wins. An inner
        // one could itself be hidden by another above it.
        for (Item *a = m_top->parent; a && a != m_hidden_root; a = a->parent)
            if (!(a->flags & Item::kExpanded))
                shown = a;
        m_top = shown;
    }
    if (m_root) {
        const std::int64_t pos = std::max<std::int64_t>(0, GetVisiblePosition(m_top));
        SetVerticalBar(GetVisibleItemCount() - 1, GetVisibleCount(), pos);
    } else {
        SetVerticalBar(-1, 0, 0);
    }
    // A request counts for one paint. If it stayed, each later paint would scroll back to the same
    // item and undo the user's scrolling.
    m_pending = nullptr;
    m_recalc = eRECALC_NONE;
}

void LcOmWin32TreeCtrl::OnInternalVScroll(int code, int wheel)
{
    if (!m_top)
        return;
    std::int64_t n = GetRowsThatFit();
    if (wheel) {
        // The wheel replaces whatever code was passed: up for positive notches, down for negative
        // ones, by a fixed number of rows per notch instead of a page.
        code = wheel > 0 ? eSB_PAGEUP : eSB_PAGEDOWN;
        n = std::int64_t(kWheelRowsPerNotch) * std::abs(wheel);
    }
    const int level = m_level;
    switch (code) {
    case eSB_LINEUP:
        if (Item *prev = GetPrevVisibleItem(m_top))
            m_top = prev;
        break;
    case eSB_LINEDOWN:
        if (Item *next = GetNextVisibleItem(m_top))
            m_top = next;
        break;
    case eSB_PAGEUP:
        for (std::int64_t i = 0; i < n; ++i) {
            Item *prev = GetPrevVisibleItem(m_top);
            if (!prev)
                break;
            m_top = prev;
        }
        break;
    case eSB_PAGEDOWN: {
        // Never so far that fewer rows than fit remain from the top down.
        const std::int64_t fit = GetRowsThatFit();
        std::int64_t remaining = 0;
        for (Item *it = m_top; it; it = GetNextVisibleItem(it))
            ++remaining;
        // With 10 rows fitting and 15 remaining from the top row on, a page down moves 5 rows and
        // not 10, so the last page is full. With fewer rows remaining than fit it does not move.
        const std::int64_t steps = std::min(n, std::max<std::int64_t>(0, remaining - fit));
        for (std::int64_t i = 0; i < steps; ++i)
            m_top = GetNextVisibleItem(m_top);
        break;
    }
    case eSB_TOP:
        m_top = m_root;
        break;
    case eSB_BOTTOM: {
        Item *last = m_top;
        for (Item *it = m_top; it; it = GetNextVisibleItem(it))
            last = it;
        m_top = last;
        break;
    }
    case eSB_THUMBPOSITION:
    case eSB_THUMBTRACK:
        if (Item *at = GetVisibleItemAt(verticalScrollBar()->sliderPosition()))
            m_top = at;
        break;
    default:
        break;
    }
    m_level = level;
    // No scrolling to an item goes with this kind, so the next paint just brings the bar into line
    // with the new top row. It also replaces a pending request to show an item, which would
    // otherwise override the scroll.
    m_recalc = eRECALC_SCROLLED;
    RequestRedraw();
}

void LcOmWin32TreeCtrl::OnMsgVScroll(int code, int position)
{
    if ((code == eSB_THUMBPOSITION || code == eSB_THUMBTRACK) && m_top) {
        if (Item *at = GetVisibleItemAt(position))
            m_top = at;
        m_recalc = eRECALC_SCROLLED;
        RequestRedraw();
        return;
    }
    OnInternalVScroll(code, 0);
}

void LcOmWin32TreeCtrl::OnMsgHScroll(int code, int position)
{
    const int client = viewport()->width();
    switch (code) {
    case eSB_LINEUP:
    case eSB_PAGEUP:
        // Line and page steps both move by 10 pixels; a position of 9 or less goes straight to 0
        // so that it cannot become negative.
        m_hpos = m_hpos <= 9 ? 0 : m_hpos - 10;
        break;
    case eSB_LINEDOWN:
    case eSB_PAGEDOWN:
        m_hpos = std::max(0, std::min(m_hpos + 10, m_content_width - client - 1));
        break;
    case eSB_TOP:
        m_hpos = 0;
        break;
    case eSB_BOTTOM:
        m_hpos = m_content_width > 0 ? m_content_width - 1 : 0;
        break;
    case eSB_THUMBPOSITION:
    case eSB_THUMBTRACK:
        m_hpos = std::max(0, position);
        break;
    default:
        break;
    }
    // The bar is not moved here. The flag makes the next paint set it from m_hpos, the position
    // the rows are drawn with.
    m_horizontal_changed = true;
    RequestRedraw();
}

void LcOmWin32TreeCtrl::OnVerticalAction(int action)
{
    // For a user action the path runs from the bar through a scroll code to m_top, and the next
    // paint writes the position back to the bar.
    if (m_setting_bars)
        return;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        OnMsgVScroll(eSB_LINEDOWN, 0);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        OnMsgVScroll(eSB_LINEUP, 0);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        OnMsgVScroll(eSB_PAGEDOWN, 0);
        break;
    case QAbstractSlider::SliderPageStepSub:
        OnMsgVScroll(eSB_PAGEUP, 0);
        break;
    case QAbstractSlider::SliderToMinimum:
        OnMsgVScroll(eSB_TOP, 0);
        break;
    case QAbstractSlider::SliderToMaximum:
        OnMsgVScroll(eSB_BOTTOM, 0);
        break;
    case QAbstractSlider::SliderMove:
        // The slider position is used because the bar's value still holds the old row at this
        // moment.
        OnMsgVScroll(eSB_THUMBTRACK, verticalScrollBar()->sliderPosition());
        break;
    default:
        break;
    }
}

void LcOmWin32TreeCtrl::OnHorizontalAction(int action)
{
    if (m_setting_bars)
        return;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        OnMsgHScroll(eSB_LINEDOWN, 0);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        OnMsgHScroll(eSB_LINEUP, 0);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        OnMsgHScroll(eSB_PAGEDOWN, 0);
        break;
    case QAbstractSlider::SliderPageStepSub:
        OnMsgHScroll(eSB_PAGEUP, 0);
        break;
    case QAbstractSlider::SliderToMinimum:
        OnMsgHScroll(eSB_TOP, 0);
        break;
    case QAbstractSlider::SliderToMaximum:
        OnMsgHScroll(eSB_BOTTOM, 0);
        break;
    case QAbstractSlider::SliderMove:
        OnMsgHScroll(eSB_THUMBTRACK, horizontalScrollBar()->sliderPosition());
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Painting

void LcOmWin32TreeCtrl::OnMsgPaint()
{
    if (!m_redraw)
        return;
    // Painting rebuilds the list of rows that HitTest and GetToolTipAt use. The recalculation has
    // to come before it, because it settles which item is the top row.
    m_hit.clear();
    InternalRecalculate();

    QPainter painter(viewport());
    const QRect client = viewport()->rect();
    painter.setClipRect(client);
    const QPalette &pal = palette();
    const bool focused = hasFocus();
    const bool enabled = isEnabled();
    QColor selFill = focused ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Button);
    QColor selText =
        focused ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::ButtonText);
    const QColor back = enabled ? pal.color(QPalette::Base) : pal.color(QPalette::Button);
    const QColor text = enabled ? pal.color(QPalette::Text) : pal.color(QPalette::Disabled, QPalette::Text);
    if (!enabled)
        selText = text;
    painter.fillRect(client, back);

    // The connector pen: 70 % of the inverse of the text colour.
    const QColor connector(int((255 - text.red()) * 0.7), int((255 - text.green()) * 0.7),
                           int((255 - text.blue()) * 0.7));
    const QPen connectorPen(connector, 1);
    QPen focusPen(text, 1, Qt::DotLine);
    const QPen outlinePen(selFill, 1);
    const int rowH = m_row_height;
    const int fit = client.height() / rowH;
    // One more than fits, so that a row cut off at the bottom edge is painted too.
    const int rows = fit + 1;

    // Items whose rows show and that hold a selection, or whose ancestors
    // do, pass the mark up to their ancestors.
    {
        // Marking ancestors goes through setters that request a repaint; without this each paint
        // could schedule the next one.
        const int redraw = m_redraw;
        m_redraw = 0;
        Item *it = m_top;
        for (int r = 0; it && r < rows; ++r) {
            // A walk starts at rows without child items and at the last row. It climbs beyond the
            // top row, so a selected ancestor scrolled off above is found too. The inner loop can
            // stop at the first match, as the marking goes on upwards from there.
            if (!it->firstChild || r == rows - 1) {
                if (GetItemState_Selected(it) || GetItemState_ContainsSelection(it)) {
                    MarkContainsUpwards(it);
                } else {
                    for (Item *a = it->parent; a && a != m_hidden_root; a = a->parent)
                        if (GetItemState_Selected(a) || GetItemState_ContainsSelection(a)) {
                            MarkContainsUpwards(a);
                            break;
                        }
                }
            }
            it = GetNextVisibleItem(it);
        }
        m_redraw = redraw;
    }

    const std::uint32_t askMask =
        m_mask & (ITEMINFOX::kHasChildren | ITEMINFOX::kImage | ITEMINFOX::kSelectedImage | ITEMINFOX::kText |
                  ITEMINFOX::kBold | ITEMINFOX::kTextColor);
    const QFontMetrics normalMetrics(m_font);
    const QFontMetrics boldMetrics(m_bold_font);
    const int imgW = m_image_width;
    int contentWidth = 0;
    // The walk above has changed m_level, so it is set afresh for the top row. From here
    // GetNextVisibleItem keeps it in step with the row being painted.
    m_level = GetItemLevel(m_top);
    Item *it = m_top;
    for (int r = 0; it && r < rows; ++r) {
        const int level = m_level;
        ITEMINFOX info;
        // One question per row fetches all the wanted properties, instead of one per getter. The
        // selection bits come from the cache below.
        Ask(it, &info, askMask);
        const int hasChildren =
            (m_mask & ITEMINFOX::kHasChildren) ? (info.hasChildren ? 1 : 0) : (it->firstChild ? 1 : 0);
        const int image = (m_mask & ITEMINFOX::kImage) ? info.imageNdx : -1;
        const int selImage = (m_mask & ITEMINFOX::kSelectedImage) ? info.selectedImageNdx : -1;
        const bool bold = (m_mask & ITEMINFOX::kBold) ? info.bold != 0 : (it->flags & Item::kBold) != 0;
        const LcLVec3f colour = (m_mask & ITEMINFOX::kTextColor) ? info.textColor : LcLVec3f(0.0, 0.0, 0.0);
        const QString label = (m_mask & ITEMINFOX::kText) ? FromUtf16(info.text) : QString();
        const bool selected = GetItemState_Selected(it) != 0;
        const bool contains = GetItemState_ContainsSelection(it) != 0;
        const bool expanded = (it->flags & Item::kExpanded) != 0;
        const QFontMetrics &metrics = bold ? boldMetrics : normalMetrics;

        const int width = metrics.horizontalAdvance(label);
        const int height = label.isEmpty() ? rowH : metrics.height();
        // The rectangle covers the text and not the whole row, so a click to the right of it hits
        // nothing. An empty label has no width but keeps the full row height.
        const QRect textRect(kLevelIndent * level - m_hpos + 2, r * rowH, width, height);
        // The scroll position is left out, so that scrolling sideways does not change the measured
        // width.
        contentWidth = std::max(contentWidth, width + kLevelIndent * level + 12);
        // A row whose text lies wholly left of the viewport is neither drawn nor recorded. Indices
        // in m_hit can therefore differ from row numbers, which is why each record carries its own
        // row.
        if (textRect.left() + width >= 0) {
            auto hit = std::make_unique<LcOmWin32TreeCtrlHitData>();
            hit->item = it;
            hit->textRect = textRect;
            hit->level = level;
            hit->row = r;
            hit->hasChildren = hasChildren;
            if (textRect.left() < 0 || textRect.left() + width > client.width())
                hit->fullText = label.toStdString();
            const int mid = textRect.top() + height / 2;

            painter.fillRect(textRect.adjusted(0, 0, 1, 1), selected ? selFill : back);
            if (it == m_current && focused) {
                painter.setPen(focusPen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(textRect.adjusted(0, 0, -1, -1));
            }
            // A collapsed item with a selection somewhere below it gets an outline, as the
            // selected row itself cannot be seen.
            if (contains && !expanded) {
                painter.setPen(outlinePen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(textRect.adjusted(0, 0, -1, -1));
            }
            QColor ink = text;
            // The selection colour comes first, then the item's own. Black means no colour of its
            // own, so such an item follows the palette's text colour.
            if (selected)
                ink = selText;
            else if (colour[0] != 0.0 || colour[1] != 0.0 || colour[2] != 0.0)
                ink = QColor(int(colour[0] * 255), int(colour[1] * 255), int(colour[2] * 255));
            painter.setPen(ink);
            painter.setFont(bold ? m_bold_font : m_font);
            painter.drawText(textRect.left(), textRect.top() + metrics.ascent(), label);

            if (hasChildren) {
                // With the text at x = 100 and icons 16 wide the box starts at x = 72, where
                // HitTest also begins the button. Changing the offset here needs the same change
                // there.
                const QRect box(textRect.left() - imgW - 12, mid - 4, 9, 9);
                const bool filled = selected || contains;
                painter.setPen(text);
                painter.setBrush(filled ? QBrush(selFill) : QBrush(Qt::NoBrush));
                painter.drawRoundedRect(box.adjusted(0, 0, -1, -1), 2, 2);
                painter.setPen(filled ? selText : text);
                painter.drawLine(box.left() + 2, box.top() + 4, box.left() + 6, box.top() + 4);
                // The horizontal stroke is drawn for both states; the vertical one turns the minus
                // into a plus for a collapsed item.
                if (!expanded)
                    painter.drawLine(box.left() + 4, box.top() + 2, box.left() + 4, box.top() + 6);
            }
            if (level > 2) {
                // Across to the expander column of the parent, then up to
                // the row of the same level or the parent above.
                const int x1 = textRect.left() - imgW - 13 + (hasChildren ? 0 : 8);
                const int x2 = textRect.left() - imgW - 24;
                // d starts as the distance to the top row. If no row above has the same or a lower
                // level, the line runs out of the viewport: in row 5, with rows 16 and text 14
                // high, it goes from y = 87 to 87 - 96 + 4 = -5. The current row is added to m_hit
                // only after this search, so it cannot find itself.
                int d = r;
                for (auto p = m_hit.rbegin(); p != m_hit.rend(); ++p) {
                    if ((*p)->level == level) {
                        d = r - (*p)->row;
                        break;
                    }
                    if ((*p)->level < level) {
                        d = 0;
                        break;
                    }
                }
                painter.setPen(connectorPen);
                painter.drawLine(x1, mid, x2, mid);
                painter.drawLine(x2, mid, x2, mid - (d + 1) * rowH + 4);
            }
            const int icon = selected ? selImage : image;
            if (icon >= 0 && m_images) {
                const QImage picture = m_images->GetIcon(icon);
                if (!picture.isNull())
                    painter.drawImage(QPoint(textRect.left() - imgW - 2, textRect.top()), picture);
            }
            m_hit.push_back(std::move(hit));
        }
        it = GetNextVisibleItem(it);
    }

    // Lines of the last painted item's ancestors that go on below the
    // window.
    if (!m_hit.empty()) {
        const LcOmWin32TreeCtrlHitData &lastRow = *m_hit.back();
        int level = lastRow.level;
        painter.setPen(connectorPen);
        for (Item *a = lastRow.item; a && a != m_hidden_root; a = a->parent, --level) {
            // The two columns match the row loop: x - 22 is where the connectors of that level
            // run, and x - 6 is the middle of the expand button.
            const int x = kLevelIndent * level - m_hpos - imgW;
            // An ancestor without a painted row lies above the viewport, so its line starts at the
            // top edge.
            int y = 0;
            bool painted = false;
            for (const auto &row : m_hit)
                if (row->item == a) {
                    y = row->row * rowH + rowH / 2;
                    painted = true;
                    break;
                }
            if (a == lastRow.item && painted && (a->flags & Item::kExpanded) && lastRow.hasChildren)
                painter.drawLine(x - 6, y + 4, x - 6, client.bottom());
            if (a->nextSibling)
                painter.drawLine(x - 22, y, x - 22, client.bottom());
        }
    }

    // The width grows with the widest row painted so far and does not shrink when that row scrolls
    // away, so the bar does not jump. Only the reset after DeleteAllItems sets it back.
    if (contentWidth > m_content_width) {
        m_content_width = contentWidth;
        SetHorizontalBar();
    } else if (m_size_changed || m_horizontal_changed) {
        SetHorizontalBar();
    }
    // Cleared at the end, because both InternalRecalculate and the bar update just above read the
    // size flag.
    m_size_changed = false;
    m_horizontal_changed = false;
}

void LcOmWin32TreeCtrl::paintEvent(QPaintEvent *)
{
    OnMsgPaint();
}

// ---------------------------------------------------------------------------
// Input

void LcOmWin32TreeCtrl::OnMsgLButtonDown(Qt::KeyboardModifiers, const QPoint &point)
{
    EHit part = eHIT_NONE;
    Item *item = HitTest(point, &part);
    // A press on the button toggles the branch and leaves selection and focus alone.
    if (item && part == eHIT_BUTTON) {
        Expand(item, eTOGGLE);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A press beside all items passes null, which clears the selection.
    SelectMultiple(item);
}

void LcOmWin32TreeCtrl::OnMsgRButtonDown(Qt::KeyboardModifiers, const QPoint &point)
{
    EHit part = eHIT_NONE;
    Item *item = HitTest(point, &part);
    // The right button selects just the item under it, whatever modifiers are held, and a press
    // elsewhere keeps the selection. The anchor is gone afterwards, so a following shift-click
    // starts its range at the item clicked.
    if (!item || (part != eHIT_TEXT && part != eHIT_ICON))
        return;
    ISelChanging(1);
    ClearSelection();
    Select(item);
    SetCurrentItem(item);
    ISelChanged(1);
}

void LcOmWin32TreeCtrl::OnMsgSetFocus()
{
    RequestRedraw();
}

void LcOmWin32TreeCtrl::OnMsgKillFocus()
{
    RequestRedraw();
}

void LcOmWin32TreeCtrl::OnMsgSize(int, int)
{
    m_size_changed = true;
}

void LcOmWin32TreeCtrl::OnMsgMouseWheel(int delta)
{
    // A delta of 240 is two notches up and -120 one notch down. Less than a notch gives 0 and does
    // not scroll. The code passed on is a filler, as a wheel count replaces it.
    const int notches = delta / kWheelDelta;
    if (notches)
        OnInternalVScroll(eSB_ENDSCROLL, notches);
}

int LcOmWin32TreeCtrl::OnMsgKeyDown(unsigned vk, const QString &typed, Qt::KeyboardModifiers modifiers)
{
    // Answers 1 for a key that is used up and 0 for one that goes on to the parent widget. Without
    // a current item each key is used up and just clears what is selected.
    if (!m_current) {
        if (GetFirstSelectedItem())
            ClearSelection();
        return 1;
    }
    const bool others = (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    const bool control = (modifiers & Qt::ControlModifier) != 0;
    // The typed text is compared as well, so that plus and minus work on the main keys in any
    // keyboard layout and not just on the number pad.
    const bool plus = vk == LcOmVirtualKey::eVK_ADD || typed == QLatin1String("+");
    const bool minus = vk == LcOmVirtualKey::eVK_SUBTRACT || typed == QLatin1String("-");
    if (plus || minus) {
        if (others)
            return 0;
        const bool expanded = (m_current->flags & Item::kExpanded) != 0;
        if (plus && !expanded)
            Expand(m_current, eEXPAND);
        else if (minus && expanded)
            Expand(m_current, eCOLLAPSE);
        return 1;
    }
    switch (vk) {
    case LcOmVirtualKey::eVK_LEFT:
    case LcOmVirtualKey::eVK_BACK:
        if (control)
            return 0;
        // The first press collapses an open branch and keeps the item current; the next one moves
        // to its parent. The right key is the counterpart: it expands first and then enters the
        // first child.
        if ((m_current->flags & Item::kExpanded) && GetItemState_HasChildren(m_current))
            Expand(m_current, eCOLLAPSE);
        else if (Item *parent = GetParentItem(m_current))
            SelectMultiple(parent);
        return 1;
    case LcOmVirtualKey::eVK_RIGHT:
        if (control)
            return 0;
        if (GetItemState_HasChildren(m_current)) {
            if (m_current->flags & Item::kExpanded) {
                if (m_current->firstChild)
                    SelectMultiple(m_current->firstChild);
            } else {
                Expand(m_current, eEXPAND);
            }
        }
        return 1;
    case LcOmVirtualKey::eVK_UP:
    case LcOmVirtualKey::eVK_DOWN: {
        if (control) {
            SelectMultiple(nullptr);
            return 1;
        }
        const int level = m_level;
        Item *to =
            vk == LcOmVirtualKey::eVK_UP ? GetPrevVisibleItem(m_current) : GetNextVisibleItem(m_current);
        m_level = level;
        if (to) {
            // SelectMultiple reads the shift key itself, so shift with an arrow extends the range
            // from the anchor, and without shift the new row alone is selected.
            SelectMultiple(to);
            // The new current row is scrolled into view.
            EnsureVisible(to);
            RequestRedraw();
        }
        return 1;
    }
    default:
        return 0;
    }
}

void LcOmWin32TreeCtrl::mousePressEvent(QMouseEvent *event)
{
    // Comes before the dispatch, because SelectMultiple asks the shared key state and would
    // otherwise act on old modifiers.
    LcOmVirtualKey::SyncModifiers(event->modifiers());
    HideTip();
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        OnMsgLButtonDown(event->modifiers(), point);
    else if (event->button() == Qt::RightButton)
        OnMsgRButtonDown(event->modifiers(), point);
    event->accept();
}

void LcOmWin32TreeCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    LcOmVirtualKey::SyncModifiers(event->modifiers());
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        OnMsgLButtonUp(event->modifiers(), point);
    else if (event->button() == Qt::RightButton)
        OnMsgRButtonUp(event->modifiers(), point);
    event->accept();
}

void LcOmWin32TreeCtrl::contextMenuEvent(QContextMenuEvent *event)
{
    // The control shows no menu of its own; the request goes on to the
    // parent.
    OnMsgContextMenu(event->pos());
    event->ignore();
}

void LcOmWin32TreeCtrl::wheelEvent(QWheelEvent *event)
{
    LcOmVirtualKey::SyncModifiers(event->modifiers());
    OnMsgMouseWheel(event->angleDelta().y());
    event->accept();
}

void LcOmWin32TreeCtrl::keyPressEvent(QKeyEvent *event)
{
    LcOmVirtualKey::SyncModifiers(event->modifiers());
    const unsigned vk = LcOmVirtualKey::FromQtKey(event->key(), event->modifiers());
    // A key without a virtual code gives 0 and is not recorded, but it is still passed on, since
    // its text may be a plus or minus.
    if (vk)
        LcOmVirtualKey::SetKeyDown(vk, 1);
    if (OnMsgKeyDown(vk, event->text(), event->modifiers()))
        event->accept();
    else
        event->ignore();
}

void LcOmWin32TreeCtrl::keyReleaseEvent(QKeyEvent *event)
{
    const unsigned vk = LcOmVirtualKey::FromQtKey(event->key(), event->modifiers());
    if (vk)
        LcOmVirtualKey::SetKeyDown(vk, 0);
    LcOmVirtualKey::SyncModifiers(event->modifiers());
    event->ignore();
}

void LcOmWin32TreeCtrl::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    OnMsgSetFocus();
}

void LcOmWin32TreeCtrl::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The tip is a window of its own and would stay on the screen after the focus has gone
    // elsewhere.
    HideTip();
    OnMsgKillFocus();
}

void LcOmWin32TreeCtrl::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    OnMsgSize(viewport()->width(), viewport()->height());
    // A pending request keeps its kind, as overwriting it would lose the item to be shown. With
    // none pending, the plain kind makes the next paint fit the bars to the new size.
    m_recalc = m_recalc == eRECALC_NONE ? eRECALC_SCROLLED : m_recalc;
}

void LcOmWin32TreeCtrl::scrollContentsBy(int, int)
{
    // The rows move through the scroll-bar actions; the bars' own value
    // changes are followed at the next paint.
}

bool LcOmWin32TreeCtrl::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        ShowTipAt(help->pos());
        // Answering true keeps the event from the base class, as the control has its own tip.
        return true;
    }
    if (event->type() == QEvent::Leave)
        HideTip();
    return QAbstractScrollArea::viewportEvent(event);
}

bool LcOmWin32TreeCtrl::ShowTipAt(const QPoint &point)
{
    QRect rect;
    const QString text = GetToolTipAt(point, &rect);
    if (text.isEmpty() || !m_tip) {
        HideTip();
        return false;
    }
    // The tip lies over the row's text, grown to fit the whole text.
    m_tip->setFont(m_font);
    m_tip->setText(text);
    // The size depends on font and text, so both are set first. The position is global because the
    // tip is a window, and it puts the tip's corner on that of the row's text.
    m_tip->adjustSize();
    m_tip->move(viewport()->mapToGlobal(rect.topLeft()));
    m_tip->show();
    return true;
}

void LcOmWin32TreeCtrl::HideTip()
{
    if (m_tip)
        m_tip->hide();
}

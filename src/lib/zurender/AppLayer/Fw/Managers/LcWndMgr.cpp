/*
 * Divides a container among widgets with a binary tree: inner nodes are splits, leaves are stacks
 * of widgets that share one place. Initialise comes first; AddWidget, RemoveWidget and the style,
 * entity and history calls then change the tree or its state without laying it out. ReDraw does
 * that, walking down from the root, giving each node its rectangle and listing the kept places,
 * padding and group frames that RePaint later draws. So a change needs a ReDraw before it shows.
 * The tree does not own the widgets it points to.
 */
#include "Managers/LcWndMgr.h"

#include "Api/LcApplication.h"
#include "Api/LcContainerHistory.h"
#include "Api/LcFwTypes.h"
#include "Api/LcWidget.h"
#include "Misc/LcScrollWindow.h"
#include "Misc/LcSplitWnd.h"
#include "Misc/LcStatic.h"
#include "Utils/LfTexts.h"
#include "limemman.h"
#include "lisesman.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

#include <cmath>
#include <new>
#include <vector>

namespace
{
// Node kinds: a leaf, a leaf added to a stack, a kept place, and the two
// kinds of split.
constexpr unsigned kLeaf = 1, kStackedLeaf = 7, kPlaceholder = 8, kRows = 2, kColumns = 4;
constexpr unsigned kNameVariable = 0x8001;

// The entity's name, or null.
const char *EntityName(_LtEntity *entity)
{
    // Result bit 2 is taken as failure, and the value is then not read.
    LtData value{};
    return entity && !(LiEntityGetVariable(entity, kNameVariable, &value) & 2) ? value.value.str : nullptr;
}
constexpr unsigned kPlaceholderNotice = 8142;
// The caption row is one and a half text lines high.
constexpr double kCaptionLines = 1.5;

// Compares whole values, not bits: a stacked leaf is 7, which contains the bits of both split
// kinds, and a kept place is 8 added to a leaf's kind, such as 9.
bool IsSplit(unsigned kind)
{
    return kind == kRows || kind == kColumns;
}
} // namespace

// One place in the tree. The same struct serves as a split, using left, right, split and splitter,
// and as a leaf or stack member, using the widget fields and the next and previous links.
struct LcWndMgr::Node
{
    static void *operator new(std::size_t size)
    {
        if (void *block = LiAllocate(size))
            return block;
        throw std::bad_alloc();
    }
    static void operator delete(void *block)
    {
        if (block)
            LiDeallocate(block);
    }

    unsigned kind = kLeaf;
    // The stack chain. A split's left or right, or m_root, points to the head only; the other
    // members are reached through next.
    Node *next = nullptr;
    Node *previous = nullptr;
    // The split above, the same for every member of a stack; null at the root.
    Node *parent = nullptr;
    // Where the middle of the gap lies: a fraction of the extent when m_fractions is set,
    // otherwise pixels from the left or top edge.
    double split = 0.0;
    // Not owned: freeing the node leaves the widget alone.
    LcWidget *widget = nullptr;
    // The left or upper side of a split; right holds the other side.
    Node *left = nullptr;
    Node *right = nullptr;
    // Children of the container: watched, since the container may go
    // first and take them with it.
    QPointer<LcSplitWnd> splitter;
    QPointer<LcStatic> caption;
    // The scroll area that holds the widget's window while it is larger
    // than its place.
    QPointer<LcScrollWindow> scroll;
    // The placement flags. For a stack, the layout asks the head's flags whether the place is
    // hidden.
    unsigned placement = 0;
    LcRect limits;
    // The drop zone laid over the widget, and its window (watched: the
    // zone may be destroyed first).
    LcWidget *dropZone = nullptr;
    QPointer<QWidget> dropWindow;
};

void *LcWndMgr::operator new(std::size_t size)
{
    if (void *block = LiAllocate(size))
        return block;
    throw std::bad_alloc();
}

void LcWndMgr::operator delete(void *block)
{
    if (block)
        LiDeallocate(block);
}

namespace
{
// True while the window, or one it sits in, is being destroyed with its
// parent: Qt takes each child out of its parent's list just before deleting
// it, so a window missing from its parent's children is on its way out.
bool InDyingTree(const QWidget *window)
{
    for (const QObject *object = window; object && object->parent(); object = object->parent())
        if (!object->parent()->children().contains(const_cast<QObject *>(object)))
            return true;
    return false;
}

// Puts a leaf's widget window back into the container and lets the scroll
// area go (later: it may be in the middle of an event). A container that
// goes with its tree keeps the window in the scroll area, which goes with
// it: moving a window into a tree torn down halfway walks a focus chain Qt
// has already undone.
template <typename N>
void Unscroll(N *leaf, QWidget *container)
{
    if (!leaf->scroll)
        return;
    if (container && InDyingTree(container)) {
        leaf->scroll = nullptr;
        return;
    }
    // The window is taken out first because a scroll area deletes the widget it holds. Qt hides a
    // widget when its parent changes, so it is shown again.
    if (QWidget *window = leaf->scroll->takeWidget()) {
        window->setParent(container);
        window->show();
    }
    leaf->scroll->hide();
    leaf->scroll->deleteLater();
    // Cleared at once: deleteLater keeps the object alive until the event loop runs, and the next
    // layout must not reuse it.
    leaf->scroll = nullptr;
}
} // namespace

LcWndMgr::LcWndMgr() = default;

// The layout goes with its container (the window it lays out owns it): the
// scroll areas, splitters and captions are the container's children and go
// with it, each scroll area with the widget window it holds.
LcWndMgr::~LcWndMgr()
{
    // With 0 only the nodes are freed, since the container may already be partly torn down.
    Free(m_root, 0);
}

// Frees both subtrees, then the rest of the stack, then the node. A nonzero putBack also returns
// scrolled windows to the container and deletes splitters and captions. Callers reset their own
// pointer to the node.
void LcWndMgr::Free(Node *node, int putBack)
{
    if (!node)
        return;
    Free(node->left, putBack);
    Free(node->right, putBack);
    for (Node *member = node->next; member;) {
        Node *following = member->next;
        if (putBack) {
            Unscroll(member, m_container.data());
            delete member->caption.data();
        }
        delete member;
        member = following;
    }
    if (putBack) {
        Unscroll(node, m_container.data());
        // The watched pointer is null if the container already deleted the splitter, and deleting
        // null does nothing.
        delete node->splitter.data();
        delete node->caption.data();
    }
    delete node;
}

// Fails on a null container and then changes nothing. The choice between fractions and pixels is
// fixed here and decides how every split value is read.
unsigned LcWndMgr::Initialise(QWidget *container, unsigned long long style)
{
    if (!container)
        return LcFw::kFailed;
    m_container = container;
    m_style = style;
    m_fractions = (style & kFractions) ? 1 : 0;
    return 0;
}

// Searches depth first, left side before right. A kept place still holds its old widget pointer
// but is passed over, so its widget counts as absent and can be added again.
LcWndMgr::Node *LcWndMgr::Find(const LcWidget *widget) const
{
    if (!widget || !m_root)
        return nullptr;
    std::vector<Node *> pending{m_root};
    while (!pending.empty()) {
        Node *node = pending.back();
        pending.pop_back();
        // The right side is pushed first so that the left one is popped first.
        if (IsSplit(node->kind)) {
            pending.push_back(node->right);
            pending.push_back(node->left);
            continue;
        }
        for (Node *member = node; member; member = member->next)
            if (member->widget == widget && !(member->kind & kPlaceholder))
                return member;
    }
    return nullptr;
}

// Lists the tree with each split before its children, left before right, and stack members in
// chain order. Splits and kept places are included, so callers filter by kind.
std::vector<LcWndMgr::Node *> LcWndMgr::Nodes() const
{
    std::vector<Node *> nodes;
    if (!m_root)
        return nodes;
    std::vector<Node *> pending{m_root};
    while (!pending.empty()) {
        Node *node = pending.back();
        pending.pop_back();
        if (IsSplit(node->kind)) {
            nodes.push_back(node);
            pending.push_back(node->right);
            pending.push_back(node->left);
            continue;
        }
        for (Node *member = node; member; member = member->next)
            nodes.push_back(member);
    }
    return nodes;
}

LcWndMgr::Node *LcWndMgr::FindDropZone(const LcWidget *dropZone) const
{
    if (!dropZone)
        return nullptr;
    for (Node *node : Nodes())
        if (node->dropZone == dropZone)
            return node;
    return nullptr;
}

bool LcWndMgr::Contains(const LcWidget *widget) const
{
    return Find(widget) != nullptr;
}

namespace
{
void ApplyFrame(QWidget *window, unsigned placement)
{
    // A sunken edge or a thin border stands for the window's frame.
    if (!window)
        return;
    // The edges are stored as dynamic properties of the window; nothing is drawn here.
    window->setProperty("lcSunken", (placement & LcWndMgr::kSunken) != 0);
    window->setProperty("lcBorder", (placement & LcWndMgr::kThinBorder) != 0);
}

void ApplyWindowStyles(LcWidget *widget, unsigned placement)
{
    ApplyFrame(widget->GetWindow(), placement);
}
} // namespace

// Without a relative the widget becomes the root, refills a kept place at the root, or with
// kStacked joins a root that is not a split; anything else fails. With a relative it joins that
// stack under kStacked, and otherwise splits the relative's place, which the relative's style must
// allow.
unsigned LcWndMgr::AddWidget(LcWidget *widget, LcWidget *relative, unsigned placement, double position)
{
    // A widget may be in the tree only once, because Find stops at the first match.
    if (!widget || Find(widget))
        return LcFw::kFailed;
    // Each added widget gets a sunken edge; ModifyWidgetPlacementStyle can clear it afterwards.
    placement |= kSunken;
    Node *target = nullptr;
    if (relative) {
        target = Find(relative);
        if (!target)
            return LcFw::kFailed;
        if (!(placement & kStacked) && !(relative->GetStyle() & kMaySplit))
            return LcFw::kFailed;
    } else if (!m_root || m_root->kind == (kLeaf | kPlaceholder)) {
        if (!m_root)
            m_root = new Node;
        // Setting the plain kind drops the kept-place bit, so Find and the layout see the node
        // again.
        m_root->kind = kLeaf;
        m_root->widget = widget;
        m_root->placement = placement;
        ApplyWindowStyles(widget, placement);
        return 0;
    } else if (placement & kStacked) {
        target = m_root;
        if (IsSplit(target->kind))
            return LcFw::kFailed;
    } else {
        return LcFw::kFailed;
    }
    ApplyWindowStyles(widget, placement);

    if (placement & kStacked) {
        // The new member goes directly after the relative in its stack.
        auto *leaf = new Node;
        leaf->kind = kStackedLeaf;
        leaf->widget = widget;
        // The member takes its stack's placement rather than the flags passed in, so the stack is
        // laid out alike whichever member shows.
        leaf->placement = target->placement;
        leaf->parent = target->parent;
        // Links the leaf between target and its follower: adding C after A in the stack A, B gives
        // A, C, B.
        leaf->previous = target;
        leaf->next = target->next;
        if (target->next)
            target->next->previous = leaf;
        target->next = leaf;
        return 0;
    }

    // Splitting: the place of the relative's stack (its head) becomes a
    // split node over the stack moved to a new leaf and the new widget's
    // leaf.
    Node *head = target;
    while (head->previous)
        head = head->previous;
    // Tells a real stack from a single leaf, before the links are moved.
    const bool wasStacked = head->next != nullptr || head->kind == kStackedLeaf;
    // The head node itself turns into the split, so the link from its parent, or m_root, stays
    // right. Its widget, caption and followers go to the moved leaf.
    auto *moved = new Node;
    auto *added = new Node;
    LcSplitWnd *splitter = nullptr;
    // A stack is split into columns whatever the flags say; kBelow then puts the new widget on the
    // right, as kRightOf does.
    const bool columns = (placement & (kLeftOf | kRightOf)) || wasStacked;
    // Without a splitter window the place is still split, only with no bar to drag.
    if (!(m_style & kNoSplitters) && m_container) {
        splitter = new LcSplitWnd(m_container);
        // OnSplitter finds the split by this number, so each splitter gets its own.
        splitter->SetSplitterId(m_nextSplitter++);
        splitter->SetOrientation(columns ? 0 : 1);
        splitter->SetEnabled(1);
        splitter->show();
    }
    moved->kind = head->kind == kStackedLeaf ? kLeaf : head->kind;
    moved->widget = head->widget;
    moved->placement = head->placement;
    moved->caption = head->caption;
    moved->next = head->next;
    if (moved->next)
        moved->next->previous = moved;
    // The whole chain needs the new parent, since any member may become the head later.
    for (Node *member = moved; member; member = member->next)
        member->parent = head;
    added->widget = widget;
    added->placement = placement;
    added->parent = head;

    head->kind = columns ? kColumns : kRows;
    head->next = nullptr;
    head->caption = nullptr;
    head->splitter = splitter;
    // Position 0 asks for the default: half of the extent with fractions, otherwise 50 pixels from
    // the near edge.
    head->split = position != 0.0 ? position : (m_fractions ? 0.5 : 50.0);
    // The side is chosen by these two flags alone; with neither set the new widget goes first, on
    // the left or on top.
    if (placement & (kRightOf | kBelow)) {
        head->left = moved;
        head->right = added;
    } else {
        head->left = added;
        head->right = moved;
    }
    return 0;
}

// Takes the widget out of the tree but neither hides nor destroys it. With keepPlace the node
// stays as an empty place; otherwise a stack closes up, or the sibling takes over the room. A drop
// zone may be passed as well and is just detached.
unsigned LcWndMgr::RemoveWidget(LcWidget *widget, int keepPlace)
{
    Node *leaf = Find(widget);
    if (!leaf) {
        // A drop zone leaves the widget it covered.
        if (Node *covered = FindDropZone(widget)) {
            covered->dropZone = nullptr;
            covered->dropWindow = nullptr;
            return 0;
        }
        return LcFw::kFailed;
    }
    // Done while the node still exists, so that the window goes back to the container instead of
    // staying in the scroll area.
    Unscroll(leaf, m_container.data());
    if (keepPlace) {
        // The node, its split and the splitter stay, so the neighbours keep their sizes, and the
        // next layout lists the place for RePaint.
        leaf->kind |= kPlaceholder;
        return 0;
    }
    if (leaf->previous || leaf->next) {
        // A member of a stack: unlinked; a head hands its place on.
        if (leaf->previous) {
            leaf->previous->next = leaf->next;
            if (leaf->next)
                leaf->next->previous = leaf->previous;
        } else {
            Node *heir = leaf->next;
            heir->previous = nullptr;
            // A head must be a plain leaf, so the stacked kind is dropped. Removing A from the
            // stack A, B, C leaves B as head with C still behind it.
            heir->kind = kLeaf;
            if (!leaf->parent)
                m_root = heir;
            else if (leaf->parent->left == leaf)
                leaf->parent->left = heir;
            else
                leaf->parent->right = heir;
        }
        delete leaf->caption.data();
        delete leaf;
        return 0;
    }
    Node *split = leaf->parent;
    if (!split) {
        // The only leaf was the root, so the tree is now empty.
        m_root = nullptr;
    } else {
        // The sibling takes the split's place.
        Node *sibling = split->left == leaf ? split->right : split->left;
        Node *grand = split->parent;
        // The sibling can be a stack, whose members all need the new parent. A split has no next,
        // so the loop then runs once.
        for (Node *member = sibling; member; member = member->next)
            member->parent = grand;
        if (!grand)
            m_root = sibling;
        else if (grand->left == split)
            grand->left = sibling;
        else
            grand->right = sibling;
        // With one side gone there is nothing left to divide: removing A from a root split of A
        // and B makes B the root, and the next ReDraw gives it the whole area.
        delete split->splitter.data();
        delete split;
    }
    delete leaf->caption.data();
    delete leaf;
    return 0;
}

// The replacement takes over the node with its placement, stack position and split. The old
// widget's window is shrunk to nothing, and the widget itself is not destroyed.
unsigned LcWndMgr::ReplaceWidget(LcWidget *replacement, LcWidget *old)
{
    Node *leaf = Find(old);
    if (!replacement || !leaf)
        return LcFw::kFailed;
    leaf->widget = replacement;
    if (QWidget *window = old->GetWindow())
        window->setGeometry(0, 0, 0, 0);
    return 0;
}

unsigned LcWndMgr::ModifyWidgetPlacementStyle(LcWidget *widget, unsigned clear, unsigned set)
{
    Node *leaf = Find(widget);
    if (!leaf)
        return LcFw::kFailed;
    // Bits are cleared before others are set, so a bit in both masks ends up set. Direction flags
    // changed here do not turn an existing split; its kind was chosen in AddWidget.
    leaf->placement = (leaf->placement & ~clear) | set;
    ApplyWindowStyles(widget, leaf->placement);
    ApplyFrame(leaf->dropWindow.data(), leaf->placement);
    return 0;
}

// Empties the tree. With destroy set the widgets are destroyed through the application; otherwise
// their windows are shrunk to nothing and the widgets stay alive.
unsigned LcWndMgr::RemoveAllWidgets(int destroy)
{
    // Wrapped foreign windows first, then the framework's own widgets, each
    // group in tree order.
    std::vector<LcWidget *> order;
    // Base type 17 passes in the first round and everything else in the second. The widgets are
    // collected up front because RemoveWidget deletes the nodes being walked.
    for (int pass = 0; pass < 2; ++pass)
        for (Node *node : Nodes())
            if (!IsSplit(node->kind) && !(node->kind & kPlaceholder) && node->widget &&
                (node->widget->GetBaseType() == 17) == (pass == 0))
                order.push_back(node->widget);
    LcApplication *app = LfApp();
    for (LcWidget *widget : order) {
        RemoveWidget(widget, 0);
        // Each widget is out of the tree before this point, so its destruction finds no node that
        // still refers to it.
        if (!destroy) {
            if (QWidget *window = widget->GetWindow())
                window->setGeometry(0, 0, 0, 0);
        } else if (app && app->IsWidgetValid(widget)) {
            app->DestroyWidget(widget);
        }
    }
    // Kept places have no widget to take out: they go with the tree.
    Free(m_root, 1);
    // Free deletes the nodes but leaves this pointer as it was.
    m_root = nullptr;
    return 0;
}

unsigned LcWndMgr::SetDropZone(LcWidget *widget, LcWidget *dropZone)
{
    constexpr unsigned short kDropZoneType = 16;
    constexpr unsigned kDropWindowControl = 0x100000;
    Node *leaf = Find(widget);
    // Fails unless the widget is in the tree and the zone is of the drop-zone type and not yet
    // laid over another widget.
    if (!leaf || !dropZone || dropZone->GetType() != kDropZoneType || FindDropZone(dropZone))
        return LcFw::kFailed;
    leaf->dropZone = dropZone;
    leaf->dropWindow = dropZone->GetWindow();
    // Tells the zone which window it covers. Its position comes later, from Place.
    dropZone->ModifyControl(kDropWindowControl, widget->GetWindow(), 0);
    ApplyFrame(leaf->dropWindow.data(), leaf->placement);
    return 0;
}

LcWidget *LcWndMgr::GetDropZone(const LcWidget *widget) const
{
    const Node *leaf = Find(widget);
    return leaf ? leaf->dropZone : nullptr;
}

// Uses only the first entity of the chain; null clears it. The entity chooses the visible member
// of a stack and fills the names in captions at the next ReDraw.
void LcWndMgr::SetEntity(_LtEntityRef *chain)
{
    m_entity = chain ? chain->entity : nullptr;
}

void LcWndMgr::DeleteEntity(_LtEntity *entity)
{
    // Forgets the pointer so that later layouts do not ask a deleted entity for its name.
    if (entity == m_entity)
        m_entity = nullptr;
}

// True when no leaf below the node is to be seen. A stack is judged by its head's flag.
bool LcWndMgr::AllHidden(const Node *node) const
{
    if (IsSplit(node->kind))
        return AllHidden(node->left) && AllHidden(node->right);
    return (node->placement & kHidden) != 0;
}

QSize LcWndMgr::PreferredSize() const
{
    return m_root ? PreferredSize(m_root) : QSize();
}

QSize LcWndMgr::PreferredSize(const Node *node) const
{
    if (IsSplit(node->kind)) {
        // A side with nothing shown takes no room, and neither does the gap.
        if (AllHidden(node->left))
            return PreferredSize(node->right);
        if (AllHidden(node->right))
            return PreferredSize(node->left);
        const QSize first = PreferredSize(node->left), second = PreferredSize(node->right);
        // One widget without a valid size hint makes the whole size unknown, which an invalid
        // QSize reports.
        if (!first.isValid() || !second.isValid())
            return QSize();
        // Widths add up around the gap and the larger height counts: 100 by 50 beside 80 by 70
        // with m_gap 2 gives 184 by 70. Rows do the same with the axes exchanged.
        if (node->kind == kColumns)
            return QSize(first.width() + 2 * m_gap + second.width(),
                         std::max(first.height(), second.height()));
        return QSize(std::max(first.width(), second.width()), first.height() + 2 * m_gap + second.height());
    }
    if ((node->kind & kPlaceholder) || (node->placement & kHidden))
        return QSize(0, 0);
    // The members share one place, so it must hold the largest; members whose style does not show
    // them are not counted.
    QSize largest(0, 0);
    for (const Node *member = node; member; member = member->next) {
        const QWidget *window = member->widget ? member->widget->GetWindow() : nullptr;
        if (!window || !(member->widget->GetStyle() & kWidgetShown))
            continue;
        const QSize hint = window->sizeHint();
        if (!hint.isValid())
            return QSize();
        largest = largest.expandedTo(hint);
    }
    return largest;
}

// Lays the tree out in rect, or in the whole container when rect is null. A nonzero repaint also
// shows the windows and schedules painting of the area.
unsigned LcWndMgr::ReDraw(const QRect *rect, int repaint)
{
    if (!m_container)
        return LcFw::kFailed;
    // The lists describe one layout pass, and without clearing them RePaint would draw frames and
    // notices at old places too.
    m_placeholders.clear();
    m_padded.clear();
    m_groups.clear();
    const QRect area = rect ? *rect : m_container->rect();
    if (m_root)
        Layout(m_root,
               LcRect(area.left(), area.top(), area.left() + area.width(), area.top() + area.height()),
               repaint);
    if (repaint)
        m_container->update(area);
    return 0;
}

// Cuts rect into a first side, a gap of twice m_gap and a second side, then recurses into both.
// The edges satisfy low <= split <= start <= high in the proportional case, so no side gets a
// negative size there.
void LcWndMgr::Layout(Node *node, const LcRect &rect, int repaint)
{
    if (!IsSplit(node->kind)) {
        LayoutLeaf(node, rect, repaint);
        return;
    }
    // Kept for OnSplitter, which needs the extent to turn a drag into a fraction.
    node->limits = rect;
    if (node->splitter)
        node->splitter->SetLimits(rect.left, rect.top, rect.right, rect.bottom);
    // With one side hidden both get the full rectangle: the visible side fills it and LayoutLeaf
    // collapses the hidden one. The splitter shrinks to nothing.
    if (AllHidden(node->left) || AllHidden(node->right)) {
        if (node->splitter)
            node->splitter->setGeometry(0, 0, 0, 0);
        Layout(node->left, rect, repaint);
        Layout(node->right, rect, repaint);
        return;
    }
    const bool columns = node->kind == kColumns;
    const int low = columns ? rect.left : rect.top;
    const int high = columns ? rect.right : rect.bottom;
    const int g = m_gap;
    // Size hints give a child a fixed share: a leaf, or a split whose own
    // child on the near side lies across the split's direction.
    const unsigned across = columns ? (kAbove | kBelow) : (kLeftOf | kRightOf);
    const auto hint = [](const Node *child) {
        return child->widget ? child->widget->GetMinMaxSizes() : LcRect();
    };
    // A hint whose top and bottom are both zero counts as none, for columns too. Otherwise the
    // left or top value is used, and the opposite one when that is zero: left 120 and top 40 give
    // 120 in columns and 40 in rows.
    const auto fixedSize = [columns](const LcRect &h) {
        if (!h.top && !h.bottom)
            return 0;
        return columns ? (h.left ? h.left : h.right) : (h.top ? h.top : h.bottom);
    };
    const auto eligible = [across](const Node *child, const Node *grandchild) {
        return !IsSplit(child->kind) || (grandchild && (grandchild->placement & across));
    };
    // The grandchild looked at is the outer one, farthest from the gap. For a leaf it is null and
    // plays no part.
    const int firstSize = eligible(node->left, node->left->left) ? fixedSize(hint(node->left)) : 0;
    const int secondSize = eligible(node->right, node->right->right) ? fixedSize(hint(node->right)) : 0;
    int split = 0, start = 0;
    // A fixed first side wins over a fixed second one. From 0 to 400 with m_gap 2, a size of 120
    // gives split 120 and start 124; a size of 500 is pulled back to 396 and 400.
    if (firstSize) {
        split = low + firstSize;
        if (split > high)
            split = high - 2 * g;
        start = std::min(split + 2 * g, high);
    } else if (secondSize) {
        // Measured from the far edge: a size of 120 in 0 to 400 with m_gap 2 gives start 280 and
        // split 276.
        start = high - secondSize;
        if (start < low)
            start = low + 2 * g;
        split = std::max(start - 2 * g, low);
    } else {
        // The value marks the middle of the gap, hence the m_gap taken off. In 0 to 400 with m_gap
        // 2, the fraction 0.5 gives 198 and 202, and a pixel value of 50 gives 48 and 52.
        split = m_fractions ? low + static_cast<int>(std::trunc(node->split * (high - low))) - g
                            : static_cast<int>(std::trunc(node->split + low)) - g;
        // The clamps matter for pixel values larger than the place: 900 in 0 to 400 puts both
        // edges at 400 and leaves the second side empty.
        if (split < low)
            split = low;
        start = split + 2 * g;
        if (start > high)
            start = high;
        if (split > high)
            split = high;
    }
    // All three start as the full rectangle, so only the edges along the split direction need
    // changing.
    LcRect first = rect, second = rect, bar = rect;
    if (columns) {
        first.right = split;
        second.left = start;
        bar.left = split;
        bar.right = start;
    } else {
        first.bottom = split;
        second.top = start;
        bar.top = split;
        bar.bottom = start;
    }
    if (node->splitter)
        node->splitter->setGeometry(bar.left, bar.top, bar.Width(), bar.Height());
    Layout(node->left, first, repaint);
    Layout(node->right, second, repaint);
}

// Shows one member of the stack and hides the others. A kept place at the head only has its
// rectangle noted, and a hidden one is collapsed to a point at its top left corner.
void LcWndMgr::LayoutLeaf(Node *leaf, LcRect rect, int repaint)
{
    if (leaf->kind & kPlaceholder) {
        m_placeholders.push_back(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
        return;
    }
    if (leaf->placement & kHidden)
        rect = LcRect(rect.left, rect.top, rect.left, rect.top);
    // The shown member: the first the current entity fits, else the head.
    Node *chosen = leaf;
    bool byEntity = false;
    // A single leaf needs no choice. In a stack the first member whose mask accepts the entity
    // wins, so the chain order matters.
    if (m_entity && leaf->next) {
        for (Node *member = leaf; member; member = member->next) {
            if (member->widget->EntityInMask(m_entity)) {
                chosen = member;
                byEntity = true;
                break;
            }
        }
    }
    for (Node *member = leaf; member; member = member->next) {
        QWidget *window = member->widget->GetWindow();
        // The chosen member must be shown by its own style as well; if it is not, the place stays
        // empty and no other member steps in.
        const bool show = member == chosen && (member->widget->GetStyle() & kWidgetShown);
        if (!show) {
            if (window)
                window->hide();
            if (member->dropWindow)
                member->dropWindow->hide();
            if (member->caption)
                member->caption->hide();
            continue;
        }
        // In a stack the window may have been hidden by an earlier pass, so it is shown even
        // without repaint.
        if (window && (repaint || leaf->next))
            window->show();
        Place(member, rect);
        // The window's size may be unchanged, in which case Qt would not repaint it for the new
        // entity by itself.
        if (byEntity && window)
            window->update();
    }
}

// Works from the outside in: padding, group frame, caption row and finally the window, each step
// shrinking rect for the next. Changing the order would change which part encloses which.
void LcWndMgr::Place(Node *leaf, LcRect rect)
{
    QWidget *window = leaf->widget->GetWindow();
    // Padding keeps margins free round the widget, filled with its
    // background colour when it has one; padding that does not fit leaves
    // the widget no room.
    const LcRect &pad = leaf->widget->GetPadding();
    if (pad.left || pad.top || pad.right || pad.bottom) {
        // Strictly less, so at least one pixel remains each way: 50 and 50 do not fit into a width
        // of 100.
        if (pad.left + pad.right < rect.Width() && pad.top + pad.bottom < rect.Height()) {
            const QRect outer(rect.left, rect.top, rect.Width(), rect.Height());
            rect = LcRect(rect.left + pad.left, rect.top + pad.top, rect.right - pad.right,
                          rect.bottom - pad.bottom);
            // Read as unsigned, so negative values as well as those from 0x1000000 up mean no
            // colour, and the margins are left unpainted.
            const int colour = leaf->widget->GetBGColour();
            if (static_cast<unsigned>(colour) < 0x1000000u)
                m_padded.push_back({outer, QRect(rect.left, rect.top, rect.Width(), rect.Height()), colour});
        } else {
            rect = LcRect(rect.left, rect.top, rect.left, rect.top);
        }
    }
    // A group frame takes a band on every side when there is room for it.
    if ((m_style & kGroupFrames) && m_container) {
        const int band = GroupBand();
        if (band < rect.Width() && band < rect.Height()) {
            // Recorded before the bands are taken off, because RePaint draws them inside this
            // outer rectangle.
            m_groups.push_back({QRect(rect.left, rect.top, rect.Width(), rect.Height()), band,
                                ExpandEntityMarker(leaf->widget->Title().left(1024), EntityName(m_entity))});
            rect = LcRect(rect.left + band, rect.top + band, rect.right - band, rect.bottom - band);
        }
    }
    if ((m_style & kCaptionRows) && !(leaf->placement & kNoCaption) && m_container) {
        // Made at the first layout that needs it and reused afterwards; the container is its Qt
        // parent.
        if (!leaf->caption) {
            leaf->caption = new LcStatic(nullptr, m_container);
            leaf->caption->SetCentred(true);
        }
        const char *name = nullptr;
        LtData value{};
        if (m_entity && !(LiEntityGetVariable(m_entity, kNameVariable, &value) & 2))
            name = value.value.str;
        // Set again at each layout so that a new title or entity shows up.
        leaf->caption->SetCaption(ExpandEntityMarker(leaf->widget->Title(), name));
        // A font 16 pixels high gives a row of 24.
        const int height = static_cast<int>(kCaptionLines * QFontMetrics(leaf->caption->font()).height());
        leaf->caption->setGeometry(rect.left, rect.top, rect.Width(), height);
        leaf->caption->show();
        rect.top += height;
        // A row taller than the place leaves the widget zero height, not a negative one.
        if (rect.top > rect.bottom)
            rect.top = rect.bottom;
    } else if (leaf->caption) {
        // Hidden, not deleted, so it can come back when the style allows captions again.
        leaf->caption->hide();
    }
    if (!window)
        return;
    // The insets taken above can exceed the place, so the sizes are held at 0 or more.
    const int w = rect.Width() > 0 ? rect.Width() : 0, h = rect.Height() > 0 ? rect.Height() : 0;
    unsigned bars = 0;
    if (leaf->placement & kScrollable) {
        const int sw = leaf->widget->GetScrollWindowWidth(), sh = leaf->widget->GetScrollWindowHeight();
        // A bar appears only for a positive scroll size beyond the place: 600 in a width of 400
        // gets the horizontal one, while 0 never asks for a bar.
        bars = (sw > 0 && sw > w ? LcScrollWindow::kHorizontal : 0) |
               (sh > 0 && sh > h ? LcScrollWindow::kVertical : 0);
    }
    // A drop zone covers the widget's place, on top of it.
    const auto cover = [&leaf](const QRect &place) {
        if (!leaf->dropWindow)
            return;
        leaf->dropWindow->setGeometry(place);
        leaf->dropWindow->show();
        leaf->dropWindow->raise();
    };
    if (!bars) {
        // The place is now large enough, so the window becomes the container's direct child again
        // before it is given container coordinates.
        Unscroll(leaf, m_container.data());
        window->setGeometry(rect.left, rect.top, w, h);
        cover(QRect(rect.left, rect.top, w, h));
        return;
    }
    if (!leaf->scroll) {
        // The parent is read before setWidget moves the window into the scroll area.
        leaf->scroll = new LcScrollWindow(window->parentWidget());
        leaf->scroll->setWidget(window);
        leaf->scroll->show();
    }
    const int sw = leaf->widget->GetScrollWindowWidth(), sh = leaf->widget->GetScrollWindowHeight();
    // The larger of scroll size and place, less the thickness of the other bar. For a scroll width
    // of 600 and no scroll height in a place of 400 by 300, with bars 15 thick, the window gets
    // 600 by 285.
    const int innerWidth =
        std::max(sw, w) -
        ((bars & LcScrollWindow::kVertical) ? leaf->scroll->verticalScrollBar()->sizeHint().width() : 0);
    const int innerHeight =
        std::max(sh, h) -
        ((bars & LcScrollWindow::kHorizontal) ? leaf->scroll->horizontalScrollBar()->sizeHint().height() : 0);
    window->setGeometry(0, 0, innerWidth, innerHeight);
    leaf->scroll->SetScrollBars(bars, leaf->widget);
    leaf->scroll->setGeometry(rect.left, rect.top, w, h);
    // Over a scrolled widget the zone covers the scroll window's view.
    cover(QRect(rect.left, rect.top, w, h));
}

// Null for a widget not in the tree, and also while its window fits and needs no scroll area.
LcScrollWindow *LcWndMgr::GetScrollWindow(const LcWidget *widget) const
{
    const Node *leaf = Find(widget);
    return leaf ? leaf->scroll.data() : nullptr;
}

// One and a half times the height of a sample text in the container's font, cut to whole pixels:
// 13 gives 19.
int LcWndMgr::GroupBand() const
{
    const QFont font = m_container ? m_container->font() : QFont();
    return static_cast<int>(1.5 * QFontMetrics(font).boundingRect(QStringLiteral("Some Text")).height());
}

// Draws from the lists of the last ReDraw and does not look at the tree, so it changes no layout.
void LcWndMgr::RePaint(QPainter &painter) const
{
    for (const Group &group : m_groups) {
        // The bands in the button face, then the etched outline half a band
        // in, broken under the caption.
        const QRect &p = group.place;
        const int b = group.band, d = b / 2;
        const QColor face = m_container ? m_container->palette().color(QPalette::Button) : Qt::lightGray;
        // Top and bottom bands run the full width and the side bands fit between them, so none
        // overlap. QRect's bottom and right lie inside the rectangle, hence the added 1.
        painter.fillRect(QRect(p.left(), p.top(), p.width(), b), face);
        painter.fillRect(QRect(p.left(), p.bottom() + 1 - b, p.width(), b), face);
        painter.fillRect(QRect(p.left(), p.top() + b, b, p.height() - 2 * b), face);
        painter.fillRect(QRect(p.right() + 1 - b, p.top() + b, b, p.height() - 2 * b), face);
        const int left = p.left() + d, top = p.top() + d, right = p.right() - d, bottom = p.bottom() - d;
        const QFontMetrics metrics(painter.font());
        const int textLeft = left + 10, textWidth = metrics.horizontalAdvance(group.caption);
        // The caption must fit beside its indent of 10: in a place 200 wide with a band of 20 it
        // may take less than 170. A wider caption gets no line at the top at all.
        const bool gap = !group.caption.isEmpty() && textWidth < (p.width() - b) - 10;
        // The dark line goes first and the light one over it, which makes the outline look
        // engraved.
        for (int shade = 0; shade < 2; ++shade) {
            painter.setPen(QColor(shade == 0 ? 0x666666 : 0xCCCCCC));
            const int o = shade; // the light line one pixel right and below
            if (gap) {
                painter.drawLine(left + o, top + o, textLeft - 1, top + o);
                painter.drawLine(textLeft + textWidth, top + o, right + o, top + o);
            } else if (group.caption.isEmpty()) {
                painter.drawLine(left + o, top + o, right + o, top + o);
            }
            painter.drawLine(left + o, bottom + o, right + o, bottom + o);
            painter.drawLine(left + o, top + o, left + o, bottom + o);
            painter.drawLine(right + o, top + o, right + o, bottom + o);
        }
        if (!group.caption.isEmpty()) {
            painter.setPen(m_container ? m_container->palette().color(QPalette::WindowText) : Qt::black);
            painter.drawText(QPoint(textLeft, p.top() + d / 4 + metrics.ascent()), group.caption);
        }
    }
    for (const Padded &padded : m_padded) {
        // The colour packs red in its low byte.
        const QColor colour(padded.colour & 0xFF, (padded.colour >> 8) & 0xFF, (padded.colour >> 16) & 0xFF);
        const QRect &o = padded.outer, &i = padded.inner;
        // Fills the four margins only, so the widget's own area stays untouched. With rows 0 to 99
        // outside and 10 to 89 inside, the lower strip starts at 90 and is 10 high.
        painter.fillRect(QRect(o.left(), o.top(), o.width(), i.top() - o.top()), colour);
        painter.fillRect(QRect(o.left(), i.bottom() + 1, o.width(), o.bottom() - i.bottom()), colour);
        painter.fillRect(QRect(o.left(), i.top(), i.left() - o.left(), i.height()), colour);
        painter.fillRect(QRect(i.right() + 1, i.top(), o.right() - i.right(), i.height()), colour);
    }
    if (m_placeholders.empty())
        return;
    // Fetched only when a kept place exists, since most of the drawing does not need the text.
    std::string notice;
    LfGetNotifyResourceString(kPlaceholderNotice, notice);
    for (const QRect &place : m_placeholders) {
        painter.fillRect(place, m_container ? m_container->palette().color(QPalette::Button) : Qt::lightGray);
        painter.drawText(place, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(notice));
    }
}

// Moves the split whose splitter has this id by delta pixels. The result is 0 even for an unknown
// id, and the windows follow at the next ReDraw.
unsigned LcWndMgr::OnSplitter(unsigned id, int delta)
{
    std::vector<Node *> pending;
    if (m_root)
        pending.push_back(m_root);
    while (!pending.empty()) {
        Node *node = pending.back();
        pending.pop_back();
        if (!IsSplit(node->kind))
            continue;
        if (node->splitter && node->splitter->GetSplitterId() == id) {
            // Pixel values take the distance directly, with no limit here; Layout clamps them.
            if (!m_fractions) {
                node->split += delta;
                return 0;
            }
            const int extent = node->kind == kRows ? node->limits.Height() : node->limits.Width();
            // A split not laid out yet or without room has no extent to divide by.
            if (extent <= 0)
                return 0;
            // Goes through pixels and back: an extent of 400 at 0.5 moved by 30 gives 230, stored
            // as 0.575. Past either end the split stops twice m_gap short of it, which with m_gap
            // 2 is 0.99 or 0.01.
            const int p = static_cast<int>(std::trunc(extent * node->split)) + delta;
            if (p > extent)
                node->split = static_cast<double>(extent - 2 * m_gap) / extent;
            else if (p < 0)
                node->split = static_cast<double>(2 * m_gap) / extent;
            else
                node->split = static_cast<double>(p) / extent;
            return 0;
        }
        pending.push_back(node->left);
        pending.push_back(node->right);
    }
    return 0;
}

// Writes at most count widgets of the type into out, in tree order, and returns how many it wrote.
// Kept places are skipped although their nodes still hold a widget pointer.
unsigned LcWndMgr::FindManagedWidget(unsigned short type, LcWidget **out, unsigned count) const
{
    if (!out || !count || !m_root)
        return 0;
    unsigned found = 0;
    std::vector<Node *> pending{m_root};
    while (!pending.empty() && found < count) {
        Node *node = pending.back();
        pending.pop_back();
        if (IsSplit(node->kind)) {
            pending.push_back(node->right);
            pending.push_back(node->left);
            continue;
        }
        for (Node *member = node; member && found < count; member = member->next)
            if (!(member->kind & kPlaceholder) && member->widget->GetType() == type)
                out[found++] = member->widget;
    }
    return found;
}

namespace
{
// A history mirroring the split nodes below node; null for a leaf.
template <typename N>
LcContainerHistory *Mirror(const N *node)
{
    // Only splits are recorded, so a tree of one leaf gives null.
    if (!node || !(node->kind == kRows || node->kind == kColumns))
        return nullptr;
    auto *history = new LcContainerHistory(node->split);
    history->SetLeft(Mirror(node->left));
    history->SetRight(Mirror(node->right));
    return history;
}

template <typename N>
void CopyBack(N *node, const LcContainerHistory *history)
{
    // Goes down only as far as tree and history both have a split. Where the shapes differ, the
    // remaining splits keep their values.
    if (!node || !history || !(node->kind == kRows || node->kind == kColumns))
        return;
    node->split = history->GetSplitVal();
    CopyBack(node->left, history->GetLeft());
    CopyBack(node->right, history->GetRight());
}
} // namespace

LcContainerHistory *LcWndMgr::GetContainerHistory() const
{
    return Mirror(m_root);
}

unsigned LcWndMgr::SetContainerHistory(const LcContainerHistory *history)
{
    if (!history)
        return LcFw::kFailed;
    // Only split values change, so the layout needs a ReDraw to follow them.
    CopyBack(m_root, history);
    return 0;
}

// Gives the value of the split directly above the widget's stack, or 0.0 when the widget is absent
// or is the root.
double LcWndMgr::GetSplitPosition(const LcWidget *widget) const
{
    const Node *leaf = Find(widget);
    while (leaf && leaf->previous)
        leaf = leaf->previous;
    return leaf && leaf->parent ? leaf->parent->split : 0.0;
}

LcSplitWnd *LcWndMgr::GetSplitter(const LcWidget *widget) const
{
    const Node *leaf = Find(widget);
    while (leaf && leaf->previous)
        leaf = leaf->previous;
    return leaf && leaf->parent ? leaf->parent->splitter : nullptr;
}

// Counts live splitter windows, not splits; with kNoSplitters the answer is 0.
int LcWndMgr::CountSplitters() const
{
    int n = 0;
    std::vector<const Node *> pending;
    if (m_root)
        pending.push_back(m_root);
    while (!pending.empty()) {
        const Node *node = pending.back();
        pending.pop_back();
        if (IsSplit(node->kind)) {
            n += node->splitter != nullptr;
            pending.push_back(node->left);
            pending.push_back(node->right);
        }
    }
    return n;
}

// Reports the last ReDraw: a place kept since then is not counted until the next one.
int LcWndMgr::CountPlaceholders() const
{
    return static_cast<int>(m_placeholders.size());
}

// Null until a layout with caption rows has made the label; it may also be a hidden one.
LcStatic *LcWndMgr::GetCaptionLabel(const LcWidget *widget) const
{
    const Node *leaf = Find(widget);
    return leaf ? leaf->caption : nullptr;
}

// Acts only on a marker at the very end. With the name Wheel, "Part#z" becomes "Part: Wheel" and
// "#z" alone becomes the name with a blank on each side. Without a name the marker turns into two
// blanks.
QString LcWndMgr::ExpandEntityMarker(const QString &text, const char *name)
{
    static const QString marker = QStringLiteral("#z");
    if (!text.endsWith(marker))
        return text;
    const QString before = text.left(text.size() - marker.size());
    if (!name)
        return before + QStringLiteral("  ");
    const QString shown = QString::fromUtf8(name);
    return before.isEmpty() ? QStringLiteral(" ") + shown + QStringLiteral(" ")
                            : before + QStringLiteral(": ") + shown;
}

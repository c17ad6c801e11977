// The drop zone over the selection-tree bar's active tree.
#include "panels/ZurenderSelectionTreeDropZone.h"

#include "frame/LcOmFrame.h"
#include "seltree/LcOmSelectionTreeBar.h"
#include "seltree/LcOmStateSelectionTreeCtrl.h"

#include "selection/LcOpSelection.h"

#include <QApplication>
#include <QTimer>

#include <chrono>

namespace
{
// Uses the first top-level widget that is a main frame; without a frame, a bar or an active tree
// the answer is null.
LcOmStateSelectionTreeCtrl *FrameTree()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *frame = dynamic_cast<LcOmFrame *>(widget)) {
            LcOmSelectionTreeBar *bar = frame->GetSelectionTreeBar();
            return bar ? bar->GetActiveCtrl() : nullptr;
        }
    return nullptr;
}
} // namespace

ZurenderSelectionTreeDropZone::ZurenderSelectionTreeDropZone(ZurenderStateFacade *facade)
    : ZurenderSelectionTreeDropZone(facade, FrameTree)
{}

// The finder is kept and asked anew by each GetTree call, so the zone follows a change of the
// active tree instead of holding a pointer to an old one.
ZurenderSelectionTreeDropZone::ZurenderSelectionTreeDropZone(ZurenderStateFacade *facade, TreeFinder finder)
    : ZurenderModelDropZone(facade), m_finder(std::move(finder))
{
    Place();
}

ZurenderSelectionTreeDropZone::~ZurenderSelectionTreeDropZone()
{
    // The timer belongs to the tree's viewport, which can outlive the zone, and its callback holds
    // the zone's pointer, so it has to go here.
    CancelExpandTimer();
}

LcOmStateSelectionTreeCtrl *ZurenderSelectionTreeDropZone::GetTree() const
{
    return m_finder ? m_finder() : nullptr;
}

std::int64_t ZurenderSelectionTreeDropZone::Now() const
{
    // A given clock replaces the steady one, and both count in milliseconds. OnExpandTimer
    // measures the wait with it rather than trusting the timer alone.
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ZurenderSelectionTreeDropZone::Place()
{
    LcOmStateSelectionTreeCtrl *tree = GetTree();
    QObject *viewport = tree ? tree->viewport() : nullptr;
    // Watches again only when the viewport has changed. Without a tree the viewport is null, which
    // ends the watch on the old one.
    if (viewport != GetWatched())
        Watch(viewport);
}

unsigned ZurenderSelectionTreeDropZone::DZHDragLeave()
{
    CancelExpandTimer();
    return ZurenderModelDropZone::DZHDragLeave();
}

unsigned ZurenderSelectionTreeDropZone::DZHDropEntity(_LtEntity *parent, _LtEntity *entity, unsigned effect)
{
    // Declared first, so it lasts until the timer has been cancelled as well.
    Busy busy(this);
    const unsigned answer = ZurenderModelDropZone::DZHDropEntity(parent, entity, effect);
    CancelExpandTimer();
    return answer;
}

void ZurenderSelectionTreeDropZone::ForgetSelection()
{
    CancelExpandTimer();
    ZurenderModelDropZone::ForgetSelection();
}

void ZurenderSelectionTreeDropZone::StartExpandTimer(LcOmStateSelectionTreeCtrl *tree,
                                                     LcOmWin32TreeCtrlItem *item, int ms)
{
    if (!m_timer) {
        // On the tree's window, as the tree's own timers are; the zone
        // deletes it, so it never outlives the zone.
        m_timer = new QTimer(tree->viewport());
        m_timer->setObjectName(QStringLiteral("zurenderExpandTimer"));
        m_timer->setSingleShot(true);
        QObject::connect(m_timer.data(), &QTimer::timeout, m_timer.data(), [this] { OnExpandTimer(); });
    }
    // Set on every start, also when the timer exists already: moving to another expander reuses
    // the timer and replaces the item it waits for.
    m_awaited = item;
    m_pending = 1;
    m_timer->start(ms);
}

void ZurenderSelectionTreeDropZone::CancelExpandTimer()
{
    if (m_timer)
        delete m_timer.data();
    m_pending = 0;
    m_awaited = nullptr;
}

void ZurenderSelectionTreeDropZone::OnExpandTimer()
{
    if (!m_pending)
        return;
    LcOmStateSelectionTreeCtrl *tree = GetTree();
    // The active tree may have changed since the start. A timer on another tree's viewport is
    // dropped, as m_last and the awaited item belong to that tree.
    if (!tree || !m_timer || m_timer->parent() != tree->viewport()) {
        CancelExpandTimer();
        return;
    }
    // If the clock shows 40 ms still missing when the timer fires, it is started again for those
    // 40 ms and nothing opens yet.
    const std::int64_t waited = Now() - m_started;
    if (waited < kExpandDelay) {
        m_timer->start(int(kExpandDelay - waited));
        return;
    }
    LcOmWin32TreeCtrl::EHit part = LcOmWin32TreeCtrl::eHIT_NONE;
    LcOmWin32TreeCtrlItem *item = tree->HitTest(m_last, &part);
    // Copied first, because cancelling clears m_awaited.
    LcOmWin32TreeCtrlItem *awaited = m_awaited;
    CancelExpandTimer();
    // The item is hit-tested again at the last pointer position and only compared with the awaited
    // pointer, which is never dereferenced. It opens only if the pointer still rests on the same
    // expander.
    if (item && item == awaited && (part & LcOmWin32TreeCtrl::eHIT_BUTTON))
        tree->Expand(item, LcOmWin32TreeCtrl::eEXPAND);
}

// Answers 1 only over an item and off its expander. The flag is cleared first, so each early
// return leaves it at 0.
int ZurenderSelectionTreeDropZone::TrackTarget(int x, int y)
{
    m_overItem = 0;
    m_last = QPoint(x, y);
    LcOmStateSelectionTreeCtrl *tree = GetTree();
    if (!tree)
        return 0;
    LcOmWin32TreeCtrl::EHit part = LcOmWin32TreeCtrl::eHIT_NONE;
    LcOmWin32TreeCtrlItem *item = tree->HitTest(QPoint(x, y), &part);
    if (!item)
        return 0;
    if (part & LcOmWin32TreeCtrl::eHIT_BUTTON) {
        // Resting on the expander: the timer runs from the first time the
        // pointer came onto this one; another expander starts it again.
        if (!m_pending || m_awaited != item) {
            // Moves within the same expander skip this, so they do not push the opening back.
            m_started = Now();
            StartExpandTimer(tree, item, kExpandDelay);
        }
        return 0;
    }
    // Off the expander before the delay: it stays closed.
    if (m_pending)
        CancelExpandTimer();
    // An item already selected changes nothing, so a drag over one of several selected items keeps
    // them all.
    if (!tree->GetItemState_Selected(item)) {
        LcOpSelection items;
        tree->ItemToSelection(item, &items, nullptr);
        const LcOpSelection *saved = GetSavedSelection();
        // With A and B selected when the drag entered, hovering C selects C alone; moving on to A
        // brings back both A and B. The 0 keeps the saved selection for later moves. An item with
        // an empty selection takes neither branch but still counts as a target.
        if (saved && !items.IsNoneSelected() && saved->IsSelectionSelected(items)) {
            RestoreSelection(0);
        } else if (!items.IsNoneSelected()) {
            // The review selection becomes the item's, without an undo
            // step (the tree follows the review): hovering is no edit.
            WriteSelection(items);
        }
    }
    // Near an edge the tree scrolls one item further.
    const int height = tree->viewport()->height();
    // The edge strip is a fifteenth of the height: in a tree 300 pixels high, y from 280 scrolls
    // down and y up to 20 scrolls up. Where there is no neighbouring item the tree stays put.
    if (y >= height - height / 15) {
        if (LcOmWin32TreeCtrlItem *next = tree->GetNextSiblingItem(item))
            tree->EnsureVisible(next);
    } else if (y <= height / 15) {
        if (LcOmWin32TreeCtrlItem *previous = tree->GetPrevVisibleItem(item))
            tree->EnsureVisible(previous);
    }
    m_overItem = 1;
    return m_overItem;
}

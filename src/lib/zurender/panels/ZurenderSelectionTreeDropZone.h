#pragma once
// ZurenderSelectionTreeDropZone: the model drop zone over the active tree
// of the selection-tree bar. While a material is dragged over the tree the
// item under the pointer becomes selected, unless the user's selection from
// when the drag entered holds its node, in which case that selection stays;
// resting on a closed item's expander for 500 ms opens it; near the tree's
// top or bottom edge the tree scrolls one item.
//
// The expand timer is the zone's own (a single-shot timer on the tree's
// window, made and stopped by the zone): it stops when the drag leaves,
// after a drop, when the saved selection is forgotten and when the zone
// goes, so no tick ever reaches a zone that has gone. The time it waits is
// measured on the zone's clock, so a tick that comes early waits on.
#include "panels/ZurenderModelDropZone.h"

#include <QPointer>

#include <cstdint>
#include <functional>

class LcOmStateSelectionTreeCtrl;
struct LcOmWin32TreeCtrlItem;
class QTimer;

class ZurenderSelectionTreeDropZone : public ZurenderModelDropZone
{
public:
    static constexpr int kExpandDelay = 500;
    // Milliseconds of a monotonic clock.
    using Clock = std::function<std::int64_t()>;
    // The tree the zone works on; null for none.
    using TreeFinder = std::function<LcOmStateSelectionTreeCtrl *()>;

    // The active tree of the main frame's selection-tree bar.
    explicit ZurenderSelectionTreeDropZone(ZurenderStateFacade *facade);
    ZurenderSelectionTreeDropZone(ZurenderStateFacade *facade, TreeFinder finder);

    void Place() override;
    unsigned DZHDragLeave() override;
    unsigned DZHDropEntity(_LtEntity *parent, _LtEntity *entity, unsigned effect) override;
    void ForgetSelection() override;
    int TrackTarget(int x, int y) override;

    void SetClock(Clock clock) { m_clock = std::move(clock); }
    int IsExpandPending() const { return m_pending; }
    // The expand timer's tick: opens the awaited item when the pointer
    // still rests on its expander after the delay; early, waits on.
    void OnExpandTimer();
    void CancelExpandTimer();
    int IsOverItem() const { return m_overItem; }

protected:
    ~ZurenderSelectionTreeDropZone() override;

private:
    LcOmStateSelectionTreeCtrl *GetTree() const;
    std::int64_t Now() const;
    void StartExpandTimer(LcOmStateSelectionTreeCtrl *tree, LcOmWin32TreeCtrlItem *item, int ms);

    TreeFinder m_finder;
    Clock m_clock;
    QPointer<QTimer> m_timer;
    int m_pending = 0;
    LcOmWin32TreeCtrlItem *m_awaited = nullptr;
    std::int64_t m_started = 0;
    QPoint m_last;
    int m_overItem = 0;
};

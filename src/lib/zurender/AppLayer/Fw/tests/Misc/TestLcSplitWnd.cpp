// The splitter bar: a drag reports the distance moved, held inside the
// limits; a disabled bar and a cancelled drag report nothing.
#include "FwTestSupport.h"

#include "Misc/LcSplitWnd.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cstdint>
#include <utility>
#include <vector>

namespace
{
// Records the splitter messages that reach it.
class Container : public RecordingWnd
{
public:
    // Keeps just the splitter messages, as pairs of splitter id and distance. The distance goes
    // through a signed pointer-sized integer, so a move to the left or upwards stays negative. The
    // message is passed on to the base recorder whether or not it was kept.
    unsigned LFM_GenUserMsg(unsigned id, void *p0, void *p1, void *p2) override
    {
        if (id == LcSplitWnd::kSplitterMessage)
            moves.push_back({static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p0)),
                             static_cast<int>(reinterpret_cast<std::intptr_t>(p1))});
        return RecordingWnd::LFM_GenUserMsg(id, p0, p1, p2);
    }
    std::vector<std::pair<unsigned, int>> moves;
};

// Sends the event straight to the target without hit testing, so the point may lie outside the
// widget. The buttons argument is the state after the event, which is why a release passes no
// button.
void Mouse(QWidget *target, QEvent::Type type, QPointF global, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, target->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Presses on the bar and releases travel pixels along its moving direction.
void Drag(LcSplitWnd *bar, int travel)
{
    const QPointF start = bar->mapToGlobal(QPointF(4, 50));
    // The 7 pixels across the moving direction must not show in the reported distance.
    const QPointF end = start + (bar->GetOrientation() == 0 ? QPointF(travel, 7) : QPointF(7, travel));
    Mouse(bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
    Mouse(bar, QEvent::MouseMove, (start + end) / 2, Qt::LeftButton);
    Mouse(bar, QEvent::MouseButtonRelease, end, Qt::NoButton);
    // Delivers whatever is still posted, so a report that was queued also arrives before the
    // caller looks at the recorded moves.
    QCoreApplication::sendPostedEvents();
}
} // namespace

TEST_F(FwTest, SplitterDragsStopAtTheLimits)
{
    Container container;
    container.resize(600, 400);
    struct Case
    {
        int orientation;
        int travel;
        int distance;
    };
    // The last column is the distance actually allowed. For the vertical bar the far stop is 600 -
    // 4 - 8 = 588, so a travel of 500 from 300 is cut to 288. The near stop is 4, which gives
    // -296. The horizontal bar stops at 400 - 4 - 8 = 388 and at 4 in the same way.
    const Case cases[] = {
        // A vertical bar of 8 px at x 300, limits 0 to 600 (4 px margin).
        {0, 20, 20},
        {0, -120, -120},
        {0, 500, 588 - 300},
        {0, -1000, 4 - 300},
        // A horizontal bar of 8 px at y 200, limits 0 to 400.
        {1, 30, 30},
        {1, 900, 388 - 200},
        {1, -900, 4 - 200},
    };
    for (const Case &c : cases) {
        auto *bar = new LcSplitWnd(&container);
        bar->SetOrientation(c.orientation);
        bar->SetSplitterId(17);
        bar->SetLimits(0, 0, 600, 400);
        bar->SetEnabled(1);
        if (c.orientation == 0)
            bar->setGeometry(300, 0, 8, 400);
        else
            bar->setGeometry(0, 200, 600, 8);
        container.moves.clear();
        Drag(bar, c.travel);
        // Exactly one message per drag is expected, sent for the release; the move half way must
        // not add one.
        EXPECT_EQ(container.moves, (std::vector<std::pair<unsigned, int>>{{17u, c.distance}}))
            << c.orientation << " " << c.travel;
        EXPECT_FALSE(bar->IsTracking());
        delete bar;
    }
}

TEST_F(FwTest, DisabledOrCancelledSplitterReportsNothing)
{
    Container container;
    container.resize(600, 400);
    auto *bar = new LcSplitWnd(&container);
    bar->setGeometry(300, 0, 8, 400);
    bar->SetLimits(0, 0, 600, 400);
    // Nothing has enabled the bar yet, so this drag relies on a new bar starting out disabled.
    Drag(bar, 40);
    EXPECT_TRUE(container.moves.empty());
    EXPECT_FALSE(bar->IsTracking());

    bar->SetEnabled(1);
    const QPointF start = bar->mapToGlobal(QPointF(4, 50));
    Mouse(bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Without a drag under way here, the empty list at the end would prove nothing about Escape.
    ASSERT_TRUE(bar->IsTracking());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &escape);
    // The release lies 40 pixels from the press, well inside the limits, so a drag that survived
    // Escape would report 40.
    Mouse(bar, QEvent::MouseButtonRelease, start + QPointF(40, 0), Qt::NoButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(container.moves.empty());
}

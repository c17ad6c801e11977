// Broadcasts to every live window of a kind, and the live-window lists.
#include "FwTestSupport.h"

#include "Api/LcDialogWindow.h"
#include "Api/LcFrameWindow.h"
#include "Api/LcWidget.h"

#include <QCoreApplication>
#include <memory>

namespace
{
// Recording windows are registered with the application through LfApp(), a broadcast or a list
// call follows, and the windows' counters and the returned words tell who was reached. Windows
// supplies a registered set in a fixed order, which the expected count lists follow, while
// DestroyingWnd changes the live list in the middle of a broadcast. The other tests look at the
// lists themselves: lookup by window, refused entries, a window lost without notice and the
// framework's end. Destroying through the application only schedules a window's deletion, so these
// tests flush Qt's deferred deletions by hand.
constexpr unsigned kUser = 0x40100;

// One frame, one dialog, a container widget and two plain widgets.
struct Windows
{
    Windows()
    {
        frame.SetWindow(frameWnd);
        dialog.SetWindow(dialogWnd);
        container.SetWindow(containerWnd);
        plain.SetWindow(plainWnd);
        second.SetWindow(secondWnd);
        LcApplication *app = LfApp();
        EXPECT_EQ(app->AddFrame(&frame), 0u);
        EXPECT_EQ(app->AddDialog(&dialog), 0u);
        EXPECT_EQ(app->AddWidget(&container), 0u);
        EXPECT_EQ(app->AddWidget(&plain), 0u);
        EXPECT_EQ(app->AddWidget(&second), 0u);
    }
    ~Windows()
    {
        // Runs before the handle members are destroyed, so the handles outlive their windows for a
        // moment. A widget whose window has gone drops out of the live list, so the next set
        // starts with nothing left over.
        for (RecordingWnd *w : {frameWnd, dialogWnd, containerWnd, plainWnd, secondWnd})
            delete w;
    }
    std::vector<int> Counts(unsigned id) const
    {
        return {frameWnd->Count(id), dialogWnd->Count(id), containerWnd->Count(id), plainWnd->Count(id),
                secondWnd->Count(id)};
    }
    RecordingWnd *frameWnd = new RecordingWnd, *dialogWnd = new RecordingWnd,
                 *containerWnd = new RecordingWnd, *plainWnd = new RecordingWnd,
                 *secondWnd = new RecordingWnd;
    LcFrameWindow frame;
    LcDialogWindow dialog;
    // The true argument makes the type 12 widget a container: kind 8 and the idle message reach it
    // but not the two type 11 widgets.
    LcWidget container{12, true}, plain{11}, second{11};
};
} // namespace

TEST_F(FwTest, BroadcastKindsReachTheirWindows)
{
    struct Case
    {
        unsigned kinds;
        std::vector<int> counts; // frame, dialog, container, plain, second
    };
    // The kinds are bits: 1 frames, 2 widgets, 4 dialogs, 8 whatever holds other windows. 10 is 8
    // + 2, and the container widget matches both bits yet hears the message once.
    const Case cases[] = {
        {1, {1, 0, 0, 0, 0}}, {2, {0, 0, 1, 1, 1}}, {4, {0, 1, 0, 0, 0}},
        {8, {1, 1, 1, 0, 0}}, {7, {1, 1, 1, 1, 1}}, {10, {1, 1, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        // A new set for each case, so the counters start at zero.
        Windows fresh;
        fresh.plainWnd->answer = 0x400;
        const unsigned result = LfApp()->SendGenMsgToAllOfType(c.kinds, kUser, nullptr, nullptr, nullptr);
        EXPECT_EQ(fresh.Counts(kUser), c.counts) << c.kinds;
        // Only the plain widget answers non-zero, so 0x400 comes back exactly when the kinds
        // include it; for kinds 8 the result is 0.
        EXPECT_EQ(result, c.counts[3] ? 0x400u : 0u) << c.kinds;
    }
}

TEST_F(FwTest, DeleteEntityReachesContainersTwiceAndPlainWidgetsOnce)
{
    Windows w;
    EXPECT_EQ(LfApp()->DeleteEntity(reinterpret_cast<_LtEntity *>(0x10), const_cast<char *>("gone")), 0u);
    EXPECT_EQ(w.Counts(LcFwId::LFM_DeleteEntity), (std::vector<int>{2, 2, 2, 1, 1}));
    // A null entity is answered with success but sent to nobody: the counts stay as the first call
    // left them.
    EXPECT_EQ(LfApp()->DeleteEntity(nullptr, nullptr), 0u);
    EXPECT_EQ(w.Counts(LcFwId::LFM_DeleteEntity), (std::vector<int>{2, 2, 2, 1, 1}));
}

namespace
{
// Destroys another widget when it hears the broadcast.
class DestroyingWnd : public RecordingWnd
{
public:
    unsigned LFM_GenUserMsg(unsigned id, void *p0, void *p1, void *p2) override
    {
        if (victim)
            LfApp()->DestroyWidget(victim);
        // Cleared so that the second broadcast does not destroy the same widget again.
        victim = nullptr;
        return RecordingWnd::LFM_GenUserMsg(id, p0, p1, p2);
    }
    LcWidget *victim = nullptr;
};
} // namespace

TEST_F(FwTest, AWidgetDestroyedMidBroadcastHearsNothingMoreAndLeavesTheList)
{
    auto *first = new DestroyingWnd;
    auto *second = new RecordingWnd;
    auto *third = new RecordingWnd;
    LcWidget a{11}, b{11}, c{11};
    a.SetWindow(first);
    b.SetWindow(second);
    c.SetWindow(third);
    LcApplication *app = LfApp();
    for (LcWidget *widget : {&a, &b, &c})
        ASSERT_EQ(app->AddWidget(widget), 0u);
    // The first widget destroys the second before the broadcast gets to it. The walk must then
    // skip the second and still reach the third, so the counts are 1, 0 and 1.
    first->victim = &b;
    app->SendGenMsgToAllOfType(2, kUser, nullptr, nullptr, nullptr);
    EXPECT_EQ(first->Count(kUser), 1);
    EXPECT_EQ(second->Count(kUser), 0);
    EXPECT_EQ(third->Count(kUser), 1);
    EXPECT_EQ(app->WidgetCount(), 2);
    EXPECT_EQ(app->IsWidgetValid(&b), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window deletes itself once control is back in the event loop.
    app->SendGenMsgToAllOfType(2, kUser, nullptr, nullptr, nullptr);
    EXPECT_EQ(first->Count(kUser), 2);
    EXPECT_EQ(third->Count(kUser), 2);
    // Only the first and third windows are left to delete; the second went with the deferred
    // deletions above.
    delete first;
    delete third;
}

TEST_F(FwTest, AWidgetWhoseWindowWentBehindItsBackIsInvalidAndForgotten)
{
    auto *window = new RecordingWnd;
    LcWidget widget{11};
    widget.SetWindow(window);
    LcApplication *app = LfApp();
    ASSERT_EQ(app->AddWidget(&widget), 0u);
    // Adding again updates the record in place.
    ASSERT_EQ(app->AddWidget(&widget), 0u);
    EXPECT_EQ(app->WidgetCount(), 1);
    EXPECT_EQ(app->IsWidgetValid(&widget), 1);
    EXPECT_EQ(app->WidgetFromWinObject(window), &widget);
    // Deleted without DestroyWidget, so the handle outlives its window. It must then count as
    // invalid, and destroying it is refused.
    delete window;
    EXPECT_EQ(app->IsWidgetValid(&widget), 0);
    EXPECT_EQ(app->WidgetCount(), 0);
    EXPECT_EQ(app->DestroyWidget(&widget), 0x40000002u);
}

TEST_F(FwTest, LiveWindowListsRefuseTwiceAndReportNull)
{
    LcApplication *app = LfApp();
    auto window = std::make_unique<RecordingWnd>();
    LcFrameWindow frame;
    EXPECT_EQ(app->AddFrame(&frame), 0x40000002u); // no window yet
    EXPECT_EQ(m_callBack.Count(8021), 1);
    frame.SetWindow(window.get());
    EXPECT_EQ(app->AddFrame(&frame), 0u);
    EXPECT_EQ(app->AddFrame(&frame), 0x40000002u);
    EXPECT_EQ(app->FrameFromWinObject(window.get()), &frame);
    EXPECT_EQ(app->IsFrameValid(&frame), 1);
    EXPECT_EQ(app->IsFrameValid(nullptr), 0);
    EXPECT_EQ(app->DialogFromWinObject(nullptr), nullptr);
    // The total goes from 1 to 3 over the repeated AddFrame and the two null queries, so not all
    // three of them report.
    EXPECT_EQ(m_callBack.Count(8021), 3);
    EXPECT_EQ(app->DestroyFrame(&frame), 0u);
    EXPECT_EQ(app->IsFrameValid(&frame), 0);
    // DestroyFrame has scheduled the deletion; had the unique_ptr kept the window, it would be
    // deleted twice.
    window.release(); // deletes itself
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(FwTest, TerminateDestroysWindowsStillRegistered)
{
    // A QPointer turns null when its object dies, which is how the end of the window is seen
    // without touching freed memory.
    QPointer<QWidget> window = new RecordingWnd;
    LcWidget widget{11};
    widget.SetWindow(window);
    ASSERT_EQ(LfApp()->AddWidget(&widget), 0u);
    EXPECT_EQ(LfTerminate(), 0u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(FwTest, IdleReachesContainersAndAnswersTheirOr)
{
    Windows w;
    w.containerWnd->answer = 0x400;
    w.frameWnd->answer = 0x10;
    // 0x400 from the container and 0x10 from the frame combine to 0x410.
    EXPECT_EQ(LfIdle(), 0x410u);
    EXPECT_EQ(w.Counts(LcFwId::LFM_ProcessIdle), (std::vector<int>{1, 1, 1, 0, 0}));
    // Metric 10 silences entity-change broadcasts.
    ASSERT_EQ(LfApp()->SetMetrics(10, 1), 0u);
    EXPECT_EQ(LfApp()->EntityChanged(nullptr, 2), 0u);
}

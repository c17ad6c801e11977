// The review view in a frame with a real document: creation and the
// kernel's viewer, the placement of the render window by its modes (and
// the outline a user sees round it), the statistics and speed commands, the
// timing panes, the frame's render progress and the message pane.

#include <QDeadlineTimer>
#include <QImage>
#include <QWidget>

#include "ViewTestKit.h"
#include "partition/LcOaPartition.h"
#include "viewer/LcOaViewer.h"
#include "view/LcOmRenderWnd.h"
#include "window/LcOmWindow.h"
#include "../DisplayWait.h"

namespace
{

using viewtest::TestFrame;

class ReviewView : public viewtest::ViewFixture
{};

TEST_F(ReviewView, CreationMakesTheViewerAndTheFirstViewerBecomesTheKernels)
{
    OpenReview({});
    ASSERT_NE(Viewer(), nullptr);
    EXPECT_EQ(m_document->GetViewer(), Viewer());
    EXPECT_EQ(Viewer()->GetView(), View());
    EXPECT_EQ(Target().GetOwner(), View());
    EXPECT_EQ(Target().GetNavWnd(), &Viewer()->EditNavWnd());
    EXPECT_EQ(Target().GetState(), m_document->GetState());
    EXPECT_EQ(View()->GetFrame(), static_cast<LcOmViewFrame *>(m_frame.get()));

    // A second view of the same document leaves the kernel's viewer alone.
    TestFrame second(m_document.get());
    second.show();
    ASSERT_EQ(second.View()->OnCreate(), 0);
    EXPECT_EQ(m_document->GetViewer(), Viewer());
    second.View()->OnDestroy();
    EXPECT_EQ(m_document->GetViewer(), Viewer());

    // Destroying the first view takes its viewer off the kernel.
    View()->OnDestroy();
    EXPECT_EQ(View()->GetViewer(), nullptr);
    EXPECT_EQ(m_document->GetViewer(), nullptr);
}

TEST_F(ReviewView, TheNavigatorTakesTheDefaultViewerOfTheGlobalProperties)
{
    LcOmDoc document;
    LcNvViewer viewer;
    viewer.SetHeight(3.25);
    viewer.SetRadius(0.4);
    viewer.SetAutoCrouch(1);
    viewer.SetCameraMode(LcNvViewer::eTHIRD_PERSON);
    static_cast<LcNvViewer &>(document.EditOmGlobalProps().m_default_viewer) = viewer;
    TestFrame frame(&document);
    frame.show();
    ASSERT_EQ(frame.View()->OnCreate(), 0);
    const LcNvViewer &taken = frame.View()->GetNavTarget().GetNavigator()->GetDefaultViewer();
    EXPECT_TRUE(taken == viewer);
    EXPECT_EQ(taken.GetHeight(), 3.25);
    frame.View()->OnDestroy();
}

TEST_F(ReviewView, WithoutADocumentCreationFails)
{
    TestFrame frame(nullptr);
    frame.show();
    EXPECT_EQ(frame.View()->OnCreate(), -1);
    EXPECT_EQ(frame.View()->GetFrame(), static_cast<LcOmViewFrame *>(&frame));
}

TEST_F(ReviewView, RenderWindowModesPlaceTheWindow)
{
    OpenReview({});
    const struct
    {
        int mode, width, height, clientWidth, clientHeight;
        QRect expected; // left, top, width, height; right and bottom exclusive
    } cases[] = {
        {LcOmView::eRENDER_FILL, 300, 200, 1000, 800, QRect(0, 0, 1000, 800)},
        // 351..649 across and 301..499 down.
        {LcOmView::eRENDER_FIXED_SIZE, 300, 200, 1000, 800, QRect(351, 301, 298, 198)},
        // The largest 4:3 rectangle in 1000 × 600 is 800 × 600: 101..899 by 1..599.
        {LcOmView::eRENDER_FIXED_ASPECT, 400, 300, 1000, 600, QRect(101, 1, 798, 598)},
        // A wide aspect in a tall area is limited by the width.
        {LcOmView::eRENDER_FIXED_ASPECT, 200, 100, 600, 1000, QRect(1, 351, 598, 298)},
        // A size that is not positive fills the client area.
        {LcOmView::eRENDER_FIXED_SIZE, 0, 200, 1000, 800, QRect(0, 0, 1000, 800)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.width << " x " << c.height);
        View()->SetRenderWndMode(c.mode, c.width, c.height);
        View()->setFixedSize(c.clientWidth, c.clientHeight);
        Settle();
        ASSERT_EQ(View()->size(), QSize(c.clientWidth, c.clientHeight));
        EXPECT_EQ(View()->GetRenderRect(), c.expected);
        EXPECT_EQ(View()->GetRenderWnd()->GetContainer()->geometry(), c.expected);
        // The viewer's window has the rectangle's size.
        EXPECT_EQ(View()->GetRenderWnd()->GetWindow()->GetClientRect().size(), c.expected.size());
    }
}

TEST_F(ReviewView, AFixedRenderWindowHasABlackOutlineOnGrey)
{
    OpenReview({});
    View()->SetRenderWndMode(LcOmView::eRENDER_FIXED_SIZE, 300, 200);
    View()->setFixedSize(1000, 800);
    Settle();
    // The view's own picture (the render window is a native window of its
    // own and not part of the grab).
    const QImage image = View()->grab().toImage();
    const QColor grey = View()->palette().color(QPalette::Disabled, QPalette::WindowText);
    ASSERT_NE(grey, QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(10, 10), grey);
    EXPECT_EQ(image.pixelColor(349, 310), grey);
    // The outline runs one pixel outside the window: x 350 and 649, y 300
    // and 499.
    for (const QPoint p : {QPoint(350, 400), QPoint(649, 400), QPoint(500, 300), QPoint(500, 499)})
        EXPECT_EQ(image.pixelColor(p), QColor(Qt::black)) << p.x() << ", " << p.y();
    EXPECT_EQ(image.pixelColor(650, 400), grey);
    EXPECT_EQ(image.pixelColor(500, 500), grey);
}

// The root window as the X server shows it; TK_KEEP_SCREENSHOTS names a
// folder that keeps a copy to look at.
QImage Screenshot(const std::string &folder, const char *name)
{
    const std::string path = folder + "/" + name;
    displaywait::Sync();
    if (viewertest::RunProgram({"import", "-window", "root", path}) != 0)
        return QImage();
    if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
        viewertest::RunProgram({"cp", path, std::string(keep) + "/" + name});
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
}

// The plant's background, (0.10, 0.12, 0.16), as 8-bit channels.
constexpr int kBackground[3] = {26, 31, 41};

bool Close(QRgb a, const QColor &b)
{
    constexpr int kTolerance = 6;
    return std::abs(qRed(a) - b.red()) <= kTolerance && std::abs(qGreen(a) - b.green()) <= kTolerance &&
           std::abs(qBlue(a) - b.blue()) <= kTolerance;
}

TEST_F(ReviewView, TheScreenShowsTheModelInsideTheRenderWindowAndGreyRoundIt)
{
    OpenReview({}, 20000);
    m_frame->move(0, 0);
    View()->SetRenderWndMode(LcOmView::eRENDER_FIXED_SIZE, 400, 300);
    View()->setFixedSize(600, 500);
    View()->RequestRedraw(2);
    // Until the picture is complete; the minute's guard only ends a hang.
    int round = 0;
    for (const QDeadlineTimer guard(60000); !guard.hasExpired(); ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (round > 20 && Viewer()->GetRedrawBits() == 0 &&
            View()->GetRenderWnd()->GetWindow()->GetUpdateRegion().IsEmpty())
            break;
    }
    ASSERT_EQ(Viewer()->GetRedrawBits(), 0u);
    const QImage shot = Screenshot(m_folder.Path(), "view-fixed-size.png");
    ASSERT_FALSE(shot.isNull()) << "import could not take a screenshot";
    const QPoint origin = View()->mapToGlobal(QPoint(0, 0));
    const QRect render = View()->GetRenderRect().translated(origin);
    ASSERT_EQ(View()->GetRenderRect(), QRect(101, 101, 398, 298));
    ASSERT_TRUE(shot.rect().contains(render.adjusted(-2, -2, 2, 2)));
    // The middle of the render window shows the model, not the background.
    const QColor background(kBackground[0], kBackground[1], kBackground[2]);
    const QRect centre(render.center() - QPoint(40, 30), QSize(80, 60));
    int model = 0;
    for (int y = centre.top(); y <= centre.bottom(); ++y)
        for (int x = centre.left(); x <= centre.right(); ++x)
            model += !Close(shot.pixel(x, y), background);
    EXPECT_GT(model, centre.width() * centre.height() / 10) << "the middle shows only the background";
    // Round the render window: the grey of the view and the black outline.
    const QColor grey = View()->palette().color(QPalette::Disabled, QPalette::WindowText);
    EXPECT_TRUE(Close(shot.pixel(origin + QPoint(20, 20)), grey));
    EXPECT_TRUE(Close(shot.pixel(origin + QPoint(300, 450)), grey));
    EXPECT_TRUE(Close(shot.pixel(origin + QPoint(100, 250)), Qt::black));
    EXPECT_TRUE(Close(shot.pixel(origin + QPoint(300, 399)), Qt::black));
}

TEST_F(ReviewView, AreaCullTogglesBetweenZeroAndOneForAreaAndExtent)
{
    OpenReview({});
    LcOmViewViewer *viewer = Viewer();
    viewer->SetCullArea(0.0);
    viewer->SetCullExtent(0.25);
    const double expected[] = {1.0, 0.0, 1.0};
    for (double value : expected) {
        EXPECT_EQ(View()->OnCmdMsg(LcOmView::eID_SPEED_AREA_CULL), 1);
        EXPECT_EQ(viewer->GetCullArea(), value);
        EXPECT_EQ(viewer->GetCullExtent(), value);
        LcOmCmdUI ui(LcOmView::eID_SPEED_AREA_CULL);
        EXPECT_EQ(View()->OnUpdateCmdUI(&ui), 1);
        EXPECT_EQ(ui.m_checked, value != 0.0 ? 1 : 0);
        EXPECT_TRUE(ui.m_enabled);
    }
    // A redraw of full quality is asked for.
    EXPECT_NE(viewer->GetRedrawBits() & 2u, 0u);
}

TEST_F(ReviewView, StatisticsAndSpeedCommandsSwitchTheViewersMeasurements)
{
    OpenReview({});
    LcOmViewViewer *v = Viewer();
    v->SetCalcStats(0);
    const struct
    {
        unsigned id;
        std::function<int()> state; // the state the command switches
        unsigned calcAfter;         // calc-stats bits after the first press
    } cases[] = {
        {LcOmView::eID_STATS_MEM_ALLOC_GRAPH, [v] { return v->IsMemAllocPlotEnabled(); }, 8},
        {LcOmView::eID_STATS_MEM_USAGE_GRAPH, [v] { return v->IsMemUsagePlotEnabled(); }, 16},
        {LcOmView::eID_STATS_RATE_GRAPH, [v] { return v->GetTriRatePlot().IsEnabled(); }, 0},
        {LcOmView::eID_STATS_TIME_GRAPH, [v] { return v->IsFrameTimePlotEnabled(); }, 0},
        {LcOmView::eID_STATS_MEM_ALLOC_CALC, [v] { return int(v->GetCalcStats() & 8); }, 8},
        {LcOmView::eID_STATS_MEM_USAGE_CALC, [v] { return int(v->GetCalcStats() & 16); }, 16},
        {LcOmView::eID_STATS_TIME_AVG, [v] { return int(v->GetCalcStats() & 2); }, 2},
        {LcOmView::eID_STATS_FRAME_AVG, [v] { return int(v->GetCalcStats() & 1); }, 1},
        {LcOmView::eID_STATS_RATE_AVG, [v] { return int(v->GetCalcStats() & 4); }, 4},
        {LcOmView::eID_OM_VIEW_FOCUS, [v] { return int(v->GetDynamicPriorityCallback() != nullptr); }, 0},
        {LcOmView::eID_OM_FOCUS, [v] { return v->IsFocus(); }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        v->SetCalcStats(0);
        const int before = c.state() != 0;
        ASSERT_EQ(View()->OnCmdMsg(c.id), 1);
        EXPECT_EQ(c.state() != 0, !before);
        EXPECT_EQ(v->GetCalcStats(), c.calcAfter);
        LcOmCmdUI ui(c.id);
        ASSERT_EQ(View()->OnUpdateCmdUI(&ui), 1);
        EXPECT_TRUE(ui.m_check_set);
        EXPECT_EQ(ui.m_checked, before ? 0 : 1);
        ASSERT_EQ(View()->OnCmdMsg(c.id), 1);
        EXPECT_EQ(c.state() != 0, before);
    }
    const struct
    {
        unsigned id;
        LcOcRenderTraversal::Policy policy;
    } policies[] = {
        {LcOmView::eID_SPEED_RATE_AUTO, LcOcRenderTraversal::ePOLICY_ADAPTIVE},
        {LcOmView::eID_SPEED_RATE_OFF, LcOcRenderTraversal::ePOLICY_NEVER},
        {LcOmView::eID_SPEED_RATE_ON, LcOcRenderTraversal::ePOLICY_ALWAYS},
    };
    for (const auto &p : policies) {
        ASSERT_EQ(View()->OnCmdMsg(p.id), 1);
        EXPECT_EQ(v->GetPolicy(), p.policy);
        for (const auto &q : policies) {
            LcOmCmdUI ui(q.id);
            View()->OnUpdateCmdUI(&ui);
            EXPECT_EQ(ui.m_checked, q.id == p.id ? 1 : 0) << p.id << " shown on " << q.id;
        }
    }
}

TEST_F(ReviewView, TheFocusCallbackFavoursWhatOverlapsTheMiddleOfTheScreen)
{
    const struct
    {
        double priority;
        double extent[4]; // min x, min y, max x, max y
        double expected;
    } cases[] = {
        {2.0, {-0.2, -0.2, 0.2, 0.2}, 2.0 * LcOmView::kFocusPriorityScale},
        {2.0, {0.5, 0.5, 0.9, 0.9}, 2.0 * LcOmView::kFocusPriorityScale}, // touching the middle square
        {2.0, {0.51, -0.2, 0.9, 0.2}, 2.0},                               // right of it
        {2.0, {-0.9, -0.9, -0.51, -0.6}, 2.0},                            // below and left
        {0.0, {-0.2, -0.2, 0.2, 0.2}, 0.0},                               // no priority to scale
    };
    for (const auto &c : cases) {
        LcOcRenderTravCullData data{};
        data.m_priority = c.priority;
        for (int i = 0; i < 4; ++i)
            data.m_extent[i] = c.extent[i];
        EXPECT_EQ(LcOmView::FocusCB(nullptr, &data, nullptr), 1);
        EXPECT_DOUBLE_EQ(data.m_priority, c.expected) << c.extent[0] << ", " << c.extent[1];
    }
}

TEST_F(ReviewView, TheFrameTimePaneIsEmptyWhileItsStatisticIsOff)
{
    OpenReview({});
    // A frame drawn, so the viewer has a last frame time.
    View()->RequestRedraw(2);
    Settle();
    const double seconds = Viewer()->GetLastFrameTime();
    ASSERT_GT(seconds, 0.0);
    auto paneText = [this](unsigned id) {
        LcOmCmdUI ui(id);
        EXPECT_EQ(View()->OnUpdateCmdUI(&ui), 1);
        EXPECT_TRUE(ui.m_enabled);
        EXPECT_TRUE(ui.m_text_set);
        return ui.m_text;
    };
    Viewer()->SetCalcStats(LcOmView::eCALC_FRAME_RATE | LcOmView::eCALC_TRI_RATE);
    EXPECT_EQ(paneText(LcOmView::eID_PANE_TIME), QString());
    View()->OnCmdMsg(LcOmView::eID_STATS_TIME_AVG);
    EXPECT_EQ(paneText(LcOmView::eID_PANE_TIME), QString::asprintf("%.4g s", seconds));
    View()->OnCmdMsg(LcOmView::eID_STATS_TIME_AVG);
    EXPECT_EQ(paneText(LcOmView::eID_PANE_TIME), QString());
    // The other two timing panes are the frame's: the view leaves them empty.
    EXPECT_EQ(paneText(LcOmView::eID_PANE_FPS), QString());
    EXPECT_EQ(paneText(LcOmView::eID_PANE_RATE), QString());
}

TEST_F(ReviewView, StatisticsReachTheFramesPanes)
{
    OpenReview({});
    // The small plant's picture completes: nothing is left to draw.
    for (int i = 0; i < 200 && Viewer()->GetRedrawBits() != 0; ++i)
        QApplication::processEvents();
    ASSERT_EQ(Viewer()->GetRedrawBits(), 0u);
    ASSERT_NE(Viewer()->GetPartition(), nullptr);
    m_frame->m_progress.clear();
    m_frame->m_mem.clear();
    Viewer()->UpdateStats(0, LcOmView::eCALC_FRAME_RATE | LcOmView::eCALC_TRI_RATE);
    ASSERT_EQ(m_frame->m_progress.size(), 1u);
    EXPECT_EQ(m_frame->m_progress[0].state, 0);
    EXPECT_EQ(m_frame->m_progress[0].fraction, 1.0);
    EXPECT_EQ(m_frame->m_fps.size(), 1u);
    EXPECT_EQ(m_frame->m_times.size(), 0u);
    EXPECT_EQ(m_frame->m_rates.size(), 1u);
    EXPECT_EQ(m_frame->m_mem, std::vector<int>{0});

    // Work pending: state 1, or 2 when the frame was cut short.
    Viewer()->RequestDelayedRedraw(2);
    ASSERT_NE(Viewer()->GetRedrawBits(), 0u);
    Viewer()->UpdateStats(1, LcOmView::eCALC_FRAME_TIME);
    EXPECT_EQ(m_frame->m_progress.back().state, 2);
    EXPECT_EQ(m_frame->m_times.size(), 1u);
    Viewer()->UpdateStats(0, 0);
    EXPECT_EQ(m_frame->m_progress.back().state, 1);
    EXPECT_EQ(m_frame->m_progress.back().immediate, 0);

    // Without a partition: state 0 and nothing done.
    Viewer()->SetPartition(nullptr);
    Viewer()->UpdateStats(0, 0);
    EXPECT_EQ(m_frame->m_progress.back().state, 0);
    EXPECT_EQ(m_frame->m_progress.back().fraction, 0.0);
}

TEST_F(ReviewView, ADevelopingPictureRefreshesTheProgressPaneWhenNoEventIsPending)
{
    OpenReview({});
    LcOmWindow::ClearUserEventPending();
    // A picture continued over several frames.
    Viewer()->RequestDelayedRedraw(LcOaViewer::eREDRAW_CONTINUE);
    ASSERT_NE(Viewer()->GetRedrawBits() & LcOaViewer::eREDRAW_CONTINUE, 0u);
    m_frame->m_progress.clear();
    EXPECT_EQ(Viewer()->IsUserEventPending(), 0);
    ASSERT_EQ(m_frame->m_progress.size(), 1u);
    EXPECT_EQ(m_frame->m_progress[0].state, 1);
    EXPECT_EQ(m_frame->m_progress[0].fraction, Viewer()->GetRenderProgress());
    EXPECT_EQ(m_frame->m_progress[0].immediate, 1);
    // A pending user event is the answer; the pane is left alone.
    LcOmWindow::SetUserEventPending();
    EXPECT_EQ(Viewer()->IsUserEventPending(), 1);
    EXPECT_EQ(m_frame->m_progress.size(), 1u);
    LcOmWindow::ClearUserEventPending();
}

struct PaintCalls
{
    static int Answer(LcOmViewViewer *viewer, void *data)
    {
        auto *calls = static_cast<PaintCalls *>(data);
        calls->m_viewers.push_back(viewer);
        return calls->m_answer;
    }
    int m_answer = 1;
    std::vector<LcOmViewViewer *> m_viewers;
};

TEST_F(ReviewView, WhileThePaintCallbackPaintsTheViewerDrawsNothing)
{
    OpenReview({});
    for (int i = 0; i < 200 && Viewer()->GetRedrawBits() != 0; ++i)
        QApplication::processEvents();
    ASSERT_EQ(Viewer()->GetRedrawBits(), 0u);
    PaintCalls calls;
    View()->SetPaintCB(&PaintCalls::Answer, &calls);
    View()->RequestRedraw(2);
    for (int i = 0; i < 200 && calls.m_viewers.empty(); ++i)
        QApplication::processEvents();
    ASSERT_FALSE(calls.m_viewers.empty());
    EXPECT_EQ(calls.m_viewers[0], Viewer());
    Settle();
    // The paint was taken: the redraw asked for is still to be done, and
    // the window has nothing left to paint.
    EXPECT_NE(Viewer()->GetRedrawBits() & 2u, 0u);
    EXPECT_TRUE(View()->GetRenderWnd()->GetWindow()->GetUpdateRegion().IsEmpty());
    // A callback that declines lets the viewer draw.
    calls.m_answer = 0;
    View()->RequestRedraw(2);
    for (int i = 0; i < 400 && Viewer()->GetRedrawBits() != 0; ++i)
        QApplication::processEvents();
    EXPECT_EQ(Viewer()->GetRedrawBits(), 0u);
    View()->SetPaintCB(nullptr, nullptr);
}

TEST_F(ReviewView, ViewerMessagesGoToTheMessagePane)
{
    OpenReview({});
    const std::u16string text = u"Loading \u00e9t\u00e9";
    Viewer()->SetStatusBarText(viewtest::W(text));
    ASSERT_EQ(m_frame->m_pane_texts.size(), 1u);
    EXPECT_EQ(m_frame->m_pane_texts[0].first, 0);
    EXPECT_EQ(m_frame->m_pane_texts[0].second, QString::fromUtf16(text.data(), qsizetype(text.size())));
}

TEST_F(ReviewView, ViewAllWithoutAModelOnlyClearsTheFocusFlag)
{
    Open("");
    ASSERT_EQ(m_document->GetPartition(), nullptr);
    Viewer()->SetFocus(1);
    const LcNvViewPoint before = Nav()->GetViewPoint();
    EXPECT_EQ(View()->OnCmdMsg(LcOmView::eID_OM_VIEW_ALL), 1);
    EXPECT_EQ(Viewer()->IsFocus(), 0);
    EXPECT_TRUE(Nav()->GetViewPoint() == before);
}

TEST_F(ReviewView, ViewAllFramesTheModelAndKeepsItsBoundingBox)
{
    OpenReview({});
    const LcOaPartition *root = m_document->GetPartition();
    ASSERT_NE(root, nullptr);
    Viewer()->SetFocus(1);
    // Look away from the model first.
    LcNvViewPoint *vp = Nav()->BeginEditing();
    vp->EditCamera()->SetPosition(LcLPos3f(1e4, 1e4, 1e4));
    Nav()->EndEditing(1);
    EXPECT_EQ(View()->OnCmdMsg(LcOmView::eID_OM_VIEW_ALL), 1);
    EXPECT_EQ(Viewer()->IsFocus(), 0);
    const LcLBox3f box = root->GetBoundingBox();
    EXPECT_TRUE(Nav()->GetBoundingBox().GetMin().Equals(box.GetMin(), 1e-9));
    EXPECT_TRUE(Nav()->GetBoundingBox().GetMax().Equals(box.GetMax(), 1e-9));
    // The camera came back to the model: far less than 1e4 from its middle.
    const LcLPos3f centre((box.GetMin()[0] + box.GetMax()[0]) / 2, (box.GetMin()[1] + box.GetMax()[1]) / 2,
                          (box.GetMin()[2] + box.GetMax()[2]) / 2);
    const double size = (box.GetMax() - box.GetMin()).Length();
    EXPECT_LT((Nav()->GetViewPoint().GetPosition() - centre).Length(), 5 * size);
}

} // namespace

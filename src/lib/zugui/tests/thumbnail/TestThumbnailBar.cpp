// The plan and section overview bars in the main frame over a real review
// on the test display: the first overview of a fresh review is a look from
// the top that the document keeps, captures wait for the resize delay on an
// injected clock (and for a shown bar and a main window that takes input),
// the marker follows the main camera and is a circle when that camera looks
// along the overview's axis, the lock keeps the main view's aspect, and a
// marker dragged with the mouse moves the main camera.
#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QImage>
#include <QMenu>
#include <QTimer>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "../frame/FrameTestKit.h"
#include "../view/ViewTestKit.h"
#include "TkTestRunProgram.h"
#include "driver/LcNvNavigator.h"
#include "kernel/LcOpKernel.h"
#include "offscreen/LcOmDIBViewer.h"
#include "partition/LcOaPartition.h"
#include "rotation/LcLRotation3f.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpPlanViewElement.h"
#include "state/LcOpAutoLock.h"
#include "thumbnail/LcOmThumbnail.h"
#include "thumbnail/LcOmThumbnailCtrlBar.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmViewViewer.h"
#include "watcher/LcOpStateWatcher.h"
#include "window/LcOmWindow.h"
#include "../DisplayWait.h"

namespace
{

using frametest::FrameFixture;

// Waits for done, pumping events, up to a guard of time.
bool WaitFor(const std::function<bool()> &done, int ms = 60000)
{
    const QDeadlineTimer guard(ms);
    while (!done()) {
        if (guard.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs step once, while the state tells its watchers of a change of parts:
// the review is being updated then, and no viewer may draw from it.
class DuringNotify : public LcOpStateWatcher
{
public:
    DuringNotify(LcOpState *state, unsigned parts, std::function<void()> step) : m_step(std::move(step))
    {
        BeginWatch(state, parts);
    }
    ~DuringNotify() override { EndWatch(); }
    void Notify(unsigned, Access) override
    {
        if (std::function<void()> step = std::exchange(m_step, nullptr))
            step();
    }

private:
    std::function<void()> m_step;
};

int Xdo(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return TkTestRunProgram(argv);
}

TEST(ThumbnailRect, ThePictureKeepsItsRatioCentredInTheWindow)
{
    const struct
    {
        QRect window;
        double ratio;
        QRect expected;
    } cases[] = {
        {QRect(0, 0, 200, 100), 0.0, QRect(0, 0, 200, 100)},     // no lock: the whole window
        {QRect(0, 0, 200, 100), 1.0, QRect(50, 0, 100, 100)},    // wide window: centred across
        {QRect(0, 0, 100, 200), 2.0, QRect(0, 75, 100, 50)},     // tall window: centred down
        {QRect(10, 20, 200, 100), 1.0, QRect(60, 20, 100, 100)}, // offset to the window's origin
        {QRect(0, 0, 80, 80), 1.5, QRect(0, 13, 80, 53)},        // integer steps: 53 = 53 * 80 / 79
        {QRect(0, 0, 80, 80), -1.0, QRect(0, 0, 80, 80)},        // no ratio below zero
        {QRect(0, 0, 0, 50), 1.0, QRect(0, 0, 0, 50)},           // an empty window stays empty
        {QRect(0, 0, 50, 50), 1.0e12, QRect(0, 0, 50, 50)},      // a ratio no row can show
    };
    for (const auto &c : cases)
        EXPECT_EQ(LcOmThumbnail::CalcThumbRect(c.window, c.ratio), c.expected)
            << c.ratio << " in " << c.window.width() << "x" << c.window.height();
}

class ThumbnailBar : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        const std::string plant = m_folder + "/plant.tkd";
        ASSERT_EQ(viewtest::WriteReview(plant, 2000, {}), "");
        ASSERT_EQ(m_document->LoadFile(viewtest::W(viewtest::U16(plant)), nullptr), 0);
        Write("menu_13068",
              "menu 13068 1\npopup 10 Overview\nitem 43169 &Capture\nitem 43170 &Use Current View\n"
              "separator\nitem 43171 &Top\nitem 43172 &Bottom\nitem 43173 &Front\nitem 43175 &Left\n"
              "separator\nitem 43177 Lock &Aspect Ratio\nitem 43182 Update &Viewpoint\nend\nend\n");
        LcOmFrame *frame = MakeFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(Plan(), nullptr);
        // Every capture waits for the test's clock from the start.
        Plan()->SetClock([this] { return m_now; });
        frame->resize(900, 650);
        frame->show();
        frame->GetActiveOmView()->OnInitialUpdate();
        ASSERT_TRUE(displaywait::Exposed(frame));
        SettleView();
        // The frame's layout may resize the bar again while the test waits,
        // restarting the delay: the clock moves on with every look.
        ASSERT_TRUE(WaitFor([this] {
            m_now += LcOmThumbnailCtrlBar::kResizeDelayMs;
            return Plan()->IsCapturePending() == 0;
        }));
        ASSERT_GT(Thumb()->GetCaptureCount(), 0);
    }

    LcOmThumbnailCtrlBar *Plan() const
    {
        return dynamic_cast<LcOmThumbnailCtrlBar *>(m_frame->GetBar(LcOmFrame::eBAR_PLAN_THUMBS));
    }
    LcOmThumbnailCtrlBar *Section() const
    {
        return dynamic_cast<LcOmThumbnailCtrlBar *>(m_frame->GetBar(LcOmFrame::eBAR_SECTION_THUMBS));
    }
    LcOmThumbnail *Thumb() const { return Plan()->GetThumbnail(); }
    LcOpState *State() const { return m_document->GetState(); }
    LcOpKernel *Kernel() const { return dynamic_cast<LcOpKernel *>(State()); }
    LcOmView *View() const { return m_frame->GetActiveOmView(); }
    LcOmViewViewer *Viewer() const { return View()->GetViewer(); }
    LcNvNavigator *Nav() const { return Viewer()->GetNavigator(); }
    LcLUnitVec3f Up() const { return LcLUnitVec3f(State()->GetPartition()->GetUpVector()); }
    LcLPos3f Centre() const
    {
        const LcLBox3f box = State()->GetPartition()->GetBoundingBox();
        return LcLPos3f((box.GetMin()[0] + box.GetMax()[0]) / 2, (box.GetMin()[1] + box.GetMax()[1]) / 2,
                        (box.GetMin()[2] + box.GetMax()[2]) / 2);
    }

    void SettleView()
    {
        WaitFor([this] {
            return Viewer()->GetRedrawBits() == 0 &&
                   View()->GetRenderWnd()->GetWindow()->GetUpdateRegion().IsEmpty();
        });
    }
    // The main camera at position looking along direction.
    void PlaceCamera(const LcLPos3f &position, const LcLVec3f &direction)
    {
        LcNvViewPoint vp = Nav()->GetViewPoint();
        const LcLVec3f from = vp.GetCamera().ViewDir();
        const LcLRotation3f turn{LcLUnitVec3f(from), LcLUnitVec3f(direction)};
        vp.EditCamera()->SetRotation(vp.GetCamera().GetRotation() * turn);
        vp.EditCamera()->SetPosition(position);
        Nav()->SetViewPoint(vp);
        QApplication::processEvents();
    }
    // Pure white pixels of the overview's window within the square of side
    // 2 * reach around point but beyond radius from it.
    int WhiteBeyond(const QImage &shot, const QPoint &point, int radius, int reach) const
    {
        int n = 0;
        for (int y = point.y() - reach; y <= point.y() + reach; ++y)
            for (int x = point.x() - reach; x <= point.x() + reach; ++x) {
                if (!shot.rect().contains(x, y))
                    continue;
                const int dx = x - point.x(), dy = y - point.y();
                if (dx * dx + dy * dy > radius * radius && shot.pixel(x, y) == qRgb(255, 255, 255))
                    ++n;
            }
        return n;
    }

    // The main view's part of a screenshot of the display.
    QImage ViewShot(const char *name)
    {
        const std::string path = m_folder + "/" + name;
        displaywait::Sync();
        if (TkTestRunProgram({"import", "-window", "root", path}) != 0)
            return QImage();
        if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
            TkTestRunProgram({"cp", path, std::string(keep) + "/" + name});
        const QImage shot = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
        const QRect render = View()->GetRenderRect().translated(View()->mapToGlobal(QPoint(0, 0)));
        return shot.copy(render);
    }

    std::int64_t m_now = 1000000;
};

TEST_F(ThumbnailBar, AFreshReviewGetsAPlanFromTheTopThatTheDocumentKeeps)
{
    // The review had no plan view: the bar made one looking down the world
    // up, orthographic, and stored it.
    const LcOpAnonView *plan = State()->GetCurrentPlanView();
    ASSERT_NE(plan, nullptr);
    const LcNvCamera &camera = plan->GetViewPoint().GetCamera();
    EXPECT_EQ(camera.GetProjection(), LcNvCamera::eORTHOGRAPHIC);
    EXPECT_NEAR(LcLUnitVec3f(camera.ViewDir()).Dot(Up()), -1.0, 1e-6);
    EXPECT_TRUE(Plan()->GetStoredView() == *plan);
    // The picture shows the model: not every pixel is the background.
    const QImage &image = Thumb()->GetImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), Thumb()->size());
    const QRgb corner = image.pixel(0, 0);
    int model = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            model += image.pixel(x, y) != corner;
    // The plant is pipes and tanks seen from above: a sparse picture, but
    // far from an empty one.
    EXPECT_GT(model, image.width() * image.height() / 50);
    // The section overview, hidden, drew nothing and kept no view yet.
    EXPECT_EQ(Section()->GetThumbnail()->GetCaptureCount(), 0);
    EXPECT_EQ(State()->GetCurrentSectionView(), nullptr);

    // Saved as a file set and opened again, the review has the same plan.
    const std::string saved = m_folder + "/kept.tkf";
    ASSERT_EQ(Kernel()->SaveFile(viewtest::W(viewtest::U16(saved)), nullptr), 1);
    LcOpKernel again;
    ASSERT_EQ(again.LoadFile(viewtest::W(viewtest::U16(saved)), nullptr), 0);
    ASSERT_NE(again.GetCurrentPlanView(), nullptr);
    EXPECT_TRUE(*again.GetCurrentPlanView() == *plan);
}

TEST_F(ThumbnailBar, ResizingDrawsNothingUntilTheDelayHasPassedSinceTheLastResize)
{
    const int before = Thumb()->GetCaptureCount();
    Plan()->GetClient()->resize(Plan()->GetClient()->width() + 20, Plan()->GetClient()->height() + 10);
    ASSERT_EQ(Plan()->IsCapturePending(), 1);
    // Another resize 200 ms later starts the delay again.
    m_now += 200;
    Plan()->GetClient()->resize(Plan()->GetClient()->width() + 5, Plan()->GetClient()->height());
    m_now += LcOmThumbnailCtrlBar::kResizeDelayMs - 1;
    QTest::qWait(LcOmThumbnailCtrlBar::kResizeDelayMs + 50); // the delay's timer fires in that time
    Plan()->OnUpdateCmdUI(m_frame.get(), 0);
    EXPECT_EQ(Thumb()->GetCaptureCount(), before) << "249 ms after the last resize";
    EXPECT_EQ(Plan()->IsCapturePending(), 1);
    m_now += 1;
    Plan()->OnUpdateCmdUI(m_frame.get(), 0);
    EXPECT_EQ(Thumb()->GetCaptureCount(), before + 1) << "250 ms after it";
    EXPECT_EQ(Plan()->IsCapturePending(), 0);
    EXPECT_EQ(Thumb()->GetImage().size(), Thumb()->size()) << "the picture has the new size";
    // Nothing more until something changes.
    m_now += 10000;
    QApplication::processEvents();
    Plan()->OnUpdateCmdUI(m_frame.get(), 0);
    EXPECT_EQ(Thumb()->GetCaptureCount(), before + 1);
}

// The delay's timer runs on the real clock and the bar checks its own: a
// tick that comes before the bar's delay has passed waits for the rest, so
// the capture comes without any other event to wake the idle update (the
// loop here never blocks, so nothing else asks).
TEST_F(ThumbnailBar, ATimerTickBeforeTheDelayHasPassedWaitsForTheRestAndThenDraws)
{
    QTimer *timer = nullptr;
    for (QTimer *child : Plan()->findChildren<QTimer *>())
        if (child->isSingleShot() && child->interval() == int(LcOmThumbnailCtrlBar::kResizeDelayMs))
            timer = child;
    ASSERT_NE(timer, nullptr);
    int ticks = 0;
    QObject::connect(timer, &QTimer::timeout, timer, [&ticks] { ++ticks; });
    const int before = Thumb()->GetCaptureCount();
    Plan()->GetClient()->resize(Plan()->GetClient()->width() + 20, Plan()->GetClient()->height() + 10);
    ASSERT_EQ(Plan()->IsCapturePending(), 1);
    // The bar's clock stands still while the timer ticks.
    ASSERT_TRUE(WaitFor([&] { return ticks >= 1; }));
    EXPECT_EQ(Plan()->IsCapturePending(), 1);
    EXPECT_EQ(Thumb()->GetCaptureCount(), before);
    m_now += LcOmThumbnailCtrlBar::kResizeDelayMs;
    ASSERT_TRUE(WaitFor([&] { return Plan()->IsCapturePending() == 0; }));
    EXPECT_EQ(Thumb()->GetCaptureCount(), before + 1);
    EXPECT_EQ(Thumb()->GetImage().size(), Thumb()->size());
}

TEST_F(ThumbnailBar, ACaptureWhoseFrameIsRefusedStaysPendingAndALaterFrameDrawsIt)
{
    const int before = Thumb()->GetCaptureCount();
    const QImage picture = Thumb()->GetImage();
    ASSERT_FALSE(picture.isNull());
    // A resize asks for a capture; it runs while the review is being
    // updated, when the off-screen viewer's frame is refused.
    Plan()->GetClient()->resize(Plan()->GetClient()->width() + 30, Plan()->GetClient()->height() + 20);
    m_now += LcOmThumbnailCtrlBar::kResizeDelayMs;
    int pendingAfter = -1, drawnAfter = -1;
    {
        DuringNotify during(State(), LcOpPluginEnum::ePART_CURRENT_VIEW, [&] {
            Plan()->CaptureImage();
            pendingAfter = Plan()->IsCapturePending();
            drawnAfter = Thumb()->GetRenderer()->GetPassesDrawn();
        });
        LcOpAnonView view;
        *view.EditViewPoint() = *State()->GetCurrentView();
        LcOpAutoLock lock(State(), LcOpPluginEnum::ePART_CURRENT_VIEW);
        LcOpCurrentViewElement::Edit(State(), lock)->Set(view);
    }
    ASSERT_EQ(drawnAfter, 0) << "the frame ran although the review was being updated";
    EXPECT_EQ(pendingAfter, 1) << "the refused capture was dropped";
    EXPECT_EQ(Thumb()->GetCaptureCount(), before);
    EXPECT_EQ(Thumb()->GetImage(), picture) << "the old picture stays until a new one is whole";
    // A later frame draws it, with no resize or change to ask again (the
    // clock moves on in case the frame's layout resizes the bar meanwhile).
    ASSERT_TRUE(WaitFor([this] {
        m_now += LcOmThumbnailCtrlBar::kResizeDelayMs;
        return Plan()->IsCapturePending() == 0;
    }));
    EXPECT_EQ(Thumb()->GetCaptureCount(), before + 1);
    EXPECT_EQ(Thumb()->GetImage().size(), Thumb()->size()) << "the picture has the new size";
}

TEST_F(ThumbnailBar, AHiddenBarOrADisabledMainWindowPostponesTheCapture)
{
    const struct
    {
        const char *what;
        QWidget *widget;
        bool hide;
    } cases[] = {
        {"hidden bar", Plan(), true},
        {"disabled main window", m_frame.get(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = Thumb()->GetCaptureCount();
        if (c.hide)
            c.widget->hide();
        else
            c.widget->setEnabled(false);
        Plan()->CaptureImage();
        m_now += 10000;
        Plan()->OnUpdateCmdUI(m_frame.get(), 0);
        QApplication::processEvents();
        EXPECT_EQ(Thumb()->GetCaptureCount(), before);
        EXPECT_EQ(Plan()->IsCapturePending(), 1);
        if (c.hide)
            c.widget->show();
        else
            c.widget->setEnabled(true);
        // The next idle update draws what was postponed (a bar shown again
        // may be laid out again, restarting the delay: the clock moves on).
        ASSERT_TRUE(WaitFor([this] {
            m_now += LcOmThumbnailCtrlBar::kResizeDelayMs;
            Plan()->OnUpdateCmdUI(m_frame.get(), 0);
            return Plan()->IsCapturePending() == 0;
        }));
        EXPECT_GE(Thumb()->GetCaptureCount(), before + 1);
    }
}

TEST_F(ThumbnailBar, TheMarkerPointsAlongTheViewAndIsACircleLookingDownTheAxis)
{
    // Standing at the middle of the model, looking level along x: the
    // marker is at the picture's middle and points across it.
    PlaceCamera(Centre(), LcLVec3f(1, 0, 0).Cross(Up().Vec()).Cross(Up().Vec()) * -1.0);
    EXPECT_NEAR(Thumb()->GetMarkerX(), 0.0, 0.05);
    EXPECT_NEAR(Thumb()->GetMarkerY(), 0.0, 0.05);
    EXPECT_NEAR(std::hypot(Thumb()->GetMarkerDirX(), Thumb()->GetMarkerDirY()), LcOmThumbnail::kMarkerLength,
                1e-6);
    QPoint pixel;
    ASSERT_TRUE(Thumb()->MarkerPixel(&pixel));
    QImage shot = Thumb()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(WhiteBeyond(shot, pixel, 4, 12), 5) << "a triangle reaches past the circle";

    // Looking straight down the overview's axis: a circle of radius 2.
    PlaceCamera(Centre(), LcLVec3f(-Up().Vec()[0], -Up().Vec()[1], -Up().Vec()[2]));
    EXPECT_EQ(Thumb()->GetMarkerDirX(), 0.0);
    EXPECT_EQ(Thumb()->GetMarkerDirY(), 0.0);
    ASSERT_TRUE(Thumb()->MarkerPixel(&pixel));
    shot = Thumb()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(WhiteBeyond(shot, pixel, 4, 12), 0);
    EXPECT_GT(WhiteBeyond(shot, pixel, -1, 3), 0) << "the circle is drawn";
}

TEST_F(ThumbnailBar, WithTheLockThePictureKeepsTheMainViewsAspectCentred)
{
    // A tall bar, so that the main view's wide aspect leaves room above and
    // below.
    Plan()->GetClient()->resize(120, 260);
    m_now += LcOmThumbnailCtrlBar::kResizeDelayMs;
    Plan()->OnUpdateCmdUI(m_frame.get(), 0);
    ASSERT_EQ(Plan()->IsCapturePending(), 0);
    EXPECT_EQ(Thumb()->GetImage().size(), Thumb()->size()) << "unlocked: the whole window";

    Plan()->OnLockAspectRatio();
    ASSERT_EQ(Plan()->IsAspectLocked(), 1);
    const double aspect = Viewer()->GetAspectMappedCamera().GetAspectRatio();
    ASSERT_GT(aspect, 1.0);
    const QSize size = Thumb()->GetImage().size();
    const QRect window = Thumb()->rect();
    EXPECT_EQ(size.width(), window.width());
    EXPECT_NEAR(double(size.width()) / size.height(), aspect, 0.05);
    const QRect thumb = Thumb()->CalcThumbRect(window);
    EXPECT_EQ(thumb.size(), size);
    EXPECT_NEAR(thumb.top(), window.height() - thumb.bottom() - 1, 1) << "centred";
    // Painted: the bands above and below are the button face.
    const QImage shot = Thumb()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb face = Thumb()->palette().color(QPalette::Button).rgb();
    EXPECT_EQ(shot.pixel(window.width() / 2, 1), face);
    EXPECT_EQ(shot.pixel(window.width() / 2, window.height() - 2), face);
}

TEST_F(ThumbnailBar, DraggingTheMarkerMovesTheMainCameraAndEndsInteractiveModeAtRelease)
{
    PlaceCamera(Centre(), LcLVec3f(1, 0, 0).Cross(Up().Vec()).Cross(Up().Vec()) * -1.0);
    SettleView();
    m_frame->activateWindow();
    ASSERT_TRUE(displaywait::Active(m_frame.get()));
    const QImage before = ViewShot("before-drag.png");
    ASSERT_FALSE(before.isNull()) << "import could not take a screenshot";
    QPoint pixel;
    ASSERT_TRUE(Thumb()->MarkerPixel(&pixel));
    const QPoint from = Thumb()->mapToGlobal(pixel);
    const int interactive = Viewer()->GetInteractiveCount();

    ASSERT_EQ(Xdo({"mousemove", std::to_string(from.x()), std::to_string(from.y())}), 0);
    ASSERT_TRUE(WaitFor([&] { return Thumb()->IsOverMarker() == 1; }));
    ASSERT_EQ(Xdo({"mousedown", "1"}), 0);
    ASSERT_TRUE(WaitFor([&] { return Thumb()->IsDragging() == 1; }));
    EXPECT_EQ(Viewer()->GetInteractiveCount(), interactive + 1);
    const QPoint to = from + QPoint(15, 10);
    ASSERT_EQ(Xdo({"mousemove", std::to_string(to.x()), std::to_string(to.y())}), 0);
    const LcLPos3f start = Nav()->GetViewPoint().GetCamera().GetPosition();
    ASSERT_TRUE(WaitFor([&] {
        const LcLPos3f &now = Nav()->GetViewPoint().GetCamera().GetPosition();
        return now[0] != start[0] || now[1] != start[1] || now[2] != start[2];
    }));
    ASSERT_TRUE(WaitFor([&] { return QCursor::pos() == to; }));
    QApplication::processEvents();
    // The camera stands where the pointer's point of the picture is, at the
    // depth the marker had.
    const QPoint local = Thumb()->mapFromGlobal(to);
    const QRect r = Thumb()->CalcThumbRect(Thumb()->rect());
    const double x = 2.0 * (local.x() - r.left()) / r.width() - 1.0;
    const double y = -(2.0 * (local.y() - r.top()) / r.height() - 1.0);
    const LcLPos3f expected = LcLPos3f(x, y, Thumb()->GetMarkerZ()) * Thumb()->GetInverse();
    const LcLPos3f &position = Nav()->GetViewPoint().GetCamera().GetPosition();
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(position[k], expected[k], 1e-6 * (1.0 + std::abs(expected[k]))) << k;
    // The review's current view took it too.
    ASSERT_NE(State()->GetCurrentView(), nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(State()->GetCurrentView()->GetCamera().GetPosition()[k], position[k]) << k;
    EXPECT_EQ(Thumb()->IsDragging(), 1);
    EXPECT_EQ(Viewer()->GetInteractiveCount(), interactive + 1);

    ASSERT_EQ(Xdo({"mouseup", "1"}), 0);
    ASSERT_TRUE(WaitFor([&] { return Thumb()->IsDragging() == 0; }));
    EXPECT_EQ(Viewer()->GetInteractiveCount(), interactive);
    SettleView();
    const QImage after = ViewShot("after-drag.png");
    ASSERT_FALSE(after.isNull());
    EXPECT_NE(after, before) << "the view shows the moved camera";
}

} // namespace

namespace
{

// The menu's popup, once it shows, chooses the entry of command and takes
// it with Return.
void ChooseFromMenu(unsigned command)
{
    QTimer::singleShot(0, [command] {
        QMenu *menu = nullptr;
        WaitFor([&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible() && QTest::qWaitForWindowExposed(menu, 0);
        });
        if (!menu)
            return;
        for (QAction *action : menu->actions())
            if (action->data().toUInt() == command) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        menu->close();
    });
}

TEST_F(ThumbnailBar, TheMenuLooksFromASideStoresItAndCopiesItBackToTheView)
{
    // Outside the menu the bar takes none of its commands.
    EXPECT_EQ(Plan()->OnCmdMsg(LcOmThumbnailCtrlBar::kCmdLookFront), 0);
    const LcLUnitVec3f up = Up();
    const LcLRotation3f turn{LcLUnitVec3f(0, 1, 0), up};
    const struct
    {
        unsigned command;
        LcLVec3f direction; // about an up of (0, 1, 0)
    } cases[] = {
        {LcOmThumbnailCtrlBar::kCmdLookFront, LcLVec3f(0, 0, -1)},
        {LcOmThumbnailCtrlBar::kCmdLookLeft, LcLVec3f(1, 0, 0)},
        {LcOmThumbnailCtrlBar::kCmdLookBottom, LcLVec3f(0, 1, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        const int before = Thumb()->GetCaptureCount();
        ChooseFromMenu(c.command);
        Plan()->OnContextMenu(Thumb()->mapToGlobal(QPoint(10, 10)));
        EXPECT_EQ(Plan()->IsMenuUp(), 0);
        EXPECT_EQ(Thumb()->GetCaptureCount(), before + 1);
        const LcOpAnonView *plan = State()->GetCurrentPlanView();
        ASSERT_NE(plan, nullptr);
        const LcLVec3f expected = LcLRotation3f::MultVecRot(c.direction, turn);
        const LcLVec3f seen = plan->GetViewPoint().GetCamera().ViewDir();
        EXPECT_NEAR(LcLUnitVec3f(seen).Dot(LcLUnitVec3f(expected)), 1.0, 1e-6);
        EXPECT_EQ(plan->GetViewPoint().GetCamera().GetProjection(), LcNvCamera::eORTHOGRAPHIC);
    }
    // Update viewpoint: the main view jumps to the overview's view.
    ChooseFromMenu(LcOmThumbnailCtrlBar::kCmdUpdateViewpoint);
    Plan()->OnContextMenu(Thumb()->mapToGlobal(QPoint(10, 10)));
    ASSERT_NE(State()->GetCurrentView(), nullptr);
    const LcNvCamera &main = State()->GetCurrentView()->GetCamera();
    const LcNvCamera &overview = Plan()->GetStoredView().GetViewPoint().GetCamera();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(main.GetPosition()[k], overview.GetPosition()[k]) << k;
    EXPECT_EQ(main.GetProjection(), LcNvCamera::eORTHOGRAPHIC);
}

TEST_F(ThumbnailBar, TheSectionOverviewLooksFromTheFrontOnceShown)
{
    EXPECT_EQ(Section()->GetThumbnail()->GetCaptureCount(), 0);
    const int undo = Kernel()->GetUndoList().GetNumRecords();
    Section()->SetClock([this] { return m_now; });
    Section()->show();
    ASSERT_TRUE(WaitFor([this] {
        m_now += LcOmThumbnailCtrlBar::kResizeDelayMs;
        Section()->OnUpdateCmdUI(m_frame.get(), 0);
        return Section()->IsCapturePending() == 0;
    }));
    EXPECT_EQ(Section()->GetThumbnail()->GetCaptureCount(), 1);
    const LcOpAnonView *section = State()->GetCurrentSectionView();
    ASSERT_NE(section, nullptr);
    const LcLRotation3f turn{LcLUnitVec3f(0, 1, 0), Up()};
    const LcLVec3f front = LcLRotation3f::MultVecRot(LcLVec3f(0, 0, -1), turn);
    EXPECT_NEAR(LcLUnitVec3f(section->GetViewPoint().GetCamera().ViewDir()).Dot(LcLUnitVec3f(front)), 1.0,
                1e-6);
    // Made for the user, the first look is no step of the user's to undo.
    EXPECT_EQ(Kernel()->GetUndoList().GetNumRecords(), undo);
    // The plan view stays as it was.
    ASSERT_NE(State()->GetCurrentPlanView(), nullptr);
    EXPECT_NEAR(LcLUnitVec3f(State()->GetCurrentPlanView()->GetViewPoint().GetCamera().ViewDir()).Dot(Up()),
                -1.0, 1e-6);
}

TEST_F(ThumbnailBar, ACameraTheOverviewCannotProjectLeavesTheMarkerWhereItWas)
{
    // A perspective overview, stored from outside as a document would: the
    // main view's own viewpoint.
    LcOpAnonView perspective;
    *perspective.EditViewPoint() = *State()->GetCurrentView();
    ASSERT_EQ(perspective.GetViewPoint().GetCamera().GetProjection(), LcNvCamera::ePERSPECTIVE);
    const int before = Thumb()->GetCaptureCount();
    {
        LcOpAutoLock lock(State(), LcOpPluginEnum::ePART_PLAN_VIEW);
        LcOpPlanViewElement::Edit(State(), lock)->Set(perspective);
    }
    // The clock moves on in case the frame's layout resizes the bar meanwhile.
    ASSERT_TRUE(WaitFor([&] {
        m_now += LcOmThumbnailCtrlBar::kResizeDelayMs;
        return Thumb()->GetCaptureCount() > before;
    })) << "the new plan view is drawn once the write is over";
    const LcLMatrix4f &m = Thumb()->GetProjection();
    ASSERT_NE(m[2][3], 0.0) << "a perspective projection";

    // A camera in front of the overview's eye moves the marker.
    LcNvViewPoint vp = *State()->GetCurrentView();
    const LcLPos3f eye = perspective.GetViewPoint().GetCamera().GetPosition();
    const LcLVec3f ahead = perspective.GetViewPoint().GetCamera().ViewDir();
    vp.EditCamera()->SetPosition(LcLPos3f(eye[0] + ahead[0], eye[1] + ahead[1], eye[2] + ahead[2]));
    Thumb()->SetCursor(&vp);
    const double x = Thumb()->GetMarkerX(), y = Thumb()->GetMarkerY(), z = Thumb()->GetMarkerZ();
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));

    // A camera in the eye's own plane (w = 0 exactly): the marker stays.
    double p[3] = {eye[0] + 3.0, eye[1] - 2.0, 0.0};
    p[2] = -(p[0] * m[0][3] + p[1] * m[1][3] + m[3][3]) / m[2][3];
    auto w = [&] { return p[0] * m[0][3] + p[1] * m[1][3] + p[2] * m[2][3] + m[3][3]; };
    for (int step = 0; step < 64 && w() != 0.0; ++step)
        p[2] = std::nextafter(p[2], (w() > 0) == (m[2][3] > 0) ? -INFINITY : INFINITY);
    ASSERT_EQ(w(), 0.0) << "a point of the eye's plane";
    vp.EditCamera()->SetPosition(LcLPos3f(p[0], p[1], p[2]));
    Thumb()->SetCursor(&vp);
    EXPECT_EQ(Thumb()->GetMarkerX(), x);
    EXPECT_EQ(Thumb()->GetMarkerY(), y);
    EXPECT_EQ(Thumb()->GetMarkerZ(), z);
}

} // namespace

// The navigation window: window messages become navigation input with the
// buttons, modifiers and bottom-left positions the navigator expects, held
// keys keep driving, modifier changes re-drive, and the navigator's tick
// runs on one re-armed timer.
#include <QWheelEvent>

#include "../window/GLWindowFixture.h"
#include "driver/LcNvNavigator.h"
#include "nav/LcOmNavWnd.h"
#include "toolviewer/LcOpNavInput.h"
#include "window/LcOmVirtualKey.h"
#include "window/LcOmWindowHandler.h"
#include "../DisplayWait.h"

namespace glwindowtest
{
namespace
{

// The input calls, as text: "Name mods value x y delta".
struct RecordingInput : LcOpNavInput
{
    std::vector<std::string> calls;

    void Add(const char *name, unsigned mods, int value, int x, int y, double delta = 0)
    {
        char text[128];
        std::snprintf(text, sizeof text, "%s %u %d %d %d %.17g", name, mods, value, x, y, delta);
        calls.push_back(text);
    }
    int MouseMove(unsigned m, int x, int y, double) override { return Add("MouseMove", m, 0, x, y), 1; }
    int MouseDown(unsigned m, unsigned short b, int x, int y, double) override
    {
        return Add("MouseDown", m, b, x, y), 1;
    }
    int MouseDrag(unsigned m, int x, int y, double) override { return Add("MouseDrag", m, 0, x, y), 1; }
    int MouseUp(unsigned m, unsigned short b, int x, int y, double) override
    {
        return Add("MouseUp", m, b, x, y), 1;
    }
    int KeyDown(unsigned m, unsigned short k, double) override { return Add("KeyDown", m, k, 0, 0), 1; }
    int KeyDrag(unsigned m, double) override { return Add("KeyDrag", m, 0, 0, 0), 1; }
    int KeyUp(unsigned m, unsigned short k, double) override { return Add("KeyUp", m, k, 0, 0), 1; }
    int WheelDrag(unsigned m, unsigned short b, double delta, double) override
    {
        return Add("WheelDrag", m, b, 0, 0, delta), 1;
    }
    Cursor GetCursor(unsigned) override { return eCURSOR_NONE; }
};

// A host that forwards the window's messages to the navigation window.
struct NavHost : LcOmWindowHandler
{
    LcOmNavWnd *nav = nullptr;
    int ticks = 0;

    void OnLButtonDown(unsigned f, int x, int y) override { nav->OnLButtonDown(f, x, y); }
    void OnLButtonUp(unsigned f, int x, int y) override { nav->OnLButtonUp(f, x, y); }
    void OnMButtonDown(unsigned f, int x, int y) override { nav->OnMButtonDown(f, x, y); }
    void OnMButtonUp(unsigned f, int x, int y) override { nav->OnMButtonUp(f, x, y); }
    void OnMouseMove(unsigned f, int x, int y) override { nav->OnMouseMove(f, x, y); }
    void OnMouseWheel(unsigned f, short d, int x, int y) override { nav->OnMouseWheel(f, d, x, y); }
    void OnKeyDown(unsigned vk, unsigned r, unsigned f) override { nav->OnKeyDown(vk, r, f); }
    void OnKeyUp(unsigned vk, unsigned r, unsigned f) override { nav->OnKeyUp(vk, r, f); }
    void OnTimer(unsigned id) override
    {
        if (id == LcOmNavWndTimerId)
            ++ticks;
        nav->OnTimer(id);
    }
    static constexpr unsigned LcOmNavWndTimerId = 40;
};

constexpr unsigned kTimerId = NavHost::LcOmNavWndTimerId;
constexpr int kWidth = 80;
constexpr int kHeight = 60;

class NavWnd : public GLWindowTest
{
protected:
    static void SetUpTestSuite()
    {
        GLWindowTest::SetUpTestSuite();
        LcOmNavWnd::Initialise();
    }
    static void TearDownTestSuite()
    {
        LcOmNavWnd::Terminate();
        GLWindowTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        GLWindowTest::SetUp();
        LcOmVirtualKey::ClearKeys();
        m_window = ShowWindow(kWidth, kHeight);
        m_nav = std::make_unique<LcOmNavWnd>(&m_navigator, 1, kTimerId, 1, 1, &m_input);
        ASSERT_TRUE(Bind(m_nav.get(), m_window.get()));
        m_host.nav = m_nav.get();
        m_window->SetHandler(&m_host);
        Drain();
        m_input.calls.clear();
    }
    void TearDown() override
    {
        if (m_window)
            m_window->SetHandler(nullptr);
        m_nav.reset();
        LcOmVirtualKey::ClearKeys();
    }
    static void Drain()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    void Expect(const std::vector<std::string> &expected)
    {
        EXPECT_EQ(expected, m_input.calls);
        m_input.calls.clear();
    }

    LcNvNavigator m_navigator;
    RecordingInput m_input;
    NavHost m_host;
    std::unique_ptr<LcOmWindow> m_window;
    std::unique_ptr<LcOmNavWnd> m_nav;
};

const unsigned L = LcOmWindowHandler::eMK_LBUTTON;
const unsigned R = LcOmWindowHandler::eMK_RBUTTON;
const unsigned M = LcOmWindowHandler::eMK_MBUTTON;

TEST_F(NavWnd, AWheelNotchDrivesAnEighteenth)
{
    QPointF pos(10, 10);
    QWheelEvent notch(pos, m_window->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_window.get(), &notch);
    ASSERT_EQ(1u, m_input.calls.size());
    char expected[128];
    std::snprintf(expected, sizeof expected, "WheelDrag 0 0 0 0 %.17g", 120.0 / 2160.0);
    EXPECT_EQ(expected, m_input.calls[0]);
    m_input.calls.clear();
    m_nav->OnMouseWheel(LcOmWindowHandler::eMK_SHIFT, -360, 0, 0);
    std::snprintf(expected, sizeof expected, "WheelDrag 1 0 0 0 %.17g", -360.0 / 2160.0);
    Expect({expected});
}

TEST_F(NavWnd, MouseButtonsModifiersAndTheBottomLeftOrigin)
{
    // Window messages from Qt: left press, drag, release at top-left
    // positions become bottom-left ones.
    QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(12, 7));
    std::vector<std::string> calls;
    for (const std::string &c : m_input.calls)
        if (c.rfind("MouseMove", 0) != 0)
            calls.push_back(c);
    std::vector<std::string> expected = {"MouseDown 0 1 10 54 0", "MouseDrag 0 0 12 52 0",
                                         "MouseUp 0 1 12 52 0"};
    EXPECT_EQ(expected, calls);
    m_input.calls.clear();

    // Left and right held (the right button's own messages go to the
    // tools): button 1 on down; releasing the left with the right held
    // reports button 1 and keeps the capture.
    m_nav->OnLButtonDown(L | R, 2, 2);
    EXPECT_TRUE(m_window->HasCapture());
    m_nav->OnLButtonUp(R, 3, 3);
    EXPECT_TRUE(m_window->HasCapture());
    m_nav->OnMouseMove(R | LcOmWindowHandler::eMK_SHIFT | LcOmWindowHandler::eMK_XBUTTON1 |
                           LcOmWindowHandler::eMK_CONTROL,
                       4, 4);
    m_nav->OnMButtonUp(0, 5, 5);
    EXPECT_FALSE(m_window->HasCapture());
    m_nav->OnMouseMove(0, 6, 6);
    Expect({"MouseDown 0 1 2 57 0", "MouseUp 0 1 3 56 0", "MouseDrag 7 0 4 55 0", "MouseUp 0 3 5 54 0",
            "MouseMove 0 0 6 53 0"});
    // The middle button alone is button 2.
    m_nav->OnMButtonDown(M, 0, 59);
    m_nav->OnMButtonUp(0, 0, 59);
    Expect({"MouseDown 0 2 0 0 0", "MouseUp 0 2 0 0 0"});
}

TEST_F(NavWnd, HeldKeysAreSentAgainAfterARelease)
{
    QTest::keyPress(m_window.get(), Qt::Key_Up);
    QTest::keyPress(m_window.get(), Qt::Key_Right);
    QTest::keyRelease(m_window.get(), Qt::Key_Right);
    EXPECT_EQ(1, m_nav->GetKeysDown());
    QTest::keyRelease(m_window.get(), Qt::Key_Up);
    EXPECT_EQ(0, m_nav->GetKeysDown());
    Expect({"KeyDown 0 38 0 0 0", "KeyDown 0 39 0 0 0", "KeyUp 0 39 0 0 0", "KeyDown 0 38 0 0 0",
            "KeyUp 0 38 0 0 0"});

    // A key that is not an arrow: when nothing else is held the count
    // returns to 0.
    QTest::keyPress(m_window.get(), Qt::Key_A);
    QTest::keyPress(m_window.get(), Qt::Key_B);
    QTest::keyRelease(m_window.get(), Qt::Key_A);
    EXPECT_EQ(0, m_nav->GetKeysDown());
    Expect({"KeyDown 0 65 0 0 0", "KeyDown 0 66 0 0 0", "KeyUp 0 65 0 0 0"});
}

TEST_F(NavWnd, ControlDuringADragReDrivesWithTheKeyStateThenTheMouseFlags)
{
    QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    m_input.calls.clear();
    QTest::keyPress(m_window.get(), Qt::Key_Control);
    // The drag again at the stored position, Control from the keyboard: 2.
    Expect({"MouseDrag 2 0 20 49 0"});
    m_nav->OnMouseMove(L | LcOmWindowHandler::eMK_CONTROL, 25, 10);
    // The next move with Control held: 4, from the mouse flags.
    Expect({"MouseDrag 4 0 25 49 0"});
    // A held key is re-driven too when the modifiers change (Qt's test
    // presses Control again before the key, as a repeating key does).
    QTest::keyPress(m_window.get(), Qt::Key_Up, Qt::ControlModifier);
    QTest::keyRelease(m_window.get(), Qt::Key_Control);
    Expect({"MouseDrag 2 0 25 49 0", "KeyDown 2 38 0 0 0", "KeyDrag 0 0 0 0 0", "MouseDrag 0 0 25 49 0"});
    QTest::keyRelease(m_window.get(), Qt::Key_Up);
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(25, 10));
}

TEST_F(NavWnd, TwoTimeEventRequestsArmOneTimerAndOneTickFollows)
{
    LcOmWindow::ClearUserEventPending();
    LcOmNavWnd::NavTimeEventCB(m_nav.get());
    LcOmNavWnd::NavTimeEventCB(m_nav.get());
    EXPECT_TRUE(LcOmWindow::IsUserEventPending());
    EXPECT_EQ(1, m_window->GetTimerCount());
    EXPECT_TRUE(m_window->IsTimerArmed(kTimerId));
    EXPECT_TRUE(m_nav->IsTimeEventArmed());
    ASSERT_TRUE(displaywait::Until([&] { return m_host.ticks >= 1; }));
    Drain();
    EXPECT_EQ(1, m_host.ticks);
    EXPECT_FALSE(m_nav->IsTimeEventArmed());
    EXPECT_FALSE(m_window->IsTimerArmed(kTimerId));
}

TEST_F(NavWnd, ATickReachesTheNavigatorWhichThenAsksForTheNext)
{
    // The navigator with the standard gestures and the direct input: a held
    // arrow key asks for a tick; the tick that the window delivers lets it
    // ask again (it asks only when no tick of its own is on its way).
    LcNvNavigator navigator;
    navigator.RegisterDrivers(38, 40, 37, 39);
    navigator.SetDriverAnimationEnabled(0);
    navigator.SetAndCalcDefault(LcLBox3f(LcLPos3f(-15, -10, -10), LcLPos3f(15, 10, 10)));
    LcNvViewPoint vp = navigator.GetViewPoint();
    vp.SetParadigm(LcNvViewPoint::eWALK);
    navigator.SetViewPoint(vp);
    m_window->SetHandler(nullptr);
    m_nav.reset();
    m_nav = std::make_unique<LcOmNavWnd>(&navigator, 0, kTimerId, 1, 1, nullptr);
    ASSERT_TRUE(Bind(m_nav.get(), m_window.get()));
    m_host.nav = m_nav.get();
    m_window->SetHandler(&m_host);

    m_nav->OnKeyDown(38, 1, 0);
    ASSERT_TRUE(m_nav->IsTimeEventArmed());
    LcOmNavWnd::NavTimeEventCB(m_nav.get()); // a second request: same timer
    EXPECT_EQ(1, m_window->GetTimerCount());
    m_nav->OnKeyUp(38, 1, 0);
    ASSERT_TRUE(displaywait::Until([&] { return m_host.ticks >= 1; }));
    Drain();
    EXPECT_EQ(1, m_host.ticks);
    EXPECT_FALSE(m_nav->IsTimeEventArmed());
    // The tick was delivered: a new drive asks for one again.
    m_nav->OnKeyDown(38, 1, 0);
    EXPECT_TRUE(m_nav->IsTimeEventArmed());
    m_nav->OnKeyUp(38, 1, 0);
    m_window->SetHandler(nullptr);
    m_nav.reset();
}

TEST_F(NavWnd, DelayedRedrawWaitsForItsOwnTimer)
{
    m_nav->SetDirty(0);
    m_window->ValidateRect();
    m_nav->RequestDelayedRedraw();
    m_nav->RequestDelayedRedraw();
    EXPECT_TRUE(m_nav->IsDirty());
    EXPECT_TRUE(m_window->IsTimerArmed(kTimerId + 1));
    EXPECT_TRUE(m_window->GetUpdateRegion().IsEmpty());
    m_nav->OnTimer(kTimerId + 1);
    EXPECT_FALSE(m_nav->IsDelayedRedrawArmed());
    EXPECT_FALSE(m_window->IsTimerArmed(kTimerId + 1));
    EXPECT_EQ(QRegion(QRect(kWidth / 2, kHeight / 2, 1, 1)), m_window->GetUpdateRegion().GetRegion());
}

TEST_F(NavWnd, AShallowDepthBufferRaisesTheMinimumZRatio)
{
    struct Case
    {
        int depth; // depth preference: 3 exactly 16 bits, 4 exactly 24
        double ratio;
    };
    LcNvNavigator reference;
    const Case cases[] = {{3, 0.01}, {4, reference.GetMinZRatio()}};
    for (const Case &c : cases) {
        LcNvNavigator navigator;
        auto window = ShowWindow(16, 16);
        LcOmNavWnd nav(&navigator, 0, kTimerId, 1, 1, &m_input);
        ASSERT_TRUE(Bind(&nav, window.get(), 1, 5, c.depth)) << c.depth;
        EXPECT_DOUBLE_EQ(c.ratio, navigator.GetMinZRatio()) << c.depth;
    }
    EXPECT_NE(0.01, reference.GetMinZRatio());
}

TEST_F(NavWnd, SizeSetsTheCameraAspectWhenAsked)
{
    m_nav->OnSize(0, 300, 150, 1);
    EXPECT_DOUBLE_EQ(2.0, m_navigator.GetViewPoint().GetCamera().GetAspectRatio());
    m_nav->OnSize(0, 100, 0, 1);
    m_nav->OnSize(0, 100, 400, 0);
    EXPECT_DOUBLE_EQ(2.0, m_navigator.GetViewPoint().GetCamera().GetAspectRatio());
}

} // namespace
} // namespace glwindowtest

// The window's messages: Qt events reach the handler as the viewer code
// expects them (virtual keys, mouse flags, wheel distance, top-left
// positions), paints carry the update record, timers keep one tick per id,
// and input marks a user event pending until the next paint, which waits
// for input the watch has seen and Qt has not yet handed over.
#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWheelEvent>

#include <xcb/xcb.h>

#include <cstdlib>

#include "GLWindowFixture.h"
#include "TkTestRunProgram.h"
#include "window/LcOmInputWatch.h"
#include "window/LcOmVirtualKey.h"
#include "window/LcOmWindowHandler.h"
#include "../DisplayWait.h"

namespace glwindowtest
{
namespace
{

struct KeyCase
{
    int qt;
    Qt::KeyboardModifiers modifiers;
    unsigned vk;
};

TEST(VirtualKey, QtKeysMapToVirtualKeys)
{
    const KeyCase cases[] = {
        {Qt::Key_Left, Qt::NoModifier, 37},      {Qt::Key_Up, Qt::NoModifier, 38},
        {Qt::Key_Right, Qt::NoModifier, 39},     {Qt::Key_Down, Qt::NoModifier, 40},
        {Qt::Key_Shift, Qt::NoModifier, 16},     {Qt::Key_Control, Qt::NoModifier, 17},
        {Qt::Key_Alt, Qt::NoModifier, 18},       {Qt::Key_Escape, Qt::NoModifier, 27},
        {Qt::Key_Space, Qt::NoModifier, 32},     {Qt::Key_PageUp, Qt::NoModifier, 33},
        {Qt::Key_PageDown, Qt::NoModifier, 34},  {Qt::Key_Home, Qt::NoModifier, 36},
        {Qt::Key_Delete, Qt::NoModifier, 46},    {Qt::Key_A, Qt::NoModifier, 65},
        {Qt::Key_Z, Qt::ShiftModifier, 90},      {Qt::Key_0, Qt::NoModifier, 48},
        {Qt::Key_9, Qt::NoModifier, 57},         {Qt::Key_5, Qt::KeypadModifier, 101},
        {Qt::Key_Plus, Qt::KeypadModifier, 107}, {Qt::Key_F1, Qt::NoModifier, 112},
        {Qt::Key_F12, Qt::NoModifier, 123},      {Qt::Key_Return, Qt::NoModifier, 13},
        {Qt::Key_Comma, Qt::NoModifier, 188},    {Qt::Key_Minus, Qt::NoModifier, 189},
        {Qt::Key_Launch0, Qt::NoModifier, 0},
    };
    for (const KeyCase &c : cases)
        EXPECT_EQ(c.vk, LcOmVirtualKey::FromQtKey(c.qt, c.modifiers)) << "Qt key " << std::hex << c.qt;
}

TEST(VirtualKey, FlipYTurnsTheOriginBothWays)
{
    EXPECT_EQ(99, LcOmWindow::FlipY(0, 100));
    EXPECT_EQ(0, LcOmWindow::FlipY(99, 100));
    EXPECT_EQ(0, LcOmWindow::FlipY(0, 1));
    EXPECT_EQ(37, LcOmWindow::FlipY(LcOmWindow::FlipY(37, 80), 80));
}

// Records what the window hands its handler.
struct Recorder : LcOmWindowHandler
{
    struct Call
    {
        std::string what;
        unsigned a = 0;
        int x = 0, y = 0;
    };
    std::vector<Call> calls;
    std::vector<LcOmUpdateRegion> paints;
    std::vector<unsigned> timers;
    std::vector<unsigned> flags; // of the key-down calls
    // Paints and mouse moves in the order they came.
    std::vector<std::string> order;
    int pendingAtPaint = -1;

    void Add(const char *what, unsigned a, int x = 0, int y = 0)
    {
        calls.push_back({what, a, x, y});
        if (getenv("GLWND_TRACE"))
            printf("%s %u %d %d\n", what, a, x, y);
    }
    void OnPaint(const LcOmUpdateRegion &region) override
    {
        paints.push_back(region);
        order.push_back("Paint");
        pendingAtPaint = LcOmWindow::IsUserEventPending();
    }
    void OnTimer(unsigned id) override { timers.push_back(id); }
    void OnLButtonDown(unsigned f, int x, int y) override { Add("LDown", f, x, y); }
    void OnLButtonUp(unsigned f, int x, int y) override { Add("LUp", f, x, y); }
    void OnRButtonDown(unsigned f, int x, int y) override { Add("RDown", f, x, y); }
    void OnRButtonUp(unsigned f, int x, int y) override { Add("RUp", f, x, y); }
    void OnMButtonDown(unsigned f, int x, int y) override { Add("MDown", f, x, y); }
    void OnMouseMove(unsigned f, int x, int y) override
    {
        Add("Move", f, x, y);
        order.push_back("Move");
    }
    void OnMouseWheel(unsigned f, short delta, int x, int y) override
    {
        Add("Wheel", f, delta, x + 1000 * y);
    }
    void OnContextMenu(int, int) override { Add("Menu", 0); }
    void OnKeyDown(unsigned vk, unsigned, unsigned flags) override
    {
        Add("KeyDown", vk, int(flags & eKF_UP));
        this->flags.push_back(flags);
    }
    void OnKeyUp(unsigned vk, unsigned, unsigned flags) override { Add("KeyUp", vk, int(flags & eKF_UP)); }
    void OnSysKeyDown(unsigned vk, unsigned, unsigned) override { Add("SysKeyDown", vk); }
};

class OmWindow : public GLWindowTest
{
protected:
    void SetUp() override
    {
        GLWindowTest::SetUp();
        m_window = ShowWindow(80, 60);
        m_window->SetHandler(&m_recorder);
        Drain();
        m_recorder = Recorder();
    }
    void TearDown() override
    {
        if (m_window)
            m_window->SetHandler(nullptr);
    }
    // Runs the event loop until nothing is left to do now.
    static void Drain()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    std::unique_ptr<LcOmWindow> m_window;
    Recorder m_recorder;
};

TEST_F(OmWindow, MouseEventsCarryFlagsAndTopLeftPositions)
{
    QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 5));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(12, 7));
    QTest::mousePress(m_window.get(), Qt::RightButton, Qt::NoModifier, QPoint(3, 4));
    QTest::mouseRelease(m_window.get(), Qt::RightButton, Qt::NoModifier, QPoint(3, 4));
    const unsigned L = LcOmWindowHandler::eMK_LBUTTON, R = LcOmWindowHandler::eMK_RBUTTON;
    const unsigned S = LcOmWindowHandler::eMK_SHIFT, C = LcOmWindowHandler::eMK_CONTROL;
    struct Expected
    {
        const char *what;
        unsigned flags;
        int x, y;
    };
    // A press includes its button, a release no longer holds it; the
    // right button asks for the context menu once.
    const Expected expected[] = {
        {"LDown", L | S, 10, 5}, {"LUp", C, 12, 7}, {"RDown", R, 3, 4}, {"Menu", 0, 0, 0}, {"RUp", 0, 3, 4}};
    std::vector<Recorder::Call> calls;
    for (const Recorder::Call &c : m_recorder.calls)
        if (c.what != "Move")
            calls.push_back(c);
    ASSERT_EQ(std::size(expected), calls.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(expected[i].what, calls[i].what) << i;
        EXPECT_EQ(expected[i].flags, calls[i].a) << i;
        EXPECT_EQ(expected[i].x, calls[i].x) << i;
        EXPECT_EQ(expected[i].y, calls[i].y) << i;
    }
}

TEST_F(OmWindow, WheelNotchesArriveAs120)
{
    QPointF pos(20, 30);
    QWheelEvent up(pos, m_window->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_window.get(), &up);
    QWheelEvent down(pos, m_window->mapToGlobal(pos), QPoint(), QPoint(0, -240), Qt::LeftButton,
                     Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_window.get(), &down);
    ASSERT_EQ(2u, m_recorder.calls.size());
    EXPECT_EQ(120, m_recorder.calls[0].x);
    EXPECT_EQ(20 + 1000 * 30, m_recorder.calls[0].y);
    EXPECT_EQ(-240, m_recorder.calls[1].x);
    EXPECT_EQ(LcOmWindowHandler::eMK_LBUTTON | LcOmWindowHandler::eMK_SHIFT, m_recorder.calls[1].a);
}

TEST_F(OmWindow, KeysArriveAsVirtualKeysAndKeepTheKeyboardState)
{
    QTest::keyPress(m_window.get(), Qt::Key_Up);
    EXPECT_TRUE(LcOmVirtualKey::IsKeyDown(38));
    QTest::keyPress(m_window.get(), Qt::Key_Control);
    EXPECT_TRUE(LcOmVirtualKey::IsKeyDown(17));
    QTest::keyRelease(m_window.get(), Qt::Key_Control);
    EXPECT_FALSE(LcOmVirtualKey::IsKeyDown(17));
    QTest::keyRelease(m_window.get(), Qt::Key_Up);
    EXPECT_FALSE(LcOmVirtualKey::IsKeyDown(38));
    ASSERT_EQ(4u, m_recorder.calls.size());
    EXPECT_EQ("KeyDown", m_recorder.calls[0].what);
    EXPECT_EQ(38u, m_recorder.calls[0].a);
    EXPECT_EQ(0, m_recorder.calls[0].x);
    EXPECT_EQ("KeyDown", m_recorder.calls[1].what);
    EXPECT_EQ(17u, m_recorder.calls[1].a);
    EXPECT_EQ("KeyUp", m_recorder.calls[2].what);
    EXPECT_EQ(17u, m_recorder.calls[2].a);
    EXPECT_EQ(int(LcOmWindowHandler::eKF_UP), m_recorder.calls[2].x);
    EXPECT_EQ("KeyUp", m_recorder.calls[3].what);
    EXPECT_EQ(38u, m_recorder.calls[3].a);
}

TEST_F(OmWindow, AHeldKeyRepeatsAsKeyDownsOnly)
{
    // The window system repeats a held key as release and press pairs
    // marked auto-repeat: the key stays down, its presses say so.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, QString(), true);
    QKeyEvent repeatDown(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window.get(), &press);
    QCoreApplication::sendEvent(m_window.get(), &repeatUp);
    EXPECT_TRUE(LcOmVirtualKey::IsKeyDown(37));
    QCoreApplication::sendEvent(m_window.get(), &repeatDown);
    QCoreApplication::sendEvent(m_window.get(), &release);
    EXPECT_FALSE(LcOmVirtualKey::IsKeyDown(37));
    ASSERT_EQ(3u, m_recorder.calls.size());
    EXPECT_EQ("KeyDown", m_recorder.calls[0].what);
    EXPECT_EQ("KeyDown", m_recorder.calls[1].what);
    EXPECT_EQ("KeyUp", m_recorder.calls[2].what);
    for (const Recorder::Call &c : m_recorder.calls)
        EXPECT_EQ(37u, c.a);
    ASSERT_EQ(2u, m_recorder.flags.size());
    EXPECT_EQ(0u, m_recorder.flags[0] & LcOmWindowHandler::eKF_REPEAT);
    EXPECT_EQ(unsigned(LcOmWindowHandler::eKF_REPEAT), m_recorder.flags[1] & LcOmWindowHandler::eKF_REPEAT);
}

TEST_F(OmWindow, APaintCarriesTheInvalidatedRectanglesOnce)
{
    m_window->ValidateRect();
    m_window->InvalidateRect(QRect(40, 30, 1, 1));
    m_window->InvalidateRect(QRect(70, 50, 30, 30)); // clipped to the client area
    m_window->InvalidateRect(QRect(200, 200, 5, 5)); // outside: nothing
    Drain();
    ASSERT_EQ(1u, m_recorder.paints.size());
    QRegion expected = QRegion(QRect(40, 30, 1, 1)) + QRegion(QRect(70, 50, 10, 10));
    EXPECT_EQ(expected, m_recorder.paints[0].GetRegion());
    EXPECT_FALSE(m_recorder.paints[0].IsDamaged());
    EXPECT_TRUE(m_window->GetUpdateRegion().IsEmpty());

    // Window-system damage is marked as such.
    m_window->AddDamage(QRect());
    Drain();
    ASSERT_EQ(2u, m_recorder.paints.size());
    EXPECT_TRUE(m_recorder.paints[1].IsDamaged());
    EXPECT_EQ(QRegion(QRect(0, 0, 80, 60)), m_recorder.paints[1].GetRegion());
}

TEST_F(OmWindow, InputMarksAUserEventPendingUntilThePaint)
{
    LcOmWindow::ClearUserEventPending();
    // A hover is not input that should cut a frame short; a drag is.
    QPointF at(5, 5);
    QMouseEvent hover(QEvent::MouseMove, at, m_window->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(m_window.get(), &hover);
    EXPECT_FALSE(LcOmWindow::IsUserEventPending());
    QMouseEvent drag(QEvent::MouseMove, at, m_window->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(m_window.get(), &drag);
    EXPECT_TRUE(LcOmWindow::IsUserEventPending());
    m_window->InvalidateRect(QRect(1, 1, 1, 1));
    Drain();
    ASSERT_EQ(1u, m_recorder.paints.size());
    EXPECT_EQ(0, m_recorder.pendingAtPaint);
    EXPECT_FALSE(LcOmWindow::IsUserEventPending());

    // A posted wake-up is pending at once and reaches the handler later.
    m_window->PostUserEvent();
    EXPECT_TRUE(LcOmWindow::IsUserEventPending());
    Drain();
    ASSERT_FALSE(m_recorder.calls.empty());
    EXPECT_EQ("SysKeyDown", m_recorder.calls.back().what);
    EXPECT_EQ(0u, m_recorder.calls.back().a);
}

// The user's input while the program handles no event (as while a frame
// draws): xdotool's events reach the X server and wait in Qt's queue; the
// window's test sees them all the same, and a hover still counts for
// nothing. The program runs to its end, so the X server has handled its
// requests before the test asks.
TEST_F(OmWindow, InputThatArrivesWhileNoEventIsHandledIsPending)
{
    ASSERT_TRUE(LcOmInputWatch::IsRunning()) << "the window's input watch did not start";
    const QPoint centre = m_window->ClientToScreen(QPoint(40, 30));
    ASSERT_EQ(TkTestRunProgram(
                  {"xdotool", "mousemove", "--sync", std::to_string(centre.x()), std::to_string(centre.y())}),
              0);
    Drain();
    struct Case
    {
        const char *what;
        std::vector<std::string> action;
        bool pending;
    };
    const Case cases[] = {
        {"a hover", {"mousemove_relative", "--sync", "3", "2"}, false},
        {"a wheel step", {"click", "5"}, true},
        {"a key", {"key", "shift"}, true},
        {"a button pressed and released", {"click", "1"}, true},
    };
    for (const Case &c : cases) {
        LcOmWindow::ClearUserEventPending();
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), c.action.begin(), c.action.end());
        ASSERT_EQ(TkTestRunProgram(argv), 0) << c.what;
        EXPECT_EQ(LcOmWindow::IsUserEventPending(), c.pending ? 1 : 0) << c.what;
        // Until the next paint.
        EXPECT_EQ(LcOmWindow::IsUserEventPending(), c.pending ? 1 : 0) << c.what;
        Drain();
    }
    // Clearing drops what has arrived.
    ASSERT_EQ(TkTestRunProgram({"xdotool", "click", "5"}), 0);
    LcOmWindow::ClearUserEventPending();
    EXPECT_EQ(LcOmWindow::IsUserEventPending(), 0);
    EXPECT_EQ(LcOmInputWatch::GetButtonsHeld(), 0u);
    Drain();
}

// Counts the property changes of one atom on Qt's connection as Qt takes
// them from its queue; they reach no window.
struct PropertyMarkFilter : QAbstractNativeEventFilter
{
    xcb_atom_t atom = 0;
    int seen = 0;
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom == atom)
            ++seen;
        return false;
    }
};

// A drag the user makes while a frame draws: the motion with a button held
// has reached the X server and waits in Qt's queue, no window has it yet.
class OmWindowDrag : public OmWindow
{
protected:
    void SetUp() override
    {
        OmWindow::SetUp();
        ASSERT_TRUE(LcOmInputWatch::IsRunning()) << "the window's input watch did not start";
        const QPoint centre = m_window->ClientToScreen(QPoint(40, 30));
        ASSERT_EQ(TkTestRunProgram({"xdotool", "mousemove", "--sync", std::to_string(centre.x()),
                                    std::to_string(centre.y())}),
                  0);
        ASSERT_EQ(TkTestRunProgram({"xdotool", "mousedown", "1"}), 0);
        ASSERT_TRUE(displaywait::Until([&] {
            for (const Recorder::Call &c : m_recorder.calls)
                if (c.what == "LDown")
                    return true;
            return false;
        }));
        Drain();
        m_held = 1;
        QCoreApplication::instance()->eventDispatcher()->installNativeEventFilter(&m_filter);
    }
    void TearDown() override
    {
        QCoreApplication::instance()->eventDispatcher()->removeNativeEventFilter(&m_filter);
        if (m_held) {
            EXPECT_EQ(TkTestRunProgram({"xdotool", "mouseup", "1"}), 0);
        }
        Drain();
        LcOmWindow::ClearUserEventPending();
        OmWindow::TearDown();
    }

    // Drags the pointer by a few pixels and returns once the window's test
    // sees the input, without running the event loop: Qt holds the motion.
    void DragUnseenByQt()
    {
        LcOmWindow::ClearUserEventPending();
        m_recorder = Recorder();
        ASSERT_EQ(TkTestRunProgram({"xdotool", "mousemove_relative", "--sync", "3", "2"}), 0);
        QElapsedTimer guard;
        guard.start();
        while (!LcOmWindow::IsUserEventPending()) {
            ASSERT_LT(guard.elapsed(), displaywait::kHangGuardMs) << "the watch never saw the drag";
            QThread::yieldCurrentThread();
        }
    }

    // Makes sure the motion is in Qt's queue, not on its way to it: marks the
    // window with a property change (after the motion on Qt's connection)
    // and runs the loop, holding input back, until Qt has taken the mark.
    void QueueBehindMark()
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        ASSERT_TRUE(x11 && x11->connection());
        xcb_connection_t *c = x11->connection();
        const char name[] = "TK_TEST_MARK";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        ASSERT_TRUE(atom);
        m_filter.atom = atom->atom;
        std::free(atom);
        const int seen = m_filter.seen;
        const unsigned char mark = 1;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(m_window->winId()), m_filter.atom,
                            XCB_ATOM_CARDINAL, 8, 1, &mark);
        displaywait::Sync();
        ASSERT_TRUE(RunHoldingInput([&] { return m_filter.seen > seen; })) << "Qt never took the mark";
    }

    // Runs the event loop with input held back in Qt's queue until done;
    // false when the hang guard ends it.
    template <class Done>
    static bool RunHoldingInput(Done done)
    {
        QElapsedTimer guard;
        guard.start();
        while (!done()) {
            if (guard.elapsed() >= displaywait::kHangGuardMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            QThread::yieldCurrentThread();
        }
        return true;
    }

    PropertyMarkFilter m_filter;
    int m_held = 0;
};

// A paint posted while the drag waits in Qt's queue runs after it: the
// frame it draws shows the drag.
TEST_F(OmWindowDrag, APostedPaintWaitsForTheDragInQtsQueue)
{
    DragUnseenByQt();
    QueueBehindMark();
    ASSERT_TRUE(m_recorder.order.empty()) << "Qt handed the drag over while holding input back";
    m_window->InvalidateRect();
    ASSERT_TRUE(displaywait::Until([&] { return !m_recorder.paints.empty(); }));
    ASSERT_FALSE(m_recorder.order.empty());
    EXPECT_EQ("Move", m_recorder.order.front());
    EXPECT_EQ("Paint", m_recorder.order.back());
    // The drag reached the window before the paint cleared it.
    EXPECT_EQ(0, m_recorder.pendingAtPaint);
}

// What is sure whichever way the threads run: a posted paint lets the turn
// it runs in go by while watched input is undelivered, and no longer than
// a few turns when the input never comes; with no input it paints in its
// first turn, and UpdateWindow paints at once whatever is waiting.
TEST_F(OmWindowDrag, APaintWaitsAFewTurnsForUndeliveredInputAtMost)
{
    struct Case
    {
        const char *what;
        bool drag;
        bool update_window;
        size_t paints_after_first_turn;
    };
    const Case cases[] = {
        {"no input", false, false, 1},
        {"a drag held in Qt's queue", true, false, 0},
        {"a drag held in Qt's queue, UpdateWindow", true, true, 1},
    };
    for (const Case &c : cases) {
        if (c.drag)
            DragUnseenByQt();
        else
            LcOmWindow::ClearUserEventPending();
        m_recorder = Recorder();
        m_window->InvalidateRect();
        if (c.update_window)
            m_window->UpdateWindow();
        else
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        EXPECT_EQ(c.paints_after_first_turn, m_recorder.paints.size()) << c.what;
        // Input that never comes (held back here) stops no drawing.
        EXPECT_TRUE(RunHoldingInput([&] { return !m_recorder.paints.empty(); })) << c.what;
        Drain();
        EXPECT_EQ(1u, m_recorder.paints.size()) << c.what;
    }
}

TEST_F(OmWindow, ATimerSetAgainWhileArmedFiresOnce)
{
    m_window->SetTimer(7, 0);
    m_window->SetTimer(7, 0);
    m_window->SetTimer(8, 0);
    EXPECT_EQ(2, m_window->GetTimerCount());
    EXPECT_TRUE(m_window->IsTimerArmed(7));
    ASSERT_TRUE(displaywait::Until([&] { return m_recorder.timers.size() >= 2; }));
    Drain();
    std::vector<unsigned> expected = {7, 8};
    EXPECT_EQ(expected, m_recorder.timers);
    EXPECT_FALSE(m_window->IsTimerArmed(7));

    // A killed timer never fires.
    m_window->SetTimer(9, 0);
    EXPECT_EQ(1, m_window->KillTimer(9));
    EXPECT_EQ(0, m_window->KillTimer(9));
    Drain();
    EXPECT_EQ(expected, m_recorder.timers);
}

} // namespace
} // namespace glwindowtest

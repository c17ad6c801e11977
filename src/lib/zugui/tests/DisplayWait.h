// Waits of the window tests for what the test display and the event loop
// do: a window mapped and exposed, a window made active, a condition that
// events bring about, the display done with what the test process sent. Each waits as long as that takes, pumping events;
// the guard only ends a hang within a test's minute and never decides a
// result by the machine's speed (Qt's own waits give up after five
// seconds, which a loaded machine can take to map a window).
#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace displaywait
{

// Long enough for any display that answers at all; short of the minute a
// test may take.
constexpr int kHangGuardMs = 50000;

template <class Done>
bool Until(Done done)
{
    return QTest::qWaitFor(done, kHangGuardMs);
}

inline bool Exposed(QWidget *widget)
{
    return QTest::qWaitForWindowExposed(widget, kHangGuardMs);
}

inline bool Exposed(QWindow *window)
{
    return QTest::qWaitForWindowExposed(window, kHangGuardMs);
}

inline bool Active(QWidget *widget)
{
    return QTest::qWaitForWindowActive(widget, kHangGuardMs);
}

inline bool Active(QWindow *window)
{
    return QTest::qWaitForWindowActive(window, kHangGuardMs);
}

// Returns once the display has carried out every request this process sent
// it (a round trip on Qt's connection, which the windows' OpenGL shares).
// Another client, such as a screenshot program, then sees the last picture
// drawn: without it, a picture still in the connection's buffer, or not yet
// taken by a display that is short of time, is missing from the shot.
void Sync();

} // namespace displaywait

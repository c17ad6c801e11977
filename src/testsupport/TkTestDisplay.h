// TkTestDisplay: an X display for the tests of the window layer.
//
// Start runs a private Xvfb for the test process, chosen with -displayfd (no
// race for a display number when ctest starts many test processes at once,
// and a display whose every socket the server owns), and points DISPLAY at
// it; Stop ends it. The caller's display is never used: the tests neither
// depend on what it is nor put windows on the user's desktop. Qt is told to bind OpenGL through EGL on X11, as our
// programs do. A test program that only lists its tests starts nothing.
#pragma once

class TkTestDisplay
{
public:
    // 1 when our display is there, 0 when none could be started; the
    // reason then goes to standard error.
    static int Start();
    static void Stop();
    // The display the tests run on (":N"), or "" when there is none.
    static const char *GetName();
};

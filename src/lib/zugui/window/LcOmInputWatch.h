#pragma once
// LcOmInputWatch: the user's input as the X server reports it, seen while
// the program is busy drawing.
//
// Qt reads the window system's events on a thread of its own into a queue
// of its own and hands them to the windows only when the event loop runs.
// A frame being drawn holds the loop, so nothing the user does reaches a
// window until the frame ends, and nothing in Qt's interface shows what
// that queue holds. The watch keeps a connection of its own to the X server
// and selects on it the raw device events of the input extension (keys,
// buttons and the wheel, pointer motion) of every device. These reach every
// client that asks for them, whichever window has the focus or a grab, and
// asking for them changes nothing of what Qt's windows receive.
//
// Poll reads what has arrived, without waiting and without dispatching
// anything of Qt's, and answers whether any of it is input for this
// program: a key, a button or the wheel, or a motion with a button held,
// while a window of the program has the keyboard focus or the pointer is
// over one of its windows. A plain hover counts for nothing. Discard drops
// what has arrived; a paint does that as it starts. That input need not
// have reached a window by then: in a turn of Qt's event loop posted events
// (a paint among them) are sent before the window system's, so the input
// may still wait in Qt's queue. A posted paint therefore polls first and,
// while input it or a frame has seen is undelivered, lets a turn or a few
// go by before it draws (LcOmWindow). Between frames a socket notifier
// drains the connection, so input does not pile up there while the program
// is idle.
//
// The watch starts with the first viewer window on the xcb platform
// (Start) and lives as long as the process; without an X display or
// without version 2 of the input extension there is none, and Poll answers
// 0. Everything runs on the GUI thread.

#include <cstdint>

class LcOmInputWatch
{
public:
    // Connects and selects the raw events once per process; later calls
    // only make sure the drain runs. 1 when a watch runs.
    static int Start();
    static int IsRunning();

    // 1 when input for this program has arrived since the last Poll or
    // Discard; reads the connection without waiting.
    static int Poll();
    // Reads and drops what has arrived.
    static void Discard();

    // The buttons the watch last saw held (bit n - 1 for button n; the
    // wheel's buttons are never held).
    static std::uint32_t GetButtonsHeld();

private:
    // Reads everything that has arrived; 1 when any of it counts.
    static int ReadArrived();
};

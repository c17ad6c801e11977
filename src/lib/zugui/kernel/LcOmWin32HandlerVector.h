// LcOmWin32HandlerVector: the ordered list of window-event handlers of a
// desktop kernel. It owns none of them: each tool adds itself when it is
// made and removes itself when it goes. The dispatchers ask the handlers in
// list order; all but OnSize stop at the first that consumes the event.
#pragma once

#include <cstddef>
#include <vector>

#include "kernel/LcOmWin32Handler.h"

class LcOmWin32HandlerVector
{
public:
    // Appends handler (a handler added twice is asked twice).
    void AddHandler(LcOmWin32Handler *handler);
    // Removes the first occurrence of handler; nothing when it is absent.
    void RemoveHandler(LcOmWin32Handler *handler);

    int GetNumHandlers() const { return (int)m_handlers.size(); }
    LcOmWin32Handler *GetHandler(int i) const { return m_handlers[static_cast<std::size_t>(i)]; }

    // 1 when a handler consumed the event (the later ones are not asked),
    // 0 when none did.
    int OnRButtonDown(LcOpKernelViewer *viewer, unsigned flags, int x, int y);
    int OnContextMenu(LcOpKernelViewer *viewer, LcOmWindow *window, int x, int y);
    int PreTranslateMessage(LcOpKernelViewer *viewer, QEvent *event);
    // Every handler is told.
    void OnSize(LcOpKernelViewer *viewer, unsigned type, int cx, int cy);

private:
    // Asks each handler in turn; a handler that removes itself (or another)
    // while it is asked does not make the walk skip or repeat one.
    template <class F>
    int FirstTaker(F ask);

    std::vector<LcOmWin32Handler *> m_handlers;
};

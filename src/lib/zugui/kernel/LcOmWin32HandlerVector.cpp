/*
 * Keeps the handler list and sends window events through it. The dispatchers share one walk,
 * FirstTaker, and differ in the call they pass to it.
 */
#include "kernel/LcOmWin32HandlerVector.h"

#include <algorithm>

void LcOmWin32HandlerVector::AddHandler(LcOmWin32Handler *handler)
{
    if (handler)
        m_handlers.push_back(handler);
}

void LcOmWin32HandlerVector::RemoveHandler(LcOmWin32Handler *handler)
{
    auto it = std::find(m_handlers.begin(), m_handlers.end(), handler);
    if (it != m_handlers.end())
        m_handlers.erase(it);
}

template <class F>
int LcOmWin32HandlerVector::FirstTaker(F ask)
{
    // A copy: a handler may leave the list (a tool closing itself) while it
    // is being asked. A handler that left before its turn is not asked.
    const std::vector<LcOmWin32Handler *> handlers = m_handlers;
    // With A, B and C listed, A may remove B while it is asked: the copy still holds B, but the
    // live list does not, so the walk goes on to C. The pointer is compared before it is used, so
    // a handler already destroyed is not called. One added during the walk is first asked at the
    // next event.
    for (LcOmWin32Handler *handler : handlers) {
        if (std::find(m_handlers.begin(), m_handlers.end(), handler) == m_handlers.end())
            continue;
        if (ask(handler))
            return 1;
    }
    return 0;
}

int LcOmWin32HandlerVector::OnRButtonDown(LcOpKernelViewer *viewer, unsigned flags, int x, int y)
{
    return FirstTaker([&](LcOmWin32Handler *h) { return h->OnRButtonDown(viewer, flags, x, y); });
}

int LcOmWin32HandlerVector::OnContextMenu(LcOpKernelViewer *viewer, LcOmWindow *window, int x, int y)
{
    return FirstTaker([&](LcOmWin32Handler *h) { return h->OnContextMenu(viewer, window, x, y); });
}

int LcOmWin32HandlerVector::PreTranslateMessage(LcOpKernelViewer *viewer, QEvent *event)
{
    return FirstTaker([&](LcOmWin32Handler *h) { return h->PreTranslateMessage(viewer, event); });
}

void LcOmWin32HandlerVector::OnSize(LcOpKernelViewer *viewer, unsigned type, int cx, int cy)
{
    FirstTaker([&](LcOmWin32Handler *h) {
        h->OnSize(viewer, type, cx, cy);
        // Answering 0 keeps the walk going to the last handler.
        return 0;
    });
}

// ControlLoadPump: keeps the program answering while the control's open
// waits for a whole-file download (a file set, a referenced model file).
//
// For its lifetime it is the GUI thread's download wait hook
// (LcUFileURLHttp::SetWaitHook): at each look the waiting thread takes, the
// application's pending events run, so windows repaint and the progress
// strip follows the download. Input does not reach the program meanwhile:
// the review is being replaced, and a click or a key could start anything
// on it. While the events run, an application event filter swallows mouse,
// key, wheel, touch, context-menu and close events, except the Escape key,
// which cancels the load through the control's progress (a cancelled open
// keeps the document shown before it), and the mouse and wheel input of
// the view given, whose owner lets it turn the review shown and nothing
// else. The hook answers 0 once the progress was cancelled, so the
// download or size query it waits for ends.
#pragma once

#include <QObject>

#include "fileurl/LcUFileURLHttp.h"

class LcOpProgress;
class QEvent;

class ControlLoadPump : public QObject
{
public:
    explicit ControlLoadPump(LcOpProgress *progress, QObject *view = nullptr);
    ~ControlLoadPump() override;
    ControlLoadPump(const ControlLoadPump &) = delete;
    ControlLoadPump &operator=(const ControlLoadPump &) = delete;

    // Whether an event is input that waits out a load.
    static bool IsHeldBack(const QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static int Pump(void *self);
    // Whether an event is the view's mouse or wheel input.
    bool IsViewInput(const QObject *watched, const QEvent *event) const;

    LcOpProgress *m_progress;
    QObject *m_view;
    LcUFileURLHttp::WaitHook m_old_hook = nullptr;
    void *m_old_data = nullptr;
    bool m_pumping = false;
};

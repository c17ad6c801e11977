#pragma once
// LcRenderer: the one object through which the framework runs kit renders
// (previews, material balls, the application's view). It serialises them
// (one at a time), runs each on a worker thread of its own or on the
// caller's thread (application metric 6), shows its progress through its
// progress bar, reports timing and statistics to the rendering-information
// handler, and re-renders the previews that tried to paint while it ran.
//
// The busy state is a flag under a mutex with a condition variable for
// waiting; the interrupt flag is atomic and process-wide. Previews wait in
// four slots that only the GUI thread touches: a render ending on the
// worker queues their drain to the GUI thread, where each slot's widget is
// checked through a guarded pointer before its view is rendered.
#include "Api/LcRenderTypes.h"
#include "Api/LcRendererInterface.h"

#include "DialogWnd/LcStatusBar.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class LcProgressBar;
class LcProgressInterface;
class LcRenderInfoHandler;
struct _LtEntity;

class LcRenderer : public LcRendererInterface
{
public:
    static constexpr int kPendingSlots = 4;
    static constexpr unsigned kBusy = 2;

    // The renderer with its worker thread and progress bar, or null.
    static LcRenderer *Create();
    ~LcRenderer() override;
    LcRenderer(const LcRenderer &) = delete;
    LcRenderer &operator=(const LcRenderer &) = delete;

    // 0 started (or done), 2 busy.
    unsigned Execute(LcProgressInterface *progress, int threaded, unsigned flags);
    unsigned Cancel(int);
    int Interrupted() const;
    // The old value of the interrupt flag, which is cleared.
    int ResetInterruptFlag();
    int Busy() const;
    // Blocks until idle; returns at once when the render runs lower on the
    // calling thread's own stack.
    void WaitForIdle();
    // Nonzero when the renderer has a worker thread and metric 6 is 0.
    int RenderingInSeparateThread() const;
    void SetProgressStyle(LtProgressStyle style);
    void SetStatusBar(LcStatusBar *bar);
    void SetProgressHWnd(QWidget *window);
    _LtEntity *SessionView() const { return m_sessionView.load(); }
    LcProgressBar *GetProgressBar() const { return m_bar; }
    void SetClearScreen(int value);
    unsigned SetProgressPopupOffsets(unsigned x, unsigned y);
    void ProgressPopupOffsets(unsigned *x, unsigned *y) const;

    // A preview that painted while busy: 1 entered, 0 already waiting or
    // all slots taken, 0x40000002 off the GUI thread or for a widget that
    // is no preview. GUI thread only.
    unsigned EnterPendingPreview(QWidget *preview);
    int PendingPreviewCount() const;

    // The application's render interface.
    int IsBusy() const override { return Busy(); }
    int IsInterrupted() const override { return Interrupted(); }
    void ResetInterrupt() override { ResetInterruptFlag(); }
    void Cancel() override { Cancel(0); }
    void Wait() override { WaitForIdle(); }
    void SetSessionView(_LtEntity *view) override { m_sessionView = view; }
    void SetProgress(LtProgressStyle style, void *target) override;
    unsigned Execute(unsigned flags, bool ownThread) override { return Execute(nullptr, ownThread, flags); }
    unsigned ProgressBarStart(const char *text) override;
    unsigned ProgressBarSet(double percent) override;
    unsigned ProgressBarEnd() override;
    unsigned ProgressBarSetText(const char *text, int main) override;

private:
    // What a render reads, fixed on the starting thread.
    struct Request
    {
        unsigned flags = 0;
        _LtEntity *view = nullptr;
        LtProgressStyle style = LtProgressNone;
        LcStatusBar *statusBar = nullptr;
        QWidget *window = nullptr;
        int showProgress = 0;
        int hostProgress = 0;
        LcRenderInfoHandler *info = nullptr;
        std::string text;
    };

    LcRenderer() = default;
    void WorkerLoop();
    void Render(const Request &request);
    // Redisplays the waiting previews, but for the one showing rendered,
    // the view this render drew.
    void DrainPendingPreviews(_LtEntity *rendered);
    void ClearBusy();
    bool OnGuiThread() const;

    int m_threadCapable = 1;
    mutable std::mutex m_lock;
    std::condition_variable m_idle;
    int m_busy = 0;
    // Set while a finished render queues the drain of the waiting previews.
    bool m_posting = false;
    // The worker's request: guarded by m_lock, signalled through m_wake.
    std::condition_variable m_wake;
    bool m_requested = false, m_quit = false;
    Request m_request;
    std::thread m_worker;
    std::atomic<std::thread::id> m_renderThread{};
    std::atomic<_LtEntity *> m_sessionView{nullptr};
    std::atomic<_LtEntity *> m_rendering{nullptr};
    std::array<QPointer<QWidget>, kPendingSlots> m_pending;
    LcProgressInterface *m_progress = nullptr;
    LcProgressBar *m_bar = nullptr;
    QPointer<LcStatusBar> m_statusBar;
    QPointer<QWidget> m_window;
    LtProgressStyle m_style = LtProgressNone;
    // Lives on the GUI thread; queued drains die with it.
    QObject *m_gui = nullptr;
};

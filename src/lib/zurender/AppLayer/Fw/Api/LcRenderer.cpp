// The kit's driver header names a member "slots": it comes before Qt's.
#include "dr_drivr.h"

#include "Api/LcRenderer.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Api/LcPreviewSource.h"
#include "Api/LcRenderInfoHandler.h"
#include "DialogWnd/LcStatusBar.h"
#include "Utils/LcGuiWaitScope.h"
#include "Utils/LcProgressBar.h"
#include "Utils/LfTexts.h"

#include "lisesman.h"
#include "sn_api.h"
#include "lisystem.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <optional>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// The kit's words the renderer reads and runs.
constexpr LtNat32 kRenderOptions = 0xB00038, kRenderAction = 0xB08001;
constexpr LtNat32 kViewMethod = 0xB08014, kViewAutomatic = 0xB08022, kViewActive = 0xB08021;
constexpr LtNat32 kViewKitView = 0xB0800D, kViewDriver = 0xB08017;
constexpr LtNat32 kSessionPrimitives = 0xC0000A, kSessionSelectedPrimitives = 0xC0000F;
constexpr LtNat32 kControlClearScreen = 0x1A000C;
// Render flags: an interactive render drops the full-update bit and
// renders with the quick one when nothing else is left.
constexpr unsigned kFullUpdate = 0x4, kQuickUpdate = 4, kInteractiveUpdate = 2;
constexpr int kRenderingMessage = 8123;
// How often a waiting GUI thread serves the kit's questions queued to it.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);

std::atomic<int> g_interrupt{0};
std::atomic<int> g_explicitProgress{0};

bool Interactive(_LtEntity *view)
{
    LtData options{};
    return view && !(LiEntityGetVariable(view, kRenderOptions, &options) & 2) && (options.value.n32 & 0x1);
}

double Number(_LtEntity *entity, LtNat32 variable)
{
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, variable, &value) & 2))
        return 0;
    return static_cast<double>(value.value.n32);
}

void *Pointer(_LtEntity *entity, LtNat32 variable)
{
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, variable, &value) & 2))
        return nullptr;
    return value.value.ptr;
}

LtStatus RenderView(_LtEntity *view, unsigned flags)
{
    LtData arguments[1] = {RlDataNat32(flags)};
    return LiEntityAction(view, kRenderAction, arguments);
}

// The kit's renderers keep the output functions of the current driver,
// taken again by the system update a driver change runs. The kit runs that
// update on the application thread only: a driver made current on the
// render thread would leave them writing to the driver before it. So the
// view's driver is made current here, on the starting thread, before the
// render thread takes the render over and sets the same driver again.
void BindViewDriver(_LtEntity *view)
{
    if (auto *driver = static_cast<_LtDriver *>(Pointer(view, kViewDriver)))
        LiDriverSet(driver);
}

int Metric(unsigned index)
{
    LcApplication *app = LfApp();
    return app ? app->GetMetrics(index) : 0;
}
} // namespace

LcRenderer *LcRenderer::Create()
{
    auto *renderer = new (std::nothrow) LcRenderer;
    if (!renderer)
        return nullptr;
    if (QCoreApplication *qt = QCoreApplication::instance()) {
        renderer->m_gui = new QObject;
        renderer->m_gui->moveToThread(qt->thread());
    }
    if (renderer->m_threadCapable) {
        try {
            std::unique_lock<std::mutex> lock(renderer->m_lock);
            renderer->m_busy = 1;
            renderer->m_worker = std::thread([renderer] { renderer->WorkerLoop(); });
            // The worker clears busy once it waits for requests.
            renderer->m_idle.wait(lock, [renderer] { return renderer->m_busy == 0; });
        } catch (const std::system_error &) {
            delete renderer;
            return nullptr;
        }
    }
    renderer->m_bar = LfProgressBarCreate(0, 1);
    if (!renderer->m_bar) {
        delete renderer;
        return nullptr;
    }
    // The user's Cancel on the render's progress stops the render.
    renderer->m_bar->SetCancelHandler([renderer] {
        if (renderer->Busy())
            renderer->Cancel(0);
    });
    return renderer;
}

LcRenderer::~LcRenderer()
{
    if (m_worker.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_quit = true;
        }
        m_wake.notify_all();
        m_worker.join();
    }
    delete m_gui;
    m_gui = nullptr;
    // The renderer goes with the application: its bar and any pop-up of
    // it go now, not when the pop-up would have closed.
    if (m_bar)
        m_bar->End();
    delete m_bar;
    m_bar = nullptr;
}

bool LcRenderer::OnGuiThread() const
{
    QCoreApplication *qt = QCoreApplication::instance();
    return qt && QThread::currentThread() == qt->thread();
}

void LcRenderer::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_busy = 0;
    m_idle.notify_all();
    bool lowered = false;
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_requested; });
        if (m_quit)
            return;
        m_requested = false;
        const Request request = m_request;
        lock.unlock();
        if (!lowered) {
            // The lowest priority is best effort: a refusal changes nothing.
            setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
            lowered = true;
        }
        Render(request);
        lock.lock();
    }
}

int LcRenderer::RenderingInSeparateThread() const
{
    return m_threadCapable && m_worker.joinable() && Metric(6) == 0;
}

unsigned LcRenderer::Execute(LcProgressInterface *progress, int threaded, unsigned flags)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_busy)
            return kBusy;
        m_busy = 1;
    }
    m_progress = progress;
    g_interrupt = 0;
    Request request;
    request.flags = flags;
    request.view = m_sessionView.load();
    request.style = m_style;
    request.statusBar = m_statusBar;
    request.window = m_window;
    request.showProgress = Metric(3) & 0x1;
    // Texts are looked up on the starting thread.
    LfGetNotifyResourceString(kRenderingMessage, request.text);
    if (LcApplication *app = LfApp()) {
        request.info = app->GetRenderInfoHandler();
        // The host is asked here, on the starting thread, whether it shows
        // the progress itself.
        if (request.showProgress && m_bar && !Interactive(request.view))
            if (LcCallBackHandler *host = app->GetCallBackHandler())
                request.hostProgress = host->ProgressHandler(0, 0) == 0;
    }
    if (threaded && RenderingInSeparateThread()) {
        BindViewDriver(request.view);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_request = request;
            m_requested = true;
        }
        m_wake.notify_all();
        return 0;
    }
    // Rendered here on the GUI thread, the kit's worker threads (the ray
    // tracer's farm) cannot have their notifications shown until the
    // render ends: they get the default answer instead of waiting on this
    // thread for good.
    std::optional<LcGuiWaitScope> waiting;
    if (OnGuiThread())
        waiting.emplace();
    Render(request);
    return 0;
}

void LcRenderer::Render(const Request &request)
{
    m_renderThread = std::this_thread::get_id();
    unsigned flags = request.flags;
    const bool interactive = Interactive(request.view);
    const bool progress = !interactive && m_bar && request.showProgress;
    if (progress) {
        m_bar->StartProgress(nullptr, request.statusBar, request.window, request.style, request.hostProgress);
        m_bar->SetText(request.text.c_str(), 1);
    }
    if (interactive) {
        flags &= ~kFullUpdate;
        if (flags == 0)
            flags = kQuickUpdate;
    }
    if (interactive || flags != 0) {
        const double start = LiClock();
        m_rendering = request.view;
        const unsigned mask = request.info ? request.info->GetRenderingInfoTypes() : 0;
        if (flags != kQuickUpdate && (mask & 0x2) && m_bar) {
            m_bar->ReportRenderingInfo(request.info, 2, start);
            m_bar->ReportRenderingInfo(request.info, 16, flags);
            m_bar->ReportRenderingInfo(request.info, 32, Number(request.view, kViewMethod));
            m_bar->ReportRenderingInfo(request.info, 64, Number(request.view, kViewAutomatic));
            m_bar->ReportRenderingInfo(request.info, 128, Number(request.view, kViewActive));
            m_bar->ReportRenderView(request.info, Pointer(request.view, kViewKitView));
            _LtEntity *session = LiSessionGet();
            m_bar->ReportPrimitiveList(request.info, Pointer(session, kSessionPrimitives));
            m_bar->ReportSelectedPrimitiveList(request.info, Pointer(session, kSessionSelectedPrimitives));
        }
        if (request.view)
            RenderView(request.view, flags);
        if (flags != kQuickUpdate && (mask & 0x8) && m_bar)
            m_bar->ReportRenderingInfo(request.info, 8, LiClock() - start);
        m_rendering = nullptr;
    }
    if (progress)
        m_bar->End();
    g_interrupt = 0;
    m_renderThread = std::thread::id{};
    _LtEntity *rendered = request.view;
    if (OnGuiThread()) {
        DrainPendingPreviews(rendered);
        ClearBusy();
        return;
    }
    // A waiter returns only once the drain is queued, so the GUI events it
    // serves next include it.
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_posting = true;
    }
    ClearBusy();
    if (m_gui)
        QMetaObject::invokeMethod(
            m_gui,
            [this, rendered] {
                // A render started since then drains the slots when it ends.
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    if (m_busy)
                        return;
                    m_busy = 1;
                }
                // The render thread may have put back the driver before
                // the render: the renderers take its functions again.
                LiSystemUpdate();
                DrainPendingPreviews(rendered);
                ClearBusy();
            },
            Qt::QueuedConnection);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_posting = false;
    }
    m_idle.notify_all();
}

void LcRenderer::DrainPendingPreviews(_LtEntity *rendered)
{
    for (QPointer<QWidget> &slot : m_pending) {
        QPointer<QWidget> preview = slot;
        slot.clear();
        auto *source = dynamic_cast<LcPreviewSource *>(preview.data());
        if (!source)
            continue;
        // The preview of the view just rendered shows the new picture in
        // its window already; a redisplay would only copy it again.
        _LtEntity *view = source->PreviewSessionView();
        if (view && view != rendered)
            RenderView(view, Interactive(view) ? kInteractiveUpdate : kQuickUpdate);
    }
}

void LcRenderer::ClearBusy()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_busy = 0;
    }
    m_idle.notify_all();
}

int LcRenderer::Busy() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_busy;
}

void LcRenderer::WaitForIdle()
{
    if (m_renderThread.load() == std::this_thread::get_id())
        return;
    if (!OnGuiThread()) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_idle.wait(lock, [this] { return m_busy == 0 && !m_posting; });
        return;
    }
    // The GUI thread keeps serving the kit's questions that the render
    // queued to it before it saw the wait.
    LcGuiWaitScope waiting;
    std::unique_lock<std::mutex> lock(m_lock);
    while (m_busy || m_posting) {
        m_idle.wait_for(lock, kWaitSlice, [this] { return m_busy == 0 && !m_posting; });
        if (!m_busy && !m_posting)
            break;
        lock.unlock();
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        lock.lock();
    }
}

unsigned LcRenderer::Cancel(int)
{
    if (!RenderingInSeparateThread() || Busy())
        g_interrupt = 1;
    return 0;
}

int LcRenderer::Interrupted() const
{
    return g_interrupt.load();
}

int LcRenderer::ResetInterruptFlag()
{
    return g_interrupt.exchange(0);
}

void LcRenderer::SetProgressStyle(LtProgressStyle style)
{
    m_style = style;
}

void LcRenderer::SetStatusBar(LcStatusBar *bar)
{
    m_statusBar = bar;
    m_window = nullptr;
}

void LcRenderer::SetProgressHWnd(QWidget *window)
{
    m_window = window;
    m_statusBar = nullptr;
}

void LcRenderer::SetProgress(LtProgressStyle style, void *target)
{
    SetProgressStyle(style);
    if (style == LtProgressStatusBar)
        SetStatusBar(dynamic_cast<LcStatusBar *>(static_cast<QWidget *>(target)));
    else
        SetProgressHWnd(style == LtProgressInWindow ? static_cast<QWidget *>(target) : nullptr);
}

void LcRenderer::SetClearScreen(int value)
{
    const LtData word = RlDataNat32(static_cast<LtNat32>(value), LtTypeBoolean);
    LiControlSet(kControlClearScreen, &word);
}

unsigned LcRenderer::SetProgressPopupOffsets(unsigned x, unsigned y)
{
    return LcProgressBar::SetPopupPosition(x, y);
}

void LcRenderer::ProgressPopupOffsets(unsigned *x, unsigned *y) const
{
    LcProgressBar::PopupPosition(x, y);
}

unsigned LcRenderer::EnterPendingPreview(QWidget *preview)
{
    if (!OnGuiThread() || !dynamic_cast<LcPreviewSource *>(preview))
        return 0x40000002;
    for (const QPointer<QWidget> &slot : m_pending)
        if (slot == preview)
            return 0;
    for (QPointer<QWidget> &slot : m_pending)
        if (!slot) {
            slot = preview;
            return 1;
        }
    return 0;
}

int LcRenderer::PendingPreviewCount() const
{
    int count = 0;
    for (const QPointer<QWidget> &slot : m_pending)
        count += !slot.isNull();
    return count;
}

unsigned LcRenderer::ProgressBarStart(const char *text)
{
    if (!m_bar || g_explicitProgress)
        return 0;
    g_explicitProgress = 1;
    int host = 0;
    if (LcApplication *app = LfApp())
        if (LcCallBackHandler *handler = app->GetCallBackHandler())
            host = handler->ProgressHandler(0, 0) == 0;
    m_bar->StartProgress(m_window, nullptr, nullptr, LtProgressPopup, host);
    m_bar->SetText(text, 1);
    return 0;
}

unsigned LcRenderer::ProgressBarSet(double percent)
{
    if (m_bar && (g_explicitProgress || (Metric(3) & 0x1)))
        return m_bar->SetPercent(percent);
    return 0;
}

unsigned LcRenderer::ProgressBarSetText(const char *text, int main)
{
    if (m_bar && (g_explicitProgress || (Metric(3) & 0x1)))
        return m_bar->SetText(text, main);
    return 0;
}

unsigned LcRenderer::ProgressBarEnd()
{
    if (m_bar && g_explicitProgress) {
        m_bar->End();
        g_explicitProgress = 0;
    }
    return 0;
}

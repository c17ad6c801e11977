// The preview control the test host opens for xdotool.
// The kit's driver headers come before Qt's, whose "slots" they would
// read as a macro.
#include "dr_drivr.h"
#include "lidrvwin.h"

#include "TkFwHostPreview.h"

#include "Api/LcApplication.h"
#include "Api/LcRenderer.h"
#include "CWidgets/LcCWnd.h"
#include "CWidgets/LcPreview.h"
#include "CWidgets/LcPreviewWindow.h"
#include "Utils/LcProgressBar.h"
#include "Utils/LfNotifyCallback.h"
#include "Widgets/LcWidgetPreview.h"
#include "lisesman.h"
#include "liview.h"
#include "sn_api.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace
{
// The kit's interrupt poll of a render, and the session's message handler.
constexpr LtNat32 kPollGroup = 10, kPollNumber = 501, kSessionHandler = 0xC08014, kKitView = 0xB0800D;
constexpr unsigned kPopupProgress = 2;
constexpr int kSize = 240;

void Flush()
{
    std::fflush(stdout);
}

bool InstallWindowDriver()
{
    if (LiDriverFindFromName("lidrvwin"))
        return true;
    constexpr LtNat32 kEmbedded = 1;
    const LtData mode = RlDataNat32(kEmbedded, LtTypeBitfield);
    LiControlSet(kLiControlDriverMode, &mode);
    return LiInstallModule(LiEntryDriverWin) == 0 && LiSystemStart() == 0 && LiDriverFindFromName("lidrvwin");
}

LcRenderer *Renderer()
{
    LcApplication *app = LfApp();
    return app ? dynamic_cast<LcRenderer *>(app->GetRenderer()) : nullptr;
}

// The Cancel button of the render's pop-up while it is on the screen.
QPushButton *VisibleCancel()
{
    LcRenderer *renderer = Renderer();
    LcProgressBar *bar = renderer ? renderer->GetProgressBar() : nullptr;
    QDialog *popup = bar ? bar->Popup() : nullptr;
    if (!popup || !popup->isVisible())
        return nullptr;
    for (QPushButton *button : popup->findChildren<QPushButton *>())
        if (button->isVisible() && button->isEnabled())
            return button;
    return nullptr;
}

struct PreviewRun
{
    bool armed = false, cancelled = false, printed = false;
    int renders = 0;
    // The framework's answer to the poll that saw the Cancel (6 stops the
    // render), and the polls after it.
    int stopAnswer = -1, pollsAfter = 0;
};
PreviewRun *g_run = nullptr;

// Holds the drag's render at its first interrupt poll with the pop-up
// open until the user cancels; every notification then takes the
// framework's road.
int Handler(void *session, LtNat32 group, LtNat32 number, const char *text, LtData *response,
            const LtData *arguments, LtNat32 count)
{
    if (g_run && g_run->armed && !g_run->cancelled && group == kPollGroup && number == kPollNumber) {
        if (QPushButton *cancel = VisibleCancel()) {
            if (!g_run->printed) {
                const QPoint at = cancel->mapToGlobal(cancel->rect().center());
                std::printf("cancel %d %d\n", at.x(), at.y());
                Flush();
                g_run->printed = true;
            }
            LcRenderer *renderer = Renderer();
            while (renderer && !renderer->IsInterrupted())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            g_run->cancelled = true;
        }
    } else if (g_run && g_run->cancelled && group == kPollGroup && number == kPollNumber) {
        // A poll after the one that stopped the render.
        ++g_run->pollsAfter;
    }
    const int answer = LfNotifyCallback(session, group, number, text, response, arguments, count);
    if (g_run && g_run->cancelled && g_run->stopAnswer < 0 && group == kPollGroup && number == kPollNumber)
        g_run->stopAnswer = answer;
    return answer;
}

void PrintEye(LcPreview *control)
{
    double eye[3] = {}, at[3] = {}, up[3] = {}, field = 0;
    LtNat32 projection = 0;
    LtData view{};
    _LtEntity *sessionView = control->Preview() ? control->Preview()->SessionView() : nullptr;
    if (sessionView && !(LiEntityGetVariable(sessionView, kKitView, &view) & 2) && view.value.ptr)
        LiViewGetPinhole(static_cast<_LtView *>(view.value.ptr), eye, at, up, &projection, &field);
    std::printf("eye %.4f %.4f %.4f\n", eye[0], eye[1], eye[2]);
}

// The top window: takes the preview's upward reports, which would
// otherwise climb past the top.
class HostWindow : public LcCWnd
{
public:
    unsigned LFM_GenUserMsg(unsigned, void *, void *, void *) override { return 0; }
    unsigned LFM_UpdateEntityChanged(_LtEntity *, unsigned) override { return 0; }
    unsigned LFM_UpdatePreview(unsigned) override { return 0; }
    unsigned LFM_UpdateMessage(unsigned, long) override { return 0; }
};

// The preview widget: after a release that rendered, the road is done.
class HostPreview : public LcWidgetPreview
{
public:
    unsigned OnPostMouseAction(unsigned code) override
    {
        if (code == 0 && g_run && g_run->printed && g_run->renders == 1) {
            g_run->renders = 2;
            auto *control = static_cast<LcPreview *>(GetWindow());
            std::printf("rendered 2 cancelled %d answer %d after %d ", g_run->cancelled ? 1 : 0,
                        g_run->stopAnswer, g_run->pollsAfter);
            PrintEye(control);
            Flush();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return LcWidgetPreview::OnPostMouseAction(code);
    }
};
} // namespace

int TkFwHostPreview()
{
    LcApplication *app = LfApp();
    if (!app || !InstallWindowDriver())
        return 1;
    // Renders run on the GUI thread, as the module starts the framework,
    // and show their progress.
    app->SetMetrics(6, 1);
    app->SetMetrics(3, app->GetMetrics(3) | 1);
    // A session of no file: nothing to restore, nothing asked.
    _LtEntity *session = LiEntityCreateSession(nullptr, nullptr);
    if (!session)
        return 1;
    LiSessionSet(session);
    LtData handler{};
    handler.type = LtTypeFunc;
    handler.value.func = reinterpret_cast<LtFunc>(Handler);
    LiEntitySetVariable(session, kSessionHandler, &handler);
    PreviewRun run;
    g_run = &run;
    int status = 1;
    {
        HostWindow window;
        window.setWindowTitle("Framework Preview");
        window.resize(kSize, kSize);
        HostPreview widget;
        if (widget.Create(&window, "ball", 0) == 0 && widget.GetWindow()) {
            auto *control = static_cast<LcPreview *>(widget.GetWindow());
            control->setGeometry(0, 0, kSize, kSize);
            widget.SetSize(kSize, kSize);
            widget.SetProgressStyle(kPopupProgress);
            window.show();
            QCoreApplication::processEvents();
            control->LFM_SetActive(1, 0);
            widget.Refresh(0);
            app->WaitForRenderer();
            const QPoint centre = control->mapToGlobal(control->rect().center());
            std::printf("preview %d %d\n", centre.x(), centre.y());
            std::printf("rendered 1 ");
            PrintEye(control);
            Flush();
            run.renders = 1;
            run.armed = true;
            QApplication::exec();
            app->WaitForRenderer();
            app->DestroyWidget(&widget);
            status = 0;
        }
    }
    g_run = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LiSessionSet(nullptr);
    LiEntityDestroy(session);
    return status;
}

// The frame's download status callback: the file URL layer's channels on
// the main window's status bar, always on the GUI thread.
#include "frame/LcOmFrameURLStatusCB.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "app/LcOmApp.h"
#include "fileurl/LcUFileURLStatusData.h"
#include "frame/LcOmFrame.h"
#include "frame/LcOmFrameStatusBar.h"

namespace
{

void Show(LcUFileURL::EUpdateType type, const LcUFileURLStatusData &status)
{
    auto *frame = dynamic_cast<LcOmFrame *>(LcOmApp::GetMainWnd());
    if (frame && frame->GetStatusBar())
        frame->GetStatusBar()->SetDownloadProgress(status, type == LcUFileURL::eUPDATE_NORMAL ? 1 : 0);
}

} // namespace

void LcOmFrameURLStatusCB::UpdateStatus(LcUFileURL::EUpdateType type, const LcUFileURLStatusData *status)
{
    if (!status)
        return;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        Show(type, *status);
        return;
    }
    // The record is the caller's: the queued call takes a copy.
    ++m_queued;
    const LcUFileURLStatusData copy = *status;
    QMetaObject::invokeMethod(
        application, [type, copy] { Show(type, copy); }, Qt::QueuedConnection);
}

#pragma once
// LcPreviewManager: the application's shared preview. A window whose style
// has bit 0x8000000 shows no preview of its own: its rendering goes to one
// frame window holding a single preview widget, which the manager makes on
// the first request and hands to every such window after. The frame goes
// when the user closes it, when a request names another parent, or with
// the manager; the next request then makes a new one. The manager renders
// nothing itself.
#include <QPointer>
#include <QWidget>

#include <memory>

class LcFrameWindow;
class LcWidgetPreview;

class LcPreviewManager
{
public:
    // The framework style bit of a window that shows its rendering in the
    // shared preview.
    static constexpr unsigned long long kSharedPreview = 0x8000000;

    LcPreviewManager();
    virtual ~LcPreviewManager();
    LcPreviewManager(const LcPreviewManager &) = delete;
    LcPreviewManager &operator=(const LcPreviewManager &) = delete;

    // The preview frame, made when there is none (or its parent differs),
    // with its preview in *preview; null when it cannot be made.
    LcFrameWindow *GetAppPreview(LcWidgetPreview **preview, QWidget *parent);
    // Forgets the frame when it is the preview frame: it is being destroyed
    // (the application's frame destruction tells the manager), and the next
    // request makes a new one. 0.
    unsigned ForgetFrame(LcFrameWindow *frame);

private:
    void Drop();

    std::unique_ptr<LcFrameWindow> m_frame;
    std::unique_ptr<LcWidgetPreview> m_preview;
    // The frame's window, which the user may close, and the watcher that
    // notes the close.
    QPointer<QWidget> m_window;
    std::unique_ptr<QObject> m_closeWatch;
    bool m_closed = false;
    // The frame is being destroyed by the application.
    bool m_forgotten = false;
};

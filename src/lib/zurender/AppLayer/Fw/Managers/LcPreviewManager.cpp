#include "Managers/LcPreviewManager.h"

#include "Api/LcApplication.h"
#include "Api/LcFrameWindow.h"
#include "Api/LcFwTypes.h"
#include "Widgets/LcWidgetPreview.h"

#include <QEvent>

#include <functional>
#include <new>

namespace
{
// The frame: visible, resizable, split fractions, status bar shown and the
// framework's bits 0x200000 and 0x800000.
constexpr unsigned long long kFrameStyle = 0xA90021;
// The preview's style in the frame.
constexpr unsigned long long kPreviewStyle = 609;

// Calls back when the watched window is closed: a closed frame window is
// only hidden, and the next request makes a new frame.
class CloseWatch : public QObject
{
public:
    explicit CloseWatch(std::function<void()> closed) : m_closed(std::move(closed)) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            m_closed();
        return false;
    }

private:
    std::function<void()> m_closed;
};
} // namespace

LcPreviewManager::LcPreviewManager() = default;

LcPreviewManager::~LcPreviewManager()
{
    Drop();
}

void LcPreviewManager::Drop()
{
    LcApplication *app = LfApp();
    if (!m_forgotten) {
        if (m_preview && app && app->IsWidgetValid(m_preview.get()))
            app->DestroyWidget(m_preview.get());
        if (m_frame && app && app->IsFrameValid(m_frame.get()))
            app->DestroyFrame(m_frame.get());
    }
    m_preview.reset();
    m_frame.reset();
    m_window.clear();
    m_closeWatch.reset();
    m_closed = false;
    m_forgotten = false;
}

unsigned LcPreviewManager::ForgetFrame(LcFrameWindow *frame)
{
    // The frame is being destroyed: the manager keeps the handles until the
    // next request or its own end, but destroys nothing through them.
    if (frame && frame == m_frame.get())
        m_forgotten = true;
    return 0;
}

LcFrameWindow *LcPreviewManager::GetAppPreview(LcWidgetPreview **preview, QWidget *parent)
{
    if (preview)
        *preview = nullptr;
    LcApplication *app = LfApp();
    if (!app)
        return nullptr;
    // A frame the user closed, or one under another parent, goes.
    if (m_frame && (m_closed || m_forgotten || !m_window || m_window->parentWidget() != parent))
        Drop();
    if (m_frame) {
        if (preview)
            *preview = m_preview.get();
        return m_frame.get();
    }
    auto frame = std::unique_ptr<LcFrameWindow>(new LcFrameWindow(LcFrameWindow::kFrameType));
    if (!frame || LcFw::Failed(frame->Create(parent, "", kFrameStyle)))
        return nullptr;
    auto widget = std::unique_ptr<LcWidgetPreview>(new LcWidgetPreview);
    if (!widget || LcFw::Failed(widget->Create(frame->GetWindow(), "", kPreviewStyle)) ||
        LcFw::Failed(frame->AddWidget(widget.get(), nullptr, 0, 1, 0))) {
        if (widget && app->IsWidgetValid(widget.get()))
            app->DestroyWidget(widget.get());
        app->DestroyFrame(frame.get());
        return nullptr;
    }
    m_frame = std::move(frame);
    m_preview = std::move(widget);
    m_window = m_frame->GetWindow();
    m_closeWatch = std::make_unique<CloseWatch>([this] { m_closed = true; });
    m_window->installEventFilter(m_closeWatch.get());
    m_preview->FitToWindow(1);
    // The host places the frame.
    m_frame->MoveWindow(0, 0, 0, 0, 1);
    m_frame->SetActive(1, 0);
    if (preview)
        *preview = m_preview.get();
    return m_frame.get();
}

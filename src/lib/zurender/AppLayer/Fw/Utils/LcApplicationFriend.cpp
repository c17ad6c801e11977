#include "Utils/LcApplicationFriend.h"

#include "Api/LcApplication.h"
#include "Api/LcApplicationWindow.h"
#include "Api/LcDialogWindow.h"
#include "Api/LcFrameWindow.h"
#include "Api/LcWidget.h"
#include "CWidgets/LcCWnd.h"
#include "DialogWnd/LcDialogWnd.h"
#include "Managers/LcPreviewManager.h"
#include "Managers/LcWndMgr.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"
#include "lisystem.h"

#include <QLabel>
#include <QPoint>
#include <QVBoxLayout>

#include <cstdint>
#include <type_traits>

namespace
{
// Set while a destruction of the kind runs.
bool g_dialogBusy = false, g_frameBusy = false, g_widgetBusy = false;

// Style bits that make a handle go with its window.
constexpr unsigned long long kDialogAutoDelete = 0x100, kFrameAutoDelete = 0x40, kWidgetAutoDelete = 0x100;

// Clears a busy flag when the scope ends.
struct Busy
{
    explicit Busy(bool &flag) : flag(flag) { flag = true; }
    ~Busy() { flag = false; }
    bool &flag;
};

// The help pop-up: one plain widget with the text, and OK.
class HelpDialog : public LcDialogWindow
{
public:
    HelpDialog(const char *text, QPoint point) : m_text(QString::fromUtf8(text ? text : "")), m_point(point)
    {}
    unsigned AddModalWidgets() override
    {
        auto *window = new LcCWnd(GetWindow());
        auto *label = new QLabel(m_text, window);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto *layout = new QVBoxLayout(window);
        layout->addWidget(label);
        m_widget.SetWindow(window);
        m_widget.SetStyle(LcWndMgr::kWidgetShown);
        unsigned result = AddWidget(&m_widget, nullptr, 0, 0, 0.0);
        result |= ShowWidgetOutline(0);
        result |= SetButtonConf(LcDialogWnd::kShowOk);
        QWidget *dialog = GetWindow();
        dialog->setWindowFlags(dialog->windowFlags() | Qt::FramelessWindowHint);
        dialog->setGeometry(m_point.x(), m_point.y(), LcApplicationFriend::kHelpSize,
                            LcApplicationFriend::kHelpSize);
        return result;
    }

private:
    QString m_text;
    QPoint m_point;
    LcWidget m_widget{11};
};
} // namespace

void *LcApplicationFriend::operator new(std::size_t size)
{
    return LiAllocate(size);
}

void LcApplicationFriend::operator delete(void *block)
{
    LiDeallocate(block);
}

// Destroys the handle of a dialog or frame window: Handle is its class,
// list the application's list of them.
template <class Handle, class List>
unsigned LcApplicationFriend::DestroyTopLevel(LcApplication *app, List *list, QWidget *window, bool &busyFlag,
                                              unsigned long long autoDeleteBit, const char *who)
{
    if (!window || !list) {
        app->Notify(8021, reinterpret_cast<void *>(std::uintptr_t{1}), const_cast<char *>(who), nullptr);
        return 0x40000002;
    }
    auto *node =
        list->Find([window](const LcApplication::WindowRecord &r) { return r.window.data() == window; });
    if (busyFlag || !node)
        return 0;
    Busy busy(busyFlag);
    auto *handle = static_cast<Handle *>(node->record.object);
    if constexpr (std::is_same_v<Handle, LcFrameWindow>) {
        // The shared preview's frame going this way is not the manager's
        // to destroy any more.
        if (LcPreviewManager *previews = app->GetPreviewManager())
            previews->ForgetFrame(handle);
    }
    list->Remove(node);
    const bool autoDelete = handle->GetStyle() & autoDeleteBit;
    handle->Reset();
    if (autoDelete)
        delete handle;
    return 0;
}

unsigned LcApplicationFriend::DestroyDialog(LcApplication *app, QWidget *window)
{
    LcResourceScope scope;
    if (!app || !app->m_initialised)
        return 0x40000082;
    return DestroyTopLevel<LcDialogWindow>(app, app->m_dialogs, window, g_dialogBusy, kDialogAutoDelete,
                                           "LcApplicationFriend::DestroyDialog");
}

unsigned LcApplicationFriend::DestroyFrame(LcApplication *app, QWidget *window)
{
    LcResourceScope scope;
    if (!app || !app->m_initialised)
        return 0x40000082;
    return DestroyTopLevel<LcFrameWindow>(app, app->m_frames, window, g_frameBusy, kFrameAutoDelete,
                                          "LcApplicationFriend::DestroyFrame");
}

unsigned LcApplicationFriend::DestroyWidget(LcApplication *app, QWidget *window)
{
    LcResourceScope scope;
    if (!app || !app->m_initialised)
        return 0x40000082;
    if (!window || !app->m_widgets)
        return 0x40000002;
    auto *node = app->m_widgets->Find(
        [window](const LcApplication::WidgetRecord &r) { return r.window.data() == window && r.state == 0; });
    if (g_widgetBusy || !node)
        return 0;
    Busy busy(g_widgetBusy);
    node->record.state = 2;
    LcWidget *widget = node->record.widget;
    const bool autoDelete = widget && (widget->GetStyle() & kWidgetAutoDelete);
    if (autoDelete)
        node->record.widget = nullptr;
    // The record goes before the handle does: a handle takes its own record
    // out when it is destroyed, and the node would be written after that.
    // While the application walks its widgets the record stays, marked
    // destroyed, for the walk to skip and remove.
    app->m_widgetIndex.erase(widget);
    if (app->m_broadcastRunning)
        node->record.state = 1;
    else
        app->m_widgets->Remove(node);
    if (autoDelete)
        delete widget;
    return 0;
}

unsigned LcApplicationFriend::ApplicationHelp(LcApplication *app, const QPoint *point, unsigned id,
                                              const char *text)
{
    LcResourceScope scope;
    if (!text)
        text = LfGetWidgetHelpString(id, -1);
    HelpDialog help(text, point ? *point : QPoint());
    QWidget *owner = app ? app->GetApplicationWindow() : nullptr;
    // Visible, split by fractions, no widget outline; modal.
    if (LcFw::Failed(help.Create(owner, "", 0xB10001)))
        return 0;
    help.SetActive(1, 1);
    return 0;
}

#include "Api/LcApplication.h"
#include "Api/LfCreateDialogBasic.h"
#include "Api/LfCreateFrameBasic.h"

#include "Api/LcApplicationWindow.h"
#include "Api/LcCallBackHandler.h"
#include "Api/LcDialogWindow.h"
#include "Api/LcFrameWindow.h"
#include "Api/LcFwMessageEvent.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "CWidgets/LcCWnd.h"
#include "CWidgets/LcCWndContainer.h"
#include "CWidgets/LcDropZone.h"
#include "CWidgets/LcPreview.h"
#include "Managers/LcPreviewManager.h"
#include "Misc/LcBar.h"
#include "OLE/LcOleMoveServer.h"
#include "CWidgets/LcTreeList.h"
#include "CWidgets/LcButtons.h"
#include "CWidgets/LcControlBar.h"
#include "CWidgets/LcEntityExplorer.h"
#include "CWidgets/LcName.h"
#include "CWidgets/LcTextAndImage.h"
#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeCtrl.h"
#include "DbgFw/LfDialogEntity.h"
#include "DbgFw/LfFrameEntity.h"
#include "DbgFw/LfWidgetEntity.h"
#include "CWidgets/LcPropertyPageContainer.h"
#include "CWidgets/LcPropertySheet.h"
#include "Dialogs/LcDialog.h"
#include "Dialogs/LcPropertyPage.h"
#include "OLE/LfOleDataSource.h"
#include "Utils/LcApplicationData.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfNotifyCallback.h"
#include "Utils/LfTexts.h"
#include "limemman.h"
#include "lisesman.h"
#include "sn_api.h"
#include "lisystem.h"

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
#include <new>
#include <sched.h>

namespace
{

LcApplication *g_app = nullptr;

// The kit's session manager and OpenGL renderer module numbers.
constexpr LtNat32 kSessionManagerModule = 23, kOpenGLModule = 111;
constexpr LtNat32 kControlDataLibrary = 0x170007, kControlNotify = 0x170003;

constexpr int kMetricDefaults[LcApplication::kMetricCount] = {3, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};

void *Word(uintptr_t value)
{
    return reinterpret_cast<void *>(value);
}

char *CopyName(const char *name)
{
    const std::size_t length = name ? std::strlen(name) : 0;
    auto *copy = static_cast<char *>(LiAllocate(length + 1));
    if (copy) {
        if (length)
            std::memcpy(copy, name, length);
        copy[length] = 0;
    }
    return copy;
}

// Creators of the built-in types whose windows later parts bring: they
// answer the "not available" word until then, each with its register's
// creator signature.
long WidgetNotYetBuilt(LcWidget *, void *, const char *, unsigned, unsigned, unsigned)
{
    return 0x40000002;
}

struct BuiltIn
{
    unsigned kind;
    unsigned short id;
    int nameKey;
};
constexpr BuiltIn kBuiltIns[] = {
    {LcFw::kWidgetRegister, 6, 8127},  {LcFw::kWidgetRegister, 5, 8128},  {LcFw::kWidgetRegister, 10, 8129},
    {LcFw::kWidgetRegister, 7, 8130},  {LcFw::kWidgetRegister, 8, 8131},  {LcFw::kWidgetRegister, 9, 8132},
    {LcFw::kWidgetRegister, 11, 8133}, {LcFw::kWidgetRegister, 12, 8134}, {LcFw::kWidgetRegister, 13, 8135},
    {LcFw::kWidgetRegister, 14, 8136}, {LcFw::kWidgetRegister, 15, 8137}, {LcFw::kWidgetRegister, 16, 8138},
    {LcFw::kWidgetRegister, 18, 8164}, {LcFw::kWidgetRegister, 19, 8166}, {LcFw::kWidgetRegister, 20, 8167},
    {LcFw::kWidgetRegister, 21, 8169}, {LcFw::kFrameRegister, 800, 8154}, {LcFw::kDialogRegister, 600, 8155},
};

// Children of the "Application" entity: the debug entities of the live
// dialogs, then of the live frames, then of the widgets that stand in no
// framework window. data is the application.
int ApplicationChildren(void *, void *data, void *, LtNat32, _LtEntityRef **list)
{
    auto *app = static_cast<LcApplication *>(data);
    if (!app || app != LfApp() || !list)
        return 0;
    int count = 0;
    const auto add = [&](_LtEntity *entity) {
        if (entity) {
            *list = LiEntityRefPrepend(*list, entity);
            ++count;
        }
    };
    for (QWidget *window : app->LiveDialogWindows())
        if (LcDialogWindow *dialog = app->DialogFromWinObject(window))
            add(dialog->GetEntityRep());
    for (QWidget *window : app->LiveFrameWindows())
        if (LcFrameWindow *frame = app->FrameFromWinObject(window))
            add(frame->GetEntityRep());
    // A widget inside a framework window, however deep in plain windows,
    // is listed under that window's entity instead.
    const auto inFramework = [app](QWidget *window) {
        for (QWidget *up = window->parentWidget(); up; up = up->parentWidget())
            if (app->DialogFromWinObject(up) || app->FrameFromWinObject(up) || app->WidgetFromWinObject(up))
                return true;
        return false;
    };
    for (QWidget *window : app->LiveWidgetWindows()) {
        if (inFramework(window))
            continue;
        if (LcWidget *widget = app->WidgetFromWinObject(window))
            add(widget->GetEntityRep());
    }
    return count;
}

} // namespace

void *LcApplication::operator new(std::size_t size)
{
    if (void *block = LiAllocate(size))
        return block;
    throw std::bad_alloc();
}

void LcApplication::operator delete(void *block)
{
    if (block)
        LiDeallocate(block);
}

LcApplication::LcApplication() = default;

LcApplication::~LcApplication()
{
    // Terminate has freed everything; a failed start leaves nothing either.
}

// ---------------------------------------------------------------------------
// Start and end

unsigned LcApplication::Initialise()
{
    if (m_initialised)
        return 0;
    // Pinning every thread to one processor slows the whole host: only when
    // the host asks for it.
    if (const char *pin = std::getenv("TK_FW_PIN_CPU"); pin && std::strcmp(pin, "1") == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(0, &set);
        sched_setaffinity(0, sizeof set, &set);
    }
    m_metrics = static_cast<int *>(LiAllocate(sizeof(int) * kMetricCount));
    if (!m_metrics)
        return LcFw::kNoMemory;
    std::memcpy(m_metrics, kMetricDefaults, sizeof kMetricDefaults);
    m_initialised = 1;

    m_entityClass = LiEntityClassCreate("FW application");
    if (m_entityClass) {
        LiEntityClassSetCallBack(m_entityClass, 5, reinterpret_cast<LtFunc>(ApplicationChildren));
        // The debug classes of the framework's windows, in this order; the
        // first that cannot be made ends the registration.
        for (LcDebugEntityClass *debug : {&LfFrameEntity(), &LfDialogEntity(), &LfWidgetEntity()})
            if (debug->Register() & 2)
                break;
        m_entity = LiEntityCreate("Application", m_entityClass, this);
    }

    m_dialogs = new (std::nothrow) WindowList;
    m_frames = new (std::nothrow) WindowList;
    m_widgets = new (std::nothrow) WidgetList;
    m_dialogTypes = new (std::nothrow) TypeList;
    m_frameTypes = new (std::nothrow) TypeList;
    m_widgetTypes = new (std::nothrow) TypeList;
    m_menuFuncs = new (std::nothrow) MenuList;
    m_defaultCallBack = new (std::nothrow) LcCallBackHandler;
    m_previewManager = new (std::nothrow) LcPreviewManager;
    try {
        m_defaultAppData = new LcApplicationData;
    } catch (const std::bad_alloc &) {
        return LcFw::kNoMemory;
    }
    if (!m_dialogs || !m_frames || !m_widgets || !m_dialogTypes || !m_frameTypes || !m_widgetTypes ||
        !m_menuFuncs || !m_defaultCallBack)
        return LcFw::kNoMemory;

    unsigned result = RegisterBuiltInTypes();
    // The hidden application window: the owner of clipboard work and the
    // online-help mode.
    m_window = new (std::nothrow) LcApplicationWindow;
    if (!m_window)
        result |= LcFw::kNoMemory;
    if (result == 0)
        result |= InitialiseRenderer();
    m_initialised = result == 0 ? 1 : 0;
    return result;
}

unsigned LcApplication::RegisterBuiltInTypes()
{
    unsigned result = 0;
    for (const BuiltIn &row : kBuiltIns) {
        std::string name;
        LfGetNotifyResourceString(row.nameKey, name);
        // The plain window, the containers, the sheet, the page and the
        // framework dialog are here, with the dialog and frame host
        // windows; the others come with their controls.
        void (*create)(void) = reinterpret_cast<void (*)(void)>(WidgetNotYetBuilt);
        if (row.kind == LcFw::kWidgetRegister && row.id == 11)
            create = reinterpret_cast<void (*)(void)>(LcCWnd::CreateForWidget);
        else if (row.kind == LcFw::kWidgetRegister && row.id == 8)
            create = reinterpret_cast<void (*)(void)>(LcPropertySheet::CreateForWidget);
        else if (row.kind == LcFw::kWidgetRegister && row.id == 12)
            create = reinterpret_cast<void (*)(void)>(LcCWndContainer::CreateForWidget);
        else if (row.kind == LcFw::kWidgetRegister && row.id == 13)
            create = reinterpret_cast<void (*)(void)>(LcPropertyPageContainer::CreateForWidget);
        else if (row.kind == LcFw::kWidgetRegister && row.id == 9)
            create = reinterpret_cast<void (*)(void)>(LcPropertyPage::CreateForWidget);
        else if (row.kind == LcFw::kWidgetRegister && row.id == 14)
            create = reinterpret_cast<void (*)(void)>(LcDialog::CreateForWidget);
        else if (row.kind == LcFw::kWidgetRegister && row.id == 5)
            create = reinterpret_cast<void (*)(void)>(LcListCtrl::CreateForWidget);
        else if (row.kind == LcFw::kWidgetRegister && row.id == 6)
            create = reinterpret_cast<void (*)(void)>(LcTreeCtrl::CreateForWidget);
        else if (row.kind == LcFw::kWidgetRegister && row.id == 16)
            create = reinterpret_cast<void (*)(void)>(LcDropZone::CreateForWidget);
        else if (row.kind == LcFw::kWidgetRegister && row.id == 7)
            create = reinterpret_cast<void (*)(void)>(LcPreview::CreateForWidget);
        else if (row.kind == LcFw::kWidgetRegister && row.id == 10)
            create = reinterpret_cast<void (*)(void)>(LcTreeList::CreateForWidget);
        else if (row.kind == LcFw::kWidgetRegister && row.id == 15)
            create = reinterpret_cast<void (*)(void)>(LcEntityExplorer::CreateForWidget);
        else if (row.kind == LcFw::kWidgetRegister && row.id == 21)
            create = reinterpret_cast<void (*)(void)>(LcControlBar::CreateForWidget);
        else if (row.kind == LcFw::kWidgetRegister && row.id == 18)
            create = reinterpret_cast<void (*)(void)>(LcName::CreateForWidget);
        else if (row.kind == LcFw::kWidgetRegister && row.id == 19)
            create = reinterpret_cast<void (*)(void)>(LcButtons::CreateForWidget);
        else if (row.kind == LcFw::kWidgetRegister && row.id == 20)
            create = reinterpret_cast<void (*)(void)>(LcTextAndImage::CreateForWidget);
        else if (row.kind == LcFw::kDialogRegister && row.id == 600)
            create = reinterpret_cast<void (*)(void)>(LfCreateDialogBasic);
        else if (row.kind == LcFw::kFrameRegister && row.id == 800)
            create = reinterpret_cast<void (*)(void)>(LfCreateFrameBasic);
        result |= RegisterObject(row.kind, row.id, create, name.c_str());
    }
    return result;
}

unsigned LcApplication::Terminate()
{
    // The renderer reads the metrics while it renders: it goes first. The
    // clipboard set holds reference entities of the kit: they go next.
    TerminateRenderer();
    // The shared preview frame goes while the window lists are whole.
    delete m_previewManager;
    m_previewManager = nullptr;
    LfReleaseCutEntities();
    delete m_defaultAppData;
    m_defaultAppData = nullptr;
    m_appData = nullptr;
    LiDeallocate(m_metrics);
    m_metrics = nullptr;
    if (m_entity)
        LiEntityDestroy(m_entity);
    m_entity = nullptr;

    // Windows still registered are destroyed; a record whose destruction
    // fails is removed directly so the walk ends.
    if (m_dialogs) {
        while (WindowList::Node *node = m_dialogs->Head()) {
            auto *dialog = static_cast<LcDialogWindow *>(node->record.object);
            if (LcFw::Failed(DestroyDialog(dialog)) || m_dialogs->Head() == node)
                m_dialogs->Remove(node);
        }
    }
    if (m_frames) {
        while (WindowList::Node *node = m_frames->Head()) {
            auto *frame = static_cast<LcFrameWindow *>(node->record.object);
            if (LcFw::Failed(DestroyFrame(frame)) || m_frames->Head() == node)
                m_frames->Remove(node);
        }
    }
    if (m_widgets) {
        while (WidgetList::Node *node = m_widgets->Head()) {
            LcWidget *widget = node->record.widget;
            DestroyWidget(widget);
            if (m_widgets->Head() == node)
                RemoveWidgetNode(node);
        }
    }
    delete m_window;
    m_window = nullptr;
    delete m_dialogs;
    delete m_frames;
    delete m_widgets;
    m_dialogs = m_frames = nullptr;
    m_widgets = nullptr;
    m_widgetIndex.clear();
    m_wrappedWindows.clear();

    delete m_defaultCallBack;
    m_defaultCallBack = nullptr;
    m_hostCallBack = nullptr;

    for (TypeList *list : {m_dialogTypes, m_frameTypes, m_widgetTypes}) {
        if (!list)
            continue;
        for (auto *node = list->Head(); node; node = list->Next(node))
            LiDeallocate(node->record.name);
        delete list;
    }
    m_dialogTypes = m_frameTypes = m_widgetTypes = nullptr;
    delete m_menuFuncs;
    m_menuFuncs = nullptr;

    unsigned result = 0;
    for (LcDebugEntityClass *debug : {&LfFrameEntity(), &LfDialogEntity(), &LfWidgetEntity()})
        result |= debug->Release();
    if (m_entityClass)
        result |= LiEntityClassDestroy(m_entityClass);
    m_entityClass = nullptr;
    m_initialised = 0;
    return result;
}

unsigned LfInitialise(unsigned flags)
{
    LcResourceScope scope;
    if (g_app) {
        g_app->Notify(LcFw::kNoticeStartUp, nullptr, nullptr, nullptr);
        return LcFw::kFailed;
    }
    if (LiModuleIsInitialised(kSessionManagerModule, 0) != 0) {
        LiInstallModule(LiEntrySessionManager);
        if (const LtStatus status = LiSystemStart(); status & 2)
            return status;
        if (const char *root = std::getenv("LI_TESSALY_DIR")) {
            const LtData value = RlDataText(root);
            LiControlSet(kControlDataLibrary, &value);
        }
    }
    LtData callback{};
    callback.type = LtTypeFunc;
    callback.value.func = reinterpret_cast<LtFunc>(LfNotifyCallback);
    LiControlSet(kControlNotify, &callback);
    if (const LtStatus status = LiSessionManagerInitialise(flags); status & 2)
        return status;

    LcApplication *app = nullptr;
    try {
        app = new LcApplication;
    } catch (const std::bad_alloc &) {
        return LcFw::kNoMemory;
    }
    g_app = app;
    const unsigned result = app->Initialise();
    if (result & 2) {
        app->Notify(LcFw::kNoticeStartUp, nullptr, nullptr, nullptr);
        const unsigned end = app->Terminate();
        delete app;
        g_app = nullptr;
        return result | end;
    }
    return result;
}

unsigned LfTerminate()
{
    LcResourceScope scope;
    if (!g_app)
        return LcFw::kFailed;
    const unsigned result = g_app->Terminate();
    delete g_app;
    g_app = nullptr;
    // The move server's socket goes with the framework, so no stale socket
    // is left in the runtime folder when the program ends.
    LcOleMoveServer::StopIfMade();
    return result;
}

LcApplication *LfApp()
{
    return g_app;
}

unsigned LfIdle()
{
    LcResourceScope scope;
    return g_app ? g_app->ProcessIdle() : LcFw::kNotReady;
}

void *LfGetTempWinObject(void *window)
{
    LcResourceScope scope;
    return g_app ? window : nullptr;
}

// ---------------------------------------------------------------------------
// Metrics

unsigned LcApplication::SetMetrics(unsigned index, int value)
{
    LcResourceScope scope;
    if (!m_metrics)
        return LcFw::kNotReady;
    if (value < 0 || index == 2 || index >= kMetricCount)
        return Report(1, "LcApplication::SetMetric");
    m_metrics[index] = value;
    return 0;
}

int LcApplication::GetMetrics(unsigned index) const
{
    LcResourceScope scope;
    if (!m_metrics || index >= kMetricCount)
        return -1;
    if (index == 2)
        return LiModuleIsInitialised(kOpenGLModule, 1) == 0 ? 1 : 0;
    return m_metrics[index];
}

// ---------------------------------------------------------------------------
// Reports

unsigned LcApplication::Report(unsigned argument, const char *who)
{
    Notify(LcFw::kNoticeArgument, Word(argument), const_cast<char *>(who), nullptr);
    return LcFw::kFailed;
}

unsigned LcApplication::Notify(unsigned messageId, void *a, void *b, void *c)
{
    LcResourceScope scope;
    if (!m_initialised)
        return LcFw::kNotReady;
    // The catalogue's texts take the arguments in these types.
    LtData arguments[3] = {};
    LtNat32 count = 0;
    switch (messageId) {
    case LcFw::kNoticeArgument:
        arguments[0] = RlDataNat32(static_cast<LtNat32>(reinterpret_cast<uintptr_t>(a)), LtTypeInt32);
        arguments[1] = RlDataText(b ? static_cast<const char *>(b) : "");
        count = 2;
        break;
    case LcFw::kNoticeNoCreator:
    case 8019:
    case 8020:
    case LcFw::kNoticeWidgetTaken:
    case LcFw::kNoticeFrameTaken:
    case LcFw::kNoticeDialogTaken:
        arguments[0] = RlDataNat32(static_cast<LtNat32>(reinterpret_cast<uintptr_t>(a)), LtTypeInt32);
        count = 1;
        break;
    case LcFw::kNoticeStartUp:
        break;
    case 8001:
    case 8002:
    case 8007:
    case 8008:
    case 8009:
    case 8026:
    case 8027:
    case 8028:
    case 8029:
    case 8153:
        arguments[0] = RlDataText(a ? static_cast<const char *>(a) : "");
        count = 1;
        break;
    default:
        arguments[0] = RlDataPointer(a);
        arguments[1] = RlDataPointer(b);
        arguments[2] = RlDataPointer(c);
        count = 3;
        break;
    }
    LtData response{};
    const LtStatus status = LiSessionNotify(nullptr, 3, messageId, &response, count, arguments);
    return status == 5 ? LcFw::kFailed : 0;
}

// ---------------------------------------------------------------------------
// Lookups and validity

LcApplication::WindowList::Node *LcApplication::FindWindow(WindowList *list, const void *object) const
{
    return list ? list->Find([object](const WindowRecord &r) { return r.object == object; }) : nullptr;
}

LcDialogWindow *LcApplication::DialogFromWinObject(void *window)
{
    if (!window)
        Report(1, "LcApplication::DialogFromWinHandle");
    if (!m_initialised || !window)
        return nullptr;
    auto *node = m_dialogs->Find([window](const WindowRecord &r) { return r.window.data() == window; });
    return node ? static_cast<LcDialogWindow *>(node->record.object) : nullptr;
}

LcFrameWindow *LcApplication::FrameFromWinObject(void *window)
{
    if (!window)
        Report(1, "LcApplication::FrameFromWinObject");
    if (!m_initialised || !window)
        return nullptr;
    auto *node = m_frames->Find([window](const WindowRecord &r) { return r.window.data() == window; });
    return node ? static_cast<LcFrameWindow *>(node->record.object) : nullptr;
}

LcWidget *LcApplication::WidgetFromWinObject(void *window)
{
    if (!window)
        Report(1, "LcApplication::WidgetFromWinObject");
    if (!m_initialised || !window)
        return nullptr;
    auto *node = m_widgets->Find([window](const WidgetRecord &r) { return r.window.data() == window; });
    if (node)
        return node->record.widget;
    for (const auto &[widget, wrapped] : m_wrappedWindows)
        if (wrapped == window)
            return widget;
    return nullptr;
}

int LcApplication::IsDialogValid(LcDialogWindow *dialog)
{
    if (!dialog) {
        Report(1, "LcApplication::IsDialogValid");
        return 0;
    }
    WindowList::Node *node = m_initialised ? FindWindow(m_dialogs, dialog) : nullptr;
    return node && node->record.window && node->record.window.data() == dialog->GetWindow();
}

int LcApplication::IsFrameValid(LcFrameWindow *frame)
{
    if (!frame) {
        Report(1, "LcApplication::IsFrameValid");
        return 0;
    }
    WindowList::Node *node = m_initialised ? FindWindow(m_frames, frame) : nullptr;
    return node && node->record.window && node->record.window.data() == frame->GetWindow();
}

int LcApplication::IsWidgetValid(LcWidget *widget)
{
    if (!widget) {
        Report(1, "LcApplication::IsWidgetValid");
        return 0;
    }
    if (!m_initialised)
        return 0;
    const auto found = m_widgetIndex.find(widget);
    if (found == m_widgetIndex.end())
        return 0;
    WidgetList::Node *node = found->second;
    if (node->record.state == 0 && node->record.window)
        return 1;
    // A record that fails the test leaves the list, unless a broadcast is
    // walking it; the broadcast removes it when its widget pass ends.
    if (!m_broadcastRunning)
        RemoveWidgetNode(node);
    else
        node->record.state = 1;
    return 0;
}

// ---------------------------------------------------------------------------
// Registration of live windows

unsigned LcApplication::AddWindow(WindowList *list, void *object, QWidget *window, const char *who)
{
    if (!m_initialised || !object || !window)
        return Report(1, who);
    // A record whose window is gone is stale (the window went without the
    // framework): the handle may be registered again.
    WindowList::Node *node = FindWindow(list, object);
    if (node && node->record.window)
        return LcFw::kFailed;
    if (!node)
        node = list->Append();
    if (!node)
        return LcFw::kNoMemory;
    node->record.object = object;
    node->record.window = window;
    return 0;
}

unsigned LcApplication::AddDialog(LcDialogWindow *dialog)
{
    LcResourceScope scope;
    return AddWindow(m_dialogs, dialog, dialog ? dialog->GetWindow() : nullptr, "LcApplication::AddDialog");
}

unsigned LcApplication::AddFrame(LcFrameWindow *frame)
{
    LcResourceScope scope;
    if (!m_initialised)
        return LcFw::kNotReady;
    return AddWindow(m_frames, frame, frame ? frame->GetWindow() : nullptr, "LcApplication::AddFrame");
}

unsigned LcApplication::AddWidget(LcWidget *widget)
{
    LcResourceScope scope;
    if (!m_initialised)
        return LcFw::kNotReady;
    if (!widget || !widget->GetWindow())
        return LcFw::kFailed;
    WidgetList::Node *node = nullptr;
    if (const auto found = m_widgetIndex.find(widget); found != m_widgetIndex.end()) {
        node = found->second;
    } else {
        node = m_widgets->Append();
        if (!node)
            return LcFw::kNoMemory;
        m_widgetIndex.emplace(widget, node);
    }
    node->record.widget = widget;
    node->record.window = widget->GetWindow();
    node->record.container = widget->IsContainer() ? 1 : 0;
    node->record.state = 0;
    return 0;
}

void LcApplication::RemoveWidgetNode(WidgetList::Node *node)
{
    m_widgetIndex.erase(node->record.widget);
    m_widgets->Remove(node);
}

void LcApplication::SetWrappedWindow(LcWidget *widget, const QWidget *window)
{
    if (!widget)
        return;
    if (window)
        m_wrappedWindows[widget] = window;
    else
        m_wrappedWindows.erase(widget);
}

void LcApplication::WidgetWindowDestroyed(LcWidget *widget)
{
    m_wrappedWindows.erase(widget);
    if (!m_initialised)
        return;
    const auto found = m_widgetIndex.find(widget);
    if (found == m_widgetIndex.end())
        return;
    if (m_broadcastRunning)
        found->second->record.state = 1;
    else
        RemoveWidgetNode(found->second);
}

// ---------------------------------------------------------------------------
// Destruction: one destroy chain per window, then the window deletes itself
// when control is back in the event loop.

unsigned LcApplication::DestroyDialog(LcDialogWindow *dialog)
{
    LcResourceScope scope;
    if (!m_initialised || !dialog || !IsDialogValid(dialog))
        return Report(1, "LcApplication::DestroyDialogA");
    // The handle may keep its layout and placement while its window is
    // still its own.
    dialog->OnPreDestroyWindow();
    WindowList::Node *node = FindWindow(m_dialogs, dialog);
    QWidget *window = node->record.window.data();
    m_dialogs->Remove(node);
    window->hide();
    window->deleteLater();
    return 0;
}

unsigned LcApplication::DestroyFrame(LcFrameWindow *frame)
{
    LcResourceScope scope;
    if (!m_initialised)
        return LcFw::kNotReady;
    if (!frame || !IsFrameValid(frame))
        return Report(1, "LcApplication::DestroyFrameA");
    frame->OnPreDestroyWindow();
    WindowList::Node *node = FindWindow(m_frames, frame);
    QWidget *window = node->record.window.data();
    m_frames->Remove(node);
    window->hide();
    window->deleteLater();
    return 0;
}

unsigned LcApplication::DestroyWidget(LcWidget *widget)
{
    LcResourceScope scope;
    if (!m_initialised)
        return LcFw::kNotReady;
    if (!widget || !IsWidgetValid(widget))
        return LcFw::kFailed;
    WidgetList::Node *node = m_widgetIndex.at(widget);
    QWidget *window = node->record.window.data();
    node->record.state = 2;
    WidgetWindowDestroyed(widget);
    window->hide();
    window->deleteLater();
    return 0;
}

// ---------------------------------------------------------------------------
// Type registers

LcApplication::TypeList *LcApplication::Register(unsigned kind) const
{
    if (kind & LcFw::kWidgetRegister)
        return m_widgetTypes;
    if (kind & LcFw::kFrameRegister)
        return m_frameTypes;
    if (kind & LcFw::kDialogRegister)
        return m_dialogTypes;
    return nullptr;
}

unsigned LcApplication::RegisterObject(unsigned kind, unsigned short id, void (*create)(void),
                                       const char *name)
{
    LcResourceScope scope;
    if (!m_initialised)
        return LcFw::kNotReady;
    TypeList *list = Register(kind);
    if (!list || !create)
        return LcFw::kFailed;
    if (id <= 4)
        return Report(2, "LcApplication::RegisterObject");
    const auto has = [id](TypeList *l) { return l->Find([id](const TypeRecord &r) { return r.id == id; }); };
    unsigned taken = 0;
    if (has(m_widgetTypes))
        taken = LcFw::kNoticeWidgetTaken;
    else if (has(m_dialogTypes))
        taken = LcFw::kNoticeDialogTaken;
    else if (has(m_frameTypes))
        taken = LcFw::kNoticeFrameTaken;
    if (taken) {
        Notify(taken, Word(id), nullptr, nullptr);
        return LcFw::kFailed;
    }
    char *copy = CopyName(name);
    if (!copy)
        return LcFw::kNoMemory;
    TypeList::Node *node = list->Append();
    if (!node) {
        LiDeallocate(copy);
        return LcFw::kNoMemory;
    }
    node->record = TypeRecord{id, create, copy};
    return 0;
}

void (*LcApplication::GetCreateObjectFunc(unsigned kind, unsigned short id))(void)
{
    TypeList *list = m_initialised ? Register(kind) : nullptr;
    auto *node = list ? list->Find([id](const TypeRecord &r) { return r.id == id; }) : nullptr;
    return node ? node->record.create : nullptr;
}

int LcApplication::GetAvailableObjects(unsigned kind, LtWinfo **out)
{
    TypeList *list = m_initialised ? Register(kind) : nullptr;
    if (!list || !out || list->Count() == 0)
        return 0;
    auto *array = static_cast<LtWinfo *>(LiAllocate(sizeof(LtWinfo) * list->Count()));
    if (!array)
        return 0;
    int n = 0;
    for (auto *node = list->Head(); node; node = list->Next(node))
        array[n++] = LtWinfo{node->record.id, node->record.create, node->record.name};
    *out = array;
    return n;
}

const char *LcApplication::GetObjectClassName(unsigned kind, unsigned id)
{
    TypeList *list = m_initialised ? Register(kind) : nullptr;
    auto *node = list ? list->Find([id](const TypeRecord &r) { return r.id == id; }) : nullptr;
    return node ? node->record.name : nullptr;
}

unsigned LcApplication::RegisterMenuFunc(MenuFunc function)
{
    if (!m_initialised)
        return LcFw::kNotReady;
    if (!function || m_menuFuncs->Find([function](MenuFunc f) { return f == function; }))
        return LcFw::kFailed;
    MenuList::Node *node = m_menuFuncs->Append();
    if (!node)
        return LcFw::kNoMemory;
    node->record = function;
    return 0;
}

unsigned LcApplication::InitiateOnlineHelp()
{
    if (!m_initialised || !m_window || m_metrics[7] == 0)
        return LcFw::kNotReady;
    m_window->StartHelpMode();
    return 0;
}

std::vector<QWidget *> LcApplication::LiveDialogWindows() const
{
    std::vector<QWidget *> windows;
    if (m_dialogs)
        for (auto *node = m_dialogs->Head(); node; node = m_dialogs->Next(node))
            if (node->record.window)
                windows.push_back(node->record.window.data());
    return windows;
}

std::vector<QWidget *> LcApplication::LiveFrameWindows() const
{
    std::vector<QWidget *> windows;
    if (m_frames)
        for (auto *node = m_frames->Head(); node; node = m_frames->Next(node))
            if (node->record.window)
                windows.push_back(node->record.window.data());
    return windows;
}

std::vector<QWidget *> LcApplication::LiveWidgetWindows() const
{
    std::vector<QWidget *> windows;
    if (m_widgets)
        for (auto *node = m_widgets->Head(); node; node = m_widgets->Next(node))
            if (node->record.state == 0 && node->record.window)
                windows.push_back(node->record.window.data());
    return windows;
}

// ---------------------------------------------------------------------------
// Handlers

LcCallBackHandler *LcApplication::GetCallBackHandler() const
{
    return m_hostCallBack ? m_hostCallBack : m_defaultCallBack;
}

LcCallBackHandler *LcApplication::SetCallBackHandler(LcCallBackHandler *handler)
{
    LcCallBackHandler *previous = m_hostCallBack;
    m_hostCallBack = handler;
    return previous;
}

// ---------------------------------------------------------------------------
// Broadcasts

unsigned LcApplication::Broadcast(unsigned kinds, unsigned id, void *record)
{
    unsigned result = 0;
    const auto send = [&](QWidget *window) {
        LcFwMessageEvent event(record, id);
        QCoreApplication::sendEvent(window, &event);
        result |= event.Result();
    };
    bool metDestroyed = false;
    if (kinds & (LcFw::kWidgets | LcFw::kContainers)) {
        m_broadcastRunning = 1;
        const bool containersOnly = !(kinds & LcFw::kWidgets);
        // A handler may add widgets while the walk runs: the walk stops at
        // the count it started with.
        const int count = m_widgets->Count();
        WidgetList::Node *node = m_widgets->Head();
        for (int i = 0; node && i < count; ++i, node = node->next) {
            WidgetRecord &r = node->record;
            if (r.state == 1)
                metDestroyed = true;
            if (r.state != 0 || !r.window)
                continue;
            if (containersOnly && !r.container)
                continue;
            send(r.window.data());
        }
        for (;;) {
            WidgetList::Node *gone = m_widgets->Find([](const WidgetRecord &w) { return w.state == 1; });
            if (!gone)
                break;
            metDestroyed = true;
            RemoveWidgetNode(gone);
        }
        m_broadcastRunning = 0;
    }
    const auto sendAll = [&](WindowList *list) {
        // Collect first: a handler may destroy a window of the list.
        std::vector<QPointer<QWidget>> targets;
        for (auto *node = list->Head(); node; node = list->Next(node))
            targets.push_back(node->record.window);
        for (const QPointer<QWidget> &window : targets)
            if (window)
                send(window.data());
    };
    if (kinds & (LcFw::kFrames | LcFw::kContainers))
        sendAll(m_frames);
    if (kinds & (LcFw::kDialogs | LcFw::kContainers))
        sendAll(m_dialogs);
    if (metDestroyed && (kinds & (LcFw::kWidgets | LcFw::kContainers))) {
        if (WidgetList::Node *stale = m_widgets->Find([](const WidgetRecord &w) { return !w.window; }))
            RemoveWidgetNode(stale);
    }
    return result;
}

unsigned LcApplication::SendGenMsgToAllOfType(unsigned kinds, unsigned id, void *param0, void *param1,
                                              void *param2)
{
    LcResourceScope scope;
    if (!m_initialised)
        return LcFw::kNotReady;
    LtMessageGeneral record{param0, param1, param2};
    return Broadcast(kinds, id & ~LcFw::kPosted, &record);
}

unsigned LcApplication::SendEntityMsgToAllOfType(unsigned kinds, unsigned id, _LtEntityRef *ref,
                                                 _LtEntity *entity, void *param1, void *param2)
{
    LcResourceScope scope;
    if (!m_initialised)
        return LcFw::kNotReady;
    _LtEntityRef *chain = (!ref && entity) ? LiEntityRefPrepend(nullptr, entity) : nullptr;
    LtMessageEntity record{ref ? ref : chain, param1, param2};
    const unsigned result = Broadcast(kinds, id & ~LcFw::kPosted, &record);
    if (chain)
        LiEntityRefDestroy(chain);
    return result;
}

unsigned LcApplication::AddEntity(_LtEntity *parent, _LtEntity *entity)
{
    return m_initialised
               ? SendGenMsgToAllOfType(LcFw::kWidgets, LcFwId::LFM_AddEntity, parent, entity, nullptr)
               : LcFw::kNotReady;
}

unsigned LcApplication::RemoveEntity(_LtEntity *parent, _LtEntity *entity)
{
    return m_initialised
               ? SendGenMsgToAllOfType(LcFw::kWidgets, LcFwId::LFM_RemoveEntity, parent, entity, nullptr)
               : LcFw::kNotReady;
}

unsigned LcApplication::ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags)
{
    return m_initialised ? SendGenMsgToAllOfType(LcFw::kWidgets, LcFwId::LFM_ExchangeEntity, oldEntity,
                                                 newEntity, Word(flags))
                         : LcFw::kNotReady;
}

unsigned LcApplication::DeleteEntity(_LtEntity *entity, void *name)
{
    if (!entity)
        return 0;
    if (!m_initialised)
        return LcFw::kNotReady;
    // Frames, dialogs and containers hear it twice, other widgets once.
    return SendGenMsgToAllOfType(LcFw::kFrames | LcFw::kDialogs | LcFw::kContainers, LcFwId::LFM_DeleteEntity,
                                 entity, name, nullptr) |
           SendGenMsgToAllOfType(LcFw::kFrames | LcFw::kWidgets | LcFw::kDialogs, LcFwId::LFM_DeleteEntity,
                                 entity, name, nullptr);
}

unsigned LcApplication::EntityChanged(_LtEntity *entity, unsigned flags)
{
    if (!m_initialised)
        return LcFw::kNotReady;
    if (m_metrics[10] != 0)
        return 0;
    return SendGenMsgToAllOfType(7, LcFwId::LFM_EntityChanged, entity, Word(flags), nullptr);
}

void *LcApplication::SetFont(void *font)
{
    void *previous = m_font;
    m_font = font;
    if (m_initialised)
        SendGenMsgToAllOfType(7, LcFwId::LFM_SetFont, font, nullptr, nullptr);
    return previous;
}

unsigned LcApplication::UpdateControls()
{
    if (!m_initialised)
        return LcFw::kNotReady;
    LcCallBackHandler *callBack = GetCallBackHandler();
    return callBack ? callBack->UpdateControls() : 0;
}

unsigned LcApplication::ProcessIdle()
{
    if (!m_initialised)
        return LcFw::kNotReady;
    // Application bars belong to no container: their command states are
    // refreshed here, as each container refreshes its own bars.
    LcBar::UpdateApplicationBars();
    return SendGenMsgToAllOfType(LcFw::kContainers, LcFwId::LFM_ProcessIdle, nullptr, nullptr, nullptr);
}

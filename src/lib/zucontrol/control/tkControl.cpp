// The control object: creation, its window's life and the plain members of
// its automation interface.
#include "control/tkControl.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <atomic>
#include <new>

#include "control/ControlAnimationHelper.h"
#include "control/ControlKernel.h"
#include "control/ControlProgress.h"
#include "control/ControlProgressStrip.h"
#include "control/ControlStartup.h"
#include "control/ControlView.h"
#include "control/tkControlModule.h"
#include "convert/LcOcomValueConvert.h"
#include "script/tkScriptActivity.h"
#include "error/LcUError.h"
#include "fragment/tkOaFragment.h"
#include "vector/LcLPos3f.h"
#include "lock/LcOcomLock.h"
#include "lock/LcOcomLockSet.h"
#include "plugin/LcOmGUIPlugin.h"
#include "plugin/LcOpPlugin.h"
#include "options/LcOpSelectProps.h"
#include "plugindb/LcOpDB.h"
#include "tool/LcOpKernelTool.h"
#include "resource/LcUResource.h"
#include "state/LcOpAutoLock.h"
#include "state/tkOpState.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"
#include "window/LcOmWindow.h"
#include "driver/LcNvNavDriver.h"
#include <QMenu>

namespace
{
// A text of ours (not a BSTR) in UTF-8.
std::string Utf8Of(const LcUWideString &text)
{
    // The length is passed along with the pointer, and a null string gives an empty result.
    return text.GetString() ? LcAuNarrow(text.GetString(), std::size_t(text.GetLength())) : std::string();
}

// Counts only controls that CreateInstance accepted, while the live count also includes a refused
// one until it is released.
std::atomic<int> g_instances{0};

// The part of the global properties the selection options live in.
constexpr unsigned kGlobalPropsPart = 0x4000;
constexpr const char *kLocalisationSet = "zucontrols_localise";
constexpr int kHardwareAccelerationCommand = 282;
// Dispatch identifiers of the persisted properties the sinks hear about.
constexpr DISPID kDispShowProgress = 1;
constexpr DISPID kDispLocalisationCode = 3;

// Answers a new string that the caller must free. Unset gives null; a set text without characters
// gives an empty BSTR, so a host can tell the two apart.
BSTR CopyBstr(const LcUWideString &text, bool isSet)
{
    if (!isSet)
        return nullptr;
    return SysAllocString(text.GetString() ? text.GetString() : reinterpret_cast<const OLECHAR *>(u""));
}

// Null and empty both become an empty text, which is why a property that must tell them apart
// keeps a flag beside its text.
LcUWideString FromBstr(BSTR value)
{
    return LcUWideString(value ? value : reinterpret_cast<const unsigned short *>(u""));
}

// The kernel's tool and paradigm codes.
constexpr int kToolSelect = 1;
// The user tools form one closed range, 2 to 4, which IsUserMode tests.
constexpr int kToolUserFirst = 2;
constexpr int kToolUserLast = 4;

// Whether value names one of the kernel's tools.
bool IsKernelTool(std::int32_t value)
{
    using Tool = LcOpKernelTool::Tool;
    // The enumeration has gaps, so each run of tools is tested by its ends. A tool added outside
    // these runs needs its own test here, or put_NavigationMode will refuse it.
    return (value >= Tool::eNORMAL && value <= Tool::eCUSTOM) || value == Tool::eADV_SELECT_BOX ||
           (value >= Tool::eREDLINE_PEN && value <= Tool::eREDLINE_ERASE) ||
           (value >= Tool::eMEASURE_POINT_TO_POINT && value <= Tool::eMEASURE_AREA);
}

// Registers the control's creator with the module when the library loads.
const bool kCreatorSet = [] {
    // Runs during static initialisation, so it may only register functions; the components start
    // later, inside CreateInstance.
    tkControlModule::SetCreator(CLSID_tkControl, tkControl::CreateInstance);
    tkControlModule::SetCreator(CLSID_tkOpState, [](REFIID iid, void **out) -> HRESULT {
        tkOpState *state = nullptr;
        HRESULT hr = tkOpState::CreateInstance(&state);
        if (hr != S_OK)
            return hr;
        // The query adds the caller's reference and the release drops the one from creation. If
        // the query fails, the release gives up the only reference held here.
        hr = state->QueryInterface(iid, out);
        state->Release();
        return hr;
    });
    return true;
}();
} // namespace

tkControl::tkControl()
    : LcAuDispatchImpl<ItkControl5>(kItkControl5Table), LcOcomErrorSource(CLSID_tkControl, IID_ItkControl),
      m_events(IID__ItkControlEvents), m_progress_msg(reinterpret_cast<const unsigned short *>(u"working..."))
{
    // The view and the progress are made before the control is counted: if either throws, the
    // destructor does not run and there is no count to take back.
    m_view = std::make_unique<ControlView>(this);
    m_progress = std::make_unique<ControlProgress>(this);
    AddLiveControl();
}

tkControl::~tkControl()
{
    // The window goes first because its teardown still uses the view and the progress.
    // TerminateControlModule comes last in the body, since it may stop the components that
    // teardown calls.
    DestroyControlWindow();
    m_progress.reset();
    m_view.reset();
    // A refused control never got this flag, so its destruction leaves the accepted one's count
    // alone.
    if (m_counted_instance)
        --g_instances;
    TerminateControlModule();
}

HRESULT tkControl::CreateInstance(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Must come before the constructor, which builds a view and a progress on top of the shared
    // components.
    InitialiseControlModule();
    tkControl *control = new (std::nothrow) tkControl();
    if (!control)
        return E_OUTOFMEMORY;
    // One control per process: a second one is refused and leaves the
    // first one's count as it was.
    if (++g_instances > 1) {
        // With one control in use the increment gives 2 and this puts it back to 1. The flag of
        // the refused object stays false, so its release below does not subtract again.
        --g_instances;
        LcUError::Log("Multiple instances of dynamic control denied\n");
        control->Release();
        return E_FAIL;
    }
    control->m_counted_instance = true;
    // The caller ends up with the query's reference alone; when the query fails, releasing the
    // creation reference destroys the control and frees the place for another.
    HRESULT hr = control->QueryInterface(iid, out);
    control->Release();
    return hr;
}

int tkControl::GetLiveCount()
{
    return GetLiveControlCount();
}

int tkControl::GetInstanceCount()
{
    return g_instances.load();
}

// Answers a bare pointer without adding a reference, or null for an interface not served here.
void *tkControl::QueryOtherInterface(REFIID iid)
{
    // The older interfaces are prefixes of ItkControl5.
    if (iid == IID_ItkControl || iid == IID_ItkControl2 || iid == IID_ItkControl3 || iid == IID_ItkControl4)
        return static_cast<ItkControl5 *>(this);
    // The container is a member object with a QueryInterface of its own, so its address is given
    // rather than the control's.
    if (iid == IID_IConnectionPointContainer)
        return static_cast<IConnectionPointContainer *>(&m_point_container);
    return nullptr;
}

HRESULT tkControl::Container::QueryInterface(REFIID iid, void **out)
{
    if (iid == IID_IConnectionPointContainer) {
        if (!out)
            return E_POINTER;
        *out = static_cast<IConnectionPointContainer *>(this);
        AddRef();
        return S_OK;
    }
    // Everything else, IUnknown included, goes to the control, so the container and the control
    // show a host one COM identity.
    return m_owner->QueryInterface(iid, out);
}

// Just two points exist, the control's events and the property notifications; another identifier
// leaves the output null.
HRESULT tkControl::Container::FindConnectionPoint(REFIID iid, IConnectionPoint **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid == IID__ItkControlEvents)
        *out = &m_owner->m_event_point;
    else if (iid == IID_IPropertyNotifySink)
        *out = &m_owner->m_property_point;
    else
        return CONNECT_E_NOCONNECTION;
    (*out)->AddRef();
    return S_OK;
}

HRESULT tkControl::Point::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // A connection point is a COM object with its own identity, so unlike the container it does
    // not pass other interfaces on to the control.
    if (iid != IID_IUnknown && iid != IID_IConnectionPoint)
        return E_NOINTERFACE;
    *out = static_cast<IConnectionPoint *>(this);
    AddRef();
    return S_OK;
}

HRESULT tkControl::Point::GetConnectionInterface(IID *iid)
{
    if (!iid)
        return E_POINTER;
    *iid = m_iid;
    return S_OK;
}

// One class serves both points; the stored identifier decides which list of sinks receives the
// connection. Unadvise must choose the same way, as a cookie means something only in its own list.
HRESULT tkControl::Point::Advise(IUnknown *sink, std::uint32_t *cookie)
{
    if (m_iid == IID_IPropertyNotifySink)
        return m_owner->AdvisePropertyNotify(sink, cookie);
    return m_owner->Advise(sink, cookie);
}

HRESULT tkControl::Point::Unadvise(std::uint32_t cookie)
{
    if (m_iid == IID_IPropertyNotifySink)
        return m_owner->UnadvisePropertyNotify(cookie);
    return m_owner->Unadvise(cookie);
}

// Null while the control has no window, so callers have to check before use.
ControlKernel *tkControl::GetKernel() const
{
    return m_view ? m_view->GetKernel() : nullptr;
}

ControlViewer *tkControl::GetViewer() const
{
    return m_view ? m_view->GetViewer() : nullptr;
}

LcOpState *tkControl::GetState() const
{
    // The kernel itself is the document state; a null kernel converts to a null state.
    return GetKernel();
}

// Builds the host widget, the drawing window inside it and the strip, then starts the kernel on
// them. A control has one window at a time, and a second request gets null.
QWidget *tkControl::CreateControlWindow(QWidget *parent, int width, int height)
{
    if (m_widget)
        return nullptr;
    QWidget *widget = new QWidget(parent);
    widget->resize(width, height);
    m_window = new LcOmWindow();
    m_window->resize(width, height);
    // The control handles the window's events from here on, which DestroyControlWindow undoes
    // before the window is deleted.
    m_window->SetHandler(this);
    LcOmViewer::PreCreateWindow(m_window);
    // The container takes ownership of the window, and the parent widget owns the container, so
    // deleting the widget later deletes m_window too.
    QWidget *container = QWidget::createWindowContainer(m_window, widget);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container);
    m_strip = new ControlProgressStrip(widget);
    m_widget = widget;
    widget->show();
    // Makes sure the platform window exists before ControlOnCreate starts the viewer on it.
    m_window->create();
    ControlOnCreate();
    return widget;
}

void tkControl::DestroyControlWindow()
{
    if (!m_widget)
        return;
    // Runs while the window still exists, because the viewer and the timer are shut down through
    // it.
    ControlOnDestroy();
    m_window->SetHandler(nullptr);
    QWidget *widget = m_widget;
    // The members are cleared before the delete, so code that runs during it finds no window
    // rather than a half-destroyed one.
    m_widget = nullptr;
    m_window = nullptr;
    delete widget;
}

// Builds kernel and viewer, joins them, then adds tools, watcher, player, callbacks and plug-ins
// in that order. An exception at any step ends the set-up and goes to the failure handling instead
// of reaching the host.
void tkControl::ControlOnCreate()
{
    try {
        m_view->SetWindow(m_window);
        m_view->SetKernel(std::make_unique<ControlKernel>());
        m_view->SetViewer(std::make_unique<ControlViewer>(m_window, kViewerTimerId));
        ControlKernel *kernel = GetKernel();
        ControlViewer *viewer = GetViewer();
        // The result is only looked at when the rest is set up, so a failed viewer still gets its
        // kernel and its place in the view.
        int created = viewer->OnCreate();
        // The stored speed options go in before the viewer takes the
        // kernel's global properties, so what the driver test stored stands.
        kernel->EditOmGlobalProps().m_speed.RestoreValues();
        kernel->SetViewer(viewer);
        viewer->Attach(kernel);
        kernel->CreateTools();
        m_view->BeginWatch(kernel, 0);
        // Brings back the navigation mode, lighting and render style that ControlOnDestroy saved
        // from an earlier window.
        ApplySavedViewPoint();
        auto helper = std::make_unique<ControlAnimationHelper>(m_window);
        helper->Initialise(kernel, nullptr);
        m_view->SetAnimationHelper(std::move(helper));
        // The control hears of the navigation's motion before the
        // navigation window does.
        if (LcNvNavDriver *nav = GetNavigation()) {
            // The callback found here is kept so that ControlOnDestroy can put it back.
            m_previous_nav_cb = nav->GetDriverStateCB();
            m_previous_nav_data = nav->GetDriverStateData();
            nav->SetDriverStateCB(&tkControl::NavigationCallback, this);
        }
        // Zero is the value put_HighlightSelection stores for true, so a new window starts with
        // highlighting asked for. The next call passes the setting on to the viewer.
        kernel->EditOmGlobalProps().m_select.m_highlight = 0;
        viewer->ApplyGlobalProps(kernel->GetGlobalProps());
        InstallLockSet(kernel);
        // The flag pairs this block with its counterpart in ControlOnDestroy, so the references
        // taken here are dropped exactly once.
        if (!m_view->m_plugins_told) {
            m_view->m_plugins_told = true;
            // Every watcher plug-in follows this window's state, with a
            // reference held until the window goes.
            m_view->m_watched_state = kernel;
            for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
                LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
                if (LcOmGUIPlugin::IsType(plugin, LcOmGUIPlugin::eGUI_WATCHER)) {
                    plugin->Ref();
                    static_cast<LcOmWatcherPlugin *>(plugin)->StartWatcher(kernel);
                }
            }
            // A second pass, so every watcher already follows the state when the first plug-in
            // hears that the application is starting.
            for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i)
                LcOpDB::GetPlugin(i)->AppInitialising();
        }
        m_window->SetTimer(kIdleTimerId, kIdleTimerMs);
        m_view->m_idle_timer = true;
        m_progress->SetKernel(kernel);
        if (!created)
            RunGLFailureHandling();
    } catch (...) {
        RunGLFailureHandling();
    }
}

// Undoes ControlOnCreate, and the view's Reset, which deletes kernel and viewer, has to stay the
// last step. An exception is logged and goes no further, so DestroyControlWindow can still delete
// the widget.
void tkControl::ControlOnDestroy()
{
    try {
        delete m_menu;
        if (ControlViewer *viewer = GetViewer()) {
            if (m_window && m_view->m_idle_timer)
                m_window->KillTimer(kIdleTimerId);
            m_view->m_idle_timer = false;
            // Must be read before the viewer shuts down; ApplySavedViewPoint gives these parts to
            // the next window.
            RefreshSavedViewPoint(LcNvViewPoint::ePARADIGM | LcNvViewPoint::eLIGHTING |
                                  LcNvViewPoint::eRENDER_STYLE);
            if (LcNvNavDriver *nav = GetNavigation())
                nav->SetDriverStateCB(m_previous_nav_cb, m_previous_nav_data);
            m_previous_nav_cb = nullptr;
            m_previous_nav_data = nullptr;
            viewer->OnDestroy();
        }
        // Plug-ins hear of the end first and then stop watching, the reverse of the order at
        // creation.
        if (m_view->m_plugins_told) {
            for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i)
                LcOpDB::GetPlugin(i)->AppTerminating();
            if (LcOpState *state = m_view->m_watched_state) {
                for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
                    LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
                    if (LcOmGUIPlugin::IsType(plugin, LcOmGUIPlugin::eGUI_WATCHER)) {
                        // The watcher stops before its reference goes, since the release may be
                        // the last one. The state passed is the kernel it was started with, which
                        // still exists here.
                        static_cast<LcOmWatcherPlugin *>(plugin)->StopWatcher(state);
                        plugin->Unref();
                    }
                }
            }
            m_view->m_watched_state = nullptr;
            m_view->m_plugins_told = false;
        }
        // The progress outlives the window, so it must let go of the kernel before Reset deletes
        // it.
        m_progress->SetKernel(nullptr);
        // The state object of this window's kernel goes with it; a new
        // window hands out a new one.
        m_state_object = LcAuPtr<tkOpState>();
        m_view->Reset(0);
    } catch (...) {
        LcUError::Log("eLOG: tkControl, the window's destruction failed\n");
    }
}

void tkControl::RunGLFailureHandling()
{
    if (m_gl_failure_reported)
        return;
    // Set before the message box opens, so a further failure while it is up returns at once.
    // Nothing here clears it, so a control reports one failure at most.
    m_gl_failure_reported = true;
    ControlViewer *viewer = GetViewer();
    int best = 0;
    // Without a viewer, or with acceleration already off, there is nothing to switch, and the
    // failure passes without a message.
    if (viewer && viewer->IsUsingHardwareAccel(best)) {
        LcUError::Log("eLOG: tkControl, OpenGL failed in the control's window\n");
        std::string text = Utf8Of(m_view->m_gl_failure_message);
        LcUError::MessageBoxA(text.c_str(), LcUError::eMB_OKCANCEL, LcUError::eMB_ICONWARNING, 0);
        RunCommand(kHardwareAccelerationCommand);
    }
}

void tkControl::SetContainerName(const unsigned short *displayName)
{
    // Kept apart from the text because a null name means no container, while an empty name means a
    // container without a name.
    m_has_container = displayName != nullptr;
    m_container = LcUWideString(displayName ? displayName : reinterpret_cast<const unsigned short *>(u""));
}

// Connects a sink only if it offers the property interface, and leaves the cookie 0 when it does
// not.
HRESULT tkControl::AdvisePropertyNotify(IUnknown *sink, std::uint32_t *cookie)
{
    if (!cookie || !sink)
        return E_POINTER;
    *cookie = 0;
    void *p = nullptr;
    if (FAILED(sink->QueryInterface(IID_IPropertyNotifySink, &p)))
        return CONNECT_E_CANNOTCONNECT;
    *cookie = m_next_property_cookie++;
    m_property_sinks.emplace_back(*cookie,
                                  LcAuPtr<IPropertyNotifySink>::Adopt(static_cast<IPropertyNotifySink *>(p)));
    return S_OK;
}

HRESULT tkControl::UnadvisePropertyNotify(std::uint32_t cookie)
{
    for (auto it = m_property_sinks.begin(); it != m_property_sinks.end(); ++it)
        if (it->first == cookie) {
            m_property_sinks.erase(it);
            return S_OK;
        }
    return CONNECT_E_NOCONNECTION;
}

// Asks the sinks in the order they connected and stops at the first S_FALSE. The caller must then
// leave the property unchanged.
bool tkControl::RequestEdit(DISPID id)
{
    // A copy: a sink may disconnect while it is asked.
    auto sinks = m_property_sinks;
    for (auto &s : sinks)
        if (s.second->OnRequestEdit(id) == S_FALSE)
            return false;
    return true;
}

void tkControl::NotifyChanged(DISPID id)
{
    // Copied for the same reason as in RequestEdit: a sink that disconnects inside OnChanged would
    // otherwise invalidate the loop.
    auto sinks = m_property_sinks;
    for (auto &s : sinks)
        s.second->OnChanged(id);
}

std::uint32_t tkControl::GetInterfaceSafetyOptions() const
{
    // While a script is active for this state the caller option is reported even if the host never
    // set it. It is added to the answer only, not stored.
    return m_safety | (tkScriptActivity::IsActiveFor(GetState()) ? kSafeForUntrustedCaller : 0u);
}

HRESULT tkControl::SetInterfaceSafetyOptions(std::uint32_t mask, std::uint32_t enabled)
{
    const std::uint32_t known = kSafeForUntrustedCaller | kSafeForUntrustedData;
    // One unknown bit in either argument refuses the whole call and leaves the options as they
    // were.
    if ((mask & ~known) || (enabled & ~known))
        return E_FAIL;
    // Only options named in the mask change. With both in the mask and just the caller option
    // enabled, the caller option is set and the data option cleared; an enabled bit outside the
    // mask has no effect.
    m_safety = (m_safety & ~mask) | (enabled & mask);
    return S_OK;
}

int tkControl::IsSelectMode() const
{
    ControlKernel *kernel = GetKernel();
    return kernel && kernel->GetTool() == kToolSelect;
}

int tkControl::IsUserMode() const
{
    ControlKernel *kernel = GetKernel();
    return kernel && kernel->GetTool() >= kToolUserFirst && kernel->GetTool() <= kToolUserLast;
}

int tkControl::IsViewerInput() const
{
    // What is neither select nor user mode belongs to the viewer. Without a kernel both tests
    // answer 0, so this answers 1.
    return !IsSelectMode() && !IsUserMode();
}

int tkControl::IsEventMode() const
{
    // ForceEvents gives event mode under any tool; otherwise the three user tools do.
    return m_view->m_force_events || IsUserMode();
}

// Takes the number unchecked, so a value from the host must pass IsKernelTool first. Without a
// kernel neither the tool changes nor the event fires.
void tkControl::SetTool(int tool)
{
    ControlKernel *kernel = GetKernel();
    if (!kernel)
        return;
    kernel->SetTool(static_cast<LcOpKernelTool::Tool>(tool), nullptr);
    Fire_OnNavModeChanged(tool);
}

// Members of ItkControl5 -------------------------------------------------

HRESULT tkControl::get_ShowProgress(VARIANT_BOOL *result)
{
    *result = m_show_progress ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT tkControl::put_ShowProgress(VARIANT_BOOL value)
{
    // A sink may veto the change, so it is asked before anything is stored; sinks hear of the
    // change only once the new value is in place.
    if (!RequestEdit(kDispShowProgress))
        return S_FALSE;
    // Only VARIANT_TRUE, which is -1, counts as true; a host that passes 1 turns the strip off.
    m_show_progress = value == VARIANT_TRUE;
    if (!m_show_progress && m_strip) {
        // Negative is the strip's own mark for not shown, so the stored percentage agrees with the
        // hidden strip.
        m_progress_percent = -1;
        m_strip->hide();
    }
    m_dirty = true;
    NotifyChanged(kDispShowProgress);
    return S_OK;
}

HRESULT tkControl::get__State(BSTR *result)
{
    *result = CopyBstr(m_state_text, m_state_set);
    return S_OK;
}

HRESULT tkControl::put__State(BSTR value)
{
    // A null value is stored as an empty text and marked as set, so get__State then answers an
    // empty BSTR and not null.
    m_state_text = FromBstr(value);
    m_state_set = true;
    return S_OK;
}

HRESULT tkControl::get_LocalisationCode(BSTR *result)
{
    *result = CopyBstr(m_view->m_requested_code, true);
    return S_OK;
}

HRESULT tkControl::put_LocalisationCode(BSTR value)
{
    return Guard([&] {
        if (!RequestEdit(kDispLocalisationCode))
            return S_FALSE;
        m_view->m_requested_code = FromBstr(value);
        std::string code = LcAuNarrowBstr(value);
        std::string inForce = Utf8Of(m_view->m_code_in_force);
        // An empty code, or the one already in force, loads nothing. With "fr" in force, putting
        // "fr" again only stores it, marks the control changed and tells the sinks.
        if (!code.empty() && code != inForce) {
            // The name tables of the plug-in folder in that language go
            // before those loaded so far.
            const LcUWideString pluginDir = LcOpDB::GetPluginDir();
            if (!pluginDir.IsEmpty())
                LcUResource::AddStrings(pluginDir.GetString(), code.c_str(), nullptr);
            m_view->m_code_in_force = m_view->m_requested_code;
            // Looked up after the tables were added, so a set that came with the new language is
            // found. When there is none, the error texts are given a null set.
            bool hasSet = LcOpDB::LookupResourceString(kLocalisationSet, 0, 1) != nullptr;
            std::u16string name = hasSet ? u"zucontrols_localise" : u"";
            m_view->m_set_name = LcUWideString(reinterpret_cast<const unsigned short *>(name.c_str()));
            SetErrorLocalisationSet(hasSet ? m_view->m_set_name.GetString() : nullptr);
        }
        m_dirty = true;
        NotifyChanged(kDispLocalisationCode);
        return S_OK;
    });
}

HRESULT tkControl::get_SRC(BSTR *result)
{
    *result = CopyBstr(m_src, m_src_set);
    return S_OK;
}

HRESULT tkControl::put_SRC(BSTR value)
{
    return Guard([&] {
        // Opening through this property replaces the document and detects the file type, whatever
        // an earlier call left in these two members.
        m_append = false;
        m_file_type = eFILE_AUTOMATIC;
        return OpenSourceFile(value, 0);
    });
}

HRESULT tkControl::Xtension(VARIANT vIn, VARIANT *result)
{
    // The answer is cleared first and filled only by the names that give one.
    if (result)
        VariantClear(result);
    return Guard([&] {
        LcAuVariant name;
        // The name may come as any variant that converts to text: the number 5 is taken as "5".
        // One that does not convert is an invalid argument.
        if (FAILED(VariantChangeType(&name, &vIn, 0, VT_BSTR)))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        std::string command = LcAuNarrowBstr(name.bstrVal);
        if (command == "Dev_DotNet_AbsoluteSRC") {
            m_absolute_src = true;
            return S_OK;
        }
        if (command == "Dev_DotNet_State") {
            IDispatch *state = nullptr;
            HRESULT hr = get_State(&state);
            // The reference from get_State passes to the result variant. If the host gave no
            // variant, it is released below instead of leaking.
            if (SUCCEEDED(hr) && result) {
                result->vt = VT_DISPATCH;
                result->pdispVal = state;
            } else if (state) {
                state->Release();
            }
            return hr;
        }
        // Tried after the fixed names; a name it does not take either falls through to the invalid
        // argument error.
        if (ApplyArrayBaseCommand(name.bstrVal))
            return S_OK;
        throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
    });
}

// Hands out the same wrapper for as long as the kernel stays the same, so a host that asks twice
// gets one object. Each call adds a reference for the caller.
HRESULT tkControl::get_State(IDispatch **result)
{
    *result = nullptr;
    try {
        ControlKernel *kernel = GetKernel();
        if (m_state_object) {
            LcOpState *wrapped = nullptr;
            try {
                // This can throw for a wrapper that has lost its state; the wrapper then counts as
                // stale and is replaced, and the host sees no error.
                wrapped = m_state_object->GetState();
            } catch (const LcOcomErr &) {
                wrapped = nullptr;
            }
            // A wrapper without its kernel, or around a different one, must not be handed out
            // again.
            if (!kernel || wrapped != kernel)
                m_state_object = LcAuPtr<tkOpState>();
        }
        if (!m_state_object) {
            if (!kernel)
                return E_FAIL;
            tkOpState *state = nullptr;
            if (tkOpState::CreateInstance(&state) != S_OK || !state)
                return E_FAIL;
            // Takes over the creation reference before Init runs, so an exception there still
            // releases the object.
            LcAuPtr<tkOpState> made = LcAuPtr<tkOpState>::Adopt(state);
            made->Init(kernel);
            m_state_object = made;
        }
        *result = static_cast<IDispatch *>(m_state_object.Get());
        (*result)->AddRef();
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT tkControl::AnimationCommand(std::int32_t cmd, std::int32_t *result)
{
    *result = 0;
    // Without a window there is no state to check and no player.
    ControlKernel *kernel = GetKernel();
    LcOcomLockSet *set = kernel ? LcOcomLockSet::Of(kernel) : nullptr;
    ControlAnimationHelper *helper = m_view->GetAnimationHelper();
    if (!set || !helper)
        return E_FAIL;
    return Guard([&] {
        // Checked inside the guarded part, because a failed check is raised as an exception.
        set->GetWritable().Check(LcOcomLock::eCHECK_VALID);
        LcOpAnimationHelper::AnimCmdFlags flags = LcOpAnimationHelper::AnimCmdFlags(0);
        // S_FALSE tells the host that the player did not carry out the command, and the result
        // then stays 0.
        if (!helper->ProcessAnimCmd(static_cast<LcOpAnimationHelper::AnimationCmd>(cmd), &flags))
            return S_FALSE;
        *result = std::int32_t(flags);
        return S_OK;
    });
}

HRESULT tkControl::get_APIState(IDispatch **result)
{
    return get_State(result);
}

HRESULT tkControl::put_HighlightSelection(VARIANT_BOOL value)
{
    ControlKernel *kernel = GetKernel();
    ControlViewer *viewer = GetViewer();
    if (!kernel || !viewer)
        return E_FAIL;
    return Guard([&] {
        // The lock covers the edit and the viewer's update, and is released when the block ends,
        // also by an exception.
        LcOpAutoLock lock(kernel, kGlobalPropsPart);
        // The stored option runs the other way round: true from the host is stored as 0 and false
        // as 1.
        kernel->EditOmGlobalProps().m_select.m_highlight = value == VARIANT_TRUE ? 0 : 1;
        // Applied at once, because get_HighlightSelection reads the viewer and would otherwise
        // still answer the old setting.
        viewer->ApplyGlobalProps(kernel->GetGlobalProps());
        return S_OK;
    });
}

HRESULT tkControl::get_HighlightSelection(VARIANT_BOOL *result)
{
    ControlKernel *kernel = GetKernel();
    if (!kernel || !GetViewer())
        return E_FAIL;
    // What the viewer does, not what the options ask: the viewer highlights
    // while it holds a highlight appearance.
    *result = GetViewer()->GetHighlightAppearance() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT tkControl::put_NavigationMode(std::int32_t value)
{
    if (!GetKernel() || !GetViewer())
        return E_FAIL;
    return Guard([&] {
        // The kernel keeps the tool as its enumeration and the window's
        // input goes by it: a number that names no tool is refused.
        if (!IsKernelTool(value))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        // Goes through SetTool so that the host also gets the navigation mode event.
        SetTool(value);
        return S_OK;
    });
}

HRESULT tkControl::get_NavigationMode(std::int32_t *result)
{
    ControlKernel *kernel = GetKernel();
    if (!kernel || !GetViewer())
        return E_FAIL;
    *result = kernel->GetTool();
    return S_OK;
}

HRESULT tkControl::put_SelectionBehaviour(std::int32_t value)
{
    ControlKernel *kernel = GetKernel();
    if (!kernel || !GetViewer())
        return E_FAIL;
    return Guard([&] {
        // The select tool takes the stored number as its behaviour: one
        // that names no behaviour is refused.
        if (value < LcOpSelectProps::eBY_MODEL || value > LcOpSelectProps::eLAST_COMPOSITE)
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        // Taken after the range check, so a refused value never locks the global properties.
        LcOpAutoLock lock(kernel, kGlobalPropsPart);
        kernel->EditOmGlobalProps().m_select.m_behaviour = value;
        return S_OK;
    });
}

HRESULT tkControl::get_SelectionBehaviour(std::int32_t *result)
{
    ControlKernel *kernel = GetKernel();
    if (!kernel || !GetViewer())
        return E_FAIL;
    *result = kernel->GetOmGlobalProps().m_select.m_behaviour;
    return S_OK;
}

HRESULT tkControl::put_UserModeSelection(VARIANT_BOOL value)
{
    // Kept in the view, not the kernel, so it can be set without a window; the view's Reset turns
    // it back to true when a window goes.
    m_view->m_user_mode_selection = value == VARIANT_TRUE;
    return S_OK;
}

HRESULT tkControl::get_UserModeSelection(VARIANT_BOOL *result)
{
    *result = m_view->m_user_mode_selection ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Answers the fragment under a client point and, where asked, the three coordinates of the point
// hit. The coordinates are written only after the pick and its wrapper succeeded.
HRESULT tkControl::PickPixel(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t Flags,
                             VARIANT *pos1, VARIANT *pos2, VARIANT *pos3, IDispatch **result)
{
    *result = nullptr;
    ControlKernel *kernel = GetKernel();
    ControlViewer *viewer = GetViewer();
    LcOcomLockSet *set = kernel ? LcOcomLockSet::Of(kernel) : nullptr;
    if (!viewer || !set || !m_window)
        return E_FAIL;
    return Guard([&] {
        const LcOcomLockRef &lock = set->GetWritable();
        // The lock is checked before the pick and then given to the wrapper, which ties the
        // fragment to the document it came from.
        lock.Check(LcOcomLock::eCHECK_VALID);
        // Client points count rows from the top; the viewer's from the
        // bottom. Row y from the top is row height - 1 - y from the bottom,
        // so the top and bottom rows of the window both stay inside it.
        LcLPos3f point(0.0f, 0.0f, 0.0f);
        LcOaFragment *fragment =
            viewer->PickPixel(x, m_window->FlipY(y), double(width), 1, &point, Flags, 16);
        // A pick that hits nothing is an error to the host, not a success with a null fragment.
        if (!fragment)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        tkOaFragment *w = tkOaFragment::Make(fragment, lock);
        if (!w)
            return E_FAIL;
        VARIANT *positions[3] = {pos1, pos2, pos3};
        for (int i = 0; i < 3; ++i)
            if (positions[i]) {
                // Frees what the variant held before it is overwritten, so a host must pass
                // initialised variants. A null pointer just skips that coordinate.
                VariantClear(positions[i]);
                positions[i]->vt = VT_R8;
                positions[i]->dblVal = double(point[i]);
            }
        *result = static_cast<IDispatch *>(w);
        return S_OK;
    });
}

HRESULT tkControl::put_AutoSetFocusMode(VARIANT_BOOL value)
{
    m_auto_focus = value == VARIANT_TRUE;
    return S_OK;
}

HRESULT tkControl::get_AutoSetFocusMode(VARIANT_BOOL *result)
{
    *result = m_auto_focus ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT tkControl::put_ForceEvents(VARIANT_BOOL value)
{
    // The view's Reset does not touch this switch, so it carries over from one window to the next.
    m_view->m_force_events = value == VARIANT_TRUE;
    return S_OK;
}

HRESULT tkControl::get_ForceEvents(VARIANT_BOOL *result)
{
    *result = m_view->m_force_events ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT tkControl::put_ProgressMsg(BSTR value)
{
    // A null value clears the message to an empty text; it does not bring back the default set in
    // the constructor.
    m_progress_msg = FromBstr(value);
    return S_OK;
}

HRESULT tkControl::get_ProgressMsg(BSTR *result)
{
    *result = CopyBstr(m_progress_msg, true);
    return S_OK;
}

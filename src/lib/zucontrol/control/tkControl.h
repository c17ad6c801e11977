// tkControl: the embeddable viewer control. A host creates it by class or
// programmatic identifier through the automation layer's class table (or
// the library's class object), gives it a window (CreateControlWindow: a
// Qt widget holding the control's OpenGL window), and drives it through
// ItkControl5; the control tells the host what happens through the events
// of _ItkControlEvents, which a host's sink receives after Advise.
//
// One control lives in a process at a time. The first control starts the
// viewer components the process shares (InitialiseControlModule); the last
// one to go stops them. A control without a window has no kernel, viewer
// or state: members that need them fail, and a document named before the
// window exists opens at the first paint.
//
// The host's site stands in two entry points: SetContainerName gives the
// display name of the container's moniker (the page's address) against
// which relative source names resolve, and SetInterfaceSafetyOptions marks
// the control safe for untrusted callers or data (a page does), which
// refuses saving.
//
// Everything runs on the GUI thread.
#pragma once

#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>
#include <string>

#include "IPropertyNotifySink.h"
#include "ItkControl5.h"
#include "control/ControlProgressStrip.h"
#include "_ItkControlEvents.h"
#include "dispatch/LcAuDispatchImpl.h"
#include "error/LcOcomErrorSource.h"
#include "events/LcAuConnectionPoint.h"
#include "events/LcAuConnectionPointContainer.h"
#include "plugin/LcOpPlugin.h"
#include "string/LcUWideString.h"
#include "variant/LcAuVariant.h"
#include "window/LcOmWindowHandler.h"

class ControlKernel;
class ControlProgress;
class ControlView;
class ControlViewer;
class LcOmWindow;
class LcOaPublishAttribute;
class LcOpState;
class LcUWideStringBuffer;
class LcNvNavDriver;
class LcNvDriver;
class QAction;
class QPainter;
class tkOpState;

constexpr IID IID_ItkControl = {0x4A0C6B2E, 0x93D1, 0x4F0B, {0x8E, 0x42, 0x1B, 0x7C, 0x5D, 0x29, 0x60, 0xA1}};
constexpr IID IID_ItkControl2 = {
    0x4A0C6B2E, 0x93D1, 0x4F0B, {0x8E, 0x42, 0x1B, 0x7C, 0x5D, 0x29, 0x60, 0xA2}};
constexpr IID IID_ItkControl3 = {
    0x4A0C6B2E, 0x93D1, 0x4F0B, {0x8E, 0x42, 0x1B, 0x7C, 0x5D, 0x29, 0x60, 0xA3}};
constexpr IID IID_ItkControl4 = {
    0x4A0C6B2E, 0x93D1, 0x4F0B, {0x8E, 0x42, 0x1B, 0x7C, 0x5D, 0x29, 0x60, 0xA4}};

class tkControl : public LcAuDispatchImpl<ItkControl5>, public LcOcomErrorSource, public LcOmWindowHandler
{
public:
    // File error codes of OnFileError.
    enum FileError
    {
        eFILE_BAD_NAME = 3,
        eFILE_LOAD_FAILED = 4,
        eFILE_SAVE_REFUSED = 7,
        eFILE_SAVE_FAILED = 8,
        eFILE_CORRUPT = 9,
        eFILE_UNSUPPORTED = 10,
        eFILE_BAD_VERSION = 11,
        eFILE_NOT_IMPLEMENTED = 12,
        eFILE_CANCELLED = 13
    };
    // tkEFileAsType.
    enum FileType
    {
        eFILE_AUTOMATIC = 0,
        eFILE_CACHE = 1,
        eFILE_TKD = 2,
        eFILE_TKF = 3
    };
    // Object-safety options.
    static constexpr std::uint32_t kSafeForUntrustedCaller = 1;
    static constexpr std::uint32_t kSafeForUntrustedData = 2;
    // Timers of the control's window: the viewer's navigation window takes
    // kViewerTimerId and the next one; the animation helper and the idle
    // step have their own.
    static constexpr unsigned kViewerTimerId = 1;
    static constexpr unsigned kAnimationTimerId = 3;
    static constexpr unsigned kIdleTimerId = 4;
    static constexpr int kIdleTimerMs = 500;
    // The extent a new control has, in HIMETRIC.
    static constexpr int kDefaultExtent = 5080;

    // The creator of the class object: process start-up, construction, the
    // single-instance rule, then the interface asked for.
    static HRESULT CreateInstance(REFIID iid, void **out);
    // Live controls and the single-instance count (for tests).
    static int GetLiveCount();
    static int GetInstanceCount();

    // The control's window: a widget of the given client size under parent
    // (may be null for a top-level window), shown, with the kernel, viewer
    // and state made on it. Null when the control has a window already.
    QWidget *CreateControlWindow(QWidget *parent, int width, int height);
    // Destroys the window with its kernel, viewer and state.
    void DestroyControlWindow();
    QWidget *GetWidget() const { return m_widget; }
    LcOmWindow *GetWindow() const { return m_window; }

    // Persistence (tkControlPersist.cpp): a new control's properties, or
    // those of a stream or a property bag (names "_data", "_cx", "_cy",
    // "ShowProgress", "_State", "LocalisationCode", "SRC"), taken once per
    // control (E_UNEXPECTED the second time); loading SRC opens the
    // document. Saving before either answers E_UNEXPECTED. A damaged
    // stream answers E_FAIL and changes nothing.
    HRESULT InitNew();
    HRESULT LoadFromStream(const std::string &bytes);
    HRESULT SaveToStream(std::string *out, int clearDirty);
    HRESULT LoadFromPropertyBag(const std::map<std::string, LcAuVariant> &bag);
    HRESULT SaveToPropertyBag(std::map<std::string, LcAuVariant> *bag, int clearDirty);
    int IsDirty() const { return m_dirty; }
    void GetExtent(int *cx, int *cy) const
    {
        *cx = m_extent_x;
        *cy = m_extent_y;
    }

    // The host's site.
    void SetContainerName(const unsigned short *displayName);
    HRESULT SetInterfaceSafetyOptions(std::uint32_t mask, std::uint32_t enabled);
    // The options set, and the untrusted-caller option besides while a
    // script runs against this control's state (tkScriptActivity).
    std::uint32_t GetInterfaceSafetyOptions() const;

    // The property-change connection: sinks asked before SRC, ShowProgress
    // and LocalisationCode change (any S_FALSE refuses the change) and told
    // after.
    HRESULT AdvisePropertyNotify(IUnknown *sink, std::uint32_t *cookie);
    HRESULT UnadvisePropertyNotify(std::uint32_t cookie);
    // False when a sink refused.
    bool RequestEdit(DISPID id);
    void NotifyChanged(DISPID id);

    // The event connection point.
    HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) { return m_events.Advise(sink, cookie); }
    HRESULT Unadvise(std::uint32_t cookie) { return m_events.Unadvise(cookie); }
    LcAuConnectionPoint &GetEventPoint() { return m_events; }

    // What the control holds.
    ControlKernel *GetKernel() const;
    ControlViewer *GetViewer() const;
    LcOpState *GetState() const;
    ControlView *GetView() const { return m_view.get(); }
    ControlProgress *GetProgress() const { return m_progress.get(); }
    int GetLastFileError() const { return m_last_file_error; }
    // The kernel's text of the last file error reported after an open
    // (geometry the document could not bring in, CheckGeometryPageIns);
    // empty after any other error and from each open request on.
    const LcUWideString &GetFileErrorText() const { return m_file_error_text; }
    // A load is running (waiting for a download while the window answers).
    bool IsLoading() const { return m_loading; }
    int IsLastOpenSucceeded() const { return m_last_open_succeeded; }
    int IsOpenPending() const { return m_pending_open; }
    const LcUWideString &GetOpenName() const { return m_open_name; }
    // The progress strip: the rectangle last asked to be drawn (empty when
    // none), the percentage last drawn (-1 when none) and how often the
    // strip was asked to show.
    int GetProgressPercent() const { return m_progress_percent; }
    int GetStripShowCount() const { return m_strip_shows; }
    ControlProgressStrip *GetProgressStrip() const { return m_strip; }
    // Hosting: told each time the strip's percentage changes, with the
    // kernel's message of the work in progress (which names the file it is
    // on; the name being opened when the kernel gave none), and with -1 and
    // no message when the strip goes; a host shows it in a status bar of
    // its own.
    using ProgressListener = std::function<void(int percent, const QString &message)>;
    void SetProgressListener(ProgressListener listener) { m_progress_listener = std::move(listener); }

    // Members of ItkControl5.
    HRESULT get_ShowProgress(VARIANT_BOOL *result) override;
    HRESULT put_ShowProgress(VARIANT_BOOL value) override;
    HRESULT get__State(BSTR *result) override;
    HRESULT put__State(BSTR value) override;
    HRESULT get_LocalisationCode(BSTR *result) override;
    HRESULT put_LocalisationCode(BSTR value) override;
    HRESULT get_SRC(BSTR *result) override;
    HRESULT put_SRC(BSTR value) override;
    HRESULT Xtension(VARIANT vIn, VARIANT *result) override;
    HRESULT get_State(IDispatch **result) override;
    HRESULT put_HighlightSelection(VARIANT_BOOL value) override;
    HRESULT get_HighlightSelection(VARIANT_BOOL *result) override;
    HRESULT put_NavigationMode(std::int32_t value) override;
    HRESULT get_NavigationMode(std::int32_t *result) override;
    HRESULT put_SelectionBehaviour(std::int32_t value) override;
    HRESULT get_SelectionBehaviour(std::int32_t *result) override;
    HRESULT put_UserModeSelection(VARIANT_BOOL value) override;
    HRESULT get_UserModeSelection(VARIANT_BOOL *result) override;
    HRESULT PickPixel(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t Flags, VARIANT *pos1,
                      VARIANT *pos2, VARIANT *pos3, IDispatch **result) override;
    HRESULT AnimationCommand(std::int32_t cmd, std::int32_t *result) override;
    HRESULT SaveFile(BSTR file_name) override;
    HRESULT AppendFile(BSTR file_name) override;
    HRESULT put_AutoSetFocusMode(VARIANT_BOOL value) override;
    HRESULT get_AutoSetFocusMode(VARIANT_BOOL *result) override;
    HRESULT SyncSRC(BSTR file_name) override;
    HRESULT SyncAppendFile(BSTR file_name) override;
    HRESULT get_APIState(IDispatch **result) override;
    HRESULT SRC_As(BSTR file_name, std::int32_t file_type) override;
    HRESULT SyncSRC_As(BSTR file_name, std::int32_t file_type) override;
    HRESULT AppendFile_As(BSTR file_name, std::int32_t file_type) override;
    HRESULT SyncAppendFile_As(BSTR file_name, std::int32_t file_type) override;
    HRESULT SaveFile_As(BSTR file_name, std::int32_t file_type) override;
    HRESULT put_ForceEvents(VARIANT_BOOL value) override;
    HRESULT get_ForceEvents(VARIANT_BOOL *result) override;
    HRESULT put_ProgressMsg(BSTR value) override;
    HRESULT get_ProgressMsg(BSTR *result) override;

    // Opening (tkControlOpen.cpp).
    HRESULT OpenSourceFile(const unsigned short *name, int append);
    void RunPendingOpen();
    void UpdateProgressBar(double fraction);
    // Geometry of the open document that could not be paged in (a damaged
    // file, a server that failed after the open): the first time the kernel
    // counts any for a document, the control keeps its text and fires
    // OnFileError (9 for a damaged file, else 4). 1 when it reported now.
    // The idle step asks.
    int CheckGeometryPageIns();
    // One pending request, run to its event.
    void RunOneOpen(ControlKernel *kernel);
    // The external-reference callback the process start-up registers.
    static LcOpPlugin::XrefStatus ResolveXRef(const unsigned short *documentName,
                                              const LcUWideString &baseName, LcUWideString *reference,
                                              int noDownload, void *data);
    // The progress's questions, asked through the events.
    int OnProgressErrorAsked(int code, const unsigned short *text);
    int OnProgressPublishedAsked(const LcOaPublishAttribute *attribute, LcUWideStringBuffer *password);
    int IsCancelAll() const;
    void CurrentFileName(LcUWideStringBuffer *out) const;

    // Events (tkControlEvents.cpp). Each fires to every connected sink;
    // by-reference answers come back in the arguments.
    void Fire_OnFileOpen();
    void Fire_OnFileDownload();
    void Fire_OnFileError(int code);
    void Fire_OnContextMenu(int x, int y, bool *handled);
    void Fire_OnLButtonDown(int flags, int x, int y);
    void Fire_OnLButtonUp(int flags, int x, int y);
    void Fire_OnKeyDown(int key, int data);
    void Fire_OnKeyUp(int key, int data);
    void Fire_OnMButtonDown(int flags, int x, int y);
    void Fire_OnMButtonUp(int flags, int x, int y);
    void Fire_OnMouseMove(int flags, int x, int y);
    void Fire_OnMouseWheel(int flags, int delta, int x, int y);
    void Fire_OnEnableUserNavMode(int mode, LcUWideString *displayName, bool *enable);
    void Fire_OnNavModeChanged(int mode);
    void Fire_OnEnableContextMenuCmd(int index, LcUWideString *displayName, bool *enable);
    void Fire_OnUserContextMenuCmd(int index);
    void Fire_OnProgressError(int code, const unsigned short *description, const unsigned short *fileName,
                              bool *cancel, bool *handled);
    void Fire_OnProgressPublished(const unsigned short *fileName, const VARIANT &attribute,
                                  LcUWideString *password, bool *handled);
    void Fire_OnXRefResolve(const unsigned short *fileName, LcUWideString *resolved, bool *handled);
    void Fire_OnOutOfMemory();
    // Fires one event with its arguments (last argument first) to every
    // sink connected when firing began; answers the number of sinks called.
    int FireControlEvent(DISPID id, unsigned count, VARIANT *args);

    // Window messages (tkControlWindow.cpp).
    void OnPaint(const LcOmUpdateRegion &region) override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnTimer(unsigned id) override;
    void OnLButtonDown(unsigned flags, int x, int y) override;
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void OnMButtonDown(unsigned flags, int x, int y) override;
    void OnMButtonUp(unsigned flags, int x, int y) override;
    void OnRButtonDown(unsigned flags, int x, int y) override;
    void OnRButtonUp(unsigned flags, int x, int y) override;
    void OnMouseMove(unsigned flags, int x, int y) override;
    void OnMouseWheel(unsigned flags, short delta, int x, int y) override;
    void OnKeyDown(unsigned vk, unsigned repeat, unsigned flags) override;
    void OnKeyUp(unsigned vk, unsigned repeat, unsigned flags) override;
    void OnContextMenu(int x, int y) override;
    void OnDestroy() override;

    // Draws the view into a painter that is not the window (a printer, a
    // picture): off screen at the size of bounds, stretched into them; a
    // control without a model draws the placeholder (the bounds' rectangle,
    // its diagonals and "Tarnwick").
    void Draw(QPainter *painter, const QRect &bounds);

    // The context menu (tkControlMenu.cpp). ShowContextMenu runs the whole
    // request for a screen point; the menu runner shows the built menu and
    // answers the action chosen (QMenu::exec unless a host or test gives
    // another).
    using MenuRunner = std::function<QAction *(QMenu *menu, const QPoint &screen)>;
    void SetMenuRunner(MenuRunner runner) { m_menu_runner = std::move(runner); }
    void ShowContextMenu(const QPoint &screen);
    QMenu *BuildContextMenu();
    QMenu *GetMenu() const { return m_menu; }
    QAction *FindMenuAction(int id) const;
    void UpdateMenu();
    // Runs command id (250 to 294); 0 for another identifier or without a
    // window.
    int RunCommand(int id);
    int IsCommandChecked(int id) const;
    int IsCommandEnabled(int id) const;
    // Frames per second of the speed element (1 / frame time + 0.1).
    int GetFrameRate() const;
    void SetFrameRate(int rate);
    LcNvNavDriver *GetNavigation() const;
    // The menu's texts and messages from the localisation set.
    void LocaliseMessages();
    // Sets the pointer's cursor for the viewer's tools and modifiers.
    void UpdateCursor();

    // The tool command: sets the kernel's tool and tells the host.
    void SetTool(int tool);
    // Input modes of the kernel's current tool.
    int IsSelectMode() const;
    int IsUserMode() const;
    int IsViewerInput() const;
    int IsEventMode() const;

protected:
    ~tkControl() override;
    void *QueryOtherInterface(REFIID iid) override;

private:
    tkControl();
    void ControlOnCreate();
    void ControlOnDestroy();
    void RunGLFailureHandling();
    // Select at a client point (top-left origin) with DoSelect.
    int SelectAt(int x, int y, int keep, unsigned modifiers);
    HRESULT SyncResult();
    HRESULT ApplyPersisted(const void *properties);
    void SetSavedPart(unsigned part, int value);
    void ApplySavedViewPoint();
    void RefreshSavedViewPoint(unsigned parts);
    int KeyAccelerator(unsigned vk);
    void TrackZoomBox(unsigned flags, int x, int y);
    static void NavigationCallback(LcNvDriver *current, LcNvNavDriver *navigator, void *data);
    HRESULT DoSave(const unsigned short *name, int type);
    void ReportFileError(int code) { Fire_OnFileError(code); }

    // The connection points a host or the property page finds through
    // IConnectionPointContainer: the control's events and the
    // property-change notifications. Both are parts of the control and
    // count their references on it.
    class Point : public IConnectionPoint
    {
    public:
        Point(tkControl *owner, const IID &iid) : m_owner(owner), m_iid(iid) {}
        HRESULT QueryInterface(REFIID iid, void **out) override;
        std::uint32_t AddRef() override { return m_owner->AddRef(); }
        std::uint32_t Release() override { return m_owner->Release(); }
        HRESULT GetConnectionInterface(IID *iid) override;
        HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) override;
        HRESULT Unadvise(std::uint32_t cookie) override;

    private:
        tkControl *m_owner;
        IID m_iid;
    };
    class Container : public IConnectionPointContainer
    {
    public:
        explicit Container(tkControl *owner) : m_owner(owner) {}
        HRESULT QueryInterface(REFIID iid, void **out) override;
        std::uint32_t AddRef() override { return m_owner->AddRef(); }
        std::uint32_t Release() override { return m_owner->Release(); }
        HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint **out) override;

    private:
        tkControl *m_owner;
    };

    std::unique_ptr<ControlView> m_view;
    std::unique_ptr<ControlProgress> m_progress;
    LcAuConnectionPoint m_events;
    Point m_event_point{this, IID__ItkControlEvents};
    Point m_property_point{this, IID_IPropertyNotifySink};
    Container m_point_container{this};
    std::vector<std::pair<std::uint32_t, LcAuPtr<IPropertyNotifySink>>> m_property_sinks;
    std::uint32_t m_next_property_cookie = 1;
    // The state object handed out, kept while it wraps the kernel.
    LcAuPtr<tkOpState> m_state_object;
    QPointer<QWidget> m_widget;
    QPointer<QMenu> m_menu;
    QPointer<ControlProgressStrip> m_strip;
    MenuRunner m_menu_runner;
    // The navigation's callback the control chains into.
    void (*m_previous_nav_cb)(LcNvDriver *, LcNvNavDriver *, void *) = nullptr;
    void *m_previous_nav_data = nullptr;
    // A right press is being handled: the window system's context-menu
    // request it raises is the press's own, answered on release.
    bool m_right_press = false;
    bool m_right_taken = false;
    LcOmWindow *m_window = nullptr;
    bool m_counted_instance = false;

    LcUWideString m_progress_msg;
    LcUWideString m_src;
    bool m_src_set = false;
    LcUWideString m_open_name;
    LcUWideString m_state_text;
    bool m_state_set = false;
    LcUWideString m_container;
    bool m_has_container = false;
    std::uint32_t m_safety = 0;

    int m_data = 1000;
    int m_extent_x = kDefaultExtent;
    int m_extent_y = kDefaultExtent;
    bool m_show_progress = true;
    bool m_auto_focus = false;
    bool m_absolute_src = false;
    bool m_pending_open = false;
    bool m_loading = false;
    bool m_geometry_reported = false;
    LcUWideString m_file_error_text;
    bool m_append = false;
    int m_file_type = eFILE_AUTOMATIC;
    int m_last_open_succeeded = 0;
    int m_last_file_error = -1;
    int m_progress_percent = -1;
    int m_strip_shows = 0;
    ProgressListener m_progress_listener;
    bool m_gl_failure_reported = false;
    bool m_stop_asking = false;
    bool m_dirty = false;
    bool m_persist_initialised = false;
};

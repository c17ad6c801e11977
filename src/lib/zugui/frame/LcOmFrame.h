#pragma once
// LcOmFrame: the desktop application's main window, a single-document frame
// around one view. It owns every toolbar and dockable bar of the review
// interface, creates them in a fixed order with fixed control ids, docks
// them in a default arrangement, then restores the user's saved arrangement
// and window placement, starts the interface plug-ins, and saves everything
// again when it closes. Commands go through its bars before the view (the
// command router's chain); the frame's own commands show and hide the bars,
// customise the toolbars, switch the kernel's hyperlink and smart-tag tools,
// add hyperlinks to the selection and export an image of the view.
//
// The bars are the rows of a table (kBars) in member order: each row names
// the bar's control id, the profile name its own record is kept under and
// the command that shows or hides it. Rows whose bar this layer does not
// build yet stay empty; their commands are disabled.
//
// The saved arrangement is the dock state "Docking Frames" (our own per-bar
// records, LcOmDockState) with the records the bars keep themselves; it is
// taken whole or not at all, so a damaged record leaves the default
// arrangement. The window placement is "WindowPos" in the profile section
// named by GetRegistryClassName, so each derived frame class keeps its own.
//
// The status bar has the message pane, three owner-drawn progress panes and,
// as the settings switch them on, three timing and two memory panes; the
// memory panes follow a clock the tests can set.
//
// The code stands in one file per concern: LcOmFrame.cpp (creation, the
// default arrangement and the command chain), LcOmFrameBars.cpp (the bar
// table), LcOmFrameLayout.cpp (placement and saved layout),
// LcOmFrameCommands.cpp (the frame's commands and context menu),
// LcOmFrameStatus.cpp (the status panes) and LcOmFrameFollowing.cpp (the
// collaboration commands and following the driver).

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cmd/LcOmCmdRouter.h"
#include "frame/LcOmDockState.h"
#include "frame/LcOmWindowPlacement.h"
#include "plugin/LcOmPluginBar.h"
#include "seltree/LcOmStateSelectionTreeCtrl.h"
#include "sets/LcOmSelectionSetBar.h"
#include "view/LcOmViewFrame.h"
#include "viewpoints/LcOmVPBarSite.h"

class LcOmCollabBar;
class LcOmDesktopResourceModule;
class LcOmDoc;
class LcOmDockBarPlugin;
class LcOmFrameStatusBar;
class LcOmFrameURLStatusCB;
class LcOmSelectionTreeBar;
class LcOmToolBar;
class LcOmView;
class LcOpState;
class LcUComponent;
class QMenu;

class LcOmFrame : public QMainWindow,
                  public LcOmCmdHandler,
                  public LcOmViewFrame,
                  public LcOmVPBarSite,
                  public LcOmSelectionTreeSite,
                  public LcOmSelectionSetBarSite
{
    Q_OBJECT
public:
    // The members that are bars, in member order.
    enum Bar
    {
        eBAR_STANDARD,
        eBAR_STATUS,
        eBAR_NAVIGATOR,
        eBAR_MODE,
        eBAR_STYLE,
        eBAR_ANIM,
        eBAR_CONTROL,
        eBAR_TILT,
        eBAR_SECTION,
        eBAR_PLAN_THUMBS,
        eBAR_SECTION_THUMBS,
        eBAR_VIEWPOINTS,
        eBAR_TREE,
        eBAR_MESSAGE,
        eBAR_FIND,
        eBAR_SETS,
        eBAR_REDLINE,
        eBAR_MEASURE,
        eBAR_FIND_OBJECT,
        eBAR_ATTRIBUTE,
        eBAR_COLLAB,
        eBAR_COUNT
    };
    struct BarEntry
    {
        Bar bar;
        unsigned controlId;
        const char *profileName; // null: the bar keeps no record of its own
        unsigned toggleCommand;  // 0: none
    };
    static const BarEntry kBars[eBAR_COUNT];
    // The row of a bar, of a control id, of a toggle command; null when none.
    static const BarEntry *FindBarEntry(unsigned controlId);
    static const BarEntry *FindToggleEntry(unsigned command);

    // Status panes.
    enum Pane
    {
        ePANE_MESSAGE = 0,
        ePANE_RENDER = 1,
        ePANE_DOWNLOAD = 2,
        ePANE_DOWNLOAD2 = 3,
        ePANE_FPS = 4,
        ePANE_TIME = 5,
        ePANE_RATE = 6,
        ePANE_ALLOC = 7,
        ePANE_USAGE = 8,
        ePANE_COUNT = 9
    };
    // Indicator ids of the panes, a name space of their own.
    static constexpr unsigned kPaneIds[ePANE_COUNT] = {0,     59412, 59410, 59411, 43089,
                                                       43090, 43091, 43093, 43099};

    // Resources and texts of the host's module.
    static constexpr unsigned kModeToolBar = 13002, kModeTitle = 13008;
    static constexpr unsigned kStyleToolBar = 13000, kStyleTitle = 13007;
    static constexpr unsigned kNavToolBar = 13001, kNavTitle = 13006;
    static constexpr unsigned kCtrlToolBar = 13128, kCtrlTitle = 13024;
    static constexpr unsigned kStandardTitle = 13005;
    static constexpr unsigned kViewpointsTitle = 13095;
    // The viewpoints bar's first size.
    static constexpr int kViewpointsWidth = 177, kViewpointsHeight = 80;
    // The titles of the selection tree bar and the selection sets bar; both
    // start at the viewpoints bar's size.
    static constexpr unsigned kTreeTitle = 13021;
    static constexpr unsigned kSetsTitle = 13162;
    static constexpr unsigned kContextMenu = 13126;
    // Buttons the frame takes off its toolbars: the preview style, and the
    // straighten and set-up commands of the navigator toolbar.
    static constexpr unsigned kCmdRenderPreview = 43016;
    static constexpr unsigned kCmdStraighten = 43023;
    static constexpr unsigned kCmdSetUp = 43036;

    // The frame's own commands.
    static constexpr unsigned kCmdCustomizeStd = 43123, kCmdCustomizeMode = 43121, kCmdCustomizeStyle = 43120,
                              kCmdCustomizeCtrl = 43289, kCmdCustomizeNav = 43122;
    static constexpr unsigned kCmdActivateHyperlinks = 43256;
    static constexpr unsigned kCmdActivateSmartTags = 43449;
    static constexpr unsigned kCmdEditHyperlinks = 43333;
    static constexpr unsigned kCmdAddLink = 43368;
    // The host's command that exports an image of the view ("zupimage").
    static constexpr unsigned kCmdExportImage = 33100;
    static constexpr unsigned kCmdExportAnimation = 33101;
    // The materials module's rendered image export, by its plug-in's name.
    static constexpr unsigned kCmdExportRendered = 33102;
    static constexpr const char *kRenderedExportName = "ReZodImageExportPlugin";
    // The collaboration commands and texts.
    static constexpr unsigned kCmdCollabJoin = 43479, kCmdCollabDrive = 43480, kCmdCollabRefresh = 43481;
    static constexpr unsigned kIdsNoDriver = 57346, kIdsFollowing = 57347;

    // The profile's names.
    static constexpr const char *kDockStateSection = "Docking Frames";
    static constexpr const char *kPlacementValue = "WindowPos";
    // Size of a first window, each side limited to the screen's.
    static constexpr int kInitialWidth = 900;
    static constexpr int kInitialHeight = 650;

    // Settings of the status panes (registry, user section first).
    static constexpr const char *kSessionSection = "SessionOptions";
    static constexpr const char *kMemorySection = "Memory";
    // Shortest time between two memory pane updates, in milliseconds.
    static constexpr unsigned kMemoryInterval = 1000;

    // Component "LcOmFrame": starts the viewer, which the frame's bars need.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    explicit LcOmFrame(LcOmDoc *document, const LcOmDesktopResourceModule *module, QWidget *parent = nullptr);
    ~LcOmFrame() override;

    // Creation: the view, the bars, the default arrangement, the saved
    // layout and placement, the watcher plug-ins. 0, or -1 after posting a
    // warning that says which step failed.
    int Create();

    // The view in the client area, created; null when it could not be. A
    // derived frame may make another.
    virtual QWidget *CreateView();
    QWidget *GetView() const { return m_view; }
    // The view when it is a review view, else null.
    virtual LcOmView *GetActiveOmView() const;
    // A derived frame may show an option page; nothing here.
    virtual void ShowOptionPage(const char *) {}
    // The resource id of the standard toolbar, 0 for none (so here none).
    virtual unsigned CreateStandardBar() { return 0; }
    // The profile section of the window placement and the toolbars: the
    // name of the frame's class.
    virtual QString GetRegistryClassName() const;

    LcOmDoc *GetDocument() const { return m_document; }
    LcOpState *GetState() const;
    const LcOmDesktopResourceModule *GetModule() const { return m_module; }
    LcOmCmdRouter *GetRouter() { return &m_router; }

    QWidget *GetBar(Bar bar) const { return m_bars[bar]; }
    LcOmToolBar *GetToolBar(Bar bar) const;
    LcOmFrameStatusBar *GetStatusBar() const { return m_status_bar; }
    LcOmPluginBarList *GetPluginBars() { return &m_plugin_bars; }
    LcOmSelectionTreeBar *GetSelectionTreeBar() const;
    LcOmSelectionSetBar *GetSelectionSetsBar() const;
    // The bar with that control id (plug-in bars too); null when none.
    QWidget *GetBarForId(unsigned controlId) const;
    // Shows or hides a bar at once.
    void ShowBar(Bar bar, bool show);
    bool IsBarVisible(Bar bar) const;
    void SetPluginBarVisible(LcOmDockBarPlugin *plugin, int show);
    int IsPluginBarVisible(LcOmDockBarPlugin *plugin) const;
    int IsPrintPreview() const { return m_print_preview; }
    void SetPrintPreview(int preview) override { m_print_preview = preview; }
    // The context menu (menu 13126) at a global point, its items routed.
    void ShowContextMenu(const QPoint &global) override;
    // The command states of every menu item and button, now.
    void UpdateCmdUI();
    // Binds every action carrying a command id below widget to the router.
    void BindActions(QWidget *widget);

    // The placement read at creation; its show command is how the host
    // shows the window (it was applied hidden).
    const LcOmWindowPlacement &GetPlacement() const { return m_placement; }
    bool HasSavedPlacement() const { return m_has_placement; }
    // Shows the window as the saved placement says (normal when none).
    void ShowAsPlaced();
    // The placement of the window as it is now.
    LcOmWindowPlacement CapturePlacement() const;
    int ReadPlacement(LcOmWindowPlacement *placement) const;
    int WritePlacement(const LcOmWindowPlacement &placement) const;

    // The layout: loading answers 1 when the saved arrangement was applied,
    // 0 when none was saved or it was refused (the default stays).
    int LoadLayout();
    void SaveLayout();
    // Why the last load refused the saved arrangement (eERR_NONE: it did not).
    LcOmDockState::Error GetLayoutError() const { return m_layout_error; }
    // The records the last load applied, after the on-screen check.
    const LcOmDockState &GetDockState() const { return m_dock_state; }
    // The screen that floating bars are kept on; the frame's screen unless
    // set.
    void SetScreenSize(const QSize &size) { m_screen_size = size; }
    QSize GetScreenSize() const;

    // Status bar.
    // A pane by its number in the pane table (Pane); nothing when the pane
    // is switched off.
    void SetStatusPaneText(int pane, const QString &text) override;
    QString GetStatusPaneText(int pane) const;
    void SetRenderProgress(int state, double fraction, int immediate) override;
    void DrawPaneFps(double fps) override;
    void DrawPaneTime(double seconds) override;
    void DrawPaneRate(double rate) override;
    void DrawPaneMem(int force) override;
    QWidget *GetMenuRoot() override;
    LcOmCmdRouter *GetCmdRouter() override { return &m_router; }
    // What the saved viewpoints bar asks of the frame: the active view's
    // document, and commands sent as a menu sends them. The selection
    // trees (their context menus, Delete) and the selection sets bar (its
    // comment commands) send theirs the same way.
    LcOmDoc *GetActiveDocument() override;
    void SendCommand(unsigned id) override { m_router.Route(id); }
    const LcOmDesktopResourceModule *GetResourceModule() const override { return m_module; }
    void DisplayStatus(const QString &text);
    // The pane's index in the bar as created, -1 when it is not shown.
    int PaneToId(Pane pane) const;
    // Milliseconds of a monotonic clock for the memory panes; the steady
    // clock unless set. The memory sources are the base library's counters
    // unless set.
    void SetClock(std::function<std::uint32_t()> clock) { m_clock = std::move(clock); }
    void SetMemorySources(std::function<std::uint64_t()> allocated, std::function<std::uint64_t()> usage);
    // The unit size the memory panes divide by.
    int GetUnitSize() const { return m_unit_size; }

    // The application became active (nonzero) or inactive, as the
    // application's state changes report it: the viewers' shared flag, by
    // which an inactive application's windows develop their pictures only
    // with the "Inactive Detail" switch on.
    void OnActivateApp(int active);

    // Commands.
    int OnCmdMsg(unsigned id) override;
    int OnUpdateCmdUI(LcOmCmdUI *cmdUI) override;
    // After each update pass the timing panes take the text their update
    // handlers give (the view answers them: the frame time, the others
    // empty); a pane a handler disables shows nothing.
    void OnIdleUpdate() override;
    // The link the add-hyperlink dialog asks for: 1 for OK with the name and
    // URL entered. Unless set, the link dialog (LcOmEditLinkDialog) of the
    // first selected path, whose category and points the new link takes.
    using LinkDialog = std::function<int(LcOmFrame *frame, QString *name, QString *url)>;
    void SetLinkDialog(LinkDialog dialog) { m_link_dialog = std::move(dialog); }
    // Adds the link the dialog gives to every selected path, each keeping
    // its own links, in one undo step.
    void OnAddLink();
    // Exports an image of the view through "zupimage": its dialog, then the
    // file. The answer of the export (LcOpPluginEnum::ExportStatus), -1 when
    // cancelled or without the plug-in.
    int OnExportImage();
    // The animation export's dialog, then the export; its status, -1 when
    // there is nothing to export or the dialog was cancelled.
    int OnExportAnimation();
    // The rendered image export's dialog, then the export; an answer other
    // than done is told to the user with its reason. Its status, -1 when
    // cancelled or without the plug-in.
    int OnExportRendered();
    // What the user is told of a rendered image export that answered
    // status (LcOpPluginEnum::ExportStatus, not 0).
    static QString RenderedExportFailure(int status);

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Shows the context menu; 0 when the module has none.
    int ContextMenuAt(const QPoint &global);
    void Warn(const char *text) const;
    int CreateToolBar(Bar bar, unsigned resourceId, unsigned titleId, const char *failure);
    int OnCollabCmd(unsigned id);
    int OnUpdateCollabCmd(LcOmCmdUI *cmdUI);
    void UpdateFollowing(LcOmCollabBar *bar, int collaborating);
    int CreateStatusBar();
    void DockDefault();
    void SetStatusPaneInfo(Pane pane);
    void ToggleBar(Bar bar);
    void CustomizeToolBar(Bar bar);
    void SetupChain();
    std::vector<std::pair<const char *, QWidget *>> LoadOrder() const;
    std::vector<std::pair<const char *, QWidget *>> SaveOrder() const;
    int LoadBarRecord(const char *name, QWidget *bar, LcOmControlBarInfoList *infos);
    void SaveBarRecord(const char *name, QWidget *bar, LcOmControlBarInfoList *infos);
    std::string BarRecordSection(const char *name, QWidget *bar) const;
    void ApplyRecords(const LcOmControlBarInfoList &records);
    int CreateSelectionBars(LcOpState *state);
    // The redline and measure bars; 0 after posting a warning.
    int CreateRedlineMeasureBars(LcOpState *state);

    LcOmDoc *m_document;
    const LcOmDesktopResourceModule *m_module;
    QWidget *m_view = nullptr;
    QWidget *m_bars[eBAR_COUNT] = {};
    LcOmFrameStatusBar *m_status_bar = nullptr;
    LcOmDockState m_dock_state;
    LcOmWindowPlacement m_placement;
    bool m_has_placement = false;
    LcOmPluginBarList m_plugin_bars;
    int m_print_preview = 0;
    LcOmDockState::Error m_layout_error = LcOmDockState::eERR_NONE;
    QSize m_screen_size;

    // Status panes.
    int m_timing_panes = 0;
    int m_alloc_pane = 0;
    std::uint32_t m_last_alloc = 0;
    int m_usage_pane = 1;
    std::uint32_t m_last_usage = 0;
    int m_unit_size = 1048576;
    std::uint32_t m_last_mem_update = 0;
    std::function<std::uint32_t()> m_clock;
    std::function<std::uint64_t()> m_allocated;
    std::function<std::uint64_t()> m_usage;
    std::unique_ptr<LcOmFrameURLStatusCB> m_url_status;

    LcOmCmdRouter m_router;
    // The selection sets bar's link in the command chain.
    std::unique_ptr<LcOmCmdHandler> m_sets_commands;
    LinkDialog m_link_dialog;

    // Collaboration: whether the windows around the collaboration bar are
    // enabled (off while this participant follows or waits for a driver),
    // and whether the message pane shows the follower's text, which goes
    // once this participant drives or leaves.
    int m_ui_enabled = 1;
    bool m_follower_text = false;
};

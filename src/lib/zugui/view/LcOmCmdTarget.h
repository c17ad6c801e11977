#pragma once
// LcOmCmdTarget: the navigation, display and animation commands of one
// review view: navigation modes, alignment, lighting, primitives, render
// styles, projection, collision and gravity, animation playback, and the
// dynamic sub-menus of saved viewpoints, hyperlinks and selection sets.
//
// Each view (LcOmView) embeds one and offers it every command after its own
// handlers, so the frame's router reaches the target of its view. The
// commands change the navigator of the target's navigation window (inside
// one edit bracket each) and the review state the target watches; a command
// whose objects are missing does nothing.
//
// The dynamic sub-menus are rebuilt by the update pass: the items of saved
// views, hyperlinks and selection sets are appended to the menu that holds
// the sub-menu's own command (43165, 43333, 43235), found in the context
// menu when one is set, else in the frame's menus, and bound to the frame's
// router. Names go into the menus as they are: an "&" in a name is shown,
// not taken as a mnemonic.
//
// LcOmAnimationHelper plays and records on the view's render window: its
// timer runs at the viewer's target frame time.
//
// LcOmFindTargetCmdUI finds the target of the active view: routed as the
// update of command 43035, the first target on the route writes itself
// into it.

#include <QString>

#include "vector/LcLVecTypes.h"

#include "anim/LcOpAnimationHelper.h"
#include "cmd/LcOmCmdRouter.h"
#include "watcher/LcOpStateWatcher.h"

class LcNvNavDriver;
class LcNvViewPoint;
class LcOmBasicToolBar;
class LcOmNavWnd;
class LcOmView;
class LcOmViewViewer;
class LcOpAnonView;
class LcOpView;
class LcUComponent;
class QMenu;
class QWidget;

class LcOmAnimationHelper : public LcOpAnimationHelper
{
public:
    // The timer id the helper starts with.
    static constexpr unsigned kTimerId = 3;
    // The shortest period the timer runs at: a frame time of zero (or one
    // too small to tell apart) must not make the timer a busy loop.
    static constexpr int kMinTimerMs = 10;

    LcOmView *GetView() const { return m_view; }
    void SetView(LcOmView *view) { m_view = view; }
    unsigned GetTimerId() const { return m_timer_id; }

    // Re-arms the timer of the helper's id on the view's render window with
    // the period TimerPeriodMs gives for the viewer's target frame time.
    void StartTimer() override;
    // A target frame time in seconds as the timer's period in milliseconds:
    // seconds × 1000, truncated, and at least kMinTimerMs.
    static int TimerPeriodMs(double seconds);

private:
    unsigned m_timer_id = kTimerId;
    LcOmView *m_view = nullptr;
};

class LcOmCmdTarget : public LcOpStateWatcher, public LcOmCmdHandler
{
public:
    // Commands (menu and toolbar ids).
    enum Command : unsigned
    {
        eID_VIEW_ALL = 43000,
        eID_ALIGN_X = 43001,
        eID_ALIGN_Y = 43002,
        eID_ALIGN_Z = 43004,
        eID_MODE_FIXED = 43028,
        eID_MODE_SWIVEL = 43029,
        eID_MODE_EXAMINE = 43011,
        eID_MODE_WALK = 43012,
        eID_MODE_FLY = 43031,
        eID_MODE_TURNTABLE = 43034,
        eID_MODE_ZOOM = 43126,
        eID_MODE_PAN = 43125,
        eID_MODE_ORBIT = 43127,
        eID_MODE_ZOOMBOX = 43128,
        eID_LIGHT_NONE = 43019,
        eID_LIGHT_USER = 43021,
        eID_LIGHT_HEAD = 43020,
        eID_LIGHT_FULL = 43467,
        eID_PRIMITIVE_TRIANGLES = 43428,
        eID_PRIMITIVE_LINES = 43429,
        eID_PRIMITIVE_POINTS = 43430,
        eID_PRIMITIVE_SNAP_POINTS = 43444,
        eID_RENDER_FULL = 43015,
        eID_RENDER_PREVIEW = 43016,
        eID_RENDER_SHADED = 43017,
        eID_RENDER_WIRE = 43018,
        eID_RENDER_HLINE = 43013,
        eID_STRAIGHTEN = 43023,
        eID_SET_UP = 43036,
        eID_PERSPECTIVE = 43025,
        eID_ORTHOGRAPHIC = 43026,
        eID_COLLISION = 43483,
        eID_AUTO_CROUCH = 43556,
        eID_GRAVITY = 43484,
        eID_THIRD_PERSON = 43485,
        eID_VP_EDIT = 43117,
        eID_ANIM_STOP = 43195,
        eID_ANIM_PAUSE = 43187,
        eID_ANIM_RECORD = 43193,
        eID_ANIM_REVERSE_PLAY = 43186,
        eID_ANIM_PLAY = 43188,
        eID_ANIM_FFORWARD = 43196,
        eID_ANIM_REWIND = 43185,
        eID_ANIM_STEP_BACK = 43202,
        eID_ANIM_STEP_FORWARD = 43201,
        eID_VP_ADD = 43165,
        eID_VP_FIRST = 43039,
        eID_VP_LAST = 43058,
        eID_EDIT_HYPERLINKS = 43333,
        eID_URL_FIRST = 43334,
        eID_URL_LAST = 43353,
        eID_ADD_HYPERLINKS = 43368,
        eID_ADD_SELECTION_SET = 43235,
        eID_SETS_FIRST = 43379,
        eID_SETS_LAST = 43398,
        eID_ADD_IMPLICIT_SELECTION_SET = 43399,
        eID_FIND_TARGET = 43035,
        // Select mode: clicks in the view pick items (the select tool)
        // instead of navigating.
        eID_MODE_SELECT = 43612,
        // Hiding and requiring the selected items, and clearing either flag
        // on every item of the model.
        eID_HIDE = 43613,
        eID_REQUIRED = 43614,
        eID_UNHIDE_ALL = 43615,
        eID_UNREQUIRE_ALL = 43616
    };
    // Items of one dynamic sub-menu at most.
    static constexpr int kMaxMenuItems = 20;
    // Strings of the animation helper's names and the viewpoint editor.
    static constexpr unsigned kAnimationNameString = 13101;
    static constexpr unsigned kFrameNameString = 13102;
    static constexpr unsigned kCutNameString = 13123;
    static constexpr unsigned kVPEditTitleString = 13179;
    // Toolbar resources of the style, navigation and mode bars.
    static constexpr unsigned kStyleToolBar = 13000;
    static constexpr unsigned kNavToolBar = 13001;
    static constexpr unsigned kModeToolBar = 13002;
    // Below this 1 - |up · direction| an alignment direction is taken as
    // parallel to the world up.
    static constexpr double kParallelTolerance = 0.00001;

    // Component "LcOmCmdTarget": starts the state watcher.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    explicit LcOmCmdTarget(LcOmNavWnd *navWnd = nullptr);
    ~LcOmCmdTarget() override;

    LcOmNavWnd *GetNavWnd() const { return m_nav_wnd; }
    void SetNavWnd(LcOmNavWnd *navWnd) { m_nav_wnd = navWnd; }
    LcOmView *GetOwner() const { return m_owner; }
    // Also makes the view the animation helper's view.
    void SetOwner(LcOmView *view);
    // The navigator every navigation command changes; null without a
    // navigation window.
    LcNvNavDriver *GetNavigator() const;

    // Begins watching the state (none: stops watching).
    void SetState(LcOpState *state);
    // A change of the saved views (bit 1) drops the saved-views sub-menu,
    // so the next update pass lists the views anew.
    void Notify(unsigned parts, Access access) override;
    // Starts the animation helper on the state and the document's
    // animation status.
    void InitialUpdate(LcOpState *state);
    // A timer of the helper's id ticks the helper; 1 when it was its id.
    int OnTimer(unsigned id);

    // The owner's viewer; null without one.
    LcOmViewViewer *GetViewer() const;
    // The helper, with its localised names given on first use.
    LcOmAnimationHelper *GetAnimationHelper() { return GetAnimHelper(); }

    // Recalls the index-th top-level saved view of type view (as command
    // 43039 + index) when index is within the top-level views.
    void SelectViewPoint(int index);
    // Makes the viewpoint (and no clip planes) the current view.
    void SetViewPoint(const LcNvViewPoint &viewpoint);
    // Makes the view's viewpoint and clip planes the current view.
    void SetViewPoint(const LcOpAnonView &view);
    // Appends the view (taken over) to the top-level saved views.
    void AddViewPoint(LcOpView *view);

    // The menu the dynamic sub-menus are looked for in instead of the
    // frame's menus while it is set (a context menu being shown).
    static void SetContextMenu(QMenu *menu) { s_context_menu = menu; }
    static QMenu *GetContextMenu() { return s_context_menu; }

    // Load the toolbar resources 13001, 13002 and 13000; 1 when loaded.
    static int LoadNavToolBar(LcOmBasicToolBar *bar);
    static int LoadModeToolBar(LcOmBasicToolBar *bar);
    static int LoadStyleToolBar(LcOmBasicToolBar *bar);

    // LcOmCmdHandler: 1 when the command or its update was taken.
    int OnCmdMsg(unsigned id) override;
    int OnUpdateCmdUI(LcOmCmdUI *ui) override;

    // The menu (a QMenuBar or a QMenu) whose items hold command id,
    // searched depth first; null when none has it.
    static QWidget *FindMenuHolding(QWidget *root, unsigned id);
    // The escaped menu text of a name: "&" doubled, so it shows.
    static QString MenuText(const unsigned short *name);

private:
    LcOmAnimationHelper *GetAnimHelper();
    LcOpAnimationStatus *GetAnimStatus() const;
    QWidget *GetMenu(unsigned id) const;
    void ResetMenu();
    // Appends an item bound to the frame's router.
    void AppendItem(QWidget *menu, unsigned id, const QString &text);
    // Removes the items of ids first..last from menu.
    void RemoveItems(QWidget *menu, unsigned first, unsigned last);

    void Align(const LcLVec3f &direction, const LcLVec3f &fallbackUp);
    void TogglePrimitive(unsigned bit);
    void UpdatePrimitive(LcOmCmdUI *ui, unsigned bit);
    void ToggleCollision();
    void ToggleAutoCrouch();
    void ToggleGravity();
    void ToggleThirdPerson();
    // Edits the current viewpoint in the viewpoint edit dialog; a cancelled
    // dialog puts the viewpoint back as it was.
    void OnLcmnvVpEdit();
    void SetUpVector();
    void RecallSavedView(int n);
    void OpenHyperlink(int n);
    void SelectSet(int n);
    void PlayAnimation();
    // Select mode: the application paradigm and the kernel's select tool.
    void SelectMode();
    // Hide (hide 1) or required (hide 0) switched for the selection: on
    // unless every selected item already has it.
    void ToggleSelectionFlag(int hide);
    void UpdateSelectionFlag(LcOmCmdUI *ui, int hide);

    void UpdateSavedViewsMenu(LcOmCmdUI *ui);
    void UpdateHyperlinksMenu(LcOmCmdUI *ui);
    void UpdateSelectionSetsMenu(LcOmCmdUI *ui);

    // The single selected path, or null.
    const class LcOaPathLink *GetSingleSelectedPath() const;

    LcOmAnimationHelper m_anim_helper;
    LcOmNavWnd *m_nav_wnd;
    int m_localised_names = 0;
    LcOmView *m_owner = nullptr;

    static QMenu *s_context_menu;
};

// The update object that finds the active command target.
class LcOmFindTargetCmdUI : public LcOmCmdUI
{
public:
    LcOmFindTargetCmdUI() : LcOmCmdUI(GetFindTargetId()) {}
    LcOmFindTargetCmdUI(const LcOmFindTargetCmdUI &) = default;
    LcOmFindTargetCmdUI &operator=(const LcOmFindTargetCmdUI &) = default;

    static unsigned GetFindTargetId() { return LcOmCmdTarget::eID_FIND_TARGET; }
    LcOmCmdTarget *GetCmdTarget() const { return m_target; }
    void SetCmdTarget(LcOmCmdTarget *target) { m_target = target; }

private:
    LcOmCmdTarget *m_target = nullptr;
};

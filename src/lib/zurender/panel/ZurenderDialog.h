// ZurenderDialog: what the module's state, session and view rendering ask
// of its dock bar. The dock bar creates the session and its session view,
// runs renders between synchronising the session and releasing its
// geometry, and regenerates the lights' shadow maps on request. In control
// mode there is no dock bar; hosts and callers then see a null pointer and
// take their "no dock bar" branches.
#pragma once

class QWidget;
class ZurenderSession;
class ZurenderSessionView;

class ZurenderDialog
{
public:
    virtual ~ZurenderDialog() = default;

    // The session and session view the dock bar created; null before.
    virtual ZurenderSession *GetSession() = 0;
    virtual ZurenderSessionView *GetSessionView() = 0;

    // Brings the session up to date for a render; flag as the render command
    // passes it. Answers a kit status (0 on success).
    virtual int SyncSessionForRender(int flag) = 0;
    // Frees the session's geometry after a render.
    virtual void ReleaseSessionGeometry() = 0;
    // 1 when the last render completed without being cancelled.
    virtual int LastRenderCompleted() const = 0;

    // Whether the dock bar has a window to receive queued commands.
    virtual bool HasWindow() const = 0;
    // Queues the shadow-map regeneration command (the dock bar runs the custom
    // render's guarded light update with 1 and asks for a redraw).
    virtual void PostLightsRegeneration() = 0;
    // Called as the viewer starts a frame: 1 when the dock bar has put the
    // frame's picture in the viewer's window (a render running, or the kept
    // picture shown again), 0 when the viewer draws itself.
    virtual int RedrawRenderedImage() { return 0; }
    // The window whose 3D picks are for purpose (ZurenderNotify's: 1 the
    // texture-space page, 0 the light editor); null when there is none.
    virtual QWidget *GetPickWindow(int purpose) const
    {
        (void)purpose;
        return nullptr;
    }
};

// What the module's notification handler asks of the dock bar: its light,
// scenery and material lists (each a kit container with a manager's add,
// remove and rename handlers), the container of its material list control,
// and its progress display. A dock bar without them answers the defaults.
class ZurenderDialogNotifyTargets
{
public:
    enum List
    {
        eLIGHTS = 0,
        eSCENERY = 1,
        eMATERIALS = 2
    };
    virtual ~ZurenderDialogNotifyTargets() = default;
    // The kit container the list shows; null when there is none.
    virtual _LtEntity *GetListContainer(List list) = 0;
    virtual void OnListRemoved(List list, _LtEntity *entity) = 0;
    virtual void OnListAdded(List list, _LtEntity *entity) = 0;
    virtual void OnListRenamed(List list, _LtEntity *entity, const char *oldName, const char *newName) = 0;
    // The container of the material list control, and the rename of one of
    // its entries.
    virtual _LtEntity *GetMaterialControlContainer() = 0;
    virtual void RenameMaterialControlEntry(const char *oldName, const char *newName) = 0;
    // Shows the fraction done of a render; nonzero when the user asks to
    // stop.
    virtual int ShowRenderProgress(double fraction) = 0;
};

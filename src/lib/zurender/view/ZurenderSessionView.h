// ZurenderSessionView: the kit session view through which the kit renders
// the module's session straight into the viewer's window, and the three drop
// zones laid over the model view, the selection tree and the selection sets.
//
// Create makes a kit view configuration and a session view named "view" on
// the module's kit session with the kit's window display driver and the
// viewer's window, and makes it the session's current view; the dock bar
// creates it with the state facade and renders through Render. Without the
// window driver the kit makes no session view: every later call then answers
// the kit's status or 0 without touching the kit, and the window is never
// handed to another driver (an image driver would take it for an image).
//
// The drop zones come from the maker the panels install; without one, or
// when it makes none of a kind, that zone is absent and every drop-zone
// operation skips it.
#pragma once

#include "lisystem.h"

#include "view/ZurenderTarnwickDropZone.h"

#include <functional>

struct LtOGLDrvHostWindow;
struct ZurenderStateFacade;
struct _LtEntity;
struct _LtView;

class ZurenderSessionView
{
public:
    // Makes the zone of the kind for the facade; null for none.
    using DropZoneMaker = std::function<ZurenderTarnwickDropZone *(ZurenderTarnwickDropZone::Kind kind,
                                                                   ZurenderStateFacade *facade)>;

    // The render modes of Render.
    enum RenderMode
    {
        eRENDER_RESIZE = 1,
        eRENDER_COMMAND = 3
    };

    // The facade is not owned.
    explicit ZurenderSessionView(ZurenderStateFacade *facade);
    ZurenderSessionView(const ZurenderSessionView &) = delete;
    ZurenderSessionView &operator=(const ZurenderSessionView &) = delete;
    // Destroys the drop zones and the kit session view.
    virtual ~ZurenderSessionView();

    // The kit session view on the viewer's window (the host's side of the
    // window that the kit's OpenGL driver draws through), then the drop zones,
    // created disabled, and the first mouse mode. The OR of the statuses of
    // the mouse-mode setting and the first mouse event.
    virtual LtStatus Create(LtOGLDrvHostWindow *window);
    // The drop zones and the kit session view; the kit's status, 0 when there
    // was no session view.
    virtual LtStatus Destroy();
    // Makes the module's kit session current. 0.
    virtual int Activate();
    // The session view's size in pixels; with render, Render(eRENDER_RESIZE). 0.
    virtual int SetSize(int width, int height, int render);

    // Renders the session view (modes eRENDER_RESIZE and eRENDER_COMMAND)
    // through its own driver; 0 without a session view.
    LtStatus Render(int mode);
    // The session view's kit view configuration; null when it cannot be read.
    _LtView *GetViewConfig() const;
    // The kit session-view entity; null before Create or without one.
    _LtEntity *GetEntity() const { return m_view; }

    // Drop zones.
    void ResetDropZones();
    void CreateDropZones();
    void PositionDropZones();
    void DestroyDropZones();
    void DisableDropZones();
    void EnableDropZones();
    ZurenderTarnwickDropZone *GetDropZone(ZurenderTarnwickDropZone::Kind kind) const { return m_zones[kind]; }

    // The maker of the drop zones for every session view; an empty one makes
    // none.
    static void SetDropZoneMaker(DropZoneMaker maker);

private:
    static constexpr int kZoneCount = 3;

    ZurenderStateFacade *m_facade;
    _LtEntity *m_view = nullptr;
    ZurenderTarnwickDropZone *m_zones[kZoneCount] = {};
};

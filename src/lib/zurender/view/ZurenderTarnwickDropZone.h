// ZurenderTarnwickDropZone: what the session view asks of a drop zone laid
// over the model view, the selection tree or the selection sets, onto which
// kit entities dragged from the module's panels are dropped.
//
// The zones are the panels' widgets; they are made through the maker the
// panels install on the session view (ZurenderSessionView::SetDropZoneMaker).
// A zone calls back into the session view from its own handlers (a drop
// resets the zones), so the session view never deletes one: it releases it,
// and the zone goes once its running handler has returned.
#pragma once

class ZurenderTarnwickDropZone
{
public:
    // Which of the three zones.
    enum Kind
    {
        eVIEW = 0,
        eSELECTION_TREE = 1,
        eSELECTION_SETS = 2
    };

    // Destroys the zone's widget through the application, now or, inside one
    // of the zone's own handlers, once that handler returns. The session view
    // forgets the zone.
    virtual void Release() = 0;

    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // Places the zone at (0, 0) with the size of the window it covers and
    // repaints it: the viewer's window for the view zone, the selection tree
    // bar for the tree zone, the active view for the sets zone.
    virtual void Place() = 0;
    // Raises the zone above its siblings.
    virtual void BringToTop() = 0;

protected:
    // Zones go through Release.
    virtual ~ZurenderTarnwickDropZone() = default;
};

#pragma once
// ZurenderViewDropZone: the model drop zone over the 3D view. It watches
// the drag events of the viewer's window; while a material is dragged over
// the view the item under the pointer (picked with a radius of 5 pixels and
// resolved by the selection behaviour) becomes the selection, unless the
// user's own selection holds it, in which case that selection stays.
#include "panels/ZurenderModelDropZone.h"

class LcOaPathLink;
class LcOaViewer;

class ZurenderViewDropZone : public ZurenderModelDropZone
{
public:
    static constexpr double kPickRadius = 5;
    static constexpr int kPickBits = 0x6000;
    static constexpr unsigned kPickProperties = 3;

    // Watches the window of the facade's viewer, when it has one.
    explicit ZurenderViewDropZone(ZurenderStateFacade *facade);

    // Watches the viewer's window again (the viewer may have a new one).
    void Place() override;
    int TrackTarget(int x, int y) override;

    // The item a drop at (x, y) (window pixels, origin top left) goes to:
    // the picked fragment's path as the selection behaviour resolves it;
    // null when nothing is there.
    const LcOaPathLink *PickTarget(int x, int y) const;

protected:
    ~ZurenderViewDropZone() override = default;

private:
    LcOaViewer *GetViewer() const;
};

#pragma once
// LcOcRenderTravCull: the cull object of the render traversals.
//
// CalcPriority is the single test that decides, for one node in one frame,
// whether the node is drawn and how urgently: it rejects nodes outside the
// user clip planes, behind the eye, outside the view, too small on the
// screen, too far away or wholly in front of the near cull distance, and
// for the others computes the priority by which the prioritized traversal
// orders its work (smaller is drawn earlier), with the node's projected
// extent, its distance and the cull bits its children still have to test.
#include "cull/LcOcTravCull.h"

class LcLBox3f;
class LcOcRenderTraversal;
class LcOcTraversable;
class LcOcTravFrustum;
class LcOcTravTransform;
class LcUComponent;

class LcOcRenderTravCull : public LcOcTravCull
{
public:
    LcOcRenderTravCull(LcOcTravFrustum* frustum, LcOcTravTransform* transform)
        : LcOcTravCull(frustum, transform)
    {
    }
    LcOcRenderTravCull(const LcOcRenderTravCull&) = default;
    LcOcRenderTravCull& operator=(const LcOcRenderTravCull&) = default;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent* GetComponent();

    // 1 when the box lies wholly on the invisible side of at least one clip
    // plane of the transform; 0 otherwise, also with no planes.
    int ClipPlaneCull(const LcLBox3f& box) const;
    // 1 when the box is not wholly on the visible side of every clip plane.
    int ClipPlaneIntersect(const LcLBox3f& box) const;

    // Non-zero when the node is to be entered, 0 when it is culled. bits are
    // the cull bits inherited from the parent (7 at a root or after a change
    // of frustum); a non-zero mark gives a node culled by a clip plane or for
    // lying behind the eye the current frame number as its frame id.
    int CalcPriority(LcOcRenderTraversal* traversal, int mark, LcOcTraversable* node, int bits,
                     LcOcRenderTravCullData* data) const;
};

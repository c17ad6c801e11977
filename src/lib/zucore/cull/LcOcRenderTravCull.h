#pragma once
// The cull object of the render traversals. CalcPriority decides, for one
// node in one frame, whether the node is drawn and how urgently; the
// clip-plane tests and CalcPriority live in LcOcRenderTravCullPriority.cpp.

#include "cull/LcOcTravCull.h"

class LcOcRenderTraversal;
class LcOcTraversable;
class LcOcRenderTravCullData;

class LcOcRenderTravCull : public LcOcTravCull
{
public:
    LcOcRenderTravCull(LcOcTravFrustum *frustum, LcOcTravTransform *transform)
        : LcOcTravCull(frustum, transform)
    {}
    LcOcRenderTravCull(const LcOcRenderTravCull &other) = default;
    LcOcRenderTravCull &operator=(const LcOcRenderTravCull &other) = default;

    // 1 when the box lies wholly on the invisible side of some clip plane.
    int ClipPlaneCull(const LcLBox3f &box) const;
    // 1 when the box is not wholly on the visible side of every clip plane.
    int ClipPlaneIntersect(const LcLBox3f &box) const;
    // Nonzero when the node is to be entered; fills data. Tests the node's
    // cull box, which always holds its bounding box.
    int CalcPriority(LcOcRenderTraversal *traversal, int mark, LcOcTraversable *node, int bits,
                     LcOcRenderTravCullData *data) const;
    // The same test of the node with box in place of its cull box.
    int CalcPriority(LcOcRenderTraversal *traversal, int mark, LcOcTraversable *node, const LcLBox3f &box,
                     int bits, LcOcRenderTravCullData *data) const;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
};

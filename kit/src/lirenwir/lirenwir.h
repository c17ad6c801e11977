// The wireframe renderer (module 10, "lirenwir"): one pass, 0xA0001, that
// draws the current primitive list as lines. Polygon outlines, the
// flagged edges of meshes, or bounding boxes once the depth limit is used
// up. What lies wholly inside the view is projected here and drawn with
// the driver's image primitives; what may cross the view's border goes to
// the view as world-space paths, which the view clips and projects.
#pragma once

#include "lisystem.h"

enum : LtNat32
{
    kRlWireframeModule = 10,
    kRlWireframePass = 0xA0001,
    // Controls: bounding boxes (Boolean), depth limit (Int32), every edge
    // (Boolean).
    kRlWireframeBoxes = 0xA0001,
    kRlWireframeDepth = 0xA0002,
    kRlWireframeAllEdges = 0xA0003,
};

LI_EXPORT LtStatus LiEntryWireframe(LtNat32 query, LtData *answer);

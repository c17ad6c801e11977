// Puts the stale surface nodes of a cache rendering in the order they are
// re-shaded: each node's coverage of the rendering's pixels goes to the
// priority function, nodes it answers 0 for are left for a later
// rendering, the others are sorted highest first (in the order they came
// for equal priorities). A single node is kept without asking.
#pragma once

#include "liiir.h"

#include <vector>

struct RlIIRSurfaceNode;

struct RlIIRNodeOrderEntry
{
    RlIIRSurfaceNode *node = nullptr;
    void *material = nullptr;
    LtNat32 flags = 0;
    LtNat32 pixels = 0;
    LtNat32 priority = 0;
};

// `area` is the number of pixels of the rendering's covered area. Answers
// the first failing status of the priority function (the list is then
// left as it came).
LtStatus RlIIRNodeOrder(std::vector<RlIIRNodeOrderEntry> &nodes, LtNat32 area, LtIIRPriorityFunc priority);

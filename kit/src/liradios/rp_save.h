// Saving a radiosity solution as one kit mesh through the mesh writer:
// every entity's mesh copy followed by its patch primitive (one polygon per
// patch with its unshot radiosity and its vertices' positions in the copy's
// vertex ring), then the state primitive with the 67 state words and one
// polygon per source of the pending batch. Pointer values, and the patch
// numbers in the source words, are numbers of one shared numbering of the
// save, so a reader matches each patch to its own elements.
#pragma once

#include "liradios.h"

#include <vector>

enum : LtNat32
{
    kRlSavePatchUnshot = 536,
    kRlSavePatchVertices = 537,
    kRlSaveState = 315,
    kRlSaveSource = 538,
    kRlSaveSourceWords = 9,
};

// The handles the save writes, in the writer's order, for the contents of
// the solution's mesh copies: empty when they cannot be had.
std::vector<LtNat32> RlRadiositySaveProperties();

// Stand-ins beside the real geometry module (LiEntryGeometry): a module
// that declares, once the geometry module's tables are made, the
// primitive and polygon properties of the modules the kit does not hold
// yet (FakePrimitivePropertiesDeclare) and runs the transforms module's
// initialise and terminate steps, whose entry comes later; and the
// geometry states the session manager makes and sets. Install the module
// right after the geometry module.
#pragma once

#include "ligeom.h"

LtStatus FakeNeighbourModulesEntry(LtNat32 query, LtData *answer);
// Records of the transforms module in use; once the module is terminated,
// those it still held then (every one a transform nobody gave back).
int FakeTransformsLive();
// Geometry states made and not yet destroyed; the current one starts as
// none.
int &FakeGeometryStatesLive();

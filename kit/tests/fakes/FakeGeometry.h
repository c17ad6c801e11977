// Stand-ins beside the real geometry module (LiEntryGeometry) and the real
// transforms module (LiEntryTransforms): a module that declares, once the
// geometry module's tables are made, the primitive and polygon properties
// of the modules the kit does not hold yet (material and texture space,
// radiosity) and counts the transforms still held when it terminates.
// Install the
// transforms module right after the geometry module and this one right
// after the transforms module, so that it terminates before it.
#pragma once

#include "ligeom.h"
#include "lixform.h"

LtStatus FakeNeighbourModulesEntry(LtNat32 query, LtData *answer);
// Records of the transforms module in use; once the stand-in is terminated
// (just before the transforms module), those in use then (every one a
// transform nobody gave back).
int FakeTransformsLive();
// Primitives and geometry states of the real model made and not yet
// destroyed.
int LivePrimitiveCount();
int LiveGeometryStateCount();

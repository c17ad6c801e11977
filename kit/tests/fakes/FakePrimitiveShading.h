// Stand-ins beside the real primitive model for what its neighbours do not
// hold yet: a primitive's material and texture space (properties 271 and
// 272, declared on the model with a release hook that gives back the
// reference the model took when the value was set), geometry objects (a
// ring of primitives with an owner count) and the bounds of a primitive
// ring.
#pragma once

#include "ligeom.h"

#include <vector>

// Declares properties 271 ("lishader:material:271") and 272
// ("lishader:texspace:272") as one pointer each, with their release hooks;
// the material is stored in the object stream as a shared object.
// FakeNeighbourModulesEntry runs it once the geometry module's tables are
// made.
LtStatus FakeShadingPropertiesDeclare();
// A geometry object over a ring of primitives, which it owns; its owner
// count starts at 0 and it goes when the count falls back to 0.
void *FakeGeometryObjectCreate(LtReference *ring);

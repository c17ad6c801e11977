// Stand-in for the scene call that no module linked beside the shading
// module defines yet: the scene's primitive list (LiPrimitiveListGet), a
// ring a test sets. A primitive's material and texture space are the real
// primitive properties of the shading module.
#pragma once

#include "lishader.h"

// The ring LiPrimitiveListGet answers (known by its last node; none at
// start), and how many times it was asked for.
RlGenericReference *&FakeScenePrimitiveList();
int &FakeScenePrimitiveListReads();
// Makes the ring the scene's list: the stand-in's, and the geometry
// state's as well when the program links the real one.
void FakeScenePrimitiveListSet(RlGenericReference *ring);

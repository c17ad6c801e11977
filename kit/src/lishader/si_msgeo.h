// The model-state class of geometry: one object per render primitive,
// keyed by its tag, whose item holds a copy of the primitive and a copy of
// its texture-space shader. The copy carries the source's tag, transform
// and ancestors, and the material that the materials class of the same
// state holds for the tag, so two stored states compare their primitives
// through the shading state's primitive comparison.
#pragma once

#include "sh_state.h"

// The geometry class's callback of one kind at class (objectLevel 0) or
// object level (1), or null.
LI_EXPORT LtFunc RlModelStateGeometryCallback(int objectLevel, LtNat32 kind);
// What a geometry object's item adds to the memory estimate beyond the
// record, the class's object size and the primitive copy: a texture-space
// copy when it holds one.
LI_EXPORT LtNat32 RlModelStateGeometryItemMemory(LtModelStateObject object);

// Stand-ins for the scene calls that no module linked beside the shading
// module defines yet, over primitives of the real primitive model: a
// primitive's material and texture-space shader (LiPrimitiveGetMaterial,
// LiPrimitiveGetTextureSpace), kept beside the primitive in a table keyed
// by it, and the scene's primitive list (LiPrimitiveListGet), a ring a
// test sets.
#pragma once

#include "lishader.h"

struct _LtPrimitive;

// The material and texture space the stand-ins answer for the primitive
// (none for a primitive never given them). A primitive given neither is
// forgotten.
void FakePrimitiveShadingSet(_LtPrimitive *primitive, _LtMaterial *material, LtShader space);
// Forgets every primitive's material and texture space; a test calls it
// before its primitives go, as a new primitive may take a freed one's
// address.
void FakePrimitiveShadingClear();

// Tests whose scenes are records of their own (not primitives of the
// model) answer the material and texture space themselves: while a reader
// is set, the stand-ins ask it rather than the table.
typedef void (*FakePrimitiveShadingReader)(_LtPrimitive *primitive, _LtMaterial **material, LtShader *space);
void FakePrimitiveShadingReaderSet(FakePrimitiveShadingReader reader);

// The ring LiPrimitiveListGet answers (known by its last node; none at
// start), and how many times it was asked for.
RlGenericReference *&FakeScenePrimitiveList();
int &FakeScenePrimitiveListReads();

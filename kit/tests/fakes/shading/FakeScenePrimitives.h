// A stand-in for the primitive model as the shading module reads a scene:
// a primitive is a ShadedPrimitive record (its material, texture space,
// flag word and, for groups and instances, the nested primitive list of
// property 292), and the scene's primitive list is a ring a test sets.
#pragma once

#include "lishader.h"

struct ShadedPrimitive
{
    LtMaterial material;
    LtShader space;
    LtNat32 flags = 0;
    RlGenericReference *nested = nullptr;
};

// The ring LiPrimitiveListGet answers (known by its last node; none at
// start), and how many times it was asked for.
RlGenericReference *&FakeScenePrimitiveList();
int &FakeScenePrimitiveListReads();

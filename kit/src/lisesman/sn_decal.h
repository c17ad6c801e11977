// The decal class (class 15): an entity that lays one material over
// another inside a region. It links up to four entities, the base and the
// decal material (entities with a material), the selector (an entity with
// a shader only) and the texture space, and at each update builds a kit
// material whose reflectance is a "decal" shader combining them. The base
// or the decal material may itself be a decal, so decals form chains; a
// link that would make a chain reach back to its own decal is refused.
// Internal to the kit.
#pragma once

#include "LcTagIntShader.h"
#include "liiomgr.h"
#include "lisesman.h"

constexpr LtNat32 kRlDecalClass = 15;

// Record flags: 0x1 single-layer decal (the "decal" shader is the
// reflectance itself); the other low bits are the caller's. Two bits are
// the class's own and never stored: 0x10000 while linking, the next
// material becomes the decal material; 0x20000 between updates, the
// reflectance holds no inner decal shader the record owns.
constexpr LtNat32 kRlDecalSingleLayer = 0x1;
constexpr LtNat32 kRlDecalLinkDecal = 0x10000;
constexpr LtNat32 kRlDecalNoInner = 0x20000;
constexpr LtNat32 kRlDecalTransient = kRlDecalLinkDecal | kRlDecalNoInner;

struct RlDecalRecord
{
    LtEntity base;
    LtEntity decal;
    LtEntity selector;
    LtEntity textureSpace;
    // The kit material the last update built, or none.
    LtMaterial render;
    LtImage preview;
    LtNat32 flags;
    // Stored content of the element this kit does not interpret.
    void *element;
};

// A decal linking the given entities (none allowed) in that order; the
// second one becomes the decal material. None when the decal shaders are
// missing or memory runs out.
LI_EXPORT LtEntity RlDecalEntityCreate(const char *name, LtEntity first, LtEntity second, LtEntity third,
                                       LtEntity fourth);
// Takes a decal out of its chain and destroys it: 0x20000012 for an entity
// that is no decal, 2 for a decal without parent.
LI_EXPORT LtStatus RlDecalEntityRemove(LtEntity entity);

LtStatus RlDecalClassInitialise();
LtStatus RlDecalClassPurge();
LtStatus RlDecalClassTerminate();
// Records of the class alive (for tests of freeing).
LtNat32 RlDecalRecordCount();

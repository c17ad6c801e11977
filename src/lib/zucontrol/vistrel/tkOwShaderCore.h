// tkOwShaderCore: what every shader object of the materials module offers
// the objects it hands out (its argument collection and arguments) and the
// material that takes it: the kit shader entity it wraps while that entity
// lives, and the hand-over of that entity to a material.
//
// A shader object stops wrapping its entity (and answers 513) once the
// entity goes: a material object that frees its material first detaches
// every wrapper of the material's shader entities, and a material slot that
// a new shader replaces detaches the wrappers of the replaced one. Argument
// objects hold their shader object, so they can never reach an entity that
// is gone either.
#pragma once

#include "lock/LcOcomLockRef.h"

struct _LtEntity;

class tkOwShaderCore
{
public:
    virtual ~tkOwShaderCore() = default;
    // The wrapped entity; null once it went (or after tkInvalidate).
    virtual _LtEntity *GetShaderEntity() const = 0;
    // The material took the entity: the object owns it no longer and shares
    // the material's lock from now on.
    virtual void HandOver(const LcOcomLockRef &lock) = 0;
};

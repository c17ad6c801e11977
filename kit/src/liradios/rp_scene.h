// The radiosity scene: the module's own copy of the application's scene,
// built from the kit's current primitive list (an entity with a meshable
// copy of each polygonal primitive that takes part), the occluders that
// visibility rays see while a pass runs, and the list a renderer draws to
// show the solution. The solution-step executes run around it: build and
// mesh on the first step, then the shooting loop inside a pass bracket.
#pragma once

#include "ligeom.h"

struct RlRadiosityEntity;

// Builds the radiosity scene from the current primitive list (the last
// primitive's entities first) and makes the light sources. 0x40000012
// without a primitive list or without any primitive that takes part;
// 0x40000002 when a copy or entity cannot be made; 0x40000006 when a
// reference cannot; else the light sources' status (0x20000010 with
// message 1317 for a scene without lights).
LtStatus RlRadiositySceneBuild();
// The restore form of the build: the current list's primitives in the
// build's order, each polygonal one that takes part getting its entity from
// make (which answers 0 and the entity, or a failure that ends the walk;
// an entity it made is linked either way). Whether a primitive takes part is decided with the
// saved "receive radiosity" code (1 set and true, 2 set and false, 3 not
// set, 4 no scene record) where the primitive has no setting of its own;
// a scene record that disagrees with it posts message 1322. 0x40000012
// without a list or when nothing became an occluder.
typedef LtStatus (*RlRadiositySceneMake)(void *context, LtPrimitive scene, RlRadiosityEntity **entity);
LtStatus RlRadiositySceneRestore(RlRadiositySceneMake make, void *context);
// Forgets the radiosity scene: the mesh copies are destroyed, the lists'
// references too (the application's primitives stay). Message 575 when
// the scene list is the kit's current primitive list, which is cleared.
LtStatus RlRadiositySceneDestroy();
// Drops the scene list's reference to a mesh copy about to be destroyed
// (an entity that could not be meshed is removed with its copy).
void RlRadiositySceneForget(LtPrimitive copy);
// The occluder and scene lists (none before a build).
LtReference *RlRadiositySceneOccluders();
LtReference *RlRadiositySceneList();

// Brackets a pass that shades or traces: the lights opened for shading,
// ray tracing started afresh and the occluders made the current primitive
// list; the end puts the application's list back.
LtStatus RlRadiosityPassBegin();
LtStatus RlRadiosityPassEnd();

// The solution-step executes 0x60001, 0x60002, 0x60005, 0x60007, 0x60009.
LtStatus RlRadiosityStep(LtNat32 execute);

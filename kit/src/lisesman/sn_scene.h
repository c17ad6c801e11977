// Scene and scenery entities.
//
// A scene gathers what a rendering needs besides the geometry, one entity
// per role: a light studio, a scenery, a background, a foreground, an
// environment and a radiosity reference. A second entity of a role's class
// takes the role over and the first is destroyed. Scene flags switch roles
// off for the rendering queries without taking them out.
//
// A scenery is the stage geometry under a scene: primitive entities placed
// through an orientation, optionally built from a ready-made marker shape
// ("Base", "Sides" and "Top"). The kit primitives of its visible children
// are kept as a ring, a cache rebuilt when children come or go or the
// placement changes; each rebuild advances the scenery's update stamp.
//
// Every new session gets its scene ("$Current scene"); the kit keeps a
// default scene and a standalone scenery from the class start to its
// terminate. Internal to the kit.
#pragma once

#include "liiomgr.h"
#include "lisesman.h"

// Roles of a scene, as words of its record.
enum RlSceneRole
{
    RlSceneStudio = 0,
    RlSceneScenery = 1,
    RlSceneBackground = 2,
    RlSceneForeground = 3,
    RlSceneEnvironment = 4,
    RlSceneRadiosity = 5,
    RlSceneRoles = 6
};

// Bodies of LiEntityCreateScene and LiEntityCreateScenery (the kind given
// as the pointer's value).
LI_EXPORT LtEntity RlSceneEntityCreate(const char *name);
LI_EXPORT LtEntity RlSceneryEntityCreate(const char *name, void *kind);
// A session's scene: a copy of the kit's default light studio and a new
// scenery, named as given.
LI_EXPORT LtEntity RlSessionSceneCreate(const char *scene, const char *studio, const char *scenery);
// Whether a class fills one of the six roles.
bool RlSceneIsRoleClass(LtNat32 number);
// Makes the marker children of a scenery kind (0 to 4); 0x20000012 for a
// higher kind, which leaves kind 0.
LtStatus RlScenerySetKind(LtEntity entity, void *record, LtNat32 kind);
// Renders a 48 by 48 preview of a scene into *image (the old one
// destroyed); 256 when the kit has no session views to render with.
LtStatus RlSceneRenderIcon(LtEntity scene, LtImage *image);
// The kit's default scene and standalone scenery (none before start).
LtEntity RlSceneDefault();
LtEntity RlSceneDefaultScenery();

LtStatus RlSceneClassInitialise();
LtStatus RlSceneClassStart();
LtStatus RlSceneClassPurge();
LtStatus RlSceneClassTerminate();

// Light primitives: the procedural primitive that stands for a light entity
// in a scene's primitive lists. When the renderer expands it, it yields the
// geometry that shows the light: the area geometry its shader holds, a
// small generated bulb (with a tube or a cone for lights that point), or a
// geometry the application set, none meaning the light shows nothing.
// Internal to the kit.
#pragma once

#include "sn_light.h"

// Light kinds (the shader-index numbers of the light's shader) whose
// geometry is generated: a bulb and a tube, a bulb, a bulb and a cone, and
// a kind shown without geometry.
constexpr LtNat32 kRlLightKindTube = 93, kRlLightKindBulb = 107, kRlLightKindCone = 122,
                  kRlLightKindHidden = 415;

// A new light primitive for the entity and its light (primitive flag
// 0x1000), none when it cannot be made.
LI_EXPORT _LtPrimitive *RlLightPrimitiveCreate(LtEntity entity, RlLightRecord *light);
LI_EXPORT LtStatus RlLightPrimitiveDestroy(_LtPrimitive *primitive);
// After a change of its light: a generated geometry goes (it is made again
// at the next expansion) and the primitive's flags follow the light's
// kind. 0x20000012 for a primitive that is not a light primitive.
LI_EXPORT LtStatus RlLightPrimitiveUpdate(_LtPrimitive *primitive);
// Sets the geometry shown (taken over) or none to show nothing; 0x20000012
// for another primitive or a light whose shader holds its geometry.
LI_EXPORT LtStatus RlLightPrimitiveSetGeometry(_LtPrimitive *primitive, _LtPrimitive *geometry);
// The geometry held, none without one, for another primitive, or when only
// a caller-set geometry is asked for and the geometry is generated.
LI_EXPORT _LtPrimitive *RlLightPrimitiveGetGeometry(_LtPrimitive *primitive, int callerSetOnly);
LI_EXPORT LtEntity RlLightPrimitiveGetEntity(_LtPrimitive *primitive);
// 1 when the primitive holds a geometry or its light's kind shows one.
LI_EXPORT int RlLightPrimitiveHasGeometry(_LtPrimitive *primitive);
// Generates the geometry of kinds 93, 107 and 122 of a size (415: none, 0);
// 0x20000012 for other kinds, the light's argument failures for a missing
// location or target, 0x20000006 when a part cannot be made.
LI_EXPORT LtStatus RlLightPrimitiveBuild(LtShader light, LtNat32 kind, double size, _LtPrimitive **geometry);
// The size generated geometry takes now: the default size (0.025) times
// the diagonal of the bounds of the session view being updated, the
// default size itself without one.
double RlLightPrimitiveGeneratedSize();
// The light's "location" and the unit vector from it to its "to";
// 0x20000012 when the two are less than 1e-10 apart.
LI_EXPORT LtStatus RlLightGetLocationAndDirection(LtShader light, double location[3], double direction[3]);

// Module steps of the session manager.
LtStatus RlLightPrimitiveModuleInitialise();
LtStatus RlLightPrimitiveModulePurge();
LtStatus RlLightPrimitiveModuleTerminate();

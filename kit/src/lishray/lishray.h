// The ray-trace shader module (module 139, "lishray"): two reflectances
// that trace rays through the shading context's tracer, "mirror" (a
// plastic-like surface with a traced mirror reflection) and "glass" (a
// specular solid with traced refraction and reflection). The module's
// initialise step registers both prototypes; renderers then evaluate them
// like any other reflectance.
#pragma once

#include "lisystem.h"

inline constexpr LtNat32 kRlRayTraceShadersModule = 139;
inline constexpr LtNat32 kRlRayTraceShadersVersion = 0x07048326;

LI_EXPORT LtStatus LiEntryRayTraceShaders(LtNat32 query, LtData *answer);
// Registers "glass", then "mirror"; answers 0 whatever they answer, so a
// prototype that failed is simply not there.
LI_EXPORT LtStatus LiInitialiseRayTraceShaders(void);

// The constructors, run only by the initialise step (not exported): each
// answers the status of its prototype's commit.
LtStatus rls_mirror_reflectance(void);
LtStatus rls_glass_reflectance(void);

// Argument positions in an instance's argument block.
enum : LtNat32
{
    kRlMirrorAmbient,
    kRlMirrorDiffuse,
    kRlMirrorSpecular,
    kRlMirrorMirror,
    kRlMirrorRoughness,
    kRlMirrorKd,
    kRlMirrorKt,
    kRlMirrorArgumentCount = 12,
};
enum : LtNat32
{
    kRlGlassSpecular,
    kRlGlassTransmission,
    kRlGlassMirror,
    kRlGlassRoughness,
    kRlGlassRefraction,
    kRlGlassKd,
    kRlGlassKt,
    kRlGlassArgumentCount = 11,
};
// Uniform positions: the highlight exponent first; glass then keeps its
// refractive index.
enum : LtNat32
{
    kRlMirrorExponent,
    kRlMirrorParams0,
    kRlMirrorSpecExp,
    kRlMirrorEnvironment,
};
enum : LtNat32
{
    kRlGlassExponent,
    kRlGlassIndex,
    kRlGlassParams0,
    kRlGlassSpecExp,
};

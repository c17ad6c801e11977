// Environment maps: an image of everything around a point, looked up by
// direction. A map is a cube of six bordered face textures (at infinity, or
// a "fixed" box of finite size at a centre), or one texture holding a
// sphere map, a latitude-longitude map or an angular map. Maps are built
// from six face images, a vertical cross, one image of the other layouts,
// or an environment interface shader; records come from a free list of the
// shading context, and the context holds one global map.
//
// Cube faces are +x, -x, +y, -y, +z, -z; each coarser pyramid level of a
// face carries a one-texel border copied from its neighbouring faces, so
// that filtered look-ups near an edge read across it.
#pragma once

#include "liiomgr.h"
#include "lisystem.h"

struct RlTexture;
struct _LtShader;

// Map types, and the source layouts that LiEnvironmentCreate takes and
// LiEnvironmentDetectMapType answers (a cross becomes a cube).
constexpr LtInt32 kRlEnvironmentNone = 0, kRlEnvironmentCube = 1, kRlEnvironmentSphere = 2,
                  kRlEnvironmentLatLong = 3, kRlEnvironmentAngular = 4, kRlEnvironmentCross = 5;

// The record is the environment object other modules hold as
// _LtEnvironment.
struct _LtEnvironment
{
    double cubeSize;
    double inverseSize;
    double texelAngle;
    double lastFootprint;
    double lastLevel;
    double centre[3];
    LtInt32 resolution;
    LtInt32 fixed;
    LtInt32 type;
    RlTexture *faces[6];
};
typedef _LtEnvironment RlEnvironmentMap;

LI_EXPORT RlEnvironmentMap *LiEnvironmentCreateCube(LtImage *images);
LI_EXPORT RlEnvironmentMap *LiEnvironmentCreateFixedCube(LtImage *images, const double *centre, double size);
LI_EXPORT RlEnvironmentMap *LiEnvironmentCreateCross(LtImage image);
LI_EXPORT RlEnvironmentMap *LiEnvironmentCreateFixedCross(LtImage image, const double *centre, double size);
LI_EXPORT RlEnvironmentMap *LiEnvironmentCreateSphere(LtImage image);
// Layouts 1 (six images) to 5 (a cross); null for any other number.
LI_EXPORT RlEnvironmentMap *LiEnvironmentCreate(LtImage *images, LtInt32 layout);
// A fixed cube rendered from the scene at the position, with faces of the
// power of two at or above the size asked (1 below 2, at most 2048), as
// large as twice the farthest clipping distance of its six views.
LI_EXPORT RlEnvironmentMap *LiEnvironmentRenderCube(LtNat32 size, const double *position);
// 3, 4 or 5; 0 for no image or a pixel type other than 0 to 3.
LI_EXPORT LtInt32 LiEnvironmentDetectMapType(LtImage image);
LI_EXPORT RlEnvironmentMap *LiEnvironmentGet(void);
LI_EXPORT RlEnvironmentMap *LiEnvironmentSet(RlEnvironmentMap *map);
// Null is ignored; answers 0.
LI_EXPORT LtStatus LiEnvironmentDestroy(RlEnvironmentMap *map);

LI_EXPORT LtStatus RlEnvironmentFromShader(RlEnvironmentMap *map, _LtShader *shader);
LI_EXPORT RlEnvironmentMap *RlEnvironmentRecordAllocate(void);
// Images of the map's textures at the size asked (six for a cube, else
// one); 2 when the array is null or an image cannot be made.
LI_EXPORT LtStatus RlEnvironmentGetImages(RlEnvironmentMap *map, LtNat32 width, LtNat32 height,
                                          LtImage *images);
LI_EXPORT LtInt32 RlEnvironmentGetType(RlEnvironmentMap *map);
LI_EXPORT LtStatus RlEnvironmentInitialise(void);
LI_EXPORT LtStatus RlEnvironmentTerminate(void);

// Shadow maps of lights: the map record, its depth faces, the shadow
// bounds, the create, validate and destroy operations, and the shadow
// evaluation of lights (map filtering, ray occlusion, transparent
// occluders).
#pragma once

#include "lishader.h"
#include "sh_light.h"

// One face of a map: the kept rectangle of texels (inclusive bounds) and
// where its rows start in the map's depth data. An empty face has all
// bounds 0 and no data.
struct RlShadowFace
{
    double *data;
    LtInt32 firstColumn, lastColumn, firstRow, lastRow;
};

struct RlShadowMap
{
    LtInt32 valid;
    LtInt32 mapType; // 0 omni, 1 spot, 3 orthographic, 4 area; 2 is read as 3
    double position[3];
    double direction[3];
    double up[3];
    double requestedSize;
    void *areaPrimitive;
    double requestedNear, requestedFar;
    LtInt32 samplingFlags;
    LtInt32 resolution;
    LtInt32 requestedResolution;
    LtInt32 sampleCount;
    double softness, normalOffset, biasFactor, biasFactorSquared;
    double nearUsed;
    double width, inverseWidth;
    double centre[3];
    double areaSize;
    LtInt32 singlePolygon;
    double axisDirection[3], axisX[3], axisY[3];
    double filterHalfWidth[2];
    LtInt32 gridCount[2];
    double gridStep[2], gridHalfStep[2];
    double *depthData;
    RlShadowFace faces[6];
};

// The shading context's shadow bounds: six doubles (minimum x, maximum
// x, minimum y, ...) and whether they are set.
struct RlShadowBounds
{
    double bounds[6];
    LtInt32 valid;
};

// Depth at and above which a texel holds no surface.
constexpr double kRlShadowNoSurface = 1e20;
constexpr LtInt32 kRlShadowMaxResolution = 8192;
// The most depth memory one light's map may take: a cube of 8192-texel
// faces would need over 3 GB.
constexpr double kRlShadowMaxBytes = 1024.0 * 1024.0 * 1024.0;

typedef LtStatus (*RlShadowKernelFunc)(RlShadowMap *map, const RlShadowFace *face, double x, double y,
                                       double depth, const LtInt32 window[4], LtInt32 *shadowed,
                                       LtInt32 *total, LtInt32 *code);
// The ray-trace core's shadow queries (callbacks 0x8A0001 and 0x8A0002):
// the occluded fraction of the segment from origin along direction between
// start and far, leaving the given surface.
typedef double (*RlRayOcclusionFunc)(const double *origin, const double *direction, double start,
                                     double farDistance, void *leaving);

// The ray-trace core's last-hit query: the primitive, polygon and point of
// the occluder the last occlusion test met; nonzero when there is none.
typedef LtStatus (*RlRayLastHitFunc)(_LtPrimitive **primitive, void **polygon, double *point);

LI_EXPORT RlShadowBounds *RlShadowBoundsRecord(void);
LI_EXPORT void LiShadowBoundsSet(const double *bounds);
LI_EXPORT LtStatus LiShadowBoundsGet(double *bounds);
LI_EXPORT void *LiShadowBoundsReset(void);

LI_EXPORT LtStatus LiLightCalculateUpVector(const double *direction, double *up);
LI_EXPORT LtStatus LiLightCalculateScreen(const double *direction, const double *up, double *screenX,
                                          double *screenY);
LI_EXPORT LtStatus LiLightCalculateShadowType(LtInt32 wanted, LtInt32 *remembered, LtInt32 *type);

LI_EXPORT LtStatus LiLightClippedSpotShadowMapCreate(LtInt32 resolution, const double *position,
                                                     const double *direction, const double *up, double angle,
                                                     double nearDistance, double farDistance,
                                                     RlShadowMap **map);
LI_EXPORT LtStatus LiLightSpotShadowMapCreate(LtInt32 resolution, const double *position,
                                              const double *direction, const double *up, double angle,
                                              RlShadowMap **map);
LI_EXPORT LtStatus LiLightOmniShadowMapCreate(LtInt32 resolution, const double *position, RlShadowMap **map);
LI_EXPORT LtStatus LiLightClippedOrthoShadowMapCreate(LtInt32 resolution, const double *position,
                                                      const double *direction, const double *up, double width,
                                                      double nearDistance, double farDistance,
                                                      RlShadowMap **map);
LI_EXPORT LtStatus LiLightOrthoShadowMapCreate(LtInt32 resolution, const double *position,
                                               const double *direction, const double *up, double width,
                                               RlShadowMap **map);
LI_EXPORT LtStatus LiLightDistantShadowMapCreate(LtGenericLight light, const double *position,
                                                 const double *direction);
LI_EXPORT void *LiLightShadowMapDestroy(RlShadowMap *map);
LI_EXPORT LtStatus LiLightShadowMapSetValid(RlShadowMap *map, LtInt32 flag);
LI_EXPORT LtStatus LiLightShadowMapGetValid(RlShadowMap *map, LtInt32 *flag);
// The shadow map the light shader's light keeps (none without one).
LI_EXPORT RlShadowMap *RlLightShadowMapOf(LtShader light);
LI_EXPORT LtStatus LiLightClippedSpotShadowMapValidate(RlShadowMap *map, LtInt32 resolution,
                                                       const double *position, const double *direction,
                                                       const double *up, double angle, double nearDistance,
                                                       double farDistance);
LI_EXPORT LtStatus LiLightSpotShadowMapValidate(RlShadowMap *map, LtInt32 resolution, const double *position,
                                                const double *direction, const double *up, double angle);
LI_EXPORT LtStatus LiLightOmniShadowMapValidate(RlShadowMap *map, LtInt32 resolution, const double *position);
LI_EXPORT LtStatus LiLightClippedOrthoShadowMapValidate(RlShadowMap *map, LtInt32 resolution,
                                                        const double *position, const double *direction,
                                                        const double *up, double width, double nearDistance,
                                                        double farDistance);
LI_EXPORT LtStatus LiLightOrthoShadowMapValidate(RlShadowMap *map, LtInt32 resolution, const double *position,
                                                 const double *direction, const double *up);
LI_EXPORT LtStatus LiLightDistantShadowMapValidate(LtGenericLight light, const double *position,
                                                   const double *direction);
// Valid only when the map is a valid area map of that primitive and the
// resolution is 0 or the one requested.
LI_EXPORT LtStatus LiLightAreaShadowMapValidate(RlShadowMap *map, LtInt32 resolution, void *primitive);
// An omni map rendered from the centre of the area light's primitive with
// the primitive casting no shadow, turned into an area map (type 4) of that
// primitive: its centre, summed polygon area and whether it expands to one
// primitive. 0x20000012 for no primitive or one without polygons.
LI_EXPORT LtStatus LiLightAreaShadowMapCreate(LtInt32 resolution, void *primitive, RlShadowMap **map);

LI_EXPORT LtStatus LiLightShadowMapSetSampling(RlShadowMap *map, double normalOffset, LtInt32 sampleCount,
                                               double softness, double bias);
LI_EXPORT double LiLightSampleShadow(double u, double v, double depth, RlShadowMap *map,
                                     const RlShadowFace *face);
LI_EXPORT LtInt32 LiLightGetShadowDistance(double u, double v, double radius, RlShadowMap *map,
                                           const RlShadowFace *face, double depth, double *found);
LI_EXPORT LtStatus LiLightPointToPointSoftShadow(RlShadowMap *map, const double *point,
                                                 const double *direction, const double *normal,
                                                 double distance, double *transmission);
LI_EXPORT LtStatus LiLightPointToPointHardShadow(void *skip, const double *point, const double *direction,
                                                 LtNat32 first, LtNat32 second, double distance,
                                                 double *transmission);
// The light through transparent occluders: the occlusion test, then for
// an occluder whose material lets light through, the test continued past it
// and the light filtered by its opacity and colours. `shadowFlags` 0x2
// interpolates the occluder's vertex data, 0x4 runs its displacement;
// `colour` (three doubles) is multiplied by the filter. The transmission
// is in 0..1; the status carries 0x40 when the render was interrupted.
LI_EXPORT LtStatus LiLightPointToPointTransparentHardShadow(LtNat32 shadowFlags, void *skip,
                                                            const double *point, const double *direction,
                                                            LtNat32 first, LtNat32 second, double distance,
                                                            double *transmission, double *colour);
LI_EXPORT LtStatus RlShadowMapKernel(RlShadowMap *map, const RlShadowFace *face, double x, double y,
                                     double depth, const LtInt32 window[4], LtInt32 *shadowed, LtInt32 *total,
                                     LtInt32 *code);
// Approximate hard shadow with its decision: 1 decided by the map, 2
// dark, 3 needs an exact test.
LI_EXPORT LtStatus RlLightApproximateHardShadowState(LtGenericLight light, void *context,
                                                     LtLightSample sample, LtNat32 *lit, LtInt32 *state);

LI_EXPORT LtStatus RlShadowInitialise(void);
LI_EXPORT LtStatus RlShadowTerminate(void);
LI_EXPORT LtStatus RlShadowMapPassExecute(void);
// The "shadow map" pipeline prototype and its shading entry.
LI_EXPORT LtStatus RlShadowMapPipelineRegister(void);
LI_EXPORT LtStatus RlShadowMapPipelineShade(LtShaderPrototype prototype, RlShaderGlobals *globals,
                                            void *data);

// Shadows of lights: the create-shadow method (slot 5) of each light that
// has one, run before an image for lights whose map is missing or stale.
LI_EXPORT LtStatus LiLightListCreateShadows(LtShaderReference *list);
LI_EXPORT void *LiLightListDestroyShadows(LtShaderReference *list);
LI_EXPORT LtStatus LiLightCreateShadow(LtShader light);
LI_EXPORT LtStatus LiLightDestroyShadow(LtShader light);

struct _LtImage;
// An RGB picture of face `face` of a light's map: depth as hue from the
// nearest (0°) to the farthest surface (300°), black where nothing is.
LI_EXPORT _LtImage *LiShadowMapToImage(LtShader light, LtInt32 face);

// The non-photorealistic renderer (module 96, "linpr"): collects the
// visible edges of the current scene through the hidden-line renderer,
// joins, orients and wobbles them, and draws them as ribbon strokes with
// the advanced renderer over the picture already in the image. It also
// owns the per-primitive edge and wobble settings, the hint points that
// steer edge directions and the backgrounds its shaders sample.
#pragma once

#include "lidriver.h"
#include "ligeom.h"
#include "lishader.h"
#include "lisystem.h"

enum : LtNat32
{
    kRlNPRModule = 96,
};

// Controls of the module.
enum : LtNat32
{
    LI_CONTROL_NPR_EDGES = 0x600001,
    LI_CONTROL_NPR_STROKE_AT_EDGE_DEPTH = 0x600002,
    LI_CONTROL_NPR_CONTINUOUS = 0x600003,
    LI_CONTROL_NPR_EDGE_MATERIAL = 0x600004,
    LI_CONTROL_NPR_NEAR_Z = 0x600005,
    LI_CONTROL_NPR_NEAR_Z_SIZE = 0x600006,
    LI_CONTROL_NPR_FAR_Z = 0x600007,
    LI_CONTROL_NPR_FAR_Z_SIZE = 0x600008,
    LI_CONTROL_NPR_SILHOUETTE_MUL = 0x600009,
    LI_CONTROL_NPR_SKETCHY = 0x60000A,
    LI_CONTROL_NPR_SKETCHY_THIN_MUL = 0x60000B,
    LI_CONTROL_NPR_WOBBLE = 0x60000C,
    LI_CONTROL_NPR_WOBBLE_INTERVAL = 0x60000D,
    LI_CONTROL_NPR_WOBBLE_NOISE1_AMPLITUDE = 0x60000E,
    LI_CONTROL_NPR_WOBBLE_NOISE2_AMPLITUDE = 0x60000F,
    LI_CONTROL_NPR_WOBBLE_NOISE1_SCALE = 0x600010,
    LI_CONTROL_NPR_WOBBLE_NOISE2_SCALE = 0x600011,
    LI_CONTROL_NPR_WOBBLE_RANDOM = 0x600012,
    LI_CONTROL_NPR_WOBBLE_OBJECT_COORDS = 0x600013,
    LI_CONTROL_NPR_JOIN_TOLERANCE = 0x600014,
    LI_CONTROL_NPR_WOBBLE_NOISE_OFFSET = 0x600015,
    LI_CONTROL_NPR_USER_FLAG = 0x600016,
    LI_CONTROL_NPR_JOIN = 0x600017,
    LI_CONTROL_NPR_USER_BITS = 0x600018,
    LI_CONTROL_NPR_MIN_STROKE_PIXELS = 0x600019,
};

// Executes: the three stages alone, or all three with the full or the
// preview pass of the advanced renderer.
enum : LtNat32
{
    kRlNPRCollect = 0x600001,
    kRlNPRProcess = 0x600002,
    kRlNPRDraw = 0x600003,
    kRlNPRRenderFull = 0x600004,
    kRlNPRRenderPreview = 0x600005,
};

// Primitive properties of the module: the settings record's key, and the
// scene primitive a derived primitive stands for.
enum : LtNat32
{
    kRlNPRSettingsProperty = 317,
    kRlNPRSourceProperty = 318,
};

typedef double LtPoint[3];
typedef double LtHPoint[4];

// A polyline of world points tied to the primitive it outlines and the
// kind the hidden-line renderer reported for it (bit 0x4: silhouette).
struct RlNPREdge
{
    LtPrimitive primitive;
    LtInt32 kind;
    LtNat32 count;
    double (*points)[3];
};

// An image placed, rescaled or tiled in the output picture.
struct RlNPRBackground;

typedef RlGenericReference RlNPREdgeList;

LI_EXPORT LtStatus LiEntryNPR(LtNat32 query, LtData *answer);

// Edges and lists of them.
LI_EXPORT RlNPREdge *LiNPREdgeCreateFromHPoints(const LtHPoint *const *points, LtNat32 count,
                                                LtPrimitive primitive, LtInt32 kind);
LI_EXPORT RlNPREdge *LiNPREdgeCreateFromPoints(const LtPoint *points, LtNat32 count, LtPrimitive primitive,
                                               LtInt32 kind);
LI_EXPORT RlNPREdge *LiNPREdgeCreateFromVerts(LtPoint *points, LtNat32 count, LtPrimitive primitive,
                                              LtInt32 kind);
LI_EXPORT RlNPREdge *LiNPREdgeCopy(RlNPREdge *edge);
LI_EXPORT LtStatus LiNPREdgeDestroy(RlNPREdge *edge);
LI_EXPORT void LiNPREdgeDebug(RlNPREdge *edge);
LI_EXPORT RlNPREdgeList *LiNPREdgeReferenceCreate(RlNPREdge *edge);
LI_EXPORT RlNPREdgeList *LiNPREdgeReferenceAppend(RlNPREdgeList *list, RlNPREdgeList *node);
LI_EXPORT RlNPREdgeList *LiNPREdgeReferenceRemove(RlNPREdgeList *list, RlNPREdgeList **node);
LI_EXPORT RlNPREdgeList *LiNPREdgeReferenceCopy(RlNPREdgeList *list, LtInt32 deep);
LI_EXPORT RlNPREdgeList *LiNPREdgeReferenceDestroy(RlNPREdgeList *list, LtInt32 destroyEdges);
LI_EXPORT void LiNPREdgeReferenceDebug(RlNPREdgeList *list);

// Hint points.
LI_EXPORT LtStatus LiNPRAddHintPoint(const LtPoint *point);
LI_EXPORT LtStatus LiNPRResetHintPoints(void);

// Backgrounds. `width` and `height` are the output picture's size.
LI_EXPORT RlNPRBackground *LiNPRBackgroundCreate(LtImage image, LtNat32 width, LtNat32 height, LtInt32 mode,
                                                 const double *fill);
LI_EXPORT LtInt32 LiNPRBackgroundSample(RlNPRBackground *background, LtInt32 x, LtInt32 y, double *colour);
LI_EXPORT void LiNPRBackgroundDestroy(RlNPRBackground *background);

// Per-primitive settings: a primitive without its own value reads the
// module default (the control of the same name).
#define RL_NPR_VALUE_SETTING(Name)                                                                           \
    LI_EXPORT double LiPrimitiveGetNPR##Name(LtPrimitive primitive);                                         \
    LI_EXPORT LtStatus LiPrimitiveSetNPR##Name(LtPrimitive primitive, double value);
#define RL_NPR_FLAG_SETTING(Name)                                                                            \
    LI_EXPORT LtInt32 LiPrimitiveGetNPR##Name(LtPrimitive primitive);                                        \
    LI_EXPORT LtStatus LiPrimitiveSetNPR##Name(LtPrimitive primitive, LtInt32 on);
RL_NPR_VALUE_SETTING(EdgeNearZ)
RL_NPR_VALUE_SETTING(EdgeNearZSize)
RL_NPR_VALUE_SETTING(EdgeFarZ)
RL_NPR_VALUE_SETTING(EdgeFarZSize)
RL_NPR_VALUE_SETTING(EdgeSilhouetteMul)
RL_NPR_VALUE_SETTING(EdgeSketchyThinMul)
RL_NPR_VALUE_SETTING(WobbleInterval)
RL_NPR_VALUE_SETTING(WobbleRandom)
RL_NPR_FLAG_SETTING(EdgeEnabled)
RL_NPR_FLAG_SETTING(EdgeSketchyFlag)
RL_NPR_FLAG_SETTING(WobbleEnabled)
RL_NPR_FLAG_SETTING(WobbleUseObjCoors)
#undef RL_NPR_VALUE_SETTING
#undef RL_NPR_FLAG_SETTING
LI_EXPORT LtMaterial LiPrimitiveGetNPREdgeMaterial(LtPrimitive primitive);
LI_EXPORT LtStatus LiPrimitiveSetNPREdgeMaterial(LtPrimitive primitive, LtMaterial material);
LI_EXPORT LtStatus LiPrimitiveGetNPRWobbleNoise1(LtPrimitive primitive, double *amplitude, double *scale);
LI_EXPORT LtStatus LiPrimitiveSetNPRWobbleNoise1(LtPrimitive primitive, double amplitude, double scale);
LI_EXPORT LtStatus LiPrimitiveGetNPRWobbleNoise2(LtPrimitive primitive, double *amplitude, double *scale);
LI_EXPORT LtStatus LiPrimitiveSetNPRWobbleNoise2(LtPrimitive primitive, double amplitude, double scale);
LI_EXPORT LtInt32 LiPrimitiveGetNPREdgeGroup(LtPrimitive primitive);
LI_EXPORT LtStatus LiPrimitiveSetNPREdgeGroup(LtPrimitive primitive, LtInt32 group);

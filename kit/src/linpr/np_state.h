// The NPR module's one state record and the helpers its units share.
#pragma once

#include "linpr.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

// Statuses of the module.
constexpr LtStatus kRlNPRFailed = 2;
constexpr LtStatus kRlNPRNoMemory = 0x20000006;
constexpr LtStatus kRlNPRRefused = 0x20000012;
constexpr LtStatus kRlNPRUnknownExecute = 0x102;

// Bits of the per-primitive flags and of the module's default flags.
enum : LtNat32
{
    kRlNPRFlagEdges = 0x1,
    kRlNPRFlagSketchy = 0x2,
    kRlNPRFlagWobble = 0x4,
    kRlNPRFlagObject = 0x8,
};

// One primitive's own NPR settings; a set mask bit says the field holds the
// primitive's value, a clear one that the module default applies.
struct RlNPRSettings
{
    LtNat32 mask;
    LtNat32 flags;
    LtMaterial material;
    double nearZ, nearZSize, farZ, farZSize, silhouetteMul, thinMul, interval;
    double noise1Amplitude, noise1Scale, noise2Amplitude, noise2Scale, random;
    LtInt32 group;
};

struct _LtDriver;

struct RlNPRState
{
    _LtDriver *driver = nullptr;
    LtFunc savedEdgeGeometry = nullptr, savedImagePrimitive = nullptr, savedEdgeFlag = nullptr;
    LtBoolean continuous = 1;
    LtNat32 currentValue = 0;
    LtPrimitive currentGeometry = nullptr, sourcePrimitive = nullptr;
    LtInt32 currentKind = 0;
    RlNPREdgeList *collecting = nullptr;
    LtContents propertyContents = nullptr;
    LtInt32 deepCopy = 0, destroyEdges = 0;
    // The settings of the edge being drawn.
    double strokeNearSize = 0, strokeNearZ = 0, strokeFarSize = 0, strokeFarZ = 0, strokeSilhouetteMul = 1;
    LtInt32 strokeSketchy = 0;
    double strokeThinMul = 1;
    LtInt32 strokeKind = 0;
    LtBoolean strokeAtEdgeDepth = 1;
    // The evaluated view.
    double eye[3] = {}, up[3] = {}, direction[3] = {};
    double plane[9] = {}; // horizontal axis, vertical axis, origin
    LtNat32 projection = 2;
    LtNat32 width = 1, height = 1;
    double aspect = 1;
    LtBoolean wide = 1;
    double minHalfWidth = 0;
    double minStrokeWidth = 1.0;
    // Defaults of the per-primitive settings.
    LtNat32 defaultFlags = kRlNPRFlagEdges;
    LtMaterial defaultMaterial = nullptr;
    LtMaterial builtInMaterial = nullptr;
    double nearZ = 0, nearZSize = 0.002, farZ = 0, farZSize = 0.002, silhouetteMul = 1, thinMul = 1;
    double interval = 1, noise1Amplitude = 1, noise1Scale = 10, noise2Amplitude = 1, noise2Scale = 10;
    double random = 0;
    LtInt32 defaultGroup = 0;
    double noiseOffset = 0;
    double hints[64][3] = {};
    LtInt32 hintCount = 0;
    LtBoolean join = 0;
    double joinTolerance = 0;
    RlNPREdgeList *edges = nullptr;
    LtBoolean userFlag = 0;
    LtNat32 userBits = 4;
    LtNat32 rendererPass = 0x200002;
    RlFreeList *settingsRecords = nullptr;
    RlFreeList *edgeRecords = nullptr;
    // Settings records by the key their primitive's property holds. Keys
    // are never reused, not even across a terminate and a new start, so a
    // primitive that outlived the module holds a stale key that reads the
    // defaults instead of a released record.
    std::unordered_map<LtNat32, RlNPRSettings *> settings;
    // Every edge record handed out and not destroyed: termination frees
    // their point blocks too.
    std::unordered_set<RlNPREdge *> liveEdges;
    // The primitives stage 1 tagged: a source primitive is one of them or
    // none, whatever a derived primitive's property holds.
    std::unordered_set<LtPrimitive> tagged;
};

// The module state, or none when the module is not initialised.
RlNPRState *RlNPRStateGet();

// Registers the module's names with the interpreter, once.
LtStatus RlNPRRegisterInterpreterNames();
// The interpreter's table: every name and its stub, in registration order.
struct RlVmTableRow;
const RlVmTableRow *RlNPRInterpreterTable(size_t *count);

// The module's compiled shader constructors.
LtStatus RlNPRZColourConstruct();
LtStatus RlNPREdgeTransparencyConstruct();
LtStatus RlNPRPhongCartoonConstruct();
LtStatus RlNPRPhongCartoon3Construct();
LtStatus RlNPRThreeBandConstruct();
// The post-process and shadow shaders of the sketch styles.
LtStatus RlNPRLineIntegralConvolutionConstruct();
LtStatus RlNPRLowpassFilterConstruct();
LtStatus RlNPRPencilSeedConstruct();
LtStatus RlNPRRandomGridConstruct();
LtStatus RlNPRPaintingConstruct();
LtStatus RlNPRRandomStippleConstruct();
LtStatus RlNPRPenConstruct();
LtStatus RlNPRShadowTransparencyConstruct();
LtStatus RlNPRShadowReflectanceConstruct();

// Units' own initialisation and termination.
LtStatus RlNPRPropertiesInitialise();
void RlNPRSettingsReleaseAll(RlNPRState *s);

// The view helpers and the stages.
void RlNPRViewUpdate();
void RlNPRNormaliseScreen(const double *h, double *out);
void RlNPRProjectPoint(const double *world, double *out);
void RlNPRScreenRay(const double *screen, double *origin, double *direction);
LtStatus RlNPRCollectEdges();
LtStatus RlNPRProcessEdges();
LtStatus RlNPRDrawEdges();
LtStatus RlNPRRenderStrokes(RlNPREdgeList *list);
LtPrimitive RlNPRStrokeMesh(RlNPREdge *edge);

// Stage 2's steps, each replacing the current edge list.
RlNPREdgeList *RlNPRJoinEdges(RlNPREdgeList *list);
void RlNPROrientEdges(RlNPREdgeList *list);
void RlNPRWobbleRandom(RlNPREdgeList *list);
RlNPREdgeList *RlNPRResampleEdges(RlNPREdgeList *list);
RlNPREdge *RlNPRResampleEdge(RlNPREdge *edge);
void RlNPRWobbleNoise(RlNPREdgeList *list);
// The meeting point of x, seen from the eye, with the segment, and its
// parameter along the segment (none when not wanted).
bool RlNPRMeetPoint(const double *x, const double *s0, const double *s1, double *meet, double *along);
bool RlNPRMergeEdges(RlNPREdge *a, RlNPREdge *b);

// A pointer property of a primitive holds a key of the geometry module's
// table, so a stale one reads as none: these read and write one.
void *RlNPRPropertyPointer(LtPrimitive p, LtNat32 id);
LtStatus RlNPRPropertySetPointer(LtPrimitive p, LtNat32 id, void *value);

// Three-component vector helpers of the stages.
inline double RlNPRDot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline void RlNPRCross(const double *a, const double *b, double *out)
{
    const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
// Makes v of unit length; false (v unchanged) for a zero or undefined one.
inline bool RlNPRNormalise(double *v)
{
    const double l = std::sqrt(RlNPRDot(v, v));
    if (!(l > 0))
        return false;
    for (int k = 0; k < 3; ++k)
        v[k] /= l;
    return true;
}

// Calls f(edge) for every edge of the list, from the handle on.
template <typename F>
void RlNPRForEachEdge(RlNPREdgeList *list, F f)
{
    if (!list)
        return;
    RlNPREdgeList *n = list;
    do {
        if (n->data)
            f(static_cast<RlNPREdge *>(n->data));
        n = n->next;
    } while (n != list);
}

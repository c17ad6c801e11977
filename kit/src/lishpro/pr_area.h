// The area light's render data: the emitting primitive copied, triangulated
// where its polygons are badly shaped and cut into one root patch per
// polygon, the patch tree that grows below each root, and the adaptive
// sampling of the patches at shading points.
//
// At a shading point the cut restarts at the roots: roots behind the point
// are culled, patches too large for their distance are split to the least
// detail, the corners and centres of the active patches are evaluated
// (emission towards the point, shadows, fall-off), and while the light is
// partly shadowed the patch with the largest error is split until the
// error is small against the light's contribution. The visible list is the
// active patches' samples. The trees persist through the render and only
// grow; an edge's midpoint is one vertex sample for both patches beside it
// within one polygon, never across polygons.
#pragma once

#include "lishpro.h"
#include "pr_sky.h"
#include "sh_light.h"

#include <cstddef>
#include <vector>

struct _LtPrimitive;

// What emits from the patches: 0 diffusely, 1 by a goniometric record, 2 by
// a sky's render data.
struct RlAreaTypeData
{
    LtInt32 kind;
    void *data;
};

struct RlAreaPatch;
struct RlAreaVertexSample;
struct RlAreaTree;

// Argument numbers of LiLightAreaRenderDataSetArg and GetArg.
enum RlAreaArgument : LtNat32
{
    kRlAreaArgMinLod = 0,
    kRlAreaArgMaxLod = 1,
    kRlAreaArgNoise = 2,
    kRlAreaArgPrimitive = 3,
    kRlAreaArgUnits = 4,
    kRlAreaArgIntensity = 5,
    kRlAreaArgTemperature = 6,
    kRlAreaArgColour = 7,
    kRlAreaArgExpanded = 8,
    kRlAreaArgErrorBound = 9,
    kRlAreaArgColourFiltering = 10,
    kRlAreaArgTypeData = 32,
};

struct RlAreaRenderData
{
    double minLod;
    double maxLod;
    double errorBound;
    double temperature;
    double intensity;
    double noiseFactor;
    // The noise factor when it is at least 0.0001, else none.
    const double *noise;
    double minLodRatio;
    double maxLodRatio;
    double totalPower;
    double totalArea;
    LtNat32 units;
    LtInt32 emissionMode;
    _LtPrimitive *primitive;
    _LtPrimitive *primitiveCopy;
    LtNat32 colourFiltering;
    LtNat32 lodRange;
    // The primitives the copy expands to (a reference ring), or the copy.
    void *expanded;
    double colour[3];
    double exitance[3];
    RlAreaTypeData *typeData;
    // The roots, one per emitting polygon, and the tree's bookkeeping.
    RlAreaPatch **roots;
    size_t rootCount;
    RlAreaPatch *worstRoot;
    RlAreaTree *tree;
    // Whether this render data holds one of the raised geometry controls.
    LtNat32 holdsControl;
    // The goniometric emission's scale, which makes the whole emitter give
    // the power the intensity settings ask for (the render data's own, so
    // that two lights on one goniometric record keep theirs).
    double gonioAreaScale;
};

LI_EXPORT RlAreaTypeData *LiLightAreaTypeDataCreate(void);
LI_EXPORT LtStatus LiLightAreaTypeDataDestroy(RlAreaTypeData *typeData);
LI_EXPORT RlAreaRenderData *LiLightAreaRenderDataCreate(void);
LI_EXPORT LtStatus LiLightAreaRenderDataSetArg(RlAreaRenderData *data, LtNat32 argument, const LtData *value);
LI_EXPORT LtStatus LiLightAreaRenderDataGetArg(RlAreaRenderData *data, LtNat32 argument, LtData *value);
LI_EXPORT LtStatus LiLightAreaRenderDataPrerender(RlAreaRenderData *data, _LtGenericLight *light);
LI_EXPORT LtStatus LiLightAreaRenderDataDestroy(RlAreaRenderData *data);
// The light's power per channel: total area times exitance, from the render
// data the light record's instance data word holds; (0, 0, 0) without one.
LI_EXPORT LtStatus LiLightAreaEvaluatePower(_LtGenericLight *light, double power[3]);

// The samples of one shading point: on return the request's visible list
// is set and its first word is 1, or the slot is cleared (no light here),
// or neither (refinement is needed).
LI_EXPORT LtStatus LiLightAreaSamplesInitialise(_LtLightContext *request, _LtLightSample **slot,
                                                RlAreaRenderData *data);
// Refines the render data of a request that initialise left unfinished
// and sets its visible list.
LI_EXPORT LtStatus LiLightAreaRefineSolution(_LtLightContext *request, _LtLightSample **slot,
                                             RlAreaRenderData *data);

// The emission towards a sample seen along d (from the shading point) with
// the emitter's cosine there, by the type data's kind: diffuse, the
// goniometric record's distribution or the sky's radiance through the
// emitter; false when the sample is dark.
bool RlAreaEmission(const RlAreaRenderData *data, const double d[3], double emitterCosine, double e[3]);
// The shadow test of the request's light on a sample whose direction and
// distance are set: the visibility, a transmitted colour left in the
// sample's colour. Shared by the area and line lights' sampling.
double RlAreaSampleShadow(const _LtLightContext *request, _LtLightSample &s);
// What one sample of visibility v gives the point: its colour, and 1 lit,
// 2 partly lit or 4 dark.
inline constexpr LtInt32 kRlAreaSampleLit = 1, kRlAreaSamplePartly = 2, kRlAreaSampleDark = 4;
LtInt32 RlAreaSampleLight(const _LtLightContext *request, _LtLightSample &s, const double e[3], double v,
                          double &visibility);


// The area goniometric light: a type data of kind 1 over a goniometric
// record (kind 1 without data when there is none), its prerender (emission
// mode, flux factors, roots that give nothing dropped, the area scale) and
// its samples (none in mode 3).
LI_EXPORT RlAreaTypeData *LiLightAreaGonioTypeDataCreate(_LtGenericLight *areaLight, RlGonioLight *record);
LI_EXPORT LtStatus LiLightAreaGonioTypeDataDestroy(RlAreaTypeData *typeData);
LI_EXPORT LtStatus LiLightAreaGonioRenderDataPrerender(RlAreaRenderData *data);
LI_EXPORT LtStatus LiLightAreaGonioSamplesInitialise(_LtLightContext *request, _LtLightSample **slot,
                                                     RlAreaRenderData *data);
LI_EXPORT LtStatus LiLightAreaGonioBindParameters(_LtGenericLight *light, _LtGenericLight *areaLight);
LI_EXPORT void *LiLightAreaGonioGetPrimitive(_LtGenericLight *light);
// The render data of a light record: the one its shader filed for the
// render under the record's data word, or the data word itself when that is
// a live render data record; none otherwise (a shader's instance data is
// never read as render data).
const RlAreaRenderData *RlAreaRenderDataOf(const _LtGenericLight *light);
struct _LtShader;
// The borrowers' shadow maps: a fresh map of the area light's, made by the
// kit with the area light's own map set aside and given back, replaces the
// light's; 0x40000012 for no light or area light. Destroy frees the light's
// map.
LI_EXPORT LtStatus LiLightAreaGonioCreateShadow(_LtGenericLight *light, _LtShader *areaLight);
LI_EXPORT LtStatus LiLightAreaGonioDestroyShadow(_LtGenericLight *light, _LtShader *areaLight);
LI_EXPORT LtStatus LiLightAreaSkyCreateShadow(_LtGenericLight *light, _LtShader *areaLight);
LI_EXPORT LtStatus LiLightAreaSkyDestroyShadow(_LtGenericLight *light, _LtShader *areaLight);
LI_EXPORT void *LiLightAreaSkyGetPrimitive(_LtGenericLight *light);
// The total power of a sky light's render data, (0, 0, 0) without one.
LI_EXPORT LtStatus LiLightSkyEvaluatePower(_LtGenericLight *light, double colour[3]);
// The radiant power of the sum of the sky light's power channels with the
// sky's colour in use; (0, 0, 0) and 0 without render data.
LI_EXPORT LtStatus LiLightAreaSkyEvaluatePower(_LtGenericLight *skyLight, double power[3]);
// A root's flux factor: the record's intensity integrated over the
// hemisphere the root emits into (pi for diffuse emission); 0x40000002 for
// a degenerate direction.
LtStatus RlAreaGonioFluxFactor(const RlAreaRenderData *data, const RlGonioLight *record,
                               const double normal[3], double *factor);
// The record's plane and cone angles of a direction d from a receiver
// towards the emitter, as the goniometric light itself measures them.
void RlAreaGonioAngles(const RlGonioLight *record, const double d[3], double *planeAngle, double *coneAngle);

// The area sky light: a type data of kind 2 over a sky's render data (kind
// 0 without a sky), whose first use samples the sky into an emission set
// that the sky's render data keeps; destroying a type data gives the set
// back once.
LI_EXPORT RlAreaTypeData *LiLightAreaSkyTypeDataCreate(_LtGenericLight *areaLight, RlSkyRenderData *sky);
LI_EXPORT LtStatus LiLightAreaSkyTypeDataDestroy(RlAreaTypeData *typeData);
LI_EXPORT LtStatus LiLightAreaSkySamplesInitialise(_LtLightContext *request, _LtLightSample **slot,
                                                   RlAreaRenderData *data);
// The sampling grid's size of a quality q: the truncated square root of
// the integer part of q x 9975 + 25, at least 5.
LtNat32 RlAreaSkyGridSize(double quality);

// Level-of-detail ratio of a level of detail m: 10^m (1.475 m + 0.125).
double RlAreaLodRatio(double m);

// The patch tree, as its builder and the sampling use it.
//
// Flags of a patch.
inline constexpr LtNat32 kRlPatchChildIndex = 0x3, kRlPatchShape = 0xC, kRlPatchUpright = 0x4,
                         kRlPatchInverted = 0x8, kRlPatchLeaf = 0x10, kRlPatchRoot = 0x20,
                         kRlPatchActive = 0x40, kRlPatchCulled = 0x80, kRlPatchLevelShift = 8,
                         kRlPatchLevelMask = 0xF00, kRlPatchWorstShift = 12;
inline constexpr LtNat32 kRlPatchLevelLimit = 15;

// A vertex of the emitter (or a midpoint or centre made by a split) as a
// light sample.
struct RlAreaVertexSample
{
    _LtLightSample sample;
    double position[3];
    double normal[3];
    double colour[3];
    double cosine;     // at the vertex, towards the point
    double visibility; // -1 before it is evaluated for a point
    double inverseDistance;
    LtInt32 result;
    size_t stamp; // the point it was last evaluated for
};

struct RlAreaPatch
{
    LtNat32 flags;
    RlAreaPatch *children[4];
    RlAreaPatch *parent;
    _LtLightSample sample;
    RlAreaVertexSample *corners[4];
    LtNat32 cornerCount;
    size_t root; // the index of the root the patch grows from
    double centre[3];
    double area;
    double size;
    double ratio; // distance over size, per point
    double plane[4];
    double cosine; // at the patch, towards the point
    double error;
    double visibility;
    double inverseDistance;
    double filter[3];
    // The filter colour is the material's over the root patch: the
    // patch's children keep it (their corners are no vertices of the
    // primitive to evaluate the material at).
    bool materialFilter;
    LtInt32 result;
    // The point the patch is active for (0: none), and its own sample's
    // light and visibility there before the estimate replaces them.
    size_t activeStamp;
    double pointColour[3];
    double pointVisibility;
};

inline LtNat32 RlAreaPatchLevel(const RlAreaPatch *p)
{
    return (p->flags & kRlPatchLevelMask) >> kRlPatchLevelShift;
}

// Splits a patch into its four children (or activates children kept from
// earlier points), splitting coarser active neighbours first so that
// neighbouring active patches differ by at most one level; with evaluate
// set the children are evaluated for the request and folded into the
// patch. split says whether the patch now has active children.
LtStatus RlAreaPatchSplit(RlAreaRenderData *data, RlAreaPatch *patch, const _LtLightContext *request,
                          bool evaluate, bool *split);
// The patch on the other side of edge k (corner k to corner k + 1): none
// on the root's boundary; a patch of the same level, or a coarser one.
RlAreaPatch *RlAreaPatchNeighbour(RlAreaRenderData *data, RlAreaPatch *patch, LtNat32 edge);
// Whether the patch belongs to the cut of the current shading point.
bool RlAreaPatchActive(const RlAreaRenderData *data, const RlAreaPatch *patch);
// The active patches below a root, each once, in child order.
std::vector<RlAreaPatch *> RlAreaActiveCut(const RlAreaRenderData *data, RlAreaPatch *root);

// What the tests and benchmarks read of the trees: vertex samples, patches
// and the evaluations of vertex samples made since prerender.
struct RlAreaTreeCounts
{
    size_t vertices;
    size_t patches;
    size_t vertexEvaluations;
    size_t patchEvaluations;
};
RlAreaTreeCounts RlAreaTreeCount(const RlAreaRenderData *data);
// A failing allocation after count more allocations of the tree (negative:
// never), so that running out of memory in a split can be tested.
void RlAreaTreeFailAfter(long count);
// Whether the next allocation of an area or line light's tree may be made
// (counts one down towards the failure RlAreaTreeFailAfter asked for).
bool RlAreaAllocationAllowed();

// The tree's life, for the render data.
LtStatus RlAreaTreeCreate(RlAreaRenderData *data);
void RlAreaTreeDestroy(RlAreaRenderData *data);
// A vertex sample for a corner of the emitter, shared by every root patch
// of the same vertex (key) within the render data.
RlAreaVertexSample *RlAreaTreeVertex(RlAreaRenderData *data, const void *key, const double position[3],
                                     const double normal[3], const double colour[3]);
// A root patch over the corners with the polygon's plane; none (and the
// polygon skipped) when its size is not above 1e-10.
RlAreaPatch *RlAreaTreeRoot(RlAreaRenderData *data, RlAreaVertexSample *const *corners, LtNat32 count,
                            const double plane[4], double area, const double filter[3]);

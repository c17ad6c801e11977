// The line goniometric light's render data: a measured luminaire
// distribution spread along the straight segments of a line primitive,
// each segment emitting its share of the light in proportion to its
// length. Segments split in halves where a shading point needs detail
// (near, or across a shadow edge); adjacent segments of a polyline share
// their end point's sample, so every end point is evaluated once per point.
#pragma once

#include "lishpro.h"
#include "pr_pools.h"
#include "sh_light.h"

#include <cstddef>
#include <vector>

struct _LtPrimitive;

inline constexpr LtNat32 kRlSegmentSecond = 0x1, kRlSegmentLeaf = 0x2, kRlSegmentRoot = 0x4,
                         kRlSegmentLevelShift = 3, kRlSegmentLevelMask = 0x78, kRlSegmentActive = 0x80;
inline constexpr LtNat32 kRlSegmentLevelLimit = 15;

struct RlLineVertex
{
    _LtLightSample sample;
    double position[3];
    double visibility;
    double inverseDistance;
    LtInt32 result;
    size_t stamp;
};

struct RlLineSegment
{
    _LtLightSample sample;
    LtNat32 flags;
    RlLineSegment *children[2];
    RlLineSegment *parent;
    // For a root: the segments before and after its shared end points.
    RlLineSegment *before, *after;
    RlLineVertex *start, *end;
    double midpoint[3];
    double share;
    double length;
    double ratio;
    double error;
    double visibility;
    double inverseDistance;
    double pointColour[3];
    double pointVisibility;
    size_t activeStamp;
    LtInt32 result;
};

inline LtNat32 RlLineSegmentLevel(const RlLineSegment *s)
{
    return (s->flags & kRlSegmentLevelMask) >> kRlSegmentLevelShift;
}

struct RlLineRenderData
{
    RlGonioLight *record;
    LtInt32 mode; // 1 goniometric, 0 constant intensity
    _LtPrimitive *primitive;
    void *expanded;
    double minLod, maxLod, minLodRatio, maxLodRatio;
    double noiseFactor;
    const double *noise;
    double errorBound;
    double totalLength, inverseTotalLength, discardedError, totalPower;
    bool lodRange;
    double colour[3];
    // The module's lists the vertices and segments come from, taken at
    // prerender.
    RlProPool vertexPool, segmentPool;
    std::vector<RlLineVertex *> vertices;
    size_t polygonVertices;
    std::vector<RlLineSegment *> roots;
    std::vector<RlLineSegment *> segments;
    std::vector<LtNat32> tags;
    size_t point;
    size_t vertexEvaluations;
};

enum RlLineArgument : LtNat32
{
    kRlLineArgGonio = 0,
    kRlLineArgPrimitive = 1,
    kRlLineArgMinLod = 2,
    kRlLineArgMaxLod = 3,
    kRlLineArgNoise = 4,
    kRlLineArgErrorBound = 5,
};

// 0 for a primitive of lines (kinds 5 and 6, or a group, instance or
// procedural primitive whose expansion is all lines); 0x40000002 for an
// expansion that gives nothing; 0x40000012 otherwise.
LI_EXPORT LtStatus LiLineGonioValidatePrimitive(_LtPrimitive *primitive);
LI_EXPORT RlLineRenderData *LiLightLineGonioRenderDataCreate(void);
// Argument 0 takes the goniometric light's record (none: a constant white
// light); 0x40000012 for a null render data or a value of the wrong type,
// 258 for another argument number.
LI_EXPORT LtStatus LiLightLineGonioRenderDataSetArg(RlLineRenderData *data, LtNat32 argument,
                                                    const LtData *value);
LI_EXPORT LtStatus LiLightLineGonioRenderDataPrerender(RlLineRenderData *data, _LtGenericLight *light);
LI_EXPORT LtStatus LiLightLineGonioRenderDataDestroy(RlLineRenderData *data);
// The samples of one shading point, as the area light's: the visible list
// set and the request's first word 1, or refinement asked for (first word
// 0, no list).
LI_EXPORT LtStatus LiLightLineGonioSamplesInitialise(_LtLightContext *request, _LtLightSample **slot,
                                                     RlLineRenderData *data);
LI_EXPORT LtStatus LiLightLineGonioRefineSolution(_LtLightContext *request, _LtLightSample **slot,
                                                  RlLineRenderData *data);
// A failing allocation after count more allocations of segments and
// vertices (negative: never); the count is the one the area lights' trees
// take theirs from.
void RlLineFailAfter(long count);
// Splits an active segment for the request's point as refinement does:
// coarser active neighbours first, so that neighbouring active segments
// differ by one level at most; with evaluate the halves are evaluated and
// folded into the segment and its ancestors. split says whether the
// segment now has active halves.
LtStatus RlLineSegmentSplit(RlLineRenderData *data, RlLineSegment *segment, const _LtLightContext *request,
                            bool evaluate, bool *split);
// The active segments below a root, in order.
std::vector<RlLineSegment *> RlLineActiveCut(const RlLineRenderData *data, RlLineSegment *root);

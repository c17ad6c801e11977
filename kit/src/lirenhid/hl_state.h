// The hidden-line renderer's state and the run's working data: the
// controls, the module's callback slots, the cached driver callbacks, and
// the scene of one run as flat arrays (vertices with their screen
// positions, occluding polygons with their screen planes, kept edges with
// their breaks, spans), which the stages fill in order and the clean-up
// empties. Everything is numbered in the order met, so two runs of one
// list do the same work in the same order in every process.
#pragma once

#include "RlLineDriver.h"
#include "hl_bucket.h"
#include "dr_drivr.h"
#include "lirenhid.h"

#include <cstdint>
#include <vector>

struct _LtPrimitive;
struct LtReference;

constexpr LtStatus kRlHlNoMemory = 0x20000006;
constexpr LtStatus kRlHlRefused = 0x20000012;
constexpr LtStatus kRlHlInterrupted = 0x40;
constexpr LtStatus kRlHlUnknown = 258;

// Edge-flag bits the stages give and read.
enum : LtNat32
{
    kRlHlHidden = 1,
    kRlHlBoundary = 2,
    kRlHlSilhouette = 4,
    kRlHlVisible = 8,
    kRlHlShared = 0x10,
    kRlHlFeature = 0x200,
    kRlHlKeepAlways = 0x200000,
};

struct RlHlVertex
{
    double world[3];
    // Screen x, y, z divided by w, and w.
    double screen[4];
};

// A polygon that can hide: its screen outline (clipped to the near and far
// planes), its box and its screen plane a x + b y + c z + d = 0 with c > 0.
struct RlHlPolygon
{
    uint32_t primitive;
    uint32_t firstPoint, pointCount;
    double box[4];
    double plane[4];
    // The unit normal in world space (zero when the outline has no area).
    double normal[3];
    bool occludes;
    bool facesAway;
};

// A kept edge between two vertices (world and screen ends after clipping),
// the polygons beside it (-1 for none) and its sorted breaks.
struct RlHlEdge
{
    uint32_t primitive;
    uint32_t sourceEdge;
    int32_t side[2];
    LtNat32 flags;
    double world[2][3];
    double screen[2][4];
    // Whether each end is the vertex itself (not a point clipping made).
    bool whole[2];
    // The screen line a x + b y + c = 0.
    double line[3];
    std::vector<double> breaks;
};

struct RlHlSpan
{
    uint32_t edge;
    double t0, t1;
    double mid[4];
};

// A classified span kept by the continuous style: its source, flags (the
// edge's with the classification), ends in screen form (x, y, z, w, or
// world x, y, z and the screen depth with segment-world output), the
// parameters of its ends (-1 when none), the segments found to coincide
// with it and drawn over by it, and its number in the order of collection.
struct RlHlSegment
{
    _LtPrimitive *primitive;
    LtNat32 edge;
    LtNat32 user;
    LtNat32 flags;
    double end[2][4];
    double parameters[2][2];
    std::vector<uint32_t> coincident;
    bool inGrid;
    // The first polygon beside the source edge (-1 for none).
    int32_t polygon;
    // In a list of copies handed to the callbacks (an arc's owners): the
    // next copy, null after the last; null in the scene's segments.
    const RlHlSegment *next = nullptr;
};

// A classified span as the segment filter (slot 0x190005) sees it; the
// filter may change the flags and set the user word.
struct RlHlSegmentDescription
{
    _LtPrimitive *primitive;
    LtNat32 edge;
    LtNat32 flags;
    double end[2][4];
    double parameters[2][2];
    LtNat32 user;
};

// A segment offered to the circle callback (slot 0x190006), with room for
// the circle's centre and radius.
struct RlHlReplaceRecord
{
    _LtPrimitive *primitive;
    LtNat32 edge;
    LtNat32 flags;
    LtNat32 user;
    double end[2][4];
    double parameters[4];
    double centre[4];
    double radius;
};

// An arc record of the continuous style: segments of one object and user
// word that the application placed on one circle, chained into an arc (or
// a full circle) from start to end angle, counter-clockwise.
struct RlHlArc
{
    _LtPrimitive *primitive;
    LtNat32 edge;
    LtNat32 flags;
    LtNat32 user;
    double centre[4];
    double radius;
    double depth;
    bool full;
    double start, end;
    std::vector<uint32_t> chain;
    // Not chained yet, the segment filed last at the back.
    std::vector<uint32_t> unchained;
    // Once the arcs over one stretch are grouped, the drawn one's: the arcs
    // it stands for, itself first (object, edge, user word and flags of
    // each); empty otherwise, when it stands for itself alone.
    std::vector<RlHlSegment> owners{};
};

struct RlHlPrimitive
{
    _LtPrimitive *primitive;
    LtNat32 key;
};

struct RlHlScene
{
    std::vector<RlHlPrimitive> primitives;
    std::vector<RlHlVertex> vertices;
    std::vector<double> points; // polygon outlines, x y z per point
    // Per outline point, whether the side from it to the next point of its
    // outline is one the surface goes on across: another polygon that can
    // hide shares it and lies on its other side on the screen. Filled by
    // stage 4 for the polygons that can hide.
    std::vector<uint8_t> sideGoesOn;
    std::vector<RlHlPolygon> polygons;
    std::vector<RlHlEdge> edges;
    std::vector<uint32_t> noTest;
    std::vector<RlHlSpan> spans;
    // The continuous style's segments, and the visible and hidden lists in
    // order of filing.
    std::vector<RlHlSegment> segments;
    std::vector<uint32_t> visible, hidden;
    // The arc records in list order.
    std::vector<RlHlArc> arcs;
    // The hatch groups in order of creation, each with its segments in
    // order of filing.
    struct HatchGroup
    {
        int32_t polygon;
        LtNat32 flags;
        std::vector<uint32_t> segments;
    };
    std::vector<HatchGroup> hatchGroups;
    RlHlBucketGrid grid;
    // The member lists the run's expansions made, outermost first, given
    // back at the end.
    std::vector<LtReference *> expanded;
    void Clear();
};

struct RlHlDriver : RlLineDriver
{
    RlDrvSlot<kRlDrvEdgeFlag>::type edgeFlag;
    RlDrvSlot<kRlDrvEdgeGeometry>::type edgeGeometry;
};

typedef LtStatus (*RlHlSpanFilter)(_LtPrimitive *primitive, LtNat32 edge);
typedef LtStatus (*RlHlItemFunc)(const void *segment);

struct RlHiddenLineState
{
    // Controls.
    LtNat32 edgeMask, outputMask;
    double depthTolerance, facingTolerance, silhouetteOffset, chainTolerance, silhouetteTolerance;
    double planeTolerance, progressStep;
    LtBoolean reportPrimitive, reportEdge, intersections, parameters, continuous, dropSubpixel;
    LtBoolean removeDuplicates, removeOverlaps, worldOutput, classifyAll, segmentWorld, progressDetail;
    LtBoolean keepGrid, polygonOrder, expandWhole;
    LtInt32 chainRadius2, overlapSlack2, chainRadius4, overlapSlack4;
    LtNat32 excludeMask;
    void *extraContents;
    LtNat32 maxDepth, crossingLeaf, visibilityLeafSpans, visibilityLeafPolygons;
    // Callback slots 0x190001 to 0x19000A (index slot - 0x190001; 7 unused).
    LtFunc slots[10];
    // The style of the running pass (1 plain, 2 continuous).
    LtNat32 style;
    // Progress bookkeeping.
    double lastPercent;
    LtNat32 lastStage;
    LtStatus lastStatus;
    double lastStagePercent;
    uint64_t itemTotal, itemDone;
    // View data.
    const LtNat32 *resolution;
    const LtNat32 *imageRectangle;
    const double *viewBox;
    const double *worldToScreen;
    const double *viewDirection;
    // The eye and the projection kind (1 parallel, 2 perspective).
    const double *viewer;
    const int32_t *projection;
    double window[4];
    // The private polygon and edge properties.
    LtNat32 polygonProperty, edgeProperty;
    // The last edge-flag word sent.
    LtNat32 lastEdgeFlags;
    // The first polygon beside the edge of the span being collected.
    int32_t collectPolygon;
    // Whether a missing driver callback was met in this run.
    bool missingCallback;
    LtNat32 *statusWord;
    RlHlDriver driver;
    RlFreeList *freeLists[5];
    RlHlScene *scene;
};

RlHiddenLineState *RlHiddenLineStateGet();

// The interrupt test: the driver's check, and bit 0x40 of the status word.
LtStatus RlHiddenLineInterrupted();
// The stage report: percent -1 at the start, 0 to 100 while running, 101
// at the end.
void RlHiddenLineStageReport(LtNat32 stage, double percent, LtStatus status);
// Counts one item of the running stage done and reports it.
void RlHiddenLineItemDone(LtNat32 stage);

// Stage 1: the leaf primitives of the list; stage 2: their vertices,
// occluding polygons and kept edges, clipped to the view.
LtStatus RlHiddenLinePrepare(LtReference *list, RlHlScene &scene);
LtStatus RlHiddenLineBuildEdges(RlHlScene &scene);
// Projects a world point: screen x, y, z divided by w (0 when w is 0), w.
void RlHiddenLineProject(const double *world, double *screen);
// Clipping of one edge to the view box in homogeneous space: the part of
// the edge inside as parameters; false when none is.
bool RlHiddenLineClipEdge(const double *h0, const double *h1, double *t0, double *t1);
// Clipping of a polygon outline to the near and far planes (homogeneous
// points in, divided points out).
void RlHiddenLineClipPolygon(const std::vector<double> &homogeneous, std::vector<double> &out);
// Stage 3.
LtStatus RlHiddenLineCrossings(RlHlScene &scene);
LtStatus RlHiddenLineMakeSpans(RlHlScene &scene);
// Stage 4.
LtStatus RlHiddenLineVisibility(RlHlScene &scene);
bool RlHiddenLineInsidePolygon(const RlHlScene &scene, const RlHlPolygon &polygon, double x, double y);
// The continuous style: collection of classified spans, stage 5 (the
// segments into the endpoint grid, hatch segments set aside) and stage 6
// (chains and hatch lines to the driver).
LtStatus RlHiddenLineCollectSegment(_LtPrimitive *primitive, LtNat32 edge, LtNat32 flags,
                                    const double *parameters0, const double *parameters1, const double *end0,
                                    const double *end1);
LtStatus RlHiddenLineSegmentsBegin(RlHlScene &scene);
LtStatus RlHiddenLineSegmentsProcess(RlHlScene &scene, const std::vector<uint32_t> &list);
LtStatus RlHiddenLineChainsOutput(RlHlScene &scene);
void RlHiddenLineSegmentsEnd(RlHlScene &scene);
// Admission of one segment into the grid (duplicates become coincident
// members of the segment they repeat), and the chain pass.
LtStatus RlHiddenLineSegmentAdmit(RlHlScene &scene, uint32_t segment);
// Whether segment a is drawn over b: the visible one, else the order
// callback's answer (slot 0x190002), else the default order: the nearer by
// the smaller then the larger depth, then class 2, then the larger
// primitive tag.
bool RlHiddenLineSegmentPrecedes(const RlHlSegment &a, const RlHlSegment &b);
// Taking a segment out of the grid, filing it as admission's last step
// does (false when it is too short, or within half a pixel when such
// segments are dropped), and merging a segment (with what it covers) into
// another's coincident set (false when refused: depths further apart than
// 100 d, or a member already there that the newcomer is not drawn over).
void RlHiddenLineSegmentTake(RlHlScene &scene, uint32_t segment);
bool RlHiddenLineSegmentEnter(RlHlScene &scene, uint32_t segment);
bool RlHiddenLineSegmentMerge(RlHlScene &scene, uint32_t keep, uint32_t merged, double d);
// Overlap removal of a new segment against the filed segments along its
// line: 1 when the segment is to be filed, 0 when it was merged into one
// of them, -1 when it is left out. Whatever was taken out of the grid is
// back in it, merged or left out on return (on a failed allocation too,
// before the failure goes on).
int RlHiddenLineOverlapsRemove(RlHlScene &scene, uint32_t segment);
// The parts of the overlap removal, for their tests. A line form along
// axis 0 is y = slope x + intercept, along axis 1 x = slope y + intercept;
// none for a segment shorter than 1e-6 in both axes.
struct RlHlLineForm
{
    int axis;
    double slope, intercept;
};
bool RlHiddenLineLineForm(const RlHlSegment &s, RlHlLineForm *form);
// The common stretch along axis a of A and B when they overlap by more
// than d (B needs a line form and must not stand across the axis).
bool RlHiddenLineOverlapInterval(const RlHlSegment &a, int axis, const RlHlSegment &b, double d, double *low,
                                 double *high);
// Whether two segments lie along one line in pixels over the stretch low
// to high of axis a, with a slack in whole pixels.
bool RlHiddenLineLinesNearCoincident(const RlHlScene &scene, int axis, double low, double high,
                                     const RlHlSegment &s, const RlHlSegment &t, double h, LtInt32 slack);
// The filed segments a new one overlaps, in the order found, each with
// its code (3: both to be left out; any other non-zero: an overlap).
struct RlHlOverlapCandidate
{
    uint32_t segment;
    LtStatus code;
};
void RlHiddenLineOverlapSearch(RlHlScene &scene, uint32_t segment, std::vector<RlHlOverlapCandidate> &out);
bool RlHiddenLineSegmentOrder(const RlHlSegment &a, const RlHlSegment &b);
// 1 when a segment's ends lie in different buckets or more than half a
// pixel apart, -1 otherwise.
int RlHiddenLineSubPixel(const RlHlScene &scene, const RlHlSegment &segment);
LtStatus RlHiddenLineChainAll(RlHlScene &scene);
// Hatch segments (flag 0x80) are filed in groups by the polygon of their
// source edge and their flags, and drawn as lines, the group made last
// first and in it the segment filed last first.
LtStatus RlHiddenLineHatchAddSegment(RlHlScene &scene, uint32_t segment);
LtStatus RlHiddenLineHatchOutput(RlHlScene &scene);
// The circle path: a segment the application placed on a circle (centre in
// segment coordinates, radius; a negative radius is the distance to the
// first end) joins the arc record of its circle; at stage 6 the records
// become arcs and full circles and go to the driver. A radius of 0, or a
// centre or radius that is not a finite number, is refused (answer 1): the
// segment is no circle and goes to the grid like any other.
LtStatus RlHiddenLineCircleAddSegment(RlHlScene &scene, uint32_t segment, const double *centre, double radius,
                                      bool *refused);
LtStatus RlHiddenLineCirclesResolve(RlHlScene &scene);
// The angle of a point around a centre, in (0, 2 pi]: a point straight to
// the right of the centre gives 2 pi.
double RlHiddenLineArcAngle(const double *centre, double radius, const double *point);
// The default join test (0 no join, 1 to 4 join) of two segments given
// as (primitive, flags) pairs, and the point-inside test of a segment.
LtNat32 RlHiddenLineJoinTest(const RlHlSegment &a, LtNat32 aFlags, const RlHlSegment &b, LtNat32 bFlags);
// The built-in join test over two short lists (an object and the flags it
// is compared by, then optionally the next one: the first coincident
// member, or the identity a chain took on along the way): 1 when the
// first two have one object and share a class; else 3 when both second
// ones do, 2 when B's first and A's second do; else 4 when B's second has
// A's object and shares a class with A; else 0.
struct RlHlJoinRecord
{
    const _LtPrimitive *primitive;
    LtNat32 flags;
};
LtNat32 RlHiddenLineJoinTestLists(const RlHlJoinRecord *a, size_t aCount, const RlHlJoinRecord *b,
                                  size_t bCount);
bool RlHiddenLinePointInsideSegment(const double *p, const double *a, const double *b, double t);
// Looks for filed segment ends around end e of a segment that is not in
// the grid (in the buckets within its class's chaining radius): false when
// there are none. When the segment is a visible class-4 one, the nearest
// such end (to the segment's line) of a visible segment of class 2 and 4,
// else of class 2, else of class 4 is moved onto end e, and the answer is
// whether one was; otherwise true, nothing moved.
bool RlHiddenLineChainSnapNearby(RlHlScene &scene, const RlHlSegment &s, int e);
// Whether a segment taken out of the grid overlaps a filed one along its
// line (an end of one lying inside the other); only in the classify-all
// mode, false otherwise.
bool RlHiddenLineSegmentOverlapsAny(RlHlScene &scene, uint32_t segment);
// Makes a segment's coincident set consistent, once per segment: members
// the coincidence test calls one with the segment or with an earlier
// member are removed (handing on their visible and class-4 bits), the
// others are seen unless they lie behind the segment, and the class-4 bit
// of one is every member's.
void RlHiddenLineCoincidentNormalise(RlHlScene &scene, uint32_t segment, double t);
// Output.
// A polyline; a chain's also comes with a copy of the segment of each
// point, which the polyline-segments slot (0x190009) is handed before the
// points go out, and with the segment it stands for, which the item slot
// (0x190003) is handed first when everything is classified.
LtStatus RlHiddenLineOutputPolyline(_LtPrimitive *primitive, LtNat32 edge, LtNat32 flags,
                                    const std::vector<const double *> &points,
                                    const std::vector<const double *> &parameters,
                                    const std::vector<RlHlSegment> *copies = nullptr,
                                    const RlHlSegment *source = nullptr);
// A circle and an arc; the owners (a list linked through their next
// field, the drawn arc's first) are handed to the item slot (0x190003)
// first when everything is classified.
LtStatus RlHiddenLineOutputCircle(_LtPrimitive *primitive, LtNat32 edge, LtNat32 flags, const double *centre,
                                  double radius, const RlHlSegment *owners = nullptr);
LtStatus RlHiddenLineOutputArc(_LtPrimitive *primitive, LtNat32 edge, LtNat32 flags, const double *centre,
                               double radius, double start, double end, const RlHlSegment *owners = nullptr);
LtStatus RlHiddenLineImageBegin();
LtStatus RlHiddenLineImageEnd();
LtStatus RlHiddenLineOutputSpan(const RlHlScene &scene, const RlHlEdge &edge, LtNat32 flags, double t0,
                                double t1);
LtStatus RlHiddenLineOutputFlagged(RlHlScene &scene);
LtStatus RlHiddenLineOutputLine(_LtPrimitive *primitive, LtNat32 edge, LtNat32 flags,
                                const double *parameters0, const double *parameters1, const double *end0,
                                const double *end1);

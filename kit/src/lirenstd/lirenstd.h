// The standard renderer's scan-line engine as other renderers use it: the
// scan-line class (a record of callbacks and controls that says what a
// polygon, an edge and a line do), the scan-line polygon and edge records
// with their doubly linked lists, the band the engine is rendering, and
// the calls that make edges and run a class over the current primitive
// list into the current view. The engine owns the image loop, the sorting
// of primitives by first line, their preparation into screen-space
// polygons, banding, the interrupt test, progress and the memory policy;
// a class owns spans, depth tests and shading.
#pragma once

#include "lisystem.h"
#include "rn_frame.h"

struct _LtPrimitive;
struct _LtScanLineClass;
typedef _LtScanLineClass *LtScanLineClass;

// Screen x and y are 24.8 fixed point: pixel p covers [256p, 256p + 255],
// its centre is 256p + 128. Depth runs from 0 (near) to 0x7FFFFFFF (far).
constexpr int32_t kRlScanLineFarDepth = 0x7FFFFFFF;

struct RlScanLineEdge;
struct RlScanLinePolygon;

// A list is a pair (first, last); its elements begin with (previous, next).
struct RlScanLineEdgeList
{
    RlScanLineEdge *first;
    RlScanLineEdge *last;
};
struct RlScanLinePolygonList
{
    RlScanLinePolygon *first;
    RlScanLinePolygon *last;
};

// Space a class keeps in each polygon and edge (the standard renderer's
// flat colour, the Gouraud colours of an edge's two ends).
union RlScanLineClassData
{
    double d[8];
    unsigned char bytes[64];
    void *p[8];
};

struct RlScanLinePolygon
{
    RlScanLinePolygon *previous, *next;
    _LtPrimitive *element;
    void *polygon;
    // The polygon's plane in screen space: a, b, c, d.
    double plane[4];
    // Edges still active or pending.
    int32_t edgeCount;
    // 0 once the edges exist; 1 from creation.
    int32_t edgesPending;
    int32_t created;
    // Depth step per pixel in x and per line in y.
    int32_t depthStepX, depthStepY;
    // The edges of the span being shaded (set by the line render).
    RlScanLineEdge *left, *right;
    RlScanLineClassData classData;
    double cleared;
    RlScanLineEdgeList active, pending;
};

struct RlScanLineEdge
{
    RlScanLineEdge *previous, *next;
    RlScanLinePolygon *polygon;
    // The top end has the smaller y, or the smaller x when y is equal.
    int32_t topX, topY, topDepth;
    int32_t bottomX, bottomY, bottomDepth;
    int32_t absDx, dy;
    double dxdy;
    // x step per line, 256 dx / dy, as quotient and non-negative remainder.
    int32_t stepQuotient, stepRemainder;
    int32_t depthStep;
    // Current x (24.8) and its error term over dy; current y is the
    // centre of the current line (24.8).
    int32_t x, error, y, word, depth;
    double inverseDy;
    // w(bottom) - w(top) of the two vertices' homogeneous coordinates.
    double wDifference;
    void *topVertex, *bottomVertex, *scratchVertex;
    int32_t spanPixel;
    // First line, relative to the band's first row.
    int32_t firstLine;
    RlScanLineClassData classData;
};

// The band the engine renders: bounds in pixels (inclusive), the image
// resolution, the band limits in 24.8 for edge clamping, the subsample
// factor and whether the view is a perspective one.
struct RlScanLineBand
{
    int32_t xmin, xmax, ymin, ymax;
    int32_t width, height;
    int32_t imageWidth, imageHeight;
    int32_t limitXmin, limitXmax, limitYmin, limitYmax;
    int32_t subsample;
    int32_t perspective;
    // The line buffer of the band (bytes per pixel times the width).
    unsigned char *lineBuffer;
};

// Class callbacks (codes of module 12) and their function types.
enum : LtNat32
{
    kRlScanLinePolygonCreated = 0xC0004,
    kRlScanLineEdgeSetup = 0xC0005,
    kRlScanLinePolygonEdgesBegin = 0xC0006,
    kRlScanLinePolygonEdgesDone = 0xC0007,
    kRlScanLineEdgeMadeRising = 0xC0008,
    kRlScanLineEdgeMadeFalling = 0xC0009,
    kRlScanLineEdgeInsert = 0xC000A,
    kRlScanLineLineBegin = 0xC000B,
    kRlScanLineBandBegin = 0xC000C,
    kRlScanLineBandEnd = 0xC000D,
    kRlScanLineLineRender = 0xC000E,
    kRlScanLinePolygonDiscarded = 0xC000F,
    kRlScanLineProgress = 0xC0010,
};
typedef LtStatus (*LtScanLineBandFunc)(void);
typedef void (*LtScanLinePolygonFunc)(RlScanLinePolygon *polygon);
typedef void (*LtScanLineEdgeMadeFunc)(RlScanLineEdge *edge, void *previousVertex, void *currentVertex);
typedef void (*LtScanLineEdgeSetupFunc)(RlScanLineEdge *edge, int *firstLine, const int delta[3],
                                        const int step[2]);
typedef void (*LtScanLineEdgeInsertFunc)(RlScanLinePolygon *polygon, int line, RlScanLineEdge *edge);
typedef LtStatus (*LtScanLineLineBeginFunc)(int line, RlScanLinePolygonList *newPolygons);
typedef LtStatus (*LtScanLineLineRenderFunc)(int row);
typedef void (*LtScanLineProgressFunc)(double percent);

// Class controls (codes of module 12).
enum : LtNat32
{
    kRlScanLineSkipFlatEdges = 0xC0007,
    kRlScanLineVertexNormals = 0xC0008,
    kRlScanLinePolygonFreeList = 0xC0009,
    kRlScanLineEdgeFreeList = 0xC000A,
    kRlScanLineLineBufferAddress = 0xC000B,
    kRlScanLineImageMode = 0xC000C,
    kRlScanLineOwnerFlag = 0xC000D,
    kRlScanLineInterruptStart = 0xC0010,
    kRlScanLineInterruptReload = 0xC0011,
};

// A class with the default callbacks and controls; null when memory is
// exhausted.
LI_EXPORT LtScanLineClass LiScanLineCreateClass(void);
// 2 for a null class.
LI_EXPORT LtStatus LiScanLineDestroyClass(LtScanLineClass scanClass);
// 0x20000012 for a code that is no callback; 0 and no effect for a null
// class.
LI_EXPORT LtStatus LiScanLineSetCallBack(LtScanLineClass scanClass, LtNat32 code, LtFunc function);
// Store the value word of an LtData, or return it with the control's tag;
// 0x20000012 for a code that is no control; 0 and no effect for a null
// class.
LI_EXPORT LtStatus LiScanLineSetControl(LtScanLineClass scanClass, LtNat32 code, const LtData *value);
LI_EXPORT LtStatus LiScanLineGetControl(LtScanLineClass scanClass, LtNat32 code, LtData *out);
// Renders the current primitive list into the current view with the class.
LI_EXPORT LtStatus LiScanLineExecute(LtScanLineClass scanClass);
// Converts a polygon's vertices and makes its edges through the class's
// callbacks. 0x2000000A for coordinates beyond the 24.8 range, 0x20000006
// when memory runs out.
LI_EXPORT LtStatus LiScanLineCreateEdges(RlScanLinePolygon *polygon);

// The list operations: inserting after the last element makes the edge
// the last; removing answers the element, or null for an empty list.
LI_EXPORT LtStatus LiScanLineEdgeInsertFirst(RlScanLineEdgeList *list, RlScanLineEdge *edge);
LI_EXPORT LtStatus LiScanLineEdgeInsertLast(RlScanLineEdgeList *list, RlScanLineEdge *edge);
LI_EXPORT LtStatus LiScanLineEdgeInsertAfter(RlScanLineEdgeList *list, RlScanLineEdge *after,
                                             RlScanLineEdge *edge);
LI_EXPORT RlScanLineEdge *LiScanLineEdgeRemoveFirst(RlScanLineEdgeList *list);
LI_EXPORT RlScanLineEdge *LiScanLineEdgeRemoveLast(RlScanLineEdgeList *list);
LI_EXPORT RlScanLineEdge *LiScanLineEdgeRemove(RlScanLineEdgeList *list, RlScanLineEdge *edge);
LI_EXPORT LtStatus LiScanLinePolygonInsertFirst(RlScanLinePolygonList *list, RlScanLinePolygon *polygon);
LI_EXPORT LtStatus LiScanLinePolygonInsertLast(RlScanLinePolygonList *list, RlScanLinePolygon *polygon);
LI_EXPORT LtStatus LiScanLinePolygonInsertAfter(RlScanLinePolygonList *list, RlScanLinePolygon *after,
                                                RlScanLinePolygon *polygon);
LI_EXPORT RlScanLinePolygon *LiScanLinePolygonRemoveFirst(RlScanLinePolygonList *list);
LI_EXPORT RlScanLinePolygon *LiScanLinePolygonRemoveLast(RlScanLinePolygonList *list);
LI_EXPORT RlScanLinePolygon *LiScanLinePolygonRemove(RlScanLinePolygonList *list, RlScanLinePolygon *polygon);

// The default edge setup (class callback 0xC0005): finds the first line
// centre strictly below the top end and sets the edge's current x, error,
// y and depth there. Products are formed in 64 bits.
LI_EXPORT void RlScanLineEdgeSetupDefault(RlScanLineEdge *edge, int *firstLine, const int delta[3],
                                          const int step[2]);
// Steps an edge to the next line centre; answers non-zero when the edge
// ends there (its y exceeds the bottom y).
LI_EXPORT int RlScanLineEdgeStep(RlScanLineEdge *edge);
// The band the engine is rendering, or null outside LiScanLineExecute.
LI_EXPORT const RlScanLineBand *RlScanLineGetBand(void);
// The class being run, or null outside LiScanLineExecute.
LI_EXPORT LtScanLineClass RlScanLineGetCurrentClass(void);

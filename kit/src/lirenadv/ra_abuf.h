// The A-buffer of the anti-aliased pass: each scan line is walked pixel by
// pixel. A pixel crossed by edges gets one fragment per polygon with the
// coverage mask of its edge segments there; polygons that cover a pixel
// whole become full fragments; the fragments are ordered, merged, trimmed
// and composited (ra_frag.h). Stretches crossed by no edge are runs: under
// no polygon they get the background, under polygons they are resolved
// with full masks, so pixels crossed by no edge never build masks.
//
// Edges are kept exactly: the x of an edge at a row boundary and the y at
// a column boundary come from its two ends with 64-bit (and, for the
// products, 128-bit) integer arithmetic, so a long edge steps exactly.
#pragma once

#include "ra_edge.h"
#include "ra_frag.h"
#include "ra_mask.h"

struct RlABufferPolygon;

// An edge of the walk: the lists' part first, its polygon, its ends (top
// has the smaller y), and its points in the current row and pixel.
struct RlABufferEdge
{
    RlAdvancedEdge list;
    RlABufferPolygon *polygon;
    RlCoveragePoint topEnd, bottomEnd;
    // In the current row: top and bottom points, leftmost and rightmost,
    // their columns, the column of the bottom point.
    RlCoveragePoint top, bottom, leftmost, rightmost;
    LtInt32 firstColumn, lastColumn, bottomColumn;
    // The segment in the current pixel (entry, exit, the left-side link).
    RlCoverageSegment segment;
    RlABufferEdge *pixelNext;
};

// A polygon of the walk; its fragment is the first member, so the
// fragment list's owner is the polygon.
struct RlABufferPolygon
{
    RlFragment fragment;
    RlCoverageState coverage;
    // Whether the current pixel's bottom-left corner is inside (outside at
    // the start of each row), edges in the pixel, segments added so far.
    bool cornerInside;
    LtInt32 edgesInPixel;
    LtInt32 seen;
    // Covering list membership and the depth at the next covered pixel's
    // bottom-left corner.
    bool covering;
    RlABufferPolygon *coverNext;
    int64_t coverDepth;
    LtInt32 coverColumn;
    // Integer depth steps per pixel column and per line, and the least and
    // greatest depth offsets over one pixel.
    LtInt32 stepX, stepY;
    int64_t offsetLeast, offsetGreatest;
    // The edge it entered the pixel through, and its ring of active edges.
    RlABufferEdge *entered;
    RlAdvancedEdge *ring;
    LtInt32 liveEdges;
};

struct RlABufferContext;
// Shades an empty pixel into colour (black when absent).
typedef void (*RlABufferEmptyPixelFunc)(RlABufferContext *context, double *colour);
// Gives an edge that left the active list back (null: nothing to do).
typedef void (*RlEdgeEndFunc)(RlABufferContext *context, RlABufferEdge *edge);

struct RlABufferContext
{
    RlFragmentContext fragments;
    const RlCoverageTable *table;
    RlEdgeLists lists;
    // The sub-image window.
    LtInt32 firstColumn, lastColumn, firstRow, lastRow;
    // The merge switch (band begin turns it off for a negative merge
    // threshold), the facing threshold, and the pixel's view ray.
    bool merging;
    double facingThreshold;
    double viewRay[3];
    RlABufferEmptyPixelFunc emptyPixel;
    RlEdgeEndFunc edgeEnd;
    // The walk's order of the row's edges (by first column) and the
    // covering list.
    RlABufferEdge **order;
    LtInt32 orderCapacity;
    RlABufferPolygon *covering;
    // What the band's lines answered, or-ed.
    LtStatus status;
};

// A polygon's depth steps and offsets from its steps per pixel.
void RlABufferPolygonBegin(RlABufferPolygon *polygon, LtInt32 stepX, LtInt32 stepY);
// Sets an edge between two points of its polygon (in either order) and
// answers its first row.
LtInt32 RlABufferEdgeBegin(RlABufferEdge *edge, RlABufferPolygon *polygon, RlCoveragePoint a,
                           RlCoveragePoint b);

// Band begin: edge lists and fragment array for the window; 0x20000006,
// with nothing left allocated, when they cannot be had, and 0x20000012 for
// a window without rows.
LtStatus RlABufferBandBegin(RlABufferContext *context);
// One scan line into buffer (the window's width of pixels through the
// fragment context's writer). The line is always completed; fragments the
// array could not take are left out of their pixels.
LtStatus RlABufferScanLine(RlABufferContext *context, LtInt32 row, void *buffer);
// Band end: frees what band begin made and answers 0x20000006 when a
// fragment was left out during the band, else 0.
LtStatus RlABufferBandEnd(RlABufferContext *context);

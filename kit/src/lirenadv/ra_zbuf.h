// The z-buffer class's scan line: spans are opened and closed by the
// active edges (even-odd per polygon), then swept column by column with
// an active-polygon list ordered by span end. Between events the nearest
// polygon at both ends of a run decides: the same one takes the whole run
// in one span call, different ones send the run to per-pixel resolution,
// which still hands consecutive columns with one winner to one call.
// Depths are integers stepped per column; one sample per pixel centre.
#pragma once

#include "ra_edge.h"

#include <cstdint>

struct RlZBufferPolygon;
struct RlZBufferEdge;

// An edge at the current line: the lists' part (x in 1/256 pixel), its
// polygon and its depth at the line.
struct RlZBufferEdge
{
    RlAdvancedEdge list;
    RlZBufferPolygon *polygon;
    int64_t depth;
};

struct RlZBufferPolygon
{
    bool inside;
    LtInt32 stepX;
    // The current span: first and last column, depth at the last evaluated
    // column, and the active-polygon link.
    LtInt32 first, last;
    LtInt32 evaluatedColumn;
    int64_t evaluatedDepth;
    RlZBufferPolygon *activeNext;
    void *user;
    // The edges that opened and closed the span being swept, so a span
    // routine can interpolate between them.
    RlZBufferEdge *left, *right;
    RlZBufferEdge *opening;
};

struct RlZBufferContext;
// Span and empty-run routines: (first column, last column, buffer) and the
// buffer position after the run.
typedef void *(*RlZBufferSpanFunc)(RlZBufferContext *context, RlZBufferPolygon *polygon, LtInt32 first,
                                   LtInt32 last, void *buffer);
typedef void *(*RlZBufferEmptyFunc)(RlZBufferContext *context, LtInt32 first, LtInt32 last, void *buffer);

// Spans of one line (room grows with the line's edges).
struct RlZBufferSpan
{
    RlZBufferPolygon *polygon;
    LtInt32 first, last;
    // The column the depth was evaluated at (the span's own first column,
    // before the window cut it) and that depth.
    LtInt32 depthColumn;
    int64_t depth;
    RlZBufferEdge *left, *right;
};

struct RlZBufferContext
{
    LtInt32 firstColumn, lastColumn;
    RlZBufferSpanFunc span;
    RlZBufferEmptyFunc empty;
    RlZBufferSpan *spans;
    LtInt32 spanCapacity;
    void *user;
};

// One scan line over the active edges (in x order); answers 0, or
// 0x20000006 when the span array cannot grow (nothing is then written).
LtStatus RlZBufferScanLine(RlZBufferContext *context, RlAdvancedEdge *active, void *buffer);
void RlZBufferContextFree(RlZBufferContext *context);

// The shadow pass's empty run: 1e20 in every column, one double each.
void *RlShadowSpanEmpty(RlZBufferContext *context, LtInt32 first, LtInt32 last, void *buffer);
// What an empty shadow-map pixel holds.
constexpr double kRlShadowEmptyDepth = 1e20;

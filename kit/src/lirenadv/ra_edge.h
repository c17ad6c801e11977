// The edge lists both classes of the advanced renderer share: one bucket
// of new edges per scan line of the sub-image window, a sorted array the
// active edge list is rebuilt from at every line (x at the line, then
// dx/dy), and per polygon a ring of its active edges. Also the rule that
// turns an edge's x into the first or last pixel of a span: a pixel
// belongs to a span when its centre lies strictly right of the opening
// edge and at or left of the closing one.
#pragma once

#include "lisystem.h"

#include <cstdint>

// The part of an edge record the lists use: x at the current line in
// 1/256 of a pixel, dx/dy, the link of the active list and of its
// polygon's ring, and where the polygon keeps its ring.
struct RlAdvancedEdge
{
    LtInt32 x;
    double dxdy;
    RlAdvancedEdge *next;
    RlAdvancedEdge *ringNext;
    RlAdvancedEdge **ring;
};

struct RlEdgeLists
{
    // Per line of the window (height + 1): edges, capacity, count.
    RlAdvancedEdge ***buckets;
    LtInt32 *capacity;
    LtInt32 *count;
    LtInt32 lines;
    LtInt32 firstRow;
    RlAdvancedEdge **sorted;
    LtInt32 sortedCapacity;
    LtInt32 sortedCount;
    RlAdvancedEdge *active;
};

typedef void *(*RlEdgeReallocateFunc)(void *block, size_t size);

// Buckets for rows firstRow to firstRow + height (window height + 1) and a
// sorted array of 32; on failure whatever was made is freed and 0x20000006
// answered.
LtStatus RlEdgeListsCreate(RlEdgeLists *lists, LtInt32 firstRow, LtInt32 height);
void RlEdgeListsFree(RlEdgeLists *lists);
// Appends an edge to the bucket of its first line, growing the bucket by
// 32; 0x20000006 when it cannot grow, 0x20000012 for a line outside the
// window.
LtStatus RlEdgeBucketAdd(RlEdgeLists *lists, LtInt32 line, RlAdvancedEdge *edge);
// Rebuilds the active list for a line: the active edges and the line's
// bucket, sorted, relinked, and every edge in its polygon's ring.
// 0x20000006 when the sorted array cannot grow (the active list is then
// left as it was).
LtStatus RlEdgeListRebuild(RlEdgeLists *lists, LtInt32 line);
// x ascending, then dx/dy ascending; 0 when both are equal.
int RlEdgeCompare(const RlAdvancedEdge *a, const RlAdvancedEdge *b);
// Test hook: the reallocation the buckets and the sorted array grow with.
void RlEdgeListsSetReallocator(RlEdgeReallocateFunc reallocate);

// The first pixel of a span an edge at x opens, and the last of one it
// closes.
LtInt32 RlEdgeSpanFirstColumn(LtInt32 x);
LtInt32 RlEdgeSpanLastColumn(LtInt32 x);

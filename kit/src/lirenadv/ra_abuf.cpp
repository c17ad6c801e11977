// The A-buffer's pixel walk: edge points per row and pixel, masks and
// fragments of edge pixels, covered and empty runs.
#include "ra_abuf.h"

#include "limemman.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// ra_class.cpp defines the same value for itself and or-s it into this context's status when an
// edge cannot be stored, so the two constants must stay equal.
constexpr LtStatus kNoMemory = 0x20000006;
// A 128-bit integer is an extension of GCC and Clang, not standard C++. It holds the product of
// two coordinate or depth differences before the division brings it back to 64 bits.
typedef __int128 Wide;

int64_t FloorDivide(Wide a, Wide b)
{
    Wide q = a / b;
    // C++ division truncates toward zero, so an inexact quotient of operands with unlike signs is
    // one too high: -7 / 2 gives -3 with a remainder, and the step down makes it -4.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return static_cast<int64_t>(q);
}

// Flooring matters left of zero: x = -1 belongs to column -1, where truncation would put it in
// column 0. RlABufferEdgeBegin uses the same conversion for rows.
LtInt32 Column(int64_t x)
{
    return static_cast<LtInt32>(FloorDivide(x, kRlPixelUnits));
}

// The edge's point at y (between its ends): x rounded down with the
// remainder noted, depth truncated toward the top end's.
RlCoveragePoint PointAtY(const RlABufferEdge *e, int64_t y)
{
    const int64_t dy = static_cast<int64_t>(e->bottomEnd.y) - e->topEnd.y;
    // A flat edge has no height to divide by and answers its top end; a y outside the edge answers
    // the nearer end.
    if (dy <= 0 || y <= e->topEnd.y)
        return e->topEnd;
    if (y >= e->bottomEnd.y)
        return e->bottomEnd;
    const Wide run = static_cast<Wide>(y - e->topEnd.y);
    const Wide dx = static_cast<Wide>(e->bottomEnd.x) - e->topEnd.x;
    const Wide dz = static_cast<Wide>(e->bottomEnd.depth) - e->topEnd.depth;
    RlCoveragePoint p{};
    const Wide along = run * dx;
    p.x = static_cast<LtInt32>(e->topEnd.x + FloorDivide(along, dy));
    // The remainder is only a flag saying that the true x lies strictly between p.x and p.x + 1.
    // From (0, 0) to (10, 4), y = 1 gives 10 / 4, so x is 2 with the flag set; with the bottom end
    // at x = -10 it is -3 with the flag set.
    p.xRemainder = along % dy != 0 ? 1 : 0;
    p.y = static_cast<LtInt32>(y);
    p.depth = e->topEnd.depth + static_cast<int64_t>(run * dz / dy);
    return p;
}

// The edge's point at a column boundary xb (between its ends' x).
RlCoveragePoint PointAtX(const RlABufferEdge *e, int64_t xb)
{
    const int64_t dx = static_cast<int64_t>(e->bottomEnd.x) - e->topEnd.x;
    // A vertical edge meets no column boundary between its ends, and the divisions below need a
    // nonzero dx.
    if (dx == 0)
        return e->topEnd;
    const Wide across = static_cast<Wide>(xb) - e->topEnd.x;
    const Wide dy = static_cast<Wide>(e->bottomEnd.y) - e->topEnd.y;
    const Wide dz = static_cast<Wide>(e->bottomEnd.depth) - e->topEnd.depth;
    RlCoveragePoint p{};
    p.x = static_cast<LtInt32>(xb);
    p.xRemainder = 0;
    // Taking both distances as positive lets one formula serve edges leaning either way, with y
    // truncated toward the top end. From (0, 0) to (-8, 3), the boundary x = -4 gives 4 * 3 / 8,
    // so y is 1. There is no clamping here, so xb has to lie between the ends.
    const Wide distance = across < 0 ? -across : across;
    p.y = static_cast<LtInt32>(e->topEnd.y + static_cast<int64_t>(distance * dy / (dx < 0 ? -dx : dx)));
    p.depth = e->topEnd.depth + static_cast<int64_t>(across * dz / dx);
    return p;
}

bool Before(const RlCoveragePoint &a, const RlCoveragePoint &b)
{
    return a.x < b.x || (a.x == b.x && a.xRemainder < b.xRemainder);
}

// The edge's points in a row.
void EdgeRow(RlABufferEdge *e, LtInt32 row)
{
    const int64_t rowTop = static_cast<int64_t>(row) * kRlPixelUnits, rowBottom = rowTop + kRlPixelUnits;
    // An end that lies inside the row is taken as it stands; only a true crossing of a row
    // boundary is computed, and always from the full edge, so no error builds up from row to row.
    e->top = e->topEnd.y >= rowTop ? e->topEnd : PointAtY(e, rowTop);
    e->bottom = e->bottomEnd.y <= rowBottom ? e->bottomEnd : PointAtY(e, rowBottom);
    // On a tie the top point counts as leftmost, so a vertical edge is walked from top to bottom.
    const bool leftFirst = !Before(e->bottom, e->top);
    e->leftmost = leftFirst ? e->top : e->bottom;
    e->rightmost = leftFirst ? e->bottom : e->top;
    e->firstColumn = Column(e->leftmost.x);
    // A point exactly on a column boundary belongs to the column on its right. An edge ending
    // there therefore visits one more column, where its entry and exit coincide and the segment is
    // marked as zero length.
    e->lastColumn = Column(e->rightmost.x);
    e->bottomColumn = Column(e->bottom.x);
}

bool Coincide(const RlCoveragePoint &a, const RlCoveragePoint &b)
{
    return a.x == b.x && a.xRemainder == b.xRemainder && a.y == b.y;
}

// The exit of an edge from column c.
RlCoveragePoint ExitOf(const RlABufferEdge *e, LtInt32 c)
{
    // The last column is left at the edge's own rightmost point, any earlier one at its right-hand
    // side, which is the left-hand side of column c + 1.
    return c >= e->lastColumn ? e->rightmost : PointAtX(e, (static_cast<int64_t>(c) + 1) * kRlPixelUnits);
}

void WriteColour(RlABufferContext *context, void **buffer, const double *colour)
{
    if (context->fragments.writer)
        *buffer = context->fragments.writer(*buffer, colour);
}

bool InWindow(const RlABufferContext *context, LtInt32 c)
{
    return c >= context->firstColumn && c <= context->lastColumn;
}

// Empty columns: the background through the empty-pixel routine.
void BackgroundRun(RlABufferContext *context, LtInt32 first, LtInt32 last, void **buffer)
{
    // Callers may pass runs that reach outside the window. Clamping here keeps the buffer in step,
    // and a run wholly outside writes nothing.
    first = std::max(first, context->firstColumn);
    last = std::min(last, context->lastColumn);
    RlFragmentContext *f = &context->fragments;
    for (LtInt32 c = first; c <= last; ++c) {
        // The colour is cleared for each pixel because the routine may return without setting it,
        // as EmptyPixel does when there is no image shader.
        double colour[3] = {0.0, 0.0, 0.0};
        if (context->emptyPixel)
            context->emptyPixel(context, colour);
        // This follows the empty-pixel routine so that whatever alpha the routine left is replaced
        // before the writer runs.
        if (f->pixelAlpha)
            *f->pixelAlpha = 0.0;
        WriteColour(context, buffer, colour);
        // Column, horizontal position and buffer advance together, one step per pixel written;
        // RlABufferScanLine sets the first two at the start of the row.
        if (f->pixelColumn)
            ++*f->pixelColumn;
        if (f->pixelU)
            *f->pixelU += f->inverseWidth;
    }
}

void AddFragment(RlABufferContext *context, RlABufferPolygon *p)
{
    // A fragment the array cannot take is left out of this pixel; the band
    // end reports it.
    RlFragmentAdd(&context->fragments.array, &p->fragment);
}

void FullFragment(RlABufferPolygon *p, LtInt32 c)
{
    // The depth is extended from the corner where covering began. With coverColumn 5, coverDepth
    // 1000 and stepX 10, column 8 starts at 1030; offsets of -4 and 10 then give a range of 1026
    // to 1040. No line step is needed because the covering list lasts for one row only.
    const int64_t depth = p->coverDepth + (static_cast<int64_t>(c) - p->coverColumn) * p->stepX;
    RlFragment &f = p->fragment;
    f.mask = kRlFullMask;
    f.area = 1.0;
    f.least = depth + p->offsetLeast;
    f.greatest = depth + p->offsetGreatest;
    f.flags &= ~kRlFragmentOwnSample;
    f.sampleX = f.sampleY = 0.5;
}

// Covered columns: every covering polygon a full fragment, resolved with
// full masks pixel by pixel.
void CoveredRun(RlABufferContext *context, LtInt32 first, LtInt32 last, void **buffer)
{
    first = std::max(first, context->firstColumn);
    last = std::min(last, context->lastColumn);
    RlFragmentContext *f = &context->fragments;
    for (LtInt32 c = first; c <= last; ++c) {
        // Each polygon has a single fragment record that is refilled for every pixel, so the array
        // must start empty each time.
        RlFragmentArrayEmpty(&f->array);
        for (RlABufferPolygon *p = context->covering; p; p = p->coverNext) {
            FullFragment(p, c);
            AddFragment(context, p);
        }
        RlFragmentListSort(&f->array);
        RlFragmentListMerge(f, context->merging);
        RlFragmentListTrimEdgePixel(&f->array);
        *buffer = RlFragmentPixelResolve(f, c, false, *buffer);
    }
}

void CoveringRemove(RlABufferContext *context, RlABufferPolygon *p)
{
    if (!p->covering)
        return;
    // Walking the links rather than the nodes lets the head and a middle entry be unlinked the
    // same way. A polygon is listed at most once, so the search can stop at the first match.
    for (RlABufferPolygon **q = &context->covering; *q; q = &(*q)->coverNext)
        if (*q == p) {
            *q = p->coverNext;
            break;
        }
    p->covering = false;
}

// The edge pixel at column c: masks of the polygons whose edges cross it,
// full fragments of the covering ones, resolved in edge-pixel mode.
void EdgePixel(RlABufferContext *context, RlABufferEdge *pixelEdges, LtInt32 c, LtInt32 row, void **buffer)
{
    RlFragmentContext *f = &context->fragments;
    RlFragmentArrayEmpty(&f->array);
    for (RlABufferEdge *e = pixelEdges; e; e = e->pixelNext) {
        RlABufferPolygon *p = e->polygon;
        const bool first = p->seen == 0;
        ++p->seen;
        // Edges of several polygons may be interleaved in the list, so each polygon counts its
        // own. For A1, B1, A2 with two edges of A and one of B, A starts its mask at A1 and
        // finishes at A2, while B does both at B1. This relies on edgesInPixel matching the list.
        const bool last = p->seen == p->edgesInPixel;
        const int closed = RlCoverageMaskCompute(context->table, &p->coverage, c, row, &e->segment, first,
                                                 last, p->cornerInside, p->stepX, p->stepY);
        if (!last)
            continue;
        RlFragment &fragment = p->fragment;
        // When no mask results from the segments, the polygon adds no fragment to this pixel.
        if (!closed) {
            fragment.flags &= ~kRlFragmentOwnSample;
            continue;
        }
        fragment.mask = p->coverage.mask;
        fragment.least = p->coverage.least;
        fragment.greatest = p->coverage.greatest;
        fragment.area = RlCoverageArea(fragment.mask);
        RlCoverageSamplePoint(fragment.mask, &fragment.sampleX, &fragment.sampleY);
        p->entered = e;
        fragment.flags |= kRlFragmentOwnSample;
        if (context->merging && !(fragment.flags & kRlFragmentNeverMerges)) {
            // This is the size of the dot product of plane normal and view ray. APolygonCreated
            // scales the normal to unit length, so with a unit ray a polygon seen head-on, (0, 0,
            // 1) against (0, 0, -1), gives 1 and one seen edge-on gives 0.
            const double facing =
                std::fabs(fragment.plane[0] * context->viewRay[0] + fragment.plane[1] * context->viewRay[1] +
                          fragment.plane[2] * context->viewRay[2]);
            if (facing > context->facingThreshold)
                fragment.flags |= kRlFragmentMerges;
            else
                fragment.flags &= ~kRlFragmentMerges;
        } else {
            // The flag has to be cleared explicitly since the record keeps its flags from pixel to
            // pixel. FullFragment leaves this flag alone.
            fragment.flags &= ~kRlFragmentMerges;
        }
        AddFragment(context, p);
    }
    // The counts go back to zero only after the whole list is done; the next pixel tells a
    // polygon's first segment by a zero here.
    for (RlABufferEdge *e = pixelEdges; e; e = e->pixelNext)
        e->polygon->seen = 0;
    // No polygon is added twice: one whose edge enters this pixel was taken off the covering list
    // before this call.
    for (RlABufferPolygon *p = context->covering; p; p = p->coverNext) {
        FullFragment(p, c);
        AddFragment(context, p);
    }
    RlFragmentListSort(&f->array);
    RlFragmentListMerge(f, context->merging);
    RlFragmentListTrimEdgePixel(&f->array);
    *buffer = RlFragmentPixelResolve(f, c, true, *buffer);
}

} // namespace

void RlABufferPolygonBegin(RlABufferPolygon *polygon, LtInt32 stepX, LtInt32 stepY)
{
    polygon->stepX = stepX;
    polygon->stepY = stepY;
    // The depths at the pixel's bottom-left, bottom-right, top-left and top-right corners,
    // relative to the bottom-left. Steps of 10 across and 4 down give 0, 10, -4 and 6, hence
    // offsets of -4 and 10. Widening first keeps the negation and the sum from overflowing 32
    // bits.
    const int64_t corners[4] = {0, stepX, -static_cast<int64_t>(stepY), static_cast<int64_t>(stepX) - stepY};
    polygon->offsetLeast = *std::min_element(corners, corners + 4);
    polygon->offsetGreatest = *std::max_element(corners, corners + 4);
    polygon->fragment.owner = polygon;
    polygon->fragment.stepX = stepX;
    polygon->fragment.sampleX = polygon->fragment.sampleY = 0.5;
    polygon->cornerInside = false;
    polygon->edgesInPixel = polygon->seen = 0;
    polygon->covering = false;
    polygon->coverNext = nullptr;
    polygon->ring = nullptr;
    polygon->liveEdges = 0;
}

LtInt32 RlABufferEdgeBegin(RlABufferEdge *edge, RlABufferPolygon *polygon, RlCoveragePoint a,
                           RlCoveragePoint b)
{
    std::memset(edge, 0, sizeof *edge);
    // Ends are ordered by y, and flat edges by x: (9, 5) and (3, 5) give (3, 5) as the top end.
    // The other functions rely on a height that is never negative.
    const bool aFirst = a.y < b.y || (a.y == b.y && a.x <= b.x);
    edge->topEnd = aFirst ? a : b;
    edge->bottomEnd = aFirst ? b : a;
    edge->topEnd.xRemainder = edge->bottomEnd.xRemainder = 0;
    edge->polygon = polygon;
    edge->list.ring = &polygon->ring;
    const int64_t dy = static_cast<int64_t>(edge->bottomEnd.y) - edge->topEnd.y;
    // The rounded slope goes to the edge list; the walk's own points are computed from the two
    // ends instead.
    edge->list.dxdy =
        dy ? static_cast<double>(static_cast<int64_t>(edge->bottomEnd.x) - edge->topEnd.x) / dy : 0.0;
    edge->list.x = edge->topEnd.x;
    // Counted here and counted down when the edge leaves. A caller that cannot store the edge must
    // take the count back, as AEdgeInsert does.
    ++polygon->liveEdges;
    return Column(edge->topEnd.y);
}

LtStatus RlABufferBandBegin(RlABufferContext *context)
{
    context->status = 0;
    context->covering = nullptr;
    // A negative merge threshold switches merging off for the band.
    if (!(context->fragments.mergeThreshold >= 0.0))
        context->merging = false;
    LtStatus status =
        RlEdgeListsCreate(&context->lists, context->firstRow, context->lastRow - context->firstRow + 1);
    if (status)
        return status;
    context->orderCapacity = 32;
    context->order =
        static_cast<RlABufferEdge **>(LiAllocate(sizeof(RlABufferEdge *) * context->orderCapacity));
    // The array is attempted only once the order table exists. If either fails, the table and the
    // edge lists are released again and the answer is kNoMemory, whatever code the array gave.
    status = context->order ? RlFragmentArrayCreate(&context->fragments.array) : kNoMemory;
    if (status) {
        LiDeallocate(context->order);
        context->order = nullptr;
        RlEdgeListsFree(&context->lists);
        return kNoMemory;
    }
    RlFragmentBackgroundReset(&context->fragments.background);
    return 0;
}

LtStatus RlABufferScanLine(RlABufferContext *context, LtInt32 row, void *buffer)
{
    RlFragmentContext *f = &context->fragments;
    LtStatus status = RlEdgeListRebuild(&context->lists, row);
    // The failure is also kept in the context, so band end reports it even if the caller ignores
    // this answer.
    if (status) {
        // Without the new edges the line would be wrong; the band stops.
        context->status |= status;
        return status;
    }
    if (f->pixelColumn)
        *f->pixelColumn = context->firstColumn;
    // The position is that of the pixel's centre: column 10 in an image 100 pixels wide starts at
    // 0.105.
    if (f->pixelU)
        *f->pixelU = (context->firstColumn + 0.5) * f->inverseWidth;

    // The row's edges by first column.
    LtInt32 n = 0;
    for (RlAdvancedEdge *l = context->lists.active; l; l = l->next)
        ++n;
    // Growing adds slack so that slowly rising edge counts do not reallocate on each row: 40 edges
    // against a capacity of 32 give 72 entries.
    if (n > context->orderCapacity) {
        void *grown = LiReallocate(context->order, sizeof(RlABufferEdge *) * (n + 32));
        if (!grown) {
            context->status |= kNoMemory;
            return kNoMemory;
        }
        context->order = static_cast<RlABufferEdge **>(grown);
        context->orderCapacity = n + 32;
    }
    n = 0;
    for (RlAdvancedEdge *l = context->lists.active; l; l = l->next) {
        // The cast is valid because the list part is the first member of RlABufferEdge.
        RlABufferEdge *e = reinterpret_cast<RlABufferEdge *>(l);
        EdgeRow(e, row);
        // Each edge resets its polygon, which is harmless to repeat because the walk starts only
        // after this loop. Left of its first edge a polygon counts as outside.
        e->polygon->cornerInside = false;
        e->polygon->edgesInPixel = 0;
        e->polygon->seen = 0;
        e->polygon->covering = false;
        e->pixelNext = nullptr;
        context->order[n++] = e;
    }
    // The list is dropped whole; the flags of the polygons in it were cleared above, so old
    // coverNext links are not followed.
    context->covering = nullptr;
    // A stable sort keeps edges starting in the same column in the order of the active list.
    std::stable_sort(context->order, context->order + n, [](const RlABufferEdge *a, const RlABufferEdge *b) {
        return a->firstColumn < b->firstColumn;
    });

    LtInt32 next = 0;
    RlABufferEdge *pixelEdges = nullptr;
    // Edges left of the window are still walked from their own first column, so that corner parity
    // and the covering list are right when the window begins.
    LtInt32 c = n ? std::min(context->firstColumn, context->order[0]->firstColumn) : context->firstColumn;
    while ((next < n || pixelEdges) && c <= context->lastColumn) {
        // With no edges in the pixel, the loop condition guarantees that order[next] exists.
        if (!pixelEdges && context->order[next]->firstColumn > c) {
            const LtInt32 end = context->order[next]->firstColumn - 1;
            if (context->covering)
                CoveredRun(context, c, end, &buffer);
            else
                BackgroundRun(context, c, end, &buffer);
            c = end + 1;
            continue;
        }
        // Edges already in the pixel move on a column.
        for (RlABufferEdge *e = pixelEdges; e; e = e->pixelNext) {
            // The old exit is reused as the new entry, so neighbouring segments meet exactly. It
            // must be copied before the exit is overwritten.
            e->segment.entry = e->segment.exit;
            e->segment.exit = ExitOf(e, c);
            e->segment.zeroLength = Coincide(e->segment.entry, e->segment.exit);
        }
        // Edges reached here join, at the end of the pixel edge list.
        RlABufferEdge **tail = &pixelEdges;
        while (*tail)
            tail = &(*tail)->pixelNext;
        while (next < n && context->order[next]->firstColumn <= c) {
            RlABufferEdge *e = context->order[next++];
            e->segment.entry =
                e->firstColumn == c ? e->leftmost : PointAtX(e, static_cast<int64_t>(c) * kRlPixelUnits);
            e->segment.exit = ExitOf(e, c);
            e->segment.zeroLength = Coincide(e->segment.entry, e->segment.exit);
            e->segment.leftNext = nullptr;
            // From this column on the polygon is drawn from its mask, not as a full fragment,
            // until its edges have left again.
            CoveringRemove(context, e->polygon);
            ++e->polygon->edgesInPixel;
            e->pixelNext = nullptr;
            *tail = e;
            tail = &e->pixelNext;
        }
        // Outside the window only the drawing is skipped; the bookkeeping below still has to run.
        if (InWindow(context, c))
            EdgePixel(context, pixelEdges, c, row, &buffer);
        // Corner parity, edges leaving the pixel, polygons now covering.
        const int64_t rowBottom = (static_cast<int64_t>(row) + 1) * kRlPixelUnits;
        RlABufferEdge **link = &pixelEdges;
        while (*link) {
            RlABufferEdge *e = *link;
            RlABufferPolygon *p = e->polygon;
            // An edge that reaches the row's bottom side crosses it here;
            // one that ends exactly on it crosses it too (the edge that
            // goes on from its end starts on the next row).
            if (c == e->bottomColumn && e->bottomEnd.y >= rowBottom)
                p->cornerInside = !p->cornerInside;
            if (c >= e->lastColumn) {
                *link = e->pixelNext;
                e->pixelNext = nullptr;
                // An edge flips the parity before it is counted out, so at zero the parity is
                // complete. Crossings of the row's bottom in columns 3 and 7 make the polygon
                // cover columns 4 to 6; two crossings both in column 3 cancel out and it covers
                // nothing.
                if (--p->edgesInPixel == 0 && p->cornerInside && !p->covering) {
                    // Depth at the next pixel's bottom-left corner from this
                    // edge's bottom point in the row.
                    p->coverColumn = c + 1;
                    // The bottom point is carried down and across along the plane. Half a pixel
                    // above and a quarter pixel left of the corner, with stepY 10 and stepX 40,
                    // adds 5 and 10. The distance across may span several columns when the edge
                    // rises to the right.
                    p->coverDepth =
                        e->bottom.depth +
                        static_cast<int64_t>(static_cast<Wide>(rowBottom - e->bottom.y) * p->stepY /
                                             kRlPixelUnits) +
                        static_cast<int64_t>(
                            static_cast<Wide>(static_cast<int64_t>(c + 1) * kRlPixelUnits - e->bottom.x) *
                            p->stepX / kRlPixelUnits);
                    p->covering = true;
                    p->coverNext = context->covering;
                    context->covering = p;
                }
            } else {
                link = &e->pixelNext;
            }
        }
        ++c;
    }
    // The rest of the row is a single run; a row without edges comes here directly and is all
    // background.
    if (c <= context->lastColumn) {
        if (context->covering)
            CoveredRun(context, c, context->lastColumn, &buffer);
        else
            BackgroundRun(context, c, context->lastColumn, &buffer);
    }

    // Edges that end on this row leave the active list.
    const int64_t nextTop = (static_cast<int64_t>(row) + 1) * kRlPixelUnits;
    for (RlAdvancedEdge **l = &context->lists.active; *l;) {
        RlABufferEdge *e = reinterpret_cast<RlABufferEdge *>(*l);
        if (e->bottomEnd.y <= nextTop) {
            *l = (*l)->next;
            // The polygon must not keep pointing at an edge whose record the callback may release.
            if (e->polygon->ring == &e->list)
                e->polygon->ring = nullptr;
            // This has to precede the callback: AEdgeFree releases the polygon when it finds no
            // live edges left. Neither the edge nor its polygon may be used after the callback.
            --e->polygon->liveEdges;
            if (context->edgeEnd)
                context->edgeEnd(context, e);
        } else {
            l = &(*l)->next;
        }
    }
    // Lost fragments do not fail the row; they are remembered for band end.
    context->status |= f->array.lost;
    return 0;
}

LtStatus RlABufferBandEnd(RlABufferContext *context)
{
    // Read before the array is freed below.
    const LtStatus status = context->status | context->fragments.array.lost;
    for (RlAdvancedEdge *l = context->lists.active; l;) {
        RlABufferEdge *e = reinterpret_cast<RlABufferEdge *>(l);
        // The next link is read first because the callback may release the edge. Live counts are
        // not lowered here; ABandEnd does that for its own edges and passes in an empty active
        // list.
        l = l->next;
        if (context->edgeEnd)
            context->edgeEnd(context, e);
    }
    RlFragmentArrayFree(&context->fragments.array);
    LiDeallocate(context->order);
    context->order = nullptr;
    RlEdgeListsFree(&context->lists);
    context->covering = nullptr;
    return status;
}

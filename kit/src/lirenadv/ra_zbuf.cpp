// The z-buffer class's scan line: spans from the edges, the sweep with its
// tie rules, and the shadow pass's empty run.
#include "ra_zbuf.h"

#include "limemman.h"

#include <algorithm>

namespace
{

constexpr LtStatus kNoMemory = 0x20000006;

int64_t DepthAt(const RlZBufferPolygon *p, LtInt32 column)
{
    return p->evaluatedDepth + (static_cast<int64_t>(column) - p->evaluatedColumn) * p->stepX;
}

// Into the active-polygon list ordered by span end: not after the first
// member goes to the front, else after the last member whose end is not
// greater than its own.
void Insert(RlZBufferPolygon **active, RlZBufferPolygon *p)
{
    if (!*active || p->last <= (*active)->last) {
        p->activeNext = *active;
        *active = p;
        return;
    }
    RlZBufferPolygon *at = *active;
    while (at->activeNext && at->activeNext->last <= p->last)
        at = at->activeNext;
    p->activeNext = at->activeNext;
    at->activeNext = p;
}

// The nearest polygon among those already active: the first in list order
// on ties; or, in per-pixel resolution, the last.
RlZBufferPolygon *Nearest(RlZBufferPolygon *active, LtInt32 column, bool lastOnTies)
{
    RlZBufferPolygon *best = nullptr;
    int64_t bestDepth = 0;
    for (RlZBufferPolygon *p = active; p; p = p->activeNext) {
        const int64_t d = DepthAt(p, column);
        if (!best || d < bestDepth || (lastOnTies && d == bestDepth)) {
            best = p;
            bestDepth = d;
        }
    }
    return best;
}

} // namespace

void RlZBufferContextFree(RlZBufferContext *context)
{
    LiDeallocate(context->spans);
    context->spans = nullptr;
    context->spanCapacity = 0;
}

LtStatus RlZBufferScanLine(RlZBufferContext *context, RlAdvancedEdge *active, void *buffer)
{
    // Spans: each edge toggles its polygon; an opening edge notes where
    // its span starts and the depth there, the closing one ends it.
    LtInt32 edges = 0;
    for (RlAdvancedEdge *l = active; l; l = l->next) {
        reinterpret_cast<RlZBufferEdge *>(l)->polygon->inside = false;
        ++edges;
    }
    if (edges / 2 + 1 > context->spanCapacity) {
        const LtInt32 capacity = edges / 2 + 32;
        void *grown = LiReallocate(context->spans, sizeof(RlZBufferSpan) * capacity);
        if (!grown)
            return kNoMemory;
        context->spans = static_cast<RlZBufferSpan *>(grown);
        context->spanCapacity = capacity;
    }
    LtInt32 count = 0;
    for (RlAdvancedEdge *l = active; l; l = l->next) {
        RlZBufferEdge *e = reinterpret_cast<RlZBufferEdge *>(l);
        RlZBufferPolygon *p = e->polygon;
        p->inside = !p->inside;
        if (p->inside) {
            p->opening = e;
            p->first = RlEdgeSpanFirstColumn(e->list.x);
            p->evaluatedColumn = p->first;
            p->evaluatedDepth =
                e->depth + (static_cast<int64_t>(p->first) * 256 + 128 - e->list.x) * p->stepX / 256;
            continue;
        }
        const LtInt32 last = RlEdgeSpanLastColumn(e->list.x);
        // A span without a pixel centre, or outside the window, is dropped.
        if (last < p->first || last < context->firstColumn || p->first > context->lastColumn)
            continue;
        context->spans[count++] = {p,
                                   std::max(p->first, context->firstColumn),
                                   std::min(last, context->lastColumn),
                                   p->evaluatedColumn,
                                   p->evaluatedDepth,
                                   p->opening,
                                   e};
    }
    // Opening order is column order (the edges come in x order); the sort
    // only brings spans cut at the window's left side together, keeping
    // their order.
    std::stable_sort(context->spans, context->spans + count,
                     [](const RlZBufferSpan &a, const RlZBufferSpan &b) { return a.first < b.first; });

    RlZBufferPolygon *list = nullptr;
    LtInt32 next = 0;
    LtInt32 c = context->firstColumn;
    auto emit = [&](RlZBufferPolygon *p, LtInt32 first, LtInt32 last) {
        if (context->span)
            buffer = context->span(context, p, first, last, buffer);
    };
    while (c <= context->lastColumn && (next < count || list)) {
        if (!list && context->spans[next].first > c) {
            const LtInt32 end = context->spans[next].first - 1;
            if (context->empty)
                buffer = context->empty(context, c, end, buffer);
            c = end + 1;
            continue;
        }
        // The nearest at this event column: among the polygons already
        // active the first in list order; an active one wins ties against
        // opening spans; among spans opening here the first wins when
        // none was active, else the last.
        RlZBufferPolygon *best = Nearest(list, c, false);
        const bool hadActive = best != nullptr;
        int64_t bestDepth = best ? DepthAt(best, c) : 0;
        bool bestOpens = false;
        while (next < count && context->spans[next].first == c) {
            const RlZBufferSpan &span = context->spans[next++];
            RlZBufferPolygon *p = span.polygon;
            p->first = span.first;
            p->last = span.last;
            p->evaluatedColumn = span.depthColumn;
            p->evaluatedDepth = span.depth;
            p->left = span.left;
            p->right = span.right;
            const int64_t d = DepthAt(p, c);
            if (!best || d < bestDepth || (d == bestDepth && hadActive && bestOpens)) {
                best = p;
                bestDepth = d;
                bestOpens = true;
            }
            Insert(&list, p);
        }
        // The run up to the next event: the next opening or the first span
        // end (the list's front).
        LtInt32 end = std::min(list->last, context->lastColumn);
        if (next < count)
            end = std::min(end, context->spans[next].first - 1);
        if (end <= c || Nearest(list, end, false) == best) {
            // One nearest polygon for the whole run (or a column that ends
            // the chosen one's span: it alone gets it).
            emit(best, c, end);
        } else {
            // Per-pixel resolution, the last in list order winning ties;
            // consecutive columns with one winner go in one call.
            LtInt32 from = c;
            RlZBufferPolygon *winner = best;
            for (LtInt32 k = c + 1; k <= end; ++k) {
                RlZBufferPolygon *w = Nearest(list, k, true);
                if (w != winner) {
                    emit(winner, from, k - 1);
                    from = k;
                    winner = w;
                }
            }
            emit(winner, from, end);
        }
        // Spans ending here leave.
        for (RlZBufferPolygon **q = &list; *q;) {
            if ((*q)->last <= end)
                *q = (*q)->activeNext;
            else
                q = &(*q)->activeNext;
        }
        c = end + 1;
    }
    if (c <= context->lastColumn && context->empty)
        buffer = context->empty(context, c, context->lastColumn, buffer);
    return 0;
}

void *RlShadowSpanEmpty(RlZBufferContext *, LtInt32 first, LtInt32 last, void *buffer)
{
    double *out = static_cast<double *>(buffer);
    for (LtInt32 c = first; c <= last; ++c)
        *out++ = kRlShadowEmptyDepth;
    return out;
}

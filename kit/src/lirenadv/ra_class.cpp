// The advanced renderer's two scan-line classes on the standard renderer's
// engine. The engine makes the polygons and edges (from the class's own
// free lists, whose records embed the engine's and add the sweep's or the
// walk's fields) and calls back at band begin, for each new edge, at the
// start of each line, to render a line and at band end. The z-buffer class
// keeps the edges in per-line buckets, rebuilds the active list in x order
// each line and sweeps it with its span rules; the A-buffer class hands
// the same buckets to the pixel walk of the anti-aliased pass. Every
// record a class takes is given back when its last edge ends or at band
// end, whichever comes first.
#include "ligeom.h"
#include "limemman.h"
#include "lirenadv.h"
#include "liview.h"
#include "rn_scan.h"
#include "sh_pipe.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

struct _LtPrimitive;
LI_EXPORT RlShaderGlobals *LiShaderGetGlobals(void);
LI_EXPORT LtStatus LiShadingInitialisePolygon(_LtPrimitive *primitive, void *polygon);
LI_EXPORT LtStatus LiEyeVertexShade(_LtPrimitive *primitive, void *vertex, LtNat32 eye, double first,
                                    double second);
LI_EXPORT LtStatus LiEmptyPixelShade(LtNat32 flags);
struct _LtMaterial;
LI_EXPORT _LtMaterial *LiPrimitiveGetMaterial(_LtPrimitive *primitive);
LI_EXPORT LtNat32 LiMaterialIsOpaque(_LtMaterial *material);

namespace
{

constexpr LtStatus kNoMemory = 0x20000006;
// Free-list identifiers of the polygon and edge records.
constexpr LtNat32 kPolygonFreeList = 0x200001, kEdgeFreeList = 0x200002;
// Image shading modes of the classes.
constexpr LtNat32 kZBufferShadingMode = 2, kABufferShadingMode = 3;
// The shading services' empty-pixel flags: background and foreground.
constexpr LtNat32 kEmptyPixelFlags = 7;
// The distance an empty pixel is seen at.
constexpr double kEmptyDistance = 1e38;
// The largest fixed-point coordinate the engine converts.
constexpr double kFixedRange = 2147483647.0;
// Where the shading services are absent a surface is shaded white, so
// that what a pass covers still shows in its picture.
constexpr double kUnshadedColour[3] = {1.0, 1.0, 1.0};

template <typename T>
LtFunc Fn(T f)
{
    return reinterpret_cast<LtFunc>(f);
}

RlAdvancedContext *C()
{
    return RlAdvancedContextGet();
}

RlShaderGlobals *Globals()
{
    return LiShaderGetGlobals();
}

const RlScanLineBand &Band()
{
    return RlScanLineStateGet().band;
}

RlZClassEdge *ZEdgeOf(RlAdvancedEdge *list)
{
    return reinterpret_cast<RlZClassEdge *>(reinterpret_cast<unsigned char *>(list) -
                                            offsetof(RlZClassEdge, z));
}

RlZClassPolygon *ZPolygonOf(RlZBufferPolygon *z)
{
    return reinterpret_cast<RlZClassPolygon *>(reinterpret_cast<unsigned char *>(z) -
                                               offsetof(RlZClassPolygon, z));
}

RlAClassEdge *AEdgeOf(RlABufferEdge *a)
{
    return reinterpret_cast<RlAClassEdge *>(reinterpret_cast<unsigned char *>(a) - offsetof(RlAClassEdge, a));
}

RlAClassPolygon *APolygonOf(RlABufferPolygon *a)
{
    return reinterpret_cast<RlAClassPolygon *>(reinterpret_cast<unsigned char *>(a) -
                                               offsetof(RlAClassPolygon, a));
}

// The pixel writer and background filler the standard renderer uses now.
void FetchWriters(RlAdvancedContext *c)
{
    c->writer = reinterpret_cast<RlAdvancedPixelWriter>(LiCallBackGet(0xC0002));
    c->filler = reinterpret_cast<RlAdvancedBackgroundFiller>(LiCallBackGet(0xC0003));
}

void *Write(RlAdvancedContext *c, void *at, const double *colour)
{
    return c->writer ? c->writer(at, colour) : at;
}

// ---- Vertices along edges and spans ----------------------------------------

const double *VertexDoubles(void *vertex, int32_t offset)
{
    return reinterpret_cast<const double *>(static_cast<const unsigned char *>(vertex) + offset);
}

// The perspective-correct parameter along an edge or a span: t in screen
// space, w0 and w1 the homogeneous w at its two ends.
double PerspectiveParameter(double t, double w0, double w1)
{
    const double d = w1 - t * (w1 - w0);
    if (!(w0 > 0.0 && w1 > 0.0) || d == 0.0)
        return t;
    return t * w0 / d;
}

// An edge at its current line: the world position and w there, and its x
// in pixels. The parameters come from the vertices' own screen positions
// in double precision rather than from the edge's 1/256-pixel steps, so a
// surface's depth is exact to rounding: the fixed-point x decides which
// pixels a span covers, not where on the surface their centres fall.
struct EdgePoint
{
    double position[3];
    double w;
    double x;
};

EdgePoint PointOnEdge(const RlScanLineEdge *e, const RlScanLineOffsets &o)
{
    EdgePoint out{};
    const RlScanLineBand &b = Band();
    const double centre = e->y / 256.0;
    double t = (static_cast<double>(e->y) - e->topY) * e->inverseDy;
    double w0 = 1.0, w1 = 1.0;
    out.x = e->x / 256.0;
    if (o.screen >= 0) {
        const double *top = VertexDoubles(e->topVertex, o.screen),
                     *bottom = VertexDoubles(e->bottomVertex, o.screen);
        w0 = top[3];
        w1 = bottom[3];
        const double yTop = top[1] / w0 * b.imageHeight, yBottom = bottom[1] / w1 * b.imageHeight;
        const double xTop = top[0] / w0 * b.imageWidth, xBottom = bottom[0] / w1 * b.imageWidth;
        if (yBottom != yTop && std::isfinite(yTop) && std::isfinite(yBottom)) {
            t = (centre - yTop) / (yBottom - yTop);
            out.x = xTop + std::clamp(t, 0.0, 1.0) * (xBottom - xTop);
        }
    }
    t = std::clamp(t, 0.0, 1.0);
    const double s = PerspectiveParameter(t, w0, w1);
    out.w = (1 - s) * w0 + s * w1;
    if (o.position >= 0) {
        const double *a = VertexDoubles(e->topVertex, o.position),
                     *bottom = VertexDoubles(e->bottomVertex, o.position);
        for (int k = 0; k < 3; ++k)
            out.position[k] = (1 - s) * a[k] + s * bottom[k];
    }
    // The edge's interpolation vertex, for shading.
    if (e->scratchVertex && o.contents) {
        void *sources[2] = {e->topVertex, e->bottomVertex};
        const double weights[2] = {1 - s, s};
        LiVertexInterpolate(e->polygon->element, o.contents, 2, sources, weights, e->scratchVertex);
    }
    return out;
}

// ---- Z-buffer span routines ------------------------------------------------

struct SpanWalk
{
    double t, step;
};

SpanWalk SpanParameter(const EdgePoint &left, const EdgePoint &right, LtInt32 first)
{
    const double dx = right.x - left.x;
    if (!(dx != 0.0) || !std::isfinite(dx))
        return {0.0, 0.0};
    return {(first + 0.5 - left.x) / dx, 1.0 / dx};
}

void *ZBufferSpanShade(RlZBufferContext *, RlZBufferPolygon *zp, LtInt32 first, LtInt32 last, void *buffer)
{
    RlAdvancedContext *c = C();
    RlZClassPolygon *p = ZPolygonOf(zp);
    RlShaderGlobals *g = Globals();
    const RlScanLineBand &b = Band();
    if (!g || !zp->left || !zp->right || !p->scratchVertex) {
        for (LtInt32 col = first; col <= last; ++col)
            buffer = Write(c, buffer, kUnshadedColour);
        return buffer;
    }
    _LtPrimitive *element = p->engine.element;
    LiShadingInitialisePolygon(element, p->engine.polygon);
    const RlScanLineEdge *left = &ZEdgeOf(&zp->left->list)->engine;
    const RlScanLineEdge *right = &ZEdgeOf(&zp->right->list)->engine;
    const RlScanLineOffsets &o = RlScanLineOffsetsFor(element);
    const EdgePoint l = PointOnEdge(left, o), r = PointOnEdge(right, o);
    SpanWalk walk = SpanParameter(l, r, first);
    g->xi = (first + 0.5) / b.imageWidth;
    g->xs = first + 0.5;
    g->xp = first;
    for (LtInt32 col = first; col <= last; ++col) {
        const double s = PerspectiveParameter(std::clamp(walk.t, 0.0, 1.0), l.w, r.w);
        if (left->scratchVertex && right->scratchVertex && o.contents) {
            void *sources[2] = {left->scratchVertex, right->scratchVertex};
            const double weights[2] = {1 - s, s};
            LiVertexInterpolate(element, o.contents, 2, sources, weights, p->scratchVertex);
        }
        LiEyeVertexShade(element, p->scratchVertex, 1, 1.0, 1.0);
        // Only the nearest surface is shaded: its transparency lowers the
        // pixel's alpha and nothing behind it shows.
        const double *tr = g->To;
        g->alpha *= 1.0 - std::max({tr[0], tr[1], tr[2]});
        buffer = Write(c, buffer, g->Co);
        walk.t += walk.step;
        g->xi += 1.0 / b.imageWidth;
        g->xs += 1.0;
        ++g->xp;
    }
    return buffer;
}

void *BackgroundSpan(RlZBufferContext *, LtInt32 first, LtInt32 last, void *buffer)
{
    RlAdvancedContext *c = C();
    RlShaderGlobals *g = Globals();
    const RlScanLineBand &b = Band();
    if (!g) {
        // Without the shading services the standard renderer's background
        // fills the run, with opacity 0 where the format keeps it.
        if (c->filler)
            return c->filler(buffer, static_cast<LtNat32>(last - first + 1));
        const double black[3] = {0, 0, 0};
        for (LtInt32 col = first; col <= last; ++col)
            buffer = Write(c, buffer, black);
        return buffer;
    }
    // A pass whose entry neither image shader has shows no background:
    // its empty pixels are black and clear, as without image shaders.
    if (!c->background && !c->foreground) {
        const double black[3] = {0, 0, 0};
        g->alpha = 0.0;
        for (LtInt32 col = first; col <= last; ++col)
            buffer = Write(c, buffer, black);
        return buffer;
    }
    void *savedPrimitive = g->prim;
    g->prim = nullptr;
    g->poly = nullptr;
    g->modI = kEmptyDistance;
    g->xi = (first + 0.5) / b.imageWidth;
    g->xs = first + 0.5;
    g->xp = first;
    for (LtInt32 col = first; col <= last; ++col) {
        g->alpha = 0.0;
        LiEmptyPixelShade(kEmptyPixelFlags);
        buffer = Write(c, buffer, g->Co);
        g->xi += 1.0 / b.imageWidth;
        g->xs += 1.0;
        ++g->xp;
    }
    g->prim = savedPrimitive;
    return buffer;
}

// The surface point of a shadow span's column, interpolated
// perspective-correctly between the span's two edges.
template <typename Depth>
void *ShadowSpan(RlZBufferPolygon *zp, LtInt32 first, LtInt32 last, void *buffer, Depth depth)
{
    double *out = static_cast<double *>(buffer);
    RlZClassPolygon *p = ZPolygonOf(zp);
    if (!zp->left || !zp->right) {
        for (LtInt32 col = first; col <= last; ++col)
            *out++ = kRlShadowEmptyDepth;
        return out;
    }
    const RlScanLineEdge *left = &ZEdgeOf(&zp->left->list)->engine;
    const RlScanLineEdge *right = &ZEdgeOf(&zp->right->list)->engine;
    const RlScanLineOffsets &o = RlScanLineOffsetsFor(p->engine.element);
    const EdgePoint l = PointOnEdge(left, o), r = PointOnEdge(right, o);
    SpanWalk walk = SpanParameter(l, r, first);
    for (LtInt32 col = first; col <= last; ++col) {
        const double s = PerspectiveParameter(std::clamp(walk.t, 0.0, 1.0), l.w, r.w);
        double point[3];
        for (int k = 0; k < 3; ++k)
            point[k] = (1 - s) * l.position[k] + s * r.position[k];
        *out++ = depth(point);
        walk.t += walk.step;
    }
    return out;
}

const double *ViewDoubles(LtNat32 number)
{
    LtData value{};
    return LiViewParamGet(number, &value) == 0 ? static_cast<const double *>(value.value.ptr) : nullptr;
}

void *ShadowSpanDistance(RlZBufferContext *, RlZBufferPolygon *zp, LtInt32 first, LtInt32 last, void *buffer)
{
    const double *eye = ViewDoubles(4);
    const double e[3] = {eye ? eye[0] : 0.0, eye ? eye[1] : 0.0, eye ? eye[2] : 0.0};
    return ShadowSpan(zp, first, last, buffer, [&](const double *p) {
        const double d[3] = {p[0] - e[0], p[1] - e[1], p[2] - e[2]};
        return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    });
}

void *ShadowSpanPlane(RlZBufferContext *, RlZBufferPolygon *zp, LtInt32 first, LtInt32 last, void *buffer)
{
    const double *eye = ViewDoubles(4), *direction = ViewDoubles(19), *offset = ViewDoubles(20);
    const double e[3] = {eye ? eye[0] : 0.0, eye ? eye[1] : 0.0, eye ? eye[2] : 0.0};
    const double d[3] = {direction ? direction[0] : 0.0, direction ? direction[1] : 0.0,
                         direction ? direction[2] : -1.0};
    const double k = offset ? offset[0] : 0.0;
    return ShadowSpan(zp, first, last, buffer, [&](const double *p) {
        return (p[0] - e[0]) * d[0] + (p[1] - e[1]) * d[1] + (p[2] - e[2]) * d[2] - k;
    });
}

// ---- Z-buffer class callbacks ----------------------------------------------

void ZPolygonCreated(RlScanLinePolygon *engine)
{
    auto *p = reinterpret_cast<RlZClassPolygon *>(engine);
    std::memset(&p->z, 0, sizeof p->z);
    p->z.stepX = engine->depthStepX;
    p->z.user = p;
    p->liveEdges = 0;
    p->scratchVertex = engine->element ? LiVertexCreate(engine->element) : nullptr;
}

void ZPolygonDiscarded(RlScanLinePolygon *engine)
{
    auto *p = reinterpret_cast<RlZClassPolygon *>(engine);
    if (p->scratchVertex)
        LiVertexDestroy(engine->element, p->scratchVertex);
    p->scratchVertex = nullptr;
}

void ZPolygonEnd(RlAdvancedContext *c, RlZClassPolygon *p)
{
    ZPolygonDiscarded(&p->engine);
    LiFreeListDeallocate(c->zPolygons, p);
}

// An edge that leaves: its vertex, its record, and its polygon with its
// last edge.
void ZEdgeEnd(RlAdvancedContext *c, RlZClassEdge *e)
{
    RlZClassPolygon *p = ZPolygonOf(e->z.polygon);
    if (e->engine.scratchVertex)
        LiVertexDestroy(p->engine.element, e->engine.scratchVertex);
    LiFreeListDeallocate(c->zEdges, e);
    if (--p->liveEdges <= 0)
        ZPolygonEnd(c, p);
}

void ZEdgeInsert(RlScanLinePolygon *engine, int line, RlScanLineEdge *edge)
{
    RlAdvancedContext *c = C();
    auto *p = reinterpret_cast<RlZClassPolygon *>(engine);
    auto *e = reinterpret_cast<RlZClassEdge *>(edge);
    std::memset(&e->z, 0, sizeof e->z);
    e->z.list.x = edge->x;
    e->z.list.dxdy = edge->dxdy;
    e->z.list.ring = nullptr;
    e->z.polygon = &p->z;
    e->z.depth = edge->depth;
    // An edge whose first line the engine has already passed starts on the
    // line being prepared, as the standard renderer's pending edges do.
    line = std::max(line, static_cast<int>(RlScanLineStateGet().line));
    // An edge without a line centre between its ends has no span to bound.
    const LtStatus added = edge->y <= edge->bottomY ? RlEdgeBucketAdd(&c->zLists, line, &e->z.list) : 1;
    if (added == 0) {
        ++p->liveEdges;
        return;
    }
    if (added == kNoMemory)
        c->zStatus |= kNoMemory;
    if (edge->scratchVertex)
        LiVertexDestroy(engine->element, edge->scratchVertex);
    edge->scratchVertex = nullptr;
    LiFreeListDeallocate(c->zEdges, e);
}

// Makes the edges of the polygons starting on a line; one left without
// edges is given back. A polygon the engine cannot convert (coordinates
// beyond its range) is dropped alone; running out of memory stops.
LtStatus MakeEdges(RlScanLinePolygonList *fresh, LtInt32 *(*live)(RlScanLinePolygon *),
                   void (*end)(RlAdvancedContext *, RlScanLinePolygon *))
{
    RlAdvancedContext *c = C();
    LtStatus status = 0;
    RlScanLinePolygon *p = fresh->first;
    fresh->first = fresh->last = nullptr;
    while (p) {
        RlScanLinePolygon *next = p->next;
        p->next = p->previous = nullptr;
        const LtStatus made = LiScanLineCreateEdges(p);
        if (made == kNoMemory)
            status |= made;
        if (*live(p) <= 0)
            end(c, p);
        p = next;
    }
    return status;
}

LtInt32 *ZLive(RlScanLinePolygon *p)
{
    return &reinterpret_cast<RlZClassPolygon *>(p)->liveEdges;
}

void ZEndPolygon(RlAdvancedContext *c, RlScanLinePolygon *p)
{
    ZPolygonEnd(c, reinterpret_cast<RlZClassPolygon *>(p));
}

LtStatus ZLineBegin(int line, RlScanLinePolygonList *fresh)
{
    RlAdvancedContext *c = C();
    LtStatus status = MakeEdges(fresh, ZLive, ZEndPolygon) | c->zStatus;
    if (status)
        return status;
    return RlEdgeListRebuild(&c->zLists, line);
}

LtStatus ZLineRender(int)
{
    RlAdvancedContext *c = C();
    const RlScanLineBand &b = Band();
    c->zBuffer.firstColumn = b.xmin;
    c->zBuffer.lastColumn = b.xmax;
    if (RlShaderGlobals *g = Globals()) {
        g->xp = b.xmin;
        g->xi = (b.xmin + 0.5) / b.imageWidth;
    }
    if (c->lineBuffer) {
        const LtStatus status = RlZBufferScanLine(&c->zBuffer, c->zLists.active, c->lineBuffer);
        c->zStatus |= status;
    }
    // Every active edge steps to the next line or leaves.
    for (RlAdvancedEdge **l = &c->zLists.active; *l;) {
        RlZClassEdge *e = ZEdgeOf(*l);
        if (RlScanLineEdgeStep(&e->engine)) {
            *l = (*l)->next;
            ZEdgeEnd(c, e);
        } else {
            e->z.list.x = e->engine.x;
            e->z.depth = e->engine.depth;
            l = &(*l)->next;
        }
    }
    return 0;
}

LtStatus ZBandBegin()
{
    RlAdvancedContext *c = C();
    const RlScanLineBand &b = Band();
    c->zStatus = 0;
    FetchWriters(c);
    if (c->shadow) {
        c->zBuffer.span = b.perspective ? ShadowSpanDistance : ShadowSpanPlane;
        c->zBuffer.empty = RlShadowSpanEmpty;
    } else {
        c->zBuffer.span = ZBufferSpanShade;
        c->zBuffer.empty = BackgroundSpan;
    }
    c->zBuffer.firstColumn = b.xmin;
    c->zBuffer.lastColumn = b.xmax;
    // The line starts zero-filled; a shadow map then writes only its first
    // double per pixel of it.
    const RlScanLineState &engine = RlScanLineStateGet();
    if (c->lineBuffer)
        std::memset(c->lineBuffer, 0,
                    static_cast<size_t>(engine.bytesPerPixel ? engine.bytesPerPixel : 3) * b.width);
    return RlEdgeListsCreate(&c->zLists, 0, b.height);
}

LtStatus ZBandEnd()
{
    RlAdvancedContext *c = C();
    for (RlAdvancedEdge *l = c->zLists.active; l;) {
        RlAdvancedEdge *next = l->next;
        ZEdgeEnd(c, ZEdgeOf(l));
        l = next;
    }
    c->zLists.active = nullptr;
    for (LtInt32 i = 0; i < c->zLists.lines; ++i)
        for (LtInt32 k = 0; k < c->zLists.count[i]; ++k)
            ZEdgeEnd(c, ZEdgeOf(c->zLists.buckets[i][k]));
    RlEdgeListsFree(&c->zLists);
    RlZBufferContextFree(&c->zBuffer);
    const LtStatus status = c->zStatus;
    c->zStatus = 0;
    return status;
}

// ---- A-buffer class callbacks ----------------------------------------------

void APolygonCreated(RlScanLinePolygon *engine)
{
    RlAdvancedContext *c = C();
    auto *p = reinterpret_cast<RlAClassPolygon *>(engine);
    std::memset(&p->a, 0, sizeof p->a);
    RlABufferPolygonBegin(&p->a, engine->depthStepX, engine->depthStepY);
    RlFragment &f = p->a.fragment;
    // Whether the material lets anything through is known before the
    // polygon is first shaded: a clear surface met covering a pixel whole
    // must not hide what lies behind it. Without the shading services
    // every surface is opaque.
    _LtMaterial *material = engine->element ? LiPrimitiveGetMaterial(engine->element) : nullptr;
    const bool opaque = !material || LiMaterialIsOpaque(material);
    f.flags = opaque ? kRlFragmentOpaque : 0;
    f.primitive = engine->element;
    // Ties between polygons are broken by this key: the order polygons are
    // made in, never where their records lie.
    f.handleKey = ++c->nextKey;
    std::memcpy(f.plane, engine->plane, sizeof f.plane);
    const double n = std::sqrt(f.plane[0] * f.plane[0] + f.plane[1] * f.plane[1] + f.plane[2] * f.plane[2]);
    if (n > 0)
        for (double &v : f.plane)
            v /= n;
    p->scratchVertex = engine->element ? LiVertexCreate(engine->element) : nullptr;
}

void APolygonDiscarded(RlScanLinePolygon *engine)
{
    auto *p = reinterpret_cast<RlAClassPolygon *>(engine);
    if (p->scratchVertex)
        LiVertexDestroy(engine->element, p->scratchVertex);
    p->scratchVertex = nullptr;
}

void APolygonEnd(RlAdvancedContext *c, RlAClassPolygon *p)
{
    APolygonDiscarded(&p->engine);
    LiFreeListDeallocate(c->aPolygons, p);
}

void AEdgeFree(RlAdvancedContext *c, RlAClassEdge *e)
{
    RlAClassPolygon *p = APolygonOf(e->a.polygon);
    if (e->engine.scratchVertex)
        LiVertexDestroy(p->engine.element, e->engine.scratchVertex);
    LiFreeListDeallocate(c->aEdges, e);
    if (p->a.liveEdges <= 0)
        APolygonEnd(c, p);
}

// The walk has already counted the edge out of its polygon.
void AWalkEdgeEnd(RlABufferContext *, RlABufferEdge *edge)
{
    AEdgeFree(C(), AEdgeOf(edge));
}

// An edge end as the walk takes it: the engine's fixed point, except that
// its y is not clamped to the band. The engine moves a vertex above or
// below the band onto the band's side, which turns a slanted edge that
// crosses into the next band; the walk clips each edge to its rows itself.
RlCoveragePoint WalkEnd(void *vertex, const RlScanLineOffsets &o, int32_t x, int32_t y, int32_t depth)
{
    const RlCoveragePoint engineEnd{x, 0, y, depth};
    if (o.screen < 0 || !vertex)
        return engineEnd;
    const double *v = VertexDoubles(vertex, o.screen);
    const double fy = v[1] / v[3] * Band().imageHeight * 256;
    if (!(fy >= -kFixedRange && fy <= kFixedRange))
        return engineEnd;
    return RlCoveragePoint{x, 0, static_cast<int32_t>(fy), depth};
}

void AEdgeInsert(RlScanLinePolygon *engine, int, RlScanLineEdge *edge)
{
    RlAdvancedContext *c = C();
    auto *p = reinterpret_cast<RlAClassPolygon *>(engine);
    auto *e = reinterpret_cast<RlAClassEdge *>(edge);
    const RlScanLineOffsets &o = RlScanLineOffsetsFor(engine->element);
    const RlScanLineBand &band = Band();
    const bool clampedTop = edge->topY <= band.limitYmin || edge->topY >= band.limitYmax;
    const bool clampedBottom = edge->bottomY <= band.limitYmin || edge->bottomY >= band.limitYmax;
    const RlCoveragePoint top = clampedTop
                                    ? WalkEnd(edge->topVertex, o, edge->topX, edge->topY, edge->topDepth)
                                    : RlCoveragePoint{edge->topX, 0, edge->topY, edge->topDepth};
    const RlCoveragePoint bottom =
        clampedBottom ? WalkEnd(edge->bottomVertex, o, edge->bottomX, edge->bottomY, edge->bottomDepth)
                      : RlCoveragePoint{edge->bottomX, 0, edge->bottomY, edge->bottomDepth};
    LtInt32 row = RlABufferEdgeBegin(&e->a, &p->a, top, bottom);
    // The walk starts an edge at the row of its top end, or at the line
    // being prepared when its polygon arrives later.
    const RlScanLineBand &b = Band();
    row = std::max(row, b.ymin + RlScanLineStateGet().line);
    const LtStatus added = RlEdgeBucketAdd(&c->aBuffer.lists, row, &e->a.list);
    if (added == 0)
        return;
    if (added == kNoMemory)
        c->aBuffer.status |= kNoMemory;
    --p->a.liveEdges;
    if (edge->scratchVertex)
        LiVertexDestroy(engine->element, edge->scratchVertex);
    edge->scratchVertex = nullptr;
    LiFreeListDeallocate(c->aEdges, e);
}

LtInt32 *ALive(RlScanLinePolygon *p)
{
    return &reinterpret_cast<RlAClassPolygon *>(p)->a.liveEdges;
}

void AEndPolygon(RlAdvancedContext *c, RlScanLinePolygon *p)
{
    APolygonEnd(c, reinterpret_cast<RlAClassPolygon *>(p));
}

LtStatus ALineBegin(int, RlScanLinePolygonList *fresh)
{
    return MakeEdges(fresh, ALive, AEndPolygon);
}

LtStatus ALineRender(int row)
{
    RlAdvancedContext *c = C();
    if (!c->lineBuffer)
        return 0;
    const LtStatus status = RlABufferScanLine(&c->aBuffer, row, c->lineBuffer);
    // The pieces clipped for the line's pixels refer to polygons the scan
    // line may retire before the next line.
    RlFragmentPixelPolygonsFree();
    return status;
}

// Shades a fragment: the polygon's scratch vertex at the fragment's sample
// point through the shading services, or white without them.
// Sets the polygon's scratch vertex at the screen point (x, y) in pixels:
// on the two of its active edges that bound the point along its line,
// then across between them, perspective-correctly. False when the polygon
// has no such edges.
bool VertexAtPoint(RlAClassPolygon *p, double x, double y)
{
    _LtPrimitive *element = p->engine.element;
    const RlScanLineOffsets &o = RlScanLineOffsetsFor(element);
    const RlScanLineBand &b = Band();
    RlAdvancedEdge *start = p->a.ring;
    if (o.screen < 0 || !o.contents || !start || !p->scratchVertex)
        return false;
    struct Crossing
    {
        RlScanLineEdge *edge;
        double x, s, w;
    };
    Crossing left{}, right{};
    RlAdvancedEdge *l = start;
    size_t guard = 0;
    do {
        RlScanLineEdge *e = &AEdgeOf(reinterpret_cast<RlABufferEdge *>(l))->engine;
        const double *top = VertexDoubles(e->topVertex, o.screen),
                     *bottom = VertexDoubles(e->bottomVertex, o.screen);
        const double yt = top[1] / top[3] * b.imageHeight, yb = bottom[1] / bottom[3] * b.imageHeight;
        const double xt = top[0] / top[3] * b.imageWidth, xb = bottom[0] / bottom[3] * b.imageWidth;
        if (yb != yt && y >= std::min(yt, yb) && y <= std::max(yt, yb)) {
            const double t = (y - yt) / (yb - yt);
            const double s = PerspectiveParameter(t, top[3], bottom[3]);
            const Crossing c{e, xt + t * (xb - xt), s, (1 - s) * top[3] + s * bottom[3]};
            if (c.x <= x && (!left.edge || c.x > left.x))
                left = c;
            if (c.x >= x && (!right.edge || c.x < right.x))
                right = c;
        }
        l = l->ringNext;
    } while (l && l != start && ++guard < (1u << 20));
    if (!left.edge)
        left = right;
    if (!right.edge)
        right = left;
    if (!left.edge || !left.edge->scratchVertex || !right.edge->scratchVertex)
        return false;
    for (const Crossing *c : {&left, &right}) {
        void *sources[2] = {c->edge->topVertex, c->edge->bottomVertex};
        const double weights[2] = {1 - c->s, c->s};
        LiVertexInterpolate(element, o.contents, 2, sources, weights, c->edge->scratchVertex);
    }
    const double across = right.x != left.x ? (x - left.x) / (right.x - left.x) : 0.0;
    const double s = PerspectiveParameter(std::clamp(across, 0.0, 1.0), left.w, right.w);
    void *sources[2] = {left.edge->scratchVertex, right.edge->scratchVertex};
    const double weights[2] = {1 - s, s};
    LiVertexInterpolate(element, o.contents, 2, sources, weights, p->scratchVertex);
    return true;
}

LtStatus ShadeFragment(RlFragmentContext *context, RlFragment *fragment, LtNat32)
{
    auto *p = APolygonOf(static_cast<RlABufferPolygon *>(fragment->owner));
    RlShaderGlobals *g = Globals();
    std::memset(fragment->transparency, 0, sizeof fragment->transparency);
    fragment->alpha = 1.0;
    if (!g || !p->scratchVertex) {
        std::memcpy(fragment->colour, kUnshadedColour, sizeof fragment->colour);
        return 0;
    }
    LiShadingInitialisePolygon(p->engine.element, p->engine.polygon);
    // The fragment is shaded at its own sample point inside the pixel.
    const RlScanLineBand &b = Band();
    const double x = (context->pixelColumn ? *context->pixelColumn : b.xmin) + fragment->sampleX;
    const double y = b.ymin + RlScanLineStateGet().line + fragment->sampleY;
    VertexAtPoint(p, x, y);
    g->xs = x;
    g->ys = y;
    const LtStatus status = LiEyeVertexShade(p->engine.element, p->scratchVertex, 1, 1.0, 1.0);
    std::memcpy(fragment->colour, g->Co, sizeof fragment->colour);
    std::memcpy(fragment->transparency, g->To, sizeof fragment->transparency);
    fragment->alpha = g->alpha;
    if (g->To[0] != 0.0 || g->To[1] != 0.0 || g->To[2] != 0.0)
        fragment->flags &= ~kRlFragmentOpaque;
    return status & 2 ? status : 0;
}

void EmptyPixel(RlABufferContext *, double *colour)
{
    RlShaderGlobals *g = Globals();
    RlAdvancedContext *c = C();
    if (!g || (!c->background && !c->foreground))
        return;
    void *savedPrimitive = g->prim;
    g->prim = nullptr;
    g->modI = kEmptyDistance;
    LiEmptyPixelShade(kEmptyPixelFlags);
    std::memcpy(colour, g->Co, 3 * sizeof(double));
    g->prim = savedPrimitive;
}

// The background behind the fragments of a pixel: the scene's background
// and foreground shaders through the shading services.
LtStatus ShadeBackgroundFragment(RlFragmentContext *, RlFragment *fragment, LtNat32)
{
    std::memset(fragment->colour, 0, sizeof fragment->colour);
    EmptyPixel(nullptr, fragment->colour);
    fragment->alpha = 0.0;
    return 0;
}

LtStatus ABandBegin()
{
    RlAdvancedContext *c = C();
    const RlScanLineBand &b = Band();
    FetchWriters(c);
    RlABufferContext &a = c->aBuffer;
    a.table = &c->table;
    a.firstColumn = b.xmin;
    a.lastColumn = b.xmax;
    a.firstRow = b.ymin;
    a.lastRow = b.ymax;
    a.merging = true;
    a.facingThreshold = c->facingThreshold;
    const double *direction = ViewDoubles(19);
    for (int k = 0; k < 3; ++k)
        a.viewRay[k] = direction ? direction[k] : (k == 2 ? -1.0 : 0.0);
    a.emptyPixel = EmptyPixel;
    a.edgeEnd = AWalkEdgeEnd;
    RlFragmentContext &f = a.fragments;
    f.mergeThreshold = c->mergeThreshold;
    f.shade = ShadeFragment;
    f.writer = c->writer;
    RlShaderGlobals *g = Globals();
    f.pixelAlpha = g ? &g->alpha : &c->ownAlpha;
    f.pixelColumn = g ? &g->xp : &c->ownColumn;
    f.pixelU = g ? &g->xi : &c->ownU;
    f.inverseWidth = b.imageWidth > 0 ? 1.0 / b.imageWidth : 0.0;
    f.fullPass = true;
    f.current = nullptr;
    // A background or foreground shader of the pass's entry shows behind
    // what the fragments of an edge pixel leave uncovered.
    f.shadeBackground = ShadeBackgroundFragment;
    f.backgroundInUse = g && (c->background || c->foreground);
    c->nextKey = 0;
    return RlABufferBandBegin(&a);
}

LtStatus ABandEnd()
{
    RlAdvancedContext *c = C();
    RlABufferContext &a = c->aBuffer;
    // Edges still waiting in their buckets never reached the walk.
    for (LtInt32 i = 0; i < a.lists.lines; ++i)
        for (LtInt32 k = 0; k < a.lists.count[i]; ++k) {
            RlABufferEdge *e = reinterpret_cast<RlABufferEdge *>(a.lists.buckets[i][k]);
            --e->polygon->liveEdges;
            AEdgeFree(c, AEdgeOf(e));
        }
    for (RlAdvancedEdge *l = a.lists.active; l;) {
        RlABufferEdge *e = reinterpret_cast<RlABufferEdge *>(l);
        l = l->next;
        --e->polygon->liveEdges;
        AEdgeFree(c, AEdgeOf(e));
    }
    a.lists.active = nullptr;
    const LtStatus status = RlABufferBandEnd(&a);
    a.fragments.current = nullptr;
    a.fragments.fullPass = false;
    return status;
}

void ClassProgress(double percent)
{
    RlAdvancedContext *c = C();
    const LtData value = RlDataReal(percent);
    LiProgress(RlRenderProgressCode(kRlAdvancedModule, c->passIndex, kRlRenderProgressFraction), &value);
}

LtStatus Common(RlAdvancedContext *c, LtScanLineClass k, RlFreeList *polygons, RlFreeList *edges)
{
    LtStatus status = 0;
    LtData v = RlDataPointer(polygons);
    status |= LiScanLineSetControl(k, kRlScanLinePolygonFreeList, &v);
    v = RlDataPointer(edges);
    status |= LiScanLineSetControl(k, kRlScanLineEdgeFreeList, &v);
    v = RlDataPointer(&c->lineBuffer);
    status |= LiScanLineSetControl(k, kRlScanLineLineBufferAddress, &v);
    status |= LiScanLineSetCallBack(k, kRlScanLineProgress, Fn(ClassProgress));
    return status;
}

} // namespace

LtStatus RlZBufferClassCreate(RlAdvancedContext *c)
{
    c->zClass = LiScanLineCreateClass();
    c->zPolygons = LiFreeListCreate(kPolygonFreeList, sizeof(RlZClassPolygon));
    c->zEdges = LiFreeListCreate(kEdgeFreeList, sizeof(RlZClassEdge));
    if (!c->zClass || !c->zPolygons || !c->zEdges)
        return kNoMemory;
    LtScanLineClass k = c->zClass;
    LtStatus status = Common(c, k, c->zPolygons, c->zEdges);
    status |= LiScanLineSetCallBack(k, kRlScanLinePolygonCreated, Fn(ZPolygonCreated));
    status |= LiScanLineSetCallBack(k, kRlScanLinePolygonDiscarded, Fn(ZPolygonDiscarded));
    status |= LiScanLineSetCallBack(k, kRlScanLineEdgeInsert, Fn(ZEdgeInsert));
    status |= LiScanLineSetCallBack(k, kRlScanLineLineBegin, Fn(ZLineBegin));
    status |= LiScanLineSetCallBack(k, kRlScanLineLineRender, Fn(ZLineRender));
    status |= LiScanLineSetCallBack(k, kRlScanLineBandBegin, Fn(ZBandBegin));
    status |= LiScanLineSetCallBack(k, kRlScanLineBandEnd, Fn(ZBandEnd));
    const LtData mode = RlDataNat32(kZBufferShadingMode, LtTypeEnum);
    status |= LiScanLineSetControl(k, kRlScanLineImageMode, &mode);
    return status;
}

LtStatus RlABufferClassCreate(RlAdvancedContext *c)
{
    c->aClass = LiScanLineCreateClass();
    c->aPolygons = LiFreeListCreate(kPolygonFreeList, sizeof(RlAClassPolygon));
    c->aEdges = LiFreeListCreate(kEdgeFreeList, sizeof(RlAClassEdge));
    if (!c->aClass || !c->aPolygons || !c->aEdges)
        return kNoMemory;
    LtScanLineClass k = c->aClass;
    LtStatus status = Common(c, k, c->aPolygons, c->aEdges);
    status |= LiScanLineSetCallBack(k, kRlScanLinePolygonCreated, Fn(APolygonCreated));
    status |= LiScanLineSetCallBack(k, kRlScanLinePolygonDiscarded, Fn(APolygonDiscarded));
    status |= LiScanLineSetCallBack(k, kRlScanLineEdgeInsert, Fn(AEdgeInsert));
    status |= LiScanLineSetCallBack(k, kRlScanLineLineBegin, Fn(ALineBegin));
    status |= LiScanLineSetCallBack(k, kRlScanLineLineRender, Fn(ALineRender));
    status |= LiScanLineSetCallBack(k, kRlScanLineBandBegin, Fn(ABandBegin));
    status |= LiScanLineSetCallBack(k, kRlScanLineBandEnd, Fn(ABandEnd));
    // The walk needs the edges within one row too: they cut masks.
    const LtData keep = RlDataNat32(0, LtTypeBoolean);
    status |= LiScanLineSetControl(k, kRlScanLineSkipFlatEdges, &keep);
    const LtData mode = RlDataNat32(kABufferShadingMode, LtTypeEnum);
    status |= LiScanLineSetControl(k, kRlScanLineImageMode, &mode);
    RlFragmentContextReset(&c->aBuffer.fragments);
    return status;
}

void RlAdvancedClassesDestroy(RlAdvancedContext *c)
{
    if (c->zClass)
        LiScanLineDestroyClass(c->zClass);
    if (c->aClass)
        LiScanLineDestroyClass(c->aClass);
    for (RlFreeList *list : {c->zPolygons, c->zEdges, c->aPolygons, c->aEdges})
        if (list)
            LiFreeListDestroy(list);
    RlFragmentArrayFree(&c->aBuffer.fragments.array);
    c->zClass = c->aClass = nullptr;
    c->zPolygons = c->zEdges = c->aPolygons = c->aEdges = nullptr;
}

// The standard renderer's spans and shading: each polygon keeps its own
// active edges; every line is filled with the background, each active
// polygon is scanned in pairs of edges, its spans are depth-tested pixel
// by pixel against a one-line z-buffer, and each visible run is shaded at
// once, so a later, nearer polygon simply overwrites an earlier one. Flat
// shading fills with the mean colour of the vertices, Gouraud interpolates
// the vertex colours, Phong runs the material's shader at every pixel.
#include "ligeom.h"
#include "limemman.h"
#include "liview.h"
#include "rn_std.h"
#include "sh_pipe.h"
#include "ss_state.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// Renders a band line by line through callbacks that RlStandardSpansInstall hangs on the scan-line
// classes. BandBegin picks the span function and allocates the depth line, LineBegin turns new
// polygons into sorted active edges, LineRender draws and then steps those edges, and BandEnd
// releases what is left. State passes between the callbacks in RlStandardState: the active polygon
// list, the z-buffer, the span function, the pixel writer and the background filler.
// RlStandardSelectWriters has to run for the current output format before a band starts, since the
// span functions, the writers and the engine must agree on the size of a pixel.
struct _LtPrimitive;
struct _LtMaterial;
struct _LtShader;
LI_EXPORT RlShaderGlobals *LiShaderGetGlobals(void);
LI_EXPORT _LtMaterial *LiPrimitiveGetMaterial(_LtPrimitive *primitive);
LI_EXPORT _LtShader *LiMaterialGetShader(_LtMaterial *material, LtNat32 shaderClass);
LI_EXPORT LtStatus LiMaterialGetAverageColour(_LtMaterial *material, double *colour);
LI_EXPORT LtStatus LiShaderExecute(_LtShader *shader);
LI_EXPORT LtStatus LiShadingInitialisePolygon(_LtPrimitive *primitive, void *polygon);
LI_EXPORT LtStatus LiEyeVertexShade(_LtPrimitive *primitive, void *vertex, LtNat32 eye, double first,
                                    double second);

namespace
{

RlStandardState *S()
{
    return RlStandardStateGet();
}

const RlScanLineBand &Band()
{
    return RlScanLineStateGet().band;
}

// The sizes are three bytes, three doubles (24) or four doubles (32). The flat spans, the writers
// and the fillers each advance by their own literal of the same size, so a changed layout has to
// be changed there as well.
LtNat32 BytesPerPixel(LtNat32 format)
{
    switch (format) {
    case kRlFormatBytes:
        return 3;
    case kRlFormatRGBAClamped:
    case kRlFormatRGBA:
        return 32;
    default:
        return 24;
    }
}

// Releases a polygon with its edges from both lists, because a polygon can end while edges still
// wait in pending. The caller must already have unlinked it from the active list. An edge's
// scratch vertex is destroyed through the polygon's element, so this happens before either record
// goes back to its free list.
void FreePolygon(RlScanLinePolygon *p)
{
    RlStandardState *s = S();
    for (RlScanLineEdgeList *list : {&p->active, &p->pending})
        while (RlScanLineEdge *e = LiScanLineEdgeRemoveFirst(list)) {
            if (e->scratchVertex)
                LiVertexDestroy(p->element, e->scratchVertex);
            LiFreeListDeallocate(s->edgeFreeList, e);
        }
    LiFreeListDeallocate(s->polygonFreeList, p);
}

// The viewer vector and distance of a vertex for flat and Gouraud shading.
void ViewerVector(RlShaderGlobals *g, _LtPrimitive *element, void *vertex)
{
    (void)element;
    // Without globals, a vertex, a position in the layout or an eye point, the function returns
    // and the viewer entries keep their previous values.
    if (!g || !vertex)
        return;
    const RlScanLineOffsets &o = RlScanLineOffsetsFor(element);
    if (o.position < 0)
        return;
    const double *p = reinterpret_cast<const double *>(static_cast<unsigned char *>(vertex) + o.position);
    LtData value{};
    const double *eye = nullptr, *direction = nullptr;
    if (LiViewParamGet(4, &value) == 0)
        eye = static_cast<const double *>(value.value.ptr);
    if (LiViewParamGet(19, &value) == 0)
        direction = static_cast<const double *>(value.value.ptr);
    if (!eye)
        return;
    double v[3] = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
    // In perspective the distance is the true length from the eye; otherwise it is the depth along
    // the view direction. For v = (3, 4, 5) and direction (0, 0, 1) the first gives about 7.07 and
    // the second 5. A vertex exactly at the eye gets modI 0 and leaves unitI as it was, which
    // avoids a division by zero.
    if (Band().perspective || !direction) {
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        g->modI = length;
        if (length > 0)
            for (int k = 0; k < 3; ++k)
                g->unitI[k] = v[k] / length;
    } else {
        g->modI = v[0] * direction[0] + v[1] * direction[1] + v[2] * direction[2];
        std::memcpy(g->unitI, direction, sizeof g->unitI);
    }
    std::memcpy(g->I, v, sizeof g->I);
}

// Shades a vertex as seen from the eye; the colour it leaves.
void ShadeVertex(_LtPrimitive *element, void *vertex, double colour[3])
{
    // The result travels through the shared shading globals: the viewer entries are set first, the
    // vertex is shaded, and the colour is then copied out of Co. It has to be copied at once
    // because the next shading reuses the same entry. Without globals the colour stays black.
    RlShaderGlobals *g = LiShaderGetGlobals();
    colour[0] = colour[1] = colour[2] = 0;
    if (!g)
        return;
    ViewerVector(g, element, vertex);
    LiEyeVertexShade(element, vertex, 1, 1.0, 1.0);
    std::memcpy(colour, g->Co, 3 * sizeof(double));
}

// The opacity of the shading globals: the main context's, or through the
// record of a context made later.
double Opacity()
{
    // The RGBA writers call this for each pixel, so on the Phong path it is read after the shader
    // has run for that pixel. With neither source available the pixel counts as fully opaque.
    const auto *c = static_cast<const RlStandardContext *>(LiContext(kRlStandardModule));
    if (c && c->flag && c->opacity)
        return *c->opacity;
    RlShaderGlobals *g = LiShaderGetGlobals();
    return g ? g->alpha : 1.0;
}

// Address of a pixel in the line buffer, which starts at the band's xmin: with xmin 100 and
// 32-byte pixels, pixel 103 lies at offset 96. The pixel must not be left of xmin, as the
// difference is converted to an unsigned size; LineRender clips its spans before any span function
// gets here.
unsigned char *At(int32_t pixel)
{
    const RlScanLineBand &b = Band();
    return b.lineBuffer + static_cast<size_t>(pixel - b.xmin) * BytesPerPixel(S()->outputFormat);
}

// ---- Spans -----------------------------------------------------------------

void FlatSpanBytes(RlScanLinePolygon *p, RlScanLineEdge *, RlScanLineEdge *, int32_t a, int32_t b)
{
    unsigned char *d = At(a);
    for (int32_t x = a; x <= b; ++x, d += 3)
        std::memcpy(d, p->classData.bytes, 3);
}

// Both ends of the run are inclusive, as in the other span functions. The edges are unused because
// the colour was settled when the polygon's edges were done.
void FlatSpanDoubles(RlScanLinePolygon *p, RlScanLineEdge *, RlScanLineEdge *, int32_t a, int32_t b)
{
    unsigned char *d = At(a);
    for (int32_t x = a; x <= b; ++x, d += 24)
        std::memcpy(d, p->classData.d, 24);
}

// Serves both four-component formats. Opacity is written as 1 here and Opacity() is not consulted,
// unlike in the RGBA writers.
void FlatSpanOpaque(RlScanLinePolygon *p, RlScanLineEdge *, RlScanLineEdge *, int32_t a, int32_t b)
{
    unsigned char *d = At(a);
    const double rgba[4] = {p->classData.d[0], p->classData.d[1], p->classData.d[2], 1.0};
    for (int32_t x = a; x <= b; ++x, d += 32)
        std::memcpy(d, rgba, 32);
}

// The colour of an edge at its current y.
void EdgeColour(const RlScanLineEdge *e, double out[3])
{
    // t is 0 at the edge's top y, giving the colour in d[0..2], and grows towards the bottom
    // colour in d[3..5]. GouraudEdgeMade stores the colours in that order.
    const double t = (static_cast<double>(e->y) - e->topY) * e->inverseDy;
    for (int k = 0; k < 3; ++k)
        out[k] = (1 - t) * e->classData.d[k] + t * e->classData.d[3 + k];
}

// Interpolates first down both edges to the current line, then across between them. The run may
// begin well inside the edge pair after clipping or the depth test, so the starting colour is
// worked out for pixel a and not taken from the left edge.
void GouraudSpan(RlScanLinePolygon *, RlScanLineEdge *left, RlScanLineEdge *right, int32_t a, int32_t b)
{
    RlStandardState *s = S();
    double cl[3], cr[3], c[3], step[3] = {0, 0, 0};
    EdgeColour(left, cl);
    EdgeColour(right, cr);
    std::memcpy(c, cl, sizeof c);
    // Edges that meet at one x would give a division by zero, so such a run keeps the left colour
    // with a zero step.
    if (left->x != right->x) {
        // Edge x values are in 1/256 pixel, so r is the share of the width covered by one pixel,
        // and the 128 moves the sample to the pixel centre. With left x 300, right x 1324 and a =
        // 1, r is 0.25 and t0 is 0.25 * 84 / 256, about 0.082.
        const double r = 256.0 / (static_cast<double>(right->x) - left->x);
        const double t0 = r * (static_cast<double>(a) * 256 - left->x + 128) / 256;
        for (int k = 0; k < 3; ++k) {
            c[k] = cl[k] + t0 * (cr[k] - cl[k]);
            step[k] = r * (cr[k] - cl[k]);
        }
    }
    void *d = At(a);
    for (int32_t x = a; x <= b; ++x) {
        d = s->writer(d, c);
        for (int k = 0; k < 3; ++k)
            c[k] += step[k];
    }
}

// ---- Phong shading ---------------------------------------------------------

// The surface shader class of a material.
constexpr LtNat32 kSurfaceShader = 0x50002;

// The vertex data of one edge at the current line; PhongSpan blends two of these, left and right,
// across the run.
struct PhongEnds
{
    double position[3], normal[3], colour[3];
};

// Position, normal and vertex colour of an edge at its current y,
// interpolated between its two vertices; a layout without vertex colours
// gives zero.
void PhongEdge(const RlScanLineEdge *e, const RlScanLineOffsets &o, const RlShaderGlobals *g, PhongEnds *out)
{
    // The same fraction as in EdgeColour, but applied to the vertices' own data. The edge
    // therefore relies on its topVertex and bottomVertex, including scratch vertices, staying
    // alive until it is removed.
    const double t = (static_cast<double>(e->y) - e->topY) * e->inverseDy;
    auto lerp = [&](int32_t offset, double *v) {
        const auto *a =
            reinterpret_cast<const double *>(static_cast<const unsigned char *>(e->topVertex) + offset);
        const auto *b =
            reinterpret_cast<const double *>(static_cast<const unsigned char *>(e->bottomVertex) + offset);
        for (int k = 0; k < 3; ++k)
            v[k] = (1 - t) * a[k] + t * b[k];
    };
    *out = PhongEnds{};
    // An offset below zero means the layout lacks the entry, so it must be tested before lerp
    // reads vertex memory with it.
    if (o.position >= 0)
        lerp(o.position, out->position);
    if (o.normal >= 0) {
        lerp(o.normal, out->normal);
        const double n2 = out->normal[0] * out->normal[0] + out->normal[1] * out->normal[1] +
                          out->normal[2] * out->normal[2];
        // The blended normal is brought back to unit length so both edges weigh equally across the
        // span, and it is turned round when the globals ask for reversal. A zero normal stays zero
        // instead of being divided by its length.
        const double inv = n2 > 0 ? RlInvSqrtFast(n2) : 0.0;
        const double sign = g && g->reverse ? -inv : inv;
        for (double &c : out->normal)
            c *= sign;
    } else if (g) {
        // Without vertex normals the polygon's normal from the globals is used, so both ends of
        // the span agree and the surface looks faceted.
        std::memcpy(out->normal, g->Ng, sizeof out->normal);
    }
    if (o.colour >= 0)
        lerp(o.colour, out->colour);
}

void PhongSpan(RlScanLinePolygon *p, RlScanLineEdge *left, RlScanLineEdge *right, int32_t a, int32_t b)
{
    RlStandardState *s = S();
    const RlScanLineBand &band = Band();
    RlShaderGlobals *g = LiShaderGetGlobals();
    // The two terms add up to (a + 0.5) / imageWidth, the centre of the run's first pixel as a
    // fraction of the image width: pixel 10 of 640 gives about 0.0164.
    if (g)
        g->xi = static_cast<double>(a - band.xmin) / band.imageWidth + (band.xmin + 0.5) / band.imageWidth;
    _LtMaterial *material = LiPrimitiveGetMaterial(p->element);
    double average[3] = {0, 0, 0};
    if (material)
        LiMaterialGetAverageColour(material, average);
    _LtShader *shader = material ? LiMaterialGetShader(material, kSurfaceShader) : nullptr;
    // Runs before PhongEdge, which reads the polygon normal and the reverse flag from the globals.
    // Polygons are interleaved on every line, so the globals may still describe another polygon
    // when a run starts.
    LiShadingInitialisePolygon(p->element, p->polygon);
    const RlScanLineOffsets &o = RlScanLineOffsetsFor(p->element);
    PhongEnds l, r;
    PhongEdge(left, o, g, &l);
    PhongEdge(right, o, g, &r);
    double position[3], normal[3], colour[3], dp[3] = {0, 0, 0}, dn[3] = {0, 0, 0}, dc[3] = {0, 0, 0};
    std::memcpy(position, l.position, sizeof position);
    std::memcpy(normal, l.normal, sizeof normal);
    std::memcpy(colour, l.colour, sizeof colour);
    // Same centre-of-pixel interpolation as in GouraudSpan, applied to position, normal and
    // colour. If both edges share one x, the left values are used and the steps stay zero.
    if (left->x != right->x) {
        const double ratio = 256.0 / (static_cast<double>(right->x) - left->x);
        const double t0 = ratio * (static_cast<double>(a) * 256 - left->x + 128) / 256;
        for (int k = 0; k < 3; ++k) {
            position[k] = l.position[k] + t0 * (r.position[k] - l.position[k]);
            normal[k] = l.normal[k] + t0 * (r.normal[k] - l.normal[k]);
            colour[k] = l.colour[k] + t0 * (r.colour[k] - l.colour[k]);
            dp[k] = ratio * (r.position[k] - l.position[k]);
            dn[k] = ratio * (r.normal[k] - l.normal[k]);
            dc[k] = ratio * (r.colour[k] - l.colour[k]);
        }
    }
    // The shading state reads the interpolated position, normal and vertex
    // colour; its own entries are put back after the run.
    double *savedP = g ? g->P : nullptr, *savedN = g ? g->N : nullptr, *savedCi = g ? g->Ci : nullptr;
    double unit[3] = {0, 0, 0};
    // The globals now point at local arrays, so the loop can update them in place and the shader
    // sees each pixel's values. They must be restored before returning, or the globals would refer
    // to a dead stack frame.
    if (g) {
        g->P = position;
        g->N = o.normal >= 0 ? unit : g->Ng;
        g->Ci = colour;
    }
    LtData value{};
    const double *eye =
        LiViewParamGet(4, &value) == 0 ? static_cast<const double *>(value.value.ptr) : nullptr;
    void *d = At(a);
    for (int32_t x = a; x <= b; ++x) {
        double result[3] = {average[0], average[1], average[2]};
        if (g) {
            // Co starts from the material's average colour at each pixel, so a material without a
            // surface shader shows that colour and one pixel's result does not leak into the next.
            std::memcpy(g->Co, average, sizeof average);
            if (band.perspective && eye) {
                double v[3] = {position[0] - eye[0], position[1] - eye[1], position[2] - eye[2]};
                const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                if (length > 0)
                    for (int k = 0; k < 3; ++k)
                        g->unitI[k] = v[k] / length;
                std::memcpy(g->I, v, sizeof v);
                g->modI = length;
            }
            // Blending two unit normals shortens them in between, so a normalised copy goes to the
            // shader. The raw normal is left alone because the per-pixel step dn is linear only in
            // the raw values.
            if (o.normal >= 0) {
                const double n2 = normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2];
                const double inv = n2 > 0 ? RlInvSqrtFast(n2) : 0.0;
                for (int k = 0; k < 3; ++k)
                    unit[k] = normal[k] * inv;
            }
            if (shader)
                LiShaderExecute(shader);
            std::memcpy(result, g->Co, sizeof result);
        }
        d = s->writer(d, result);
        for (int k = 0; k < 3; ++k) {
            position[k] += dp[k];
            normal[k] += dn[k];
            colour[k] += dc[k];
        }
    }
    if (g) {
        g->P = savedP;
        g->N = savedN;
        g->Ci = savedCi;
    }
}

// ---- Class callbacks ------------------------------------------------------

void BackgroundLine()
{
    // Runs before the depth test on each line, so pixels that no polygon covers keep the
    // background.
    RlStandardState *s = S();
    const RlScanLineBand &b = Band();
    if (s->background && b.lineBuffer)
        s->background(b.lineBuffer, static_cast<LtNat32>(b.width));
}

// Picks the span function from the shading pass and, for flat shading, from the output format,
// since flat spans store finished pixels while the others go through the writer. The depth line
// holds one 32-bit entry per pixel of the band's width. If it cannot be had, the band reports out
// of memory.
LtStatus BandBegin()
{
    RlStandardState *s = S();
    switch (s->pass) {
    case kRlStandardFlat:
        s->span = s->outputFormat == kRlFormatBytes         ? FlatSpanBytes
                  : s->outputFormat == kRlFormatRGBAClamped ? FlatSpanOpaque
                  : s->outputFormat == kRlFormatRGBA        ? FlatSpanOpaque
                                                            : FlatSpanDoubles;
        break;
    case kRlStandardPhong:
        s->span = PhongSpan;
        break;
    default:
        s->span = GouraudSpan;
        break;
    }
    s->active = RlScanLinePolygonList{};
    const RlScanLineBand &b = Band();
    s->zBuffer = static_cast<int32_t *>(LiAllocate(static_cast<size_t>(b.width) * sizeof(int32_t)));
    return s->zBuffer ? 0 : kRlRenderNoMemory;
}

void FlatEdgesDoneBytes(RlScanLinePolygon *p);
void FlatEdgesDoneDoubles(RlScanLinePolygon *p);

// The output format can differ from band to band, so the averaging step is chosen again here,
// before any edges of the band are made. FlatSpanBytes needs the colour already converted to
// bytes, while the other flat spans read doubles.
LtStatus FlatBandBegin()
{
    RlStandardState *s = S();
    LiScanLineSetCallBack(s->classes[0], kRlScanLinePolygonEdgesDone,
                          reinterpret_cast<LtFunc>(s->outputFormat == kRlFormatBytes ? FlatEdgesDoneBytes
                                                                                     : FlatEdgesDoneDoubles));
    return BandBegin();
}

// Polygons that reach below the band are still active here, so they are freed with their edges.
// Clearing the pointer lets LineRender's null test hold between bands.
LtStatus BandEnd()
{
    RlStandardState *s = S();
    while (RlScanLinePolygon *p = LiScanLinePolygonRemoveFirst(&s->active))
        FreePolygon(p);
    LiDeallocate(s->zBuffer);
    s->zBuffer = nullptr;
    return 0;
}

// Both lists must be empty before the first edge arrives, because EdgeInsert searches pending and
// FreePolygon walks both.
void PolygonCreated(RlScanLinePolygon *p)
{
    p->active = RlScanLineEdgeList{};
    p->pending = RlScanLineEdgeList{};
}

// Keeps pending sorted by first line, so LineBegin needs to look only at its head. A new edge goes
// ahead of those with the same line: inserting 5 into 3, 5, 5 places it right after the 3, and a
// null position means the front of the list.
void EdgeInsert(RlScanLinePolygon *p, int line, RlScanLineEdge *edge)
{
    edge->firstLine = line;
    RlScanLineEdge *after = nullptr;
    for (RlScanLineEdge *e = p->pending.first; e && e->firstLine < line; e = e->next)
        after = e;
    LiScanLineEdgeInsertAfter(&p->pending, after, edge);
}

LtStatus LineBegin(int line, RlScanLinePolygonList *fresh)
{
    RlStandardState *s = S();
    LtStatus status = 0;
    // Takes over the whole list of new polygons and empties the caller's, so each polygon ends up
    // either active or freed. The next link is read before the polygon is detached, since
    // insertion into the active list rewrites it.
    RlScanLinePolygon *p = fresh->first;
    fresh->first = fresh->last = nullptr;
    while (p) {
        RlScanLinePolygon *next = p->next;
        p->next = p->previous = nullptr;
        const LtStatus made = LiScanLineCreateEdges(p);
        // A failure is merged into the returned status but the remaining polygons are still
        // processed. A polygon whose edges failed or that has none is freed at once, including any
        // edges already made.
        status |= made;
        if (made != 0 || p->edgeCount <= 0)
            FreePolygon(p);
        else
            LiScanLinePolygonInsertLast(&s->active, p);
        p = next;
    }
    for (RlScanLinePolygon *q = s->active.first; q; q = q->next) {
        // Moves every edge due by this line into the active list, ordered by x and, at equal x, by
        // slope. Two edges leaving one top vertex with dxdy -128 and 128 thus come out with the
        // -128 edge first, as the left one. LineRender depends on this order, since it simply
        // pairs neighbours.
        while (q->pending.first && q->pending.first->firstLine <= line) {
            RlScanLineEdge *e = LiScanLineEdgeRemoveFirst(&q->pending);
            RlScanLineEdge *after = nullptr;
            for (RlScanLineEdge *a = q->active.first; a; a = a->next) {
                if (a->x > e->x || (a->x == e->x && a->dxdy > e->dxdy))
                    break;
                after = a;
            }
            LiScanLineEdgeInsertAfter(&q->active, after, e);
        }
    }
    return status;
}

LtStatus LineRender(int row)
{
    (void)row;
    RlStandardState *s = S();
    const RlScanLineBand &b = Band();
    BackgroundLine();
    if (!s->active.first || !s->zBuffer)
        return 0;
    // Depths are valid for one line only, so each entry starts at the far depth again before
    // polygons are compared.
    for (int32_t x = 0; x < b.width; ++x)
        s->zBuffer[x] = kRlScanLineFarDepth;
    for (RlScanLinePolygon *p = s->active.first; p; p = p->next) {
        // Edges are taken two at a time as the left and right borders of a span, so a concave
        // polygon can give several spans on a line. An edge left without a partner draws nothing.
        for (RlScanLineEdge *left = p->active.first; left && left->next; left = left->next->next) {
            RlScanLineEdge *right = left->next;
            // Pixels whose centres lie within [x_left, x_right].
            int64_t first = (static_cast<int64_t>(left->x) - 128 + 255) >> 8;
            // A pixel's centre lies at x * 256 + 128, so the left bound rounds up and the right
            // one down. Edges at 384 and 896 (1.5 and 3.5) give pixels 1 to 3; a left edge at 385
            // would start at pixel 2. The unclipped values are kept in spanPixel.
            int64_t last = (static_cast<int64_t>(right->x) - 128) >> 8;
            left->spanPixel = static_cast<int32_t>(first);
            right->spanPixel = static_cast<int32_t>(last);
            if (first < b.xmin)
                first = b.xmin;
            if (last > b.xmax)
                last = b.xmax;
            if (first > last)
                continue;
            // Carries the depth from the edge to the centre of the first pixel drawn, after
            // clipping. For left x 300 and first pixel 1 the distance is 84/256 of a pixel, so
            // about a third of depthStepX is added. The sum is 64-bit because repeated steps may
            // leave the 32-bit range.
            int64_t depth =
                left->depth + static_cast<int64_t>(std::trunc(
                                  (static_cast<double>(first) * 256 - left->x + 128) * p->depthStepX / 256));
            int64_t x = first;
            // Splits the span into visible runs: if pixels 13 to 15 of 10 to 19 are hidden, the
            // span function is called for 10 to 12 and for 16 to 19. Equal depths count as
            // visible, so of two coincident polygons the later in the list wins. Negative depths
            // are stored as 0.
            while (x <= last) {
                while (x <= last && depth > s->zBuffer[x - b.xmin]) {
                    depth += p->depthStepX;
                    ++x;
                }
                if (x > last)
                    break;
                const int64_t start = x;
                while (x <= last && depth <= s->zBuffer[x - b.xmin]) {
                    s->zBuffer[x - b.xmin] = static_cast<int32_t>(depth < 0 ? 0 : depth);
                    depth += p->depthStepX;
                    ++x;
                }
                p->left = left;
                p->right = right;
                s->span(p, left, right, static_cast<int32_t>(start), static_cast<int32_t>(x - 1));
            }
        }
    }
    // Every active edge steps to the next line; ended edges go, and with
    // their last edge their polygon.
    for (RlScanLinePolygon *p = s->active.first; p;) {
        // Stepping waits until all polygons are drawn, since the spans read the edges' current x,
        // y and depth. Links are saved first because an ended edge or polygon is freed inside the
        // loop. edgeCount includes edges still pending, so a polygon with edges to come survives a
        // line on which its active ones end.
        RlScanLinePolygon *nextPolygon = p->next;
        for (RlScanLineEdge *e = p->active.first; e;) {
            RlScanLineEdge *next = e->next;
            if (RlScanLineEdgeStep(e)) {
                LiScanLineEdgeRemove(&p->active, e);
                if (e->scratchVertex)
                    LiVertexDestroy(p->element, e->scratchVertex);
                LiFreeListDeallocate(s->edgeFreeList, e);
                --p->edgeCount;
            }
            e = next;
        }
        if (p->edgeCount <= 0) {
            LiScanLinePolygonRemove(&s->active, p);
            FreePolygon(p);
        }
        p = nextPolygon;
    }
    return 0;
}

// ---- Flat and Gouraud shading --------------------------------------------

void FlatEdgesBegin(RlScanLinePolygon *p)
{
    LiShadingInitialisePolygon(p->element, p->polygon);
    // The colour entries serve as a running sum while edges are made, so they must start at zero.
    p->classData = RlScanLineClassData{};
}

// Only the previous vertex is added, so a vertex shared by two consecutive edges is counted once
// and not twice.
void FlatEdgeMade(RlScanLineEdge *edge, void *previous, void *)
{
    double c[3];
    ShadeVertex(edge->polygon->element, previous, c);
    for (int k = 0; k < 3; ++k)
        edge->polygon->classData.d[k] += c[k];
}

void FlatEdgesDoneDoubles(RlScanLinePolygon *p)
{
    // Turns the sum into a mean over the polygon's edges: three vertices with 0.2, 0.4 and 0.9
    // give 1.5 / 3 = 0.5.
    for (int k = 0; k < 3; ++k)
        p->classData.d[k] /= p->edgeCount;
}

void FlatEdgesDoneBytes(RlScanLinePolygon *p)
{
    FlatEdgesDoneDoubles(p);
    // All three bytes are computed before any is stored, so the result holds even if bytes and d
    // occupy the same storage.
    unsigned char bytes[3];
    for (int k = 0; k < 3; ++k)
        bytes[k] = RlStandardByte(p->classData.d[k]);
    std::memcpy(p->classData.bytes, bytes, 3);
}

void GouraudEdgesBegin(RlScanLinePolygon *p)
{
    LiShadingInitialisePolygon(p->element, p->polygon);
    // Forgets the remembered vertex, so a colour computed for one polygon is not reused for the
    // next, where the same vertex may shade differently.
    S()->lastVertex = nullptr;
}

void GouraudEdgeMade(RlScanLineEdge *edge, void *previous, void *current)
{
    RlStandardState *s = S();
    double cp[3], cc[3];
    // Consecutive edges share a vertex, so its colour is taken from the last call instead of being
    // shaded again. For a triangle made in ring order this means four shadings rather than six.
    if (previous && previous == s->lastVertex)
        std::memcpy(cp, s->lastColour, sizeof cp);
    else
        ShadeVertex(edge->polygon->element, previous, cp);
    ShadeVertex(edge->polygon->element, current, cc);
    // Edges run round the polygon both downwards and upwards, so the colours are sorted to top
    // first, as EdgeColour expects.
    const bool previousOnTop = edge->topVertex == previous;
    std::memcpy(&edge->classData.d[0], previousOnTop ? cp : cc, sizeof cp);
    std::memcpy(&edge->classData.d[3], previousOnTop ? cc : cp, sizeof cp);
    s->lastVertex = current;
    std::memcpy(s->lastColour, cc, sizeof cc);
}

} // namespace

unsigned char RlStandardByte(double c)
{
    // Written as a negated comparison so that NaN also gives 0 and never reaches the conversion.
    // Values in between are rounded: 0.5 becomes trunc(128.0) = 128.
    if (!(c > 0))
        return 0;
    if (c >= 1)
        return 255;
    return static_cast<unsigned char>(std::trunc(c * 255 + 0.5));
}

LtStatus RlStandardSpansInstall(RlStandardState *s)
{
    LtStatus status = 0;
    // The callbacks common to all classes come first and the flat class replaces its band start
    // afterwards, so the order matters. A class beyond flat and Gouraud needs no edge callbacks,
    // as PhongSpan reads the vertices itself. Statuses are merged with OR, so one failure shows in
    // the result without stopping the rest.
    for (LtScanLineClass c : s->classes) {
        status |=
            LiScanLineSetCallBack(c, kRlScanLinePolygonCreated, reinterpret_cast<LtFunc>(PolygonCreated));
        status |= LiScanLineSetCallBack(c, kRlScanLineEdgeInsert, reinterpret_cast<LtFunc>(EdgeInsert));
        status |= LiScanLineSetCallBack(c, kRlScanLineLineBegin, reinterpret_cast<LtFunc>(LineBegin));
        status |= LiScanLineSetCallBack(c, kRlScanLineBandBegin, reinterpret_cast<LtFunc>(BandBegin));
        status |= LiScanLineSetCallBack(c, kRlScanLineBandEnd, reinterpret_cast<LtFunc>(BandEnd));
        status |= LiScanLineSetCallBack(c, kRlScanLineLineRender, reinterpret_cast<LtFunc>(LineRender));
    }
    LtScanLineClass flat = s->classes[0], gouraud = s->classes[1];
    status |= LiScanLineSetCallBack(flat, kRlScanLineBandBegin, reinterpret_cast<LtFunc>(FlatBandBegin));
    status |=
        LiScanLineSetCallBack(flat, kRlScanLinePolygonEdgesBegin, reinterpret_cast<LtFunc>(FlatEdgesBegin));
    status |= LiScanLineSetCallBack(flat, kRlScanLinePolygonEdgesDone,
                                    reinterpret_cast<LtFunc>(FlatEdgesDoneBytes));
    status |= LiScanLineSetCallBack(flat, kRlScanLineEdgeMadeRising, reinterpret_cast<LtFunc>(FlatEdgeMade));
    status |= LiScanLineSetCallBack(flat, kRlScanLineEdgeMadeFalling, reinterpret_cast<LtFunc>(FlatEdgeMade));
    status |= LiScanLineSetCallBack(gouraud, kRlScanLinePolygonEdgesBegin,
                                    reinterpret_cast<LtFunc>(GouraudEdgesBegin));
    status |=
        LiScanLineSetCallBack(gouraud, kRlScanLineEdgeMadeRising, reinterpret_cast<LtFunc>(GouraudEdgeMade));
    status |=
        LiScanLineSetCallBack(gouraud, kRlScanLineEdgeMadeFalling, reinterpret_cast<LtFunc>(GouraudEdgeMade));
    return status;
}

// Pixel writers and background fillers of the output formats.
namespace
{

// Like every writer, it returns the address just past its pixel, which the span loops pass to the
// next call.
void *WriteBytes(void *d, const double c[3])
{
    auto *p = static_cast<unsigned char *>(d);
    for (int k = 0; k < 3; ++k)
        p[k] = RlStandardByte(c[k]);
    return p + 3;
}

double Clamp01(double v)
{
    // NaN fails both comparisons and is passed through unchanged, unlike in RlStandardByte.
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

void *WriteDoubles(void *d, const double c[3])
{
    // Values outside 0 to 1 are kept as they are.
    std::memcpy(d, c, 24);
    return static_cast<unsigned char *>(d) + 24;
}

void *WriteClamped(void *d, const double c[3])
{
    const double v[3] = {Clamp01(c[0]), Clamp01(c[1]), Clamp01(c[2])};
    std::memcpy(d, v, 24);
    return static_cast<unsigned char *>(d) + 24;
}

void *WriteRGBAClamped(void *d, const double c[3])
{
    const double v[4] = {Clamp01(c[0]), Clamp01(c[1]), Clamp01(c[2]), Clamp01(Opacity())};
    std::memcpy(d, v, 32);
    return static_cast<unsigned char *>(d) + 32;
}

void *WriteRGBA(void *d, const double c[3])
{
    const double v[4] = {c[0], c[1], c[2], Opacity()};
    std::memcpy(d, v, 32);
    return static_cast<unsigned char *>(d) + 32;
}

void *FillBytes(void *d, LtNat32 count)
{
    auto *p = static_cast<unsigned char *>(d);
    for (LtNat32 k = 0; k < count; ++k, p += 3)
        std::memcpy(p, S()->backgroundBytes, 3);
    return p;
}

void *FillDoubles(void *d, LtNat32 count)
{
    auto *p = static_cast<unsigned char *>(d);
    for (LtNat32 k = 0; k < count; ++k, p += 24)
        std::memcpy(p, S()->backgroundColour, 24);
    return p;
}

void *FillRGBA(void *d, LtNat32 count)
{
    auto *p = static_cast<unsigned char *>(d);
    const double *b = S()->backgroundColour;
    // The background gets opacity 0, so uncovered pixels can be told apart from a polygon drawn
    // opaque.
    const double v[4] = {b[0], b[1], b[2], 0.0};
    for (LtNat32 k = 0; k < count; ++k, p += 32)
        std::memcpy(p, v, 32);
    return p;
}

} // namespace

// Chooses the writer and filler as a pair with the same pixel size, then hands the format and size
// to the engine. It must be called again whenever the output format changes, because BandBegin and
// At read the format directly while the spans use the stored pointers.
void RlStandardSelectWriters(RlStandardState *s)
{
    switch (s->outputFormat) {
    case kRlFormatBytes:
        s->writer = WriteBytes;
        s->background = FillBytes;
        break;
    case kRlFormatDoubles:
        s->writer = WriteDoubles;
        s->background = FillDoubles;
        break;
    case kRlFormatClamped:
        s->writer = WriteClamped;
        s->background = FillDoubles;
        break;
    case kRlFormatRGBAClamped:
        s->writer = WriteRGBAClamped;
        s->background = FillRGBA;
        break;
    case kRlFormatRGBA:
        s->writer = WriteRGBA;
        s->background = FillRGBA;
        break;
    default:
        // Any other value is stored; the pixels stay those of doubles.
        s->writer = WriteDoubles;
        s->background = FillDoubles;
        break;
    }
    RlScanLineState &engine = RlScanLineStateGet();
    engine.outputFormat = s->outputFormat;
    engine.bytesPerPixel = BytesPerPixel(s->outputFormat);
}

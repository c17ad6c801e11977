// The footprint samplers' ring of four shade contexts and the pixel
// footprint's area polygon with interpolated corner normals.
#include "si_aaply.h"
#include "sh_pspan.h"
#include "limemman.h"
#include "lishader.h"
#include "si_aaobj.h"
#include "si_aashd.h"
#include "si_aautl.h"
#include "si_contx.h"

#include <cmath>
#include <cstring>

// The primitive model's services (the geometry module).
struct _LtPrimitive;
struct _LtContents;
LI_EXPORT _LtContents *LiPrimitiveGetContents(_LtPrimitive *primitive);
LI_EXPORT int32_t LiContentsFindOffset(_LtContents *contents, LtNat32 id);
LI_EXPORT LtNat32 LiContentsGetEntitySize(_LtContents *contents, LtNat32 which);
LI_EXPORT LtNat32 LiPrimitiveGetTag(_LtPrimitive *primitive);

namespace
{

// Both codes reach callers as plain statuses. The ring functions that answer a pointer turn either
// one into null.
constexpr LtStatus kNoMemory = 0x20000006, kBadValue = 0x2000000A;
constexpr LtNat32 kPropPosition = 1025, kPropNormal = 1030;
// Entity bit of vertex records.
constexpr LtNat32 kVertexEntity = 8;
// A corner ray this close to parallel to the tangent plane keeps its
// origin, as the s-t footprint does.
constexpr double kParallel = 1e-6;
// A span narrower than this along u is taken as this wide.
constexpr double kNarrowestSpan = 1e-6;

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Byte offset of a property inside a vertex record, or -1 when the primitive or its contents are
// missing. Callers test for a negative value before they pass the offset to At, which does no
// checking.
int32_t Offset(void *primitive, LtNat32 id)
{
    if (!primitive)
        return -1;
    _LtContents *contents = LiPrimitiveGetContents(static_cast<_LtPrimitive *>(primitive));
    return contents ? LiContentsFindOffset(contents, id) : -1;
}

const double *At(void *vertex, int32_t offset)
{
    return reinterpret_cast<const double *>(static_cast<const char *>(vertex) + offset);
}

// Clears the cached-value flags of the ring's contexts, because the vertex buffers behind them are
// rewritten in place. The count bounds the walk: the ring is circular, so a test for null alone
// would not end it.
void Invalidate(LtShadeContextReference *ring)
{
    LtShadeContextReference *r = ring;
    for (int k = 0; r && k < kRlAARingCorners; ++k, r = r->next)
        if (r->context) {
            r->context->pointValid = 0;
            r->context->unitIValid = 0;
        }
}

// Size and primitive are reset with the buffers, so the next RlAAVertexBuffersPrepare cannot take
// its reuse path and allocates afresh.
void FreeBuffers(RlAAPolygonRing *ring)
{
    for (void *&b : ring->vertexBuffers) {
        LiDeallocate(b);
        b = nullptr;
    }
    ring->vertexSize = 0;
    ring->primitive = nullptr;
}

// Dominant axis of a vector: x when |x| > |z| and |x| >= |y|, y when |y|
// is strictly the largest, else z; the projection axes follow it.
void ProjectionAxes(const double *n, int *u, int *v)
{
    // Projecting along the dominant axis keeps the polygon from collapsing to a line. For n = (0,
    // 0, 1) the dominant axis is 2, giving u = 0 and v = 1; for n = (1, 1, 0) the tie goes to x,
    // giving u = 1 and v = 2.
    const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    const int dominant = ax > az && ax >= ay ? 0 : (ay > ax && ay > az ? 1 : 2);
    *u = (dominant + 1) % 3;
    *v = (*u + 1) % 3;
}

// Null when the thread has no shading context. A non-null answer therefore also means that
// RlShadingContextGet() can be dereferenced, which the area-polygon functions rely on.
RlShaderGlobals *Globals()
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? c->shaderGlobals : nullptr;
}

} // namespace

// Builds the circular list of kRlAARingCorners references, each with its own shade context. It
// either succeeds whole or leaves the ring in its empty default state.
LtStatus RlAAPolygonCreate(RlAAPolygonRing *ring)
{
    if (!ring)
        return kBadValue;
    // Releases an earlier polygon first, so calling this twice does not leak. The vertex buffers
    // go with it and must be prepared again.
    RlAAPolygonFree(ring);
    LtShadeContextReference *first = nullptr, *tail = nullptr;
    for (int k = 0; k < kRlAARingCorners; ++k) {
        LtShadeContextReference *r = LiShadeContextReferenceCreate();
        LtShadeContext sc = r ? LiShadeContextCreate() : nullptr;
        if (!sc) {
            // This reference is not linked into the chain yet, so the polygon destruction below
            // would not reach it.
            if (r)
                LiShadeContextReferenceDestroy(r, 0);
            if (tail) {
                // The partial chain is closed into a ring before it is destroyed, the same shape
                // the destroy call gets from RlAAPolygonFree.
                tail->next = first;
                LiShadeContextPolygonDestroy(first);
            }
            return kNoMemory;
        }
        r->context = sc;
        r->next = nullptr;
        if (tail)
            tail->next = r;
        else
            first = r;
        tail = r;
    }
    tail->next = first;
    ring->polygon = first;
    ring->polygonReady = 1;
    return 0;
}

// Leaves a default-initialised ring, so it can be called again or followed by RlAAPolygonCreate.
void RlAAPolygonFree(RlAAPolygonRing *ring)
{
    if (!ring)
        return;
    FreeBuffers(ring);
    if (ring->polygon)
        LiShadeContextPolygonDestroy(ring->polygon);
    *ring = RlAAPolygonRing{};
}

// Makes sure there is one vertex buffer per ring corner, large enough for a vertex record of this
// primitive. Callers then write the corner data and finish with RlAAPolygonSetVertices, which
// attaches the buffers to the contexts.
LtStatus RlAAVertexBuffersPrepare(RlAAPolygonRing *ring, void *primitive)
{
    if (!ring || !primitive)
        return kBadValue;
    auto *p = static_cast<_LtPrimitive *>(primitive);
    const LtNat32 tag = LiPrimitiveGetTag(p);
    // The address alone is not enough to recognise a primitive: the tag must match too, so a
    // changed tag at the same address forces the record size to be read again.
    if (ring->primitive == primitive && ring->primitiveTag == tag && ring->vertexBuffers[0]) {
        Invalidate(ring->polygon);
        return 0;
    }
    _LtContents *contents = LiPrimitiveGetContents(p);
    const LtNat32 size = contents ? LiContentsGetEntitySize(contents, kVertexEntity) : 0;
    if (!size) {
        FreeBuffers(ring);
        return kBadValue;
    }
    ring->primitiveTag = tag;
    // Buffers only grow. After a 64-byte record, a 48-byte one reuses them and vertexSize stays
    // 64; an 80-byte one frees all of them and allocates again.
    if (size > ring->vertexSize || !ring->vertexBuffers[0]) {
        FreeBuffers(ring);
        for (void *&b : ring->vertexBuffers) {
            b = LiAllocate(size);
            if (!b) {
                FreeBuffers(ring);
                return kNoMemory;
            }
            // Callers here write only position and normal, so the other properties of a new record
            // read as zero bytes rather than leftover memory.
            std::memset(b, 0, size);
        }
        ring->vertexSize = size;
    }
    // Recorded only once the buffers exist, so a failed allocation can never match the reuse test
    // above.
    ring->primitive = primitive;
    return 0;
}

// Attaches buffer k to the k-th reference of the ring. References past count keep the vertex they
// had.
LtStatus RlAAPolygonSetVertices(LtShadeContextReference *ring, void *const *buffers, LtInt32 count)
{
    if (!ring || !buffers)
        return kBadValue;
    LtShadeContextReference *r = ring;
    for (LtInt32 k = 0; r && k < count && k < kRlAARingCorners; ++k, r = r->next) {
        if (!r->context)
            continue;
        LiShadeContextSetVert(r->context, buffers[k]);
        // The buffer address is often the same as last time while its contents are new, so the
        // cached flags must be cleared even when the pointer has not changed.
        r->context->pointValid = 0;
        r->context->unitIValid = 0;
    }
    return 0;
}

// The span's four vertex records from the shading module's scan-line
// search: the line through the point keeps its v coordinate and the
// crossings are measured along u.
static LtStatus SpanVertices(const double point[3], void *primitive, void *polygon, int u, int v,
                             void *vertices[4])
{
    // The axes are passed as v, then u. RlAASpanNormal depends on the resulting layout: vertices 0
    // and 1 are the ends of one crossed edge, 2 and 3 those of the other.
    RlPolygonSpan span{};
    if (!point || !polygon || u == v ||
        RlPolygonSpanAtPointAxes(static_cast<_LtPrimitive *>(primitive), polygon, point, v, u, &span) != 0)
        return 2;
    vertices[0] = span.below[0], vertices[1] = span.below[1];
    vertices[2] = span.above[0], vertices[3] = span.above[1];
    return 0;
}

// Interpolates vertex normals at X in two steps: along both edges to X's v coordinate, then along
// u between the two crossings. On false, normal is left untouched.
bool RlAASpanNormal(void *const span[4], int32_t positionOffset, int32_t normalOffset, int u, int v,
                    const double X[3], double normal[3])
{
    const double *e0 = At(span[0], positionOffset), *e1 = At(span[1], positionOffset);
    const double *e2 = At(span[2], positionOffset), *e3 = At(span[3], positionOffset);
    const double *k0 = At(span[0], normalOffset), *k1 = At(span[1], normalOffset);
    const double *k2 = At(span[2], normalOffset), *k3 = At(span[3], normalOffset);
    // With edges (0,0)-(0,2) and (4,0)-(4,2) in (u, v) and X = (1, 1), f1 = f2 = 0.5, m = 0, d = 4
    // and g = 0.25. The four normals then weigh 0.375, 0.375, 0.125 and 0.125.
    const double f1 = (X[v] - e0[v]) / (e1[v] - e0[v]);
    const double f2 = (X[v] - e2[v]) / (e3[v] - e2[v]);
    const double m = f1 * e1[u] + (1 - f1) * e0[u];
    double d = (f2 * e3[u] + (1 - f2) * e2[u]) - m;
    if (std::fabs(d) < kNarrowestSpan)
        d = kNarrowestSpan;
    // Neither g nor the edge fractions are clamped, so a footprint corner outside the polygon gets
    // an extrapolated normal.
    const double g = (X[u] - m) / d;
    double n[3];
    for (int i = 0; i < 3; ++i)
        n[i] = (1 - g) * (1 - f1) * k0[i] + (1 - g) * f1 * k1[i] + g * (1 - f2) * k2[i] + g * f2 * k3[i];
    const double l = std::sqrt(Dot(n, n));
    // Also catches an edge with no extent along v: its division gives an infinity or NaN that
    // carries through to the length. The negated comparison is what makes NaN fail.
    if (!(l > 0) || !std::isfinite(l))
        return false;
    for (int i = 0; i < 3; ++i)
        normal[i] = n[i] / l;
    return true;
}

// Takes the points A, B and C and answers normals for the corners A, B, 2C - A and 2C - B. All
// four hold the fallback before anything can fail, so they are usable even when the answer is
// false.
bool RlAAFootprintCornerNormals(RlAAFootprint *f, const double cut[3][3], const double fallback[3],
                                double normals[4][3])
{
    RlShaderGlobals *g = Globals();
    for (int k = 0; k < kRlAARingCorners; ++k)
        std::memcpy(normals[k], fallback, 3 * sizeof(double));
    if (!f || !g || !g->prim || !g->poly)
        return false;
    // The axes and offsets follow the polygon being shaded.
    if (f->spanPolygon != g->poly || f->spanPrimitive != g->prim) {
        // Worked out once per polygon and kept in the record, since successive samples often shade
        // the same one. Both pointers must match for the values to be reused.
        ProjectionAxes(g->Ng, &f->spanAxisU, &f->spanAxisV);
        f->normalOffset = Offset(g->prim, kPropNormal);
        f->positionOffset = Offset(g->prim, kPropPosition);
        f->spanPolygon = g->poly;
        f->spanPrimitive = g->prim;
    }
    if (f->normalOffset < 0 || f->positionOffset < 0)
        return false;
    const double *P = g->Pw ? g->Pw : g->P;
    // The span is searched once, at the shading point, and its four vertices serve all three cut
    // points.
    void *span[4] = {};
    if (!P || SpanVertices(P, g->prim, g->poly, f->spanAxisU, f->spanAxisV, span) != 0)
        return false;
    double at[3][3];
    for (int k = 0; k < 3; ++k)
        if (!RlAASpanNormal(span, f->positionOffset, f->normalOffset, f->spanAxisU, f->spanAxisV, cut[k],
                            at[k]))
            std::memcpy(at[k], fallback, sizeof at[k]);
    // Normals follow the same linear rule as the corner positions. The last two are not
    // renormalised: A = (0, 0, 1) and C = (0.6, 0, 0.8) give (1.2, 0, 0.6), about 1.34 long.
    for (int i = 0; i < 3; ++i) {
        normals[0][i] = at[0][i];
        normals[1][i] = at[1][i];
        normals[2][i] = 2 * at[2][i] - at[0][i];
        normals[3][i] = 2 * at[2][i] - at[1][i];
    }
    return true;
}

// Writes the corners and their normals into the record's own ring and answers it. The ring stays
// owned by the record and the next request overwrites it, so callers must neither free nor keep
// it.
LtShadeContextReference *RlAARingAtCorners(RlAAFootprint *f, const double corners[4][3], LtInt32 count,
                                           const double fallback[3])
{
    RlShaderGlobals *g = Globals();
    if (!f || !g || !g->prim || !corners || !fallback || count < 1)
        return nullptr;
    RlAAPolygonRing *ring = &f->polygonRing;
    if (!ring->polygonReady && RlAAPolygonCreate(ring) != 0)
        return nullptr;
    if (RlAAVertexBuffersPrepare(ring, g->prim) != 0)
        return nullptr;
    const int32_t position = Offset(g->prim, kPropPosition);
    if (position < 0)
        return nullptr;
    count = count > kRlAARingCorners ? kRlAARingCorners : count;
    for (LtInt32 k = 0; k < count; ++k)
        std::memcpy(static_cast<char *>(ring->vertexBuffers[k]) + position, corners[k], 3 * sizeof(double));
    // A primitive without a normal property still gets its ring; only the corner normals are left
    // out.
    if (const int32_t normalOffset = Offset(g->prim, kPropNormal); normalOffset >= 0) {
        // The normals at A, B and C, the corners being A, B, 2C - A and
        // 2C - B.
        double cut[3][3], normals[4][3];
        for (int i = 0; i < 3; ++i) {
            cut[0][i] = corners[0][i];
            cut[1][i] = corners[count > 1 ? 1 : 0][i];
            // Recovers the centre from opposite corners: with A = 1 and C = 3 the third corner is
            // 5, and (1 + 5) / 2 = 3. With fewer than three corners A stands in for C, which is
            // harmless because the normals derived from C are not copied below.
            cut[2][i] = count > 2 ? (corners[0][i] + corners[2][i]) / 2 : corners[0][i];
        }
        RlAAFootprintCornerNormals(f, cut, fallback, normals);
        for (LtInt32 k = 0; k < count; ++k)
            std::memcpy(static_cast<char *>(ring->vertexBuffers[k]) + normalOffset, normals[k],
                        sizeof normals[k]);
    }
    RlAAPolygonSetVertices(ring->polygon, ring->vertexBuffers, count);
    return ring->polygon;
}

namespace
{

// The area polygon over three corner rays: each cut with the tangent plane
// at the shading point, the corners A, B, 2C - A, 2C - B written into the
// ring with their normals.
LtShadeContextReference *AreaPolyFromRays(RlAAFootprint *f, RlShaderGlobals *g, const double rays[3][6])
{
    const double *N = g->N, *P = g->Pw ? g->Pw : g->P;
    double cut[3][3];
    for (int r = 0; r < 3; ++r) {
        // Solves N·(O + tD) = N·P for t. With N = (0, 0, 1), P at z = 0, an origin at z = 10 and a
        // direction of z = -1, nd is -1 and t is 10.
        const double nd = Dot(N, rays[r] + 3);
        const double t = std::fabs(nd) < kParallel ? 0 : (Dot(N, P) - Dot(N, rays[r])) / nd;
        for (int i = 0; i < 3; ++i)
            cut[r][i] = rays[r][i] + t * rays[r][3 + i];
    }
    // Mirroring A and B through the centre gives the order A, B, opposite A, opposite B, which
    // runs round the parallelogram without crossing itself.
    double corners[4][3];
    for (int i = 0; i < 3; ++i) {
        corners[0][i] = cut[0][i];
        corners[1][i] = cut[1][i];
        corners[2][i] = 2 * cut[2][i] - cut[0][i];
        corners[3][i] = 2 * cut[2][i] - cut[1][i];
    }
    RlAAState *state = f->owner ? f->owner : static_cast<RlAAState *>(RlShadingContextGet()->aaState);
    return RlAARingAtCorners(f, corners, f->twoCornersOnly ? 2 : kRlAARingCorners,
                             state ? state->shadingNormal : N);
}

using CornerRays = LtStatus (*)(const RlAAFootprint *, double[3][6]);

// Common body of the two entries below, which differ only in how the corner rays are made. Any
// code but 3 is answered with null, as are missing globals or rays that cannot be built.
LtShadeContextReference *AreaPoly(LiAAContext *context, LtInt32 code, CornerRays cornerRays)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    RlShaderGlobals *g = Globals();
    if (code != 3 || !f || !g || !g->prim || !g->N || !(g->Pw || g->P))
        return nullptr;
    double rays[3][6];
    if (cornerRays(f, rays) != 0)
        return nullptr;
    return AreaPolyFromRays(f, g, rays);
}

} // namespace

LtShadeContextReference *RlAAFootprintAreaPoly(LiAAContext *context, LtInt32 code)
{
    return AreaPoly(context, code, RlAACornerRays);
}

LtShadeContextReference *RlAAFootprintAreaPolyImagePlane(LiAAContext *context, LtInt32 code)
{
    return AreaPoly(context, code, RlAAImagePlaneCornerRays);
}

// Area polygon for the light loop. Its corners come ready-made from RlAALightCoordsPw as a flat
// list of three reals per point, so no rays are cut with the tangent plane.
LtShadeContextReference *RlAALightAreaPoly(LiAAContext *context, LtInt32 code)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    RlShaderGlobals *g = Globals();
    if (code != 3 || !f || !g || !g->prim || !g->N)
        return nullptr;
    LtInt32 n = 0;
    double *points = nullptr;
    if (RlAALightCoordsPw(context, &n, &points) != 0 || !points || n < 1)
        return nullptr;
    double corners[4][3] = {};
    // The list may hold more points than the ring has corners; those beyond the fourth are
    // dropped.
    const LtInt32 count = n < kRlAARingCorners ? n : kRlAARingCorners;
    for (LtInt32 k = 0; k < count; ++k)
        std::memcpy(corners[k], points + 3 * k, sizeof corners[k]);
    RlAAState *state = f->owner ? f->owner : static_cast<RlAAState *>(RlShadingContextGet()->aaState);
    return RlAARingAtCorners(f, corners, f->twoCornersOnly && count > 2 ? 2 : count,
                             state ? state->shadingNormal : g->N);
}

// Reads a ring back as flat arrays of points and displaced normals. The arrays live in the
// footprint record, so they are overwritten by the next call.
LtStatus RlAARingCoordsPwN(RlAAFootprint *f, LtShadeContextReference *ring, LtInt32 *count, double **points,
                           double **normals)
{
    if (!f || !ring || !count || !points || !normals)
        return 0x20000102;
    // The limit also guards the record's arrays, since the ring passed in may be longer than the
    // four-corner one built here.
    const LtInt32 most = f->twoCornersOnly ? 2 : kRlAAAreaPolyMost;
    LtInt32 n = 0;
    LtShadeContextReference *r = ring;
    // The test comes last because the walk starts on the very reference that ends it. References
    // without a context are skipped and not counted.
    do {
        if (r->context) {
            // On failure the three outputs keep their old values, though the record's arrays may
            // already be partly rewritten.
            if (const LtStatus status = LiShadeContextGetDisplacedN(r->context, f->cornerNormals[n]))
                return status;
            if (const LtStatus status = LiShadeContextGetPw(r->context, f->cornerPoints[n]))
                return status;
            ++n;
        }
        r = r->next;
    } while (r && r != ring && n < most);
    *count = n;
    *points = &f->cornerPoints[0][0];
    *normals = &f->cornerNormals[0][0];
    return 0;
}

// Normals at the three ray hits on a bounce surface. Each starts as the bounce's own normal, so a
// false answer still leaves usable values, and true does not promise that every point was
// interpolated.
bool RlAABounceNormals(const RlAABounce *bounce, const double points[3][3], double normals[3][3])
{
    if (!bounce || !points || !normals)
        return false;
    for (int k = 0; k < 3; ++k)
        std::memcpy(normals[k], bounce->normal, sizeof bounce->normal);
    if (!bounce->primitive || !bounce->polygon)
        return false;
    const int32_t position = Offset(bounce->primitive, kPropPosition);
    const int32_t normal = Offset(bounce->primitive, kPropNormal);
    if (position < 0 || normal < 0)
        return false;
    int u = 0, v = 0;
    // Worked out on each call, unlike the cached axes of RlAAFootprintCornerNormals, because a
    // bounce lies on another polygon than the one being shaded.
    ProjectionAxes(bounce->normal, &u, &v);
    void *span[4] = {};
    if (SpanVertices(bounce->point, bounce->primitive, bounce->polygon, u, v, span) != 0)
        return false;
    for (int k = 0; k < 3; ++k) {
        double n[3];
        if (!RlAASpanNormal(span, position, normal, u, v, points[k], n))
            continue;
        // Vertex normals may face away from the side the ray arrived on,
        // where the shading normal was turned to; refraction needs the side.
        const double side = Dot(n, bounce->normal) < 0 ? -1 : 1;
        for (int i = 0; i < 3; ++i)
            normals[k][i] = side * n[i];
    }
    return true;
}

// Like RlAARingAtCorners, but on a ring the caller supplies and with the caller's normals copied
// as they are instead of interpolated. The steps keep the same order: create, prepare, write, then
// attach.
LtShadeContextReference *RlAARingWrite(RlAAPolygonRing *ring, void *primitive, const double (*corners)[3],
                                       const double (*normals)[3], LtInt32 count)
{
    if (!ring || !primitive || !corners || count < 1)
        return nullptr;
    if (!ring->polygonReady && RlAAPolygonCreate(ring) != 0)
        return nullptr;
    if (RlAAVertexBuffersPrepare(ring, primitive) != 0)
        return nullptr;
    const int32_t position = Offset(primitive, kPropPosition);
    if (position < 0)
        return nullptr;
    count = count > kRlAARingCorners ? kRlAARingCorners : count;
    // With no normals passed, or no normal property on the primitive, the offset is -1 and only
    // positions are written.
    const int32_t normal = normals ? Offset(primitive, kPropNormal) : -1;
    for (LtInt32 k = 0; k < count; ++k) {
        std::memcpy(static_cast<char *>(ring->vertexBuffers[k]) + position, corners[k], 3 * sizeof(double));
        if (normal >= 0)
            std::memcpy(static_cast<char *>(ring->vertexBuffers[k]) + normal, normals[k], 3 * sizeof(double));
    }
    RlAAPolygonSetVertices(ring->polygon, ring->vertexBuffers, count);
    return ring->polygon;
}

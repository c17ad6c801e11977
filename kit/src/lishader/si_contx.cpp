// Shade contexts and shade-context rings: the free lists they come from,
// the four lazily computed value groups, the accessors of both families,
// the copy into a shader globals record and the ring of a polygon's
// vertices.
#include "si_contx.h"
#include "sh_span.h"

#include <cmath>
#include <cstring>

// The primitive model's services: every program that links the shading
// module links the primitive model too.
struct _LtPrimitive;
// Only declared, never defined here, so contents and primitives are handled purely through
// pointers given to these services.
struct _LtContents;
LI_EXPORT _LtContents *LiPrimitiveGetContents(_LtPrimitive *primitive);
LI_EXPORT int32_t LiContentsFindOffset(_LtContents *contents, LtNat32 id);
LI_EXPORT LtStatus LiPolygonGetProperty(_LtPrimitive *primitive, void *polygon, LtNat32 id, LtData *value);
LI_EXPORT void *RlGeomKeyFind(LtNat32 key, LtNat32 kind);
// The weights run parallel to the sources, and the result goes into the storage at dest, so dest
// has to be a writable vertex. RlShadeContextInterpolateVertex is the caller here, with four
// sources and null source contents.
LI_EXPORT LtStatus LiVertexInterpolate(_LtPrimitive *primitive, _LtContents *sourceContents, LtNat32 count,
                                       void *const *sources, const double *weights, void *dest);

namespace
{

// Vertex and polygon property ids read here.
enum : LtNat32
{
    // The pointer this property yields leads to a 32-bit key, not to the ring itself.
    kPropPolygonRing = 514,
    kPropPolygonPlane = 518,
    kPropPosition = 1025,
    // Read as homogeneous coordinates: doubles 0 and 1 are x and y, and double 3 is the divisor w.
    kPropScreen = 1027,
    kPropNormal = 1030,
    kPropParameters = 1031,
    kPropParameterSteps = 1032,
    // Six doubles in a row: dPdu in the first three, dPdv in the last three.
    kPropParameterDerivatives = 1033,
    kPropTextureCoordinates = 1034,
};
// The kind of handle key a polygon's vertex ring is stored under.
constexpr LtNat32 kReferenceRingKey = 5;
// The shading method whose eye vector runs from the globals' eye point.
constexpr LtInt32 kPixelPolygonMethod = 5;

// The signature that slot 4 of the context's transform services is cast to. The destination comes
// first and the transform last, so the entry stored there has to match exactly.
typedef void (*TransformPointFunc)(double *out, const double *in, void *transform);

// Null both when there is no shading context and when the context has no globals yet, so one test
// at the caller covers both cases.
RlShaderGlobals *Globals()
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? c->shaderGlobals : nullptr;
}

// Copies front to back without a temporary. Source and destination may be the same array, but must
// not overlap at a shift.
void Copy3(double *to, const double *from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// Euclidean length: (3, 4, 0) gives 5. Callers test the result against 0 before dividing by it.
double Length3(const double *v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The doubles of a vertex property of the primitive, or null when the
// primitive's contents do not store it.
const double *VertexDoubles(void *primitive, void *vertex, LtNat32 id)
{
    // A context fresh from LiShadeContextCreate has null Prim and Vert. This test turns that into
    // "property not stored", so each group falls back to its defaults.
    if (!primitive || !vertex)
        return nullptr;
    _LtContents *contents = LiPrimitiveGetContents(static_cast<_LtPrimitive *>(primitive));
    if (!contents)
        return nullptr;
    const int32_t offset = LiContentsFindOffset(contents, id);
    // A negative offset means that the primitive's vertices do not carry this property.
    if (offset < 0)
        return nullptr;
    // The offset counts bytes from the start of the vertex. The result points into the vertex
    // itself, so it is good only as long as the vertex stays where it is.
    return reinterpret_cast<const double *>(static_cast<const char *>(vertex) + offset);
}

// The primitive whose vertex data the context reads: the globals' current
// one, else the context's own.
void *PrimitiveOf(LtShadeContext sc, const RlShaderGlobals *g)
{
    // Property offsets belong to one primitive's vertex layout. While the globals name a
    // primitive, the context's vertex must therefore be one of that primitive's, since the
    // context's own Prim is then not consulted.
    return g && g->prim ? g->prim : sc->Prim;
}

// P from Pw: through the inverse of the globals' primitive transform when
// there is one and the transforms module answers.
void ObjectPosition(LtShadeContext sc, const RlShaderGlobals *g)
{
    // Without a transform or a service, P simply equals Pw.
    Copy3(sc->P, sc->Pw);
    RlShadingContext *c = RlShadingContextGet();
    auto inverse = c ? reinterpret_cast<TransformPointFunc>(c->transformServices[4]) : nullptr;
    if (g && g->transform && inverse) {
        // The service reads a local copy, so its input and its output in the context are separate
        // arrays.
        double in[3];
        Copy3(in, sc->Pw);
        inverse(sc->P, in, g->transform);
    }
}

// The vertex normal into N (negated when the globals say reversed); false
// when the vertex has none.
bool VertexNormal(LtShadeContext sc, const RlShaderGlobals *g)
{
    // On false N is left as it was, and the caller picks the substitute: the point group takes the
    // context's Ng, the texture group the globals' Ng.
    const double *n = VertexDoubles(PrimitiveOf(sc, g), sc->Vert, kPropNormal);
    if (!n)
        return false;
    const double sign = g && g->reverse ? -1.0 : 1.0;
    for (int i = 0; i < 3; ++i)
        sc->N[i] = sign * n[i];
    return true;
}

// Runs the point group at most once until its flag is cleared. As that computation clears the
// texture flag, a caller that needs both must ensure the point first.
void EnsurePoint(LtShadeContext sc)
{
    if (!sc->pointValid)
        RlShadeContextComputePoint(sc);
}

// The texture group reads P and Pw as they stand and does not compute them itself. They have to be
// in place already, through LiShadeContextSetVert, a setter or EnsurePoint. A texture space error
// status is dropped here.
void EnsureTexture(LtShadeContext sc)
{
    if (!sc->texValid)
        RlShadeContextComputeTexture(sc);
}

// This group reads only vertex properties, so it may be ensured before or after the others.
void EnsureParameters(LtShadeContext sc)
{
    if (!sc->uvValid)
        RlShadeContextComputeParameters(sc);
}

// Without globals the eye computation fails and leaves the flag at 0. The stored values are then
// used as they are, and the next call tries again.
void EnsureEye(LtShadeContext sc)
{
    if (!sc->unitIValid)
        RlShadeContextComputeEye(sc);
}

} // namespace

// Returns 0x20000012 for a null context and 0x20000006 when either free list cannot be made.
LtStatus RlShadeContextInitialise(RlShadingContext *c)
{
    if (!c)
        return 0x20000012;
    // Both lists share one class and differ only in block size, so a block must go back to the
    // list it was taken from.
    c->shadeContextFreeList = LiFreeListCreate(kRlShadeContextFreeListClass, sizeof(_LtShadeContext));
    c->shadeContextReferenceFreeList =
        LiFreeListCreate(kRlShadeContextFreeListClass, sizeof(LtShadeContextReference));
    if (!c->shadeContextFreeList || !c->shadeContextReferenceFreeList) {
        // Terminate releases whichever list was made and nulls both pointers, so a failed start
        // leaves nothing half built.
        RlShadeContextTerminate(c);
        return 0x20000006;
    }
    return 0;
}

// May be called on a partly initialised context, or twice, because each pointer is tested and then
// nulled. Afterwards the create functions return null and the destroy functions do nothing.
LtStatus RlShadeContextTerminate(RlShadingContext *c)
{
    if (!c)
        return 0;
    if (c->shadeContextFreeList)
        LiFreeListDestroy(c->shadeContextFreeList);
    if (c->shadeContextReferenceFreeList)
        LiFreeListDestroy(c->shadeContextReferenceFreeList);
    c->shadeContextFreeList = c->shadeContextReferenceFreeList = nullptr;
    return 0;
}

// Null when there is no shading context, when its free list is not set up, or when the list yields
// no block. The caller returns the context with LiShadeContextDestroy.
LtShadeContext LiShadeContextCreate(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !c->shadeContextFreeList)
        return nullptr;
    auto *sc = static_cast<LtShadeContext>(LiFreeListAllocate(c->shadeContextFreeList));
    if (!sc)
        return nullptr;
    // Every value is computed on demand; the pointers start null so that a
    // group computed before a vertex is set reads nothing.
    std::memset(sc, 0, sizeof(*sc));
    return sc;
}

// The null result lets a caller write sc = LiShadeContextDestroy(sc). The primitive and vertex the
// context points to are not released.
LtShadeContext LiShadeContextDestroy(LtShadeContext sc)
{
    RlShadingContext *c = RlShadingContextGet();
    if (sc && c && c->shadeContextFreeList)
        LiFreeListDeallocate(c->shadeContextFreeList, sc);
    return nullptr;
}

LtShadeContext LiShadeContextClear(LtShadeContext sc)
{
    if (sc) {
        std::memset(sc, 0, sizeof(*sc));
        // The opposite of a new context: every group counts as computed, so the getters answer the
        // zeros just stored instead of reading a vertex. Alpha likewise reads 0 here, not the
        // globals' alpha.
        sc->texValid = sc->unitIValid = sc->uvValid = sc->alphaValid = sc->pointValid = 1;
    }
    // Null is returned on every path, also when the context was cleared and is still in use, so it
    // does not signal failure.
    return nullptr;
}

LtShadeContextReference *LiShadeContextReferenceCreate(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !c->shadeContextReferenceFreeList)
        return nullptr;
    auto *r = static_cast<LtShadeContextReference *>(LiFreeListAllocate(c->shadeContextReferenceFreeList));
    if (r) {
        // Both fields are set because the block is not zeroed here. A null next also lets
        // LiShadeContextPolygonDestroy stop at a node not yet linked.
        r->next = nullptr;
        r->context = nullptr;
    }
    return r;
}

// Gives back one node without relinking its neighbours, so the caller must read next beforehand.
// The context goes too only if alsoContext is nonzero. A null node is accepted and answers 0.
LtStatus LiShadeContextReferenceDestroy(LtShadeContextReference *r, LtInt32 alsoContext)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!r || !c || !c->shadeContextReferenceFreeList)
        return 0;
    if (alsoContext && r->context)
        LiShadeContextDestroy(r->context);
    LiFreeListDeallocate(c->shadeContextReferenceFreeList, r);
    return 0;
}

// Frees every node together with its context. An open chain ending in null is accepted as well as
// a closed ring.
LtShadeContextReference *LiShadeContextPolygonDestroy(LtShadeContextReference *ring)
{
    if (!ring)
        return nullptr;
    LtShadeContextReference *r = ring;
    do {
        // Fetched before the node is released, because the node's memory must not be read
        // afterwards. The loop test then compares addresses only and does not follow the freed
        // first node.
        LtShadeContextReference *next = r->next;
        LiShadeContextReferenceDestroy(r, 1);
        r = next;
    } while (r && r != ring);
    return nullptr;
}

// Builds one node and one context per polygon vertex, in the polygon's own order, and returns the
// node of the first vertex. The caller owns the ring and releases it with
// LiShadeContextPolygonDestroy. The current globals must be present, as the offsets are measured
// from their pixel.
LtShadeContextReference *LiShadeContextPolygonCreate(void *prim, void *polygon)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!prim || !polygon || !c || !g)
        return nullptr;
    auto *p = static_cast<_LtPrimitive *>(prim);
    LtData ringValue{}, planeValue{};
    // Bit 2 of the status is taken as "no value". The & binds tighter than ||, so the pointer is
    // tested only when that bit is clear.
    if (LiPolygonGetProperty(p, polygon, kPropPolygonRing, &ringValue) & 2 || !ringValue.value.ptr)
        return nullptr;
    // The polygon stores its vertex ring as a handle key, known by the
    // ring's last node.
    LtNat32 key = 0;
    // Copied bytewise, so the stored key needs no particular alignment.
    std::memcpy(&key, ringValue.value.ptr, sizeof key);
    auto *last = static_cast<RlGenericReference *>(RlGeomKeyFind(key, kReferenceRingKey));
    if (!last)
        return nullptr;
    // Stays zero when the polygon has no plane property, and every context then gets a zero Ng.
    double normal[3] = {};
    if (!(LiPolygonGetProperty(p, polygon, kPropPolygonPlane, &planeValue) & 2) && planeValue.value.ptr)
        Copy3(normal, static_cast<const double *>(planeValue.value.ptr));
    // The sizes are held by pointer. A missing size counts as 0, which reduces the offset on that
    // axis to minus the pixel coordinate.
    const double width = c->imageWidth ? *c->imageWidth : 0, height = c->imageHeight ? *c->imageHeight : 0;

    LtShadeContextReference *first = nullptr, *tail = nullptr;
    // The key leads to the last node of a circular list, so its successor is the first vertex.
    RlGenericReference *node = last->next;
    do {
        LtShadeContextReference *r = LiShadeContextReferenceCreate();
        LtShadeContext sc = r ? LiShadeContextCreate() : nullptr;
        if (!sc || !node->data) {
            // A build that fails part way gives back everything it took.
            LiShadeContextReferenceDestroy(r, 0);
            // The context is not attached to the node until after this test, so each is released
            // on its own. Either may be null here.
            LiShadeContextDestroy(sc);
            if (tail) {
                // Closes the part built so far into a ring, the form the destroy call expects.
                tail->next = first;
                LiShadeContextPolygonDestroy(first);
            }
            return nullptr;
        }
        r->context = sc;
        // A vertex without a screen position counts as lying at 0, 0.
        double x = 0, y = 0;
        if (const double *screen = VertexDoubles(prim, node->data, kPropScreen)) {
            x = screen[0];
            y = screen[1];
            const double w = screen[3];
            // Dividing by 1 would change nothing, and dividing by 0 is impossible, so in both
            // cases x and y stay as read.
            if (w != 1.0 && w != 0.0) {
                x /= w;
                y /= w;
            }
        }
        // The offset in pixels from the current pixel. With x = 1 and w = 2 the division gives
        // 0.5; for a width of 640 and xp = 300, Xo is 320 - 300 = 20.
        sc->Xo = x * width - g->xp;
        sc->Yo = y * height - g->yp;
        // Set before the vertex, because LiShadeContextSetVert looks up properties through Prim
        // when the globals name no primitive.
        sc->Prim = prim;
        LiShadeContextSetVert(sc, node->data);
        // The plane's normal holds until the point group is computed, which copies the globals' Ng
        // over it.
        Copy3(sc->Ng, normal);
        if (tail)
            tail->next = r;
        else
            first = r;
        tail = r;
        // Advancing before the test visits the first vertex once and stops on returning to it, so
        // a polygon of one vertex gives a ring of one node.
        node = node->next;
    } while (node && node != last->next);
    // A failure has already returned and the loop body runs at least once, so tail is not null
    // here.
    tail->next = first;
    return first;
}

LtNat32 LiShadeContextPointInOffsetPolygon(LtShadeContextReference *ring, LtShadeContext point)
{
    // The arguments go on in the opposite order, and the callee's answer is returned unchanged.
    return RlShadeContextInterpolateOffsetPolygon(point, ring);
}

// Zero makes the next texture getter compute the group again, overwriting S and T. Nonzero keeps
// the stored values. Since LiShadeContextSetS and LiShadeContextSetT do not touch the flag, a
// caller that wants its own coordinates kept sets it to 1.
LtStatus LiShadeContextSetTexValid(LtShadeContext sc, LtInt32 flag)
{
    sc->texValid = flag;
    return 0;
}

// The four groups.

LtStatus RlShadeContextComputePoint(LtShadeContext sc)
{
    // Reads the vertex position, derives the object position, then the eye vector and the normals.
    // If the vertex has no position, Pw keeps its value and the rest follows from that.
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (const double *position = VertexDoubles(PrimitiveOf(sc, g), sc->Vert, kPropPosition))
        Copy3(sc->Pw, position);
    // Texture coordinates may be taken from P, so they are out of date once the point is
    // recomputed.
    sc->texValid = 0;
    ObjectPosition(sc, g);
    // Only a preliminary eye vector, measured from the globals' eye point. The eye flag is not
    // raised, so RlShadeContextComputeEye still runs later and may choose another origin.
    if (c && c->perspectiveView && g) {
        for (int i = 0; i < 3; ++i)
            sc->I[i] = sc->Pw[i] - g->E[i];
        sc->ModI = Length3(sc->I);
        if (sc->ModI != 0)
            for (int i = 0; i < 3; ++i)
                sc->UnitI[i] = sc->I[i] / sc->ModI;
    }
    // Must come before the normal, because a vertex without one takes Ng as its N.
    if (g)
        Copy3(sc->Ng, g->Ng);
    if (!VertexNormal(sc, g))
        Copy3(sc->N, sc->Ng);
    sc->pointValid = 1;
    return 0;
}

LtStatus RlShadeContextComputeEye(LtShadeContext sc)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g)
        return 0x20000012;
    EnsurePoint(sc);
    if (c->perspectiveView) {
        double from[3];
        if (c->shadingMethod == kPixelPolygonMethod) {
            Copy3(from, g->E);
        } else {
            // The origin of the ray that reached the current globals.
            for (int i = 0; i < 3; ++i)
                from[i] = g->Pw[i] - g->unitI[i] * g->modI;
        }
        for (int i = 0; i < 3; ++i)
            sc->I[i] = sc->Pw[i] - from[i];
        // A point exactly at the origin has no direction. UnitI then keeps its old value instead
        // of becoming a division by zero.
        sc->ModI = Length3(sc->I);
        if (sc->ModI != 0)
            for (int i = 0; i < 3; ++i)
                sc->UnitI[i] = sc->I[i] / sc->ModI;
    } else {
        // In a parallel view every ray has the same direction, so the globals' unit vector is used
        // as is.
        Copy3(sc->UnitI, g->unitI);
        double d = 0;
        for (int i = 0; i < 3; ++i)
            d += (sc->Pw[i] - (g->Pw[i] - g->I[i])) * g->unitI[i];
        sc->ModI = d;
    }
    sc->unitIValid = 1;
    return 0;
}

LtStatus RlShadeContextComputeParameters(LtShadeContext sc)
{
    // Each of the three properties is looked up and defaulted separately, so a vertex may carry
    // parameters without steps or derivatives.
    RlShaderGlobals *g = Globals();
    void *prim = PrimitiveOf(sc, g);
    if (const double *uv = VertexDoubles(prim, sc->Vert, kPropParameters)) {
        sc->U = uv[0];
        sc->V = uv[1];
    } else {
        sc->U = sc->V = 0;
    }
    if (const double *steps = VertexDoubles(prim, sc->Vert, kPropParameterSteps)) {
        sc->Du = steps[0];
        sc->Dv = steps[1];
    } else {
        // A unit step, not zero, when the vertex stores none.
        sc->Du = sc->Dv = 1.0;
    }
    if (const double *d = VertexDoubles(prim, sc->Vert, kPropParameterDerivatives)) {
        Copy3(sc->dPdu, d);
        Copy3(sc->dPdv, d + 3);
    } else {
        // Without stored derivatives the surface is treated as the x, y plane: u runs along x and
        // v along y.
        const double u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
        Copy3(sc->dPdu, u);
        Copy3(sc->dPdv, v);
    }
    sc->uvValid = 1;
    return 0;
}

LtStatus RlShadeContextComputeTexture(LtShadeContext sc)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    // Used only as a pair. If either is missing, both tangent vectors keep their earlier values.
    if (g && g->dPds && g->dPdt) {
        Copy3(sc->dPds, g->dPds);
        Copy3(sc->dPdt, g->dPdt);
    }
    void *prim = PrimitiveOf(sc, g);
    if (const double *st = VertexDoubles(prim, sc->Vert, kPropTextureCoordinates)) {
        sc->S = st[0];
        sc->T = st[1];
        // The vertex stores only s and t, so their steps come from the current globals, or are 1
        // without globals.
        sc->Ds = g ? g->ds : 1.0;
        sc->Dt = g ? g->dt : 1.0;
    } else {
        // With no stored coordinates the object position serves instead, with y negated: P = 2, 3,
        // 0 gives S = 2 and T = -3.
        sc->S = sc->P[0];
        sc->T = -sc->P[1];
        sc->Ds = sc->Dt = 1.0;
    }
    LtStatus status = 0;
    // The push stands last so that it happens only when a texture space will really run, and each
    // successful push meets the one pop below. If the push fails, the untransformed coordinates
    // stay and the status is 0.
    if (g && g->textureSpace && g->stageEntry[kRlStageTextureSpace] && RlShaderGlobalsPush(c) == 0) {
        // Without stored parameters the globals keep their own u, v and derivatives, rather than
        // receiving the defaults of the parameter group.
        if (VertexDoubles(prim, sc->Vert, kPropParameters)) {
            EnsureParameters(sc);
            g->u = sc->U;
            g->v = sc->V;
            g->du = sc->Du;
            g->dv = sc->Dv;
            // The vector fields are pointed at the context's own arrays, so whatever the texture
            // space writes through them lands directly in the context.
            g->dPdu = sc->dPdu;
            g->dPdv = sc->dPdv;
        }
        g->s = sc->S;
        g->t = sc->T;
        g->ds = sc->Ds;
        g->dt = sc->Dt;
        g->P = sc->P;
        g->Pw = sc->Pw;
        if (!VertexNormal(sc, g))
            Copy3(sc->N, g->Ng);
        g->N = sc->N;
        // The texture space leaves s, t and their derivatives in the
        // globals, which the shading state then brings into the tangent
        // plane of N.
        g->dPds = sc->dPds;
        g->dPdt = sc->dPdt;
        status = LiPipelineExecuteTextureSpace(g);
        // Read back while the pushed globals are still in place, so this has to stay before the
        // pop.
        sc->S = g->s;
        sc->T = g->t;
        sc->Ds = g->ds;
        sc->Dt = g->dt;
        RlShaderGlobalsPop(c);
    }
    // Raised even after a failing texture space, so the status is reported by this call only and
    // later getters return what was left in S and T.
    sc->texValid = 1;
    return status;
}

// Brings all four groups up to date and copies them out, returning 0x20000012 if either argument
// is null. Failures of the individual groups are not reported.
LtStatus RlShadeContextToGlobals(LtShadeContext sc, RlShaderGlobals *to)
{
    if (!sc || !to)
        return 0x20000012;
    // The point goes first: computing it clears the texture flag and rewrites I, so the eye and
    // texture groups have to follow it.
    EnsurePoint(sc);
    EnsureEye(sc);
    EnsureTexture(sc);
    EnsureParameters(sc);
    // Pw, P and N are pointers in the globals and are skipped when null. The other vectors are
    // arrays inside the record and need no test.
    if (to->Pw)
        Copy3(to->Pw, sc->Pw);
    if (to->P)
        Copy3(to->P, sc->P);
    Copy3(to->I, sc->I);
    Copy3(to->unitI, sc->UnitI);
    to->modI = sc->ModI;
    Copy3(to->Ng, sc->Ng);
    if (to->N)
        Copy3(to->N, sc->N);
    // Only the coordinates go across. The steps, the tangent vectors and Alpha of the context are
    // not copied.
    to->s = sc->S;
    to->t = sc->T;
    to->u = sc->U;
    to->v = sc->V;
    Copy3(to->Co, sc->Co);
    // A shade context holds no To of its own, so the current globals supply it. Without globals
    // the target keeps its value.
    if (RlShaderGlobals *g = Globals())
        Copy3(to->To, g->To);
    return 0;
}

// Accessors of the shade context's values.

LtStatus LiShadeContextGetPrim(LtShadeContext sc, void **prim)
{
    *prim = sc->Prim;
    return 0;
}

LtStatus LiShadeContextSetPrim(LtShadeContext sc, void *prim)
{
    // Stores the pointer only. No group is cleared, so values already computed stay until
    // something recomputes them.
    sc->Prim = prim;
    return 0;
}

LtStatus LiShadeContextGetVert(LtShadeContext sc, void **vertex)
{
    *vertex = sc->Vert;
    return 0;
}

LtStatus LiShadeContextSetVert(LtShadeContext sc, void *vertex)
{
    RlShaderGlobals *g = Globals();
    // Stored before the normal is read below, because VertexNormal takes the vertex from the
    // context.
    sc->Vert = vertex;
    // Position and normal are filled in at once instead of on demand, so the texture group can
    // rely on P straight after this call. A vertex without a position leaves Pw unchanged.
    if (const double *position = VertexDoubles(PrimitiveOf(sc, g), vertex, kPropPosition))
        Copy3(sc->Pw, position);
    ObjectPosition(sc, g);
    sc->texValid = 0;
    // The result is ignored: a vertex without a normal leaves the previous N standing.
    VertexNormal(sc, g);
    return 0;
}

LtStatus RlShadeContextInterpolateVertex(LtShadeContext context, LtShadeContext const members[4],
                                         const double weights[4])
{
    // The context's own vertex receives the result, so it must already have storage attached.
    if (!context || !context->Vert || !members || !weights)
        return 0x20000012;
    void *sources[4];
    for (int i = 0; i < 4; ++i) {
        // All four members need a vertex. The check completes before anything is written, so a
        // refused call leaves the target vertex untouched.
        if (!members[i] || !members[i]->Vert)
            return 0x20000012;
        sources[i] = members[i]->Vert;
    }
    // The vertices are the members' primitive's: the shade context's own,
    // else the first member's.
    void *primitive = PrimitiveOf(context, Globals());
    if (!primitive)
        primitive = PrimitiveOf(members[0], Globals());
    // Without a primitive there is nothing to interpolate with.
    if (!primitive)
        return 0x20000012;
    // Only the vertex data changes. The context's own copies, such as Pw and N, are not refreshed
    // here. The weights are passed on as given, without a check of their sum.
    return LiVertexInterpolate(static_cast<_LtPrimitive *>(primitive), nullptr, 4, sources, weights,
                               context->Vert);
}

LtStatus LiShadeContextGetXo(LtShadeContext sc, double *xo)
{
    *xo = sc->Xo;
    return 0;
}

LtStatus LiShadeContextSetXo(LtShadeContext sc, double xo)
{
    // A plain store: none of the value groups depends on the offsets, so no flag changes.
    sc->Xo = xo;
    return 0;
}

LtStatus LiShadeContextGetYo(LtShadeContext sc, double *yo)
{
    *yo = sc->Yo;
    return 0;
}

LtStatus LiShadeContextSetYo(LtShadeContext sc, double yo)
{
    sc->Yo = yo;
    return 0;
}

LtStatus LiShadeContextGetP(LtShadeContext sc, double *p)
{
    EnsurePoint(sc);
    Copy3(p, sc->P);
    return 0;
}

LtStatus LiShadeContextSetP(LtShadeContext sc, const double *p)
{
    Copy3(sc->P, p);
    // S and T may be derived from P, so they must be computed again. Pw is left alone.
    sc->texValid = 0;
    return 0;
}

LtStatus LiShadeContextGetPw(LtShadeContext sc, double *pw)
{
    EnsurePoint(sc);
    Copy3(pw, sc->Pw);
    return 0;
}

LtStatus LiShadeContextSetPw(LtShadeContext sc, const double *pw)
{
    Copy3(sc->Pw, pw);
    Copy3(sc->P, pw);
    // Both positions change, so coordinates derived from P no longer hold.
    sc->texValid = 0;
    return 0;
}

LtStatus LiShadeContextGetN(LtShadeContext sc, double *n)
{
    EnsurePoint(sc);
    Copy3(n, sc->N);
    return 0;
}

LtStatus LiShadeContextSetN(LtShadeContext sc, const double *n)
{
    Copy3(sc->N, n);
    return 0;
}

// Runs the displacement stage on the context's values and returns the normal it leaves, while the
// context's own N stays as it was.
LtStatus LiShadeContextGetDisplacedN(LtShadeContext sc, double *n)
{
    EnsurePoint(sc);
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    // Without globals or a displacement stage the answer is simply N.
    if (!g || !g->stageEntry[kRlStageDisplacement]) {
        Copy3(n, sc->N);
        return 0;
    }
    // Has to come before the push: computing the texture group reads the current globals and does
    // a push and pop of its own.
    EnsureTexture(sc);
    // When the push fails, n is not written.
    if (LtStatus status = RlShaderGlobalsPush(c))
        return status;
    // The displacement shader works on copies so that the context's own
    // values stay as they are.
    double normal[3], position[3], world[3], dPds[3], dPdt[3];
    Copy3(normal, sc->N);
    Copy3(position, sc->P);
    Copy3(world, sc->Pw);
    Copy3(dPds, sc->dPds);
    Copy3(dPdt, sc->dPdt);
    g->N = normal;
    g->P = position;
    g->Pw = world;
    g->dPds = dPds;
    g->dPdt = dPdt;
    g->s = sc->S;
    g->t = sc->T;
    g->ds = sc->Ds;
    g->dt = sc->Dt;
    LtStatus status = LiPipelineExecuteDisplacement(g);
    // Taken through the globals' pointer rather than the local array, so a shader that points N
    // elsewhere is followed too. It is written even when the status reports a failure.
    Copy3(n, g->N);
    RlShaderGlobalsPop(c);
    return status;
}

LtStatus LiShadeContextGetNg(LtShadeContext sc, double *ng)
{
    // Answers the stored value without computing the point group. For a context from
    // LiShadeContextPolygonCreate that is at first the polygon's plane normal.
    Copy3(ng, sc->Ng);
    return 0;
}

LtStatus LiShadeContextSetNg(LtShadeContext sc, const double *ng)
{
    Copy3(sc->Ng, ng);
    return 0;
}

LtStatus LiShadeContextGetUnitI(LtShadeContext sc, double *unitI)
{
    EnsureEye(sc);
    Copy3(unitI, sc->UnitI);
    return 0;
}

LtStatus LiShadeContextSetUnitI(LtShadeContext sc, const double *unitI)
{
    Copy3(sc->UnitI, unitI);
    return 0;
}

LtStatus LiShadeContextGetI(LtShadeContext sc, double *i)
{
    // Computes nothing. A caller that needs an up-to-date eye vector first calls
    // LiShadeContextGetUnitI, which runs the eye group.
    Copy3(i, sc->I);
    return 0;
}

LtStatus LiShadeContextSetI(LtShadeContext sc, const double *i)
{
    Copy3(sc->I, i);
    return 0;
}

// Like LiShadeContextGetI, this returns the stored length without running the eye group.
LtStatus LiShadeContextGetModI(LtShadeContext sc, double *modI)
{
    *modI = sc->ModI;
    return 0;
}

LtStatus LiShadeContextSetModI(LtShadeContext sc, double modI)
{
    sc->ModI = modI;
    return 0;
}

LtStatus LiShadeContextGetCo(LtShadeContext sc, double *co)
{
    Copy3(co, sc->Co);
    return 0;
}

LtStatus LiShadeContextSetCo(LtShadeContext sc, const double *co)
{
    Copy3(sc->Co, co);
    return 0;
}

LtStatus LiShadeContextGetS(LtShadeContext sc, double *s)
{
    // The first read may run the texture space shader. Its status is not passed on, and the getter
    // still returns 0.
    EnsureTexture(sc);
    *s = sc->S;
    return 0;
}

LtStatus LiShadeContextSetS(LtShadeContext sc, double s)
{
    sc->S = s;
    return 0;
}

LtStatus LiShadeContextGetT(LtShadeContext sc, double *t)
{
    EnsureTexture(sc);
    *t = sc->T;
    return 0;
}

LtStatus LiShadeContextSetT(LtShadeContext sc, double t)
{
    sc->T = t;
    return 0;
}

// Defines a getter and setter pair for a vector of the texture group. The getter computes the
// group if needed; the setter stores the vector and leaves the flag alone.
#define RL_TEXTURE_VECTOR(Name, field)                                                                       \
    LtStatus LiShadeContextGet##Name(LtShadeContext sc, double *v)                                           \
    {                                                                                                        \
        EnsureTexture(sc);                                                                                   \
        Copy3(v, sc->field);                                                                                 \
        return 0;                                                                                            \
    }                                                                                                        \
    LtStatus LiShadeContextSet##Name(LtShadeContext sc, const double *v)                                     \
    {                                                                                                        \
        Copy3(sc->field, v);                                                                                 \
        return 0;                                                                                            \
    }
// The same for a single double. The third argument names the function that brings the right group
// up to date, and it must match the group that writes the field, or the getter returns a stale
// value.
#define RL_GROUP_DOUBLE(Name, field, ensure)                                                                 \
    LtStatus LiShadeContextGet##Name(LtShadeContext sc, double *v)                                           \
    {                                                                                                        \
        ensure(sc);                                                                                          \
        *v = sc->field;                                                                                      \
        return 0;                                                                                            \
    }                                                                                                        \
    LtStatus LiShadeContextSet##Name(LtShadeContext sc, double v)                                            \
    {                                                                                                        \
        sc->field = v;                                                                                       \
        return 0;                                                                                            \
    }
#define RL_PARAMETER_VECTOR(Name, field)                                                                     \
    LtStatus LiShadeContextGet##Name(LtShadeContext sc, double *v)                                           \
    {                                                                                                        \
        EnsureParameters(sc);                                                                                \
        Copy3(v, sc->field);                                                                                 \
        return 0;                                                                                            \
    }                                                                                                        \
    LtStatus LiShadeContextSet##Name(LtShadeContext sc, const double *v)                                     \
    {                                                                                                        \
        Copy3(sc->field, v);                                                                                 \
        return 0;                                                                                            \
    }

// The name is pasted into the function names as written, so this line defines
// LiShadeContextGetdPds and LiShadeContextSetdPds.
RL_TEXTURE_VECTOR(dPds, dPds)
RL_TEXTURE_VECTOR(dPdt, dPdt)
RL_GROUP_DOUBLE(Ds, Ds, EnsureTexture)
RL_GROUP_DOUBLE(Dt, Dt, EnsureTexture)
RL_GROUP_DOUBLE(U, U, EnsureParameters)
RL_GROUP_DOUBLE(V, V, EnsureParameters)
RL_GROUP_DOUBLE(Du, Du, EnsureParameters)
RL_GROUP_DOUBLE(Dv, Dv, EnsureParameters)
RL_PARAMETER_VECTOR(dPdu, dPdu)
RL_PARAMETER_VECTOR(dPdv, dPdv)

LtStatus LiShadeContextGetAlpha(LtShadeContext sc, double *alpha)
{
    // The flag here means "set on this context", not "computed": nothing fills Alpha on demand.
    if (sc->alphaValid) {
        *alpha = sc->Alpha;
    } else {
        // The fallback is not stored, so an unset alpha follows the globals from call to call. It
        // is 1 without globals.
        RlShaderGlobals *g = Globals();
        *alpha = g ? g->alpha : 1.0;
    }
    return 0;
}

LtStatus LiShadeContextSetAlpha(LtShadeContext sc, double alpha)
{
    sc->Alpha = alpha;
    // Without the flag the getter would go on answering the globals' alpha.
    sc->alphaValid = 1;
    return 0;
}

// Accessors of the current shader globals. Without globals a Get answers
// zeros and a Set does nothing.

LtStatus LiShadeContextGetCi(LtShadeContext, double *v)
{
    // The context argument is unnamed and unused, so these accessors act on the current globals
    // whichever context is passed.
    RlShaderGlobals *g = Globals();
    // Ci is a pointer in the globals and may be null on its own, so it is tested as well. That is
    // why Ci and Ti are written out here instead of using the macro for vectors below.
    if (g && g->Ci)
        Copy3(v, g->Ci);
    else
        v[0] = v[1] = v[2] = 0;
    return 0;
}

LtStatus LiShadeContextSetCi(LtShadeContext, const double *v)
{
    RlShaderGlobals *g = Globals();
    if (g && g->Ci)
        Copy3(g->Ci, v);
    return 0;
}

LtStatus LiShadeContextGetTi(LtShadeContext, double *v)
{
    RlShaderGlobals *g = Globals();
    if (g && g->Ti)
        Copy3(v, g->Ti);
    else
        v[0] = v[1] = v[2] = 0;
    return 0;
}

LtStatus LiShadeContextSetTi(LtShadeContext, const double *v)
{
    RlShaderGlobals *g = Globals();
    if (g && g->Ti)
        Copy3(g->Ti, v);
    return 0;
}

// For vectors stored as arrays inside the globals, where testing the globals alone is enough.
#define RL_GLOBALS_VECTOR(Name, field)                                                                       \
    LtStatus LiShadeContextGet##Name(LtShadeContext, double *v)                                              \
    {                                                                                                        \
        RlShaderGlobals *g = Globals();                                                                      \
        if (g)                                                                                               \
            Copy3(v, g->field);                                                                              \
        else                                                                                                 \
            v[0] = v[1] = v[2] = 0;                                                                          \
        return 0;                                                                                            \
    }                                                                                                        \
    LtStatus LiShadeContextSet##Name(LtShadeContext, const double *v)                                        \
    {                                                                                                        \
        if (RlShaderGlobals *g = Globals())                                                                  \
            Copy3(g->field, v);                                                                              \
        return 0;                                                                                            \
    }
// The getter casts the field to the accessor's type, and the setter converts back on assignment.
// Type{} is zero for the double and LtInt32 used here.
#define RL_GLOBALS_SCALAR(Name, Type, field)                                                                 \
    LtStatus LiShadeContextGet##Name(LtShadeContext, Type *v)                                                \
    {                                                                                                        \
        RlShaderGlobals *g = Globals();                                                                      \
        *v = g ? static_cast<Type>(g->field) : Type{};                                                       \
        return 0;                                                                                            \
    }                                                                                                        \
    LtStatus LiShadeContextSet##Name(LtShadeContext, Type v)                                                 \
    {                                                                                                        \
        if (RlShaderGlobals *g = Globals())                                                                  \
            g->field = v;                                                                                    \
        return 0;                                                                                            \
    }

// A setter changes the globals for every context, but values a context has already computed stay.
// A new E or Reverse therefore shows only in groups computed afterwards, and a new Xp or Yp only
// in rings built afterwards.
RL_GLOBALS_VECTOR(Cb, Cb)
RL_GLOBALS_VECTOR(To, To)
RL_GLOBALS_VECTOR(E, E)
RL_GLOBALS_SCALAR(Xi, double, xi)
RL_GLOBALS_SCALAR(Yi, double, yi)
RL_GLOBALS_SCALAR(KGauss, double, kgauss)
RL_GLOBALS_SCALAR(KMean, double, kmean)
RL_GLOBALS_SCALAR(KAbs, double, kabs)
RL_GLOBALS_SCALAR(KMin, double, kmin)
RL_GLOBALS_SCALAR(KMax, double, kmax)
RL_GLOBALS_SCALAR(Xp, LtInt32, xp)
RL_GLOBALS_SCALAR(Yp, LtInt32, yp)
RL_GLOBALS_SCALAR(Xf, LtInt32, xf)
RL_GLOBALS_SCALAR(Yf, LtInt32, yf)
RL_GLOBALS_SCALAR(FWidth, LtInt32, Fwidth)
RL_GLOBALS_SCALAR(FHeight, LtInt32, Fheight)
RL_GLOBALS_SCALAR(PhongPower, LtInt32, phong_power)
RL_GLOBALS_SCALAR(SpecularPower, LtInt32, specular_power)
RL_GLOBALS_SCALAR(Reverse, LtInt32, reverse)
RL_GLOBALS_SCALAR(Bo, LtInt32, Bo)
RL_GLOBALS_SCALAR(Bi, LtInt32, Bi)

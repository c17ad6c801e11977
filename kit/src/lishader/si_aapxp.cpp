// The footprint samplers over the renderer's pixel polygon.
#include "si_aapxp.h"
#include "lishader.h"
#include "si_aaobj.h"
#include "si_aautl.h"
#include "si_contx.h"
#include "si_pixpl.h"

#include <algorithm>
#include <cmath>

namespace
{

// Answered when there is no footprint record, no pixel polygon or primitive, or a null output
// pointer, and by the s-t path also when no vertex could be read.
constexpr LtStatus kNotAvailable = 0x20000102;

RlShaderGlobals *Globals()
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? c->shaderGlobals : nullptr;
}

// A shade-context polygon on the renderer's pixel polygon, or null.
LtShadeContextReference *PixelRing()
{
    // The primitive is asked for only once a polygon exists. The caller owns the ring made here
    // and must destroy it.
    void *polygon = LiPixelPolygonGet();
    void *primitive = polygon ? LiPixelPrimitiveGet() : nullptr;
    return primitive ? LiShadeContextPolygonCreate(primitive, polygon) : nullptr;
}

// Reads a value of each of the ring's members (at most kRlAAAreaPolyMost)
// into the footprint's area polygon; the count read.
template <typename Read>
LtInt32 Gather(RlAAFootprint *f, LtShadeContextReference *ring, Read read)
{
    // n advances only when a read answers 0, so a vertex that fails leaves its slot to be
    // overwritten by the next one and the kept vertices stay contiguous. With four members whose
    // second fails, slots 0 to 2 hold the first, third and fourth, and the count is 3.
    LtInt32 n = 0;
    LtShadeContextReference *r = ring;
    do {
        if (r->context && read(r->context, f->areaPoly[n]) == 0)
            ++n;
        // The walk ends back at the first member or at a null link, so a closed ring and an open
        // chain both work. The bound on n keeps the next read inside areaPoly.
        r = r->next;
    } while (r && r != ring && n < kRlAAAreaPolyMost);
    f->areaPolyCount = n;
    return n;
}

// The s and t of the pixel polygon's vertices into the area polygon.
LtStatus PixelST(RlAAFootprint *f)
{
    LtShadeContextReference *ring = PixelRing();
    if (!ring)
        return kNotAvailable;
    // The two statuses are or-ed, so a vertex counts only when both s and t were read. Only the
    // first two numbers of each areaPoly row are written.
    Gather(f, ring, [](LtShadeContext sc, double *out) {
        LtStatus status = LiShadeContextGetS(sc, &out[0]);
        status |= LiShadeContextGetT(sc, &out[1]);
        return status;
    });
    // The values already sit in the footprint, so the ring can go before the count is judged.
    LiShadeContextPolygonDestroy(ring);
    return f->areaPolyCount > 0 ? 0 : kNotAvailable;
}

// Shared by the object-space and world queries, which differ only in the reader passed. The answer
// points into areaPoly, which the s-t queries fill too, so the next query on the same footprint
// overwrites it. Status 0 says that a ring was made; the count can still be 0 when no vertex could
// be read.
template <typename Read>
LtStatus PixelPositions(LiAAContext *context, LtInt32 *count, double **points, Read read)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    if (!f || !count || !points)
        return kNotAvailable;
    LtShadeContextReference *ring = PixelRing();
    if (!ring)
        return kNotAvailable;
    Gather(f, ring, read);
    LiShadeContextPolygonDestroy(ring);
    *count = f->areaPolyCount;
    *points = &f->areaPoly[0][0];
    return 0;
}

// Update is replaced along with the two s-t callbacks, so that later events come through
// RlAAPixelSTSamplerUpdate and the replacement is renewed.
void InstallST(LiAAContext *context)
{
    context->stAreaPoly = RlAAPixelSTAreaPoly;
    context->decomposedSTArea = RlAAPixelDecomposedArea;
    context->update = RlAAPixelSTSamplerUpdate;
}

} // namespace

LtStatus RlAAPixelSTSamplerConfigure(LiAAContext *context, LtInt32 kind)
{
    // The screen configuration must come first: InstallST then overrides the callbacks it chose.
    // If it fails, nothing is overridden.
    if (const LtStatus status = RlAAScreenSamplerConfigure(context, kind))
        return status;
    // A light-loop context keeps the callbacks that the screen configuration left in place.
    if (kind != kRlAAKindLightLoop)
        InstallST(context);
    return 0;
}

LtStatus RlAAPixelSTSamplerUpdate(RlShadingContext *shading, LiAAContext *context, LtNat32 event, void *data,
                                  LtInt32 kind)
{
    const LtStatus status = kind == kRlAAKindScreenSample
                                ? RlAAScreenSamplerUpdate(shading, context, event, data, kind)
                                : RlAASecondarySamplerUpdate(shading, context, event, data, kind);
    // Runs after every event, even one whose update failed, because the inner update may have put
    // its own callbacks back.
    if (context && RlAAFootprintOf(context))
        InstallST(context);
    return status;
}

LtStatus RlAAPixelSTAreaPoly(LiAAContext *context, LtInt32, LtInt32 *count, double **vertices)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    if (!f || !count || !vertices)
        return kNotAvailable;
    // PixelST fails on an empty polygon, so status 0 here means at least one vertex.
    if (const LtStatus status = PixelST(f))
        return status;
    *count = f->areaPolyCount;
    *vertices = &f->areaPoly[0][0];
    return 0;
}

LtStatus RlAAPixelDecomposedArea(LiAAContext *context, LtInt32 mode, double threshold, LtInt32 clamp,
                                 LtInt32 *count, double **boxes)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    RlShaderGlobals *g = Globals();
    if (!f || !g || !count || !boxes)
        return kNotAvailable;
    // Success guarantees at least one vertex, which the reads of areaPoly[0] below rely on.
    if (const LtStatus status = PixelST(f))
        return status;
    // The half-axes from the centre of the vertices' bounding box to the
    // first two vertices.
    double lo[2] = {f->areaPoly[0][0], f->areaPoly[0][1]}, hi[2] = {lo[0], lo[1]};
    for (LtInt32 k = 1; k < f->areaPolyCount; ++k)
        for (int i = 0; i < 2; ++i) {
            lo[i] = std::min(lo[i], f->areaPoly[k][i]);
            hi[i] = std::max(hi[i], f->areaPoly[k][i]);
        }
    // For vertices (0,0), (4,0), (0,2) the box runs from (0,0) to (4,2) and the centre is (2,1),
    // giving axisA = (-2,-1) and axisB = (2,-1).
    const double centre[2] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2};
    // With a single vertex the second axis reuses the first; the centre is then that vertex and
    // both axes are zero.
    const LtInt32 second = f->areaPolyCount > 1 ? 1 : 0;
    for (int i = 0; i < 2; ++i) {
        f->axisA[i] = f->areaPoly[0][i] - centre[i];
        f->axisB[i] = f->areaPoly[second][i] - centre[i];
    }
    // The boxes are placed at the current s and t of the shader globals; the bounding box's centre
    // serves only to measure the axes.
    return RlAAFootprintBoxes(f, g->s, g->t, mode, threshold, clamp, count, boxes);
}

LtStatus RlAAPixelPolygonConfigure(LiAAContext *context, LtInt32)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    if (!f)
        return kNotAvailable;
    // pixelRing must be null or a live ring on entry. It is cleared after the destroy so that the
    // next area query does not destroy it again.
    if (f->pixelRing)
        LiShadeContextPolygonDestroy(f->pixelRing);
    f->pixelRing = nullptr;
    context->ppAreaPoly = RlAAPixelPolygonAreaPoly;
    return 0;
}

LtShadeContextReference *RlAAPixelPolygonAreaPoly(LiAAContext *context, LtInt32 code)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    if (code != 3 || !f)
        return nullptr;
    void *polygon = LiPixelPolygonGet();
    void *primitive = polygon ? LiPixelPrimitiveGet() : nullptr;
    // Returning here leaves the ring of an earlier call held by the footprint; it is destroyed
    // only when a new one is about to replace it.
    if (!primitive)
        return nullptr;
    if (f->pixelRing)
        LiShadeContextPolygonDestroy(f->pixelRing);
    // The footprint owns this ring, so callers must not destroy it, and a pointer from an earlier
    // call is dead from here on.
    f->pixelRing = LiShadeContextPolygonCreate(primitive, polygon);
    return f->pixelRing;
}

LtStatus RlAAPixelPolygonCoordsP(LiAAContext *context, LtInt32 *count, double **points)
{
    // Object-space and world positions share one buffer, so a caller needing both must copy the
    // first answer before asking for the second.
    return PixelPositions(context, count, points, LiShadeContextGetP);
}

LtStatus RlAAPixelPolygonCoordsPw(LiAAContext *context, LtInt32 *count, double **points)
{
    return PixelPositions(context, count, points, LiShadeContextGetPw);
}

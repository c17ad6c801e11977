// The fixed-box and explicit-polygon samplers: their arguments, their s-t
// polygons and boxes, and the corner lists of their world forms.
#include "si_aanrc.h"
#include "limemman.h"
#include "lishader.h"
#include "sh_pipe.h"
#include "si_aautl.h"

#include <cstring>

namespace
{

// The setters tell two refusals apart: kBadValue means a value of the right type but out of range,
// while kNotAvailable covers a missing record or pointer, an unknown argument and a wrong value
// type.
constexpr LtStatus kNoMemory = 0x20000006, kBadValue = 0x2000000A, kNotAvailable = 0x20000102;
// Box widths after configuration.
constexpr double kGivenWidth = 0.005;
// The largest half-size a clamped box keeps.
constexpr double kMostClampedHalf = 0.4999;
// Argument value types: an integer, a real, three reals, the address of
// points, the address of reals.
// The shading context's point-transform service.
constexpr int kTransformPointHook = 4;
constexpr LtNat32 kInteger = 2, kReal = 3, kThreeReals = 8, kPoints = 11, kReals = 14;

// Yields null when the context belongs to another sampler, so callers test the result before
// touching the record.
RlAAGivenFootprint *Given(LiAAContext *c)
{
    return RlAAGivenFootprintOf(c);
}

// Null without a current shading context, and also when that context carries no globals; callers
// have to test for both through the one result.
RlShaderGlobals *Globals()
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? c->shaderGlobals : nullptr;
}

// Prefers Pw, falls back to P, then to a static origin, so the result is never null and outlives
// the call.
const double *WorldPoint(const RlShaderGlobals *g)
{
    static const double origin[3] = {0, 0, 0};
    return g->Pw ? g->Pw : g->P ? g->P : origin;
}

// The box list and the ring go first because their pointers live inside the record. Clearing
// privateData makes a second call a no-op.
LtStatus Destroy(LiAAContext *context)
{
    if (auto *f = static_cast<RlAAGivenFootprint *>(context->privateData)) {
        LiDeallocate(f->boxes);
        RlAAPolygonFree(&f->polygonRing);
        LiDeallocate(f);
    }
    context->privateData = nullptr;
    return 0;
}

// Starts from a member-by-member copy, then replaces what the two records must not share: the
// ring, the box list and, where there is a copy target, the owner. Null comes back for a null
// source or when an allocation fails, with whatever was already made released.
void *Copy(void *record)
{
    const auto *from = static_cast<const RlAAGivenFootprint *>(record);
    if (!from)
        return nullptr;
    auto *copy = static_cast<RlAAGivenFootprint *>(LiAllocate(sizeof(RlAAGivenFootprint)));
    if (!copy)
        return nullptr;
    *copy = *from;
    // A ring of its own when the source has one.
    copy->polygonRing = RlAAPolygonRing{};
    // At this point copy->boxes still holds the source's pointer, so a failure here releases the
    // record alone and must leave the boxes untouched.
    if (from->polygonRing.polygonReady && RlAAPolygonCreate(&copy->polygonRing) != 0) {
        LiDeallocate(copy);
        return nullptr;
    }
    // The contents are not carried over: SetBox fills the list again before any box is handed out.
    copy->boxes = static_cast<double *>(LiAllocate(sizeof(double) * 6));
    if (!copy->boxes) {
        RlAAPolygonFree(&copy->polygonRing);
        LiDeallocate(copy);
        return nullptr;
    }
    // Without a copy target the new record keeps the source's owner, and so goes on reading that
    // state's minimum half-sizes.
    if (RlAAState *target = RlAAStateCopyTarget())
        copy->owner = target;
    return copy;
}

// Stores one box as smin, smax, tmin, tmax in the record's own list, which the caller must have
// checked for null. The returned address stays the same between calls, so the next box overwrites
// this one.
void SetBox(RlAAGivenFootprint *f, double smin, double smax, double tmin, double tmax, LtInt32 *count,
            double **boxes)
{
    f->boxes[0] = smin, f->boxes[1] = smax, f->boxes[2] = tmin, f->boxes[3] = tmax;
    f->boxCount = 1;
    *count = 1;
    *boxes = f->boxes;
}

// Fixed box: four vertices around the globals' (s, t).
LtStatus FixedAreaPoly(LiAAContext *context, LtInt32, LtInt32 *count, double **vertices)
{
    RlAAGivenFootprint *f = Given(context);
    RlShaderGlobals *g = Globals();
    if (!f || !g || !count || !vertices)
        return kNotAvailable;
    const double s = g->s, t = g->t;
    // The corners run round the perimeter, not in rows. With s = t = 0.5 and both halves 0.0025
    // they are (0.4975, 0.4975), (0.4975, 0.5025), (0.5025, 0.5025), (0.5025, 0.4975).
    const double v[4][2] = {{s - f->halfS, t - f->halfT},
                            {s - f->halfS, t + f->halfT},
                            {s + f->halfS, t + f->halfT},
                            {s + f->halfS, t - f->halfT}};
    for (int k = 0; k < 4; ++k)
        f->stVertices[k][0] = v[k][0], f->stVertices[k][1] = v[k][1];
    *count = 4;
    *vertices = &f->stVertices[0][0];
    return 0;
}

// Gives the fixed box as a single s-t box around the globals' (s, t). The size limits apply only
// when clamp is non-zero.
LtStatus FixedDecomposed(LiAAContext *context, LtInt32, double, LtInt32 clamp, LtInt32 *count, double **boxes)
{
    RlAAGivenFootprint *f = Given(context);
    RlShaderGlobals *g = Globals();
    if (!f || !g || !count || !boxes || !f->boxes)
        return kNotAvailable;
    // Clamping works on local copies, so the configured half-sizes in the record survive for the
    // next call.
    double hs = f->halfS, ht = f->halfT;
    if (clamp) {
        const double ls = f->owner ? f->owner->minHalfS : 0, lt = f->owner ? f->owner->minHalfT : 0;
        // The owner's minimum is applied first and the cap last, so the cap wins if they conflict.
        // A half of 0.0025 with a minimum of 0.01 becomes 0.01; a half of 0.6 becomes 0.4999,
        // which keeps the box just under one unit wide.
        hs = hs < ls ? ls : hs;
        ht = ht < lt ? lt : ht;
        hs = hs > kMostClampedHalf ? kMostClampedHalf : hs;
        ht = ht > kMostClampedHalf ? kMostClampedHalf : ht;
    }
    SetBox(f, g->s - hs, g->s + hs, g->t - ht, g->t + ht, count, boxes);
    return 0;
}

LtStatus ExplicitAreaPoly(LiAAContext *context, LtInt32, LtInt32 *count, double **vertices)
{
    RlAAGivenFootprint *f = Given(context);
    if (!f || !count || !vertices)
        return kNotAvailable;
    *count = f->vertexCount;
    *vertices = &f->stVertices[0][0];
    return 0;
}

// Reduces the polygon to its bounding box; the clamp argument has no effect here. Vertices (0.2,
// 0.7), (0.4, 0.1), (0.3, 0.5) give s from 0.2 to 0.4 and t from 0.1 to 0.7.
LtStatus ExplicitDecomposed(LiAAContext *context, LtInt32, double, LtInt32, LtInt32 *count, double **boxes)
{
    RlAAGivenFootprint *f = Given(context);
    if (!f || !count || !boxes || !f->boxes || f->vertexCount < 1)
        return kNotAvailable;
    double smin = f->stVertices[0][0], smax = smin, tmin = f->stVertices[0][1], tmax = tmin;
    for (LtInt32 k = 1; k < f->vertexCount; ++k) {
        const double s = f->stVertices[k][0], t = f->stVertices[k][1];
        if (s < smin)
            smin = s;
        if (s > smax)
            smax = s;
        if (t < tmin)
            tmin = t;
        if (t > tmax)
            tmax = t;
    }
    SetBox(f, smin, smax, tmin, tmax, count, boxes);
    return 0;
}

// Keeps the width and its half in step, since the area functions read only the half: a width of
// 0.01 stores a half of 0.005. A wrong value type changes nothing.
LtStatus SetWidth(RlAAGivenFootprint *f, bool s, const LtData *value)
{
    if (value->type != kReal)
        return kNotAvailable;
    const double w = value->value.d;
    double &width = s ? f->widthS : f->widthT, &half = s ? f->halfS : f->halfT;
    // A width that is not a number is refused as a negative one is.
    if (!(w >= 0)) {
        // A refused width still alters the record: the box collapses to zero size in this
        // direction.
        width = half = 0;
        return kBadValue;
    }
    width = w;
    half = w / 2;
    return 0;
}

// Argument 3 sets the vertex count that arguments 4 to 7 use to decide how much to read, so the
// count has to be set before the arrays. Until then it is the 4 given by configuration.
LtStatus STSetArg(LiAAContext *context, LtNat32 argument, const LtData *value)
{
    RlAAGivenFootprint *f = Given(context);
    if (!f || !value)
        return kNotAvailable;
    switch (argument) {
    case 1:
    case 2:
        return SetWidth(f, argument == 1, value);
    case 3:
        if (value->type != kInteger)
            return kNotAvailable;
        // The upper bound protects the record's vertex arrays, which every later loop and copy
        // walks by this count. A refused count leaves the old one in force.
        if (value->value.i32 < 1 || value->value.i32 > kRlAAGivenMost)
            return kBadValue;
        f->vertexCount = value->value.i32;
        return 0;
    case 4:
    case 5: {
        if (value->type != kReals || !value->value.ptr)
            return kNotAvailable;
        const auto *reals = static_cast<const double *>(value->value.ptr);
        // Argument 4 fills column 0 (s) and argument 5 column 1 (t), each from its own plain list
        // that must hold at least vertexCount reals.
        for (LtInt32 k = 0; k < f->vertexCount; ++k)
            f->stVertices[k][argument - 4] = reals[k];
        return 0;
    }
    case 6:
    case 7: {
        if (value->type != kPoints || !value->value.ptr)
            return kNotAvailable;
        double(*to)[3] = argument == 6 ? f->pointsPw : f->normals;
        // Copies whole triples: five vertices take 15 doubles from the caller's array.
        std::memcpy(to, value->value.ptr, sizeof(double) * 3 * f->vertexCount);
        return 0;
    }
    default:
        return kNotAvailable;
    }
}

// Widths and the count are returned by value, but the array arguments give addresses inside the
// record, valid only as long as the record lives.
LtStatus STGetArg(LiAAContext *context, LtNat32 argument, LtData *value)
{
    RlAAGivenFootprint *f = Given(context);
    if (!f || !value)
        return kNotAvailable;
    switch (argument) {
    case 1:
    case 2:
        value->type = kReal;
        value->value.d = argument == 1 ? f->widthS : f->widthT;
        return 0;
    case 3:
        value->type = kInteger;
        value->value.i32 = f->vertexCount;
        return 0;
    case 4:
    case 5:
        value->type = kReals;
        value->value.ptr = f->stVertices;
        return 0;
    case 6:
    case 7:
        value->type = kReals;
        value->value.ptr = argument == 6 ? f->pointsPw : f->normals;
        return 0;
    default:
        return kNotAvailable;
    }
}

LtStatus PPSetArg(LiAAContext *context, LtNat32 argument, const LtData *value)
{
    RlAAGivenFootprint *f = Given(context);
    if (!f || !value)
        return kNotAvailable;
    if (argument == 8 && value->type == kPoints && value->value.ptr) {
        // The value addresses two consecutive points, six doubles: the U half-axis first, then the
        // W half-axis.
        const auto *p = static_cast<const double *>(value->value.ptr);
        std::memcpy(f->halfAxisU, p, sizeof f->halfAxisU);
        std::memcpy(f->halfAxisW, p + 3, sizeof f->halfAxisW);
        return 0;
    }
    if (argument == 9 && value->type == kThreeReals) {
        for (int i = 0; i < 3; ++i) {
            f->normal[i] = value->value.v[i];
            // The box has one normal, but the ring and the corner lists want one per corner, so it
            // is repeated for all four. This replaces any normals set there through argument 7.
            for (int k = 0; k < 4; ++k)
                f->normals[k][i] = value->value.v[i];
        }
        return 0;
    }
    return kNotAvailable;
}

LtStatus PPGetArg(LiAAContext *context, LtNat32 argument, LtData *value)
{
    RlAAGivenFootprint *f = Given(context);
    if (!f || !value)
        return kNotAvailable;
    if (argument == 8) {
        value->type = kPoints;
        value->value.ptr = f->halfAxisU;
        return 0;
    }
    if (argument == 9) {
        value->type = kThreeReals;
        for (int i = 0; i < 3; ++i)
            value->value.v[i] = f->normal[i];
        return 0;
    }
    return kNotAvailable;
}

// The world box's corners P - U, P - W, P + U, P + W.
void BoxCorners(RlAAGivenFootprint *f, const RlShaderGlobals *g, double (*out)[3])
{
    const double *P = WorldPoint(g);
    for (int i = 0; i < 3; ++i) {
        // The half-axes lead to the corners themselves, so they are half-diagonals, not
        // half-edges. With P = (1, 2, 0), U = (0.5, 0, 0) and W = (0, 0.25, 0) the corners are
        // (0.5, 2, 0), (1, 1.75, 0), (1.5, 2, 0) and (1, 2.25, 0).
        out[0][i] = P[i] - f->halfAxisU[i];
        out[1][i] = P[i] - f->halfAxisW[i];
        out[2][i] = P[i] + f->halfAxisU[i];
        out[3][i] = P[i] + f->halfAxisW[i];
    }
}

// Object-space corners through the shading context's point transform when
// the globals carry an object transform.
void ToObject(const RlShaderGlobals *g, const double (*from)[3], double (*to)[3], LtInt32 count)
{
    RlShadingContext *c = RlShadingContextGet();
    using Transform = void (*)(double *out, const double *in, void *transform);
    Transform hook = c ? reinterpret_cast<Transform>(c->transformServices[kTransformPointHook]) : nullptr;
    for (LtInt32 k = 0; k < count; ++k) {
        // Both the object transform and the service are needed; if either is missing the points
        // pass through unchanged. The source and target arrays must not overlap, because of the
        // memcpy.
        if (g->transform && hook)
            hook(to[k], from[k], g->transform);
        else
            std::memcpy(to[k], from[k], sizeof to[k]);
    }
}

// The world box's corners as the record's ring, with the box normal where
// the primitive has vertex normals.
LtShadeContextReference *BoxAreaPoly(LiAAContext *context, LtInt32)
{
    RlAAGivenFootprint *f = Given(context);
    RlShaderGlobals *g = Globals();
    // A ring is built for a primitive, so without one the answer is null, as it is without a
    // record or globals.
    if (!f || !g || !g->prim)
        return nullptr;
    double corners[4][3];
    BoxCorners(f, g, corners);
    return RlAARingWrite(&f->polygonRing, g->prim, corners, f->normals, 4);
}

// The explicit polygon's first four world points and normals as the ring.
LtShadeContextReference *ExplicitPolygonAreaPoly(LiAAContext *context, LtInt32)
{
    RlAAGivenFootprint *f = Given(context);
    RlShaderGlobals *g = Globals();
    if (!f || !g || !g->prim)
        return nullptr;
    return RlAARingWrite(&f->polygonRing, g->prim, f->pointsPw, f->normals, f->vertexCount);
}

LtStatus BoxCoordsPw(LiAAContext *context, LtInt32 *count, double **points)
{
    RlAAGivenFootprint *f = Given(context);
    RlShaderGlobals *g = Globals();
    if (!f || !g || !count || !points)
        return kNotAvailable;
    // Borrows the s-t vertex array as storage, so an s-t polygon handed out earlier from this
    // record now reads as world points. The fixed s-t polygon is recomputed on each request and
    // does not depend on the old contents.
    BoxCorners(f, g, f->stVertices);
    *count = 4;
    *points = &f->stVertices[0][0];
    return 0;
}

// The corners are worked out afresh from the current point, while the normals are those last
// stored in the record. The corners overwrite pointsPw.
LtStatus BoxCoordsPwN(LiAAContext *context, LtInt32 *count, double **points, double **normals)
{
    RlAAGivenFootprint *f = Given(context);
    RlShaderGlobals *g = Globals();
    if (!f || !g || !count || !points || !normals)
        return kNotAvailable;
    BoxCorners(f, g, f->pointsPw);
    *count = 4;
    *points = &f->pointsPw[0][0];
    *normals = &f->normals[0][0];
    return 0;
}

LtStatus BoxCoordsP(LiAAContext *context, LtInt32 *count, double **points)
{
    RlAAGivenFootprint *f = Given(context);
    RlShaderGlobals *g = Globals();
    if (!f || !g || !count || !points)
        return kNotAvailable;
    // The world corners stay in a local array so that the conversion has separate source and
    // target storage.
    double corners[4][3];
    BoxCorners(f, g, corners);
    ToObject(g, corners, f->stVertices, 4);
    *count = 4;
    *points = &f->stVertices[0][0];
    return 0;
}

// Hands out the stored points themselves without needing shader globals, since an explicit polygon
// does not follow the shaded point.
LtStatus ExplicitCoordsPw(LiAAContext *context, LtInt32 *count, double **points)
{
    RlAAGivenFootprint *f = Given(context);
    if (!f || !count || !points)
        return kNotAvailable;
    *count = f->vertexCount;
    *points = &f->pointsPw[0][0];
    return 0;
}

LtStatus ExplicitCoordsPwN(LiAAContext *context, LtInt32 *count, double **points, double **normals)
{
    RlAAGivenFootprint *f = Given(context);
    if (!f || !count || !points || !normals)
        return kNotAvailable;
    *count = f->vertexCount;
    *points = &f->pointsPw[0][0];
    *normals = &f->normals[0][0];
    return 0;
}

LtStatus ExplicitCoordsP(LiAAContext *context, LtInt32 *count, double **points)
{
    RlAAGivenFootprint *f = Given(context);
    RlShaderGlobals *g = Globals();
    if (!f || !g || !count || !points)
        return kNotAvailable;
    *count = f->vertexCount;
    // Without an object transform the world points serve as object points, so they are returned
    // directly and pointsP is left alone.
    if (!g->transform) {
        *points = &f->pointsPw[0][0];
        return 0;
    }
    ToObject(g, f->pointsPw, f->pointsP, f->vertexCount);
    *points = &f->pointsP[0][0];
    return 0;
}

// Switches a record already set up by the fixed configuration to explicit polygons. It must run
// after that configuration, which writes these same three fields.
void InstallExplicitST(LiAAContext *context)
{
    context->samplerType = kRlAAExplicitSampler;
    context->stAreaPoly = ExplicitAreaPoly;
    context->decomposedSTArea = ExplicitDecomposed;
}

} // namespace

RlAAGivenFootprint *RlAAGivenFootprintOf(LiAAContext *context)
{
    // privateData is untyped, so the sampler type is what proves it holds this record; both
    // sampler types here share the one layout.
    if (!context ||
        (context->samplerType != kRlAAFixedSampler && context->samplerType != kRlAAExplicitSampler))
        return nullptr;
    return static_cast<RlAAGivenFootprint *>(context->privateData);
}

// Prepares the context for the fixed box and is the base of the other three configurations. A
// record already present is reused: its widths, owner and functions are reset, but its vertex
// count and points are kept.
LtStatus RlAAFixedSTConfigure(LiAAContext *context, LtInt32)
{
    if (!context)
        return kNotAvailable;
    if (!RlAAGivenFootprintOf(context)) {
        // Another sampler's data must be released by its own destroy function, so this comes
        // before that pointer is replaced below.
        if (context->destroyPrivate)
            context->destroyPrivate(context);
        context->privateData = nullptr;
        auto *f = static_cast<RlAAGivenFootprint *>(LiAllocate(sizeof(RlAAGivenFootprint)));
        if (!f)
            return kNoMemory;
        *f = RlAAGivenFootprint{};
        f->boxes = static_cast<double *>(LiAllocate(sizeof(double) * 6));
        if (!f->boxes) {
            LiDeallocate(f);
            return kNoMemory;
        }
        f->boxCapacity = 1;
        f->vertexCount = 4;
        context->privateData = f;
    }
    // Has to precede the Given call: for a context coming from another sampler the lookup would
    // still return null, and f is used below without a test.
    context->samplerType = kRlAAFixedSampler;
    RlAAGivenFootprint *f = Given(context);
    context->destroyPrivate = Destroy;
    context->copyPrivate = Copy;
    context->stAreaPoly = FixedAreaPoly;
    context->decomposedSTArea = FixedDecomposed;
    context->stSetArg = STSetArg;
    context->stGetArg = STGetArg;
    context->update = nullptr;
    f->widthS = f->widthT = kGivenWidth;
    f->halfS = f->halfT = kGivenWidth / 2;
    RlShadingContext *shading = RlShadingContextGet();
    f->owner = shading ? static_cast<RlAAState *>(shading->aaState) : nullptr;
    // Clears the minimum half-sizes in the shared state, so clamped boxes have no lower limit
    // until something sets them again.
    if (f->owner)
        f->owner->minHalfS = f->owner->minHalfT = 0;
    return 0;
}

// The explicit functions go in only on success, because a failed base configuration may have left
// no record behind them.
LtStatus RlAAExplicitSTConfigure(LiAAContext *context, LtInt32 kind)
{
    const LtStatus status = RlAAFixedSTConfigure(context, kind);
    if (status == 0)
        InstallExplicitST(context);
    return status;
}

// The sampler type and the s-t functions stay those of the fixed box; only the world-space side is
// added, driven by the half-axes and normal from PPSetArg.
LtStatus RlAAWorldBoxConfigure(LiAAContext *context, LtInt32 kind)
{
    const LtStatus status = RlAAFixedSTConfigure(context, kind);
    if (status != 0)
        return status;
    context->ppSetArg = PPSetArg;
    context->ppGetArg = PPGetArg;
    context->ppAreaPoly = BoxAreaPoly;
    context->sppCoordsPw = BoxCoordsPw;
    context->sppCoordsPwN = BoxCoordsPwN;
    context->sppCoordsP = BoxCoordsP;
    return 0;
}

// Replaces both sides, s-t and world, with the explicit polygon. Its points and normals come in
// through STSetArg arguments 6 and 7, as no separate world-space setter is installed here.
LtStatus RlAAExplicitPPConfigure(LiAAContext *context, LtInt32 kind)
{
    const LtStatus status = RlAAFixedSTConfigure(context, kind);
    if (status != 0)
        return status;
    InstallExplicitST(context);
    context->ppAreaPoly = ExplicitPolygonAreaPoly;
    context->sppCoordsPw = ExplicitCoordsPw;
    context->sppCoordsPwN = ExplicitCoordsPwN;
    context->sppCoordsP = ExplicitCoordsP;
    return 0;
}

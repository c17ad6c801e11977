// The pixel footprint's corner lists and the object anti-aliasing switch.
#include "si_aaspp.h"
#include "lishader.h"
#include "sh_pipe.h"
#include "si_aaobj.h"
#include "si_aaply.h"
#include "si_aapxp.h"
#include "si_aashd.h"
#include "si_aautl.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr LtStatus kNotAvailable = 0x20000102;
constexpr LtNat32 kScreenObjectFootprint = 0x20, kSecondaryObjectFootprint = 0x40;
// A corner ray this close to parallel to the tangent plane keeps its
// origin, as the s-t footprint does.
constexpr double kParallel = 1e-6;
constexpr int kTransformPointHook = 4;
// The shader entry code of the full evaluation.
constexpr LtNat32 kEvaluationEntry = 3;

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

RlShaderGlobals *Globals()
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? c->shaderGlobals : nullptr;
}

using CornerRays = LtStatus (*)(const RlAAFootprint *, double[3][6]);

// The four corners A, B, 2C - A, 2C - B on the tangent plane, of the rays
// the given builder makes.
LtStatus Corners(RlAAFootprint *f, double (*out)[3], CornerRays cornerRays = RlAACornerRays)
{
    RlShaderGlobals *g = Globals();
    if (!g || !g->N || !(g->Pw || g->P))
        return kNotAvailable;
    double rays[3][6];
    const LtStatus status = cornerRays(f, rays);
    if (status != 0)
        return status;
    const double *N = g->N, *P = g->Pw ? g->Pw : g->P;
    double cut[3][3];
    for (int r = 0; r < 3; ++r) {
        const double nd = Dot(N, rays[r] + 3);
        const double t = std::fabs(nd) < kParallel ? 0 : (Dot(N, P) - Dot(N, rays[r])) / nd;
        for (int i = 0; i < 3; ++i)
            cut[r][i] = rays[r][i] + t * rays[r][3 + i];
    }
    for (int i = 0; i < 3; ++i) {
        out[0][i] = cut[0][i];
        out[1][i] = cut[1][i];
        out[2][i] = 2 * cut[2][i] - cut[0][i];
        out[3][i] = 2 * cut[2][i] - cut[1][i];
    }
    return 0;
}

// The compiled evaluation entry of the displacement shader "none", or
// null when there is no such shader or it has none. A kit without one is
// not an error worth a diagnostic at every thread start.
LtFunc NoDisplacementEntry()
{
    if (!RlShaderPrototypeExists(kRlDisplacementClass, "none"))
        return nullptr;
    LtShaderPrototype none = LiShaderPrototypeFindFromName(kRlDisplacementClass, "none");
    LtData entry{};
    if (!none || LiShaderPrototypeGetEntryCode(none, kEvaluationEntry, 0, &entry) != 0)
        return nullptr;
    return entry.value.func;
}

} // namespace

LtShadeContextReference *RlAANoAreaPoly(LiAAContext *, LtInt32)
{
    return nullptr;
}

LtStatus RlAANoCoords(LiAAContext *, LtInt32 *, double **)
{
    return kNotAvailable;
}

LtStatus RlAAFootprintCoordsPw(LiAAContext *context, LtInt32 *count, double **points)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    if (!f || !count || !points)
        return kNotAvailable;
    double corners[4][3];
    const LtStatus status = Corners(f, corners);
    if (status != 0)
        return status;
    for (int k = 0; k < 4; ++k)
        std::memcpy(f->areaPoly[k], corners[k], sizeof corners[k]);
    f->areaPolyCount = 4;
    *count = 4;
    *points = &f->areaPoly[0][0];
    return 0;
}

LtStatus RlAAFootprintCoordsP(LiAAContext *context, LtInt32 *count, double **points)
{
    const LtStatus status = RlAAFootprintCoordsPw(context, count, points);
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = Globals();
    if (status != 0 || !c || !g || !g->transform)
        return status;
    using Transform = void (*)(double *out, const double *in, void *transform);
    auto hook = reinterpret_cast<Transform>(c->transformServices[kTransformPointHook]);
    if (hook)
        for (LtInt32 k = 0; k < *count; ++k) {
            double in[3];
            std::memcpy(in, *points + 3 * k, sizeof in);
            hook(*points + 3 * k, in, g->transform);
        }
    return status;
}

LtStatus RlAAFootprintCoordsPwNImagePlane(LiAAContext *context, LtInt32 *count, double **points,
                                          double **normals)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    RlAAState *state =
        f ? (f->owner ? f->owner : static_cast<RlAAState *>(RlShadingContextGet()->aaState)) : nullptr;
    if (!f || !state || !count || !points || !normals)
        return kNotAvailable;
    const LtStatus status = Corners(f, f->cornerPoints, RlAAImagePlaneCornerRays);
    if (status != 0)
        return status;
    // The normals at A, B and C from the cut points, which the corners are
    // made of.
    double cut[3][3];
    for (int i = 0; i < 3; ++i) {
        cut[0][i] = f->cornerPoints[0][i];
        cut[1][i] = f->cornerPoints[1][i];
        cut[2][i] = (f->cornerPoints[0][i] + f->cornerPoints[2][i]) / 2;
    }
    RlAAFootprintCornerNormals(f, cut, state->shadingNormal, f->cornerNormals);
    // The environment look-up wants the first two only; the other two are
    // left out of the count as they are of the area polygon.
    *count = f->twoCornersOnly ? 2 : 4;
    *points = &f->cornerPoints[0][0];
    *normals = &f->cornerNormals[0][0];
    return 0;
}

LtStatus RlAAFootprintCoordsPwN(LiAAContext *context, LtInt32 *count, double **points, double **normals)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    RlShadingContext *shading = RlShadingContextGet();
    RlShaderGlobals *g = Globals();
    if (!f || !shading || !g || !count || !points || !normals)
        return kNotAvailable;
    // Undisplaced surfaces seen by screen samples of a perspective view
    // have their corner normals from the hit polygon's vertex normals
    // directly. A displacement shader changes the normal at each corner, so
    // it is evaluated at the area polygon's shade contexts instead; a
    // secondary ray with bounces recorded takes the area polygon too, whose
    // rays are carried through them.
    const LtFunc displacement = g->stageEntry[kRlStageDisplacement];
    const bool undisplaced = !displacement || displacement == f->noDisplacementEntry;
    if (undisplaced && shading->perspectiveView && f->bounceCount <= 0)
        return RlAAFootprintCoordsPwNImagePlane(context, count, points, normals);
    LtShadeContextReference *ring = LiAAContextGetPPAreaPoly(context, 3);
    if (!ring)
        return kNotAvailable;
    return RlAARingCoordsPwN(f, ring, count, points, normals);
}

LtStatus RlAAFootprintPPConfigure(LiAAContext *context, LtInt32 kind)
{
    if (!context)
        return kNotAvailable;
    if (!RlAAFootprintOf(context)) {
        const LtStatus status = RlAAScreenSamplerConfigure(context, kind);
        if (status != 0)
            return status;
    }
    if (kind == kRlAAKindLightLoop)
        return RlAALightLoopConfigure(context);
    context->ppAreaPoly = RlAAFootprintAreaPoly;
    context->sppCoordsPwN = RlAAFootprintCoordsPwN;
    context->sppCoordsPw = RlAAFootprintCoordsPw;
    context->sppCoordsP = RlAAFootprintCoordsP;
    return 0;
}

LtStatus RlAAObjectConfigure(LiAAContext *context, LtInt32 kind)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    RlShadingContext *shading = RlShadingContextGet();
    if (!f || !shading || kind == kRlAAKindLightLoop)
        return 0;
    context->savedAreaPoly = context->ppAreaPoly;
    context->savedCoordsPw = context->sppCoordsPw;
    context->savedCoordsP = context->sppCoordsP;
    context->savedCoordsPwN = context->sppCoordsPwN;
    f->objectSwitched = 1;
    f->noDisplacementEntry = NoDisplacementEntry();
    const LtNat32 flags = shading->aaModeFlags;
    if (kind == kRlAAKindScreenSample) {
        // The footprint's area polygon takes its rays from the image plane
        // in perspective views; a context whose pixel-polygon sampler is
        // another one keeps it.
        if (context->ppAreaPoly == RlAAFootprintAreaPoly ||
            context->ppAreaPoly == RlAAFootprintAreaPolyImagePlane)
            context->ppAreaPoly =
                shading->perspectiveView ? RlAAFootprintAreaPolyImagePlane : RlAAFootprintAreaPoly;
        if (!(flags & kScreenObjectFootprint)) {
            context->ppAreaPoly = RlAAPixelPolygonAreaPoly;
            context->sppCoordsPw = RlAAPixelPolygonCoordsPw;
            context->sppCoordsP = RlAAPixelPolygonCoordsP;
        }
    } else if (!(flags & kSecondaryObjectFootprint)) {
        context->ppAreaPoly = RlAANoAreaPoly;
        context->sppCoordsPw = RlAANoCoords;
        context->sppCoordsP = RlAANoCoords;
    }
    return 0;
}

LtStatus RlAAObjectRestore(LiAAContext *context, LtInt32 kind)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    // An end without its start has nothing to put back.
    if (!f || kind == kRlAAKindLightLoop || !f->objectSwitched)
        return 0;
    context->ppAreaPoly = context->savedAreaPoly;
    context->sppCoordsPw = context->savedCoordsPw;
    context->sppCoordsP = context->savedCoordsP;
    context->sppCoordsPwN = context->savedCoordsPwN;
    f->objectSwitched = 0;
    return 0;
}

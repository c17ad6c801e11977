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

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

RlShaderGlobals *Globals()
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? c->shaderGlobals : nullptr;
}

// The four corners A, B, 2C - A, 2C - B on the tangent plane.
LtStatus Corners(RlAAFootprint *f, double (*out)[3])
{
    RlShaderGlobals *g = Globals();
    if (!g || !g->N || !(g->Pw || g->P))
        return kNotAvailable;
    double rays[3][6];
    const LtStatus status = RlAACornerRays(f, rays);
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

LtStatus RlAAFootprintCoordsPwN(LiAAContext *context, LtInt32 *count, double **points, double **normals)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    RlAAState *state =
        f ? (f->owner ? f->owner : static_cast<RlAAState *>(RlShadingContextGet()->aaState)) : nullptr;
    if (!f || !state || !count || !points || !normals)
        return kNotAvailable;
    const LtStatus status = Corners(f, f->cornerPoints);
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
    *count = f->twoCornersOnly ? 2 : 4;
    *points = &f->cornerPoints[0][0];
    *normals = &f->cornerNormals[0][0];
    return 0;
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
    const LtNat32 flags = shading->aaModeFlags;
    if (kind == kRlAAKindScreenSample) {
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

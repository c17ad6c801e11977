// The light-loop sampler: the saved shading point, the switch of the
// shader globals to it and back, and the projection of the outer answers
// from the light.
#include "si_aashd.h"
#include "limemman.h"
#include "lishader.h"
#include "sh_light.h"
#include "sh_pipe.h"
#include "si_aaobj.h"
#include "si_aaply.h"
#include "si_aautl.h"

#include <cmath>
#include <cstring>

namespace
{

// Answered when there is no footprint, no outer context to ask, or shader globals too incomplete
// to be switched.
constexpr LtStatus kNotAvailable = 0x20000102;
// The light-loop footprint's mode bit.
constexpr LtNat32 kLightLoopFootprint = 0x400;
// Below this the light's ray runs along the saved tangent plane: the point
// is kept (factor 1).
constexpr double kAlongPlane = 1e-5;
// The step along a derivative whose image gives the projected derivative.
constexpr double kDerivativeStep = 0.001;
// Index into the shading context's transformServices of the function that RlAALightCoordsP calls
// with output, input and transform.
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

RlAAState *State()
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? static_cast<RlAAState *>(c->aaState) : nullptr;
}

// A null answer means there is no light to project from. The projections then leave points and
// derivatives as they are, and the decomposed area is asked at the current point.
LtLightSample ShadowLight()
{
    RlAAState *s = State();
    return s ? static_cast<LtLightSample>(s->shadowLight) : nullptr;
}

// The saved-shading-point fields of the shader globals.
struct Point
{
    double P[3], N[3], Ng[3], I[3];
    double modI, distance;
    void *poly, *prim;
    LtFunc displacement;
};

// The test to make before Read or Write, which copy through these vectors without checking them.
bool Complete(const RlShaderGlobals *g)
{
    return g && g->Pw && g->N;
}

// Copies the vectors' values, not their addresses, so the snapshot survives a later Write into the
// same storage.
Point Read(const RlShaderGlobals *g)
{
    Point p{};
    std::memcpy(p.P, g->Pw, sizeof p.P);
    std::memcpy(p.N, g->N, sizeof p.N);
    std::memcpy(p.Ng, g->Ng, sizeof p.Ng);
    std::memcpy(p.I, g->unitI, sizeof p.I);
    p.modI = g->modI;
    p.distance = g->accumulatedDepth;
    p.poly = g->poly;
    p.prim = g->prim;
    p.displacement = g->stageEntry[kRlStageDisplacement];
    return p;
}

// Overwrites the vectors in place, so whatever reads them through the globals sees the other point
// until it is written back. The s-t values and the derivatives are not part of the switch.
void Write(RlShaderGlobals *g, const Point &p)
{
    std::memcpy(g->Pw, p.P, sizeof p.P);
    std::memcpy(g->N, p.N, sizeof p.N);
    std::memcpy(g->Ng, p.Ng, sizeof p.Ng);
    std::memcpy(g->unitI, p.I, sizeof p.I);
    g->modI = p.modI;
    g->accumulatedDepth = p.distance;
    g->poly = p.poly;
    g->prim = p.prim;
    g->stageEntry[kRlStageDisplacement] = p.displacement;
}

// Rebuilds the point that event 7 of RlAALightLoopUpdate stored; the two field lists must stay in
// step.
Point Saved(const RlAAFootprint *f)
{
    Point p{};
    std::memcpy(p.P, f->savedPoint, sizeof p.P);
    std::memcpy(p.N, f->savedNormal, sizeof p.N);
    std::memcpy(p.Ng, f->savedGeomNormal, sizeof p.Ng);
    std::memcpy(p.I, f->savedIncident, sizeof p.I);
    p.modI = f->savedIncidentLength;
    p.distance = f->savedRayDistance;
    p.poly = f->savedPolygon;
    p.prim = f->savedPrimitive;
    p.displacement = f->savedDisplacementEntry;
    return p;
}

// Runs `ask` with the globals at the saved shading point, then puts the
// current point back.
template <typename Ask>
LtStatus AtSavedPoint(RlAAFootprint *f, Ask ask)
{
    RlShaderGlobals *g = Globals();
    if (!Complete(g))
        return kNotAvailable;
    // The snapshot has to be taken before the saved point is written over the same storage.
    const Point now = Read(g);
    Write(g, Saved(f));
    const LtStatus status = ask();
    // The current point returns whatever status the query gave, so a failed query does not leave
    // the globals at the saved point.
    Write(g, now);
    return status;
}

// The light's position of the shadow test under way.
bool LightPoint(RlAAFootprint *f, double *L)
{
    const LtLightSample sample = ShadowLight();
    if (!sample)
        return false;
    // The light is found from the saved point, not the current one: a saved point at the origin,
    // direction (0,0,1) and distance 5 give L = (0,0,5).
    for (int i = 0; i < 3; ++i)
        L[i] = f->savedPoint[i] + sample->distance[0] * sample->direction[i];
    return true;
}

// Moves each point along its ray from the light onto the current tangent
// plane.
void ProjectPoints(RlAAFootprint *f, const double *points, LtInt32 count)
{
    // Needs the globals back at the current point, since Pw and Ng define the target plane;
    // callers therefore project after AtSavedPoint has returned. The count must not exceed
    // kRlAAAreaPolyMost, as outerPoints is indexed without a check.
    RlShaderGlobals *g = Globals();
    double L[3];
    const bool fromLight = g && g->Pw && LightPoint(f, L);
    for (LtInt32 k = 0; k < count; ++k) {
        const double *X = points + 3 * k;
        double *out = f->outerPoints[k];
        // Copied first, so that a point that cannot be projected is still answered, unmoved.
        std::memcpy(out, X, sizeof(double) * 3);
        if (!fromLight)
            continue;
        const double d[3] = {L[0] - X[0], L[1] - X[1], L[2] - X[2]};
        const double along = Dot(d, g->Ng);
        // The ray is parallel to the plane and never meets it, and the division below would be by
        // zero.
        if (along == 0)
            continue;
        // Solves Ng·(X + t·d) = Ng·Pw. With L = (0,0,10), X = (2,0,0) and the plane z = 5, d is
        // (-2,0,10), along is 10, t is 0.5 and the point moves to (1,0,5).
        const double t = (Dot(g->Ng, g->Pw) - Dot(g->Ng, X)) / along;
        for (int i = 0; i < 3; ++i)
            out[i] = X[i] + t * d[i];
    }
}

// Put in place by event 1 when the footprint mode bit is off, so the callback stays callable and
// answers as if there were no polygon.
LtShadeContextReference *NoAreaPoly(LiAAContext *, LtInt32)
{
    return nullptr;
}

// Leaves the outputs untouched, so callers must look at the status before using them.
LtStatus NoCoords(LiAAContext *, LtInt32 *, double **)
{
    return kNotAvailable;
}

LtStatus NoCoordsN(LiAAContext *, LtInt32 *, double **, double **)
{
    return kNotAvailable;
}

} // namespace

// Expects a context that already carries a footprint record and turns it into a light-loop one.
// The record's bounces and polygon ring are released, and the ring is made again at event 1.
LtStatus RlAALightLoopConfigure(LiAAContext *context)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    if (!f)
        return kNotAvailable;
    context->ppAreaPoly = RlAALightAreaPoly;
    context->sppCoordsPwN = RlAALightCoordsPwN;
    context->sppCoordsPw = RlAALightCoordsPw;
    context->sppCoordsP = RlAALightCoordsP;
    context->stAreaPoly = RlAALightSTAreaPoly;
    context->decomposedSTArea = RlAALightDecomposedArea;
    context->update = RlAALightLoopUpdate;
    context->project = nullptr;
    // The pointer and both counts are reset together, so nothing can index the freed list or take
    // its capacity as still available.
    LiDeallocate(f->bounces);
    f->bounces = nullptr;
    f->bounceCount = f->bounceCapacity = 0;
    f->outerKind = 0;
    RlAAPolygonFree(&f->polygonRing);
    return 0;
}

// Event 1 saves the callbacks and makes the ring, event 2 undoes both, and event 7 records the
// shading point and the outer kind that the queries depend on. Other events, and calls without a
// footprint or shading context, do nothing and answer 0.
LtStatus RlAALightLoopUpdate(RlShadingContext *shading, LiAAContext *context, LtNat32 event, void *, LtInt32)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    if (!f || !shading)
        return 0;
    if (event == 1) {
        // Saved before the mode test below may replace them, so that event 2 can put the real
        // callbacks back.
        context->savedAreaPoly = context->ppAreaPoly;
        context->savedCoordsPw = context->sppCoordsPw;
        context->savedCoordsPwN = context->sppCoordsPwN;
        context->savedCoordsP = context->sppCoordsP;
        context->workingSoftness = context->softness;
        context->workingEpsilon = context->softnessEpsilon;
        // Only the polygon and corner callbacks are switched off; the two s-t callbacks keep
        // working without the mode bit.
        if (!(shading->aaModeFlags & kLightLoopFootprint)) {
            context->ppAreaPoly = NoAreaPoly;
            context->sppCoordsPw = NoCoords;
            context->sppCoordsP = NoCoords;
            context->sppCoordsPwN = NoCoordsN;
        }
        // A ring still held from an earlier event 1 is reused.
        if (!f->polygonRing.polygonReady)
            return RlAAPolygonCreate(&f->polygonRing);
        return 0;
    }
    if (event == 2) {
        // If nothing was saved, all four fields are null and restoring them would wipe the
        // installed callbacks.
        if (context->savedAreaPoly || context->savedCoordsPw || context->savedCoordsPwN ||
            context->savedCoordsP) {
            context->ppAreaPoly = context->savedAreaPoly;
            context->sppCoordsPw = context->savedCoordsPw;
            context->sppCoordsPwN = context->savedCoordsPwN;
            context->sppCoordsP = context->savedCoordsP;
        }
        // Freeing also clears the record, so a later event 1 finds no ring ready and makes a new
        // one.
        RlAAPolygonFree(&f->polygonRing);
        return 0;
    }
    if (event != 7)
        return 0;
    RlShaderGlobals *g = shading->shaderGlobals;
    RlAAState *state = static_cast<RlAAState *>(shading->aaState);
    // With incomplete globals the previously saved point stays, while the outer kind below is
    // still refreshed.
    if (Complete(g)) {
        const Point p = Read(g);
        std::memcpy(f->savedPoint, p.P, sizeof p.P);
        std::memcpy(f->savedNormal, p.N, sizeof p.N);
        std::memcpy(f->savedGeomNormal, p.Ng, sizeof p.Ng);
        std::memcpy(f->savedIncident, p.I, sizeof p.I);
        f->savedIncidentLength = p.modI;
        f->savedRayDistance = p.distance;
        f->savedPolygon = p.poly;
        f->savedPrimitive = p.prim;
        f->savedDisplacementEntry = p.displacement;
        f->savedPlaneDistance = Dot(p.N, p.P);
    }
    // The kind under way before the loop is on top of the kind stack.
    f->outerKind = 0;
    // Kind 0 and kinds outside the slot table are refused, as is a slot holding this very context.
    // outerKind then stays 0, which OuterContext reads as having nobody to ask.
    if (state && state->kindStack && state->kindDepth > 0) {
        const LtInt32 outer = state->kindStack[state->kindDepth - 1];
        if (outer > 0 && outer < kRlAASlotCount && state->contexts[outer] != context)
            f->outerKind = outer;
    }
    return 0;
}

namespace
{

// The context of the kind active when the light loop began, as its slot
// holds it now; never the loop's own context, which would ask itself.
LiAAContext *OuterContext(const RlAAFootprint *f, const LiAAContext *self)
{
    // The kind is checked again because it indexes the contexts array below.
    if (!f || f->outerKind <= 0 || f->outerKind >= kRlAASlotCount)
        return nullptr;
    RlShadingContext *shading = RlShadingContextGet();
    auto *state = shading ? static_cast<RlAAState *>(shading->aaState) : nullptr;
    LiAAContext *outer = state ? state->contexts[f->outerKind] : nullptr;
    // The slot may have changed since event 7, so the self test is repeated here to prevent
    // endless recursion through the outer queries.
    return outer != self ? outer : nullptr;
}

} // namespace

LtStatus RlAALightSTAreaPoly(LiAAContext *context, LtInt32 code, LtInt32 *count, double **vertices)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    LiAAContext *outer = OuterContext(f, context);
    if (!outer)
        return kNotAvailable;
    // The outer sampler's s-t answer is passed on unprojected, and its vertices stay in whatever
    // storage the outer sampler answered with.
    return AtSavedPoint(f, [&] { return LiAAContextGetSTAreaPoly(outer, code, count, vertices); });
}

// Changes dPds, dPdt, ds and dt of the globals in place, so a caller that needs the old values
// must save them first, as RlAALightDecomposedArea does. Without derivatives or a light it changes
// nothing and gives no sign of it.
void RlAALightProjectDerivatives(LiAAContext *context)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    RlShaderGlobals *g = Globals();
    double L[3];
    if (!f || !g || !g->Pw || !g->dPds || !g->dPdt || !LightPoint(f, L))
        return;
    std::memcpy(f->lightPoint, L, sizeof L);
    f->lightPointValid = 1;
    const double *Gs = f->savedGeomNormal;
    const double c = Dot(Gs, L);
    auto project = [&](const double *X, double *Q) {
        const double below = Dot(Gs, X) - c;
        // Q lies on the line through the light and X: k = 1 gives X itself, k = 2 a point twice as
        // far from the light. With c = 10, a saved plane distance of 0 and Gs·X = 5, below is -5
        // and k is 2. The fallback to 1 avoids dividing by almost zero.
        const double k = std::fabs(below) < kAlongPlane ? 1 : (f->savedPlaneDistance - c) / below;
        for (int i = 0; i < 3; ++i)
            Q[i] = k * X[i] + (1 - k) * L[i];
    };
    double Q[3];
    project(g->Pw, Q);
    double *derivatives[2] = {g->dPds, g->dPdt};
    double *scales[2] = {&g->ds, &g->dt};
    for (int d = 0; d < 2; ++d) {
        double *D = derivatives[d];
        // The projection is not linear, so the derivative is taken as a difference: a point a
        // small step along D is projected and compared with the image of Pw.
        const double X[3] = {g->Pw[0] + kDerivativeStep * D[0], g->Pw[1] + kDerivativeStep * D[1],
                             g->Pw[2] + kDerivativeStep * D[2]};
        double Qp[3];
        project(X, Qp);
        const double diff[3] = {Qp[0] - Q[0], Qp[1] - Q[1], Qp[2] - Q[2]};
        const double length = std::sqrt(Dot(diff, diff));
        // A zero length cannot be normalised, so D is left alone and its scale becomes 0 below.
        if (length > 0)
            for (int i = 0; i < 3; ++i)
                D[i] = diff[i] / length;
        *scales[d] *= length / kDerivativeStep;
    }
}

LtStatus RlAALightDecomposedArea(LiAAContext *context, LtInt32 mode, double threshold, LtInt32 clamp,
                                 LtInt32 *count, double **boxes)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    LiAAContext *outer = OuterContext(f, context);
    if (!outer)
        return kNotAvailable;
    // Without a light there is nothing to project, so the outer sampler is asked directly at the
    // current point, with no switch of the globals.
    if (!ShadowLight())
        return LiAAContextGetDecomposedSTArea(outer, mode, threshold, clamp, count, boxes);
    RlShaderGlobals *g = Globals();
    if (!Complete(g) || !g->dPds || !g->dPdt)
        return kNotAvailable;
    // The derivatives are the occluder's: they are put back with the rest.
    double dPds[3], dPdt[3];
    std::memcpy(dPds, g->dPds, sizeof dPds);
    std::memcpy(dPdt, g->dPdt, sizeof dPdt);
    const double ds = g->ds, dt = g->dt;
    // Must precede AtSavedPoint: the projection starts from the current Pw, which the switch
    // replaces. The projected derivatives stay in force during the query because the switch does
    // not touch them.
    RlAALightProjectDerivatives(context);
    const LtStatus status = AtSavedPoint(
        f, [&] { return LiAAContextGetDecomposedSTArea(outer, mode, threshold, clamp, count, boxes); });
    // Done on failure as well as success, since the projection has already changed the globals.
    std::memcpy(g->dPds, dPds, sizeof dPds);
    std::memcpy(g->dPdt, dPdt, sizeof dPdt);
    g->ds = ds, g->dt = dt;
    return status;
}

LtStatus RlAALightCoordsPw(LiAAContext *context, LtInt32 *count, double **points)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    LiAAContext *outerContext = OuterContext(f, context);
    if (!outerContext || !count || !points)
        return kNotAvailable;
    // Locals take the outer answer, so the caller's outputs stay untouched when the query fails.
    LtInt32 n = 0;
    double *outer = nullptr;
    const LtStatus status =
        AtSavedPoint(f, [&] { return LiAAContextGetSPPCoordsPw(outerContext, &n, &outer); });
    if (status != 0)
        return status;
    if (!outer || n < 0)
        return kNotAvailable;
    // Fits the copy to outerPoints; corners beyond the limit are dropped. An outer answer of zero
    // points passes through as success with count 0.
    n = n > kRlAAAreaPolyMost ? kRlAAAreaPolyMost : n;
    // The globals are back at the current point by now, so the plane projected onto is the current
    // one, not the saved one.
    ProjectPoints(f, outer, n);
    *count = n;
    *points = &f->outerPoints[0][0];
    return 0;
}

// Transforms the world positions in place in the footprint's outerPoints, so a pointer kept from
// an earlier RlAALightCoordsPw call then sees the transformed values.
LtStatus RlAALightCoordsP(LiAAContext *context, LtInt32 *count, double **points)
{
    const LtStatus status = RlAALightCoordsPw(context, count, points);
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = Globals();
    // The status is tested before count and points are used, which a failed query may not have
    // set. Without a transform or a hook the world positions are answered as they are.
    if (status != 0 || !g || !g->transform || !c)
        return status;
    using Transform = void (*)(double *out, const double *in, void *transform);
    auto hook = reinterpret_cast<Transform>(c->transformServices[kTransformPointHook]);
    if (!hook)
        return status;
    for (LtInt32 k = 0; k < *count; ++k) {
        double in[3];
        // Output and input are the same storage, so the input is copied out first; otherwise the
        // hook could read coordinates it has already overwritten.
        std::memcpy(in, *points + 3 * k, sizeof in);
        hook(*points + 3 * k, in, g->transform);
    }
    return status;
}

LtStatus RlAALightCoordsPwN(LiAAContext *context, LtInt32 *count, double **points, double **normals)
{
    // The points and normals come from this sampler's own area polygon.
    LtShadeContextReference *ring =
        context && context->ppAreaPoly ? context->ppAreaPoly(context, 3) : nullptr;
    // The ring comes through the context's callback, so a replaced ppAreaPoly is honoured, and
    // NoAreaPoly ends the query here.
    if (!ring)
        return kNotAvailable;
    return RlAARingCoordsPwN(RlAAFootprintOf(context), ring, count, points, normals);
}

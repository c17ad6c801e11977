// Ray casting and shading: one ray to one colour through the octree and
// the shading service, and the secondary rays shaders spawn, limited by
// nesting depth and contribution weight per ray kind.
#include "rc_api.h"

#include "sh_pipe.h"

#include <cmath>
#include <cstring>

// The shading module's shading of hits and misses.
LI_EXPORT LtStatus LiRayShade(const double *origin, const double *direction, _LtPrimitive *primitive,
                              void *polygon);
LI_EXPORT LtStatus LiEyeRayShade(const double *origin, const double *direction, _LtPrimitive *primitive,
                                 void *polygon, LtNat32 eye, double first, double second);
LI_EXPORT LtStatus LiEmptyPixelShade(LtNat32 flags);
LI_EXPORT LtStatus LiRayTraceAlpha(double *out, const double *origin, const double *direction);

namespace
{

// A hit this near the origin is shaded as one at this ray length.
constexpr double kZeroDistance = 1e-20, kLeastLength = 1e-10;
// The ray length a miss reports.
constexpr double kMissLength = 1e40;
// The start of a secondary ray beyond twice the start tolerance, and its
// far end.
constexpr double kShadeStartSlack = 1e-10, kShadeFar = 1e38;
// What a miss hands the empty-pixel shader for an eye ray.
constexpr LtNat32 kEyeMiss = 5;

// The spawn of one ray of the current kind: traced within the limits,
// else handed to the ambient term. The counters and the weight are back
// to their values before the call on every return.
LtStatus Spawn(RlRayTraceContext *c, double *colour, const double *origin, const double *direction,
               double weight, double nearDistance, double farDistance, const RlRayEyeRecord *record)
{
    RlRayTraceState *s = &c->octree;
    const LtNat32 k = s->currentKind < kRlRayTraceKinds ? s->currentKind : kRlRayKindAll;
    ++c->nesting[k];
    const double w = c->weight * weight;
    const bool traced = s->controls.enabled && s->status == 0 && c->nesting[0] < c->maxNesting[0] &&
                        c->nesting[k] < c->maxNesting[k] && w > c->threshold[k];
    if (!traced) {
        colour[0] = colour[1] = colour[2] = 0.0;
        if (c->ambient)
            c->ambient(k, c->nesting[k] - 1, w, colour);
        --c->nesting[k];
        return 0;
    }
    const double saved = c->weight;
    c->weight = w;
    const double o[3] = {origin[0], origin[1], origin[2]};
    const double d[3] = {direction[0], direction[1], direction[2]};
    double out[3] = {0, 0, 0};
    RlShaderGlobals *g = c->globals;
    const LtStatus result =
        RlRayTraceCast(c, out, o, d, nearDistance, farDistance,
                       g ? static_cast<_LtPrimitive *>(g->prim) : nullptr, g ? g->poly : nullptr, record);
    c->weight = saved;
    std::memcpy(colour, out, sizeof out);
    --c->nesting[k];
    return result;
}

} // namespace

LtStatus RlRayTraceCast(RlRayTraceContext *c, double *colour, const double *origin, const double *direction,
                        double nearDistance, double farDistance, _LtPrimitive *leftPrimitive,
                        void *leftPolygon, const RlRayEyeRecord *eye)
{
    RlRayTraceState *s = &c->octree;
    colour[0] = colour[1] = colour[2] = 0.0;
    if (!s->exists && LiRayTraceInitialise() != 0)
        return 0;
    RlRayQuery query;
    RlRayQueryInit(&query, s, origin, direction, nearDistance, farDistance);
    query.leavesPolygon = RlRayTracePolygonOf(c, leftPolygon);
    query.leavesPrimitive = RlRayTracePrimitiveOf(c, leftPrimitive);
    const RlRayHandle hit = s->exists ? RlOctreeIntersect(&query) : 0;
    ++c->nesting[0];
    RlShaderGlobals *g = c->globals;
    _LtPrimitive *primitive = nullptr;
    void *polygon = nullptr;
    const bool found = RlRayTraceItemKit(s, hit, &primitive, &polygon);
    LtStatus result = 0;
    if (found) {
        const double t = query.farDistance;
        const double length = std::fabs(t);
        if (g) {
            if (length < kZeroDistance) {
                g->modI = kLeastLength;
                for (int k = 0; k < 3; ++k)
                    g->I[k] = g->unitI[k] * kLeastLength;
            } else {
                // The ray length is that of the incident vector, so a
                // direction that is not of unit length still gives a unit
                // unitI (for unit directions it is |t|).
                double incident = 0.0;
                for (int k = 0; k < 3; ++k) {
                    g->I[k] = s->hitPoint[k] - origin[k];
                    incident += g->I[k] * g->I[k];
                }
                incident = std::sqrt(incident);
                g->modI = incident > 0.0 ? incident : length;
                for (int k = 0; k < 3; ++k)
                    g->unitI[k] = g->I[k] / g->modI;
            }
            g->Pw = s->hitPoint;
        }
        // The ray length and unit direction of this hit, kept for the
        // continuation: shading may leave other values in the globals (the
        // direction as given, the lengths of rays it spawned).
        double hitLength = 0.0, unit[3] = {0.0, 0.0, 0.0};
        if (g) {
            hitLength = g->modI;
            std::memcpy(unit, g->unitI, sizeof unit);
        }
        if (eye && eye->eye)
            LiEyeRayShade(origin, direction, primitive, polygon, eye->second, eye->first, eye->last);
        else
            LiRayShade(origin, direction, primitive, polygon);
        if (g) {
            const bool opaque = g->alpha >= 1.0 && g->To[0] <= 0.0 && g->To[1] <= 0.0 && g->To[2] <= 0.0;
            if (opaque) {
                std::memcpy(colour, g->Co, 3 * sizeof(double));
            } else {
                // Behind a partly transparent surface the ray goes on from
                // just beyond the hit. The step is the ray length (the hit
                // distance in units of a unit direction), so a direction of
                // any length continues from the surface itself.
                const double on = 2.0 * s->controls.startTolerance + hitLength;
                g->prim = primitive;
                g->poly = polygon;
                const double at[3] = {origin[0] + on * unit[0], origin[1] + on * unit[1],
                                      origin[2] + on * unit[2]};
                const double along[3] = {unit[0], unit[1], unit[2]};
                LiRayTraceAlpha(colour, at, along);
            }
        }
        result = 1;
    } else if (g) {
        g->modI = kMissLength;
        g->prim = nullptr;
        g->poly = leftPolygon;
        const double length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                        direction[2] * direction[2]);
        for (int k = 0; k < 3; ++k) {
            g->unitI[k] = length > 0.0 ? direction[k] / length : direction[k];
            g->E[k] = origin[k];
        }
        LiEmptyPixelShade(eye && eye->eye ? kEyeMiss : 0);
        std::memcpy(colour, g->Co, 3 * sizeof(double));
        g->alpha = 0.0;
    }
    --c->nesting[0];
    return result;
}

LtStatus LiRayTraceShade(double *colour, LtInt32 type, const double *origin, const double *direction,
                         double weight)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!colour)
        return 0;
    if (!c || !origin || !direction) {
        colour[0] = colour[1] = colour[2] = 0.0;
        return 0;
    }
    RlRayTraceState *s = &c->octree;
    if (type >= 0 && static_cast<LtNat32>(type) < kRlRayTraceKinds)
        s->currentKind = static_cast<LtNat32>(type);
    const double savedFactor = s->minDistanceFactor;
    s->minDistanceFactor = s->controls.secondaryMinDistance;
    const RlRayEyeRecord record{type == 5 || (type == 3 && c->nesting[1] == 0 && c->nesting[2] == 0) ? 1u
                                                                                                     : 0u,
                                type == 5 ? 1u : 0u, 0.0, 0.0};
    const LtStatus result = Spawn(c, colour, origin, direction, weight,
                                  2.0 * s->controls.startTolerance + kShadeStartSlack, kShadeFar, &record);
    s->minDistanceFactor = savedFactor;
    return result;
}

LtStatus RlRayTraceShadeRange(double *colour, LtInt32 type, const double *origin, const double *direction,
                              LtNat32 nearLow, LtNat32 nearHigh, LtNat32 farLow, LtNat32 farHigh,
                              LtNat32 weightLow, LtNat32 weightHigh)
{
    auto real = [](LtNat32 low, LtNat32 high) {
        const uint64_t bits = uint64_t{high} << 32 | low;
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!colour)
        return 0;
    if (!c || !origin || !direction) {
        colour[0] = colour[1] = colour[2] = 0.0;
        return 0;
    }
    RlRayTraceState *s = &c->octree;
    if (type >= 0 && static_cast<LtNat32>(type) < kRlRayTraceKinds)
        s->currentKind = static_cast<LtNat32>(type);
    const double savedFactor = s->minDistanceFactor;
    s->minDistanceFactor = s->controls.secondaryMinDistance;
    const RlRayEyeRecord record{type == 5 || (type == 3 && c->nesting[1] == 0 && c->nesting[2] == 0) ? 1u
                                                                                                     : 0u,
                                type == 5 ? 1u : 0u, 0.0, 0.0};
    const LtStatus result = Spawn(c, colour, origin, direction, real(weightLow, weightHigh),
                                  real(nearLow, nearHigh), real(farLow, farHigh), &record);
    s->minDistanceFactor = savedFactor;
    return result;
}

double *RlRayTracePhongDirection(double *axis, double exponent, double *result)
{
    if (!axis || !result)
        return result;
    const double phi = 2.0 * M_PI * double(LiRandomFloat());
    const double theta = std::acos(std::pow(LiRandomDouble(), 1.0 / (exponent + 1.0)));
    // The auxiliary axis: the coordinate axis along which the axis is
    // shortest, the later one on ties.
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(axis[i]) <= std::fabs(axis[k]))
            k = i;
    const double aux[3] = {k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0};
    double u[3] = {axis[1] * aux[2] - axis[2] * aux[1], axis[2] * aux[0] - axis[0] * aux[2],
                   axis[0] * aux[1] - axis[1] * aux[0]};
    const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double &x : u)
        x = lu > 0.0 ? x / lu : 0.0;
    const double v[3] = {u[1] * axis[2] - u[2] * axis[1], u[2] * axis[0] - u[0] * axis[2],
                         u[0] * axis[1] - u[1] * axis[0]};
    const double ct = std::cos(theta), st = std::sin(theta), cp = std::cos(phi), sp = std::sin(phi);
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = ct * axis[i] + st * cp * u[i] + st * sp * v[i];
    const double lr = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    for (int i = 0; i < 3; ++i) {
        result[i] = lr > 0.0 ? r[i] / lr : r[i];
        axis[i] *= ct;
    }
    return result;
}

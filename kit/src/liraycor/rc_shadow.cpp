// Shadow rays against the core's octree: whether anything blocks the
// segment from a surface point towards a light, and the next blocker along
// the same segment. The queries run with the shadow face filter under ray
// kind 4, whose leaf test hands back every polygon it set aside beyond the
// current far end (and the one it accepted), so that a continuing query,
// which keeps the stamp, tests them again while skipping the blocker
// already reported.
#include "rc_api.h"
#include "rc_geom.h"

namespace
{

double Query(const double *origin, const double *direction, double nearDistance, double farDistance,
             void *polygon, bool next)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c || !origin || !direction)
        return 0.0;
    RlRayTraceState *s = &c->octree;
    if (!s->controls.enabled || s->status)
        return 0.0;
    if (!s->exists && LiRayTraceInitialise() != 0)
        return 0.0;
    if (!s->exists)
        return 0.0;
    RlRayQuery query;
    RlRayQueryInit(&query, s, origin, direction, nearDistance, farDistance);
    query.filter = RlShadowFaceFilter;
    query.leavesPolygon = RlRayTracePolygonOf(c, polygon);
    // A continuing query keeps the stamp of the one it continues; with no
    // query before it takes a new one.
    if (next)
        query.stamp = s->stampCounter;
    const LtNat32 kind = s->currentKind;
    s->currentKind = kRlRayKindShadow;
    const RlRayHandle hit = RlOctreeIntersect(&query);
    s->currentKind = kind;
    if (!hit)
        return 0.0;
    // The blocker is marked where the leaf tests read the marks: a state
    // tracing a lent octree keeps its own stamps and leaves the lent
    // items, which other threads trace at the same time, as they are.
    (s->stamps ? s->stamps[hit >> 3] : RlRayItemGet(s, hit)->stamp) = query.stamp;
    return 1.0;
}

} // namespace

double LiRayTraceShadow(const double *origin, const double *direction, double start, double farDistance,
                        void *polygon)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    const double tolerance = c ? c->octree.controls.startTolerance : 0.0;
    return Query(origin, direction, start + RlRayTraceShadowBias() + tolerance, farDistance, polygon, false);
}

double LiRayTraceShadowNext(const double *origin, const double *direction, double nearDistance,
                            double farDistance, void *polygon)
{
    return Query(origin, direction, nearDistance, farDistance, polygon, true);
}

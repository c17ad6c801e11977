// The sky's hemisphere of spherical triangles and its adaptive sampling at
// shading points (see pr_skyhm.h).
#include "pr_skyhm.h"
#include "pr_pools.h"
#include "liphoto.h"
#include "sh_light.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <utility>
#include <vector>

namespace
{

// The sine of half a degree: a sample nearer the surface's horizon gives
// no light.
constexpr double kHalfDegree = 0.008726535498373935;
// The cosine of 179 degrees, compared with the dot product of up and the surface's direction. The
// sky is dropped just for surfaces facing almost straight down; a vertical wall, at 0, still gets
// samples.
constexpr double kBelowHorizon = -0.9998476951563913;
// Visibility at or below this counts as dark: such roots are left out of the total and the error
// search, and such leaves out of the emitted chain.
constexpr double kVisible = 1e-8;
// The weights of the centre and of one corner. 19/46 + 3 * 9/46 = 1, so an unshadowed triangle
// gets visibility 1 and a constant luminance comes back unchanged.
constexpr double kCentreWeight = 19.0 / 46.0, kVertexWeight = 9.0 / 46.0;
// Caps both the first and the last level whatever the settings say, since a level more means four
// times the triangles.
constexpr LtNat32 kLevelLimit = 9;
// Evaluation outcomes: fully visible, partly visible, dark.
constexpr LtInt32 kLit = 1, kPartly = 2, kDark = 4;

struct Triangle;

// A direction on the sky. Direction, distance and luminance depend on the sky alone and are set
// once by NewSample; the other values belong to one shading point and are rewritten by Evaluate.
struct Sample
{
    // In a centre, the colour is the sample's own radiance only between Evaluate and Estimate.
    // Estimate then replaces it with the light of the whole triangle, which is what the caller
    // receives.
    _LtLightSample sample;
    double luminance;
    double visibility;
    double visibleLuminance;
    double cosine;
    LtInt32 status;
    size_t stamp; // the point it was last evaluated for
};

// A node of the four trees. The active triangles form a cut: a path down from a root meets one
// active triangle, the leaf for this point. What lies below it is kept inactive for later points.
struct Triangle
{
    // Shared with neighbouring triangles and freed through the hemisphere's vertex list, not
    // through the triangle.
    Sample *corners[3];
    // Used by this triangle alone, so it can carry the triangle's light out as a sample.
    Sample *centre;
    // To be followed only when made is true.
    Triangle *children[4];
    Triangle *parent;
    double solidAngle;
    LtNat32 level;
    bool active;
    bool made;
    // The aggregate of the triangle's part of the active cut.
    double visibility;
    double colour[3];
    // Luminance times solid angle. A leaf holds its own error, an inner triangle the largest of
    // its children's, not their sum.
    double error;
    // The index of the child holding that largest error; Choose follows it down to the leaf.
    int worst;
    // Written by Estimate and not by Aggregate, so it describes the current point only in leaves.
    LtInt32 status;
};

// Owns the tree of one sky. A sample is listed either in vertices or in centres, never in both, so
// the tear-down frees it once.
struct Hemisphere
{
    // The module's lists the samples and triangles come from.
    RlProPool samplePool, trianglePool;
    std::vector<Sample *> vertices;
    std::vector<Sample *> centres;
    std::vector<Triangle *> triangles;
    // Keyed by the edge's two end samples. Entries last as long as the hemisphere, so an edge
    // split for one point has its midpoint ready for the next.
    std::map<std::pair<Sample *, Sample *>, Sample *> midpoints;
    Triangle *roots[4] = {};
    // The number of the current shading point. It is raised before the first evaluation, so a
    // stamp of 0 never passes as current.
    size_t point = 0;
    size_t evaluations = 0;
    double sun[3] = {};
    double zenith = 0;
};

Hemisphere *Of(const RlSkyRenderData *data)
{
    return data ? static_cast<Hemisphere *>(data->vertices) : nullptr;
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Unit(double *v)
{
    const double l = std::sqrt(Dot(v, v));
    if (l > 0)
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
}

Sample *NewSample(Hemisphere *h, const RlSkyRenderData *data, const double *direction)
{
    auto *s = RlProPoolNew<Sample>(h->samplePool);
    if (!s)
        return nullptr;
    std::memcpy(s->sample.direction, direction, sizeof s->sample.direction);
    Unit(s->sample.direction);
    // Without a radius the sky is put at 1e30, whose square, 1e60, still fits a double.
    const double far = data->radius > 0 ? data->radius : 1e30;
    s->sample.distance[0] = far;
    s->sample.distance[1] = far * far;
    // Clamping at 0 gives a direction below the horizon the horizon's altitude. The upper clamp,
    // like those for gamma, keeps rounding from pushing the argument past 1, where the result
    // would be undefined.
    const double altitude = std::asin(std::clamp(Dot(data->up, s->sample.direction), 0.0, 1.0));
    const double gamma = std::acos(std::clamp(Dot(h->sun, s->sample.direction), -1.0, 1.0));
    s->luminance = h->zenith * data->relative(altitude, data->sunAltitude, gamma);
    return s;
}

Sample *Vertex(Hemisphere *h, const RlSkyRenderData *data, const double *direction)
{
    Sample *s = NewSample(h, data, direction);
    if (s)
        h->vertices.push_back(s);
    return s;
}

// The sample at the middle of an edge: one for both triangles beside it.
Sample *Midpoint(Hemisphere *h, const RlSkyRenderData *data, Sample *a, Sample *b)
{
    // Ordering the two addresses makes (a, b) and (b, a) the same key; the triangles on either
    // side of an edge can name its ends in opposite order.
    const auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    if (auto found = h->midpoints.find(key); found != h->midpoints.end())
        return found->second;
    double mean[3];
    // The sum is enough: NewSample scales it to unit length, which puts the midpoint on the great
    // circle through a and b.
    for (int i = 0; i < 3; ++i)
        mean[i] = a->sample.direction[i] + b->sample.direction[i];
    Sample *m = Vertex(h, data, mean);
    if (m)
        h->midpoints.emplace(key, m);
    return m;
}

Triangle *NewTriangle(Hemisphere *h, const RlSkyRenderData *data, Sample *a, Sample *b, Sample *c,
                      Triangle *parent)
{
    auto *t = RlProPoolNew<Triangle>(h->trianglePool);
    if (!t)
        return nullptr;
    t->corners[0] = a, t->corners[1] = b, t->corners[2] = c;
    double centre[3];
    for (int i = 0; i < 3; ++i)
        centre[i] = a->sample.direction[i] + b->sample.direction[i] + c->sample.direction[i];
    // The triangle is not listed yet, so it has to go back to its pool here; the tear-down would
    // not find it.
    if (!(t->centre = NewSample(h, data, centre))) {
        RlProPoolDelete(h->trianglePool, t);
        return nullptr;
    }
    h->centres.push_back(t->centre);
    t->parent = parent;
    t->level = parent ? parent->level + 1 : 0;
    t->solidAngle = RlSkySolidAngle(a->sample.direction, b->sample.direction, c->sample.direction);
    h->triangles.push_back(t);
    return t;
}

// One sample's light at the point.
void Evaluate(Hemisphere *h, const RlSkyRenderData *data, const _LtLightContext *request, Sample *s,
              const Triangle *centreOf)
{
    // Stamped before the early returns, so a dark corner is not evaluated again for the next
    // triangle that shares it.
    s->stamp = h->point;
    ++h->evaluations;
    const bool skip = request->noDirection != 0;
    s->cosine = skip ? 1.0 : Dot(s->sample.direction, request->direction);
    // The cosine travels separately as the diffuse factor and is not multiplied into the colour.
    s->sample.diffuse = s->cosine;
    // A horizon vertex lies 1 degree up, so a surface facing up sees it with a cosine of about
    // 0.0175, above the 0.0087 limit, and it counts.
    bool counts = s->cosine > kHalfDegree;
    // With noise on, a centre under the limit still counts if a corner is above it. This reads the
    // corners' cosines, so they must have been evaluated for this point first.
    if (centreOf && !counts && data->noiseOn)
        for (const Sample *v : centreOf->corners)
            counts = counts || v->cosine > kHalfDegree;
    double radiance[3] = {0, 0, 0};
    // A luminance out of range (an intensity near the largest double makes
    // it infinite) gives no light rather than an infinite or undefined one.
    if (!counts || !(s->luminance > 0) || !std::isfinite(s->luminance) ||
        LiPhotoConvertToRadio(s->luminance, data->colourInUse, radiance) != 0 ||
        !std::isfinite(radiance[0]) || !std::isfinite(radiance[1]) || !std::isfinite(radiance[2])) {
        std::memset(s->sample.colour, 0, sizeof s->sample.colour);
        s->visibility = s->visibleLuminance = 0;
        s->status = kDark;
        return;
    }
    double g = 1;
    LtGenericLight light = request->light;
    // The shadow test comes after the horizon and radiance checks, so samples that are dark anyway
    // never reach it.
    if (request->shadows && light && light->shadowEvaluator) {
        auto test = reinterpret_cast<RlLightShadowFunc>(light->shadowEvaluator);
        const double far = s->sample.distance[0];
        // The test works on the sample itself, with a distance just short of the sky. Only the lit
        // flag and the shadow factor are read back; the distance is restored and the colour
        // overwritten below.
        s->sample.colour[0] = s->sample.colour[1] = s->sample.colour[2] = 1;
        s->sample.distance[0] = far - 0.001;
        LtNat32 lit = 1;
        test(light, nullptr, &s->sample, &lit);
        s->sample.distance[0] = far;
        g = lit ? s->sample.shadowFactor : 0;
    }
    // Written as a negation so that an undefined shadow factor is dark too.
    if (!(g > 0)) {
        std::memset(s->sample.colour, 0, sizeof s->sample.colour);
        s->visibility = s->visibleLuminance = 0;
        s->status = kDark;
        return;
    }
    const bool whole = g >= 1;
    s->visibility = whole ? 1 : g;
    s->visibleLuminance = s->visibility * s->luminance;
    s->status = whole ? kLit : kPartly;
    for (int i = 0; i < 3; ++i)
        s->sample.colour[i] = s->visibility * radiance[i];
}

// The triangle's estimate from its centre and corners.
void Estimate(Triangle *t)
{
    const Sample *c = t->centre;
    double V = kCentreWeight * c->visibility, M = kCentreWeight * c->visibleLuminance;
    double C[3];
    for (int i = 0; i < 3; ++i)
        C[i] = kCentreWeight * c->sample.colour[i];
    double highest = c->visibleLuminance, lowest = c->visibleLuminance;
    for (const Sample *v : t->corners) {
        // A dark corner adds nothing to the sums but pulls the lowest value to 0, which raises the
        // error along shadow edges.
        if (v->visibility == 0) {
            lowest = 0;
            continue;
        }
        V += kVertexWeight * v->visibility;
        M += kVertexWeight * v->visibleLuminance;
        for (int i = 0; i < 3; ++i)
            C[i] += kVertexWeight * v->sample.colour[i];
        highest = std::max(highest, v->visibleLuminance);
        lowest = std::min(lowest, v->visibleLuminance);
    }
    if (!(V > 0)) {
        t->error = 0;
        t->visibility = 0;
        std::memset(t->colour, 0, sizeof t->colour);
        std::memset(t->centre->sample.colour, 0, sizeof t->centre->sample.colour);
        t->status = kDark;
        return;
    }
    // The larger distance from the weighted mean to an extreme. With luminance 100 at the centre
    // and two corners and the third dark, M is 37/46 * 100 = 80.4, so the error is 80.4 times the
    // solid angle, not 19.6.
    t->error = t->solidAngle * std::max(highest - M, M - lowest);
    for (int i = 0; i < 3; ++i)
        t->colour[i] = t->centre->sample.colour[i] = t->solidAngle * C[i];
    t->visibility = V;
    // The tolerance is about 0.0003 near 1: a V of 0.9998 still counts as lit, 0.9996 as partly
    // visible. One dark corner gives 0.80, well into partly.
    t->status = std::fabs(V - 1) >= (V + 2) * 0.0001 ? kPartly : kLit;
}

void EvaluateLeaf(Hemisphere *h, const RlSkyRenderData *data, const _LtLightContext *request, Triangle *t)
{
    // Corners shared with a triangle already done for this point are skipped by their stamp.
    for (Sample *v : t->corners)
        if (v->stamp != h->point)
            Evaluate(h, data, request, v, nullptr);
    // Always evaluated anew, since Estimate overwrote its colour the last time. It follows the
    // corners because the noise rule reads their cosines.
    Evaluate(h, data, request, t->centre, t);
    Estimate(t);
}

// An inner triangle's aggregate from its children.
void Aggregate(Triangle *t)
{
    // Leaves keep what Estimate gave them, so AggregateUp may start at a leaf.
    if (t->active || !t->made)
        return;
    double visibility = 0;
    std::memset(t->colour, 0, sizeof t->colour);
    t->error = 0;
    t->worst = 0;
    for (int k = 0; k < 4; ++k) {
        const Triangle *c = t->children[k];
        // Visibility is averaged by solid angle, while colours are simply added because they
        // already contain it.
        visibility += c->visibility * c->solidAngle;
        for (int i = 0; i < 3; ++i)
            t->colour[i] += c->colour[i];
        if (c->error > t->error) {
            t->error = c->error;
            t->worst = k;
        }
    }
    t->visibility = t->solidAngle > 0 ? visibility / t->solidAngle : 0;
}

// Needed after a change to a leaf's error or to the cut: the roots' error and colour steer the
// refinement, and a stale ancestor would send Choose to the wrong leaf.
void AggregateUp(Triangle *t)
{
    for (; t; t = t->parent)
        Aggregate(t);
}

void Deactivate(Triangle *t)
{
    t->active = false;
    if (t->made)
        for (Triangle *c : t->children)
            Deactivate(c);
}

// Splits an active leaf into its four children, made the first time and
// active leaves again later; 0 with changed 0 at the level limit.
LtStatus Split(Hemisphere *h, const RlSkyRenderData *data, Triangle *t, LtNat32 limit, bool *changed)
{
    *changed = false;
    if (t->level >= limit)
        return 0;
    if (!t->made) {
        Sample *a = t->corners[0], *b = t->corners[1], *c = t->corners[2];
        Sample *ab = Midpoint(h, data, a, b), *bc = Midpoint(h, data, b, c), *ca = Midpoint(h, data, c, a);
        if (!ab || !bc || !ca)
            return kRlProNoMemory;
        // Three triangles at the corners and one in the middle, all wound the same way as the
        // parent.
        Sample *const corners[4][3] = {{a, ab, ca}, {ab, b, bc}, {ca, bc, c}, {ab, bc, ca}};
        for (int k = 0; k < 4; ++k)
            if (!(t->children[k] = NewTriangle(h, data, corners[k][0], corners[k][1], corners[k][2], t)))
                return kRlProNoMemory;
        // Set only once four children exist, so no walk follows a partial set. Children made
        // before a failure are already listed in the hemisphere and are freed with it.
        t->made = true;
    }
    t->active = false;
    // Clears the cut an earlier point may have left below the children; otherwise an old active
    // triangle could survive under a new leaf.
    for (Triangle *c : t->children) {
        Deactivate(c);
        c->active = true;
    }
    *changed = true;
    return 0;
}

// Expects t to be active. From the four roots, level 1 gives 16 leaves and level 2 gives 64.
LtStatus SplitDown(Hemisphere *h, const RlSkyRenderData *data, Triangle *t, LtNat32 level)
{
    if (t->level >= level)
        return 0;
    bool changed = false;
    if (LtStatus status = Split(h, data, t, level, &changed))
        return status;
    for (Triangle *c : t->children)
        if (LtStatus status = SplitDown(h, data, c, level))
            return status;
    return 0;
}

template <typename F>
void EachLeaf(Triangle *t, F &&f)
{
    // Stops at the active triangle, so kept descendants are never visited.
    if (t->active) {
        f(t);
        return;
    }
    if (t->made)
        for (Triangle *c : t->children)
            EachLeaf(c, f);
}

double Total(const Hemisphere *h)
{
    double total = 0;
    for (const Triangle *r : h->roots)
        if (r->visibility > kVisible)
            total += LiPhotoConvertToPhoto(r->colour);
    // The floor keeps the refinement limits above 0 for a nearly black sky, so a root without
    // error never asks for a split.
    return std::max(total, 0.1);
}

// None when the four roots are dark; on equal errors the earlier root wins.
Triangle *WorstRoot(const Hemisphere *h)
{
    Triangle *worst = nullptr;
    for (Triangle *r : h->roots)
        if (r->visibility > kVisible && (!worst || r->error > worst->error))
            worst = r;
    return worst;
}

bool NeedsRefining(const Hemisphere *h, const RlSkyRenderData *data)
{
    const Triangle *worst = WorstRoot(h);
    if (!worst)
        return false;
    const double total = Total(h);
    // Both limits must be reached. With a total of 50 and an error bound of 0.01 the error must be
    // at least 0.5; with a bound of 0 the fixed limit still ends refinement below 0.005.
    return worst->error >= total * 0.0001 && worst->error >= total * data->errorBound;
}

// The active leaf to split next, or none: leaves that cannot be split
// lose their error and the choice starts again.
Triangle *Choose(Hemisphere *h, const RlSkyRenderData *data)
{
    for (;;) {
        Triangle *t = WorstRoot(h);
        if (!t || !(t->error > 0))
            return nullptr;
        // An inner triangle's error is its worst child's, so the descent ends at the leaf that
        // gave the root its error.
        while (!t->active && t->made)
            t = t->children[t->worst];
        if (t->level < std::min(data->lastLevel, kLevelLimit) && t->solidAngle >= 1e-8)
            return t;
        // The leaf keeps its light and only stops competing. One leaf loses its error in each
        // pass, so the loop ends.
        t->error = 0;
        AggregateUp(t->parent);
    }
}

void Emit(Hemisphere *h, _LtLightContext *request, _LtLightSample **chain)
{
    _LtLightSample *visible = nullptr;
    for (Triangle *r : h->roots)
        EachLeaf(r, [&](Triangle *t) {
            if (t->visibility > kVisible) {
                // Starts the sample as a chain of its own, dropping a link left from an earlier
                // point. The chain points into the hemisphere's samples: the next point rewrites
                // them and the tear-down frees them.
                t->centre->sample.visible = &t->centre->sample;
                visible = LiLightSampleVisibleAppend(visible, &t->centre->sample);
            }
        });
    *chain = visible;
    request->words[0] = 1;
}

} // namespace

LtStatus RlSkyHemisphereBuild(RlSkyRenderData *data)
{
    if (!data || !data->relative)
        return kRlProBadArgument;
    RlSkyHemisphereDestroy(data);
    auto *h = new (std::nothrow) Hemisphere;
    if (!h)
        return kRlProNoMemory;
    // Stored before the records are made, so that RlSkyHemisphereDestroy can free a build that
    // failed halfway.
    data->vertices = h;
    h->samplePool = RlProPoolOf(kRlSkySampleList);
    h->trianglePool = RlProPoolOf(kRlSkyTriangleList);
    std::memcpy(h->sun, data->sunDirection, sizeof h->sun);
    h->zenith = data->zenithLuminance > 0 ? data->zenithLuminance : data->zenith(data->sunAltitude);
    double corners[5][3];
    RlSkyHemisphereVertices(data, corners);
    Sample *v[5];
    for (int i = 0; i < 5; ++i)
        if (!(v[i] = Vertex(h, data, corners[i])))
            return kRlProNoMemory;
    for (int i = 0; i < 4; ++i) {
        // The index wraps, so the last root closes the ring with vertices 3, 0 and the zenith.
        if (!(h->roots[i] = NewTriangle(h, data, v[i], v[(i + 1) % 4], v[4], nullptr)))
            return kRlProNoMemory;
        data->roots[i] = h->roots[i];
    }
    return 0;
}

void RlSkyHemisphereDestroy(RlSkyRenderData *data)
{
    Hemisphere *h = Of(data);
    if (!h)
        return;
    // Records are freed by the lists kept here, never read: a tear-down
    // of the module may have freed them already.
    for (Triangle *t : h->triangles)
        RlProPoolDelete(h->trianglePool, t);
    for (Sample *s : h->centres)
        RlProPoolDelete(h->samplePool, s);
    for (Sample *s : h->vertices)
        RlProPoolDelete(h->samplePool, s);
    RlProPoolPurge(h->trianglePool);
    RlProPoolPurge(h->samplePool);
    delete h;
    // Makes a second call do nothing and lets a new build start from an empty state.
    data->vertices = nullptr;
    for (void *&r : data->roots)
        r = nullptr;
}

LtStatus LiLightSkySamplesInitialise(_LtLightContext *request, _LtLightSample **chain, RlSkyRenderData *data)
{
    Hemisphere *h = Of(data);
    if (!request || !chain || !h)
        return kRlProBadArgument;
    *chain = nullptr;
    request->words[0] = 0;
    // A surface facing away from the sky is served with no samples, so that
    // no refinement lights it.
    if (!request->noDirection && Dot(data->up, request->direction) < kBelowHorizon) {
        request->words[0] = 1;
        return 0;
    }
    // Makes the stamps of earlier points stale at once, without a walk over the samples.
    ++h->point;
    const LtNat32 first = std::min(data->firstLevel, kLevelLimit);
    for (Triangle *r : h->roots) {
        // The cut is reset to the root before splitting, so refinement done for an earlier point
        // does not carry over, though its triangles are reused.
        Deactivate(r);
        r->active = true;
        if (LtStatus status = SplitDown(h, data, r, first))
            return status;
    }
    for (Triangle *r : h->roots) {
        EachLeaf(r, [&](Triangle *t) { EvaluateLeaf(h, data, request, t); });
        // Inner triangles from the leaves up.
        std::vector<Triangle *> inner;
        std::vector<Triangle *> stack{r};
        while (!stack.empty()) {
            Triangle *t = stack.back();
            stack.pop_back();
            if (!t->active && t->made) {
                inner.push_back(t);
                for (Triangle *c : t->children)
                    stack.push_back(c);
            }
        }
        // A parent enters the list before its children, so going backwards aggregates children
        // first.
        for (auto it = inner.rbegin(); it != inner.rend(); ++it)
            Aggregate(*it);
    }
    bool dark = true, lit = true;
    for (const Triangle *r : h->roots) {
        // The leaves' statuses are combined as bits: lit and dark together give 1 | 4 = 5, which
        // equals neither, so the root counts as mixed.
        LtInt32 status = 0;
        EachLeaf(const_cast<Triangle *>(r), [&](Triangle *t) { status |= t->status; });
        dark = dark && status == kDark;
        lit = lit && status == kLit;
    }
    // Served with an empty chain, as there is nothing to refine.
    if (dark) {
        request->words[0] = 1;
        return 0;
    }
    // Returns with the first word still 0, which leaves the request to RlSkyRefineSolution.
    if (!lit && data->refine && NeedsRefining(h, data))
        return 0;
    Emit(h, request, chain);
    return 0;
}

// Continues from the cut and the stamps that LiLightSkySamplesInitialise left, so it must be
// called with the same request and before another point is started.
LtStatus RlSkyRefineSolution(_LtLightContext *request, _LtLightSample **chain, RlSkyRenderData *data,
                             LtInt32 *changed)
{
    Hemisphere *h = Of(data);
    if (!request || !chain || !h || !changed)
        return kRlProBadArgument;
    *changed = 0;
    const LtNat32 last = std::min(data->lastLevel, kLevelLimit);
    while (NeedsRefining(h, data)) {
        Triangle *t = Choose(h, data);
        if (!t)
            break;
        bool split = false;
        if (LtStatus status = Split(h, data, t, last, &split))
            return status;
        *changed = split ? 1 : 0;
        if (!split) {
            t->error = 0;
            AggregateUp(t->parent);
            continue;
        }
        // Only the new midpoints and the four centres are evaluated; the old corners are current.
        // Children at the last level give up their error, so they cannot keep the loop going.
        for (Triangle *c : t->children) {
            EvaluateLeaf(h, data, request, c);
            if (c->level >= last)
                c->error = 0;
        }
        // Starts at t itself: it is now an inner triangle, and its old estimate has to give way to
        // its children's sums.
        AggregateUp(t);
    }
    Emit(h, request, chain);
    return 0;
}

LtNat32 RlSkyRecordSize(LtNat32 code)
{
    return code == kRlSkyTriangleList ? sizeof(Triangle) : sizeof(Sample);
}

RlSkyHemisphereCounts RlSkyHemisphereCount(const RlSkyRenderData *data)
{
    const Hemisphere *h = Of(data);
    if (!h)
        return {};
    return {h->vertices.size(), h->triangles.size(), h->evaluations};
}

LtStatus RlSkyPrerenderEvaluate(RlSkyRenderData *data)
{
    if (LtStatus status = RlSkyHemisphereBuild(data))
        return status;
    Hemisphere *h = Of(data);
    // The sky seen by a surface facing up, without shadows: split to
    // level 1 and refined to level 3 at most.
    constexpr LtNat32 kPrerenderFirst = 1, kPrerenderLast = 3;
    // The settings are changed in place because the two sampling functions read them from the
    // data; they are put back even when the sampling fails.
    const LtNat32 first = data->firstLevel, last = data->lastLevel, refine = data->refine;
    const double noise = data->noiseOn;
    data->firstLevel = kPrerenderFirst;
    data->lastLevel = kPrerenderLast;
    data->refine = 1;
    data->noiseOn = 0;
    // Cleared, so it has no light and no shadow flag and Evaluate skips the shadow test.
    _LtLightContext request{};
    std::memcpy(request.direction, data->up, sizeof request.direction);
    _LtLightSample *chain = nullptr;
    LtStatus status = LiLightSkySamplesInitialise(&request, &chain, data);
    // A point's samples skip refinement when the whole sky is lit, as it
    // always is here without shadows; the power is refined while the
    // refinement test asks for it all the same, or it would stay the
    // sixteen first triangles' coarse estimate (a few per cent low).
    if (status == 0) {
        LtInt32 changed = 0;
        status = RlSkyRefineSolution(&request, &chain, data, &changed);
    }
    data->firstLevel = first;
    data->lastLevel = last;
    data->refine = refine;
    data->noiseOn = static_cast<LtNat32>(noise);
    std::memset(data->totalPower, 0, sizeof data->totalPower);
    for (const Triangle *r : h->roots)
        for (int i = 0; i < 3; ++i)
            data->totalPower[i] += r->colour[i];
    return status;
}

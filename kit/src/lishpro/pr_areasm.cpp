// The area light's patch trees and their adaptive sampling at shading
// points (see pr_area.h).
#include "pr_area.h"
#include "pr_pools.h"
#include "ligeom.h"
#include "liphoto.h"
#include "sh_light.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

// The working store behind one render data. `vertices` and `patches` own what they list, and
// RlAreaTreeDestroy frees from these two vectors; the maps hold borrowed pointers into them.
// Patches and midpoints stay from one shading point to the next, so a later point that needs the
// same detail reuses them and just evaluates them anew.
struct RlAreaTree
{
    // The module's lists the vertex samples and patches come from.
    RlProPool vertexPool, patchPool;
    // Holds corner samples, edge midpoints and quadrilateral centres alike, since NewVertex
    // appends whatever it makes.
    std::vector<RlAreaVertexSample *> vertices;
    // Vertex samples of the emitter's own vertices come first.
    size_t polygonVertices = 0;
    // From the caller's vertex key to its sample, so that emitter polygons sharing a vertex share
    // one evaluation per shading point.
    std::unordered_map<const void *, RlAreaVertexSample *> byVertex;
    // An edge's midpoint, and the patches on its two sides, by root and
    // unordered corner pair: midpoints are never shared across roots.
    using EdgeKey = std::tuple<size_t, const void *, const void *>;
    std::map<EdgeKey, RlAreaVertexSample *> midpoints;
    // Entries stay when a patch is split: its halves are filed under new corner pairs, and the
    // coarse edge can still be found by climbing from a finer patch.
    std::map<EdgeKey, std::pair<RlAreaPatch *, RlAreaPatch *>> edges;
    std::vector<RlAreaPatch *> patches;
    // Number of the current shading point, raised at the start of each sampling. Patches and
    // vertices stamped with an older number count as inactive or unevaluated at once, with no walk
    // over the tree to reset them. Zero is kept for "inactive".
    size_t point = 0;
    // The two evaluation counters run over the tree's whole life and are read by RlAreaTreeCount;
    // no decision in the sampling depends on them.
    size_t vertexEvaluations = 0;
    size_t patchEvaluations = 0;
};

namespace
{

// Least cosine that counts as facing: a direction must rise about 0.01 degree above the surface.
// It keeps grazing samples, whose sign is mostly rounding, from counting as visible.
constexpr double kHorizon = 0.0001745329243133368;
// The split limit lies above four times `kZero` on purpose. A patch of area 5e-10 gives children
// of about 1.25e-10, which MakeChild still accepts; a limit of 1e-10 would give children it
// refuses.
constexpr double kZero = 1e-10, kSmallestSplit = 5e-10;
// The values 1, 2 and 4 are separate bits, so the results of many patches can be joined with OR: a
// union equal to `kDark` means that every patch was dark, one equal to `kLit` that every patch was
// fully lit.
constexpr LtInt32 kLit = kRlAreaSampleLit, kPartly = kRlAreaSamplePartly, kDark = kRlAreaSampleDark;
// The most patches one render data grows. A document's level of detail can
// ask for patches far below a millimetre over a whole emitter (four to the
// fifteenth in one tree); beyond this count splits are refused, so that
// time and memory per light stay bounded whatever the settings.
constexpr size_t kMostPatches = size_t(1) << 18;

// Gives null when the allowance of RlAreaAllocationAllowed is used up as well as when the pool has
// nothing to give, so callers handle both as memory running out.
template <typename T>
T *Allocate(const RlProPool &pool)
{
    return RlAreaAllocationAllowed() ? RlProPoolNew<T>(pool) : nullptr;
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double Distance(const double *a, const double *b)
{
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(Dot(d, d));
}

// Ordering the two pointers makes the key the same from both sides: one patch walks the edge from
// a to b, its neighbour from b to a. The root number in front keeps patches of different roots
// from being neighbours, even where they share corner samples.
RlAreaTree::EdgeKey Key(size_t root, const void *a, const void *b)
{
    return a < b ? RlAreaTree::EdgeKey{root, a, b} : RlAreaTree::EdgeKey{root, b, a};
}

// The stamp alone decides; the test against 0 keeps a deactivated patch inactive even while the
// tree's point number is still 0.
bool Active(const RlAreaRenderData *data, const RlAreaPatch *p)
{
    return p->activeStamp != 0 && p->activeStamp == data->tree->point;
}

void Activate(RlAreaRenderData *data, RlAreaPatch *p)
{
    p->activeStamp = data->tree->point;
    // The flag follows the stamp but can outlast it: a patch active at an earlier point keeps the
    // flag set. Test with Active, not with this bit.
    p->flags |= kRlPatchActive;
}

void Deactivate(RlAreaPatch *p)
{
    p->activeStamp = 0;
    p->flags &= ~kRlPatchActive;
}

bool Leaf(const RlAreaPatch *p)
{
    return (p->flags & kRlPatchLeaf) != 0;
}

// Which edges of each child lie on the parent's edge of the same index.
bool OnParentEdge(const RlAreaPatch *child, LtNat32 edge)
{
    // Rows follow the corner order SplitPatch gives the children, and must change with it. Child 1
    // has the corners m[0], c[1], m[1], centre: its edges 0 and 1 are halves of the parent's edges
    // 0 and 1, while edges 2 and 3 run through the interior, hence true, true, false, false.
    static const bool kQuadrilateral[4][4] = {{false, true, true, false},
                                              {true, true, false, false},
                                              {true, false, false, true},
                                              {false, false, true, true}};
    // The last row is the middle triangle, whose three edges all lie inside the parent.
    static const bool kTriangle[4][3] = {
        {false, true, true}, {true, true, false}, {true, false, true}, {false, false, false}};
    const LtNat32 index = child->flags & kRlPatchChildIndex;
    return child->cornerCount == 4 ? kQuadrilateral[index][edge] : kTriangle[index][edge % 3];
}

void RegisterEdges(RlAreaTree *tree, RlAreaPatch *p)
{
    for (LtNat32 k = 0; k < p->cornerCount; ++k) {
        // A key seen for the first time gets a pair of null pointers. The first patch on the edge
        // takes the first place and the next one the second; an edge on the rim of its root keeps
        // the second place empty.
        auto &slot = tree->edges[Key(p->root, p->corners[k], p->corners[(k + 1) % p->cornerCount])];
        (slot.first ? slot.second : slot.first) = p;
    }
}

// ---- Geometry and evaluation of samples ----------------------------------------

struct Point
{
    const _LtLightContext *request;
    const double *P;
    const double *N;
    bool noNormal;
};

// The result borrows the request's position and direction, so it must not be used after the
// request is gone.
Point PointOf(const _LtLightContext *request)
{
    return {request, request->point, request->direction, request->noDirection != 0};
}

// Direction, distances and the cosine at the receiver from the point to a
// target; the emitter's cosine against its normal.
void Geometry(const Point &at, _LtLightSample &s, double &inverse, const double *target, const double *normal,
              double &emitterCosine)
{
    double v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = target[i] - at.P[i];
    const double squared = Dot(v, v), d = std::sqrt(squared);
    if (d > kZero) {
        inverse = 1 / d;
        for (int i = 0; i < 3; ++i)
            s.direction[i] = v[i] * inverse;
        s.distance[0] = d;
        s.distance[1] = squared;
        // Without a receiver normal every direction counts as met head on, so the horizon tests
        // pass and no light is lost to the angle.
        s.diffuse = at.noNormal ? 1.0 : Dot(s.direction, at.N);
        // The direction runs from the point towards the emitter, so it is negated: the cosine is
        // positive where the emitter's normal turns towards the point.
        emitterCosine = -Dot(s.direction, normal);
    } else {
        // The point lies on the target and no direction exists. A zero cosine fails the horizon
        // test, and the huge inverse stands in for a division by zero.
        std::memset(s.direction, 0, sizeof s.direction);
        s.distance[0] = s.distance[1] = 0;
        s.diffuse = 0;
        inverse = 1e20;
        emitterCosine = 0;
    }
}

void VertexGeometry(const Point &at, RlAreaVertexSample *v)
{
    Geometry(at, v->sample, v->inverseDistance, v->position, v->normal, v->cosine);
}

void PatchGeometry(const Point &at, RlAreaPatch *p)
{
    Geometry(at, p->sample, p->inverseDistance, p->centre, p->plane, p->cosine);
    // Distance over size measures how small the patch looks: size 2 at distance 4 gives 2, and a
    // small ratio means a large patch seen from close by. It is compared with `minLodRatio` and
    // `maxLodRatio`, so this must have run for the current point before a split is decided.
    p->ratio = p->size > kZero ? p->sample.distance[0] / p->size : 1e20;
}

// A random point of the patch from weights drawn for its corners.
void RandomPoint(const RlAreaPatch *p, double out[3])
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        // Weights divided by their sum are non-negative and add up to 1, so the point lies inside
        // the convex patch. A sum too near zero, or not a number, is drawn again; after 64 such
        // draws the centre serves.
        double w[4], sum = 0;
        for (LtNat32 k = 0; k < p->cornerCount; ++k)
            sum += (w[k] = LiRandomFloat());
        if (!(sum >= kZero))
            continue;
        std::memset(out, 0, 3 * sizeof(double));
        for (LtNat32 k = 0; k < p->cornerCount; ++k)
            for (int i = 0; i < 3; ++i)
                out[i] += w[k] / sum * p->corners[k]->position[i];
        return;
    }
    std::memcpy(out, p->centre, 3 * sizeof(double));
}

// The light one sample gives the point: its colour and visibility, and the
// result 1 lit, 2 partly lit or 4 dark.
LtInt32 EvaluateSample(const RlAreaRenderData *data, const Point &at, _LtLightSample &s, double emitterCosine,
                       RlAreaPatch *patch, double &visibility)
{
    auto dark = [&]() {
        std::memset(s.colour, 0, sizeof s.colour);
        visibility = 0;
        return kDark;
    };
    // For a patch sampled with noise, one corner above the horizon is enough even when the centre
    // lies below it, since the random point may fall on the visible part. This reads the corners'
    // cosines, so the corners must be evaluated before their patch.
    bool faces = s.diffuse > kHorizon;
    if (!faces && patch && data->noise)
        for (LtNat32 k = 0; k < patch->cornerCount; ++k)
            faces = faces || patch->corners[k]->sample.diffuse > kHorizon;
    double e[3];
    if (!faces || !RlAreaEmission(data, s.direction, emitterCosine, e))
        return dark();
    const _LtLightContext *request = at.request;
    double v = 1;
    if (request->shadows) {
        // Vertex samples come without a patch and are always tested at their own position. The
        // order of the conditions also means that no random number is drawn while noise is off.
        if (!patch || !data->noise || LiRandomFloat() >= data->noiseFactor) {
            v = RlAreaSampleShadow(request, s);
        } else {
            double u[3];
            double squared = 0;
            for (int attempt = 0; attempt < 64; ++attempt) {
                double q[3];
                RandomPoint(patch, q);
                for (int i = 0; i < 3; ++i)
                    u[i] = q[i] - at.P[i];
                squared = Dot(u, u);
                if (std::sqrt(squared) >= kZero)
                    break;
            }
            const double facing = at.noNormal ? 1.0 : Dot(at.N, u);
            if (!(facing > kHorizon) || !(std::sqrt(squared) >= kZero)) {
                v = 0;
                s.distance[0] = 1.0;
            } else {
                const double d = std::sqrt(squared);
                for (int i = 0; i < 3; ++i)
                    s.direction[i] = u[i] / d;
                s.distance[0] = d;
                s.distance[1] = squared;
                // Direction, distance and inverse now describe the random point, so the sample
                // stays consistent and FoldChildren can find that point again. The patch's `ratio`
                // keeps measuring to the centre, which leaves the split decisions free of noise.
                patch->inverseDistance = 1 / d;
                s.diffuse = at.noNormal ? 1.0 : Dot(s.direction, at.N);
                v = RlAreaSampleShadow(request, s);
            }
        }
    }
    return RlAreaSampleLight(request, s, e, v, visibility);
}

// A corner is shared by up to several patches, and the stamp makes it cost one shadow test per
// shading point. It is set before the work, so a second call at the same point returns at once
// with the result in place.
void EvaluateVertex(RlAreaRenderData *data, const Point &at, RlAreaVertexSample *v)
{
    if (v->stamp == data->tree->point)
        return;
    v->stamp = data->tree->point;
    ++data->tree->vertexEvaluations;
    VertexGeometry(at, v);
    v->result = EvaluateSample(data, at, v->sample, v->cosine, nullptr, v->visibility);
}

// The patch's estimate from its corners and its own sample.
LtInt32 Estimate(RlAreaRenderData *data, RlAreaPatch *p)
{
    const bool triangle = p->cornerCount == 3;
    // The weights add up to 1: four corners at 1/6 and the own sample at 1/3 for a quadrilateral,
    // three at 0.19565 and one at 0.41304 for a triangle. A patch seen whole therefore gets
    // visibility 1.
    const double wc = triangle ? 0.1956521739130435 : 0.16666666666666666;
    const double wp = triangle ? 0.41304347826086957 : 0.3333333333333333;
    double cornerV = 0, cornerY = 0, cornerC[3] = {0, 0, 0};
    double largest = 0, smallest = 0;
    bool any = false, zero = false;
    auto take = [&](const double *colour, double visibility, double *sumV, double *sumY, double *sumC) {
        if (visibility == 0) {
            // A hidden sample adds nothing to the sums but pulls the smallest brightness to 0.
            // `zero` remembers this for the case where the first visible sample comes later.
            smallest = 0;
            zero = true;
            return;
        }
        double c[3];
        // The filter goes in before the brightness is taken, so the error measures the colour that
        // will be emitted.
        for (int i = 0; i < 3; ++i)
            c[i] = data->colourFiltering ? colour[i] * p->filter[i] : colour[i];
        const double Y = LiPhotoConvertToPhoto(c);
        *sumV += visibility;
        *sumY += Y;
        for (int i = 0; i < 3; ++i)
            sumC[i] += c[i];
        if (!any) {
            largest = Y;
            smallest = zero ? 0 : Y;
            any = true;
        } else if (Y > largest) {
            largest = Y;
        } else if (Y < smallest) {
            smallest = Y;
        }
    };
    for (LtNat32 k = 0; k < p->cornerCount; ++k)
        take(p->corners[k]->sample.colour, p->corners[k]->visibility, &cornerV, &cornerY, cornerC);
    double ownV = 0, ownY = 0, ownC[3] = {0, 0, 0};
    take(p->pointColour, p->pointVisibility, &ownV, &ownY, ownC);
    double V = wp * ownV, Y = wp * ownY, C[3];
    for (int i = 0; i < 3; ++i)
        C[i] = wp * ownC[i];
    if (cornerV > 0) {
        V += wc * cornerV;
        Y += wc * cornerY;
        for (int i = 0; i < 3; ++i)
            C[i] += wc * cornerC[i];
    }
    if (V > 0) {
        // The error is the largest deviation of a sample from the mean, times the area. A
        // quadrilateral with brightness 6 at three corners and its own sample and one dark corner
        // has Y = 2 + 3 = 5; the dark corner is furthest off, so the error is 5 times the area and
        // the visibility 5/6.
        p->error = p->area * std::max(largest - Y, Y - smallest);
        p->visibility = V;
        // The colour becomes the total over the patch's area, no longer a colour per area. That is
        // why parents may simply add up their children's colours, and why the point's own colour
        // is kept apart in `pointColour`.
        for (int i = 0; i < 3; ++i)
            p->sample.colour[i] = p->area * C[i];
        // The tolerance, about 0.00003 near 1, absorbs the rounding of the weights so that a fully
        // visible patch is not taken for a partly lit one and refined for nothing.
        return std::fabs(V - 1) < (V + 2) * 0.00001 ? kLit : kPartly;
    }
    p->error = 0;
    p->visibility = 0;
    std::memset(p->sample.colour, 0, sizeof p->sample.colour);
    return kDark;
}

// The patch's own sample at the point, then its estimate.
LtInt32 EvaluatePatch(RlAreaRenderData *data, const Point &at, RlAreaPatch *p)
{
    ++data->tree->patchEvaluations;
    // Corners first: with noise, the patch's own horizon test reads their cosines, and Estimate
    // reads their colours and visibility.
    for (LtNat32 k = 0; k < p->cornerCount; ++k)
        EvaluateVertex(data, at, p->corners[k]);
    PatchGeometry(at, p);
    EvaluateSample(data, at, p->sample, p->cosine, p, p->pointVisibility);
    // Saved here because Estimate overwrites `sample.colour` with the total of the patch, and
    // FoldChildren may run Estimate again from the saved value.
    std::memcpy(p->pointColour, p->sample.colour, sizeof p->pointColour);
    return p->result = Estimate(data, p);
}

// The largest error of the children (whatever their visibility, or only
// of those that are not dark) into the patch, with that child's index.
void FoldError(RlAreaPatch *p, bool litOnly)
{
    double error = 0;
    LtNat32 worst = 0;
    bool first = true;
    for (LtNat32 k = 0; k < 4; ++k) {
        const RlAreaPatch *c = p->children[k];
        if (litOnly && c->visibility == 0)
            continue;
        // The first child considered is taken whatever its error, so that with `litOnly` the index
        // names a child that is not dark even when the errors are 0. With no child considered the
        // error is 0 and the index 0.
        if (first || c->error > error) {
            error = c->error;
            worst = k;
            first = false;
        }
    }
    p->error = error;
    // The index sits in two flag bits and is the signpost LiLightAreaRefineSolution follows from a
    // root down to the patch to split.
    p->flags = (p->flags & ~(0x3u << kRlPatchWorstShift)) | (worst << kRlPatchWorstShift);
}

// Culled, hidden and error-free roots are passed over. When none is left the result is null, which
// is what ends the refinement loop; of equal errors the earlier root wins.
RlAreaPatch *SearchWorstRoot(RlAreaRenderData *data)
{
    RlAreaPatch *worst = nullptr;
    for (size_t r = 0; r < data->rootCount; ++r) {
        RlAreaPatch *root = data->roots[r];
        if (root->flags & kRlPatchCulled || !(root->visibility > kZero) || !(root->error > 0))
            continue;
        if (!worst || root->error > worst->error)
            worst = root;
    }
    return data->worstRoot = worst;
}

// Carries a change of the patch's colour and visibility to its ancestors,
// whose errors become their children's largest.
void Climb(RlAreaRenderData *data, RlAreaPatch *p, const double oldColour[3], double oldVisibility)
{
    // Ancestors get the change added, so their other children need not be read again. Colours are
    // totals and take the full difference; visibility is a mean over area and takes its share: a
    // patch of area 1 going from 0.5 to 1 raises an ancestor of area 4 by 0.125.
    double dc[3];
    for (int i = 0; i < 3; ++i)
        dc[i] = p->sample.colour[i] - oldColour[i];
    const double dv = p->visibility - oldVisibility;
    RlAreaPatch *a = p->parent;
    RlAreaPatch *root = p;
    for (; a; a = a->parent) {
        for (int i = 0; i < 3; ++i)
            a->sample.colour[i] += dc[i];
        if (a->area > 0)
            a->visibility += p->area * dv / a->area;
        FoldError(a, false);
        root = a;
    }
    // The worst root's error may have dropped below another's, which calls for a full search. Any
    // other root can just be compared with the present worst.
    if (root == data->worstRoot)
        SearchWorstRoot(data);
    else if (data->worstRoot == nullptr || root->error > data->worstRoot->error)
        if (!(root->flags & kRlPatchCulled) && root->visibility > kZero && root->error > 0)
            data->worstRoot = root;
}

// Carries errors alone, for a patch that was given up: its light is unchanged, so colours and
// visibility above it still hold.
void FoldErrorsUp(RlAreaRenderData *data, RlAreaPatch *p)
{
    for (RlAreaPatch *a = p->parent; a; a = a->parent)
        FoldError(a, false);
    SearchWorstRoot(data);
}

// The child of p that holds the point q of p's plane.
RlAreaPatch *ChildHolding(RlAreaPatch *p, const double q[3])
{
    RlAreaPatch *best = p->children[0];
    double nearest = 1e300;
    for (RlAreaPatch *c : p->children) {
        bool inside = true;
        for (LtNat32 k = 0; k < c->cornerCount && inside; ++k) {
            const double *a = c->corners[k]->position, *b = c->corners[(k + 1) % c->cornerCount]->position;
            const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double r[3] = {q[0] - a[0], q[1] - a[1], q[2] - a[2]};
            const double x[3] = {e[1] * r[2] - e[2] * r[1], e[2] * r[0] - e[0] * r[2],
                                 e[0] * r[1] - e[1] * r[0]};
            // The point is inside when it lies on the inner side of each edge, which relies on
            // corners running counter-clockwise about the plane's normal. The small negative bound
            // lets points on a shared edge count as inside; the first child that takes them wins.
            inside = Dot(x, p->plane) >= -1e-12;
        }
        if (inside)
            return c;
        // Rounding, or a sample off the patch, can leave the point outside all four; the child
        // with the nearest centre then stands in.
        const double d = Distance(c->centre, q);
        if (d < nearest)
            nearest = d, best = c;
    }
    return best;
}

// The children evaluated and folded into their parent.
void FoldChildren(RlAreaRenderData *data, RlAreaPatch *p, const Point &at)
{
    // The values before the split are kept for two uses: to see whether the parent knew of a
    // shadow edge, and to give Climb the difference to pass upwards.
    double oldColour[3];
    std::memcpy(oldColour, p->sample.colour, sizeof oldColour);
    const double oldVisibility = p->visibility;
    auto sums = [&]() {
        std::memset(p->sample.colour, 0, sizeof p->sample.colour);
        double v = 0;
        for (RlAreaPatch *c : p->children) {
            for (int i = 0; i < 3; ++i)
                p->sample.colour[i] += c->sample.colour[i];
            if (p->area > 0)
                v += c->visibility * c->area / p->area;
        }
        p->visibility = v;
        FoldError(p, true);
    };
    sums();
    // Example: the parent had visibility 0.83 and all four children come out at 1. The shadow it
    // had found would vanish, so its sample is handed down instead of being dropped.
    const bool wasPartly = oldVisibility > 0 && oldVisibility < 1;
    if (wasPartly && (p->visibility <= 0 || p->visibility >= 1)) {
        // The parent's sample saw a shadow edge its children missed: it
        // goes on as the sample of the child that holds its point.
        double q[3];
        for (int i = 0; i < 3; ++i)
            q[i] = at.P[i] + p->sample.direction[i] * p->sample.distance[0];
        RlAreaPatch *c = ChildHolding(p, q);
        std::memcpy(c->sample.direction, p->sample.direction, sizeof c->sample.direction);
        c->sample.distance[0] = p->sample.distance[0];
        c->sample.distance[1] = p->sample.distance[1];
        c->sample.diffuse = p->sample.diffuse;
        c->inverseDistance = p->inverseDistance;
        c->cosine = p->cosine;
        c->pointVisibility = p->pointVisibility;
        const double share = p->area > 0 ? c->area / p->area : 0;
        bool allDark = true;
        for (RlAreaPatch *k : p->children)
            allDark = allDark && k->visibility == 0;
        if (allDark) {
            // With every child dark, the chosen child takes the parent's former light in
            // proportion to its area, a quarter for a child of a quarter of the area, and keeps
            // the former visibility so that it is not dropped as dark.
            for (int i = 0; i < 3; ++i)
                c->pointColour[i] = c->sample.colour[i] = oldColour[i] * share;
            c->visibility = oldVisibility;
            c->error = p->error * share;
        } else {
            std::memcpy(c->pointColour, p->pointColour, sizeof c->pointColour);
            // The child's corners are still valid for this point, so its estimate is made again
            // with the parent's sample in place of its own.
            c->result = Estimate(data, c);
        }
        // The chosen child has changed, so the parent's totals are stale and are taken a second
        // time before Climb compares them with the old ones.
        sums();
    }
    Climb(data, p, oldColour, oldVisibility);
}

// Gives new or reused children their ratio for this point, which the level-of-detail test reads
// before any of them is evaluated.
void MakeChildGeometry(const RlAreaRenderData *, const Point &at, RlAreaPatch *p)
{
    for (RlAreaPatch *c : p->children)
        PatchGeometry(at, c);
}

RlAreaVertexSample *NewVertex(RlAreaTree *tree, const double position[3], const double normal[3],
                              const double colour[3])
{
    auto *v = Allocate<RlAreaVertexSample>(tree->vertexPool);
    if (!v)
        return nullptr;
    std::memcpy(v->position, position, sizeof v->position);
    std::memcpy(v->normal, normal, sizeof v->normal);
    std::memcpy(v->colour, colour, sizeof v->colour);
    // Outside the range 0 to 1, so a vertex not yet evaluated cannot be mistaken for a dark or lit
    // one.
    v->visibility = -1;
    tree->vertices.push_back(v);
    return v;
}

// The vertex between a and b (the mean of the corners when c and d are
// given too) with the mean normal and colour.
RlAreaVertexSample *Interpolate(RlAreaTree *tree, RlAreaVertexSample *const *from, LtNat32 count)
{
    if (count != 2 && count != 4)
        return nullptr;
    double position[3] = {0, 0, 0}, normal[3] = {0, 0, 0}, colour[3] = {0, 0, 0};
    const double w = 1.0 / count;
    for (LtNat32 k = 0; k < count; ++k)
        for (int i = 0; i < 3; ++i) {
            position[i] += w * from[k]->position[i];
            normal[i] += w * from[k]->normal[i];
            colour[i] += w * from[k]->colour[i];
        }
    // A mean of unit normals that differ is shorter than 1 and must be stretched back, or the
    // cosines would come out too small. Opposed normals cancel to zero and are left so.
    const double l = std::sqrt(Dot(normal, normal));
    if (l > 0)
        for (double &n : normal)
            n /= l;
    return NewVertex(tree, position, normal, colour);
}

// The patch across the edge gets the very same vertex when it is split, so the midpoint is
// evaluated once per point and the half edges match by pointer. A failed allocation is not filed,
// so a later split tries again.
RlAreaVertexSample *Midpoint(RlAreaTree *tree, size_t root, RlAreaVertexSample *a, RlAreaVertexSample *b)
{
    const auto key = Key(root, a, b);
    if (auto found = tree->midpoints.find(key); found != tree->midpoints.end())
        return found->second;
    RlAreaVertexSample *const pair[2] = {a, b};
    RlAreaVertexSample *m = Interpolate(tree, pair, 2);
    if (m)
        tree->midpoints.emplace(key, m);
    return m;
}

// A child over its corners: none when its area or size is not above
// 1e-10 (zero), or when memory runs out (noMemory set).
RlAreaPatch *MakeChild(RlAreaTree *tree, RlAreaPatch *parent, RlAreaVertexSample *const *corners,
                       LtNat32 count, LtNat32 index, LtNat32 shape, bool *noMemory)
{
    double centre[3] = {0, 0, 0};
    for (LtNat32 k = 0; k < count; ++k)
        for (int i = 0; i < 3; ++i)
            centre[i] += corners[k]->position[i];
    const double mean = count == 3 ? 0.3333333333 : 0.25;
    for (double &c : centre)
        c *= mean;
    // Adds to `out` instead of replacing it, so that the two triangles of a quadrilateral can be
    // summed.
    auto cross = [](const double *o, const double *a, const double *b, double *out) {
        const double u[3] = {a[0] - o[0], a[1] - o[1], a[2] - o[2]},
                     v[3] = {b[0] - o[0], b[1] - o[1], b[2] - o[2]};
        out[0] += u[1] * v[2] - u[2] * v[1];
        out[1] += u[2] * v[0] - u[0] * v[2];
        out[2] += u[0] * v[1] - u[1] * v[0];
    };
    double n[3] = {0, 0, 0};
    cross(corners[0]->position, corners[1]->position, corners[2]->position, n);
    // The second triangle closes the quadrilateral. For a unit square each cross product has
    // length 1, the sum has length 2, and half of it gives the area 1.
    if (count == 4)
        cross(corners[2]->position, corners[3]->position, corners[0]->position, n);
    LtFloat area = std::sqrt(Dot(n, n)) / 2;
    // The area goes into the scaled unit used for emission. The size stays unscaled like the
    // sample distances, so that their ratio has no unit.
    LiUnitsSquareScale(&area);
    double size = 0;
    for (LtNat32 a = 0; a < count; ++a)
        for (LtNat32 b = a + 1; b < count; ++b)
            size = std::max(size, Distance(corners[a]->position, corners[b]->position));
    // Leaves `noMemory` alone, so SplitPatch treats a degenerate child as a refused split and not
    // as a failure.
    if (!(area > kZero) || !(size > kZero))
        return nullptr;
    auto *c = Allocate<RlAreaPatch>(tree->patchPool);
    if (!c) {
        *noMemory = true;
        return nullptr;
    }
    c->cornerCount = count;
    std::memcpy(c->corners, corners, count * sizeof corners[0]);
    std::memcpy(c->centre, centre, sizeof centre);
    c->area = area;
    c->size = size;
    std::memcpy(c->plane, parent->plane, sizeof c->plane);
    c->parent = parent;
    c->root = parent->root;
    // A filter that comes from the material is the same over the whole surface and is inherited;
    // otherwise it is the mean of the corner colours, and so grows finer with each split.
    c->materialFilter = parent->materialFilter;
    for (int i = 0; i < 3; ++i) {
        c->filter[i] = 0;
        for (LtNat32 k = 0; k < count; ++k)
            c->filter[i] += corners[k]->colour[i] * mean;
        if (c->materialFilter)
            c->filter[i] = parent->filter[i];
    }
    c->flags = kRlPatchLeaf | shape | index | ((RlAreaPatchLevel(parent) + 1) << kRlPatchLevelShift);
    return c;
}

// The finiteness test is needed as well: an area that is not a number would pass the comparison
// with the smallest split.
bool CanSplit(const RlAreaPatch *p)
{
    return RlAreaPatchLevel(p) < kRlPatchLevelLimit && !(p->area < kSmallestSplit) && std::isfinite(p->area);
}

// Declared early because it and SplitCoarserNeighbours call each other. The recursion ends since
// each step goes to a patch of a strictly lower level.
LtStatus SplitPatch(RlAreaRenderData *data, RlAreaPatch *p, const Point *at, bool evaluate, bool *split);

// Splits every coarser active neighbour of p first.
LtStatus SplitCoarserNeighbours(RlAreaRenderData *data, RlAreaPatch *p, const Point *at, bool evaluate)
{
    for (LtNat32 k = 0; k < p->cornerCount; ++k) {
        RlAreaPatch *q = RlAreaPatchNeighbour(data, p, k);
        // Keeps active neighbours within one level of each other where the splits are allowed.
        // Whether the neighbour was really split is not looked at: a refusal there does not stop
        // the split of p.
        if (q && RlAreaPatchLevel(q) < RlAreaPatchLevel(p) && Active(data, q)) {
            bool done = false;
            if (LtStatus status = SplitPatch(data, q, at, evaluate, &done))
                return status;
        }
    }
    return 0;
}

LtStatus SplitPatch(RlAreaRenderData *data, RlAreaPatch *p, const Point *at, bool evaluate, bool *split)
{
    *split = false;
    RlAreaTree *tree = data->tree;
    if (Leaf(p)) {
        // A refusal is not an error: the status is 0 and `split` stays false, and the caller goes
        // on with the patch as it is. Room for all four children is asked for, as they are made
        // together or not at all.
        if (!CanSplit(p) || tree->patches.size() + 4 > kMostPatches)
            return 0;
        if (LtStatus status = SplitCoarserNeighbours(data, p, at, evaluate))
            return status;
        RlAreaVertexSample *m[4] = {}, *centre = nullptr;
        // Vertices already made belong to the tree, so a failure further on needs no clean-up of
        // them and a later attempt finds the midpoints again.
        for (LtNat32 k = 0; k < p->cornerCount; ++k)
            if (!(m[k] = Midpoint(tree, p->root, p->corners[k], p->corners[(k + 1) % p->cornerCount])))
                return kRlProNoMemory;
        RlAreaVertexSample *const *c = p->corners;
        // The centre is not filed like a midpoint, since it lies inside p and no neighbour will
        // ask for it.
        if (p->cornerCount == 4 && !(centre = Interpolate(tree, c, 4)))
            return kRlProNoMemory;
        RlAreaVertexSample *corners[4][4];
        LtNat32 shapes[4];
        const LtNat32 shape = p->flags & kRlPatchShape;
        if (p->cornerCount == 4) {
            // Each child keeps the parent's turning sense and its edge numbering: a half of the
            // parent's edge k is edge k of the child. OnParentEdge and the climb in
            // RlAreaPatchNeighbour depend on both.
            RlAreaVertexSample *const table[4][4] = {{centre, m[1], c[2], m[2]},
                                                     {m[0], c[1], m[1], centre},
                                                     {c[0], m[0], centre, m[3]},
                                                     {m[3], centre, m[2], c[3]}};
            std::memcpy(corners, table, sizeof corners);
            std::fill(shapes, shapes + 4, 0u);
        } else {
            const bool upright = shape != kRlPatchInverted;
            RlAreaVertexSample *const table[4][4] = {
                {m[2], m[1], c[2], nullptr},
                {m[0], c[1], m[1], nullptr},
                {c[0], m[0], m[2], nullptr},
                {upright ? m[0] : m[2], upright ? m[1] : m[0], upright ? m[2] : m[1], nullptr}};
            std::memcpy(corners, table, sizeof corners);
            const LtNat32 same = upright ? kRlPatchUpright : kRlPatchInverted;
            const LtNat32 other = upright ? kRlPatchInverted : kRlPatchUpright;
            shapes[0] = shapes[1] = shapes[2] = same;
            shapes[3] = other;
        }
        RlAreaPatch *children[4] = {};
        bool noMemory = false;
        for (LtNat32 k = 0; k < 4; ++k) {
            children[k] = MakeChild(tree, p, corners[k], p->cornerCount, k, shapes[k], &noMemory);
            if (!children[k]) {
                // The children made so far are not yet in the tree, so they are given back here:
                // if child 2 fails, children 0 and 1 go. The patch remains an intact leaf.
                for (LtNat32 j = 0; j < k; ++j)
                    RlProPoolDelete(tree->patchPool, children[j]);
                return noMemory ? kRlProNoMemory : 0;
            }
        }
        // Begins once all four exist, so the tree never holds a patch with some of its children
        // missing.
        for (LtNat32 k = 0; k < 4; ++k) {
            p->children[k] = children[k];
            tree->patches.push_back(children[k]);
            RegisterEdges(tree, children[k]);
        }
        p->flags &= ~kRlPatchLeaf;
    } else {
        // The children date from an earlier shading point and are used again. Nothing is allocated
        // for p itself, but the neighbours must still be brought to the level this point needs.
        if (LtStatus status = SplitCoarserNeighbours(data, p, at, evaluate))
            return status;
    }
    // The cut moves down one level here: p leaves it and its four children enter, so the active
    // patches go on covering the surface once.
    Deactivate(p);
    for (RlAreaPatch *c : p->children)
        Activate(data, c);
    *split = true;
    if (at) {
        MakeChildGeometry(data, *at, p);
        if (evaluate) {
            for (RlAreaPatch *c : p->children)
                EvaluatePatch(data, *at, c);
            FoldChildren(data, p, *at);
        }
    }
    return 0;
}

// ---- The cut and the visible list ---------------------------------------------

void ActiveCut(const RlAreaRenderData *data, RlAreaPatch *p, std::vector<RlAreaPatch *> &out)
{
    // Stops at the first active patch on the way down, so children left from other points are not
    // reached. A leaf that is not active adds nothing.
    if (Active(data, p)) {
        out.push_back(p);
        return;
    }
    if (!Leaf(p))
        for (RlAreaPatch *c : p->children)
            ActiveCut(data, c, out);
}

// The same walk as ActiveCut with a call in place of the list, which spares an allocation at each
// shading point.
template <typename F>
void EachActive(const RlAreaRenderData *data, RlAreaPatch *p, F &&f)
{
    if (Active(data, p)) {
        f(p);
        return;
    }
    if (!Leaf(p))
        for (RlAreaPatch *c : p->children)
            EachActive(data, c, f);
}

void Emit(RlAreaRenderData *data, _LtLightContext *request, _LtLightSample **slot)
{
    _LtLightSample *visible = nullptr;
    for (size_t r = 0; r < data->rootCount; ++r) {
        RlAreaPatch *root = data->roots[r];
        if (root->flags & kRlPatchCulled)
            continue;
        EachActive(data, root, [&](RlAreaPatch *p) {
            if (p->visibility > kZero) {
                p->sample.visible = &p->sample;
                // The list is given the samples inside the patches, not copies made here. The next
                // sampling overwrites them and RlAreaTreeDestroy frees them.
                visible = LiLightSampleVisibleAppend(visible, &p->sample);
            }
        });
    }
    *slot = visible;
    // Marks the sampling as finished. LiLightAreaSamplesInitialise leaves 0 here when it returns
    // for a refinement.
    request->words[0] = 1;
}

// Sums over the children into each inner patch of the cut's tree.
void Aggregate(const RlAreaRenderData *data, RlAreaPatch *p)
{
    if (Active(data, p) || Leaf(p))
        return;
    // Children first, since the sums below read their totals.
    for (RlAreaPatch *c : p->children)
        Aggregate(data, c);
    std::memset(p->sample.colour, 0, sizeof p->sample.colour);
    double v = 0, error = 0;
    LtNat32 worst = 0;
    for (LtNat32 k = 0; k < 4; ++k) {
        const RlAreaPatch *c = p->children[k];
        const bool cut = Active(data, c) || !Leaf(c);
        if (!cut || c->visibility == 0)
            continue;
        for (int i = 0; i < 3; ++i)
            p->sample.colour[i] += c->sample.colour[i];
        if (p->area > 0)
            v += c->visibility * c->area / p->area;
        if (c->error > error)
            error = c->error, worst = k;
    }
    p->visibility = v;
    p->error = error;
    p->flags = (p->flags & ~(0x3u << kRlPatchWorstShift)) | (worst << kRlPatchWorstShift);
}

bool GoOn(const RlAreaRenderData *data)
{
    const RlAreaPatch *worst = data->worstRoot;
    if (!worst)
        return false;
    double total = 0;
    for (size_t r = 0; r < data->rootCount; ++r) {
        const RlAreaPatch *root = data->roots[r];
        if (!(root->flags & kRlPatchCulled) && root->visibility > kZero)
            total += LiPhotoConvertToPhoto(root->sample.colour);
    }
    // The floor keeps a nearly dark point from asking for endless detail. With a total of 50 and
    // an `errorBound` of 0.01 the refinement goes on while the worst error is at least 0.5; with a
    // total of 0.02 the floor makes it 0.001.
    total = std::max(total, 0.1);
    // Both bounds must be reached, so the fixed 0.0001 takes over when `errorBound` is set below
    // it.
    return worst->error >= total * 0.0001 && worst->error >= total * data->errorBound;
}

bool SelfLit(const RlAreaRenderData *data, const _LtLightContext *request)
{
    // A zero tag identifies no primitive and must not match one.
    if (!request->tag)
        return false;
    if (data->primitive && LiPrimitiveGetTag(data->primitive) == request->tag)
        return true;
    RlGenericReference *ring = static_cast<RlGenericReference *>(data->expanded);
    if (!ring)
        return false;
    // The references form a ring, and the loop starts behind the held node and ends when it is
    // back there, so each node, the held one included, is looked at once.
    RlGenericReference *n = ring->next;
    do {
        if (n->data && LiPrimitiveGetTag(static_cast<LtPrimitive>(n->data)) == request->tag)
            return true;
        n = n->next;
    } while (n != ring->next);
    return false;
}

LtStatus Check(const _LtLightContext *request, _LtLightSample **slot, const RlAreaRenderData *data)
{
    if (!request || !slot)
        return kRlProBadArgument;
    *slot = nullptr;
    if (!data || !data->tree || data->rootCount == 0)
        return kRlProRefused;
    if (data->typeData && (data->typeData->kind < 0 || data->typeData->kind > 2))
        return kRlProRefused;
    return 0;
}

} // namespace

// The shadow test of the request's light on a sample whose direction and
// distance are set: the visibility, with a transmitted colour left in the
// sample's colour.
double RlAreaSampleShadow(const _LtLightContext *request, _LtLightSample &s)
{
    LtGenericLight light = request->light;
    // Without a shadow evaluator nothing can hide the sample. The colour is left as it was, which
    // does no harm as RlAreaSampleLight ignores it at full visibility.
    if (!light || !light->shadowEvaluator)
        return 1;
    auto test = reinterpret_cast<RlLightShadowFunc>(light->shadowEvaluator);
    const double far = s.distance[0];
    // Starting values of an unhindered ray: white, factor 1 and lit. The evaluator lowers them
    // where something stands in the way.
    s.colour[0] = s.colour[1] = s.colour[2] = 1;
    // The ray stops just short of the sample, at 4.999 for a distance of 5, so that the emitter's
    // own surface is not found as its obstacle. The true distance is put back afterwards because
    // the fall-off and later geometry need it.
    s.distance[0] = far - 0.001;
    s.shadowFactor = 1;
    LtNat32 lit = 1;
    test(light, nullptr, &s, &lit);
    s.distance[0] = far;
    const double v = lit ? s.shadowFactor : 0;
    // A factor that is not finite counts as hidden, so it cannot spread through the sums of the
    // tree.
    return std::isfinite(v) ? v : 0;
}

// A sample's light once its visibility v is known: nothing when hidden,
// else the emission e through the light's fall-off, the transmitted colour
// the shadow test left in the sample where the light is partly hidden and
// the shadows transmit colour.
LtInt32 RlAreaSampleLight(const _LtLightContext *request, _LtLightSample &s, const double e[3], double v,
                          double &visibility)
{
    // Written as a negation so that a visibility that is not a number ends up dark too.
    if (!(v > 0)) {
        std::memset(s.colour, 0, sizeof s.colour);
        visibility = 0;
        return kRlAreaSampleDark;
    }
    const bool whole = v >= 1;
    if (whole)
        v = 1;
    const bool transmitted = request->shadows && (request->shadowFlags & 0x1) != 0 && !whole;
    double w = 1;
    const LtGenericLight light = request->light;
    if (light && light->fallOffType != 1 && light->fallOff) {
        // Scaled copies go to the fall-off function; the sample keeps its unscaled distances, from
        // which positions are worked out again.
        LtFloat d = s.distance[0], q = s.distance[1];
        LiUnitsLinearScale(&d);
        LiUnitsSquareScale(&q);
        w = reinterpret_cast<RlLightFallOffFunc>(light->fallOff)(light->fallOffType, light->fallOffData, d,
                                                                 q);
        if (!std::isfinite(w))
            w = 0;
    }
    // The transmitted colour takes the place of the visibility and is not multiplied by it. With e
    // = 2, w = 0.5 and v = 0.25 the plain result is 0.25; with a transmitted 0.8 it is 0.8.
    for (int i = 0; i < 3; ++i)
        s.colour[i] = transmitted ? e[i] * w * s.colour[i] : e[i] * w * v;
    // Visibility leaves the fall-off out, so a distant patch that is seen whole still counts as
    // fully lit and asks for no refinement.
    visibility = v;
    return whole ? kRlAreaSampleLit : kRlAreaSamplePartly;
}

// ---- The tree's life --------------------------------------------------------------

namespace
{
// Allocations of the area and line lights' trees left before one fails
// (negative: none fails).
std::atomic<long> g_failAfter{-1};
} // namespace

bool RlAreaAllocationAllowed()
{
    // Counts down without a lock: a failed exchange reloads `left` and the loop looks again, so
    // two threads cannot take the same allowance. After a count of 2, two allocations pass and
    // later ones fail until the count is set again.
    long left = g_failAfter.load();
    while (left >= 0) {
        if (left == 0)
            return false;
        if (g_failAfter.compare_exchange_weak(left, left - 1))
            break;
    }
    return true;
}

// Acts on the whole process, not on one tree; a negative count lifts the limit.
void RlAreaTreeFailAfter(long count)
{
    g_failAfter.store(count);
}

LtStatus RlAreaTreeCreate(RlAreaRenderData *data)
{
    if (!data)
        return kRlProBadArgument;
    // A tree from an earlier preparation goes first, so calling this twice leaks nothing; pointers
    // into the former tree are dead afterwards.
    RlAreaTreeDestroy(data);
    data->tree = new (std::nothrow) RlAreaTree;
    if (!data->tree)
        return kRlProNoMemory;
    data->tree->vertexPool = RlProPoolOf(kRlAreaVertexList);
    data->tree->patchPool = RlProPoolOf(kRlAreaPatchList);
    return 0;
}

void RlAreaTreeDestroy(RlAreaRenderData *data)
{
    if (!data || !data->tree)
        return;
    RlAreaTree *tree = data->tree;
    // Patches and vertices come from pools and are not freed by deleting the tree, so both lists
    // are emptied before the pools are purged and the tree goes.
    for (RlAreaPatch *p : tree->patches)
        RlProPoolDelete(tree->patchPool, p);
    for (RlAreaVertexSample *v : tree->vertices)
        RlProPoolDelete(tree->vertexPool, v);
    RlProPoolPurge(tree->patchPool);
    RlProPoolPurge(tree->vertexPool);
    delete tree;
    data->tree = nullptr;
    // The roots were patches of this tree. With the count at 0, Check refuses to sample and the
    // loops over the roots do nothing.
    data->rootCount = 0;
    data->worstRoot = nullptr;
}

RlAreaVertexSample *RlAreaTreeVertex(RlAreaRenderData *data, const void *key, const double position[3],
                                     const double normal[3], const double colour[3])
{
    RlAreaTree *tree = data->tree;
    // A known key returns the first sample made for it; position, normal and colour given with a
    // later call are not looked at.
    if (auto found = tree->byVertex.find(key); found != tree->byVertex.end())
        return found->second;
    RlAreaVertexSample *v = NewVertex(tree, position, normal, colour);
    if (v) {
        tree->byVertex.emplace(key, v);
        // Takes the length of the whole list, so every emitter vertex must be added before the
        // first split; midpoints made earlier would be counted among the polygon's own.
        tree->polygonVertices = tree->vertices.size();
    }
    return v;
}

RlAreaPatch *RlAreaTreeRoot(RlAreaRenderData *data, RlAreaVertexSample *const *corners, LtNat32 count,
                            const double plane[4], double area, const double filter[3])
{
    RlAreaTree *tree = data->tree;
    double size = 0, centre[3] = {0, 0, 0};
    const double mean = count == 3 ? 0.3333333333 : 0.25;
    for (LtNat32 a = 0; a < count; ++a) {
        for (int i = 0; i < 3; ++i)
            centre[i] += corners[a]->position[i] * mean;
        for (LtNat32 b = a + 1; b < count; ++b)
            size = std::max(size, Distance(corners[a]->position, corners[b]->position));
    }
    if (!(size > kZero) || !std::isfinite(size))
        return nullptr;
    auto *p = Allocate<RlAreaPatch>(tree->patchPool);
    if (!p)
        return nullptr;
    p->cornerCount = count;
    std::memcpy(p->corners, corners, count * sizeof corners[0]);
    std::memcpy(p->centre, centre, sizeof centre);
    std::memcpy(p->plane, plane, sizeof p->plane);
    std::memcpy(p->filter, filter, sizeof p->filter);
    p->area = area;
    p->size = size;
    // The root's number is the present count, which is not raised here: the caller has to store
    // the patch and advance `rootCount` before the next root, or two roots would share edge keys.
    p->root = data->rootCount;
    p->flags = kRlPatchLeaf | kRlPatchRoot | (count == 3 ? kRlPatchUpright : 0);
    tree->patches.push_back(p);
    RegisterEdges(tree, p);
    return p;
}

RlAreaTreeCounts RlAreaTreeCount(const RlAreaRenderData *data)
{
    if (!data || !data->tree)
        return {};
    return {data->tree->vertices.size(), data->tree->patches.size(), data->tree->vertexEvaluations,
            data->tree->patchEvaluations};
}

bool RlAreaPatchActive(const RlAreaRenderData *data, const RlAreaPatch *patch)
{
    return data && data->tree && patch && Active(data, patch);
}

std::vector<RlAreaPatch *> RlAreaActiveCut(const RlAreaRenderData *data, RlAreaPatch *root)
{
    std::vector<RlAreaPatch *> out;
    if (data && data->tree && root)
        ActiveCut(data, root, out);
    return out;
}

RlAreaPatch *RlAreaPatchNeighbour(RlAreaRenderData *data, RlAreaPatch *p, LtNat32 edge)
{
    if (!data || !data->tree || !p || edge >= p->cornerCount)
        return nullptr;
    RlAreaTree *tree = data->tree;
    const auto found =
        tree->edges.find(Key(p->root, p->corners[edge], p->corners[(edge + 1) % p->cornerCount]));
    if (found != tree->edges.end()) {
        // The pair does not tell sides apart, so whichever entry is not p is the neighbour. On a
        // rim edge this is null and the search goes on with the parent.
        RlAreaPatch *q = found->second.first == p ? found->second.second : found->second.first;
        if (q) {
            // Below the cut the neighbour that counts is its active ancestor.
            for (RlAreaPatch *a = q->parent; a; a = a->parent)
                if (Active(data, a))
                    return a;
            // No ancestor is active, so this patch is itself in the cut or above it; callers must
            // test which.
            return q;
        }
    }
    // An interior edge has no counterpart in the parent, and a root has no parent: both end the
    // search.
    if (!p->parent || !OnParentEdge(p, edge))
        return nullptr;
    // Finds coarser neighbours. A patch of level 3 beside an unsplit one of level 1 shares no
    // corner pair with it; after two climbs the level 1 ancestor does.
    return RlAreaPatchNeighbour(data, p->parent, edge);
}

LtStatus RlAreaPatchSplit(RlAreaRenderData *data, RlAreaPatch *patch, const _LtLightContext *request,
                          bool evaluate, bool *split)
{
    bool ignored = false;
    if (!split)
        split = &ignored;
    *split = false;
    if (!data || !data->tree || !patch)
        return kRlProBadArgument;
    // Without a request just the structure is split. Evaluation needs a shading point, so asking
    // for it here is refused.
    if (!request) {
        if (evaluate)
            return kRlProBadArgument;
        return SplitPatch(data, patch, nullptr, false, split);
    }
    const Point at = PointOf(request);
    return SplitPatch(data, patch, &at, evaluate, split);
}

// ---- Sampling ---------------------------------------------------------------------------

LtStatus LiLightAreaSamplesInitialise(_LtLightContext *request, _LtLightSample **slot, RlAreaRenderData *data)
{
    if (LtStatus status = Check(request, slot, data))
        return status;
    request->words[0] = 0;
    RlAreaTree *tree = data->tree;
    // Makes the whole cut and all vertex results of the previous point stale in one step. It must
    // come before the first Activate or EvaluateVertex of this point.
    ++tree->point;
    const Point at = PointOf(request);

    // A point on the emitter itself cannot be sampled from its own surface, so one sample carries
    // the exitance at full cosine and unit distance. The first root's sample is borrowed to hold
    // it.
    if (SelfLit(data, request)) {
        RlAreaPatch *first = data->roots[0];
        _LtLightSample &s = first->sample;
        std::memcpy(s.colour, data->exitance, sizeof s.colour);
        std::memcpy(s.direction, request->direction, sizeof s.direction);
        s.distance[0] = s.distance[1] = 1;
        s.diffuse = 1;
        first->inverseDistance = 1;
        s.visible = &s;
        *slot = LiLightSampleVisibleAppend(nullptr, &s);
        request->words[0] = 1;
        return 0;
    }

    // Culling: roots behind the point, or whose corners all lie behind it.
    for (size_t i = 0; i < tree->polygonVertices; ++i)
        VertexGeometry(at, tree->vertices[i]);
    bool any = false;
    for (size_t r = 0; r < data->rootCount; ++r) {
        RlAreaPatch *root = data->roots[r];
        // Every root enters the cut, the culled ones too; the later passes skip those by their
        // flag.
        Activate(data, root);
        PatchGeometry(at, root);
        bool corner = false;
        for (LtNat32 k = 0; k < root->cornerCount; ++k)
            corner = corner || root->corners[k]->sample.diffuse > kHorizon;
        // The emitter is judged by the cosine at the root's centre, the receiver by the corners: a
        // large root whose centre is below the horizon stays as long as one corner rises above it.
        if (!(root->cosine > kHorizon) || !corner)
            root->flags |= kRlPatchCulled;
        else
            root->flags &= ~kRlPatchCulled, any = true;
    }
    if (!any) {
        // Finished with an empty list, which Check has already put into the slot.
        request->words[0] = 1;
        return 0;
    }

    // The least detail: patches too large for their distance are split.
    for (size_t r = 0; r < data->rootCount; ++r) {
        RlAreaPatch *root = data->roots[r];
        if (root->flags & kRlPatchCulled)
            continue;
        // Holds patches still to be looked at. One may lose its active state while waiting, when a
        // neighbour's split forces it to split; its children are then pushed without a second
        // split.
        std::vector<RlAreaPatch *> stack{root};
        while (!stack.empty()) {
            RlAreaPatch *p = stack.back();
            stack.pop_back();
            if (Active(data, p)) {
                if (!(p->ratio < data->minLodRatio))
                    continue;
                bool split = false;
                // Splits without evaluating, because a patch that is itself split again would
                // waste its shadow tests. The finished cut is evaluated once, further down.
                if (LtStatus status = SplitPatch(data, p, &at, false, &split))
                    return status;
                if (!split)
                    continue;
            }
            if (!Leaf(p))
                for (RlAreaPatch *c : p->children)
                    stack.push_back(c);
        }
    }

    // Evaluation of the cut.
    LtInt32 combined = 0;
    for (size_t r = 0; r < data->rootCount; ++r) {
        RlAreaPatch *root = data->roots[r];
        if (root->flags & kRlPatchCulled)
            continue;
        // A lit and a partly lit patch give 1 | 2 = 3, which equals neither `kDark` nor `kLit` and
        // so leads to the refinement test.
        EachActive(data, root, [&](RlAreaPatch *p) { combined |= EvaluatePatch(data, at, p); });
    }
    if (combined == kDark) {
        request->words[0] = 1;
        return 0;
    }
    if (combined != kLit && data->lodRange) {
        if (request->shadowType == 1 || request->words[1] == 1) {
            Emit(data, request, slot);
            return 0;
        }
        // Evaluation filled just the patches of the cut. The roots need totals and errors before
        // SearchWorstRoot and GoOn can read them.
        for (size_t r = 0; r < data->rootCount; ++r)
            if (!(data->roots[r]->flags & kRlPatchCulled))
                Aggregate(data, data->roots[r]);
        SearchWorstRoot(data);
        // Leaves with an empty list and `words[0]` at 0: the caller has to go on with
        // LiLightAreaRefineSolution for the same point, which takes up the cut and the worst root
        // as they stand.
        if (GoOn(data))
            return 0;
    }
    Emit(data, request, slot);
    return 0;
}

LtStatus LiLightAreaRefineSolution(_LtLightContext *request, _LtLightSample **slot, RlAreaRenderData *data)
{
    if (LtStatus status = Check(request, slot, data))
        return status;
    const Point at = PointOf(request);
    // A patch is given up when it already looks small enough from the point, or is too small or
    // too deep to be divided.
    auto cannot = [&](const RlAreaPatch *p) {
        return p->ratio > data->maxLodRatio || p->area < kSmallestSplit || !(p->size >= kZero) ||
               !CanSplit(p);
    };
    // Each pass either splits the worst patch or sets its error to 0, and splits are limited by
    // level, area and patch count, so the loop ends. It does not raise the point number, since the
    // cut of the preceding initialisation is still in use.
    while (RlAreaPatch *p = data->worstRoot) {
        // Follows the stored index of the worst child down to the cut.
        while (!Active(data, p) && !Leaf(p))
            p = p->children[(p->flags >> kRlPatchWorstShift) & 0x3];
        bool split = false;
        if (Active(data, p) && !cannot(p))
            if (LtStatus status = SplitPatch(data, p, &at, true, &split))
                return status;
        if (!split) {
            // With its error at 0 the patch is not chosen again, while its light still counts.
            // Folding the errors upwards then lets the next worst patch come forward.
            p->error = 0;
            FoldErrorsUp(data, p);
            if (p->parent == nullptr)
                SearchWorstRoot(data);
            continue;
        }
        // The split has already folded its result upwards and renewed `worstRoot`, so the test
        // sees the current state.
        if (!GoOn(data))
            break;
    }
    Emit(data, request, slot);
    return 0;
}

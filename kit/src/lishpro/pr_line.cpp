// The line goniometric light's render data, segment trees and their
// adaptive sampling at shading points (see pr_line.h).
#include "pr_line.h"
#include "ge_model.h"
#include "ligeom.h"
#include "liphoto.h"
#include "pr_area.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

namespace
{

// A segment shorter than kZeroLength gets kFarRatio as its ratio, which reads as very far away, so
// that the level of detail tests do not ask to split it.
constexpr double kZeroLength = 3e-10, kZeroError = 1e-10, kFarRatio = 100000;
constexpr LtInt32 kLit = kRlAreaSampleLit, kPartly = kRlAreaSamplePartly, kDark = kRlAreaSampleDark;
constexpr LtStatus kBadArgumentNumber = 258;
// The most segments one render data grows, whatever a document's levels
// of detail ask.
constexpr size_t kMostSegments = size_t(1) << 18;

template <typename T>
T *Allocate(const RlProPool &pool)
{
    return RlAreaAllocationAllowed() ? RlProPoolNew<T>(pool) : nullptr;
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The ring is circular and entered one past the given reference, which therefore comes last. The
// test at the end of the loop lets a ring of one element give one primitive; a null ring gives
// none.
std::vector<LtPrimitive> RingPrimitives(void *ring)
{
    std::vector<LtPrimitive> out;
    auto *r = static_cast<RlGenericReference *>(ring);
    if (!r)
        return out;
    RlGenericReference *n = r->next;
    do {
        out.push_back(static_cast<LtPrimitive>(n->data));
        n = n->next;
    } while (n != r->next);
    return out;
}

std::vector<void *> Polygons(LtPrimitive p)
{
    std::vector<void *> out;
    void *first = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    // Ends at a null reference or on return to the first polygon, so both open and circular lists
    // work.
    for (void *r = first; r;) {
        out.push_back(r);
        r = RlModelNext(p, r, LI_PROP_POLY_NEXT);
        if (r == first)
            break;
    }
    return out;
}

std::vector<void *> Corners(LtPrimitive p, void *polygon)
{
    std::vector<void *> out;
    RlGenericReference *ring = RlPolygonRing(p, polygon);
    if (!ring)
        return out;
    RlGenericReference *n = ring->next;
    do {
        // The size test ends the walk after about a million corners, should the ring not lead back
        // to its start.
        out.push_back(n->data);
        n = n->next;
    } while (n != ring->next && out.size() <= (size_t(1) << 20));
    return out;
}

bool IsLine(LtPrimitive p)
{
    const LtNat32 kind = LiPrimitiveGetFlags(p) & 0xF;
    return kind == LI_PRIM_TYPE_POLYLINE || kind == LI_PRIM_TYPE_POLYLINE_SET;
}

// The vertex is listed in data->vertices, which ReleaseAll frees, so callers may drop the pointer
// on a later failure.
RlLineVertex *NewVertex(RlLineRenderData *data, const double *position)
{
    auto *v = Allocate<RlLineVertex>(data->vertexPool);
    if (!v)
        return nullptr;
    std::memcpy(v->position, position, sizeof v->position);
    v->visibility = -1;
    data->vertices.push_back(v);
    return v;
}

// Sets what follows from the two end points. Flags, share and links to parent or neighbours are
// left to BuildRoots and Split.
RlLineSegment *NewSegment(RlLineRenderData *data, RlLineVertex *start, RlLineVertex *end)
{
    auto *s = Allocate<RlLineSegment>(data->segmentPool);
    if (!s)
        return nullptr;
    s->start = start;
    s->end = end;
    double d[3];
    for (int i = 0; i < 3; ++i) {
        s->midpoint[i] = (start->position[i] + end->position[i]) / 2;
        d[i] = end->position[i] - start->position[i];
    }
    s->length = std::sqrt(Dot(d, d));
    data->segments.push_back(s);
    return s;
}

// The roots of one primitive's polylines, chained where they share end
// points.
LtStatus BuildRoots(RlLineRenderData *data, LtPrimitive p)
{
    const bool open = (LiPrimitiveGetFlags(p) & 0x800) != 0;
    for (void *polygon : Polygons(p)) {
        const std::vector<void *> corners = Corners(p, polygon);
        if (corners.size() < 2)
            continue;
        // Four corners give three segments when the polyline is open and four when it is closed,
        // the last one leading back to the first corner.
        const size_t count = open ? corners.size() - 1 : corners.size();
        RlLineSegment *previous = nullptr, *firstOfLastChain = nullptr;
        RlLineVertex *chainStart = nullptr;
        for (size_t i = 0; i < count; ++i) {
            const double *a = RlModelDoubles(p, corners[i], LI_PROP_VERT_WORLD);
            const double *b = RlModelDoubles(p, corners[(i + 1) % corners.size()], LI_PROP_VERT_WORLD);
            if (!a || !b)
                return kRlProBadArgument;
            // Taking over the previous end vertex makes two neighbours share it, so EvaluateVertex
            // works it out once for both.
            RlLineVertex *start = previous ? previous->end : NewVertex(data, a);
            if (!start)
                return kRlProNoMemory;
            if (!previous)
                chainStart = start;
            const bool closing = !open && i + 1 == count && firstOfLastChain && firstOfLastChain != previous;
            RlLineVertex *end = closing ? firstOfLastChain->start : NewVertex(data, b);
            if (!end)
                return kRlProNoMemory;
            RlLineSegment *s = NewSegment(data, start, end);
            if (!s)
                return kRlProNoMemory;
            // The negated test also rejects a length that is not a number. The rejected segment
            // stays in the data's list for release but does not become a root and adds no length.
            if (!(s->length > kZeroLength) || !std::isfinite(s->length)) {
                // A segment too short to emit breaks the chain.
                previous = nullptr;
                continue;
            }
            s->flags = kRlSegmentLeaf | kRlSegmentRoot;
            if (previous) {
                s->before = previous;
                previous->after = s;
            } else {
                firstOfLastChain = s;
            }
            if (closing) {
                s->after = firstOfLastChain;
                firstOfLastChain->before = s;
            }
            data->roots.push_back(s);
            data->totalLength += s->length;
            previous = s;
        }
        (void)chainStart;
    }
    return 0;
}

// A segment is active when its stamp equals the current point number. Raising data->point so
// empties the whole cut at once, without walking the trees; 0 stands for not active.
bool Active(const RlLineRenderData *data, const RlLineSegment *s)
{
    return s->activeStamp != 0 && s->activeStamp == data->point;
}

// The flag may survive from an earlier point, since raising data->point does not clear it. Ask
// Active, which goes by the stamp.
void Activate(RlLineRenderData *data, RlLineSegment *s)
{
    s->activeStamp = data->point;
    s->flags |= kRlSegmentActive;
}

void Deactivate(RlLineSegment *s)
{
    s->activeStamp = 0;
    s->flags &= ~kRlSegmentActive;
}

// The request's point and normal, borrowed for one call. With noNormal set, Geometry takes the
// cosine as 1.
struct Point
{
    const _LtLightContext *request;
    const double *P;
    const double *N;
    bool noNormal;
};

// Fills in the unit direction, the distance with its square, and the cosine. For a target at (3,
// 0, 4) from the point and a normal along z, the distance is 5, the direction (0.6, 0, 0.8) and
// the cosine 0.8. A target on the point itself gets cosine 0, which makes it dark, and no division
// takes place.
void Geometry(const Point &at, _LtLightSample &s, double &inverse, const double *target)
{
    double v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = target[i] - at.P[i];
    const double squared = Dot(v, v), d = std::sqrt(squared);
    if (d > 1e-10) {
        inverse = 1 / d;
        for (int i = 0; i < 3; ++i)
            s.direction[i] = v[i] * inverse;
        s.distance[0] = d;
        s.distance[1] = squared;
        s.diffuse = at.noNormal ? 1.0 : Dot(s.direction, at.N);
    } else {
        std::memset(s.direction, 0, sizeof s.direction);
        s.distance[0] = s.distance[1] = 0;
        s.diffuse = 0;
        inverse = 1e20;
    }
}

// The ratio of distance to length steers the detail: a segment of length 2 at distance 10 has
// ratio 5, and each half about 10.
void SegmentGeometry(const Point &at, RlLineSegment *s)
{
    Geometry(at, s->sample, s->inverseDistance, s->midpoint);
    s->ratio = s->length < kZeroLength ? kFarRatio : s->sample.distance[0] / s->length;
}


// Works out colour and visibility of one sample, for a vertex when segment is null, else for the
// segment's own point. The geometry must be filled in beforehand; a jittered sample replaces it.
LtInt32 EvaluateSample(const RlLineRenderData *data, const Point &at, _LtLightSample &s,
                       RlLineSegment *segment, double &visibility)
{
    auto dark = [&]() {
        std::memset(s.colour, 0, sizeof s.colour);
        visibility = 0;
        return kDark;
    };
    bool faces = s.diffuse > 0;
    // With noise on, the midpoint can lie behind the surface while part of the segment is in
    // front. The ends are consulted here, so they must have been evaluated for this point already.
    if (!faces && segment && data->noise)
        faces = segment->start->sample.diffuse > 0 || segment->end->sample.diffuse > 0;
    if (!faces)
        return dark();
    double e[3] = {1, 1, 1};
    const RlGonioLight *r = data->record;
    // Mode 1 asks the measured distribution for the intensity in this direction. Otherwise the
    // record's constant intensity is used, or plain 1 without a record.
    if (data->mode == 1 && r) {
        double plane, cone;
        RlAreaGonioAngles(r, s.direction, &plane, &cone);
        const double I = r->emission(r->userData, plane, cone);
        // Rejects zero, negative, infinite and not-a-number intensities before they can spoil the
        // sums of the tree.
        if (!(I > 0) || !std::isfinite(I))
            return dark();
        for (int i = 0; i < 3; ++i)
            e[i] = I * r->scale * r->colour[i];
    } else if (r) {
        for (int i = 0; i < 3; ++i)
            e[i] = r->constantIntensity * r->colour[i];
    }
    const _LtLightContext *request = at.request;
    double v = 1;
    if (request->shadows) {
        // The order of the tests matters: a random number is drawn only for a segment with noise
        // on. A noise factor of 0.3 jitters about three samples in ten.
        if (!segment || !data->noise || LiRandomFloat() >= data->noiseFactor) {
            // The cosine is tested again because an end of the segment may have let a midpoint
            // behind the surface through.
            v = s.diffuse > 0 ? RlAreaSampleShadow(request, s) : 0;
        } else {
            const double t = LiRandomFloat();
            double u[3];
            // A random point between the two ends, taken relative to the shading point.
            for (int i = 0; i < 3; ++i)
                u[i] = t * segment->end->position[i] + (1 - t) * segment->start->position[i] - at.P[i];
            if (Dot(at.N, u) > 0) {
                const double squared = Dot(u, u), d = std::sqrt(squared);
                // Direction, distances and cosine move to the jittered point, so that the light is
                // computed from where the shadow was tested.
                for (int i = 0; i < 3; ++i)
                    s.direction[i] = u[i] / d;
                s.distance[0] = d;
                s.distance[1] = squared;
                segment->inverseDistance = 1 / d;
                s.diffuse = at.noNormal ? 1.0 : Dot(s.direction, at.N);
                v = RlAreaSampleShadow(request, s);
            } else {
                v = 0;
            }
        }
    }
    return RlAreaSampleLight(request, s, e, v, visibility);
}

void EvaluateVertex(RlLineRenderData *data, const Point &at, RlLineVertex *v)
{
    // The stamp makes a vertex shared by several segments be evaluated once per shading point.
    if (v->stamp == data->point)
        return;
    v->stamp = data->point;
    ++data->vertexEvaluations;
    Geometry(at, v->sample, v->inverseDistance, v->position);
    v->result = EvaluateSample(data, at, v->sample, nullptr, v->visibility);
}

// Joins the segment's own sample, weight 0.5, with its two ends, weight 0.25 each. Photometric
// values 4, 2 and 2, all visible, give a mean of 3, and the error is the share times 1, the
// largest deviation. Colour and error are scaled by the share, so they can be added up over the
// cut; visibility is not.
LtInt32 Estimate(RlLineSegment *s)
{
    double V = 0, Y = 0, C[3] = {0, 0, 0}, largest = 0, smallest = 0;
    bool any = false;
    auto take = [&](const double *colour, double visibility, double weight) {
        if (visibility == 0) {
            smallest = 0;
            return;
        }
        const double y = LiPhotoConvertToPhoto(colour);
        V += weight * visibility;
        Y += weight * y;
        for (int i = 0; i < 3; ++i)
            C[i] += weight * colour[i];
        if (!any) {
            largest = smallest = y;
            any = true;
        } else if (y > largest) {
            largest = y;
        } else if (y < smallest) {
            smallest = y;
        }
    };
    take(s->pointColour, s->pointVisibility, 0.5);
    take(s->start->sample.colour, s->start->visibility, 0.25);
    take(s->end->sample.colour, s->end->visibility, 0.25);
    if (V > 0) {
        s->error = s->share * std::max(largest - Y, Y - smallest);
        s->visibility = V;
        for (int i = 0; i < 3; ++i)
            s->sample.colour[i] = s->share * C[i];
        // The tolerance is about 0.00003 near 1, so rounding in the weights does not turn a lit
        // segment into a partly visible one. Visibilities 1, 1 and 0 give 0.75 and count as
        // partly.
        return std::fabs(V - 1) < (V + 2) * 0.00001 ? kLit : kPartly;
    }
    s->error = 0;
    s->visibility = 0;
    std::memset(s->sample.colour, 0, sizeof s->sample.colour);
    return kDark;
}

// The ends come first because EvaluateSample reads their cosines. SegmentGeometry then goes back
// to the midpoint, undoing a jitter left from an earlier evaluation.
LtInt32 EvaluateSegment(RlLineRenderData *data, const Point &at, RlLineSegment *s)
{
    EvaluateVertex(data, at, s->start);
    EvaluateVertex(data, at, s->end);
    SegmentGeometry(at, s);
    EvaluateSample(data, at, s->sample, s, s->pointVisibility);
    // Saved because Estimate reads the segment's own colour from here and then overwrites
    // sample.colour with the joined one.
    std::memcpy(s->pointColour, s->sample.colour, sizeof s->pointColour);
    return s->result = Estimate(s);
}

// The sums of the halves into each inner segment of the cut.
void Fold(const RlLineRenderData *data, RlLineSegment *s, bool everything)
{
    // The recursion ends at the active segments, whose values come from their own evaluation.
    if (Active(data, s) || (s->flags & kRlSegmentLeaf))
        return;
    double v = 0, error = 0, colour[3] = {0, 0, 0};
    for (RlLineSegment *h : s->children) {
        Fold(data, h, everything);
        if (h->visibility == 0)
            continue;
        // Visibility is a mean, so halves of 1 and 0.5 give 0.75, while errors and colours are
        // already scaled by share and simply add up.
        v += h->visibility / 2;
        error += h->error;
        for (int i = 0; i < 3; ++i)
            colour[i] += h->sample.colour[i];
    }
    s->visibility = v;
    // Without refinement the visibility is enough: Emit uses it to skip dark subtrees.
    if (everything) {
        s->error = error;
        std::memcpy(s->sample.colour, colour, sizeof colour);
    }
}

// Carries the change of one segment up to its root, which spares folding the whole tree after a
// split. A change of 0.4 in visibility adds 0.2 to the parent and 0.1 above it; colour and error
// pass unchanged, matching the sums in Fold.
void Climb(RlLineSegment *s, const double oldColour[3], double oldVisibility, double oldError)
{
    double dv = s->visibility - oldVisibility, de = s->error - oldError, dc[3];
    for (int i = 0; i < 3; ++i)
        dc[i] = s->sample.colour[i] - oldColour[i];
    for (RlLineSegment *a = s->parent; a; a = a->parent) {
        dv /= 2;
        a->visibility += dv;
        // Repeated differences can leave a tiny negative rest, which is cut off at 0.
        a->error = std::max(0.0, a->error + de);
        for (int i = 0; i < 3; ++i)
            a->sample.colour[i] += dc[i];
    }
}

// The segment beside s across its start (after false) or its end: one of
// s's level where the tree goes that deep, else the coarser one where it
// stops; none at an open end of a chain.
RlLineSegment *Beside(RlLineSegment *s, bool after)
{
    // Roots are joined through the chain that BuildRoots made, so the search can cross from one
    // tree into the next.
    if (!s->parent)
        return after ? s->after : s->before;
    const bool second = (s->flags & kRlSegmentSecond) != 0;
    // A first half's end and a second half's start face the sibling.
    if (second != after)
        return s->parent->children[after ? 1 : 0];
    // Across the parent's border the neighbour is found first at the parent's level, then its near
    // half is taken: the first half when looking past the end, the second when looking before the
    // start.
    RlLineSegment *n = Beside(s->parent, after);
    if (!n || (n->flags & kRlSegmentLeaf))
        return n;
    return n->children[after ? 0 : 1];
}

// The active segment of the cut beside s on one side when it is coarser
// than s, else none (a neighbour of s's level, finer ones, or none).
RlLineSegment *CoarserActiveBeside(const RlLineRenderData *data, RlLineSegment *s, bool after)
{
    const LtNat32 level = RlLineSegmentLevel(s);
    // Climbs from the neighbour until it meets the cut. If nothing above is active, the cut lies
    // deeper there, so it is finer than s.
    for (RlLineSegment *n = Beside(s, after); n; n = n->parent)
        if (Active(data, n))
            return RlLineSegmentLevel(n) < level ? n : nullptr;
    return nullptr;
}

// Split and SplitCoarserNeighbours call each other. The recursion ends because each step goes to a
// segment of a lower level, and roots have no coarser neighbours.
LtStatus Split(RlLineRenderData *data, RlLineSegment *s, const Point &at, bool evaluate, bool *split);

// Splits the coarser active neighbours of s first, on both sides, until the
// cut beside it is no coarser than s: once s is halved, neighbouring active
// segments then differ by one level at most.
LtStatus SplitCoarserNeighbours(RlLineRenderData *data, RlLineSegment *s, const Point &at, bool evaluate)
{
    for (bool after : {false, true})
        for (LtNat32 guard = 0; guard <= kRlSegmentLevelLimit; ++guard) {
            // Looked up anew in each round, as every split brings the cut one level closer: beside
            // a segment of level 3, an active one of level 1 is split, then its near half of level
            // 2.
            RlLineSegment *n = CoarserActiveBeside(data, s, after);
            if (!n)
                break;
            bool done = false;
            if (LtStatus status = Split(data, n, at, evaluate, &done))
                return status;
            // A neighbour that refuses to split would be found again in the next round, so the
            // search on this side stops there.
            if (!done)
                break;
        }
    return 0;
}

// A partly visible segment whose halves come out wholly lit or wholly
// dark lost the shadow edge its own sample found (a jittered sample can
// meet an edge that neither half's samples meet): the half holding that
// sample point takes the sample over, with half the segment's light and
// error, so that refinement goes on where the edge is.
void HandOverSample(RlLineSegment *s, const Point &at, const double oldColour[3], double oldVisibility,
                    double oldError)
{
    double X[3], d[3], e[3];
    for (int i = 0; i < 3; ++i) {
        // Rebuilds the sample point from direction and distance, since a jittered sample need not
        // lie at the stored midpoint.
        X[i] = at.P[i] + s->sample.direction[i] * s->sample.distance[0];
        d[i] = X[i] - s->start->position[i];
        e[i] = s->end->position[i] - s->start->position[i];
    }
    // Compares squares to do without roots. On a segment of length 2, a point 0.8 from the start
    // gives 0.64 < 4 / 4, so the first half holds it.
    const int k = Dot(d, d) < Dot(e, e) / 4 ? 0 : 1;
    RlLineSegment *h = s->children[k], *o = s->children[1 - k];
    // The geometry moves with the colour; otherwise the half would be emitted with light from one
    // point and the direction of another.
    std::memcpy(h->sample.direction, s->sample.direction, sizeof h->sample.direction);
    std::memcpy(h->sample.distance, s->sample.distance, sizeof h->sample.distance);
    h->inverseDistance = s->inverseDistance;
    h->sample.diffuse = s->sample.diffuse;
    h->visibility = oldVisibility;
    h->result = kPartly;
    h->error = oldError / 2;
    for (int i = 0; i < 3; ++i) {
        h->sample.colour[i] = oldColour[i] / 2;
        // A later split of this half puts its new vertex at the stored midpoint, which is now the
        // point that met the edge.
        h->midpoint[i] = X[i];
    }
    // Repeats the sums of Fold for s, because one half has changed since. The caller's Climb needs
    // these final values.
    s->visibility = h->visibility / 2;
    s->error = h->error;
    std::memcpy(s->sample.colour, h->sample.colour, sizeof s->sample.colour);
    if (o->visibility != 0) {
        s->visibility += o->visibility / 2;
        s->error += o->error;
        for (int i = 0; i < 3; ++i)
            s->sample.colour[i] += o->sample.colour[i];
    }
}

// Splits an active segment into its halves (kept from earlier points, or
// made), coarser neighbours first; with evaluation the halves are
// evaluated and folded in.
LtStatus Split(RlLineRenderData *data, RlLineSegment *s, const Point &at, bool evaluate, bool *split)
{
    *split = false;
    if (s->flags & kRlSegmentLeaf) {
        // A refusal is not an error: the status is 0, split stays false and the segment remains
        // active. The cap counts the two new halves in advance.
        if (RlLineSegmentLevel(s) >= kRlSegmentLevelLimit || s->length < kZeroLength ||
            data->segments.size() + 2 > kMostSegments)
            return 0;
        // Done before anything is made for s, so a failure here leaves s an untouched active leaf.
        if (LtStatus status = SplitCoarserNeighbours(data, s, at, evaluate))
            return status;
        RlLineVertex *m = NewVertex(data, s->midpoint);
        if (!m)
            return kRlProNoMemory;
        RlLineSegment *first = NewSegment(data, s->start, m);
        RlLineSegment *second = first ? NewSegment(data, m, s->end) : nullptr;
        // A first half or vertex already made stays in the data's lists and is freed by
        // ReleaseAll.
        if (!first || !second)
            return kRlProNoMemory;
        const LtNat32 level = (RlLineSegmentLevel(s) + 1) << kRlSegmentLevelShift;
        first->flags = kRlSegmentLeaf | level;
        second->flags = kRlSegmentLeaf | level | kRlSegmentSecond;
        for (RlLineSegment *h : {first, second}) {
            h->parent = s;
            // Halving the share along with the length keeps the sum over the cut unchanged,
            // however deep it goes.
            h->length = s->length / 2;
            h->share = s->share / 2;
        }
        // The halves are linked and the leaf flag is cleared only after every allocation has
        // succeeded, so no inner segment lacks a child.
        s->children[0] = first;
        s->children[1] = second;
        s->flags &= ~kRlSegmentLeaf;
    } else if (LtStatus status = SplitCoarserNeighbours(data, s, at, evaluate)) {
        return status;
    }
    // One segment leaves the cut and its two halves enter, so the cut still covers the root
    // without gap or overlap.
    Deactivate(s);
    for (RlLineSegment *h : s->children)
        Activate(data, h);
    *split = true;
    // The ratio is needed even without evaluation, as the least-detail loop decides by it whether
    // to split the halves again.
    for (RlLineSegment *h : s->children)
        SegmentGeometry(at, h);
    if (!evaluate)
        return 0;
    double oldColour[3];
    // Saved before Fold overwrites them; the hand-over and Climb both need the values from before
    // the split.
    std::memcpy(oldColour, s->sample.colour, sizeof oldColour);
    const double oldVisibility = s->visibility, oldError = s->error;
    EvaluateVertex(data, at, s->children[0]->end);
    for (RlLineSegment *h : s->children)
        EvaluateSegment(data, at, h);
    Fold(data, s, true);
    // Must come between Fold, whose result it tests, and Climb, which passes the corrected values
    // on.
    if (oldVisibility > 0 && oldVisibility < 1 && (s->visibility <= 0 || s->visibility >= 1))
        HandOverSample(s, at, oldColour, oldVisibility, oldError);
    Climb(s, oldColour, oldVisibility, oldError);
    return 0;
}

double SumOfRootErrors(const RlLineRenderData *data)
{
    double sum = 0;
    for (const RlLineSegment *r : data->roots)
        sum += r->error;
    return sum;
}

// Whether refinement may try the segment; a split it then refuses (the
// deepest level, or the tree's cap) moves its error to the discarded error.
bool Splittable(const RlLineRenderData *data, const RlLineSegment *s)
{
    // Too far away for its length means done: with a greatest ratio of 15, a segment of length 2
    // at distance 40 has ratio 20 and is kept whole.
    return s->length >= kZeroLength && !(s->ratio > data->maxLodRatio);
}

// Tells whether a partly visible segment that may still be split lies in this subtree. The folded
// visibility and error of inner segments let it skip whole branches.
bool PartlyBelow(const RlLineRenderData *data, const RlLineSegment *s)
{
    if (!(s->visibility > 0 && s->visibility < 1) || s->error < kZeroError)
        return false;
    if (Active(data, s))
        return Splittable(data, s);
    if (s->flags & kRlSegmentLeaf)
        return false;
    return PartlyBelow(data, s->children[0]) || PartlyBelow(data, s->children[1]);
}

// Decides on another round from the root sums. With power 50 and a bound of 0.02, an error of 1 or
// more goes on, and one below 0.005 stops at once. In between, refinement continues while a shadow
// edge can still be split. The floor of 0.1 keeps the limits above zero for a very weak light.
bool GoOn(const RlLineRenderData *data)
{
    const double sum = SumOfRootErrors(data);
    const double power = std::max(data->totalPower, 0.1);
    if (sum < power * 0.0001)
        return false;
    if (power * data->errorBound <= sum + data->discardedError)
        return true;
    for (const RlLineSegment *r : data->roots)
        if (PartlyBelow(data, r))
            return true;
    return false;
}

// The segment to split next: partly visible ones first, by error.
void Choose(const RlLineRenderData *data, RlLineSegment *s, RlLineSegment *&best, double &bestError,
            bool &partly)
{
    if (!(s->visibility > 0))
        return;
    const bool whole = s->visibility >= 1;
    if (whole && partly)
        return;
    // An inner segment's error is the sum of those below it, so a branch that does not exceed the
    // best error cannot hold a better choice.
    if (!whole && partly && !(s->error > bestError))
        return;
    if (Active(data, s)) {
        if (!Splittable(data, s))
            return;
        // The first partly visible segment replaces a wholly lit one even if its error is smaller:
        // 0.1 at a shadow edge wins over 5 in full light. From then on the larger error wins.
        if (!whole && (partly ? s->error > bestError : s->error > kZeroError)) {
            best = s, bestError = s->error, partly = true;
        } else if (whole && !partly && s->error > bestError) {
            best = s, bestError = s->error;
        }
        return;
    }
    if (!(s->flags & kRlSegmentLeaf))
        for (RlLineSegment *h : s->children)
            Choose(data, h, best, bestError, partly);
}

template <typename F>
void EachActive(const RlLineRenderData *data, RlLineSegment *s, F &&f)
{
    // Visits the cut from start to end and skips dark branches, so the inner visibilities must
    // have been folded before.
    if (Active(data, s)) {
        f(s);
        return;
    }
    if (!(s->flags & kRlSegmentLeaf) && s->visibility > 0)
        for (RlLineSegment *h : s->children)
            EachActive(data, h, f);
}

// Chains the visible samples of the cut for the caller and marks the request as finished. The
// samples are part of the segments and stay owned by data; evaluating another point writes over
// them.
void Emit(RlLineRenderData *data, _LtLightContext *request, _LtLightSample **slot)
{
    _LtLightSample *visible = nullptr;
    for (RlLineSegment *r : data->roots) {
        if (!(r->visibility > 0))
            continue;
        EachActive(data, r, [&](RlLineSegment *s) {
            if (s->visibility > 0) {
                // Each sample first points to itself, dropping a link left from an earlier point,
                // before it is appended.
                s->sample.visible = &s->sample;
                visible = LiLightSampleVisibleAppend(visible, &s->sample);
            }
        });
    }
    *slot = visible;
    request->words[0] = 1;
}

// Empties the slot before data is tested, so the caller does not see an old chain after an error.
LtStatus Check(const _LtLightContext *request, _LtLightSample **slot, const RlLineRenderData *data)
{
    if (!request || !slot)
        return kRlProBadArgument;
    *slot = nullptr;
    return data ? 0 : kRlProBadArgument;
}

// Leaves the expanded primitive alone, so that Prerender can rebuild the trees from it. Roots
// point at entries of the segment list and are therefore cleared, not deleted.
void ReleaseAll(RlLineRenderData *data)
{
    for (RlLineSegment *s : data->segments)
        RlProPoolDelete(data->segmentPool, s);
    for (RlLineVertex *v : data->vertices)
        RlProPoolDelete(data->vertexPool, v);
    RlProPoolPurge(data->segmentPool);
    RlProPoolPurge(data->vertexPool);
    data->segments.clear();
    data->vertices.clear();
    data->roots.clear();
    data->tags.clear();
}

} // namespace

void RlLineFailAfter(long count)
{
    // Passes the count on to the area light's function instead of keeping a count here.
    RlAreaTreeFailAfter(count);
}

// Accepts a line, or a group, instance or procedural whose expansion holds only acceptable
// primitives, nested to whatever depth. The first failure ends the search and is returned.
LtStatus LiLineGonioValidatePrimitive(_LtPrimitive *primitive)
{
    if (!primitive)
        return kRlProBadArgument;
    if (IsLine(primitive))
        return 0;
    const LtNat32 kind = LiPrimitiveGetFlags(primitive) & 0xF;
    if (kind != LI_PRIM_TYPE_GROUP && kind != LI_PRIM_TYPE_INSTANCE && kind != LI_PRIM_TYPE_PROCEDURAL)
        return kRlProBadArgument;
    LtReference *ring = LiPrimitiveExpand(primitive, nullptr, 0);
    if (!ring)
        return kRlProBadFile;
    LtStatus status = 0;
    for (LtPrimitive p : RingPrimitives(ring))
        if ((status = LiLineGonioValidatePrimitive(p)) != 0)
            break;
    // Reached after a failure as well, so each successful expansion is matched by a contraction.
    LiPrimitiveContract(primitive);
    return status;
}

RlLineRenderData *LiLightLineGonioRenderDataCreate(void)
{
    return new (std::nothrow) RlLineRenderData{};
}

LtStatus LiLightLineGonioRenderDataSetArg(RlLineRenderData *data, LtNat32 argument, const LtData *value)
{
    if (!data || !value)
        return kRlProBadArgument;
    if (argument > kRlLineArgErrorBound)
        return kBadArgumentNumber;
    // Relies on the numbering: the pointer arguments come up to kRlLineArgPrimitive and the
    // numbers after it.
    const bool pointer = argument <= kRlLineArgPrimitive;
    if (value->type != (pointer ? LtTypeGenericPtr : LtTypeFloat))
        return kRlProBadArgument;
    const double d = value->value.d;
    switch (argument) {
    case kRlLineArgGonio: {
        auto *r = static_cast<RlGonioLight *>(value->value.ptr);
        data->record = r;
        // Without a record the light is white with intensity 1.
        if (!r) {
            data->mode = 0;
            data->colour[0] = data->colour[1] = data->colour[2] = 1;
            data->totalPower = LiPhotoConvertToPhoto(data->colour);
            break;
        }
        // The record is read, never written: the goniometric light and
        // other lights over it see it as it was made.
        data->mode = r->emission && !r->loadFailed && !r->uniform ? 1 : 0;
        // A record whose colour is practically black gives a light without power.
        if (LiPhotoConvertToPhoto(r->colour) > 1e-10) {
            for (int i = 0; i < 3; ++i)
                data->colour[i] = r->totalPower * r->colour[i];
            data->totalPower = LiPhotoConvertToPhoto(data->colour);
        } else {
            std::memset(data->colour, 0, sizeof data->colour);
            data->totalPower = 0;
        }
        // An overflowing power is taken as none, as infinity would make the error limits of GoOn
        // useless.
        if (!std::isfinite(data->totalPower)) {
            std::memset(data->colour, 0, sizeof data->colour);
            data->totalPower = 0;
        }
        break;
    }
    case kRlLineArgPrimitive:
        data->primitive = static_cast<LtPrimitive>(value->value.ptr);
        break;
    case kRlLineArgMinLod:
        // Negative values and not a number become 0.
        data->minLod = d > 0 ? d : 0;
        break;
    case kRlLineArgMaxLod:
        data->maxLod = d > 0 ? d : 0;
        break;
    case kRlLineArgNoise:
        // Not a number is tested first because a clamp would let it through.
        data->noiseFactor = std::isnan(d) ? 0 : std::clamp(d, 0.0, 1.0);
        // The pointer serves as the on switch and points into this same object, so render data
        // must not be copied by value.
        data->noise = data->noiseFactor >= 0.0001 ? &data->noiseFactor : nullptr;
        break;
    case kRlLineArgErrorBound:
        // Smaller bounds and not a number become 0.001.
        data->errorBound = d >= 0.001 ? d : 0.001;
        break;
    default:
        break;
    }
    return 0;
}

LtStatus LiLightLineGonioRenderDataPrerender(RlLineRenderData *data, _LtGenericLight *)
{
    if (!data)
        return kRlProBadArgument;
    // The limits may be given in either order; the ratios below need the smaller one first.
    if (data->minLod > data->maxLod)
        std::swap(data->minLod, data->maxLod);
    // With practically equal limits there is nothing to refine between them, and lodRange turns
    // refinement off.
    data->lodRange = std::fabs(data->minLod - data->maxLod) >=
                     (std::fabs(data->minLod) + std::fabs(data->maxLod) + 1) * 0.0001;
    // Maps a detail of 0 to the ratio 1.125 and a detail of 1 to 15.
    data->minLodRatio = 13.875 * data->minLod + 1.125;
    data->maxLodRatio = 13.875 * data->maxLod + 1.125;
    if (data->errorBound < 0.001)
        data->errorBound = 0.001;
    if (!data->primitive)
        return kRlProBadFile;
    // Expanded once and kept over repeated prerenders; Destroy gives it back. A line primitive
    // gets a reference of its own, other kinds a copy of the expansion's list.
    if (!data->expanded) {
        if (IsLine(data->primitive)) {
            data->expanded = LiPrimitiveReferenceCreate(data->primitive);
        } else {
            data->expanded = LiPrimitiveExpand(data->primitive, nullptr, 0x4);
            if (data->expanded)
                data->expanded = LiPrimitiveReferenceCopy(static_cast<LtReference *>(data->expanded), 0);
        }
    }
    if (!data->expanded)
        return kRlProBadFile;
    // Frees the trees of an earlier prerender before the new ones are built.
    ReleaseAll(data);
    data->vertexPool = RlProPoolOf(kRlLineVertexList);
    data->segmentPool = RlProPoolOf(kRlLineSegmentList);
    data->totalLength = 0;
    // Counts the segments in advance so that a primitive without lines is refused before anything
    // is allocated.
    size_t counted = 0;
    for (LtPrimitive p : RingPrimitives(data->expanded)) {
        if (!IsLine(p))
            continue;
        const bool open = (LiPrimitiveGetFlags(p) & 0x800) != 0;
        for (void *polygon : Polygons(p)) {
            const size_t n = Corners(p, polygon).size();
            counted += n > 0 ? n - (open ? 1 : 0) : 0;
        }
    }
    if (counted == 0)
        return kRlProBadArgument;
    LtStatus status = 0;
    for (LtPrimitive p : RingPrimitives(data->expanded)) {
        // Every primitive's tag is kept, lines or not, so that SamplesInitialise can recognise a
        // shading point on the light itself.
        data->tags.push_back(LiPrimitiveGetTag(p));
        if (IsLine(p) && (status = BuildRoots(data, p)) != 0)
            break;
    }
    if (status == 0 && data->totalLength > kZeroLength && std::isfinite(data->totalLength)) {
        data->inverseTotalLength = 1 / data->totalLength;
        for (RlLineSegment *r : data->roots)
            r->share = r->length * data->inverseTotalLength;
        LtFloat scaled = data->inverseTotalLength;
        LiUnitsInverseLinearScale(&scaled);
        data->inverseTotalLength = scaled;
        for (double &c : data->colour)
            c *= scaled;
        data->polygonVertices = data->vertices.size();
    } else if (status == 0) {
        status = kRlProBadType;
    }
    // Leaves no half-built trees behind; with no roots, SamplesInitialise answers with no samples.
    if (status)
        ReleaseAll(data);
    return status;
}

LtStatus LiLightLineGonioRenderDataDestroy(RlLineRenderData *data)
{
    if (!data)
        return 0;
    ReleaseAll(data);
    if (data->expanded) {
        // Undoes the expansion that Prerender made for kinds other than lines. The reference copy
        // is freed either way.
        if (!IsLine(data->primitive))
            LiPrimitiveContract(data->primitive);
        LiPrimitiveReferenceDestroy(static_cast<LtReference *>(data->expanded), 0);
    }
    delete data;
    return 0;
}

// Opens Split to callers outside, checking the pointers first. The request's point and normal are
// used in place and must stay valid during the call.
LtStatus RlLineSegmentSplit(RlLineRenderData *data, RlLineSegment *segment, const _LtLightContext *request,
                            bool evaluate, bool *split)
{
    if (!data || !segment || !request || !split)
        return kRlProBadArgument;
    const Point at{request, request->point, request->direction, request->noDirection != 0};
    return Split(data, segment, at, evaluate, split);
}

// Walks with its own stack and pushes the second half first, so the segments come out in order
// from the root's start to its end.
std::vector<RlLineSegment *> RlLineActiveCut(const RlLineRenderData *data, RlLineSegment *root)
{
    std::vector<RlLineSegment *> out;
    std::vector<RlLineSegment *> stack{root};
    while (!stack.empty()) {
        RlLineSegment *s = stack.back();
        stack.pop_back();
        if (Active(data, s)) {
            out.push_back(s);
        } else if (!(s->flags & kRlSegmentLeaf)) {
            stack.push_back(s->children[1]);
            stack.push_back(s->children[0]);
        }
    }
    return out;
}

LtStatus LiLightLineGonioSamplesInitialise(_LtLightContext *request, _LtLightSample **slot,
                                           RlLineRenderData *data)
{
    if (LtStatus status = Check(request, slot, data))
        return status;
    // Stays 0 until the point is finished; on return, 0 with status 0 means that
    // LiLightLineGonioRefineSolution has to follow.
    request->words[0] = 0;
    // A new number makes every segment inactive and every vertex unevaluated, while the trees
    // grown for earlier points are kept for use again.
    ++data->point;
    const Point at{request, request->point, request->direction, request->noDirection != 0};
    if (data->roots.empty()) {
        request->words[0] = 1;
        return 0;
    }
    // A point of the light's own primitive: the light per unit length.
    if (request->tag && std::find(data->tags.begin(), data->tags.end(), request->tag) != data->tags.end()) {
        // Borrows the first root's sample as a carrier. Distance and cosine of 1 keep the colour
        // unweakened.
        _LtLightSample &s = data->roots[0]->sample;
        std::memcpy(s.colour, data->colour, sizeof s.colour);
        std::memcpy(s.direction, request->direction, sizeof s.direction);
        s.distance[0] = s.distance[1] = 1;
        s.diffuse = 1;
        s.visible = &s;
        *slot = LiLightSampleVisibleAppend(nullptr, &s);
        request->words[0] = 1;
        return 0;
    }
    // Every root must be active before the first split, because splitting looks for active
    // neighbours across root borders and would miss those not yet activated.
    for (RlLineSegment *r : data->roots) {
        Activate(data, r);
        SegmentGeometry(at, r);
    }
    // The least detail: segments too long for their distance are halved.
    for (RlLineSegment *r : data->roots) {
        std::vector<RlLineSegment *> stack{r};
        while (!stack.empty()) {
            RlLineSegment *s = stack.back();
            stack.pop_back();
            if (Active(data, s)) {
                // With a least ratio of 1.125, a segment of length 2 at distance 1.5 has ratio
                // 0.75 and is halved.
                if (!(s->ratio < data->minLodRatio))
                    continue;
                bool split = false;
                // Splits without evaluation, since nothing has been evaluated for this point yet
                // and intermediate segments would be wasted shadow tests.
                if (LtStatus status = Split(data, s, at, false, &split))
                    return status;
                if (!split)
                    continue;
            }
            // Also reached by a segment that a neighbour's split has already halved, so its halves
            // are checked as well.
            if (!(s->flags & kRlSegmentLeaf))
                for (RlLineSegment *h : s->children)
                    stack.push_back(h);
        }
    }
    LtInt32 combined = 0;
    for (RlLineSegment *r : data->roots)
        for (RlLineSegment *s : RlLineActiveCut(data, r))
            combined |= EvaluateSegment(data, at, s);
    if (combined == kDark) {
        request->words[0] = 1;
        return 0;
    }
    data->discardedError = 0;
    // Refinement pays only where shadows make the light uneven: a wholly lit cut is emitted as it
    // stands.
    const bool refine = combined != kLit && data->lodRange && request->shadows && request->shadowType != 1 &&
                        request->words[1] != 1;
    // Must precede GoOn and Emit, which read the folded errors and visibilities of the roots.
    for (RlLineSegment *r : data->roots)
        Fold(data, r, refine);
    // Leaves the slot empty and the cut in data for LiLightLineGonioRefineSolution to go on from.
    if (refine && GoOn(data))
        return 0;
    Emit(data, request, slot);
    return 0;
}

// Continues the cut that LiLightLineGonioSamplesInitialise left in data, so it must follow it for
// the same point with no other point in between. It splits the most urgent segment in turn until
// GoOn is satisfied or nothing can be split, and then emits.
LtStatus LiLightLineGonioRefineSolution(_LtLightContext *request, _LtLightSample **slot,
                                        RlLineRenderData *data)
{
    if (LtStatus status = Check(request, slot, data))
        return status;
    const Point at{request, request->point, request->direction, request->noDirection != 0};
    data->discardedError = 0;
    // The loop ends because each round either grows the cut, limited by level and segment count,
    // or sets one segment's error to 0.
    for (;;) {
        RlLineSegment *best = nullptr;
        double bestError = 0;
        bool partly = false;
        for (RlLineSegment *r : data->roots)
            Choose(data, r, best, bestError, partly);
        if (!best)
            break;
        bool split = false;
        if (LtStatus status = Split(data, best, at, true, &split))
            return status;
        if (!split) {
            // A segment that cannot be split keeps counting towards the
            // bound as discarded error.
            const double e = best->error;
            data->discardedError += e;
            // An error of 0 keeps Choose from picking this segment again, which would repeat the
            // refused split for ever. The ancestors lose the same amount, so it is not counted
            // twice.
            best->error = 0;
            for (RlLineSegment *a = best->parent; a; a = a->parent)
                a->error = std::max(0.0, a->error - e);
        }
        if (!GoOn(data))
            break;
    }
    Emit(data, request, slot);
    return 0;
}

// Stages 1 and 2 of the NPR module and the view helpers all stages share:
// the visible edges of the current picture are collected through the
// hidden-line renderer with the image driver's edge output captured, then
// joined, oriented and wobbled.
#include "np_state.h"

#include "dr_drivr.h"
#include "ge_model.h"
#include "lirenhid.h"
#include "limemman.h"
#include "liview.h"
#include "lixform.h"
#include "si_noise.h"
#define RL_XFORM_PRIMITIVE_BINDING
#include "xf_procl.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace
{

// Gathers the edges of the current picture and shapes them into lines ready for drawing.
// RlNPRCollectEdges runs a hidden-line pass with three driver callbacks replaced; the hooks note
// the source primitive and edge kind, and build the list that ends up in the state's edges.
// RlNPRProcessEdges then joins, orients, shakes, resamples and bends that list, in this order.
// Both refresh the view first, because the projection helpers and the wobble read it from the
// shared state. An edge lost for want of memory is remembered in one flag, which turns the stage's
// success into kRlNPRNoMemory.
constexpr LtNat32 kExpansionContents = 0x20001;
constexpr LtNat32 kDriverClear = 0x1A000C;
constexpr LtNat32 kSubPrimitives = 292;

void Sub(const double *a, const double *b, double *out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] - b[k];
}

// Leaves the target untouched when the view does not supply the parameter, so the state keeps its
// earlier values.
void Read(LtNat32 parameter, double *out, int count)
{
    LtData d{};
    if (LiViewGetParameter(nullptr, parameter, &d) == 0 && d.value.ptr)
        std::memcpy(out, d.value.ptr, sizeof(double) * size_t(count));
}

// Marks each primitive as its own source and descends into the sub-lists of kinds 9 and 10. The
// mark is a property that travels to primitives made from it during the pass, which lets
// EdgeGeometryHook find the way back. The depth limit ends the descent should lists contain each
// other.
void Tag(RlNPRState *s, LtReference *list, int depth)
{
    if (!list || depth > 64)
        return;
    RlGenericReference *ring = RlRing(list);
    RlGenericReference *n = ring;
    do {
        if (auto *p = static_cast<LtPrimitive>(n->data)) {
            RlNPRPropertySetPointer(p, kRlNPRSourceProperty, p);
            s->tagged.insert(p);
            const LtNat32 kind = LiPrimitiveGetFlags(p) & 0xF;
            if (kind == 9 || kind == 10)
                if (void *sub = RlNPRPropertyPointer(p, kSubPrimitives))
                    Tag(s, static_cast<LtReference *>(sub), depth + 1);
        }
        n = n->next;
    } while (n != ring);
}

// The driver hooks of stage 1.
LtStatus EdgeGeometryHook(LtNat32 primitiveKey, LtNat32 value)
{
    // Sets the source primitive that ImagePrimitiveHook uses for the edges that follow. A
    // primitive of the list is its own source; a derived one is traced through the carried
    // property.
    RlNPRState *s = RlNPRStateGet();
    if (!s)
        return 0;
    auto *p = static_cast<LtPrimitive>(RlGeomKeyFind(primitiveKey, kRlKeyPrimitive));
    s->currentGeometry = p;
    s->currentValue = value;
    s->sourcePrimitive = nullptr;
    if (s->tagged.count(p)) {
        s->sourcePrimitive = p;
    } else if (p) {
        auto *source = static_cast<LtPrimitive>(RlNPRPropertyPointer(p, kRlNPRSourceProperty));
        // The property's pointer is accepted only if this pass tagged it, so a value left from
        // somewhere else is compared but never followed.
        if (s->tagged.count(source))
            s->sourcePrimitive = source;
    }
    return 0;
}

LtStatus EdgeFlagHook(LtNat32 kind)
{
    if (RlNPRState *s = RlNPRStateGet())
        s->currentKind = LtInt32(kind);
    return 0;
}

// Whether the running stage lost an edge for want of memory: the stage
// then answers kRlNPRNoMemory rather than success with edges missing.
bool g_lostEdge = false;

// The edge kept at the end of the list, or lost (and freed) when no node
// can be had for it.
RlNPREdgeList *Keep(RlNPREdgeList *list, RlNPREdge *edge)
{
    // Takes over the edge in every case. A null edge means its creation failed and counts as lost,
    // so callers have to sort out deliberately dropped edges first.
    if (!edge) {
        g_lostEdge = true;
        return list;
    }
    RlNPREdgeList *node = LiNPREdgeReferenceCreate(edge);
    if (!node) {
        LiNPREdgeDestroy(edge);
        g_lostEdge = true;
        return list;
    }
    return LiNPREdgeReferenceAppend(list, node);
}

// A copy of an edge with points, or none, which is a loss.
RlNPREdge *CopyOrLose(RlNPREdge *e)
{
    RlNPREdge *copy = LiNPREdgeCopy(e);
    // A null copy of an edge without points is no loss, since there was nothing to draw.
    g_lostEdge = g_lostEdge || (!copy && e->count > 0);
    return copy;
}

LtStatus ImagePrimitiveHook(LtNat32 flags, LtNat32 count, const LtDriverPointList *points)
{
    RlNPRState *s = RlNPRStateGet();
    if (!s || !(flags & 0x4) || count < 2 || !points || !points->screen)
        return 0;
    // Flags without bit 0x4, fewer than two points or missing screen data have been turned away by
    // now. The edge switch is asked on the source primitive, as derived geometry need not carry
    // the setting.
    if (!LiPrimitiveGetNPREdgeEnabled(s->sourcePrimitive))
        return 0;
    const auto *const *h = reinterpret_cast<const LtHPoint *const *>(points->screen);
    s->collecting =
        Keep(s->collecting, LiNPREdgeCreateFromHPoints(h, count, s->sourcePrimitive, s->currentKind));
    return 0;
}

void Reverse(RlNPREdge *e)
{
    // Swaps in place from both ends; with five points two pairs change and the middle one stays.
    for (LtNat32 i = 0; i < e->count / 2; ++i)
        for (int k = 0; k < 3; ++k)
            std::swap(e->points[i][k], e->points[e->count - 1 - i][k]);
}

// Gives the point in the primitive's own coordinates, or an unchanged copy when object coordinates
// are off or there is no transform.
void ToObject(LtPrimitive p, bool object, const double *in, double *out)
{
    if (object && p)
        if (LtTransform t = LiPrimitiveGetTransform(p)) {
            LiTransformInversePoint(out, in, t);
            return;
        }
    std::memcpy(out, in, sizeof(double) * 3);
}

} // namespace

void RlNPRViewUpdate()
{
    RlNPRState *s = RlNPRStateGet();
    if (!s)
        return;
    LiViewEvaluate(nullptr);
    LtData d{};
    if (LiViewGetParameter(nullptr, 12, &d) == 0 && d.value.ptr) {
        const auto *r = static_cast<const LtNat32 *>(d.value.ptr);
        // A zero size is raised to 1 because the aspect and the stroke width below divide by it.
        s->width = r[0] ? r[0] : 1;
        s->height = r[1] ? r[1] : 1;
    }
    Read(36, s->eye, 3);
    Read(38, s->up, 3);
    if (LiViewGetParameter(nullptr, 11, &d) == 0 && d.value.ptr)
        s->projection = *static_cast<const LtNat32 *>(d.value.ptr);
    Read(42, s->direction, 3);
    // The first six numbers are the vectors that span the picture plane across and up, the last
    // three its corner; RlNPRScreenRay adds them up in that layout.
    Read(28, s->plane, 6);
    Read(27, s->plane + 6, 3);
    // The aspect is the shorter side over the longer, so it never exceeds 1: 800 by 400 gives 0.5
    // with wide set.
    if (s->width >= s->height) {
        s->aspect = double(s->height) / s->width;
        s->wide = 1;
    } else {
        s->aspect = double(s->width) / s->height;
        s->wide = 0;
    }
    s->minHalfWidth = s->minStrokeWidth / (2.0 * s->width);
}

// Puts the origin in the picture's centre and gives both axes the same unit, the longer side
// running from -0.5 to 0.5. In an 800 by 400 picture the corner (1, 1) becomes (0.5, 0.25). A zero
// w is treated as 1 to avoid the division.
void RlNPRNormaliseScreen(const double *h, double *out)
{
    RlNPRState *s = RlNPRStateGet();
    const double w = h[3] != 0 ? h[3] : 1.0;
    out[0] = h[0] / w - 0.5;
    out[1] = h[1] / w - 0.5;
    if (s && s->wide)
        out[1] *= s->aspect;
    else if (s)
        out[0] *= s->aspect;
}

void RlNPRProjectPoint(const double *world, double *out)
{
    double h[4] = {0, 0, 0, 1};
    LiViewProjectWorldToScreen(world, h);
    RlNPRNormaliseScreen(h, out);
}

// Undoes RlNPRNormaliseScreen and finds the point on the picture plane. For projection 2 the ray
// leaves the eye through that point; otherwise it starts at the point and runs along the view
// direction. It needs a state whose view has been updated, because it divides by the aspect and
// does not check for null.
void RlNPRScreenRay(const double *screen, double *origin, double *direction)
{
    RlNPRState *s = RlNPRStateGet();
    double a, c;
    if (s->wide) {
        a = screen[0] + 0.5;
        c = screen[1] / s->aspect + 0.5;
    } else {
        a = screen[0] / s->aspect + 0.5;
        c = screen[1] + 0.5;
    }
    double w[3];
    for (int k = 0; k < 3; ++k)
        w[k] = s->plane[6 + k] + a * s->plane[k] + c * s->plane[3 + k];
    if (s->projection == 2) {
        std::memcpy(origin, s->eye, sizeof w);
        Sub(w, s->eye, direction);
        RlNPRNormalise(direction);
    } else {
        std::memcpy(origin, w, sizeof w);
        std::memcpy(direction, s->direction, sizeof w);
    }
}

LtStatus RlNPRCollectEdges()
{
    RlNPRState *s = RlNPRStateGet();
    if (!s)
        return kRlNPRFailed;
    RlNPRViewUpdate();
    // Edges left over from an earlier pass must not mix with the new ones.
    s->collecting = LiNPREdgeReferenceDestroy(s->collecting, 1);
    LtReference *list = LiPrimitiveListGet();
    if (!list)
        return 0;
    s->tagged.clear();
    Tag(s, list, 0);
    _LtDriver *driver = LiDriverGet();
    s->driver = driver;
    // The present callbacks are saved before any is replaced, and put back after the pass. Nothing
    // between here and there may return early, or the driver would keep calling these hooks.
    LiDriverGetCallBack(driver, kRlDrvEdgeGeometry, &s->savedEdgeGeometry);
    LiDriverGetCallBack(driver, kRlDrvEdgeFlag, &s->savedEdgeFlag);
    LiDriverGetCallBack(driver, kRlDrvImagePrimitive, &s->savedImagePrimitive);
    LiDriverSetCallBack(driver, kRlDrvEdgeGeometry, reinterpret_cast<LtFunc>(EdgeGeometryHook));
    LiDriverSetCallBack(driver, kRlDrvEdgeFlag, reinterpret_cast<LtFunc>(EdgeFlagHook));
    LiDriverSetCallBack(driver, kRlDrvImagePrimitive, reinterpret_cast<LtFunc>(ImagePrimitiveHook));
    LtData contents{};
    LiControlGet(kExpansionContents, &contents);
    const LtNat32 ids[1] = {kRlNPRSourceProperty};
    // Adds the source property to what expansion carries along; without it derived primitives
    // could not be traced to the ones in the list.
    s->propertyContents = LiContentsUnion(static_cast<LtContents>(contents.value.ptr), 1, ids);
    const LtData carried = RlDataPointer(s->propertyContents);
    LiControlSet(kExpansionContents, &carried);
    LtData clear{};
    const bool clearKnown = LiControlGet(kDriverClear, &clear) == 0;
    const LtData off = RlDataNat32(0, LtTypeBoolean);
    LiControlSet(kDriverClear, &off);
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    LiControlSet(LI_CONTROL_HL_REPORT_EDGE, &on);
    g_lostEdge = false;
    LtStatus status = LiExecute(s->continuous ? kRlHiddenLineContinuousPass : kRlHiddenLinePass);
    // A failure of the pass itself takes precedence over the report of lost edges.
    if (status == 0 && g_lostEdge)
        status = kRlNPRNoMemory;
    const LtData none = RlDataPointer(nullptr);
    LiControlSet(kExpansionContents, &none);
    if (clearKnown)
        LiControlSet(kDriverClear, &clear);
    LiDriverSetCallBack(driver, kRlDrvEdgeGeometry, s->savedEdgeGeometry);
    LiDriverSetCallBack(driver, kRlDrvEdgeFlag, s->savedEdgeFlag);
    LiDriverSetCallBack(driver, kRlDrvImagePrimitive, s->savedImagePrimitive);
    // The set holds bare pointers that are valid only while the list stands, so it is not kept
    // beyond the pass.
    s->tagged.clear();
    s->sourcePrimitive = s->currentGeometry = nullptr;
    // The old edges are replaced whatever the status is, so after a failure the state holds those
    // gathered up to then.
    LiNPREdgeReferenceDestroy(s->edges, 1);
    s->edges = s->collecting;
    s->collecting = nullptr;
    return status;
}

// Finds where the segment s0 to s1 passes the line from the eye to x, by the closest points of the
// two lines. With the eye at the origin, s0 (0, 0, -10), s1 (10, 0, -10) and x (5, 0, -10), both t
// along the segment and its counterpart w come out as 0.5 and 1. On failure meet and along are not
// written.
bool RlNPRMeetPoint(const double *x, const double *s0, const double *s1, double *meet, double *along)
{
    RlNPRState *s = RlNPRStateGet();
    double u[3], v[3], nrm[3], d[3];
    Sub(s1, s0, u);
    Sub(x, s->eye, v);
    RlNPRCross(v, u, nrm);
    // Nearly parallel lines and very short segments give a normal too small to divide by. The
    // negated comparisons here and below also reject NaN.
    const double n2 = RlNPRDot(nrm, nrm);
    if (!(n2 >= 0.0001))
        return false;
    Sub(s0, s->eye, d);
    double un[3], vn[3];
    RlNPRCross(u, nrm, un);
    RlNPRCross(v, nrm, vn);
    const double w = RlNPRDot(un, d) / n2, t = RlNPRDot(vn, d) / n2;
    // Both parameters must lie within their stretch, with a little slack. Since w ends at x, a
    // segment passing behind x as seen from the eye is refused.
    if (!(w >= -0.001 && w <= 1.001 && t >= -0.001 && t <= 1.001))
        return false;
    double p[3], q[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = s0[k] + t * u[k];
        q[k] = s->eye[k] + w * v[k];
    }
    double gap[3];
    Sub(p, q, gap);
    if (!(std::sqrt(RlNPRDot(gap, gap)) <= s->joinTolerance))
        return false;
    std::memcpy(meet, p, sizeof p);
    if (along)
        *along = t;
    return true;
}

// Joins b onto a when one end of b meets an end segment of a. The result keeps a's direction, and
// b is left unchanged for the caller to dispose of. If no memory can be had, the answer is false
// and both edges remain as they were.
bool RlNPRMergeEdges(RlNPREdge *a, RlNPREdge *b)
{
    if (a->primitive != b->primitive || a->count < 2 || b->count < 2)
        return false;
    const LtNat32 m = a->count, n = b->count;
    const auto *A = a->points, *B = b->points;
    double p[3], t = 0;
    int which = 0;
    // An end of B that meets A's first segment replaces A's first point,
    // one that meets A's last segment continues A past its last point. A
    // meeting is taken at the end of A it is nearer to: taken at the other
    // end it would drop A's end point and the segment to it. (A two-point
    // A has one segment, which is both.)
    if (RlNPRMeetPoint(B[0], A[0], A[1], p, &t) && t <= 0.5)
        which = 1;
    else if (RlNPRMeetPoint(B[n - 1], A[0], A[1], p, &t) && t <= 0.5)
        which = 2;
    else if (RlNPRMeetPoint(B[0], A[m - 2], A[m - 1], p, &t) && (m > 2 || t >= 0.5))
        which = 3;
    else if (RlNPRMeetPoint(B[n - 1], A[m - 2], A[m - 1], p, &t) && (m > 2 || t >= 0.5))
        which = 4;
    if (!which)
        return false;
    // The meeting point replaces one end of each edge, so m + n - 1 points remain: three points
    // and two points make four.
    auto *block = static_cast<double(*)[3]>(LiAllocate(size_t(m + n - 1) * sizeof(LtPoint)));
    if (!block)
        return false;
    LtNat32 o = 0;
    auto put = [&](const double *q) { std::memcpy(block[o++], q, sizeof(LtPoint)); };
    switch (which) {
    case 1:
        // B's first point met A's start, so B goes in backwards: A of a0 a1 a2 and B of b0 b1
        // become b1 p a1 a2.
        for (LtNat32 i = n - 1; i >= 1; --i)
            put(B[i]);
        put(p);
        for (LtNat32 i = 1; i < m; ++i)
            put(A[i]);
        break;
    case 2:
        for (LtNat32 i = 0; i + 1 < n; ++i)
            put(B[i]);
        put(p);
        for (LtNat32 i = 1; i < m; ++i)
            put(A[i]);
        break;
    case 3:
        for (LtNat32 i = 0; i + 1 < m; ++i)
            put(A[i]);
        put(p);
        for (LtNat32 i = 1; i < n; ++i)
            put(B[i]);
        break;
    default:
        for (LtNat32 i = 0; i + 1 < m; ++i)
            put(A[i]);
        put(p);
        // The index is lowered before the body runs, so this starts at B[n - 2] and ends at B[0]
        // without the unsigned counter wrapping.
        for (LtNat32 i = n - 1; i-- > 0;)
            put(B[i]);
        break;
    }
    // The old points are freed only after the copy, because A still refers to them until here.
    LiDeallocate(a->points);
    a->points = block;
    a->count = o;
    return true;
}

// Consumes the input list and returns the joined one. Without continuous lines, or with an empty
// list, the input comes back unchanged.
RlNPREdgeList *RlNPRJoinEdges(RlNPREdgeList *input)
{
    RlNPRState *s = RlNPRStateGet();
    if (!s->continuous || !input)
        return input;
    // Each node in turn, oldest first, tries the nodes still in the input:
    // the handle (the last appended) first, then the others from the
    // oldest on. Only edges of one primitive merge, so a node tries only
    // the later nodes of its own primitive, in that same order; the
    // outcome is that of trying every node, without the walk over all.
    std::vector<RlNPREdgeList *> nodes;
    while (input) {
        RlNPREdgeList *n = nullptr;
        input = LiNPREdgeReferenceRemove(input, &n);
        nodes.push_back(n);
    }
    const size_t count = nodes.size(), handle = count - 1;
    auto primitiveOf = [&](size_t i) {
        auto *e = static_cast<RlNPREdge *>(nodes[i]->data);
        return e ? e->primitive : nullptr;
    };
    std::unordered_map<LtPrimitive, std::vector<size_t>> byPrimitive;
    for (size_t i = 0; i < count; ++i)
        if (nodes[i]->data)
            byPrimitive[primitiveOf(i)].push_back(i);
    // One cursor per primitive into its list of nodes. As i only grows, a cursor never moves back,
    // and nodes that were merged away earlier are never touched again.
    std::unordered_map<LtPrimitive, size_t> next;
    RlNPREdgeList *result = nullptr;
    for (size_t i = 0; i < count; ++i) {
        RlNPREdgeList *n = nodes[i];
        bool merged = false;
        // The handle does not search itself: it comes last and has no later node to try.
        if (i != handle && n->data) {
            const LtPrimitive p = primitiveOf(i);
            const std::vector<size_t> &same = byPrimitive[p];
            size_t &at = next[p];
            while (at < same.size() && same[at] <= i)
                ++at;
            auto tryMerge = [&](size_t j) {
                RlNPREdgeList *r = nodes[j];
                auto *ne = static_cast<RlNPREdge *>(n->data);
                auto *re = static_cast<RlNPREdge *>(r->data);
                if (!ne || !re)
                    return false;
                if (RlNPRMergeEdges(re, ne))
                    return true;
                // The second attempt lets the earlier edge absorb the later one. The swap then
                // moves the grown edge to the later node, so in both cases n holds the spent edge
                // and the result can merge again when node j has its turn.
                if (RlNPRMergeEdges(ne, re)) {
                    std::swap(n->data, r->data);
                    return true;
                }
                return false;
            };
            // With nodes 0, 1 and 2 of one primitive, 2 being the handle, node 0 tries 2 first and
            // then 1.
            if (nodes[handle]->data && primitiveOf(handle) == p)
                merged = tryMerge(handle);
            for (size_t k = at; !merged && k < same.size(); ++k)
                if (same[k] != handle)
                    merged = tryMerge(same[k]);
        }
        if (merged)
            LiNPREdgeReferenceDestroy(n, 1);
        else
            result = LiNPREdgeReferenceAppend(result, n);
    }
    return result;
}

// Turns each edge to run in a predictable direction. With hints, the end nearer to any hint
// becomes the start; a tie leaves the edge alone.
void RlNPROrientEdges(RlNPREdgeList *list)
{
    RlNPRState *s = RlNPRStateGet();
    RlNPRForEachEdge(list, [&](RlNPREdge *e) {
        if (e->count < 2)
            return;
        const double *first = e->points[0], *last = e->points[e->count - 1];
        if (s->hintCount > 0) {
            double minFirst = 1.0000000200408773e20, minLast = 1.0000000200408773e20;
            for (LtInt32 h = 0; h < s->hintCount; ++h) {
                double d[3];
                Sub(first, s->hints[h], d);
                minFirst = std::min(minFirst, RlNPRDot(d, d));
                Sub(last, s->hints[h], d);
                minLast = std::min(minLast, RlNPRDot(d, d));
            }
            if (minLast < minFirst)
                Reverse(e);
            return;
        }
        double a[2], b[2];
        RlNPRProjectPoint(first, a);
        RlNPRProjectPoint(last, b);
        const double dx = b[0] - a[0], dy = b[1] - a[1];
        // The axis with the larger extent on the screen decides, and the edge is made to run
        // towards its growing side: dx -0.3 with dy 0.2 is reversed. Equal extents are decided by
        // dy.
        if (std::fabs(dx) > std::fabs(dy) ? dx < 0 : dy < 0)
            Reverse(e);
    });
}

// Moves the points in place. The random setting is the full width of the spread, so with random
// numbers from 0 to 1 a value of 2 shifts a coordinate by at most 1 either way.
void RlNPRWobbleRandom(RlNPREdgeList *list)
{
    RlNPRForEachEdge(list, [&](RlNPREdge *e) {
        if (!LiPrimitiveGetNPRWobbleEnabled(e->primitive))
            return;
        const double r = LiPrimitiveGetNPRWobbleRandom(e->primitive);
        for (LtNat32 i = 0; i < e->count; ++i)
            for (int k = 0; k < 3; ++k)
                e->points[i][k] += r * (double(LiRandomFloat()) - 0.5);
    });
}

// Returns a new edge with points added at the wobble interval and leaves e to the caller. A null
// result means too few points remained, unless g_lostEdge has been set as well.
RlNPREdge *RlNPRResampleEdge(RlNPREdge *e)
{
    LtPrimitive p = e->primitive;
    if (!LiPrimitiveGetNPRWobbleEnabled(p))
        return CopyOrLose(e);
    const double interval = LiPrimitiveGetNPRWobbleInterval(p);
    // An interval that is not a positive finite length would never advance
    // the sample position (or overflow the point count): such an edge is
    // kept as it is.
    if (!(interval > 0) || !std::isfinite(interval) || e->count < 2)
        return CopyOrLose(e);
    double length = 0;
    for (LtNat32 i = 0; i + 1 < e->count; ++i) {
        double d[3];
        Sub(e->points[i + 1], e->points[i], d);
        length += std::sqrt(RlNPRDot(d, d));
    }
    const double extra = length / interval;
    // Limits the count before the conversion to an integer and the multiplication into a block
    // size.
    if (!std::isfinite(extra) || extra + e->count + 1 > double(1u << 24))
        return CopyOrLose(e);
    // Room for the old points, the samples between them and one to spare: length 10 at interval 3
    // with two points gives 3 + 2 + 1 = 6.
    const size_t room = size_t(extra) + e->count + 1;
    auto *block = static_cast<double(*)[3]>(LiAllocate(room * sizeof(LtPoint)));
    if (!block) {
        g_lostEdge = true;
        return nullptr;
    }
    const bool object = LiPrimitiveGetNPRWobbleUseObjCoors(p) != 0;
    double p0[3], p1[3], d[3];
    ToObject(p, object, e->points[0], p0);
    ToObject(p, object, e->points[1], p1);
    Sub(p1, p0, d);
    // The axis along which the first segment runs farthest sets the phase of the samples; a tie
    // for the largest falls to z.
    int k = 2;
    if (std::fabs(d[0]) > std::fabs(d[1]) && std::fabs(d[0]) > std::fabs(d[2]))
        k = 0;
    else if (std::fabs(d[1]) > std::fabs(d[0]) && std::fabs(d[1]) > std::fabs(d[2]))
        k = 1;
    const double c = p0[k], ek = d[k];
    const double dl2 = RlNPRDot(d, d), dl = std::sqrt(dl2);
    // How far one interval advances along that axis, with the segment's sign. The phase comes from
    // coordinates and not from the edge's start, so samples do not simply slide along when an edge
    // begins elsewhere.
    const double step = dl2 > 0 ? interval * ek / dl : 0.0;
    double first = 0;
    if (step != 0) {
        const double q = c / step;
        // A quotient outside the integer range must not be converted, which would be undefined; it
        // counts as 0.
        const LtInt32 n = (q >= double(INT_MIN) && q <= double(INT_MAX)) ? LtInt32(q) : 0;
        double start = n * step;
        // Truncation goes towards zero, which can land ahead of the start. At coordinate -2.5 with
        // step 1, start is -2 and moves back to -3, so first becomes 0.5 and the sample lies at
        // -2.
        if ((ek < 0 && start >= 0) || (ek >= 0 && start < 0))
            start -= step;
        first = std::fabs((start + step - c) * interval / step);
    }
    // The distance was measured in object coordinates, while the walk below runs over the edge's
    // own points, so it is carried over as a vector along the segment.
    if (object && dl > 0)
        if (LtTransform t = LiPrimitiveGetTransform(p)) {
            double v[3], w[3];
            for (int j = 0; j < 3; ++j)
                v[j] = first * d[j] / dl;
            LiTransformVector(w, v, t);
            first = std::sqrt(RlNPRDot(w, w));
        }
    // A sample this close to the start would repeat the first point, so sampling begins one
    // interval on.
    if (first < 0.001)
        first = interval;
    size_t out = 0;
    auto put = [&](const double *q) {
        if (out < room)
            std::memcpy(block[out++], q, sizeof(LtPoint));
    };
    // acc is the length walked up to the current segment, pos the place of the next sample on the
    // same scale. A segment of 2.5 with first 0.5 and interval 1 gets samples at 0.5 and 1.5; the
    // one at 2.5 would fall on the end point and is moved to 3.5.
    double acc = 0, pos = first;
    bool lastKept = false;
    for (LtNat32 i = 0; i + 1 < e->count; ++i) {
        double seg[3];
        Sub(e->points[i + 1], e->points[i], seg);
        const double len = std::sqrt(RlNPRDot(seg, seg));
        lastKept = len > 0.00001;
        if (!lastKept)
            continue;
        put(e->points[i]);
        while (pos + 0.001 < acc + len) {
            double q[3];
            for (int j = 0; j < 3; ++j)
                q[j] = e->points[i][j] + (pos - acc) * seg[j] / len;
            put(q);
            pos += interval;
        }
        acc += len;
        if (pos < acc + 0.001)
            pos += interval;
    }
    if (lastKept)
        put(e->points[e->count - 1]);
    // Returning null without setting g_lostEdge tells RlNPRResampleEdges that the edge was dropped
    // and not lost.
    if (out < 2) {
        LiDeallocate(block);
        return nullptr;
    }
    RlNPREdge *made = LiNPREdgeCreateFromVerts(block, LtNat32(out), p, e->kind);
    g_lostEdge = g_lostEdge || !made;
    return made;
}

// Builds a new list and destroys the given one with its edges, so the caller must go on with the
// result.
RlNPREdgeList *RlNPRResampleEdges(RlNPREdgeList *list)
{
    RlNPREdgeList *result = nullptr;
    RlNPRForEachEdge(list, [&](RlNPREdge *e) {
        // An edge too short to keep two points is dropped; one that cannot
        // be copied is lost.
        const bool lostBefore = g_lostEdge;
        g_lostEdge = false;
        RlNPREdge *r = RlNPRResampleEdge(e);
        if (r || g_lostEdge)
            result = Keep(result, r);
        // Brings back a loss from earlier edges, which the reset above had hidden.
        g_lostEdge = g_lostEdge || lostBefore;
    });
    LiNPREdgeReferenceDestroy(list, 1);
    return result;
}

// Bends each edge in two passes: the first moves points within the picture's directions, the
// second across the edge. The second samples the noise at the places the first has moved the
// points to.
void RlNPRWobbleNoise(RlNPREdgeList *list)
{
    RlNPRState *s = RlNPRStateGet();
    const double *U = s->up, *D = s->direction;
    double DxU[3];
    RlNPRCross(D, U, DxU);
    const double o = s->noiseOffset;
    RlNPRForEachEdge(list, [&](RlNPREdge *e) {
        LtPrimitive p = e->primitive;
        if (!LiPrimitiveGetNPRWobbleEnabled(p))
            return;
        const bool object = LiPrimitiveGetNPRWobbleUseObjCoors(p) != 0;
        auto sample = [&](const double *point, double scale) {
            double q[3];
            ToObject(p, object, point, q);
            for (int k = 0; k < 3; ++k)
                q[k] = (q[k] + o) / scale;
            return LiNoise3(q);
        };
        double a, sc;
        LiPrimitiveGetNPRWobbleNoise1(p, &a, &sc);
        for (LtNat32 i = 0; i < e->count; ++i) {
            const double n = sample(e->points[i], sc);
            if (!std::isfinite(n))
                continue;
            // The noise value sets both the angle, ten turns per unit, and the distance. A value
            // of 0.05 is half a turn and shifts the point by 0.05 times a against DxU.
            const double sn = std::sin(20 * M_PI * n), cs = std::cos(20 * M_PI * n);
            for (int k = 0; k < 3; ++k)
                e->points[i][k] += a * n * (sn * U[k] + cs * DxU[k]);
        }
        LiPrimitiveGetNPRWobbleNoise2(p, &a, &sc);
        double g[3] = {0, 0, 0};
        for (LtNat32 i = 0; i < e->count; ++i) {
            // The direction is taken towards the next point before this pass moves either of them;
            // the last point has no next one and reuses the previous direction.
            if (i + 1 < e->count)
                Sub(e->points[i + 1], e->points[i], g);
            const double n = sample(e->points[i], sc);
            double N[3];
            RlNPRCross(g, D, N);
            const double nl = std::sqrt(RlNPRDot(N, N));
            // Along the view direction g x D vanishes: no direction to
            // move the point in, so it stays.
            if (!(nl > 0) || !std::isfinite(n))
                continue;
            for (int k = 0; k < 3; ++k)
                N[k] /= nl;
            double gN[3];
            RlNPRCross(g, N, gN);
            const double cs = std::cos(2 * M_PI * n), sn = std::sin(2 * M_PI * n);
            for (int k = 0; k < 3; ++k)
                e->points[i][k] += a * (cs * N[k] + sn * gN[k]);
        }
    });
}

LtStatus RlNPRProcessEdges()
{
    RlNPRState *s = RlNPRStateGet();
    if (!s)
        return kRlNPRFailed;
    RlNPRViewUpdate();
    // The order matters: joining comes before orienting because it changes which points are ends,
    // and resampling comes before the noise so that long straight pieces have points to bend.
    if (s->join)
        s->edges = RlNPRJoinEdges(s->edges);
    RlNPROrientEdges(s->edges);
    RlNPRWobbleRandom(s->edges);
    // Of the steps here only resampling can lose edges, so the flag is cleared just before it.
    // After a loss the remaining edges are still in the state.
    g_lostEdge = false;
    s->edges = RlNPRResampleEdges(s->edges);
    RlNPRWobbleNoise(s->edges);
    return g_lostEdge ? kRlNPRNoMemory : 0;
}

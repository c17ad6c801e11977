// Scan-line polygons and edges: the doubly linked lists that hold them,
// the scan-line polygon made from a projected and clipped kit polygon
// (screen-space plane, depth gradients, first line), and the edges, fixed
// point digital differential analysers that step x exactly from one line
// centre to the next. Every product of 24.8 coordinates is formed in 64
// bits: a coordinate may reach 2^31, and 256 dx or c r' of a long edge
// would overflow 32.
#include "ligeom.h"
#include "limemman.h"
#include "liview.h"
#include "rn_scan.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "sh_pipe.h"

// The shading module's globals.
LI_EXPORT RlShaderGlobals *LiShaderGetGlobals(void);

namespace
{

constexpr LtStatus kBeyondRange = 0x2000000A;
constexpr LtNat32 kModule = 12;
constexpr LtNat32 kMessageRange = 1287, kMessageEarly = 1188;
constexpr LtStatus kSeverityRange = 0x10000000, kWarning = 0x20000000;
// The conversion array grows in steps of this many entries.
constexpr LtNat32 kConversionStep = 128;
// Below this |c'| the polygon is seen edge on and has no depth gradient.
constexpr double kEdgeOnPlane = 0.00001;
// The x step of an edge with dy = 0 and the largest depth step per line.
constexpr int32_t kFlatStep = 0x800000;
constexpr double kLargestDepthSlope = 8388608.0;
// Serves both as the largest magnitude that may be cast to int32_t and as the scale that turns a
// depth of 1.0 into 0x7FFFFFFF.
constexpr double kFixedLimit = 2147483647.0;

// The lower bound is -INT32_MAX rather than INT32_MIN, so a clamped value can be negated without
// overflow.
int32_t Clamp32(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < -INT32_MAX ? -INT32_MAX : static_cast<int32_t>(v);
}

// Keeps a depth between near (0) and far, so that stepping past either end cannot wrap to the
// other.
int32_t ClampDepth(int64_t v)
{
    return v > kRlScanLineFarDepth ? kRlScanLineFarDepth : v < 0 ? 0 : static_cast<int32_t>(v);
}

// Quotient and non-negative remainder of a / b (b > 0).
void DivideFloor(int64_t a, int64_t b, int64_t *q, int64_t *r)
{
    // C++ division truncates towards zero, so a negative a leaves a negative remainder. For a =
    // -5, b = 3 it gives -1 and -2, which the correction turns into -2 and 1; -2 * 3 + 1 is -5
    // again.
    int64_t quotient = a / b, remainder = a % b;
    if (remainder < 0) {
        remainder += b;
        --quotient;
    }
    *q = quotient;
    *r = remainder;
}

// On an empty list the item becomes the last element as well. The item's old links are
// overwritten, so it must not be in another list at the time.
template <typename T>
void ListInsertFirst(T *&first, T *&last, T *item)
{
    item->previous = nullptr;
    item->next = first;
    if (first)
        first->previous = item;
    else
        last = item;
    first = item;
}

template <typename T>
void ListInsertLast(T *&first, T *&last, T *item)
{
    item->next = nullptr;
    item->previous = last;
    if (last)
        last->next = item;
    else
        first = item;
    last = item;
}

// A null after means the front of the list, which lets a caller searching backwards for a place
// pass on a search that ran off the start.
template <typename T>
void ListInsertAfter(T *&first, T *&last, T *after, T *item)
{
    if (!after) {
        ListInsertFirst(first, last, item);
        return;
    }
    item->previous = after;
    item->next = after->next;
    if (after->next)
        after->next->previous = item;
    else
        last = item;
    after->next = item;
}

// Membership is not checked: an item without a previous or next element is taken to be this list's
// first or last, so the item must belong to the list given.
template <typename T>
T *ListRemove(T *&first, T *&last, T *item)
{
    if (!item)
        return nullptr;
    if (item->previous)
        item->previous->next = item->next;
    else
        first = item->next;
    if (item->next)
        item->next->previous = item->previous;
    else
        last = item->previous;
    // The cleared links let the removed item be inserted elsewhere and keep it from leading back
    // into this list.
    item->previous = item->next = nullptr;
    return item;
}

// The screen coordinates (x, y, z, w) of a vertex.
const double *Screen(const RlScanLineOffsets &o, void *vertex)
{
    // The offset is used unchecked; callers test that o.screen is not negative (-1 marks a
    // property the vertices lack) before they come here.
    return reinterpret_cast<const double *>(static_cast<unsigned char *>(vertex) + o.screen);
}

// Answers null when the polygon has no clipped ring. The ring is circular and the reference
// returned is its last node, so walks start at ring->next and stop on coming back to it.
RlGenericReference *ClippedRing(_LtPrimitive *element, void *polygon)
{
    // A link's place holds the key of the ring it names.
    LtData value{};
    if (LiPolygonGetProperty(element, polygon, LI_PROP_POLY_VREFSCLIP, &value) != 0 || !value.value.ptr)
        return nullptr;
    return static_cast<RlGenericReference *>(RlGeomKeyObjectAt(value.value.ptr, kRlKeyReferenceRing));
}

// A w of zero is refused along with infinities and NaN because x, y and z are all divided by it
// later.
bool Finite(const double *s)
{
    return std::isfinite(s[0]) && std::isfinite(s[1]) && std::isfinite(s[2]) && std::isfinite(s[3]) &&
           s[3] != 0.0;
}

// Frees the edges a polygon holds, with their scratch vertices.
void FreeEdges(RlScanLinePolygon *polygon, RlScanLineEdgeList &list, RlFreeList *freeList)
{
    // Each edge is unlinked before it is deallocated, so the list stays valid throughout and ends
    // empty. The scratch vertex goes first, while the edge still holds its pointer.
    while (RlScanLineEdge *edge = LiScanLineEdgeRemoveFirst(&list)) {
        if (edge->scratchVertex)
            LiVertexDestroy(polygon->element, edge->scratchVertex);
        if (freeList)
            LiFreeListDeallocate(freeList, edge);
    }
}

} // namespace

// As with the other insert calls below, a null list or element changes nothing and the status is
// still 0.
LtStatus LiScanLineEdgeInsertFirst(RlScanLineEdgeList *list, RlScanLineEdge *edge)
{
    if (list && edge)
        ListInsertFirst(list->first, list->last, edge);
    return 0;
}

LtStatus LiScanLineEdgeInsertLast(RlScanLineEdgeList *list, RlScanLineEdge *edge)
{
    if (list && edge)
        ListInsertLast(list->first, list->last, edge);
    return 0;
}

// A null after inserts the edge at the front.
LtStatus LiScanLineEdgeInsertAfter(RlScanLineEdgeList *list, RlScanLineEdge *after, RlScanLineEdge *edge)
{
    if (list && edge)
        ListInsertAfter(list->first, list->last, after, edge);
    return 0;
}

// ListRemove takes the item by value, so it keeps hold of the old first element while list->first
// is being changed. An empty list passes null and gets null back.
RlScanLineEdge *LiScanLineEdgeRemoveFirst(RlScanLineEdgeList *list)
{
    return list ? ListRemove(list->first, list->last, list->first) : nullptr;
}

RlScanLineEdge *LiScanLineEdgeRemoveLast(RlScanLineEdgeList *list)
{
    return list ? ListRemove(list->first, list->last, list->last) : nullptr;
}

RlScanLineEdge *LiScanLineEdgeRemove(RlScanLineEdgeList *list, RlScanLineEdge *edge)
{
    return list ? ListRemove(list->first, list->last, edge) : nullptr;
}

LtStatus LiScanLinePolygonInsertFirst(RlScanLinePolygonList *list, RlScanLinePolygon *polygon)
{
    if (list && polygon)
        ListInsertFirst(list->first, list->last, polygon);
    return 0;
}

LtStatus LiScanLinePolygonInsertLast(RlScanLinePolygonList *list, RlScanLinePolygon *polygon)
{
    if (list && polygon)
        ListInsertLast(list->first, list->last, polygon);
    return 0;
}

LtStatus LiScanLinePolygonInsertAfter(RlScanLinePolygonList *list, RlScanLinePolygon *after,
                                      RlScanLinePolygon *polygon)
{
    if (list && polygon)
        ListInsertAfter(list->first, list->last, after, polygon);
    return 0;
}

RlScanLinePolygon *LiScanLinePolygonRemoveFirst(RlScanLinePolygonList *list)
{
    return list ? ListRemove(list->first, list->last, list->first) : nullptr;
}

RlScanLinePolygon *LiScanLinePolygonRemoveLast(RlScanLinePolygonList *list)
{
    return list ? ListRemove(list->first, list->last, list->last) : nullptr;
}

RlScanLinePolygon *LiScanLinePolygonRemove(RlScanLinePolygonList *list, RlScanLinePolygon *polygon)
{
    return list ? ListRemove(list->first, list->last, polygon) : nullptr;
}

// Looks up the property offsets of an element's contents and keeps them in the engine state. The
// reference returned is to that shared record, so a call for an element with other contents
// changes the offsets an earlier caller still holds.
const RlScanLineOffsets &RlScanLineOffsetsFor(_LtPrimitive *element)
{
    RlScanLineOffsets &o = RlScanLineStateGet().offsets;
    LtContents contents = element ? LiPrimitiveGetContents(element) : nullptr;
    // The contents pointer is the cache key, so successive polygons of one layout skip the eight
    // lookups. Null contents never match and set every offset to -1.
    if (contents && contents == o.contents)
        return o;
    o.contents = contents;
    auto at = [&](LtNat32 id) { return contents ? LiContentsFindOffset(contents, id) : -1; };
    o.position = at(LI_PROP_VERT_WORLD);
    o.normal = at(LI_PROP_VERT_NORMAL);
    o.colour = at(LI_PROP_VERT_COLOUR);
    o.screen = at(LI_PROP_VERT_SCREEN);
    o.vertexNext = at(LI_PROP_VERT_NEXT);
    o.plane = at(LI_PROP_POLY_PLANE);
    o.ring = at(LI_PROP_POLY_VREFSCLIP);
    o.polygonNext = at(LI_PROP_POLY_NEXT);
    return o;
}

// The capacity is zeroed with the pointer, so the next LiScanLineCreateEdges sees that it must
// allocate again.
void RlScanLineConversionFree()
{
    RlScanLineState &s = RlScanLineStateGet();
    LiDeallocate(s.conversion);
    s.conversion = nullptr;
    s.conversionCapacity = 0;
}

// Answers 1 when the polygon is linked into its first line's list, 0 when it is dropped and -1
// when the free list has no memory. A polygon is accepted only if it starts at or after the given
// band-relative line.
int RlScanLinePolygonMake(int32_t line, _LtPrimitive *element, void *polygon, int32_t *firstRow,
                          int32_t *lastRow)
{
    RlScanLineState &s = RlScanLineStateGet();
    LtScanLineClass c = s.current;
    if (!c || !element || !polygon || !c->polygonFreeList)
        return 0;
    const RlScanLineOffsets &o = RlScanLineOffsetsFor(element);
    RlGenericReference *ring = o.ring >= 0 && o.screen >= 0 ? ClippedRing(element, polygon) : nullptr;
    if (!ring)
        return 0;
    // A vertex that is not a finite point drops its polygon: its rows and
    // fixed-point coordinates would be undefined.
    RlGenericReference *node = ring->next;
    // All vertices are checked before anything is allocated, so a refused polygon has nothing to
    // release and triggers no callback.
    do {
        if (!node->data || !Finite(Screen(o, node->data)))
            return 0;
        node = node->next;
    } while (node != ring->next);

    auto *p = static_cast<RlScanLinePolygon *>(LiFreeListAllocate(c->polygonFreeList));
    if (!p)
        return -1;
    // Zeroing also empties the active and pending lists and gives depth steps of 0, which an
    // edge-on polygon keeps.
    std::memset(p, 0, sizeof *p);
    p->element = element;
    p->polygon = polygon;
    p->created = 1;
    p->edgesPending = 1;
    p->cleared = 0.0;

    // If the plane cannot be read it stays zero, so c' is below the edge-on threshold and the
    // depth steps remain 0.
    double plane[4] = {0, 0, 0, 0};
    LtData value{};
    if (LiPolygonGetProperty(element, polygon, LI_PROP_POLY_PLANE, &value) == 0 && value.value.ptr)
        std::memcpy(plane, value.value.ptr, sizeof plane);
    const double *m = s.planeMatrix;
    for (int row = 0; row < 4; ++row)
        p->plane[row] = plane[0] * m[row * 4] + plane[1] * m[row * 4 + 1] + plane[2] * m[row * 4 + 2] +
                        plane[3] * m[row * 4 + 3];
    const double W = s.band.imageWidth, H = s.band.imageHeight;
    // From ax + by + cz + d = 0 the depth changes by -a/c per unit of x, and a pixel is 1/W of
    // that unit. With a = -1, c = 2 and W = 500 the slope is 0.001, stored as 2147483.
    if (std::fabs(p->plane[2]) >= kEdgeOnPlane) {
        // The negated comparison also catches NaN, which becomes 0. Limiting the slope to -1..1,
        // the whole depth range per pixel, keeps the cast within int32_t.
        auto gradient = [](double v) {
            if (!(v >= -1.0))
                v = v != v ? 0.0 : -1.0;
            if (v > 1.0)
                v = 1.0;
            return static_cast<int32_t>(v * kFixedLimit);
        };
        p->depthStepX = gradient(-p->plane[0] / (p->plane[2] * W));
        p->depthStepY = gradient(-p->plane[1] / (p->plane[2] * H));
    }
    // Runs before the rows are known, so a class also sees polygons that are then dropped. Both
    // dropping paths below call polygonDiscarded before freeing the record, which lets the class
    // release what it set up here.
    if (c->polygonCreated)
        c->polygonCreated(p);

    // The window bounds are in normalised y, so vertices are compared with them before being
    // scaled to rows.
    const double lower = s.window[2], upper = s.window[3];
    int32_t first = INT32_MAX, last = INT32_MIN;
    node = ring->next;
    do {
        const double *v = Screen(o, node->data);
        const double y = v[1] / v[3];
        int32_t row;
        // Vertices on or outside the window take the band's first or last row; the others scale by
        // the image height. For H = 480 and y = 0.25 inside the window the row is 120.
        if (y <= lower)
            row = s.band.ymin;
        else if (y >= upper)
            row = s.band.ymax;
        else
            row = static_cast<int32_t>(std::fmin(std::fmax(y * H, -kFixedLimit), kFixedLimit));
        first = row < first ? row : first;
        last = row > last ? row : last;
        node = node->next;
    } while (node != ring->next);
    // The rows are reported even if the polygon is dropped below.
    if (firstRow)
        *firstRow = first;
    if (lastRow)
        *lastRow = last;

    const int32_t polygonLine = first < s.band.ymin ? 0 : first - s.band.ymin;
    if (polygonLine >= line) {
        // A line equal to height is accepted, so newPolygons needs height + 1 entries.
        if (polygonLine <= s.band.height && s.newPolygons) {
            // Pushed at the front of the line's chain, so the latest polygon comes first. The old
            // head's previous link is not set; the chain can be followed through next only.
            p->next = s.newPolygons[polygonLine];
            p->previous = nullptr;
            s.newPolygons[polygonLine] = p;
        } else {
            // A polygon beyond the band's last line is never rendered.
            if (c->polygonDiscarded)
                c->polygonDiscarded(p);
            LiFreeListDeallocate(c->polygonFreeList, p);
            return 0;
        }
        return 1;
    }
    // The polygon starts on a line before the one given, so it can no longer be listed. The
    // warning names the element and kit polygon, which remain after p is freed.
    if (c->polygonDiscarded)
        c->polygonDiscarded(p);
    LiFreeListDeallocate(c->polygonFreeList, p);
    LiDiagnosticBegin(kWarning, kMessageEarly, kModule);
    LiDiagnosticGenericPtr(element);
    LiDiagnosticGenericPtr(polygon);
    LiDiagnosticEnd();
    return 0;
}

// Fills the stepping terms and end points of an edge. The top must not lie below the bottom,
// because DivideFloor needs a positive dy. handed receives dx / dy as quotient and remainder, the
// x step per 1/256 of a line that the setup callback uses.
void RlScanLineEdgeSetSteps(RlScanLineEdge *edge, const int32_t top[3], const int32_t bottom[3],
                            int handed[2])
{
    const int64_t dx = static_cast<int64_t>(bottom[0]) - top[0];
    const int64_t dy = static_cast<int64_t>(bottom[1]) - top[1];
    const int64_t dz = static_cast<int64_t>(bottom[2]) - top[2];
    edge->absDx = Clamp32(dx < 0 ? -dx : dx);
    edge->dy = Clamp32(dy);
    handed[0] = handed[1] = 0;
    if (dy != 0) {
        int64_t q, r;
        // The step for a whole line is 256 dx / dy. For dx = 100 and dy = 600 that is 25600 / 600,
        // quotient 42 and remainder 400; keeping the remainder is what makes the stepping exact.
        DivideFloor(dx * 256, dy, &q, &r);
        // Only an edge shorter than a line can step further than 2^31 per
        // line, and it ends after its first line.
        edge->stepQuotient = Clamp32(q);
        edge->stepRemainder = static_cast<int32_t>(r);
        const double slope = static_cast<double>(dz) / static_cast<double>(dy);
        edge->depthStep = std::fabs(slope) > kLargestDepthSlope
                              ? static_cast<int32_t>(kLargestDepthSlope)
                              : Clamp32(static_cast<int64_t>(std::trunc(slope * 256)));
        edge->dxdy = static_cast<double>(dx) / static_cast<double>(dy);
        edge->inverseDy = 1.0 / static_cast<double>(dy);
        DivideFloor(dx, dy, &q, &r);
        handed[0] = Clamp32(q);
        handed[1] = static_cast<int32_t>(r);
    } else {
        // A flat edge has no finite slope, so a huge value stands for it, and handed stays 0 so
        // that setup leaves x at the top end.
        edge->dxdy = 1e20;
        edge->stepQuotient = kFlatStep;
        edge->stepRemainder = 0;
        edge->depthStep = 0;
        // For a flat edge this field holds 1 / dx instead, or 0 when the ends coincide.
        edge->inverseDy = dx != 0 ? 1.0 / static_cast<double>(dx) : 0.0;
    }
    edge->topX = top[0];
    edge->topY = top[1];
    edge->topDepth = top[2];
    edge->bottomX = bottom[0];
    edge->bottomY = bottom[1];
    edge->bottomDepth = bottom[2];
}

void RlScanLineEdgeSetupDefault(RlScanLineEdge *edge, int *firstLine, const int delta[3], const int step[2])
{
    if (!edge || !firstLine || !step)
        return;
    (void)delta;
    const int32_t r = edge->topY % 256;
    int64_t c = 128 - r;
    if (c <= 0) {
        ++*firstLine;
        c = 384 - r;
    }
    const int64_t dy = edge->dy;
    // The quotient part moves x directly; the remainder part is divided by dy and its rest kept as
    // the error. With dx = 100, dy = 600 and c = 128, step is (0, 100), so x advances 12800 / 600
    // = 21 and the error is 200.
    int64_t x = edge->topX + c * step[0];
    int64_t error = 0;
    if (dy > 0) {
        const int64_t numerator = c * step[1];
        x += numerator / dy;
        error = numerator % dy;
    }
    edge->x = Clamp32(x);
    edge->error = static_cast<int32_t>(error);
    edge->y = Clamp32(static_cast<int64_t>(*firstLine) * 256 + 128);
    edge->word = 0;
    // depthStep covers a whole line, so c / 256 of it is added: a step of 512 with c = 64 adds
    // 128. The minus signs cancel.
    const int64_t depth =
        edge->topDepth -
        static_cast<int64_t>(std::trunc(static_cast<double>(edge->depthStep) * c * (-1.0 / 256)));
    // A first depth outside the range is replaced by one near the end the top lies closer to: one
    // step short of far for a top in the far half, otherwise one step from 0.
    if (depth < 0 || depth > kRlScanLineFarDepth) {
        if (edge->topDepth > 0x3FFFFFFF)
            edge->depth = ClampDepth(static_cast<int64_t>(kRlScanLineFarDepth) - edge->depthStep);
        else
            edge->depth = ClampDepth(edge->depthStep);
    } else {
        edge->depth = static_cast<int32_t>(depth);
    }
}

int RlScanLineEdgeStep(RlScanLineEdge *edge)
{
    if (!edge)
        return 1;
    int64_t x = edge->x;
    if (edge->dy > 0) {
        // Both terms are below dy, so the carry is 0 or 1. Continuing dx = 100, dy = 600: 200 +
        // 400 = 600 carries 1, x advances 42 + 1 = 43 and the error is 0. After 384 units x has
        // moved 64, exactly 100 * 384 / 600.
        const int64_t e = static_cast<int64_t>(edge->error) + edge->stepRemainder;
        x += e / edge->dy + edge->stepQuotient;
        edge->error = static_cast<int32_t>(e % edge->dy);
    } else {
        x += edge->stepQuotient;
    }
    edge->x = Clamp32(x);
    edge->depth = ClampDepth(static_cast<int64_t>(edge->depth) + edge->depthStep);
    edge->y = Clamp32(static_cast<int64_t>(edge->y) + 256);
    // A centre exactly on the bottom still belongs to the edge, while setup starts strictly below
    // the top. Two edges joined end to end therefore cover a centre at their common vertex once,
    // not twice.
    return edge->y > edge->bottomY;
}

// Works in two passes: all vertices are converted to fixed point, then each is joined to its
// predecessor. A current class is required, and edgesPending is cleared only when the second pass
// completes; a polygon without a clipped ring returns 0 with edgesPending unchanged.
LtStatus LiScanLineCreateEdges(RlScanLinePolygon *polygon)
{
    RlScanLineState &s = RlScanLineStateGet();
    LtScanLineClass c = s.current;
    if (!polygon || !c || !polygon->element)
        return kRlRenderRefused;
    _LtPrimitive *element = polygon->element;
    const RlScanLineOffsets &o = RlScanLineOffsetsFor(element);
    RlGenericReference *ring = o.screen >= 0 ? ClippedRing(element, polygon->polygon) : nullptr;
    polygon->edgeCount = 0;
    if (!ring)
        return 0;

    // The clipped ring may hold more vertices than the polygon's own count
    // (each clip plane can add one), so the array is sized by both.
    LtNat32 ringCount = 0;
    RlGenericReference *node = ring->next;
    // The limit ends the count on a ring that never returns to its first node. The conversion loop
    // stops at the same count, so it cannot write past the array.
    do {
        ++ringCount;
        node = node->next;
    } while (node != ring->next && ringCount < (1u << 24));
    LtData countValue{};
    LtNat32 count = 0;
    if (LiPolygonGetProperty(element, polygon->polygon, LI_PROP_POLY_NVERTS, &countValue) == 0 &&
        countValue.value.ptr)
        std::memcpy(&count, countValue.value.ptr, sizeof count);
    uint64_t needed = 2ull * count;
    if (needed < ringCount)
        needed = ringCount;
    if (needed > s.conversionCapacity) {
        // The old entries are not needed, so the array is freed rather than copied. If the
        // allocation fails, the capacity is left at 0 and the next call tries again.
        RlScanLineConversionFree();
        // Rounds up to a whole step: 130 entries needed give room for 256.
        const uint64_t capacity = (needed + kConversionStep - 1) / kConversionStep * kConversionStep;
        s.conversion = static_cast<int32_t(*)[3]>(LiAllocate(capacity * sizeof *s.conversion));
        if (!s.conversion)
            return kRlRenderNoMemory;
        s.conversionCapacity = static_cast<LtNat32>(capacity);
    }

    const RlScanLineBand &b = s.band;
    const double W = b.imageWidth, H = b.imageHeight;
    double lastX = 0, lastY = 0;
    LtNat32 n = 0;
    node = ring->next;
    do {
        const double *v = Screen(o, node->data);
        const double X = v[0] / v[3], Y = v[1] / v[3];
        double Z = v[2] / v[3];
        // A NaN passes both comparisons unchanged and is refused by the Z == Z test below.
        Z = Z < 0 ? 0 : Z > 1 ? 1 : Z;
        const double fx = X * W * 256, fy = Y * H * 256;
        // A NaN fails both comparisons and is refused with the rest.
        if (!(fx >= -kFixedLimit && fx <= kFixedLimit && fy >= -kFixedLimit && fy <= kFixedLimit) ||
            !(Z == Z)) {
            LiDiagnosticBegin(kSeverityRange, kMessageRange, kModule);
            LiDiagnosticEnd();
            // No edge exists yet at this point, so nothing has to be released.
            return kBeyondRange;
        }
        int32_t x = static_cast<int32_t>(fx), y = static_cast<int32_t>(fy);
        // Clamping comes after the range test, so a coordinate that is merely outside the band is
        // pulled to its limit while one beyond the fixed-point range is an error.
        x = x < b.limitXmin ? b.limitXmin : x > b.limitXmax ? b.limitXmax : x;
        y = y < b.limitYmin ? b.limitYmin : y > b.limitYmax ? b.limitYmax : y;
        // An x on a pixel's left border moves back 1/256 into the pixel before it: 2560 becomes
        // 2559, pixel 9 rather than 10. Zero is left alone so that x does not turn negative.
        if (x > 0 && x % 256 == 0)
            --x;
        s.conversion[n][0] = x;
        s.conversion[n][1] = y;
        s.conversion[n][2] = static_cast<int32_t>(std::trunc(Z * kFixedLimit));
        lastX = X;
        lastY = Y;
        ++n;
        node = node->next;
    } while (node != ring->next && n < ringCount);

    // During this callback the shared shading globals carry the normalised position of the ring's
    // last vertex; the old values are put back afterwards.
    if (c->edgesBegin) {
        RlShaderGlobals *g = LiShaderGetGlobals();
        const double savedX = g ? g->xi : 0, savedY = g ? g->yi : 0;
        if (g) {
            g->xi = lastX;
            g->yi = lastY;
        }
        c->edgesBegin(polygon);
        if (g) {
            g->xi = savedX;
            g->yi = savedY;
        }
    }

    int32_t edges = static_cast<int32_t>(n);
    // ring is the last node, hence the predecessor of the first vertex, matching index n - 1 in
    // the conversion array. Node and index must advance together, also for skipped edges.
    RlGenericReference *previousNode = ring;
    node = ring->next;
    for (LtNat32 i = 0; i < n; ++i, previousNode = node, node = node->next) {
        const int32_t *prev = s.conversion[i == 0 ? n - 1 : i - 1];
        const int32_t *cur = s.conversion[i];
        // Ends that round to the same line have no line centre between them: y = 130 and y = 380
        // both give 1, and the nearest centres are 128 and 384. Edges whose ends coincide are
        // dropped whatever the control says.
        if ((c->skipFlatEdges && (prev[1] + 128) / 256 == (cur[1] + 128) / 256) ||
            (prev[0] == cur[0] && prev[1] == cur[1])) {
            --edges;
            continue;
        }
        auto *edge =
            static_cast<RlScanLineEdge *>(c->edgeFreeList ? LiFreeListAllocate(c->edgeFreeList) : nullptr);
        if (!edge) {
            // Releases the edges already inserted in the polygon's two lists, so a failed call
            // leaves no half-built outline.
            FreeEdges(polygon, polygon->pending, c->edgeFreeList);
            FreeEdges(polygon, polygon->active, c->edgeFreeList);
            polygon->edgeCount = 0;
            return kRlRenderNoMemory;
        }
        std::memset(edge, 0, sizeof *edge);
        edge->polygon = polygon;
        void *previousVertex = previousNode->data, *currentVertex = node->data;
        const int32_t *top, *bottom;
        // Coincident ends were skipped above, so this order is strict. The branch also tells which
        // callback applies: y grows along the ring here, or x does on a flat edge.
        if (prev[1] < cur[1] || (prev[1] == cur[1] && prev[0] < cur[0])) {
            top = prev;
            bottom = cur;
            edge->topVertex = previousVertex;
            edge->bottomVertex = currentVertex;
            // At this moment the edge holds only its polygon and its two vertices; the coordinates
            // and steps are filled in further down.
            if (c->edgeFalling)
                c->edgeFalling(edge, previousVertex, currentVertex);
        } else {
            top = cur;
            bottom = prev;
            edge->topVertex = currentVertex;
            edge->bottomVertex = previousVertex;
            if (c->edgeRising)
                c->edgeRising(edge, previousVertex, currentVertex);
        }
        edge->wDifference = Screen(o, edge->bottomVertex)[3] - Screen(o, edge->topVertex)[3];
        int handed[2] = {0, 0};
        RlScanLineEdgeSetSteps(edge, top, bottom, handed);
        const int64_t dx = static_cast<int64_t>(bottom[0]) - top[0];
        const int64_t dy = static_cast<int64_t>(bottom[1]) - top[1];
        const int64_t dz = static_cast<int64_t>(bottom[2]) - top[2];
        const int delta[3] = {Clamp32(dx), Clamp32(dy), Clamp32(dz)};
        // A starting value only: the setup callback may move it on to the line whose centre the
        // edge first reaches.
        int firstLine = top[1] / 256;
        if (c->edgeSetup)
            c->edgeSetup(edge, &firstLine, delta, handed);
        // The edge owns this vertex; whoever frees the edge has to destroy it, as FreeEdges does.
        edge->scratchVertex = LiVertexCreate(element);
        // The callback receives the line relative to the band, which is negative for an edge that
        // starts above it.
        if (c->edgeInsert)
            c->edgeInsert(polygon, firstLine - b.ymin, edge);
    }
    polygon->edgeCount = edges;
    polygon->edgesPending = 0;
    // A polygon whose edges were all skipped gets edgesBegin but not edgesDone.
    if (edges > 0 && c->edgesDone)
        c->edgesDone(polygon);
    return 0;
}

// The world-space and image-space ring tests. Both gather the ring into
// one scan-line plane and share the crossing search and the bilinear
// weights of the texture-space test.
#include "sh_span.h"

#include <cmath>

namespace
{

// A ring longer than this is refused rather than cut.
constexpr LtNat32 kMaxRing = 4096;

struct RingBuffer
{
    double points[kMaxRing][2];
    LtShadeContext members[kMaxRing];
};

RingBuffer &Buffer()
{
    static thread_local RingBuffer buffer;
    return buffer;
}

// Interpolates into the shade context's vertex (when it has one) and takes
// the first member's geometric normal.
void Interpolate(LtShadeContext context, LtShadeContextReference *ring, const RingBuffer &b,
                 const RlRingSpan &span, double pointV)
{
    LtNat32 at[4];
    double weights[4];
    RlRingPointWeights(&span, pointV, at, weights);
    LtShadeContext four[4] = {b.members[at[0]], b.members[at[1]], b.members[at[2]], b.members[at[3]]};
    void *vertex = nullptr;
    if (LiShadeContextGetVert(context, &vertex) == 0 && vertex)
        RlShadeContextInterpolateVertex(context, four, weights);
    double ng[3] = {};
    LiShadeContextGetNg(ring->context, ng);
    LiShadeContextSetNg(context, ng);
}

bool Finite3(const double *v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

} // namespace

void RlScanLineAxes(const double *n, int *first, int *second)
{
    double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    int dominant = az >= ax && az >= ay ? 2 : ay > ax ? 1 : 0;
    *first = (dominant + 1) % 3;
    *second = (dominant + 2) % 3;
}

LtNat32 LiShadeContextPointInWorldPolygon(LtShadeContext context, LtShadeContextReference *ring)
{
    if (!context || !ring || !ring->context)
        return 0;
    double ng[3] = {};
    LiShadeContextGetNg(ring->context, ng);
    if (!Finite3(ng) || (ng[0] == 0 && ng[1] == 0 && ng[2] == 0))
        return 0;
    // The sample point's dominant axis: the largest component of Ng, y on a
    // tie with x or z, x on a tie with z; A and B are the other two in x, y,
    // z order.
    double ax = std::fabs(ng[0]), ay = std::fabs(ng[1]), az = std::fabs(ng[2]);
    int dominant = ay >= ax && ay >= az ? 1 : ax >= az ? 0 : 2;
    int axisA = dominant == 0 ? 1 : 0, axisB = dominant == 2 ? 1 : 2;

    RingBuffer &b = Buffer();
    static thread_local double world[kMaxRing][3];
    LtNat32 count = 0;
    double minA = 0, maxA = 0, minB = 0, maxB = 0;
    LtShadeContextReference *r = ring;
    do {
        if (count == kMaxRing)
            return 0;
        double *pw = world[count];
        pw[0] = pw[1] = pw[2] = 0;
        LiShadeContextGetPw(r->context, pw);
        if (!Finite3(pw))
            return 0;
        if (count == 0 || pw[axisA] < minA)
            minA = pw[axisA];
        if (count == 0 || pw[axisA] > maxA)
            maxA = pw[axisA];
        if (count == 0 || pw[axisB] < minB)
            minB = pw[axisB];
        if (count == 0 || pw[axisB] > maxB)
            maxB = pw[axisB];
        b.members[count++] = r->context;
        r = r->next;
    } while (r && r != ring);

    double xo = 0, yo = 0;
    LiShadeContextGetXo(context, &xo);
    LiShadeContextGetYo(context, &yo);
    double point[3];
    point[axisA] = minA + (maxA - minA) * xo;
    point[axisB] = minB + (maxB - minB) * yo;
    // On the plane through the first member's position with normal Ng.
    const double *origin = world[0];
    point[dominant] = origin[dominant] - (ng[axisA] * (point[axisA] - origin[axisA]) +
                                          ng[axisB] * (point[axisB] - origin[axisB])) /
                                             ng[dominant];

    int first = 0, second = 0;
    RlScanLineAxes(ng, &first, &second);
    for (LtNat32 i = 0; i < count; ++i) {
        b.points[i][0] = world[i][first];
        b.points[i][1] = world[i][second];
    }
    RlRingSpan span;
    RlRingPointSpan(b.points, count, point[first], point[second], &span);
    if (!span.inside)
        return 0;
    Interpolate(context, ring, b, span, point[second]);
    return 1;
}

LtNat32 RlShadeContextInterpolateOffsetPolygon(LtShadeContext context, LtShadeContextReference *ring)
{
    if (!context || !ring || !ring->context)
        return 0;
    RingBuffer &b = Buffer();
    LtNat32 count = 0;
    LtShadeContextReference *r = ring;
    do {
        if (count == kMaxRing)
            return 0;
        double xo = 0, yo = 0;
        LiShadeContextGetXo(r->context, &xo);
        LiShadeContextGetYo(r->context, &yo);
        // Yo is the first axis of the scan line, Xo the second.
        b.points[count][0] = yo;
        b.points[count][1] = xo;
        b.members[count++] = r->context;
        r = r->next;
    } while (r && r != ring);
    double xo = 0, yo = 0;
    LiShadeContextGetXo(context, &xo);
    LiShadeContextGetYo(context, &yo);
    RlRingSpan span;
    RlRingPointSpan(b.points, count, yo, xo, &span);
    // Inside needs both nearest edges.
    if (!span.inside || !span.foundBelow || !span.foundAbove)
        return 0;
    Interpolate(context, ring, b, span, xo);
    return 1;
}

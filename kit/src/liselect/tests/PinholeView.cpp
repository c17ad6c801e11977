/*
 * Defines view-module functions that answer from two function-local static objects instead of a
 * real view. A test fills the pinhole object through PinholeLookDown or directly, and
 * LiViewParamGet then hands out pointers into it. The region calls share the other object:
 * LiViewSetViewport stores a rectangle, and LiViewProjectBoundsToImage and LiPolygonClip classify
 * against it, so it must be set first. Both objects keep their contents and counters between
 * calls, and no function here resets them.
 */
#include "PinholeView.h"
#include "ge_model.h"

#include <cmath>
#include <vector>

struct _LtView;

PinholeView &TheView()
{
    static PinholeView view;
    return view;
}

void PinholeLookDown(const std::array<double, 3> &eye, double fieldOfView, LtNat32 width, LtNat32 height)
{
    PinholeView &v = TheView();
    v.size = {width, height};
    v.eye = eye;
    v.direction = {0, 0, -1};
    v.projection = 2;
    // A field of view of 90 degrees gives h = 2 * tan(45 degrees) = 2, and an image of 200 x 100
    // then gives w = 2 * 200 / 100 = 4. The product is a double before the division, so no integer
    // division occurs; height must not be 0.
    const double h = 2 * std::tan(fieldOfView * M_PI / 360), w = h * width / height;
    // X runs along +x, Y down the image (-y); the plane is one unit below
    // the eye.
    v.planeVectors = {w, 0, 0, 0, -h, 0};
    // The origin is the top left corner of the image plane, from which both plane vectors start.
    v.planeOrigin = {eye[0] - w / 2, eye[1] + h / 2, eye[2] - 1};
}

LI_EXPORT LtStatus LiViewParamGet(LtNat32 parameter, LtData *result);
LI_EXPORT LtStatus LiViewEvaluate(_LtView *view);

// Hands out the address of the live field, not a copy, so later changes to the view show through
// the pointer. The pointee type depends on the parameter: 11 and 12 point at LtNat32, the others
// at double. An unknown parameter leaves result untouched.
LtStatus LiViewParamGet(LtNat32 parameter, LtData *result)
{
    PinholeView &v = TheView();
    void *at = nullptr;
    switch (parameter) {
    case 4:
        at = v.eye.data();
        break;
    case 6:
        at = v.matrices.data();
        break;
    case 11:
        at = &v.projection;
        break;
    case 12:
        at = v.size.data();
        break;
    case 14:
        at = v.planeVectors.data();
        break;
    case 15:
        at = v.planeOrigin.data();
        break;
    case 19:
        at = v.direction.data();
        break;
    case 20:
        at = &v.nearDistance;
        break;
    case 21:
        at = &v.farDistance;
        break;
    default:
        return 0x20000012;
    }
    result->type = LtTypeGenericPtr;
    result->value.ptr = at;
    return 0;
}

// Counts the call even when the test has set a failing status.
LtStatus LiViewEvaluate(_LtView *)
{
    ++TheView().evaluations;
    return TheView().evaluate;
}

// ---- Region stand-ins --------------------------------------------------------

RegionView &TheRegionView()
{
    static RegionView view;
    return view;
}

LI_EXPORT _LtView *LiViewPush(void);
LI_EXPORT LtStatus LiViewPop(void);
LI_EXPORT LtStatus LiViewSetClipping(_LtView *view, double nearDistance, double farDistance);
LI_EXPORT LtStatus LiViewAutoClipping(_LtView *view);
LI_EXPORT LtStatus LiViewSetViewport(_LtView *view, const double *region, LtNat32 mode);
LI_EXPORT LtStatus LiViewProjectBoundsToImage(const double *bounds, int32_t *rectangle);
LI_EXPORT LtNat32 LiPrimitiveProject(LtPrimitive primitive);
LI_EXPORT LtNat32 LiPolygonClip(LtPrimitive primitive, void *polygon);

namespace
{
// Only the address of g_token matters: it gives LiViewPush a non-null handle, which must not be
// dereferenced as a view.
struct ViewToken
{
} g_token;

bool InRect(const double *p)
{
    const auto &r = TheRegionView().viewport;
    return p[0] >= r[0] && p[0] <= r[2] && p[1] >= r[1] && p[1] <= r[3];
}

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a, zero when the three are collinear.
double Cross(const double *o, const double *a, const double *b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Each segment's ends must lie on different sides of the other's line. Zero counts as not
// positive, so collinear segments never cross.
bool SegmentsCross(const double *a, const double *b, const double *c, const double *d)
{
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

bool InPolygon(const std::vector<const double *> &at, const double *p)
{
    // Even-odd rule: each edge crossed to the right of p flips the result. The test on y comes
    // first and rules out horizontal edges, so the division never has a zero divisor.
    bool inside = false;
    for (size_t i = 0, j = at.size() - 1; i < at.size(); j = i++)
        if ((at[i][1] > p[1]) != (at[j][1] > p[1]) &&
            p[0] < (at[j][0] - at[i][0]) * (p[1] - at[i][1]) / (at[j][1] - at[i][1]) + at[i][0])
            inside = !inside;
    return inside;
}
} // namespace

// Saves no state: a viewport or clipping set after the push is still there after LiViewPop.
_LtView *LiViewPush(void)
{
    ++TheRegionView().pushes;
    return reinterpret_cast<_LtView *>(&g_token);
}

LtStatus LiViewPop(void)
{
    ++TheRegionView().pops;
    return 0;
}

LtStatus LiViewSetClipping(_LtView *, double nearDistance, double farDistance)
{
    ++TheRegionView().clippings;
    TheRegionView().nearDistance = nearDistance;
    TheRegionView().farDistance = farDistance;
    return 0;
}

LtStatus LiViewAutoClipping(_LtView *)
{
    ++TheRegionView().autoClippings;
    return 0;
}

LtStatus LiViewSetViewport(_LtView *, const double *region, LtNat32 mode)
{
    if (mode != 6)
        return 0x20000012;
    for (size_t i = 0; i < 4; ++i)
        TheRegionView().viewport[i] = region[i];
    return 0;
}

LtStatus LiViewProjectBoundsToImage(const double *b, int32_t *rectangle)
{
    const auto &r = TheRegionView().viewport;
    // Bounds come as x low, x high, y low, y high, and are reordered to x, y, x, y and truncated
    // toward zero. The rectangle is written even when the box is outside.
    rectangle[0] = int32_t(b[0]), rectangle[1] = int32_t(b[2]), rectangle[2] = int32_t(b[1]),
    rectangle[3] = int32_t(b[3]);
    // With a viewport of 0, 0, 10, 10, a box over x 11 to 12 gives 0, one over x 1 to 2 and y 1 to
    // 2 gives 2, and one that merely touches the edge at x = 10 gives 1.
    if (b[1] < r[0] || b[0] > r[2] || b[3] < r[1] || b[2] > r[3])
        return 0;
    if (b[0] >= r[0] && b[1] <= r[2] && b[2] >= r[1] && b[3] <= r[3])
        return 2;
    return 1;
}

LtNat32 LiPrimitiveProject(LtPrimitive p)
{
    return RlModelFirst(p, LI_PROP_PRIM_POLYS) ? 1 : 0;
}

LtNat32 LiPolygonClip(LtPrimitive p, void *polygon)
{
    RlGenericReference *ring = RlPolygonRing(p, polygon);
    if (!ring)
        return 0;
    std::vector<void *> corners;
    std::vector<const double *> at;
    // The ring is held by its last node, so its next is the first corner.
    RlGenericReference *n = ring->next;
    do {
        corners.push_back(n->data);
        at.push_back(RlModelDoubles(p, n->data, LI_PROP_VERT_WORLD));
        n = n->next;
    } while (n != ring->next);
    std::vector<void *> inside;
    for (size_t i = 0; i < corners.size(); ++i)
        if (InRect(at[i]))
            inside.push_back(corners[i]);
    const auto &r = TheRegionView().viewport;
    const double rc[4][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
    bool crosses = !inside.empty();
    for (int k = 0; k < 4 && !crosses; ++k)
        crosses = InPolygon(at, rc[k]);
    // Catches a polygon that passes through with no corner of either shape inside the other, such
    // as x -5 to 15, y 4 to 6 over a viewport of 0, 0, 10, 10.
    for (size_t i = 0; i < at.size() && !crosses; ++i)
        for (int k = 0; k < 4 && !crosses; ++k)
            crosses = SegmentsCross(at[i], at[(i + 1) % at.size()], rc[k], rc[(k + 1) % 4]);
    // The previous clip ring goes (its vertices are the primitive's).
    auto *old = static_cast<RlGenericReference *>(RlModelLink(p, polygon, LI_PROP_POLY_VREFSCLIP));
    // A polygon wholly inside has its own ring as clip ring, which must survive.
    if (old && old != ring)
        LiGenericReferenceDestroy(old, nullptr);
    // Cleared before the early return, so no link to the destroyed ring remains.
    RlModelSetLink(p, polygon, LI_PROP_POLY_VREFSCLIP, nullptr);
    if (!crosses)
        return 0;
    if (inside.size() == corners.size()) {
        RlModelSetLink(p, polygon, LI_PROP_POLY_VREFSCLIP, ring);
        return 1;
    }
    // Keeps the clip ring non-empty when the polygon overlaps the viewport without a corner in it.
    if (inside.empty())
        inside.push_back(corners[0]);
    RlGenericReference *clipped = nullptr;
    for (void *v : inside)
        clipped = LiGenericReferenceAppend(clipped, LiGenericReferenceCreate(v));
    if (!RlModelSetLink(p, polygon, LI_PROP_POLY_VREFSCLIP, clipped)) {
        // The link was not made, so the new ring is still owned here.
        LiGenericReferenceDestroy(clipped, nullptr);
        return 0;
    }
    return 1;
}

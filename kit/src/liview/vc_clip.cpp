// Clipping and projection through a view: near and far clipping (set,
// read, or worked out from bounds), the six clip planes in homogeneous
// screen space, the clipping of polygons and line paths against them, the
// classification of screen points, and the projections between world,
// screen and image pixels.
#include "ligeom.h"
#include "vc_vars.h"

#include <cmath>
#include <cstring>

struct _LtDriver;
struct LtDriverPointList;
// A null driver is the current one.
LI_EXPORT LtStatus LiDriverImagePrimitive(_LtDriver *driver, LtNat32 flags, LtNat32 count,
                                          const LtDriverPointList *points) __attribute__((weak));

namespace
{

// The driver's polyline-end callback.
constexpr LtNat32 kRlPolylineEnd = 0x1A0006;
// Line segments go to the driver as a primitive of two points.
constexpr LtNat32 kRlPathSegmentFlags = 0x404;

void SetPlane(double *plane, double x, double y, double z, double w)
{
    plane[0] = x;
    plane[1] = y;
    plane[2] = z;
    plane[3] = w;
}

// The result is not divided by w. A positive value means inside: with the right plane (-1, 0, 0,
// 1), a point with x = 0.25 and w = 1 gives 0.75, and one with x = 1.5 gives -0.5.
double Distance(const double *plane, const double *p)
{
    return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3] * p[3];
}

// The plane functions of the evaluated current view.
const double (*CurrentPlanes())[4]
{
    // The planes are read as they stand and nothing here evaluates the view, so they must have
    // been chosen before a caller clips or classifies.
    _LtView *v = RlViewData(nullptr);
    return v ? v->planes : nullptr;
}

} // namespace

// Each plane function is positive inside the image, where x, y and z lie between 0 and w.
// RlViewSelectClipPlanes overwrites single slots by number, so this slot order must stay as it is.
void RlViewSetFullImagePlanes(_LtView *v)
{
    SetPlane(v->planes[0], -1, 0, 0, 1); // right: w - x
    SetPlane(v->planes[1], 1, 0, 0, 0);  // left: x
    SetPlane(v->planes[2], 0, 1, 0, 0);  // top: y
    SetPlane(v->planes[3], 0, -1, 0, 1); // bottom: w - y
    SetPlane(v->planes[4], 0, 0, 1, 0);  // near: z
    SetPlane(v->planes[5], 0, 0, -1, 1); // far: w - z
}

// Starts from the full image, so edges that the sub-image does not narrow keep their default
// plane.
void RlViewSelectClipPlanes(_LtView *v)
{
    RlViewSetFullImagePlanes(v);
    if (v->subImageOn) {
        // This points into the image map itself, so an edge within about 0.001 of the image border
        // is snapped to exactly 0 or 1 there, and RlViewScreenToImage later reads the snapped
        // value. A left edge of 0.25 is kept and gives the plane x - 0.25w.
        double *r = v->imageMap->subImage; // left, right, top, bottom
        if (r[0] >= 0.001)
            SetPlane(v->planes[1], 1, 0, 0, -r[0]);
        else
            r[0] = 0.0;
        if (r[1] > 0.999)
            r[1] = 1.0;
        else
            SetPlane(v->planes[0], -1, 0, 0, r[1]);
        if (r[2] >= 0.001)
            SetPlane(v->planes[2], 0, 1, 0, -r[2]);
        else
            r[2] = 0.0;
        if (r[3] > 0.999)
            r[3] = 1.0;
        else
            SetPlane(v->planes[3], 0, -1, 0, r[3]);
    }
    // The definition receives the pair in ascending order: 10 and 2 become near 2 and far 10. If
    // either distance is not a number, both fields become so. The view's own pair keeps the
    // caller's order, which is what LiViewGetClipping returns.
    if ((v->flags & kRlViewClippingSet) && v->definition) {
        const double n = v->nearDistance, f = v->farDistance;
        // A distance that is not a number stays one, for evaluation to refuse.
        v->definition->nearDistance = n < f ? n : (std::isnan(n) ? n : f);
        v->definition->farDistance = n < f ? f : (std::isnan(f) ? f : n);
        v->definition->flags |= kRlGivenNear | kRlGivenFar;
    }
}

LtStatus LiViewSetClipping(LtView view, double nearDistance, double farDistance)
{
    _LtView *v = RlViewData(view);
    if (!v)
        return kRlViewBadArgument;
    // Repeating the same pair costs no re-evaluation. The flag test makes the first call count
    // even when its values happen to equal those already stored.
    if (nearDistance != v->nearDistance || farDistance != v->farDistance ||
        !(v->flags & kRlViewClippingSet)) {
        v->nearDistance = nearDistance;
        v->farDistance = farDistance;
        RlViewInvalidate(v);
    }
    v->flags |= kRlViewClippingSet;
    return 0;
}

LtStatus LiViewGetClipping(LtView view, double *nearDistance, double *farDistance)
{
    _LtView *v = RlViewData(view);
    if (!v || !nearDistance || !farDistance)
        return kRlViewBadArgument;
    *nearDistance = v->nearDistance;
    *farDistance = v->farDistance;
    return 0;
}

// Measures how far the eight corners of a box lie from the eye along the view normal and widens
// that range by a small margin. A corner behind the eye gives a negative distance, which is passed
// on without clamping.
LtStatus LiViewGetBoundsClipping(LtView view, const double *bounds, double *nearDistance, double *farDistance)
{
    _LtView *v = RlViewData(view);
    if (!v || !nearDistance || !farDistance)
        return kRlViewBadArgument;
    // Evaluation comes first because the eye and normal are read from the definition below. A
    // status without bit 2 does not stop the work.
    if (LtStatus status = RlViewEvaluate(v); status & 2)
        return status;
    double own[6];
    if (!bounds) {
        if (LtStatus status = LiBoundsGet(own); status & 2)
            return status;
        bounds = own;
    }
    if (!vc::Finite(bounds, 6))
        return kRlViewBadArgument;
    const RlViewDefinition *d = v->definition;
    double dmin = 1e20, dmax = -1e20;
    // The three bits of the corner number choose the low or high bound of x, y and z: corner 5
    // takes bounds[1], bounds[2] and bounds[5].
    for (int corner = 0; corner < 8; ++corner) {
        const double c[3] = {bounds[corner & 1], bounds[2 + ((corner >> 1) & 1)],
                             bounds[4 + ((corner >> 2) & 1)]};
        double off[3];
        for (int i = 0; i < 3; ++i)
            off[i] = c[i] - d->from[i];
        const double distance = vc::Dot(off, d->normal);
        dmin = std::fmin(dmin, distance);
        dmax = std::fmax(dmax, distance);
    }
    // The margin keeps geometry at the extremes off the planes, where it would count as outside.
    // Distances 5 to 15 get 0.01, giving 4.99 and 15.01. A box flat at 50 has no depth to scale,
    // so it takes 0.001 of its distance, 0.05. One flat at the eye gets 0.001.
    double m;
    if (std::fabs(dmin - dmax) >= (std::fabs(dmin) + std::fabs(dmax) + 1) * 0.001)
        m = std::fmax((dmax - dmin) * 0.001, 0.001);
    else if (std::fabs(dmin) >= 0.001)
        m = std::fabs(dmin * 0.001);
    else
        m = std::fmax((dmax - dmin) * 0.001, 0.001);
    *nearDistance = dmin - m;
    *farDistance = dmax + m;
    return 0;
}

// If the bounds cannot be worked out, the view keeps its earlier clipping.
LtStatus LiViewAutoClipping(LtView view)
{
    double n = 0, f = 0;
    if (LtStatus status = LiViewGetBoundsClipping(view, nullptr, &n, &f); status & 2)
        return status;
    return LiViewSetClipping(view, n, f);
}

LtStatus LiViewSetGeneralClipping(LtView, const double *)
{
    return 0;
}

LtStatus LiViewGetGeneralClipping(LtView, double *)
{
    return 0;
}

// Answers 0 when a single plane rejects all the points, 2 when every point is inside all six
// planes, and 1 otherwise. Points are four doubles each.
LtNat32 LiViewClassifyScreenPoints(LtNat32 count, const double *points)
{
    if (count == 0)
        return 2;
    const double(*planes)[4] = CurrentPlanes();
    // Without planes or points nothing can be decided, so the answer is the cautious 1.
    if (!planes || !points)
        return 1;
    bool allInside = true;
    for (int p = 0; p < 6; ++p) {
        LtNat32 outside = 0;
        for (LtNat32 i = 0; i < count; ++i)
            if (!(Distance(planes[p], points + 4 * i) > 0))
                ++outside;
        // Points scattered beyond different planes do not get here, so 1 can also be answered for
        // a set with no point in view.
        if (outside == count)
            return 0;
        if (outside)
            allInside = false;
    }
    return allInside ? 2 : 1;
}

// Clips against one plane after another, each pass writing to scratch and copying back to out.
// Both buffers need room for capacity vertices of stride doubles. The components after the first
// four are interpolated along with the position. A convex polygon gains at most one vertex per
// plane, so count + 6 is enough capacity for it.
LtNat32 RlViewClipHPolygon(LtNat32 count, LtNat32 stride, const double *in, double *out, double *scratch,
                           LtNat32 capacity, LtNat32 *outCount)
{
    *outCount = 0;
    const double(*planes)[4] = CurrentPlanes();
    if (!planes || stride < 4 || count == 0 || count > capacity)
        return 0;
    std::memcpy(out, in, sizeof(double) * stride * count);
    LtNat32 n = count;
    for (int p = 0; p < 6 && n; ++p) {
        LtNat32 m = 0;
        for (LtNat32 i = 0; i < n; ++i) {
            const double *a = out + stride * i;
            // The modulo closes the polygon: the last vertex is paired with the first.
            const double *b = out + stride * ((i + 1) % n);
            const double da = Distance(planes[p], a), db = Distance(planes[p], b);
            if (da > 0) {
                if (m >= capacity)
                    return 0;
                std::memcpy(scratch + stride * m++, a, sizeof(double) * stride);
            }
            // The edge crosses the plane, so the crossing point is added. Distances 3 and -1 give
            // g = 0.75, three quarters of the way to b. A vertex exactly on the plane is dropped
            // above, but comes back here with g = 0 when the next one is inside.
            if ((da > 0) != (db > 0)) {
                if (m >= capacity)
                    return 0;
                // g weighs the later vertex, 1 - g the earlier one.
                const double g = da / (da - db);
                double *made = scratch + stride * m++;
                for (LtNat32 k = 0; k < stride; ++k)
                    made[k] = (1 - g) * a[k] + g * b[k];
            }
        }
        std::memcpy(out, scratch, sizeof(double) * stride * m);
        n = m;
    }
    *outCount = n;
    return n ? 1 : 0;
}

// Nothing is drawn yet: the next point given to LiPathPoint4 becomes the start of the path.
LtStatus LiPathBegin()
{
    RlViewState *s = RlViewStateGet();
    if (s)
        s->path.firstPending = 1;
    return 0;
}

LtStatus LiPathPoint4(const double *point)
{
    RlViewState *s = RlViewStateGet();
    const double(*planes)[4] = CurrentPlanes();
    if (!s || !planes || !point)
        return 0;
    RlViewPathState &path = s->path;
    if (path.firstPending) {
        std::memcpy(path.previous, point, sizeof path.previous);
        path.firstPending = 0;
        // Until a segment is drawn the end counts as clipped, so a path of one point does not
        // trigger the end callback in LiPathEnd.
        path.endClipped = 1;
        return 0;
    }
    double A[4], B[4];
    std::memcpy(A, path.previous, sizeof A);
    std::memcpy(B, point, sizeof B);
    // The unclipped point is remembered, so the next segment starts from the true vertex and not
    // from a cut on a plane.
    std::memcpy(path.previous, point, sizeof path.previous);
    bool endCut = false;
    for (int p = 0; p < 6; ++p) {
        const double da = Distance(planes[p], A), db = Distance(planes[p], B);
        // endClipped can be left alone here. It is already 1, because an unclipped end lies inside
        // all six planes and a segment starting there cannot be rejected while the planes stay the
        // same.
        if (!(da > 0) && !(db > 0))
            return 0;
        // A is outside, so it moves onto the plane. With da = -1 and db = 3, t is 0.75 and the new
        // A is a quarter of B plus three quarters of the old A. Later planes test the shortened
        // segment.
        if (!(da > 0)) {
            const double t = db / (db - da);
            for (int k = 0; k < 4; ++k)
                A[k] = (1 - t) * B[k] + t * A[k];
        } else if (!(db > 0)) {
            const double c = da / (da - db);
            for (int k = 0; k < 4; ++k)
                B[k] = c * B[k] + (1 - c) * A[k];
            endCut = true;
        }
    }
    std::memcpy(path.buffers[0], A, sizeof A);
    std::memcpy(path.buffers[1], B, sizeof B);
    double *pair[2] = {path.buffers[0], path.buffers[1]};
    // The driver's point record: a list of image points (none here), then a
    // list of screen positions.
    struct
    {
        LtInt32 **image;
        double **screen;
    } list{nullptr, pair};
    // The symbol is weak: when no driver is linked in, drawing is skipped but the path state is
    // still kept up to date.
    if (LiDriverImagePrimitive)
        LiDriverImagePrimitive(nullptr, kRlPathSegmentFlags, 2,
                               reinterpret_cast<const LtDriverPointList *>(&list));
    path.endClipped = endCut ? 1 : 0;
    return 0;
}

LtStatus LiPathPoint3(const double *point)
{
    _LtView *v = RlViewData(nullptr);
    if (!v || !point)
        return 0;
    const double p[4] = {point[0], point[1], point[2], 1};
    double h[4];
    vc::TransformHPoint(p, v->imageMap->worldToScreen, h);
    return LiPathPoint4(h);
}

LtStatus LiPathEnd()
{
    RlViewState *s = RlViewStateGet();
    if (!s)
        return 0;
    // The end callback runs when the last segment reached its real end point, not when clipping
    // cut it short.
    if (!s->path.endClipped)
        if (auto end = reinterpret_cast<LtStatus (*)(void)>(LiCallBackGet(kRlPolylineEnd)))
            end();
    return 0;
}

// The result is four homogeneous components, not yet divided by w. With no current view the answer
// is 0 and screen is left unwritten.
LtStatus LiViewProjectWorldToScreen(const double *world, double *screen)
{
    _LtView *v = RlViewData(nullptr);
    if (!v)
        return 0;
    // A view that cannot be evaluated has no camera of its own to project
    // with: its failure is answered and the result left untouched.
    if (LtStatus status = RlViewEvaluate(v); status & 2)
        return status;
    const double *m = v->imageMap->worldToScreen;
    const double x = world[0], y = world[1], z = world[2];
    for (int j = 0; j < 4; ++j)
        screen[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
    return 0;
}

LtStatus LiViewProjectScreenToWorld(const double *screen, double *world)
{
    _LtView *v = RlViewData(nullptr);
    if (!v)
        return 0;
    // A view that cannot be evaluated has no camera of its own to project
    // with: its failure is answered and the result left untouched.
    if (LtStatus status = RlViewEvaluate(v); status & 2)
        return status;
    double r[4];
    vc::TransformHPoint(screen, v->imageMap->screenToWorld, r);
    // A w too close to zero is replaced by 1, which avoids dividing by it and leaves the
    // components unscaled.
    const double w = std::fabs(r[3]) >= 0.00001 ? r[3] : 1;
    for (int i = 0; i < 3; ++i)
        world[i] = r[i] / w;
    return 0;
}

// A current view is required, since it is used without a test. The callers here check for one
// first.
void RlViewScreenToImage(const double *screen, int32_t *pixel)
{
    _LtView *v = RlViewData(nullptr);
    const RlViewImageMap *m = v->imageMap;
    double x = screen[0], y = screen[1];
    if (screen[3] != 1.0 && screen[3] != 0.0) {
        x /= screen[3];
        y /= screen[3];
    }
    // Values below the sub-image, or not a number, take its first pixel, and values at or above
    // its high edge take its last. Without that, s = 1 at resolution 640 would give 640 and not
    // the stored last pixel. In between, 0.5 gives 320.
    auto place = [](double s, double low, double high, LtNat32 first, LtNat32 last, LtNat32 resolution) {
        if (!(s >= low))
            return vc::Pixel(first);
        if (s >= high)
            return vc::Pixel(last);
        return vc::Pixel(s * resolution);
    };
    pixel[0] =
        place(x, m->subImage[0], m->subImage[1], m->pixelBounds[0], m->pixelBounds[1], m->resolution[0]);
    pixel[1] =
        place(y, m->subImage[2], m->subImage[3], m->pixelBounds[2], m->pixelBounds[3], m->resolution[1]);
}

LtStatus LiViewProjectScreenToImage(const double *screen, int32_t *pixel)
{
    _LtView *v = RlViewData(nullptr);
    if (!v)
        return 0;
    // A view that cannot be evaluated has no camera of its own to project
    // with: its failure is answered and the result left untouched.
    if (LtStatus status = RlViewEvaluate(v); status & 2)
        return status;
    RlViewScreenToImage(screen, pixel);
    return 0;
}

LtStatus LiViewProjectWorldToImage(const double *world, int32_t *pixel)
{
    double screen[4];
    if (LtStatus status = LiViewProjectWorldToScreen(world, screen); status & 2)
        return status;
    // Without a current view the projection answers 0 but leaves screen unset, so this test keeps
    // it from being read.
    if (RlViewData(nullptr))
        RlViewScreenToImage(screen, pixel);
    return 0;
}

LtStatus LiViewProjectImageToWorld(const int32_t *pixel, double *point, double *direction)
{
    _LtView *v = RlViewData(nullptr);
    if (!v)
        return 0;
    // A view that cannot be evaluated has no camera of its own to project
    // with: its failure is answered and the result left untouched.
    if (LtStatus status = RlViewEvaluate(v); status & 2)
        return status;
    const RlViewCamera *c = v->camera;
    // The half aims at the middle of the pixel: pixel 0 of 640 gives u = 0.5 / 640.
    const double u = (pixel[0] + 0.5) / v->imageMap->resolution[0];
    const double w = (pixel[1] + 0.5) / v->imageMap->resolution[1];
    double P[3];
    for (int i = 0; i < 3; ++i)
        P[i] = c->screenOrigin[i] + u * c->horizontal[i] + w * c->vertical[i];
    // In this mode the ray starts at the eye and runs through the pixel's point on the screen.
    // Otherwise the rays are parallel, each starting at its own screen point with the camera's
    // direction.
    if (v->imageMap->projection == 2) {
        vc::Copy3(point, c->from);
        for (int i = 0; i < 3; ++i)
            direction[i] = P[i] - c->from[i];
        vc::Normalize(direction);
    } else {
        vc::Copy3(point, P);
        vc::Copy3(direction, c->direction);
    }
    return 0;
}

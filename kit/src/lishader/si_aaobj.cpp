// The decomposition of an s-t footprint into axis-aligned boxes, the box
// requests answered from a footprint record, and the screen-sample s-t
// sampler that works the footprint out.
#include "si_aaobj.h"
#include "limemman.h"
#include "lishader.h"
#include "sh_pipe.h"
#include "si_aashd.h"
#include "si_aaspp.h"
#include "si_aautl.h"
#include "si_contx.h"
#include "si_fres.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

// Status 0 means success throughout. kNoMemory is answered when a buffer or record cannot be
// allocated, kBadValue for arguments or footprints that cannot be used.
constexpr LtStatus kNoMemory = 0x20000006, kBadValue = 0x2000000A;
// The largest half-size a clamped box keeps: a box stays within one
// period of a repeating texture.
constexpr double kMostClampedHalf = 0.4999;
// Below this slope the longer edge is taken as axis-aligned (one box).
constexpr double kLeastSlope = 1e-6;
// Overlaps of neighbouring rectangles and squares across the row.
constexpr double kBoxOverlap = 0.5, kSquareOverlap = 0.2;

// The footprint seen along its longer edge. LongerEdge fills this from the two edges, and both
// decompositions then work in "along the major axis" and "across it" instead of s and t.
struct Axes
{
    // L is flipped so that its major component is not negative, while S keeps the sign it came
    // with. The code that reads S uses it in absolute values, so its direction does not matter.
    double L[2], S[2];
    int major, minor;
    // r is the signed ratio minor/major of L and slope its absolute value, at most 1 because the
    // major component is the larger. length is the extent of the whole parallelogram along the
    // major axis, lengthL that of L alone.
    double slope, r, length, lengthL;
};

// The least half-size lives in the state that owns the footprint, so a record without an owner has
// no minimum. Axis 0 is s, any other value is t.
double MinHalf(const RlAAFootprint *f, int axis)
{
    if (!f->owner)
        return 0;
    return axis == 0 ? f->owner->minHalfS : f->owner->minHalfT;
}

// Scales a size by the texture sharpness. The flag set in StartThread is zero for a sharpness of
// exactly 1, which leaves the value untouched.
double Sharpen(const RlAAFootprint *f, double h)
{
    return f->sharpnessScaled ? h * f->sharpness : h;
}

// The clamp: a minimum wins over the cut.
double Clamp(const RlAAFootprint *f, int axis, double h)
{
    // Without the clamp request the half-size passes through as it is, even below the minimum or
    // above half a period.
    if (!f->clampBoxes)
        return h;
    const double least = MinHalf(f, axis);
    // This test comes before the cut, so a minimum of 0.6 gives 0.6 and not 0.4999.
    if (h < least)
        return least;
    return h > kMostClampedHalf ? kMostClampedHalf : h;
}

// A box is stored as four reals in the order s low, s high, t low, t high. The half-sizes are
// taken from the centre in both directions, so hs = 0.1 gives a box 0.2 wide.
void SetBox(double *box, double cs, double ct, double hs, double ht)
{
    box[0] = cs - hs;
    box[1] = cs + hs;
    box[2] = ct - ht;
    box[3] = ct + ht;
}

// The parallelogram's edges E1 = -(A + B), E2 = B - A and its area.
double Edges(const RlAAFootprint *f, double *E1, double *E2)
{
    // The footprint's corners are the centre plus A, B, -A and -B, in that order around it. B - A
    // runs from the first corner to the second, and -(A + B) from the second to the third. For A =
    // (1, 0) and B = (0, 1) the edges are (-1, -1) and (-1, 1), and the area comes out as 2.
    for (int i = 0; i < 2; ++i) {
        E1[i] = -(f->axisA[i] + f->axisB[i]);
        E2[i] = f->axisB[i] - f->axisA[i];
    }
    return std::fabs(E2[1] * E1[0] - E2[0] * E1[1]);
}

// The longer edge L (pointing forward along the major axis), the other
// edge S, the slope of L and the extent along the major axis.
Axes LongerEdge(const double *E1, const double *E2)
{
    Axes x{};
    // Squared lengths are enough to compare, and edges of equal length leave E1 as the longer one.
    const bool second = E2[0] * E2[0] + E2[1] * E2[1] > E1[0] * E1[0] + E1[1] * E1[1];
    const double *L = second ? E2 : E1, *S = second ? E1 : E2;
    x.L[0] = L[0], x.L[1] = L[1], x.S[0] = S[0], x.S[1] = S[1];
    x.major = std::fabs(L[0]) > std::fabs(L[1]) ? 0 : 1;
    x.minor = 1 - x.major;
    // An edge of zero length has no slope.
    x.r = x.L[x.major] != 0 ? x.L[x.minor] / x.L[x.major] : 0;
    x.slope = std::fabs(x.r);
    // r was taken before this flip and stays right, since both components change sign together.
    if (x.L[x.major] < 0)
        x.L[0] = -x.L[0], x.L[1] = -x.L[1];
    x.lengthL = std::fabs(x.L[x.major]);
    // The extent of a parallelogram along an axis is the sum of its two edges' extents there. L =
    // (0.4, 0.2) with S = (0.1, 0.1) gives 0.5 along s.
    x.length = x.lengthL + std::fabs(x.S[x.major]);
    return x;
}

// floor(q + 0.9) boxes, at least 1 and at most the count allowed; a
// quotient that is not a number (a footprint of no extent) makes one.
LtInt32 BoxesFor(double q, LtInt32 allowed)
{
    // An allowance of zero or less still counts as one box.
    const double most = allowed > 1 ? allowed : 1;
    // Adding 0.9 rounds up except for a small excess: a quotient of 2.05 gives 2 boxes, 2.2 gives
    // 3. An infinite quotient is cut to the allowance on return.
    const double n = std::floor(q + 0.9);
    // Written as a negated test so that NaN, which fails every comparison, also ends here.
    if (!(n >= 1))
        return 1;
    return static_cast<LtInt32>(n < most ? n : most);
}

// Lays n boxes of the given half-sizes from centre - L'/2 to centre + L'/2,
// L' spanning `span` along the major axis.
void LayRow(RlAAFootprint *f, const Axes &x, LtInt32 n, double span, double hs, double ht)
{
    // Needs n of at least 2, because the loop divides by n - 1, and an L with some extent along
    // the major axis. Both callers test n > 1 first. Scaling L by span / lengthL keeps the row on
    // L's slope while its major component becomes exactly span.
    const double k = span / x.lengthL;
    const double Lp[2] = {x.L[0] * k, x.L[1] * k};
    for (LtInt32 i = 0; i < n; ++i) {
        // The weight runs from -0.5 to 0.5, so three boxes sit at -0.5, 0 and 0.5 of the row and
        // the footprint's centre stays its middle.
        const double w = static_cast<double>(i) / (n - 1) - 0.5;
        SetBox(f->boxes + i * kRlAABoxReals, f->centre[0] + w * Lp[0], f->centre[1] + w * Lp[1], hs, ht);
    }
    f->boxCount = n;
}

void OneBox(RlAAFootprint *f, double hs, double ht)
{
    SetBox(f->boxes, f->centre[0], f->centre[1], hs, ht);
    f->boxCount = 1;
}

// Rejects NaN and infinity as well as values too large for the footprint arithmetic.
bool Usable(double v)
{
    return std::isfinite(v) && std::fabs(v) <= kRlAAMostFootprint;
}

} // namespace

// Covers the footprint with equal rectangles strung along its longer edge. a is the tolerated
// excess, b the share of the slant added to each rectangle's thickness. On entry f->boxCount is
// the number of boxes allowed, on return the number made. The axes, the centre and an array with
// room for the allowance must be in place beforehand.
void RlAADecomposeBoxes(RlAAFootprint *f, double a, double b)
{
    double E1[2], E2[2];
    const double area = Edges(f, E1, E2);
    if (b >= 0.5) {
        const double es = std::max(std::fabs(f->axisA[0]), std::fabs(f->axisB[0]));
        const double et = std::max(std::fabs(f->axisA[1]), std::fabs(f->axisB[1]));
        // es and et are the half-sizes of the footprint's bounding box, whose area is 4 * es * et.
        // If that is less than a + 1 times the footprint's own area, one box wastes little enough
        // and no row is needed. An axis-aligned square footprint passes for any positive a.
        if (4 * es * et < (a + 1) * area) {
            OneBox(f, Clamp(f, 0, Sharpen(f, es)), Clamp(f, 1, Sharpen(f, et)));
            return;
        }
    }
    const Axes x = LongerEdge(E1, E2);
    // This is the parallelogram's thickness measured parallel to the minor axis, not at right
    // angles to L. It suits the row because the boxes are axis-aligned.
    const double width = std::fabs(x.S[x.minor] - x.r * x.S[x.major]);
    LtInt32 n = 1;
    double step = x.length;
    if (x.slope >= kLeastSlope) {
        // Over a length of a * width / slope the slanted strip drifts sideways by a times its own
        // thickness, and that bounds one box's length. With length 0.4, width 0.1, slope 0.5 and a
        // = 1 the bound is 0.2, so q is 2 and two boxes of step 0.2 result. A strip with slope but
        // no width divides by zero and takes the full allowance.
        n = BoxesFor(x.length / std::min(x.length, a * width / x.slope), f->boxCount);
        step = x.length / n;
    }
    // Part of the drift over one step is added so that neighbouring boxes cover the slanted sides.
    // In the same example with b = 0.5 this gives 0.1 + 0.5 * 0.5 * 0.2 = 0.15.
    double across = width + b * x.slope * step;
    // Sharpness is applied after the count is settled, so it changes the size of the boxes and not
    // how many n asks for. It still counts in the choice below between a row and one box, and in
    // the row's span.
    if (f->sharpnessScaled) {
        across *= f->sharpness;
        step *= f->sharpness;
    }
    const double along = Clamp(f, x.major, step / 2), side = Clamp(f, x.minor, across / 2);
    // Turns the along and across half-sizes back into s and t.
    const double hs = x.major == 0 ? along : side, ht = x.major == 0 ? side : along;
    // The row spans length - step between its outer centres, so that, unclamped, the outer boxes
    // end at the footprint's extent. For length 0.4 and step 0.2 the centres lie 0.1 to either
    // side of the middle.
    if (n > 1 && x.lengthL >= step)
        LayRow(f, x, n, x.length - step, hs, ht);
    else
        OneBox(f, hs, ht);
}

// The counterpart of RlAADecomposeBoxes that answers squares. It reads and writes f->boxCount in
// the same way, first as the allowance and then as the result.
void RlAADecomposeSquares(RlAAFootprint *f, double a, double b)
{
    double E1[2], E2[2];
    const double area = Edges(f, E1, E2);
    if (b >= 0.5) {
        // The single square must hold all four corners, so its half-size is the largest component
        // of either half-axis.
        const double m = std::max(std::max(std::fabs(f->axisA[0]), std::fabs(f->axisA[1])),
                                  std::max(std::fabs(f->axisB[0]), std::fabs(f->axisB[1])));
        if ((a + 1) * area > 4 * m * m) {
            const double h = Sharpen(f, m);
            OneBox(f, h, h);
            return;
        }
    }
    const Axes x = LongerEdge(E1, E2);
    const double lengthOfL = std::hypot(x.L[0], x.L[1]);
    // Here the thickness is taken at right angles to L, as area over length, because a square has
    // no longer direction to favour. The test keeps a footprint without extent from dividing by
    // zero.
    const double width = lengthOfL > 0 ? area / lengthOfL : 0;
    double R = width, side = width;
    if (x.slope >= kLeastSlope) {
        // U is the length over which the strip drifts by a times its thickness, and b of that
        // drift is added to the square's size R. The spacing is then the least of U, the whole
        // length and R, so squares are not set further apart than their own size. With width 0.1,
        // slope 0.5, a = 1 and b = 0.2: U = 0.2, R = 0.12, side = 0.12.
        const double U = a * width / x.slope;
        R = width + b * x.slope * U;
        side = std::min(std::min(U, x.length), R);
    }
    // Continuing that example, a length of 0.6 gives five squares. Their centres span 0.6 - 0.12 =
    // 0.48, which is 0.12 from one to the next. A strip with length but no width has side 0 and
    // gets as many squares as are allowed.
    const LtInt32 n = BoxesFor(x.length / side, f->boxCount);
    const double h = Sharpen(f, R) / 2;
    const double R2 = 2 * h;
    if (n > 1 && R2 <= x.lengthL)
        LayRow(f, x, n, x.length - R2, h, h);
    else
        OneBox(f, h, h);
}

// Answers the boxes of a footprint whose half-axes are already in the record. *count is read as
// the number wanted and rewritten as the number made. The array belongs to the record and is
// overwritten, or freed and replaced, by a later request. mode 1 chooses rectangles, any other
// value squares.
LtStatus RlAAFootprintBoxes(RlAAFootprint *f, double s, double t, LtInt32 mode, double threshold,
                            LtInt32 clamp, LtInt32 *count, double **boxes)
{
    if (!f || !count || !boxes)
        return kBadValue;
    // Everything the geometry rests on is tested here, since the decompositions do no checks of
    // their own. The threshold must be finite but has no size limit.
    if (!Usable(s) || !Usable(t) || !std::isfinite(threshold) || !Usable(f->axisA[0]) ||
        !Usable(f->axisA[1]) || !Usable(f->axisB[0]) || !Usable(f->axisB[1]))
        return kBadValue;
    // A request for no boxes is one for one box.
    const LtInt32 wanted = std::min(std::max(*count, 1), kRlAAMostBoxes);
    // The array grows when needed and is not shrunk. Old contents are not carried over, because
    // each request writes its boxes anew. After a failed allocation the capacity is 0, so the next
    // request tries again.
    if (wanted > f->boxCapacity || !f->boxes) {
        LiDeallocate(f->boxes);
        f->boxes = static_cast<double *>(LiAllocate(sizeof(double) * kRlAABoxReals * wanted));
        f->boxCapacity = f->boxes ? wanted : 0;
        if (!f->boxes)
            return kNoMemory;
    }
    f->centre[0] = s, f->centre[1] = t;
    f->clampBoxes = clamp;
    // One box needs no decomposition: it is the footprint's bounding box, sharpened and then
    // clamped.
    if (wanted == 1) {
        const double es = std::max(std::fabs(f->axisA[0]), std::fabs(f->axisB[0]));
        const double et = std::max(std::fabs(f->axisA[1]), std::fabs(f->axisB[1]));
        OneBox(f, Clamp(f, 0, Sharpen(f, es)), Clamp(f, 1, Sharpen(f, et)));
    } else {
        // Hands the allowance to the decomposition, which replaces it with the count it made.
        f->boxCount = wanted;
        if (mode == 1)
            RlAADecomposeBoxes(f, threshold, kBoxOverlap);
        else
            RlAADecomposeSquares(f, threshold, kSquareOverlap);
    }
    *count = f->boxCount;
    *boxes = f->boxes;
    return 0;
}

RlAAFootprint *RlAAFootprintOf(LiAAContext *context)
{
    // The type test guards the cast: other sampler types keep records of another layout in the
    // same privateData pointer.
    if (!context || context->samplerType != kRlAAScreenSampler)
        return nullptr;
    return static_cast<RlAAFootprint *>(context->privateData);
}

// The screen-sample s-t sampler: the footprint of a screen sample carried
// onto the surface by projection, and of a secondary ray by the pixel's
// corner rays carried through the recorded bounces.

LI_EXPORT LtStatus LiViewProjectWorldToScreen(const double *world, double *screen);
LI_EXPORT LtStatus LiViewProjectScreenToWorld(const double *screen, double *world);

namespace
{

constexpr LtStatus kNotAvailable = 0x20000102;
// Derivatives whose squared length is below this count as vanishing.
constexpr double kLeastSquared = 1e-12;
// The half-axes answered when both derivatives vanish.
constexpr double kVanishedAxis = 1e-5;
// A ray this close to parallel to a plane keeps its origin.
constexpr double kParallel = 1e-6;
// Below this |w| a projection has no screen point (through bounces the
// test is coarser, as the mirrored points may lie far off).
constexpr double kLeastW = 1e-12, kLeastWBounced = 1e-6;
// Softness of the screen-sample kind and of the secondary kinds, and the
// step of the projected derivatives as a fraction of it.
constexpr double kScreenSoftness = 1.0, kSecondarySoftness = 0.95, kEpsilonPerSoftness = 0.0005;
// Screen offsets are taken over this many steps of the epsilon.
constexpr double kProjectionScale = 2000;
// Bounce records beyond the renderer's bounce limit.
constexpr LtInt32 kBounceSpare = 10;
// The fast estimate's views: wider than this (half the image over the eye
// distance) use the projected footprint.
constexpr double kFastWidestView = 1.73;
// At or below the first value the incident direction counts as lying along the normal, where the
// cross product gives no usable direction. Below the second, ds or dt is too small to divide by.
constexpr double kFastLeastCross = 1e-4, kFastLeastScale = 0.001;

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The result is built in a local array first, so out may be the same array as a or b.
void Cross(const double *a, const double *b, double *out)
{
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    out[0] = c[0], out[1] = c[1], out[2] = c[2];
}

double Length(const double *a)
{
    return std::sqrt(Dot(a, a));
}

// Finds the coordinate in which the normal is largest. A tie between x and y goes to x and a tie
// with z goes to z, so (1, 1, 0) gives 0 and (1, 0, 1) gives 2.
int DominantAxis(const double *n)
{
    const double x = std::fabs(n[0]), y = std::fabs(n[1]), z = std::fabs(n[2]);
    if (x > z && x >= y)
        return 0;
    if (y > x && y > z)
        return 1;
    return 2;
}

RlAAState *CurrentState()
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? static_cast<RlAAState *>(c->aaState) : nullptr;
}

RlShaderGlobals *Globals()
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? c->shaderGlobals : nullptr;
}

// Prefers Pw and falls back to P. The answer can be null when both are, so callers that need the
// point test it.
const double *WorldPoint(const RlShaderGlobals *g)
{
    return g->Pw ? g->Pw : g->P;
}

// A record configured while no state existed has no owner, and then uses the state of the current
// shading context.
RlAAState *OwnerOf(const RlAAFootprint *f)
{
    return f->owner ? f->owner : CurrentState();
}

// Makes room for n boxes (n at least 1); false when memory runs out, the
// record then without an array.
bool EnsureBoxes(RlAAFootprint *f, LtInt32 n)
{
    if (f->boxes && f->boxCapacity >= n)
        return true;
    LiDeallocate(f->boxes);
    f->boxes = static_cast<double *>(LiAllocate(sizeof(double) * kRlAABoxReals * n));
    f->boxCapacity = f->boxes ? n : 0;
    return f->boxes != nullptr;
}

void FreeBounces(RlAAFootprint *f)
{
    LiDeallocate(f->bounces);
    f->bounces = nullptr;
    f->bounceCount = f->bounceCapacity = 0;
}

// The bounce records in use: deeper nesting than the array holds is
// counted but not recorded.
LtInt32 RecordedBounces(const RlAAFootprint *f)
{
    return std::min(std::max(f->bounceCount, 0), f->bounceCapacity);
}

// Solves [p q] x = r for two-component columns p and q.
void Solve(const double *p, const double *q, const double *r, double *x)
{
    // Cramer's rule, which needs a determinant other than zero. Both callers run
    // SeparateDirections first for that reason. With p = (2, 0), q = (0, 4) and r = (1, 1) the
    // answer is (0.5, 0.25).
    const double det = p[0] * q[1] - p[1] * q[0];
    x[0] = (r[0] * q[1] - r[1] * q[0]) / det;
    x[1] = (p[0] * r[1] - p[1] * r[0]) / det;
}

// The degenerate cases of two tangent directions: one that vanishes is
// the other turned by 90 degrees, two that vanish are refused, two that
// are parallel are moved apart. False when both vanish.
bool SeparateDirections(double *p, double *q)
{
    const double pp = p[0] * p[0] + p[1] * p[1], qq = q[0] * q[0] + q[1] * q[1];
    if (pp < kLeastSquared && qq < kLeastSquared)
        return false;
    if (pp >= kLeastSquared && qq < kLeastSquared)
        q[0] = -p[1], q[1] = p[0];
    else if (pp < kLeastSquared && qq >= kLeastSquared)
        p[0] = -q[1], p[1] = q[0];
    // The cross product is close to zero for parallel directions. p is then moved by a hundredth
    // of q turned through 90 degrees: p = (2, 0) and q = (1, 0) become (2, 0.01) and (1, 0), with
    // determinant -0.01.
    if (std::fabs(p[0] * q[1] - p[1] * q[0]) < kLeastSquared) {
        p[0] += 0.01 * -q[1];
        p[1] += 0.01 * q[0];
    }
    return true;
}

// With these half-axes the four corners form an axis-aligned square of half-size 1e-5 around the
// point.
void VanishedAxes(double *axisA, double *axisB)
{
    axisA[0] = kVanishedAxis, axisA[1] = kVanishedAxis;
    axisB[0] = kVanishedAxis, axisB[1] = -kVanishedAxis;
}

// Answers a box from half-sizes already known, without touching the half-axes or the state's
// areaValid. A later request for the area polygon therefore still works out its own footprint.
LtStatus OneBoxAround(RlAAFootprint *f, double s, double t, double es, double et, LtInt32 clamp,
                      LtInt32 *count, double **boxes)
{
    if (!std::isfinite(es) || !std::isfinite(et) || !Usable(s) || !Usable(t))
        return kBadValue;
    if (!EnsureBoxes(f, 1))
        return kNoMemory;
    f->clampBoxes = clamp;
    f->centre[0] = s, f->centre[1] = t;
    SetBox(f->boxes, s, t, Clamp(f, 0, Sharpen(f, es)), Clamp(f, 1, Sharpen(f, et)));
    f->boxCount = 1;
    *count = 1;
    *boxes = f->boxes;
    return 0;
}

// A decomposed-area request over the footprint that `work` finds once per
// sample (the state's areaValid).
template <typename Work>
LtStatus DecomposedArea(LiAAContext *context, LtInt32 mode, double threshold, LtInt32 clamp, LtInt32 *count,
                        double **boxes, Work work)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    RlShaderGlobals *g = Globals();
    RlAAState *state = f ? OwnerOf(f) : nullptr;
    if (!f || !g || !state || !count || !boxes)
        return kNotAvailable;
    // areaValid is shared with RlAAScreenSTAreaPoly, so whichever request comes first for a sample
    // fixes the half-axes for the others. If the work fails the flag stays clear and the next
    // request tries again.
    if (!state->areaValid) {
        const LtStatus status = work(f);
        if (status != 0)
            return status;
        state->areaValid = 1;
    }
    return RlAAFootprintBoxes(f, g->s, g->t, mode, threshold, clamp, count, boxes);
}

// The eye ray through a screen position: origin at depth 0 and direction
// to depth 1.
LtStatus EyeRay(double x, double y, double *ray)
{
    // The points are homogeneous screen positions at depths 0 and 1. The direction is their plain
    // difference and is not of unit length, which the plane intersections further on do not need.
    const double near[4] = {x, y, 0, 1}, far[4] = {x, y, 1, 1};
    double a[3], b[3];
    LtStatus status = LiViewProjectScreenToWorld(near, a);
    if (status == 0)
        status = LiViewProjectScreenToWorld(far, b);
    if (status != 0)
        return status;
    for (int i = 0; i < 3; ++i)
        ray[i] = a[i], ray[3 + i] = b[i] - a[i];
    return 0;
}

void Normalise(double *v)
{
    // A vector of zero length is left as it is, so callers get zeros back and not NaN.
    const double l = Length(v);
    if (l > 0)
        v[0] /= l, v[1] /= l, v[2] /= l;
}

// Rotates p about the axis through `centre` (Rodrigues' formula).
void RotateAbout(const double *centre, const double *axis, double angle, double *p)
{
    double k[3] = {axis[0], axis[1], axis[2]};
    Normalise(k);
    const double v[3] = {p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
    double kv[3];
    Cross(k, v, kv);
    const double c = std::cos(angle), s = std::sin(angle), kd = Dot(k, v) * (1 - c);
    for (int i = 0; i < 3; ++i)
        p[i] = centre[i] + v[i] * c + kv[i] * s + k[i] * kd;
}

void RecordBounce(RlAAFootprint *f, const RlShaderGlobals *g, LtInt32 type, const double *outgoing)
{
    // The count goes up before the tests, so a bounce too deep to record is still counted. The
    // matching end event lowers the count by one, and the two stay in step.
    const LtInt32 at = f->bounceCount++;
    if (at < 0 || at >= f->bounceCapacity || !g->N)
        return;
    RlAABounce &b = f->bounces[at];
    // Clearing the record also clears deltaValid, so a shift stored for an earlier bounce in this
    // slot is not used again.
    b = RlAABounce{};
    b.type = type;
    b.primitive = g->prim;
    b.polygonIndex = static_cast<LtInt32>(reinterpret_cast<intptr_t>(g->poly));
    b.polygon = g->poly;
    const double *P = WorldPoint(g);
    for (int i = 0; i < 3; ++i) {
        b.point[i] = P ? P[i] : 0;
        b.normal[i] = g->N[i];
        b.incident[i] = g->unitI[i];
        b.outgoing[i] = outgoing ? outgoing[i] : 0;
    }
    // The plane of the bounce is the set of points whose dot product with the normal equals this
    // distance. Ray carrying and mirroring both rely on it.
    b.planeDistance = Dot(b.normal, b.point);
}

// The new direction the event data's first element points to.
const double *EventDirection(void *data)
{
    // The event data is taken as a block that begins with a pointer to the direction. It is copied
    // out bytewise, which makes no demand on the block's type.
    if (!data)
        return nullptr;
    void *first = nullptr;
    std::memcpy(&first, data, sizeof first);
    return static_cast<const double *>(first);
}

} // namespace

// Carries the three corner rays across one recorded bounce, in place. Each ray is six reals,
// origin then direction. All origins are moved onto the bounce plane first, because the normals
// are asked for at those three points together.
void RlAARayThroughBounce(const RlAABounce *bounce, double rays[3][6])
{
    const double *plane = bounce->normal;
    double origins[3][3], normals[3][3];
    for (int r = 0; r < 3; ++r) {
        double *o = rays[r], *d = rays[r] + 3;
        const double nd = Dot(plane, d);
        // Distance along the ray to the plane, in units of the ray's direction. A nearly parallel
        // ray gets 0, since dividing by nd would throw its origin far away.
        const double t = std::fabs(nd) < kParallel ? 0 : (bounce->planeDistance - Dot(plane, o)) / nd;
        for (int i = 0; i < 3; ++i)
            origins[r][i] = o[i] += t * d[i];
    }
    // Each ray leaves along the normal of the hit polygon at its own
    // origin where the polygon has vertex normals, else the bounce's.
    RlAABounceNormals(bounce, origins, normals);
    for (int r = 0; r < 3; ++r) {
        double *d = rays[r] + 3;
        const double *n = normals[r];
        if (bounce->type == kRlAAReflection) {
            double out[3];
            LiReflect(out, d, n);
            d[0] = out[0], d[1] = out[1], d[2] = out[2];
            continue;
        }
        double in[3], outN[3] = {bounce->outgoing[0], bounce->outgoing[1], bounce->outgoing[2]};
        Normalise(outN);
        double a[3], b[3];
        Cross(bounce->incident, n, a);
        Cross(outN, n, b);
        const double below = Dot(b, b);
        // The lengths of these cross products are in the ratio of the sines of the incident and
        // outgoing angles, so the refraction ratio is recovered from the recorded directions. An
        // outgoing ray along the normal has no sine to divide by and counts as 1.
        double eta = below > 0 ? std::sqrt(Dot(a, a) / below) : 1;
        // Brings the ratio to 1 or more, so 0.667 and 1.5 both lead to 1.5 whichever way the
        // surface was crossed.
        if (eta < 1 && eta > 0)
            eta = 1 / eta;
        in[0] = d[0], in[1] = d[1], in[2] = d[2];
        Normalise(in);
        double out[3];
        // If no refracted direction can be worked out, the corner ray takes the direction the
        // recorded ray itself took.
        if (std::isfinite(eta) && eta > 0 && LiRefract(out, in, n, eta))
            d[0] = out[0], d[1] = out[1], d[2] = out[2];
        else
            d[0] = bounce->outgoing[0], d[1] = bounce->outgoing[1], d[2] = bounce->outgoing[2];
    }
}

// Gives the rays through two corners of the sample and through its centre, after every recorded
// bounce. The remaining corners are not traced: the footprint is symmetric about its centre, so
// they are the negatives of these two.
LtStatus RlAACornerRays(const RlAAFootprint *f, double rays[3][6])
{
    RlShaderGlobals *g = Globals();
    RlAAState *state = f ? OwnerOf(f) : nullptr;
    if (!f || !g || !state)
        return kNotAvailable;
    const double hx = state->sampleHalfX, hy = state->sampleHalfY;
    const double offsets[3][2] = {{hx, hy}, {hx, -hy}, {0, 0}};
    for (int r = 0; r < 3; ++r) {
        const LtStatus status = EyeRay(g->xi + offsets[r][0], g->yi + offsets[r][1], rays[r]);
        if (status != 0)
            return status;
    }
    const LtInt32 recorded = RecordedBounces(f);
    // Bounces are applied from the oldest to the newest, the order in which the ray met them.
    // RlAAProjectThroughBounces undoes them in the opposite order.
    for (LtInt32 i = 0; i < recorded; ++i)
        RlAARayThroughBounce(&f->bounces[i], rays);
    return 0;
}

LtStatus RlAAImagePlaneCornerRays(const RlAAFootprint *f, double rays[3][6])
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = Globals();
    RlAAState *state = f ? OwnerOf(f) : nullptr;
    if (!f || !c || !g || !state)
        return kNotAvailable;
    // Without image axes the rays come from the view projection instead. That fallback also
    // carries them through the recorded bounces, which the direct form below does not do.
    if (!c->imageAxisX || !c->imageAxisY)
        return RlAACornerRays(f, rays);
    const double *X = c->imageAxisX, *Y = c->imageAxisY;
    const double hx = state->sampleHalfX, hy = state->sampleHalfY;
    const double offsets[3][2] = {{hx, hy}, {hx, -hy}, {0, 0}};
    for (int r = 0; r < 3; ++r) {
        const double x = g->xi + offsets[r][0], y = g->yi + offsets[r][1];
        for (int i = 0; i < 3; ++i) {
            rays[r][i] = g->E[i];
            // The ray starts at the eye, and its direction goes to the image point found by moving
            // x and y along the image axes.
            rays[r][3 + i] = state->eyeToImage[i] + x * X[i] + y * Y[i];
        }
    }
    return 0;
}

// Finds the half-axes by cutting the corner rays with the tangent plane at the shading point and
// expressing the offsets from the centre ray in the directions dPds and dPdt.
LtStatus RlAAFootprintFromRays(RlShadingContext *shading, LiAAContext *context, double *axisA, double *axisB)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    RlShaderGlobals *g = shading ? shading->shaderGlobals : nullptr;
    RlAAState *state = f ? OwnerOf(f) : nullptr;
    if (!f || !g || !state || !g->N || !WorldPoint(g) || !g->dPds || !g->dPdt)
        return kNotAvailable;
    double rays[3][6];
    const LtStatus status = RlAACornerRays(f, rays);
    if (status != 0)
        return status;
    const double *N = g->N, *P = WorldPoint(g);
    // Drops the coordinate in which the normal is largest and works in the other two. The tangent
    // plane is least foreshortened there, so the 2 by 2 system stays well conditioned. For a
    // normal mainly along z, u is 0 and v is 1.
    const int u = (DominantAxis(N) + 1) % 3, v = (u + 1) % 3;
    double cut[3][2];
    for (int r = 0; r < 3; ++r) {
        const double nd = Dot(N, rays[r] + 3);
        const double t = std::fabs(nd) < kParallel ? 0 : (Dot(N, P) - Dot(N, rays[r])) / nd;
        cut[r][0] = rays[r][u] + t * rays[r][3 + u];
        cut[r][1] = rays[r][v] + t * rays[r][3 + v];
    }
    const double a[2] = {cut[0][0] - cut[2][0], cut[0][1] - cut[2][1]};
    const double b[2] = {cut[1][0] - cut[2][0], cut[1][1] - cut[2][1]};
    // The tangents carry ds, dt and the softness as factors, so the solved half-axes come out
    // divided by them.
    const double ks = g->ds * context->workingSoftness, kt = g->dt * context->workingSoftness;
    double Ps[2] = {ks * g->dPds[u], ks * g->dPds[v]}, Pt[2] = {kt * g->dPdt[u], kt * g->dPdt[v]};
    // The half-axes are filled in even though the status reports a failure. DecomposedArea and the
    // area polygon return on that status and leave areaValid clear.
    if (!SeparateDirections(Ps, Pt)) {
        VanishedAxes(axisA, axisB);
        return kBadValue;
    }
    Solve(Ps, Pt, a, axisA);
    Solve(Ps, Pt, b, axisB);
    return 0;
}

// Finds the half-axes the other way round: the shading point and two small steps along the surface
// are projected to the screen, and the sample's corners are solved for in those screen directions.
LtStatus RlAAFootprintFromProjection(LiAAContext *context, double *axisA, double *axisB)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    RlShaderGlobals *g = Globals();
    RlAAState *state = f ? OwnerOf(f) : nullptr;
    if (!f || !g || !state || !context->project || !WorldPoint(g) || !g->dPds || !g->dPdt)
        return kNotAvailable;
    const double *P = WorldPoint(g);
    const double es = g->ds * context->workingEpsilon, et = g->dt * context->workingEpsilon;
    const double Ps[3] = {P[0] + es * g->dPds[0], P[1] + es * g->dPds[1], P[2] + es * g->dPds[2]};
    const double Pt[3] = {P[0] + et * g->dPdt[0], P[1] + et * g->dPdt[1], P[2] + et * g->dPdt[2]};
    double s0[2], s1[2], s2[2];
    // The shading point has to be projected first. With the projection through bounces, the first
    // point fixes the shift of each refraction, and the two stepped points then reuse it, so their
    // differences are not disturbed.
    LtStatus status = context->project(P, s0, f);
    if (status == 0)
        status = context->project(Ps, s1, f);
    if (status == 0)
        status = context->project(Pt, s2, f);
    if (status != 0)
        return status;
    // The step was 0.0005 times the softness, and 2000 such steps make exactly the softness, 0.95
    // for the secondary kinds. The result thus has the same scale as the tangents in
    // RlAAFootprintFromRays.
    double Qs[2] = {kProjectionScale * (s1[0] - s0[0]), kProjectionScale * (s1[1] - s0[1])};
    double Qt[2] = {kProjectionScale * (s2[0] - s0[0]), kProjectionScale * (s2[1] - s0[1])};
    if (!SeparateDirections(Qs, Qt)) {
        VanishedAxes(axisA, axisB);
        return kBadValue;
    }
    const double ca[2] = {state->sampleHalfX, state->sampleHalfY},
                 cb[2] = {state->sampleHalfX, -state->sampleHalfY};
    Solve(Qs, Qt, ca, axisA);
    Solve(Qs, Qt, cb, axisB);
    return 0;
}

LtStatus RlAAProjectView(const double *world, double *screen, void *)
{
    double h[4];
    const LtStatus status = LiViewProjectWorldToScreen(world, h);
    if (status != 0)
        return status;
    // A point with w near zero has no finite screen position.
    if (std::fabs(h[3]) <= kLeastW)
        return kBadValue;
    screen[0] = h[0] / h[3];
    screen[1] = h[1] / h[3];
    return 0;
}

// Projects along the line from the eye onto the image plane, using the fields StartImagePlane
// prepared. They have to be filled before the first call.
LtStatus RlAAProjectImagePlane(const double *world, double *screen, void *privateData)
{
    const RlAAFootprint *f = static_cast<const RlAAFootprint *>(privateData);
    const double d[3] = {world[0] - f->eyePoint[0], world[1] - f->eyePoint[1], world[2] - f->eyePoint[2]};
    const double along = Dot(d, f->imagePlaneNormal);
    if (along == 0)
        return kBadValue;
    // The plane normal is not of unit length, but its length appears in both numbers and cancels.
    const double k = f->imagePlaneDistance / along;
    const double q[3] = {k * d[0] + f->eyeToOrigin[0], k * d[1] + f->eyeToOrigin[1],
                         k * d[2] + f->eyeToOrigin[2]};
    // q is the point on the plane measured from the image corner. Each axis was divided by its
    // squared length, so the dot product gives 0 at the corner and 1 at the far end of that axis.
    screen[0] = Dot(q, f->xAxisScaled);
    screen[1] = Dot(q, f->yAxisScaled);
    return 0;
}

LtStatus RlAAProjectThroughBounces(const double *world, double *screen, void *privateData)
{
    RlAAFootprint *f = static_cast<RlAAFootprint *>(privateData);
    double p[3] = {world[0], world[1], world[2]};
    // Goes from the newest bounce back to the eye, moving the point so that it can then be
    // projected as if seen directly.
    for (LtInt32 i = RecordedBounces(f) - 1; i >= 0; --i) {
        RlAABounce &b = f->bounces[i];
        if (b.type == kRlAAReflection) {
            // Mirrors the point in the bounce plane, which needs a normal of unit length. With the
            // plane z = 0 and a point at height 3, k is -6 and the point lands at height -3.
            const double k = 2 * (b.planeDistance - Dot(p, b.normal));
            for (int j = 0; j < 3; ++j)
                p[j] += k * b.normal[j];
            continue;
        }
        // The rotation at a refraction is worked out for one point and stored as a plain shift.
        // Later points get the same shift until the bounce is recorded again.
        if (!b.deltaValid) {
            double in[3] = {b.incident[0], b.incident[1], b.incident[2]};
            double out[3] = {b.outgoing[0], b.outgoing[1], b.outgoing[2]};
            Normalise(in);
            Normalise(out);
            double axis[3];
            Cross(b.incident, b.outgoing, axis);
            double moved[3] = {p[0], p[1], p[2]};
            // An axis this short means the ray hardly turned, so the shift stays zero. The clamp
            // keeps rounding from pushing the cosine past 1, where acos has no value.
            if (Length(axis) >= 0.001)
                RotateAbout(b.point, axis, std::acos(std::clamp(Dot(in, out), -1.0, 1.0)), moved);
            for (int j = 0; j < 3; ++j)
                b.delta[j] = moved[j] - p[j];
            b.deltaValid = 1;
        }
        for (int j = 0; j < 3; ++j)
            p[j] += b.delta[j];
    }
    // The status of the projection is not looked at. With h cleared first, a call that writes
    // nothing leaves w at 0 and is refused by the next test.
    double h[4] = {0, 0, 0, 0};
    LiViewProjectWorldToScreen(p, h);
    if (std::fabs(h[3]) <= kLeastWBounced)
        return kBadValue;
    screen[0] = h[0] / h[3];
    screen[1] = h[1] / h[3];
    return 0;
}

// Answers the footprint as a polygon of four corners in the record's own array, so the next
// request overwrites them. The half-axes come from the corner rays unless an earlier request for
// the same sample has already fixed them.
LtStatus RlAAScreenSTAreaPoly(LiAAContext *context, LtInt32, LtInt32 *count, double **vertices)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    RlShaderGlobals *g = Globals();
    RlAAState *state = f ? OwnerOf(f) : nullptr;
    if (!f || !g || !state || !count || !vertices)
        return kNotAvailable;
    if (!state->areaValid) {
        const LtStatus status = RlAAFootprintFromRays(RlShadingContextGet(), context, f->axisA, f->axisB);
        if (status != 0)
            return status;
        state->areaValid = 1;
    }
    // The corners are the point plus A, B, -A and -B, which goes around the parallelogram without
    // crossing it.
    const double signs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 2; ++i)
            f->areaPoly[k][i] =
                (i == 0 ? g->s : g->t) + signs[k][0] * f->axisA[i] + signs[k][1] * f->axisB[i];
    f->areaPolyCount = 4;
    *count = 4;
    *vertices = &f->areaPoly[0][0];
    return 0;
}

LtStatus RlAADecomposedAreaScreen(LiAAContext *context, LtInt32 mode, double threshold, LtInt32 clamp,
                                  LtInt32 *count, double **boxes)
{
    return DecomposedArea(context, mode, threshold, clamp, count, boxes, [context](RlAAFootprint *f) {
        return RlAAFootprintFromProjection(context, f->axisA, f->axisB);
    });
}

LtStatus RlAADecomposedAreaSecondary(LiAAContext *context, LtInt32 mode, double threshold, LtInt32 clamp,
                                     LtInt32 *count, double **boxes)
{
    return DecomposedArea(context, mode, threshold, clamp, count, boxes, [context](RlAAFootprint *f) {
        return RlAAFootprintFromRays(RlShadingContextGet(), context, f->axisA, f->axisB);
    });
}

// A cheap estimate for a single box, made from the viewing angle and distance without projecting
// any points. Requests for more than one box need the real shape of the footprint and go to
// RlAADecomposedAreaScreen.
LtStatus RlAADecomposedAreaFast(LiAAContext *context, LtInt32 mode, double threshold, LtInt32 clamp,
                                LtInt32 *count, double **boxes)
{
    if (count && *count > 1)
        return RlAADecomposedAreaScreen(context, mode, threshold, clamp, count, boxes);
    RlAAFootprint *f = RlAAFootprintOf(context);
    RlShadingContext *shading = RlShadingContextGet();
    RlShaderGlobals *g = Globals();
    RlAAState *state = f ? OwnerOf(f) : nullptr;
    // shading is read without a test of its own: Globals returns null when there is no shading
    // context, and g is tested earlier in the same condition.
    if (!f || !g || !state || !count || !boxes || !shading->viewOrigin || !g->dPds || !g->dPdt)
        return kNotAvailable;
    const double *V = static_cast<const double *>(shading->viewOrigin);
    const double *I = g->unitI, *G = g->Ng;
    const double r = g->accumulatedDepth;
    double c[3];
    Cross(I, G, c);
    const double cl = Length(c);
    double es, et;
    // Seen straight along the normal, the footprint is as wide in every direction, so one size
    // serves both s and t.
    if (cl <= kFastLeastCross) {
        es = et = Dot(V, I) * f->pixelAngle * r;
    } else {
        const double k = Dot(V, I);
        const double width = shading->imageWidth ? *shading->imageWidth : 0;
        // Dividing by cl makes c a unit direction in the surface, at right angles to the plane of
        // incidence. If k is negative the square root is NaN, which OneBoxAround refuses with
        // kBadValue.
        const double scale = width * std::sqrt(k) * state->sampleHalfX * f->pixelAngle * r / cl * k;
        const double cp[3] = {scale * c[0], scale * c[1], scale * c[2]};
        double w[3];
        Cross(G, cp, w);
        const double ig = Dot(I, G);
        // Stretches the footprint along the plane of incidence as the view becomes more oblique.
        // At 60 degrees from the normal ig is -0.5, which doubles it. The sign is removed by the
        // absolute values below.
        for (double &x : w)
            x /= ig;
        es = std::max(std::fabs(Dot(cp, g->dPds)), std::fabs(Dot(w, g->dPds)));
        et = std::max(std::fabs(Dot(cp, g->dPdt)), std::fabs(Dot(w, g->dPdt)));
    }
    if (std::fabs(g->ds) >= kFastLeastScale)
        es /= g->ds;
    if (std::fabs(g->dt) >= kFastLeastScale)
        et /= g->dt;
    return OneBoxAround(f, g->s, g->t, es, et, clamp, count, boxes);
}

LtStatus RlAAFootprintDestroy(LiAAContext *context)
{
    if (!context)
        return 0;
    RlAAFootprint *f = static_cast<RlAAFootprint *>(context->privateData);
    // sharers counts the contexts that hold the record beyond the first. With three holders it is
    // 2, so two calls count down and the third frees everything, in whatever order the contexts
    // go.
    if (f && f->sharers > 0) {
        --f->sharers;
    } else if (f) {
        LiDeallocate(f->boxes);
        LiDeallocate(f->bounces);
        RlAAPolygonFree(&f->polygonRing);
        if (f->pixelRing)
            LiShadeContextPolygonDestroy(f->pixelRing);
        LiDeallocate(f);
    }
    context->privateData = nullptr;
    return 0;
}

// Gives the copy its own boxes and ring, so that it can be destroyed independently of the source.
// Bounces and box contents are not carried over.
void *RlAAFootprintCopy(void *privateData)
{
    const RlAAFootprint *from = static_cast<const RlAAFootprint *>(privateData);
    if (!from)
        return nullptr;
    RlAAFootprint *copy = static_cast<RlAAFootprint *>(LiAllocate(sizeof *copy));
    if (!copy)
        return nullptr;
    *copy = *from;
    // The plain copy above still points at the source's buffers. These are cleared or replaced
    // step by step, and the failure paths free just what the copy has already made for itself.
    copy->bounces = nullptr;
    copy->bounceCount = copy->bounceCapacity = 0;
    copy->sharers = 0;
    // The copy gets a ring of its own when the source had one; the buffers
    // are made again for the first primitive it meets.
    copy->polygonRing = RlAAPolygonRing{};
    copy->spanPolygon = copy->spanPrimitive = nullptr;
    copy->pixelRing = nullptr;
    if (from->polygonRing.polygonReady && RlAAPolygonCreate(&copy->polygonRing) != 0) {
        LiDeallocate(copy);
        return nullptr;
    }
    const LtInt32 capacity = std::max(from->boxCapacity, 1);
    copy->boxes = static_cast<double *>(LiAllocate(sizeof(double) * kRlAABoxReals * capacity));
    if (!copy->boxes) {
        RlAAPolygonFree(&copy->polygonRing);
        LiDeallocate(copy);
        return nullptr;
    }
    copy->boxCapacity = capacity;
    copy->boxCount = 0;
    // If a state is being copied along, the new record belongs to it. Otherwise it keeps the owner
    // of the source.
    if (RlAAState *target = RlAAStateCopyTarget())
        copy->owner = target;
    return copy;
}

// Sets a context up for the screen-sample sampler: makes the record if needed, installs the
// callbacks for the kind and resets what an earlier use may have left. It can be called again on
// the same context, which then keeps its record.
LtStatus RlAAScreenSamplerConfigure(LiAAContext *context, LtInt32 kind)
{
    if (!context)
        return kNotAvailable;
    if (context->samplerType != kRlAAScreenSampler || !context->privateData) {
        // The old private data is released by its own destroy function before that pointer is
        // replaced below, as its layout is known to that function alone.
        if (context->destroyPrivate)
            context->destroyPrivate(context);
        context->privateData = nullptr;
        RlAAFootprint *f = static_cast<RlAAFootprint *>(LiAllocate(sizeof *f));
        if (!f)
            return kNoMemory;
        *f = RlAAFootprint{};
        f->boxes = static_cast<double *>(LiAllocate(sizeof(double) * kRlAABoxReals));
        if (!f->boxes) {
            LiDeallocate(f);
            return kNoMemory;
        }
        context->privateData = f;
        context->samplerType = kRlAAScreenSampler;
    }
    RlAAFootprint *f = static_cast<RlAAFootprint *>(context->privateData);
    context->destroyPrivate = RlAAFootprintDestroy;
    context->stAreaPoly = RlAAScreenSTAreaPoly;
    context->copyPrivate = RlAAFootprintCopy;
    RlShadingContext *shading = RlShadingContextGet();
    if (kind == kRlAAKindScreenSample) {
        // This choice is made again at thread start in StartImagePlane, since there may be no
        // shading context yet at this point.
        context->project = shading && shading->perspectiveView ? RlAAProjectImagePlane : RlAAProjectView;
        context->update = RlAAScreenSamplerUpdate;
        context->decomposedSTArea = RlAADecomposedAreaScreen;
        context->softness = kScreenSoftness;
    } else if (kind == kRlAAKindLightLoop) {
        context->softness = kScreenSoftness;
        const LtStatus status = RlAALightLoopConfigure(context);
        if (status != 0)
            return status;
    } else {
        context->softness = kSecondarySoftness;
        context->project = RlAAProjectThroughBounces;
        context->update = RlAASecondarySamplerUpdate;
        context->decomposedSTArea = RlAADecomposedAreaSecondary;
    }
    if (!EnsureBoxes(f, 1))
        return kNoMemory;
    f->boxCount = 0;
    FreeBounces(f);
    f->areaPolyCount = 0;
    f->twoCornersOnly = 0;
    f->sharpness = 1;
    f->sharpnessScaled = 0;
    f->owner = CurrentState();
    if (f->owner)
        f->owner->minHalfS = f->owner->minHalfT = 0;
    // Derived last, because each branch sets its own softness: 1.0 gives 0.0005 and 0.95 gives
    // 0.000475.
    context->softnessEpsilon = context->softness * kEpsilonPerSoftness;
    return 0;
}

namespace
{

// The thread-start steps every kind shares: the working softness pair and
// the texture sharpness.
void StartThread(RlShadingContext *shading, LiAAContext *context, RlAAFootprint *f)
{
    // The footprint code reads the working pair, which is set back to the configured values at
    // each thread start.
    context->workingSoftness = context->softness;
    context->workingEpsilon = context->softnessEpsilon;
    f->sharpness = shading ? shading->textureSharpness : 1;
    f->sharpnessScaled = f->sharpness != 1.0;
}

// The image-plane fields of the view and the choice of the screen kind's
// decomposition and projection.
void StartImagePlane(RlShadingContext *shading, LiAAContext *context, RlAAFootprint *f)
{
    context->decomposedSTArea = RlAADecomposedAreaScreen;
    context->project = shading->perspectiveView ? RlAAProjectImagePlane : RlAAProjectView;
    // Without the image vectors the plane fields keep their former values and the projected
    // decomposition chosen above stays in force.
    if (!shading->imageAxisX || !shading->imageAxisY || !shading->imageCorner || !shading->viewEyePoint)
        return;
    const double *X = shading->imageAxisX, *Y = shading->imageAxisY, *O = shading->imageCorner;
    const double *E = shading->viewEyePoint;
    Cross(X, Y, f->imagePlaneNormal);
    // Distance from the eye to the image plane, measured in lengths of the unnormalised normal.
    f->imagePlaneDistance = Dot(f->imagePlaneNormal, O) - Dot(f->imagePlaneNormal, E);
    const double xx = Dot(X, X), yy = Dot(Y, Y);
    double centre[3];
    for (int i = 0; i < 3; ++i) {
        f->eyeToOrigin[i] = E[i] - O[i];
        f->xAxisScaled[i] = xx > 0 ? X[i] / xx : 0;
        f->yAxisScaled[i] = yy > 0 ? Y[i] / yy : 0;
        f->eyePoint[i] = E[i];
        // Despite its name this is the vector from the middle of the image to the eye, used below
        // for its length.
        centre[i] = E[i] - (O[i] + (X[i] + Y[i]) / 2);
    }
    const double xr = shading->imageWidth && *shading->imageWidth ? *shading->imageWidth : 1;
    const double yr = shading->imageHeight && *shading->imageHeight ? *shading->imageHeight : 1;
    const double eyeDistance = Length(centre);
    const double lx = std::sqrt(xx), ly = std::sqrt(yy);
    // Half the larger pixel side, widened by 2.2 and divided by the eye distance. An axis of
    // length 2 over 1000 pixels at distance 1 gives 0.0022.
    f->pixelAngle = eyeDistance > 0 ? std::max(lx / xr, ly / yr) * 0.5 * 2.2 / eyeDistance : 0;
    RlAAState *state = OwnerOf(f);
    const LtInt32 quality = state ? state->quality : 0;
    // The estimate is used for perspective views at quality 1 or 2 that are not too wide. A
    // longest side of 2 at distance 1 gives 1, which is below the limit.
    if (shading->perspectiveView && (quality == 1 || quality == 2) && eyeDistance > 0 &&
        std::max(lx, ly) / (2 * eyeDistance) < kFastWidestView)
        context->decomposedSTArea = RlAADecomposedAreaFast;
}

} // namespace

// Event 1 starts a thread and event 2 ends it; other events do nothing. The ring is made first, so
// a failure leaves the remaining fields as they were.
LtStatus RlAAScreenSamplerUpdate(RlShadingContext *shading, LiAAContext *context, LtNat32 event, void *,
                                 LtInt32 kind)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    if (!f || !shading)
        return 0;
    (void)kind;
    if (event == 1) {
        if (!f->polygonRing.polygonReady) {
            if (const LtStatus status = RlAAPolygonCreate(&f->polygonRing))
                return status;
        }
        StartThread(shading, context, f);
        // Screen samples have no bounces. With the array gone, the corner rays run straight from
        // the eye to the surface.
        FreeBounces(f);
        StartImagePlane(shading, context, f);
        RlAAObjectConfigure(context, kRlAAKindScreenSample);
    } else if (event == 2) {
        RlAAPolygonFree(&f->polygonRing);
        RlAAObjectRestore(context, kRlAAKindScreenSample);
    }
    return 0;
}

// Follows a ray tree by its events: 1 and 2 start and end a thread, 14, 16 and 18 open a bounce,
// and 15, 17 and 19 close one. The bounce list is thus a stack that holds the path from the eye to
// the point now being shaded.
LtStatus RlAASecondarySamplerUpdate(RlShadingContext *shading, LiAAContext *context, LtNat32 event,
                                    void *data, LtInt32 kind)
{
    RlAAFootprint *f = RlAAFootprintOf(context);
    if (!f || !shading)
        return 0;
    RlShaderGlobals *g = shading->shaderGlobals;
    switch (event) {
    case 1: {
        // All secondary rays of a thread record their bounces in the
        // reflected-ray slot's record.
        RlAAState *state = static_cast<RlAAState *>(shading->aaState);
        LiAAContext *first = state ? state->contexts[kRlAAKindReflectedRay] : nullptr;
        // The last comparison keeps a context that already shares the record from being counted a
        // second time when another thread start arrives.
        if ((kind == kRlAAKindRefractedRay || kind == kRlAAKindSecondaryRay) && first && first != context &&
            RlAAFootprintOf(first) && first->privateData != context->privateData) {
            if (context->destroyPrivate)
                context->destroyPrivate(context);
            context->privateData = first->privateData;
            context->destroyPrivate = RlAAFootprintDestroy;
            // f pointed to the record just released and has to be fetched again before use.
            // Everything after this works on the shared record, which is why the sharing comes
            // before the buffers are sized.
            f = RlAAFootprintOf(context);
            ++f->sharers;
        }
        const LtInt32 capacity = RlAABounceLimit() + kBounceSpare;
        // An array that is already large enough, perhaps made by another kind sharing the record,
        // is kept.
        if (f->bounceCapacity < capacity) {
            FreeBounces(f);
            f->bounces = static_cast<RlAABounce *>(LiAllocate(sizeof(RlAABounce) * capacity));
            if (!f->bounces)
                return kNoMemory;
            f->bounceCapacity = capacity;
        }
        f->bounceCount = 0;
        if (!f->polygonRing.polygonReady) {
            if (const LtStatus status = RlAAPolygonCreate(&f->polygonRing))
                return status;
        }
        StartThread(shading, context, f);
        if (kind == kRlAAKindReflectedRay)
            RlAAObjectConfigure(context, kind);
        return 0;
    }
    case 2:
        FreeBounces(f);
        RlAAPolygonFree(&f->polygonRing);
        if (kind == kRlAAKindReflectedRay)
            RlAAObjectRestore(context, kind);
        return 0;
    case 14:
    case 16:
    case 18: {
        if (!g)
            return 0;
        const double *direction = EventDirection(data);
        // Event 16 is a reflection, 14 a refraction. Event 18 can be either and is settled by the
        // next test.
        LtInt32 type = event == 16 ? kRlAAReflection : kRlAARefraction;
        // A ray that comes in against the normal and leaves along it stays on its own side, so the
        // product is negative: -0.8 times 0.8 means reflection, -0.8 times -0.6 refraction. A
        // product of zero, a ray within the surface, counts as a reflection.
        if (event == 18 && g->N && direction && Dot(g->N, g->unitI) * Dot(g->N, direction) <= 0)
            type = kRlAAReflection;
        RecordBounce(f, g, type, direction);
        return 0;
    }
    case 15:
    case 17:
    case 19:
        // Closes the innermost bounce by lowering the count; its record stays in the array until
        // the slot is used again. The test keeps an unmatched end event from taking the count
        // below zero.
        if (f->bounceCount > 0)
            --f->bounceCount;
        return 0;
    default:
        return 0;
    }
}

// Emission sets: creation with its checks, copies, enquiry, pre-processing
// onto a regular grid in the kit's photometric frame (cone angle 0-180
// degrees from the axis, plane angle 0-360 around it), and the default
// goniometric emission, normalise and free functions over that grid.
#include "limemman.h"
#include "lishpro.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// The free list that set records come from. While it is null LiEmissionSetCreate answers null and
// LiEmissionSetDestroy refuses, so RlEmissionSetListCreate has to come before the first set and
// RlEmissionSetListDestroy after the last one is gone.
RlFreeList *g_sets = nullptr;

constexpr double kDegree = 0.017453292519943295;
constexpr double kPi = 3.14159265358979323846;

// Raises one diagnostic, attaching the set's address when there is one. Creation checks pass null
// because no record exists yet at that point.
void Diagnostic(LtStatus level, LtNat32 message, const void *set)
{
    LiDiagnosticBegin(level, message, kRlProModule);
    if (set)
        LiDiagnosticGenericPtr(const_cast<void *>(set));
    LiDiagnosticEnd();
}

// Returns a new array the caller owns, or null when memory runs out. Room for at least one element
// is requested, so a count of zero never asks for zero bytes. With a null source the contents stay
// uninitialised.
double *CopyArray(const double *from, LtNat32 count)
{
    auto *to = static_cast<double *>(LiAllocate(sizeof(double) * std::max<LtNat32>(count, 1)));
    if (to && from)
        std::memcpy(to, from, sizeof(double) * count);
    return to;
}

// Releases the three arrays but not the record. The pointers are cleared so that pre-processing
// can put new arrays in their place and no stale address stays behind.
void FreeArrays(RlEmissionSet *set)
{
    LiDeallocate(set->planes);
    LiDeallocate(set->cones);
    LiDeallocate(set->values);
    set->planes = set->cones = set->values = nullptr;
}

// Type C is the default: flags with neither the A nor the B bit count as type C, even when the
// type C bit itself is absent.
bool TypeC(LtNat32 flags)
{
    return !(flags & (kRlEmissionTypeA | kRlEmissionTypeB));
}

// Accepts finite, strictly increasing angles. Type C angles are bounded below by 0, type A and B
// angles lie within -90 to 90. Equal neighbours are refused because interpolation divides by the
// difference between them.
bool AnglesInOrder(const double *angles, LtNat32 count, bool typeC)
{
    for (LtNat32 i = 0; i < count; ++i) {
        if (!std::isfinite(angles[i]))
            return false;
        if (typeC ? angles[i] < 0 : (angles[i] < -90 || angles[i] > 90))
            return false;
        if (i && !(angles[i] > angles[i - 1]))
            return false;
    }
    return true;
}

bool Equal(double a, double b)
{
    return std::fabs(a - b) < (std::fabs(a) + std::fabs(b) + 1) * 0.001;
}

// Index of the last angle below x in a strictly increasing array, with x
// already inside [first, last]; never the last index.
LtNat32 Bracket(const double *angles, LtNat32 count, double x)
{
    // With angles 0, 10, 20, an x of 10 gives index 0, so a value lying on an angle is read as the
    // upper end of the interval below it. The count must be at least 2, or count - 2 wraps round.
    LtNat32 i = static_cast<LtNat32>(std::lower_bound(angles, angles + count, x) - angles);
    i = i ? i - 1 : 0;
    return std::min(i, count - 2);
}

// Type A or B coordinates of a direction given in the kit's frame.
void TypeAngles(bool typeA, double plane, double cone, double *h, double *v)
{
    const double x = std::sin(cone * kDegree) * std::cos(plane * kDegree);
    const double y = std::sin(cone * kDegree) * std::sin(plane * kDegree);
    const double z = std::cos(cone * kDegree);
    const double across = typeA ? y : x, side = typeA ? x : y;
    *v = std::asin(std::clamp(across, -1.0, 1.0)) / kDegree;
    double hh = std::atan2(side, z) / kDegree;
    // atan2 answers within -180 to 180; negative angles move up a turn, so -30 becomes 330.
    if (hh < 0)
        hh += 360;
    *h = hh;
}

// Reads row[i + 1] as well, so i may be at most the row's length less 2, which is what Bracket
// guarantees.
double Lerp(const double *row, LtNat32 i, double t)
{
    return row[i] + t * (row[i + 1] - row[i]);
}

} // namespace

LtStatus RlEmissionSetListCreate()
{
    // A second creation is refused, since overwriting the pointer would lose the first list and
    // the sets in it.
    if (g_sets)
        return kRlProBadArgument;
    g_sets = LiFreeListCreate(0x4C0001, sizeof(RlEmissionSet));
    return g_sets ? 0 : kRlProSetNoMemory;
}

LtStatus RlEmissionSetListDestroy()
{
    if (!g_sets)
        return kRlProBadArgument;
    // The pointer is cleared whatever the status, so a later RlEmissionSetListCreate can start
    // afresh.
    LtStatus status = LiFreeListDestroy(g_sets);
    g_sets = nullptr;
    return status;
}

// Checks the arguments, then copies the three arrays, so the caller keeps its own. Values lie
// plane by plane, coneCount of them to a plane. Bad arguments raise a diagnostic; a missing list,
// too many values or lack of memory just give null.
RlEmissionSet *LiEmissionSetCreate(LtNat32 planeCount, const double *planes, LtNat32 coneCount,
                                   const double *cones, const double *values, LtNat32 flags)
{
    if (!g_sets)
        return nullptr;
    // Interpolation reads a cone and its successor, so two cones are the least it can work with.
    if (coneCount < 2) {
        Diagnostic(kRlProBadArgument, 1176, nullptr);
        return nullptr;
    }
    // A single plane needs three cones or more; two cones are accepted only with two or more
    // planes.
    if (planeCount <= 1 && coneCount == 2) {
        Diagnostic(kRlProBadArgument, 1013, nullptr);
        return nullptr;
    }
    const bool typeC = TypeC(flags);
    // With one plane or none the planes array is not looked at and may be null.
    if (!cones || !values || (planeCount > 1 && !planes) ||
        (planeCount > 1 && !AnglesInOrder(planes, planeCount, typeC)) ||
        !AnglesInOrder(cones, coneCount, typeC)) {
        Diagnostic(kRlProBadArgument, 1014, nullptr);
        return nullptr;
    }
    if (planeCount < 2)
        planeCount = 1;
    // The product is formed in 64 bits: 65536 planes by 65536 cones would wrap to 0 in 32. The
    // limit also keeps the size in bytes within 32 bits, which allows 536870911 doubles.
    const uint64_t valueCount = uint64_t(planeCount) * coneCount;
    if (valueCount > 0xFFFFFFFFu / sizeof(double))
        return nullptr;
    auto *set = static_cast<RlEmissionSet *>(LiFreeListAllocate(g_sets));
    if (!set)
        return nullptr;
    // The steps and the power are not filled in below, so they depend on this clearing to start at
    // zero.
    std::memset(set, 0, sizeof(RlEmissionSet));
    set->planeCount = planeCount;
    set->coneCount = coneCount;
    set->valueCount = static_cast<LtNat32>(valueCount);
    set->flags = flags;
    set->planes = planeCount > 1 ? CopyArray(planes, planeCount) : nullptr;
    set->cones = CopyArray(cones, coneCount);
    set->values = CopyArray(values, set->valueCount);
    // By now each array pointer is either an allocation or null, so one path clears up after
    // whichever copy failed.
    if ((planeCount > 1 && !set->planes) || !set->cones || !set->values) {
        FreeArrays(set);
        LiFreeListDeallocate(g_sets, set);
        return nullptr;
    }
    return set;
}

// The arrays go first, because they can be reached only through the record.
LtStatus LiEmissionSetDestroy(RlEmissionSet *set)
{
    if (!set || !g_sets)
        return kRlProBadArgument;
    FreeArrays(set);
    return LiFreeListDeallocate(g_sets, set);
}

// A copy takes the steps and the power too, so a copied pre-processed set
// keeps usable steps instead of a mark with zero spacing.
RlEmissionSet *LiEmissionSetCopy(const RlEmissionSet *set)
{
    if (!set)
        return nullptr;
    // Going through creation gives the copy its own arrays and repeats the checks. The flags pass
    // along unchanged, including the pre-processed mark.
    RlEmissionSet *copy = LiEmissionSetCreate(set->planeCount, set->planes, set->coneCount, set->cones,
                                              set->values, set->flags);
    if (copy) {
        copy->planeStep = set->planeStep;
        copy->coneStep = set->coneStep;
        copy->power = set->power;
    }
    return copy;
}

// Hands out the set's own arrays, not copies. They stay valid until the set is destroyed or
// pre-processed, since both release them. Null outputs are skipped, and planes comes back null for
// a single-plane set.
LtStatus LiEmissionSetEnquire(const RlEmissionSet *set, LtNat32 *planeCount, const double **planes,
                              LtNat32 *coneCount, const double **cones, const double **values, LtNat32 *flags)
{
    if (!set)
        return kRlProBadArgument;
    if (planeCount)
        *planeCount = set->planeCount;
    if (planes)
        *planes = set->planes;
    if (coneCount)
        *coneCount = set->coneCount;
    if (cones)
        *cones = set->cones;
    if (values)
        *values = set->values;
    if (flags)
        *flags = set->flags;
    return 0;
}

LtStatus LiEmissionSetDebug(RlEmissionSet *)
{
    return 0;
}

// Finds the smallest spacing, counting the stretch from 0 to the first angle and from the last
// angle to the limit. Cones 0, 10, 30, 90 with limit 180 have gaps 10, 20, 60 and a tail of 90,
// giving 10. No angles gives -1.
double RlEmissionSetMinimumStep(const double *angles, LtNat32 count, double limit)
{
    if (!angles || !count)
        return -1;
    double step = limit;
    if (angles[0] > 0 && angles[0] < limit)
        step = angles[0];
    const double last = angles[count - 1];
    if (last < limit && limit - last < step)
        step = limit - last;
    for (LtNat32 i = 1; i < count; ++i) {
        const double d = std::fabs(angles[i] - angles[i - 1]);
        if (d > 0 && d < step)
            step = d;
    }
    return step;
}

// Takes a direction in degrees in the kit's frame and returns the set's value there, interpolated
// between two cones on two planes. Directions outside the measured cones give 0, as do intervals
// too narrow to divide by.
double RlEmissionSetInterpolate(const RlEmissionSet &set, double plane, double cone)
{
    double h = plane, v = cone;
    if (set.flags & kRlEmissionTypeA)
        TypeAngles(true, plane, cone, &h, &v);
    else if (set.flags & kRlEmissionTypeB)
        TypeAngles(false, plane, cone, &h, &v);
    if (v > 180)
        v -= 180;
    if (h > 360)
        h -= 360;
    const LtNat32 nc = set.coneCount;
    const double *c = set.cones;
    // A thousandth of a degree of rounding is forgiven at either end; the clamp that follows then
    // brings v inside the range Bracket expects.
    if (v < c[0] - 0.001 || v > c[nc - 1] + 0.001)
        return 0;
    v = std::clamp(v, c[0], c[nc - 1]);
    const LtNat32 i = Bracket(c, nc, v);
    if (Equal(c[i], c[i + 1]))
        return 0;
    const double t = (v - c[i]) / (c[i + 1] - c[i]);
    // One plane means the same values all round the axis, so h plays no part.
    if (set.planeCount <= 1)
        return Lerp(set.values, i, t);

    const LtNat32 np = set.planeCount;
    const double *p = set.planes;
    const double p0 = p[0], pl = p[np - 1];
    // The first and last planes tell which part of the circle was measured; low and high bound
    // that part and h is mirrored into it. Planes starting at 90 or beyond cover 90 to 270, so h
    // 30 becomes 150 and h 300 becomes 240.
    double low = 0, high = 360;
    if (p0 >= 90) {
        low = 90;
        high = 270;
        if (h < 90)
            h = 180 - h;
        else if (h > 270)
            h = 540 - h;
    } else if (p0 >= 0) {
        if (pl > 180) {
            high = 360;
        } else if (pl > 90) {
            high = 180;
            if (h > 180)
                h = 360 - h;
        } else {
            // Planes ending by 90 describe a quarter, so h folds twice: 200 becomes 160, then 20.
            high = 90;
            if (h > 180)
                h = 360 - h;
            if (h > 90)
                h = 180 - h;
        }
    } else {
        low = -90;
        high = 90;
        if (h >= 270)
            h -= 360;
        if (h > 90) {
            // A type A or B set spanning -90 to 90 has nothing behind it, so h 120 gives 0 instead
            // of a mirror image.
            if (!TypeC(set.flags))
                return 0;
            h = 180 - h;
        }
    }
    // The part of the range that the planes leave open, both ends together. Planes 30 to 330 in 0
    // to 360 leave 60, bridged from the last plane to the first: h 350 gets weight 20/60, and h
    // 10, measured from -30, gets 40/60.
    const double gap = (p0 - low) + (high - pl);
    const double *lower, *upper;
    double w;
    if (h < p0 && !Equal(h, p0)) {
        // Before the first plane: across the gap from the last plane.
        lower = set.values + size_t(np - 1) * nc;
        upper = set.values;
        const double from = gap <= 0 ? low : pl - (high - low);
        w = (h - from) / (p0 - from);
    } else if (h > pl && !Equal(h, pl)) {
        lower = set.values + size_t(np - 1) * nc;
        upper = set.values;
        w = gap <= 0 ? (h - pl) / (high - pl) : (h - pl) / gap;
    } else {
        // The tolerance in the tests above can let h lie slightly outside the planes, which
        // Bracket does not accept.
        h = std::clamp(h, p0, pl);
        const LtNat32 j = Bracket(p, np, h);
        if (Equal(p[j], p[j + 1]))
            return 0;
        lower = set.values + size_t(j) * nc;
        upper = set.values + size_t(j + 1) * nc;
        w = (h - p[j]) / (p[j + 1] - p[j]);
    }
    // A zero width in the divisions above gives infinity or NaN, which must not reach the grid.
    if (!std::isfinite(w))
        return 0;
    const double a = Lerp(lower, i, t), b = Lerp(upper, i, t);
    return a + w * (b - a);
}

// Resamples the set in place at its finest spacing. The new arrays are complete before the old
// ones are released, so a failure leaves the set as it was. A set already marked is left alone.
LtStatus LiEmissionSetPreProcess(RlEmissionSet *set)
{
    if (!set) {
        Diagnostic(0x20000000, 1017, nullptr);
        return kRlProBadArgument;
    }
    if (set->flags & kRlEmissionPreProcessed)
        return 0;
    const double sc = RlEmissionSetMinimumStep(set->cones, set->coneCount, 180);
    const double sp = set->planeCount > 1 ? RlEmissionSetMinimumStep(set->planes, set->planeCount, 360) : -1;
    // A step too fine (or not positive) for any grid counts as more than
    // the cap below allows; the count is never converted out of range.
    auto gridCount = [](double range, double step) -> uint64_t {
        // The negated test also catches NaN. The answer for a hopeless step is twice the cap, and
        // two such counts multiplied still fit in 64 bits.
        const double q = std::floor(range / step);
        if (!(q >= 0 && q < 16777216.0))
            return uint64_t{1} << 25;
        const uint64_t k = static_cast<uint64_t>(q);
        // Counts points, not intervals: 180 by 10 gives 19. With step 7, 25 steps reach 175, so
        // one more point is added and the count is 27. The same test restores a point lost when
        // the quotient rounds just below a whole number.
        return k + 1 + (std::fabs(double(k) * step - range) > 0.01 * step ? 1 : 0);
    };
    const uint64_t n = gridCount(180, sc);
    const uint64_t m = set->planeCount > 1 ? gridCount(360, sp) : 1;
    // The finest spacing of a valid set is positive, but a dense set could
    // still ask for a grid far beyond any luminaire's: refuse it.
    if (!(sc > 0) || (m > 1 && !(sp > 0)) || n * m > (1u << 24)) {
        Diagnostic(0x20000000, 1017, set);
        return kRlProSetNoMemory;
    }
    std::vector<double> values, cones, planes;
    try {
        values.resize(m * n);
        cones.resize(n);
        planes.resize(m > 1 ? m : 0);
    } catch (const std::bad_alloc &) {
        Diagnostic(0x20000000, 1017, set);
        return kRlProSetNoMemory;
    }
    // Sampling reads the old arrays and type flags, so it has to finish before either is replaced.
    for (uint64_t j = 0; j < m; ++j)
        for (uint64_t c = 0; c < n; ++c)
            values[j * n + c] = RlEmissionSetInterpolate(*set, m > 1 ? double(j) * sp : 0, double(c) * sc);
    for (uint64_t c = 0; c < n; ++c)
        cones[c] = double(c) * sc;
    for (uint64_t j = 0; j < planes.size(); ++j)
        planes[j] = double(j) * sp;
    // The vectors release their own memory, so the set needs copies from LiAllocate, which
    // FreeArrays can give back.
    double *newValues = CopyArray(values.data(), LtNat32(m * n));
    double *newCones = CopyArray(cones.data(), LtNat32(n));
    double *newPlanes = m > 1 ? CopyArray(planes.data(), LtNat32(m)) : nullptr;
    if (!newValues || !newCones || (m > 1 && !newPlanes)) {
        LiDeallocate(newValues);
        LiDeallocate(newCones);
        LiDeallocate(newPlanes);
        Diagnostic(0x20000000, 1017, set);
        return kRlProSetNoMemory;
    }
    FreeArrays(set);
    set->values = newValues;
    set->cones = newCones;
    set->planes = newPlanes;
    set->coneCount = LtNat32(n);
    set->planeCount = LtNat32(m);
    set->valueCount = LtNat32(m * n);
    // The steps are kept in radians while the cones and planes arrays stay in degrees. A single
    // plane gets a negative plane step, so readers test planeCount before using it.
    set->coneStep = sc * kDegree;
    set->planeStep = m > 1 ? sp * kDegree : -kDegree;
    // The grid is in the kit's frame whatever the source's type: mark it as
    // type C, so that the writers describe the values as they now lie.
    set->flags =
        (set->flags & ~(kRlEmissionTypeA | kRlEmissionTypeB)) | kRlEmissionTypeC | kRlEmissionPreProcessed;
    return 0;
}

// Gives a type C view without changing the source. A type C set comes back itself with *copy null;
// otherwise the result is a pre-processed copy that the caller must destroy through *copy. Null
// means the conversion failed.
const RlEmissionSet *RlEmissionSetAsTypeC(const RlEmissionSet *set, RlEmissionSet **copy)
{
    *copy = nullptr;
    if (TypeC(set->flags))
        return set;
    RlEmissionSet *c = LiEmissionSetCopy(set);
    if (!c || LiEmissionSetPreProcess(c)) {
        if (c)
            LiEmissionSetDestroy(c);
        return nullptr;
    }
    *copy = c;
    return c;
}

// Looks up the regular grid by division instead of searching. Both angles are in radians, like the
// steps. A set not yet pre-processed gives 0.
double LiDefaultGonioEmissionFunc(void *data, double planeAngle, double coneAngle)
{
    const auto *set = static_cast<const RlEmissionSet *>(data);
    if (!set || !(set->flags & kRlEmissionPreProcessed) || !(set->coneStep > 0))
        return 0;
    const LtNat32 n = set->coneCount;
    double fi = coneAngle / set->coneStep;
    // The range is tested before the conversion to an integer, with negative and NaN quotients
    // going to 0. With 19 cones of 10 degrees, cone 180 gives fi 18, so i is 17 and t is 1.
    LtNat32 i = fi >= n - 1 || !(fi >= 0) ? (fi >= 0 ? n - 2 : 0) : LtNat32(fi);
    i = std::min(i, n - 2);
    double t = (coneAngle - i * set->coneStep) / set->coneStep;
    if (t < 0.0001)
        t = 0;
    if (set->planeCount <= 1)
        return Lerp(set->values, i, t);
    const LtNat32 m = set->planeCount;
    double fj = planeAngle / set->planeStep;
    LtNat32 j = fj >= m - 1 || !(fj >= 0) ? (fj >= 0 ? m - 2 : 0) : LtNat32(fj);
    j = std::min(j, m - 2);
    const double u = (planeAngle - j * set->planeStep) / set->planeStep;
    const double a = Lerp(set->values + size_t(j) * n, i, t);
    const double b = Lerp(set->values + size_t(j + 1) * n, i, t);
    return a + u * (b - a);
}

// Finds the largest value and the total flux, pre-processing the set first if needed, with one
// diagnostic before and another on success. Either output may be null.
LtStatus LiDefaultGonioNormaliseFunc(void *data, double *peak, double *flux)
{
    auto *set = static_cast<RlEmissionSet *>(data);
    if (!set)
        return kRlProBadArgument;
    if (!(set->flags & kRlEmissionPreProcessed)) {
        Diagnostic(0x20000000, 1015, set);
        if (LtStatus status = LiEmissionSetPreProcess(set))
            return status;
        Diagnostic(0x20000000, 1016, set);
    }
    const LtNat32 n = set->coneCount, m = set->planeCount;
    double top = 0;
    for (LtNat32 k = 0; k < set->valueCount; ++k)
        top = std::max(top, set->values[k]);
    double sum = 0;
    for (LtNat32 k = 0; k + 1 < n; ++k) {
        // The difference of cosines is the band's solid angle per radian of plane angle.
        const double d = std::cos(k * set->coneStep) - std::cos((k + 1) * set->coneStep);
        if (m <= 1) {
            sum += (set->values[k] + set->values[k + 1]) * d;
        } else {
            for (LtNat32 j = 0; j + 1 < m; ++j) {
                const double *a = set->values + size_t(j) * n, *b = a + n;
                sum += (a[k] + a[k + 1] + b[k] + b[k + 1]) * d;
            }
        }
    }
    if (peak)
        *peak = top;
    // The sums hold two or four corner values per cell, and the factors turn them into means. A
    // single plane with all values 1 sums to 4 over 0 to 180 degrees, giving 4 pi, the full
    // sphere.
    if (flux)
        *flux = m <= 1 ? kPi * sum : 0.25 * set->planeStep * sum;
    return 0;
}

LtStatus LiDefaultGonioFreeFunc(void *set)
{
    return LiEmissionSetDestroy(static_cast<RlEmissionSet *>(set));
}

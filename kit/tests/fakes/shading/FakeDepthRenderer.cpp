/*
 * Casts one ray per texel at the shapes a test lists and hands the depths to a callback row by
 * row. The number 12 entry keeps that callback and the number 32 entry reads it when it renders. A
 * render first reads and records the current view, then applies the interrupt and the preset
 * answer, and only then looks for the callback, so a view is recorded even when no row is
 * delivered.
 */
#include "FakeDepthRenderer.h"
#include "liview.h"
#include "ss_entry.h"

#include <cmath>
#include <limits>

namespace
{

constexpr double kNone = 1e20;

// Holds the one callback both module entries use. It lasts between renders until another is
// installed; installing null stops the delivery of rows.
LtFunc &ScanLine()
{
    static LtFunc callback = nullptr;
    return callback;
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Cross(const double *a, const double *b, double *out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Needs a vector of non-zero length, since a zero one becomes NaN. For a render this means that
// eye and target must differ and that up must not be parallel to the view direction.
void Normalise(double *v)
{
    const double l = std::sqrt(Dot(v, v));
    for (int i = 0; i < 3; ++i)
        v[i] /= l;
}

// The nearest ray parameter t > 0 at which o + t d meets the shape, or
// infinity.
double Hit(const FakeDepthShape &s, const double *o, const double *d)
{
    const double inf = std::numeric_limits<double>::infinity();
    switch (s.kind) {
    case FakeDepthShape::Plane: {
        // The sign of dn is not tested, so a plane is hit from both sides, and the normal's length
        // cancels out. From z = 5 along -z to the plane z = 0 with normal +z, dn is -1, the
        // numerator -5 and t 5.
        const double dn = Dot(d, s.b);
        if (dn == 0)
            return inf;
        const double w[3] = {s.a[0] - o[0], s.a[1] - o[1], s.a[2] - o[2]};
        const double t = Dot(w, s.b) / dn;
        return t > 0 ? t : inf;
    }
    case FakeDepthShape::Box: {
        // Narrows the range of t in which the ray is between both faces of every axis. From z = 5
        // along -z, a box from -1 to 1 gives 6 and 4 on z, swapped to 4 and 6, so the answer is 4.
        double t0 = 0, t1 = inf;
        for (int i = 0; i < 3; ++i) {
            // A ray parallel to this pair of faces would divide by zero. It misses when it starts
            // outside them; otherwise this axis sets no limit.
            if (d[i] == 0) {
                if (o[i] < s.a[i] || o[i] > s.b[i])
                    return inf;
                continue;
            }
            double lo = (s.a[i] - o[i]) / d[i], hi = (s.b[i] - o[i]) / d[i];
            if (lo > hi)
                std::swap(lo, hi);
            t0 = std::max(t0, lo);
            t1 = std::min(t1, hi);
        }
        // An origin inside the box leaves t0 at 0 and counts as a miss, unlike a sphere, which
        // then answers its far side.
        return t0 <= t1 && t0 > 0 ? t0 : inf;
    }
    case FakeDepthShape::Sphere: {
        const double w[3] = {o[0] - s.a[0], o[1] - s.a[1], o[2] - s.a[2]};
        // The quadratic in t for a direction of any length. A sphere of radius 1 seen from 5 away
        // along a unit direction has a = 1, b = -10 and c = 24, so disc is 4 and the roots are 4
        // and 6.
        const double a = Dot(d, d), b = 2 * Dot(w, d), c = Dot(w, w) - s.b[0] * s.b[0];
        const double disc = b * b - 4 * a * c;
        if (disc < 0)
            return inf;
        const double r = std::sqrt(disc);
        const double near = (-b - r) / (2 * a), far = (-b + r) / (2 * a);
        return near > 0 ? near : far > 0 ? far : inf;
    }
    }
    return inf;
}

LtStatus Render()
{
    FakeDepthRendererRecord &record = FakeDepthRenderer();
    // The current view as the view module answers it: the pinhole's eye,
    // target, up, projection and size (the field of view of a perspective
    // view, the width of a parallel one), and the resolution.
    FakeDepthRender seen{};
    double aspect = 0;
    if (LtStatus status = LiViewGetPinhole(nullptr, seen.eye, seen.at, seen.up, &seen.projection, &seen.size))
        return status;
    if (LtStatus status = LiViewGetResolution(nullptr, &seen.width, &seen.height, &aspect))
        return status;
    if (LtStatus status = LiViewGetClipping(nullptr, &seen.nearClip, &seen.farClip))
        return status;
    record.renders.push_back(seen);
    // The view is already in the list, so its size is this render's number counted from 1. The bit
    // is added to those already raised, and the render carries on.
    if (record.interruptAt == record.renders.size())
        if (RlShadingContext *c = RlShadingContextGet(); c && c->interruptFlags)
            *c->interruptFlags |= 0x40;
    if (record.answer)
        return record.answer;
    auto row = reinterpret_cast<LtStatus (*)(void *, const double *)>(ScanLine());
    if (!row)
        return 0;
    double dir[3] = {seen.at[0] - seen.eye[0], seen.at[1] - seen.eye[1], seen.at[2] - seen.eye[2]};
    Normalise(dir);
    double sx[3], sy[3];
    // sx points right and sy down in the image: looking along -z with up +y they are (1, 0, 0) and
    // (0, -1, 0). That is why row 0, with its negative b, is the top row.
    Cross(dir, seen.up, sx);
    Normalise(sx);
    Cross(dir, sx, sy);
    Normalise(sy);
    // Size is a full angle in degrees here, so dividing by 360 takes the tangent of half of it: 90
    // gives 1. Only perspective rays use it.
    const double spread = std::tan(seen.size * M_PI / 360.0);
    std::vector<double> depths(seen.width);
    for (LtNat32 r = 0; r < seen.height; ++r) {
        // Rays pass through texel centres: with height 4, b runs from -0.375 to 0.375. Both axes
        // span the same size, whatever the resolution or aspect.
        const double b = (r + 0.5) / seen.height - 0.5;
        for (LtNat32 col = 0; col < seen.width; ++col) {
            const double a = (col + 0.5) / seen.width - 0.5;
            double o[3], d[3];
            for (int i = 0; i < 3; ++i) {
                if (seen.projection == 1) {
                    o[i] = seen.eye[i] + a * seen.size * sx[i] + b * seen.size * sy[i];
                    d[i] = dir[i];
                } else {
                    o[i] = seen.eye[i];
                    d[i] = dir[i] + 2 * a * spread * sx[i] + 2 * b * spread * sy[i];
                }
            }
            double t = std::numeric_limits<double>::infinity();
            for (const FakeDepthShape &s : record.scene)
                t = std::min(t, Hit(s, o, d));
            // Perspective directions are longer than 1 away from the centre, so the squared length
            // has to enter: t = 4 with d = (1, 0, -1) gives 16 x 2 = 32. Parallel rays have unit
            // directions, and t is already the distance.
            if (!std::isfinite(t))
                depths[col] = kNone;
            else if (seen.projection == 1)
                depths[col] = t;
            else
                depths[col] = t * t * Dot(d, d);
        }
        // The buffer is reused for the next row, so the callback must copy the depths it keeps.
        row(nullptr, depths.data());
    }
    return 0;
}

LtStatus Execute(LtNat32 code)
{
    return code == 0x200003 ? Render() : 0x20000012;
}

LtStatus CallBacks(int set, LtNat32 slot, LtFunc *value)
{
    if (slot != 0xC0001 || !value)
        return 0x20000012;
    if (set)
        ScanLine() = *value;
    else
        *value = ScanLine();
    return 0;
}

LtStatus Initialise()
{
    return 0;
}

} // namespace

FakeDepthRendererRecord &FakeDepthRenderer()
{
    static FakeDepthRendererRecord record;
    return record;
}

LtStatus FakeDepthRendererEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 32},
        .initialise = Initialise,
        .name = "fake advanced renderer",
        .execute = Execute,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

LtStatus FakeScanLineEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 12},
        .initialise = Initialise,
        .name = "fake standard renderer",
        .callBacks = CallBacks,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

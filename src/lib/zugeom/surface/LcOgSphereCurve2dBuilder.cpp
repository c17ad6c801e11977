/*
 * Yields a parameter curve only for circles of constant latitude, as a line along u; the other
 * cases return null, which callers have to handle.
 */
#include "surface/LcOgSphereCurve2dBuilder.h"

#include <cmath>

#include "curve/LcOgCircle.h"
#include "curve/ZugLine2d.h"
#include "surface/LcOgSphericalSurface.h"

namespace
{
const double kHalfPi = 1.5707963267948966;
const double kTwoPi = 6.283185307179586;

int Perpendicular(const LcLVec3f &a, const LcLVec3f &b)
{
    // The tolerance is an angle in radians, independent of the vectors' lengths.
    return std::fabs(a.Angle(b) - kHalfPi) < 1e-8;
}
} // namespace

LcOgSphereCurve2dBuilder::LcOgSphereCurve2dBuilder(LcOgSphericalSurface *surface)
    : LcOgCurve2dBuilder(surface)
{}

LcOgSphericalSurface *LcOgSphereCurve2dBuilder::Elementary() const
{
    return static_cast<LcOgSphericalSurface *>(m_surface);
}

LcOgCurve2d *LcOgSphereCurve2dBuilder::BuildFromLine(const ZugLine *)
{
    return nullptr;
}

// A parallel that is no meridian: the line v = const.
LcOgCurve2d *LcOgSphereCurve2dBuilder::BuildFromCircle(const LcOgCircle *circle)
{
    const LcOgSphericalSurface *s = Elementary();
    const LcLVec3f &z = s->MainAxis().Vec();
    LcLUnitVec3f nk(circle->XAxis().Cross(circle->YAxis()));
    // A meridian circle has its normal at right angles to the polar axis and shares the sphere's
    // centre.
    int meridian = Perpendicular(nk, z) && circle->Location().Equals(s->Location(), 1e-8);
    int parallel = Perpendicular(circle->XAxis(), z) && Perpendicular(circle->YAxis(), z);
    if (meridian || !parallel || !(s->Radius() > 0.0))
        return nullptr;
    // The line starts at the longitude of the circle's X axis, measured about the sphere's main
    // axis and shifted to be non-negative.
    double u = s->XAxis().AngleWithRef(circle->XAxis(), s->MainAxis());
    if (u < 0.0)
        u += kTwoPi;
    // Rounding can carry the height ratio just past 1 at the poles.
    double ratio = (circle->Location() - s->Location()).Dot(z) / s->Radius();
    // asin returns NaN outside [-1, 1]. A circle 1 above the centre of a sphere of radius 2 has
    // ratio 0.5 and v = pi/6.
    ratio = ratio > 1.0 ? 1.0 : (ratio < -1.0 ? -1.0 : ratio);
    double v = std::asin(ratio);
    // For a parallel, nk.Dot(z) is +1 or -1 up to rounding, so the line runs towards rising or
    // falling u as the circle does.
    return new ZugLine2d(LcLPos2f(u, v), LcLVec2f(nk.Dot(z), 0.0));
}

LcOgCurve2d *LcOgSphereCurve2dBuilder::BuildFromEllipse(const LcOgEllipse *)
{
    return nullptr;
}
LcOgCurve2d *LcOgSphereCurve2dBuilder::BuildFromParabola(const LcOgParabola *)
{
    return nullptr;
}
LcOgCurve2d *LcOgSphereCurve2dBuilder::BuildFromHyperbola(const LcOgHyperbola *)
{
    return nullptr;
}

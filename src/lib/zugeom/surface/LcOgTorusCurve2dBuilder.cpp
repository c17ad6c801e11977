/*
 * Turns a circle lying on a torus into a straight line in its (u, v) plane. The circle's centre
 * and axis select meridian or parallel; its X axis fixes the start point of the line and its Y
 * axis the direction. Lines, ellipses, parabolas and hyperbolas give null. The circle is not
 * tested for lying on the torus, so callers must ensure that.
 */
#include "surface/LcOgTorusCurve2dBuilder.h"

#include <cmath>

#include "curve/LcOgCircle.h"
#include "curve/ZugLine2d.h"
#include "surface/LcOgToroidalSurface.h"
#include "vector/LcLVec.h"

namespace
{
const double kPi = 3.141592653589793;
const double kHalfPi = 1.5707963267948966;
const double kTwoPi = 6.283185307179586;
} // namespace

LcOgTorusCurve2dBuilder::LcOgTorusCurve2dBuilder(LcOgToroidalSurface *surface) : LcOgCurve2dBuilder(surface)
{}

LcOgToroidalSurface *LcOgTorusCurve2dBuilder::Elementary() const
{
    // The cast is unchecked and holds because the constructor accepts only a toroidal surface.
    return static_cast<LcOgToroidalSurface *>(m_surface);
}

LcOgCurve2d *LcOgTorusCurve2dBuilder::BuildFromLine(const ZugLine *)
{
    return nullptr;
}

LcOgCurve2d *LcOgTorusCurve2dBuilder::BuildFromCircle(const LcOgCircle *circle)
{
    const LcOgToroidalSurface *s = Elementary();
    const LcLVec3f &x = s->XAxis().Vec();
    const LcLVec3f &y = s->YAxis().Vec();
    const LcLVec3f &z = s->MainAxis().Vec();
    LcLVec3f d = circle->Location() - s->Location();
    double axisAngle = circle->Axis().Vec().Angle(z);
    // The circle's axis may point either way along the main axis, so angles near 0 and near pi
    // both count.
    int axisParallel = axisAngle < 1e-8 || axisAngle > kPi - 1e-8;

    if (!circle->Location().Equals(s->Location(), LcLVec::m_resabs) && !axisParallel) {
        // A meridian, a section of the tube: the line u = const.
        LcLVec3f dn = d;
        dn.Normalize();
        LcLVec3f n = x.Cross(y);
        n.Normalize();
        // d points from the torus centre to the tube section's centre, so its angle from the X
        // axis is u.
        double u = x.AngleWithRef(dn, n);
        if (u < 0.0)
            u += kTwoPi;
        LcLVec3f ref = d.Cross(z);
        double v = d.AngleWithRef(circle->XAxis().Vec(), ref);
        if (v < 0.0)
            v += kTwoPi;
        // ref is the axis about which v increases; a circle turning the other way runs down in v.
        double dir = ref.Dot(circle->XAxis().Cross(circle->YAxis())) >= 0.0 ? 1.0 : -1.0;
        return new ZugLine2d(LcLPos2f(u, v), LcLVec2f(0.0, dir));
    }

    // A parallel: the line v = const.
    auto angleOf = [&](const LcLVec3f &w) {
        double wx = w.Dot(x), wy = w.Dot(y);
        if (std::fabs(wx) <= 1e-8 && std::fabs(wy) <= 1e-8)
            return 0.0;
        return std::atan2(wy, wx);
    };
    double ux = angleOf(circle->XAxis().Vec());
    double uy = angleOf(circle->YAxis().Vec());
    double r = s->MinorRadius();
    // The height over the minor radius is sin v. Rounding can push it just past 1, where asin
    // would return NaN, hence the limits below.
    double s0 = r > 0.0 ? d.Dot(z) / r : 0.0;
    double sv = s0 > 1.0 ? kHalfPi : (s0 < -1.0 ? -kHalfPi : std::asin(s0));
    // asin covers only the outer half of the tube. With radii 3 and 1, a circle of radius 2 at
    // height 0 has sv = 0 but lies inside, so v = pi.
    double v = s->MajorRadius() > circle->Radius() ? kPi - sv : sv;
    if (v < 0.0)
        v += kTwoPi;
    LcLVec2f dir(uy - ux, 0.0);
    dir.Normalize();
    // A difference above pi means the angles straddle the atan2 cut: ux = 170 and uy = -100
    // degrees differ by -270, yet the circle runs forwards. This must precede the shift of ux
    // below.
    if (std::fabs(ux - uy) > kPi)
        dir.Negate();
    if (ux < 0.0)
        ux += kTwoPi;
    return new ZugLine2d(LcLPos2f(ux, v), dir);
}

LcOgCurve2d *LcOgTorusCurve2dBuilder::BuildFromEllipse(const LcOgEllipse *)
{
    return nullptr;
}
LcOgCurve2d *LcOgTorusCurve2dBuilder::BuildFromParabola(const LcOgParabola *)
{
    return nullptr;
}
LcOgCurve2d *LcOgTorusCurve2dBuilder::BuildFromHyperbola(const LcOgHyperbola *)
{
    return nullptr;
}

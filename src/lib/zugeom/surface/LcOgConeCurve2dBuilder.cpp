/*
 * Maps a 3D line or circle on a cone to a straight line in the cone's (u, v) plane, and gives null
 * for the other conics. Both mappings compute a start point and a unit step along one parameter
 * axis, signed to follow the 3D curve. The line path then checks its answer against the surface
 * derivative, while the circle path relies on being given a cross-section.
 */
#include "surface/LcOgConeCurve2dBuilder.h"

#include <cmath>

#include "curve/LcOgCircle.h"
#include "curve/ZugLine.h"
#include "curve/ZugLine2d.h"
#include "matrix/LcLMatrix3f.h"
#include "surface/LcOgConicalSurface.h"
#include "vector/LcLVec.h"

namespace
{
const double kPi = 3.141592653589793;
const double kTwoPi = 6.283185307179586;
} // namespace

LcOgConeCurve2dBuilder::LcOgConeCurve2dBuilder(LcOgConicalSurface *surface) : LcOgCurve2dBuilder(surface) {}

LcOgConicalSurface *LcOgConeCurve2dBuilder::Elementary() const
{
    return static_cast<LcOgConicalSurface *>(m_surface);
}

// A generator: the line u = const, checked to run along the cone's slope.
LcOgCurve2d *LcOgConeCurve2dBuilder::BuildFromLine(const ZugLine *line)
{
    const LcOgConicalSurface *s = Elementary();
    const double a = s->HalfAngle();
    // Height along the axis is v cos a, so a height of 1 at a = pi/3 gives v = 2.
    double vStart = (line->Location() - s->Location()).Dot(s->MainAxis()) / std::cos(a);

    LcLUnitVec3f n(s->XAxis().Cross(s->YAxis()));
    const LcLUnitVec3f &x = s->XAxis();
    const LcLUnitVec3f &y = s->YAxis();
    LcLMatrix3f frame(x[0], x[1], x[2], y[0], y[1], y[2], n[0], n[1], n[2]);
    LcLVec3f d = line->Direction().Vec() * frame.Inverse();
    // Turns the direction to point up n; z keeps its sign because only x and y are used below.
    if (d[2] < 0.0) {
        d[0] = -d[0];
        d[1] = -d[1];
    }
    double u = LcLVec3f(1.0, 0.0, 0.0).AngleWithRef(LcLVec3f(d[0], d[1], 0.0), LcLVec3f(0.0, 0.0, 1.0));
    int positive = a > 0.0;
    int sameAxis = s->MainAxis().Equals(n, LcLVec::m_resnor);
    // When just one of the two holds, as after UReverse alone, the upward generator leans against
    // e_r(u), half a turn away.
    if (positive != sameAxis)
        u -= kPi;
    if (u < 0.0)
        u += kTwoPi;

    LcLPos3f p;
    LcLVec3f du, dv;
    s->D1(u, vStart, &p, &du, &dv);
    // Parallel within 1e-8 radians, tested on the angle itself: the cosine of
    // so small an angle rounds to 1.
    double angle = line->Direction().Vec().Angle(dv);
    // The negated form refuses a NaN angle too.
    if (!(angle <= 1e-8 || angle >= kPi - 1e-8))
        return nullptr;
    double dir = line->Direction().Dot(dv) > 0.0 ? 1.0 : -1.0;
    return new ZugLine2d(LcLPos2f(u, vStart), LcLVec2f(0.0, dir));
}

// A cross-section: the line v = const.
LcOgCurve2d *LcOgConeCurve2dBuilder::BuildFromCircle(const LcOgCircle *circle)
{
    const LcOgConicalSurface *s = Elementary();
    const double a = s->HalfAngle();
    LcLUnitVec3f ns(s->XAxis().Cross(s->YAxis()));
    LcLUnitVec3f nk(circle->XAxis().Cross(circle->YAxis()));
    LcLVec3f d = circle->Location() - s->Location();
    double cx = s->XAxis().Dot(circle->XAxis());
    double cy = s->YAxis().Dot(circle->XAxis());
    double h = d.Dot(s->MainAxis());
    double u = 0.0;
    if (cx != 0.0 || cy != 0.0) {
        // Past the apex r is negative and e_r points away from the circle's start: R = 1, a =
        // pi/4, h = -3 gives r = -2, so a start along +X has u = pi.
        u = std::tan(a) * h >= -s->RefRadius() ? std::atan2(cy, cx) : std::atan2(-cy, -cx);
        if (u < 0.0)
            u += kTwoPi;
    }
    double v = h / std::cos(a);
    double dir = ns.Dot(nk) > 0.0 ? 1.0 : -1.0;
    return new ZugLine2d(LcLPos2f(u, v), LcLVec2f(dir, 0.0));
}

LcOgCurve2d *LcOgConeCurve2dBuilder::BuildFromEllipse(const LcOgEllipse *)
{
    return nullptr;
}
LcOgCurve2d *LcOgConeCurve2dBuilder::BuildFromParabola(const LcOgParabola *)
{
    return nullptr;
}
LcOgCurve2d *LcOgConeCurve2dBuilder::BuildFromHyperbola(const LcOgHyperbola *)
{
    return nullptr;
}

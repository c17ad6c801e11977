// LcOgConic2d: frame, transforms and the closed-form isocurve intersection of
// the parameter-space conics.
#include "curve/LcOgConic2d.h"

#include <cmath>

#include "curve/LcOgIsocurve2d.h"
#include "curve/ZugLine2d.h"
#include "vector/LcLVec.h"

namespace
{

const double kTwoPi = 6.283185307179586;

LcLUnitVec2f QuarterTurn(const LcLUnitVec2f &x, int clockwise)
{
    LcLUnitVec2f y;
    if (clockwise)
        y.SetUnitValue(x[1], -x[0]);
    else
        y.SetUnitValue(-x[1], x[0]);
    return y;
}

} // namespace

LcOgConic2d::LcOgConic2d() : m_location(0.0, 0.0), m_x_axis(1.0, 0.0), m_y_axis(0.0, 1.0) {}

LcOgConic2d::LcOgConic2d(const LcLPos2f &location, const LcLVec2f &xdir, int clockwise)
    : m_location(location), m_x_axis(xdir), m_y_axis(QuarterTurn(m_x_axis, clockwise))
{}

LcOgConic2d::LcOgConic2d(const LcLPos2f &location, const LcLVec2f &xdir, const LcLVec2f &ydir)
    : m_location(location), m_x_axis(xdir),
      m_y_axis(QuarterTurn(m_x_axis, xdir[0] * ydir[1] - xdir[1] * ydir[0] >= 0.0 ? 0 : 1))
{}

int LcOgConic2d::Coefficients(LcLMatrix2f *, LcLVec2f *, double *) const
{
    return 0;
}

void LcOgConic2d::Transform(const LcLAffine2f &a)
{
    m_location = m_location * a;
    m_x_axis = LcLUnitVec2f(m_x_axis.Vec() * a.GetLinear());
    m_y_axis = LcLUnitVec2f(m_y_axis.Vec() * a.GetLinear());
}

LcLAffine2f LcOgConic2d::MakeTransform() const
{
    LcLMatrix2f m(m_x_axis[0], m_x_axis[1], m_y_axis[0], m_y_axis[1]);
    return LcLAffine2f(m, m_location.Vec());
}

LcLAffine2f LcOgConic2d::MakeInverseTransform() const
{
    LcLMatrix2f m(m_x_axis[0], m_x_axis[1], m_y_axis[0], m_y_axis[1]);
    LcLMatrix2f inverse = m.Inverse();
    return LcLAffine2f(inverse, (-m_location.Vec()) * inverse);
}

LcLPos2f LcOgConic2d::LocalToPlane(double x, double y) const
{
    return m_location + LocalToPlaneVec(x, y);
}

LcLVec2f LcOgConic2d::LocalToPlaneVec(double x, double y) const
{
    return x * m_x_axis.Vec() + y * m_y_axis.Vec();
}

double LcOgConic2d::AngleOf(const LcLVec2f &v) const
{
    double a = m_x_axis.AngleWithRef(LcLUnitVec2f(v), m_y_axis);
    if (a < -1e-16)
        return a + kTwoPi;
    if (a < 0.0)
        return 0.0;
    return a;
}

int LcOgConic2d::Intersect(LcOgIsocurve2d *iso, LcUOwnPtrVector<LcOgIntersection> *list) const
{
    LcLMatrix2f M;
    LcLVec2f b;
    double c;
    if (Coefficients(&M, &b, &c) != 1)
        return -2;

    // The isocurve as a line with the isocurve's own parameter, in the
    // conic's local frame.
    ZugLine2d line(*iso);
    line.Transform(MakeInverseTransform());
    const LcLVec2f p = line.Location().Vec();
    const LcLVec2f d = line.Direction().Vec();

    LcLVec2f Md = M * d, Mp = M * p;
    double A = d.Dot(Md);
    double B = 2.0 * d.Dot(Mp) + b.Dot(d);
    double C0 = p.Dot(Mp) + b.Dot(p) + c;

    LcLAffine2f toPlane = MakeTransform();
    auto add = [&](double t) {
        LcLPos2f uv = (p + t * d).Pos() * toPlane;
        AddIntersection(uv, Parameter(uv), t, list);
    };

    // A vanishes for a parabola cut parallel to its axis (and for a flat
    // parabola cut along its line): the equation is linear then.
    double scale = std::fabs(M[0][0]) + std::fabs(M[1][1]) + std::fabs(M[0][1]) + std::fabs(M[1][0]);
    if (std::fabs(A) <= LcLVec::m_resnor * scale) {
        if (B == 0.0)
            return C0 == 0.0 ? -1 : 0;
        add(-C0 / B);
        return 1;
    }

    double disc = B * B - 4.0 * A * C0;
    if (disc < 0.0)
        return 0;
    double root = std::sqrt(disc);
    double t1 = (root - B) / (2.0 * A);
    double t2 = (-root - B) / (2.0 * A);
    add(t1);
    add(t2);
    return 2;
}

LcLBox2f LcOgConic2d::TrigSegmentBounds(double a, double b, double t0, double t1) const
{
    LcLBox2f box;
    box.MakeEmpty();
    box.ExtendBy(Value(t0));
    box.ExtendBy(Value(t1));
    // Each coordinate is A cos t + B sin t, extreme where tan t = B / A.
    for (int axis = 0; axis < 2; ++axis) {
        double A = a * m_x_axis[axis], B = b * m_y_axis[axis];
        if (A == 0.0 && B == 0.0)
            continue;
        double base = std::atan2(B, A);
        for (int k = 0; k < 2; ++k) {
            // Try the candidate and its neighbours one period away, so that
            // a range that does not start at 0 finds it too.
            double t = NormaliseParameter(base + k * 0.5 * kTwoPi);
            for (int shift = -1; shift <= 1; ++shift) {
                double ts = t + shift * kTwoPi;
                if (t0 < ts && ts < t1)
                    box.ExtendBy(Value(ts));
            }
        }
    }
    return box;
}

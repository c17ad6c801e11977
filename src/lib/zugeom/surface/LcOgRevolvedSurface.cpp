/*
 * Sweeps a curve around an axis: Value and D1 take the curve point relative to m_axis_location,
 * turn it by u and add the location back. Parameters works in two stages, first finding the curve
 * parameter that matches the point's height along the axis and distance from it, then measuring
 * the angle between the two radial directions. m_reversed only changes the sign between v and the
 * curve parameter, so evaluation and inversion must both apply it.
 */
#include "surface/LcOgRevolvedSurface.h"

#include <cmath>

#include "curve/LcOgCurve.h"
#include "surface/LcOgSphericalSurface.h"
#include "surface/LcOgSplitPoint.h"

namespace
{

const double kTwoPi = 6.283185307179586;

// w turned by the angle about the unit axis a (right-handed).
LcLVec3f Rotate(const LcLVec3f &w, const LcLVec3f &a, double angle)
{
    // Rodrigues' formula, valid only for a unit a. With w = X, a = Z and a quarter turn, c = 0 and
    // s = 1 leave a cross w, which is Y.
    double c = std::cos(angle), s = std::sin(angle);
    return c * w + s * a.Cross(w) + ((1.0 - c) * a.Dot(w)) * a;
}

} // namespace

LcLPos3f LcOgRevolvedSurface::Value(double u, double v) const
{
    if (!m_curve)
        return LcLPos3f(0.0, 0.0, 0.0);
    // The stored direction may have any length, so a copy is normalised before Rotate uses it.
    LcLVec3f a = m_vector;
    a.Normalize();
    return m_axis_location + Rotate(m_curve->Value(CurveParameter(v)) - m_axis_location, a, u);
}

void LcOgRevolvedSurface::D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const
{
    if (!m_curve) {
        p->SetValue(0.0, 0.0, 0.0);
        du->MakeZero();
        dv->MakeZero();
        return;
    }
    LcLVec3f a = m_vector;
    a.Normalize();
    LcLPos3f c;
    LcLVec3f d;
    if (!m_curve->D1(CurveParameter(v), &c, &d))
        d.MakeZero();
    LcLVec3f w = Rotate(c - m_axis_location, a, u);
    *p = m_axis_location + w;
    *du = a.Cross(w);
    *dv = Rotate(m_reversed ? -d : d, a, u);
}

LcLPos2f LcOgRevolvedSurface::Parameters(const LcLPos3f &p) const
{
    if (!IsValid())
        return LcLPos2f(0.0, 0.0);
    LcLVec3f a = m_vector;
    a.Normalize();
    LcLVec3f w = p - m_axis_location;
    double h = w.Dot(a);
    LcLVec3f radial = w - h * a;
    double rho = radial.Length();

    // The curve parameter whose point has the same height along the axis and
    // the same distance from it: best of samples, then Gauss-Newton on the
    // two differences.
    auto profile = [&](double t, double *ht, double *rt, LcLVec3f *rv) {
        LcLVec3f c = m_curve->Value(t) - m_axis_location;
        *ht = c.Dot(a);
        *rv = c - *ht * a;
        *rt = rv->Length();
    };
    double t0, t1, t;
    int bounded = m_curve->Bounds(&t0, &t1) == 0 && t1 > t0;
    if (bounded) {
        double best = INFINITY;
        t = t0;
        // 65 samples, both ends included, choose the start, which makes it less likely that the
        // iteration settles on a distant local minimum.
        const int n = 64;
        for (int i = 0; i <= n; ++i) {
            double s = t0 + (t1 - t0) * i / n, hs, rs;
            LcLVec3f rv;
            profile(s, &hs, &rs, &rv);
            double d = (hs - h) * (hs - h) + (rs - rho) * (rs - rho);
            if (d < best) {
                best = d;
                t = s;
            }
        }
    } else {
        // With no finite range to sample, the curve's own inversion supplies the start, or 0 if
        // that is not finite.
        t = m_curve->Parameter(p);
        if (!std::isfinite(t))
            t = 0.0;
    }
    for (int it = 0; it < 50; ++it) {
        LcLPos3f c;
        LcLVec3f d;
        if (!m_curve->D1(t, &c, &d))
            break;
        LcLVec3f cw = c - m_axis_location;
        double ht = cw.Dot(a);
        LcLVec3f rv = cw - ht * a;
        double rt = rv.Length();
        double dh = d.Dot(a);
        // The rate at which the distance from the axis changes along the curve. On the axis there
        // is no radial direction, so it counts as 0.
        double dr = rt > 0.0 ? rv.Dot(d) / rt : 0.0;
        double den = dh * dh + dr * dr;
        // Written as a negation so that NaN stops the loop as well as zero.
        if (!(den > 0.0))
            break;
        // For example, a curve point 2 too high with dh = 1 and dr = 0 gives a step of -2.
        double step = -((ht - h) * dh + (rt - rho) * dr) / den;
        if (bounded && !m_curve->IsPeriodic()) {
            double nt = t + step;
            nt = nt < t0 ? t0 : (nt > t1 ? t1 : nt);
            // The step is recomputed after clamping so that the convergence test sees the movement
            // really made and stops at an end of the curve.
            step = nt - t;
        }
        t += step;
        if (std::fabs(step) < 1e-15 * (1.0 + std::fabs(t)))
            break;
    }

    // The angle from the curve point's radial direction to the point's.
    double ht, rt;
    LcLVec3f rv;
    profile(t, &ht, &rt, &rv);
    double u = 0.0;
    if (rt > 0.0 && rho > 0.0) {
        u = rv.AngleWithRef(radial, a);
        if (u < 0.0)
            u += kTwoPi;
        // A tiny negative angle plus kTwoPi can round to kTwoPi itself, which lies outside the
        // half-open range.
        if (u >= kTwoPi)
            u = 0.0;
    }
    double v = m_reversed ? -t : t;
    if (m_curve->IsPeriodic() && m_curve->Period() > 0.0) {
        double s0, s1;
        CurveBounds(&s0, &s1);
        double per = m_curve->Period();
        // Wraps v into the period that starts at s0: with s0 = 0, per = 4 and v = -1, fmod gives
        // -1, r becomes 3 and v ends as 3.
        double r = std::fmod(v - s0, per);
        if (r < 0.0)
            r += per;
        v = s0 + (r >= per ? 0.0 : r);
    }
    return LcLPos2f(u, v);
}

LtOgSplitAction LcOgRevolvedSurface::SplitPoint(double uMin, double uMax, double vMin, double vMax,
                                                double *at) const
{
    return LcOgSphericalSurface::SplitLonger(uMin, uMax, vMin, vMax, at);
}

int LcOgRevolvedSurface::InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const
{
    int count = 0;
    for (int k = 1; k <= 3; ++k) {
        LcOgSplitPoint *sp = new LcOgSplitPoint(2, kTwoPi * k / 4.0);
        // A point that was not accepted still belongs to this method and is deleted; the count
        // covers accepted points only.
        if (points->PushBackOwn(sp))
            ++count;
        else
            delete sp;
    }
    return count;
}

void LcOgRevolvedSurface::UReverse()
{
    // Turning by u about the opposite axis equals turning by -u about the old one.
    m_vector.Negate();
}

void LcOgRevolvedSurface::VReverse()
{
    m_reversed = !m_reversed;
}

int LcOgRevolvedSurface::Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const
{
    *uMin = 0.0;
    *uMax = kTwoPi;
    // U is bounded, so only bit 2, for an unbounded V, can be set.
    return CurveBounds(vMin, vMax) ? 2 : 0;
}

int LcOgRevolvedSurface::IsVClosed() const
{
    return m_curve ? m_curve->IsClosed() : 0;
}

double LcOgRevolvedSurface::UPeriod() const
{
    return kTwoPi;
}

double LcOgRevolvedSurface::VPeriod() const
{
    return m_curve ? m_curve->Period() : 0.0;
}

int LcOgRevolvedSurface::IsVPeriodic() const
{
    return m_curve ? m_curve->IsPeriodic() : 0;
}

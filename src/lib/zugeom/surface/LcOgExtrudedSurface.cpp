/*
 * Sweeps a curve along m_vector, which keeps its length, so v counts multiples of that vector
 * rather than distance. Reversing U only toggles a flag applied as parameters go to and from the
 * curve. Value and D1 evaluate directly, while Parameters has to search, sampling the curve or
 * asking it for a start and then refining by Newton steps.
 */
#include "surface/LcOgExtrudedSurface.h"

#include <cmath>

#include "curve/LcOgCurve.h"
#include "surface/LcOgSplitPoint.h"

namespace
{

// The part of w perpendicular to the unit direction d.
LcLVec3f Across(const LcLVec3f &w, const LcLVec3f &d)
{
    // d has to be of unit length: w = (3, 4, 0) and d = (1, 0, 0) leave (0, 4, 0).
    return w - w.Dot(d) * d;
}

} // namespace

LcLPos3f LcOgExtrudedSurface::Value(double u, double v) const
{
    if (!m_curve)
        return LcLPos3f(0.0, 0.0, 0.0);
    return m_curve->Value(CurveParameter(u)) + v * m_vector;
}

void LcOgExtrudedSurface::D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const
{
    *dv = m_vector;
    if (!m_curve) {
        p->SetValue(0.0, 0.0, 0.0);
        du->MakeZero();
        return;
    }
    LcLPos3f c;
    LcLVec3f d;
    if (!m_curve->D1(CurveParameter(u), &c, &d))
        d.MakeZero();
    *p = c + v * m_vector;
    *du = m_reversed ? -d : d;
}

LcLPos2f LcOgExtrudedSurface::Parameters(const LcLPos3f &p) const
{
    if (!IsValid())
        return LcLPos2f(0.0, 0.0);
    LcLVec3f dir = m_vector;
    // Taken before Normalize, because v is divided by the original squared length at the end.
    double len2 = dir.Length2();
    dir.Normalize();

    // Find the curve parameter whose point lies on the line through p along
    // the direction: start from the best of samples over the curve's range
    // (or from the curve's own inversion of p when it has none), then Newton
    // on the distance across the direction.
    double t0, t1;
    double t;
    if (m_curve->Bounds(&t0, &t1) == 0 && t1 > t0) {
        double best = INFINITY;
        t = t0;
        // Gives 65 samples, both ends included; a close start makes it less likely that Newton
        // settles in a distant local minimum.
        const int n = 64;
        for (int i = 0; i <= n; ++i) {
            double s = t0 + (t1 - t0) * i / n;
            double d = Across(m_curve->Value(s) - p, dir).Length2();
            if (d < best) {
                best = d;
                t = s;
            }
        }
    } else {
        t = m_curve->Parameter(p);
        if (!std::isfinite(t))
            t = 0.0;
    }
    for (int it = 0; it < 50; ++it) {
        LcLPos3f c;
        LcLVec3f d;
        if (!m_curve->D1(t, &c, &d))
            break;
        LcLVec3f q = Across(c - p, dir);
        LcLVec3f dp = Across(d, dir);
        double den = dp.Length2();
        // Zero when the tangent vanishes or runs along the direction; no step can be formed, so t
        // is kept.
        if (!(den > 0.0))
            break;
        double step = -q.Dot(dp) / den;
        if (m_curve->Bounds(&t0, &t1) == 0 && t1 > t0 && !m_curve->IsPeriodic()) {
            double nt = t + step;
            nt = nt < t0 ? t0 : (nt > t1 ? t1 : nt);
            // Holds the real move after clamping, so a t pinned at an end gives step 0 and stops
            // the loop. A periodic curve is left free and wrapped later.
            step = nt - t;
        }
        t += step;
        if (std::fabs(step) < 1e-15 * (1.0 + std::fabs(t)))
            break;
    }
    // With m_vector (0, 0, 2) and an offset of (0, 0, 6), v = 12/4 = 3.
    double v = (p - m_curve->Value(t)).Dot(m_vector) / len2;
    double u = m_reversed ? -t : t;
    if (m_curve->IsPeriodic() && m_curve->Period() > 0.0) {
        double s0, s1;
        CurveBounds(&s0, &s1);
        double per = m_curve->Period();
        double w = std::fmod(u - s0, per);
        // fmod keeps the sign of its first argument: s0 = 0, period 4 and u = -1 give -1, then 3.
        if (w < 0.0)
            w += per;
        // Adding per to a tiny negative w can round to per, which belongs back at s0.
        u = s0 + (w >= per ? 0.0 : w);
    }
    return LcLPos2f(u, v);
}

LtOgSplitAction LcOgExtrudedSurface::SplitPoint(double uMin, double uMax, double, double, double *at) const
{
    *at = uMin + (uMax - uMin) / 2.0;
    return 2;
}

int LcOgExtrudedSurface::InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const
{
    double s0, s1;
    if (!m_curve || !m_curve->IsPeriodic() || CurveBounds(&s0, &s1) || !(s1 > s0))
        return 0;
    int count = 0;
    for (int k = 1; k <= 3; ++k) {
        LcOgSplitPoint *sp = new LcOgSplitPoint(2, s0 + (s1 - s0) * k / 4.0);
        // The vector owns sp only if the push succeeds; otherwise it is freed here and not
        // counted.
        if (points->PushBackOwn(sp))
            ++count;
        else
            delete sp;
    }
    return count;
}

void LcOgExtrudedSurface::UReverse()
{
    m_reversed = !m_reversed;
}

void LcOgExtrudedSurface::VReverse()
{
    m_vector.Negate();
}

int LcOgExtrudedSurface::Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const
{
    *vMin = *vMax = 0.0;
    // V has no limits, so 2 is set whatever the curve reports for U.
    return CurveBounds(uMin, uMax) | 2;
}

int LcOgExtrudedSurface::IsUClosed() const
{
    return m_curve ? m_curve->IsClosed() : 0;
}

double LcOgExtrudedSurface::UPeriod() const
{
    return m_curve ? m_curve->Period() : 0.0;
}

int LcOgExtrudedSurface::IsUPeriodic() const
{
    return m_curve ? m_curve->IsPeriodic() : 0;
}

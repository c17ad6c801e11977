/*
 * Builds the default normal and a numerical point inversion from nothing but the evaluators and
 * period queries of the concrete surface. The inversion picks a starting pair by comparing
 * distances, improves it with D1 steps and folds periodic parameters back at the very end. No call
 * changes the surface.
 */
#include "surface/LcOgSurface.h"

#include <cmath>

LcLUnitVec3f LcOgSurface::Normal(double u, double v) const
{
    LcLPos3f p;
    LcLVec3f du, dv;
    D1(u, v, &p, &du, &dv);
    return LcLUnitVec3f(du.Cross(dv));
}

void LcOgSurface::ValueNormal(double u, double v, LcLPos3f *p, LcLUnitVec3f *n) const
{
    *p = Value(u, v);
    *n = Normal(u, v);
}

namespace
{

double Wrap(double t, double t0, double period)
{
    // fmod keeps the sign of its first argument, so a value below t0 needs one period added:
    // Wrap(-1, 0, 6) gets -1 and returns 5.
    double w = std::fmod(t - t0, period);
    if (w < 0.0)
        w += period;
    // A tiny negative remainder plus the period can round to the period itself, which lies outside
    // the half-open range.
    if (w >= period)
        w = 0.0;
    return t0 + w;
}

double Clamp(double t, double t0, double t1)
{
    return t < t0 ? t0 : (t > t1 ? t1 : t);
}

} // namespace

LcLPos2f LcOgSurface::InvertNumerically(const LcLPos3f &p, double u0, double u1, double v0, double v1, int n,
                                        const LcLPos2f *start) const
{
    // A zero period would make fmod in Wrap return NaN, so such a direction counts as bounded.
    const int uPer = IsUPeriodic() && UPeriod() > 0.0;
    const int vPer = IsVPeriodic() && VPeriod() > 0.0;
    double bu = start ? (*start)[0] : u0;
    double bv = start ? (*start)[1] : v0;
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
        return LcLPos2f(bu, bv);

    if (!start || n > 0) {
        // A given start competes with the samples and is replaced only by a strictly closer one.
        // Without a start the grid runs even for n = 0, then with n = 1, the four corners.
        double best = start ? (Value(bu, bv) - p).Length2() : INFINITY;
        if (n < 1)
            n = 1;
        for (int i = 0; i <= n; ++i) {
            double u = u0 + (u1 - u0) * i / n;
            for (int j = 0; j <= n; ++j) {
                double v = v0 + (v1 - v0) * j / n;
                double d = (Value(u, v) - p).Length2();
                if (d < best) {
                    best = d;
                    bu = u;
                    bv = v;
                }
            }
        }
    }

    // Gauss-Newton on |S(u, v) - p|^2, kept inside the rectangle in the
    // bounded directions.
    const double uSpan = std::fabs(u1 - u0) > 0.0 ? std::fabs(u1 - u0) : 1.0;
    const double vSpan = std::fabs(v1 - v0) > 0.0 ? std::fabs(v1 - v0) : 1.0;
    double u = bu, v = bv;
    for (int it = 0; it < 50; ++it) {
        LcLPos3f s;
        LcLVec3f du, dv;
        D1(u, v, &s, &du, &dv);
        LcLVec3f r = s - p;
        double a = du.Dot(du), b = du.Dot(dv), c = dv.Dot(dv);
        double gu = -r.Dot(du), gv = -r.Dot(dv);
        double det = a * c - b * b;
        double su, sv;
        // det / (a c) is the squared sine of the angle between du and dv, so the relative limit
        // rejects angles below about 1e-7. The step then follows the longer derivative alone.
        if (std::fabs(det) > 1e-300 && std::fabs(det) > 1e-14 * (a * c)) {
            su = (gu * c - gv * b) / det;
            sv = (a * gv - b * gu) / det;
        } else if (a > c && a > 0.0) {
            su = gu / a;
            sv = 0.0;
        } else if (c > 0.0) {
            su = 0.0;
            sv = gv / c;
        } else {
            break;
        }
        // Limit a step to a quarter of the rectangle so that a bad start does
        // not jump across the surface.
        double lim = 0.25;
        if (std::fabs(su) > lim * uSpan)
            su = std::copysign(lim * uSpan, su);
        if (std::fabs(sv) > lim * vSpan)
            sv = std::copysign(lim * vSpan, sv);
        double nu = u + su, nv = v + sv;
        // Periodic directions may run across the seam while iterating; they are wrapped only after
        // the loop.
        if (!uPer && u1 > u0)
            nu = Clamp(nu, u0, u1);
        if (!vPer && v1 > v0)
            nv = Clamp(nv, v0, v1);
        if (!std::isfinite(nu) || !std::isfinite(nv))
            break;
        double moved = std::fabs(nu - u) / uSpan + std::fabs(nv - v) / vSpan;
        u = nu;
        v = nv;
        if (moved < 1e-15)
            break;
    }
    if (uPer)
        u = Wrap(u, u0, UPeriod());
    if (vPer)
        v = Wrap(v, v0, VPeriod());
    return LcLPos2f(u, v);
}

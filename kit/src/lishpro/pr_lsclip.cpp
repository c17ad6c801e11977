// An eye ray clipped to a light's beam: the cone's quadratic, the
// crossings behind the light, the eye inside the beam, and the depth,
// reach and surface limits.
#include "pr_lsclip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

constexpr double kFar = 1e20;

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

bool RlLightScatteringSegmentOf(const RlScatteringBeam &beam, const double E[3], const double D[3],
                                double modI, double maxDepth, double *tNear, double *tFar)
{
    double w[3], toLight = 0;
    for (int i = 0; i < 3; ++i) {
        w[i] = beam.L[i] - beam.T[i];
        toLight += w[i] * w[i];
    }
    toLight = std::sqrt(toLight);
    if (!(toLight > 0) || !std::isfinite(toLight))
        return false;
    for (double &c : w)
        c /= toLight;
    const double R = beam.k * toLight;
    double ET[3], EL[3];
    for (int i = 0; i < 3; ++i) {
        ET[i] = E[i] - beam.T[i];
        EL[i] = E[i] - beam.L[i];
    }
    const double h = Dot(ET, w), c = Dot(D, w);
    double Dp[3], Ep[3];
    for (int i = 0; i < 3; ++i) {
        Dp[i] = D[i] - c * w[i];
        Ep[i] = ET[i] - h * w[i];
    }
    const double alpha = -beam.k * c, beta = R - beam.k * h;
    const double A = Dot(Dp, Dp) - alpha * alpha, B = 2 * (Dot(Ep, Dp) - alpha * beta),
                 C = Dot(Ep, Ep) - beta * beta;
    const double disc = B * B - 4 * A * C;
    if (!(disc >= 0) || A == 0)
        return false;
    double t1 = (-B - std::sqrt(disc)) / (2 * A), t2 = (std::sqrt(disc) - B) / (2 * A);
    if (t1 > t2)
        std::swap(t1, t2);
    // A crossing on the nappe behind the light does not bound the beam.
    auto behind = [&](double t) {
        double P[3];
        for (int i = 0; i < 3; ++i)
            P[i] = E[i] + t * D[i] - beam.L[i];
        return Dot(P, w) >= 0;
    };
    const bool b1 = behind(t1), b2 = behind(t2);
    const double m = Dot(EL, w);
    double radial[3];
    for (int i = 0; i < 3; ++i)
        radial[i] = EL[i] - m * w[i];
    const bool inside = m < 0 && (m * beam.k) * (m * beam.k) > Dot(radial, radial);
    const bool single = b1 != b2;
    const double t = b1 ? t2 : t1;
    double near = 0, far = kFar;
    if (b1 && b2) {
        // Both crossings at or behind the apex (a ray along the axis): an
        // eye in the beam sees it up to the apex ahead, or for ever when
        // the apex lies behind the eye.
        if (!inside)
            return false;
        far = t1 > 0 ? t1 : kFar;
    } else if (!inside && single) {
        if (!(t > 0))
            return false;
        near = t;
    } else if (!inside) {
        // Crossings of opposite sign for an eye outside the beam are left
        // out, as are crossings behind the eye.
        if (!(t1 > 0 && t2 > 0))
            return false;
        near = t1, far = t2;
    } else if (!single) {
        if (!(t1 < 0))
            return false;
        far = t2;
    } else {
        far = t > 0 ? t : kFar;
    }
    if (far > maxDepth)
        far = maxDepth;
    if (near > maxDepth)
        return false;
    if (beam.reach < 1e10) {
        double delta[3];
        for (int i = 0; i < 3; ++i)
            delta[i] = beam.L[i] - E[i];
        const double s = Dot(delta, D), d2 = Dot(delta, delta), rho2 = beam.reach * beam.reach;
        if (d2 >= rho2 && s < 1e-6)
            return false;
        const double q = s * s + rho2 - d2;
        if (q < 1e-6)
            return false;
        const double lo = s - std::sqrt(q), hi = s + std::sqrt(q);
        if (far < lo || hi < near)
            return false;
        near = std::max(near, lo);
        far = std::min(far, hi);
    }
    near += 1e-6;
    far -= 1e-6;
    if (far < near)
        std::swap(near, far);
    if (near > modI)
        return false;
    *tNear = near;
    *tFar = far;
    return true;
}

// Bounded numerical searches shared by the free-form curves, which have no
// closed-form inversion or implicit equation. Every loop has a fixed number
// of steps, so a bad curve or parameter can slow a search but never keep it
// running.
#pragma once

#include <cmath>

namespace LcOgCurveSearch
{

// The t in [lo, hi] that minimises dist2(t): the best of samples + 1 even
// samples, refined by golden-section search on the neighbouring interval.
// dist2 answers a negative value where the curve cannot be evaluated.
template <class F>
double Nearest(F dist2, double lo, double hi, int samples)
{
    if (samples < 1)
        samples = 1;
    double step = (hi - lo) / samples;
    int best = 0;
    double bestValue = -1.0;
    for (int k = 0; k <= samples; ++k) {
        double d = dist2(k == samples ? hi : lo + k * step);
        if (d >= 0.0 && (bestValue < 0.0 || d < bestValue)) {
            best = k;
            bestValue = d;
        }
    }
    double a = best > 0 ? lo + (best - 1) * step : lo;
    double b = best < samples ? lo + (best + 1) * step : hi;
    const double g = 0.6180339887498949;
    double x1 = b - g * (b - a), x2 = a + g * (b - a);
    double f1 = dist2(x1), f2 = dist2(x2);
    for (int it = 0; it < 90 && b - a > 0.0; ++it) {
        if (f1 >= 0.0 && (f2 < 0.0 || f1 < f2)) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - g * (b - a);
            f1 = dist2(x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + g * (b - a);
            f2 = dist2(x2);
        }
    }
    double t = 0.5 * (a + b);
    double ft = dist2(t);
    if (ft >= 0.0 && (bestValue < 0.0 || ft <= bestValue))
        return t;
    return best == samples ? hi : lo + best * step;
}

// A root of g in [a, b] where g(a) and g(b) have opposite signs, by
// bisection to the resolution of doubles.
template <class F>
double Bisect(F g, double a, double b, double ga)
{
    for (int it = 0; it < 200; ++it) {
        double m = 0.5 * (a + b);
        if (m <= a || m >= b)
            break;
        double gm = g(m);
        if (gm == 0.0)
            return m;
        if ((gm < 0.0) == (ga < 0.0)) {
            a = m;
            ga = gm;
        } else {
            b = m;
        }
    }
    return 0.5 * (a + b);
}

} // namespace LcOgCurveSearch

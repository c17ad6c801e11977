// Checkerboards in texture coordinates: the hard value, the value with
// blended edges and the share of a footprint on same-half squares. Plain
// functions of doubles, without state.
#include "lishlite.h"

#include "lt_kit.h"

namespace
{

// The distance of a cell fraction from the nearest checker edge, in
// half-cell units (0 to 0.5).
double EdgeDistance(double f)
{
    double x = 2 * f;
    if (x > 1)
        x -= 1;
    return x > 0.5 ? 1 - x : x;
}

} // namespace

double RlCheckerStep(double s, double t, double k)
{
    const double a = RlLtFrac(s * k), b = RlLtFrac(t * k);
    return (a > 0.5) != (b > 0.5) ? 1.0 : 0.0;
}

double RlCheckerSmooth(double s, double t, double k, double w)
{
    const double a = RlLtFrac(s * k), b = RlLtFrac(t * k);
    const double da = EdgeDistance(a), db = EdgeDistance(b);
    double g;
    if (da > w && db > w)
        g = 1;
    else if (da > w)
        g = LiSmoothStep(-w, w, db);
    else if (db > w)
        g = LiSmoothStep(-w, w, da);
    else
        g = 0.5 + (0.5 - LiSmoothStep(-w, w, db)) * (1 - 2 * LiSmoothStep(-w, w, da));
    return (a > 0.5) != (b > 0.5) ? g : 1 - g;
}

double RlCheckerSmoothFixed(double s, double t, double k)
{
    return RlCheckerSmooth(s, t, k, 0.05);
}

namespace
{

// The lengths of [x0, x1] in lower and upper halves and the divisor part;
// a line takes the half its start lies in.
void Halves(double x0, double x1, double &lower, double &upper, double &divisor)
{
    if (x1 - x0 > RlLtFootprint::kLine) {
        lower = LiRectWaveIntegration(x0, x1, 0.5);
        upper = LiRectWaveIntegration(x0 - 0.5, x1 - 0.5, 0.5);
        divisor = x1 - x0;
        return;
    }
    const bool low = RlLtFrac(x0) < 0.5;
    lower = low ? 1 : 0;
    upper = low ? 0 : 1;
    divisor = 1;
}

} // namespace

double RlCheckerArea(double s0, double s1, double t0, double t1)
{
    double ls, us, ds, lt, ut, dt;
    Halves(s0, s1, ls, us, ds);
    Halves(t0, t1, lt, ut, dt);
    return (ls * lt + us * ut) / (ds * dt);
}

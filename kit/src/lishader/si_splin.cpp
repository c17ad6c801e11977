// Each segment is the cubic Hermite curve from knot i + 1 to knot i + 2
// whose tangents are the differences of the neighbouring knots. At a
// parameter on a knot (the segment fraction at most 1e-6) only that knot
// is read, so x = 1 never reads past knot n - 2.
#include "si_splin.h"

#include <cstdint>

namespace
{

LtInt32 Evaluate(double *out, double x, LtInt32 n, const double *knots, int width)
{
    if (!out || !knots || n < 4 || !(x >= 0) || !(x <= 1))
        return 0;
    // (n - 3) x never exceeds n - 3, and equals it only with f = 0.
    const double k = (n - 3) * x;
    const auto i = static_cast<int64_t>(k);
    const double f = k - static_cast<double>(i);
    if (f <= 1e-6) {
        for (int c = 0; c < width; ++c)
            out[c] = knots[(i + 1) * width + c];
        return 1;
    }
    for (int c = 0; c < width; ++c) {
        const double p0 = knots[i * width + c], p1 = knots[(i + 1) * width + c];
        const double p2 = knots[(i + 2) * width + c], p3 = knots[(i + 3) * width + c];
        out[c] = p1 + f * ((p2 - p0) + f * ((2 * (p0 - p1) + p2 - p3) + f * (p1 - p0 - p2 + p3)));
    }
    return 1;
}

} // namespace

LtInt32 LiSplineFloat(double *value, double x, LtInt32 n, const double *knots)
{
    return Evaluate(value, x, n, knots, 1);
}

LtInt32 LiSplineColour(double *colour, double x, LtInt32 n, const double *knots)
{
    return Evaluate(colour, x, n, knots, 3);
}

LtInt32 LiSplinePoint(double *point, double x, LtInt32 n, const double *knots)
{
    return Evaluate(point, x, n, knots, 3);
}

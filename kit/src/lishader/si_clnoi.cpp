// The classic lattice noise, period 512: at each lattice corner a value
// made from three consecutive entries of the flat gradient table and the
// point's offset from the corner, weighted by a cubic fall-off of the
// offset along each axis and summed, with no final scaling.
#include "si_noise.h"

#include <cmath>

namespace
{

constexpr int kPeriod = 512;
constexpr int kMask = kPeriod - 1;

// A negative coordinate is first brought into one period above zero.
double Wrap(double v)
{
    return v < 0 ? std::fmod(v, kPeriod) + kPeriod : v;
}

// 2|d|^3 - 3d^2 + 1 inside the unit interval, 0 outside.
double Weight(double d)
{
    double a = std::fabs(d);
    return a < 1 ? (2 * a - 3) * a * a + 1 : 0;
}

int Cell(double v)
{
    return static_cast<int>(static_cast<long long>(std::floor(v)) & kMask);
}

// The noise over 1, 2 or 3 axes (the unused coordinates are ignored).
double Classic(const RlNoiseTables *t, int axes, double x, double y, double z)
{
    if (!t || !RlNoiseCoordinatesUsable(x, y, z))
        return 0;
    x = Wrap(x);
    y = axes > 1 ? Wrap(y) : 0;
    z = axes > 2 ? Wrap(z) : 0;
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int cx = Cell(x), cy = Cell(y), cz = Cell(z);
    const int *p = t->classicPermutation;
    const double *g = t->classicGradients;
    double sum = 0;
    const int cornersZ = axes > 2 ? 2 : 1, cornersY = axes > 1 ? 2 : 1;
    for (int k = 0; k < cornersZ; ++k) {
        double dz = z - (fz + k);
        double wz = axes > 2 ? Weight(dz) : 1;
        for (int j = 0; j < cornersY; ++j) {
            double dy = y - (fy + j);
            double wy = axes > 1 ? Weight(dy) : 1;
            for (int i = 0; i < 2; ++i) {
                double dx = x - (fx + i);
                double w = Weight(dx) * wy * wz;
                if (w == 0)
                    continue;
                int X = (cx + i) & kMask, Y = (cy + j) & kMask, Z = (cz + k) & kMask;
                int index;
                if (axes == 1)
                    index = p[X];
                else if (axes == 2)
                    index = p[(X + p[Y]) & kMask];
                else
                    index = p[(X + p[(Y + p[Z]) & kMask]) & kMask];
                double value = (dx + 1) * g[index];
                if (axes > 1)
                    value += dy * g[index + 1];
                if (axes > 2)
                    value += dz * g[index + 2];
                sum += value * w;
            }
        }
    }
    return sum;
}

} // namespace

double LiNoise1Classic(double x)
{
    return Classic(g_rlNoiseTables, 1, x, 0, 0);
}

double LiNoise2Classic(double x, double y)
{
    return Classic(g_rlNoiseTables, 2, x, y, 0);
}

double LiNoise3Classic(const double *point)
{
    return Classic(g_rlNoiseTables, 3, point[0], point[1], point[2]);
}

double LiTurbulence1Classic(double x, LtInt32 octaves)
{
    const double point[3] = {x, 0, 0};
    return RlTurbulence(point, octaves, [](const double *p) { return LiNoise1Classic(p[0]); });
}

double LiTurbulence2Classic(double x, double y, LtInt32 octaves)
{
    const double point[3] = {x, y, 0};
    return RlTurbulence(point, octaves, [](const double *p) { return LiNoise2Classic(p[0], p[1]); });
}

double LiTurbulence3Classic(const double *point, LtInt32 octaves)
{
    return RlTurbulence(point, octaves, LiNoise3Classic);
}

// Gradient noise, period 256: the dot products of the corner gradients
// with the point's offsets from the eight corners of its lattice cell,
// blended by t^2 (3 - 2t) along x, then y, then z, and mapped by
// (n + 0.6) x 0.85, so a lattice point gives 0.51. The 1D and 2D forms are
// the 3D noise on the z = 0 plane and the x axis.
#include "si_noise.h"

#include <cmath>

namespace
{

constexpr int kMask = 255;

double Blend(double t)
{
    return t * t * (3 - 2 * t);
}

double Lerp(double t, double a, double b)
{
    return a + t * (b - a);
}

} // namespace

double LiNoise3Perlin(const double *point)
{
    const RlNoiseTables *t = g_rlNoiseTables;
    if (!t || !RlNoiseCoordinatesUsable(point[0], point[1], point[2]))
        return 0;
    double cell[3], f[3];
    int base[3];
    for (int a = 0; a < 3; ++a) {
        cell[a] = std::floor(point[a]);
        f[a] = point[a] - cell[a];
        base[a] = static_cast<int>(static_cast<long long>(cell[a]) & kMask);
    }
    const uint8_t *p = t->perlinPermutation;
    double corner[2][2][2];
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                int X = (base[0] + i) & kMask, Y = (base[1] + j) & kMask, Z = (base[2] + k) & kMask;
                const double *g = t->perlinGradients[p[(X + p[(Y + p[Z]) & kMask]) & kMask]];
                corner[k][j][i] = g[0] * (f[0] - i) + g[1] * (f[1] - j) + g[2] * (f[2] - k);
            }
    const double sx = Blend(f[0]), sy = Blend(f[1]), sz = Blend(f[2]);
    double n = Lerp(
        sz, Lerp(sy, Lerp(sx, corner[0][0][0], corner[0][0][1]), Lerp(sx, corner[0][1][0], corner[0][1][1])),
        Lerp(sy, Lerp(sx, corner[1][0][0], corner[1][0][1]), Lerp(sx, corner[1][1][0], corner[1][1][1])));
    return (n + 0.6) * 0.85;
}

double LiNoise1Perlin(double x)
{
    const double point[3] = {x, 0, 0};
    return LiNoise3Perlin(point);
}

double LiNoise2Perlin(double x, double y)
{
    const double point[3] = {x, y, 0};
    return LiNoise3Perlin(point);
}

double LiTurbulence1Perlin(double x, LtInt32 octaves)
{
    const double point[3] = {x, 0, 0};
    return RlTurbulence(point, octaves, LiNoise3Perlin);
}

double LiTurbulence2Perlin(double x, double y, LtInt32 octaves)
{
    const double point[3] = {x, y, 0};
    return RlTurbulence(point, octaves, LiNoise3Perlin);
}

double LiTurbulence3Perlin(const double *point, LtInt32 octaves)
{
    return RlTurbulence(point, octaves, LiNoise3Perlin);
}

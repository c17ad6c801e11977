// Sparse convolution noise: every lattice cell holds a run of random
// impulses (position in the cell and weight) picked by hashing the cell;
// the noise at a point is the weighted raised-cosine kernel of its squared
// distance to the impulses of the 27 cells around it, divided by the
// impulses per cell. The kernel is a 101-entry table interpolated linearly.
// The 1D and 2D forms are the 3D noise on the x axis and the z = 0 plane.
#include "si_noise.h"

#include "lishader.h"

#include <cmath>

namespace
{

constexpr int kMask = 255;
constexpr LtNat32 kImpulseCount = 1001;

} // namespace

double LiNoise3SparseConv(const double *point)
{
    const RlNoiseTables *t = g_rlNoiseTables;
    RlShadingContext *c = RlShadingContextGet();
    const LtNat32 perCell = c ? static_cast<LtNat32>(c->sparseConvolutionImpulses) : 1;
    if (!t || perCell == 0 || perCell > kRlSparseConvolutionMaxImpulses ||
        !RlNoiseCoordinatesUsable(point[0], point[1], point[2]))
        return 0;
    double f[3];
    int base[3];
    for (int a = 0; a < 3; ++a) {
        double cell = std::floor(point[a]);
        f[a] = point[a] - cell;
        base[a] = static_cast<int>(static_cast<long long>(cell) & kMask);
    }
    const uint8_t *p = t->sparsePermutation;
    const double *kernel = t->kernel;
    double sum = 0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            for (int k = -1; k <= 1; ++k) {
                LtNat32 h = p[(base[0] + i + p[(base[1] + j + p[(base[2] + k) & kMask]) & kMask]) & kMask];
                for (LtNat32 n = 0; n < perCell; ++n) {
                    const double *impulse = t->impulses[h];
                    h = h + 1 == kImpulseCount ? 0 : h + 1;
                    double dx = f[0] - (i + impulse[0]);
                    double dy = f[1] - (j + impulse[1]);
                    double dz = f[2] - (k + impulse[2]);
                    double q = dx * dx + dy * dy + dz * dz;
                    if (q >= 1)
                        continue;
                    double scaled = 100 * q;
                    int m = static_cast<int>(scaled);
                    sum += (kernel[m] + (kernel[m + 1] - kernel[m]) * (scaled - m)) * impulse[3];
                }
            }
    return sum / perCell;
}

double LiNoise1SparseConv(double x)
{
    const double point[3] = {x, 0, 0};
    return LiNoise3SparseConv(point);
}

double LiNoise2SparseConv(double x, double y)
{
    const double point[3] = {x, y, 0};
    return LiNoise3SparseConv(point);
}

double LiTurbulence1SparseConv(double x, LtInt32 octaves)
{
    const double point[3] = {x, 0, 0};
    return RlTurbulence(point, octaves, LiNoise3SparseConv);
}

double LiTurbulence2SparseConv(double x, double y, LtInt32 octaves)
{
    const double point[3] = {x, y, 0};
    return RlTurbulence(point, octaves, LiNoise3SparseConv);
}

double LiTurbulence3SparseConv(const double *point, LtInt32 octaves)
{
    return RlTurbulence(point, octaves, LiNoise3SparseConv);
}

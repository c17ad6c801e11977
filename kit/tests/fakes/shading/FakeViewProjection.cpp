// The view projection stand-in: the matrix of the record.
#include "FakeViewProjection.h"

#include <cmath>
#include <utility>

FakeViewProjectionRecord &FakeViewProjection()
{
    static FakeViewProjectionRecord record;
    return record;
}

void FakeViewProjectionReset()
{
    FakeViewProjection() = FakeViewProjectionRecord{};
}

LI_EXPORT LtStatus LiViewProjectWorldToScreen(const double *world, double *screen)
{
    FakeViewProjectionRecord &r = FakeViewProjection();
    // Counted before the status check, so refused projections count too; they leave the output
    // untouched.
    ++r.calls;
    if (r.status)
        return r.status;
    // All four results are written, w undivided. With matrix[3] set to 5 in the identity, a world
    // x of 2 gives 1 * 2 + 5 * 1 = 7.
    const double in[4] = {world[0], world[1], world[2], 1};
    for (int row = 0; row < 4; ++row) {
        screen[row] = 0;
        for (int k = 0; k < 4; ++k)
            screen[row] += r.matrix[4 * row + k] * in[k];
    }
    return 0;
}

LI_EXPORT LtStatus LiViewProjectScreenToWorld(const double *screen, double *world)
{
    FakeViewProjectionRecord &r = FakeViewProjection();
    ++r.calls;
    if (r.status)
        return r.status;
    // Gauss-Jordan elimination with partial pivoting of [M | screen].
    double m[4][5];
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 4; ++k)
            m[row][k] = r.matrix[4 * row + k];
        m[row][4] = screen[row];
    }
    for (int col = 0; col < 4; ++col) {
        // Taking the largest entry as pivot lets a matrix with a zero on its diagonal, such as one
        // that swaps two axes, still be inverted.
        int pivot = col;
        for (int row = col + 1; row < 4; ++row)
            if (std::fabs(m[row][col]) > std::fabs(m[pivot][col]))
                pivot = row;
        if (std::fabs(m[pivot][col]) < 1e-300)
            return 0x2000000A;
        for (int k = 0; k < 5; ++k)
            std::swap(m[col][k], m[pivot][k]);
        // Clearing the column above the pivot as well as below leaves a diagonal matrix, so each
        // unknown needs one division and no back substitution.
        for (int row = 0; row < 4; ++row)
            if (row != col) {
                const double f = m[row][col] / m[col][col];
                for (int k = col; k < 5; ++k)
                    m[row][k] -= f * m[col][k];
            }
    }
    double h[4];
    for (int row = 0; row < 4; ++row)
        h[row] = m[row][4] / m[row][row];
    // For h = (2, 4, 6, 2) the world point is (1, 2, 3).
    const double w = std::fabs(h[3]) < 1e-5 ? 1 : h[3];
    for (int i = 0; i < 3; ++i)
        world[i] = h[i] / w;
    return 0;
}

// A transform's matrix taken apart into scale, shear, rotation,
// translation and perspective: the perspective column is split off first,
// then the translation row, and the 3 x 3 part is orthonormalised row by
// row (Gram-Schmidt), the lengths giving the scales and the projections
// the shears; the rotation that remains is given as angles about x, y and
// z, applied in that order.
#include "xf_vars.h"

#include <cmath>
#include <cstring>

namespace
{

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Scales row a to unit length; answers its length.
double Normalise(double *a)
{
    const double length = std::sqrt(Dot(a, a));
    if (length > 0)
        for (int i = 0; i < 3; ++i)
            a[i] /= length;
    return length;
}

// a -= f . b
void Subtract(double *a, double f, const double *b)
{
    for (int i = 0; i < 3; ++i)
        a[i] -= f * b[i];
}

} // namespace

LtStatus LiTransformGetComponents(LtTransform transform, LtDouble components[16])
{
    if (!components)
        return kRlXformRefused;
    double m[16];
    if (LtStatus status = LiTransformGetMatrix(transform, m); status & 2)
        return status;
    for (double v : m)
        if (!std::isfinite(v))
            return kRlXformNoComponents;
    if (m[15] == 0)
        return kRlXformNoComponents;
    const double w = m[15];
    for (double &v : m)
        v /= w;
    double perspective[16];
    std::memcpy(perspective, m, sizeof perspective);
    perspective[3] = perspective[7] = perspective[11] = 0;
    perspective[15] = 1;
    const double determinant = LiMatrixDeterminant(perspective);
    if (determinant == 0 || !std::isfinite(determinant))
        return kRlXformNoComponents;
    double out[16] = {};
    if (m[3] != 0 || m[7] != 0 || m[11] != 0) {
        // The weights' column solved through the perspective matrix: the
        // right-hand side times the transposed inverse.
        double inverse[16];
        LiMatrixInverse(perspective, determinant, inverse);
        const double rhs[4] = {m[3], m[7], m[11], m[15]};
        for (int j = 0; j < 4; ++j)
            out[12 + j] = rhs[0] * inverse[4 * j] + rhs[1] * inverse[4 * j + 1] +
                          rhs[2] * inverse[4 * j + 2] + rhs[3] * inverse[4 * j + 3];
        m[3] = m[7] = m[11] = 0;
        m[15] = 1;
    }
    for (int i = 0; i < 3; ++i) {
        out[9 + i] = m[12 + i];
        m[12 + i] = 0;
    }
    double row[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            row[i][j] = m[4 * i + j];
    double *scale = out, *shear = out + 3, *rotation = out + 6;
    scale[0] = Normalise(row[0]);
    shear[0] = Dot(row[0], row[1]);
    Subtract(row[1], shear[0], row[0]);
    scale[1] = Normalise(row[1]);
    shear[0] /= scale[1];
    shear[1] = Dot(row[0], row[2]);
    Subtract(row[2], shear[1], row[0]);
    shear[2] = Dot(row[1], row[2]);
    Subtract(row[2], shear[2], row[1]);
    scale[2] = Normalise(row[2]);
    shear[1] /= scale[2];
    shear[2] /= scale[2];
    // A left-handed frame: the scales take the reflection.
    const double cross[3] = {row[1][1] * row[2][2] - row[1][2] * row[2][1],
                             row[1][2] * row[2][0] - row[1][0] * row[2][2],
                             row[1][0] * row[2][1] - row[1][1] * row[2][0]};
    if (Dot(row[0], cross) < 0) {
        for (int i = 0; i < 3; ++i) {
            scale[i] = -scale[i];
            for (int j = 0; j < 3; ++j)
                row[i][j] = -row[i][j];
        }
    }
    rotation[1] = std::asin(std::fmax(-1.0, std::fmin(1.0, -row[0][2])));
    if (std::cos(rotation[1]) != 0) {
        rotation[0] = std::atan2(row[1][2], row[2][2]);
        rotation[2] = std::atan2(row[0][1], row[0][0]);
    } else {
        rotation[0] = std::atan2(-row[2][0], row[1][1]);
        rotation[2] = 0;
    }
    std::memcpy(components, out, sizeof out);
    return 0;
}

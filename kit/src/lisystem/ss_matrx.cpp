// 4x4 matrices of doubles, row-major, with row vectors multiplied on the
// left: products, determinants, inverses and the affine transforms.
#include "ss_state.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr double kPi = 3.14159265358979323846;
// Relative tolerance of the shear's degenerate-angle tests.
constexpr double kShearEpsilon = 1e-10;

LtStatus Singular(double *m, double *inverse, const char *function)
{
    if (m)
        LiMatrixSetIdentity(m);
    if (inverse)
        LiMatrixSetIdentity(inverse);
    RlDiagnoseText(0x20000022, 1206, function);
    return 0x20000022;
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Cross(const double *a, const double *b, double *r)
{
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = a[2] * b[0] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
}

} // namespace

LtStatus LiMatrixSetZero(double *m)
{
    std::memset(m, 0, 16 * sizeof(double));
    return 0;
}

LtStatus LiMatrixSetIdentity(double *m)
{
    LiMatrixSetZero(m);
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return 0;
}

LtStatus LiMatrixAssign(double *dst, const double *src)
{
    std::memmove(dst, src, 16 * sizeof(double));
    return 0;
}

LtStatus LiMatrixMultiply(double *r, const double *a, const double *b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] +
                           a[4 * i + 3] * b[12 + j];
    return 0;
}

double LiMatrixDeterminant(const double *m)
{
    // 2x2 minors of rows 2 and 3, shared by the four cofactors of row 0.
    double s01 = m[8] * m[13] - m[9] * m[12], s02 = m[8] * m[14] - m[10] * m[12];
    double s03 = m[8] * m[15] - m[11] * m[12], s12 = m[9] * m[14] - m[10] * m[13];
    double s13 = m[9] * m[15] - m[11] * m[13], s23 = m[10] * m[15] - m[11] * m[14];
    return m[0] * (m[5] * s23 - m[6] * s13 + m[7] * s12) - m[1] * (m[4] * s23 - m[6] * s03 + m[7] * s02) +
           m[2] * (m[4] * s13 - m[5] * s03 + m[7] * s01) - m[3] * (m[4] * s12 - m[5] * s02 + m[6] * s01);
}

LtStatus LiMatrixInverse(const double *m, double determinant, double *r)
{
    if (determinant == 0.0 || std::isnan(determinant))
        return Singular(r, nullptr, "LiMatrixInverse");
    double f = 1.0 / determinant;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Cofactor of element [j][i]: the 3x3 minor without row j and column i.
            double minor[9];
            int k = 0;
            for (int row = 0; row < 4; ++row) {
                if (row == j)
                    continue;
                for (int col = 0; col < 4; ++col)
                    if (col != i)
                        minor[k++] = m[4 * row + col];
            }
            double d = minor[0] * (minor[4] * minor[8] - minor[5] * minor[7]) -
                       minor[1] * (minor[3] * minor[8] - minor[5] * minor[6]) +
                       minor[2] * (minor[3] * minor[7] - minor[4] * minor[6]);
            r[4 * i + j] = ((i + j) % 2 ? -d : d) * f;
        }
    }
    return 0;
}

LtStatus LiMatrixTranspose(const double *src, double *dst)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            dst[4 * j + i] = src[4 * i + j];
    return 0;
}

LtStatus LiMatrixCreateScale(double *m, double *inverse, const double *c, double sx, double sy, double sz)
{
    if (sx == 0 || sy == 0 || sz == 0 || std::isnan(sx) || std::isnan(sy) || std::isnan(sz))
        return Singular(m, inverse, "LiMatrixCreateScale");
    double s[3] = {sx, sy, sz};
    LiMatrixSetIdentity(m);
    if (inverse)
        LiMatrixSetIdentity(inverse);
    for (int i = 0; i < 3; ++i) {
        m[5 * i] = s[i];
        if (c)
            m[12 + i] = (1 - s[i]) * c[i];
        if (inverse) {
            inverse[5 * i] = 1 / s[i];
            if (c)
                inverse[12 + i] = -(1 - s[i]) * c[i] / s[i];
        }
    }
    return 0;
}

LtStatus LiMatrixCreateTranslation(double *m, double *inverse, const double *t)
{
    LiMatrixSetIdentity(m);
    for (int i = 0; i < 3; ++i)
        m[12 + i] = t[i];
    if (inverse) {
        LiMatrixSetIdentity(inverse);
        for (int i = 0; i < 3; ++i)
            inverse[12 + i] = -t[i];
    }
    return 0;
}

LtStatus LiMatrixCreateAxisRotation(double *m, double *inverse, const double *q, const double *axis,
                                    double angle)
{
    double x = axis[0], y = axis[1], z = axis[2];
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    double R[9] = {c + t * x * x,     t * x * y + s * z, t * x * z - s * y, t * x * y - s * z, c + t * y * y,
                   t * y * z + s * x, t * x * z + s * y, t * y * z - s * x, c + t * z * z};
    auto fill = [q](double *out, const double *rot, bool transposed) {
        LiMatrixSetIdentity(out);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                out[4 * i + j] = transposed ? rot[3 * j + i] : rot[3 * i + j];
        if (q)
            for (int j = 0; j < 3; ++j)
                out[12 + j] = q[j] - (q[0] * out[j] + q[1] * out[4 + j] + q[2] * out[8 + j]);
    };
    fill(m, R, false);
    if (inverse)
        fill(inverse, R, true);
    return 0;
}

LtStatus LiMatrixCreateShear(double *m, double *inverse, const double *v, const double *n, double theta)
{
    double d = Dot(v, n);
    if (d < -1 || std::fabs(d + 1) < kShearEpsilon * (std::fabs(d) + 2))
        return Singular(m, inverse, "LiMatrixCreateShear");
    double phi = std::acos(std::fmin(1.0, d));
    bool ok = theta >= 0 ? theta <= phi && std::fabs(theta - phi) >= kShearEpsilon * (theta + phi + 1)
                         : theta >= phi - kPi && std::fabs(theta - (phi - kPi)) >=
                                                     kShearEpsilon * (std::fabs(phi - kPi) - theta + 1);
    if (!ok)
        return Singular(m, inverse, "LiMatrixCreateShear");
    double r[3], k;
    if (std::fabs(d) >= kShearEpsilon) {
        double vxn[3];
        Cross(v, n, vxn);
        Cross(n, vxn, r);
        double length = std::sqrt(Dot(r, r));
        // v parallel to n leaves no direction to shear along.
        if (length == 0)
            return Singular(m, inverse, "LiMatrixCreateShear");
        for (double &e : r)
            e /= length;
        k = std::sin(theta) / (std::sin(phi - theta) * Dot(r, v));
    } else {
        r[0] = v[0];
        r[1] = v[1];
        r[2] = v[2];
        k = std::tan(theta);
    }
    LiMatrixSetIdentity(m);
    if (inverse)
        LiMatrixSetIdentity(inverse);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            m[4 * i + j] += k * r[i] * n[j];
            if (inverse)
                inverse[4 * i + j] -= k * r[i] * n[j];
        }
    }
    return 0;
}

LtStatus LiMatrixCreateMirror(double *m, double *inverse, const double *p, const double *n)
{
    LiMatrixSetIdentity(m);
    double pn = Dot(p, n);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[4 * i + j] -= 2 * n[i] * n[j];
        m[12 + i] = 2 * pn * n[i];
    }
    if (inverse)
        LiMatrixAssign(inverse, m);
    return 0;
}

LtStatus LiMatrixMultiplyDoubleHPoint(double *dst, const double *src, const double *m)
{
    for (int j = 0; j < 4; ++j)
        dst[j] = src[0] * m[j] + src[1] * m[4 + j] + src[2] * m[8 + j] + src[3] * m[12 + j];
    return 0;
}

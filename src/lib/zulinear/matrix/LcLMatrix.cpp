// The LcLMatrix component and the numerical kernels shared by the matrix
// types: cofactor and LU inversion, the Jacobi eigen solver and the polar
// factorisation built on it.
#include "matrix/LcLMatrix.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "error/LcUError.h"
#include "matrix/LcLMatrixInternal.h"

LcUComponent LcLMatrix::m_component;

void LcLMatrix::Initialise()
{
    if (m_component.Initialise("LcLMatrix", "zulinear matrix/LcLMatrix.cpp"))
        LcUError::Initialise();
}

void LcLMatrix::Terminate()
{
    if (m_component.Terminate())
        LcUError::Terminate();
}

int LcLMatrix::IsInitialised()
{
    return m_component.IsInitialised();
}

namespace LcLMatrixInternal
{

namespace
{
// The determinant's products carry a rounding error of a few eps each, so
// the determinant is good to about 4·eps / (|det| / Σ|products|). Below this
// ratio the cofactor inverse would lose more than about five digits, and the
// LU decomposition, which is accurate to eps times the condition, takes over.
constexpr double kCofactorPrecision = 1e-10;
// Beyond this condition (of the matrix with its rows scaled to a largest
// element of 1) no digit of the inverse is reliable in doubles: a matrix that
// is singular but whose elimination left rounding residue instead of an exact
// zero pivot lands here.
constexpr double kLUMaxCondition = 1e15;
// The 4×4 cofactor inverse takes matrices whose rows' magnitude sums lie in
// this range: the products of four elements then stay far from overflow and
// from the subnormal numbers, whose rounding would spoil the determinant.
// Other matrices go to LU, which scales its rows.
const double kSmallestRowSum = 1e-70;
const double kLargestRowSum = 1e70;

// The condition of the row-scaled matrix D·M in the maximum-row-sum norm,
// ‖D·M‖ · ‖M⁻¹·D⁻¹‖, with D⁻¹ the largest element of each row of m. A
// row sum that is not a number is ignored in each maximum.
template <int N>
double ScaledCondition(const double *m, const double *inv)
{
    double rowMax[N];
    for (int i = 0; i < N; ++i) {
        double big = 0.0;
        for (int j = 0; j < N; ++j) {
            double v = std::fabs(m[i * N + j]);
            big = v > big ? v : big;
        }
        rowMax[i] = big;
    }
    double normScaled = 0.0, normInv = 0.0;
    for (int i = 0; i < N; ++i) {
        double rowSum = 0.0, invSum = 0.0;
        for (int j = 0; j < N; ++j) {
            rowSum += std::fabs(m[i * N + j]);
            invSum += std::fabs(inv[i * N + j]) * rowMax[j];
        }
        rowSum /= rowMax[i];
        normScaled = rowSum > normScaled ? rowSum : normScaled;
        normInv = invSum > normInv ? invSum : normInv;
    }
    return normScaled * normInv;
}

// Whether the inverse is within the condition LU accepts.
template <int N>
bool WithinCondition(const double *m, const double *inv)
{
    return ScaledCondition<N>(m, inv) <= kLUMaxCondition;
}
} // namespace

const LcUComponent *PostComponent()
{
    return LcLMatrix::IsInitialised() ? LcLMatrix::GetComponent() : nullptr;
}

void PostWarning(int id, const void *object, const char *text)
{
    LcUError::Post(LcUError::eWARNING, PostComponent(), id, object, "%s", text);
}

double Det3(const double m[3][3])
{
    return m[2][0] * m[0][1] * m[1][2] + m[0][2] * m[1][0] * m[2][1] + m[2][2] * m[0][0] * m[1][1] -
           m[1][2] * m[2][1] * m[0][0] - m[1][0] * m[0][1] * m[2][2] - m[1][1] * m[2][0] * m[0][2];
}

int CofactorInverse3(const double m[3][3], double out[3][3])
{
    // The six products of the determinant, summed by sign: the ratio of the
    // determinant to the sum of magnitudes measures cancellation, so the test
    // is relative and a uniformly tiny matrix still inverts.
    const double p[6] = {m[2][0] * m[0][1] * m[1][2],  m[0][2] * m[1][0] * m[2][1],
                         m[2][2] * m[0][0] * m[1][1],  -m[1][2] * m[2][1] * m[0][0],
                         -m[1][0] * m[0][1] * m[2][2], -m[1][1] * m[2][0] * m[0][2]};
    // Written without branches: the signs of the products are data and
    // would defeat branch prediction. Each sum gets 0 for a product of the
    // other sign, which leaves it unchanged; a NaN goes to neg, as before.
    double pos = 0.0, neg = 0.0;
    for (double v : p) {
        pos += v >= 0.0 ? v : 0.0;
        neg += v >= 0.0 ? 0.0 : v;
    }
    double det = pos + neg;
    if (det == 0.0 || pos - neg == 0.0 || std::fabs(det / (pos - neg)) < kCofactorPrecision)
        return 0;
    double r = 1.0 / det;
    out[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * r;
    out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * r;
    out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * r;
    out[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * r;
    out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * r;
    out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * r;
    out[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * r;
    out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * r;
    out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * r;
    return 1;
}

int LUInverse(int n, const double *m, double *out)
{
    double a[4][4];
    double scale[4];
    int perm[4];
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        for (int j = 0; j < n; ++j) {
            a[i][j] = m[i * n + j];
            double v = std::fabs(a[i][j]);
            if (v > big)
                big = v;
        }
        if (big == 0.0)
            return 0;
        scale[i] = 1.0 / big;
    }
    // Crout: column by column, upper part first, then the lower part with the
    // pivot search on the scaled magnitudes (ties go to the later row).
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        int imax = j;
        for (int i = j; i < n; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            double v = scale[i] * std::fabs(sum);
            if (v >= big) {
                big = v;
                imax = i;
            }
        }
        if (imax != j) {
            for (int k = 0; k < n; ++k) {
                double t = a[imax][k];
                a[imax][k] = a[j][k];
                a[j][k] = t;
            }
            scale[imax] = scale[j];
        }
        perm[j] = imax;
        if (a[j][j] == 0.0)
            return 0;
        if (j != n - 1) {
            double r = 1.0 / a[j][j];
            for (int i = j + 1; i < n; ++i)
                a[i][j] *= r;
        }
    }
    // Solve for each unit vector: forward substitution through the
    // permutation, then back substitution.
    double inv[4][4];
    for (int col = 0; col < n; ++col) {
        double b[4] = {0.0, 0.0, 0.0, 0.0};
        b[col] = 1.0;
        for (int i = 0; i < n; ++i) {
            int ip = perm[i];
            double sum = b[ip];
            b[ip] = b[i];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * b[k];
            b[i] = sum;
        }
        for (int i = n - 1; i >= 0; --i) {
            double sum = b[i];
            for (int k = i + 1; k < n; ++k)
                sum -= a[i][k] * b[k];
            b[i] = sum / a[i][i];
        }
        for (int i = 0; i < n; ++i)
            inv[i][col] = b[i];
    }
    double packed[16];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            packed[i * n + j] = inv[i][j];
    if (!(n == 3 ? WithinCondition<3>(m, packed) : WithinCondition<4>(m, packed)))
        return 0;
    for (int i = 0; i < n * n; ++i)
        out[i] = packed[i];
    return 1;
}

namespace
{
// Two doubles that the compiler keeps in one SIMD register where the target
// has them (a plain pair of doubles otherwise): the 4×4 cofactor inverse
// works on pairs of elements. Each lane gives the same result, rounding for
// rounding, as the scalar formula it stands for.
typedef double Pair __attribute__((vector_size(16)));
typedef long long PairBits __attribute__((vector_size(16)));

inline Pair Load(const double *p)
{
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline Pair Swap(Pair v)
{
    return Pair{v[1], v[0]};
}

inline Pair Low(Pair v)
{
    return Pair{v[0], v[0]};
}

inline Pair High(Pair v)
{
    return Pair{v[1], v[1]};
}

inline Pair Abs(Pair v)
{
    const PairBits noSign = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
    return (Pair)((PairBits)v & noSign);
}
} // namespace

int CofactorInverse4(const double *m, double *out)
{
    // Rows i as pairs: ri = {m[i][0], m[i][1]}, hi = {m[i][2], m[i][3]}.
    const Pair r0 = Load(m), h0 = Load(m + 2), r1 = Load(m + 4), h1 = Load(m + 6);
    const Pair r2 = Load(m + 8), h2 = Load(m + 10), r3 = Load(m + 12), h3 = Load(m + 14);
    // The 2×2 minors of rows 0 and 1, s_jk = m0j·m1k − m1j·m0k, in the pairs
    // (s01, s02), (s03, s12), (s13, s23); likewise c of rows 2 and 3.
    const Pair sA = Low(r0) * Load(m + 5) - Low(r1) * Load(m + 1);
    const Pair sB = r0 * Swap(h1) - r1 * Swap(h0);
    const Pair sC = Load(m + 1) * High(h1) - Load(m + 5) * High(h0);
    const Pair cA = Low(r2) * Load(m + 13) - Low(r3) * Load(m + 9);
    const Pair cB = r2 * Swap(h3) - r3 * Swap(h2);
    const Pair cC = Load(m + 9) * High(h3) - Load(m + 13) * High(h2);
    const double det =
        sA[0] * cC[1] - sA[1] * cC[0] + sB[0] * cB[1] + sB[1] * cB[0] - sC[0] * cA[1] + sC[1] * cA[0];
    // The relative precision test of the 3×3 cofactor inverse, against the
    // product of the rows' magnitude sums: a bound on the sum of the
    // magnitudes of the determinant's 24 products, equal to it for a
    // diagonal matrix. A matrix with an element that is not finite, or rows
    // outside the range the products keep their precision in, is left to LU.
    const Pair sum0 = Abs(r0) + Abs(h0), sum1 = Abs(r1) + Abs(h1);
    const Pair sum2 = Abs(r2) + Abs(h2), sum3 = Abs(r3) + Abs(h3);
    const double rowSum[4] = {sum0[0] + sum0[1], sum1[0] + sum1[1], sum2[0] + sum2[1], sum3[0] + sum3[1]};
    for (double rs : rowSum)
        if (!(rs >= kSmallestRowSum && rs <= kLargestRowSum))
            return 0;
    const double bound = rowSum[0] * rowSum[1] * (rowSum[2] * rowSum[3]);
    if (!(std::fabs(det) >= kCofactorPrecision * bound))
        return 0;
    // Each element (i, j) of the inverse is a cofactor, at most the product
    // of the magnitude sums of the rows other than j, over the determinant:
    // so it is at most 1 / (kCofactorPrecision · rowSum[j]), and the
    // condition LUInverse measures, ‖D·M‖ · ‖M⁻¹·D⁻¹‖ with D⁻¹ the rows'
    // largest elements, is at most 4 · 4 / kCofactorPrecision. A matrix that
    // passed the test is therefore never one that LU would call singular.
    static_assert(16.0 / kCofactorPrecision <= kLUMaxCondition,
                  "the cofactor route must stay within LU's limit");

    // The adjugate by pairs of a row: its columns 0 and 1 come from rows 0
    // and 1 of m with the minors c, its columns 2 and 3 from rows 2 and 3
    // with the minors s. The lanes of p and q hold two rows of m, swapped;
    // the sign pattern of the cofactors is applied with the division by the
    // determinant.
    const Pair p0 = {r1[0], r0[0]}, p1 = {r1[1], r0[1]}, p2 = {h1[0], h0[0]}, p3 = {h1[1], h0[1]};
    const Pair q0 = {r3[0], r2[0]}, q1 = {r3[1], r2[1]}, q2 = {h3[0], h2[0]}, q3 = {h3[1], h2[1]};
    const Pair s01 = Low(sA), s02 = High(sA), s03 = Low(sB), s12 = High(sB), s13 = Low(sC), s23 = High(sC);
    const Pair c01 = Low(cA), c02 = High(cA), c03 = Low(cB), c12 = High(cB), c13 = Low(cC), c23 = High(cC);
    Pair b[8];
    b[0] = p1 * c23 - p2 * c13 + p3 * c12;
    b[1] = q1 * s23 - q2 * s13 + q3 * s12;
    b[2] = p0 * c23 - p2 * c03 + p3 * c02;
    b[3] = q0 * s23 - q2 * s03 + q3 * s02;
    b[4] = p0 * c13 - p1 * c03 + p3 * c01;
    b[5] = q0 * s13 - q1 * s03 + q3 * s01;
    b[6] = p0 * c12 - p1 * c02 + p2 * c01;
    b[7] = q0 * s12 - q1 * s02 + q2 * s01;

    const double scale = 1.0 / det;
    // Rows 0 and 2 of the inverse take the signs (+, −), rows 1 and 3 (−, +).
    const Pair plusMinus = {scale, -scale}, minusPlus = {-scale, scale};
    for (int k = 0; k < 8; ++k) {
        const Pair v = b[k] * ((k & 2) ? minusPlus : plusMinus);
        std::memcpy(out + 2 * k, &v, sizeof v);
    }
    return 1;
}

int Jacobi(int n, const double *in, double *values, double *vectors)
{
    double a[3][3], v[3][3], d[3], b[3], z[3];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            a[i][j] = in[i * n + j];
            v[i][j] = i == j ? 1.0 : 0.0;
        }
        b[i] = d[i] = a[i][i];
        z[i] = 0.0;
    }
    // Rotates the pair (x, y) of elements by the current Jacobi rotation.
    auto rotate = [](double &x, double &y, double s, double tau) {
        double g = x, h = y;
        x = g - s * (h + g * tau);
        y = h + s * (g - h * tau);
    };
    for (int sweep = 0; sweep < 50; ++sweep) {
        double sm = 0.0;
        for (int p = 0; p < n - 1; ++p)
            for (int q = p + 1; q < n; ++q)
                sm += std::fabs(a[p][q]);
        if (sm == 0.0) {
            for (int i = 0; i < n; ++i) {
                values[i] = d[i];
                for (int j = 0; j < n; ++j)
                    vectors[i * n + j] = v[i][j];
            }
            return 1;
        }
        double thresh = sweep < 3 ? 0.2 * sm / (n * n) : 0.0;
        for (int p = 0; p < n - 1; ++p) {
            for (int q = p + 1; q < n; ++q) {
                double g = 100.0 * std::fabs(a[p][q]);
                if (sweep > 3 && std::fabs(d[p]) + g == std::fabs(d[p]) &&
                    std::fabs(d[q]) + g == std::fabs(d[q])) {
                    a[p][q] = 0.0;
                } else if (std::fabs(a[p][q]) > thresh) {
                    double h = d[q] - d[p];
                    double t;
                    if (std::fabs(h) + g == std::fabs(h)) {
                        t = a[p][q] / h;
                    } else {
                        double theta = 0.5 * h / a[p][q];
                        t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                        if (theta < 0.0)
                            t = -t;
                    }
                    double c = 1.0 / std::sqrt(1.0 + t * t);
                    double s = t * c;
                    double tau = s / (1.0 + c);
                    h = t * a[p][q];
                    z[p] -= h;
                    z[q] += h;
                    d[p] -= h;
                    d[q] += h;
                    a[p][q] = 0.0;
                    for (int j = 0; j < p; ++j)
                        rotate(a[j][p], a[j][q], s, tau);
                    for (int j = p + 1; j < q; ++j)
                        rotate(a[p][j], a[j][q], s, tau);
                    for (int j = q + 1; j < n; ++j)
                        rotate(a[p][j], a[q][j], s, tau);
                    for (int j = 0; j < n; ++j)
                        rotate(v[j][p], v[j][q], s, tau);
                }
            }
        }
        for (int p = 0; p < n; ++p) {
            b[p] += z[p];
            d[p] = b[p];
            z[p] = 0.0;
        }
    }
    return 0;
}

namespace
{

double Det(int n, const double *m)
{
    if (n == 2)
        return m[0] * m[3] - m[2] * m[1];
    double a[3][3];
    std::memcpy(a, m, sizeof a);
    return Det3(a);
}

void Cross(const double *a, const double *b, double *c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

void Normalise(int n, double *v)
{
    double len = 0.0;
    for (int i = 0; i < n; ++i)
        len += v[i] * v[i];
    len = std::sqrt(len);
    if (len != 0.0)
        for (int i = 0; i < n; ++i)
            v[i] /= len;
}

// Completes the rows of x that `known` marks as missing so that x is
// orthonormal with determinant detR (±1). Rows of x that are known are unit
// rows orthogonal to each other.
void CompleteRows(int n, double *x, const bool *known, const double *r, double detR)
{
    int count = 0;
    for (int k = 0; k < n; ++k)
        count += known[k] ? 1 : 0;
    if (count == n)
        return;
    if (count == 0) {
        // Nothing is determined: x = r makes u = rᵀ · r the identity.
        for (int i = 0; i < n * n; ++i)
            x[i] = r[i];
        return;
    }
    if (n == 2) {
        if (!known[1]) {
            x[2] = -detR * x[1];
            x[3] = detR * x[0];
        } else {
            x[0] = detR * x[3];
            x[1] = -detR * x[2];
        }
        return;
    }
    if (count == 1) {
        // Only row a is known: b is any unit row normal to it (its cross
        // product with the axis it is least aligned with), c completes them.
        int a = known[0] ? 0 : (known[1] ? 1 : 2);
        int b = (a + 1) % 3, c = (a + 2) % 3;
        const double *xa = x + 3 * a;
        int axis = 0;
        for (int i = 1; i < 3; ++i)
            if (std::fabs(xa[i]) < std::fabs(xa[axis]))
                axis = i;
        double e[3] = {0.0, 0.0, 0.0};
        e[axis] = 1.0;
        Cross(xa, e, x + 3 * b);
        Normalise(3, x + 3 * b);
        Cross(x + 3 * a, x + 3 * b, x + 3 * c);
        for (int i = 0; i < 3; ++i)
            x[3 * c + i] *= detR;
        return;
    }
    // One row k is missing: the cyclic cross product of the other two, so
    // that det(x) = x_k · (x_k+1 × x_k+2) = detR.
    int k = known[0] ? (known[1] ? 2 : 1) : 0;
    Cross(x + 3 * ((k + 1) % 3), x + 3 * ((k + 2) % 3), x + 3 * k);
    Normalise(3, x + 3 * k);
    for (int i = 0; i < 3; ++i)
        x[3 * k + i] *= detR;
}

} // namespace

int Factor(int n, const double *m, double *s, double *r, double *u)
{
    // A = M · Mᵀ, symmetric and positive semi-definite.
    double a[9] = {};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += m[i * n + k] * m[j * n + k];
            a[i * n + j] = sum;
        }
    double lambda[3] = {}, v[9] = {};
    if (!Jacobi(n, a, lambda, v)) {
        for (int i = 0; i < n; ++i) {
            s[i] = 1.0;
            for (int j = 0; j < n; ++j)
                r[i * n + j] = u[i * n + j] = i == j ? 1.0 : 0.0;
        }
        return 0;
    }
    // r = Vᵀ: its rows are the eigenvectors.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            r[i * n + j] = v[j * n + i];
    double sign = Det(n, m) >= 0.0 ? 1.0 : -1.0;
    double smax = 0.0;
    for (int k = 0; k < n; ++k) {
        // Rounding can leave an eigenvalue of a singular M slightly negative.
        s[k] = lambda[k] > 0.0 ? sign * std::sqrt(lambda[k]) : 0.0;
        if (std::fabs(s[k]) > smax)
            smax = std::fabs(s[k]);
    }
    // x = diag(1/s) · r · M, then u = rᵀ · x. A scale at the rounding level of
    // the largest one (eigenvalues of M · Mᵀ carry an absolute error of about
    // 1e-16 of the largest, so their roots about 1e-8) does not determine its
    // row: such rows are completed to keep u a rotation instead of dividing
    // noise by noise (or by zero).
    double x[9];
    bool known[3];
    for (int k = 0; k < n; ++k) {
        known[k] = smax > 0.0 && std::fabs(s[k]) > 1e-7 * smax;
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += r[k * n + i] * m[i * n + j];
            x[k * n + j] = known[k] ? sum / s[k] : 0.0;
        }
    }
    CompleteRows(n, x, known, r, Det(n, r) >= 0.0 ? 1.0 : -1.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += r[k * n + i] * x[k * n + j];
            u[i * n + j] = sum;
        }
    return 1;
}

} // namespace LcLMatrixInternal

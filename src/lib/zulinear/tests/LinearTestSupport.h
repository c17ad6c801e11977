// Shared pieces of the zulinear tests: a recorder of the matrix code's posts,
// seeded random matrices, and an independent reference implementation in
// long double (Gauss-Jordan elimination, a cyclic Jacobi eigen solver and a
// Newton iteration for the polar decomposition) against which the library's
// cofactor/LU inverses, Jacobi solver and eigen-based factorisation are
// compared.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "error/LcUError.h"
#include "matrix/LcLMatrix.h"

namespace LinearTest
{

// Records every post made against the LcLMatrix component while alive.
class PostRecorder
{
public:
    struct Post
    {
        int severity;
        int id;
        std::string text;
    };

    PostRecorder()
    {
        Posts().clear();
        LcUError::SetHandler(&Record, -1, LcLMatrix::GetComponent(), -1);
    }
    ~PostRecorder() { LcUError::RemoveHandler(-1, LcLMatrix::GetComponent(), -1); }

    const std::vector<Post> &GetPosts() const { return Posts(); }
    void Clear() { Posts().clear(); }

private:
    static std::vector<Post> &Posts()
    {
        static std::vector<Post> posts;
        return posts;
    }
    static int Record(int severity, const LcUComponent *, int id, const void *, const char *text)
    {
        Posts().push_back({severity, id, text});
        return 1;
    }
};

// ---------------------------------------------------------------------------
// Reference linear algebra in long double, on n×n row-major arrays.
// ---------------------------------------------------------------------------

template <int N>
using RMat = std::array<std::array<long double, N>, N>;

template <int N, class M>
RMat<N> ToRef(const M &m)
{
    RMat<N> r;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            r[i][j] = m[i][j];
    return r;
}

template <int N>
RMat<N> RefIdentity()
{
    RMat<N> r{};
    for (int i = 0; i < N; ++i)
        r[i][i] = 1.0L;
    return r;
}

template <int N>
RMat<N> RefMul(const RMat<N> &a, const RMat<N> &b)
{
    RMat<N> c{};
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            for (int k = 0; k < N; ++k)
                c[i][j] += a[i][k] * b[k][j];
    return c;
}

template <int N>
RMat<N> RefTranspose(const RMat<N> &a)
{
    RMat<N> t;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            t[i][j] = a[j][i];
    return t;
}

template <int N>
long double RefNorm(const RMat<N> &a)
{
    long double s = 0.0L;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            s = std::max(s, std::fabs(a[i][j]));
    return s;
}

// Gauss-Jordan elimination with full pivoting. Returns false for an exactly
// singular matrix; det receives the determinant.
template <int N>
bool RefInverse(const RMat<N> &in, RMat<N> *out, long double *det)
{
    RMat<N> a = in;
    RMat<N> b = RefIdentity<N>();
    int colOf[N];
    for (int i = 0; i < N; ++i)
        colOf[i] = i;
    long double d = 1.0L;
    for (int k = 0; k < N; ++k) {
        int pr = k, pc = k;
        for (int i = k; i < N; ++i)
            for (int j = k; j < N; ++j)
                if (std::fabs(a[i][j]) > std::fabs(a[pr][pc])) {
                    pr = i;
                    pc = j;
                }
        if (a[pr][pc] == 0.0L) {
            *det = 0.0L;
            return false;
        }
        if (pr != k) {
            std::swap(a[pr], a[k]);
            std::swap(b[pr], b[k]);
            d = -d;
        }
        if (pc != k) {
            for (int i = 0; i < N; ++i)
                std::swap(a[i][pc], a[i][k]);
            std::swap(colOf[pc], colOf[k]);
            d = -d;
        }
        long double p = a[k][k];
        d *= p;
        for (int j = 0; j < N; ++j) {
            a[k][j] /= p;
            b[k][j] /= p;
        }
        for (int i = 0; i < N; ++i) {
            if (i == k)
                continue;
            long double f = a[i][k];
            if (f == 0.0L)
                continue;
            for (int j = 0; j < N; ++j) {
                a[i][j] -= f * a[k][j];
                b[i][j] -= f * b[k][j];
            }
        }
    }
    // Column swaps of A are row swaps of the inverse.
    RMat<N> r;
    for (int i = 0; i < N; ++i)
        r[colOf[i]] = b[i];
    *out = r;
    *det = d;
    return true;
}

// Cyclic Jacobi on a symmetric matrix with the rotation angle from atan2;
// values sorted ascending, vectors[k] the unit eigenvector of values[k].
template <int N>
void RefEigen(const RMat<N> &in, std::array<long double, N> *values,
              std::array<std::array<long double, N>, N> *vectors)
{
    RMat<N> a = in;
    RMat<N> v = RefIdentity<N>();
    for (int sweep = 0; sweep < 100; ++sweep) {
        long double off = 0.0L, diag = 0.0L;
        for (int p = 0; p < N; ++p) {
            diag += a[p][p] * a[p][p];
            for (int q = p + 1; q < N; ++q)
                off += a[p][q] * a[p][q];
        }
        if (off <= 1e-44L * diag)
            break;
        for (int p = 0; p < N; ++p) {
            for (int q = p + 1; q < N; ++q) {
                if (a[p][q] == 0.0L)
                    continue;
                long double phi = 0.5L * std::atan2(2.0L * a[p][q], a[q][q] - a[p][p]);
                long double c = std::cos(phi), s = std::sin(phi);
                // A' = Jᵀ A J with J the rotation in the (p, q) plane.
                for (int k = 0; k < N; ++k) {
                    long double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < N; ++k) {
                    long double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < N; ++k) {
                    long double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    std::array<int, N> order;
    for (int i = 0; i < N; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](int x, int y) { return a[x][x] < a[y][y]; });
    for (int k = 0; k < N; ++k) {
        (*values)[k] = a[order[k]][order[k]];
        for (int i = 0; i < N; ++i)
            (*vectors)[k][i] = v[i][order[k]];
    }
}

// The orthogonal polar factor Q of a non-singular M (M = P · Q with P
// symmetric positive definite) by the Newton iteration Q ← (Q + Q⁻ᵀ) / 2.
template <int N>
RMat<N> RefPolarOrthogonal(const RMat<N> &m)
{
    RMat<N> q = m;
    for (int it = 0; it < 100; ++it) {
        RMat<N> inv;
        long double det;
        if (!RefInverse<N>(q, &inv, &det))
            break;
        RMat<N> next;
        long double diff = 0.0L;
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j) {
                next[i][j] = 0.5L * (q[i][j] + inv[j][i]);
                diff = std::max(diff, std::fabs(next[i][j] - q[i][j]));
            }
        q = next;
        if (diff < 1e-18L)
            break;
    }
    return q;
}

// ---------------------------------------------------------------------------
// Seeded random matrices.
// ---------------------------------------------------------------------------

class Random
{
public:
    explicit Random(unsigned seed) : m_gen(seed) {}

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_gen); }

    template <int N>
    RMat<N> Matrix(double lo = -10.0, double hi = 10.0)
    {
        RMat<N> m;
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j)
                m[i][j] = Uniform(lo, hi);
        return m;
    }

    // A random orthogonal matrix by Gram-Schmidt of a random one, with the
    // determinant +1.
    template <int N>
    RMat<N> Rotation()
    {
        RMat<N> m;
        for (;;) {
            m = Matrix<N>(-1.0, 1.0);
            bool ok = true;
            for (int i = 0; i < N && ok; ++i) {
                for (int k = 0; k < i; ++k) {
                    long double d = 0.0L;
                    for (int j = 0; j < N; ++j)
                        d += m[i][j] * m[k][j];
                    for (int j = 0; j < N; ++j)
                        m[i][j] -= d * m[k][j];
                }
                long double len = 0.0L;
                for (int j = 0; j < N; ++j)
                    len += m[i][j] * m[i][j];
                len = std::sqrt(len);
                if (len < 1e-3L)
                    ok = false;
                else
                    for (int j = 0; j < N; ++j)
                        m[i][j] /= len;
            }
            if (!ok)
                continue;
            long double det;
            RMat<N> inv;
            RefInverse<N>(m, &inv, &det);
            if (det < 0.0L)
                for (int j = 0; j < N; ++j)
                    m[0][j] = -m[0][j];
            return m;
        }
    }

    // U · diag(σ) · V with σ spread from 1 down to 1/condition.
    template <int N>
    RMat<N> Conditioned(double condition)
    {
        RMat<N> s{};
        for (int i = 0; i < N; ++i)
            s[i][i] = std::pow(condition, -double(i) / (N - 1));
        return RefMul<N>(RefMul<N>(Rotation<N>(), s), Rotation<N>());
    }

private:
    std::mt19937_64 m_gen;
};

// Rounds a reference matrix to doubles in a library matrix.
template <int N, class M>
M FromRef(const RMat<N> &r)
{
    M m;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            m[i][j] = double(r[i][j]);
    return m;
}

// Largest element-wise difference between a library matrix and a reference.
template <int N, class M>
long double MaxDiff(const M &m, const RMat<N> &r)
{
    long double d = 0.0L;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            d = std::max(d, std::fabs((long double)m[i][j] - r[i][j]));
    return d;
}

} // namespace LinearTest

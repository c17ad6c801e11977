/*
 * Stores a tensor-product surface as a pole grid with one knot array per direction, and evaluates
 * it as basis-weighted sums of four-component weighted poles. Evaluation checks that the arrays
 * agree in size, clamps the parameters, finds the knot span in each direction, computes the basis
 * values there and sums the poles that span touches. Poles, knots and degrees can be set in
 * separate steps, so the surface may be inconsistent in between; evaluation then gives the origin
 * and zero derivatives. The degree setters size the basis and scratch arrays that evaluation
 * writes to.
 */
#include "surface/LcOgBSplineSurface.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "surface/LcOgSplitPoint.h"
#include "vector/LcLVec.h"

namespace
{

// One more than MaxDegree(), since degree p has p + 1 non-zero basis values. It sizes the stack
// arrays of D1 and BasisFunsD1, so the two limits must change together.
const int kMaxOrder = 26;

// The p + 1 non-zero basis functions of degree p on the span (the standard
// triangular recurrence). A zero denominator, which only an empty parameter
// range produces, contributes nothing instead of 0/0.
void BasisRecurrence(int span, double u, int p, const double *knots, double *n, double *left, double *right)
{
    // Worked case: knots {0,0,0,1,1,1}, p = 2, span 2, u = 0.25 gives n = {0.75, 0.25} after j = 1
    // and {0.5625, 0.375, 0.0625} after j = 2, which sum to 1. Entry 0 of left and right is never
    // used, so both need p + 1 elements.
    n[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - knots[span + 1 - j];
        right[j] = knots[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            double den = right[r + 1] + left[j - r];
            double temp = den != 0.0 ? n[r] / den : 0.0;
            n[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        n[j] = saved;
    }
}

} // namespace

// The member initialisers have already set the pointers to null, so the assignment can free the
// old arrays as it does for any other target.
LcOgBSplineSurface::LcOgBSplineSurface(const LcOgBSplineSurface &other) : LcOgBoundedSurface(other)
{
    *this = other;
}

LcOgBSplineSurface &LcOgBSplineSurface::operator=(const LcOgBSplineSurface &other)
{
    // Without this test, self-assignment would free the very arrays it is about to copy from.
    if (this == &other)
        return *this;
    LcOgBoundedSurface::operator=(other);
    DeallocMemory(63);
    // DeallocMemory leaves the degrees alone, and the setters below are skipped when the other
    // degree is 0, so an old degree would otherwise remain without its basis array.
    m_p = m_q = 0;
    m_grid = other.m_grid;
    if (other.m_u_knots && SetNumUKnots(other.m_nu_knots))
        std::copy(other.m_u_knots, other.m_u_knots + m_nu_knots, m_u_knots);
    if (other.m_v_knots && SetNumVKnots(other.m_nv_knots))
        std::copy(other.m_v_knots, other.m_v_knots + m_nv_knots, m_v_knots);
    if (other.m_p)
        SetUDegree(other.m_p);
    if (other.m_q)
        SetVDegree(other.m_q);
    return *this;
}

LcOgBSplineSurface::~LcOgBSplineSurface()
{
    DeallocMemory(63);
}

// Each bit of parts frees one group, and 63 frees all six. Pointers become null and knot counts 0
// together, which is what the evaluation check and Bounds look at. The degrees are not reset;
// callers that drop basis or scratch arrays must store them again.
void LcOgBSplineSurface::DeallocMemory(int parts)
{
    if (parts & 1)
        m_grid.Free();
    if (parts & 2) {
        delete[] m_u_knots;
        m_u_knots = nullptr;
        m_nu_knots = 0;
    }
    if (parts & 4) {
        delete[] m_v_knots;
        m_v_knots = nullptr;
        m_nv_knots = 0;
    }
    if (parts & 8) {
        delete[] m_left;
        delete[] m_right;
        m_left = m_right = nullptr;
    }
    if (parts & 16) {
        delete[] m_u_basis;
        m_u_basis = nullptr;
    }
    if (parts & 32) {
        delete[] m_v_basis;
        m_v_basis = nullptr;
    }
}

int LcOgBSplineSurface::SetNumPoles(int nu, int nv)
{
    return m_grid.SetNumPoles(nu, nv);
}

// The old knots are gone even when this fails. A return of 0 means either failure or n = 0, and
// the new knots start at 0.0.
int LcOgBSplineSurface::SetNumUKnots(int n)
{
    DeallocMemory(2);
    if (n < 0)
        return 0;
    // At least one element is allocated, so an empty knot array still has a non-null pointer.
    m_u_knots = new (std::nothrow) double[n > 0 ? n : 1];
    if (!m_u_knots)
        return 0;
    std::fill(m_u_knots, m_u_knots + n, 0.0);
    m_nu_knots = n;
    return n;
}

int LcOgBSplineSurface::SetNumVKnots(int n)
{
    DeallocMemory(4);
    if (n < 0)
        return 0;
    m_v_knots = new (std::nothrow) double[n > 0 ? n : 1];
    if (!m_v_knots)
        return 0;
    std::fill(m_v_knots, m_v_knots + n, 0.0);
    m_nv_knots = n;
    return n;
}

int LcOgBSplineSurface::AllocScratch()
{
    // Both directions share the scratch arrays, so they are sized for the larger degree: degrees 2
    // and 5 need 6 elements.
    int size = std::max(m_p, m_q) + 1;
    DeallocMemory(8);
    m_left = new (std::nothrow) double[size];
    m_right = new (std::nothrow) double[size];
    if (!m_left || !m_right) {
        DeallocMemory(8);
        return 0;
    }
    return 1;
}

// Replaces the U basis array and enlarges the scratch arrays when needed, storing 0 if either
// allocation fails. A rejected degree still frees the old basis array and overwrites the old
// degree.
int LcOgBSplineSurface::SetUDegree(int p)
{
    if (p < 1 || p > MaxDegree())
        p = 0;
    DeallocMemory(16);
    m_u_basis = new (std::nothrow) double[p + 1];
    // If m_q is at least p, existing scratch arrays already hold enough elements for both
    // directions and are kept.
    int grow = m_q < p || !m_left;
    // The degree must be stored before AllocScratch runs, because that sizes its arrays from m_p
    // and m_q.
    m_p = m_u_basis ? p : 0;
    if (grow && !AllocScratch())
        m_p = 0;
    return m_p;
}

int LcOgBSplineSurface::SetVDegree(int q)
{
    if (q < 1 || q > MaxDegree())
        q = 0;
    DeallocMemory(32);
    m_v_basis = new (std::nothrow) double[q + 1];
    int grow = m_p < q || !m_left;
    m_q = m_v_basis ? q : 0;
    if (grow && !AllocScratch())
        m_q = 0;
    return m_q;
}

// Works on the surface itself rather than on a temporary, so a return of 0 can leave it partly
// overwritten, for example with new knots but without the new poles.
int LcOgBSplineSurface::ConstructFromArrays(int nu, int nv, const LcLPos3f *poles, const double *weights,
                                            int nUKnots, int nVKnots, const double *uKnots,
                                            const double *vKnots, int p, int q)
{
    if (!SetNumPoles(nu, nv))
        return 0;
    if (weights)
        std::copy(weights, weights + nu * nv, m_grid.m_weights);
    if (!SetNumUKnots(nUKnots) || !SetNumVKnots(nVKnots))
        return 0;
    if (!uKnots || !vKnots)
        return 0;
    std::copy(uKnots, uKnots + nUKnots, m_u_knots);
    std::copy(vKnots, vKnots + nVKnots, m_v_knots);
    if (!SetUDegree(p) || !SetVDegree(q))
        return 0;
    // The weights, knots and degrees are in place by now, so they are checked before any pole is
    // stored.
    if (!IsValid() || !poles)
        return 0;
    for (int k = 0; k < nu * nv; ++k) {
        m_grid.m_poles[k] = poles[k];
        // The weighted pole depends on both the pole and its weight, so it is refreshed after both
        // are set.
        m_grid.UpdateWeighted(k);
    }
    return 1;
}

void LcOgBSplineSurface::SetPole(int i, int j, const LcLPos3f &p)
{
    m_grid.SetPole(i, j, p);
}

void LcOgBSplineSurface::SetWeight(int i, int j, double w)
{
    m_grid.SetWeight(i, j, w);
}

int LcOgBSplineSurface::IsRational() const
{
    return m_grid.IsRational();
}

void LcOgBSplineSurface::MakeNonRational()
{
    m_grid.MakeNonRational();
}

int LcOgBSplineSurface::IsValid() const
{
    if (m_grid.m_nu <= 1 || m_grid.m_nv <= 1 || !m_grid.IsPresent() || !m_grid.WeightsPositive())
        return 0;
    if (!m_u_knots || !m_v_knots)
        return 0;
    if (m_p <= 0 || m_p > MaxDegree() || m_q <= 0 || m_q > MaxDegree())
        return 0;
    // Knots must number poles + degree + 1: 4 poles of degree 3 need 8 knots.
    if (m_nu_knots - m_p != m_grid.m_nu + 1 || m_nv_knots - m_q != m_grid.m_nv + 1)
        return 0;
    for (int i = 1; i < m_nu_knots; ++i)
        if (m_u_knots[i] < m_u_knots[i - 1])
            return 0;
    for (int i = 1; i < m_nv_knots; ++i)
        if (m_v_knots[i] < m_v_knots[i - 1])
            return 0;
    return 1;
}

int LcOgBSplineSurface::FindSpan(int n, int p, double u, const double *knots)
{
    // The end of the range lies in no half-open span, so it is assigned to the last one, as is a
    // parameter within m_resop of it.
    if (std::fabs(u - knots[n + 1]) < LcLVec::m_resop)
        return n;
    // Only parameters inside [knots[p], knots[n + 1]) reach the search; one
    // outside it (or NaN) would never satisfy the loop's test.
    if (!(u > knots[p]))
        u = knots[p];
    if (!(u < knots[n + 1]))
        return n;
    // Bisection, which relies on non-decreasing knots. With {0,0,0,1,2,2,2}, p = 2, n = 3 and u =
    // 0.5, mid starts at 3, high drops to 3, and mid = 2 satisfies 0 <= 0.5 < 1.
    int low = p, high = n + 1;
    int mid = (low + high) / 2;
    while (!(knots[mid] <= u && u < knots[mid + 1])) {
        if (u < knots[mid])
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

void LcOgBSplineSurface::BasisFuns(int span, double u, int p, const double *knots, double *values) const
{
    BasisRecurrence(span, u, p, knots, values, m_left, m_right);
}

// Uses stack arrays instead of the member scratch. The second recurrence reuses left and right,
// whose contents are no longer needed once values is filled.
void LcOgBSplineSurface::BasisFunsD1(int span, double u, int p, const double *knots, double *values,
                                     double *ders) const
{
    double left[kMaxOrder], right[kMaxOrder], lower[kMaxOrder];
    BasisRecurrence(span, u, p, knots, values, left, right);
    // N'(i-p+r, p) = p (N(i-p+r, p-1) / (U[i+r] - U[i-p+r])
    //                   - N(i-p+r+1, p-1) / (U[i+r+1] - U[i-p+r+1])).
    BasisRecurrence(span, u, p - 1, knots, lower, left, right);
    // The first function has no left term and the last no right term. For knots {0,0,0,1,1,1}, p =
    // 2, u = 0.25, lower is {0.75, 0.25} and ders becomes {-1.5, 1, 0.5}, which sums to 0.
    for (int r = 0; r <= p; ++r) {
        double a = 0.0, b = 0.0;
        if (r >= 1) {
            double d = knots[span + r] - knots[span - p + r];
            a = d != 0.0 ? lower[r - 1] / d : 0.0;
        }
        if (r <= p - 1) {
            double d = knots[span + r + 1] - knots[span - p + r + 1];
            b = d != 0.0 ? lower[r] / d : 0.0;
        }
        ders[r] = p * (a - b);
    }
}

double LcOgBSplineSurface::ClampU(double u) const
{
    double lo = m_u_knots[m_p], hi = m_u_knots[m_nu_knots - m_p - 1];
    // The negated comparison also sends NaN to the lower end. For knots {0,0,0,1,2,2,2} and p = 2
    // the range is 0 to 2.
    return !(u >= lo) ? lo : (u > hi ? hi : u);
}

double LcOgBSplineSurface::ClampV(double v) const
{
    double lo = m_v_knots[m_q], hi = m_v_knots[m_nv_knots - m_q - 1];
    return !(v >= lo) ? lo : (v > hi ? hi : v);
}

// Sums along U within each of the q + 1 rows, then combines the rows along V. The result is still
// in weighted form; PointOf turns it into a position.
LcLHVec3f LcOgBSplineSurface::WeightedPointOnSurface(int nuMinus1, int p, const double *uKnots, int nvMinus1,
                                                     int q, const double *vKnots, double u, double v) const
{
    int su = FindSpan(nuMinus1, p, u, uKnots);
    BasisFuns(su, u, p, uKnots, m_u_basis);
    int sv = FindSpan(nvMinus1, q, v, vKnots);
    BasisFuns(sv, v, q, vKnots, m_v_basis);
    LcLHVec3f result(0.0, 0.0, 0.0, 0.0);
    for (int l = 0; l <= q; ++l) {
        LcLHVec3f temp(0.0, 0.0, 0.0, 0.0);
        // U runs fastest in the grid, so a row is m_nu poles long. The span touches columns su - p
        // to su and rows sv - q to sv.
        const LcLHVec3f *row = m_grid.m_wpoles + (sv - q + l) * m_grid.m_nu + (su - p);
        for (int k = 0; k <= p; ++k)
            for (int c = 0; c < 4; ++c)
                temp[c] += m_u_basis[k] * row[k][c];
        for (int c = 0; c < 4; ++c)
            result[c] += m_v_basis[l] * temp[c];
    }
    return result;
}

// The arrays are consistent enough to evaluate without reading outside them.
#define LC_BSPLINE_CAN_EVALUATE()                                                                            \
    (m_grid.m_wpoles && m_u_knots && m_v_knots && m_u_basis && m_v_basis && m_left && m_p > 0 && m_q > 0 &&  \
     m_nu_knots == m_grid.m_nu + m_p + 1 && m_nv_knots == m_grid.m_nv + m_q + 1)

LcLPos3f LcOgBSplineSurface::Value(double u, double v) const
{
    if (!LC_BSPLINE_CAN_EVALUATE())
        return LcLPos3f(0.0, 0.0, 0.0);
    LcLHVec3f h = WeightedPointOnSurface(m_grid.m_nu - 1, m_p, m_u_knots, m_grid.m_nv - 1, m_q, m_v_knots,
                                         ClampU(u), ClampV(v));
    return LcOgSurfacePoleGrid::PointOf(h);
}

void LcOgBSplineSurface::D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const
{
    *p = Value(u, v);
    du->MakeZero();
    dv->MakeZero();
    // Must come before the clamping, which reads the knot arrays through the degrees.
    if (!LC_BSPLINE_CAN_EVALUATE())
        return;
    u = ClampU(u);
    v = ClampV(v);
    double nu[kMaxOrder], dnu[kMaxOrder], nv[kMaxOrder], dnv[kMaxOrder];
    int su = FindSpan(m_grid.m_nu - 1, m_p, u, m_u_knots);
    int sv = FindSpan(m_grid.m_nv - 1, m_q, v, m_v_knots);
    BasisFunsD1(su, u, m_p, m_u_knots, nu, dnu);
    BasisFunsD1(sv, v, m_q, m_v_knots, nv, dnv);
    LcLHVec3f h(0.0, 0.0, 0.0, 0.0), hu(0.0, 0.0, 0.0, 0.0), hv(0.0, 0.0, 0.0, 0.0);
    for (int l = 0; l <= m_q; ++l) {
        const LcLHVec3f *row = m_grid.m_wpoles + (sv - m_q + l) * m_grid.m_nu + (su - m_p);
        for (int k = 0; k <= m_p; ++k)
            for (int c = 0; c < 4; ++c) {
                double w = row[k][c];
                // Each derivative replaces the basis values of its own direction only. The
                // weighted sum h is kept too, because the derivative of a quotient needs it.
                h[c] += nu[k] * nv[l] * w;
                hu[c] += dnu[k] * nv[l] * w;
                hv[c] += nu[k] * dnv[l] * w;
            }
    }
    *du = LcOgSurfacePoleGrid::RationalDerivative(h, hu);
    *dv = LcOgSurfacePoleGrid::RationalDerivative(h, hv);
}

LcLPos2f LcOgBSplineSurface::Parameters(const LcLPos3f &p) const
{
    if (!IsValid())
        return LcLPos2f(0.0, 0.0);
    double u0, u1, v0, v1;
    Bounds(&u0, &u1, &v0, &v1);
    // Twice the larger pole count, held between 8 and 64: 10 by 6 poles give 20, 100 by 6 give 64.
    int n = std::min(64, std::max(8, 2 * std::max(m_grid.m_nu, m_grid.m_nv)));
    return InvertNumerically(p, u0, u1, v0, v1, n);
}

LtOgSplitAction LcOgBSplineSurface::SplitPoint(double uMin, double uMax, double vMin, double vMax,
                                               double *at) const
{
    return SplitLongerSide(uMin, uMax, vMin, vMax, at);
}

int LcOgBSplineSurface::InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const
{
    if (!IsValid())
        return 0;
    int count = 0;
    for (int dir = 0; dir < 2; ++dir) {
        const double *knots = dir == 0 ? m_u_knots : m_v_knots;
        int deg = dir == 0 ? m_p : m_q;
        int last = (dir == 0 ? m_nu_knots : m_nv_knots) - deg - 1;
        double prev = knots[deg];
        for (int i = deg + 1; i < last; ++i) {
            // A repeated knot is cut once and the range ends are not cut: {0,0,0,1,1,2,2,2} with
            // degree 2 yields a single cut at 1.
            if (knots[i] > prev && knots[i] < knots[last]) {
                LcOgSplitPoint *sp = new LcOgSplitPoint(dir == 0 ? 2 : 3, knots[i]);
                // On success the vector owns the split point; on failure it is still ours to
                // delete.
                if (points->PushBackOwn(sp))
                    ++count;
                else
                    delete sp;
                prev = knots[i];
            }
        }
    }
    return count;
}

void LcOgBSplineSurface::UReverse()
{
    if (!m_grid.m_poles || !m_u_knots)
        return;
    m_grid.UReverse();
    // Knots are mirrored about the middle of the array's range, which keeps them non-decreasing:
    // {0,0,0,1,3,3,3} has sum 3 and becomes {0,0,0,2,3,3,3}. Poles and knots must be reversed
    // together, so that the point at u moves to sum - u.
    double sum = m_u_knots[0] + m_u_knots[m_nu_knots - 1];
    std::reverse(m_u_knots, m_u_knots + m_nu_knots);
    for (int i = 0; i < m_nu_knots; ++i)
        m_u_knots[i] = sum - m_u_knots[i];
}

void LcOgBSplineSurface::VReverse()
{
    if (!m_grid.m_poles || !m_v_knots)
        return;
    m_grid.VReverse();
    double sum = m_v_knots[0] + m_v_knots[m_nv_knots - 1];
    std::reverse(m_v_knots, m_v_knots + m_nv_knots);
    for (int i = 0; i < m_nv_knots; ++i)
        m_v_knots[i] = sum - m_v_knots[i];
}

// Gives the same range that ClampU and ClampV use. A direction whose knots are missing or too few
// for its degree reports 0 to 0. The return value is 0 in every case, so it does not signal
// failure.
int LcOgBSplineSurface::Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const
{
    *uMin = *uMax = *vMin = *vMax = 0.0;
    if (m_u_knots && m_p >= 0 && m_nu_knots - m_p - 1 >= m_p) {
        *uMin = m_u_knots[m_p];
        *uMax = m_u_knots[m_nu_knots - m_p - 1];
    }
    if (m_v_knots && m_q >= 0 && m_nv_knots - m_q - 1 >= m_q) {
        *vMin = m_v_knots[m_q];
        *vMax = m_v_knots[m_nv_knots - m_q - 1];
    }
    return 0;
}

// Closedness is judged from the pole grid. SetPole and SetWeight do not update the two flags, so
// call this again after changing poles.
int LcOgBSplineSurface::ComputeIsClosed(int)
{
    return m_grid.ComputeIsClosed(&m_u_closed, &m_v_closed);
}

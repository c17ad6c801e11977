// LcOgBSplineLib: B-spline basis functions and knot vectors.
#include "bspline/LcOgBSplineLib.h"

#include <cmath>

#include "error/LcUError.h"
#include "vector/LcLVec.h"
#include "vector/LcLVec2f.h"

LcUComponent LcOgBSplineLib::m_component;

namespace
{

// MaxDegree() + 1, the number of basis functions that are non-zero in one span. It sizes the stack
// arrays of DersBasisFuns and CurvePoint, so the two values must change together.
const int kMaxOrder = 26;

// N(i, 0)(u): 1 on the half-open span [U[i], U[i + 1]).
inline double StepBasis(int i, double u, double const *U)
{
    // Half-open spans put a parameter on a knot into one span only. A repeated knot makes an empty
    // span, whose function is 0 everywhere.
    return (U[i] <= u && u < U[i + 1]) ? 1.0 : 0.0;
}

// One step of the triangular scheme: the degree-d value of function j from
// the degree d − 1 values of functions j and j + 1.
inline double RaiseDegree(int j, int d, double u, double const *U, double left, double right)
{
    // A positive lower-degree value implies a support of positive length, so the divisor is
    // positive whenever the division is carried out. With U = 0, 1, 2, j = 0, d = 1 and u = 0.25,
    // left is 1 and right is 0, giving 0.25.
    double a = left > 0.0 ? left * (u - U[j]) / (U[j + d] - U[j]) : 0.0;
    double b = right > 0.0 ? right * (U[j + d + 1] - u) / (U[j + d + 1] - U[j + 1]) : 0.0;
    return a + b;
}

} // namespace

void LcOgBSplineLib::Initialise()
{
    if (m_component.Initialise("LcOgBSplineLib", "zugeom bspline/LcOgBSplineLib.cpp"))
        LcUError::Initialise();
}

void LcOgBSplineLib::Terminate()
{
    if (m_component.Terminate())
        LcUError::Terminate();
}

int LcOgBSplineLib::IsInitialised()
{
    return m_component.IsInitialised();
}

double LcOgBSplineLib::Nip(int i, int p, double u, double const *U)
{
    // Each level calls itself twice, so the work doubles with every degree; Basis reaches the same
    // value without repeating evaluations.
    if (p == 0)
        return StepBasis(i, u, U);
    // The tests are on the lower-degree values, so that repeated knots (zero
    // differences) never produce 0/0.
    double left = Nip(i, p - 1, u, U);
    double right = Nip(i + 1, p - 1, u, U);
    return RaiseDegree(i, p, u, U, left, right);
}

double LcOgBSplineLib::Ndip(int i, int p, int k, double u, double const *U)
{
    if (k == 0)
        return Nip(i, p, u, U);
    // Degree and derivative order drop together, so an order above the degree ends here with 0.
    if (p == 0)
        return 0.0;
    double d1 = U[i + p] - U[i];
    double d2 = U[i + p + 1] - U[i + 1];
    // A zero knot difference belongs to a function that vanishes everywhere, so its term is left
    // out. With U = 0, 1, 2 and i = 0, the first derivative for p = 1 is 1 at u = 0.25 and -1 at u
    // = 1.5.
    double a = d1 > 0.0 ? Ndip(i, p - 1, k - 1, u, U) / d1 : 0.0;
    double b = d2 > 0.0 ? Ndip(i + 1, p - 1, k - 1, u, U) / d2 : 0.0;
    return p * (a - b);
}

double LcOgBSplineLib::Rip(int i, int p, double u, double const *U, int n, double const *W)
{
    if (n < 0)
        return 0.0;
    double sum = 0.0;
    for (int j = 0; j <= n; ++j)
        sum += Nip(j, p, u, U) * W[j];
    // The sum is 0 where all the functions vanish, for instance at a parameter outside their
    // supports.
    if (sum == 0.0)
        return 0.0;
    return Nip(i, p, u, U) * W[i] / sum;
}

double LcOgBSplineLib::Basis(int i, int p, double u, double const *U)
{
    // Indexed by the absolute function number, so the entries below i are allocated but never
    // used.
    double *n = new double[i + p + 1];
    for (int j = i; j <= i + p; ++j)
        n[j] = StepBasis(j, u, U);
    // Ascending j reads n[j + 1] before it is overwritten, which lets one array serve all degrees.
    // For p = 2 the three step values become two, then one.
    for (int d = 1; d <= p; ++d)
        for (int j = i; j <= i + p - d; ++j)
            n[j] = RaiseDegree(j, d, u, U, n[j], n[j + 1]);
    double result = n[i];
    delete[] n;
    return result;
}

void LcOgBSplineLib::AllBasis(int p, double u, int m, double const *U, double *N)
{
    double *n = new double[m];
    for (int j = 0; j < m; ++j)
        n[j] = StepBasis(j, u, U);
    for (int d = 1; d <= p; ++d)
        for (int j = 0; j < m - d; ++j)
            n[j] = RaiseDegree(j, d, u, U, n[j], n[j + 1]);
    // The last knot lies in no half-open span; at the end of a clamped
    // vector the last function is 1 there.
    if (u >= U[m])
        n[m - p - 1] = 1.0;
    // Each degree uses up one entry: m = 7 and p = 3 turn seven step values into four functions,
    // so N needs room for four.
    for (int j = 0; j < m - p; ++j)
        N[j] = n[j];
    delete[] n;
}

int LcOgBSplineLib::CountMults(int n, int *mults)
{
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += mults[i];
    return sum;
}

// The caller sizes flat, with CountMults giving the length: knots 0, 1 with multiplicities 3, 3
// write 0, 0, 0, 1, 1, 1 and return 6.
int LcOgBSplineLib::GenerateFlatKnotVector(int n, double const *knots, int const *mults, double *flat)
{
    int written = 0;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < mults[i]; ++k)
            flat[written++] = knots[i];
    return written;
}

int LcOgBSplineLib::CompressFlatKnotVector(int m, double const *flat, double **knots, int **mults)
{
    // At most m + 1 distinct knots; gather, then copy to arrays of the size found.
    double *k = new double[m + 1];
    int *c = new int[m + 1];
    int count = 1;
    k[0] = flat[0];
    c[0] = 1;
    for (int i = 1; i <= m; ++i) {
        // Equality is exact, so knots that differ by rounding stay distinct. Only the last knot
        // gathered is compared, which relies on sorted input: 0, 0, 0, 1, 2, 2, 2 gives knots 0,
        // 1, 2 with multiplicities 3, 1, 3.
        if (flat[i] == k[count - 1]) {
            ++c[count - 1];
        } else {
            k[count] = flat[i];
            c[count] = 1;
            ++count;
        }
    }
    *knots = new double[count];
    *mults = new int[count];
    for (int i = 0; i < count; ++i) {
        (*knots)[i] = k[i];
        (*mults)[i] = c[i];
    }
    delete[] k;
    delete[] c;
    return count;
}

int LcOgBSplineLib::MakePeriodicKnotVector(int m, double **U)
{
    *U = new double[m + 1];
    for (int i = 0; i <= m; ++i)
        (*U)[i] = i;
    return m + 1;
}

int LcOgBSplineLib::MakeOpenUniformKnotVector(int m, int k, double **U)
{
    *U = new double[m + 1];
    double value = 0.0;
    for (int i = 0; i <= m; ++i) {
        (*U)[i] = value;
        // Holding the value outside this index range repeats the first and last knots k times: m =
        // 6 and k = 3 give 0, 0, 0, 1, 2, 2, 2.
        if (k - 1 <= i && i <= m - k)
            value += 1.0;
    }
    return m + 1;
}

int LcOgBSplineLib::MakeOpenNonUniformKnotVector(int m, int k, int n, LcLPos2f const *P, double **U)
{
    double *chord = new double[n > 0 ? n : 1];
    double total = 0.0;
    for (int j = 0; j < n; ++j) {
        chord[j] = (P[j + 1] - P[j]).Length();
        total += chord[j];
    }
    double s = n - k + 2;
    *U = new double[m + 1];
    for (int i = 0; i <= m; ++i) {
        if (i < k) {
            (*U)[i] = 0.0;
        } else if (i <= n) {
            // Interior knot i takes the first a chords plus the fraction a / s of the next, scaled
            // so that the full length maps to s. For n = 4, k = 3 and equal chords, s is 3 and the
            // interior knots are 1 and 2. With k ≥ 2, a stays at or below n − 1, inside chord.
            int a = i - k + 1;
            double sum = 0.0;
            for (int j = 0; j < a; ++j)
                sum += chord[j];
            (*U)[i] = s * (sum + a * chord[a] / s) / total;
        } else {
            (*U)[i] = s;
        }
    }
    delete[] chord;
    return m + 1;
}

int LcOgBSplineLib::FindSpan(int p, int m, double const *U, double u)
{
    // At least p + 1 basis functions are required, or the parameter range has no span.
    if (p < 0 || m - p <= p)
        return -1;
    double lo = U[p], hi = U[m - p];
    // Written so that a NaN parameter fails too.
    if (!(hi > lo) || !(u >= lo && u <= hi))
        return -1;
    if (u == hi) {
        // The closing end belongs to the last non-empty span.
        for (int s = m - p - 1; s >= p; --s)
            if (U[s] < U[s + 1])
                return s;
        return -1;
    }
    // The search keeps U[low] ≤ u < U[high]. On a repeated knot low moves to its last copy, so the
    // span found is not empty.
    int low = p, high = m - p;
    while (high - low > 1) {
        int mid = low + (high - low) / 2;
        if (u < U[mid])
            high = mid;
        else
            low = mid;
    }
    // An unordered knot vector can leave a span that does not hold u.
    if (!(U[low] <= u && u < U[low + 1]))
        return -1;
    return low;
}

// Span s must be non-empty, as FindSpan returns it: each divisor is a knot difference that covers
// it. The caller provides (n + 1) * (p + 1) doubles in ders.
void LcOgBSplineLib::DersBasisFuns(int s, int p, double u, double const *U, int n, double *ders)
{
    double ndu[kMaxOrder][kMaxOrder];
    double left[kMaxOrder], right[kMaxOrder];
    double a[2][kMaxOrder];

    // Basis values (upper triangle) and knot differences (lower triangle).
    ndu[0][0] = 1.0;
    // Column j holds the degree-j values, built from column j − 1; saved carries the part that
    // belongs to the next function. For U = 0, 0, 1, 1, s = 1, p = 1 and u = 0.25 the values are
    // 0.75 and 0.25.
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[s + 1 - j];
        right[j] = U[s + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j)
        ders[j] = ndu[j][p];
    for (int k = 1; k <= n; ++k)
        for (int j = 0; j <= p; ++j)
            ders[k * (p + 1) + j] = 0.0;

    int top = n < p ? n : p;
    // For function r, the two rows of a hold the coefficients that express its derivative through
    // functions of degree p − k. Row s1 is the previous order and s2 the one being built; they
    // swap after each k.
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= top; ++k) {
            double d = 0.0;
            int rk = r - k, pk = p - k;
            if (r >= k) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                d = a[s2][0] * ndu[rk][pk];
            }
            // These bounds keep rk + j within 0 to pk, the lower-degree functions that exist in
            // this span. The first and last coefficients are handled by the separate tests around
            // the loop.
            int j1 = rk >= -1 ? 1 : -rk;
            int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
                d += a[s2][k] * ndu[r][pk];
            }
            ders[k * (p + 1) + r] = d;
            int t = s1;
            s1 = s2;
            s2 = t;
        }
    }
    // The recurrence above leaves out the factor p! / (p − k)!. For p = 3 the rows for k = 1, 2, 3
    // are multiplied by 3, 6 and 6.
    int factor = p;
    for (int k = 1; k <= top; ++k) {
        for (int j = 0; j <= p; ++j)
            ders[k * (p + 1) + j] *= factor;
        factor *= p - k;
    }
}

int LcOgBSplineLib::CurvePoint(int p, int numPoles, double const *U, int dim, double const *poles,
                               double const *W, double u, double *point, double *deriv)
{
    if (p < 0 || p > MaxDegree() || numPoles < p + 1 || dim < 1 || dim > 3 || !U || !poles)
        return 0;
    int m = numPoles + p;
    double lo = U[p], hi = U[m - p];
    if (!std::isfinite(u) || !(hi > lo))
        return 0;
    // A parameter that misses the range only by rounding is taken as the end.
    double tol = LcLVec::m_resnor * std::fmax(1.0, std::fmax(std::fabs(lo), std::fabs(hi)));
    if (u < lo && u >= lo - tol)
        u = lo;
    else if (u > hi && u <= hi + tol)
        u = hi;
    int s = FindSpan(p, m, U, u);
    if (s < 0)
        return 0;

    double ders[2 * kMaxOrder];
    DersBasisFuns(s, p, u, U, 1, ders);
    double a[3] = {0.0, 0.0, 0.0}, da[3] = {0.0, 0.0, 0.0};
    double w = 0.0, dw = 0.0;
    for (int j = 0; j <= p; ++j) {
        // FindSpan keeps s between p and numPoles − 1, so i is a valid pole index for every j.
        int i = s - p + j;
        double wi = W ? W[i] : 1.0;
        double n0 = ders[j] * wi, n1 = ders[p + 1 + j] * wi;
        w += n0;
        dw += n1;
        for (int c = 0; c < dim; ++c) {
            a[c] += n0 * poles[i * dim + c];
            da[c] += n1 * poles[i * dim + c];
        }
    }
    // The negated test also refuses a NaN weight sum. It comes before the first write, so a
    // failure leaves point and deriv untouched.
    if (!(w > 0.0) || !std::isfinite(w))
        return 0;
    for (int c = 0; c < dim; ++c) {
        double value = a[c] / w;
        if (point)
            point[c] = value;
        // Quotient rule for the weighted sum over w. In one dimension, poles 0 and 2 with weights
        // 1 and 3 on knots 0, 0, 1, 1 at u = 0.5 give a = 3, w = 2 and value 1.5, then (6 − 2 *
        // 1.5) / 2 = 1.5.
        if (deriv)
            deriv[c] = (da[c] - dw * value) / w;
    }
    return 1;
}

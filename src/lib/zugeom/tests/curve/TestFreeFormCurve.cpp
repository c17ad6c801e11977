// Free-form curves (model space and parameter space): construction limits,
// validity, evaluation through the B-spline basis against direct sums,
// failure outside the knot range, inversion, reversal, closure and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "curve/LcOgBSplineCurve.h"
#include "curve/LcOgBSplineCurve2d.h"
#include "curve/LcOgBezierCurve.h"
#include "curve/LcOgBezierCurve2d.h"
#include "curve/LcOgUIsocurve2d.h"
#include "curve/LcOgVIsocurve2d.h"

namespace
{

// Evaluates the curve classes and checks the results against values found another way: a direct
// Bernstein sum, the geometry of a circle, or the same curve read at a mirrored parameter. The
// helpers in the unnamed namespace supply that sum and a sample half circle; the tests build their
// own curves, so no state passes between them. Construction and evaluation report success through
// an int, and a refused curve must go on refusing when it is evaluated. Inversion is checked as a
// round trip, from parameter to point and back, with a looser tolerance than evaluation.
double Binomial(int n, int k)
{
    // Multiplying before dividing keeps every intermediate value a whole number: for n = 4, k = 2
    // the steps give 1 * 3 / 1 = 3, then 3 * 4 / 2 = 6.
    double r = 1.0;
    for (int i = 1; i <= k; ++i)
        r = r * (n - k + i) / i;
    return r;
}

// Bernstein form, written independently of the B-spline basis.
LcLPos3f Bernstein(const std::vector<LcLPos3f> &P, const std::vector<double> &W, double t)
{
    // The degree is one less than the number of poles. W must hold at least as many entries as P.
    int n = int(P.size()) - 1;
    double x = 0, y = 0, z = 0, w = 0;
    for (int i = 0; i <= n; ++i) {
        // std::pow(0, 0) is 1, so at t = 0 only the term i = 0 survives and at t = 1 only the last
        // one; the ends need no special case.
        double b = Binomial(n, i) * std::pow(t, i) * std::pow(1 - t, n - i) * W[i];
        x += b * P[i][0];
        y += b * P[i][1];
        z += b * P[i][2];
        w += b;
    }
    // Dividing by the summed weights projects back from homogeneous form. With positive weights w
    // cannot be zero for t in 0 .. 1.
    return LcLPos3f(x / w, y / w, z / w);
}

// The unit circle's first quadrant as a rational quadratic, twice: a full
// half circle in 5 poles with a double inner knot.
LcOgBSplineCurve *HalfCircle()
{
    // The middle weight of a 90 degree arc is cos 45 degrees. At t = 0.25 the first arc gives x =
    // (0.25 + 0.5 r) / (0.5 + 0.5 r) = 0.7071, which is on the circle.
    const double r = std::sqrt(0.5);
    const LcLPos3f P[] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0, 0}};
    const double W[] = {1, r, 1, r, 1};
    // Five poles of degree 2 need 5 + 2 + 1 = 8 knots. The triple end knots pin the curve to its
    // end poles, and the double 0.5 makes it pass through (0, 1, 0).
    const double U[] = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
    // The caller owns the result. The check below is EXPECT because ASSERT can only be used in a
    // function that returns void.
    auto *curve = new LcOgBSplineCurve;
    EXPECT_EQ(curve->ConstructFromArrays(5, P, W, 8, U, 2), 1);
    return curve;
}

} // namespace

TEST(FreeFormCurve, BezierConstructionLimitsAndValidity)
{
    LcOgBezierCurve curve;
    EXPECT_EQ(curve.IsClosed(), 0);
    EXPECT_EQ(curve.SetNumPoles(26), 26);
    EXPECT_EQ(curve.NumPoles(), 26);
    EXPECT_EQ(curve.IsValid(), 0); // buildable, but beyond the largest degree
    // A refused count also drops the poles already there: the number falls from 26 to 0 instead of
    // staying at 26.
    EXPECT_EQ(curve.SetNumPoles(27), 0);
    EXPECT_EQ(curve.NumPoles(), 0);
    EXPECT_EQ(curve.SetNumPoles(1), 0);
    EXPECT_EQ(curve.SetNumPoles(3), 3);
    for (int i = 0; i < 3; ++i)
        curve.SetPole(i, LcLPos3f(i, 0, 0));
    EXPECT_EQ(curve.IsValid(), 1);
    // A zero weight alone is enough to make an otherwise valid curve invalid.
    curve.SetWeight(1, 0.0);
    EXPECT_EQ(curve.IsValid(), 0);

    struct Case
    {
        double w[3];
        int rational;
    } cases[] = {{{1, 1, 1}, 0}, {{2, 2, 2}, 0}, {{1, 2, 1}, 1}};
    for (const Case &c : cases) {
        for (int i = 0; i < 3; ++i)
            curve.SetWeight(i, c.w[i]);
        EXPECT_EQ(curve.IsRational(), c.rational);
    }
    // The last case left the weights at 1, 2, 1, so the middle weight really has to change here.
    curve.MakeNonRational();
    EXPECT_EQ(curve.IsRational(), 0);
    EXPECT_EQ(curve.Weight(1), 1.0);
    double lo, hi;
    // The limits are filled in although the call returns 0, so the result must not be read as a
    // success flag.
    EXPECT_EQ(curve.Bounds(&lo, &hi), 0);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 1.0);
}

TEST(FreeFormCurve, BSplineValidityRules)
{
    const LcLPos3f P[] = {{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 1}};
    // Four poles of degree 3 need 4 + 3 + 1 = 8 knots; the same array announced as 7 long is
    // refused below.
    const double U8[] = {0, 0, 0, 0, 1, 1, 1, 1};
    // The step from 0.5 down to 0.4 breaks the rule that knots never decrease.
    const double Udown[] = {0, 0, 0, 0.5, 0.4, 1, 1, 1};
    LcOgBSplineCurve curve;
    EXPECT_EQ(curve.IsClosed(), 0);
    EXPECT_EQ(curve.ConstructFromArrays(4, P, nullptr, 8, U8, 3), 1);
    EXPECT_EQ(curve.IsValid(), 1);
    LcOgBSplineCurve seven;
    EXPECT_EQ(seven.ConstructFromArrays(4, P, nullptr, 7, U8, 3), 0);
    EXPECT_EQ(seven.IsValid(), 0);
    LcOgBSplineCurve unordered;
    EXPECT_EQ(unordered.ConstructFromArrays(4, P, nullptr, 8, Udown, 3), 0);
    EXPECT_EQ(unordered.SetDegree(26), 0);
    EXPECT_EQ(unordered.Degree(), 0);
    EXPECT_EQ(unordered.SetNumPoles(1), 0);
    // An invalid curve evaluates to nothing rather than to garbage.
    LcLPos3f p;
    LcLVec3f d;
    EXPECT_EQ(seven.D1(0.5, &p, &d), 0);
    EXPECT_EQ(unordered.D1(0.5, &p, &d), 0);
}

TEST(FreeFormCurve, BezierEvaluatesAsBernsteinSum)
{
    std::mt19937 rng(3);
    // Weights start at 0.3 to keep the denominator of the reference sum well away from zero.
    std::uniform_real_distribution<double> coord(-5, 5), weight(0.3, 2.5), param(0, 1);
    for (int n = 2; n <= 12; ++n) {
        std::vector<LcLPos3f> P(n);
        std::vector<double> W(n);
        for (int i = 0; i < n; ++i) {
            P[i] = LcLPos3f(coord(rng), coord(rng), coord(rng));
            W[i] = weight(rng);
        }
        LcOgBezierCurve curve;
        ASSERT_EQ(curve.ConstructFromArrays(n, P.data(), W.data()), 1);
        for (double t : {0.0, param(rng), param(rng), 1.0}) {
            LcLPos3f expected = Bernstein(P, W, t);
            LcLPos3f got = curve.Value(t);
            EXPECT_NEAR((got - expected).Length(), 0.0, 1e-10) << "n=" << n << " t=" << t;
        }
        // At an end a single pole remains and its weight cancels, so the curve must meet it
        // whatever the weights are.
        EXPECT_NEAR((curve.StartPoint() - P.front()).Length(), 0.0, 1e-12);
        EXPECT_NEAR((curve.EndPoint() - P.back()).Length(), 0.0, 1e-12);
    }
}

TEST(FreeFormCurve, RationalBSplineDrawsACircleAndInvertsIt)
{
    std::unique_ptr<LcOgBSplineCurve> curve(HalfCircle());
    // The step k = 25 lands on the double knot at 0.5, where the two arcs join.
    for (int k = 0; k <= 50; ++k) {
        double t = k / 50.0;
        LcLPos3f p;
        LcLVec3f d;
        ASSERT_EQ(curve->D1(t, &p, &d), 1);
        EXPECT_NEAR(p.Distance(), 1.0, 1e-14) << t;
        // The circle is centred on the origin, so the position vector of a point is also its
        // radius.
        EXPECT_NEAR(d.Dot(p.Vec()), 0.0, 1e-12) << t; // tangent ⟂ radius
        EXPECT_NEAR(curve->Parameter(p), t, 1e-8) << t;
    }
    EXPECT_EQ(curve->IsRational(), 1);
    EXPECT_EQ(curve->ComputeIsClosed(), 0);
}

TEST(FreeFormCurve, EvaluationOutsideTheKnotRangeFails)
{
    std::unique_ptr<LcOgBSplineCurve> curve(HalfCircle());
    const double inf = std::numeric_limits<double>::infinity();
    // NaN compares false with both limits, so a range test that only asks for "below" or "above"
    // would let it through.
    for (double t : {-0.001, 1.001, 1e300, -1e300, inf, -inf, std::nan("")}) {
        LcLPos3f p(5, 5, 5);
        LcLVec3f d;
        EXPECT_EQ(curve->D0(t, &p), 0) << t;
        EXPECT_EQ(curve->D1(t, &p, &d), 0) << t;
        // Value has no status to return, so failure shows up as the origin.
        EXPECT_TRUE(curve->Value(t).IsOrigin()) << t;
    }
    LcOgBSplineCurve2d curve2d;
    const LcLPos2f P[] = {{0, 0}, {1, 2}, {3, 0}};
    // The valid range comes from the knots, here 2 .. 5, and not from a fixed 0 .. 1.
    const double U[] = {2, 2, 2, 5, 5, 5};
    ASSERT_EQ(curve2d.ConstructFromArrays(3, P, nullptr, 6, U, 2), 1);
    LcLPos2f q;
    EXPECT_EQ(curve2d.D0(1.999, &q), 0);
    EXPECT_EQ(curve2d.D0(5.001, &q), 0);
    EXPECT_EQ(curve2d.D0(3.5, &q), 1);
    EXPECT_EQ(curve2d.Normal(9.0).IsZero(), true);
}

TEST(FreeFormCurve, ClosureComparesEndPointsByDistance)
{
    struct Case
    {
        double gap;
        // The closing tolerance lies somewhere between the gaps 1e-7 and 1e-5.
        int closed;
    } cases[] = {{1e-7, 1}, {1e-5, 0}, {0.0, 1}};
    for (const Case &c : cases) {
        const LcLPos3f P[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {c.gap, 0, 0}};
        LcOgBezierCurve curve;
        curve.ConstructFromArrays(4, P, nullptr);
        // IsClosed only reads a stored flag, which construction leaves at 0 even for coinciding
        // ends. ComputeIsClosed measures the gap and updates the flag.
        EXPECT_EQ(curve.IsClosed(), 0);
        EXPECT_EQ(curve.ComputeIsClosed(), c.closed) << c.gap;
        EXPECT_EQ(curve.IsClosed(), c.closed);
    }
}

TEST(FreeFormCurve, ReverseTransformAndCopy)
{
    std::unique_ptr<LcOgBSplineCurve> curve(HalfCircle());
    // Reverse works in place, so the reference copy has to be taken first.
    LcOgBSplineCurve original(*curve);
    curve->Reverse();
    // The knot range is 0 .. 1, so the reversed curve at t matches the original at 1 - t, for
    // example 0.2 against 0.8.
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0})
        EXPECT_NEAR((curve->Value(t) - original.Value(1.0 - t)).Length(), 0.0, 1e-14) << t;

    LcLAffine3f move;
    move.MakeTranslation(LcLVec3f(0, 0, 4));
    curve->Transform(move);
    EXPECT_NEAR(curve->Value(0.3)[2], 4.0, 1e-14);

    // Copies own their arrays: the original can go first.
    LcOgBSplineCurve copy(original);
    LcOgBSplineCurve assigned;
    assigned = original;
    curve.reset();
    EXPECT_NEAR(copy.Value(0.25).Distance(), 1.0, 1e-14);
    EXPECT_NEAR(assigned.Value(0.75).Distance(), 1.0, 1e-14);

    LcOgBezierCurve bezier;
    const LcLPos3f P[] = {{0, 0, 0}, {1, 2, 0}, {3, 3, 1}};
    bezier.ConstructFromArrays(3, P, nullptr);
    LcOgBezierCurve bezierCopy(bezier);
    bezier.Reverse();
    EXPECT_NEAR((bezier.Value(0.3) - bezierCopy.Value(0.7)).Length(), 0.0, 1e-14);
    EXPECT_NEAR(bezierCopy.Parameter(bezierCopy.Value(0.37)), 0.37, 1e-8);
}

TEST(FreeFormCurve, ParameterSpaceTwinsEvaluateInvertIntersectAndBound)
{
    // A cubic B-spline wave across u = 0 .. 4.
    const LcLPos2f P[] = {{0, 0}, {1, 2}, {2, -2}, {3, 2}, {4, 0}};
    // Five poles of degree 3 need 5 + 3 + 1 = 9 knots, which leaves one single inner knot.
    const double U[] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    LcOgBSplineCurve2d curve;
    ASSERT_EQ(curve.ConstructFromArrays(5, P, nullptr, 9, U, 3), 1);
    EXPECT_EQ(curve.Type(), LcOgCurve2d::eBSPLINE);
    EXPECT_NEAR((curve.StartPoint() - P[0]).Length(), 0.0, 1e-14);
    EXPECT_NEAR((curve.EndPoint() - P[4]).Length(), 0.0, 1e-14);

    for (double t : {0.05, 0.3, 0.5, 0.81}) {
        // The u values of the poles rise steadily, so the curve never meets itself and each point
        // has exactly one parameter.
        EXPECT_NEAR(curve.Parameter(curve.Value(t)), t, 1e-8);
        LcLPos2f p;
        LcLVec2f d;
        curve.D1(t, &p, &d);
        LcLUnitVec2f n = curve.Normal(t);
        EXPECT_NEAR(n.Dot(d), 0.0, 1e-12);
        // For d = (1, 0) a clockwise normal is (0, -1), and the cross product is -1.
        EXPECT_LT(d.Cross(n.Vec()), 0.0); // the normal is a clockwise turn
    }

    // The wave crosses v = 0 at both ends and in between; every
    // intersection lies on the isocurve and on the curve.
    LcUOwnPtrVector<LcOgIntersection> list;
    LcOgVIsocurve2d axis(0.0);
    int found = curve.Intersect(&axis, &list);
    // At t = 0.5 the curve is P1/4 + P2/2 + P3/4 = (2, 0), where it touches the axis. The test
    // asks for a minimum, not an exact count.
    EXPECT_GE(found, 3);
    ASSERT_EQ(list.Size(), found);
    for (int i = 0; i < found; ++i) {
        LcLPos2f p = curve.Value(list[i]->GetCurveParam());
        EXPECT_NEAR(p[1], 0.0, 1e-12);
        // Along a V-isocurve the running parameter is u, the first coordinate of the point.
        EXPECT_NEAR(list[i]->GetIsoParam(), p[0], 1e-9);
    }
    LcUOwnPtrVector<LcOgIntersection> across;
    LcOgUIsocurve2d u1(1.7);
    // Because u only increases along the curve, it meets u = 1.7 once.
    EXPECT_EQ(curve.Intersect(&u1, &across), 1);
    EXPECT_NEAR(curve.Value(across[0]->GetCurveParam())[0], 1.7, 1e-12);
    LcOgUIsocurve2d outside(9.0);
    EXPECT_EQ(curve.Intersect(&outside, &across), 0);

    // Bounds hold every point of the interval.
    LcLBox2f box = curve.SegmentBounds(0.2, 0.6);
    for (int k = 0; k <= 100; ++k) {
        LcLPos2f p = curve.Value(0.2 + 0.4 * k / 100.0);
        EXPECT_TRUE(box.Contains(p)) << k;
    }

    // Clone and split: a private copy and the middle of the interval.
    std::unique_ptr<LcOgCurve2d> clone(curve.Clone());
    ASSERT_TRUE(clone);
    // The zero tolerance demands the very same result, not just a close one.
    EXPECT_NEAR((clone->Value(0.4) - curve.Value(0.4)).Length(), 0.0, 0.0);
    // The clone starts with no references, and the unique_ptr is its only owner.
    EXPECT_EQ(clone->GetRefCount(), 0);
    EXPECT_EQ(curve.SplitPoint(0.2, 0.6), 0.4);

    // A curve lying along a V-isocurve reports the coincidence.
    const LcLPos2f flat[] = {{0, 1}, {1, 1}, {2, 1}};
    LcOgBezierCurve2d along;
    along.ConstructFromArrays(3, flat, nullptr);
    LcOgVIsocurve2d v1(1.0);
    LcUOwnPtrVector<LcOgIntersection> none;
    // -1 sets coincidence apart from 0, which means no intersection; no points are added to the
    // list.
    EXPECT_EQ(along.Intersect(&v1, &none), -1);
    EXPECT_EQ(none.Size(), 0);
    // Three poles do not count as linear even when they lie on one line; the two-pole segment
    // below does.
    EXPECT_EQ(along.IsLinear(), 0);
    LcOgBezierCurve2d segment;
    segment.ConstructFromArrays(2, flat, nullptr);
    EXPECT_EQ(segment.IsLinear(), 1);
    segment.Reverse();
    EXPECT_NEAR(segment.Value(0.0)[0], 1.0, 0.0);
}

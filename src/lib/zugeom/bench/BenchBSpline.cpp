// Curve evaluations per second: cubic B-spline curves (polynomial and
// rational) of a few hundred poles, a degree-7 Bezier curve and a circle, as
// the faceting code evaluates boundary curves; and the basis functions alone.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bspline/LcOgBSplineLib.h"
#include "curve/LcOgBSplineCurve.h"
#include "curve/LcOgBSplineCurve2d.h"
#include "curve/LcOgBezierCurve.h"
#include "curve/LcOgCircle.h"

namespace
{

// Builds the pole-based test curves from a fixed seed, so every run measures the same shape. The
// curve benchmarks prepare their curve outside the timed loop and pass it to Evaluate, which times
// the point and first derivative together; the basis-function and 2d parameter benchmarks have
// loops of their own. Weights come from the same generator as the poles, so a rational curve
// differs from the polynomial one in its poles as well, from the second pole on.
LcOgBSplineCurve MakeCurve(int numPoles, int degree, bool rational)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> coord(-10, 10), weight(0.5, 2.0);
    std::vector<LcLPos3f> poles(numPoles);
    std::vector<double> weights(numPoles, 1.0);
    for (int i = 0; i < numPoles; ++i) {
        poles[i] = LcLPos3f(coord(rng), coord(rng), coord(rng));
        if (rational)
            weights[i] = weight(rng);
    }
    double *knots = nullptr;
    // A B-spline needs poles + degree + 1 knots, 260 for 256 cubic poles. The first argument is
    // one less, 259, and the return value is used as the knot count.
    int numKnots = LcOgBSplineLib::MakeOpenUniformKnotVector(numPoles + degree, degree + 1, &knots);
    LcOgBSplineCurve curve;
    curve.ConstructFromArrays(numPoles, poles.data(), weights.data(), numKnots, knots, degree);
    delete[] knots;
    return curve;
}

std::vector<double> Params(const LcOgCurve &curve, int n)
{
    double lo, hi;
    curve.Bounds(&lo, &hi);
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> t(lo, hi);
    std::vector<double> params(n);
    for (double &p : params)
        p = t(rng);
    return params;
}

void Evaluate(benchmark::State &state, const LcOgCurve &curve)
{
    // The parameters are drawn before the loop, so random number generation is not part of the
    // measured time.
    std::vector<double> params = Params(curve, 4096);
    size_t i = 0;
    for (auto _ : state) {
        LcLPos3f p;
        LcLVec3f d;
        // The mask wraps the index, 4096 & 4095 being 0, and works only while the number of
        // parameters is a power of two that matches it.
        curve.D1(params[i++ & 4095], &p, &d);
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BSplineCurveD1(benchmark::State &state)
{
    LcOgBSplineCurve curve = MakeCurve(int(state.range(0)), 3, false);
    Evaluate(state, curve);
}

void BM_RationalBSplineCurveD1(benchmark::State &state)
{
    LcOgBSplineCurve curve = MakeCurve(int(state.range(0)), 3, true);
    Evaluate(state, curve);
}

void BM_BezierCurveD1(benchmark::State &state)
{
    std::vector<LcLPos3f> poles;
    for (int i = 0; i < 8; ++i)
        poles.emplace_back(i, i * i * 0.1, -i);
    LcOgBezierCurve curve;
    curve.ConstructFromArrays(8, poles.data(), nullptr);
    Evaluate(state, curve);
}

void BM_CircleD1(benchmark::State &state)
{
    LcOgCircle circle(LcLPos3f(1, 2, 3), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 2.0);
    Evaluate(state, circle);
}

void BM_AllBasis(benchmark::State &state)
{
    int p = int(state.range(0));
    double *U = nullptr;
    int m = LcOgBSplineLib::MakeOpenUniformKnotVector(64 + p, p + 1, &U) - 1;
    // Degree p and last knot index m give m - p basis functions, so p = 3 and m = 67 need 64
    // entries.
    std::vector<double> N(m - p);
    double u = 0.0, step = U[m] / 997.0;
    for (auto _ : state) {
        LcOgBSplineLib::AllBasis(p, u, m, U, N.data());
        benchmark::DoNotOptimize(N.data());
        // About 997 steps sweep from 0 to the last knot, so the calls fall in different knot
        // spans; u returns to 0 before it can reach U[m].
        u += step;
        if (u >= U[m])
            u = 0.0;
    }
    state.SetItemsProcessed(state.iterations());
    delete[] U;
}

void BM_BSplineCurve2dParameter(benchmark::State &state)
{
    std::vector<LcLPos2f> poles;
    for (int i = 0; i < 40; ++i)
        poles.emplace_back(i, (i % 2) ? 1.0 : -1.0);
    double *knots = nullptr;
    int numKnots = LcOgBSplineLib::MakeOpenUniformKnotVector(40 + 3, 4, &knots);
    LcOgBSplineCurve2d curve;
    curve.ConstructFromArrays(40, poles.data(), nullptr, numKnots, knots, 3);
    delete[] knots;
    // The query point is taken from the curve itself, so Parameter looks for a point that lies on
    // it. With 44 knots it is evaluated at 0.37 * 44 * 0.5 = 8.14.
    LcLPos2f q = curve.Value(0.37 * numKnots * 0.5);
    for (auto _ : state)
        benchmark::DoNotOptimize(curve.Parameter(q));
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_BSplineCurveD1)->Arg(16)->Arg(256);
BENCHMARK(BM_RationalBSplineCurveD1)->Arg(256);
BENCHMARK(BM_BezierCurveD1);
BENCHMARK(BM_CircleD1);
// The argument here is the degree, while for the B-spline curve benchmarks above it is the number
// of poles.
BENCHMARK(BM_AllBasis)->Arg(3)->Arg(5);
BENCHMARK(BM_BSplineCurve2dParameter);

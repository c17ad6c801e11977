// Every surface kind against the same properties on a grid of parameters:
// Value agrees with D1's point, Du and Dv with differences of Value, Normal
// is unit and along Du x Dv, ValueNormal matches both, Parameters inverts
// Value (modulo the period in periodic directions) and the bounds contain the
// sampled parameters.
#include <cmath>

#include <gtest/gtest.h>

#include "tests/surface/SurfaceTestSupport.h"

using namespace surftest;

namespace
{

// Distance between two parameters, taken the short way round when there is a period; a period of 0
// gives the plain difference. For 0.01 and 6.27 with period 2 pi the difference is 6.26, but the
// gap is only about 0.023.
double PeriodicGap(double a, double b, double period)
{
    double d = std::fabs(a - b);
    if (period > 0.0) {
        d = std::fmod(d, period);
        d = std::fmin(d, period - d);
    }
    return d;
}

class SurfaceKinds : public ::testing::TestWithParam<SurfaceCase>
{};

} // namespace

TEST_P(SurfaceKinds, EvaluationAgreesWithDerivativesNormalAndInverse)
{
    const SurfaceCase &c = GetParam();
    SurfaceHolder holder;
    c.make(&holder);
    LcOgSurface *s = holder.surface;
    ASSERT_TRUE(s->IsValid());

    double bu0, bu1, bv0, bv1;
    int unbounded = s->Bounds(&bu0, &bu1, &bv0, &bv1);
    const int n = 7;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            // The samples run from 3% to 97% of the range, so the steps of h below stay inside it.
            // At the edge of a B-spline, clamping would replace one of the two points and spoil
            // the difference.
            double u = c.u0 + (c.u1 - c.u0) * (0.03 + 0.94 * i / n);
            double v = c.v0 + (c.v1 - c.v0) * (0.03 + 0.94 * j / n);
            SCOPED_TRACE(testing::Message() << c.name << " at (" << u << ", " << v << ")");

            LcLPos3f p = s->Value(u, v), p1, p0;
            LcLVec3f du, dv;
            s->D1(u, v, &p1, &du, &dv);
            s->D0(u, v, &p0);
            EXPECT_LT((p1 - p).Length(), 1e-12);
            EXPECT_LT((p0 - p).Length(), 1e-12);
            ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));

            // Derivatives against central differences of Value.
            const double h = 1e-5;
            // Halving the difference over 2h cancels the error of first order in h. The bound
            // grows with the derivative's length, so large and small surfaces are held to a
            // similar relative accuracy.
            LcLVec3f fu = (1.0 / (2 * h)) * (s->Value(u + h, v) - s->Value(u - h, v));
            LcLVec3f fv = (1.0 / (2 * h)) * (s->Value(u, v + h) - s->Value(u, v - h));
            EXPECT_LT((fu - du).Length(), 1e-5 * (1.0 + du.Length()));
            EXPECT_LT((fv - dv).Length(), 1e-5 * (1.0 + dv.Length()));

            // A unit normal along Du x Dv, the same from ValueNormal.
            LcLUnitVec3f nrm = s->Normal(u, v);
            EXPECT_NEAR(nrm.Vec().Length(), 1.0, 1e-12);
            LcLUnitVec3f cross(du.Cross(dv));
            // This checks the sign as well as the line: a normal opposite to Du x Dv would give
            // -1. It needs Du x Dv to be non-zero, hence sample ranges that avoid poles and
            // apexes.
            EXPECT_GT(nrm.Dot(cross), 1.0 - 1e-6);
            LcLPos3f pn;
            LcLUnitVec3f nn;
            s->ValueNormal(u, v, &pn, &nn);
            EXPECT_LT((pn - p).Length(), 1e-12);
            EXPECT_GT(nn.Dot(nrm), 1.0 - 1e-12);

            // The inverse, modulo the period where there is one.
            LcLPos2f uv = s->Parameters(p);
            EXPECT_LT(PeriodicGap(uv[0], u, s->IsUPeriodic() ? s->UPeriod() : 0.0), 1e-7);
            EXPECT_LT(PeriodicGap(uv[1], v, s->IsVPeriodic() ? s->VPeriod() : 0.0), 1e-7);
            // Checked in space as well, where a difference of a whole period in u or v has no
            // effect.
            EXPECT_LT((s->Value(uv[0], uv[1]) - p).Length(), 1e-7);

            // Bounded directions contain the samples and the inverse.
            if (!(unbounded & 1)) {
                // The inverse has to lie within the bounds themselves. A value off by a whole
                // period passes the gap check above but fails here.
                EXPECT_LE(bu0, u);
                EXPECT_GE(bu1, u);
                EXPECT_LE(bu0, uv[0]);
                EXPECT_GE(bu1, uv[0]);
            }
            if (!(unbounded & 2)) {
                EXPECT_LE(bv0, v);
                EXPECT_GE(bv1, v);
                EXPECT_LE(bv0, uv[1]);
                EXPECT_GE(bv1, uv[1]);
            }
        }
    }
}

TEST_P(SurfaceKinds, ClonesEvaluateAlikeAndStartUnreferenced)
{
    const SurfaceCase &c = GetParam();
    SurfaceHolder holder;
    c.make(&holder);
    LcOgSurface *s = holder.surface;
    // The count is 2 when the clone is made, so a clone that copied it would show up below. One
    // reference is dropped afterwards and the holder releases the other, also on the early return.
    s->Ref();
    s->Ref();
    LcOgSurface *copy = s->Clone();
    s->Unref();
    // The free-form kinds do not support cloning and return null.
    if (s->Type() == LcOgSurface::eBezierSurface || s->Type() == LcOgSurface::eBSplineSurface) {
        EXPECT_EQ(copy, nullptr);
        return;
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRefCount(), 0);
    EXPECT_EQ(copy->Type(), s->Type());
    double u = c.u0 + 0.3 * (c.u1 - c.u0), v = c.v0 + 0.6 * (c.v1 - c.v0);
    EXPECT_LT((copy->Value(u, v) - s->Value(u, v)).Length(), 1e-15);
    // Frees the copy before the holder releases the original and its basis at the end of the test.
    copy->Ref();
    copy->Unref();
}

TEST_P(SurfaceKinds, ReversalsKeepThePointSetAndFlipTheParameterisation)
{
    const SurfaceCase &c = GetParam();
    SurfaceHolder holder;
    c.make(&holder);
    LcOgSurface *s = holder.surface;
    if (s->Type() == LcOgSurface::eOffsetSurface)
        GTEST_SKIP() << "an offset surface reverses its shared basis";
    double u = c.u0 + 0.3 * (c.u1 - c.u0), v = c.v0 + 0.6 * (c.v1 - c.v0);
    // The point and its derivatives are taken before the reversal, which changes the parameters in
    // place.
    LcLPos3f p = s->Value(u, v);
    LcLPos3f pd;
    LcLVec3f du, dv;
    s->D1(u, v, &pd, &du, &dv);
    LcLVec3f before = du.Cross(dv);
    s->VReverse();
    // After the reversal the old (u, v) may name another point, so p is inverted again to compare
    // the derivatives at the same place.
    LcLPos2f uv = s->Parameters(p);
    EXPECT_LT((s->Value(uv[0], uv[1]) - p).Length(), 1e-7) << c.name;
    s->D1(uv[0], uv[1], &pd, &du, &dv);
    // Reversing v turns Dv round and leaves the direction of Du, so the cross product must point
    // the other way. Only the sign is tested, not the length.
    EXPECT_LT(du.Cross(dv).Dot(before), 0.0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, SurfaceKinds, ::testing::ValuesIn(AllSurfaceCases()),
                         [](const ::testing::TestParamInfo<SurfaceCase> &info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "offset sphere" becomes "offset_sphere".
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

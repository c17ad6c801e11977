// Anisotropic reflectance terms: F(u) against scipy (quad for the series'
// range, betainc for the exact integral up to exponent 10000), the thread
// model against hand-worked cases at normal incidence, the shadowing bounds,
// and reflectance classes 9 and 10 over a ring of light samples.
#include "../pr_aniso.h"
#include "ProTestKit.h"

#include <cmath>
#include <vector>

namespace
{

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = kPi / 2;

struct Table
{
    explicit Table(double n) : table(LiAnisotropicTermUniforms(n)) {}
    ~Table() { LiDeallocate(table); }
    RlAnisotropicTable *table;
};

using AnisotropicTermTest = ProTestKit;

// Simpson's rule for the integral of cos^m over -pi/2 to pi/2.
double CosPowerIntegral(double m)
{
    const int n = 20000;
    const double h = kPi / n;
    double sum = 0;
    for (int i = 0; i <= n; ++i) {
        const double t = -kHalfPi + i * h;
        const double f = std::pow(std::max(std::cos(t), 0.0), m);
        sum += (i == 0 || i == n) ? f : (i % 2 ? 4 * f : 2 * f);
    }
    return sum * h / 3;
}

RlAnisotropicModelResult Model(double n, double d, double h, const double light[3], const double incident[3],
                               RlAnisotropicTable *table, double cross[3])
{
    const double N[3] = {0, 0, 1};
    double L[3] = {light[0], light[1], light[2]};
    RlAnisotropicTermData data{table, nullptr, nullptr, n, cross, d, h};
    RlAnisotropicModelResult r{};
    RlAnisotropicModel(data, N, incident, L, &r);
    return r;
}

} // namespace

TEST_F(AnisotropicTermTest, IntegralMatchesQuadratureInTheSeriesRange)
{
    const double us[] = {-kHalfPi, -1.2, -0.5, 0, 0.3, 1.0, kHalfPi};
    // scipy.integrate.quad of cos^(n+1) from -pi/2 to u.
    const struct
    {
        double n;
        double expected[7];
        bool seriesHolds;
    } cases[] = {
        {0.25,
         {0, 0.0469656223495044, 0.456349734018038, 0.930874056959753, 1.22529324954699, 1.74033701530044,
          1.86174811394923},
         false},
        {0.5,
         {0, 0.0328547784645087, 0.404303507790812, 0.874019184755472, 1.16734481466174, 1.65394205373881,
          1.74803836951094},
         false},
    };
    for (const auto &c : cases) {
        Table t(c.n);
        ASSERT_NE(t.table, nullptr);
        EXPECT_EQ(t.table->count, 10u);
        EXPECT_EQ(t.table->coefficients[kRlAnisotropicSeriesHoldsSlot] != 0, c.seriesHolds) << c.n;
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(RlAnisotropicIntegral(t.table, us[i]), c.expected[i], 1e-5) << c.n << " " << us[i];
    }
    // Exponents 0 and 1 keep the series: F = 1 + sin u and (u + pi/2)/2 +
    // sin(2u)/4.
    Table zero(0), one(1);
    EXPECT_EQ(zero.table->coefficients[kRlAnisotropicSeriesHoldsSlot], 1.0);
    EXPECT_EQ(one.table->coefficients[kRlAnisotropicSeriesHoldsSlot], 1.0);
    for (double u : us) {
        EXPECT_NEAR(RlAnisotropicIntegral(zero.table, u), 1 + std::sin(u), 1e-7) << u;
        EXPECT_NEAR(RlAnisotropicIntegral(one.table, u), (u + kHalfPi) / 2 + std::sin(2 * u) / 4, 1e-5) << u;
    }
}

TEST_F(AnisotropicTermTest, HighExponentsUseTheExactIntegral)
{
    const double us[] = {-0.3, -0.02, 0.01, 0.2, 1.0};
    // 0.5 B(1/2, (n + 2)/2) (1 + sign(u) betainc(1/2, (n + 2)/2, sin^2 u)), by scipy.special.
    const struct
    {
        double n;
        double expected[5];
    } cases[] = {
        {5, {0.216024317189239, 0.470881849563978, 0.500872852203401, 0.683124213102323, 0.979560030514996}},
        {20,
         {0.0434885415442285, 0.250288149444859, 0.280256684640127, 0.445378455345336, 0.540520297425399}},
        {100,
         {0.000288850448313106, 0.104534977646359, 0.13438430981095, 0.2434278451064, 0.248802235680295}},
        {1000,
         {4.39688052104336e-18, 0.0208618088186503, 0.0494392194484964, 0.0792071578961594,
          0.0792071579046538}},
        {10000,
         {1.39135386385255e-18, 0.000569925322636579, 0.0210883091292189, 0.0250644029711474,
          0.0250644029711474}},
    };
    for (const auto &c : cases) {
        Table t(c.n);
        EXPECT_EQ(t.table->coefficients[kRlAnisotropicSeriesHoldsSlot], 0.0) << c.n;
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(RlAnisotropicIntegral(t.table, us[i]), c.expected[i],
                        1e-6 * std::max(1.0, c.expected[i]))
                << c.n << " " << us[i];
        // The series alone is far off at these exponents.
        if (c.n == 20) {
            EXPECT_GT(std::fabs(RlAnisotropicSeries(t.table, 1.0) - c.expected[4]), 0.01);
        }
    }
    // The regularised incomplete beta at its ends and a known value:
    // I_x(1, 1) = x, I_x(1/2, 1) = sqrt(x).
    EXPECT_EQ(RlIncompleteBeta(2, 3, 0), 0.0);
    EXPECT_EQ(RlIncompleteBeta(2, 3, 1), 1.0);
    EXPECT_NEAR(RlIncompleteBeta(1, 1, 0.3), 0.3, 1e-14);
    EXPECT_NEAR(RlIncompleteBeta(0.5, 1, 0.81), 0.9, 1e-14);
}

TEST_F(AnisotropicTermTest, ThreadsSeenAndLitStraightOnAverageOverTheirWidth)
{
    const double down[3] = {0, 0, -1}, up[3] = {0, 0, 1};
    Table one(1), twenty(20);
    const double twentyLobe = CosPowerIntegral(21);
    // At normal incidence a half-cylinder's diffuse light averages cos over
    // its projected width (pi/4); its specular lobe is half the integral
    // of cos^(n+1); a flat gap adds its share of the width at N.L = 1.
    const struct
    {
        double n, d, h;
        RlAnisotropicTable *table;
        double diffuse, specular;
    } cases[] = {
        {1, 2, 0, one.table, kPi / 4, kPi / 4},
        {1, 4, 0, one.table, 0.5 + kPi / 8, 0.5 * kPi / 4 + 0.5},
        {20, 2, 0, twenty.table, kPi / 4, twentyLobe / 2},
        // A gap of 4 beside a thread 2 wide: a third thread, two thirds gap.
        {20, 6, 0, twenty.table, kPi / 12 + 2.0 / 3, twentyLobe / 6 + 2.0 / 3},
    };
    for (const auto &c : cases) {
        double cross[3] = {1, 0, 0};
        const RlAnisotropicModelResult r = Model(c.n, c.d, c.h, up, down, c.table, cross);
        EXPECT_NEAR(r.diffuse, c.diffuse, 1e-9) << c.n << " " << c.d;
        EXPECT_NEAR(r.specular, c.specular, 1e-6) << c.n << " " << c.d;
    }
}

TEST_F(AnisotropicTermTest, SpacingOfTwoOrMoreLimitsShadowingToTheHeight)
{
    Table one(1);
    const double down[3] = {0, 0, -1};
    // From spacing 2 on the bound is acos h alone; far apart threads
    // shadow nothing until the light grazes.
    for (double h : {0.0, 0.5, 0.9}) {
        for (double d : {2.0, 3.0, 8.0}) {
            for (double degrees = 0; degrees <= 80; degrees += 5) {
                const double t = degrees * kPi / 180;
                const double light[3] = {std::sin(t), 0, std::cos(t)};
                double cross[3] = {1, 0, 0};
                const RlAnisotropicModelResult r = Model(1, d, h, light, down, one.table, cross);
                EXPECT_NEAR(r.maxAngle, std::acos(h), 1e-12) << h << " " << d;
                EXPECT_LE(r.lightUpper, r.maxAngle + 1e-15);
                if (d == 8 && h == 0) {
                    EXPECT_NEAR(r.lightUpper, kHalfPi, 1e-12) << degrees;
                }
            }
        }
    }
    // Touching threads (d = 2, h = 0) shadow their neighbours: the lit
    // part ends at asin(2 cos t - 1) + t.
    for (double degrees : {5.0, 30.0, 60.0}) {
        const double t = degrees * kPi / 180;
        const double light[3] = {std::sin(t), 0, std::cos(t)};
        double cross[3] = {1, 0, 0};
        const RlAnisotropicModelResult r = Model(1, 2, 0, light, down, one.table, cross);
        EXPECT_NEAR(r.lightUpper, std::asin(2 * std::cos(t) - 1) + t, 1e-12) << degrees;
        EXPECT_NEAR(r.lightLower, kHalfPi - t, 1e-12) << degrees;
    }
    // Below spacing 2 the neighbour bounds the angle: asin(d/2).
    double cross[3] = {1, 0, 0};
    const RlAnisotropicModelResult r = Model(1, 1, 0, down, down, one.table, cross);
    EXPECT_NEAR(r.maxAngle, std::asin(0.5), 1e-12);
}

TEST_F(AnisotropicTermTest, SettingsClampAndACrossAlongTheNormalStaysDefined)
{
    const struct
    {
        double n, d, h;
        double useN, useD, useH;
    } cases[] = {
        {1, 0, 1.5, 1, 0.01, 0.99},
        {1, -3, -2, 1, 0.01, 0},
        {NAN, NAN, NAN, 0, 0.01, 0},
        {5, 3, 0.4, 5, 3, 0.4},
    };
    for (const auto &c : cases) {
        double n = c.n, d = c.d, h = c.h;
        RlAnisotropicTermSettings(&n, &d, &h);
        EXPECT_EQ(n, c.useN);
        EXPECT_EQ(d, c.useD);
        EXPECT_EQ(h, c.useH);
    }
    Table one(1);
    double cross[3] = {0, 0, 3};
    const double light[3] = {0.3, 0.2, 0.9}, eye[3] = {-0.1, 0.2, -0.97};
    const RlAnisotropicModelResult r = Model(1, 2.5, 0.3, light, eye, one.table, cross);
    EXPECT_TRUE(std::isfinite(r.diffuse));
    EXPECT_TRUE(std::isfinite(r.specular));
    // The cross direction used is square to the normal and of unit length.
    EXPECT_NEAR(cross[2], 0, 1e-15);
    EXPECT_NEAR(cross[0] * cross[0] + cross[1] * cross[1], 1, 1e-12);
}

TEST_F(AnisotropicTermTest, AGrazingEyeGivesThePlainTerms)
{
    Table three(3);
    const double N[3] = {0, 0, 1};
    double cross[3] = {1, 0, 0};
    RlAnisotropicTermData data{three.table, nullptr, nullptr, 3, cross, 2, 0};
    const double grazing[3] = {1, 0, -0.0005}, down[3] = {0, 0, -1};
    double L[3] = {0, 0.6, 0.8};
    EXPECT_NEAR(RlAnisotropicSampleValue(data, N, grazing, L, true), 0.8, 1e-15);
    EXPECT_NEAR(RlAnisotropicSampleValue(data, N, grazing, L, false), std::pow((0.8 + 0.0005) / 2, 3), 1e-15);
    // Above the limit the model answers: straight on, pi/4 for touching
    // threads.
    double up[3] = {0, 0, 2};
    EXPECT_NEAR(RlAnisotropicSampleValue(data, N, down, up, true), kPi / 4, 1e-9);
    EXPECT_NEAR(up[2], 1, 1e-15);
}

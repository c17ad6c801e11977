// The eroded and base transparencies: coverage from the kit's 3D noise of
// the scaled position through the two-quadratic ramp (written out here),
// a hard step at fuzz 0, a scale too small to invert, and the transmitted
// colour passed on.
#include "LiteFixture.h"
#include "si_noise.h"

#include <random>

namespace
{

class ErodedBaseTransparencyTest : public LiteTest
{
protected:
    // Runs both evaluation entries at p and returns the coverage they must agree on, or -1 when
    // the shader has no pair. The position is copied into the globals' own storage, so g->P never
    // points at the caller's temporary.
    static double Alpha(LtShader s, const Colour &p)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->P = g->storageP;
        std::copy_n(p.data(), 3, g->P);
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        EXPECT_NE(pair, nullptr);
        if (!pair)
            return -1;
        double alpha[2];
        for (int entry = 0; entry < 2; ++entry) {
            // No coverage is negative, so an entry that leaves alpha unwritten returns -7 and
            // fails the caller's comparison.
            g->alpha = -7;
            reinterpret_cast<RlStEvaluateFunc>(pair[entry])(LiShaderGetShaderPrototype(s), g,
                                                            RlShaderGetDataFast(s));
            alpha[entry] = g->alpha;
        }
        EXPECT_EQ(alpha[0], alpha[1]);
        return alpha[0];
    }
};

// The two-quadratic ramp, a hard step when e0 >= e1.
double Ramp(double e0, double e1, double x)
{
    // Written as a negation so that a NaN x also gives 0. When e0 equals e1, an x past this line
    // meets the next test and returns 1, before the division by zero.
    if (!(x > e0))
        return 0;
    if (x >= e1)
        return 1;
    const double r = (x - e0) / (e1 - e0);
    // The two halves meet at r = 0.5, where both give 0.5. From 0.45 to 0.55, x = 0.475 has r =
    // 0.25 and gives 0.125.
    return r <= 0.5 ? 2 * r * r : 1 - 2 * (1 - r) * (1 - r);
}

} // namespace

TEST_F(ErodedBaseTransparencyTest, CoverageFollowsTheNoise)
{
    LtShader s = Made(0x50003, "eroded");
    ASSERT_NE(s, nullptr);
    const struct
    {
        // k is 1 / scale, and lo and hi lie half the fuzz either side of the coverage: 0.7 with
        // fuzz 0.6 runs from 0.4 to 1.0.
        double scale, coverage, fuzz, k, lo, hi;
    } cases[] = {{1, 0.5, 0.1, 1, 0.45, 0.55}, {0.4, 0.3, 0, 2.5, 0.3, 0.3}, {2, 0.7, 0.6, 0.5, 0.4, 1.0}};
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> any(-5, 5);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.coverage);
        SetReal(s, "scale", c.scale);
        SetReal(s, "coverage", c.coverage);
        SetReal(s, "fuzz", c.fuzz);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Slot(s, 0).value.d, c.k);
        EXPECT_NEAR(Slot(s, 1).value.d, c.lo, 1e-15);
        EXPECT_NEAR(Slot(s, 2).value.d, c.hi, 1e-15);
        int below = 0, above = 0;
        for (int i = 0; i < 2000; ++i) {
            const Colour p = {any(random), any(random), any(random)};
            const double q[3] = {p[0] * c.k, p[1] * c.k, p[2] * c.k};
            const double n = LiNoise3(q);
            const double alpha = Alpha(s, p);
            // Coverage is one minus the ramp, so low noise is opaque and high noise is clear.
            ASSERT_NEAR(alpha, 1 - Ramp(Slot(s, 1).value.d, Slot(s, 2).value.d, n), 1e-15) << n;
            if (n <= c.lo) {
                ASSERT_EQ(alpha, 1);
                ++below;
            }
            // At fuzz 0 lo equals hi, and noise exactly on the step still counts as covered, hence
            // the strict n > c.lo.
            if ((n >= c.hi && c.hi > c.lo) || (c.fuzz == 0 && n > c.lo)) {
                ASSERT_EQ(alpha, 0);
                ++above;
            }
        }
        EXPECT_GT(below, 0);
        // With hi at 1 the samples need not reach the clear end.
        if (c.hi < 1) {
            EXPECT_GT(above, 0);
        }
    }
    // The ramp's middle: 0.5 at the coverage.
    EXPECT_NEAR(1 - LiSmoothStep(0.45, 0.55, 0.5), 0.5, 1e-15);
    // A scale too small to invert, as a document may hold it.
    const LtData tiny = RlDataReal(0.00005, LtTypeFloat);
    RlShaderDataSetItem(RlShaderGetDataFast(s), kRlStArgument, 0, &tiny);
    SetReal(s, "fuzz", 0.1);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // The inverse is held at 1 / 0.0001; 1 / 0.00005 would be 20000.
    EXPECT_EQ(Slot(s, 0).value.d, 1e4);
}

TEST_F(ErodedBaseTransparencyTest, BasePassesTheTransmittedColourOn)
{
    LtShader s = Made(0x50003, "base");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    RlShaderGlobals *g = LiShaderGetGlobals();
    double ti[3] = {0.2, 0.7, 0.9};
    g->Ti = ti;
    LtFunc *pair = RlShaderGetEvaluationPair(s);
    ASSERT_NE(pair, nullptr);
    for (int entry = 0; entry < 2; ++entry) {
        // Refilled for each entry, so the second cannot pass on the first one's result.
        g->To[0] = g->To[1] = g->To[2] = -1;
        g->alpha = 0.25;
        reinterpret_cast<RlStEvaluateFunc>(pair[entry])(LiShaderGetShaderPrototype(s), g,
                                                        RlShaderGetDataFast(s));
        EXPECT_EQ((Colour{g->To[0], g->To[1], g->To[2]}), (Colour{0.2, 0.7, 0.9}));
        EXPECT_EQ(g->alpha, 0.25);
    }
    // ti is a local array, so the shared globals must not keep its address after the test returns.
    g->Ti = nullptr;
}

// The light scattering ray march over a real point light (fall off 1/d^2)
// and the shading module's point illumination: the integral along a
// segment for each phase model against scipy's quad of the same
// integrand, the coarse pass alone against the trapezoid of its own
// samples, a surface inside the segment, the clipping box, independent
// successive rays, the phase table and the buffer's cap.
#include "../pr_lsmarch.h"
#include "LightFixture.h"

#include <cmath>
#include <vector>

namespace
{

// A pinhole's depth for a light at (5, 2, 0) looking along (0.3, -1, 0):
// w grows from S0 to S1, so that the samples crowd towards S0.
double Depth(const double point[3], void *)
{
    const double axis[3] = {0.3 / std::sqrt(1.09), -1 / std::sqrt(1.09), 0};
    return (point[0] - 5) * axis[0] + (point[1] - 2) * axis[1];
}

class LightScatteringMarchTest : public LightTest
{
protected:
    void SetUp() override
    {
        LightTest::SetUp();
        light = Light("point");
        ASSERT_NE(light, nullptr);
        ASSERT_EQ(Set(light, "location", Triple(LtTypePoint, 5, 2, 0)), 0u);
        ASSERT_EQ(SetReal(light, "intensity", 10), 0u);
        ASSERT_EQ(SetWord(light, "fall off", LtTypeEnum, 5), 0u);
        ASSERT_EQ(LiShaderReset(light), 0u);
        LiLightGenericLightInitialise(Record(light));
    }
    // The ray along +x from the origin; the light's nearest point is at
    // t0 = 5, 2 away; the segment from 1 to 9.
    static RlScatteringRay Ray(double modI = 100)
    {
        RlScatteringRay r{};
        r.D[0] = 1;
        r.modI = modI;
        r.tNear = 1;
        r.tFar = 9;
        r.t0 = 5;
        r.p2 = 4;
        return r;
    }
    static RlScatteringMedium Medium(LtInt32 model, LtInt32 samples, LtInt32 aa, double fraction)
    {
        RlScatteringMedium m;
        m.model = model;
        m.eccentricity = 0.5;
        m.samples = samples;
        m.aaLevel = aa;
        m.aaFraction = fraction;
        m.fogDensity = 0.05;
        return m;
    }
    LtShader light = nullptr;
};

} // namespace

TEST_F(LightScatteringMarchTest, EachModelsIntegralAlongTheBeamMatchesScipy)
{
    // scipy.integrate.quad of 0.05 P(cos) 10 / d^2 over x from 1 to 9,
    // d^2 = (x - 5)^2 + 4, cos = (5 - x) / d; Henyey-Greenstein e = 0.5.
    const double expected[] = {0.5535743588970453, 0.365180769172784, 0.09241148016627321,
                               0.017631107119029696, 0.08415260332132296};
    for (LtInt32 model = 0; model < 5; ++model) {
        SCOPED_TRACE(model);
        RlScatteringSegment segment(Medium(model, 30, 4, 0.0001));
        double out[3];
        segment.March(Ray(), light, Depth, nullptr, out);
        EXPECT_NEAR(out[0], expected[model], 1e-4 * expected[model]);
        EXPECT_EQ(out[1], out[0]);
        EXPECT_EQ(out[2], out[0]);
    }
}

TEST_F(LightScatteringMarchTest, LevelZeroIsTheTrapezoidOfTheCoarseSamplesAlone)
{
    RlScatteringSegment segment(Medium(0, 10, 0, 0.2));
    segment.SetupSegment(Ray(), Depth, nullptr);
    segment.CoarsePass(light);
    segment.Refine(light);
    EXPECT_EQ(segment.Evaluations(), 11u);
    // The coarse samples by hand: x(f) = 8 f w0 / (w1 - f (w1 - w0)).
    const double p0[3] = {1, 0, 0}, p1[3] = {9, 0, 0};
    const double w0 = Depth(p0, nullptr), w1 = Depth(p1, nullptr);
    double expected = 0, previous = 0, previousValue = 0.05 * 10 / 20;
    for (int i = 1; i <= 10; ++i) {
        const double f = i / 10.0, x = 8 * f * w0 / (w1 - f * (w1 - w0));
        const double value = 0.05 * 10 / ((x - 4) * (x - 4) + 4);
        expected += (x - previous) / 2 * (previousValue + value);
        EXPECT_NEAR(segment.Entries()[i].distance, x, 1e-12) << i;
        previous = x;
        previousValue = value;
    }
    EXPECT_NEAR(segment.Running()[0], expected, 1e-12);
    double out[3];
    segment.Integrate(out);
    EXPECT_NEAR(out[0], expected, 1e-12);
    // Crowded towards S0, where w is smaller.
    EXPECT_LT(segment.Entries()[1].distance, 0.8);
}

TEST_F(LightScatteringMarchTest, ASurfaceInsideTheSegmentEndsTheIntegralJustShortOfIt)
{
    RlScatteringSegment segment(Medium(0, 30, 4, 0.0001));
    double out[3];
    segment.SetupSegment(Ray(6), Depth, nullptr);
    segment.CoarsePass(light);
    EXPECT_NEAR(segment.End().distance, 5 - 1e-6, 1e-12);
    segment.Refine(light);
    segment.Integrate(out);
    // scipy: the integral from 1 to 6 - 1e-6.
    EXPECT_NEAR(out[0], 0.3926989816987041, 1e-4 * 0.3926989816987041);
}

TEST_F(LightScatteringMarchTest, SamplesOutsideTheBoxAddNothingAndRaysAreIndependent)
{
    RlScatteringSegment segment(Medium(0, 30, 6, 0.0001));
    RlScatteringRay boxed = Ray();
    boxed.boxOn = true;
    const double box[6] = {0, 5, -1, 1, -1, 1};
    std::copy(box, box + 6, boxed.box);
    double inside[3], whole[3], again[3];
    segment.March(boxed, light, Depth, nullptr, inside);
    // scipy: the integral from 1 to 5; the box's edge is refined down to
    // the last level.
    EXPECT_NEAR(inside[0], 0.27678717944852266, 0.005 * 0.27678717944852266);
    segment.March(Ray(), light, Depth, nullptr, whole);
    EXPECT_NEAR(whole[0], 0.5535743588970453, 1e-4 * 0.5535743588970453);
    segment.March(boxed, light, Depth, nullptr, again);
    EXPECT_EQ(again[0], inside[0]);
    for (const RlScatteringSample &e : segment.Entries())
        ASSERT_EQ(e.interval, -1.0);
}

TEST_F(LightScatteringMarchTest, PhaseFunctionsTakeTheirTableValues)
{
    RlScatteringMedium m;
    struct Case
    {
        LtInt32 model;
        double eccentricity, cosine;
        bool ahead;
        double phase;
    };
    const Case cases[] = {
        {0, 0, 0.3, true, 1},
        {1, 0, 0, true, 0.5},
        {1, 0, 1, true, 1},
        {2, 0, 0, true, 0.1 / 1.1},
        {2, 0, 0, false, 0.1 / 1.1},
        {2, 0, 1, true, 1},
        {3, 0, 1, true, 1},
        {3, 0, -0.5, false, 0.025 / 1.025},
        {4, 0, 0.7, true, 1},
        {4, 0.5, 1, true, 1},
        // (1 - 0.5)^3 / (1 + 0.25 + 0.5)^1.5
        {4, 0.5, -1, false, 0.125 / std::pow(1.75 + 0.5, 1.5)},
        {9, 0, 0.2, true, 1},
    };
    for (const Case &c : cases) {
        m.model = c.model;
        m.eccentricity = c.eccentricity;
        EXPECT_NEAR(RlScatteringSegment::Phase(m, c.cosine, c.ahead), c.phase, 1e-12)
            << c.model << " " << c.cosine << " " << c.ahead;
    }
}

TEST_F(LightScatteringMarchTest, TheBufferAtTheLimitsStaysUnderItsCap)
{
    RlScatteringSegment most(Medium(0, 10000, 10, 0.2));
    EXPECT_EQ(most.Depth(), 6);
    EXPECT_EQ(most.Entries().size(), (size_t{1} << 6) * 10000 + 1);
    EXPECT_LE(most.Entries().size(), kRlScatteringMaxEntries);
    // What the buffer holds at the limits stays well below 64 MiB.
    EXPECT_LT(most.Entries().capacity() * sizeof(RlScatteringSample), size_t{64} << 20);
    RlScatteringSegment small(Medium(0, 10, 10, 0.2));
    EXPECT_EQ(small.Depth(), 10);
    double out[3];
    most.March(Ray(), light, Depth, nullptr, out);
    EXPECT_NEAR(out[0], 0.5535743588970453, 1e-4 * 0.5535743588970453);
}

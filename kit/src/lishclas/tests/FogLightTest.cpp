// The "fog light" foreground over the real shader database, shading module
// and the standard point and spot lights: the in-scattered integral
// against scipy's numerical integration, the closed forms of its edge
// cases, the spot's segment against brute-force sampling inside its cone,
// and the lights the pre-render collects.
#include "LightFixture.h"
#include "LightRenderThread.h"
#include "cl_fglit.h"
#include "sh_pipe.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <unistd.h>

namespace
{

// Checks the fog light's two geometric functions on their own first, then uses them to predict
// what a whole foreground instance adds to a colour. The integral is compared with a Python script
// through two temporary files, and the spot segment with dense sampling of the ray. In the
// instance tests, lights are put in the scene's light list, the pre-render gathers them,
// evaluation adds their light to Co, and the post-render drops them again, so the result depends
// on where in that sequence an evaluation falls.
constexpr LtNat32 kForeground = 0x50006;

class FogLightTest : public LightTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = LightTest::Runs();
        runs.push_back({"fog light", rls_fog_light_foreground});
        return runs;
    }
    void TearDown() override
    {
        // The scene lets go of its light list before the base class tears down the rest.
        LiLightListSet(nullptr);
        LightTest::TearDown();
    }
    static RlFogSpotLight Spot(const std::array<double, 3> &L, const std::array<double, 3> &T,
                               double coneDegrees)
    {
        // The axis points from the target back to the light, so the light shines along its
        // negative. For a light at (0, 0, 10), target at the origin and 40 degrees: length 10,
        // axis (0, 0, 1), tangent tan 20 = 0.364 and radius 3.64 at the target. The two points
        // must differ, since the axis is divided by their distance.
        RlFogSpotLight s{};
        double diff[3];
        for (int i = 0; i < 3; ++i) {
            s.location[i] = L[i];
            s.target[i] = T[i];
            diff[i] = L[i] - T[i];
        }
        s.length = std::sqrt(diff[0] * diff[0] + diff[1] * diff[1] + diff[2] * diff[2]);
        for (int i = 0; i < 3; ++i)
            s.axis[i] = diff[i] / s.length;
        s.tangent = std::tan(coneDegrees * 0.5 * M_PI / 180);
        s.radius = s.tangent * s.length;
        return s;
    }
    // Whether X lies inside the spot's cone, in front of the light.
    static bool InCone(const RlFogSpotLight &s, const double *X)
    {
        double v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = X[i] - s.location[i];
        // The distance in front of the light is measured against the axis, hence the minus sign.
        const double along = -(v[0] * s.axis[0] + v[1] * s.axis[1] + v[2] * s.axis[2]);
        // The test below works on squares and loses the sign, so without this one the mirror cone
        // behind the light would count as inside.
        if (!(along > 0))
            return false;
        // By Pythagoras, the squared distance from the axis. With the light above, (1, 0, 5) is 5
        // in front and 26 - 25 = 1 across, below 25 x 0.132 = 3.3, so it is inside.
        const double across2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - along * along;
        return across2 < along * along * s.tangent * s.tangent;
    }
};

} // namespace

TEST_F(FogLightTest, TheScatteredIntegralMatchesNumericalIntegration)
{
    // mkdtemp writes the folder's name over the X's, so this has to be an array that can be
    // changed.
    char folder[] = "/tmp/foglightXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string in = std::string(folder) + "/cases.txt", out = std::string(folder) + "/answers.txt";
    // The fixed seed gives the same 40 cases on each run.
    std::mt19937_64 random(118);
    std::uniform_real_distribution<double> coordinate(-5, 5), length(0.5, 30);
    std::vector<double> got;
    {
        std::ofstream cases(in);
        // Enough digits for the script to read back exactly the doubles that the integral was
        // given.
        cases.precision(17);
        for (int n = 0; n < 40; ++n) {
            double E[3], u[3], L[3];
            for (int i = 0; i < 3; ++i) {
                E[i] = coordinate(random);
                u[i] = coordinate(random);
                L[i] = coordinate(random);
            }
            const double l = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
            // The integral runs over distance along the ray, so the direction is brought to length
            // 1.
            for (double &c : u)
                c /= l;
            // One case in three starts at the eye itself, the others 0.125 to 7.5 along the ray.
            // The density climbs from 0.01 to 0.4.
            const double t0 = n % 3 == 0 ? 0 : length(random) / 4, t1 = t0 + length(random),
                         rho = 0.01 * (n + 1);
            got.push_back(RlClFogLightIntegral(E, u, L, t0, t1, rho));
            cases << "light " << rho << ' ' << E[0] << ' ' << E[1] << ' ' << E[2] << ' ' << u[0] << ' '
                  << u[1] << ' ' << u[2] << ' ' << t0 << ' ' << t1 << ' ' << L[0] << ' ' << L[1] << ' '
                  << L[2] << '\n';
        }
    }
    const std::string command =
        "/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lishclas/tests/fog_values.py < " + in + " > " + out;
    // The block above has closed the case file by now, so its contents are on disk when the script
    // reads them.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream answers(out);
    for (size_t i = 0; i < got.size(); ++i) {
        double expected = 0;
        // Answers are matched to cases by their order; a script that wrote too few fails here.
        ASSERT_TRUE(answers >> expected) << i;
        // The tolerance is relative, because the integrals differ widely in size with density and
        // distance.
        EXPECT_NEAR(got[i], expected, 1e-8 * expected) << i;
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    // From the closest point to the background: (pi / 2) rho / r; a ray
    // through the light adds nothing.
    const double E[3] = {0, 0, 0}, u[3] = {1, 0, 0}, L[3] = {0, 2, 0}, on[3] = {5, 0, 0};
    // The light is r = 2 from the ray and 1e20 acts as infinity, so the result is 1.5708 x 0.3 / 2
    // = 0.2356.
    EXPECT_NEAR(RlClFogLightIntegral(E, u, L, 0, 1e20, 0.3), M_PI / 2 * 0.3 / 2, 1e-15);
    // The distance from ray to light is 0 here, which the closed form would divide by, so the
    // result has to be exactly 0.
    EXPECT_EQ(RlClFogLightIntegral(E, u, on, 0, 10, 0.3), 0);
}

TEST_F(FogLightTest, TheSpotSegmentIsWhereTheRayRunsInsideTheCone)
{
    // A spot at (0, 0, 10) aimed down at the origin, 40 degrees wide.
    const RlFogSpotLight s = Spot({0, 0, 10}, {0, 0, 0}, 40);
    struct Case
    {
        const char *name;
        double E[3], u[3], d;
        bool any;
    };
    // At height 3 the ray is 7 below the light, where the cone's radius is 7 x 0.364 = 2.55. The
    // first case therefore enters near t = 17.45 and leaves near 22.55, while the second stops at
    // 10, short of the cone. Height 17 is 7 above the light, so that ray meets the mirror cone at
    // the same radius and must find nothing.
    const Case cases[] = {
        {"across the cone from outside", {-20, 0, 3}, {1, 0, 0}, 100, true},
        {"the cone beyond the shaded point", {-20, 0, 3}, {1, 0, 0}, 10, false},
        {"the eye inside the cone", {0.5, 0, 2}, {1, 0, 0.2}, 100, true},
        {"down the axis from inside", {0, 0, 5}, {0, 0, -1}, 4, true},
        {"the mirror cone behind the light", {-20, 0, 17}, {1, 0, 0}, 100, false},
        {"up through the apex", {0, 0, -5}, {0.1, 0, 1}, 100, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The table's directions are not all of length 1, and t has to be a distance for the
        // comparison with d.
        double u[3] = {c.u[0], c.u[1], c.u[2]};
        const double l = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        for (double &x : u)
            x /= l;
        double t0 = -1, t1 = -1;
        const bool any = RlClFogSpotSegment(c.E, u, c.d, s, &t0, &t1);
        // Brute force: the first and last sample inside the cone.
        const int steps = 200000;
        // Sampling stops at 60 to keep the steps fine, 60 / 200000 = 0.0003, even when d is 100.
        const double limit = std::min(c.d, 60.0);
        double first = -1, last = -1;
        for (int k = 0; k <= steps; ++k) {
            const double t = limit * k / steps;
            const double X[3] = {c.E[0] + t * u[0], c.E[1] + t * u[1], c.E[2] + t * u[2]};
            // One side of a cone is convex, so the ray is inside it for a single stretch, and the
            // first and last samples inside describe it fully.
            if (InCone(s, X)) {
                if (first < 0)
                    first = t;
                last = t;
            }
        }
        EXPECT_EQ(any, c.any);
        EXPECT_EQ(first >= 0, c.any);
        if (any && first >= 0) {
            const double step = limit / steps;
            // A sampled end can miss the true one by up to a step; two steps leave room for
            // rounding.
            EXPECT_NEAR(t0, first, 2 * step);
            // The segment may run past the sampled length, so its end is cut to the limit before
            // it is compared.
            EXPECT_NEAR(std::min(t1, limit), last, 2 * step);
        }
    }
}

TEST_F(FogLightTest, OnlyScatteringPointAndSpotLightsAddTheirLight)
{
    // The last two are there to be left out: quiet is a point light without scattering, and
    // distant scatters but is neither a point nor a spot light.
    LtShader point = Light("point"), spot = Light("spot"), quiet = Light("point"), distant = Light("distant");
    ASSERT_NE(point, nullptr);
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(quiet, nullptr);
    ASSERT_NE(distant, nullptr);
    ASSERT_EQ(Set(point, "location", Triple(LtTypePoint, 0, 3, 0)), 0u);
    ASSERT_EQ(Set(spot, "location", Triple(LtTypePoint, 0, 0, 10)), 0u);
    ASSERT_EQ(Set(spot, "to", Triple(LtTypePoint, 0, 0, 0)), 0u);
    ASSERT_EQ(SetReal(spot, "cone angle", 40), 0u);
    for (LtShader s : {point, spot, distant})
        ASSERT_EQ(SetWord(s, "scattering", LtTypeBoolean, 1), 0u);
    for (LtShader s : {point, spot, quiet, distant})
        ASSERT_EQ(LiShaderReset(s), 0u);
    RlGenericReference *list = nullptr;
    // The first light starts the list and the rest are appended to it.
    for (LtShader s : {point, spot, quiet, distant})
        list =
            list ? LiGenericReferenceAppend(list, LiGenericReferenceCreate(s)) : LiGenericReferenceCreate(s);
    ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
    LtShader fog = Made(kForeground, "fog light");
    ASSERT_NE(fog, nullptr);
    ASSERT_EQ(SetReal(fog, "fog density", 0.5), 0u);
    ASSERT_EQ(LiShaderReset(fog), 0u);
    RlShaderGlobals *g = LiShaderGetGlobals();
    auto evaluate = [&] {
        // The ray and Co are set anew for each call, because the foreground adds its light on top
        // of the colour already in Co. A length of 1e20 means nothing is hit.
        g->E[0] = -20, g->E[1] = 0, g->E[2] = 3;
        g->unitI[0] = 1, g->unitI[1] = 0, g->unitI[2] = 0;
        g->modI = 1e20;
        g->Co[0] = g->Co[1] = g->Co[2] = 0.25;
        auto entry = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(fog)[0]);
        EXPECT_EQ(entry(LiShaderGetShaderPrototype(fog), g, RlShaderGetDataFast(fog)), 0u);
        return g->Co[0];
    };
    // Without a pre-render the lists are empty.
    EXPECT_EQ(evaluate(), 0.25);
    ASSERT_EQ(LiShaderPrerender(fog), 0u);
    // A second pre-render frees the first one's lists (LeakSanitizer).
    ASSERT_EQ(LiShaderPrerender(fog), 0u);
    const double E[3] = {-20, 0, 3}, u[3] = {1, 0, 0}, P[3] = {0, 3, 0}, S[3] = {0, 0, 10};
    const RlFogSpotLight cone = Spot({0, 0, 10}, {0, 0, 0}, 40);
    double t0 = 0, t1 = 0;
    // The spot's light is integrated over this stretch alone, while the point light is integrated
    // along the whole ray.
    ASSERT_TRUE(RlClFogSpotSegment(E, u, 1e20, cone, &t0, &t1));
    // The prepared colour sits in a different slot for each kind of light.
    const double pointColour = Uniform(point, 1).value.v[0], spotColour = Uniform(spot, 4).value.v[0];
    ASSERT_GT(pointColour, 0);
    ASSERT_GT(spotColour, 0);
    // The starting colour comes through undimmed. At density 0.5 the point light, 4.24 from the
    // ray, contributes 0.346 times its colour, and the spot, 7 from the ray, 0.5 / 7 x 2 x 0.349 =
    // 0.0499 times its colour.
    const double expected = 0.25 + RlClFogLightIntegral(E, u, P, 0, 1e20, 0.5) * pointColour +
                            RlClFogLightIntegral(E, u, S, t0, t1, 0.5) * spotColour;
    EXPECT_NEAR(evaluate(), expected, 1e-14);
    // After the post-render nothing is added.
    ASSERT_EQ(LiShaderPostrender(fog), 0u);
    EXPECT_EQ(evaluate(), 0.25);
    // Pre-rendered and destroyed without a post-render: the release frees
    // the lists (LeakSanitizer).
    ASSERT_EQ(LiShaderPrerender(fog), 0u);
}

// Render threads share one instance's lists: each thread's pre-render after
// the first keeps them, a thread's post-render while others still render
// leaves them, and the last frees them (LeakSanitizer, ThreadSanitizer).
TEST_F(FogLightTest, EveryRenderThreadSharesTheListsUntilTheLastEnds)
{
    LtShader point = Light("point");
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(Set(point, "location", Triple(LtTypePoint, 0, 3, 0)), 0u);
    ASSERT_EQ(SetWord(point, "scattering", LtTypeBoolean, 1), 0u);
    ASSERT_EQ(LiShaderReset(point), 0u);
    RlGenericReference *list = LiGenericReferenceCreate(point);
    ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
    LtShader fog = Made(kForeground, "fog light");
    ASSERT_NE(fog, nullptr);
    ASSERT_EQ(SetReal(fog, "fog density", 0.5), 0u);
    ASSERT_EQ(LiShaderReset(fog), 0u);
    RlShaderGlobals *g = LiShaderGetGlobals();
    auto evaluate = [&] {
        g->E[0] = -20, g->E[1] = 0, g->E[2] = 3;
        g->unitI[0] = 1, g->unitI[1] = 0, g->unitI[2] = 0;
        g->modI = 1e20;
        g->Co[0] = g->Co[1] = g->Co[2] = 0.25;
        auto entry = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(fog)[0]);
        EXPECT_EQ(entry(LiShaderGetShaderPrototype(fog), g, RlShaderGetDataFast(fog)), 0u);
        return g->Co[0];
    };
    // This thread's own pre-render comes first and is matched by the post-render near the end, so
    // the lists must last through everything between.
    ASSERT_EQ(LiShaderPrerender(fog), 0u);
    const double lit = evaluate();
    // Shows that the light was gathered; otherwise the comparisons below could pass with empty
    // lists.
    ASSERT_GT(lit, 0.25);
    {
        LightRenderThread first(fog), second(fog), third(fog);
        EXPECT_EQ(first.prerendered(), 0u);
        // The comparison is exact: a light gathered a second time by another thread's pre-render
        // would make the result brighter.
        EXPECT_EQ(evaluate(), lit);
        // Two threads end here, while the third lives until the end of the block.
        first.End();
        second.End();
        EXPECT_EQ(first.postrendered(), 0u);
        // The threads that ended left the lists to the others.
        EXPECT_EQ(evaluate(), lit);
    }
    EXPECT_EQ(evaluate(), lit);
    // The last of the four post-renders, one for each pre-render, is the one that empties the
    // lists.
    ASSERT_EQ(LiShaderPostrender(fog), 0u);
    EXPECT_EQ(evaluate(), 0.25);
    // The scene drops the list before it is destroyed on the next line.
    ASSERT_EQ(LiLightListSet(nullptr), 0u);
    LiGenericReferenceDestroy(list, nullptr);
}

// The "ground fog" foreground over the real shader database and shading
// module, with the view module's clipping: uniform fog, the background
// rule, the least transmission, the eye below the ground, horizontal
// rays, equal end heights, a zero ground normal, and height-fog
// transmissions against scipy's numerical integration.
#include "ClassicTraceFixture.h"
#include "cl_gfog.h"
#include "liview.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace
{

constexpr LtNat32 kForeground = 0x50006;

class GroundFogTest : public ClassicTraceTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"ground fog", rls_ground_fog_foreground});
        return runs;
    }
    void SetUp() override
    {
        ClassicTraceTest::SetUp();
        view = LiViewCreate();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(LiViewSetClipping(view, 0.1, 50), 0u);
        ASSERT_EQ(LiViewSet(view), 0u);
    }
    void TearDown() override
    {
        for (LtShader s : made)
            LiShaderDestroy(s);
        made.clear();
        LiViewSet(nullptr);
        LiViewDestroy(view);
        ClassicTraceTest::TearDown();
    }
    // A fog with a black fog colour, so that "Co" from white is T.
    LtShader Fog(const std::vector<std::pair<const char *, double>> &values)
    {
        LtShader s = Made(kForeground, "ground fog");
        EXPECT_NE(s, nullptr);
        if (!s)
            return nullptr;
        LtData black{};
        black.type = LtTypeColour;
        EXPECT_EQ(LiShaderSetArg(s, "fog colour", &black), 0u);
        for (const auto &[name, value] : values) {
            const LtData v = RlDataReal(value, LtTypeFloat);
            EXPECT_EQ(LiShaderSetArg(s, name, &v), 0u) << name;
        }
        EXPECT_EQ(LiShaderReset(s), 0u);
        return s;
    }
    // Evaluates the ray from E along (x, y, z) to a point at distance d
    // (1e20: the background) from white; answers the first channel.
    double Through(LtShader s, const double *E, double x, double y, double z, double d)
    {
        const double l = std::sqrt(x * x + y * y + z * z);
        g->unitI[0] = x / l, g->unitI[1] = y / l, g->unitI[2] = z / l;
        for (int i = 0; i < 3; ++i) {
            g->E[i] = E[i];
            g->Pw[i] = d < 1e20 ? E[i] + d * g->unitI[i] : 0;
        }
        g->modI = d;
        g->Co[0] = g->Co[1] = g->Co[2] = 1;
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        return g->Co[0];
    }
    LtView view = nullptr;
};

} // namespace

TEST_F(GroundFogTest, UniformFogLetsThroughEToTheMinusDistanceOverFogDistance)
{
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    const double eye[3] = {0, 0, 2};
    struct Case
    {
        std::vector<std::pair<const char *, double>> values;
        double d, expected;
    };
    const Case cases[] = {
        {{}, 1000, std::exp(-1.0)},
        {{}, 250, std::exp(-0.25)},
        // The background is left alone by default.
        {{}, 1e20, 1},
        {{{"ignore background", 0}}, 1e20, 0},
        {{{"ignore background", 0}, {"max density", 0.25}}, 1e20, 0.75},
        {{{"max density", 0.5}}, 100000, 0.5},
        // A fog distance that is not positive acts as 1.
        {{{"fog distance", 0}}, 2, std::exp(-2.0)},
    };
    for (const Case &c : cases) {
        LtShader s = Made(kForeground, "ground fog");
        ASSERT_NE(s, nullptr);
        LtData black{};
        black.type = LtTypeColour;
        ASSERT_EQ(LiShaderSetArg(s, "fog colour", &black), 0u);
        for (const auto &[name, value] : c.values) {
            const LtData v = std::string(name) == "ignore background" ? RlDataNat32(0, LtTypeBoolean)
                                                                      : RlDataReal(value, LtTypeFloat);
            ASSERT_EQ(LiShaderSetArg(s, name, &v), 0u) << name;
        }
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_NEAR(Through(s, eye, 0.3, 0.1, -1, c.d), c.expected, 1e-15) << c.d;
    }
}

TEST_F(GroundFogTest, HeightFogMatchesNumericalIntegration)
{
    char folder[] = "/tmp/groundfogXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string in = std::string(folder) + "/cases.txt", out = std::string(folder) + "/answers.txt";
    const double H = 3, D = 40;
    LtShader s = Fog({{"fog height", H}, {"fog distance", D}});
    ASSERT_NE(s, nullptr);
    // Background rays are fogged too.
    const LtData fogged = RlDataNat32(0, LtTypeBoolean);
    ASSERT_EQ(LiShaderSetArg(s, "ignore background", &fogged), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    struct Ray
    {
        double E[3], dir[3], d;
    };
    // Not grazing (|s| >= 0.1): down onto surfaces, up to surfaces below
    // the fog top (42) and up to the background (ending at the top).
    const Ray rays[] = {
        {{0, 0, 5}, {0.3, 0.2, -1}, 4}, {{1, 2, 10}, {0, 0.6, -0.8}, 12},
        {{0, 0, 1}, {0.5, 0, 0.5}, 20}, {{0, 0, 30}, {0.1, 0.1, -1}, 29.5},
        {{0, 0, 4}, {0.2, 0, 1}, 1e20}, {{0, 0, 0.5}, {1, 1, 0.4}, 1e20},
        {{0, 0, 25}, {0, 1, 1}, 1e20},  {{3, 3, 8}, {-1, 0.2, -0.3}, 15},
    };
    std::vector<double> got;
    {
        std::ofstream cases(in);
        cases.precision(17);
        for (const Ray &r : rays) {
            got.push_back(Through(s, r.E, r.dir[0], r.dir[1], r.dir[2], r.d));
            const double sl = g->unitI[2], h0 = r.E[2];
            const double top = std::max(42.0, 2 * h0);
            const double L = r.d < 1e20 ? r.d : (top - h0) / sl;
            cases << "height " << h0 << ' ' << sl << ' ' << L << ' ' << H << ' ' << D << '\n';
        }
    }
    const std::string command =
        "/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lishclas/tests/fog_values.py < " + in + " > " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream answers(out);
    for (size_t i = 0; i < got.size(); ++i) {
        double expected = 0;
        ASSERT_TRUE(answers >> expected) << i;
        EXPECT_NEAR(got[i], expected, 1e-8 * expected) << i;
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
}

TEST_F(GroundFogTest, TheEyeBelowTheGroundAndFlatRaysFollowTheirRules)
{
    const double H = 2, D = 10;
    LtShader s = Fog({{"fog height", H}, {"fog distance", D}});
    ASSERT_NE(s, nullptr);
    const double below[3] = {0, 0, -1};
    // Going down from below the ground: unchanged.
    EXPECT_EQ(Through(s, below, 0, 0.2, -1, 5), 1);
    // Going up to a surface above the plane: fogged from the plane on,
    // over hp / s at heights 0 to hp.
    const double l = std::sqrt(1.0 + 0.25);
    const double sl = 1 / l, hp = -1 + 3 * sl, L = hp / sl;
    const double mean = (1 - std::exp(-hp / H)) / (hp / H);
    EXPECT_NEAR(Through(s, below, 0.5, 0, 1, 3), std::exp(-mean * L / D), 1e-14);
    // Equal end heights: a horizontal ray is taken as rising with slope
    // 1e-6, so both ends lie at the eye's height and the mean is e^-a.
    const double eye[3] = {0, 0, 1};
    const double flat = Through(s, eye, 1, 0, 0, 5);
    EXPECT_TRUE(std::isfinite(flat));
    EXPECT_NEAR(flat, std::exp(-std::exp(-1 / H) * 5 / D), 1e-6);
    // Max density 0.5: never more than half, however far.
    LtShader half = Fog({{"fog height", H}, {"fog distance", 0.1}, {"max density", 0.5}});
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(Through(half, eye, 0.3, 0, -1, 1.04), 0.5);
}

TEST_F(GroundFogTest, AnyNormalLengthGivesTheUnitNormalsFogAndZeroCountsAsUp)
{
    const double eye[3] = {0, 0, 6};
    LtShader unit = Fog({{"fog height", 2}, {"fog distance", 10}});
    ASSERT_NE(unit, nullptr);
    const double reference = Through(unit, eye, 0.2, 0.1, -1, 5);
    for (double scale : {5.0, 0.001, 0.0}) {
        LtShader s = Fog({{"fog height", 2}, {"fog distance", 10}});
        ASSERT_NE(s, nullptr);
        LtData n{};
        n.type = LtTypeVector;
        n.value.v[2] = scale;
        ASSERT_EQ(LiShaderSetArg(s, "ground normal", &n), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_NEAR(Through(s, eye, 0.2, 0.1, -1, 5), reference, 1e-15) << scale;
    }
}

TEST_F(GroundFogTest, TheBackgroundDistanceFollowsTheViewAtEachPrerender)
{
    LtShader s = Fog({});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Uniform(s, kRlGroundFogBackground), 100000);
    ASSERT_EQ(LiViewSetClipping(view, 0.1, 300000), 0u);
    ASSERT_EQ(LiShaderPrerender(s), 0u);
    EXPECT_EQ(Uniform(s, kRlGroundFogBackground), 300000);
    // A surface at 200000 is now fogged, not taken for the background.
    const double eye[3] = {0, 0, 0};
    EXPECT_LT(Through(s, eye, 0, 0, -1, 200000), 0.001);
}

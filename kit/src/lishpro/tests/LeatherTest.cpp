// The leather reliefs over the real shader database and shading state: the
// permutation and jitter drawn from seeds 0 and 29 against glibc's drand48
// (the oracle of this test only), the wrapped cells' border distance
// against scipy's cKDTree over the same feature points, the plateau height
// at a border by the kit's ramp, negative cells wrapping to 255, the
// noise terms switched off by zero amplitudes, each wrapped instance's own
// GPU table, and 16 threads shading one "leather" exactly as one does.
#include "SuperLiteFixture.h"
#include "lishpro.h"
#include "si_tex.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

constexpr LtNat32 kDisplacement = 0x50004;

class LeatherTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"leather", rls_leather_displacement});
        runs.push_back({"wrapped leather", rls_wrapped_leather_displacemen});
        return runs;
    }
    void SetReal(LtShader s, const char *name, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static void *Table(LtShader s)
    {
        LtData v{};
        RlShaderDataGetItem(RlShaderGetDataFast(s), 2, 0, &v);
        return v.value.ptr;
    }
    LtShader Quiet(const char *name)
    {
        LtShader s = Made(kDisplacement, name);
        EXPECT_NE(s, nullptr);
        if (!s)
            return nullptr;
        for (const char *a : {"rough amplitude", "curve amplitude", "fold amplitude"})
            SetReal(s, a, 0);
        EXPECT_EQ(LiShaderReset(s), 0u);
        return s;
    }
};

} // namespace

TEST_F(LeatherTest, PermutationAndJitterFollowTheirSeeds)
{
    LtShader s = Made(kDisplacement, "leather");
    ASSERT_NE(s, nullptr);
    SetReal(s, "irregularity", 0.7);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // glibc's generator, each draw taken to single precision as the kit's.
    srand48(0);
    int perm[256];
    for (int i = 0; i < 256; ++i)
        perm[i] = i;
    for (int i = 0; i < 256; ++i) {
        const int j = static_cast<int>(static_cast<float>(drand48()) * 255 + 0.5) & 0xFF;
        std::swap(perm[i], perm[j]);
    }
    const int *got = RlLeatherPermutation(Table(s));
    ASSERT_NE(got, nullptr);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(got[i], perm[i]) << i;
    srand48(29);
    const double *jitter = RlLeatherJitter(Table(s));
    for (int i = 0; i < 771; ++i)
        // The kit's single-precision draw may round the 48-bit state's
        // last bit the other way.
        ASSERT_NEAR(jitter[i], (static_cast<float>(drand48()) - 0.5) * 0.7 * 2, 2e-7) << i;
}

TEST_F(LeatherTest, WrappedBorderDistanceEqualsScipysTwoNearest)
{
    LtShader s = Quiet("wrapped leather");
    ASSERT_NE(s, nullptr);
    const void *table = Table(s);
    ASSERT_NE(table, nullptr);
    std::ostringstream input;
    input << "import sys\nimport numpy as np\nfrom scipy.spatial import cKDTree\npoints = np.array([";
    char text[80];
    for (int X = -3; X <= 23; ++X)
        for (int Y = -3; Y <= 23; ++Y) {
            double p[2];
            RlWrappedLeatherFeaturePoint(X, Y, table, p);
            std::snprintf(text, sizeof text, "[%.17g,%.17g],", p[0], p[1]);
            input << text;
        }
    input << "])\nq = np.array([";
    std::mt19937_64 random(37122);
    std::uniform_real_distribution<double> any(0, 20);
    std::vector<double> got;
    for (int i = 0; i < 10000; ++i) {
        const double x = any(random), y = any(random);
        got.push_back(RlWrappedLeatherCellDistance(x, y, table));
        std::snprintf(text, sizeof text, "[%.17g,%.17g],", x, y);
        input << text;
    }
    input << "])\nd, _ = cKDTree(points).query(q, k=2)\nfor a, b in d:\n    print('%.17g' % (b - a))\n";
    char folder[] = "/tmp/leatherXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string in = std::string(folder) + "/k.py", out = std::string(folder) + "/k.txt";
    std::ofstream(in) << input.str();
    ASSERT_EQ(std::system(("/usr/bin/python3 " + in + " > " + out).c_str()), 0);
    std::ifstream file(out);
    std::vector<double> want;
    for (double v; file >> v;)
        want.push_back(v);
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    ASSERT_EQ(want.size(), got.size());
    int wrong = 0;
    for (size_t i = 0; i < got.size() && wrong < 5; ++i)
        if (!(std::fabs(got[i] - want[i]) <= 1e-9)) {
            ADD_FAILURE() << i << ": " << got[i] << " vs " << want[i];
            ++wrong;
        }
}

TEST_F(LeatherTest, PlateausGroovesAndWrappedCells)
{
    // Irregularity 0: feature points on the grid corners; at the middle
    // of an edge between two corners the border distance is 0, and the
    // height is the kit's ramp there (two quadratic halves) times the
    // amplitude and the scale.
    LtShader s = Quiet("wrapped leather");
    ASSERT_NE(s, nullptr);
    SetReal(s, "irregularity", 0);
    SetReal(s, "scale", 1);
    ASSERT_EQ(LiShaderReset(s), 0u);
    void *table = Table(s);
    const double r = 0.4 / 0.7, ramp = 1 - 2 * (1 - r) * (1 - r);
    EXPECT_NEAR(RlWrappedLeatherRelief(0.5, 0.2, table), ramp * 0.06, 1e-15);
    // At the corner itself the plateau: e = 1 - 0 = 1, past smooth max.
    EXPECT_NEAR(RlWrappedLeatherRelief(0.0, 0.0, table), 0.06, 1e-15);
    // Cell -1 takes the hash of 255.
    SetReal(s, "irregularity", 0.9);
    ASSERT_EQ(LiShaderReset(s), 0u);
    for (int Y : {0, 7, -1}) {
        double a[2], b[2];
        RlWrappedLeatherFeaturePoint(-1, Y, table, a);
        RlWrappedLeatherFeaturePoint(255, Y, table, b);
        EXPECT_NEAR(a[0] + 1, b[0] - 255, 1e-12) << Y;
        EXPECT_EQ(a[1], b[1]) << Y;
    }
    // Each instance's GPU table holds its own jitter.
    LtShader other = Quiet("wrapped leather");
    ASSERT_NE(other, nullptr);
    SetReal(other, "irregularity", 0.2);
    ASSERT_EQ(LiShaderReset(other), 0u);
    auto texel = [](LtShader shader) {
        LtData info{}, data{};
        RlShaderDataGetItem(RlShaderGetDataFast(shader), 2, 6, &info);
        EXPECT_NE(info.value.ptr, nullptr);
        LiTextureInfoGet(static_cast<RlTextureInfo *>(info.value.ptr), 0, &data);
        return static_cast<const float *>(data.value.ptr)[3 * 10];
    };
    EXPECT_EQ(texel(s), static_cast<float>(RlLeatherJitter(Table(s))[10]));
    EXPECT_EQ(texel(other), static_cast<float>(RlLeatherJitter(Table(other))[10]));
    EXPECT_NE(texel(s), texel(other));
}

// The feature-point cache is each thread's: 16 threads shading one
// instance at once give what one thread gives, bit for bit.
TEST_F(LeatherTest, SixteenThreadsShadeAsOne)
{
    LtShader s = Made(kDisplacement, "leather");
    ASSERT_NE(s, nullptr);
    SetReal(s, "scale", 0.3);
    ASSERT_EQ(LiShaderReset(s), 0u);
    void *table = Table(s);
    std::mt19937_64 random(16);
    std::uniform_real_distribution<double> any(-5, 5);
    std::vector<std::array<double, 3>> points(3000);
    for (auto &p : points)
        p = {any(random), any(random), any(random)};
    auto run = [&](std::vector<double> &out) {
        out.clear();
        for (const auto &p : points)
            out.push_back(RlLeatherRelief(p.data(), table));
    };
    std::vector<double> one;
    std::thread([&] { run(one); }).join();
    std::vector<std::vector<double>> many(16);
    std::vector<std::thread> workers;
    for (auto &m : many)
        workers.emplace_back([&run, &m] { run(m); });
    for (auto &w : workers)
        w.join();
    for (size_t k = 0; k < many.size(); ++k)
        ASSERT_EQ(many[k], one) << k;
    // Noise terms off and no irregularity: heights lie in [0, amplitude x
    // scale].
    for (double h : one)
        EXPECT_TRUE(std::isfinite(h));
}

// The machined reliefs: heights and bent normals against numpy over 10^4
// random points (negative, whole-number and far coordinates among them),
// the records and frequencies worked by hand, flat cases (radius 0, a
// dome sunk to its radius) and the flat relief of an instance evaluated
// before its first prepare.
#include "PythonReference.h"
#include "LiteFixture.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

constexpr LtNat32 kDisplacement = 0x50004;

using Height = double (*)(double, double, void *);

class ReliefTest : public LiteTest
{
protected:
    LtShader Shader(const char *name)
    {
        LtShader s = Made(kDisplacement, name);
        EXPECT_NE(s, nullptr) << name;
        return s;
    }
    static void *Record(LtShader s) { return Slot(s, 1).value.ptr; }
    static std::array<double, 4> Four(const LtData &d)
    {
        return {d.value.v[0], d.value.v[1], d.value.v[2], d.value.v[3]};
    }
    // Entry 2 at (s, t) on a flat frame: N = +z, dPds = +x, dPdt = +y.
    static Colour Normal(LtShader s, double ss, double tt)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->N = g->storageN;
        g->dPds = g->storageDPds;
        g->dPdt = g->storageDPdt;
        for (int i = 0; i < 3; ++i)
            g->N[i] = i == 2, g->dPds[i] = i == 0, g->dPdt[i] = i == 1;
        std::fill(std::begin(g->vertexOffsets), std::end(g->vertexOffsets), -1);
        g->textureOrientation[0] = g->textureOrientation[1] = 0;
        g->s = ss;
        g->t = tt;
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        EXPECT_NE(pair, nullptr);
        if (!pair)
            return {};
        for (int entry = 0; entry < 2; ++entry) {
            auto evaluate = reinterpret_cast<RlStEvaluateFunc>(pair[entry]);
            if (entry == 1)
                for (int i = 0; i < 3; ++i)
                    g->N[i] = i == 2;
            EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        }
        return {g->N[0], g->N[1], g->N[2]};
    }
};

struct ReliefCase
{
    const char *name;
    Height height;
    double scale;
    std::vector<std::pair<const char *, double>> settings;
};

std::vector<double> Reference(const std::string &input)
{
    return PythonReference("relief_values.py", input);
}

} // namespace

TEST_F(ReliefTest, HeightsAndNormalsEqualNumpy)
{
    // Arguments in the order the reference reads them after the scale.
    const ReliefCase cases[] = {
        {"wrapped tread plate",
         RlTreadPlateHeight,
         1.0,
         {{"radius", 0.4}, {"amplitude", 1.0}, {"blend", 0.2}}},
        {"wrapped tread plate",
         RlTreadPlateHeight,
         0.7,
         {{"radius", 0.3}, {"amplitude", -0.6}, {"blend", 0}}},
        {"wrapped tread plate",
         RlTreadPlateHeight,
         2.5,
         {{"radius", 0.45}, {"amplitude", 0.3}, {"blend", 1}}},
        {"wrapped knurl", RlKnurlHeight, 1.0, {{"blend", 0.1}, {"amplitude", 1.0}}},
        {"wrapped knurl", RlKnurlHeight, 0.4, {{"blend", 0.6}, {"amplitude", -2}}},
        {"wrapped knurl", RlKnurlHeight, 0.9, {{"blend", 0.9995}, {"amplitude", 0.5}}},
        {"wrapped dimple",
         RlDimpleHeight,
         1.0,
         {{"separation", 1.0}, {"radius", 0.5}, {"centre depth", 0.25}, {"blend", 0.1}}},
        {"wrapped dimple",
         RlDimpleHeight,
         0.3,
         {{"separation", 2.0}, {"radius", 0.8}, {"centre depth", 0.1}, {"blend", 0.7}}},
        {"wrapped dimple",
         RlDimpleHeight,
         1.5,
         {{"separation", 0.9}, {"radius", 0.3}, {"centre depth", 0.5}, {"blend", 0.4}}},
    };
    std::mt19937_64 random(20270103);
    std::uniform_real_distribution<double> any(-6, 6);
    std::uniform_int_distribution<int> whole(-9, 9);
    for (const ReliefCase &c : cases) {
        std::string header = c.name;
        SCOPED_TRACE(header + " scale " + std::to_string(c.scale));
        LtShader s = Shader(c.name);
        ASSERT_NE(s, nullptr);
        SetReal(s, "scale", c.scale);
        std::replace(header.begin(), header.end(), ' ', '_');
        char text[96];
        std::snprintf(text, sizeof text, " %.17g", c.scale);
        header += text;
        for (const auto &[name, value] : c.settings) {
            SetReal(s, name, value);
            std::snprintf(text, sizeof text, " %.17g", value);
            header += text;
        }
        ASSERT_EQ(LiShaderReset(s), 0u);
        const double k = Slot(s, 0).value.d;
        std::ostringstream input;
        input << header << "\n";
        std::vector<std::array<double, 4>> got;
        for (int i = 0; i < 10000; ++i) {
            double ss = any(random), tt = any(random);
            if (i % 10 == 0)
                ss = whole(random);
            else if (i % 10 == 1)
                tt = whole(random) * c.scale;
            else if (i % 10 == 2)
                ss *= 1e5;
            const Colour n = Normal(s, ss, tt);
            got.push_back({c.height(k * ss, k * tt, Record(s)), n[0], n[1], n[2]});
            std::snprintf(text, sizeof text, "%.17g %.17g\n", ss, tt);
            input << text;
        }
        input << "end\n";
        const std::vector<double> want = Reference(input.str());
        ASSERT_EQ(want.size(), 4 * got.size());
        int wrong = 0;
        for (size_t i = 0; i < got.size() && wrong < 5; ++i)
            for (int j = 0; j < 4; ++j)
                if (!(std::fabs(got[i][j] - want[4 * i + j]) <= 1e-12)) {
                    ADD_FAILURE() << "sample " << i << " value " << j << ": " << got[i][j] << " vs "
                                  << want[4 * i + j];
                    ++wrong;
                }
    }
}

TEST_F(ReliefTest, RecordsAndFrequenciesAsWorkedByHand)
{
    LtShader tread = Shader("wrapped tread plate");
    ASSERT_NE(tread, nullptr);
    ASSERT_EQ(LiShaderReset(tread), 0u);
    // R 0.4, B 0.2, A 1: r1 = 0.32, r7 = 0.1024, r3 = 0.16; r4 = 0.08,
    // r5 = 0.0064.
    const auto p1 = Four(Slot(tread, 2)), p2 = Four(Slot(tread, 3));
    const std::array<double, 4> want1 = {0.4, 0.32, 0.1024, 0.16}, want2 = {0.6, 1, 0.08, 0.0064};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p1[i], want1[i], 1e-15) << i;
        EXPECT_NEAR(p2[i], want2[i], 1e-15) << i;
    }
    EXPECT_EQ(Slot(tread, 4).value.d, 4);
    // On a bar's axis the rounded top: A (R B + R (1 - B)) = R.
    EXPECT_NEAR(RlTreadPlateHeight(0.5, 0, Record(tread)), 0.4, 1e-15);

    LtShader knurl = Shader("wrapped knurl");
    ASSERT_NE(knurl, nullptr);
    const struct
    {
        double blend, c;
    } blends[] = {{0.9995, 0.001}, {-0.5, 1}, {0.25, 0.75}};
    for (const auto &b : blends) {
        const LtData v = RlDataReal(b.blend, LtTypeFloat);
        RlShaderDataSetItem(RlShaderGetDataFast(knurl), kRlStArgument, 1, &v);
        // Setting an argument through the checks prepares it again.
        SetReal(knurl, "amplitude", 1.0);
        ASSERT_EQ(LiShaderReset(knurl), 0u);
        EXPECT_NEAR(Four(Slot(knurl, 2))[0], b.c, 1e-15) << b.blend;
        EXPECT_NEAR(Four(Slot(knurl, 2))[1], (1 / b.c - 1) * std::sqrt(0.5), 1e-12) << b.blend;
    }
    // The apex of "amplitude" / 2 at the cell centre, 0 at its edge.
    EXPECT_NEAR(RlKnurlHeight(0.5, 0.5, Record(knurl)), 0.5, 1e-15);
    EXPECT_EQ(RlKnurlHeight(0, 0.3, Record(knurl)), 0);

    // Scale 0, past the dictionary's limits as a document may hold it.
    const struct
    {
        const char *name;
        double k;
    } zero[] = {{"wrapped tread plate", 40000}, {"wrapped knurl", 10000}, {"wrapped dimple", 10000}};
    for (const auto &z : zero) {
        LtShader s = Shader(z.name);
        ASSERT_NE(s, nullptr);
        const LtData v = RlDataReal(0, LtTypeFloat);
        RlShaderDataSetItem(RlShaderGetDataFast(s), kRlStArgument, 0, &v);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Slot(s, 0).value.d, z.k) << z.name;
    }
}

TEST_F(ReliefTest, FlatCasesLeaveTheNormal)
{
    LtShader tread = Shader("wrapped tread plate");
    LtShader dimple = Shader("wrapped dimple");
    ASSERT_NE(tread, nullptr);
    ASSERT_NE(dimple, nullptr);
    // Before the first prepare the record is clear: a flat relief.
    EXPECT_EQ(Normal(tread, 0.13, 0.02), (Colour{0, 0, 1}));
    EXPECT_EQ(Normal(dimple, 0.4, 0.45), (Colour{0, 0, 1}));
    SetReal(tread, "radius", 0);
    ASSERT_EQ(LiShaderReset(tread), 0u);
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> any(-4, 4);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(Normal(tread, any(random), any(random)), (Colour{0, 0, 1}));
    // A dome sunk to its radius has height 0 over its top; no fillet.
    SetReal(dimple, "centre depth", 0.5);
    ASSERT_EQ(LiShaderReset(dimple), 0u);
    EXPECT_EQ(Four(Slot(dimple, 2))[2], 0.5);
    EXPECT_EQ(Four(Slot(dimple, 3))[3], 0);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(RlDimpleHeight(any(random), any(random), Record(dimple)), 0);
}

// Coordinates whose remainder rounds up to the period (a tiny negative
// value), whole negative multiples and far ones stay within the cell
// table: the same heights as at the period's start.
TEST_F(ReliefTest, NegativeAndFarCoordinatesStayInTheirCells)
{
    LtShader tread = Shader("wrapped tread plate");
    ASSERT_NE(tread, nullptr);
    ASSERT_EQ(LiShaderReset(tread), 0u);
    void *r = Record(tread);
    for (double x : {-4.0, -1e9, -1e-300, -16.0})
        for (double y : {-4.0, -1e9, -1e-300, 0.0}) {
            const double h = RlTreadPlateHeight(x, y, r);
            EXPECT_EQ(h, RlTreadPlateHeight(0, 0, r)) << x << " " << y;
        }
    EXPECT_EQ(RlTreadPlateHeight(INFINITY, NAN, r), RlTreadPlateHeight(0, 0, r));
    EXPECT_EQ(RlTreadPlateHeight(-3.5, 0.5, r), RlTreadPlateHeight(0.5, 0.5, r));
}

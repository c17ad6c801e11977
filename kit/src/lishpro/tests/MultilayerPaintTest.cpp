// The multilayer paint over the real shader database and shading state,
// without lights or a ray tracer (the mirror rays bring black): the record
// the prepare fills (exponents, refraction below 1, the clamped metal
// layer, the metal table's rows), the lacquer's Fresnel transmission into
// the base coat worked by hand, total internal reflection leaving only the
// lacquer, the flake height's octaves, a metallic shader of another class
// (diagnostic, built-in metal) and one that leads back to the paint
// (refused, no recursion), and the kit's conductor reflectance for the
// metal table against numpy's complex Fresnel formula.
#include "SuperLiteFixture.h"
#include "lishpro.h"
#include "si_fres.h"
#include "si_noise.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

using Colour = std::array<double, 3>;
constexpr LtNat32 kReflectance = 0x50002;

class MultilayerPaintTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"multilayer paint", rls_multilayer_paint_reflectanc});
        return runs;
    }
    void SetReal(LtShader s, const char *name, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static void Store(LtShader s, LtNat32 index, LtData v)
    {
        RlShaderDataSetItem(RlShaderGetDataFast(s), 1, index, &v);
    }
    static const double *Record(LtShader s)
    {
        LtData v{};
        RlShaderDataGetItem(RlShaderGetDataFast(s), 2, 0, &v);
        return static_cast<const double *>(v.value.ptr);
    }
    // Entry 2 on a surface facing +z seen along direction I (unit, from
    // the eye), ambient light a, surface colour co.
    static Colour Shade(LtShader s, std::array<double, 3> I, Colour co, Colour a = {0.5, 0.6, 0.7})
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->N = g->storageN;
        g->P = g->storageP;
        g->Pw = g->storageP;
        for (int i = 0; i < 3; ++i) {
            g->N[i] = g->Ng[i] = i == 2;
            g->P[i] = 0.25 * (i + 1);
            g->I[i] = g->unitI[i] = I[i];
            g->ambient[i] = a[i];
            g->Co[i] = co[i];
        }
        g->reverse = 0;
        LiLightListSet(nullptr);
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        return {g->Co[0], g->Co[1], g->Co[2]};
    }
};

// Field offsets of the paint record, in doubles (its layout in order).
constexpr int kMetallicLayerField = 5, kMetalNField = 11, kBaseLayerField = 22, kLacquerExponentField = 25,
              kRefractiveIndexField = 28;

} // namespace

TEST_F(MultilayerPaintTest, PrepareFillsTheRecord)
{
    LtShader s = Made(kReflectance, "multilayer paint");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const double *r = Record(s);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[kLacquerExponentField], 10);
    EXPECT_EQ(r[kRefractiveIndexField], 1.59144);
    EXPECT_EQ(r[kMetallicLayerField], 0);
    EXPECT_EQ(r[kBaseLayerField], 1);
    EXPECT_EQ(r[kMetalNField], 1.44955);
    // Refraction below 1 is the lacquer's own; a layer past 1 is 1; the
    // second flake metal.
    Store(s, 4, RlDataReal(0.5, LtTypeFloat));
    Store(s, 5, RlDataReal(1.7, LtTypeFloat));
    Store(s, 7, RlDataNat32(1, LtTypeEnum));
    Store(s, 3, RlDataReal(0, LtTypeFloat));
    SetReal(s, "lacquer specular factor", 0.3);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(r[kRefractiveIndexField], 1.59144);
    EXPECT_EQ(r[kMetallicLayerField], 1);
    EXPECT_EQ(r[kBaseLayerField], 0);
    EXPECT_EQ(r[kMetalNField], 0.197957);
    EXPECT_EQ(r[kLacquerExponentField], 1e4);
}

TEST_F(MultilayerPaintTest, TheLacquerPassesItsTransmissionToTheBase)
{
    LtShader s = Made(kReflectance, "multilayer paint");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const Colour co{0.8, 0.4, 0.2}, a{0.5, 0.6, 0.7};
    // Facing: f = ((n - 1) / (n + 1))^2.
    const double n = 1.59144, f0 = std::pow((n - 1) / (n + 1), 2), T0 = (1 - f0) * 0.9;
    const Colour facing = Shade(s, {0, 0, -1}, co, a);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(facing[i], T0 * 0.2 * a[i] * co[i], 1e-14) << i;
    // At 60 degrees, the dielectric's Fresnel reflectance by hand.
    const double ci = 0.5, si = std::sqrt(0.75), ct = std::sqrt(1 - si * si / (n * n));
    const double rs = (ci - n * ct) / (ci + n * ct), rp = (n * ci - ct) / (n * ci + ct);
    const double f60 = (rs * rs + rp * rp) / 2, T60 = (1 - f60) * 0.9;
    const Colour oblique = Shade(s, {si, 0, -ci}, co, a);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(oblique[i], T60 * 0.2 * a[i] * co[i], 1e-12) << i;
    // Total internal reflection, leaving the lacquer from inside at a
    // grazing angle: no base coat, only the lacquer's (black) mirror.
    const Colour inside = Shade(s, {0.95, 0, std::sqrt(1 - 0.95 * 0.95)}, co, a);
    EXPECT_EQ(inside, (Colour{0, 0, 0}));
}

TEST_F(MultilayerPaintTest, FlakeHeightSumsItsOctaves)
{
    LtShader s = Made(kReflectance, "multilayer paint");
    ASSERT_NE(s, nullptr);
    const struct
    {
        LtInt32 detail, sharpness;
        double amplitude;
    } cases[] = {{3, 1, 0.1}, {0, 1, 0.5}, {5, 3, 0.7}, {40, 2, 0.2}};
    for (const auto &c : cases) {
        SCOPED_TRACE("detail " + std::to_string(c.detail));
        LtData d{};
        d.type = LtTypeInt32;
        d.value.i32 = c.detail;
        Store(s, 11, d);
        d.value.i32 = c.sharpness;
        Store(s, 12, d);
        Store(s, 10, RlDataReal(c.amplitude, LtTypeFloat));
        SetReal(s, "lacquer specular factor", 0.3);
        ASSERT_EQ(LiShaderReset(s), 0u);
        double p[3] = {0.3, -1.7, 2.2}, sum = 0, w = 1;
        for (int i = 0; i < std::min(c.detail, 10); ++i, w *= 0.5) {
            sum += std::fabs(0.5 - LiNoise3(p)) * w;
            for (double &v : p)
                v *= 2;
        }
        const double point[3] = {0.3, -1.7, 2.2};
        EXPECT_NEAR(RlMultilayerPaintFlakeHeight(point, const_cast<double *>(Record(s))),
                    c.amplitude * std::pow(sum, c.sharpness), 1e-15);
    }
}

TEST_F(MultilayerPaintTest, MetallicShadersOfAnotherClassOrLeadingBackAreNotRun)
{
    LtShader s = Made(kReflectance, "multilayer paint");
    LtShader other = Made(kReflectance, "multilayer paint");
    LtShader colour = Made(0x50001, "plain");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(colour, nullptr);
    SetReal(s, "metallic layer factor", 0.5);
    // A colour shader stored past the class check: prepare posts and the
    // built-in metal shades.
    LtData v{};
    v.type = LtTypeShader;
    v.value.ptr = colour;
    Store(s, 8, v);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const Colour built = Shade(s, {0, 0, -1}, {0.8, 0.4, 0.2});
    for (double c : built)
        EXPECT_TRUE(std::isfinite(c));
    // Itself, and a cycle through another paint: refused at prepare, and
    // the evaluation ends.
    v.value.ptr = s;
    const LtData self = v;
    EXPECT_EQ(LiShaderSetArg(s, "metallic shader", &self), 0u);
    EXPECT_EQ(LiShaderReset(s), 0x20000012u);
    const Colour alone = Shade(s, {0, 0, -1}, {0.8, 0.4, 0.2});
    EXPECT_EQ(alone, built);
    v.value.ptr = other;
    ASSERT_EQ(LiShaderSetArg(s, "metallic shader", &v), 0u);
    v.value.ptr = s;
    ASSERT_EQ(LiShaderSetArg(other, "metallic shader", &v), 0u);
    EXPECT_EQ(LiShaderReset(s), 0x20000012u);
    EXPECT_EQ(Shade(s, {0, 0, -1}, {0.8, 0.4, 0.2}), built);
    const LtData none{LtTypeShader, {}};
    LiShaderSetArg(s, "metallic shader", &none);
    LiShaderSetArg(other, "metallic shader", &none);
}

// The kit's conductor reflectance for each metal of the table at 0, 45
// and 80 degrees, against numpy's complex Fresnel equations.
TEST_F(MultilayerPaintTest, TheConductorReflectanceEqualsNumpysComplexFresnel)
{
    const double metals[3][2][3] = {{{1.44955, 1.06063, 0.821856}, {5.584, 3.55415, 2.42014}},
                                    {{0.197957, 0.174719, 0.161444}, {3.82834, 3.14067, 2.27324}},
                                    {{0.321011, 0.709687, 1.4925}, {3.49822, 2.11088, 1.76885}}};
    const double pi = 3.141592653589793;
    std::string script = "import numpy as np\n";
    std::vector<double> got;
    for (const auto &m : metals)
        for (double degrees : {0.0, 45.0, 80.0}) {
            const double a = degrees * pi / 180, N[3] = {0, 0, 1}, I[3] = {std::sin(a), 0, -std::cos(a)};
            double colour[3] = {};
            ASSERT_EQ(RlFresnelReflect(m[0], m[1], I, N, colour), 0u);
            for (int c = 0; c < 3; ++c) {
                got.push_back(colour[c]);
                char line[256];
                std::snprintf(line, sizeof line,
                              "m=complex(%.17g,%.17g); ci=np.cos(%.17g); st=np.sqrt(m*m-np.sin(%.17g)**2);"
                              " rs=(ci-st)/(ci+st); rp=(m*m*ci-st)/(m*m*ci+st);"
                              " print('%%.17g' %% ((abs(rs)**2+abs(rp)**2)/2))\n",
                              m[0][c], m[1][c], a, a);
                script += line;
            }
        }
    char folder[] = "/tmp/paintfresnelXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string in = std::string(folder) + "/f.py", out = std::string(folder) + "/f.txt";
    std::ofstream(in) << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + in + " > " + out).c_str()), 0);
    std::ifstream file(out);
    std::vector<double> want;
    for (double v; file >> v;)
        want.push_back(v);
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << i;
}

// The "dielectric" and "conductor" reflectances over the real shader
// database and shading module: their declarations and prepared values,
// and evaluations whose light terms and traced rays a test context
// answers, so that each term's weight and each ray request is seen. The
// conductor's reflectance is checked against an exact complex-index
// Fresnel evaluation in Python.
#include "ClassicTraceFixture.h"
#include "cl_fresn.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Appends the two reflectance constructors to the fixture's standard runs. The tests below then
// look both shaders up by the names given here, so a name changed in Runs() must change in every
// lookup too.
class FresnelReflectanceTest : public ClassicTraceTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"dielectric", rls_dielectric_reflectance});
        runs.push_back({"conductor", rls_conductor_reflectance});
        return runs;
    }
};

// The dielectric reflectance of n = 1.5 from air, hand-computed.
double Dielectric15(double degrees)
{
    // Unpolarised Fresnel from air into n = 1.5. Snell gives sin(theta_t) = si / 1.5, hence the
    // 2.25 = 1.5 * 1.5 under the root in ct. The root's argument never falls below 1 - 1 / 2.25 =
    // 0.556, so no total reflection case is needed; from inside the solid this formula does not
    // apply. At 0 degrees rs = -0.5 / 2.5 = -0.2 and rp = 0.2, so the result is (0.04 + 0.04) / 2
    // = 0.04.
    const double ci = std::cos(degrees * M_PI / 180), si = std::sin(degrees * M_PI / 180);
    const double ct = std::sqrt(1 - si * si / 2.25);
    const double rs = (ci - 1.5 * ct) / (ci + 1.5 * ct), rp = (1.5 * ci - ct) / (1.5 * ci + ct);
    return (rs * rs + rp * rp) / 2;
}

} // namespace

TEST_F(FresnelReflectanceTest, AreDeclaredWithTheirArgumentsFlagsAndFragments)
{
    // The constructors' own statuses come first, so that a failed declaration is reported by name
    // before the lookups that depend on it.
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    struct Row
    {
        const char *name;
        size_t arguments;
        LtNat32 flagSet7;
        // Just the opening of the fragment is compared, so code after this prefix can change
        // without touching the test. The leading blanks count.
        const char *fragmentStart;
    };
    const Row rows[] = {
        {"dielectric", 9, 0xE0060,
         "   float3 colour = (Params0.x*Ambient + (Params0.y + Params0.w)*Diffuse)"},
        {"conductor", 13, 0x10E0022, "   float3 colour = (Params0.x*Ambient + Params0.y*Diffuse) * Co;"},
    };
    for (const Row &row : rows) {
        LtShaderPrototype p = Prototype(row.name);
        ASSERT_NE(p, nullptr) << row.name;
        LtData params{};
        ASSERT_EQ(LiShaderPrototypeEnquire(p, 0x9B0004, nullptr, &params), 0u);
        EXPECT_EQ(Definitions(static_cast<RlCollection *>(params.value.ptr)).size(), row.arguments)
            << row.name;
        LtShader s = Made(0x50002, row.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(RlStFlagSet(RlShaderGetDataFast(s), 7), row.flagSet7) << row.name;
        EXPECT_EQ(RlStFlagSet(RlShaderGetDataFast(s), 0), 3u) << row.name;
        LtData text{};
        ASSERT_EQ(LiShaderPrototypeGetEntryCode(p, 3, 2, &text), 0u);
        // A null pointer must stop the test here, because the next statement builds a std::string
        // from it. There rfind with position 0 can match at the very start alone, which makes it a
        // prefix test.
        ASSERT_NE(text.value.ptr, nullptr);
        EXPECT_EQ(std::string(static_cast<const char *>(text.value.ptr)).rfind(row.fragmentStart, 0), 0u)
            << row.name;
    }
}

TEST_F(FresnelReflectanceTest, PreparationWorksOutExponentIndexAndGpuValues)
{
    struct Case
    {
        double roughness, exponent;
    };
    // Below 0.0001 the exponent is capped; a negative roughness (checking
    // off) counts by its magnitude.
    const Case exponents[] = {{0.1, 10}, {0.00005, 10000}, {0.0001, 10000}, {-0.5, 2}, {0, 10000}};
    // Has to precede the loop, whose roughness of -0.5 is meant to reach the preparation
    // unchecked. The refraction cases further down run under this setting as well.
    ASSERT_EQ(Control(0x9B0001, RlDataNat32(0)), 0u);
    for (const Case &c : exponents) {
        LtShader s = Shader("dielectric", {{"roughness", c.roughness}});
        ASSERT_NE(s, nullptr);
        EXPECT_DOUBLE_EQ(Uniform(s, 0), c.exponent) << c.roughness;
        // The exponent is held in slot 0 and again in slot 4, for both shaders. A change to how it
        // is worked out has to reach both slots.
        EXPECT_DOUBLE_EQ(Uniform(s, 4), c.exponent) << c.roughness;
        LtShader m = Shader("conductor", {{"roughness", c.roughness}});
        ASSERT_NE(m, nullptr);
        EXPECT_DOUBLE_EQ(Uniform(m, 0), c.exponent) << c.roughness;
        EXPECT_DOUBLE_EQ(Uniform(m, 4), c.exponent) << c.roughness;
    }
    // An index below 1 is replaced by 1.59144, as 0.5 shows. The limit itself is allowed: exactly
    // 1 stays 1.
    const std::pair<double, double> indices[] = {{0.5, 1.59144}, {1, 1}, {2.2, 2.2}};
    for (const auto &[given, used] : indices) {
        LtShader s = Shader("dielectric", {{"refraction", given}});
        ASSERT_NE(s, nullptr);
        EXPECT_DOUBLE_EQ(Uniform(s, 1), used) << given;
    }
    ASSERT_EQ(Control(0x9B0001, RlDataNat32(15)), 0u);
    // Five different factors, so that two of them swapped between slots would show. The fourth
    // component of slot 2 is the mirror factor, not the transmission factor.
    LtShader s = Shader("dielectric", {{"ambient factor", 0.1},
                                       {"diffuse factor", 0.2},
                                       {"specular factor", 0.3},
                                       {"transmission factor", 0.75},
                                       {"mirror factor", 0.5}});
    ASSERT_NE(s, nullptr);
    const double params0[4] = {0.1, 0.2, 0.3, 0.5};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(Uniform(s, 2, i), params0[i]);
    EXPECT_DOUBLE_EQ(Uniform(s, 3, 0), 0.25);
    LtData kd{}, kt{};
    ASSERT_EQ(LiShaderGetArg(s, "reflectance kd", &kd), 0u);
    ASSERT_EQ(LiShaderGetArg(s, "reflectance kt", &kt), 0u);
    EXPECT_DOUBLE_EQ(kd.value.d, 0.2);
    EXPECT_DOUBLE_EQ(kt.value.d, 0.75);
    // Two arguments are set and the rest keep their defaults. Slot 1 holds the refraction indices
    // by channel, so green is component 1; slot 2 holds the absorptions, and its component 2 is
    // the untouched default for blue, 2.3437.
    LtShader m = Shader("conductor", {{"diffuse factor", 0.3}, {"refraction green", 1.25}});
    ASSERT_NE(m, nullptr);
    EXPECT_DOUBLE_EQ(Uniform(m, 1, 1), 1.25);
    EXPECT_DOUBLE_EQ(Uniform(m, 2, 2), 2.3437);
    ASSERT_EQ(LiShaderGetArg(m, "reflectance kd", &kd), 0u);
    ASSERT_EQ(LiShaderGetArg(m, "reflectance kt", &kt), 0u);
    EXPECT_DOUBLE_EQ(kd.value.d, 0.3);
    // A conductor reports no transmission, whatever its other factors are.
    EXPECT_DOUBLE_EQ(kt.value.d, 0);
}

TEST_F(FresnelReflectanceTest, DielectricMirrorWeightIsTheFresnelReflectance)
{
    // Mirror 1, transmission 0: the reflected ray's weight is kr, and the
    // refracted ray is still requested, with weight 0.
    LtShader s = Shader(
        "dielectric",
        {{"refraction", 1.5}, {"transmission factor", 0}, {"mirror factor", 1}, {"specular factor", 0}});
    ASSERT_NE(s, nullptr);
    // Rounded values written out as a second check, independent of Dielectric15. 56.31 degrees is
    // atan(1.5), Brewster's angle, where rp vanishes and half of rs squared remains: 0.3846 *
    // 0.3846 / 2 = 0.0740.
    const std::pair<double, double> cases[] = {{0, 0.04}, {45, 0.0502}, {56.31, 0.0740}};
    for (const auto &[degrees, rounded] : cases) {
        // The context gathers rays across evaluations; without clearing, the second angle would
        // find four rays instead of two.
        Traced().clear();
        Incidence(degrees, false);
        Evaluate(s, 1, 1, 1);
        ASSERT_EQ(Traced().size(), 2u) << degrees;
        // The order is part of what is tested: the refracted ray is requested before the reflected
        // one.
        EXPECT_EQ(Traced()[0].kind, kRlRayRefracted);
        EXPECT_EQ(Traced()[0].weight, 0);
        EXPECT_EQ(Traced()[1].kind, kRlRayReflected);
        EXPECT_NEAR(Traced()[1].weight, Dielectric15(degrees), 1e-12) << degrees;
        EXPECT_NEAR(Traced()[1].weight, rounded, 5e-5) << degrees;
        // The mirror direction leaves the surface at the same angle.
        EXPECT_NEAR(Traced()[1].direction[2], std::cos(degrees * M_PI / 180), 1e-12);
        // The test context answers a traced ray with 2^i in channel i, and the refracted ray adds
        // nothing at weight 0. At 0 degrees the result is therefore 0.04, 0.08 and 0.16.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(g->Co[i], Dielectric15(degrees) * (1 << i), 1e-12);
    }
}

TEST_F(FresnelReflectanceTest, DielectricInsideTheSolidReflectsTotallyBeyondTheCriticalAngle)
{
    LtShader s = Shader("dielectric", {{"refraction", 1.5}, {"mirror factor", 0.6}, {"specular factor", 0}});
    ASSERT_NE(s, nullptr);
    struct Case
    {
        double degrees;
        size_t rays;
        LtInt32 kind;
    };
    // asin(1 / 1.5) = 41.81 degrees: below it only the refracted ray
    // leaves the solid, beyond it the full mirror factor is traced.
    const Case cases[] = {{30, 1, kRlRayRefracted},
                          {41.7, 1, kRlRayRefracted},
                          {41.9, 1, kRlRayReflected},
                          {70, 1, kRlRayReflected}};
    for (const Case &c : cases) {
        Traced().clear();
        Incidence(c.degrees, true);
        // Copied after Incidence has set the normals and before Evaluate works on them. The
        // comparison below is exact, so the evaluation must restore every component bit for bit.
        const std::vector<double> N(g->N, g->N + 3), Ng(g->Ng, g->Ng + 3);
        Evaluate(s, 1, 1, 1);
        ASSERT_EQ(Traced().size(), c.rays) << c.degrees;
        EXPECT_EQ(Traced()[0].kind, c.kind) << c.degrees;
        if (c.kind == kRlRayReflected) {
            // Under total reflection kr is 1, so the weight is the mirror factor itself.
            EXPECT_DOUBLE_EQ(Traced()[0].weight, 0.6) << c.degrees;
        }
        // Reversed for the evaluation and back again.
        EXPECT_EQ(std::vector<double>(g->N, g->N + 3), N);
        EXPECT_EQ(std::vector<double>(g->Ng, g->Ng + 3), Ng);
    }
}

TEST_F(FresnelReflectanceTest, DielectricAddsAmbientAndDiffuseOnlyInsideTheSolid)
{
    LtShader s = Shader("dielectric", {{"ambient factor", 1},
                                       {"diffuse factor", 1},
                                       {"specular factor", 1},
                                       {"transmission factor", 0},
                                       {"mirror factor", 0}});
    ASSERT_NE(s, nullptr);
    // Unequal channels show whether the surface colour was applied, and to the right channel.
    const double C[3] = {0.5, 0.25, 1};
    for (bool inside : {false, true}) {
        Terms().clear();
        Traced().clear();
        Incidence(0, inside);
        Evaluate(s, C[0], C[1], C[2]);
        // Ambient 0.5, diffuse 0.1 (i + 1) and the highlight 0.01 (i + 1),
        // times the surface colour inside; the highlight alone outside.
        for (int i = 0; i < 3; ++i) {
            // For i = 1 inside: (0.5 + 0.2 + 0.02) * 0.25 = 0.18. Outside, the same channel keeps
            // the highlight's plain 0.02.
            const double expected = inside ? (0.5 + 0.1 * (i + 1) + 0.01 * (i + 1)) * C[i] : 0.01 * (i + 1);
            EXPECT_NEAR(g->Co[i], expected, 1e-15) << inside << i;
        }
        EXPECT_EQ(Terms(), inside ? std::vector<LtNat32>({0, 3}) : std::vector<LtNat32>({3}));
        // The refracted ray (weight 0) is requested; mirror 0 traces none.
        ASSERT_EQ(Traced().size(), 1u);
        EXPECT_EQ(Traced()[0].kind, kRlRayRefracted);
    }
}

TEST_F(FresnelReflectanceTest, DielectricRefractedRayCarriesTheTransmittedColour)
{
    LtShader s = Shader(
        "dielectric",
        {{"refraction", 1.5}, {"transmission factor", 0.8}, {"mirror factor", 0}, {"specular factor", 0}});
    ASSERT_NE(s, nullptr);
    Incidence(45, false);
    Evaluate(s, 0.5, 1, 0.25);
    ASSERT_EQ(Traced().size(), 1u);
    // The part not reflected, scaled by the transmission factor: (1 - 0.0502) * 0.8 = 0.760.
    const double kr = Dielectric15(45), w = (1 - kr) * 0.8;
    EXPECT_NEAR(Traced()[0].weight, w, 1e-12);
    // Snell: sin(theta_t) = sin(45) / 1.5 along x.
    EXPECT_NEAR(Traced()[0].direction[0], std::sin(M_PI / 4) / 1.5, 1e-12);
    // The ray's weight leaves the surface colour out; the colour is applied to what the ray brings
    // back. The channels come to about 0.380, 1.520 and 0.760.
    const double C[3] = {0.5, 1, 0.25};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(g->Co[i], w * C[i] * (1 << i), 1e-12);
}

TEST_F(FresnelReflectanceTest, ConductorMatchesTheExactComplexFresnelAcrossAngles)
{
    // A writable array, because mkdtemp replaces the X characters in place. The two paths below
    // must be built after that call, or they would name a folder that does not exist.
    char folder[] = "/tmp/conductorXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string in = std::string(folder) + "/cases.txt", out = std::string(folder) + "/answers.txt";
    struct Metal
    {
        double n[3], k[3];
    };
    // Aluminium in every channel, and the shader's own defaults.
    const Metal metals[] = {{{0.96, 0.96, 0.96}, {6.69, 6.69, 6.69}},
                            {{0.13764, 0.128079, 0.156556}, {3.75633, 4.37743, 2.3437}}};
    std::vector<double> got;
    {
        // Lives in its own block so that the stream is closed, and its last lines written out,
        // before Python reads the file.
        std::ofstream cases(in);
        for (const Metal &metal : metals) {
            LtShader s = Shader("conductor", {{"ambient factor", 0},
                                              {"diffuse factor", 0},
                                              {"specular factor", 0},
                                              {"mirror factor", 1},
                                              {"refraction red", metal.n[0]},
                                              {"refraction green", metal.n[1]},
                                              {"refraction blue", metal.n[2]},
                                              {"absorption red", metal.k[0]},
                                              {"absorption green", metal.k[1]},
                                              {"absorption blue", metal.k[2]}});
            ASSERT_NE(s, nullptr);
            for (int degrees = 0; degrees <= 89; ++degrees) {
                Incidence(degrees, false);
                Evaluate(s, 0.3, 0.3, 0.3);
                for (int i = 0; i < 3; ++i) {
                    // The traced ray came back as 2^i; the surface colour
                    // plays no part.
                    got.push_back(g->Co[i] / (1 << i));
                    // Written in step with the push above: answer i in the output belongs to
                    // got[i]. The index is metal * 270 + degrees * 3 + channel.
                    cases << metal.n[i] << ' ' << metal.k[i] << ' ' << degrees << '\n';
                }
            }
        }
    }
    const std::string command =
        "/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lishclas/tests/fresnel_values.py < " + in + " > " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream answers(out);
    for (size_t i = 0; i < got.size(); ++i) {
        double expected = 0;
        // Stops at the first missing or unreadable number, so a short answer file cannot pass as
        // agreement.
        ASSERT_TRUE(answers >> expected) << i;
        EXPECT_NEAR(got[i], expected, 1e-9) << i;
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    // At normal incidence: aluminium 0.921, the default red 0.964.
    EXPECT_NEAR(got[0], 0.921, 5e-4);
    // 90 angles of 3 channels fill the first metal's 270 entries, so this is the second metal's
    // red at 0 degrees. Both values follow from ((n - 1)^2 + k^2) / ((n + 1)^2 + k^2); for
    // aluminium that is 44.758 / 48.598 = 0.921.
    EXPECT_NEAR(got[90 * 3], 0.964, 5e-4);
}

TEST_F(FresnelReflectanceTest, ConductorTermsFollowItsFactors)
{
    struct Case
    {
        double specular, mirror;
        std::vector<LtNat32> terms;
        size_t rays;
    };
    // Term 0 is requested in all four cases. A zero specular factor drops term 4, and a zero
    // mirror factor drops the ray; neither affects the other.
    const Case cases[] = {{0.8, 0.8, {0, 4}, 1}, {0, 0.8, {0}, 1}, {0.8, 0, {0, 4}, 0}, {0, 0, {0}, 0}};
    for (const Case &c : cases) {
        LtShader s = Shader("conductor", {{"ambient factor", 1},
                                          {"diffuse factor", 1},
                                          {"specular factor", c.specular},
                                          {"mirror factor", c.mirror}});
        ASSERT_NE(s, nullptr);
        Terms().clear();
        Traced().clear();
        Incidence(0, true);
        Evaluate(s, 0.5, 0.5, 0.5);
        EXPECT_EQ(Terms(), c.terms);
        EXPECT_EQ(Traced().size(), c.rays);
        // Ambient and diffuse take the surface colour; the highlight not.
        if (c.rays == 0) {
            // Checked just where no ray is traced, since a ray would add its own Fresnel-weighted
            // light. With specular 0.8 and i = 1: 0.7 * 0.5 + 0.8 * 0.002 = 0.3516.
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(g->Co[i], (0.5 + 0.1 * (i + 1)) * 0.5 + c.specular * 0.001 * (i + 1), 1e-15);
        }
        // The conductor does not reverse normals.
        EXPECT_EQ(g->N[2], 1);
    }
}

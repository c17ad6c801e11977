// The "mirror" and "glass" reflectances over the real shader database and
// shading module, with a shading context that records every traced ray:
// the module's answers, the declarations, the prepared exponent, index and
// GPU values, and evaluations whose terms and rays show each weight.
#include "ClassicTraceFixture.h"
#include "lishray.h"
#include "si_fres.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

// The plain solid highlight (class 2) answers 0.03 (i + 1); every other
// term as the classic context answers it.
LtStatus RayTerm(RlShadingContext *context, RlReflectanceClass *k, double *out)
{
    // Only the solid highlight that glass asks for is answered here, so its figures differ from
    // the 0.02 (i + 1) of the mirror's highlight and a mix-up of the two would show in the sums.
    if (k->id != 2)
        return ClassicTerm(context, k, out);
    // This branch does not pass through ClassicTerm, so it has to log the class itself for the
    // checks on Terms() to see it.
    Terms().push_back(k->id);
    for (int i = 0; i < 3; ++i)
        out[i] = 0.03 * (i + 1);
    return 0;
}

// Adds the module's constructors to the standard set-up and puts RayTerm in place of the context's
// term callback. The tests then read what an evaluation asked for from Terms() and Traced(), and
// its result from g->Co.
class RayTraceShaderTest : public ClassicTraceTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        // Added at the end of the list, which is why the declaration test can take
        // ConstructorRuns().back() as this module's run.
        runs.push_back({"ray-trace shaders", [] { return LiInitialiseRayTraceShaders(); }});
        return runs;
    }
    void SetUp() override
    {
        ClassicTraceTest::SetUp();
        // Set after the base class's step, so that nothing installed there can replace it.
        context->reflectanceTerm = reinterpret_cast<void *>(RayTerm);
    }
};

} // namespace

// Asks the entry directly, without the fixture, as its answers need no shader database. The rows
// of type LtTypeNull are queries the module has no answer for: they still return 0 and differ only
// in the type of the answer.
TEST(RayTraceShaderEntry, AnswersItsIdentityAndNullForOtherQueries)
{
    struct Row
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 number;
        const char *text;
    };
    const Row rows[] = {
        {3, LtTypeInt32, 8, nullptr},
        {4, LtTypeNat32, 139, nullptr},
        {5, LtTypeFunc, 0, nullptr},
        {6, LtTypeString, 0, "lishray"},
        {9, LtTypeFunc, 0, nullptr},
        {11, LtTypeString, 0, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60"},
        {13, LtTypeNat32, 0x07048326, nullptr},
        {14, LtTypeString, 0, "dud_"},
        {15, LtTypeNat32, 0x4164EB44, nullptr},
        {16, LtTypeBoolean, 0, nullptr},
        {1, LtTypeNull, 0, nullptr},
        {2, LtTypeNull, 0, nullptr},
        {10, LtTypeNull, 0, nullptr},
        {12, LtTypeNull, 0, nullptr},
        {17, LtTypeNull, 0, nullptr},
    };
    for (const Row &row : rows) {
        // A fresh answer for each row keeps one query's value from passing for the next one's.
        LtData answer{};
        EXPECT_EQ(LiEntryRayTraceShaders(row.query, &answer), 0u) << row.query;
        EXPECT_EQ(answer.type, row.type) << row.query;
        if (row.text) {
            EXPECT_STREQ(static_cast<const char *>(answer.value.ptr), row.text) << row.query;
        } else if (row.type == LtTypeInt32 || row.type == LtTypeNat32 || row.type == LtTypeBoolean) {
            // Only the number types are compared here. Function rows have just their type checked
            // in the loop, and their pointers are looked at below.
            EXPECT_EQ(answer.value.n32, row.number) << row.query;
        }
    }
    LtData initialise{}, terminate{};
    LiEntryRayTraceShaders(5, &initialise);
    // The initialise step must be the very function the module exports, while the terminate step
    // is private to its file and can only be checked by calling it through the answer.
    EXPECT_EQ(initialise.value.func, reinterpret_cast<LtFunc>(LiInitialiseRayTraceShaders));
    LiEntryRayTraceShaders(9, &terminate);
    ASSERT_NE(terminate.value.func, nullptr);
    EXPECT_EQ(reinterpret_cast<LtStatus (*)()>(terminate.value.func)(), 0u);
    // With nowhere to write, the entry returns 0 before it looks at the query.
    EXPECT_EQ(LiEntryRayTraceShaders(4, nullptr), 0u);
}

// Compares the declarations as the database gives them back: flag sets, arguments and GPU text.
// The fragments are matched to the last space, so a change to a gpuText string has to be made here
// as well.
TEST_F(RayTraceShaderTest, AreDeclaredWithTheirArgumentsFlagsAndFragments)
{
    EXPECT_EQ(ConstructorRuns().back().status, 0u);
    struct Row
    {
        const char *name;
        LtNat32 flagSet7;
        const char *fragment;
        // The names are looked up one by one, so their order here need not follow the declaration.
        std::vector<const char *> arguments;
    };
    const Row rows[] = {
        {"mirror",
         0x010E0022,
         "   float3 colour = (Params0.x*Ambient + Params0.y*Diffuse) * Co;  colour += (Params0.z*Specular);  "
         "float3 envCoords = reflect(UnitI, N);  float3 envRGB = EnvMapFunc(EnvironmentMap);  Co = colour + "
         "Params0.w*envRGB;",
         {"ambient factor", "diffuse factor", "specular factor", "mirror factor", "roughness",
          "reflectance kd", "reflectance kt"}},
        {"glass",
         0x000E0060,
         "   float3 colour = (Params0.y*Diffuse) * Co;  Co = colour + (Params0.x*Specular);  Alpha = "
         "Params0.z;",
         {"specular factor", "transmission factor", "mirror factor", "roughness", "refraction",
          "reflectance kd", "reflectance kt"}},
    };
    for (const Row &row : rows) {
        LtShaderPrototype p = Prototype(row.name);
        ASSERT_NE(p, nullptr) << row.name;
        LtShader s = Made(0x50002, row.name);
        ASSERT_NE(s, nullptr);
        void *data = RlShaderGetDataFast(s);
        EXPECT_EQ(RlStFlagSet(data, 7), row.flagSet7) << row.name;
        // Seven of the eight flag sets are the same for both shaders; only set 7 carries the
        // shader's own GPU flags, so its 0 in this table is never compared.
        const LtNat32 defaults[8] = {3, 0, 4, 0x440023, 0, 1, 0, 0};
        for (LtNat32 i = 0; i < 8; ++i)
            EXPECT_EQ(RlStFlagSet(data, i), i == 7 ? row.flagSet7 : defaults[i]) << row.name << " set " << i;
        for (const char *argument : row.arguments) {
            LtData v{};
            EXPECT_EQ(LiShaderGetArg(s, argument, &v), 0u) << row.name << " " << argument;
            EXPECT_EQ(v.type, LtTypeFloat) << row.name << " " << argument;
        }
        LtData text{};
        ASSERT_EQ(LiShaderPrototypeGetEntryCode(p, 3, 2, &text), 0u);
        ASSERT_NE(text.value.ptr, nullptr);
        EXPECT_EQ(std::string(static_cast<const char *>(text.value.ptr)), row.fragment) << row.name;
    }
    // The defaults an instance starts with.
    LtShader glass = Made(0x50002, "glass"), mirror = Made(0x50002, "mirror");
    // These figures repeat the defaults written in the argument lists. They are read from a newly
    // made instance with nothing set, so they also show that preparing it leaves its factors
    // alone.
    const std::pair<const char *, double> glassDefaults[] = {{"specular factor", 0.5},
                                                             {"transmission factor", 0.9},
                                                             {"mirror factor", 0.1},
                                                             {"roughness", 0.1},
                                                             {"refraction", 1.59144}};
    for (const auto &[name, value] : glassDefaults) {
        LtData v{};
        ASSERT_EQ(LiShaderGetArg(glass, name, &v), 0u) << name;
        EXPECT_DOUBLE_EQ(v.value.d, value) << name;
    }
    const std::pair<const char *, double> mirrorDefaults[] = {{"ambient factor", 0.1},
                                                              {"diffuse factor", 0.1},
                                                              {"specular factor", 0.8},
                                                              {"mirror factor", 0.8},
                                                              {"roughness", 0.0625}};
    for (const auto &[name, value] : mirrorDefaults) {
        LtData v{};
        ASSERT_EQ(LiShaderGetArg(mirror, name, &v), 0u) << name;
        EXPECT_DOUBLE_EQ(v.value.d, value) << name;
    }
}

// Makes instances with chosen arguments and reads back what Prepare stored, without evaluating
// anything.
TEST_F(RayTraceShaderTest, PreparationWorksOutExponentIndexAndGpuValues)
{
    struct Case
    {
        double roughness, exponent;
    };
    // Below 0.0001 in magnitude the exponent is capped at 10000.
    const Case exponents[] = {{0, 10000}, {0.25, 4}, {0.0625, 16}, {0.00009, 10000}, {-0.5, 2}};
    // The control stands at 0 while the cases with arguments outside their declared ranges run,
    // such as roughness -0.5 and refraction 0.9, and goes to 15 before the ordinary ones.
    ASSERT_EQ(Control(0x9B0001, RlDataNat32(0)), 0u);
    for (const Case &c : exponents) {
        LtShader m = Shader("mirror", {{"roughness", c.roughness}});
        ASSERT_NE(m, nullptr);
        EXPECT_DOUBLE_EQ(Uniform(m, kRlMirrorExponent), c.exponent) << c.roughness;
        EXPECT_DOUBLE_EQ(Uniform(m, kRlMirrorSpecExp), c.exponent) << c.roughness;
        LtShader s = Shader("glass", {{"roughness", c.roughness}});
        ASSERT_NE(s, nullptr);
        EXPECT_DOUBLE_EQ(Uniform(s, kRlGlassExponent), c.exponent) << c.roughness;
        EXPECT_DOUBLE_EQ(Uniform(s, kRlGlassSpecExp), c.exponent) << c.roughness;
    }
    // An index below 1 is replaced by the default, not clamped.
    const std::pair<double, double> indices[] = {{0.9, 1.59144}, {1.0, 1.0}, {2.2, 2.2}, {NAN, 1.59144}};
    for (const auto &[given, used] : indices) {
        LtShader s = Shader("glass", {{"refraction", given}});
        ASSERT_NE(s, nullptr);
        EXPECT_DOUBLE_EQ(Uniform(s, kRlGlassIndex), used) << given;
    }
    ASSERT_EQ(Control(0x9B0001, RlDataNat32(15)), 0u);
    LtShader m = Shader(
        "mirror",
        {{"ambient factor", 0.2}, {"diffuse factor", 0.3}, {"specular factor", 0.4}, {"mirror factor", 0.5}});
    ASSERT_NE(m, nullptr);
    const double mirrorParams[4] = {0.2, 0.3, 0.4, 0.5};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(Uniform(m, kRlMirrorParams0, i), mirrorParams[i]);
    LtShader s =
        Shader("glass", {{"specular factor", 0.25}, {"mirror factor", 0.5}, {"transmission factor", 0.75}});
    ASSERT_NE(s, nullptr);
    // Specular, mirror and 1 - transmission: 1 - 0.75 = 0.25. The first and last figures agree
    // here by the choice of factors.
    const double glassParams[3] = {0.25, 0.5, 0.25};
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(Uniform(s, kRlGlassParams0, i), glassParams[i]);
    // Expected kd and kt. The mirror's kd is its diffuse factor 0.3 and its kt stays 0; the glass
    // has kd 1 - 0.25 = 0.75 and kt equal to its transmission, 0.75.
    const std::pair<LtShader, std::pair<double, double>> derived[] = {{m, {0.3, 0}}, {s, {0.75, 0.75}}};
    for (const auto &[shader, kdkt] : derived) {
        LtData kd{}, kt{};
        ASSERT_EQ(LiShaderGetArg(shader, "reflectance kd", &kd), 0u);
        ASSERT_EQ(LiShaderGetArg(shader, "reflectance kt", &kt), 0u);
        EXPECT_DOUBLE_EQ(kd.value.d, kdkt.first);
        EXPECT_DOUBLE_EQ(kt.value.d, kdkt.second);
    }
}

// Changes only the mirror factor between cases, so any difference in the colour comes from the
// reflected ray. The recording tracer answers 1, 2 and 4 for the three channels, which is the 1 <<
// i in the sums.
TEST_F(RayTraceShaderTest, MirrorAddsItsTermsAndTracesTheReflectionWithTheMirrorWeight)
{
    struct Case
    {
        double mirror;
        size_t rays;
    };
    // Mirror 0 traces nothing; the ambient 0.5, the diffuse 0.1 (i + 1) and
    // the highlight 0.02 (i + 1) are added as the factors weigh them.
    const Case cases[] = {{0, 0}, {0.5, 1}, {1, 1}};
    const double base[3] = {0.5, 1, 0.25};
    for (const Case &c : cases) {
        LtShader m = Shader("mirror", {{"ambient factor", 0.2},
                                       {"diffuse factor", 0.4},
                                       {"specular factor", 0.6},
                                       {"mirror factor", c.mirror}});
        ASSERT_NE(m, nullptr);
        // Both records keep growing across evaluations, so they are emptied before each case.
        Traced().clear();
        Terms().clear();
        Incidence(30, false);
        Evaluate(m, base[0], base[1], base[2]);
        ASSERT_EQ(Traced().size(), c.rays) << c.mirror;
        // The same two classes in the same order for each mirror factor: the reflection asks for a
        // ray and not for a term.
        EXPECT_EQ(Terms(), std::vector<LtNat32>({0, 1})) << c.mirror;
        if (c.rays) {
            EXPECT_EQ(Traced()[0].kind, kRlRayReflected);
            EXPECT_DOUBLE_EQ(Traced()[0].weight, c.mirror);
            // Mirrored about the normal (0, 0, 1).
            EXPECT_NEAR(Traced()[0].direction[0], 0.5, 1e-12);
            EXPECT_NEAR(Traced()[0].direction[2], std::cos(M_PI / 6), 1e-12);
        }
        for (int i = 0; i < 3; ++i) {
            // The base multiplies only the ambient and diffuse part. For channel 0 with mirror
            // 0.5: (0.1 + 0.04) * 0.5 = 0.07, plus 0.012 for the highlight, plus 0.5 for the ray,
            // gives 0.582.
            const double expected =
                (0.2 * 0.5 + 0.4 * 0.1 * (i + 1)) * base[i] + 0.6 * 0.02 * (i + 1) + c.mirror * (1 << i);
            EXPECT_NEAR(g->Co[i], expected, 1e-14) << c.mirror << " channel " << i;
        }
    }
    // Zero factors ask for no term at all.
    LtShader none =
        Shader("mirror",
               {{"ambient factor", 0}, {"diffuse factor", 0}, {"specular factor", 0}, {"mirror factor", 0}});
    Terms().clear();
    Traced().clear();
    Evaluate(none, 1, 1, 1);
    EXPECT_TRUE(Terms().empty());
    EXPECT_TRUE(Traced().empty());
    // Exact equality holds because the sum starts at 0 and is only multiplied by the base.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g->Co[i], 0);
}

// Takes the refraction alone first, with highlight and mirror at 0, and then all three parts
// together to fix their order and weights.
TEST_F(RayTraceShaderTest, GlassRefractsWithTheTransmissionTimesTheSurfaceColour)
{
    LtShader s = Shader("glass", {{"specular factor", 0},
                                  {"transmission factor", 0.9},
                                  {"mirror factor", 0},
                                  {"refraction", 1.59144}});
    ASSERT_NE(s, nullptr);
    Incidence(45, false);
    // Three different base channels separate the ray's weight, the largest of the products, from
    // the weight each channel gets in the sum.
    Evaluate(s, 1, 0.5, 0);
    ASSERT_EQ(Traced().size(), 1u);
    EXPECT_EQ(Traced()[0].kind, kRlRayRefracted);
    EXPECT_DOUBLE_EQ(Traced()[0].weight, 0.9);
    // Snell: sin(theta_t) = sin(45) / 1.59144 along x, going down.
    EXPECT_NEAR(Traced()[0].direction[0], std::sin(M_PI / 4) / 1.59144, 1e-12);
    EXPECT_LT(Traced()[0].direction[2], 0);
    // Times the tracer's 1, 2 and 4 this gives 0.9, 0.9 and 0: a black channel stays black however
    // bright the traced colour is.
    const double w[3] = {0.9, 0.45, 0};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(g->Co[i], w[i] * (1 << i), 1e-14) << i;

    // Outside, the mirror factor adds the reflection after the refraction,
    // and the highlight is not coloured by the surface.
    LtShader both =
        Shader("glass", {{"specular factor", 0.5}, {"transmission factor", 0.5}, {"mirror factor", 0.25}});
    Traced().clear();
    Incidence(20, false);
    Evaluate(both, 0.5, 0.5, 0.5);
    ASSERT_EQ(Traced().size(), 2u);
    EXPECT_EQ(Traced()[0].kind, kRlRayRefracted);
    // Transmission 0.5 over a base of 0.5 makes 0.25, the same as the mirror factor, so it is the
    // kinds that tell the two rays apart.
    EXPECT_DOUBLE_EQ(Traced()[0].weight, 0.25);
    EXPECT_EQ(Traced()[1].kind, kRlRayReflected);
    EXPECT_DOUBLE_EQ(Traced()[1].weight, 0.25);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(g->Co[i], 0.5 * 0.03 * (i + 1) + 0.25 * (1 << i) + 0.25 * (1 << i), 1e-14) << i;
}

// Goes through both sides of the surface and both sides of the critical angle, and checks which
// rays leave, with what weight, and that the normals end as they began.
TEST_F(RayTraceShaderTest, GlassReflectsTotallyPastTheCriticalAngleWithTheTransmissionWeight)
{
    LtShader s = Shader("glass", {{"specular factor", 0.5},
                                  {"transmission factor", 0.7},
                                  {"mirror factor", 0.2},
                                  {"refraction", 1.59144}});
    ASSERT_NE(s, nullptr);
    struct Case
    {
        double degrees;
        bool inside;
        std::vector<std::pair<LtInt32, double>> rays;
    };
    // asin(1 / 1.59144) = 38.93 degrees. Inside, a refracted ray that
    // leaves gets no reflection; past the angle the reflection takes the
    // transmission's weight. Outside, the mirror factor always reflects.
    const Case cases[] = {
        {30, true, {{kRlRayRefracted, 0.7}}},
        {38.9, true, {{kRlRayRefracted, 0.7}}},
        {38.96, true, {{kRlRayReflected, 0.7}}},
        {60, true, {{kRlRayReflected, 0.7}}},
        {60, false, {{kRlRayRefracted, 0.7}, {kRlRayReflected, 0.2}}},
        {89, false, {{kRlRayRefracted, 0.7}, {kRlRayReflected, 0.2}}},
    };
    for (const Case &c : cases) {
        Traced().clear();
        Terms().clear();
        Incidence(c.degrees, c.inside);
        // Copied before the evaluation, as g->N and g->Ng are the arrays the shader reverses in
        // place.
        const std::vector<double> N(g->N, g->N + 3), Ng(g->Ng, g->Ng + 3);
        Evaluate(s, 1, 1, 1);
        ASSERT_EQ(Traced().size(), c.rays.size()) << c.degrees << " inside " << c.inside;
        for (size_t i = 0; i < c.rays.size(); ++i) {
            EXPECT_EQ(Traced()[i].kind, c.rays[i].first) << c.degrees;
            EXPECT_DOUBLE_EQ(Traced()[i].weight, c.rays[i].second) << c.degrees;
        }
        EXPECT_EQ(Terms(), std::vector<LtNat32>({2}));
        // Reversed for the evaluation and back again on every path.
        EXPECT_EQ(std::vector<double>(g->N, g->N + 3), N) << c.degrees;
        EXPECT_EQ(std::vector<double>(g->Ng, g->Ng + 3), Ng) << c.degrees;
        // The surface is white, so the weights of the rays simply add up: outside 0.7 + 0.2 = 0.9,
        // which makes channel 2 equal to 0.045 + 3.6 = 3.645.
        double traced = 0;
        for (const auto &ray : c.rays)
            traced += ray.second;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(g->Co[i], 0.5 * 0.03 * (i + 1) + traced * (1 << i), 1e-14) << c.degrees;
    }
    // A reflected ray inside goes back into the solid: mirrored about the
    // reversed normal, it keeps travelling up.
    Traced().clear();
    Incidence(60, true);
    Evaluate(s, 1, 1, 1);
    ASSERT_EQ(Traced().size(), 1u);
    // The incoming ray has z = cos 60 = 0.5 and the reflected one has the same sign. About a
    // normal that had not been reversed the answer would need care, so the direction is checked
    // and not just the kind.
    EXPECT_NEAR(Traced()[0].direction[2], std::cos(M_PI / 3), 1e-12);

    // Inside, the highlight takes the surface colour; transmission 0
    // stops there without a reflection.
    LtShader opaque =
        Shader("glass", {{"specular factor", 1}, {"transmission factor", 0}, {"mirror factor", 0.5}});
    // Channel 0 shows both rules: inside it is 0.03 * 0.5 = 0.015 with no ray, and outside it is
    // 0.03 + 0.5 = 0.53, the highlight untinted and the mirror factor at work although nothing is
    // transmitted.
    for (bool inside : {true, false}) {
        Traced().clear();
        Incidence(10, inside);
        Evaluate(opaque, 0.5, 0.25, 1);
        const double base[3] = {0.5, 0.25, 1};
        ASSERT_EQ(Traced().size(), inside ? 0u : 1u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(g->Co[i], 0.03 * (i + 1) * (inside ? base[i] : 1) + (inside ? 0 : 0.5 * (1 << i)),
                        1e-14);
    }
}

// The three anisotropic reflectances over the shading state's terms and
// the pro module's anisotropic terms: their prepared slots (exponent and
// its whole number, highlight, cell factors, the table each instance owns),
// "reflectance kd" following "diffuse factor", and their colours against
// the terms called by hand with the direction each shader gives them: dPds,
// dPds and dPdt blended by the bias, and the direction from the centre of
// the texture cell.
#include "../pr_aniso.h"
#include "SuperLiteFixture.h"
#include "TestLights.h"
#include "lishpro.h"
#include "sh_rclas.h"
#include "si_light.h"
#include "st_cnstr.h"

#include <array>
#include <cmath>

namespace
{

using Colour = std::array<double, 3>;
constexpr LtNat32 kReflectance = 0x50002;

class AnisotropicReflectanceTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"wrapped anisotropic", rls_wrapped_anisotropic_reflect});
        runs.push_back({"wrapped woven anisotropic", rls_wrapped_woven_anisotropic_r});
        runs.push_back({"wrapped circular anisotropic", rls_wrapped_circular_anisotropi});
        return runs;
    }
    void InstallMore() override
    {
        SuperLiteTest::InstallMore();
        // The anisotropic terms' reflectance classes.
        ASSERT_EQ(LiInstallModule(LiEntryProShaders), 0u);
    }
    void SetUp() override
    {
        SuperLiteTest::SetUp();
        ASSERT_EQ(TestLightsConstruct(), 0u);
    }
    void TearDown() override
    {
        LiLightListSet(nullptr);
        if (list)
            LiGenericReferenceDestroy(list, nullptr);
        for (LtGenericLight l : records)
            LiLightGenericLightDestroy(l);
        SuperLiteTest::TearDown();
    }
    // Two distant lights over the point, which faces +z seen from above
    // and a little aside.
    void Lights()
    {
        static const TestDistantLight kLights[] = {{{0, 0.6, 0.8}, {1, 0.5, 0.25}},
                                                   {{0.8, 0, 0.6}, {0.2, 0.4, 0.6}}};
        for (const TestDistantLight &light : kLights) {
            LtGenericLight record = nullptr;
            LtShader s = TestDistantLightMake(&light, &record);
            ASSERT_NE(s, nullptr);
            made.push_back(s);
            records.push_back(record);
            list = LiGenericReferenceAppend(list, LiGenericReferenceCreate(s));
        }
        ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
        ASSERT_EQ(RlReflectanceTermCallbackChoose(RlShadingContextGet()), 0u);
    }
    // The globals of the point: its texture coordinates and derivatives.
    static RlShaderGlobals *Point(double s, double t)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->N = g->storageN;
        g->P = g->storageP;
        g->dPds = g->storageDPds;
        g->dPdt = g->storageDPdt;
        const double incident[3] = {-0.3, 0.2, -0.932737905308881};
        for (int i = 0; i < 3; ++i) {
            g->N[i] = i == 2;
            g->P[i] = 0;
            g->unitI[i] = incident[i];
            g->ambient[i] = 0.2 + 0.1 * i;
            g->Co[i] = 0.9 - 0.2 * i;
        }
        // Threads along x in s, along a tilted y in t.
        g->dPds[0] = 2, g->dPds[1] = 0, g->dPds[2] = 0;
        g->dPdt[0] = 0.5, g->dPdt[1] = 3, g->dPdt[2] = 0;
        g->s = s, g->t = t, g->ds = 0.5, g->dt = 0.25;
        RlLightGroupsClearEvaluated(RlShadingContextGet());
        return g;
    }
    static Colour Evaluate(LtShader s, double ps = 0.3, double pt = 0.7)
    {
        RlShaderGlobals *g = Point(ps, pt);
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        return {g->Co[0], g->Co[1], g->Co[2]};
    }
    // What the shader's last step makes of the terms for a direction, at
    // the default factors: (A 0.1 + D 0.5) Co + S 0.5, the terms from a
    // table of exponent 10 over cylinder distance 1 and floor height 0.
    struct Terms
    {
        Colour D, S;
    };
    static Terms TermsFor(const double *direction)
    {
        Point(0.3, 0.7);
        RlAnisotropicTable *table = LiAnisotropicTermUniforms(10);
        Terms t{};
        EXPECT_EQ(LiAnisotropicDiffuseTerm(table, t.D.data(), 10, direction, 1, 0), 0u);
        EXPECT_EQ(LiAnisotropicSpecularTerm(table, t.S.data(), 10, direction, 1, 0), 0u);
        LiDeallocate(table);
        return t;
    }
    static Colour Combined(const Terms &t)
    {
        RlShaderGlobals *g = Point(0.3, 0.7);
        double A[3] = {};
        LiAmbientTerm(A);
        Colour out{};
        for (int c = 0; c < 3; ++c)
            out[c] = (A[c] * 0.1 + t.D[c] * 0.5) * g->Co[c] + t.S[c] * 0.5;
        return out;
    }
    static LtData Slot(LtShader s, LtNat32 index)
    {
        LtData v{};
        RlShaderDataGetItem(RlShaderGetDataFast(s), 2, index, &v);
        return v;
    }
    static double Argument(LtShader s, const char *name)
    {
        LtData v{};
        EXPECT_EQ(LiShaderGetArg(s, name, &v), 0u) << name;
        return v.value.d;
    }
    static void SetReal(LtShader s, const char *name, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static void ExpectColour(const Colour &got, const Colour &want, const char *what)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[c], 1e-12) << what << " " << c;
    }

    RlGenericReference *list = nullptr;
    std::vector<LtGenericLight> records;
};

} // namespace

TEST_F(AnisotropicReflectanceTest, PrepareFillsTheSlotsAndKeepsTheDiffuseReflectance)
{
    for (const char *name :
         {"wrapped anisotropic", "wrapped woven anisotropic", "wrapped circular anisotropic"}) {
        SCOPED_TRACE(name);
        LtShader s = Made(kReflectance, name);
        ASSERT_NE(s, nullptr);
        const LtNat32 tableSlot = std::string(name) == "wrapped circular anisotropic" ? 5 : 3;
        // No table before the first prepare.
        EXPECT_EQ(Slot(s, tableSlot).value.ptr, nullptr);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_DOUBLE_EQ(Slot(s, 0).value.d, 10.0);
        EXPECT_EQ(Slot(s, 1).value.i32, 10);
        EXPECT_EQ(Slot(s, 2).value.v[0], 0.5);
        EXPECT_DOUBLE_EQ(Argument(s, "reflectance kd"), 0.5);
        const void *first = Slot(s, tableSlot).value.ptr;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(static_cast<const RlAnisotropicTable *>(first)->coefficients[kRlAnisotropicExponentSlot],
                  10.0);
        // Roughness and its whole exponent; "diffuse factor" goes on to
        // "reflectance kd" at the next prepare.
        struct Case
        {
            double roughness, exponent;
            LtInt32 whole;
        };
        for (const Case c : {Case{0.3, 1 / 0.3, 0}, Case{0.499, 1 / 0.499, 2}, Case{0.4975, 1 / 0.4975, 0}}) {
            SetReal(s, "roughness", c.roughness);
            SetReal(s, "diffuse factor", 0.25 + c.roughness);
            ASSERT_EQ(LiShaderReset(s), 0u);
            EXPECT_DOUBLE_EQ(Slot(s, 0).value.d, c.exponent) << c.roughness;
            EXPECT_EQ(Slot(s, 1).value.i32, c.whole) << c.roughness;
            EXPECT_DOUBLE_EQ(Argument(s, "reflectance kd"), 0.25 + c.roughness);
            EXPECT_DOUBLE_EQ(Argument(s, "reflectance kt"), 0.0);
        }
        EXPECT_NE(Slot(s, tableSlot).value.ptr, nullptr);
    }
    // The circular cells: 1 / (width x scale), 1e6 for a size too small.
    LtShader c = Made(kReflectance, "wrapped circular anisotropic");
    ASSERT_NE(c, nullptr);
    SetReal(c, "scale", 2);
    SetReal(c, "width", 0.25);
    SetReal(c, "height", 0);
    ASSERT_EQ(LiShaderReset(c), 0u);
    EXPECT_DOUBLE_EQ(Slot(c, 3).value.d, 2.0);
    EXPECT_DOUBLE_EQ(Slot(c, 4).value.d, 1000000.0);
}

// A copy makes its own table at its first prepare, so each instance frees
// only its own (a shared one would be freed twice).
TEST_F(AnisotropicReflectanceTest, ACopyPreparesATableOfItsOwn)
{
    LtShader s = Made(kReflectance, "wrapped anisotropic");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    LtShader copy = LiShaderCopy(s);
    ASSERT_NE(copy, nullptr);
    made.push_back(copy);
    ASSERT_EQ(LiShaderReset(copy), 0u);
    EXPECT_NE(Slot(copy, 3).value.ptr, nullptr);
    EXPECT_NE(Slot(copy, 3).value.ptr, Slot(s, 3).value.ptr);
}

TEST_F(AnisotropicReflectanceTest, TheThreadsRunAlongTheDirectionEachShaderGives)
{
    Lights();
    LtShader plain = Made(kReflectance, "wrapped anisotropic");
    LtShader woven = Made(kReflectance, "wrapped woven anisotropic");
    LtShader circular = Made(kReflectance, "wrapped circular anisotropic");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(woven, nullptr);
    ASSERT_NE(circular, nullptr);
    for (LtShader s : {plain, woven, circular})
        ASSERT_EQ(LiShaderReset(s), 0u);
    const double dPds[3] = {2, 0, 0}, dPdt[3] = {0.5, 3, 0};
    const Terms along = TermsFor(dPds), across = TermsFor(dPdt);
    ASSERT_GT(along.S[0], 0.0);
    // The threads' direction matters: the two terms differ.
    ASSERT_GT(std::fabs(along.S[0] - across.S[0]), 1e-6);
    ExpectColour(Evaluate(plain), Combined(along), "plain");

    // Woven: bias 0 the s threads only, 1 the t threads only, 0.5 their
    // mean, 2 past the t threads.
    for (double w : {0.0, 1.0, 0.5, 2.0}) {
        SetReal(woven, "bias", w);
        ASSERT_EQ(LiShaderReset(woven), 0u);
        Terms blended{};
        for (int c = 0; c < 3; ++c) {
            blended.D[c] = along.D[c] + (across.D[c] - along.D[c]) * w;
            blended.S[c] = along.S[c] + (across.S[c] - along.S[c]) * w;
        }
        ExpectColour(Evaluate(woven), Combined(blended), ("woven " + std::to_string(w)).c_str());
    }

    // Circular: at (0.3, 0.7) in unit cells the point sits (-0.2, 0.2)
    // from its cell's centre: V = -0.2 ds dPds + 0.2 dt dPdt, normalised.
    {
        double V[3];
        for (int i = 0; i < 3; ++i)
            V[i] = -0.2 * 0.5 * dPds[i] + 0.2 * 0.25 * dPdt[i];
        const double l = std::sqrt(V[0] * V[0] + V[1] * V[1] + V[2] * V[2]);
        for (double &x : V)
            x /= l;
        ExpectColour(Evaluate(circular, 0.3, 0.7), Combined(TermsFor(V)), "circular");
        // At a cell's centre: along dPds + dPdt.
        double diagonal[3];
        for (int i = 0; i < 3; ++i)
            diagonal[i] = dPds[i] + dPdt[i];
        const double d = std::sqrt(diagonal[0] * diagonal[0] + diagonal[1] * diagonal[1]);
        for (double &x : diagonal)
            x /= d;
        ExpectColour(Evaluate(circular, 1.5, 2.5), Combined(TermsFor(diagonal)), "circular at a centre");
    }
}

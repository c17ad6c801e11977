// The translucent plastic, translucency and radiosity reflectances over
// the real shading state's light terms: their prepared slots and diffuse
// reflectances, their sums under a light in front and one behind (the
// translucent term carrying the light from behind), the translucent
// plastic at translucency 0 equal to the standard set's plastic, and the
// radiosity's Co x (ambient + Ci) x brightness.
#include "SuperLiteFixture.h"
#include "TestLights.h"
#include "lishpro.h"
#include "sh_rayrq.h"
#include "si_light.h"
#include "st_cnstr.h"

#include <cmath>

namespace
{

using Colour = std::array<double, 3>;

// Checks three reflectances by comparing what they leave in Co with sums built by hand from the
// kit's own light terms. Light puts one point light in the list, and Point sets the shared shader
// globals to a fixed surface point. TermsAt then reads the separate terms there, and Evaluate runs
// a shader's evaluate function at the same point. Both begin with Point, so neither sees the Co or
// the evaluated lights that the other left. A shader has to be reset after its arguments change
// and before it is evaluated.
class TranslucentReflectanceTest : public SuperLiteTest
{
protected:
    // The standard constructors come first, so the standard "plastic" can be made beside the three
    // new ones for comparison.
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"translucent plastic", rls_translucent_plastic_reflect});
        runs.push_back({"translucency", rls_translucency_reflectance});
        runs.push_back({"radiosity", rls_radiosity_reflectance});
        return runs;
    }
    void TearDown() override
    {
        // The list is emptied before the record goes, so it never refers to a destroyed light.
        LiLightListSet(nullptr);
        if (record)
            LiLightGenericLightDestroy(record);
        SuperLiteTest::TearDown();
    }
    // One point light at the position, the surface at the origin facing
    // +z, the eye above it.
    void Light(std::array<double, 3> position)
    {
        ASSERT_EQ(TestLightsConstruct(), 0u);
        // A test may call Light again with another position, so the previous list and record are
        // let go before new ones are made.
        LiLightListSet(nullptr);
        if (record)
            LiLightGenericLightDestroy(record);
        light = {{position[0], position[1], position[2]}, {0.9, 0.7, 0.5}};
        LtShader shader = TestPointLightMake(&light, &record);
        ASSERT_NE(shader, nullptr);
        made.push_back(shader);
        RlGenericReference *list = LiGenericReferenceCreate(shader);
        ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
        ASSERT_EQ(RlReflectanceTermCallbackChoose(RlShadingContextGet()), 0u);
    }
    // The globals of the point, Co the surface colour.
    static RlShaderGlobals *Point(Colour co)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        // N and P are pointers, and are aimed at the globals' own storage before anything is
        // written through them.
        g->N = g->storageN;
        g->P = g->storageP;
        for (int i = 0; i < 3; ++i) {
            g->N[i] = i == 2;
            g->P[i] = 0;
            // The view direction runs from the eye to the surface, so it is -z, against the
            // normal.
            g->unitI[i] = i == 2 ? -1 : 0;
            g->ambient[i] = 0.2 + 0.1 * i;
            g->Co[i] = co[i];
        }
        // Forgets the light groups already evaluated, so the next term is worked out for this
        // point and not carried over.
        RlLightGroupsClearEvaluated(RlShadingContextGet());
        return g;
    }
    // The evaluate function takes the surface colour from Co and writes its result over it, so Co
    // has to be set afresh for each call.
    static Colour Evaluate(LtShader s, Colour co)
    {
        RlShaderGlobals *g = Point(co);
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        return {g->Co[0], g->Co[1], g->Co[2]};
    }
    // The kit's terms at the point, called as a reflectance would.
    struct Terms
    {
        Colour A, D, S, T;
    };
    // The exponent must be the one the compared shader has prepared, or the specular terms will
    // differ.
    static Terms TermsAt(double exponent)
    {
        Point({1, 1, 1});
        Terms t{};
        LiAmbientTerm(t.A.data());
        LiDiffuseTerm(t.D.data());
        LiSpecularTerm(t.S.data(), exponent);
        LiTranslucentTerm(t.T.data());
        return t;
    }
    // Reads block 1, the arguments, as a real; an argument of another type would be misread.
    static double Argument(LtShader s, LtNat32 index)
    {
        LtData v{};
        RlShaderDataGetItem(RlShaderGetDataFast(s), 1, index, &v);
        return v.value.d;
    }
    // Reads block 2, the values prepared by the reset, and leaves the choice of value member to
    // the caller.
    static LtData Slot(LtShader s, LtNat32 index)
    {
        LtData v{};
        RlShaderDataGetItem(RlShaderGetDataFast(s), 2, index, &v);
        return v;
    }
    void SetReal(LtShader s, const char *name, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }

    TestPointLight light{};
    // Owned by the fixture; null until Light first makes a light.
    LtGenericLight record = nullptr;
};

} // namespace

TEST_F(TranslucentReflectanceTest, PreparedSlotsAndDiffuseReflectances)
{
    LtShader plastic = Made(0x50002, "translucent plastic");
    ASSERT_NE(plastic, nullptr);
    ASSERT_EQ(LiShaderReset(plastic), 0u);
    // The exponent is the inverse of the roughness, so 10 stands for 0.1; it is kept both as a
    // real and as an integer.
    EXPECT_EQ(Slot(plastic, 0).value.d, 10);
    EXPECT_EQ(Slot(plastic, 1).value.i32, 10);
    const LtData highlight = Slot(plastic, 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(highlight.value.v[i], 0.5) << i;
    EXPECT_EQ(Argument(plastic, 6), 0.75);
    EXPECT_EQ(Argument(plastic, 7), 0);
    // A roughness too small to invert gives the exponent 10000.
    const LtData tiny = RlDataReal(0.00001, LtTypeFloat);
    // Written straight into the argument block at index 3, the roughness. Its plain inverse would
    // be 100000, so the 10000 expected below can only be the fixed value.
    RlShaderDataSetItem(RlShaderGetDataFast(plastic), 1, 3, &tiny);
    SetReal(plastic, "specular factor", 0.5);
    ASSERT_EQ(LiShaderReset(plastic), 0u);
    EXPECT_EQ(Slot(plastic, 0).value.d, 10000);

    LtShader matte = Made(0x50002, "translucency");
    ASSERT_NE(matte, nullptr);
    ASSERT_EQ(LiShaderReset(matte), 0u);
    EXPECT_EQ(Argument(matte, 3), 1.0);
}

TEST_F(TranslucentReflectanceTest, SumsOfTheLightTermsInFrontAndBehind)
{
    const Colour co{0.8, 0.5, 0.3};
    // In front, a little to the side; behind, below the surface.
    for (const auto &position : {std::array<double, 3>{1, 0.5, 4}, {0.5, -1, -3}}) {
        SCOPED_TRACE(position[2] > 0 ? "in front" : "behind");
        Light(position);
        LtShader plastic = Made(0x50002, "translucent plastic");
        LtShader matte = Made(0x50002, "translucency");
        ASSERT_NE(plastic, nullptr);
        ASSERT_NE(matte, nullptr);
        SetReal(plastic, "translucency factor", 0.4);
        SetReal(matte, "translucency factor", 0.6);
        SetReal(matte, "diffuse factor", 0.7);
        ASSERT_EQ(LiShaderReset(plastic), 0u);
        ASSERT_EQ(LiShaderReset(matte), 0u);
        // 10 is the exponent the plastic prepares from its default roughness, which this test
        // leaves alone.
        const Terms t = TermsAt(10);
        if (position[2] < 0) {
            // The light behind reaches only the translucent term.
            EXPECT_EQ(t.D, (Colour{0, 0, 0}));
            EXPECT_GT(t.T[0], 0);
        } else {
            EXPECT_GT(t.D[0], 0);
        }
        const Colour gotPlastic = Evaluate(plastic, co), gotMatte = Evaluate(matte, co);
        for (int c = 0; c < 3; ++c) {
            // The specular term stands outside the product with the surface colour, so the
            // highlight is not tinted. The weights 0.75, 0.1 and 0.5 are defaults; only 0.4 was
            // set. With the light behind, D is zero and the red channel becomes (T x 0.4 + A x
            // 0.1) x 0.8 + S x 0.5.
            EXPECT_NEAR(gotPlastic[c], (t.T[c] * 0.4 + t.D[c] * 0.75 + t.A[c] * 0.1) * co[c] + t.S[c] * 0.5,
                        1e-14)
                << c;
            EXPECT_NEAR(gotMatte[c], (t.A[c] * 0.1 + t.T[c] * 0.6 + t.D[c] * 0.7) * co[c], 1e-14) << c;
        }
    }
}

TEST_F(TranslucentReflectanceTest, WithoutTranslucencyItIsThePlastic)
{
    Light({1, 0.5, 4});
    LtShader translucent = Made(0x50002, "translucent plastic");
    LtShader plastic = Made(0x50002, "plastic");
    ASSERT_NE(translucent, nullptr);
    ASSERT_NE(plastic, nullptr);
    SetReal(translucent, "translucency factor", 0);
    // Both get the same roughness and specular factor; the ambient and diffuse factors stay at
    // their defaults, so the match also depends on those agreeing.
    for (LtShader s : {translucent, plastic}) {
        SetReal(s, "roughness", 0.05);
        SetReal(s, "specular factor", 0.8);
        ASSERT_EQ(LiShaderReset(s), 0u);
    }
    const Colour a = Evaluate(translucent, {0.3, 0.6, 0.9}), b = Evaluate(plastic, {0.3, 0.6, 0.9});
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(a[c], b[c], 1e-14) << c;
}

TEST_F(TranslucentReflectanceTest, RadiosityIsTheColourTimesTheLightItIsGiven)
{
    LtShader s = Made(0x50002, "radiosity");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    RlShaderGlobals *g = LiShaderGetGlobals();
    // No light is set up here: the incoming light is whatever Ci holds, so Ci needs storage before
    // it is filled.
    g->Ci = g->storageCi;
    const double ci[3] = {0.5, 2, 0};
    std::copy(ci, ci + 3, g->Ci);
    const Colour co{0.4, 0.25, 0.8};
    auto run = [&] {
        // Each run overwrites Co with its result, so the surface colour is put back first.
        std::copy(co.begin(), co.end(), g->Co);
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        return Colour{g->Co[0], g->Co[1], g->Co[2]};
    };
    // Black ambient, brightness 1: Co x Ci; a black Ci stays black.
    EXPECT_EQ(run(), (Colour{0.2, 0.5, 0}));
    LtData ambient{};
    ambient.type = LtTypeColour;
    ambient.value.v[0] = 0.1, ambient.value.v[1] = 0, ambient.value.v[2] = 0.5;
    ASSERT_EQ(LiShaderSetArg(s, "ambient", &ambient), 0u);
    SetReal(s, "brightness", 0.5);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const Colour got = run();
    // The channels part the two sources: red has both and gives 0.12, green has only Ci and gives
    // 0.25, blue has only the ambient and gives 0.2.
    EXPECT_NEAR(got[0], (0.1 + 0.5) * 0.4 * 0.5, 1e-15);
    EXPECT_NEAR(got[1], 2 * 0.25 * 0.5, 1e-15);
    EXPECT_NEAR(got[2], 0.5 * 0.8 * 0.5, 1e-15);
}

// The reflectances inside materials: a material reports its reflectance's
// "reflectance kd" as its diffuse reflectance once the shader has been
// reset, and a point shaded through the "default" pipeline gets the
// colour the reflectance's own evaluation gives it.
#include "SuperLiteFixture.h"
#include "TestLights.h"
#include "lishader.h"
#include "si_light.h"
#include "st_cnstr.h"

namespace
{

double g_surface[3] = {0.8, 0.5, 0.25};

// Writes g_surface to Co whatever the shader's data holds, so the second test knows exactly which
// colour reaches the reflectance.
LtStatus SurfaceColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    for (int i = 0; i < 3; ++i)
        g->Co[i] = g_surface[i];
    return 0;
}

class MaterialReflectanceTest : public SuperLiteTest
{
protected:
    void SetUp() override
    {
        SuperLiteTest::SetUp();
        // The same function fills entries 2 and 3, so the surface colour does not depend on which
        // of them is run.
        const LtFunc colour = reinterpret_cast<LtFunc>(SurfaceColour),
                     reset = reinterpret_cast<LtFunc>(NothingData);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50001,
                                       .name = "surface",
                                       .entries = {{2, colour}, {3, colour}, {4, reset}}}),
                  0u);
        material = LiMaterialCreate();
        ASSERT_NE(material, nullptr);
    }
    void TearDown() override
    {
        // The light list is emptied before the reference it was given is destroyed, and the
        // light's record goes after both. The first test creates neither, hence the check on
        // record.
        LiLightListSet(nullptr);
        LiGenericReferenceDestroy(list, nullptr);
        if (record)
            LiLightGenericLightDestroy(record);
        LiMaterialDestroy(material);
        SuperLiteTest::TearDown();
    }
    LtMaterial material = nullptr;
    RlGenericReference *list = nullptr;
    LtGenericLight record = nullptr;
};

} // namespace

TEST_F(MaterialReflectanceTest, ReportsTheDiffuseReflectanceOfItsReflectance)
{
    struct Case
    {
        // An id of 0 leaves the shader's argument at its default, and value then serves just the
        // trace text.
        const char *shader;
        LtNat32 id;
        double value, kd;
    };
    // Metal reports the complement of what is set, 1 - 0.25 = 0.75, while plastic, phong and matte
    // report the value itself.
    const Case cases[] = {{"plastic", 0, 0, 0.75},   {"plastic", 24, 0.6, 0.6}, {"phong", 24, 0.2, 0.2},
                          {"matte", 0, 0, 1.0},      {"matte", 24, 0.3, 0.3},   {"metal", 0, 0, 0.0},
                          {"metal", 24, 0.25, 0.75}, {"constant", 0, 0, 0.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.shader) + " " + std::to_string(c.value));
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material, 0x50002, c.shader), 0u);
        LtShader reflectance = LiMaterialGetShader(material, 0x50002);
        ASSERT_NE(reflectance, nullptr);
        if (c.id) {
            LtData value = RlDataReal(c.value, LtTypeFloat);
            ASSERT_EQ(LiShaderSetArgById(reflectance, c.id, &value), 0u);
        }
        // The test issues no reset after setting the argument, so the answer has to follow the new
        // value without one.
        EXPECT_DOUBLE_EQ(LiMaterialDiffuseReflectance(material), c.kd);
    }
}

TEST_F(MaterialReflectanceTest, TheDefaultPipelineShadesAsTheReflectanceEvaluates)
{
    ASSERT_EQ(TestLightsConstruct(), 0u);
    static const TestPointLight kLight{{1, 2, 5}, {1, 0.9, 0.8}};
    LtShader light = TestPointLightMake(&kLight, &record);
    ASSERT_NE(light, nullptr);
    made.push_back(light);
    list = LiGenericReferenceCreate(light);
    ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(material, 0x50001, "surface"), 0u);
    ASSERT_EQ(RlPipelineShaderSet(Made(0x5000E, "default")), 0u);
    RlShadingContext *context = RlShadingContextGet();
    RlShaderGlobals *g = LiShaderGetGlobals();
    for (const char *name : {"plastic", "phong", "metal", "matte", "constant"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material, 0x50002, name), 0u);
        ASSERT_EQ(LiMaterialReset(material), 0u);
        // Run before both evaluations, so that the second starts from the same inputs even if the
        // first moved a pointer or changed a value. The normal has unit length: 0.36 + 0.64 = 1.
        auto place = [g] {
            g->P = g->storageP;
            g->N = g->storageN;
            const double n[3] = {0, 0.6, 0.8}, i[3] = {0, 0, -1}, a[3] = {0.2, 0.3, 0.4};
            for (int k = 0; k < 3; ++k) {
                g->P[k] = 0;
                g->N[k] = n[k];
                g->unitI[k] = i[k];
                g->ambient[k] = a[k];
            }
            g->alpha = 1;
        };
        place();
        context->imageShadingFlags = 2;
        context->entryLevel = 2;
        // The stages are loaded from the material just reset, so this has to come before the point
        // is shaded.
        ASSERT_EQ(RlMaterialStagesLoad(material, nullptr), 0u);
        ASSERT_EQ(RlShadePoint(g), 0u);
        // Copied out because the evaluation below writes its result to the same Co.
        double piped[3];
        for (int k = 0; k < 3; ++k)
            piped[k] = g->Co[k];
        // The same point evaluated by the reflectance alone.
        place();
        // No surface stage runs in this half, so the colour SurfaceColour would have written is
        // put in by hand.
        for (int k = 0; k < 3; ++k)
            g->Co[k] = g_surface[k];
        // Both halves share one context, so what the pipeline run marked as evaluated is cleared
        // before the lights are used again.
        RlLightGroupsClearEvaluated(context);
        LtShader r = LiMaterialGetShader(material, 0x50002);
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(r)[0]);
        ASSERT_EQ(evaluate(LiShaderGetShaderPrototype(r), g, RlShaderGetDataFast(r)), 0u);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(piped[k], g->Co[k], 1e-12) << k;
        // Lit: not the surface colour unless nothing lights it.
        if (std::string(name) != "constant") {
            // Guards the comparison above, which two equally unlit results would also pass.
            // Constant has to hand the surface colour through exactly.
            EXPECT_NE(piped[0], g_surface[0]);
        } else {
            EXPECT_EQ(piped[0], g_surface[0]);
        }
    }
}

// A material whose colour (or transparency) varies in space is evaluated
// at every vertex: its shaders run at the vertex's point, the result is
// lit by OpenGL (times the diffuse factor, as the colour tracks the
// diffuse material), lit in software, or drawn as it is without lighting;
// and the procedural render context's colour at a point is the material's,
// not the pass's base colour.
#include "LightMaterialShaders.h"
#include "PrimitiveDrawFixture.h"
#include "og_light.h"
#include "og_mater.h"
#include "si_slist.h"

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// "test ramp": the colour ((x + 1) / 2, (y + 1) / 2, 0.25) of the point,
// so that the unit square seen straight on is red from left to right and
// green from bottom to top.
LtStatus RampColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->Co[0] = (g->P[0] + 1) / 2;
    g->Co[1] = (g->P[1] + 1) / 2;
    g->Co[2] = 0.25;
    return 0;
}
// "test ramp opacity": opacity (x + 1) / 2.
LtStatus RampOpacity(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->alpha = (g->P[0] + 1) / 2;
    g->To[0] = g->To[1] = g->To[2] = 1 - g->alpha;
    return 0;
}

std::array<double, 3> Ramp(double x, double y)
{
    return {(x + 1) / 2, (y + 1) / 2, 0.25};
}

class VertexMaterialTest : public PrimitiveDrawTest
{
protected:
    void SetUp() override
    {
        PrimitiveDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(lmtest::LightMaterialShadersConstruct(), 0u);
        const LtFunc reset = reinterpret_cast<LtFunc>(lmtest::Nothing);
        const LtFunc colour = reinterpret_cast<LtFunc>(RampColour);
        const LtFunc opacity = reinterpret_cast<LtFunc>(RampOpacity);
        // Flag word 0 at 2: the shader varies in space.
        FakeShaderDefinition ramp{
            .shaderClass = 0x50001, .name = "test ramp", .entries = {{2, colour}, {3, colour}, {4, reset}}};
        ramp.defaultFlags[0] = 2;
        ASSERT_EQ(lmtest::Construct(ramp), 0u);
        FakeShaderDefinition rampOpacity{.shaderClass = 0x50003,
                                         .name = "test ramp opacity",
                                         .entries = {{2, opacity}, {3, opacity}, {4, reset}}};
        rampOpacity.defaultFlags[0] = 2;
        rampOpacity.defaultFlags[1] = 1;
        ASSERT_EQ(lmtest::Construct(rampOpacity), 0u);
    }
    void TearDown() override
    {
        if (list_)
            LiShaderReferenceDestroy(list_, 0);
        for (LtShader l : lights_)
            LiShaderDestroy(l);
        for (LtMaterial m : materials_)
            LiMaterialDestroy(m);
        PrimitiveDrawTest::TearDown();
    }

    // A matte material of the colour shader given, diffuse factor kd and
    // no ambient share.
    LtMaterial Matte(const char *colour, double kd)
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        if (!m)
            return nullptr;
        materials_.push_back(m);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, colour), 0u) << colour;
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50002, "matte"), 0u);
        const LtData d = lmtest::Real(kd), a = lmtest::Real(0);
        EXPECT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50002), "diffuse factor", &d), 0u);
        EXPECT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50002), "ambient factor", &a), 0u);
        return m;
    }
    // A white distant light of intensity 1 shining along -z, onto the
    // square's face.
    void FrontLight()
    {
        LtShader light = LiShaderCreate(0x50008, "distant");
        ASSERT_NE(light, nullptr);
        lights_.push_back(light);
        LtData d = lmtest::Triple({0, 0, 1}, LtTypePoint);
        ASSERT_EQ(LiShaderSetArg(light, "location", &d), 0u);
        d = lmtest::Triple({0, 0, 0}, LtTypePoint);
        ASSERT_EQ(LiShaderSetArg(light, "to", &d), 0u);
        list_ = LiShaderReferenceAppend(list_, LiShaderReferenceCreate(light));
    }

    std::vector<LtShader> lights_;
    std::vector<LtMaterial> materials_;
    LtShaderReference *list_ = nullptr;
};

TEST_F(VertexMaterialTest, AColourVaryingInSpaceIsEvaluatedAtEachVertexAndLitAsThePassSays)
{
    ASSERT_NO_FATAL_FAILURE(FrontLight());
    struct Case
    {
        const char *name;
        LtNat32 lightingMode, lightingOption;
        // Drawn directly (0) or through the record's vertex arrays (3).
        LtNat32 listMode;
        // What the pixels are, times the ramp's colour at the pixel.
        double factor;
    } cases[] = {
        // No lighting: the evaluated colour itself.
        {"unlit", 0, 0, 0, 1},
        {"unlit, vertex arrays", 0, 0, 3, 1},
        // OpenGL's light along the normal: colour times the diffuse factor.
        {"opengl", 2, 0, 0, 0.5},
        {"opengl, vertex arrays", 2, 0, 3, 0.5},
        // The light in software: the diffuse term times the colour.
        {"software", 2, 2, 0, 0.5},
        {"software, vertex arrays", 2, 2, 3, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state_->lightingMode = c.lightingMode;
        state_->lightingOption = c.lightingOption;
        state_->displayListMode = c.listMode;
        state_->materialDetail = 5;
        ASSERT_EQ(LiOpenGLLightListSet(list_), 0u);
        LtPrimitive quad = Quad(-1, 1, -1, 1);
        ASSERT_EQ(LiPrimitiveSetMaterial(quad, Matte("test ramp", 0.5)), 0u);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_EQ(LiOpenGLPrimitiveRender(quad), 0u);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        for (const auto &[px, py] : {std::pair{8, 8}, {56, 8}, {8, 56}, {40, 24}}) {
            uint8_t rgba[4];
            m_gl.Pixel(px, py, rgba);
            const std::array<double, 3> want = Ramp((px + 0.5) / 32 - 1, (py + 0.5) / 32 - 1);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(rgba[k], 255 * c.factor * want[size_t(k)], 2.0)
                    << "pixel " << px << ", " << py << " channel " << k;
        }
        glDisable(GL_LIGHTING);
    }
}

// The procedural render context answers the current material's colour at
// the point: its plain colour for a uniform material, its shaders run at
// the point for one that varies, even where the pass's base colour is
// white (material detail 0).
TEST_F(VertexMaterialTest, TheContextsColourAtAPointIsTheMaterialsNotThePasssBaseColour)
{
    struct Case
    {
        const char *colour;
        const char *transparency;
        double point[3];
        double colourWanted[3], alphaWanted;
    } cases[] = {
        {"test colour", nullptr, {0.5, -0.5, 0}, {0.2, 0.4, 0.6}, 1},
        {"test ramp", nullptr, {0.5, -0.5, 0}, {0.75, 0.25, 0.25}, 1},
        {"test ramp", nullptr, {-1, 1, 0}, {0, 1, 0.25}, 1},
        {"test ramp", "test ramp opacity", {-0.5, 0, 0}, {0.25, 0.5, 0.25}, 0.25},
    };
    state_->lightingMode = 0;
    state_->materialDetail = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.colour) + (c.transparency ? " with opacity" : ""));
        LtMaterial m = Matte(c.colour, 1);
        if (std::string(c.colour) == "test colour") {
            const LtData colour = lmtest::Triple({0.2, 0.4, 0.6}, LtTypeColour);
            ASSERT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50001), "colour", &colour), 0u);
        }
        if (c.transparency) {
            ASSERT_EQ(LiMaterialSetShaderByPrototype(m, 0x50003, c.transparency), 0u);
        }
        LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(m);
        ASSERT_NE(rep, nullptr);
        RlOpenGLProcRenContext *context = LiOpenGLMaterialBeginPass(rep, nullptr, 0, nullptr);
        ASSERT_NE(context, nullptr);
        double base[4] = {};
        ASSERT_EQ(LiOpenGLProcRenContextGetColour(context, base), 0u);
        EXPECT_EQ(base[0], 1.0) << "detail 0 leaves the pass's base colour white";
        const double normal[3] = {0, 0, 1};
        double colour[3] = {-1, -1, -1}, alpha = -1;
        EXPECT_EQ(LiOpenGLProcRenEvalColour(context, c.point, normal, colour, &alpha), 0u);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(colour[k], c.colourWanted[k], 1e-6) << k;
        EXPECT_NEAR(alpha, c.alphaWanted, 1e-6);
        EXPECT_EQ(LiOpenGLMaterialEndPass(rep), 0u);
        LiOpenGLMaterialDestroy(rep);
    }
    // Missing context or point.
    double colour[3], alpha;
    const double point[3] = {0, 0, 0};
    EXPECT_EQ(LiOpenGLProcRenEvalColour(nullptr, point, nullptr, colour, &alpha), 2u);
    EXPECT_EQ(LiOpenGLProcRenEvalColour(RlOpenGLProcRenContextGet(), nullptr, nullptr, colour, &alpha), 2u);
}

} // namespace

namespace
{

// "test halving tone": halves the colour it is given.
LtStatus HalvingTone(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    for (double &c : g->Co)
        c *= 0.5;
    return 0;
}

TEST_F(VertexMaterialTest, ColoursComputedPerVertexPassThroughTheActiveToneList)
{
    const LtFunc tone = reinterpret_cast<LtFunc>(HalvingTone);
    ASSERT_EQ(lmtest::Construct(
                  {.shaderClass = 0x5000C,
                   .name = "test halving tone",
                   .entries = {{2, tone}, {3, tone}, {4, reinterpret_cast<LtFunc>(lmtest::Nothing)}}}),
              0u);
    LtShader halving = LiShaderCreate(0x5000C, "test halving tone");
    ASSERT_NE(halving, nullptr);
    RlToneList *tones = LiGenericReferenceCreate(halving);
    state_->lightingMode = 0;
    state_->materialDetail = 5;
    LtPrimitive quad = Quad(-1, 1, -1, 1);
    ASSERT_EQ(LiPrimitiveSetMaterial(quad, Matte("test ramp", 1)), 0u);
    for (const double factor : {0.5, 1.0}) {
        SCOPED_TRACE(factor == 1 ? "no tone list" : "tone list");
        ASSERT_EQ(LiOpenGLToneListSet(factor == 1 ? nullptr : tones), 0u);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_EQ(LiOpenGLPrimitiveRender(quad), 0u);
        for (const auto &[px, py] : {std::pair{56, 8}, {40, 24}, {8, 56}}) {
            uint8_t rgba[4];
            m_gl.Pixel(px, py, rgba);
            const std::array<double, 3> want = Ramp((px + 0.5) / 32 - 1, (py + 0.5) / 32 - 1);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(rgba[k], 255 * factor * want[size_t(k)], 2.0)
                    << "pixel " << px << ", " << py << " channel " << k;
        }
    }
    LiOpenGLToneListSet(nullptr);
    LiGenericReferenceDestroy(tones, nullptr);
    LiShaderDestroy(halving);
}

} // namespace

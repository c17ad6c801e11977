// The session manager's "add displacement" pipeline shader, as its own
// constructor defines it, run by the shading state's real pipeline over a
// material whose displacement turns the normal: the colour correction,
// the transparency cases and the values begin saves and end puts back,
// each against the same arithmetic worked by hand. Also the database's
// record of the shader globals a prototype declares, which the shader's
// definition needs to commit.
#include "ShadingFixture.h"
#include "sn_dpipe.h"

#include <cmath>

namespace
{

// What the test's displacement and transparency shaders write: the new
// normal, then alpha and the opacity colour.
struct TiltScript
{
    double normal[3] = {0, 0, 1};
    double alpha = 1;
    double opacity[3] = {0.6, 0.2, 0.1};
};
TiltScript &Tilt()
{
    static TiltScript script;
    return script;
}

// Turns the normal and scribbles over the derivatives and the facing flag,
// which the pipeline's end must put back.
LtStatus TiltNormal(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    for (int i = 0; i < 3; ++i) {
        g->N[i] = Tilt().normal[i];
        g->dPds[i] = -7;
        g->dPdt[i] = -8;
    }
    g->ds = g->dt = -9;
    g->facing = 5;
    return 0;
}

LtStatus Opacity(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->alpha = Tilt().alpha;
    for (int i = 0; i < 3; ++i)
        g->To[i] = Tilt().opacity[i];
    return 0;
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Normalise(double *v)
{
    const double m = std::sqrt(Dot(v, v));
    for (int i = 0; i < 3; ++i)
        v[i] /= m;
}

} // namespace

class AddDisplacementOverShading : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        Tilt() = TiltScript{};
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        auto both = [reset](LtFunc f) { return std::vector<FakeShaderEntry>{{2, f}, {3, f}, {4, reset}}; };
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlDisplacementClass,
                                       .name = "tilting",
                                       .entries = both(reinterpret_cast<LtFunc>(TiltNormal))}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlTransparencyClass,
                                       .name = "opacity",
                                       .entries = both(reinterpret_cast<LtFunc>(Opacity))}),
                  0u);
        ASSERT_EQ(rls_add_displacement_pipeline(), 0u);
        material = LiMaterialCreate();
        ASSERT_NE(material, nullptr);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlColourClass, "logged colour"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlReflectanceClass, "logged reflectance"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlDisplacementClass, "tilting"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlPipelineClass, "add displacement"), 0u);
        Script().colour[0] = 0.8, Script().colour[1] = 0.4, Script().colour[2] = 0.2;
        Script().reflectance = 0.5;
    }
    void TearDown() override
    {
        globals->Ti = nullptr;
        LiMaterialDestroy(material);
        ShadingTest::TearDown();
    }
    // Loads the material at shading method 2, with or without the
    // transparency shader, and shades one point with normal n0 through
    // the pipeline stage.
    LtStatus Shade(const double *n0, bool transparent)
    {
        EXPECT_EQ(
            LiMaterialSetShaderByPrototype(material, kRlTransparencyClass, transparent ? "opacity" : "none"),
            0u);
        EXPECT_EQ(LiMaterialReset(material), 0u);
        // Preparation reads the shaders' flag words, which are 0 here: at
        // method 2 the two stages load only with the flags set.
        material->displaces = 1;
        material->transparent = transparent;
        context->imageShadingFlags = 2;
        context->entryLevel = 2;
        LtStatus status = RlMaterialStagesLoad(material, nullptr);
        for (int i = 0; i < 3; ++i) {
            globals->N[i] = n0[i];
            globals->dPds[i] = 1 + i;
            globals->dPdt[i] = 4 + i;
            globals->To[i] = 0.25;
            transparency[i] = 0.5;
        }
        globals->ds = 0.5, globals->dt = 0.75;
        globals->facing = 1;
        globals->Ti = transparency;
        return status | RlShadePoint(globals);
    }
    LtMaterial material = nullptr;
    double transparency[3] = {};
};

TEST_F(AddDisplacementOverShading, TheRealPipelineCorrectsTheColourAsWorkedByHand)
{
    ASSERT_NE(globals->N, nullptr);
    ASSERT_NE(globals->dPds, nullptr);
    ASSERT_NE(globals->dPdt, nullptr);
    const double *L = kRlDisplacementLight;
    double tilted[3] = {0.3, -0.2, 0.9};
    Normalise(tilted);
    double towards[3] = {-0.2, 0.1, 0.95};
    Normalise(towards);
    // A normal across the light: N0 . L is 0, so the factor is not divided.
    double across[3] = {L[1], -L[0], 0};
    Normalise(across);
    const struct
    {
        const char *what;
        const double *n0;
        bool transparent;
        double alpha;
        // The colour before the correction and the opacity colour, as
        // fractions of the shaded colour and the transparency shader's.
        double colourPart, opacityPart;
    } cases[] = {
        {"opaque material", towards, false, 1, 1, 0}, {"normal across the light", across, false, 1, 1, 0},
        {"alpha 1", towards, true, 1, 1, 1},          {"alpha 0.5", towards, true, 0.5, 0.5, 0.5},
        {"alpha 0", towards, true, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::copy(tilted, tilted + 3, Tilt().normal);
        Tilt().alpha = c.alpha;
        ASSERT_EQ(Shade(c.n0, c.transparent), 0u);

        const double n0L = Dot(c.n0, L);
        const double r = std::fabs(n0L) >= 0.00001 ? 1 / n0L : 1;
        const double k = Dot(c.n0, tilted) * Dot(tilted, L) * r;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(globals->Co[i], Script().colour[i] * 0.5 * c.colourPart * k, 1e-12) << i;
            EXPECT_NEAR(globals->To[i], Tilt().opacity[i] * c.opacityPart, 1e-12) << i;
            EXPECT_EQ(globals->N[i], tilted[i]) << i;
            // Without a transparency the transparency colour is cleared.
            EXPECT_EQ(transparency[i], c.transparent ? 0.5 : 0.0) << i;
            // End put back what begin saved, over the displacement's writes.
            EXPECT_EQ(globals->dPds[i], 1.0 + i) << i;
            EXPECT_EQ(globals->dPdt[i], 4.0 + i) << i;
        }
        EXPECT_EQ(globals->ds, 0.5);
        EXPECT_EQ(globals->dt, 0.75);
        EXPECT_EQ(globals->facing, 1u);
        EXPECT_NE(k, 1.0);
    }
}

TEST_F(AddDisplacementOverShading, TheDatabaseKeepsTheGlobalsTheConstructorDeclares)
{
    LtShader shader = Made(kRlPipelineClass, "add displacement");
    ASSERT_NE(shader, nullptr);
    const struct
    {
        const char *global;
        LtNat32 used;
    } cases[] = {{"Co", 1},    {"Ti", 1}, {"To", 1}, {"N", 1},
                 {"alpha", 1}, {"P", 0},  {"Ci", 0}, {"raytrace", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(LiShaderGetGlobalUse(shader, c.global), c.used) << c.global;
}

TEST_F(AddDisplacementOverShading, ReadingATextureGlobalMarksThePrototypeAsTextureData)
{
    const struct
    {
        const char *name;
        std::vector<const char *> globals;
        LtNat32 textureData;
    } cases[] = {
        {"reads s", {"Co", "s"}, 1},
        {"reads dPdt", {"dPdt"}, 1},
        {"reads colours", {"Co", "Ci"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass, .name = c.name, .globals = c.globals}),
                  0u);
        LtShader shader = Made(kRlColourClass, c.name);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(RlShaderPrototypeTextureDataFlag(shader), c.textureData);
        for (const char *global : c.globals)
            EXPECT_EQ(LiShaderGetGlobalUse(shader, global), 1u) << global;
        EXPECT_EQ(LiShaderGetGlobalUse(shader, "P"), 0u);
    }
}

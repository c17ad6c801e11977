// The "wrapped mirror map" reflectance over the real shader database, the
// kit's textures and 2D texture spaces: the prepared exponent and filter
// factor, the mask image's red channel weighting the traced mirror ray
// (through the repeat's scale and aspect), the image preferred to a file,
// an unreadable file, and the light terms of the default arguments.
#include "ClassicTraceFixture.h"
#include "cl_mirmp.h"
#include "dr_image.h"
#include "dr_drivr.h"
#include "lixform.h"
#include "xf_vars.h"

#include <cstring>

namespace
{

class MirrorMapTest : public ClassicTraceTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"wrapped mirror map", rls_wrapped_mirror_map_reflecta});
        return runs;
    }
    void InstallMore() override
    {
        ClassicTraceTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
    }
    void SetUp() override
    {
        ClassicTraceTest::SetUp();
        ASSERT_EQ(RlTransformModuleInitialise(), 0u);
    }
    void TearDown() override
    {
        for (LtShader s : made)
            LiShaderDestroy(s);
        made.clear();
        for (LtImage image : images)
            LiImageDestroy(image);
        RlTransformModuleTerminate();
        ClassicTraceTest::TearDown();
    }
    // A 2 x 1 mask: red 0 on the left half, red 255 on the right; green and
    // blue full on both.
    LtImage HalfMask()
    {
        LtImage image = LiImageCreate();
        EXPECT_NE(image, nullptr);
        image->width = 2;
        image->height = 1;
        image->depth = 24;
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        const unsigned char pixels[6] = {0, 255, 255, 255, 255, 255};
        std::memcpy(image->data, pixels, sizeof pixels);
        images.push_back(image);
        return image;
    }
    LtShader Mirror(LtImage image, const std::vector<std::pair<const char *, double>> &values)
    {
        LtShader s = Made(0x50002, "wrapped mirror map");
        EXPECT_NE(s, nullptr);
        if (!s)
            return nullptr;
        const LtData pointer = RlDataPointer(image);
        EXPECT_EQ(LiShaderSetArg(s, "image", &pointer), 0u);
        for (const auto &[argument, value] : values) {
            const LtData v = RlDataReal(value, LtTypeFloat);
            EXPECT_EQ(LiShaderSetArg(s, argument, &v), 0u) << argument;
        }
        EXPECT_EQ(LiShaderReset(s), 0u);
        return s;
    }
    // Evaluates at (s, t) = (u, 0.5), head on; answers the mirror weight
    // traced, or -1 when no ray was traced.
    double WeightAt(LtShader s, double u)
    {
        Traced().clear();
        Incidence(0, false);
        g->s = u;
        g->t = 0.5;
        g->ds = g->dt = 0.01;
        Evaluate(s, 1, 1, 1);
        EXPECT_EQ(g->s, u);
        EXPECT_EQ(g->t, 0.5);
        EXPECT_EQ(g->ds, 0.01);
        if (Traced().empty())
            return -1;
        EXPECT_EQ(Traced().size(), 1u);
        EXPECT_EQ(Traced()[0].kind, kRlRayReflected);
        return Traced()[0].weight;
    }
    std::vector<LtImage> images;
};

} // namespace

TEST_F(MirrorMapTest, PreparationWorksOutTheExponentAndTheFilterFactor)
{
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    struct Case
    {
        double softness, factor;
    };
    const Case softness[] = {{0.0005, 0}, {1.00005, 1}, {2, 0.5}, {0.5, 2}, {1, 1}};
    for (const Case &c : softness) {
        LtShader s = Mirror(HalfMask(), {{"softness", c.softness}});
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Uniform(s, kRlMirrorMapFilter), c.factor) << c.softness;
    }
    ASSERT_EQ(Control(0x9B0001, RlDataNat32(0)), 0u);
    const std::pair<double, double> exponents[] = {{0, 10000}, {0.0625, 16}, {-0.5, 2}};
    for (const auto &[roughness, exponent] : exponents) {
        LtShader s = Mirror(nullptr, {{"roughness", roughness}});
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Uniform(s, kRlMirrorMapExponent), exponent) << roughness;
    }
    ASSERT_EQ(Control(0x9B0001, RlDataNat32(15)), 0u);
}

TEST_F(MirrorMapTest, TheMasksRedChannelWeightsTheMirrorRay)
{
    struct Case
    {
        double scale, aspect, mirror, u, weight;
    };
    // Red 0 stops the mirror; mirror 0 traces nothing whatever the image.
    // Scale 2 and aspect 3 take s = 0.1 to 0.6 (the right half) and
    // s = 0.05 to 0.3 (the left).
    const Case cases[] = {
        {1, 1, 0.8, 0.25, -1}, {1, 1, 0.8, 0.75, 0.8}, {1, 1, 0, 0.75, -1},   {1, 1, 0.8, 0.1, -1},
        {2, 3, 0.8, 0.1, 0.8}, {2, 3, 0.8, 0.05, -1},  {2, 1, 0.8, 0.3, 0.8}, {1, 3, 0.5, 0.2, 0.5},
    };
    for (const Case &c : cases) {
        LtShader s = Mirror(
            HalfMask(),
            {{"scale", c.scale}, {"aspect ratio", c.aspect}, {"mirror factor", c.mirror}, {"softness", 0}});
        ASSERT_NE(s, nullptr);
        EXPECT_NEAR(WeightAt(s, c.u), c.weight, 1e-12) << c.scale << " " << c.aspect << " " << c.u;
    }
}

TEST_F(MirrorMapTest, TheImageWinsOverTheFileAndAnUnreadableFileMirrorsPlainly)
{
    LtImage mask = HalfMask();
    LtShader s = Made(0x50002, "wrapped mirror map");
    ASSERT_NE(s, nullptr);
    const LtData pointer = RlDataPointer(mask), name = RlDataText("/nonexistent/mask.png");
    ASSERT_EQ(LiShaderSetArg(s, "file name", &name), 0u);
    ASSERT_EQ(LiShaderSetArg(s, "image", &pointer), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    LtData got{};
    ASSERT_EQ(LiShaderGetArg(s, "shader image ptr", &got), 0u);
    EXPECT_EQ(got.value.ptr, mask);
    ASSERT_EQ(LiShaderGetArg(s, "shader image file", &got), 0u);
    EXPECT_EQ(got.value.str, nullptr);
    EXPECT_EQ(WeightAt(s, 0.25), -1);
    // Without the image the file is tried: it cannot be read, so there is
    // no texture, the plain factor is traced and the name is kept.
    const LtData none = RlDataPointer(nullptr);
    ASSERT_EQ(LiShaderSetArg(s, "image", &none), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    ASSERT_EQ(LiShaderGetArg(s, "shader image ptr", &got), 0u);
    EXPECT_EQ(got.value.ptr, nullptr);
    ASSERT_EQ(LiShaderGetArg(s, "shader image file", &got), 0u);
    ASSERT_NE(got.value.str, nullptr);
    EXPECT_STREQ(got.value.str, "/nonexistent/mask.png");
    EXPECT_NEAR(WeightAt(s, 0.25), 0.8, 1e-15);
    // A copy prepares its own texture and space; the source can go first.
    ASSERT_EQ(LiShaderSetArg(s, "image", &pointer), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    LtShader copy = LiShaderCopy(s);
    ASSERT_NE(copy, nullptr);
    made.push_back(copy);
    ASSERT_EQ(LiShaderReset(copy), 0u);
    EXPECT_NE(Pointer(copy, kRlMirrorMapTexture), Pointer(s, kRlMirrorMapTexture));
    LiShaderDestroy(s);
    made.erase(std::find(made.begin(), made.end(), s));
    EXPECT_NEAR(WeightAt(copy, 0.75), 0.8, 1e-12);
    EXPECT_EQ(WeightAt(copy, 0.25), -1);
}

TEST_F(MirrorMapTest, DefaultsAddTheLightTermsAndTheUntintedHighlight)
{
    LtShader s = Mirror(nullptr, {});
    ASSERT_NE(s, nullptr);
    Terms().clear();
    Traced().clear();
    Incidence(30, false);
    const double C[3] = {0.5, 0.25, 1};
    Evaluate(s, C[0], C[1], C[2]);
    EXPECT_EQ(Terms(), std::vector<LtNat32>({0, 1}));
    ASSERT_EQ(Traced().size(), 1u);
    // The mirror direction of (sin 30, 0, -cos 30) about z.
    EXPECT_NEAR(Traced()[0].direction[0], 0.5, 1e-12);
    EXPECT_NEAR(Traced()[0].direction[2], std::cos(M_PI / 6), 1e-12);
    for (int i = 0; i < 3; ++i) {
        const double expected =
            (0.1 * 0.5 + 0.1 * 0.1 * (i + 1)) * C[i] + 0.8 * 0.02 * (i + 1) + 0.8 * (1 << i);
        EXPECT_NEAR(g->Co[i], expected, 1e-14) << i;
    }
}

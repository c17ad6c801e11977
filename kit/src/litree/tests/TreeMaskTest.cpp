// The "treemask" colour shader in a tree type's material: its picture read
// from the generated ".rli" file, alpha and colour of texels against the
// threshold, and the brightness drawn from the kit's simple random
// sequence with the kit's generator left as it was.
#include "TreeFixture.h"
#include "cl_pattern.h"
#include "sh_pipe.h"
#include "si_filtr.h"
#include "si_tex.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstring>

namespace
{

class TreeMaskTest : public TreeTest
{
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        // Making a tree is what gives its type a material, so this must come before the type's
        // material is read.
        ASSERT_NE(Tree("birch", 5, 0, {0, 0, 0}), nullptr);
        material = RlTreeTypeFind("birch")->material;
        ASSERT_NE(material, nullptr);
        mask = LiMaterialGetShader(material, 0x50001);
        ASSERT_NE(mask, nullptr);
        // The reset prepares the shader instance, which fills in the uniforms that the tests read.
        ASSERT_EQ(LiShaderReset(mask), 0u);
        g = LiShaderGetGlobals();
        ASSERT_NE(g, nullptr);
    }
    static double Uniform(LtShader s, LtNat32 index)
    {
        LtData v{};
        RlShaderDataGetItem(RlShaderGetDataFast(s), kRlStUniform, index, &v);
        // Reads the real member of the value, so this suits the brightness and the two threshold
        // uniforms but not the picture, which is a pointer.
        return v.value.d;
    }
    void Evaluate(double s, double t)
    {
        g->s = s, g->t = t;
        // Colour and alpha start at -1, a value no test expects, so a result the shader failed to
        // write cannot pass for a right one.
        g->Co[0] = g->Co[1] = g->Co[2] = -1;
        g->alpha = -1;
        // Calls the first function of the evaluation pair directly, without a renderer. The
        // results are left in g->Co and g->alpha for the caller to check.
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(mask)[0]);
        ASSERT_EQ(evaluate(LiShaderGetShaderPrototype(mask), g, RlShaderGetDataFast(mask)), 0u);
    }
    // A one-texel float picture in place of the file's.
    void UseTexel(const float (&rgb)[3])
    {
        LtImage image = LiHDRIImageCreate();
        ASSERT_NE(image, nullptr);
        image->width = image->height = 1;
        // 96 bits are three 32-bit floats, the 12 bytes that the copy below writes into the single
        // texel.
        image->depth = 96;
        ASSERT_EQ(LiImageAllocateData(image), 0u);
        std::memcpy(image->data, rgb, sizeof rgb);
        RlTexture *texture = LiTextureCreate(image, 3);
        // The image is released before the texture is checked, so it does not leak when the
        // texture could not be made.
        LiImageDestroy(image);
        ASSERT_NE(texture, nullptr);
        void *data = RlShaderGetDataFast(mask);
        // The previous picture is destroyed before its slot is overwritten, since the slot's
        // pointer is how it is reached here. The new texture stays with the shader's data.
        if (auto *old = static_cast<RlTexture *>(RlClPointer(data, kRlTreeMaskPicture)))
            LiTextureDestroy(old);
        RlClSetPointer(data, kRlTreeMaskPicture, texture);
    }

    // The material belongs to the tree type, and the mask is reached through it, so neither is
    // destroyed here.
    LtMaterial material = nullptr;
    LtShader mask = nullptr;
    RlShaderGlobals *g = nullptr;
};

} // namespace

TEST_F(TreeMaskTest, TheTypesMaterialCutsItsPictureOut)
{
    const std::pair<LtNat32, const char *> shaders[] = {
        {0x50001, "treemask"}, {0x50002, "constant"}, {0x50003, "plain"}, {0x50004, "none"}};
    for (const auto &[shaderClass, name] : shaders) {
        LtShader s = LiMaterialGetShader(material, shaderClass);
        ASSERT_NE(s, nullptr) << name;
        LtData n{};
        ASSERT_EQ(LiShaderPrototypeEnquire(LiShaderGetShaderPrototype(s), 0x9B0001, nullptr, &n), 0u);
        EXPECT_STREQ(n.value.str, name);
    }
    LtData file{};
    ASSERT_EQ(LiShaderGetArg(mask, "file name", &file), 0u);
    EXPECT_EQ(std::string(file.value.str), TreePictures() + "/birch.rli");
    EXPECT_NE(RlClPointer(RlShaderGetDataFast(mask), kRlTreeMaskPicture), nullptr);
    EXPECT_DOUBLE_EQ(Uniform(mask, kRlTreeMaskThreshold), 0.0039215);
    EXPECT_DOUBLE_EQ(Uniform(mask, kRlTreeMaskThresholdReciprocal), 255.00446257809514);
    // Checks the literal itself: the stored reciprocal is that of the rounded threshold 0.0039215,
    // and so a little more than 255.
    EXPECT_DOUBLE_EQ(1 / 0.0039215, 255.00446257809514);
    // The picture's corner is background, its bottom middle the trunk.
    Evaluate(0.02, 0.98);
    EXPECT_EQ(g->alpha, 0);
    Evaluate(0.5, 0.02);
    EXPECT_EQ(g->alpha, 1);
    EXPECT_GT(g->Co[0], 0.3);
}

TEST_F(TreeMaskTest, TexelsBelowTheThresholdFadeWithTheirGreen)
{
    const double b = Uniform(mask, kRlTreeMaskBrightness);
    ASSERT_GE(b, 0.7);
    ASSERT_LE(b, 1.0);
    struct Case
    {
        float rgb[3];
        double alpha;
    };
    // Half the threshold is 0.00196075, which times the reciprocal gives an alpha of 0.5. The tiny
    // value lies below the threshold, so red and blue do not make that texel opaque.
    const float tiny = 0.001f, half = float(0.0039215 / 2);
    // One channel at or over the threshold is enough for alpha 1, as blue 0.004 shows. With every
    // channel below it, alpha is green times the reciprocal, so red and blue of 0.003 with no
    // green give 0.
    const Case cases[] = {
        {{0, 0, 0}, 0},      {{0.5f, 0.2f, 0.1f}, 1},  {{tiny, half, tiny}, 0.5},
        {{0, 0, 0.004f}, 1}, {{0.003f, 0, 0.003f}, 0},
    };
    for (const Case &c : cases) {
        UseTexel(c.rgb);
        Evaluate(0.5, 0.5);
        EXPECT_NEAR(g->alpha, c.alpha, 1e-6) << c.rgb[0] << " " << c.rgb[1] << " " << c.rgb[2];
        // The colour is the texel times the brightness and is not multiplied by alpha: the last
        // case keeps its red and blue although its alpha is 0.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(g->Co[i], b * c.rgb[i], 1e-7) << i;
    }
}

TEST_F(TreeMaskTest, TwoPreparesTakeSuccessiveValuesAndLeaveTheGeneratorAsItWas)
{
    // A reset puts the sequence at a place the generator draws.
    LiRandomInitialise(7);
    LiSimpleRandomFloatReset();
    LiRandomInitialise(12345);
    // Push and pop around the draw peek at the generator's next value without using it up, to be
    // compared after the two prepares.
    LiRandomPush();
    const int32_t next = LiRandomInt32();
    LiRandomPop();
    // Each reset prepares the instance again once it is marked unprepared.
    RlShaderDataClearPrepared(RlShaderGetDataFast(mask));
    ASSERT_EQ(LiShaderReset(mask), 0u);
    const double first = Uniform(mask, kRlTreeMaskBrightness);
    RlShaderDataClearPrepared(RlShaderGetDataFast(mask));
    ASSERT_EQ(LiShaderReset(mask), 0u);
    const double second = Uniform(mask, kRlTreeMaskBrightness);
    // This has to come before the generator is seeded with 7 again, which would discard the state
    // being checked.
    EXPECT_EQ(LiRandomInt32(), next);
    LiRandomInitialise(7);
    LiSimpleRandomFloatReset();
    for (double got : {first, second}) {
        const double v = LiSimpleRandomFloat();
        // Values below 0.7 are squeezed into the range from 0.7 to 0.91 and the others stay as
        // they are: 0.5 becomes 0.85, while 0.8 remains 0.8.
        EXPECT_DOUBLE_EQ(got, v < 0.7 ? 0.3 * v + 0.7 : v) << v;
    }
    // Equal values would mean that the second prepare did not move on in the sequence.
    EXPECT_NE(first, second);
}

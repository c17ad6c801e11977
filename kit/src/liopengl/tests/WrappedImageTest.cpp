// The wrapped image shaders of GPU programs: the texture description each
// instance holds before and after a reset with and without an image, the
// mask's alpha format, "Params" from the scales, the Cg bodies and
// uniforms, the generator flags, and the ownership of the images handed in
// (a thousand resets with new images leave none behind under the leak
// checker).
#include "OpenGLFixture.h"
#include "gl_wrap.h"
#include "og_gpulb.h"
#include "liiomgr.h"
#include "si_tex.h"

#include <string>
#include <vector>

// Takes the wrapped image shaders through create, set arguments and reset, then checks what each
// instance holds. The fixture runs the three constructors before a test creates shaders by class
// and name. Arguments show their effect once LiShaderReset has run, and the results are read back
// through RlGlWrapDescription, RlGlWrapParams and the program generator's calls. The tests never
// destroy an image themselves: a reset hands it to the instance, which destroys it when another
// replaces it or when the shader goes.
LI_EXPORT LtStatus rls_gl_wrapped_image_colour(void);
LI_EXPORT LtStatus rls_gl_wrapped_image_transparen(void);
LI_EXPORT LtStatus rls_gl_wrapped_mask_transparenc(void);

namespace
{

LtImage Picture(LtNat32 width, LtNat32 height)
{
    LtImage image = LiImageCreate();
    LtImageFields f{};
    // The fields are read first and written back whole, so those not set here keep the values the
    // new image came with.
    RlImageGetFields(image, &f);
    f.width = width;
    f.height = height;
    f.bitsPerPixel = 32;
    RlImageSetFields(image, &f);
    // EXPECT rather than ASSERT, because an ASSERT can only stand in a function returning void.
    EXPECT_EQ(LiImageAllocateData(image), 0u);
    return image;
}

LtData ImageValue(LtImage image)
{
    LtData d = RlDataPointer(image);
    // Replaces the type that RlDataPointer gave; the value stays the image handle itself.
    d.type = LtTypeGenericPtr;
    return d;
}

class WrappedImageTest : public OpenGLModuleTest
{
protected:
    void SetUp() override
    {
        OpenGLModuleTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here before the constructors run.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (LtStatus (*construct)() :
             {rls_gl_wrapped_image_colour, rls_gl_wrapped_image_transparen, rls_gl_wrapped_mask_transparenc})
            ASSERT_EQ(construct(), 0u);
    }
};

// What one kind must yield: shaderClass and name create the shader, texture is the name of its one
// collected uniform, body a fragment its Cg text must contain, and format the description's value
// once an image is set.
struct KindCase
{
    RlGlWrapKind kind;
    LtNat32 shaderClass;
    const char *name, *texture, *body;
    LtNat32 flags, format;
};

// Two rows share the name and two share the class, so only both together select a shader. The mask
// alone expects format 3 and a body that reads the alpha channel.
const KindCase kCases[] = {
    {RlGlWrapKind::Colour, 0x50001, "gl wrapped image", "TextureMap", "Co = tex2D(TextureMap", 0x620, 0},
    {RlGlWrapKind::Transmission, 0x50003, "gl wrapped image", "Filter", "Alpha = min(To.x", 0x740, 0},
    {RlGlWrapKind::Mask, 0x50003, "gl wrapped mask", "TextureMap", ").a;", 0x640, 3},
};

TEST_F(WrappedImageTest, AResetPutsTheImageAndTheScalesIntoTheDescriptionAndParams)
{
    for (const KindCase &c : kCases) {
        SCOPED_TRACE(std::string(c.name) + (c.shaderClass == 0x50001 ? " colour" : " transparency"));
        LtShader shader = LiShaderCreate(c.shaderClass, c.name);
        ASSERT_NE(shader, nullptr);
        void *data = RlShaderGetDataFast(shader);
        LtNat32 flags = 0;
        LiShaderGetFlags(shader, 7, &flags);
        EXPECT_EQ(flags, c.flags);
        // Fetched once and read again after both resets, so the description has to stay at the
        // same address for the life of the instance.
        RlTextureInfo *info = RlGlWrapDescription(data, c.kind);
        ASSERT_NE(info, nullptr);
        // Without an image: an empty description, Params as they were.
        double before[4], after[4];
        // Read before the first reset, so the comparison below shows that a reset without an image
        // leaves the first component alone.
        ASSERT_TRUE(RlGlWrapParams(data, c.kind, before));
        ASSERT_EQ(LiShaderReset(shader), 0u);
        EXPECT_EQ(info->data, nullptr);
        EXPECT_EQ(info->width, 0u);
        EXPECT_EQ(info->height, 0u);
        ASSERT_TRUE(RlGlWrapParams(data, c.kind, after));
        EXPECT_EQ(after[0], before[0]);
        // With an image and scales 2 and 4.
        LtImage image = Picture(8, 4);
        const LtData value = ImageValue(image), s = RlDataReal(2, LtTypeFloat),
                     t = RlDataReal(4, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(shader, "image", &value), 0u);
        ASSERT_EQ(LiShaderSetArg(shader, "s scale", &s), 0u);
        ASSERT_EQ(LiShaderSetArg(shader, "t scale", &t), 0u);
        ASSERT_EQ(LiShaderReset(shader), 0u);
        // The description points at the image's own pixels, not a copy, so the image must live as
        // long as the instance uses it.
        EXPECT_EQ(info->data, RlImageGetPixelBuffer(image));
        EXPECT_EQ(info->width, 8u);
        EXPECT_EQ(info->height, 4u);
        EXPECT_EQ(info->format, c.format);
        ASSERT_TRUE(RlGlWrapParams(data, c.kind, after));
        // Params holds the reciprocals of the scales: 1 / 2 = 0.5 for s and 1 / 4 = 0.25 for t.
        // Different scales would show the two being swapped.
        EXPECT_DOUBLE_EQ(after[0], 0.5);
        EXPECT_DOUBLE_EQ(after[1], 0.25);
        LtData held{};
        ASSERT_EQ(LiShaderGetArg(shader, "shader image ptr", &held), 0u);
        EXPECT_EQ(held.value.ptr, image);
        // The Cg body and the uniforms.
        LtData text{};
        ASSERT_EQ(RlShaderGetOpenGLEntry(shader, 2, &text), 0u);
        ASSERT_NE(text.value.ptr, nullptr);
        EXPECT_NE(std::string(static_cast<const char *>(text.value.ptr)).find(c.body), std::string::npos);
        RlParameter **uniforms = nullptr;
        LtNat32 count = 0;
        ASSERT_EQ(RlShaderUniformsCollect(shader, 0x800, &uniforms, &count), 0u);
        // Fatal on a mismatch, since uniforms[0] is read next.
        ASSERT_EQ(count, 1u);
        LtData name{};
        LiParameterEnquire(uniforms[0], 2, &name);
        EXPECT_STREQ(name.value.str, c.texture);
        RlUniformListFree(uniforms);
        // The instance destroys the image it holds.
        EXPECT_EQ(LiShaderDestroy(shader), 0u);
    }
}

// No expectation here counts images; a leak shows only under the leak checker. The first 999
// images must go at the following resets and the last one with the shader.
TEST_F(WrappedImageTest, EachResetWithANewImageDestroysTheOneBefore)
{
    LtShader shader = LiShaderCreate(0x50001, "gl wrapped image");
    ASSERT_NE(shader, nullptr);
    for (int i = 0; i < 1000; ++i) {
        const LtData value = ImageValue(Picture(4, 4));
        ASSERT_EQ(LiShaderSetArg(shader, "image", &value), 0u);
        ASSERT_EQ(LiShaderReset(shader), 0u);
    }
    // The same image again stays.
    LtData held{};
    // The handle is taken before the extra reset, so the check below compares against the image
    // held until then. Destroying an unchanged image would leave the description pointing at freed
    // pixels.
    ASSERT_EQ(LiShaderGetArg(shader, "shader image ptr", &held), 0u);
    ASSERT_EQ(LiShaderReset(shader), 0u);
    RlTextureInfo *info = RlGlWrapDescription(RlShaderGetDataFast(shader), RlGlWrapKind::Colour);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->data, RlImageGetPixelBuffer(static_cast<LtImage>(held.value.ptr)));
    EXPECT_EQ(LiShaderDestroy(shader), 0u);
}

TEST_F(WrappedImageTest, TheColourBecomesAProgramFunctionWithPrefixedUniforms)
{
    LtShader shader = LiShaderCreate(0x50001, "gl wrapped image");
    ASSERT_NE(shader, nullptr);
    RlOpenGLProgramFunction *f = nullptr;
    ASSERT_EQ(RlOpenGLProgramFunctionCreate(shader, 0, &f), 0u);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, "GlWrappedImageColour");
    EXPECT_EQ(f->generatorFlags, 0x620u);
    ASSERT_NE(f->body, nullptr);
    EXPECT_NE(std::string(f->body).find("Co = tex2D(TextureMap"), std::string::npos);
    // Both the texture and Params are listed here, while the uniform collection in the first test
    // finds the texture alone.
    ASSERT_EQ(f->parameterCount, 2u);
    EXPECT_STREQ(f->parameters[0].uniformName, "GlWrappedImageColour0TextureMap");
    EXPECT_STREQ(f->parameters[1].uniformName, "GlWrappedImageColour0Params");
    EXPECT_STREQ(f->parameters[1].cgType, "float4");
    // Refreshed values after a reset with new scales.
    const LtData s = RlDataReal(4, LtTypeFloat);
    LtImage image = Picture(2, 2);
    const LtData value = ImageValue(image);
    ASSERT_EQ(LiShaderSetArg(shader, "image", &value), 0u);
    ASSERT_EQ(LiShaderSetArg(shader, "s scale", &s), 0u);
    ASSERT_EQ(LiShaderReset(shader), 0u);
    // Writes through the function's own count and array, so f then carries the current values. The
    // name and the 0 are the same as at creation.
    ASSERT_EQ(
        RlOpenGLProgramParametersGet(shader, f->name, 0, 0x200, true, &f->parameterCount, &f->parameters),
        0u);
    // The new s scale of 4 gives 1 / 4 = 0.25.
    EXPECT_DOUBLE_EQ(f->parameters[1].value.value.v[0], 0.25);
    EXPECT_EQ(RlOpenGLProgramFunctionFree(f), 0u);
    EXPECT_EQ(LiShaderDestroy(shader), 0u);
}

} // namespace

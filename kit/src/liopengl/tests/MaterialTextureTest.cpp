// Material textures: the texture-map area, the sizes of baked and wrapped
// textures (read back from OpenGL), scale matching of colour and
// transparency, the merge of a colour with its opacity, texture filters,
// the texture coordinates of a pass, the bake callback and the scale
// transfer; a textured material drawn through its pass shows its image,
// and a baked brick and a baked wood floor show what the scan line shades.
#include "ImagePng.h"
#include "LightMaterialFixture.h"
#include "cl_floor.h"
#include "lidriver.h"
#include "og_mtex.h"
#include "og_prim.h"
#include "og_texco.h"
#include "lishlite.h"
#include "lishslte.h"
#include "sh_pipe.h"
#include "st_cnstr.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

using namespace lmtest;

// The largest s each test shader was evaluated at in the last bakes.
double g_patternMaxS = 0, g_stripesMaxS = 0;

// "test pattern": a 2D colour, (fract s, fract t, 0.25).
LtStatus PatternEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    // Keeps a running maximum of s, which tells the tests over how many units a bake sampled the
    // pattern.
    g_patternMaxS = std::fmax(g_patternMaxS, g->s);
    // Subtracting the floor gives the fraction for negative values as well: -0.25 becomes 0.75.
    g->Co[0] = g->s - std::floor(g->s);
    g->Co[1] = g->t - std::floor(g->t);
    g->Co[2] = 0.25;
    return 0;
}

// "test stripes": a 2D opacity mask, opaque in the first half of each unit
// of s and a quarter opaque in the second.
LtStatus StripesEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g_stripesMaxS = std::fmax(g_stripesMaxS, g->s);
    // Transmission is set as the complement of alpha, so the second half of a unit has alpha 0.25
    // and transmission 0.75.
    g->alpha = g->s - std::floor(g->s) < 0.5 ? 1 : 0.25;
    g->To[0] = g->To[1] = g->To[2] = 1 - g->alpha;
    return 0;
}

// Leaves alpha at 1 and lets light through by transmission alone, so a bake that looked just at
// alpha would take this material for opaque.
LtStatus GlazeEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->alpha = 1;
    g->To[0] = g->To[1] = g->To[2] = 0.75;
    return 0;
}

// Wraps the pointer without copying the characters, so the text has to outlive the returned value.
LtData Text(const char *text)
{
    LtData d{};
    d.type = LtTypeString;
    d.value.str = text;
    return d;
}

// Carries the pointer without taking ownership. Null is used as the default of the arguments that
// a test fills in later.
LtData Pointer(void *p)
{
    LtData d{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = p;
    return d;
}

// Registers the shader prototypes that the tests name. The results are combined with OR, so any
// failure makes the sum non-zero, but the combined number need not be a meaningful status.
LtStatus TextureShadersConstruct()
{
    const LtFunc reset = reinterpret_cast<LtFunc>(lmtest::Nothing);
    const LtFunc pattern = reinterpret_cast<LtFunc>(PatternEvaluate);
    const LtFunc stripes = reinterpret_cast<LtFunc>(StripesEvaluate);
    LtStatus status = 0;
    // The extents and both resolutions are declared as arguments so that a test can choose the
    // texture-map area. The low and high resolutions are equal by default, so the texture quality
    // does not change the size of a default bake.
    FakeShaderDefinition colour{.shaderClass = 0x50001,
                                .name = "test pattern",
                                .arguments = {{"scale", Real(1)},
                                              {"texture map min s", Real(0)},
                                              {"texture map max s", Real(1)},
                                              {"texture map min t", Real(0)},
                                              {"texture map max t", Real(1)},
                                              {"texture map resolution low", Integer(32)},
                                              {"texture map resolution high", Integer(32)}},
                                .entries = {{2, pattern}, {3, pattern}, {4, reset}}};
    colour.defaultFlags[0] = 1;
    status |= Construct(colour);
    // Shows an image through its arguments. The evaluate function stays the pattern, so the
    // prototype has a colour even when no image can be had.
    FakeShaderDefinition wrapped{.shaderClass = 0x50001,
                                 .name = "test wrapped",
                                 .arguments = {{"wrapped x resolution", Integer(0)},
                                               {"wrapped y resolution", Integer(0)},
                                               {"shader image ptr", Pointer(nullptr)},
                                               {"shader image file", Text("")}},
                                 .entries = {{2, pattern}, {3, pattern}, {4, reset}}};
    wrapped.defaultFlags[0] = 1;
    status |= Construct(wrapped);
    FakeShaderDefinition mask{.shaderClass = 0x50003,
                              .name = "test stripes",
                              .arguments = {{"scale", Real(1)}},
                              .entries = {{2, stripes}, {3, stripes}, {4, reset}}};
    mask.defaultFlags[0] = 1;
    mask.defaultFlags[1] = 1;
    status |= Construct(mask);
    // A coloured transmission: three quarters of the light passes.
    FakeShaderDefinition glaze{.shaderClass = 0x50003,
                               .name = "test glaze",
                               .entries = {{2, reinterpret_cast<LtFunc>(GlazeEvaluate)},
                                           {3, reinterpret_cast<LtFunc>(GlazeEvaluate)},
                                           {4, reset}}};
    glaze.defaultFlags[0] = 1;
    // The stripes carry 1 here and the glaze 2. The tests expect an 8-bit mask from the stripes,
    // and from the glaze a transmission image that has to be inverted.
    glaze.defaultFlags[1] = 2;
    status |= Construct(glaze);
    // These spaces have no evaluate function, just the reset entry; what the renderer does with
    // them is decided by their names.
    for (const char *space : {"uv", "spherical", "test space"})
        status |= Construct({.shaderClass = 0x50005, .name = space, .entries = {{4, reset}}});
    // A texture space that brings its own 2D transformation.
    FakeShaderDefinition framed{.shaderClass = 0x50005,
                                .name = "test framed",
                                .arguments = {{"texture transformation 2d", Pointer(nullptr)}},
                                .entries = {{4, reset}}};
    framed.defaultFlags[5] = 0x4;
    status |= Construct(framed);
    // Receives the two values that the scale transfer writes.
    status |= Construct({.shaderClass = 0x50001,
                         .name = "test target",
                         .arguments = {{"s scale", Real(1)}, {"t scale", Real(1)}},
                         .entries = {{4, reset}}});
    return status;
}

// Owns what a test makes through its helpers: shaders, images and representations go into lists
// and are destroyed in TearDown. A test can therefore leave through a failed ASSERT without
// cleaning up.
class MaterialTextureTest : public LightMaterialTest
{
protected:
    void SetUp() override
    {
        LightMaterialTest::SetUp();
        // A skip or failed ASSERT in the base SetUp returns from that function alone, so it has to
        // be asked for here before anything uses the context.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(TextureShadersConstruct(), 0u);
        // The two maxima are globals and would otherwise carry over from the test before.
        g_patternMaxS = g_stripesMaxS = 0;
    }
    // The representations go first, while the shaders, the images and the materials of the base
    // fixture still exist. Calling the base last also keeps its OpenGL context available for
    // releasing textures.
    void TearDown() override
    {
        for (LtOpenGLMaterialRep *rep : m_reps)
            LiOpenGLMaterialDestroy(rep);
        for (LtShader shader : m_shaders)
            LiShaderDestroy(shader);
        for (LtImage image : m_images)
            LiImageDestroy(image);
        LightMaterialTest::TearDown();
    }

    LtShader Shader(LtNat32 shaderClass, const char *name)
    {
        LtShader shader = LiShaderCreate(shaderClass, name);
        EXPECT_NE(shader, nullptr) << name;
        m_shaders.push_back(shader);
        return shader;
    }
    // Hands over an image that did not come from the Image helper, such as the result of a bake.
    void Keep(LtImage image) { m_images.push_back(image); }
    // The ASSERT leaves just this helper; the failure is recorded, but the calling test goes on
    // with the old value.
    static void SetArg(LtShader shader, const char *name, const LtData &value)
    {
        ASSERT_EQ(LiShaderSetArg(shader, name, &value), 0u) << name;
    }
    // A kit image of depth 24 filled by the function of (x, y).
    template <class F>
    LtImage Image(LtNat32 width, LtNat32 height, F colour)
    {
        LtImage image = LiImageCreate();
        image->width = width;
        image->height = height;
        image->depth = 24;
        // The allocation takes its size from the three fields above, so they have to be filled in
        // first.
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        for (LtNat32 y = 0; y < height; ++y)
            for (LtNat32 x = 0; x < width; ++x) {
                // Rows are found through the stride, because a row may be longer than width x 3
                // bytes. Row y = 0 is the first in memory.
                const std::array<unsigned char, 3> c = colour(x, y);
                std::memcpy(image->data + y * image->stride + x * 3, c.data(), 3);
            }
        m_images.push_back(image);
        return image;
    }
    // A matte material of the colour prototype; the fixture destroys it.
    LtMaterial TexturedMaterial(const char *colour)
    {
        // The white of the base material does not show, because the next line replaces its colour
        // shader by the prototype.
        LtMaterial m = Material({1, 1, 1}, "matte");
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, colour), 0u);
        return m;
    }
    // A material whose colour shows the image, declared at its own size or
    // at the given one.
    LtMaterial Wrapping(LtImage image, LtInt32 width = 0, LtInt32 height = 0)
    {
        LtMaterial m = TexturedMaterial("test wrapped");
        // The shader belongs to the material and is just borrowed here, so it is not added to the
        // list of shaders to destroy.
        LtShader c = LiMaterialGetShader(m, 0x50001);
        SetArg(c, "wrapped x resolution", Integer(width ? width : static_cast<LtInt32>(image->width)));
        SetArg(c, "wrapped y resolution", Integer(height ? height : static_cast<LtInt32>(image->height)));
        // Passes the address of the image and not a copy, so the image has to live as long as the
        // material may be built from it; the lists of the fixture see to that.
        SetArg(c, "shader image ptr", Pointer(image));
        return m;
    }
    LtOpenGLMaterialRep *Rep(LtMaterial m)
    {
        LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(m);
        EXPECT_NE(rep, nullptr);
        // Null is reported but not stored, and it is still returned, so a caller has to check the
        // result before reading through it.
        if (rep)
            m_reps.push_back(rep);
        return rep;
    }
    // Asks for level 0 and leaves texture object 0 bound, whatever was bound before.
    static std::array<GLint, 2> TextureSize(GLuint texture)
    {
        std::array<GLint, 2> size{};
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size[0]);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size[1]);
        glBindTexture(GL_TEXTURE_2D, 0);
        return size;
    }
    // The texture's level 0 as RGBA bytes, rows as uploaded.
    static std::vector<unsigned char> Texels(GLuint texture)
    {
        // TextureSize unbinds the texture again, which is why it is bound a second time before its
        // texels are read.
        const std::array<GLint, 2> size = TextureSize(texture);
        std::vector<unsigned char> texels(size_t(size[0]) * size[1] * 4);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Rows are packed without padding, which matches the size of the vector. The setting stays
        // in the context afterwards.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return texels;
    }

private:
    std::vector<LtOpenGLMaterialRep *> m_reps;
    std::vector<LtShader> m_shaders;
    std::vector<LtImage> m_images;
};

TEST_F(MaterialTextureTest, TheMapAreaFitsItsExtentsAndResolution)
{
    struct Case
    {
        const char *what;
        double minS, maxS, minT, maxT;
        LtInt32 low, high;
        LtNat32 quality, maxSize;
        LtInt32 width, height;
        double sScale, sOffset;
    };
    // Quality 1 takes the low resolution and quality 2 the high one. The longer side gets the
    // resolution and the other its share: 256 / 2.56 = 100, which rounds up to 128. The maximum is
    // applied to each side after that, so 256 x 128 under a maximum of 128 becomes 128 x 128 and
    // not 128 x 64. The s scale is 1 / extent, here 1 / 2.56.
    const Case cases[] = {
        {"equal min and max s bake over an extent of 1", 0.5, 0.5, 0, 1, 64, 64, 1, 128, 64, 64, 1, 0.5},
        {"high resolution 1024 under a maximum of 128", 0, 1, 0, 1, 16, 1024, 2, 128, 128, 128, 1, 0},
        {"the low resolution at quality 1", 0, 1, 0, 1, 16, 1024, 1, 128, 16, 16, 1, 0},
        {"twice as wide as tall", 0, 2, 0, 1, 256, 256, 1, 256, 256, 128, 0.5, 0},
        {"2.56 times as wide: 100 rounds up to 128", 0, 2.56, 0, 1, 256, 256, 1, 256, 256, 128, 1 / 2.56, 0},
        {"twice as wide under the default maximum", 0, 2, 0, 1, 256, 256, 1, 128, 128, 128, 0.5, 0},
        {"a resolution of a billion is capped", 0, 1, 0, 1, 1000000000, 1, 1, 128, 128, 128, 1, 0},
        {"a negative resolution gives the smallest texture", 0, 1, 0, 1, -5, 1, 1, 128, 2, 2, 1, 0},
        {"an offset area", 2, 3, 0, 1, 64, 64, 1, 128, 64, 64, 1, 2},
    };
    // One shader serves every row, so each turn sets all six arguments; a value left out would be
    // the one from the row before.
    LtShader shader = Shader(0x50001, "test pattern");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetArg(shader, "texture map min s", Real(c.minS));
        SetArg(shader, "texture map max s", Real(c.maxS));
        SetArg(shader, "texture map min t", Real(c.minT));
        SetArg(shader, "texture map max t", Real(c.maxT));
        SetArg(shader, "texture map resolution low", Integer(c.low));
        SetArg(shader, "texture map resolution high", Integer(c.high));
        s->textureQuality = c.quality;
        s->maxTextureSize = c.maxSize;
        RlGLTextureMapArea area{};
        // The height is also the return value, so both ways of getting it are checked.
        EXPECT_EQ(RlGLTextureMapAreaGet(shader, &area), c.height);
        EXPECT_EQ(area.width, c.width);
        EXPECT_EQ(area.height, c.height);
        EXPECT_DOUBLE_EQ(area.s_scale, c.sScale);
        EXPECT_DOUBLE_EQ(area.s_offset, c.sOffset);
    }
}

TEST_F(MaterialTextureTest, AWrappedImageBecomesAPowerOfTwoTexture)
{
    struct Case
    {
        const char *what;
        LtBoolean clamp;
        LtNat32 maxImage;
        LtInt32 contextLimit; // 0: the context's own
        LtInt32 declaredWidth, declaredHeight;
        GLint width, height;
    };
    // The image is 300 x 200, which rounds up to 512 x 256. The maximum of 64 takes effect just
    // when clamping is on; without it the limit of the context remains, and 256 cuts 512 x 256 to
    // 256 x 256.
    const Case cases[] = {
        {"rounded up without clamping", 0, 64, 0, 0, 0, 512, 256},
        {"clamped at 64", 1, 64, 0, 0, 0, 64, 64},
        {"capped by a context that takes 256", 0, 64, 256, 0, 0, 256, 256},
        {"a declared size far past the image is the image's", 0, 64, 0, 1 << 20, 1 << 20, 512, 256},
    };
    LtImage image = Image(300, 200, [](LtNat32, LtNat32) {
        return std::array<unsigned char, 3>{200, 100, 50};
    });
    // Kept because the rows overwrite the limit in the session's current context; it is put back
    // after the loop.
    const LtInt32 ownLimit = s->current->textureSizeLimit;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        s->clampImageTextures = c.clamp;
        s->maxImageTextureSize = c.maxImage;
        s->current->textureSizeLimit = c.contextLimit ? c.contextLimit : ownLimit;
        LtOpenGLMaterialRep *rep = Rep(Wrapping(image, c.declaredWidth, c.declaredHeight));
        ASSERT_NE(rep, nullptr);
        ASSERT_NE(rep->layers, nullptr);
        ASSERT_NE(rep->layers->texture, 0u);
        // Masks two bits and expects one of them: the texture was made, and the fall-back to an
        // average colour was not used.
        EXPECT_EQ(rep->flags & (kRlGLRepTextured | kRlGLRepAverageColour), kRlGLRepTextured);
        EXPECT_EQ(TextureSize(rep->layers->texture), (std::array<GLint, 2>{c.width, c.height}));
        const std::vector<unsigned char> texels = Texels(rep->layers->texture);
        // The image has one colour throughout, so resampling to the larger size cannot change it
        // and the first texel is enough. Alpha is 255 because the material is opaque.
        EXPECT_EQ(std::vector<unsigned char>(texels.begin(), texels.begin() + 4),
                  (std::vector<unsigned char>{200, 100, 50, 255}));
    }
    s->current->textureSizeLimit = ownLimit;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MaterialTextureTest, ScaleMatchingKeepsOnePeriodOfTheLargerPattern)
{
    struct Case
    {
        const char *what;
        double colour, transparency; // 0: the transparency is uniform
        LtInt32 result;
        double colourBake, transparencyBake, matrix;
    };
    // The pattern with the larger scale dominates and is baked at its own scale, the other at the
    // ratio: 2 over 0.5 gives 2 and 2 / 0.5 = 4. The matrix scale is the inverse of the larger
    // scale, 1 / 2. When the transparency dominates, as with 0.5 and 2, the roles swap and the
    // result is 0.
    const Case cases[] = {
        {"colour scale 2 over transparency 0.5", 2, 0.5, 1, 2, 4, 0.5},
        {"within a tenth they are one period", 1.05, 1.0, 1, 1, 1, 1 / 1.05},
        {"the transparency's pattern is larger", 0.5, 2, 0, 4, 2, 0.5},
        {"a colour scale alone", 4, 0, 1, 4, -1, 0.25},
        {"a colour scale of -1 alone", -1, 0, 1, -1, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LtShader colour = Shader(0x50001, "test pattern");
        SetArg(colour, "scale", Real(c.colour));
        // A zero in the table selects a uniform opacity, which has no pattern to match. Its scale
        // of 1 must not enter the result, and its bake scale is expected to be -1.
        LtShader transparency = Shader(0x50003, c.transparency ? "test stripes" : "test opacity");
        SetArg(transparency, "scale", Real(c.transparency ? c.transparency : 1));
        RlGLMaterialLayer layer{};
        EXPECT_EQ(RlGLLayerScaleMatch(colour, transparency, &layer), c.result);
        // The answer is stored in the layer as well as returned, and the two have to agree.
        EXPECT_EQ(layer.colour_dominant, c.result);
        EXPECT_DOUBLE_EQ(layer.colour_bake_scale, c.colourBake);
        EXPECT_DOUBLE_EQ(layer.transparency_bake_scale, c.transparencyBake);
        EXPECT_DOUBLE_EQ(layer.matrix_scale, c.matrix);
    }
}

TEST_F(MaterialTextureTest, ADominantColourBakesTheTransparencyAtTheRatio)
{
    // Colour scale 2, transparency scale 0.5: the colour is baked over one
    // period (s up to 1), the stripes over four (s up to 4), and the
    // texture matrix halves the coordinates.
    LtMaterial m = TexturedMaterial("test pattern");
    // The scales are set before the representation is built, as the bake takes its ratio from
    // them.
    SetArg(LiMaterialGetShader(m, 0x50001), "scale", Real(2));
    ASSERT_EQ(LiMaterialSetShaderByPrototype(m, 0x50003, "test stripes"), 0u);
    SetArg(LiMaterialGetShader(m, 0x50003), "scale", Real(0.5));
    LtOpenGLMaterialRep *rep = Rep(m);
    ASSERT_NE(rep, nullptr);
    ASSERT_NE(rep->layers, nullptr);
    EXPECT_EQ(rep->flags & (kRlGLRepTextured | kRlGLRepTransparent), kRlGLRepTextured | kRlGLRepTransparent);
    EXPECT_DOUBLE_EQ(rep->layers->transparency_bake_scale, 4);
    EXPECT_DOUBLE_EQ(rep->layers->matrix_scale, 0.5);
    EXPECT_LE(g_patternMaxS, 1.0);
    // The last texel is sampled just short of 4, so the maximum has to fall between 3.9 and 4. A
    // bake over a single period would stop at 1.
    EXPECT_GT(g_stripesMaxS, 3.9);
    EXPECT_LE(g_stripesMaxS, 4.0);
    // Four periods of stripes: seven changes of alpha along the first row.
    const std::array<GLint, 2> size = TextureSize(rep->layers->texture);
    const std::vector<unsigned char> texels = Texels(rep->layers->texture);
    // Each period has an opaque half and a quarter-opaque half, so four periods make eight runs of
    // equal alpha along a row and seven steps between them. The alpha is byte 3 of each texel.
    int changes = 0;
    for (GLint x = 1; x < size[0]; ++x)
        changes += texels[size_t(x) * 4 + 3] != texels[size_t(x - 1) * 4 + 3];
    EXPECT_EQ(changes, 7);
    // The pass loads the texture matrix with the matrix scale.
    LtNat32 flags = 0;
    ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    LiOpenGLMaterialBeginPass(rep, nullptr, 0, &flags);
    double matrix[16];
    glGetDoublev(GL_TEXTURE_MATRIX, matrix);
    // Elements 0 and 5 are the factors of s and t in OpenGL's column order; both take the layer's
    // matrix scale.
    EXPECT_DOUBLE_EQ(matrix[0], 0.5);
    EXPECT_DOUBLE_EQ(matrix[5], 0.5);
    LiOpenGLMaterialEndPass(rep);
    // The texture matrix is put back to identity and GL_MODELVIEW made current, so that later
    // matrix calls do not act on the texture matrix by mistake.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(MaterialTextureTest, AUniformOpacityMixesIntoEveryTexel)
{
    // Opacity 0.4 over a textured colour: alpha 102 everywhere, each channel
    // 40 % colour and 60 % the grey of the opacity.
    LtImage image = Image(64, 32, [](LtNat32 x, LtNat32) {
        return x < 32 ? std::array<unsigned char, 3>{200, 100, 50} : std::array<unsigned char, 3>{0, 255, 10};
    });
    LtMaterial m = Wrapping(image);
    Opacity(m, 0.4);
    LtOpenGLMaterialRep *rep = Rep(m);
    ASSERT_NE(rep, nullptr);
    ASSERT_NE(rep->layers, nullptr);
    EXPECT_EQ(TextureSize(rep->layers->texture), (std::array<GLint, 2>{64, 32}));
    const std::vector<unsigned char> texels = Texels(rep->layers->texture);
    // 102 is 0.4 x 255. A channel of 200 becomes 80 + 61.2 = 141.2 and is cut to 141; a channel of
    // 0 still becomes 61, the share of the grey. The cast cuts off the fraction, so the comparison
    // can be exact.
    auto mixed = [](int c) { return static_cast<unsigned char>(0.4 * c + 0.6 * 102); };
    for (size_t i = 0; i < texels.size() / 4; ++i) {
        // The texture has kept the 64 columns of the image, so the remainder by 64 is the column
        // and the two colours change at 32.
        const bool left = i % 64 < 32;
        const std::array<int, 3> c = left ? std::array<int, 3>{200, 100, 50} : std::array<int, 3>{0, 255, 10};
        const unsigned char *t = &texels[i * 4];
        ASSERT_EQ(t[3], 102) << i;
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(t[k], mixed(c[k])) << i << " channel " << k;
    }
}

TEST_F(MaterialTextureTest, ATransmissionImageIsInvertedIntoOpacity)
{
    // A transmission of 0.75 (191 in the image) is an opacity of 64/255;
    // each channel mixes the colour by it with the transmission's grey.
    LtImage image = Image(64, 32, [](LtNat32, LtNat32) {
        return std::array<unsigned char, 3>{200, 100, 50};
    });
    LtMaterial m = Wrapping(image);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(m, 0x50003, "test glaze"), 0u);
    LtOpenGLMaterialRep *rep = Rep(m);
    ASSERT_NE(rep, nullptr);
    ASSERT_NE(rep->layers, nullptr);
    EXPECT_EQ(rep->flags & (kRlGLRepTextured | kRlGLRepTransparent), kRlGLRepTextured | kRlGLRepTransparent);
    // The larger of the two images: the transmission's 128 x 128.
    EXPECT_EQ(TextureSize(rep->layers->texture), (std::array<GLint, 2>{128, 128}));
    const std::vector<unsigned char> texels = Texels(rep->layers->texture);
    // The opacity as a fraction: 0.75 x 255 is 191 after cutting, and 255 - 191 = 64 gives 64 /
    // 255, about 0.251.
    const double l = 1 - 191 / 255.0;
    const std::array<int, 3> colour{200, 100, 50};
    for (size_t i = 0; i < texels.size() / 4; ++i) {
        ASSERT_EQ(texels[i * 4 + 3], 64) << i;
        // For red this is 0.251 x 200 + 0.749 x 191, about 193.3 and so 193. The colour image is
        // uniform, so enlarging it from 64 x 32 does not disturb the exact comparison.
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(texels[i * 4 + k],
                      static_cast<int>(255 * (l * colour[k] / 255 + (1 - l) * 191 / 255.0)))
                << i << " channel " << k;
    }
}

TEST_F(MaterialTextureTest, TheTextureSpaceChoosesGenerationOrPerVertexCoordinates)
{
    struct Case
    {
        const char *space; // none: the layer's own planes
        LtBoolean quirk;
        LtNat32 request;
        bool generated, perVertex;
        // The unit keeps the space: evaluated per vertex, or of a name
        // that maps nothing.
        bool keeps;
        double sPlane0, textureMatrix0;
    };
    // A colour baked over s from 0 to 2: the layer's s scale is 0.5.
    const Case cases[] = {
        {"z plane", 0, 0, true, false, false, 0.5, 1},  {"z plane", 1, 0, false, true, true, 0, 1},
        {"uv", 0, 0, false, true, true, 0, 1},          {"spherical", 0, 0, false, true, true, 0, 1},
        {"test space", 0, 0, false, false, true, 0, 1}, {nullptr, 0, 0, true, false, false, 0.5, 1},
        {nullptr, 0, 4, false, false, false, 0, 0.5},
    };
    LtMaterial m = TexturedMaterial("test pattern");
    SetArg(LiMaterialGetShader(m, 0x50001), "texture map max s", Real(2));
    LtOpenGLMaterialRep *rep = Rep(m);
    ASSERT_NE(rep, nullptr);
    ASSERT_NE(rep->layers, nullptr);
    // The factor 0.5 is what the rows look for: in the s plane when OpenGL generates the
    // coordinates, or in the texture matrix when nothing is generated.
    ASSERT_DOUBLE_EQ(rep->layers->transform[0], 0.5);
    // The rows reuse one representation, so the differences come from the space, the quirk and the
    // request. With the quirk set, the z plane goes from generated to per-vertex coordinates.
    // Without a space the layer's own planes are used, unless request 4 asks for none, and then
    // the 0.5 moves into the matrix.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.space ? c.space : "no space") << ", quirk " << c.quirk
                                        << ", request " << c.request);
        LtShader space = c.space ? Shader(0x50005, c.space) : nullptr;
        s->deviceQuirk = c.quirk;
        // Generation and plane are cleared before each pass, so what the previous row left cannot
        // pass for a result. An expected plane value of 0 therefore means that the pass did not
        // write it.
        glDisable(GL_TEXTURE_GEN_S);
        glTexGendv(GL_S, GL_OBJECT_PLANE, std::array<double, 4>{0, 0, 0, 0}.data());
        // The flags word goes in with the request and is passed by address, so it is set afresh
        // for each row.
        LtNat32 flags = c.request;
        ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
        RlOpenGLProcRenContext *context = LiOpenGLMaterialBeginPass(rep, space, 0, &flags);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_S) == GL_TRUE, c.generated);
        // The session and the need bit in the context have to tell the same story, because the
        // drawing code has to know that it must supply evaluated coordinates.
        EXPECT_EQ(s->perVertexTexture != 0, c.perVertex);
        EXPECT_EQ((context->needs & RL_OPENGL_NEED_EVALUATED_TEXCOORDS) != 0, c.perVertex);
        // Where OpenGL generates the coordinates the unit holds no shader, since nothing is left
        // to evaluate.
        EXPECT_EQ(context->units[0].shader, c.keeps ? space : nullptr);
        EXPECT_EQ(context->unitCount, 1u);
        double plane[4], matrix[16];
        glGetTexGendv(GL_S, GL_OBJECT_PLANE, plane);
        glGetDoublev(GL_TEXTURE_MATRIX, matrix);
        EXPECT_DOUBLE_EQ(plane[0], c.sPlane0);
        EXPECT_DOUBLE_EQ(matrix[0], c.textureMatrix0);
        LiOpenGLMaterialEndPass(rep);
    }
    // The quirk is a setting of the session, so it goes back to 0 when the rows are done.
    s->deviceQuirk = 0;
}

TEST_F(MaterialTextureTest, ASpacesOwnTransformationEntersTheTextureMatrixInverted)
{
    // A primary space with a "texture transformation 2d" scaling by 4: the
    // texture matrix takes its inverse (a quarter) and the layer's own
    // planes generate the coordinates. Declared without one: result 2.
    LtImage image = Image(4, 4, [](LtNat32, LtNat32) { return std::array<unsigned char, 3>{9, 9, 9}; });
    // The image is just a means to get a layer; its pixels are not looked at.
    LtOpenGLMaterialRep *rep = Rep(Wrapping(image));
    ASSERT_NE(rep, nullptr);
    LtShader framed = Shader(0x50005, "test framed");
    RlOpenGLProcRenContext *context = RlOpenGLProcRenContextGet();
    ASSERT_NE(context, nullptr);
    // The argument is declared by the prototype but still null here, so there is no transformation
    // to apply and the call answers 2.
    EXPECT_EQ(RlGLLayerTexGenSet(context, framed, nullptr, rep->layers, nullptr, 0), 2u);
    LtTransform scale = LiTransformCreate();
    ASSERT_EQ(LiTransformScale(scale, 4, 4, 1), 0u);
    SetArg(framed, "texture transformation 2d", Pointer(scale));
    EXPECT_EQ(RlGLLayerTexGenSet(context, framed, nullptr, rep->layers, nullptr, 0), 0u);
    double matrix[16];
    glGetDoublev(GL_TEXTURE_MATRIX, matrix);
    // The s and t elements are 1 / 4. Element 10 stays 1 because the transformation leaves z
    // alone.
    EXPECT_DOUBLE_EQ(matrix[0], 0.25);
    EXPECT_DOUBLE_EQ(matrix[5], 0.25);
    EXPECT_DOUBLE_EQ(matrix[10], 1);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    // The scale stays the caller's.
    LtFloat m[16];
    // Reads the caller's transformation again: inverting it in place would have left 0.25 here.
    ASSERT_EQ(LiTransformGetMatrix(scale, m), 0u);
    EXPECT_DOUBLE_EQ(m[0], 4);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    LiTransformDestroy(scale);
}

TEST_F(MaterialTextureTest, TextureQualityChoosesTheFilters)
{
    struct Case
    {
        LtNat32 quality;
        LtBoolean mipmaps;
        GLint mag, min;
    };
    // Quality 0 takes what the application set on texture object 0.
    glBindTexture(GL_TEXTURE_2D, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    // The mipmap switch chooses between the plain and the mipmapped minifying filter in qualities
    // 1 to 5. Quality 0 ignores it, as both its rows expect the same pair. Quality 3 behaves as 1
    // and quality 5 as 2, while quality 4 is linear but takes the nearest mipmap level.
    const Case cases[] = {
        {0, 0, GL_NEAREST, GL_LINEAR_MIPMAP_NEAREST},
        {0, 1, GL_NEAREST, GL_LINEAR_MIPMAP_NEAREST},
        {1, 0, GL_NEAREST, GL_NEAREST},
        {1, 1, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST},
        {3, 1, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST},
        {2, 0, GL_LINEAR, GL_LINEAR},
        {2, 1, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
        {5, 1, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
        {4, 0, GL_LINEAR, GL_LINEAR},
        {4, 1, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST},
        // Left at OpenGL's defaults.
        {6, 0, GL_LINEAR, GL_NEAREST_MIPMAP_LINEAR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << " mipmaps " << c.mipmaps);
        s->textureQuality = c.quality;
        s->mipmaps = c.mipmaps;
        // The texture is made directly from two sources and no material. Just the colour gets a
        // kind and a value; the transparency stays as its initialiser leaves it.
        RlGLLayerSource colour, transparency;
        RlGLLayerSourceInit(&colour);
        RlGLLayerSourceInit(&transparency);
        colour.kind = kRlGLSourceUniform;
        colour.rgb[0] = colour.rgb[1] = colour.rgb[2] = 0.5f;
        LtInt32 width = 0, height = 0;
        RlGLMaterialLayer layer{};
        const GLuint texture = RlGLLayerTextureCreate(&layer, &colour, &transparency, 0, &width, &height);
        ASSERT_NE(texture, 0u);
        EXPECT_EQ(layer.texture, texture);
        // Uniform sources have no size of their own, so the texture gets 128 x 128.
        EXPECT_EQ(width, 128);
        EXPECT_EQ(height, 128);
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint mag = 0, min = 0, levels = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        // Mipmapping builds the chain down to 1 x 1.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 7, GL_TEXTURE_WIDTH, &levels);
        EXPECT_EQ(mag, c.mag);
        EXPECT_EQ(min, c.min);
        // Level 7 of a 128 texture is 128 / 2^7 = 1 texel wide. Without mipmaps that level does
        // not exist and its width is reported as 0, so one query tells the two cases apart.
        EXPECT_EQ(levels, c.mipmaps ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The layer is a local that no representation owns, so its texture is deleted here.
        glDeleteTextures(1, &texture);
    }
}

TEST_F(MaterialTextureTest, AnAxisPlaneGeneratesCoordinatesAtItsScale)
{
    struct Case
    {
        double scale, v;
    };
    // A "scale" of magnitude below 0.001 counts as 1.
    const Case cases[] = {{0.0005, 1}, {-0.0009, 1}, {0.5, 2}, {4, 0.25}, {-2, -0.5}};
    LtImage image = Image(4, 4, [](LtNat32, LtNat32) { return std::array<unsigned char, 3>{9, 9, 9}; });
    LtOpenGLMaterialRep *rep = Rep(Wrapping(image));
    ASSERT_NE(rep, nullptr);
    LtShader space = Shader(0x50005, "z plane");
    // The second number is the inverse of the first, sign included: 0.5 gives 2, 4 gives 0.25 and
    // -2 gives -0.5. One space shader serves all rows and gets its scale anew in each.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        if (c.scale >= 0) {
            SetArg(space, "scale", Real(c.scale));
        } else {
            // The shader's limits refuse a negative scale; the renderer
            // still reads one that is stored unchecked.
            const LtData value = Real(c.scale);
            // Writes the item into the shader's data directly, past the checks of LiShaderSetArg.
            ASSERT_EQ(RlShaderDataSetItem(LiShaderGetData(space), 1, 0, &value), 0u);
        }
        EXPECT_DOUBLE_EQ(RlGLTextureSpaceInverseScale(space), c.v);
        LtNat32 flags = 0;
        ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
        ASSERT_NE(LiOpenGLMaterialBeginPass(rep, space, 0, &flags), nullptr);
        double sPlane[4], tPlane[4];
        glGetTexGendv(GL_S, GL_OBJECT_PLANE, sPlane);
        glGetTexGendv(GL_T, GL_OBJECT_PLANE, tPlane);
        EXPECT_EQ((std::array<double, 4>{sPlane[0], sPlane[1], sPlane[2], sPlane[3]}),
                  (std::array<double, 4>{c.v, 0, 0, 0}));
        // The t plane has the opposite sign, so t grows as y falls. With scale 4 the planes are
        // (0.25, 0, 0, 0) for s and (0, -0.25, 0, 0) for t.
        EXPECT_EQ((std::array<double, 4>{tPlane[0], tPlane[1], tPlane[2], tPlane[3]}),
                  (std::array<double, 4>{0, -c.v, 0, 0}));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T));
        EXPECT_EQ(s->perVertexTexture, 0);
        LiOpenGLMaterialEndPass(rep);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MaterialTextureTest, ATexturedPassShowsTheImageUpright)
{
    // A 2 x 2 image mapped by the "z plane" onto the quadrant x in [0, 1],
    // y in [-1, 0] of the screen: s runs with x and t down the screen, so
    // the image's first row is at the quadrant's top.
    const std::array<unsigned char, 3> colours[2][2] = {{{255, 0, 0}, {0, 255, 0}},
                                                        {{0, 0, 255}, {255, 255, 0}}};
    LtImage image = Image(2, 2, [&](LtNat32 x, LtNat32 y) { return colours[y][x]; });
    // Without lighting the colours of the image reach the framebuffer unchanged, so the probes can
    // compare them exactly.
    s->lightingMode = 0;
    LtOpenGLMaterialRep *rep = Rep(Wrapping(image));
    ASSERT_NE(rep, nullptr);
    LtShader space = Shader(0x50005, "z plane");
    // Viewport and matrices are set so that object x and y run from -1 to 1 over 64 pixels; the
    // plane equations then see the same numbers that place the quad.
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    LtNat32 flags = 0;
    ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    ASSERT_NE(LiOpenGLMaterialBeginPass(rep, space, 0, &flags), nullptr);
    glBegin(GL_QUADS);
    glVertex2d(0, 0);
    glVertex2d(0, -1);
    glVertex2d(1, -1);
    glVertex2d(1, 0);
    glEnd();
    LiOpenGLMaterialEndPass(rep);
    // Writes the picture for a person to look at when the variable names a folder. The checks
    // below do not depend on it.
    if (const char *folder = std::getenv("TK_TEST_PICTURES")) {
        LtImage shot = Image(64, 64, [&](LtNat32 x, LtNat32 y) {
            uint8_t p[4];
            // Pixel counts rows from the bottom while an image starts with its top row, so the row
            // is turned round.
            m_gl.Pixel(static_cast<int>(x), 63 - static_cast<int>(y), p);
            return std::array<unsigned char, 3>{p[0], p[1], p[2]};
        });
        ImagePngWrite(shot, (std::string(folder) + "/textured-pass.png").c_str());
    }
    struct Probe
    {
        int x, y; // from the left and from the bottom
        std::array<unsigned char, 3> colour;
    };
    // Pixel (40, 24) has its centre at x = 40.5 / 32 - 1, about 0.27, and y about -0.23, so s is
    // 0.27 and t 0.23: first column, first row. The probes lie close to the texel centres at 0.25
    // and 0.75. The last one is outside the quad and must still show the clear colour.
    const Probe probes[] = {{40, 24, colours[0][0]},
                            {56, 24, colours[0][1]},
                            {40, 8, colours[1][0]},
                            {56, 8, colours[1][1]},
                            {16, 48, {0, 0, 0}}};
    for (const Probe &p : probes) {
        uint8_t rgba[4];
        m_gl.Pixel(p.x, p.y, rgba);
        EXPECT_EQ((std::array<unsigned char, 3>{rgba[0], rgba[1], rgba[2]}), p.colour) << p.x << ", " << p.y;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MaterialTextureTest, TheBakeCallbackBakesColoursAndMasks)
{
    // The session reaches the bake through a callback, so this makes sure that the function tested
    // below is the one installed there.
    EXPECT_EQ(reinterpret_cast<LtFunc>(s->textureBake), reinterpret_cast<LtFunc>(RlGLTextureBake));
    LtShader colour = Shader(0x50001, "test pattern");
    SetArg(colour, "scale", Real(3));
    RlGLTextureMapArea area{};
    // A marker that is not null and is never read as an image. It gives the third pointer
    // something to refer to in the calls that must be refused.
    LtImage image = reinterpret_cast<LtImage>(&area);
    struct Missing
    {
        LtShader shader;
        RlGLTextureMapArea *area;
        LtImage *image;
    };
    // Each entry leaves out one of the three pointers and keeps the other two good, so that each
    // check is reached on its own.
    for (const Missing &m :
         {Missing{nullptr, &area, &image}, Missing{colour, nullptr, &image}, Missing{colour, &area, nullptr}})
        EXPECT_EQ(RlGLTextureBake(m.shader, 32, 16, m.area, m.image), 0x20000012u);
    // A colour: baked at scale 1 over the area, whose scales are divided by
    // the shader's "scale", which is put back.
    ASSERT_EQ(RlGLTextureBake(colour, 32, 16, &area, &image), 0u);
    ASSERT_NE(image, nullptr);
    Keep(image);
    EXPECT_EQ(image->width, 32u);
    EXPECT_EQ(image->height, 16u);
    EXPECT_EQ(image->depth, 24u);
    // The extents of 0 to 1 alone would give a scale of 1; dividing by the shader's 3 leaves a
    // third.
    EXPECT_DOUBLE_EQ(area.s_scale, 1.0 / 3);
    EXPECT_DOUBLE_EQ(area.t_scale, 1.0 / 3);
    // The pattern was sampled over one unit and not over three, so the scale of 3 did not enter
    // the bake.
    EXPECT_LE(g_patternMaxS, 1.0);
    LtData scale{};
    ASSERT_EQ(LiShaderGetArg(colour, "scale", &scale), 0u);
    EXPECT_DOUBLE_EQ(scale.value.d, 3);
    // A mask transparency answers its 8-bit mask.
    LtShader stripes = Shader(0x50003, "test stripes");
    ASSERT_EQ(RlGLTextureBake(stripes, 16, 16, &area, &image), 0u);
    ASSERT_NE(image, nullptr);
    // The variable is about to be overwritten again, so each baked image is handed to the fixture
    // before the next call.
    Keep(image);
    EXPECT_EQ(image->depth, 8u);
    EXPECT_EQ(image->data[0], 255);
    // Texel 12 of 16 lies at s of about 0.78, in the quarter-opaque half: 0.25 x 255 = 63.75, cut
    // to 63. Texel 0 lies in the opaque half.
    EXPECT_EQ(image->data[12], 63);
    // Another class bakes nothing.
    image = reinterpret_cast<LtImage>(&area);
    // Not an error: the status is 0, and the result is set to null. The marker stored above makes
    // that visible, since an untouched variable would not compare equal to null.
    EXPECT_EQ(RlGLTextureBake(s->textureSpace, 16, 16, &area, &image), 0u);
    EXPECT_EQ(image, nullptr);
}

TEST_F(MaterialTextureTest, TheScaleTransferHandsOnThePatternPeriod)
{
    LtShader colour = Shader(0x50001, "test pattern");
    SetArg(colour, "scale", Real(2));
    SetArg(colour, "texture map max s", Real(3));
    SetArg(colour, "texture map min t", Real(0.5));
    LtShader target = Shader(0x50001, "test target");
    ASSERT_EQ(RlGLTextureScaleTransfer(colour, target), 0u);
    LtData d{};
    ASSERT_EQ(LiShaderGetArg(target, "s scale", &d), 0u);
    // The scale times the extent in s: 2 x (3 - 0) = 6. In t the extent is 1 - 0.5, so the result
    // is 2 x 0.5 = 1.
    EXPECT_DOUBLE_EQ(d.value.d, 6);
    ASSERT_EQ(LiShaderGetArg(target, "t scale", &d), 0u);
    EXPECT_DOUBLE_EQ(d.value.d, 1);
    EXPECT_EQ(RlGLTextureScaleTransfer(nullptr, target), 0x20000012u);
}

TEST_F(MaterialTextureTest, AShaderImageFileThatIsNoRegularFileFallsBackToTheAverage)
{
    // The image a document names is read through the kit's image reader,
    // which opens regular files only: a FIFO (which would wait for a writer)
    // or a folder gives no image, and the colour is drawn as its average.
    std::string folder = (std::filesystem::temp_directory_path() / "ogl-texture-XXXXXX").string();
    // mkdtemp replaces the six X in place and returns null on failure, so it is given the writable
    // buffer of the string, which then holds the real folder name.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    // Both names end in .png, so the refusal has to come from the kind of file and not from its
    // extension.
    const std::string fifo = folder + "/pipe.png", directory = folder + "/folder.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    for (const std::string &name : {fifo, directory}) {
        SCOPED_TRACE(name);
        LtMaterial m = TexturedMaterial("test wrapped");
        LtShader c = LiMaterialGetShader(m, 0x50001);
        SetArg(c, "wrapped x resolution", Integer(16));
        SetArg(c, "wrapped y resolution", Integer(16));
        // The text is passed as a bare pointer into name, which lives until the end of this turn,
        // after the representation is built.
        SetArg(c, "shader image file", Text(name.c_str()));
        LtOpenGLMaterialRep *rep = Rep(m);
        ASSERT_NE(rep, nullptr);
        // The opposite of what a wrapped image gives: the average colour is used and the textured
        // bit is clear.
        EXPECT_EQ(rep->flags & (kRlGLRepTextured | kRlGLRepAverageColour), kRlGLRepAverageColour);
        ASSERT_NE(rep->layers, nullptr);
        // The layer is there but has no texture object, so code that walks the layers has to allow
        // for a texture of 0.
        EXPECT_EQ(rep->layers->texture, 0u);
    }
    std::filesystem::remove_all(folder);
}

} // namespace

// The lite library's brick as the renderer bakes it, drawn through its
// pass onto a square of 2.3 texture units (two bricks across, the whole
// context), against the brick's own point entry at each pixel centre (the
// scan-line picture of the same view): each pixel is brick or mortar by
// its nearer colour, and the two pictures disagree on at most 1 % of the
// pixels.
TEST_F(MaterialTextureTest, TheBakedBrickShowsTheScanLineBrick)
{
    // The prototype is registered just when it is not there yet, so the test also works after
    // something else in the process has loaded it.
    if (!LiShaderPrototypeFindFromName(0x50001, "wrapped brick")) {
        // The dictionary's own status is not tested; it is printed to explain a failure of the
        // registration that follows.
        const LtStatus dictionary = rls_shader_arguments_dictionary();
        ASSERT_EQ(rls_wrapped_brick_colour(), 0u) << std::hex << dictionary;
    }
    s->lightingMode = 0;
    LtMaterial m = TexturedMaterial("wrapped brick");
    LtShader brick = LiMaterialGetShader(m, 0x50001);
    ASSERT_NE(brick, nullptr);
    // No fuzz gives hard edges, which lets each pixel be counted as either brick or mortar.
    const LtData fuzz = Real(0), mortar = Real(0.15);
    SetArg(brick, "fuzz", fuzz);
    SetArg(brick, "mortar size", mortar);
    const std::array<double, 3> brickColour{0.8, 0.3, 0.2}, mortarColour{0.9, 0.9, 0.85};
    LtData c{};
    c.type = LtTypeColour;
    std::copy(brickColour.begin(), brickColour.end(), c.value.v);
    SetArg(brick, "brick colour", c);
    std::copy(mortarColour.begin(), mortarColour.end(), c.value.v);
    SetArg(brick, "mortar colour", c);
    LtOpenGLMaterialRep *rep = Rep(m);
    ASSERT_NE(rep, nullptr);
    LtShader space = Shader(0x50005, "z plane");
    constexpr int kSide = 64;
    constexpr double kUnits = 2.3;
    glViewport(0, 0, kSide, kSide);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The top of the view is y = 0 and the bottom -2.3, so t, which is -y, grows down the screen
    // from 0.
    glOrtho(0, kUnits, -kUnits, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    LtNat32 flags = 0;
    ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    ASSERT_NE(LiOpenGLMaterialBeginPass(rep, space, 0, &flags), nullptr);
    glBegin(GL_QUADS);
    glVertex2d(0, 0);
    glVertex2d(0, -kUnits);
    glVertex2d(kUnits, -kUnits);
    glVertex2d(kUnits, 0);
    glEnd();
    LiOpenGLMaterialEndPass(rep);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The scan line: s with x, t down the screen, as the "z plane" lays
    // them, through the point entry of the same instance.
    ASSERT_EQ(LiShaderReset(brick), 0u);
    RlShaderGlobals *g = LiShaderGetGlobals();
    // The first function of the pair shades a single point and is called directly, with the
    // globals as input and output.
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(brick)[0]);
    // Adds up the channel differences to both colours and takes the nearer one; a tie counts as
    // mortar. Texels that filtering or scaling mixed at an edge still fall on one side.
    auto isBrick = [&](const double *colour) {
        double toBrick = 0, toMortar = 0;
        for (int k = 0; k < 3; ++k) {
            toBrick += std::fabs(colour[k] - brickColour[k]);
            toMortar += std::fabs(colour[k] - mortarColour[k]);
        }
        return toBrick < toMortar;
    };
    long differing = 0, bricks = 0;
    for (int py = 0; py < kSide; ++py)
        for (int px = 0; px < kSide; ++px) {
            // Samples at pixel centres, as OpenGL does: px = 0 gives 0.5 / 64 x 2.3, about 0.018.
            g->s = (px + 0.5) / kSide * kUnits;
            g->t = (py + 0.5) / kSide * kUnits;
            evaluate(LiShaderGetShaderPrototype(brick), g, RlShaderGetDataFast(brick));
            uint8_t rgba[4];
            // py counts from the top, like t, while Pixel counts from the bottom, so the row is
            // turned round here.
            m_gl.Pixel(px, kSide - 1 - py, rgba);
            const double drawn[3] = {rgba[0] / 255.0, rgba[1] / 255.0, rgba[2] / 255.0};
            const bool ours = isBrick(g->Co);
            bricks += ours;
            differing += ours != isBrick(drawn);
        }
    std::printf("[ figures  ] baked brick: %ld of %d pixels differ from the scan line\n", differing,
                kSide * kSide);
    // More than half of the picture must be brick but not all of it. Otherwise two pictures of a
    // single kind would agree without showing any pattern.
    EXPECT_GT(bricks, kSide * kSide / 2);
    EXPECT_LT(bricks, kSide * kSide);
    // Whole-number division: 4096 / 100 allows 40 differing pixels.
    EXPECT_LE(differing, kSide * kSide / 100);
}

// The classic "wrapped oak floor" has no GPU form: its pass draws the floor
// baked over one repeat of its plank layout (the extents its preparation
// writes), and the grooves fall where the scan line's point entry of the
// same instance puts them.
TEST_F(MaterialTextureTest, TheBakedOakFloorShowsTheScanLineGrooves)
{
    if (!LiShaderPrototypeFindFromName(0x50001, "wrapped oak floor")) {
        const LtStatus dictionary = rls_shader_arguments_dictionary();
        ASSERT_EQ(rls_wrapped_oak_floor_colour(), 0u) << std::hex << dictionary;
    }
    s->lightingMode = 0;
    LtMaterial m = TexturedMaterial("wrapped oak floor");
    LtShader floor = LiMaterialGetShader(m, 0x50001);
    ASSERT_NE(floor, nullptr);
    // A blue that does not occur in wood, so the grooves can be told apart by colour alone.
    const std::array<double, 3> grooveColour{0, 0, 1};
    LtData c{};
    c.type = LtTypeColour;
    std::copy(grooveColour.begin(), grooveColour.end(), c.value.v);
    SetArg(floor, "groove colour", c);
    SetArg(floor, "groove width", Real(0.02));
    // The preparation has to run before the two extents are read, because it is what writes them
    // for this plank layout.
    ASSERT_EQ(LiShaderReset(floor), 0u);
    LtData maxS{}, maxT{};
    ASSERT_EQ(LiShaderGetArg(floor, "texture map max s", &maxS), 0u);
    ASSERT_EQ(LiShaderGetArg(floor, "texture map max t", &maxT), 0u);
    // The size of the view is derived from these extents, and a zero would give glOrtho an empty
    // range.
    ASSERT_GT(maxS.value.d, 0);
    ASSERT_GT(maxT.value.d, 0);
    LtOpenGLMaterialRep *rep = Rep(m);
    ASSERT_NE(rep, nullptr);
    LtShader space = Shader(0x50005, "z plane");
    constexpr int kSide = 64;
    // One repeat and a little of the next, so the baked texture wraps.
    const double units = 1.2 * std::min(maxS.value.d, maxT.value.d);
    glViewport(0, 0, kSide, kSide);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Width and height of the view are both 1.2 times the shorter extent, so the picture passes
    // the end of the repeat at least in that direction. The y range is negative so that t grows
    // down the screen.
    glOrtho(0, units, -units, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    LtNat32 flags = 0;
    ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    ASSERT_NE(LiOpenGLMaterialBeginPass(rep, space, 0, &flags), nullptr);
    glBegin(GL_QUADS);
    glVertex2d(0, 0);
    glVertex2d(0, -units);
    glVertex2d(units, -units);
    glVertex2d(units, 0);
    glEnd();
    LiOpenGLMaterialEndPass(rep);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    RlShaderGlobals *g = LiShaderGetGlobals();
    // Takes the point entry of the instance that was baked, so the two pictures share their groove
    // width, colours and plank layout.
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(floor)[0]);
    // A groove is blue; the oak's planks are browns with little blue.
    auto isGroove = [](const double *colour) { return colour[2] > colour[0] && colour[2] > 0.5; };
    long differing = 0, grooves = 0;
    for (int py = 0; py < kSide; ++py)
        for (int px = 0; px < kSide; ++px) {
            // The same pixel centres as the drawn quad: s grows to the right and t downwards, and
            // the row is turned round where the framebuffer is read.
            g->s = (px + 0.5) / kSide * units;
            g->t = (py + 0.5) / kSide * units;
            evaluate(LiShaderGetShaderPrototype(floor), g, RlShaderGetDataFast(floor));
            uint8_t rgba[4];
            m_gl.Pixel(px, kSide - 1 - py, rgba);
            const double drawn[3] = {rgba[0] / 255.0, rgba[1] / 255.0, rgba[2] / 255.0};
            const bool ours = isGroove(g->Co);
            grooves += ours;
            // Compares the two verdicts and not the colours, so differences in the wood grain
            // between bake and point entry do not count.
            differing += ours != isGroove(drawn);
        }
    std::printf(
        "[ figures  ] baked oak floor: %ld groove pixels, %ld of %d pixels differ from the scan line\n",
        grooves, differing, kSide * kSide);
    // There must be more groove pixels than one line across the picture has, and fewer than half
    // of the picture, so neither an empty nor a solid blue picture can pass.
    EXPECT_GT(grooves, kSide);
    EXPECT_LT(grooves, kSide * kSide / 2);
    // 4096 / 50 allows 81 differing pixels, twice the share of the brick test.
    EXPECT_LE(differing, kSide * kSide / 50);
}

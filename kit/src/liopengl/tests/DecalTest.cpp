// Decal materials: the layer stack of a decal over a plain base and of a
// decal over a decal (read back from OpenGL, innermost base first), the
// passes' polygon offset and depth state read from OpenGL between passes,
// a "wrapped square" decal's texture transform and its transparent frame,
// the decal modes, the drawn decal against ImageMagick's composite of its
// layers in both modes, the shadow colour pass on several texture units,
// and the pass counts with decals off or at a plain detail
// level; a decal that lacks its base is refused.
#include "LightMaterialFixture.h"
#include "cl_decal.h"
#include "og_decal.h"
#include "og_mtex.h"

// Must stand before the GL headers: glext.h declares the prototypes of extension functions only
// when this is already defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "TkTestRunProgram.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using namespace lmtest;

// Wraps a shader handle as a typed argument for LiShaderSetArg. A null shader gives a value of
// shader type that holds null, which is not the same as leaving the argument unset.
LtData ShaderValue(LtShader shader)
{
    LtData d{};
    d.type = LtTypeShader;
    d.value.ptr = shader;
    return d;
}

// Makes the prototypes the tests name. The two "decal" shaders are registered only when the lookup
// finds none, so a later test's SetUp does not register them twice. The results are ORed together,
// so the return is zero only when every step returned zero.
LtStatus DecalShadersConstruct()
{
    // Both shaders made here get this one function as their entry 4; they serve as named shaders
    // with arguments that the decal code can inspect.
    const LtFunc reset = reinterpret_cast<LtFunc>(lmtest::Nothing);
    LtStatus status = 0;
    // The classic library's decal reflectance and decal colour.
    if (!LiShaderPrototypeFindFromName(0x50001, "decal"))
        status |= rls_decal_colour();
    if (!LiShaderPrototypeFindFromName(0x50002, "decal"))
        status |= rls_decal_reflectance();
    status |= Construct({.shaderClass = 0x50003,
                         .name = "wrapped square",
                         .arguments = {{"s min", Real(0)}, {"t min", Real(0)}},
                         .entries = {{4, reset}}});
    status |= Construct({.shaderClass = 0x50005, .name = "uv", .entries = {{4, reset}}});
    return status;
}

// Fixture that owns what the tests create: the helpers record each shader, material and
// representation, and TearDown destroys them, so a test can stop at a failed ASSERT without
// cleaning up.
class DecalTest : public LightMaterialTest
{
protected:
    void SetUp() override
    {
        LightMaterialTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before the state behind s is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(DecalShadersConstruct(), 0u);
        // Baseline the tests start from: decals on, blend mode, and a detail level that gives a
        // decal its full passes. Tests that need something else change s afterwards.
        s->materialDetail = 5;
        s->lightingMode = 2;
        // The wrapped square test depends on this size: its expected transform is worked out for a
        // texture 64 texels wide.
        s->maxTextureSize = 64;
        s->textureOption4 = 1;
        s->decalMode = 1;
    }
    void TearDown() override
    {
        // Representations go first because they were created from the materials, and the materials
        // go before the shaders set on them.
        for (LtOpenGLMaterialRep *rep : m_reps)
            LiOpenGLMaterialDestroy(rep);
        for (LtMaterial m : m_decalMaterials)
            LiMaterialDestroy(m);
        // Newest first: a decal made by Decal() is recorded after the parts passed to it, so it is
        // destroyed before them.
        for (auto shader = m_shaders.rbegin(); shader != m_shaders.rend(); ++shader)
            LiShaderDestroy(*shader);
        LightMaterialTest::TearDown();
    }
    // Creates a shader and records it for TearDown. It uses EXPECT because ASSERT needs a function
    // returning void; on failure the caller gets null, and null is never recorded.
    LtShader Shader(LtNat32 shaderClass, const char *name)
    {
        LtShader shader = LiShaderCreate(shaderClass, name);
        EXPECT_NE(shader, nullptr) << name;
        if (shader)
            m_shaders.push_back(shader);
        return shader;
    }
    // Channels run from 0 to 1, so {1, 0, 0} is read back from a layer's texture as 255, 0, 0.
    LtShader Colour(const Rgb &c)
    {
        LtShader shader = Shader(0x50001, "test colour");
        const LtData v = Triple(c, LtTypeColour);
        EXPECT_EQ(LiShaderSetArg(shader, "colour", &v), 0u);
        return shader;
    }
    // A constant opacity used as the decal's transparency part: 1 makes the layer opaque, and 0.5
    // comes back as an alpha near 127.
    LtShader Opacity(double a)
    {
        LtShader shader = Shader(0x50003, "test opacity");
        const LtData v = Real(a);
        EXPECT_EQ(LiShaderSetArg(shader, "opacity", &v), 0u);
        return shader;
    }
    // A "decal" colour of the given parts (null leaves a part unset).
    LtShader Decal(LtShader base, LtShader colour, LtShader transparency, LtShader space)
    {
        // The arguments were evaluated before this call, so shaders created inline for the parts
        // are already in m_shaders and the decal follows them.
        LtShader decal = Shader(0x50001, "decal");
        const struct
        {
            const char *name;
            LtShader value;
        } parts[] = {{"base colour", base},
                     {"decal colour", colour},
                     {"decal transparency", transparency},
                     {"decal texture space", space}};
        for (const auto &p : parts)
            if (p.value) {
                const LtData v = ShaderValue(p.value);
                EXPECT_EQ(LiShaderSetArg(decal, p.name, &v), 0u) << p.name;
            }
        return decal;
    }
    // Builds the OpenGL representation of a material with the given colour and a plain "matte"
    // reflectance, so any decal in it comes from the colour shader. Returns null on failure, which
    // callers check with ASSERT_NE.
    LtOpenGLMaterialRep *Rep(LtShader colour)
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        if (!m)
            return nullptr;
        // Recorded before the shaders are set, so the material is destroyed even if a later step
        // here fails.
        m_decalMaterials.push_back(m);
        EXPECT_EQ(LiMaterialSetShader(m, colour), 0u);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50002, "matte"), 0u);
        LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(m);
        EXPECT_NE(rep, nullptr);
        if (rep)
            m_reps.push_back(rep);
        return rep;
    }
    // The RGBA texels of a layer's texture.
    static std::vector<unsigned char> Texels(const RlGLMaterialLayer *layer, GLint *width, GLint *height)
    {
        // The size queries and the read-back act on the texture bound to the active unit, so the
        // layer's texture is bound first. The binding is left at 0, and a caller that goes on to
        // query the texture must bind it again.
        glBindTexture(GL_TEXTURE_2D, layer->texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, height);
        std::vector<unsigned char> texels(size_t(*width) * size_t(*height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return texels;
    }
    // Reads the texel at (w / 2, h / 2), away from a possible frame. For 64 x 64 that is byte (32
    // * 64 + 32) * 4 = 8320. The texture must not be empty.
    static std::array<int, 4> Centre(const RlGLMaterialLayer *layer)
    {
        GLint w = 0, h = 0;
        const std::vector<unsigned char> t = Texels(layer, &w, &h);
        const size_t at = (size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4;
        return {t[at], t[at + 1], t[at + 2], t[at + 3]};
    }
    // Follows the layer list from the base outwards and takes one centre texel per layer. A layer
    // without a texture is reported and left out, so the result can be shorter than the list;
    // check its size before indexing it.
    static std::vector<std::array<int, 4>> LayerColours(LtOpenGLMaterialRep *rep)
    {
        std::vector<std::array<int, 4>> colours;
        for (RlGLMaterialLayer *l = rep->layers; l; l = l->next) {
            EXPECT_NE(l->texture, 0u);
            if (l->texture)
                colours.push_back(Centre(l));
        }
        return colours;
    }

    // In order of creation, which TearDown relies on when it walks the list backwards.
    std::vector<LtShader> m_shaders;
    std::vector<LtMaterial> m_decalMaterials;
    // Holds what LiOpenGLMaterialCreate returned. Representations that a test sets up on the stack
    // do not belong here, since they are released by RlGLMaterialRepRelease.
    std::vector<LtOpenGLMaterialRep *> m_reps;
};

// Checks the simplest chain through the representation's own fields: the pass function, the count,
// the flags and the texels. At opacity 1 the representation as a whole must not be flagged
// transparent.
TEST_F(DecalTest, ADecalOverAPlainBaseIsTwoLayersBaseFirst)
{
    LtShader space = Shader(0x50005, "uv");
    LtOpenGLMaterialRep *rep = Rep(Decal(Colour({1, 0, 0}), Colour({0, 1, 0}), Opacity(1), space));
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->begin_pass_fn, RlGLDecalBeginPass);
    EXPECT_EQ(rep->pass_count, 2);
    EXPECT_EQ(LiOpenGLMaterialGetNumPasses(rep), 2);
    EXPECT_TRUE(rep->flags & kRlGLRepDecal);
    EXPECT_FALSE(rep->flags & kRlGLRepTransparent);
    EXPECT_EQ(LayerColours(rep), (std::vector<std::array<int, 4>>{{255, 0, 0, 255}, {0, 255, 0, 255}}));
    // The base has no texture space of its own; the decal its decal's.
    EXPECT_EQ(rep->layers->texture_space, nullptr);
    EXPECT_EQ(rep->layers->next->texture_space, space);
}

// The base of the outer decal is itself a decal, so the chain unrolls to red, green, blue: two
// layers from the inner decal plus one for the outer.
TEST_F(DecalTest, ADecalOnADecalIsThreeLayersFromTheInnermostBaseOut)
{
    LtShader inner = Decal(Colour({1, 0, 0}), Colour({0, 1, 0}), Opacity(1), Shader(0x50005, "uv"));
    LtOpenGLMaterialRep *rep = Rep(Decal(inner, Colour({0, 0, 1}), Opacity(0.5), Shader(0x50005, "uv")));
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(LiOpenGLMaterialGetNumPasses(rep), 3);
    const std::vector<std::array<int, 4>> colours = LayerColours(rep);
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0], (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(colours[1], (std::array<int, 4>{0, 255, 0, 255}));
    // The outer decal at half opacity: its alpha carries it.
    EXPECT_EQ(colours[2][2], 255);
    // Half of 255 is 127.5, so the tolerance of 1 accepts both 127 and 128.
    EXPECT_NEAR(colours[2][3], 127, 1);
}

// Runs the passes in order without drawing and reads the state back from OpenGL after each begin.
// The depth state and the offset belong to the whole sequence: they are changed along the way and
// put back by the end of the last pass.
TEST_F(DecalTest, ThePassesPushTheBaseBackAndPullTheDecalsForwardThenPutTheStateBack)
{
    LtShader inner = Decal(Colour({1, 0, 0}), Colour({0, 1, 0}), Opacity(1), Shader(0x50005, "uv"));
    LtOpenGLMaterialRep *rep = Rep(Decal(inner, Colour({0, 0, 1}), Opacity(1), Shader(0x50005, "uv")));
    ASSERT_NE(rep, nullptr);
    ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 3);
    struct Expected
    {
        float factor, units;
        GLboolean depthWrites;
        GLint depthFunc;
    };
    // The base writes depth under a positive offset, which moves it away from the eye. The decals
    // lie in the same plane, so they get a negative offset and GL_LEQUAL to pass against that
    // depth, and they leave the depth buffer as the base wrote it.
    const Expected during[3] = {
        {1, 1, GL_TRUE, GL_LESS}, {-1, -1, GL_FALSE, GL_LEQUAL}, {-1, -1, GL_FALSE, GL_LEQUAL}};
    // Sets a known comparison first, so the check after the loop can tell that the decals'
    // GL_LEQUAL was replaced by the earlier value.
    glDepthFunc(GL_LESS);
    for (LtInt32 pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        LiOpenGLMaterialBeginPass(rep, nullptr, pass, nullptr);
        EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
        GLfloat factor = 0, units = 0;
        GLboolean writes = GL_TRUE;
        GLint func = 0, bound = 0;
        glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
        glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
        glGetIntegerv(GL_DEPTH_FUNC, &func);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(factor, during[pass].factor);
        EXPECT_EQ(units, during[pass].units);
        EXPECT_EQ(writes, during[pass].depthWrites);
        EXPECT_EQ(func, during[pass].depthFunc);
        // Each pass binds its own layer.
        EXPECT_EQ(GLuint(bound), RlGLDecalLayer(rep, pass)->texture);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(LiOpenGLMaterialEndPass(rep), 0u);
        // Ending a pass that is not the last leaves the offset enabled for the next one; only the
        // end of pass 2 turns it off.
        if (pass < 2) {
            EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
        }
    }
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    // Starts at the opposite of the expected value, so a query that wrote nothing could not pass
    // the check below.
    GLboolean writes = GL_FALSE;
    GLint func = 0;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(writes, GL_TRUE);
    EXPECT_EQ(func, GL_LESS);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Uses a decal as the decal colour, with a "wrapped square" as the transparency that places it.
// The expected chain is blue from the placed decal's base, then its green; red from the outer base
// must not appear.
TEST_F(DecalTest, AWrappedSquareCoversOneUnitSquareAndIsTransparentOutside)
{
    LtShader placed = Decal(Colour({0, 0, 1}), Colour({0, 1, 0}), Opacity(1), Shader(0x50005, "uv"));
    LtShader square = Shader(0x50003, "wrapped square");
    LtData v = Real(0.25);
    ASSERT_EQ(LiShaderSetArg(square, "s min", &v), 0u);
    v = Real(0.5);
    ASSERT_EQ(LiShaderSetArg(square, "t min", &v), 0u);
    LtOpenGLMaterialRep *rep = Rep(Decal(Colour({1, 0, 0}), placed, square, Shader(0x50005, "uv")));
    ASSERT_NE(rep, nullptr);
    // The placed decal's base, then the placed layer; the outer base is
    // not used.
    ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 2);
    const RlGLMaterialLayer *layer = rep->layers->next;
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Centre(rep->layers), (std::array<int, 4>{0, 0, 255, 255}));
    // One clear texel on each side of the 64 leaves 62 for the square. With s min 0.25, s = 0.25
    // maps to 1/64 and s = 1.25 maps to 1/64 + 62/64 = 63/64, so the unit square ends exactly
    // where the frame begins.
    const double scale = 62.0 / 64;
    EXPECT_DOUBLE_EQ(layer->transform[0], scale);
    EXPECT_DOUBLE_EQ(layer->transform[1], scale);
    EXPECT_DOUBLE_EQ(layer->transform[2], 1.0 / 64 - 0.25 * scale);
    EXPECT_DOUBLE_EQ(layer->transform[3], 1.0 / 64 - 0.5 * scale);
    GLint w = 0, h = 0;
    const std::vector<unsigned char> texels = Texels(layer, &w, &h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    // In a 64 x 64 texture the frame has 4 * 63 = 252 texels and the inside 62 * 62 = 3844.
    // Counting matches and comparing totals gives one failure message instead of one for each
    // wrong texel.
    size_t frame = 0, framedClear = 0, inside = 0, insideGreen = 0;
    for (GLint y = 0; y < h; ++y)
        for (GLint x = 0; x < w; ++x) {
            const unsigned char *t = &texels[(size_t(y) * size_t(w) + size_t(x)) * 4];
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                ++frame;
                // The colour has to be zero as well as the alpha. The comparison adds 0 or 1 to
                // the count.
                framedClear += t[0] == 0 && t[1] == 0 && t[2] == 0 && t[3] == 0;
            } else {
                ++inside;
                insideGreen += t[1] == 255 && t[3] == 255;
            }
        }
    EXPECT_EQ(framedClear, frame);
    EXPECT_EQ(insideGreen, inside);
    // Texels left no texture bound, so the layer's texture is bound again for the parameter
    // queries.
    glBindTexture(GL_TEXTURE_2D, layer->texture);
    GLint wrap = 0, filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Clamping sends coordinates outside the square to the clear frame, and nearest filtering
    // keeps the frame and the inside from mixing at the edge.
    EXPECT_EQ(wrap, GL_CLAMP);
    EXPECT_EQ(filter, GL_NEAREST);
}

// One representation serves every case while the settings change around it, which shows that the
// pass count and the blend state follow the current settings and are not fixed when the
// representation is created.
TEST_F(DecalTest, TheModeAndTheDetailLevelDecideTestBlendAndPasses)
{
    LtOpenGLMaterialRep *rep =
        Rep(Decal(Colour({1, 0, 0}), Colour({0, 1, 0}), Opacity(1), Shader(0x50005, "uv")));
    ASSERT_NE(rep, nullptr);
    struct Case
    {
        LtNat32 mode;
        LtBoolean decalsOn;
        LtNat32 detail;
        LtInt32 passes;
        bool alphaTest, blend;
    };
    // With decals on and detail 5, mode 0 selects the alpha test, mode 1 blending and mode 2
    // neither. Turning decals off, or detail 1 or 4, reduces the two passes to one; detail 3 keeps
    // both.
    const Case cases[] = {
        {0, 1, 5, 2, true, false},  {1, 1, 5, 2, false, true},  {2, 1, 5, 2, false, false},
        {1, 0, 5, 1, false, false}, {1, 1, 1, 1, false, false}, {1, 1, 4, 1, false, false},
        {0, 1, 3, 2, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << " decals " << c.decalsOn << " detail " << c.detail);
        s->decalMode = c.mode;
        s->textureOption4 = c.decalsOn;
        s->materialDetail = c.detail;
        ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), c.passes);
        LiOpenGLMaterialBeginPass(rep, nullptr, 0, nullptr);
        // At detail 1 and 4 just the pass count and the offset are checked; the alpha test and
        // blend state are left open.
        if (c.detail != 1 && c.detail != 4) {
            EXPECT_EQ(bool(glIsEnabled(GL_ALPHA_TEST)), c.alphaTest);
            EXPECT_EQ(bool(glIsEnabled(GL_BLEND)), c.blend);
        }
        if (c.alphaTest) {
            GLint func = 0;
            GLfloat ref = 0;
            glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
            glGetFloatv(GL_ALPHA_TEST_REF, &ref);
            EXPECT_EQ(func, GL_GEQUAL);
            EXPECT_FLOAT_EQ(ref, 0.5f);
        }
        // Pass 0 was already begun above for the state checks, so the loop begins only the later
        // ones. Every begin gets its end, which returns the state to normal before the next case.
        for (LtInt32 p = 0; p < c.passes; ++p) {
            if (p > 0)
                LiOpenGLMaterialBeginPass(rep, nullptr, p, nullptr);
            EXPECT_EQ(LiOpenGLMaterialEndPass(rep), 0u);
        }
        EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// With colourPass set, the three layers share one pass through multitexturing, so layer n sits on
// texture unit n. The test then ends the pass and checks that each unit was cleared, and finally
// tries the lighting passes.
TEST_F(DecalTest, TheShadowColourPassLaysEveryLayerOnItsOwnUnitInOnePass)
{
    typedef void (*ActiveTextureFn)(GLenum);
    // The chain below has three layers and each needs a unit of its own, so fewer than three units
    // would make the test meaningless.
    ASSERT_TRUE(s->current && s->current->multitexture && s->current->textureUnits >= 3);
    // The first entry of the function table is called as glActiveTexture, through the context's
    // own pointer.
    auto active = reinterpret_cast<ActiveTextureFn>(s->current->multitextureFunctions[0]);
    LtShader inner = Decal(Colour({1, 0, 0}), Colour({0, 1, 0}), Opacity(1), Shader(0x50005, "uv"));
    LtOpenGLMaterialRep *rep = Rep(Decal(inner, Colour({0, 0, 1}), Opacity(1), Shader(0x50005, "uv")));
    ASSERT_NE(rep, nullptr);
    ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 3);
    s->colourPass = 1;
    ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    LiOpenGLMaterialBeginPass(rep, nullptr, 0, nullptr);
    // Unit 0 multiplies the base texture with the incoming colour. GL_DECAL on the later units
    // mixes each decal over the previous unit's result by the decal's alpha.
    const GLint modes[3] = {GL_MODULATE, GL_DECAL, GL_DECAL};
    for (GLint unit = 0; unit < 3; ++unit) {
        SCOPED_TRACE(unit);
        // The 2D binding, the enable and the environment mode are kept per unit, so the unit must
        // be active before they are queried.
        active(GL_TEXTURE0 + GLenum(unit));
        GLint bound = 0, mode = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        EXPECT_EQ(GLuint(bound), RlGLDecalLayer(rep, unit)->texture) << "base on unit 0, then the decals";
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(mode, modes[unit]);
    }
    active(GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL)) << "one pass needs no offset";
    EXPECT_EQ(LiOpenGLMaterialEndPass(rep), 0u);
    // Counts down so that unit 0 is active again when the loop ends.
    for (GLint unit = 2; unit >= 0; --unit) {
        SCOPED_TRACE(unit);
        active(GL_TEXTURE0 + GLenum(unit));
        // Starts at -1 so that the expected 0 has to come from OpenGL.
        GLint bound = -1, mode = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        EXPECT_EQ(bound, 0);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(mode, GL_MODULATE);
    }
    GLint current = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &current);
    EXPECT_EQ(current, GL_TEXTURE0);
    // The lighting passes draw the base alone, untextured.
    s->colourPass = 0;
    s->lightingPasses = 1;
    ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    LiOpenGLMaterialBeginPass(rep, nullptr, 0, nullptr);
    active(GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    active(GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(LiOpenGLMaterialEndPass(rep), 0u);
    s->lightingPasses = 0;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Writes a binary PPM (alpha 0) or a PAM with alpha of w × h RGBA texels.
void WritePicture(const std::string &path, const std::vector<unsigned char> &rgba, GLint w, GLint h,
                  bool alpha)
{
    std::ofstream out(path, std::ios::binary);
    if (alpha)
        out << "P7\nWIDTH " << w << "\nHEIGHT " << h << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    else
        out << "P6\n" << w << " " << h << "\n255\n";
    // The alpha byte is written for the PAM and skipped for the PPM. The i + 3 bound keeps the
    // write inside the buffer if its size were not a multiple of four.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        out.write(reinterpret_cast<const char *>(&rgba[i]), alpha ? 4 : 3);
}

// The pixels of a binary PPM the tool wrote (empty when it is not one).
std::vector<unsigned char> ReadPpm(const std::string &path, int *w, int *h)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> *w >> *h >> maxval;
    // Exactly one whitespace byte separates the maximum value from the pixels; left unread, it
    // would shift every channel by one byte.
    in.get();
    // A failed open leaves magic empty, so the test stops there before the sizes are looked at.
    if (magic != "P6" || maxval != 255 || *w <= 0 || *h <= 0)
        return {};
    std::vector<unsigned char> pixels(size_t(*w) * size_t(*h) * 3);
    in.read(reinterpret_cast<char *>(pixels.data()), std::streamsize(pixels.size()));
    // A file with too few pixels makes the read fail, and the result is empty rather than partly
    // filled.
    return in ? pixels : std::vector<unsigned char>{};
}

// Draws the decal in two passes over the whole viewport, reads the pixels back, and compares them
// with the same two textures composited by an outside program.
TEST_F(DecalTest, TheDrawnDecalEqualsImageMagicksCompositeOfItsLayers)
{
    // mkdtemp replaces the X characters in the string itself, so the slash can be added only after
    // it has succeeded.
    std::string folder = ::testing::TempDir() + "decalXXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    folder += "/";
    struct Case
    {
        LtNat32 mode;
        double opacity;
    };
    // Mode 1 blends the decal over its base; mode 0 keeps a decal texel
    // whole when its alpha is at least one half and drops it otherwise.
    const Case cases[] = {{1, 0.3}, {1, 0.7}, {0, 0.3}, {0, 0.7}};
    // The composite knows only the layers' texels, so the drawing must not have lighting applied
    // to it.
    s->lightingMode = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " opacity " << c.opacity);
        s->decalMode = c.mode;
        LtOpenGLMaterialRep *rep = Rep(Decal(Colour({0.9, 0.2, 0.1}), Colour({0.1, 0.8, 0.4}),
                                             Opacity(c.opacity), Shader(0x50005, "uv")));
        ASSERT_NE(rep, nullptr);
        ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 2);
        // With identity matrices the corners at -1 and 1 are the viewport's corners, so the quad
        // covers every pixel that is read back.
        glViewport(0, 0, Width(), Height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Both passes draw at z = 0 with the depth test on, so the decal shows only if the passes'
        // offset and depth comparison let it through.
        glEnable(GL_DEPTH_TEST);
        for (LtInt32 pass = 0; pass < 2; ++pass) {
            LiOpenGLMaterialBeginPass(rep, nullptr, pass, nullptr);
            glBegin(GL_QUADS);
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto &corner : corners) {
                // Maps -1 to 0.25 and 1 to 0.75, which keeps the drawing in the middle half of the
                // textures, away from their edges.
                glTexCoord2f(0.25f + 0.5f * (corner[0] + 1) / 2, 0.25f + 0.5f * (corner[1] + 1) / 2);
                glVertex3f(corner[0], corner[1], 0);
            }
            glEnd();
            EXPECT_EQ(LiOpenGLMaterialEndPass(rep), 0u);
        }
        glDisable(GL_DEPTH_TEST);
        std::vector<unsigned char> drawn(size_t(Width()) * size_t(Height()) * 3);
        // Rows of three-byte pixels need not be multiples of four bytes; the default alignment
        // could pad them and write past the end of the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Width(), Height(), GL_RGB, GL_UNSIGNED_BYTE, drawn.data());

        GLint bw = 0, bh = 0, dw = 0, dh = 0;
        const std::vector<unsigned char> base = Texels(rep->layers, &bw, &bh);
        std::vector<unsigned char> decal = Texels(rep->layers->next, &dw, &dh);
        ASSERT_EQ(bw, dw);
        ASSERT_EQ(bh, dh);
        // Applies the alpha test to the texels beforehand, because the composite would otherwise
        // blend them. Opacity 0.3 gives an alpha near 77, which becomes 0; 0.7 gives about 179,
        // which becomes 255.
        if (c.mode == 0)
            for (size_t i = 3; i < decal.size(); i += 4)
                decal[i] = decal[i] >= 128 ? 255 : 0;
        WritePicture(folder + "base.ppm", base, bw, bh, false);
        WritePicture(folder + "decal.pam", decal, dw, dh, true);
        ASSERT_EQ(TkTestRunProgram({"composite", "-compose", "over", folder + "decal.pam",
                                    folder + "base.ppm", "ppm:" + folder + "out.ppm"}),
                  0);
        int ow = 0, oh = 0;
        const std::vector<unsigned char> expected = ReadPpm(folder + "out.ppm", &ow, &oh);
        ASSERT_FALSE(expected.empty());
        // The layers have a uniform colour, so the composite's centre pixel stands for the whole
        // picture and the two pictures may differ in size.
        const size_t centre = (size_t(oh / 2) * size_t(ow) + size_t(ow / 2)) * 3;
        int worst = 0;
        // Each drawn channel is compared with the same channel of that pixel, chosen by i % 3. In
        // mode 1 at opacity 0.3, red is 0.1 * 0.3 + 0.9 * 0.7 = 0.66, or about 168 of 255. One
        // step of difference is allowed for rounding.
        for (size_t i = 0; i < drawn.size(); ++i)
            worst = std::max(worst, std::abs(int(drawn[i]) - int(expected[centre + i % 3])));
        EXPECT_LE(worst, 1) << "drawn " << int(drawn[0]) << " " << int(drawn[1]) << " " << int(drawn[2])
                            << ", composite " << int(expected[centre]) << " " << int(expected[centre + 1])
                            << " " << int(expected[centre + 2]);
    }
    std::filesystem::remove_all(folder);
}

// The drawing the trace records: run only as the traced program.
TEST_F(DecalTest, TracedDecal)
{
    // The variable is set on the command line that the trace test builds, so an ordinary run of
    // this program skips the drawing.
    if (!std::getenv("TK_DECAL_TRACE"))
        GTEST_SKIP() << "drawn only under the trace of ATraceOfADecalShowsItsTwoPasses";
    LtOpenGLMaterialRep *rep =
        Rep(Decal(Colour({1, 0, 0}), Colour({0, 1, 0}), Opacity(1), Shader(0x50005, "uv")));
    ASSERT_NE(rep, nullptr);
    glDepthFunc(GL_LESS);
    const LtInt32 passes = LiOpenGLMaterialGetNumPasses(rep);
    glFinish();
    // The trace test looks for this text in the run's output, so the two have to change together.
    std::printf("passes %d\n", passes);
    // The marker the trace is read from.
    glClearDepth(0.25);
    for (LtInt32 pass = 0; pass < passes; ++pass) {
        LiOpenGLMaterialBeginPass(rep, nullptr, pass, nullptr);
        glBegin(GL_TRIANGLES);
        glVertex3f(-1, -1, 0);
        glVertex3f(1, -1, 0);
        glVertex3f(0, 1, 0);
        glEnd();
        LiOpenGLMaterialEndPass(rep);
    }
    // Closes the stretch of calls that the trace test cuts out. Nothing is cleared between the
    // markers, so the changed clear depth does not affect the drawing.
    glClearDepth(0.75);
    glFinish();
}

// Runs this same program again under apitrace, limited to TracedDecal, then dumps the trace and
// searches its text. It uses no fixture because the drawing happens in the child process.
TEST(DecalTrace, ATraceOfADecalShowsItsTwoPasses)
{
    char folder[] = "/tmp/tarnwick_decal_traceXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder, trace = dir + "/decal.trace", out = dir + "/run.txt",
                      dump = dir + "/dump.txt";
    char self[4096] = {};
    // readlink adds no terminator; the zeroed array and the byte held back keep self a valid
    // string.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // The tracer is preloaded; a sanitized build lets it come first. The
    // tracer keeps the extension string it hands out for the life of the
    // program, which the leak checker would report as the traced run's; the
    // same drawing runs untraced under the leak checker in this program.
    const char *asan = std::getenv("ASAN_OPTIONS");
    const std::string sanitizer = std::string(asan ? asan : "") + ":verify_asan_link_order=0:detect_leaks=0";
    // The filter names just the drawing test, so the child does not start another trace. The two
    // variables are set for that command alone.
    const std::string run = "ASAN_OPTIONS='" + sanitizer +
                            "' TK_DECAL_TRACE=1 apitrace trace --api egl -o '" + trace + "' '" + self +
                            "' --gtest_filter=DecalTest.TracedDecal > '" + out + "' 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    ASSERT_EQ(std::system(("apitrace dump '" + trace + "' > '" + dump + "' 2>&1").c_str()), 0);
    auto read = [](const std::string &path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string printed = read(out), all = read(dump);
    EXPECT_NE(printed.find("passes 2"), std::string::npos) << printed;
    const size_t from = all.find("glClearDepth(depth = 0.25)"), to = all.find("glClearDepth(depth = 0.75)");
    ASSERT_NE(from, std::string::npos) << all.substr(0, 2000);
    ASSERT_NE(to, std::string::npos);
    // Cuts away the context set-up and texture uploads before the first marker, whose state calls
    // could otherwise match the expected list.
    const std::string calls = all.substr(from, to - from);
    // In order: the base pushed back and drawn, the decal pulled forward
    // with depth writes off and GL_LEQUAL and drawn, then the state put back.
    const char *const expected[] = {"glEnable(cap = GL_POLYGON_OFFSET_FILL)",
                                    "glPolygonOffset(factor = 1, units = 1)",
                                    "glBegin(mode = GL_TRIANGLES)",
                                    "glPolygonOffset(factor = -1, units = -1)",
                                    "glDepthMask(flag = GL_FALSE)",
                                    "glDepthFunc(func = GL_LEQUAL)",
                                    "glBegin(mode = GL_TRIANGLES)",
                                    "glDisable(cap = GL_POLYGON_OFFSET_FILL)",
                                    "glDepthMask(flag = GL_TRUE)",
                                    "glDepthFunc(func = GL_LESS)"};
    // Each search starts one character past the previous match, so the calls must appear in this
    // order though others may lie between them. That step also makes the second glBegin a
    // different call from the first.
    size_t at = 0;
    for (const char *call : expected) {
        const size_t found = calls.find(call, at);
        ASSERT_NE(found, std::string::npos) << call << " after " << at << " in\n" << calls.substr(0, 4000);
        at = found + 1;
    }
    size_t begins = 0;
    for (size_t b = calls.find("glBegin("); b != std::string::npos; b = calls.find("glBegin(", b + 1))
        ++begins;
    // The ordered search would accept additional draws, so the number of glBegin calls is checked
    // separately.
    EXPECT_EQ(begins, 2u) << "two passes";
    std::filesystem::remove_all(dir);
}

// Calls the layer builder directly on a representation set up by hand, so that its status can be
// read. A refused decal still leaves one layer in the list, with no texture and no successor.
TEST_F(DecalTest, ADecalWithoutItsBaseIsRefusedAndKeepsOneEmptyLayer)
{
    LtOpenGLMaterialRep rep{};
    RlGLMaterialRepInit(&rep);
    const LtStatus status =
        RlGLDecalLayersBuild(Decal(nullptr, Colour({0, 1, 0}), Opacity(1), nullptr), &rep);
    EXPECT_EQ(status, 2u);
    ASSERT_NE(rep.layers, nullptr);
    EXPECT_EQ(rep.layers->next, nullptr);
    EXPECT_EQ(rep.layers->texture, 0u);
    // This representation is not in m_reps, so the test has to release it itself.
    RlGLMaterialRepRelease(&rep);
}

// Puts the decal in the reflectance instead of the colour and expects the same layers that a decal
// colour gives.
TEST_F(DecalTest, ADecalReflectanceBecomesTheSameChainOfDecalColours)
{
    auto set = [](LtShader shader, const char *name, LtShader value) {
        const LtData v = ShaderValue(value);
        EXPECT_EQ(LiShaderSetArg(shader, name, &v), 0u) << name;
    };
    // Builds a "decal" reflectance at full opacity. Unlike Decal(), it sets every argument, so a
    // null baseColour is stored as a null shader value.
    auto reflectance = [&](LtShader base, LtShader baseColour, LtShader decalColour) {
        LtShader r = Shader(0x50002, "decal");
        set(r, "base reflectance", base);
        set(r, "base colour", baseColour);
        set(r, "decal colour", decalColour);
        set(r, "selector", Opacity(1));
        set(r, "decal texture space", Shader(0x50005, "uv"));
        return r;
    };
    LtShader matte = Shader(0x50002, "matte");
    struct Case
    {
        const char *what;
        LtShader reflectance;
        std::vector<std::array<int, 4>> layers;
    };
    // Already a decal of red and green; used as the base reflectance in the second case, it
    // supplies the first two of the three layers, and its own base colour makes another one
    // needless there.
    LtShader inner = reflectance(matte, Colour({1, 0, 0}), Colour({0, 1, 0}));
    const Case cases[] = {
        {"one decal",
         reflectance(matte, Colour({1, 0, 0}), Colour({0, 1, 0})),
         {{255, 0, 0, 255}, {0, 255, 0, 255}}},
        {"a decal over a decal",
         reflectance(inner, nullptr, Colour({0, 0, 1})),
         {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LtMaterial m = LiMaterialCreate();
        ASSERT_NE(m, nullptr);
        m_decalMaterials.push_back(m);
        // The material's own colour is a plain one, so the expected layers have to come from the
        // decal reflectance.
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, "test colour"), 0u);
        ASSERT_EQ(LiMaterialSetShader(m, c.reflectance), 0u);
        LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(m);
        ASSERT_NE(rep, nullptr);
        m_reps.push_back(rep);
        EXPECT_EQ(LiOpenGLMaterialGetNumPasses(rep), LtInt32(c.layers.size()));
        EXPECT_EQ(LayerColours(rep), c.layers);
        EXPECT_NE(rep->shader_references, nullptr);
    }
    // Any other reflectance is no decal: nothing is made.
    LtOpenGLMaterialRep rep{};
    // Starts from a fresh representation, so the null checks at the end show that refusing a plain
    // "matte" left both outputs untouched.
    RlGLMaterialRepInit(&rep);
    LtShader colour = nullptr;
    EXPECT_EQ(RlGLDecalReflectanceConvert(matte, nullptr, nullptr, nullptr, &rep, &colour), kRlGLNotADecal);
    EXPECT_EQ(colour, nullptr);
    EXPECT_EQ(rep.shader_references, nullptr);
}

} // namespace

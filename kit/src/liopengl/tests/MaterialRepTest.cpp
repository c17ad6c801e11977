// Material representations: the reflectance mapping onto fixed-function
// colours, uniform transparency, what OpenGL receives at a pass (read back
// from OpenGL and from the framebuffer), screen-door stipple, the reduced
// detail levels, invalidation, and rebuilding in a second context.
#include "LightMaterialFixture.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace lmtest;

namespace
{

// One row of expected results, filled by position in the table below, so the order of the members
// matters. Of the plain colour it holds just the alpha, because the other three channels are
// compared with the material's own colour.
struct Expected
{
    std::array<float, 4> ambient, diffuse, specular, emission;
    float shininess;
    // Compared as a whole word and not masked, so an unexpected extra bit fails the row. The
    // opaque rows carry 0x80, and the rows whose alpha is below 1 carry 0x82.
    LtNat32 flags;
    float plainAlpha;
};

// Compares four channels with an absolute tolerance of 1e-6. A NaN in got fails, because no
// difference with NaN is within a tolerance. EXPECT keeps going, so one call reports each wrong
// channel by its index; got must point at four floats.
void ExpectColour(const float *got, const std::array<float, 4> &want, const char *what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6) << what << "[" << i << "]";
}

class MaterialRepTest : public LightMaterialTest
{
protected:
    std::array<float, 4> GlMaterial(GLenum what)
    {
        // Starts at zero, so a query that OpenGL refuses yields zeros and not indeterminate
        // values.
        std::array<float, 4> v{};
        glGetMaterialfv(GL_FRONT, what, v.data());
        return v;
    }
    // Pixels of the framebuffer whose red byte is above half.
    int LitPixels(std::vector<bool> *lit = nullptr)
    {
        // Four bytes per pixel, so pixel i has its red byte at i * 4. Red alone is enough for the
        // callers here, which draw white over black.
        const std::vector<uint8_t> rgba = m_gl.ReadPixels();
        int count = 0;
        // The optional mask gets one entry per pixel, and assign drops whatever a previous call
        // left in it.
        if (lit)
            lit->assign(rgba.size() / 4, false);
        for (size_t i = 0; i < rgba.size() / 4; ++i)
            if (rgba[i * 4] > 127) {
                ++count;
                if (lit)
                    (*lit)[i] = true;
            }
        return count;
    }
    // With both matrices at identity the corners at -1 and 1 cover the whole viewport. It replaces
    // the caller's matrices, leaves GL_MODELVIEW current and sends neither normal nor colour, so a
    // lit caller has to set its normal first.
    static void FullScreenQuad()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
    }
};

// Builds one representation per table row and compares its fields directly, without opening a
// pass. The materials are left to the fixture, while the representation is destroyed in the loop.
TEST_F(MaterialRepTest, ReflectancesGiveTheFixedFunctionColours)
{
    // The second colour has a red of 2, which is what puts the limiting of components above 1 to
    // the test.
    const Rgb c{0.8, 0.5, 0.25}, bright{2, 0.5, 0.25};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char *reflectance;
        Rgb colour;
        std::vector<std::pair<const char *, LtData>> arguments;
        Expected want;
    };
    // With the colour (0.8, 0.5, 0.25) these give ambient 0.5 x 0.8 = 0.4 and diffuse 0.75 x 0.8 =
    // 0.6 in red, a grey specular of 0.5 that ignores the colour, and a shininess of 1 / 0.1 = 10.
    const std::vector<std::pair<const char *, LtData>> plastic = {{"ambient factor", Real(0.5)},
                                                                  {"diffuse factor", Real(0.75)},
                                                                  {"specular factor", Real(0.5)},
                                                                  {"roughness", Real(0.1)}};
    // Appends to a copy, so a name can occur twice in the result. The bright row relies on the
    // later value winning: it passes roughness 0.1 and then 0.01 and expects a shininess of 100.
    auto with = [](std::vector<std::pair<const char *, LtData>> base,
                   std::vector<std::pair<const char *, LtData>> more) {
        base.insert(base.end(), more.begin(), more.end());
        return base;
    };
    // Some rows worked through: metal puts the colour into the specular and gets 1 / 0.25 = 4 as
    // shininess. Phong's exponent 200 is limited to 128. In the generic row red is 2 x 0.8 = 1.6,
    // limited to 1, and the mirror's 0.25 makes it 1.25; blue is 2 x 0.25 + 0.25 = 0.75, and alpha
    // is 1 - 0.3 = 0.7.
    const std::vector<Case> cases = {
        {"plastic",
         c,
         plastic,
         {{0.4f, 0.25f, 0.125f, 1},
          {0.6f, 0.375f, 0.1875f, 1},
          {0.5f, 0.5f, 0.5f, 1},
          {0, 0, 0, 1},
          10,
          0x80,
          1}},
        // Components above 1 are limited to 1, none below.
        {"plastic",
         bright,
         with(plastic, {{"roughness", Real(0.01)}}),
         {{1, 0.25f, 0.125f, 1}, {1, 0.375f, 0.1875f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, 100, 0x80, 1}},
        {"matte",
         c,
         {{"ambient factor", Real(0.5)}, {"diffuse factor", Real(1)}},
         {{0.4f, 0.25f, 0.125f, 1}, {0.8f, 0.5f, 0.25f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0, 0x80, 1}},
        {"metal",
         c,
         {{"ambient factor", Real(0.5)}, {"specular factor", Real(1)}, {"roughness", Real(0.25)}},
         {{0.4f, 0.25f, 0.125f, 1}, {0, 0, 0, 1}, {0.8f, 0.5f, 0.25f, 1}, {0, 0, 0, 1}, 4, 0x80, 1}},
        {"constant", c, {}, {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0.8f, 0.5f, 0.25f, 1}, 0, 0x80, 1}},
        {"phong",
         c,
         with({{"ambient factor", Real(0.5)}, {"diffuse factor", Real(0.75)}, {"specular factor", Real(0.5)}},
              {{"exponent", Real(200)}}),
         {{0.4f, 0.25f, 0.125f, 1},
          {0.6f, 0.375f, 0.1875f, 1},
          {0.5f, 0.5f, 0.5f, 1},
          {0, 0, 0, 1},
          128,
          0x80,
          1}},
        // A glass lets at most 75 % through: transmission 0.9 is opacity 0.25.
        {"glass",
         c,
         {{"transmission factor", Real(0.9)}},
         {{0, 0, 0, 1}, {0.4f, 0.25f, 0.125f, 0.25f}, {1, 1, 1, 1}, {0, 0, 0, 1}, 20, 0x82, 0.25f}},
        {"glass",
         c,
         {{"transmission factor", Real(0.5)}, {"specular factor", Real(0.5)}},
         {{0, 0, 0, 1}, {0.4f, 0.25f, 0.125f, 0.5f}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, 20, 0x82, 0.5f}},
        {"surface brightness",
         c,
         {{"brightness", Real(0.7)}},
         {{0, 0, 0, 1}, {0.7f, 0.7f, 0.7f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0, 0x80, 1}},
        // The generic mapping: C everywhere, then each argument in order;
        // the mirror factor is added without a limit.
        {"test generic",
         c,
         {{"diffuse factor", Real(2)},
          {"exponent", Real(200)},
          {"transmission factor", Real(0.3)},
          {"mirror factor", Real(0.25)}},
         {{0.8f, 0.5f, 0.25f, 1},
          {1.25f, 1.25f, 0.75f, 0.7f},
          {0.8f, 0.5f, 0.25f, 1},
          {0, 0, 0, 1},
          128,
          0x82,
          0.7f}},
        // Values that are no numbers reach OpenGL as black and a shininess
        // of 1, never as NaN.
        {"test generic",
         c,
         {{"diffuse factor", Real(nan)}, {"exponent", Real(nan)}},
         {{0.8f, 0.5f, 0.25f, 1}, {0, 0, 0, 1}, {0.8f, 0.5f, 0.25f, 1}, {0, 0, 0, 1}, 1, 0x80, 1}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.reflectance);
        LtMaterial m = Material(k.colour, k.reflectance, k.arguments);
        LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(m);
        // ASSERT leaves the test at once on null, because the lines after it read through the
        // pointer.
        ASSERT_NE(rep, nullptr);
        ExpectColour(rep->ambient, k.want.ambient, "ambient");
        ExpectColour(rep->diffuse, k.want.diffuse, "diffuse");
        ExpectColour(rep->specular, k.want.specular, "specular");
        ExpectColour(rep->emission, k.want.emission, "emission");
        EXPECT_FLOAT_EQ(rep->shininess, k.want.shininess);
        EXPECT_EQ(rep->flags, k.want.flags);
        EXPECT_FLOAT_EQ(rep->plain_colour[3], k.want.plainAlpha);
        // The plain colour is the material's colour without the limit of 1: in the bright row its
        // red is expected to stay 2, although the ambient and diffuse reds are 1.
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(rep->plain_colour[i], float(k.colour[i]));
        EXPECT_EQ(rep->valid, 1);
        EXPECT_EQ(rep->pending_updates, 0u);
        // Goes through std::string so that the characters are compared and not the addresses of
        // two literals.
        EXPECT_EQ(rep->constant, std::string(k.reflectance) == "constant" ? 1 : 0);
        EXPECT_EQ(LiOpenGLMaterialDestroy(rep), 0u);
    }
}

TEST_F(MaterialRepTest, ColoursNoFloatHoldsReachOpenGLAsBlack)
{
    // Both large values are finite as doubles but lie beyond the range of a float, about 3.4e38.
    // They are expected to become 0, so 1e300 is not treated as a bright component to be limited
    // to 1.
    LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(
        Material({0.5, -1e308, 1e300}, "matte", {{"ambient factor", Real(1)}, {"diffuse factor", Real(1)}}));
    ASSERT_NE(rep, nullptr);
    ExpectColour(rep->plain_colour, {0.5f, 0, 0, 1}, "plain");
    ExpectColour(rep->ambient, {0.5f, 0, 0, 1}, "ambient");
    ExpectColour(rep->diffuse, {0.5f, 0, 0, 1}, "diffuse");
    // Called for its effect, with the count ignored. Every pass in these tests is opened after
    // this call, which is also where a stale representation is rebuilt.
    LiOpenGLMaterialGetNumPasses(rep);
    LiOpenGLMaterialBeginPass(rep, nullptr, 0, nullptr);
    // The temporary array lives until the end of the full expression, so the pointer from data()
    // is valid during the comparison.
    ExpectColour(GlMaterial(GL_DIFFUSE).data(), {0.5f, 0, 0, 1}, "GL diffuse");
    LiOpenGLMaterialEndPass(rep);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    LiOpenGLMaterialDestroy(rep);
}

TEST_F(MaterialRepTest, TheGenericMappingKeepsTheUnlimitedExponent)
{
    LtOpenGLMaterialRep *rep =
        LiOpenGLMaterialCreate(Material({0.5, 0.5, 0.5}, "test generic", {{"exponent", Real(300)}}));
    ASSERT_NE(rep, nullptr);
    // Two fields hold the exponent: shininess_value keeps the 300 that was asked for, while
    // shininess is cut to 128, the largest value OpenGL accepts for GL_SHININESS.
    EXPECT_DOUBLE_EQ(rep->shininess_value, 300);
    EXPECT_FLOAT_EQ(rep->shininess, 128);
    LiOpenGLMaterialDestroy(rep);
}

TEST_F(MaterialRepTest, APassSendsTheRepresentationToOpenGL)
{
    struct Case
    {
        const char *reflectance;
        std::array<float, 4> specular;
        float shininess;
    };
    // A matte material keeps shininess 0 and OpenGL gets a black specular.
    const Case cases[] = {{"matte", {0, 0, 0, 1}, 0}, {"plastic", {0.5f, 0.5f, 0.5f, 1}, 10}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.reflectance);
        // No arguments are passed, so the numbers in the plastic row rest on the defaults of the
        // shader: specular factor 0.5 and a roughness whose inverse is 10.
        LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(Material({0.8, 0.5, 0.25}, k.reflectance));
        ASSERT_NE(rep, nullptr);
        ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
        LtNat32 flags = 0;
        LiOpenGLMaterialBeginPass(rep, nullptr, 0, &flags);
        ExpectColour(GlMaterial(GL_SPECULAR).data(), k.specular, "GL specular");
        // The colour is taken from the representation itself, so this checks the hand-over and not
        // the mapping. Alpha is written as 1 because both materials are opaque.
        ExpectColour(GlMaterial(GL_DIFFUSE).data(), {rep->diffuse[0], rep->diffuse[1], rep->diffuse[2], 1},
                     "GL diffuse");
        ExpectColour(GlMaterial(GL_AMBIENT).data(), {rep->ambient[0], rep->ambient[1], rep->ambient[2], 1},
                     "GL ambient");
        // OpenGL cannot hold a shininess of -1, so a query that wrote nothing could not pass for
        // the 0 of the matte row.
        float shininess = -1;
        glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
        EXPECT_FLOAT_EQ(shininess, k.shininess);
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_POLYGON_STIPPLE));
        EXPECT_EQ(LiOpenGLMaterialEndPass(rep), 0u);
        // The end of a pass has to leave colour tracking and texturing off, or whatever is drawn
        // next would pick them up.
        EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        LiOpenGLMaterialDestroy(rep);
    }
}

TEST_F(MaterialRepTest, AMatteSquareUnderADistantLightHasTheFixedFunctionColour)
{
    // Ambient 0.2 of the default lighting and a white distant light along
    // the square's normal: colour = C x (0.2 + 1) per channel, limited to 1.
    LtShader sun = Light("distant", {.location = {0, 0, 1}, .to = {0, 0, 0}});
    s->lightingMode = 2;
    LtShader ambient = Light("ambient", {.colour = {0.2, 0.2, 0.2}});
    ASSERT_EQ(LiOpenGLLightListSet(List({sun, ambient})), 0u);
    LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(
        Material({0.5, 0.25, 0.125}, "matte", {{"ambient factor", Real(1)}, {"diffuse factor", Real(1)}}));
    ASSERT_NE(rep, nullptr);
    ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    LiOpenGLMaterialBeginPass(rep, nullptr, 0, nullptr);
    // The quad sends no normal, so the current one applies to its four corners. It points straight
    // at the light, which makes the cosine 1 and the diffuse term the full colour.
    glNormal3f(0, 0, 1);
    FullScreenQuad();
    LiOpenGLMaterialEndPass(rep);
    uint8_t rgba[4];
    m_gl.Pixel(32, 32, rgba);
    // Red is 0.5 x 1.2 = 0.6, or 153 of 255; green is 0.3, or 76.5; blue is 0.15, or 38.25. The
    // tolerance of 1.5 leaves room for rounding either way.
    const double want[3] = {0.5 * 1.2, 0.25 * 1.2, 0.125 * 1.2};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rgba[i], want[i] * 255, 1.5) << i;
    LiOpenGLMaterialDestroy(rep);
}

TEST_F(MaterialRepTest, UniformOpacityScalesTheDiffuseColour)
{
    struct Case
    {
        const char *prototype;
        double opacity;
        double scale;
        bool transparent;
    };
    // The scale is 1 / opacity with the divisor kept at 0.000001 or above: 0.25 gives 4, while
    // 0.0000005 gives 1000000 and not 2000000. A negative opacity meets the same floor. An opacity
    // of 1e300 gives 1e-300, which is 0 once it is stored in a float.
    const Case cases[] = {{"test opacity", 0.0000005, 1000000, true},
                          {"test opacity", 0.25, 4, true},
                          {"test opacity", 0.5, 2, true},
                          {"test opacity", 1, 1, false},
                          {"test tint", 0.5, 2, true},
                          {"test tint", 1, 1, false},
                          // Opacities a float cannot hold keep alpha within 0..1.
                          {"test opacity", 1e300, 1e-300, false},
                          {"test opacity", -1e300, 1000000, true}};
    const Rgb c{0.5, 0.25, 0.125};
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.prototype) + " " + std::to_string(k.opacity));
        LtMaterial m = Material(c, "matte");
        // The opacity has to be set before the representation is created, because the build is
        // what reads it.
        Opacity(m, k.opacity, k.prototype);
        LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(m);
        ASSERT_NE(rep, nullptr);
        for (int i = 0; i < 3; ++i) {
            // The product is formed in double and rounded to float once, so the tiny and huge
            // scales do not overflow on the way.
            EXPECT_FLOAT_EQ(rep->diffuse[i], float(float(c[i]) * k.scale));
            EXPECT_FLOAT_EQ(rep->diffuse_unscaled[i], float(c[i]));
        }
        // The expected alpha is the opacity limited to 0..1, so 1e300 gives 1 and -1e300 gives 0.
        EXPECT_FLOAT_EQ(rep->diffuse[3], float(std::fmin(std::fmax(k.opacity, 0.0), 1.0)));
        EXPECT_FLOAT_EQ(rep->plain_colour[3], rep->diffuse[3]);
        // The unscaled copy keeps the colour as it was before the division, and its alpha stays 1
        // even for a transparent material.
        EXPECT_EQ(rep->diffuse_unscaled[3], 1.0f);
        EXPECT_EQ((rep->flags & kRlGLRepTransparent) != 0, k.transparent);
        LiOpenGLMaterialDestroy(rep);
    }
}

TEST_F(MaterialRepTest, StipplePatternsFollowTheOrderedDither)
{
    // The index is 16 x opacity cut to a whole number and kept within 0..16: 0.3 gives 4.8 and so
    // 4, 0.999 gives 15.98 and so 15, and 0.01 gives 0.16 and so 0.
    const struct
    {
        double opacity;
        LtInt32 index;
    } indices[] = {{1, 16},     {1.5, 16}, {0.5, 8}, {0.3, 4}, {0.999, 15},
                   {0.0625, 1}, {0.01, 0}, {0, 0},   {-2, 0}};
    for (const auto &k : indices)
        EXPECT_EQ(RlGLStippleIndex(k.opacity), k.index) << k.opacity;
    // Each threshold from 0 to 15 occurs once in the 4 x 4 cell. A pixel is set when its threshold
    // is below the index, so index 4 sets four pixels of sixteen, index 0 sets none and index 16
    // sets them all.
    const int dither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (LtInt32 index : {0, 4, 8, 16}) {
        unsigned char pattern[128];
        RlGLStipplePattern(index, pattern);
        int set = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // A row takes four bytes with its leftmost pixel in the highest bit: x = 9 is
                // found in byte 1 under the mask 0x40.
                const bool bit = pattern[y * 4 + x / 8] & (0x80 >> (x % 8));
                set += bit;
                ASSERT_EQ(bit, dither[y % 4][x % 4] < index) << index << " at " << x << ", " << y;
            }
        // The pattern has 32 x 32 = 1024 bits, so index 4 must set 256 of them.
        EXPECT_EQ(set, 1024 * index / 16);
    }
}

TEST_F(MaterialRepTest, HalfOpacityDrawsEveryOtherPixelOfTheDither)
{
    // Lighting is off so that the white material reaches the framebuffer as white and counts as
    // lit.
    s->lightingMode = 0;
    LtMaterial half = Material({1, 1, 1}, "matte");
    Opacity(half, 0.5);
    LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(half);
    ASSERT_NE(rep, nullptr);
    // The test depends on this mode, which draws transparency as stipple and not as blending, so
    // it stops here if the fixture sets up another one.
    ASSERT_EQ(s->materialRepMode, 4u);
    EXPECT_EQ(LiOpenGLMaterialIsBlend(rep), 0);
    ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    LiOpenGLMaterialBeginPass(rep, nullptr, 0, nullptr);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_STIPPLE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Opacity 0.5 is index 8. The pattern is read back from OpenGL, so this checks what the pass
    // loaded and not just what the helper computes.
    unsigned char got[128], want[128];
    glGetPolygonStipple(got);
    RlGLStipplePattern(8, want);
    EXPECT_EQ(std::memcmp(got, want, sizeof got), 0);
    // Clearing ignores the polygon stipple, so the whole buffer turns black although the pass is
    // already open.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    FullScreenQuad();
    LiOpenGLMaterialEndPass(rep);
    std::vector<bool> lit;
    EXPECT_EQ(LitPixels(&lit), 64 * 64 / 2);
    const int dither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The stipple is fixed to window coordinates and not to the quad, so the dither cell can be
    // looked up from the pixel position alone. The window of 64 holds two repeats of the pattern
    // in each direction.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(lit[y * 64 + x], dither[y % 4][x % 4] < 8) << x << ", " << y;

    // Opacity 1 is not transparent: no stipple, every pixel drawn.
    LtOpenGLMaterialRep *opaque = LiOpenGLMaterialCreate(Material({1, 1, 1}, "matte"));
    ASSERT_NE(opaque, nullptr);
    LiOpenGLMaterialGetNumPasses(opaque);
    LiOpenGLMaterialBeginPass(opaque, nullptr, 0, nullptr);
    // Checked after a stippled pass, so a stipple switch that stayed on would show here and in the
    // pixel count.
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_STIPPLE));
    glClear(GL_COLOR_BUFFER_BIT);
    FullScreenQuad();
    LiOpenGLMaterialEndPass(opaque);
    EXPECT_EQ(LitPixels(), 64 * 64);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    LiOpenGLMaterialDestroy(rep);
    LiOpenGLMaterialDestroy(opaque);
}

TEST_F(MaterialRepTest, BlendingByRepresentationModeAndDetailLevel)
{
    LtMaterial m = Material({1, 1, 1}, "matte");
    Opacity(m, 0.5);
    LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(m);
    ASSERT_NE(rep, nullptr);
    struct Case
    {
        LtNat32 mode, level;
        LtInt32 blend;
        bool blendOn, stippleOn;
    };
    const Case cases[] = {{2, 5, 1, true, false},  {3, 3, 1, true, false},  {5, 2, 1, true, false},
                          {1, 5, 0, false, true},  {4, 3, 0, false, true},  {0, 5, 0, false, false},
                          {2, 1, 0, false, false}, {2, 4, 0, false, false}, {2, 0, 0, false, false}};
    // One representation of opacity 0.5 serves every row. Modes 2, 3 and 5 blend, modes 1 and 4
    // stipple and mode 0 does neither; at detail levels 0, 1 and 4 it does not blend even in mode
    // 2.
    for (const Case &k : cases) {
        SCOPED_TRACE("mode " + std::to_string(k.mode) + " level " + std::to_string(k.level));
        // Both settings are changed after the build, so they must be looked at when the pass is
        // set up and not when the representation is made.
        s->materialRepMode = k.mode;
        s->materialDetail = k.level;
        EXPECT_EQ(LiOpenGLMaterialIsBlend(rep), k.blend);
        ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
        LiOpenGLMaterialBeginPass(rep, nullptr, 0, nullptr);
        // The reduced levels never enter the kind's pass set-up, so the
        // switches keep what the previous case left only there.
        if (k.level != 0 && k.level != 1 && k.level != 4) {
            EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, k.blendOn);
            EXPECT_EQ(glIsEnabled(GL_POLYGON_STIPPLE) == GL_TRUE, k.stippleOn);
        }
        LiOpenGLMaterialEndPass(rep);
    }
    LiOpenGLMaterialDestroy(rep);
}

TEST_F(MaterialRepTest, PlainDetailDrawsThePlainColourWithBlackSpecular)
{
    s->materialDetail = 1;
    LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(Material({0.8, 0.5, 0.25}, "plastic"));
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    // Asking for the number of passes already records the material as the current plain one,
    // before any pass begins.
    EXPECT_EQ(s->currentPlainMaterial, rep);
    // The plastic's own set-up would send its diffuse 0.75 C and grey specular.
    LiOpenGLMaterialBeginPass(rep, nullptr, 0, nullptr);
    ExpectColour(GlMaterial(GL_DIFFUSE).data(), {0.8f, 0.5f, 0.25f, 1}, "diffuse");
    ExpectColour(GlMaterial(GL_AMBIENT).data(), {0.8f, 0.5f, 0.25f, 1}, "ambient");
    ExpectColour(GlMaterial(GL_SPECULAR).data(), {0, 0, 0, 1}, "specular");
    // The plain path must not register the representation as the current full material, since its
    // full set-up has not been sent to OpenGL.
    EXPECT_NE(s->currentMaterialRep, rep);
    LiOpenGLMaterialEndPass(rep);

    // One-colour line drawing: every material in the edge colour, one pass.
    s->materialDetail = 5;
    s->drawStyle = 2;
    s->edgeColour[0] = 0.25f, s->edgeColour[1] = 0.5f, s->edgeColour[2] = 1;
    // The count is asked again after the settings changed, so that the following pass is set up
    // for the new drawing style. The edge colour then arrives as emission, which does not depend
    // on any light.
    EXPECT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    LiOpenGLMaterialBeginPass(rep, nullptr, 0, nullptr);
    ExpectColour(GlMaterial(GL_EMISSION).data(), {0.25f, 0.5f, 1, 1}, "emission");
    LiOpenGLMaterialEndPass(rep);
    LiOpenGLMaterialDestroy(rep);
}

TEST_F(MaterialRepTest, NullHandlesDoNothing)
{
    EXPECT_EQ(LiOpenGLMaterialCreate(nullptr), nullptr);
    EXPECT_EQ(LiOpenGLMaterialDestroy(nullptr), 0u);
    // A count of 0 means that a caller looping over the passes does not enter the loop for a null
    // handle.
    EXPECT_EQ(LiOpenGLMaterialGetNumPasses(nullptr), 0);
    EXPECT_EQ(LiOpenGLMaterialBeginPass(nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(LiOpenGLMaterialEndPass(nullptr), 0u);
    EXPECT_EQ(LiOpenGLMaterialIsBlend(nullptr), 0);
    EXPECT_EQ(LiOpenGLMaterialRepInvalidate(nullptr, 0xFFFF), 0u);
    EXPECT_EQ(LiOpenGLMaterialInvalidate(nullptr, 0xFFFF), 0u);
}

TEST_F(MaterialRepTest, ChangeBitsMarkWhatIsRebuilt)
{
    struct Case
    {
        LtNat32 bits;
        LtInt32 valid;
        LtNat32 pending;
    };
    // Without a generated program the displacement, texture-space and
    // displacement-argument bits are ignored.
    const Case cases[] = {{0x0001, 0, 0},    {0x0002, 0, 0},    {0x0008, 0, 0},    {0x1000, 0, 0},
                          {0x4000, 0, 0},    {0x0010, 1, 0},    {0x0200, 1, 0},    {0x0020, 1, 0x01},
                          {0x0040, 1, 0x02}, {0x0100, 1, 0x08}, {0x2000, 1, 0x20}, {0x8000, 1, 0x40},
                          {0x0060, 1, 0x03}};
    LtMaterial m = Material({0.8, 0.5, 0.25}, "plastic");
    LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(m);
    ASSERT_NE(rep, nullptr);
    // The rows share one representation, and the rebuild at the end of each turn gives the next
    // row its starting state of valid 1 and nothing pending. Combined bits add up: 0x0060 is
    // 0x0020 with 0x0040 and leaves 0x01 with 0x02, which is 0x03.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.bits);
        EXPECT_EQ(LiOpenGLMaterialRepInvalidate(rep, k.bits), 0u);
        EXPECT_EQ(rep->valid, k.valid);
        EXPECT_EQ(rep->pending_updates, k.pending);
        // The next use rebuilds it in place from the same material.
        LtOpenGLMaterialRep *before = rep;
        // A representation that is marked invalid or has pending updates is brought up to date
        // here, which is why a host asks for the passes before it begins one.
        EXPECT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
        EXPECT_EQ(rep, before);
        EXPECT_EQ(rep->valid, 1);
        EXPECT_EQ(rep->pending_updates, 0u);
        EXPECT_EQ(rep->material, m);
    }
    // A changed argument shows after the rebuild.
    LtData roughness = Real(0.5);
    // Class 0x50002 is the reflectance shader of the material. The change is announced with bit
    // 0x0100, the one that left 0x08 pending in the table above.
    ASSERT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50002), "roughness", &roughness), 0u);
    LiOpenGLMaterialRepInvalidate(rep, 0x0100);
    LiOpenGLMaterialGetNumPasses(rep);
    // The new roughness gives 1 / 0.5 = 2.
    EXPECT_FLOAT_EQ(rep->shininess, 2);
    LiOpenGLMaterialDestroy(rep);
}

TEST_F(MaterialRepTest, ScaleOnlyChangesAdjustTheTextureMatrix)
{
    LtMaterial m = Material({0.8, 0.5, 0.25}, "matte");
    Opacity(m, 1);
    LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(m);
    ASSERT_NE(rep, nullptr);
    // Sets the scale of the colour shader (0x50001) and of the transparency shader (0x50003)
    // without telling the representation, so each step below chooses for itself which change bits
    // to send.
    auto scales = [m](double c, double t) {
        LtData d = Real(c);
        EXPECT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50001), "scale", &d), 0u);
        d = Real(t);
        EXPECT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50003), "scale", &d), 0u);
    };
    // A layer baked at colour and transparency scale 1 (as the texture
    // baking leaves it).
    auto *layer = static_cast<RlGLMaterialLayer *>(LiAllocate(sizeof(RlGLMaterialLayer)));
    // The layer comes from the kit's allocator and not from the stack or new, because destroying
    // the representation releases it together with the others in the list.
    ASSERT_NE(layer, nullptr);
    *layer = {};
    layer->colour_bake_scale = layer->transparency_bake_scale = 1;
    layer->colour_scale = layer->transparency_scale = layer->matrix_scale = 1;
    // In front of the layer the build made, which the release frees too.
    layer->next = rep->layers;
    rep->layers = layer;

    // Both scales doubled together: still valid, the matrix scale halves.
    scales(2, 2);
    // 0x0C00 announces both changes in one call: 0x0400 for the colour and 0x0800 for the
    // transparency. Sent one at a time they would not show that the two scales still match.
    EXPECT_EQ(LiOpenGLMaterialRepInvalidate(rep, 0x0C00), 0u);
    EXPECT_EQ(rep->valid, 1);
    // The matrix scale is the baked scale divided by the current one, 1 / 2.
    EXPECT_DOUBLE_EQ(layer->matrix_scale, 0.5);
    EXPECT_EQ(layer->colour_scale, 2);
    EXPECT_EQ(layer->transparency_scale, 2);
    EXPECT_EQ(rep->pending_updates, 0u);
    // By 2 and by 2.1: the baked images no longer match; rebuilt at next use.
    scales(4, 4.2);
    EXPECT_EQ(LiOpenGLMaterialRepInvalidate(rep, 0x0C00), 0u);
    EXPECT_EQ(rep->valid, 0);
    // Set back by hand and not through a rebuild, so the layer made above stays in place for the
    // next step.
    rep->valid = 1;
    // Only one of the two bits while both were baked: invalid as well.
    scales(4, 4);
    EXPECT_EQ(LiOpenGLMaterialRepInvalidate(rep, 0x0400), 0u);
    EXPECT_EQ(rep->valid, 0);
    rep->valid = 1;
    // Only the colour baked: its new scale is taken, the bit is kept.
    layer->transparency_bake_scale = -1;
    scales(8, 4);
    // The value -1 in the transparency's bake scale stands for no baked transparency, so a change
    // of the colour alone can be taken over without making the representation invalid.
    EXPECT_EQ(LiOpenGLMaterialRepInvalidate(rep, 0x0400), 0u);
    EXPECT_EQ(rep->valid, 1);
    EXPECT_EQ(layer->colour_bake_scale, 8);
    // 1 / 8: a colour on its own is treated as baked at its current scale.
    EXPECT_DOUBLE_EQ(layer->matrix_scale, 0.125);
    EXPECT_EQ(rep->pending_updates, 0x01u);
    LiOpenGLMaterialDestroy(rep);
}

TEST_F(MaterialRepTest, TheCacheCountsUsersAndDropsUnusedRepresentations)
{
    LtMaterial m = Material({0.8, 0.5, 0.25}, "matte");
    LtOpenGLMaterialRep *first = nullptr, *second = nullptr;
    // The pointer goes in as null and comes back filled, and the representation gains a user. The
    // second call with another null pointer finds the same entry and brings the count to 2.
    ASSERT_EQ(RlGLMaterialRepGet(m, &first), 0u);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(RlGLMaterialRepGet(m, &second), 0u);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->references, 2);
    // In use: an invalidation marks it; the next look-up rebuilds it.
    EXPECT_EQ(LiOpenGLMaterialInvalidate(m, 0x0001), 0u);
    EXPECT_EQ(first->valid, 0);
    // This pointer already holds the representation when it goes in, so the look-up is expected to
    // rebuild it without counting a further user.
    LtOpenGLMaterialRep *again = first;
    ASSERT_EQ(RlGLMaterialRepGet(m, &again), 0u);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->valid, 1);
    EXPECT_EQ(first->references, 2);
    // Unused: the invalidation removes (destroys) it.
    first->references = 0;
    // With no users left the entry is destroyed here, so first is dangling from now on and the
    // next line asks the cache and does not read through it.
    EXPECT_EQ(LiOpenGLMaterialInvalidate(m, 0x0001), 0u);
    EXPECT_EQ(RlOpenGLCacheFind(s->materialCache, m), nullptr);
    // Detail level 0 answers at once and leaves the pointer alone.
    s->materialDetail = 0;
    LtOpenGLMaterialRep *untouched = nullptr;
    EXPECT_EQ(RlGLMaterialRepGet(m, &untouched), 0u);
    EXPECT_EQ(untouched, nullptr);
}

TEST_F(MaterialRepTest, AFailedBuildFallsBackToTheDefaultMaterial)
{
    LtMaterial m = Material({0.8, 0.5, 0.25}, "plastic");
    Opacity(m, 0.5, "test broken");
    // The transparency cannot be evaluated: its own entry fails, and the
    // shading services' evaluation (when linked) has no shade context to
    // evaluate at. The host's own representation is refused (it simplifies
    // and retries).
    LtShadeContext shade = s->shadeContext;
    s->shadeContext = nullptr;
    EXPECT_EQ(LiOpenGLMaterialCreate(m), nullptr);
    // The kit's own drawing gets the default material's representation,
    // still filed under the requested material.
    LtOpenGLMaterialRep *rep = nullptr;
    // The status is kept and tested after the shade context is back: an ASSERT on this line would
    // leave the test with the session still lacking its context.
    const LtStatus got = RlGLMaterialRepGet(m, &rep);
    s->shadeContext = shade;
    ASSERT_EQ(got, 0u);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->material, m);
    EXPECT_EQ(rep->valid, 1);
    // The requested material has an opacity of 0.5, so the missing transparency flag shows that
    // the default material was built in its place.
    EXPECT_EQ(rep->flags & kRlGLRepTransparent, 0u);
    EXPECT_EQ(RlOpenGLCacheFind(s->materialCache, m), rep);
}

TEST_F(MaterialRepTest, ASecondContextRebuildsTheRepresentation)
{
    LtMaterial m = Material({0.8, 0.5, 0.25}, "plastic");
    LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(m);
    ASSERT_NE(rep, nullptr);
    const LtInt32 first = rep->context_id;
    EXPECT_EQ(first, LiOGLDrvContextGetCurrentID());
    LtOpenGLMaterialRep *cached = nullptr;
    // Two representations of one material now exist: the one created for the host, which this test
    // destroys, and the one in the cache, which it leaves to the cache.
    ASSERT_EQ(RlGLMaterialRepGet(m, &cached), 0u);
    ASSERT_EQ(cached->context_id, first);

    GlTestContext other;
    std::string reason;
    ASSERT_TRUE(other.Create(64, 64, &reason)) << reason;
    const LtInt32 second = LiOGLDrvContextGetCurrentID();
    // The rest of the test means nothing if both contexts have the same number, because a change
    // of context is noticed by comparing it.
    ASSERT_NE(second, first);
    // The kit's own drawing and the host's representation both notice.
    LtOpenGLMaterialRep *before = cached;
    ASSERT_EQ(RlGLMaterialRepGet(m, &cached), 0u);
    // The rebuild happens inside the existing object, so pointers that others hold to it stay
    // valid.
    EXPECT_EQ(cached, before);
    EXPECT_EQ(cached->context_id, second);
    EXPECT_EQ(cached->valid, 1);
    EXPECT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    EXPECT_EQ(rep->context_id, second);
    EXPECT_EQ(rep->valid, 1);
    LiOpenGLMaterialBeginPass(rep, nullptr, 0, nullptr);
    std::array<float, 4> diffuse = GlMaterial(GL_DIFFUSE);
    EXPECT_FLOAT_EQ(diffuse[0], rep->diffuse[0]);
    LiOpenGLMaterialEndPass(rep);
    other.Destroy();
    // Destroying the second context leaves the first one to be made current by hand, and the calls
    // below need a current context.
    ASSERT_TRUE(m_gl.MakeCurrent());
    EXPECT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    // Going back counts as a change of context too: the representation is built again and carries
    // the first number when it is destroyed.
    EXPECT_EQ(rep->context_id, first);
    LiOpenGLMaterialDestroy(rep);
}

} // namespace

// Backgrounds drawn into the test's framebuffer: the clear bits, each kind
// by its shader's name with the drawing modes, the tiled image at its own
// pixel size, the scaled image against ImageMagick's resize of the same
// picture, rotations, brightness over several texture units, the texture
// sizes and their caps, invalidation through delegating backgrounds, and
// image files that are no regular files.
#include "cl_bgnds.h"
#include "ImagePng.h"
#include "OpenGLFixture.h"
#include "lidriver.h"
#include "lishlite.h"
#include "lishslte.h"
#include "og_bgnd.h"
#include "og_lmcall.h"
#include "sh_tone.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

using Rgb = std::array<int, 3>;

// Starts from a zeroed LtData, so the fields of the value union and of the record that are not set
// here hold zero. Components run from 0 to 1, and the tests compare them with pixels of 0 to 255:
// 0.5 is 127.5 and shows as about 128.
LtData Colour(double r, double g, double b)
{
    LtData d{};
    d.type = LtTypeColour;
    d.value.v[0] = r, d.value.v[1] = g, d.value.v[2] = b;
    return d;
}

LtData Real(double v)
{
    return RlDataReal(v, LtTypeFloat);
}

// A value of an enumeration argument ("aspect mode", "rotation").
LtData Choice(LtNat32 v)
{
    return RlDataNat32(v, LtTypeEnum);
}

// The type tag is the caller's, because one setter serves two uses: shader arguments are given
// with type 52, images with LtTypeGenericPtr. The pointer is stored as it is and ownership does
// not move.
LtData Pointer(LtNat32 type, void *p)
{
    LtData d{};
    d.type = type;
    d.value.ptr = p;
    return d;
}

// Holds the caller's pointer and no copy of the characters, so the string must live at least until
// the argument has been set and used.
LtData Text(const char *text)
{
    LtData d{};
    d.type = LtTypeString;
    d.value.str = text;
    return d;
}

// Owns what the tests create: Background() and Image() record each handle, and TearDown destroys
// them, so a test may leave early through an ASSERT without leaking. Tests change the renderer's
// state through s before they call LiOpenGLBackgroundSet.
class BackgroundTest : public OpenGLDrawTest
{
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be asked for here. Returning early leaves s null and m_folder empty, and TearDown
        // tests for both.
        OpenGLDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The standard set's backgrounds, and stand-ins of those it has
        // not got yet.
        struct Made
        {
            const char *name;
            LtStatus (*constructor)();
        };
        // A prototype that is already found by name is left alone, so its constructor is not run a
        // second time when another test of the same process sets up.
        for (const Made &m :
             {Made{"plain", rls_plain_background}, Made{"graduated", rls_graduated_background},
              Made{"image", rls_image_background}, Made{"none", rls_none_background},
              Made{"two planes", rls_two_planes_background}, Made{"ray cube", rls_ray_cube_background},
              Made{"environment", rls_environment_background}, Made{"mixed", rls_mixed_background},
              Made{"clouds", rls_clouds_background}, Made{"scaled image", rls_scaled_image_background}})
            if (!LiShaderPrototypeFindFromName(0x50007, m.name)) {
                ASSERT_EQ(m.constructor(), 0u) << m.name;
            }
        s = RlOpenGLStateGet();
        ASSERT_EQ(RlOpenGLContextCurrentSelect(), 0u);
        ASSERT_NE(s->current, nullptr);
        m_folder = (std::filesystem::temp_directory_path() / "ogl-background-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why the name is kept in a
        // writable string; afterwards m_folder holds the name of the real folder.
        ASSERT_NE(mkdtemp(m_folder.data()), nullptr);
    }
    void TearDown() override
    {
        // The order matters. Cache records are looked up by shader handle, so they go while the
        // shaders still exist; shaders go before images, because their "image" arguments point at
        // them; the base comes last, since clearing the cache belongs before the fixture's context
        // is taken down.
        if (s)
            RlOpenGLCacheClear(s->backgroundCache);
        for (LtShader shader : m_shaders)
            LiShaderDestroy(shader);
        for (LtImage image : m_images)
            LiImageDestroy(image);
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
        OpenGLDrawTest::TearDown();
    }

    LtShader Background(const char *name)
    {
        // Uses EXPECT and not ASSERT, because a fatal assertion can return from void functions
        // only. A failed creation is therefore reported and the test goes on with a null handle.
        LtShader shader = LiShaderCreate(0x50007, name);
        EXPECT_NE(shader, nullptr) << name;
        m_shaders.push_back(shader);
        return shader;
    }
    static void SetArg(LtShader shader, const char *name, const LtData &value)
    {
        // A failure here leaves SetArg, not the test that called it; the test carries on with the
        // argument unset. The address of a temporary is enough, as it lives until the call has
        // returned.
        ASSERT_EQ(LiShaderSetArg(shader, name, &value), 0u) << name;
    }
    // Builds a picture by asking colour(x, y) for each pixel, row 0 first. The size and depth are
    // set before LiImageAllocateData, which needs them, and rows are then addressed through
    // stride, because a row may be longer than width * 3 bytes. The fixture keeps the image.
    template <class F>
    LtImage Image(LtNat32 width, LtNat32 height, F colour)
    {
        LtImage image = LiImageCreate();
        image->width = width;
        image->height = height;
        image->depth = 24;
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        for (LtNat32 y = 0; y < height; ++y)
            for (LtNat32 x = 0; x < width; ++x) {
                const Rgb c = colour(x, y);
                for (int k = 0; k < 3; ++k)
                    image->data[y * image->stride + x * 3 + k] = static_cast<unsigned char>(c[k]);
            }
        m_images.push_back(image);
        return image;
    }
    // Hands the fixture an image that was made elsewhere, such as one read from a file, so that
    // TearDown destroys it with the others.
    void Keep(LtImage image) { m_images.push_back(image); }
    // The pixel at x from the left and y from the top.
    Rgb At(int x, int y) const
    {
        uint8_t p[4];
        // OpenGL counts rows from the bottom, so y is turned round: in a framebuffer 480 high, y =
        // 0 reads row 479 and y = 479 reads row 0. The fourth byte, alpha, is dropped.
        m_gl.Pixel(x, m_gl.Height() - 1 - y, p);
        return {p[0], p[1], p[2]};
    }
    // The framebuffer as a kit image, first row at the top.
    LtImage Screen()
    {
        // Reads pixel by pixel through At, which also does the vertical flip; at 400 x 400 that is
        // 160,000 reads. The result belongs to the fixture, so callers must not destroy it.
        return Image(static_cast<LtNat32>(m_gl.Width()), static_cast<LtNat32>(m_gl.Height()),
                     [&](LtNat32 x, LtNat32 y) { return At(static_cast<int>(x), static_cast<int>(y)); });
    }
    // Writes the framebuffer where TK_TEST_PICTURES names, to look at.
    void Picture(const std::string &name)
    {
        // Does nothing when the variable is unset. The result of the write is ignored, so a folder
        // that cannot be written to does not fail a test.
        if (const char *folder = std::getenv("TK_TEST_PICTURES"))
            ImagePngWrite(Screen(), (std::string(folder) + "/" + name + ".png").c_str());
    }
    // Gives null when the shader has no record, which is how tests see that a texture was dropped
    // or not made. The record stays the cache's: look it up again after a call that may replace
    // it.
    RlGLBackgroundTexture *Cached(LtShader shader)
    {
        return static_cast<RlGLBackgroundTexture *>(RlOpenGLCacheFind(s->backgroundCache, shader));
    }
    // Asks for level 0, the full size. It leaves no texture bound, so a caller that needs its own
    // binding must bind again afterwards.
    static std::array<GLint, 2> TextureSize(GLuint texture)
    {
        std::array<GLint, 2> size{};
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size[0]);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size[1]);
        glBindTexture(GL_TEXTURE_2D, 0);
        return size;
    }

    // Stays null when SetUp ends early.
    RlOpenGLState *s = nullptr;
    std::string m_folder;

private:
    std::vector<LtShader> m_shaders;
    std::vector<LtImage> m_images;
};

// Three levels of 255 either way leave room for rounding and interpolation, while the colours told
// apart in these tests lie much further from each other.
void ExpectNear(const Rgb &got, const Rgb &want, const std::string &what)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[k], 3) << what << " channel " << k;
}

// Before each row the framebuffer gets a known colour and depth, then one call draws the
// background, so whatever differs afterwards is that call's work.
TEST_F(BackgroundTest, EveryKindClearsOrDrawsAsItsModeSays)
{
    // The status and the pixels are checked separately, because a call may report a failure and
    // still have to leave the default colour on the screen, as the rows with status 2 and 256
    // expect.
    struct Case
    {
        const char *what;
        LtNat32 clear, mode;
        // A function and not a handle, so that each row's shader is created when its turn comes.
        std::function<LtShader()> make;
        LtStatus status;
        Rgb top, bottom;
        float depth;
    };
    // Green is the default colour here and no row's shader is given it, so a green pixel means
    // that the background itself was not drawn.
    s->clearColour[0] = 0, s->clearColour[1] = 1, s->clearColour[2] = 0;
    LtImage picture = Image(8, 8, [](LtNat32, LtNat32) { return Rgb{255, 255, 255}; });
    auto plain = [&](double r, double g, double b) {
        LtShader shader = Background("plain");
        SetArg(shader, "colour", Colour(r, g, b));
        return shader;
    };
    auto graduated = [&]() {
        LtShader shader = Background("graduated");
        SetArg(shader, "top colour", Colour(1, 0, 0));
        SetArg(shader, "bottom colour", Colour(0, 0, 1));
        return shader;
    };
    auto image = [&](const char *name, LtImage source) {
        LtShader shader = Background(name);
        SetArg(shader, "image", Pointer(LtTypeGenericPtr, source));
        return shader;
    };
    // Clouds of one colour: that colour wherever the noise is.
    auto clouds = [&](double b) {
        LtShader shader = Background("clouds");
        SetArg(shader, "background colour", Colour(0, 0, b));
        SetArg(shader, "clouds colour", Colour(0, 0, b));
        return shader;
    };
    // kept is the colour the loop clears to before each call; finding it afterwards means that the
    // call did not touch the colour buffer.
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0}, black{0, 0, 0}, white{255, 255, 255},
        kept{128, 64, 32};
    // A depth of 0.25 is the loop's own value left in place, 1 is a cleared one. The graduated
    // mean is ((1,0,0) + (0,0,1)) / 2, or 128, 0, 128. Shaded top to bottom, the corner pixels are
    // 251 and 4 instead of 255 and 0, because a pixel's centre lies half a row inside the edge.
    const Case cases[] = {
        {"clear bits 0 keep the last frame and its depth", 0, 4, [&] { return plain(0, 0, 1); }, 0, kept,
         kept, 0.25f},
        {"bit 0 alone keeps the depth", 1, 4, [&] { return plain(0, 0, 1); }, 0, blue, blue, 0.25f},
        {"plain", 3, 4, [&] { return plain(0, 0, 1); }, 0, blue, blue, 1},
        {"graduated in mode 0 clears to the mean", 3, 0, graduated, 0, {128, 0, 128}, {128, 0, 128}, 1},
        {"graduated in mode 3 clears to the mean", 3, 3, graduated, 0, {128, 0, 128}, {128, 0, 128}, 1},
        {"graduated in mode 4 shades top to bottom", 3, 4, graduated, 0, {251, 0, 4}, {4, 0, 251}, 1},
        {"none", 3, 4, [&] { return Background("none"); }, 0, black, black, 1},
        {"two planes draw their front shader", 3, 4,
         [&] {
             // The inner plain shader is set to red, which is neither the default colour nor the
             // kept one, so red on the screen must have come through the delegate.
             LtShader shader = Background("two planes");
             SetArg(shader, "front shader", Pointer(52, plain(1, 0, 0)));
             return shader;
         },
         0, red, red, 1},
        {"two planes without a front shader", 3, 4, [&] { return Background("two planes"); }, 0, green, green,
         1},
        {"no background", 3, 4, [] { return LtShader(nullptr); }, 0, green, green, 1},
        {"image without an image", 3, 4, [&] { return Background("image"); }, 0, green, green, 1},
        {"scaled image without an image", 3, 4, [&] { return Background("scaled image"); }, 2, green, green,
         1},
        {"image in mode 0 is not drawn", 3, 0, [&] { return image("image", picture); }, 0, green, green, 1},
        {"image in mode 4", 3, 4, [&] { return image("image", picture); }, 0, white, white, 1},
        {"scaled image in mode 3 is not drawn", 3, 3, [&] { return image("scaled image", picture); }, 0,
         green, green, 1},
        {"a baked background in mode 4", 3, 4, [&] { return clouds(0.5); }, 0, {0, 0, 128}, {0, 0, 128}, 1},
        {"a baked background in mode 0", 3, 0, [&] { return clouds(0.5); }, 0, green, green, 1},
        {"a background that cannot be baked", 3, 4, [&] { return Background("mixed"); }, 256, green, green,
         1},
        {"an environment without an environment map", 3, 4, [&] { return Background("environment"); }, 0,
         green, green, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        s->backgroundClear = c.clear;
        s->backgroundMode = c.mode;
        // May be null, in the row without a background. LiOpenGLBackgroundSet then falls back on
        // the scene's background, so that row relies on the scene having none.
        LtShader shader = c.make();
        glClearColor(128 / 255.f, 64 / 255.f, 32 / 255.f, 1);
        glClearDepth(0.25);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The clear depth is lasting OpenGL state. Left at 0.25, a later clear that uses the
        // current value would write 0.25 again, and a cleared buffer would look like a kept one.
        glClearDepth(1);
        EXPECT_EQ(LiOpenGLBackgroundSet(shader), c.status);
        ExpectNear(At(0, 0), c.top, "top");
        // The two corners are diagonal opposites, so a background that covers just a part of the
        // screen, or shades in the wrong direction, fails at one of them.
        ExpectNear(At(m_gl.Width() - 1, m_gl.Height() - 1), c.bottom, "bottom");
        float depth = 0;
        // Read after drawing too, so the rows that draw an image also check that the depth is
        // still 1 and that later geometry is not hidden behind the background.
        glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_FLOAT_EQ(depth, c.depth);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        Picture(std::string("kind-") + c.what);
    }
}

// The clouds, baked, spread their noise over the screen: each pixel mixes
// the clouds colour (1, 1, 0) towards the sky (0, 0, 1) by its own T, so
// red equals green and red plus blue is full, with T varying across it.
TEST_F(BackgroundTest, BakedCloudsSpreadTheirNoiseAcrossTheScreen)
{
    s->backgroundClear = 3;
    s->backgroundMode = 4;
    LtShader shader = Background("clouds");
    SetArg(shader, "background colour", Colour(0, 0, 1));
    SetArg(shader, "clouds colour", Colour(1, 1, 0));
    SetArg(shader, "scale", Real(0.5));
    ASSERT_EQ(LiOpenGLBackgroundSet(shader), 0u);
    // Start at the opposite ends of the range, so the first sample replaces both.
    int lowest = 255, highest = 0;
    for (int y = 0; y < m_gl.Height(); y += 3)
        for (int x = 0; x < m_gl.Width(); x += 3) {
            const Rgb p = At(x, y);
            // Red and green have the same source values and may differ by one level of rounding;
            // red and blue are rounded separately, so their sum gets two. A pixel of 64, 64, 191
            // passes: 64 + 191 = 255.
            ASSERT_NEAR(p[0], p[1], 1) << x << " " << y;
            ASSERT_NEAR(p[0] + p[2], 255, 2) << x << " " << y;
            lowest = std::min<int>(lowest, p[2]);
            highest = std::max<int>(highest, p[2]);
        }
    // A single flat colour would satisfy the mixing checks above; the spread of more than 20
    // levels of blue is what shows that the noise is there.
    EXPECT_GT(highest - lowest, 20);
    Picture("baked-clouds");
}

TEST_F(BackgroundTest, NoShaderGivenMeansTheScenesBackground)
{
    LtShader plain = Background("plain");
    SetArg(plain, "colour", Colour(1, 1, 0));
    // The scene now refers to a shader that TearDown will destroy, so the background has to be set
    // back to null before the test ends, as it is further down.
    ASSERT_EQ(LiBackgroundSet(plain), 0u);
    // Blue as the default colour makes the two outcomes distinct: yellow can come from the scene's
    // shader alone, blue from the fallback.
    s->clearColour[0] = 0, s->clearColour[1] = 0, s->clearColour[2] = 1;
    EXPECT_EQ(LiOpenGLBackgroundSet(nullptr), 0u);
    ExpectNear(At(7, 7), {255, 255, 0}, "the scene's");
    // Without a scene background, the default colour.
    EXPECT_EQ(LiBackgroundSet(nullptr), 0u);
    EXPECT_EQ(LiOpenGLBackgroundSet(nullptr), 0u);
    ExpectNear(At(7, 7), {0, 0, 255}, "the default colour");
}

TEST_F(BackgroundTest, AShadowLookupClearsTheStencilEvenWithTheBackgroundOff)
{
    // With shadows looked up in a context with stencil bits, the stencil
    // is cleared (to 0) whatever the clear bits; the colour is kept.
    struct Case
    {
        LtBoolean active;
        LtInt32 stencilBits;
        GLint stencil;
    };
    // The loop overwrites this field of the context's record to play a context without stencil
    // bits. The real framebuffer is unchanged, so the stencil can still be read in that row. The
    // value is put back at the end.
    const LtInt32 bits = s->current->stencilBits;
    s->backgroundClear = 0;
    // Clearing needs both conditions: active with 8 bits gives 0, while inactive, or active with 0
    // bits, leaves the 5 written before the call.
    for (const Case &c : {Case{1, 8, 0}, Case{0, 8, 5}, Case{1, 0, 5}}) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << ", stencil bits " << c.stencilBits);
        s->shadowLookup.active = c.active;
        s->current->stencilBits = c.stencilBits;
        glClearColor(0.5f, 0.25f, 0, 1);
        glClearStencil(5);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // Put back to 0 so that a clear in the call under test cannot write the 5 again and pass
        // for no clear.
        glClearStencil(0);
        EXPECT_EQ(LiOpenGLBackgroundSet(nullptr), 0u);
        // Neither of the two expected values, so a read that writes nothing is noticed.
        GLint stencil = -1;
        glReadPixels(3, 3, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
        EXPECT_EQ(stencil, c.stencil);
        ExpectNear(At(3, 3), {128, 64, 0}, "kept");
    }
    s->shadowLookup.active = 0;
    s->current->stencilBits = bits;
}

TEST_F(BackgroundTest, RotationsAreMatchedWithATolerance)
{
    struct Case
    {
        double rotation;
        LtInt32 taken;
    };
    // Negative angles count as a full turn more: -270 is 90 and -90 is 270. -180.1 becomes 179.9,
    // still near enough to be taken as 180, while 89 is too far from 90 and gives 0. Angles that
    // match no quarter turn give 0, and so do NaN and infinity.
    const Case cases[] = {{90.0004, 90}, {45, 0},    {90, 90}, {-270, 90}, {180, 180}, {-180.1, 180},
                          {270, 270},    {-90, 270}, {0, 0},   {89, 0},    {NAN, 0},   {INFINITY, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(RlGLScaledImageRotation(c.rotation), c.taken) << c.rotation;
}

// A delegating background has no texture of its own: the texture is cached under the delegate's
// handle. Invalidating the outer shader must therefore follow the same argument that drawing
// follows, or the old picture would stay.
TEST_F(BackgroundTest, DroppingADelegatingBackgroundDropsItsDelegatesTexture)
{
    s->backgroundMode = 4;
    LtShader image = Background("image");
    LtImage nine = Image(4, 4, [](LtNat32, LtNat32) { return Rgb{9, 9, 9}; });
    SetArg(image, "image", Pointer(LtTypeGenericPtr, nine));
    struct Case
    {
        const char *kind, *delegate;
    };
    for (const Case &c : {Case{"two planes", "front shader"}, Case{"ray cube", "primary shader"}}) {
        SCOPED_TRACE(c.kind);
        LtShader front = Background(c.kind);
        SetArg(front, c.delegate, Pointer(52, image));
        ASSERT_EQ(LiOpenGLBackgroundSet(front), 0u);
        ExpectNear(At(1, 1), {9, 9, 9}, "drawn by the delegate");
        // Makes sure there is a record to drop; without this the null check after the invalidation
        // would prove nothing.
        ASSERT_NE(Cached(image), nullptr);
        EXPECT_EQ(Cached(front), nullptr);
        EXPECT_EQ(RlGLBackgroundInvalidate(front), 0u);
        EXPECT_EQ(Cached(image), nullptr);
    }
    // Delegates naming each other end in the default colour.
    LtShader a = Background("two planes"), b = Background("ray cube");
    // a leads to b and b back to a, so both walks along the delegates, the one that draws and the
    // one that invalidates, must end by themselves. Red as the default colour differs from the 9,
    // 9, 9 left on the screen.
    SetArg(a, "front shader", Pointer(52, b));
    SetArg(b, "primary shader", Pointer(52, a));
    s->clearColour[0] = 1, s->clearColour[1] = 0, s->clearColour[2] = 0;
    EXPECT_EQ(LiOpenGLBackgroundSet(a), 0u);
    ExpectNear(At(1, 1), {255, 0, 0}, "a loop");
    EXPECT_EQ(RlGLBackgroundInvalidate(a), 0u);
    EXPECT_EQ(RlGLBackgroundInvalidate(nullptr), 2u);
    // Through the renderer's shader invalidation too.
    ASSERT_EQ(LiOpenGLBackgroundSet(image), 0u);
    ASSERT_NE(Cached(image), nullptr);
    EXPECT_EQ(LiOpenGLShaderInvalidate(image, 0), 0u);
    EXPECT_EQ(Cached(image), nullptr);
    // A texture made in another context is made again in this one.
    ASSERT_EQ(LiOpenGLBackgroundSet(image), 0u);
    RlGLBackgroundTexture *record = Cached(image);
    ASSERT_NE(record, nullptr);
    const LtInt32 own = record->context_id;
    const GLuint texture = record->texture;
    // Any id other than the context's own makes the record look as if it came from another
    // context. The next call must then make a new texture and store the real id again.
    record->context_id = own + 7;
    ASSERT_EQ(LiOpenGLBackgroundSet(image), 0u);
    // Looked up afresh, because the second call may have replaced the record that the old pointer
    // names.
    ASSERT_NE(Cached(image), nullptr);
    EXPECT_EQ(Cached(image)->context_id, own);
    // The first texture really belongs to this context, so the test deletes it by the name it
    // saved before the second call.
    glDeleteTextures(1, &texture);
}

// A quad's colour cannot go above 1, so brightness over 1 has to be built up by adding the texture
// again on further units. The unit count is lowered in the context's record to reach each case.
TEST_F(BackgroundTest, BrightnessAddsTheImageOnFurtherTextureUnits)
{
    if (!s->current->multitexture || !s->current->textureAdd)
        GTEST_SKIP() << "no multitexture with texture add";
    struct Case
    {
        LtInt32 units;
        double brightness;
        int value;
    };
    // A texel of 40: brightness 2.5 over three units adds it twice and
    // modulates it by 0.5 (100); over two units it adds once and the
    // quad's colour stops at 1 (80); below 1 only the quad's colour acts.
    const Case cases[] = {{3, 2.5, 100}, {2, 2.5, 80}, {8, 1, 40}, {8, 0.5, 20}, {1, 3, 40}};
    LtShader shader = Background("scaled image");
    // One flat colour, so that texture filtering cannot change the value being measured.
    SetArg(shader, "image", Pointer(LtTypeGenericPtr, Image(8, 8, [](LtNat32, LtNat32) {
                                        return Rgb{40, 40, 40};
                                    })));
    SetArg(shader, "aspect mode", Choice(0));
    s->backgroundMode = 1;
    const LtInt32 units = s->current->textureUnits;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " units, brightness " << c.brightness);
        // Never more units than the context really has; a larger number would make the drawing
        // address units that do not exist.
        s->current->textureUnits = std::min(c.units, units);
        SetArg(shader, "image brightness", Real(c.brightness));
        ASSERT_EQ(LiOpenGLBackgroundSet(shader), 0u);
        ExpectNear(At(10, 10), {c.value, c.value, c.value}, "pixel");
        GLint active = 0;
        // The active unit is lasting state. If it stayed on a further unit, the next glBindTexture
        // or glEnable elsewhere would act on that unit instead of the first.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, GL_TEXTURE0);
    }
    s->current->textureUnits = units;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BackgroundTest, AnImageFileThatIsNoRegularFileDrawsTheDefaultColour)
{
    // The file a document names is read through the kit's image reader,
    // which opens regular files only: a FIFO would wait for a writer for
    // ever, a folder or a device is no image.
    const std::string fifo = m_folder + "/pipe.png", folder = m_folder + "/folder.png";
    // Both names end in .png, so it is the kind of file, and not the ending, that must rule them
    // out.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    s->backgroundMode = 4;
    s->clearColour[0] = 0, s->clearColour[1] = 0, s->clearColour[2] = 1;
    struct Case
    {
        const char *kind;
        LtStatus status;
    };
    // The statuses are those of the same shaders with no image at all: 0 for "image" and 2 for
    // "scaled image". The screen shows the default colour in either case.
    for (const Case c : {Case{"image", 0}, Case{"scaled image", 2}})
        for (const std::string &name : {fifo, folder, std::string("/dev/zero")}) {
            SCOPED_TRACE(std::string(c.kind) + " " + name);
            LtShader shader = Background(c.kind);
            SetArg(shader, "file name", Text(name.c_str()));
            EXPECT_EQ(LiOpenGLBackgroundSet(shader), c.status);
            ExpectNear(At(3, 3), {0, 0, 255}, "pixel");
            // A failed read must not leave a record behind that a later call would take for a
            // finished texture.
            EXPECT_EQ(Cached(shader), nullptr);
        }
}

// 640 x 480 is no whole number of 100 x 50 tiles: 6.4 across and 9.6 down, so the test also covers
// tiles cut off at the right and the bottom.
class TiledBackgroundTest : public BackgroundTest
{
protected:
    int Width() const override { return 640; }
    int Height() const override { return 480; }
};

TEST_F(TiledBackgroundTest, AnImageRepeatsAtItsOwnPixelSize)
{
    // A 100 x 50 image of four blocks in a 640 x 480 viewport: 640 and 480
    // give 512 under a maximum of 512, and the screen is the same under the
    // default 256 or a context that takes no more than 128.
    const Rgb blocks[2][2] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}}};
    // The comparisons index the table as 0 or 1: pixel (70, 10) takes blocks[0][1], green. Four
    // different blocks show a swapped or mirrored axis.
    LtImage picture = Image(100, 50, [&](LtNat32 x, LtNat32 y) { return blocks[y >= 25][x >= 50]; });
    struct Case
    {
        LtNat32 maxBackground;
        LtInt32 contextLimit; // 0: the context's own
        GLint size;
    };
    const LtInt32 ownLimit = s->current->textureSizeLimit;
    s->backgroundMode = 1;
    // The texture's side is held by the smaller of the two caps: 512 and 128 give 128.
    for (const Case &c : {Case{512, 0, 512}, Case{256, 0, 256}, Case{512, 128, 128}}) {
        SCOPED_TRACE(testing::Message() << "maximum " << c.maxBackground << ", context " << c.contextLimit);
        s->maxBackgroundSize = c.maxBackground;
        s->current->textureSizeLimit = c.contextLimit ? c.contextLimit : ownLimit;
        // A new shader for each row has no cached texture yet, so its size comes from this row's
        // caps.
        LtShader shader = Background("image");
        SetArg(shader, "image", Pointer(LtTypeGenericPtr, picture));
        ASSERT_EQ(LiOpenGLBackgroundSet(shader), 0u);
        RlGLBackgroundTexture *record = Cached(shader);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(TextureSize(record->texture), (std::array<GLint, 2>{c.size, c.size}));
        // The record keeps the size of the source picture, not that of the texture, whatever the
        // caps were.
        EXPECT_EQ(record->image_width, 100u);
        EXPECT_EQ(record->image_height, 50u);
        for (int ty = 0; ty < 10; ++ty)
            for (int tx = 0; tx < 7; ++tx)
                for (int by = 0; by < 2; ++by)
                    for (int bx = 0; bx < 2; ++bx) {
                        // The middle of a block, away from the borders where filtering mixes
                        // neighbours, so the colours can be compared exactly. The seventh tile
                        // shows the limit: tx = 6 gives x = 625, which is tested, and 675, which
                        // lies outside and is skipped.
                        const int x = tx * 100 + bx * 50 + 25, y = ty * 50 + by * 25 + 12;
                        if (x < 640 && y < 480) {
                            ASSERT_EQ(At(x, y), blocks[by][bx]) << x << ", " << y;
                        }
                    }
        Picture("tiled-" + std::to_string(c.size));
    }
    s->current->textureSizeLimit = ownLimit;
}

// Compares drawings with ImageMagick's output through the command line. The viewport is square, so
// a picture twice as wide as high needs bars or cropping.
class ScaledBackgroundTest : public BackgroundTest
{
protected:
    int Width() const override { return 400; }
    int Height() const override { return 400; }

    // Runs a command line; its exit status.
    static int Run(const std::string &command) { return std::system(command.c_str()); }
    // ImageMagick's normalised RMSE of two pictures, or -1.
    static double NormalisedRmse(const std::string &a, const std::string &b, const std::string &out)
    {
        // compare writes the metric to its error stream, so that is what goes to the file; null:
        // throws the difference picture away. The exit status is ignored, since compare also
        // reports a difference between pictures through it.
        Run("compare -metric RMSE '" + a + "' '" + b + "' null: 2> '" + out + "'");
        std::ifstream in(out);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The output has the form "1234.5 (0.0188)": the absolute error first, then the normalised
        // one between 0 and 1. The example yields 0.0188. If the command failed there are no
        // brackets, and the result is -1.
        const size_t open = text.find('('), close = text.find(')');
        if (open == std::string::npos || close == std::string::npos)
            return -1;
        return std::atof(text.substr(open + 1, close - open - 1).c_str());
    }
};

TEST_F(ScaledBackgroundTest, AScaledImageMatchesImageMagicksResize)
{
    if (Run("command -v convert >/dev/null && command -v compare >/dev/null") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    // A 200 x 100 picture with smooth gradients and a few solid shapes, so
    // that resampling filters differ little.
    LtImage picture = Image(200, 100, [](LtNat32 x, LtNat32 y) {
        // Subtracting a double turns the unsigned x into a double first, so columns left of 60
        // give negative distances and do not wrap round.
        const double dx = x - 60.0, dy = y - 50.0;
        const bool disc = dx * dx + dy * dy<30 * 30, bar = x> 130 && x < 170 && y > 20 && y < 40;
        // Integer scaling that reaches both ends: x = 199 and y = 99 give 255. Red grows to the
        // right and green downwards, so a wrong turn or a mirrored picture changes the colours
        // everywhere.
        return Rgb{static_cast<int>(x * 255 / 199), static_cast<int>(y * 255 / 99),
                   disc  ? 255
                   : bar ? 40
                         : 128};
    });
    const std::string in = m_folder + "/in.png";
    ASSERT_EQ(ImagePngWrite(picture, in.c_str()), 0u);
    // The shader gets the picture as read back from the file that convert reads too, so both sides
    // start from the same pixels.
    LtImage read = ImagePngRead(in.c_str());
    ASSERT_NE(read, nullptr);
    Keep(read);
    struct Case
    {
        const char *what;
        LtInt32 mode;
        double rotation;
        const char *oracle;
    };
    // Mode 2 fits the whole picture: 200 x 100 becomes 400 x 200, and -extent adds 100 black rows
    // above and below. Mode 4, with ^, fills the square: 800 x 400, of which the middle 400
    // columns stay. The rotation comes before the resize, as it decides which side is the long
    // one.
    const Case cases[] = {
        {"whole image with bars", 2, 0, "-resize 400x400 -background black -gravity center -extent 400x400"},
        {"fill and crop", 4, 0, "-resize 400x400^ -gravity center -extent 400x400"},
        {"turned and with bars", 2, 90,
         "-rotate 90 -resize 400x400 -background black -gravity center -extent 400x400"},
        {"turned, filled and cropped", 4, 90, "-rotate 90 -resize 400x400^ -gravity center -extent 400x400"},
        {"turned half round", 2, 180,
         "-rotate 180 -resize 400x400 -background black -gravity center -extent 400x400"},
        {"turned three quarters", 2, 270,
         "-rotate 270 -resize 400x400 -background black -gravity center -extent 400x400"},
    };
    s->backgroundMode = 4;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LtShader shader = Background("scaled image");
        SetArg(shader, "image", Pointer(LtTypeGenericPtr, read));
        SetArg(shader, "aspect mode", Choice(static_cast<LtNat32>(c.mode)));
        SetArg(shader, "rotation", Choice(static_cast<LtNat32>(c.rotation)));
        // Magenta is no colour of the bars, so an area the drawing left out would raise the error.
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_EQ(LiOpenGLBackgroundSet(shader), 0u);
        // Mode and rotation together differ in each row, so no row reads the files of another.
        const std::string stem =
            m_folder + "/mode" + std::to_string(c.mode) + "-" + std::to_string(static_cast<int>(c.rotation));
        ASSERT_EQ(ImagePngWrite(Screen(), (stem + "-drawn.png").c_str()), 0u);
        ASSERT_EQ(Run("convert '" + in + "' " + c.oracle + " '" + stem + "-oracle.png'"), 0);
        const double error = NormalisedRmse(stem + "-drawn.png", stem + "-oracle.png", stem + "-metric.txt");
        // Catches the -1 of a failed comparison, which the upper limit below would let pass.
        EXPECT_GE(error, 0);
        EXPECT_LT(error, 0.05);
        RecordProperty(std::string("nrmse ") + c.what, std::to_string(error));
        Picture(std::string("scaled-") + c.what);
    }
}

// The image is scaled by 2 to 400 x 200 and covers rows 100 to 299. Rows 50 and 350 lie inside the
// bars and row 200 inside the image; the columns 2, 200 and 397 show that it reaches both sides.
TEST_F(ScaledBackgroundTest, TheWholeImageFillsTheWidthBetweenBlackBars)
{
    // 200 x 100 in 400 x 400: the image over the middle half of the height.
    LtShader shader = Background("scaled image");
    SetArg(shader, "image", Pointer(LtTypeGenericPtr, Image(200, 100, [](LtNat32, LtNat32) {
                                        return Rgb{250, 250, 250};
                                    })));
    SetArg(shader, "aspect mode", Choice(2));
    s->backgroundMode = 4;
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(LiOpenGLBackgroundSet(shader), 0u);
    for (int x : {2, 200, 397}) {
        EXPECT_EQ(At(x, 50), (Rgb{0, 0, 0})) << x;
        EXPECT_EQ(At(x, 350), (Rgb{0, 0, 0})) << x;
        ExpectNear(At(x, 200), {250, 250, 250}, "middle");
    }
    // The texture is the image fitted to powers of two.
    RlGLBackgroundTexture *record = Cached(shader);
    ASSERT_NE(record, nullptr);
    // Each side goes to a power of two by itself: 200 to 256 and 100 to 128. The aspect of the
    // texture thus differs from the picture's, and the placement has to make up for it.
    EXPECT_EQ(TextureSize(record->texture), (std::array<GLint, 2>{256, 128}));
}

TEST_F(ScaledBackgroundTest, WithoutBorderClampTheTexturesEdgeIsPaintedBlack)
{
    // Modes 2 and 3 clamp the image; without border clamping the clamped
    // edge texels are the black border, so the outermost rows and columns
    // of the texture are painted black. Other modes repeat and keep them.
    struct Case
    {
        LtBoolean borderClamp;
        LtInt32 mode;
        bool black;
    };
    const LtBoolean own = s->current->borderClamp;
    s->backgroundMode = 4;
    // Both sides are powers of two already, so texture and picture have the same size and texel
    // (x, y) is at y * 64 + x.
    LtImage grey = Image(64, 32, [](LtNat32, LtNat32) { return Rgb{200, 200, 200}; });
    for (const Case &c :
         {Case{0, 2, true}, Case{0, 3, true}, Case{0, 4, false}, Case{0, 0, false}, Case{1, 2, false}}) {
        SCOPED_TRACE(testing::Message() << "border clamp " << c.borderClamp << ", mode " << c.mode);
        s->current->borderClamp = c.borderClamp;
        LtShader shader = Background("scaled image");
        SetArg(shader, "image", Pointer(LtTypeGenericPtr, grey));
        SetArg(shader, "aspect mode", Choice(static_cast<LtNat32>(c.mode)));
        ASSERT_EQ(LiOpenGLBackgroundSet(shader), 0u);
        RlGLBackgroundTexture *record = Cached(shader);
        ASSERT_NE(record, nullptr);
        std::vector<unsigned char> texels(64 * 32 * 3);
        glBindTexture(GL_TEXTURE_2D, record->texture);
        // Asks for rows without padding, which the size of the buffer and the index arithmetic
        // below take for granted.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        const int edge = c.black ? 0 : 200;
        // The four corners, both ends of row 5, and column 17 of row 0. The picture is grey, so
        // one channel stands for all three.
        for (size_t at : {size_t{0}, size_t{63}, size_t{31 * 64}, size_t{31 * 64 + 63}, size_t{5 * 64},
                          size_t{5 * 64 + 63}, size_t{17}})
            EXPECT_EQ(texels[at * 3], edge) << "texel " << at;
        // Row 10, column 10 lies well inside: the painting must stop at the outermost texels.
        EXPECT_EQ(texels[(10 * 64 + 10) * 3], 200);
    }
    s->current->borderClamp = own;
}

// The placement is plain arithmetic that takes all it needs as arguments, so this test runs
// without the fixture and without an OpenGL context.
TEST(ScaledImagePlacement, ModesPlaceTheImageAsTabled)
{
    struct Case
    {
        const char *what;
        LtInt32 mode, rotation;
        double width, height, iw, ih, xOffset, yOffset;
        RlGLScaledImagePlacement want;
    };
    // Scales are the viewport over the drawn size, offsets are fractions of the viewport. Mode 2
    // draws 200 x 100 as 400 x 200: sy = 400 / 200 = 2 and y0 = 100 / 400 = 0.25. Mode 4 draws it
    // as 800 x 400: sx = 0.5 and x0 = -200 / 400 = -0.5. Both ignore the offsets passed in, hence
    // the 9, 9. A viewport of width 0 gives the neutral placement instead of a division by zero.
    const Case cases[] = {
        {"mode 0 takes the offsets and repeats",
         0,
         0,
         400,
         400,
         200,
         100,
         0.25,
         0.5,
         {0.25, 0.5, 1, 1, true}},
        {"mode 1 keeps the aspect", 1, 0, 400, 400, 200, 100, 0.1, 0, {0.1, 0, 0.5, 1, true}},
        {"mode 2 bars above and below", 2, 0, 400, 400, 200, 100, 9, 9, {0, 0.25, 1, 2, false}},
        {"mode 2 bars at the sides", 2, 0, 400, 400, 100, 200, 0, 0, {0.25, 0, 2, 1, false}},
        {"mode 2 turned a quarter", 2, 90, 400, 400, 200, 100, 0, 0, {-0.25, 0, 1, 2, false}},
        {"mode 4 crops the sides", 4, 0, 400, 400, 200, 100, 0, 0, {-0.5, 0, 0.5, 1, false}},
        {"an unknown mode is mode 0", 9, 0, 400, 400, 200, 100, 0.5, 0.5, {0.5, 0.5, 1, 1, true}},
        {"no viewport places nothing", 2, 0, 0, 400, 200, 100, 0, 0, {0, 0, 1, 1, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RlGLScaledImagePlacement p =
            RlGLScaledImagePlace(c.mode, c.rotation, c.width, c.height, c.iw, c.ih, c.xOffset, c.yOffset);
        EXPECT_DOUBLE_EQ(p.x0, c.want.x0);
        EXPECT_DOUBLE_EQ(p.y0, c.want.y0);
        EXPECT_DOUBLE_EQ(p.sx, c.want.sx);
        EXPECT_DOUBLE_EQ(p.sy, c.want.sy);
        EXPECT_EQ(p.repeat, c.want.repeat);
    }
}

} // namespace

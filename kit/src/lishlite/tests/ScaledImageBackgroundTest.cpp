// The scaled image background: the fit of each aspect mode to a 640 x 480
// view (a 200 x 100 and a square image, a quarter turn) against the values
// worked by hand, the prepare's texture, resolutions and softness factor,
// the samples of a two-colour image stretched, contained (black outside
// its band) and turned, a kept texture, and the conversions of older
// instances' rotation and keep-aspect values; modes 0, 2 and 4 over a
// 640 x 480 view against ImageMagick's resize, pad and crop of the image.
#include "liview.h"
#include "ImagePng.h"
#include "LiteFixture.h"
#include "lidriver.h"
#include "si_tex.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

// Tests the "scaled image" background at three depths: the fit function called with plain numbers,
// the slots filled by the prepare, and the colours that the evaluation leaves for positions in the
// view. The fixture makes a view current and keeps the images it creates; Scaled then sets the
// arguments, resets and prerenders an instance, and At samples it. The upgrade functions for older
// arguments are run directly on instance data, and a final test draws whole pictures and measures
// them against ImageMagick.
constexpr LtNat32 kBackground = 0x50007;

class ScaledImageBackgroundTest : public LiteTest
{
protected:
    void SetUp() override
    {
        LiteTest::SetUp();
        // No size is set on the view; the values expected from the prepare rest on a new view
        // being 640 x 480.
        view = LiViewCreate();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(LiViewSet(view), 0u);
    }
    void TearDown() override
    {
        LiViewSet(nullptr);
        // TearDown runs even when SetUp failed, so the view may be null here.
        if (view)
            LiViewDestroy(view);
        // Instances go before the images they were given. The list is cleared so that the base
        // TearDown does not meet handles already destroyed.
        for (LtShader s : made)
            LiShaderDestroy(s);
        made.clear();
        for (LtImage image : images)
            LiImageDestroy(image);
        LiteTest::TearDown();
    }
    // width x height, the left half red and the right half blue.
    LtImage TwoColours(LtNat32 width, LtNat32 height)
    {
        LtImage image = LiImageCreate();
        EXPECT_NE(image, nullptr);
        // Width, height and depth must be set before the allocation, which works from them; depth
        // 24 means three bytes a pixel.
        image->width = width, image->height = height, image->depth = 24;
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        for (LtNat32 y = 0; y < height; ++y)
            for (LtNat32 x = 0; x < width; ++x) {
                // Rows are stepped by the stride, which may be longer than 3 x width. The cast
                // makes the product a size_t, so it cannot wrap at 32 bits.
                unsigned char *p = image->data + size_t(y) * image->stride + 3 * x;
                // The halving drops the remainder, so an odd width would give blue the extra
                // column; the widths used here are even.
                p[0] = x < width / 2 ? 255 : 0;
                p[1] = 0;
                p[2] = x < width / 2 ? 0 : 255;
            }
        // The fixture owns the image until TearDown, so it outlives each instance that points to
        // it.
        images.push_back(image);
        return image;
    }
    // Rotation is given in degrees, not as an ordinal. Apart from a failed creation, errors are
    // recorded and the instance is still returned.
    LtShader Scaled(LtImage image, LtNat32 mode, LtNat32 rotation = 0)
    {
        LtShader s = Made(kBackground, "scaled image");
        EXPECT_NE(s, nullptr);
        if (!s)
            return nullptr;
        // The helper's pointer value is given the generic pointer type before it is set as the
        // "image" argument.
        LtData p = RlDataPointer(image);
        p.type = LtTypeGenericPtr;
        EXPECT_EQ(LiShaderSetArg(s, "image", &p), 0u);
        const LtData m = RlDataNat32(mode, LtTypeEnum), r = RlDataNat32(rotation, LtTypeEnum);
        EXPECT_EQ(LiShaderSetArg(s, "aspect mode", &m), 0u);
        EXPECT_EQ(LiShaderSetArg(s, "rotation", &r), 0u);
        // The reset works out the fit and the texture from the arguments, so it comes after them;
        // the prerender follows before any sample is taken.
        EXPECT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(LiShaderPrerender(s), 0u);
        return s;
    }
    // Entry 2 at the image position; the colour it left in Cb, and the
    // texture coordinates restored.
    static Colour At(LtShader s, double x, double y)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        // 7 and 8 lie outside the unit range of the image position, so coordinates left behind by
        // the evaluation would show up in the check of s.
        g->xi = x, g->yi = y, g->s = 7, g->t = 8;
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        EXPECT_EQ(g->s, 7);
        EXPECT_EQ(g->xi, x);
        return {g->Cb[0], g->Cb[1], g->Cb[2]};
    }

    LtView view = nullptr;
    std::vector<LtImage> images;
};

// Compared exactly: bytes 0 and 255 become 0 and 1, and the samples lie well away from the seam
// between the colours, where filtering would mix them.
const Colour kRed{1, 0, 0}, kBlue{0, 0, 1}, kBlack{0, 0, 0};

} // namespace

TEST_F(ScaledImageBackgroundTest, EachModeFitsTheView)
{
    const struct
    {
        const char *what;
        LtInt32 mode;
        LtNat32 rotation;
        double iw, ih;
        // For "contain", 200 x 100 grows by 640 / 200 = 3.2 to 640 x 320; at is 480 / 320 = 1.5
        // and oy the empty margin (480 - 320) / 2 / 480 = 1/6. For "cover centred" the factor is
        // 4.8, the picture 960 wide, as 640 / 960 = 2/3 and ox (640 - 960) / 2 / 640 = -0.25,
        // negative because the picture overhangs. There ds is 640 x 2/3, not the 960 of mode 1.
        RlScaledImageFit want;
    } cases[] = {
        {"stretch", 0, 0, 200, 100, {640, 480, 1, 1, 0, 0, false}},
        {"cover from the corner", 1, 0, 200, 100, {960, 480, 2.0 / 3, 1, 0, 0, false}},
        {"contain", 2, 0, 200, 100, {640, 320, 1, 1.5, 0, 1.0 / 6, true}},
        {"shorter side", 3, 0, 200, 100, {1280.0 / 3, 480, 2.0 / 3, 1, -0.25, 0, true}},
        {"cover centred", 4, 0, 200, 100, {1280.0 / 3, 480, 2.0 / 3, 1, -0.25, 0, true}},
        {"square, shorter side", 3, 0, 100, 100, {2560.0 / 3, 480, 4.0 / 3, 1, 0.125, 0, true}},
        {"square, cover centred", 4, 0, 100, 100, {640, 360, 1, 0.75, 0, -1.0 / 6, true}},
        // W and H swapped: 480 x 640; o_y 0.3125 before the turn.
        {"contain turned 90", 2, 90, 200, 100, {480, 240, 1, 8.0 / 3, -0.3125, 0, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The last two arguments are the user's offsets, held at 0 so that the offsets compared
        // come from the fit alone.
        const RlScaledImageFit f = RlScaledImageFitTo(c.mode, c.rotation, 640, 480, c.iw, c.ih, 0, 0);
        EXPECT_NEAR(f.ds, c.want.ds, 1e-12);
        EXPECT_NEAR(f.dt, c.want.dt, 1e-12);
        EXPECT_NEAR(f.as, c.want.as, 1e-15);
        EXPECT_NEAR(f.at, c.want.at, 1e-15);
        EXPECT_NEAR(f.ox, c.want.ox, 1e-15);
        EXPECT_NEAR(f.oy, c.want.oy, 1e-15);
        EXPECT_EQ(f.clip, c.want.clip);
    }
    // Stretch and cover from the corner take the offsets as given.
    const RlScaledImageFit f = RlScaledImageFitTo(0, 0, 640, 480, 200, 100, 0.25, -0.5);
    EXPECT_EQ(f.ox, 0.25);
    EXPECT_EQ(f.oy, -0.5);
}

TEST_F(ScaledImageBackgroundTest, PrepareTakesTheImageAndItsSize)
{
    LtShader s = Scaled(TwoColours(200, 100), 2);
    ASSERT_NE(s, nullptr);
    // The prepare writes the image's size back into these two arguments as integers, and into
    // slots 10 and 11 as doubles.
    LtData w{}, h{};
    ASSERT_EQ(LiShaderGetArg(s, "wrapped x resolution", &w), 0u);
    ASSERT_EQ(LiShaderGetArg(s, "wrapped y resolution", &h), 0u);
    EXPECT_EQ(w.value.i32, 200);
    EXPECT_EQ(h.value.i32, 100);
    EXPECT_EQ(Slot(s, 10).value.d, 200);
    EXPECT_EQ(Slot(s, 11).value.d, 100);
    EXPECT_NE(Slot(s, 1).value.ptr, nullptr);
    EXPECT_EQ(Slot(s, 1).value.ptr, Slot(s, 2).value.ptr);
    // The view's 640 x 480: contain fits the band 1/6 to 5/6.
    EXPECT_NEAR(Slot(s, 17).value.d, 1.0 / 6, 1e-15);
    // Slots 9, 17 and 18 carry the fit's at, oy and clip, the same numbers as in the "contain" row
    // above.
    EXPECT_NEAR(Slot(s, 9).value.d, 1.5, 1e-15);
    EXPECT_EQ(Slot(s, 18).value.n32, 1u);

    // The softness factor.
    const struct
    {
        // The factor is 1 / softness: 2 gives 0.5 and 0.5 gives 2. Softness very close to 1 gives
        // exactly 1, and the tiny 0.0005 gives 0 instead of 2000.
        double softness, sigma;
    } softness[] = {{0.0005, 0}, {1.00005, 1}, {0.99995, 1}, {2, 0.5}, {0.5, 2}};
    for (const auto &c : softness) {
        SetReal(s, "softness", c.softness);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Slot(s, 0).value.d, c.sigma) << c.softness;
    }

    // Without an image or a file name: no texture, a 1 x 1 fit, black.
    LtShader empty = Made(kBackground, "scaled image");
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(LiShaderReset(empty), 0u);
    ASSERT_EQ(LiShaderPrerender(empty), 0u);
    EXPECT_EQ(Slot(empty, 1).value.ptr, nullptr);
    EXPECT_EQ(Slot(empty, 10).value.d, 1.0);
    EXPECT_EQ(At(empty, 0.5, 0.5), kBlack);
}

TEST_F(ScaledImageBackgroundTest, SamplesFollowTheFitAndTheTurn)
{
    LtImage image = TwoColours(200, 100);
    // Stretched: the left half red, the right half blue.
    LtShader stretch = Scaled(image, 0);
    ASSERT_NE(stretch, nullptr);
    EXPECT_EQ(At(stretch, 0.2, 0.5), kRed);
    EXPECT_EQ(At(stretch, 0.8, 0.5), kBlue);
    // Contained: black above and below the band.
    LtShader contain = Scaled(image, 2);
    ASSERT_NE(contain, nullptr);
    // The band runs from 1/6 to 5/6 of the height, so 0.1 and 0.9 fall outside it. A y of 0.3
    // falls inside, at (0.3 - 1/6) x 1.5 = 0.2 of the image.
    EXPECT_EQ(At(contain, 0.2, 0.1), kBlack);
    EXPECT_EQ(At(contain, 0.8, 0.9), kBlack);
    EXPECT_EQ(At(contain, 0.2, 0.5), kRed);
    EXPECT_EQ(At(contain, 0.8, 0.3), kBlue);
    // Half a turn: left and right change places.
    LtShader turned = Scaled(image, 0, 180);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(At(turned, 0.2, 0.5), kBlue);
    EXPECT_EQ(At(turned, 0.8, 0.5), kRed);
    // A quarter turn: the image's x runs along the view's y.
    LtShader quarter = Scaled(image, 0, 90);
    ASSERT_NE(quarter, nullptr);
    // The position 0.2 down the view reads the image at x = 0.2, in the red half, which also fixes
    // the direction of the turn: the opposite one would give blue.
    EXPECT_EQ(At(quarter, 0.5, 0.2), kRed);
    EXPECT_EQ(At(quarter, 0.5, 0.8), kBlue);
    // The brightness scales the colour.
    SetReal(stretch, "image brightness", 0.25);
    ASSERT_EQ(LiShaderReset(stretch), 0u);
    ASSERT_EQ(LiShaderPrerender(stretch), 0u);
    EXPECT_EQ(At(stretch, 0.2, 0.5), (Colour{0.25, 0, 0}));
}

TEST_F(ScaledImageBackgroundTest, AKeptTextureStaysUntilReleased)
{
    LtShader s = Scaled(TwoColours(20, 10), 0);
    ASSERT_NE(s, nullptr);
    void *texture = Slot(s, 2).value.ptr;
    ASSERT_NE(texture, nullptr);
    const LtData yes = RlDataNat32(1, LtTypeBoolean);
    // The flag must be set before the new image is reset in, or that reset would already replace
    // the texture.
    ASSERT_EQ(LiShaderSetArg(s, "keep texture", &yes), 0u);
    LtData other = RlDataPointer(TwoColours(4, 4));
    other.type = LtTypeGenericPtr;
    ASSERT_EQ(LiShaderSetArg(s, "image", &other), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Slot(s, 2).value.ptr, texture);
    // The size stays with the kept texture: 20, although the argument now names an image 4 wide.
    EXPECT_EQ(Slot(s, 10).value.d, 20);
    const LtData no = RlDataNat32(0, LtTypeBoolean);
    ASSERT_EQ(LiShaderSetArg(s, "keep texture", &no), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // Checks the size and not the pointer, since a new texture could be given the address of a
    // freed one.
    EXPECT_EQ(Slot(s, 10).value.d, 4);
}

TEST_F(ScaledImageBackgroundTest, OlderRotationsAndKeepAspectComeUpToDate)
{
    LtShader s = Made(kBackground, "scaled image");
    ASSERT_NE(s, nullptr);
    void *data = RlShaderGetDataFast(s);
    // The older definitions' places: the 5.6 "keep aspect" at 15 and
    // "rotation" at 16.
    const struct
    {
        // Negative angles wrap by a full turn, so -270 becomes 90, and 45 falls back to 0. NaN and
        // 1e300 fit no integer type, and a bare cast of either is undefined in C++; both must give
        // 0.
        double degrees;
        LtNat32 rotation;
    } rotations[] = {{-90.5, 270}, {45, 0},      {90, 90}, {-270, 90}, {180, 180},
                     {-180, 180},  {270.9, 270}, {NAN, 0}, {1e300, 0}};
    for (const auto &r : rotations) {
        const LtData old = RlDataReal(r.degrees, LtTypeFloat);
        RlShaderDataSetItem(data, kRlStArgument, 16, &old);
        ASSERT_EQ(RlScaledImageBackgroundUpgradeRotation(data), 0u);
        LtData now{};
        // The result lands in the present place of "rotation", argument 6. It keeps its value
        // between rows, so the 0 for 45 must really have been written over the 270 before it.
        RlShaderDataGetItem(data, kRlStArgument, 6, &now);
        EXPECT_EQ(now.value.n32, r.rotation) << r.degrees;
    }
    // Keep-aspect on becomes mode 1, cover from the corner; off becomes mode 0, stretch. Running 1
    // first means the later 0 has to overwrite it.
    for (const LtNat32 keep : {1u, 0u}) {
        const LtData old = RlDataNat32(keep, LtTypeBoolean);
        RlShaderDataSetItem(data, kRlStArgument, 15, &old);
        ASSERT_EQ(RlScaledImageBackgroundUpgradeAspect(data), 0u);
        LtData mode{};
        RlShaderDataGetItem(data, kRlStArgument, 0, &mode);
        EXPECT_EQ(mode.value.n32, keep) << keep;
    }
}

TEST_F(ScaledImageBackgroundTest, ModesMatchImageMagicksResizePadAndCrop)
{
    if (std::system("command -v convert >/dev/null && command -v compare >/dev/null") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char folder[] = "/tmp/scaledimageXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    // A smooth 200 x 100 picture: red across, green down, blue a bump.
    LtImage image = LiImageCreate();
    ASSERT_NE(image, nullptr);
    images.push_back(image);
    image->width = 200, image->height = 100, image->depth = 24;
    ASSERT_EQ(LiImageAllocateData(image), 0u);
    for (LtNat32 y = 0; y < 100; ++y)
        for (LtNat32 x = 0; x < 200; ++x) {
            unsigned char *p = image->data + size_t(y) * image->stride + 3 * x;
            p[0] = static_cast<unsigned char>(255 * x / 199);
            p[1] = static_cast<unsigned char>(255 * y / 99);
            // Stays between 7 and 247, so the cast to a byte cannot wrap and put a hard edge into
            // the smooth picture.
            p[2] = static_cast<unsigned char>(127 + 120 * std::sin(x / 20.0) * std::cos(y / 15.0));
        }
    ASSERT_EQ(ImagePngWrite(image, (dir + "/in.png").c_str()), 0u);
    const struct
    {
        LtNat32 mode;
        // With "!" the size is forced and the aspect ignored; without it the picture is fitted
        // inside, 640 x 320 here, and padded by -extent; with "^" it fills the view, 960 x 480,
        // and -extent crops the sides.
        const char *oracle;
    } cases[] = {
        {0, "-resize 640x480!"},
        {2, "-resize 640x480 -background black -gravity center -extent 640x480"},
        {4, "-resize 640x480^ -gravity center -extent 640x480"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.oracle);
        LtShader s = Scaled(image, c.mode);
        ASSERT_NE(s, nullptr);
        LtImage drawn = LiImageCreate();
        ASSERT_NE(drawn, nullptr);
        images.push_back(drawn);
        drawn->width = 640, drawn->height = 480, drawn->depth = 24;
        ASSERT_EQ(LiImageAllocateData(drawn), 0u);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                // Samples are taken at pixel centres: x = 0 reads at 0.5 / 640 and x = 639 at
                // 639.5 / 640. Sampling at the corners would shift the drawing by half a pixel
                // against the oracle.
                const Colour got = At(s, (x + 0.5) / 640, (y + 0.5) / 480);
                unsigned char *p = drawn->data + size_t(y) * drawn->stride + 3 * x;
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<unsigned char>(std::lround(std::clamp(got[k], 0.0, 1.0) * 255));
            }
        const std::string stem = dir + "/mode" + std::to_string(c.mode);
        ASSERT_EQ(ImagePngWrite(drawn, (stem + "-drawn.png").c_str()), 0u);
        ASSERT_EQ(
            std::system(("convert '" + dir + "/in.png' " + c.oracle + " '" + stem + "-oracle.png'").c_str()),
            0);
        // compare writes its metric to the error stream, hence the redirection. It also returns
        // nonzero for images that merely differ, so the status is not tested; a missing figure
        // shows up in the parse below.
        std::system(("compare -metric RMSE '" + stem + "-drawn.png' '" + stem + "-oracle.png' null: 2> '" +
                     stem + "-metric.txt'")
                        .c_str());
        std::ifstream metric(stem + "-metric.txt");
        std::string text;
        std::getline(metric, text);
        // The line has the form "655.35 (0.01)"; the figure in parentheses is the error scaled to
        // 0 to 1, and atof stops at the closing one.
        const size_t open = text.find('(');
        ASSERT_NE(open, std::string::npos) << text;
        const double error = std::atof(text.c_str() + open + 1);
        // Two different resamplers should not agree to the last bit, and atof also gives 0 for
        // text without a number, so an exact 0 counts as a failed measurement. The upper limit of
        // 0.02 is about 5 steps of 255.
        EXPECT_GT(error, 0) << text;
        EXPECT_LT(error, 0.02) << text;
        RecordProperty("rmse mode " + std::to_string(c.mode), std::to_string(error));
        // rmdir removes an empty folder only, so the files of each mode and the input picture are
        // deleted first.
        for (const char *leaf : {"-drawn.png", "-oracle.png", "-metric.txt"})
            std::remove((stem + leaf).c_str());
    }
    std::remove((dir + "/in.png").c_str());
    rmdir(folder);
}

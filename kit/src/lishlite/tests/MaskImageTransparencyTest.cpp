// The mask and image cut-outs: the image's repeat by scale and aspect
// ratio ("Params" and the lookup at the mapped coordinates), the first
// channel as coverage (a grey image kept as one channel), the colour as the
// transmitted colour, the softness table of footprint factors, the
// sample's globals handed back bit for bit, and the image taking the place
// of a file read before (and beating a file name set beside it).
#include "ImagePng.h"
#include "LiteFixture.h"
#include "lidriver.h"
#include "si_bump.h"
#include "si_filtr.h"
#include "dr_drivr.h"
#include "lixform.h"
#include "xf_vars.h"
#include "si_tex.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace
{

// Runs the mask, image, bump map and height map shaders on small made pictures and compares what
// they leave in the sample's globals with the kit's own samplers, or with ImageMagick. A test
// makes an image, hands it over with SetPointer, calls LiShaderReset to build the texture and
// mapping slots, fills the globals with Place and calls an entry with Run. The globals are one
// shared object, so a result must be copied before the next Place or Run. Shaders hold the image's
// address, hence the fixture keeps the images until the shaders are gone.
constexpr LtNat32 kTransparency = 0x50003;

class MaskImageTransparencyTest : public LiteTest
{
protected:
    void InstallMore() override
    {
        LiteTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
    }
    void SetUp() override
    {
        LiteTest::SetUp();
        ASSERT_EQ(RlTransformModuleInitialise(), 0u);
        // Set only after the module has started, so that TearDown, which also runs after a failed
        // SetUp, does not terminate what never began.
        transforms = true;
        // mkdtemp writes the unique name over the six X characters in place, so folder has to be a
        // writable array.
        ASSERT_NE(mkdtemp(folder), nullptr);
        // Files are read as PNG through the image module's read callback.
        ASSERT_EQ(LiCallBackSet(0x1A0035, reinterpret_cast<LtFunc>(ImagePngRead)), 0u);
    }
    void TearDown() override
    {
        // Shaders go first because they hold pointers to the images destroyed below. The list is
        // then cleared so that no later walk over it destroys them twice.
        for (LtShader s : made)
            LiShaderDestroy(s);
        made.clear();
        LiCallBackSet(0x1A0035, nullptr);
        if (transforms)
            RlTransformModuleTerminate();
        for (LtImage image : images)
            LiImageDestroy(image);
        // rmdir removes only an empty directory, so a test must list in files whatever it writes
        // there.
        for (const std::string &f : files)
            std::remove(f.c_str());
        rmdir(folder);
        LiteTest::TearDown();
    }
    // Makes a picture of repeatable noise: the same seed gives the same bytes. The fixture owns
    // the result and destroys it in TearDown, so a test must not.
    LtImage Image(LtNat32 width, LtNat32 height, LtNat32 depth, unsigned seed)
    {
        LtImage image = LiImageCreate();
        EXPECT_NE(image, nullptr);
        // The allocation is given nothing but the image, so the size and depth have to be in place
        // before it.
        image->width = width, image->height = height, image->depth = depth;
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        std::mt19937 random(seed);
        // Counts bytes, not pixels: a row 5 wide at depth 24 has 3 * 5 = 15. Rows are found by
        // stride, which may be longer than that.
        for (LtNat32 y = 0; y < height; ++y)
            for (LtNat32 x = 0; x < (depth / 8) * width; ++x)
                image->data[size_t(y) * image->stride + x] = static_cast<unsigned char>(random());
        images.push_back(image);
        return image;
    }
    void SetPointer(LtShader s, const char *name, const void *p)
    {
        const LtData v = RlDataPointer(p);
        ASSERT_EQ(LiShaderSetArg(s, name, &v), 0u) << name;
    }
    // Returns the whole value, since the arguments read here are integers, pointers and texts. The
    // status is not checked; a failed read would look like a zero value.
    static LtData Arg(LtShader s, LtNat32 index)
    {
        LtData out{};
        RlShaderDataGetItem(RlShaderGetDataFast(s), kRlStArgument, index, &out);
        return out;
    }
    // The sample's globals as a test places them.
    static RlShaderGlobals *Place(double s, double t)
    {
        // Returns the globals themselves, not a copy: a second Place overwrites what an earlier
        // returned pointer shows.
        RlShaderGlobals *g = LiShaderGetGlobals();
        // The derivatives are pointers, so they are aimed at the storage inside the globals before
        // anything is copied through them.
        g->dPds = g->storageDPds;
        g->dPdt = g->storageDPdt;
        // ds and dt differ, as do the two vectors below, so an entry that swaps or rescales them
        // without putting them back is noticed.
        g->s = s, g->t = t, g->ds = 0.031, g->dt = 0.017;
        const double u[3] = {1, 0.25, 0}, v[3] = {0, 1, 0.5};
        std::copy_n(u, 3, g->dPds);
        std::copy_n(v, 3, g->dPdt);
        return g;
    }
    // Drops the entry's status; callers judge by what the globals hold afterwards.
    static void Run(LtShader s, int entry)
    {
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        ASSERT_NE(pair, nullptr);
        reinterpret_cast<RlStEvaluateFunc>(pair[entry - 2])(LiShaderGetShaderPrototype(s),
                                                            LiShaderGetGlobals(), RlShaderGetDataFast(s));
    }

    bool transforms = false;
    char folder[32] = "/tmp/litemaskXXXXXX";
    std::vector<LtImage> images;
    std::vector<std::string> files;
};

} // namespace

TEST_F(MaskImageTransparencyTest, TheImageRepeatsByScaleAndAspect)
{
    LtImage image = Image(6, 4, 24, 3);
    LtShader mask = Made(kTransparency, "wrapped mask");
    ASSERT_NE(mask, nullptr);
    SetPointer(mask, "image", image);
    SetReal(mask, "scale", 2);
    SetReal(mask, "aspect ratio", 1.5);
    ASSERT_EQ(LiShaderReset(mask), 0u);
    const LtData params = Slot(mask, 3);
    // The first factor is for t, 1 / scale = 1 / 2, and the second for s, 1 / (scale * aspect
    // ratio) = 1 / (2 * 1.5) = 1 / 3. One repeat is thus 3 wide in s and 2 high in t.
    EXPECT_EQ(params.value.v[0], 0.5);
    EXPECT_EQ(params.value.v[1], 1 / 3.0);
    EXPECT_EQ(Arg(mask, 5).value.i32, 6);
    EXPECT_EQ(Arg(mask, 6).value.i32, 4);
    EXPECT_EQ(Arg(mask, 7).value.ptr, image);
    auto *texture = static_cast<RlTexture *>(Slot(mask, 0).value.ptr);
    ASSERT_NE(texture, nullptr);
    std::mt19937_64 random(5);
    // From -4 to 4 spans more than one repeat each way and takes in negative coordinates.
    std::uniform_real_distribution<double> any(-4, 4);
    for (int i = 0; i < 200; ++i) {
        const double s = any(random), t = any(random);
        RlShaderGlobals *g = Place(s, t);
        g->alpha = -1;
        Run(mask, 2);
        // Copied out because the second Place and Run below write to the same globals.
        const double alpha = g->alpha;
        // The texture at the mapped coordinates, and the same a repeat on.
        g->s = s / 3, g->t = t / 2;
        double want = -1;
        // The sampler gets no coordinates as arguments, so the mapped ones were written into the
        // globals first: s = 1.5 would become 0.5, the middle of a repeat.
        LiTextureSamplePoint(&want, 1, texture);
        ASSERT_EQ(alpha, want) << s << " " << t;
        // One repeat to the right in s and one back in t must meet the same texel. The shifted sum
        // may round differently, hence the small tolerance.
        Place(s + 3, t - 2)->alpha = -1;
        Run(mask, 2);
        ASSERT_NEAR(g->alpha, alpha, 1e-12);
    }
}

TEST_F(MaskImageTransparencyTest, ChannelsTargetsAndSoftness)
{
    // A grey image keeps one channel; the image cut-out writes To.
    LtImage grey = Image(3, 3, 8, 1);
    LtShader mask = Made(kTransparency, "wrapped mask");
    ASSERT_NE(mask, nullptr);
    SetPointer(mask, "image", grey);
    ASSERT_EQ(LiShaderReset(mask), 0u);
    auto *texture = static_cast<RlTexture *>(Slot(mask, 0).value.ptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->channels, 1);
    EXPECT_EQ(static_cast<RlTextureInfo *>(Slot(mask, 4).value.ptr)->format, 3u);

    LtImage colour = Image(4, 4, 24, 2);
    LtShader image = Made(kTransparency, "wrapped image");
    ASSERT_NE(image, nullptr);
    SetPointer(image, "image", colour);
    ASSERT_EQ(LiShaderReset(image), 0u);
    RlShaderGlobals *g = Place(0.3, 0.6);
    // A value the shader has no cause to produce: it must still be there after the run, since this
    // cut-out answers in To and leaves alpha alone.
    const double alpha = g->alpha = 0.125;
    Run(image, 2);
    const Colour to = {g->To[0], g->To[1], g->To[2]};
    EXPECT_EQ(g->alpha, alpha);
    // The same coordinates, undivided: with scale and aspect ratio left at their defaults the
    // mapping changes nothing.
    g->s = 0.3, g->t = 0.6;
    double want[3];
    LiTextureSamplePoint(want, 3, static_cast<RlTexture *>(Slot(image, 0).value.ptr));
    EXPECT_EQ(to, (Colour{want[0], want[1], want[2]}));

    // The factor is 1 / softness, as 2 gives 0.5 and 0.5 gives 2, with two exceptions. Very near 1
    // it is exactly 1, where 1 / 1.00005 would be about 0.99995, and a tiny softness gives 0
    // instead of 1 / 0.0005 = 2000.
    const struct
    {
        double softness, factor;
    } cases[] = {{1, 1}, {1.00005, 1}, {2, 0.5}, {0.5, 2}, {0.0005, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.softness);
        SetReal(mask, "softness", c.softness);
        ASSERT_EQ(LiShaderReset(mask), 0u);
        EXPECT_EQ(Slot(mask, 1).value.d, c.factor);
        // Both entries hand the sample's globals back bit for bit.
        for (int entry : {2, 3}) {
            RlShaderGlobals *h = Place(0.37, -1.21);
            Run(mask, entry);
            // Compared exactly: coordinates scaled and then scaled back could be off in the last
            // bit, so the entry has to save and restore them.
            EXPECT_EQ(h->s, 0.37);
            EXPECT_EQ(h->t, -1.21);
            EXPECT_EQ(h->ds, 0.031);
            EXPECT_EQ(h->dt, 0.017);
            EXPECT_EQ((Colour{h->dPds[0], h->dPds[1], h->dPds[2]}), (Colour{1, 0.25, 0}));
            EXPECT_EQ((Colour{h->dPdt[0], h->dPdt[1], h->dPdt[2]}), (Colour{0, 1, 0.5}));
        }
    }
}

TEST_F(MaskImageTransparencyTest, AnImageTakesThePlaceOfAFile)
{
    const std::string path = std::string(folder) + "/mask.png";
    ASSERT_EQ(ImagePngWrite(Image(5, 2, 24, 9), path.c_str()), 0u);
    files.push_back(path);
    LtShader mask = Made(kTransparency, "wrapped mask");
    ASSERT_NE(mask, nullptr);
    const LtData name = RlDataText(path.c_str());
    ASSERT_EQ(LiShaderSetArg(mask, "file name", &name), 0u);
    ASSERT_EQ(LiShaderReset(mask), 0u);
    EXPECT_STREQ(Arg(mask, 8).value.str, path.c_str());
    EXPECT_EQ(Arg(mask, 7).value.ptr, nullptr);
    // The width comes from the file, 5 pixels, although no image argument is set; the 7 further
    // down shows that it follows the new source.
    EXPECT_EQ(Arg(mask, 5).value.i32, 5);
    LtImage image = Image(7, 3, 24, 4);
    // The file name is still set at this point, so the next reset has to choose between the two
    // sources and clear the loser.
    SetPointer(mask, "image", image);
    ASSERT_EQ(LiShaderReset(mask), 0u);
    EXPECT_EQ(Arg(mask, 7).value.ptr, image);
    const LtData file = Arg(mask, 8);
    // An absent text may be stored as a null pointer or as an empty string; both count as cleared.
    EXPECT_TRUE(!file.value.str || !*file.value.str);
    EXPECT_EQ(Arg(mask, 5).value.i32, 7);
    // Neither: no texture, resolutions 0, coverage 0.
    LtShader empty = Made(kTransparency, "wrapped mask");
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(LiShaderReset(empty), 0u);
    EXPECT_EQ(Arg(empty, 5).value.i32, 0);
    RlShaderGlobals *g = Place(0.5, 0.5);
    // Neither 0 nor 1, so the 0 below must have been written by the entry and is not left over.
    g->alpha = 0.7;
    Run(empty, 2);
    EXPECT_EQ(g->alpha, 0);
}

// The bump map: the kit's bump sample at the mapped coordinates, a ramp
// rising in s tilting N towards -s, the sample's globals handed back, the
// image beating a file name set beside it, and no source leaving N.
TEST_F(MaskImageTransparencyTest, TheBumpMapBendsTheNormalByItsSlopes)
{
    // The noise is replaced by a ramp of 16 per column, from 0 to 16 * 15 = 240, which still fits
    // a byte. It rises in s all the way and drops only where the picture repeats.
    LtImage ramp = Image(16, 8, 24, 1);
    for (LtNat32 y = 0; y < 8; ++y)
        for (LtNat32 x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c)
                ramp->data[size_t(y) * ramp->stride + 3 * x + c] = static_cast<unsigned char>(16 * x);
    const std::string path = std::string(folder) + "/flat.png";
    ASSERT_EQ(ImagePngWrite(Image(4, 4, 24, 2), path.c_str()), 0u);
    files.push_back(path);
    LtShader s = Made(0x50004, "wrapped bump map");
    ASSERT_NE(s, nullptr);
    const LtData name = RlDataText(path.c_str());
    // The file is a readable picture, so the empty name after the reset shows that the image was
    // preferred, not that the file was missing.
    ASSERT_EQ(LiShaderSetArg(s, "file name", &name), 0u);
    SetPointer(s, "image", ramp);
    SetReal(s, "scale", 2);
    SetReal(s, "aspect ratio", 1.5);
    SetReal(s, "amplitude", 0.05);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Arg(s, 6).value.ptr, ramp);
    const LtData file = Arg(s, 7);
    EXPECT_TRUE(!file.value.str || !*file.value.str);
    const LtData params = Slot(s, 4);
    // Here the order differs from the mask's: the t factor 1 / 2, then the gain 0.05 * 255 =
    // 12.75, then the s factor 1 / 3.
    EXPECT_EQ(params.value.v[0], 0.5);
    EXPECT_EQ(params.value.v[1], 0.05 * 255);
    EXPECT_EQ(params.value.v[2], 1 / 3.0);
    auto *bump = static_cast<RlTexture *>(Slot(s, 0).value.ptr);
    ASSERT_NE(bump, nullptr);
    // Divided by the repeat of 3, these are about 0.3, 0.47 and 0.7, well inside the ramp and away
    // from the drop at its edge.
    for (double ss : {0.9, 1.4, 2.1})
        for (int entry : {2, 3}) {
            RlShaderGlobals *g = Place(ss, 0.9);
            // N is a pointer as well, and Place does not set it, so each test of a relief must aim
            // it before writing a normal.
            g->N = g->storageN;
            g->N[0] = 0, g->N[1] = 0, g->N[2] = 1;
            Run(s, entry);
            // Taken before the comparison below, which bends a fresh normal in the same storage.
            const Colour got = {g->N[0], g->N[1], g->N[2]};
            EXPECT_EQ(g->s, ss);
            EXPECT_EQ(g->t, 0.9);
            EXPECT_EQ(g->ds, 0.031);
            EXPECT_EQ(g->dt, 0.017);
            EXPECT_EQ((Colour{g->dPds[0], g->dPds[1], g->dPds[2]}), (Colour{1, 0.25, 0}));
            EXPECT_EQ((Colour{g->dPdt[0], g->dPdt[1], g->dPdt[2]}), (Colour{0, 1, 0.5}));
            EXPECT_LT(got[0], 0) << ss;
            EXPECT_NEAR(got[0] * got[0] + got[1] * got[1] + got[2] * got[2], 1, 1e-12);
            if (entry == 2) {
                // Only the point entry is rebuilt by hand: the coordinates are mapped as the
                // shader maps them, the normal starts again from (0, 0, 1), and the result must
                // match exactly.
                g->s = ss / 3, g->t = 0.9 / 2;
                g->N[0] = 0, g->N[1] = 0, g->N[2] = 1;
                LiBumpSamplePoint(g->N, 0.05 * 255, bump);
                EXPECT_EQ(got, (Colour{g->N[0], g->N[1], g->N[2]}));
            }
        }
    LtShader none = Made(0x50004, "wrapped bump map");
    ASSERT_NE(none, nullptr);
    ASSERT_EQ(LiShaderReset(none), 0u);
    RlShaderGlobals *g = Place(0.5, 0.5);
    g->N = g->storageN;
    // A unit normal off the axes, as 0.36 + 0.64 = 1, so neither a reset to (0, 0, 1) nor a
    // renormalising hides behind it.
    g->N[0] = 0.6, g->N[1] = 0, g->N[2] = 0.8;
    Run(none, 2);
    EXPECT_EQ((Colour{g->N[0], g->N[1], g->N[2]}), (Colour{0.6, 0, 0.8}));
}

// The height map: gain amplitude x depth scale x 255 (25.5 by default), a
// depth scale of 0 leaving N, the unshifted tiling sampled as the kit's
// bump sample at t / scale, the softness table and the globals handed back.
TEST_F(MaskImageTransparencyTest, TheHeightMapBendsTheNormalByItsTiledSlopes)
{
    LtImage ramp = Image(16, 8, 24, 1);
    for (LtNat32 y = 0; y < 8; ++y)
        for (LtNat32 x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c)
                ramp->data[size_t(y) * ramp->stride + 3 * x + c] = static_cast<unsigned char>(16 * x);
    LtShader s = Made(0x50004, "wrapped height map");
    ASSERT_NE(s, nullptr);
    SetPointer(s, "image", ramp);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // No amplitude or depth scale is set, so 25.5 / 255 means that the product of their defaults
    // is 0.1. The same gain is kept again in slot 4.
    EXPECT_NEAR(Slot(s, 1).value.d, 25.5, 1e-12);
    EXPECT_EQ(Arg(s, 8).value.ptr, ramp);
    EXPECT_NEAR(Slot(s, 4).value.v[1], 25.5, 1e-12);
    const struct
    {
        double softness, factor;
    } softness[] = {{1, 1}, {2, 0.5}, {0.5, 2}, {0.0005, 0}};
    for (const auto &c : softness) {
        SetReal(s, "softness", c.softness);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Slot(s, 2).value.d, c.factor) << c.softness;
    }
    auto *bump = static_cast<RlTexture *>(Slot(s, 0).value.ptr);
    ASSERT_NE(bump, nullptr);
    // The loop above ended on softness 0.0005, so both entries run here with a factor of 0 and
    // must still tilt the normal.
    for (int entry : {2, 3}) {
        RlShaderGlobals *g = Place(0.3, 0.45);
        g->N = g->storageN;
        g->N[0] = 0, g->N[1] = 0, g->N[2] = 1;
        Run(s, entry);
        const Colour got = {g->N[0], g->N[1], g->N[2]};
        EXPECT_LT(got[0], 0);
        EXPECT_EQ(g->s, 0.3);
        EXPECT_EQ(g->t, 0.45);
        EXPECT_EQ(g->ds, 0.031);
        EXPECT_EQ(g->dt, 0.017);
        EXPECT_EQ((Colour{g->dPds[0], g->dPds[1], g->dPds[2]}), (Colour{1, 0.25, 0}));
        EXPECT_EQ((Colour{g->dPdt[0], g->dPdt[1], g->dPdt[2]}), (Colour{0, 1, 0.5}));
    }
    // The gain is a product, so a depth scale of 0 makes it 0 whatever the amplitude, and no slope
    // can move the normal. The tolerance leaves room for rounding only.
    SetReal(s, "depth scale", 0);
    ASSERT_EQ(LiShaderReset(s), 0u);
    RlShaderGlobals *g = Place(0.3, 0.45);
    g->N = g->storageN;
    g->N[0] = 0.6, g->N[1] = 0, g->N[2] = 0.8;
    Run(s, 2);
    EXPECT_NEAR(g->N[0], 0.6, 1e-15);
    EXPECT_NEAR(g->N[2], 0.8, 1e-15);
}

// A file name as a document holds it: '\\' for '/', a drive letter, and a
// case that differs from the file's; the mask and the bump map find it.
TEST_F(MaskImageTransparencyTest, DocumentFileNamesFindTheirFile)
{
    const std::string path = std::string(folder) + "/Mask.PNG";
    ASSERT_EQ(ImagePngWrite(Image(5, 3, 24, 6), path.c_str()), 0u);
    files.push_back(path);
    // For a folder /tmp/x the text becomes C:\tmp\x\mask.png, while the file on disk is
    // /tmp/x/Mask.PNG. Only the file's own name differs in case; the folder's is kept.
    std::string written = "C:" + std::string(folder) + "/mask.png";
    for (char &c : written)
        if (c == '/')
            c = '\\';
    const LtData name = RlDataText(written.c_str());
    for (const auto &[shaderClass, shader] :
         {std::pair{0x50003u, "wrapped mask"}, {0x50004u, "wrapped bump map"}}) {
        SCOPED_TRACE(shader);
        LtShader s = Made(shaderClass, shader);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(LiShaderSetArg(s, "file name", &name), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        // Slot 0 holds the texture, and a shader with no source has none, so a pointer here means
        // that the file was found and read.
        EXPECT_NE(Slot(s, 0).value.ptr, nullptr);
    }
}

// Degenerate images (empty, one pixel wide and 65535 high, one pixel): the
// cut-outs and reliefs prepare and sample them to finite values.
TEST_F(MaskImageTransparencyTest, DegenerateImagesGiveFiniteSamples)
{
    const struct
    {
        LtNat32 width, height;
    } sizes[] = {{0, 0}, {1, 65535}, {1, 1}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        LtImage image = LiImageCreate();
        ASSERT_NE(image, nullptr);
        image->width = size.width, image->height = size.height, image->depth = 24;
        // The empty image gets no pixels at all, so its data stays as LiImageCreate left it, and
        // the fill must be skipped with the allocation.
        if (size.width && size.height) {
            ASSERT_EQ(LiImageAllocateData(image), 0u);
            std::fill_n(image->data, size_t(image->stride) * size.height, 200);
        }
        images.push_back(image);
        for (const auto &[shaderClass, shader] : {std::pair{0x50003u, "wrapped mask"},
                                                  {0x50003u, "wrapped image"},
                                                  {0x50004u, "wrapped bump map"},
                                                  {0x50004u, "wrapped height map"}}) {
            SCOPED_TRACE(shader);
            LtShader s = Made(shaderClass, shader);
            ASSERT_NE(s, nullptr);
            SetPointer(s, "image", image);
            // The status is not checked: whatever the reset makes of such an image, the entries
            // below must still run and leave finite values.
            LiShaderReset(s);
            for (int entry : {2, 3}) {
                RlShaderGlobals *g = Place(0.3, -7.7);
                g->N = g->storageN;
                g->N[0] = 0, g->N[1] = 0, g->N[2] = 1;
                // Which output is written depends on the shader: alpha, To or N. All three start
                // finite, so an infinity or NaN found afterwards came from the entry.
                g->alpha = 0.5;
                g->To[0] = g->To[1] = g->To[2] = 0.5;
                Run(s, entry);
                EXPECT_TRUE(std::isfinite(g->alpha));
                for (int i = 0; i < 3; ++i) {
                    EXPECT_TRUE(std::isfinite(g->N[i]));
                    EXPECT_TRUE(std::isfinite(g->To[i]));
                }
            }
        }
    }
}

// The mask over two repeats each way against ImageMagick's tiling of the
// same picture (tile:), pixel centres sampled at the nearest texel: the
// root mean square difference stays below 2 % of full scale.
TEST_F(MaskImageTransparencyTest, TheMaskTilesAsImageMagickTilesThePicture)
{
    constexpr LtNat32 W = 24, H = 16;
    LtImage picture = Image(W, H, 24, 0);
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c)
                picture->data[size_t(y) * picture->stride + 3 * x + c] =
                    static_cast<unsigned char>((x * 255) / (W - 1) * (y < H / 2 ? 1 : 0) + (y * 7) % 40);
    const std::string in = std::string(folder) + "/tile.png", out = std::string(folder) + "/tiled.pgm";
    ASSERT_EQ(ImagePngWrite(picture, in.c_str()), 0u);
    files.push_back(in);
    files.push_back(out);
    const std::string command = "convert -size " + std::to_string(2 * W) + "x" + std::to_string(2 * H) +
                                " tile:" + in + " -colorspace gray -depth 8 " + out;
    // Needs ImageMagick's convert on the path; without it the shell returns a status other than 0
    // and the test fails here.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream pgm(out, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxValue = 0;
    pgm >> magic >> w >> h >> maxValue;
    // One whitespace byte ends the header, and the reads with >> stop before it. Left in place, it
    // would shift every pixel by one.
    pgm.get();
    ASSERT_EQ(magic, "P5");
    ASSERT_EQ(w, int(2 * W));
    ASSERT_EQ(h, int(2 * H));
    std::vector<unsigned char> want(size_t(w) * h);
    pgm.read(reinterpret_cast<char *>(want.data()), std::streamsize(want.size()));
    // A file shorter than w * h bytes sets the fail state in read, so a cut-off picture is caught
    // before the comparison.
    ASSERT_TRUE(pgm.good());

    LtShader mask = Made(kTransparency, "wrapped mask");
    ASSERT_NE(mask, nullptr);
    SetPointer(mask, "image", picture);
    SetReal(mask, "scale", 2);
    SetReal(mask, "aspect ratio", 1.5);
    ASSERT_EQ(LiShaderReset(mask), 0u);
    // Two repeats: 6 units in s over 2W pixels, 4 in t over 2H rows; the
    // texture's row r covers t from r / H to (r + 1) / H of a repeat.
    double sum = 0;
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column) {
            // Column 0 gives s = 0.5 * 6 / 48 = 0.0625, which the mask divides by 3 to about
            // 0.0208 = 0.5 / 24, the centre of the first texel. Row 0 likewise gives 0.0625 / 2 =
            // 0.5 / 16.
            RlShaderGlobals *g = Place((column + 0.5) * 6.0 / w, (row + 0.5) * 4.0 / h);
            Run(mask, 2);
            // Coverage runs from 0 to 1 and the bytes from 0 to 255, so the byte is scaled down
            // first and the limit of 0.02 is a share of full scale.
            const double d = g->alpha - want[size_t(row) * w + column] / 255.0;
            sum += d * d;
        }
    EXPECT_LT(std::sqrt(sum / (w * h)), 0.02);
}

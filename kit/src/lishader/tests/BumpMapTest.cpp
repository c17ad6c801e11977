// Bump maps: the gradient bytes of hand-made reliefs, staggered tiling's
// seam rows, the shared list of maps read from files, and the perturbed
// normal against its formula.
#include "ShadingFixture.h"
#include "TextureFiles.h"
#include "sh_pipe.h"
#include "si_bump.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{

// An RGB image whose pixel (x, y) is grey(x, y) in all three channels.
template <typename F>
LtImage GreyImage(LtNat32 width, LtNat32 height, F grey)
{
    LtImage image = TestImageCreate(width, height, 24);
    for (LtNat32 y = 0; y < height; ++y)
        for (LtNat32 x = 0; x < width; ++x)
            for (LtNat32 k = 0; k < 3; ++k)
                TestImageByte(image, x, y, k) = static_cast<unsigned char>(grey(x, y));
    return image;
}

unsigned char Byte(LtImage image, LtNat32 x, LtNat32 y, int k)
{
    return TestImageByte(image, x, y, LtNat32(k));
}

class BumpMapTest : public ShadingTest
{
protected:
    void InstallMore() override
    {
        ShadingTest::InstallMore();
        InstallTextureFileModules();
    }
    void SetUp() override
    {
        ShadingTest::SetUp();
        RecordDiagnostics();
        ASSERT_NE(mkdtemp(folder), nullptr);
    }
    void TearDown() override
    {
        for (const std::string &f : files)
            std::remove(f.c_str());
        rmdir(folder);
        ShadingTest::TearDown();
    }
    std::string WriteBitmap(const std::string &relative, LtImage image)
    {
        files.push_back(std::string(folder) + "/" + relative);
        EXPECT_EQ(TestImageWriteBitmap(image, files.back()), 0u);
        return files.back();
    }
    char folder[32] = "/tmp/bumpmaptestXXXXXX";
    std::vector<std::string> files;
};

TEST_F(BumpMapTest, FlatGreyHasNoSlope)
{
    LtImage image = GreyImage(5, 4, [](LtNat32, LtNat32) { return 77; });
    RlTexture *bump = LiBumpCreate(image);
    ASSERT_NE(bump, nullptr);
    LtImage source = LiBumpGetSourceImage(bump);
    ASSERT_NE(source, nullptr);
    for (LtNat32 y = 0; y < 4; ++y)
        for (LtNat32 x = 0; x < 5; ++x) {
            EXPECT_EQ(Byte(source, x, y, 0), 128);
            EXPECT_EQ(Byte(source, x, y, 1), 128);
            EXPECT_EQ(Byte(source, x, y, 2), 0);
        }
    EXPECT_EQ(bump->referenceCount, 1);
    EXPECT_EQ(*reinterpret_cast<RlTexture **>(RlShadingContextGet()->bumpList), bump);
    EXPECT_EQ(LiBumpDestroy(bump), 0u);
    EXPECT_EQ(*reinterpret_cast<RlTexture **>(RlShadingContextGet()->bumpList), nullptr);
    LiImageDestroy(image);
}

// The shading module's bump-map steps empty the shared list and leave the
// maps in it to their holders.
TEST_F(BumpMapTest, TheModuleStepsEmptyTheListAndFreeNoMap)
{
    LtImage image = GreyImage(3, 2, [](LtNat32 x, LtNat32) { return 40 * x; });
    RlTexture **head = reinterpret_cast<RlTexture **>(RlShadingContextGet()->bumpList);
    ASSERT_NE(head, nullptr);
    for (LtStatus (*step)() : {RlBumpTerminate, RlBumpInitialise}) {
        RlTexture *bump = LiBumpCreate(image);
        ASSERT_NE(bump, nullptr);
        ASSERT_EQ(*head, bump);
        EXPECT_EQ(step(), 0u);
        EXPECT_EQ(*head, nullptr);
        // Still whole: its relief is there and its holder releases it.
        EXPECT_EQ(bump->referenceCount, 1);
        ASSERT_NE(LiBumpGetSourceImage(bump), nullptr);
        EXPECT_EQ(Byte(LiBumpGetSourceImage(bump), 1, 0, 2), 0);
        EXPECT_EQ(LiBumpDestroy(bump), 0u);
        EXPECT_EQ(*head, nullptr);
    }
    LiImageDestroy(image);
}

TEST_F(BumpMapTest, SlopesAreHalvedDifferencesThatWrapAtTheEdges)
{
    // Greys 3, 5, 7, 9 along each row, 20 more on each row down. The
    // luminance floors 0.299 R + 0.587 G + 0.114 B as doubles sum it, so
    // greys 27 and 23 + 4 count as 26, and the expected bytes follow that.
    static const unsigned char kGrey[4] = {3, 5, 7, 9};
    LtImage image = GreyImage(4, 3, [](LtNat32 x, LtNat32 y) { return kGrey[x] + 20 * y; });
    RlTexture *bump = LiBumpCreate(image);
    ASSERT_NE(bump, nullptr);
    // The image itself is converted in place.
    struct Expect
    {
        LtNat32 x, y;
        int horizontal, vertical;
    } cases[] = {
        {0, 0, 129, 138}, {2, 0, 129, 137}, // 26 - 7 halves to 9
        {3, 0, 125, 138},                   // the last column against the first: (3 - 9) / 2
        {1, 1, 128, 138},                   // 26 - 25 halves to 0
        {0, 2, 129, 108},                   // the last row against the first: (3 - 43) / 2
        {3, 2, 125, 108},
    };
    for (const Expect &e : cases) {
        EXPECT_EQ(Byte(image, e.x, e.y, 0), e.horizontal) << e.x << "," << e.y;
        EXPECT_EQ(Byte(image, e.x, e.y, 1), e.vertical) << e.x << "," << e.y;
    }
    // An odd negative difference rounds down: -3 halves to -2.
    LtImage odd = GreyImage(2, 1, [](LtNat32 x, LtNat32) { return x ? 3 : 6; });
    RlTexture *oddBump = LiBumpCreate(odd);
    ASSERT_NE(oddBump, nullptr);
    EXPECT_EQ(Byte(odd, 0, 0, 0), 126);
    EXPECT_EQ(Byte(odd, 1, 0, 0), 129);
    EXPECT_EQ(LiBumpDestroy(oddBump), 0u);
    EXPECT_EQ(LiBumpDestroy(bump), 0u);
    LiImageDestroy(odd);
    LiImageDestroy(image);
}

TEST_F(BumpMapTest, EveryByteOfARandomReliefMatchesTheFormulaOverImageMagicksPixels)
{
    std::mt19937 random(7);
    LtImage image = TestImageCreate(37, 23, 24);
    for (size_t i = 0; i < TestImageBytes(image); ++i)
        image->data[i] = static_cast<unsigned char>(random());
    const std::string file = WriteBitmap("random.bmp", image);
    LiImageDestroy(image);
    RlTexture *bump = LiBumpRead(file.c_str());
    ASSERT_NE(bump, nullptr);
    LtImage source = LiBumpGetSourceImage(bump);
    ASSERT_NE(source, nullptr);
    // ImageMagick reads the file to raw RGB, numpy applies the formula.
    const std::string expected = std::string(folder) + "/expected.rgb";
    files.push_back(expected);
    const std::string command = "convert " + file +
                                " rgb:- | /usr/bin/python3 " ZURTKIT_SOURCE_DIR
                                "/src/lishader/tests/bump_reference.py 37 23 > " +
                                expected;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(expected, std::ios::binary);
    std::vector<unsigned char> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(want.size(), TestImageBytes(source));
    EXPECT_EQ(want, TestImagePixels(source));
    EXPECT_EQ(LiBumpDestroy(bump), 0u);
}

TEST_F(BumpMapTest, TilingCopiesTheSeamRowsShiftedByTheOffset)
{
    // A relief that varies along x in every row, differently per row.
    auto grey = [](LtNat32 x, LtNat32 y) { return static_cast<unsigned char>((x * 37 + y * y * 11) % 200); };
    const LtNat32 w = 8, h = 12;
    LtImage image = GreyImage(w, h, grey);
    RlTexture *bump = LiBumpTileCreate(image, 1, 0.25);
    ASSERT_NE(bump, nullptr);
    // Horizontal slopes survive a cyclic shift: row 0 is row h - 4 moved
    // by l = 2 columns, row h - 1 is row 3 moved the other way.
    const LtNat32 l = 2;
    for (LtNat32 x = 0; x < w; ++x) {
        EXPECT_EQ(Byte(image, x, 0, 0), Byte(image, (x + l) % w, h - 4, 0)) << x;
        EXPECT_EQ(Byte(image, x, 1, 0), Byte(image, (x + l) % w, h - 3, 0)) << x;
        EXPECT_EQ(Byte(image, x, h - 2, 0), Byte(image, (x + w - l) % w, 2, 0)) << x;
        EXPECT_EQ(Byte(image, x, h - 1, 0), Byte(image, (x + w - l) % w, 3, 0)) << x;
    }
    EXPECT_EQ(LiBumpDestroy(bump), 0u);
    LiImageDestroy(image);

    // Seven rows leave fewer than four after squeezing: a plain build.
    LtImage shortImage = GreyImage(w, 7, grey), plainImage = GreyImage(w, 7, grey);
    RlTexture *tiled = LiBumpTileCreate(shortImage, 1, 0.25), *plain = LiBumpCreate(plainImage);
    ASSERT_NE(tiled, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(TestImagePixels(shortImage), TestImagePixels(plainImage));
    EXPECT_EQ(LiBumpDestroy(tiled), 0u);
    EXPECT_EQ(LiBumpDestroy(plain), 0u);
    LiImageDestroy(shortImage);
    LiImageDestroy(plainImage);
}

TEST_F(BumpMapTest, OffsetsOfAnySizeShiftTheSeamByTheirRemainderOverARow)
{
    auto grey = [](LtNat32 x, LtNat32 y) { return static_cast<unsigned char>((x * 37 + y * y * 11) % 200); };
    auto tiled = [&](double offset) {
        LtImage image = GreyImage(8, 12, grey);
        RlTexture *bump = LiBumpTileCreate(image, 1, offset);
        EXPECT_NE(bump, nullptr) << offset;
        std::vector<unsigned char> bytes = TestImagePixels(image);
        if (bump) {
            EXPECT_EQ(LiBumpDestroy(bump), 0u);
        }
        LiImageDestroy(image);
        return bytes;
    };
    // Eight columns: 1.25 shifts as 0.25 does; 1, 8e300 and infinity tile
    // unshifted; offsets not above zero, NaN among them, do not tile.
    const std::vector<unsigned char> quarter = tiled(0.25), unshifted = tiled(1), plain = tiled(0);
    EXPECT_NE(quarter, unshifted);
    EXPECT_NE(unshifted, plain);
    EXPECT_EQ(tiled(1.25), quarter);
    for (double offset : {1e300, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(tiled(offset), unshifted) << offset;
    for (double offset : {-0.75, -1e300, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(tiled(offset), plain) << offset;
}

TEST_F(BumpMapTest, MapsReadFromFilesAreSharedByNameAndTiling)
{
    LtImage image =
        GreyImage(8, 8, [](LtNat32 x, LtNat32 y) { return static_cast<unsigned char>(x * 9 + y); });
    const std::string path = WriteBitmap("relief.bmp", image);
    LiImageDestroy(image);
    RlTexture *tiled = LiBumpTileRead(path.c_str(), 1, 0.5);
    RlTexture *plain = LiBumpRead(path.c_str());
    ASSERT_NE(tiled, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(tiled, plain);
    EXPECT_EQ(LiBumpTileRead(path.c_str(), 1, 0.5), tiled);
    EXPECT_EQ(tiled->referenceCount, 2);
    EXPECT_STREQ(plain->name, path.c_str());
    // 0.5 is 0x3FE0000000000000: low word 0, high word 3FE00000.
    EXPECT_EQ(std::string(tiled->tileKey), std::string(folder) + "/reliefS03FE00000.bmp");
    EXPECT_EQ(LiBumpDestroy(tiled), 0u);
    EXPECT_EQ(tiled->referenceCount, 1);
    EXPECT_EQ(LiBumpDestroy(tiled), 0u);
    EXPECT_EQ(LiBumpDestroy(plain), 0u);
    // A missing file, or one that is no regular file, gives no map and
    // says so.
    Recorded().clear();
    EXPECT_EQ(LiBumpRead((std::string(folder) + "/missing.bmp").c_str()), nullptr);
    EXPECT_EQ(LiBumpRead(folder), nullptr);
    EXPECT_EQ(RecordedWith(530).size(), 2u);
    EXPECT_EQ(LiBumpRead(""), nullptr);
    EXPECT_EQ(LiBumpRead(nullptr), nullptr);
}

TEST_F(BumpMapTest, TheNormalLeansAgainstTheSlope)
{
    // A uniform map of slope bytes (129, 126): one step up along s, two
    // down along t.
    std::vector<unsigned char> texels(4 * 4 * 3);
    for (size_t i = 0; i < texels.size(); i += 3)
        texels[i] = 129, texels[i + 1] = 126, texels[i + 2] = 0;
    RlTexture *map = RlTextureBuild(0, 0, texels.data(), 2, 3, 4, 4, 0, nullptr);
    ASSERT_NE(map, nullptr);
    double u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    globals->dPds = u, globals->dPdt = v;
    globals->N[0] = 0, globals->N[1] = 0, globals->N[2] = 2;
    globals->s = 0.3, globals->t = 0.6;
    for (double amount : {0.0, 1.0, 40.0}) {
        double n[3];
        ASSERT_EQ(LiBumpSamplePoint(n, amount, map), 0u);
        const double a = -2 * amount * (129.0 - 128.0) / 255.0, b = -2 * amount * (126.0 - 128.0) / 255.0;
        const double length = std::sqrt(a * a + b * b + 4);
        EXPECT_NEAR(n[0], a / length, 1e-9) << amount;
        EXPECT_NEAR(n[1], b / length, 1e-9) << amount;
        EXPECT_NEAR(n[2], 2 / length, 1e-9) << amount;
        ASSERT_EQ(LiBumpSampleArea(n, amount, map), 0u);
        EXPECT_NEAR(n[0], a / length, 1e-9) << amount;
    }
    // No map: the normal is left as it was.
    double kept[3] = {7, 8, 9};
    EXPECT_EQ(LiBumpSamplePoint(kept, 1, nullptr), 0u);
    EXPECT_EQ(kept[0], 7);
    globals->dPds = globals->dPdt = nullptr;
    EXPECT_EQ(RlTextureRelease(map, 1), 0u);
}

} // namespace

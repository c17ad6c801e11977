// Environment maps from six face images, a vertical cross, sphere,
// latitude-longitude and angular images (small bitmap files written and
// read back here): the faces hold their images, every coarser level's border
// holds what a direction just past the face edge reads on the neighbouring
// face (worked out from the faces' cameras, not from the join table), the
// layout detection, the global map, face images for the hardware renderer,
// and the refusals: wrong cross proportions, a missing face, pixel kinds
// that cannot be read, oversized images with and without a reducer.
#include "ShadingFixture.h"
#include "TextureFiles.h"
#include "si_env.h"
#include "si_tex.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace
{

using Vec = std::array<double, 3>;

// Each face's direction and the directions its columns (u) and rows (v)
// grow towards.
struct FaceFrame
{
    Vec direction, u, v;
};
constexpr FaceFrame kFrames[6] = {
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}},
    {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}},
};

double Dot(const Vec &a, const Vec &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The face a direction lands on, and its position (u, v) in 0..1 there.
int FaceOf(const Vec &d, double *u, double *v)
{
    int best = 0;
    for (int f = 1; f < 6; ++f)
        if (Dot(d, kFrames[f].direction) > Dot(d, kFrames[best].direction))
            best = f;
    const double major = Dot(d, kFrames[best].direction);
    *u = (Dot(d, kFrames[best].u) / major + 1) / 2;
    *v = (Dot(d, kFrames[best].v) / major + 1) / 2;
    return best;
}

// The direction through (u, v) of a face.
Vec DirectionOf(int f, double u, double v)
{
    Vec d;
    for (int i = 0; i < 3; ++i)
        d[i] = kFrames[f].direction[i] + (2 * u - 1) * kFrames[f].u[i] + (2 * v - 1) * kFrames[f].v[i];
    return d;
}

LtImage RandomImage(LtNat32 width, LtNat32 height, unsigned seed, LtNat32 bits = 24)
{
    LtImage image = TestImageCreate(width, height, bits);
    std::mt19937 random(seed);
    for (size_t i = 0; i < TestImageBytes(image); ++i)
        image->data[i] = static_cast<unsigned char>(random());
    return image;
}

LtImage FloatImage(LtNat32 width, LtNat32 height, unsigned seed)
{
    LtImage image = TestImageCreate(width, height, 96);
    image->kind = kLiImageKindHDRI;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0, 4);
    for (size_t i = 0; i < TestImageBytes(image); i += 4) {
        const float f = value(random);
        std::memcpy(&image->data[i], &f, 4);
    }
    return image;
}

// A vertical cross of the faces (face 1 turned by 180 degrees) on a
// background of the colour given.
LtImage CrossOf(const std::vector<LtImage> &faces, LtNat32 face, unsigned char background)
{
    const LtNat32 bytes = faces[0]->depth / 8;
    LtImage cross = TestImageCreate(3 * face, 4 * face, faces[0]->depth);
    cross->kind = faces[0]->kind;
    std::memset(cross->data, background, TestImageBytes(cross));
    const LtNat32 cells[6][2] = {{1, 1}, {1, 3}, {0, 1}, {2, 1}, {1, 0}, {1, 2}};
    for (int f = 0; f < 6; ++f)
        for (LtNat32 y = 0; y < face; ++y)
            for (LtNat32 x = 0; x < face; ++x) {
                const LtNat32 sx = f == 1 ? face - 1 - x : x, sy = f == 1 ? face - 1 - y : y;
                std::memcpy(&TestImageByte(cross, cells[f][0] * face + x, cells[f][1] * face + y),
                            &TestImageByte(faces[f], sx, sy), bytes);
            }
    return cross;
}

template <typename T>
const T *Texel(const RlTexture *t, LtNat32 level, LtNat32 row, LtNat32 column)
{
    const LtNat32 stride = level == t->levelCount ? t->size : t->levelWidths[level] + 2;
    return static_cast<const T *>(t->levels[level]) + (size_t(row) * stride + column) * 3;
}

// Every border texel but the corners of every coarser level equals the
// interior texel that the direction through its centre lands on; each
// corner is the mean of its two neighbours.
template <typename T>
void ExpectBordersJoinFaces(const RlEnvironmentMap *m)
{
    const RlTexture *first = m->faces[0];
    ASSERT_GT(first->levelCount, 0u);
    for (LtNat32 level = 0; level < first->levelCount; ++level) {
        const LtNat32 n = first->levelWidths[level];
        for (int f = 0; f < 6; ++f)
            for (LtNat32 row = 0; row < n + 2; ++row)
                for (LtNat32 column = 0; column < n + 2; ++column) {
                    const bool rowBorder = row == 0 || row == n + 1,
                               columnBorder = column == 0 || column == n + 1;
                    if (!rowBorder && !columnBorder)
                        continue;
                    const T *got = Texel<T>(m->faces[f], level, row, column);
                    if (rowBorder && columnBorder) {
                        const T *a = Texel<T>(m->faces[f], level, row, column == 0 ? 1 : n);
                        const T *b = Texel<T>(m->faces[f], level, row == 0 ? 1 : n, column);
                        for (int k = 0; k < 3; ++k) {
                            if constexpr (sizeof(T) == 1)
                                EXPECT_EQ(got[k], (unsigned(a[k]) + b[k]) / 2);
                            else
                                EXPECT_EQ(got[k], T((double(a[k]) + b[k]) / 2));
                        }
                        continue;
                    }
                    double u, v;
                    const int g = FaceOf(DirectionOf(f, (column - 0.5) / n, (row - 0.5) / n), &u, &v);
                    ASSERT_NE(g, f);
                    const LtNat32 c = std::min(LtNat32(u * n), n - 1) + 1,
                                  r = std::min(LtNat32(v * n), n - 1) + 1;
                    const T *want = Texel<T>(m->faces[g], level, r, c);
                    for (int k = 0; k < 3; ++k)
                        EXPECT_EQ(got[k], want[k]) << "face " << f << " level " << level << " at (" << row
                                                   << ", " << column << ") from face " << g;
                }
    }
}

class EnvironmentTest : public ShadingTest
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
        // Pyramids: the cube borders belong to pyramid levels.
        const LtData flags = RlDataNat32(0xF7E, LtTypeBitfield);
        ASSERT_EQ(LiControlSet(0x5001C, &flags), 0u);
    }
    void TearDown() override
    {
        for (LtImage image : images)
            if (TestImageIsLive(image))
                LiImageDestroy(image);
        for (const std::string &f : files)
            std::remove(f.c_str());
        rmdir(folder);
        context->imageReduceHook = context->reducedImageReleaseHook = nullptr;
        ShadingTest::TearDown();
    }
    LtImage Keep(LtImage image)
    {
        images.push_back(image);
        return image;
    }
    // The image written as a bitmap file of this test's folder and read
    // back.
    LtImage ThroughFile(LtImage image, const std::string &name)
    {
        files.push_back(std::string(folder) + "/" + name);
        EXPECT_EQ(TestImageWriteBitmap(image, files.back()), 0u);
        LtImage read = LiImageRead(files.back().c_str());
        EXPECT_NE(read, nullptr);
        return Keep(read);
    }
    std::vector<LtImage> Faces(LtNat32 size, bool throughFiles)
    {
        std::vector<LtImage> faces;
        for (int f = 0; f < 6; ++f) {
            LtImage image = Keep(RandomImage(size, size, 100 + f));
            faces.push_back(throughFiles ? ThroughFile(image, "face" + std::to_string(f) + ".bmp") : image);
        }
        return faces;
    }
    static void ExpectFinest(const RlTexture *t, LtImage image)
    {
        ASSERT_EQ(t->width, image->width);
        ASSERT_EQ(t->size, image->width);
        EXPECT_EQ(std::memcmp(t->baseData, image->data, TestImageBytes(image)), 0);
    }
    size_t Count(LtNat32 message) { return RecordedWith(message).size(); }
    char folder[32] = "/tmp/environmentXXXXXX";
    std::vector<std::string> files;
    std::vector<LtImage> images;
};

// Six faces read from bitmap files: a cube at infinity whose faces hold the
// images, whose coarser levels are joined across the edges, and where a
// direction along each axis lands in its face's middle.
TEST_F(EnvironmentTest, CubeFromSixImages)
{
    std::vector<LtImage> faces = Faces(8, true);
    RlEnvironmentMap *m = LiEnvironmentCreateCube(faces.data());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type, kRlEnvironmentCube);
    EXPECT_EQ(RlEnvironmentGetType(m), 1);
    EXPECT_EQ(m->fixed, 0);
    EXPECT_EQ(m->resolution, 8);
    EXPECT_DOUBLE_EQ(m->texelAngle, M_PI / 16);
    EXPECT_DOUBLE_EQ(m->lastFootprint, M_PI / 2);
    EXPECT_EQ(m->cubeSize, 1.0);
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        ASSERT_NE(m->faces[f], nullptr);
        EXPECT_EQ(m->faces[f]->bordered, 1);
        ExpectFinest(m->faces[f], faces[f]);
        double u, v;
        EXPECT_EQ(FaceOf(kFrames[f].direction, &u, &v), f);
        EXPECT_EQ(u, 0.5);
        EXPECT_EQ(v, 0.5);
    }
    ExpectBordersJoinFaces<unsigned char>(m);
    EXPECT_EQ(Count(532), 1u);
    EXPECT_EQ(Count(533), 1u);
    LiEnvironmentDestroy(m);
}

TEST_F(EnvironmentTest, FloatCubeBordersTakeExactMeans)
{
    std::vector<LtImage> faces;
    for (int f = 0; f < 6; ++f)
        faces.push_back(Keep(FloatImage(4, 4, 7 + f)));
    RlEnvironmentMap *m = LiEnvironmentCreateCube(faces.data());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->faces[0]->storage, kRlTextureFloatPyramid);
    ExpectBordersJoinFaces<float>(m);
    LiEnvironmentDestroy(m);
}

// A cross read from a bitmap file splits into the faces it was made of (face
// 1 turned back); its fixed form keeps a positive size and the centre.
TEST_F(EnvironmentTest, CrossSplitsIntoItsFaces)
{
    std::vector<LtImage> faces = Faces(8, false);
    LtImage cross = ThroughFile(Keep(CrossOf(faces, 8, 40)), "cross.bmp");
    const double centre[3] = {1, 2, 3};
    struct Case
    {
        double size, cubeSize;
    };
    for (const Case &c : {Case{4, 4}, Case{-2, 1}, Case{0, 1}}) {
        SCOPED_TRACE(c.size);
        RlEnvironmentMap *m = LiEnvironmentCreateFixedCross(cross, centre, c.size);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->type, kRlEnvironmentCube);
        EXPECT_EQ(m->fixed, 1);
        EXPECT_EQ(m->cubeSize, c.cubeSize);
        EXPECT_EQ(m->inverseSize, 1 / c.cubeSize);
        EXPECT_EQ(m->centre[2], 3);
        for (int f = 0; f < 6; ++f) {
            SCOPED_TRACE(f);
            ExpectFinest(m->faces[f], faces[f]);
        }
        ExpectBordersJoinFaces<unsigned char>(m);
        LiEnvironmentDestroy(m);
    }
    LtImage list[1] = {cross};
    RlEnvironmentMap *m = LiEnvironmentCreate(list, kRlEnvironmentCross);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->fixed, 0);
    ExpectFinest(m->faces[4], faces[4]);
    LiEnvironmentDestroy(m);
}

// A cross that ImageMagick assembles from six face files (face 1 turned by
// 180 degrees, plain background cells) splits into faces that ImageMagick
// finds identical to the files, pixel for pixel.
TEST_F(EnvironmentTest, CrossAssembledByImageMagickSplitsBack)
{
    std::vector<LtImage> faces = Faces(8, true);
    const std::string cross = std::string(folder) + "/assembled.bmp";
    files.push_back(cross);
    auto face = [&](int f) { return " " + files[f]; };
    const std::string background = " -size 8x8 xc:'rgb(40,40,40)'";
    const std::string command = "convert \\(" + background + face(4) + background + " +append \\) \\(" +
                                face(2) + face(0) + face(3) + " +append \\) \\(" + background + face(5) +
                                background + " +append \\) \\(" + background + " \\(" + face(1) +
                                " -rotate 180 \\)" + background +
                                " +append \\) -append -depth 8 -type TrueColor BMP3:" + cross;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    LtImage read = Keep(LiImageRead(cross.c_str()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(LiEnvironmentDetectMapType(read), kRlEnvironmentCross);
    RlEnvironmentMap *m = LiEnvironmentCreateCross(read);
    ASSERT_NE(m, nullptr);
    LtImage split[6] = {};
    ASSERT_EQ(RlEnvironmentGetImages(m, 8, 8, split), 0u);
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        files.push_back(std::string(folder) + "/split" + std::to_string(f) + ".png");
        ASSERT_EQ(ImagePngWrite(split[f], files.back().c_str()), 0u);
        LiImageDestroy(split[f]);
        const std::string compare = "compare -metric AE " + files[f] + " " + files.back() + " null: 2>&1";
        FILE *pipe = popen(compare.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char answer[64] = {};
        const size_t n = std::fread(answer, 1, sizeof answer - 1, pipe);
        pclose(pipe);
        EXPECT_EQ(std::string(answer, n), "0");
    }
    LiEnvironmentDestroy(m);
}

// The cross's face size is width / 3 and must be height / 4; a one-byte
// cross gives its value to the red channel only.
TEST_F(EnvironmentTest, CrossProportionsAndPixelKinds)
{
    RlEnvironmentMap *m = LiEnvironmentCreateCross(Keep(RandomImage(300, 400, 3)));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->faces[0]->width, 100u);
    EXPECT_EQ(m->resolution, 128);
    LiEnvironmentDestroy(m);
    EXPECT_EQ(LiEnvironmentCreateCross(Keep(RandomImage(300, 399, 3))), nullptr);
    EXPECT_EQ(LiEnvironmentCreateCross(Keep(RandomImage(2, 3, 3))), nullptr);

    LtImage grey = Keep(RandomImage(12, 16, 5, 8));
    m = LiEnvironmentCreateCross(grey);
    ASSERT_NE(m, nullptr);
    const auto *texel = static_cast<const unsigned char *>(m->faces[0]->baseData);
    // Face 0 is the cell (1, 1): its first pixel is at (4, 4).
    EXPECT_EQ(texel[0], TestImageByte(grey, 4, 4));
    EXPECT_EQ(texel[1], 0);
    EXPECT_EQ(texel[2], 0);
    LiEnvironmentDestroy(m);

    LtImage other = Keep(RandomImage(12, 16, 5));
    other->kind = 4;
    EXPECT_EQ(LiEnvironmentCreateCross(other), nullptr);
}

// One-texture maps: the sphere and angular maps are bordered at the power
// of two of the larger side, the latitude-longitude map plain, each with
// its resolution; they hold the image.
TEST_F(EnvironmentTest, SingleTextureLayouts)
{
    struct Case
    {
        LtInt32 layout;
        LtNat32 width, height;
        LtInt32 bordered, resolution;
    };
    const Case cases[] = {
        {kRlEnvironmentSphere, 16, 16, 1, 16}, {kRlEnvironmentSphere, 12, 12, 1, 16},
        {kRlEnvironmentLatLong, 16, 8, 0, 16}, {kRlEnvironmentLatLong, 12, 6, 0, 12},
        {kRlEnvironmentAngular, 8, 8, 1, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout * 1000 + c.width);
        LtImage image = ThroughFile(Keep(RandomImage(c.width, c.height, c.width)), "single.bmp");
        LtImage list[1] = {image};
        RlEnvironmentMap *m = LiEnvironmentCreate(list, c.layout);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->type, c.layout);
        EXPECT_EQ(m->faces[0]->bordered, c.bordered);
        EXPECT_EQ(m->resolution, c.resolution);
        EXPECT_DOUBLE_EQ(m->texelAngle, M_PI / 2 / c.resolution);
        EXPECT_EQ(m->faces[1], nullptr);
        if (c.width == c.height && c.width == LtNat32(c.resolution)) {
            ExpectFinest(m->faces[0], image);
        } else if (!c.bordered) {
            EXPECT_EQ(std::memcmp(m->faces[0]->baseData, image->data, TestImageBytes(image)), 0);
        }
        LiEnvironmentDestroy(m);
    }
    LtImage list[1] = {Keep(RandomImage(8, 8, 1))};
    EXPECT_EQ(LiEnvironmentCreate(list, 6), nullptr);
    EXPECT_EQ(LiEnvironmentCreate(list, 0), nullptr);
}

TEST_F(EnvironmentTest, LayoutDetection)
{
    std::vector<LtImage> faces = Faces(8, false);
    LtImage cross = Keep(CrossOf(faces, 8, 40));
    // A cross whose background is noisy is not one.
    LtImage busyCross = Keep(CrossOf(faces, 8, 40));
    std::mt19937 random(9);
    for (size_t i = 0; i < 24 * 3; ++i)
        busyCross->data[i] = static_cast<unsigned char>(random());
    for (LtNat32 y = 16; y < 32; ++y)
        for (LtNat32 x = 0; x < 8; ++x)
            TestImageByte(busyCross, x, y) = static_cast<unsigned char>(random());
    // An angular map: a disc of noise on a plain background.
    auto disc = [&](LtNat32 w, bool busyCorners) {
        LtImage image = Keep(RandomImage(w, w, 11));
        for (LtNat32 y = 0; y < w; ++y)
            for (LtNat32 x = 0; x < w; ++x) {
                const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - w / 2.0;
                if (!busyCorners && dx * dx + dy * dy > (w / 2.0) * (w / 2.0))
                    std::memset(&TestImageByte(image, x, y), 7, 3);
            }
        std::memset(image->data, 7, 3);
        return image;
    };
    // Background cells off by 1 still count as background; off by 2 they
    // differ.
    auto shaded = [&](unsigned char by) {
        LtImage image = Keep(CrossOf(faces, 8, 40));
        for (LtNat32 y = 16; y < 32; ++y)
            for (LtNat32 x = 0; x < 8; ++x)
                TestImageByte(image, x, y, 1) = static_cast<unsigned char>(40 + by);
        for (LtNat32 y = 0; y < 8; ++y)
            for (LtNat32 x = 16; x < 24; ++x)
                TestImageByte(image, x, y, 2) = static_cast<unsigned char>(40 - by);
        return image;
    };
    LtImage floats = Keep(FloatImage(64, 32, 4));
    LtImage odd = Keep(RandomImage(8, 8, 1));
    odd->kind = 4;
    struct Case
    {
        const char *what;
        LtImage image;
        LtInt32 layout;
    };
    const Case cases[] = {
        {"512 x 256 noise", Keep(RandomImage(512, 256, 2)), 3},
        {"cross", cross, 5},
        {"cross with a busy background", busyCross, 3},
        {"cross with a background off by 1", shaded(1), 5},
        {"cross with a background off by 2", shaded(2), 3},
        {"512 x 512 disc on a plain background", disc(512, false), 4},
        {"512 x 512 with busy corners", disc(512, true), 3},
        {"float latitude-longitude", floats, 3},
        {"pixel type 4", odd, 0},
        {"no image", nullptr, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LiEnvironmentDetectMapType(c.image), c.layout) << c.what;
}

// Bad input: a missing face, a face without pixels, an unreadable pixel
// kind; each gives no map and leaves no record or texture taken.
TEST_F(EnvironmentTest, MissingOrUnreadableFacesGiveNoMap)
{
    struct Case
    {
        const char *what;
        void (*damage)(std::vector<LtImage> &, std::vector<LtImage> &kept);
    };
    const Case cases[] = {
        {"missing face", [](std::vector<LtImage> &f, std::vector<LtImage> &) { f[3] = nullptr; }},
        {"face without pixels",
         [](std::vector<LtImage> &f, std::vector<LtImage> &) { LiImageDeallocateData(f[5]); }},
        {"pixel type 4", [](std::vector<LtImage> &f, std::vector<LtImage> &) { f[2]->kind = 4; }},
        {"16-bit pixels", [](std::vector<LtImage> &f, std::vector<LtImage> &) { f[1]->depth = 16; }},
    };
    RlEnvironmentMap *probe = RlEnvironmentRecordAllocate();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->type, 0);
    LiEnvironmentDestroy(probe);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<LtImage> faces = Faces(4, false);
        c.damage(faces, images);
        EXPECT_EQ(LiEnvironmentCreateCube(faces.data()), nullptr);
        // The record went back: the next one taken is the same.
        RlEnvironmentMap *again = RlEnvironmentRecordAllocate();
        EXPECT_EQ(again, probe);
        LiEnvironmentDestroy(again);
    }
    EXPECT_EQ(LiEnvironmentCreateCube(nullptr), nullptr);
    EXPECT_EQ(LiEnvironmentCreateSphere(nullptr), nullptr);
    EXPECT_EQ(LiEnvironmentCreate(nullptr, 1), nullptr);
}

// Images above 4096 pixels a side are reported (1394, with their name) and
// reduced by the callback (1395, with the copy's name), every copy being
// released when the build ends; a cube without a reducer fails, a sphere
// goes on and is refused by the texture build.
LtImage reducedCopy = nullptr;
std::vector<LtImage> released;
std::vector<LtInt32> reduceModes;
LtImage Reduce(LtImage image, LtInt32 mode)
{
    reduceModes.push_back(mode);
    reducedCopy = RandomImage(4, 2, 3);
    TestImageSetName(reducedCopy, std::string(image->name) + " reduced");
    return reducedCopy;
}
LtStatus Release(LtImage image)
{
    released.push_back(image);
    LiImageDestroy(image);
    return 0;
}

TEST_F(EnvironmentTest, OversizedImages)
{
    std::vector<LtImage> faces = Faces(4, false);
    faces[2] = Keep(RandomImage(4097, 1, 1));
    TestImageSetName(faces[2], "wide");
    EXPECT_EQ(LiEnvironmentCreateCube(faces.data()), nullptr);
    ASSERT_EQ(Count(1394), 1u);
    EXPECT_STREQ(RecordedWith(1394)[0].arguments.at(0).value.str, "wide");
    EXPECT_EQ(RecordedWith(1394)[0].status, 0x20000000u);

    reduceModes.clear();
    released.clear();
    context->imageReduceHook = reinterpret_cast<LtFunc>(Reduce);
    context->reducedImageReleaseHook = reinterpret_cast<LtFunc>(Release);
    Recorded().clear();
    RlEnvironmentMap *m = LiEnvironmentCreateCube(faces.data());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(reduceModes, std::vector<LtInt32>{1});
    ASSERT_EQ(Count(1395), 1u);
    EXPECT_STREQ(RecordedWith(1395)[0].arguments.at(0).value.str, "wide reduced");
    EXPECT_EQ(released, std::vector<LtImage>{reducedCopy});
    EXPECT_EQ(m->faces[2]->width, 4u);
    LiEnvironmentDestroy(m);

    // A sphere without a reducer tries the large image; the texture build
    // refuses it and the name is reported again.
    context->imageReduceHook = nullptr;
    Recorded().clear();
    LtImage big = Keep(RandomImage(1, 4097, 1));
    TestImageSetName(big, "tall");
    EXPECT_EQ(LiEnvironmentCreateSphere(big), nullptr);
    EXPECT_EQ(Count(1394), 2u);
    EXPECT_EQ(Count(532), 1u);
    EXPECT_EQ(Count(533), 1u);
}

// The global map, the face images for the hardware renderer and
// destruction.
TEST_F(EnvironmentTest, GlobalMapImagesAndDestruction)
{
    std::vector<LtImage> faces = Faces(4, false);
    RlEnvironmentMap *cube = LiEnvironmentCreateCube(faces.data());
    ASSERT_NE(cube, nullptr);
    LtImage out[6] = {};
    EXPECT_EQ(RlEnvironmentGetImages(cube, 4, 4, out), 0u);
    for (int f = 0; f < 6; ++f) {
        ASSERT_NE(out[f], nullptr);
        EXPECT_EQ(out[f]->width, 4u);
        EXPECT_EQ(TestImagePixels(out[f]), TestImagePixels(faces[f]));
        LiImageDestroy(out[f]);
    }
    EXPECT_EQ(RlEnvironmentGetImages(cube, 4, 4, nullptr), 2u);
    EXPECT_EQ(RlEnvironmentGetImages(cube, 0, 4, out), 2u);

    LtImage list[1] = {Keep(RandomImage(8, 4, 2))};
    RlEnvironmentMap *latLong = LiEnvironmentCreate(list, kRlEnvironmentLatLong);
    ASSERT_NE(latLong, nullptr);
    LtImage one[6] = {};
    EXPECT_EQ(RlEnvironmentGetImages(latLong, 8, 4, one), 0u);
    ASSERT_NE(one[0], nullptr);
    EXPECT_EQ(one[1], nullptr);
    EXPECT_EQ(TestImagePixels(one[0]), TestImagePixels(list[0]));
    LiImageDestroy(one[0]);

    EXPECT_EQ(LiEnvironmentGet(), nullptr);
    EXPECT_EQ(LiEnvironmentSet(cube), nullptr);
    EXPECT_EQ(LiEnvironmentGet(), cube);
    // Setting another does not destroy the old one; destroying the global
    // map clears it.
    LiEnvironmentSet(latLong);
    EXPECT_EQ(cube->type, kRlEnvironmentCube);
    EXPECT_EQ(LiEnvironmentDestroy(latLong), 0u);
    EXPECT_EQ(LiEnvironmentGet(), nullptr);
    EXPECT_EQ(LiEnvironmentDestroy(nullptr), 0u);
    LiEnvironmentDestroy(cube);
    EXPECT_EQ(RlEnvironmentGetType(nullptr), 0);
}

// Environment interface shaders: the prototype's name chooses the build,
// images come from the image arguments or from files found along the
// image search paths, and only regular files are opened.
class EnvironmentShaderTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        ASSERT_EQ(LiShaderClassCreate(0x8C000A, "environment"), 0u);
    }
    void TearDown() override
    {
        const LtData none = RlDataText(nullptr);
        LiControlSet(0x50017, &none);
        // Last made first: files before their folders.
        for (auto f = made_.rbegin(); f != made_.rend(); ++f)
            std::remove(f->c_str());
        EnvironmentTest::TearDown();
    }
    std::string Folder(const std::string &relative)
    {
        const std::string path = std::string(folder) + "/" + relative;
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
        made_.push_back(path);
        return path;
    }
    std::string Bitmap(const std::string &relative, LtImage image)
    {
        const std::string path = std::string(folder) + "/" + relative;
        EXPECT_EQ(TestImageWriteBitmap(image, path), 0u);
        made_.push_back(path);
        return path;
    }
    // A shader of the environment interface class (its "interface class"
    // argument) under the prototype name, with the image, file-name, centre
    // and size arguments of every build.
    LtShader Shader(const char *name, LtNat32 interfaceClass = 0x8C000A)
    {
        LtData image{};
        image.type = LtTypeGenericPtr;
        LtData centre{};
        centre.type = LtTypePoint;
        std::vector<FakeShaderArg> arguments = {{"interface class", RlDataNat32(interfaceClass, LtTypeNat32)},
                                                {"image", image},
                                                {"file name", RlDataText("")},
                                                {"centre", centre},
                                                {"size", RlDataReal(0)}};
        for (const char *axis :
             {"positive x", "negative x", "positive y", "negative y", "positive z", "negative z"}) {
            texts_.push_back(std::string(axis) + " image");
            arguments.push_back({texts_.back().c_str(), image});
            texts_.push_back(std::string(axis) + " file name");
            arguments.push_back({texts_.back().c_str(), RlDataText("")});
        }
        EXPECT_EQ(FakeShaderConstruct({.shaderClass = 0x8C000A, .name = name, .arguments = arguments}), 0u);
        LtShader s = Made(0x8C000A, name);
        EXPECT_NE(s, nullptr);
        return s;
    }
    static void SetText(LtShader s, const char *argument, const std::string &text)
    {
        const LtData value = RlDataText(text.c_str());
        ASSERT_EQ(LiShaderSetArg(s, argument, &value), 0u);
    }
    static void SetImage(LtShader s, const char *argument, LtImage image)
    {
        LtData value{};
        value.type = LtTypeGenericPtr;
        value.value.ptr = image;
        ASSERT_EQ(LiShaderSetArg(s, argument, &value), 0u);
    }
    std::vector<std::string> made_;
    std::deque<std::string> texts_;
};

TEST_F(EnvironmentShaderTest, FilesAlongTheSearchPathAndOnlyRegularOnes)
{
    // "sky.bmp" is a folder along the first path's first entry and a file in
    // its second.
    const std::string decoy = Folder("decoy");
    Folder("decoy/sky.bmp");
    const std::string sub = Folder("sub");
    LtImage sky = Keep(RandomImage(16, 8, 21));
    Bitmap("sub/sky.bmp", sky);
    const std::string folders = decoy + ";" + sub;
    const LtData path = RlDataText(folders.c_str());
    ASSERT_EQ(LiControlSet(0x50017, &path), 0u);

    LtShader latLong = Shader("latitude longitude map");
    SetText(latLong, "file name", "sky.bmp");
    RlEnvironmentMap *m = RlEnvironmentRecordAllocate();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(RlEnvironmentFromShader(m, latLong), 0u);
    EXPECT_EQ(m->type, kRlEnvironmentLatLong);
    EXPECT_EQ(m->resolution, 16);
    EXPECT_EQ(std::memcmp(m->faces[0]->baseData, sky->data, TestImageBytes(sky)), 0);

    // A pipe named directly is not opened (a reader would wait on it for
    // ever); a file that is nowhere is refused. The record keeps no faces.
    const std::string pipe = std::string(folder) + "/pipe.bmp";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    made_.push_back(pipe);
    for (const std::string &name : {pipe, std::string("absent.bmp")}) {
        SCOPED_TRACE(name);
        SetText(latLong, "file name", name);
        EXPECT_EQ(RlEnvironmentFromShader(m, latLong), 0x20000012u);
        EXPECT_EQ(m->type, kRlEnvironmentNone);
        EXPECT_EQ(m->faces[0], nullptr);
    }
    LiEnvironmentDestroy(m);
}

TEST_F(EnvironmentShaderTest, TheShaderNameChoosesTheBuild)
{
    std::vector<LtImage> faces = Faces(4, false);
    LtImage cross = Keep(CrossOf(faces, 4, 9));
    std::vector<std::string> faceFiles;
    for (int f = 0; f < 6; ++f)
        faceFiles.push_back(Bitmap("face" + std::to_string(f) + ".bmp", faces[f]));

    LtShader cube = Shader("infinite cube map");
    const char *fileArguments[6] = {"positive x file name", "negative x file name", "positive y file name",
                                    "negative y file name", "positive z file name", "negative z file name"};
    for (int f = 0; f < 6; ++f)
        SetText(cube, fileArguments[f], faceFiles[f]);
    // One face given as an image instead of its file.
    SetImage(cube, "negative z image", faces[5]);
    SetText(cube, "negative z file name", "absent.bmp");
    RlEnvironmentMap *m = RlEnvironmentRecordAllocate();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(RlEnvironmentFromShader(m, cube), 0u);
    EXPECT_EQ(m->type, kRlEnvironmentCube);
    EXPECT_EQ(m->fixed, 0);
    for (int f = 0; f < 6; ++f)
        ExpectFinest(m->faces[f], faces[f]);
    EXPECT_TRUE(TestImageIsLive(faces[5])) << "an image argument stays its owner's";

    // "none" leaves the record as it is and answers the read status.
    LtShader none = Shader("none");
    EXPECT_EQ(RlEnvironmentFromShader(m, none), 0u);
    EXPECT_EQ(m->type, kRlEnvironmentCube);

    LtShader fixedCross = Shader("fixed cross map");
    SetImage(fixedCross, "image", cross);
    LtData centre{};
    centre.type = LtTypePoint;
    centre.value.v[0] = 5, centre.value.v[1] = 6, centre.value.v[2] = 7;
    ASSERT_EQ(LiShaderSetArg(fixedCross, "centre", &centre), 0u);
    const LtData size = RlDataReal(3);
    ASSERT_EQ(LiShaderSetArg(fixedCross, "size", &size), 0u);
    EXPECT_EQ(RlEnvironmentFromShader(m, fixedCross), 0u);
    EXPECT_EQ(m->fixed, 1);
    EXPECT_EQ(m->cubeSize, 3);
    EXPECT_EQ(m->centre[1], 6);
    ExpectFinest(m->faces[1], faces[1]);

    LtShader angular = Shader("angular map");
    SetImage(angular, "image", faces[2]);
    EXPECT_EQ(RlEnvironmentFromShader(m, angular), 0u);
    EXPECT_EQ(m->type, kRlEnvironmentAngular);
    EXPECT_EQ(m->fixed, 0);
    EXPECT_EQ(m->faces[1], nullptr);

    EXPECT_EQ(RlEnvironmentFromShader(m, Shader("spherical harmonics")), 0x20000012u);
    // The interface class is the shader's "interface class" argument: a
    // render style of that prototype class is no environment.
    LtShader style = Shader("sphere map", 0x8C0001);
    SetImage(style, "image", faces[2]);
    EXPECT_EQ(RlEnvironmentFromShader(m, style), 0x20000012u);
    EXPECT_EQ(RlEnvironmentFromShader(m, Made(kRlColourClass, "plain")), 0x20000012u);
    EXPECT_EQ(RlEnvironmentFromShader(nullptr, angular), 0x20000012u);
    EXPECT_EQ(RlEnvironmentFromShader(m, nullptr), 0x20000012u);
    LiEnvironmentDestroy(m);
}

} // namespace

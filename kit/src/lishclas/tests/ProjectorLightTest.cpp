// The "projector" light over the real shader database, shading module,
// textures and the standard lights' services: the frustum's solid angle,
// the axis and up-vector rules with their warning, the frustum edge, the
// slide's colours where points project, the slide thrown at a slant onto
// the floor against numpy's homography, an angle of 0, the softness
// factor, and the texture kept or replaced across preparations.
#include "LightFixture.h"
#include "cl_projl.h"
#include "dr_drivr.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace
{

class ProjectorLightTest : public LightTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = LightTest::Runs();
        runs.push_back({"projector", rls_projector_light});
        return runs;
    }
    void InstallMore() override
    {
        LightTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
    }
    void TearDown() override
    {
        LightTest::TearDown();
        for (LtImage image : images)
            LiImageDestroy(image);
    }
    // A 2 x 1 slide: red on the left (s < 0.5), green on the right.
    LtImage Slide()
    {
        LtImage image = LiImageCreate();
        EXPECT_NE(image, nullptr);
        image->width = 2;
        image->height = 1;
        image->depth = 24;
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        const unsigned char pixels[6] = {255, 0, 0, 0, 255, 0};
        std::memcpy(image->data, pixels, sizeof pixels);
        images.push_back(image);
        return image;
    }
    // A projector at (0, 0, 1) looking down, up (0, 1, 0), angle 90: a
    // point (x, y, 0) maps to u = x / 2, v = -y / 2.
    LtShader Down(LtImage slide)
    {
        LtShader s = Light("projector");
        EXPECT_NE(s, nullptr);
        if (!s)
            return nullptr;
        EXPECT_EQ(Set(s, "location", Triple(LtTypePoint, 0, 0, 1)), 0u);
        EXPECT_EQ(Set(s, "to", Triple(LtTypePoint, 0, 0, 0)), 0u);
        EXPECT_EQ(Set(s, "up", Triple(LtTypeVector, 0, 1, 0)), 0u);
        EXPECT_EQ(SetReal(s, "angle", 90), 0u);
        EXPECT_EQ(SetReal(s, "softness", 0), 0u);
        if (slide) {
            EXPECT_EQ(Set(s, "image", RlDataPointer(slide)), 0u);
        }
        return s;
    }
    static std::vector<double> Vector(LtShader s, LtNat32 index)
    {
        const LtData v = Uniform(s, index);
        return {v.value.v[0], v.value.v[1], v.value.v[2]};
    }
    std::vector<LtImage> images;
};

} // namespace

TEST_F(ProjectorLightTest, TheFrustumsSolidAngleIsFourArcsinesOfSineSquared)
{
    EXPECT_NEAR(RlClProjectorSolidAngle(M_PI / 4), 2 * M_PI / 3, 1e-12);
    for (double degrees : {0.0, 0.5, 10.0, 30.0, 45.0, 60.0, 75.0, 89.0}) {
        const double theta = degrees * M_PI / 180, s = std::sin(theta);
        EXPECT_NEAR(RlClProjectorSolidAngle(theta), 4 * std::asin(s * s), 1e-12) << degrees;
    }
}

TEST_F(ProjectorLightTest, TheAxisAndUpFollowTheirFallbacks)
{
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    struct Case
    {
        double to[3], up[3];
        std::vector<double> axis, used;
        size_t warnings;
    };
    const Case cases[] = {
        // Location = to: the axis is (-1, 0, 0); up (0, 0, 1) stands.
        {{0, 0, 1}, {0, 0, 1}, {-1, 0, 0}, {0, 0, 1}, 0},
        {{0, 0, 2}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, 1},
        {{0.6, 0, 1.8}, {0.6, 0, 0.8}, {0.6, 0, 0.8}, {0, 1, 0}, 1},
        {{0, 0.6, 1.8}, {0, 0.6, 0.8}, {0, 0.6, 0.8}, {1, 0, 0}, 1},
        {{1, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, 0},
    };
    for (const Case &c : cases) {
        LtShader s = Light("projector");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(Set(s, "location", Triple(LtTypePoint, 0, 0, 1)), 0u);
        ASSERT_EQ(Set(s, "to", Triple(LtTypePoint, c.to[0], c.to[1], c.to[2])), 0u);
        ASSERT_EQ(Set(s, "up", Triple(LtTypeVector, c.up[0], c.up[1], c.up[2])), 0u);
        Recorded().clear();
        ASSERT_EQ(LiShaderReset(s), 0u);
        const std::vector<double> axis = Vector(s, kRlProjectorAxis), up = Vector(s, kRlProjectorUp);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(axis[i], c.axis[i], 1e-15) << c.to[2];
            EXPECT_EQ(up[i], c.used[i]) << c.to[2];
        }
        size_t warned = 0;
        for (const RecordedDiagnostic &d : RecordedWith(1270))
            warned += d.status == 0x20000000 && d.module == 75;
        EXPECT_EQ(warned, c.warnings);
    }
}

TEST_F(ProjectorLightTest, PointsOnTheFrustumEdgeAreLitAndJustBeyondNot)
{
    LtShader s = Down(Slide());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // The edge where u = 0.5 exactly in the light's own arithmetic: the
    // frustum scale is 0.5 / tan 45, within a rounding of 0.5.
    const double k = Vector(s, kRlProjectorSAxis)[0];
    double edge = 0.5 / k;
    while (edge * k > 0.5)
        edge = std::nextafter(edge, 0.0);
    while (std::nextafter(edge, 2.0) * k <= 0.5)
        edge = std::nextafter(edge, 2.0);
    ASSERT_EQ(edge * k, 0.5);
    const double beyond = std::nextafter(edge, 2.0) + 1e-9;
    const double N[3] = {0, 0, 1}, away[3] = {0, 0, -1};
    struct Case
    {
        double P[3];
        const double *N;
        bool lit;
    };
    const Case cases[] = {
        {{edge, 0, 0}, N, true},      {{-edge, 0, 0}, N, true},       {{0, edge, 0}, N, true},
        {{0, -edge, 0}, N, true},     {{beyond, 0, 0}, N, false},     {{0, -beyond, 0}, N, false},
        {{0.2, 0.2, 0}, away, false}, {{0.2, 0.2, 0}, nullptr, true}, {{0, 0, 2}, nullptr, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Lit(s, c.P, c.N), c.lit) << c.P[0] << " " << c.P[1] << " " << c.P[2];
}

TEST_F(ProjectorLightTest, PointsTakeTheSlidesColourWhereTheyProject)
{
    LtShader s = Down(Slide());
    ASSERT_NE(s, nullptr);
    const double N[3] = {0, 0, 1};
    struct Case
    {
        double x;
        bool red;
    };
    for (const Case &c : {Case{-0.5, true}, Case{-0.9, true}, Case{0.5, false}, Case{0.9, false}}) {
        const double P[3] = {c.x, 0.3, 0};
        _LtLightSample sample{};
        ASSERT_TRUE(Lit(s, P, N, &sample)) << c.x;
        EXPECT_GT(c.red ? sample.colour[0] : sample.colour[1], 0) << c.x;
        EXPECT_EQ(c.red ? sample.colour[1] : sample.colour[0], 0) << c.x;
        EXPECT_EQ(sample.colour[2], 0) << c.x;
    }
    // The emitted power is the light colour over the frustum's 2 pi / 3.
    LtGenericLight l = Record(s);
    ASSERT_NE(l, nullptr);
    double power[3] = {0, 0, 0};
    LtNat32 mark = 7;
    ASSERT_EQ(reinterpret_cast<RlLightPowerFunc>(l->methods[3])(l, power, &mark), 0u);
    EXPECT_NEAR(power[0], 2 * M_PI / 3, 1e-12);
    EXPECT_EQ(mark, 0u);
}

TEST_F(ProjectorLightTest, AnglesSoftnessAndUnitsFollowTheirRules)
{
    LtShader s = Down(Slide());
    ASSERT_NE(s, nullptr);
    // Angle 0: every point in front maps to the centre; no power.
    ASSERT_EQ(SetReal(s, "angle", 0), 0u);
    const double P[3] = {0.7, -0.4, 0}, N[3] = {0, 0, 1};
    EXPECT_TRUE(Lit(s, P, N));
    EXPECT_EQ(Vector(s, kRlProjectorSAxis), std::vector<double>({0, 0, 0}));
    LtGenericLight l = Record(s);
    double power[3] = {1, 1, 1};
    ASSERT_EQ(reinterpret_cast<RlLightPowerFunc>(l->methods[3])(l, power, nullptr), 0u);
    EXPECT_EQ(power[0], 0);
    // Units per solid angle with angle 0: black, not a number.
    for (LtNat32 units : {3u, 4u}) {
        ASSERT_EQ(SetWord(s, "intensity units", LtTypeEnum, units), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        const LtData colour = Uniform(s, 13);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(colour.value.v[i], 0) << units;
    }
    // 178 holds the half angle at 89 degrees: the scale 0.5 / tan 89.
    ASSERT_EQ(SetReal(s, "angle", 178), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_NEAR(Vector(s, kRlProjectorSAxis)[0], 0.5 / std::tan(89 * M_PI / 180), 1e-15);
    // The ray cone about the diagonal stays within a right angle.
    EXPECT_GE(Uniform(s, kRlProjectorRayCosine).value.d, 0);
    struct Softness
    {
        double given, factor;
    };
    for (const Softness &c : {Softness{0.00005, 0}, Softness{1.00005, 1}, Softness{2, 0.5}}) {
        ASSERT_EQ(SetReal(s, "softness", c.given), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Uniform(s, kRlProjectorSoftness).value.d, c.factor) << c.given;
    }
}

TEST_F(ProjectorLightTest, TheTextureIsKeptForTheSameImageAndReplacedForANewOne)
{
    LtImage first = Slide();
    LtShader s = Down(first);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    void *texture = Uniform(s, kRlProjectorTexture).value.ptr;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Arg(s, "shader image ptr").value.ptr, first);
    ASSERT_EQ(SetReal(s, "intensity", 2), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Uniform(s, kRlProjectorTexture).value.ptr, texture);
    // The image goes and another is made: whatever its address, it is a
    // new image and gets a texture of its own.
    LiImageDestroy(first);
    images.erase(images.begin());
    LtImage second = Slide();
    ASSERT_EQ(Set(s, "image", RlDataPointer(second)), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_NE(Uniform(s, kRlProjectorImageKey).value.d, 0);
    const double key = Uniform(s, kRlProjectorImageKey).value.d;
    const double P[3] = {0.5, 0, 0}, N[3] = {0, 0, 1};
    _LtLightSample sample{};
    ASSERT_TRUE(Lit(s, P, N, &sample));
    EXPECT_GT(sample.colour[1], 0);
    EXPECT_EQ(Uniform(s, kRlProjectorImageKey).value.d, key);
    // Without the image a missing file gives no texture: lit black.
    ASSERT_EQ(Set(s, "image", RlDataPointer(nullptr)), 0u);
    ASSERT_EQ(Set(s, "file name", RlDataText("/nonexistent/slide.png")), 0u);
    ASSERT_TRUE(Lit(s, P, N, &sample));
    EXPECT_EQ(Uniform(s, kRlProjectorTexture).value.ptr, nullptr);
    EXPECT_EQ(sample.colour[1], 0);
    EXPECT_STREQ(Arg(s, "shader image file").value.str, "/nonexistent/slide.png");
    EXPECT_EQ(Arg(s, "shader image ptr").value.ptr, nullptr);
}

// The slide thrown onto the floor from above and to one side, so that it
// lands as a keystone: the colour the light brings to each point of a grid
// over the floor equals the slide carried there by the homography numpy
// solves from the four corners' rays (projector_homography.py), PSNR at
// least 30 dB over the points both light, and the two agree on which
// points are lit but along the slide's border. The slide's texels are
// coloured by column and row with a block pattern, so a mirrored, turned
// or wrongly scaled slide falls far below.
TEST_F(ProjectorLightTest, ASlantedSlideOnTheFloorIsItsHomography)
{
    constexpr LtNat32 kWidth = 48, kHeight = 32;
    LtImage slide = LiImageCreate();
    ASSERT_NE(slide, nullptr);
    images.push_back(slide);
    slide->width = kWidth;
    slide->height = kHeight;
    slide->depth = 24;
    ASSERT_EQ(LiImageAllocateData(slide), 0u);
    for (LtNat32 y = 0; y < kHeight; ++y)
        for (LtNat32 x = 0; x < kWidth; ++x) {
            unsigned char *p = slide->data + size_t(y) * slide->stride + 3 * x;
            p[0] = static_cast<unsigned char>(5 * x);
            p[1] = static_cast<unsigned char>(8 * y);
            p[2] = (x / 8 + y / 4) % 3 == 0 ? 255 : 40;
        }
    char folder[] = "/tmp/projectorXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string ppm = std::string(folder) + "/slide.ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
        for (LtNat32 y = 0; y < kHeight; ++y)
            out.write(reinterpret_cast<const char *>(slide->data + size_t(y) * slide->stride), 3 * kWidth);
        ASSERT_TRUE(out.good());
    }

    LtShader s = Light("projector");
    ASSERT_NE(s, nullptr);
    const double location[3] = {0.8, -2.5, 3}, to[3] = {0, 0.3, 0}, up[3] = {0, 0, 1};
    constexpr double kAngle = 50;
    ASSERT_EQ(Set(s, "location", Triple(LtTypePoint, location[0], location[1], location[2])), 0u);
    ASSERT_EQ(Set(s, "to", Triple(LtTypePoint, to[0], to[1], to[2])), 0u);
    ASSERT_EQ(Set(s, "up", Triple(LtTypeVector, up[0], up[1], up[2])), 0u);
    ASSERT_EQ(SetReal(s, "angle", kAngle), 0u);
    ASSERT_EQ(SetReal(s, "softness", 0), 0u);
    ASSERT_EQ(Set(s, "image", RlDataPointer(slide)), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const LtData light = Uniform(s, 13);
    ASSERT_GT(light.value.v[0], 0);

    constexpr int kSize = 160;
    constexpr double kStart = -3.2, kStep = 0.04;
    char command[1024];
    std::snprintf(command, sizeof command,
                  "/usr/bin/python3 %s/src/lishclas/tests/projector_homography.py %s %.17g %.17g %.17g %.17g "
                  "%.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %d",
                  ZURTKIT_SOURCE_DIR, ppm.c_str(), location[0], location[1], location[2], to[0], to[1], to[2],
                  up[0], up[1], up[2], kAngle, kStart, kStart, kStep, kSize);
    FILE *pipe = popen(command, "r");
    ASSERT_NE(pipe, nullptr);
    const double N[3] = {0, 0, 1};
    long both = 0, onlyOurs = 0, onlyTheirs = 0;
    double squared = 0;
    for (int j = 0; j < kSize; ++j)
        for (int i = 0; i < kSize; ++i) {
            int inside = 0, rgb[3] = {0, 0, 0};
            ASSERT_EQ(std::fscanf(pipe, "%d", &inside), 1) << command;
            if (inside) {
                ASSERT_EQ(std::fscanf(pipe, "%d %d %d", &rgb[0], &rgb[1], &rgb[2]), 3);
            }
            const double P[3] = {kStart + kStep * i, kStart + kStep * j, 0};
            _LtLightSample sample{};
            const bool lit = Lit(s, P, N, &sample);
            if (lit && inside) {
                ++both;
                for (int k = 0; k < 3; ++k) {
                    const double d = sample.colour[k] / light.value.v[k] - rgb[k] / 255.0;
                    squared += d * d;
                }
            } else {
                onlyOurs += lit;
                onlyTheirs += inside;
            }
        }
    pclose(pipe);
    EXPECT_EQ(std::system(("rm -rf '" + std::string(folder) + "'").c_str()), 0);
    // The keystone covers a good part of the grid.
    ASSERT_GT(both, long{kSize} * kSize / 10);
    const double mse = squared / double(3 * both);
    const double psnr = mse > 0 ? 10 * std::log10(1 / mse) : 99;
    std::printf(
        "[ figures  ] slide on the floor: PSNR %.2f dB over %ld points, %ld lit by us only, %ld by numpy "
        "only\n",
        psnr, both, onlyOurs, onlyTheirs);
    EXPECT_GE(psnr, 30.0);
    EXPECT_LE(onlyOurs + onlyTheirs, both / 100);
}

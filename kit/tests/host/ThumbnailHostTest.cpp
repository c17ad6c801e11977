// Thumbnails as a host gets them from libzurtkit.so alone: an entity's
// preview action draws it with the library's own ray tracer and shaders.
// A material's picture shows the red sphere in its studio before its
// checkered walls; a light studio's and a render style's are 48 x 48
// pictures of more than one colour.
#include "KitHost.h"
#include "lidrvtif.h"
#include "liitface.h"
#include "lishader.h"
#include "sn_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

constexpr LtNat32 kPreviewAction = 0x8001, kPreviewVariable = 0x8040;
constexpr LtNat32 kRenderStyleInterface = 0x8C0001, kLightClass = 0x50008;

// The standard deviation of the image's bytes, 0…1.
double Deviation(const _LtImage *image)
{
    double sum = 0, squares = 0, n = 0;
    for (LtNat32 y = 0; y < image->height; ++y)
        for (LtNat32 x = 0; x < image->width * 3; ++x, ++n) {
            const double v = image->data[size_t(y) * image->stride + x] / 255.0;
            sum += v;
            squares += v * v;
        }
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

// The mean colour of the image's rows and columns [from, to), 0…255.
void MeanColour(const _LtImage *image, LtNat32 from, LtNat32 to, double mean[3])
{
    mean[0] = mean[1] = mean[2] = 0;
    double n = 0;
    for (LtNat32 y = from; y < to; ++y)
        for (LtNat32 x = from; x < to; ++x, ++n)
            for (int k = 0; k < 3; ++k)
                mean[k] += image->data[size_t(y) * image->stride + size_t(x) * 3 + k];
    for (int k = 0; k < 3; ++k)
        mean[k] /= n;
}

// The mean and standard deviation per channel of the image's columns
// [x0, x1) and rows [y0, y1), 0…255.
void Patch(const _LtImage *image, LtNat32 x0, LtNat32 x1, LtNat32 y0, LtNat32 y1, double mean[3],
           double deviation[3])
{
    for (int k = 0; k < 3; ++k) {
        double sum = 0, squares = 0, n = 0;
        for (LtNat32 y = y0; y < y1; ++y)
            for (LtNat32 x = x0; x < x1; ++x, ++n) {
                const double v = image->data[size_t(y) * image->stride + size_t(x) * 3 + k];
                sum += v;
                squares += v * v;
            }
        mean[k] = sum / n;
        deviation[k] = std::sqrt(std::max(0.0, squares / n - mean[k] * mean[k]));
    }
}

} // namespace

TEST(ThumbnailHostTest, AMaterialThumbnailIsItsColourOnASphereInTheStudio)
{
    ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryDriverTif), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    ASSERT_EQ(OpenSessionManager(), 0u);
    LtEntity session = LiEntityCreateSession("thumbnails", nullptr);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(LiSessionSet(session), 0u);
    LtMaterial material = LiMaterialCreate();
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlColourClass, "plain"), 0u);
    LtData red{};
    red.type = LtTypeColour;
    red.value.v[0] = 1;
    ASSERT_EQ(LiShaderSetArg(LiMaterialGetShader(material, kRlColourClass), "colour", &red), 0u);
    LtEntity entity = LiEntityCreateMaterial("red", material);
    LiMaterialDestroy(material);
    ASSERT_NE(entity, nullptr);
    ASSERT_EQ(LiEntityAction(entity, kPreviewAction, nullptr), 0u);
    LtData preview{};
    ASSERT_EQ(LiEntityGetVariable(entity, kPreviewVariable, &preview), 0u);
    const auto *image = static_cast<const _LtImage *>(preview.value.ptr);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 48u);
    ASSERT_EQ(image->height, 48u);
    if (const char *keep = std::getenv("TK_THUMBNAIL_PPM")) {
        std::ofstream out(keep, std::ios::binary);
        out << "P6\n48 48\n255\n";
        for (LtNat32 y = 0; y < 48; ++y)
            out.write(reinterpret_cast<const char *>(image->data + size_t(y) * image->stride), 48 * 3);
    }
    // The middle of the picture is the sphere: red, lit, with neither
    // green nor blue.
    double middle[3];
    MeanColour(image, 18, 30, middle);
    EXPECT_GT(middle[0], 60.0);
    EXPECT_LT(middle[1], middle[0] / 4);
    EXPECT_LT(middle[2], middle[0] / 4);
    // The whole picture is not one colour.
    double whole[3];
    MeanColour(image, 0, 48, whole);
    EXPECT_NE(whole[0], middle[0]);
    // The back wall, left of the sphere, wears its blue and grey checks
    // (read through the TIFF driver): bluer than it is red, and far from
    // one flat colour in every channel.
    double wall[3], spread[3];
    Patch(image, 2, 10, 8, 20, wall, spread);
    EXPECT_GT(wall[2], wall[0] + 20);
    for (int k = 0; k < 3; ++k)
        EXPECT_GT(spread[k], 20.0) << k;
    EXPECT_EQ(LiEntityDestroy(entity), 0u);
    LiSessionSet(nullptr);
    EXPECT_EQ(LiEntityDestroy(session), 0u);
    LiSystemTerminate();
}

TEST(ThumbnailHostTest, AStudioAndAStyleThumbnailAreFortyEightPixelPicturesOfMoreThanOneColour)
{
    ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
    ASSERT_EQ(OpenSessionManager(), 0u);
    LtEntity session = LiEntityCreateSession("thumbnails", nullptr);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(LiSessionSet(session), 0u);
    // A studio of an ambient and a distant light: the room it lights.
    LtEntity studio = LiEntityCreateLightStudio("studio");
    ASSERT_NE(studio, nullptr);
    for (const char *prototype : {"ambient", "distant"}) {
        LtEntity light = LiEntityCreateLight(prototype, LiShaderCreate(kLightClass, prototype));
        ASSERT_NE(light, nullptr) << prototype;
        EXPECT_EQ(LiEntitySetEntity(studio, light, nullptr, 0x20008), 0u) << prototype;
    }
    LtShader photorealistic = LiInterfaceCreate(kRenderStyleInterface, "photorealistic");
    ASSERT_NE(photorealistic, nullptr);
    LtEntity style = LiEntityCreateRenderStyle("style", photorealistic);
    LiShaderDestroy(photorealistic);
    ASSERT_NE(style, nullptr);
    for (const auto &[name, entity] :
         {std::pair<const char *, LtEntity>{"studio", studio}, {"style", style}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(LiEntityAction(entity, kPreviewAction, nullptr), 0u);
        LtData preview{};
        ASSERT_EQ(LiEntityGetVariable(entity, kPreviewVariable, &preview), 0u);
        const auto *image = static_cast<const _LtImage *>(preview.value.ptr);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 48u);
        EXPECT_EQ(image->height, 48u);
        EXPECT_GT(Deviation(image), 0.01);
    }
    EXPECT_EQ(LiEntityDestroy(style), 0u);
    EXPECT_EQ(LiEntityDestroy(studio), 0u);
    LiSessionSet(nullptr);
    EXPECT_EQ(LiEntityDestroy(session), 0u);
    LiSystemTerminate();
}

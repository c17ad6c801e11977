// The standard set's "wrapped image" colour drawn by the advanced
// renderer's scan-line passes: a quad of the plane z = 0 filling a 64 x 64
// view, its texture coordinates from the "z plane" texture space, an image
// read from a PNG file at scale 2 (one repeat over 32 pixels). The picture
// equals ImageMagick's tiling of the image enlarged by the point filter,
// except along the one-pixel edges of the image's texel cells, where the
// two may round a pixel centre either way.
#include "ImagePng.h"
#include "ShadedRendererFixture.h"
#include "lishslte.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace
{

constexpr LtNat32 kEdge = 64;
// World units across the view at z = 0, the image's size in texels and
// the shader's scale: a texel covers kEdge / kSpan * kScale / kTexels = 8
// pixels.
constexpr double kSpan = 4, kScale = 2;
constexpr LtNat32 kTexels = 4;
constexpr LtNat32 kImageReadCallBack = 0x1A0035;

class WrappedImagePictureTest : public ShadedRendererTest
{
protected:
    void SetUp() override
    {
        ShadedRendererTest::SetUp();
        ASSERT_NE(mkdtemp(folder_), nullptr);
        ASSERT_EQ(rls_shader_arguments_dictionary(), 0u);
        ASSERT_EQ(rls_wrapped_image_colour(), 0u);
        ASSERT_EQ(rls_z_plane_texture_space(), 0u);
        ASSERT_EQ(LiCallBackSet(kImageReadCallBack, reinterpret_cast<LtFunc>(ImagePngRead)), 0u);
    }
    void TearDown() override
    {
        LiCallBackSet(kImageReadCallBack, nullptr);
        for (const std::string &f : files_)
            std::remove(f.c_str());
        rmdir(folder_);
        ShadedRendererTest::TearDown();
    }
    std::string Path(const char *name)
    {
        files_.push_back(std::string(folder_) + "/" + name);
        return files_.back();
    }
    char folder_[32] = "/tmp/wrappedimageXXXXXX";
    std::vector<std::string> files_;
};

bool Shell(const std::string &command)
{
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST_F(WrappedImagePictureTest, ScaleTwoTilesTheImageAsImageMagickDoes)
{
    // The image, random texels, as a PNG file the shader reads by name.
    LtImage image = LiImageCreate();
    ASSERT_NE(image, nullptr);
    image->width = image->height = kTexels;
    ASSERT_EQ(LiImageAllocateData(image), 0u);
    std::mt19937 random(5);
    for (LtNat32 y = 0; y < kTexels; ++y)
        for (LtNat32 x = 0; x < 3 * kTexels; ++x)
            image->data[size_t(y) * image->stride + x] = static_cast<unsigned char>(random());
    const std::string source = Path("texels.png"), enlarged = Path("enlarged.png"),
                      expected = Path("expected.png");
    ASSERT_EQ(ImagePngWrite(image, source.c_str()), 0u);
    LiImageDestroy(image);
    const int texelPixels = int(kEdge / kSpan * kScale / kTexels);
    ASSERT_TRUE(Shell("convert " + source + " -filter point -resize " + std::to_string(texelPixels * 100) +
                      "% " + enlarged + " && convert -size 64x64 tile:" + enlarged + " " + expected))
        << "ImageMagick";
    LtImage want = ImagePngRead(expected.c_str());
    ASSERT_NE(want, nullptr);
    ASSERT_EQ(want->width, kEdge);

    // The scene's material takes the image as its colour.
    ASSERT_EQ(LiMaterialSetShaderByPrototype(material_, kRlColourClass, "wrapped image"), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(material_, kRlTextureSpaceClass, "z plane"), 0u);
    LtShader colour = LiMaterialGetShader(material_, kRlColourClass);
    ASSERT_NE(colour, nullptr);
    const LtData name = RlDataText(source.c_str()), scale = RlDataReal(kScale, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(colour, "file name", &name), 0u);
    ASSERT_EQ(LiShaderSetArg(colour, "scale", &scale), 0u);

    // The view of the plane z = 0 from 10 above, kSpan units across.
    const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    const double angle = 2 * std::atan(kSpan / 2 / 10) * 180 / M_PI;
    ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 2, angle), 0u);
    ASSERT_EQ(LiViewSetResolution(nullptr, kEdge, kEdge, 1.0), 0u);
    viewWidth_ = viewHeight_ = kEdge;
    viewSpan_ = kSpan;
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    ASSERT_NO_FATAL_FAILURE(SetShadedScene({{{{-1, -1}, {-1, 65}, {65, 65}, {65, -1}}, {{1, 1, 1}}}}));

    for (LtNat32 pass : {kRlAdvancedPreview, kRlAdvancedFull}) {
        SCOPED_TRACE(testing::Message() << std::hex << pass);
        ASSERT_NO_FATAL_FAILURE(CatchLines(3 * kEdge));
        ASSERT_EQ(LiExecute(pass), 0u);
        ASSERT_EQ(Lines().size(), size_t{kEdge});
        size_t compared = 0, differ = 0;
        for (LtNat32 y = 0; y < kEdge; ++y)
            for (LtNat32 x = 0; x < kEdge; ++x) {
                const bool edge = x % texelPixels == 0 || x % texelPixels == LtNat32(texelPixels - 1) ||
                                  y % texelPixels == 0 || y % texelPixels == LtNat32(texelPixels - 1);
                if (edge)
                    continue;
                ++compared;
                for (LtNat32 k = 0; k < 3; ++k) {
                    const long ours = std::lround(Lines()[y][3 * x + k] * 255);
                    differ += ours != want->data[size_t(y) * want->stride + 3 * x + k];
                }
            }
        EXPECT_EQ(compared, size_t{kEdge} * kEdge * 9 / 16);
        EXPECT_EQ(differ, 0u);
    }
    LiImageDestroy(want);
}

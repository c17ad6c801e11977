// The standard set's "image" background rendered by the full pass of the
// advanced renderer through the real shading pipeline into the image
// driver's picture: a 2 x 2 picture behind a 4 x 4 view repeats pixel for
// pixel, as ImageMagick tiles it, at oversampling level 1 and at level 2,
// where the scan-line engine renders the view at twice its size and folds
// it, and the lookup grid of the view's resolution over the level keeps
// the picture's pixels the finished image's.
#include "AdvancedRendererFixture.h"
#include "si_entry.h"
#include "PovHarness.h"
#include "lishaddb.h"
#include "lishader.h"
#include "lishslte.h"
#include "ss_entry.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

LtStatus RunConstructors()
{
    return rls_shader_arguments_dictionary() | rls_image_background();
}

LtStatus ConstructorsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 241},
        .initialise = RunConstructors,
        .name = "background constructors",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

class BackgroundRenderTest : public AdvancedRendererTest
{
protected:
    void SetUp() override
    {
        AdvancedRendererTest::SetUp();
        ASSERT_EQ(LiInstallModule(LiEntryShaderDatabase), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryShader), 0u);
        ASSERT_EQ(LiInstallModule(LiEntrySuperLiteShaders), 0u);
        ASSERT_EQ(LiInstallModule(ConstructorsEntry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        const double from[3] = {0, 0, 10}, to[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        ASSERT_EQ(LiViewSetPinhole(nullptr, from, to, up, 2, 45), 0u);
        ASSERT_EQ(LiViewSetResolution(nullptr, 4, 4, 1.0), 0u);
        ASSERT_EQ(LiViewSetClipping(nullptr, 0.1, 100), 0u);
        ASSERT_EQ(Format(kRlFormatBytes), 0u);
        ASSERT_NO_FATAL_FAILURE(UseImage(4, 4, 24));
        ASSERT_EQ(LiPrimitiveListSet(nullptr), 0u);
        char made[] = "/tmp/background-render.XXXXXX";
        ASSERT_NE(mkdtemp(made), nullptr);
        folder_ = made;
    }
    void TearDown() override
    {
        LiBackgroundSet(nullptr);
        if (shader_)
            LiShaderDestroy(shader_);
        if (picture_)
            LiImageDestroy(picture_);
        const LtData one = RlDataNat32(1);
        LiControlSet(kRlStandardSubsample, &one);
        if (!folder_.empty())
            std::system(("rm -rf '" + folder_ + "'").c_str());
        AdvancedRendererTest::TearDown();
    }

    // The full pass's picture at the oversampling level, drawn by the
    // image driver into its 4 x 4 image: three values a pixel from 0 to 1,
    // top row first.
    std::vector<double> Render(LtNat32 level)
    {
        const LtData v = RlDataNat32(level);
        EXPECT_EQ(LiControlSet(kRlStandardSubsample, &v), 0u);
        EXPECT_EQ(LiCallBackSet(0xC0001, nullptr), 0u);
        EXPECT_EQ(LiSystemUpdate(), 0u);
        EXPECT_EQ(LiExecute(kRlAdvancedFull), 0u);
        std::vector<double> out;
        for (LtNat32 y = 0; y < 4; ++y)
            for (LtNat32 x = 0; x < 4; ++x)
                for (int k = 0; k < 3; ++k)
                    out.push_back(Pixel(x, y)[k] / 255.0);
        return out;
    }
    std::string Write(const std::vector<double> &rgb, int width, int height, const std::string &name)
    {
        PovPicture p;
        p.width = width;
        p.height = height;
        p.rgb.assign(rgb.begin(), rgb.end());
        const std::string path = folder_ + "/" + name;
        EXPECT_TRUE(PovWritePpm(p, path));
        return path;
    }

    std::string folder_;
    LtImage picture_ = nullptr;
    LtShader shader_ = nullptr;
};

} // namespace

TEST_F(BackgroundRenderTest, AnImageRepeatsOverTheViewAtEachOversamplingLevel)
{
    if (std::system("command -v convert >/dev/null && command -v compare >/dev/null") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    const unsigned char bytes[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    picture_ = LiImageCreate();
    ASSERT_NE(picture_, nullptr);
    picture_->width = picture_->height = 2;
    picture_->depth = 24;
    ASSERT_EQ(LiImageAllocateData(picture_), 0u);
    std::vector<double> source;
    for (int p = 0; p < 4; ++p)
        for (int k = 0; k < 3; ++k) {
            picture_->data[(p / 2) * picture_->stride + (p % 2) * 3 + k] = bytes[p][k];
            source.push_back(bytes[p][k] / 255.0);
        }
    const std::string in = Write(source, 2, 2, "in.ppm"), tile = folder_ + "/tile.ppm";
    ASSERT_EQ(std::system(
                  ("convert '" + in + "' -write mpr:t +delete -size 4x4 tile:mpr:t '" + tile + "'").c_str()),
              0);
    shader_ = LiShaderCreate(0x50007, "image");
    ASSERT_NE(shader_, nullptr);
    const LtData image = RlDataPointer(picture_);
    ASSERT_EQ(LiShaderSetArg(shader_, "image", &image), 0u);
    ASSERT_EQ(LiBackgroundSet(shader_), 0u);

    // Pixel for pixel, twice across and twice down, at level 1 and at
    // level 2, where the view is rendered at twice its size and folded:
    // the picture keeps its pixel size in the finished image.
    for (LtNat32 level : {1u, 2u}) {
        SCOPED_TRACE(level);
        const std::vector<double> drawn = Render(level);
        EXPECT_EQ(PovCompareAbsoluteError(Write(drawn, 4, 4, "level" + std::to_string(level) + ".ppm"), tile),
                  0);
    }
}

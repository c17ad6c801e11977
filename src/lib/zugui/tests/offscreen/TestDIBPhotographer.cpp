// Snapshots of views written through the JPEG image-format module, loaded
// from a plug-in folder as a host loads it: numbered names in the folder
// given, files that file(1) and ImageMagick call JPEG of the snapshot's
// size and that read back with the review's background in the corners,
// names given by the caller, the photographer's refusals; and the view
// renderer that the exports draw through.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "OffscreenTestSupport.h"
#include "imageformat/LcOpImage.h"
#include "imageformat/LcOpImageFormatPlugin.h"
#include "jpeg/LcOmJpegFile.h"
#include "offscreen/LcOmDIBPhotographer.h"
#include "offscreen/LcOmOpenGLRendererFactory.h"
#include "plugindb/LcOpDB.h"
#include "redline/LcOpRedlineLine.h"
#include "standard/LcOpRedlineElement.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

const std::string kModule = std::string(TK_BINARY_DIR) + "/plugins/libzupexjpg.so";

LcUWideString Wide(const std::string &text)
{
    LcUWideStringBuffer buffer;
    buffer.SetFromUTF8String(text.c_str());
    return LcUWideString(buffer.GetString());
}

std::string Narrow(const LcUWideString &text)
{
    LcUStringBuffer buffer;
    LcUWideString::ExtractUTF8String(text.GetString(), &buffer);
    return buffer.GetString() ? buffer.GetString() : "";
}

// The JPEG module in a plug-in folder of the test's own, loaded.
class Photographer : public offscreentest::OffscreenFixture
{
protected:
    void SetUp() override
    {
        OffscreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_plugins = m_dir + "/plugins";
        ASSERT_EQ(mkdir(m_plugins.c_str(), 0700), 0);
        {
            std::ifstream in(kModule, std::ios::binary);
            ASSERT_TRUE(in.good()) << kModule;
            std::ofstream(m_plugins + "/libzupexjpg.so", std::ios::binary) << in.rdbuf();
        }
        chmod((m_plugins + "/libzupexjpg.so").c_str(), 0755);
        LcOpDB::LoadPlugins(Wide(m_plugins).GetString(), 1);
        m_pictures = m_dir + "/pictures";
        ASSERT_EQ(mkdir(m_pictures.c_str(), 0700), 0);
    }
    void TearDown() override
    {
        unlink((m_plugins + "/libzupexjpg.so").c_str());
        rmdir(m_plugins.c_str());
        for (const std::string &file : m_pictures_made)
            unlink(file.c_str());
        rmdir(m_pictures.c_str());
        OffscreenFixture::TearDown();
    }

    std::string m_plugins;
    std::string m_pictures;
    std::vector<std::string> m_pictures_made;
};

} // namespace

TEST_F(Photographer, EmptyNamesBecomeNumberedJpegFilesInThePathGiven)
{
    LcOmDIBPhotographer photographer(m_kernel.get());
    ASSERT_EQ(photographer.Initialise("", 64, 48, 4), LcOmDIBPhotographer::eOK);
    ASSERT_NE(photographer.GetViewer(), nullptr);
    EXPECT_EQ(photographer.GetViewer()->GetNumAAPasses(), 4);
    photographer.SetPath(Wide(m_pictures).GetString());

    for (int n = 1; n <= 2; ++n) {
        LcUWideString name;
        ASSERT_EQ(photographer.Photograph(m_view, &name, nullptr), 1);
        const std::string expected = m_pictures + (n == 1 ? "/pic0001.jpg" : "/pic0002.jpg");
        m_pictures_made.push_back(expected);
        EXPECT_EQ(Narrow(name), expected);
        EXPECT_NE(TkTestCommandOutput("file -b '" + expected + "'").find("JPEG image data"),
                  std::string::npos);
        EXPECT_EQ(TkTestCommandOutput("identify -format '%m %wx%h' '" + expected + "'"), "JPEG 64x48");
    }
    EXPECT_EQ(photographer.GetCounter(), 2);
    // Kept for looking at when TK_OFFSCREEN_PNG_DIR names a folder.
    if (const char *keep = std::getenv("TK_OFFSCREEN_PNG_DIR"); keep && *keep) {
        std::ifstream in(m_pictures + "/pic0002.jpg", std::ios::binary);
        std::ofstream(std::string(keep) + "/snapshot.jpg", std::ios::binary) << in.rdbuf();
    }

    // The picture reads back: the cube in the middle, the review's
    // background in the corners (within JPEG's loss).
    LcOpImage image;
    std::string error;
    ASSERT_EQ(LcOmJpegFile::Read((m_pictures + "/pic0002.jpg").c_str(), &image, &error), 1) << error;
    ASSERT_EQ(image.GetHeader().GetWidth(), 64u);
    ASSERT_EQ(image.GetHeader().GetHeight(), 48u);
    const unsigned row = LcOpImageHeader::GetPaddedRowSize(64, LcOpImageHeader::eRGB);
    for (unsigned at : {0u, 63u * 3u, 47u * row})
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(image[at + unsigned(c)], offscreentest::kBackgroundBytes[2 - c], 4) << at;
    const unsigned centre = 24u * row + 32u * 3u;
    EXPECT_GT(std::abs(int(image[centre + 2]) - int(offscreentest::kBackgroundBytes[0])), 30);

    // A new counter starts the numbers again, and another prefix is used.
    photographer.ResetCounter();
    photographer.SetFilenamePrefix(Wide("view").GetString());
    LcUWideString name;
    ASSERT_EQ(photographer.Photograph(m_view, &name, nullptr), 1);
    m_pictures_made.push_back(m_pictures + "/view0001.jpg");
    EXPECT_EQ(Narrow(name), m_pictures + "/view0001.jpg");
}

TEST_F(Photographer, GivenNamesAreWrittenAsTheyAreAndFailedWritesSaySo)
{
    LcOmDIBPhotographer photographer(m_kernel.get());
    ASSERT_EQ(photographer.Initialise("zupexjpg", 32, 32, 1), LcOmDIBPhotographer::eOK);
    const std::string path = m_pictures + "/chosen.jpeg";
    m_pictures_made.push_back(path);
    LcUWideString name = Wide(path);
    ASSERT_EQ(photographer.Photograph(m_view, &name, nullptr), 1);
    EXPECT_EQ(Narrow(name), path);
    EXPECT_EQ(TkTestCommandOutput("identify -format '%m %wx%h' '" + path + "'"), "JPEG 32x32");
    EXPECT_EQ(photographer.GetCounter(), 1);

    LcUWideString nowhere = Wide(m_pictures + "/missing/folder.jpg");
    EXPECT_EQ(photographer.Photograph(m_view, &nowhere, nullptr), 0);
    EXPECT_EQ(Narrow(nowhere), m_pictures + "/missing/folder.jpg");

    // A view that cannot be drawn (the model is being updated) is not
    // written as an old picture.
    const std::string stale = m_pictures + "/stale.jpg";
    LcUWideString staleName = Wide(stale);
    m_kernel->EditRootPartition()->SetUpdateLock(1);
    EXPECT_EQ(photographer.Photograph(m_view, &staleName, nullptr), 0);
    m_kernel->EditRootPartition()->SetUpdateLock(0);
    EXPECT_NE(access(stale.c_str(), F_OK), 0);
}

TEST_F(Photographer, RedlinesGivenAreShownWhileTheViewIsDrawnAndNoneOtherwise)
{
    LcOmDIBPhotographer photographer(m_kernel.get());
    ASSERT_EQ(photographer.Initialise("", 32, 32, 1), LcOmDIBPhotographer::eOK);
    photographer.SetPath(Wide(m_pictures).GetString());
    m_pictures_made.push_back(m_pictures + "/pic0001.jpg");
    m_pictures_made.push_back(m_pictures + "/pic0002.jpg");

    LcOpRedlineList redlines;
    redlines.PushBackOwn(new LcOpRedlineLine(LcLPos2f(0.1, 0.2), LcLPos2f(0.7, 0.9)));
    LcUWideString name;
    m_kernel->ClearUndo();
    ASSERT_EQ(photographer.Photograph(m_view, &name, &redlines), 1);
    const LcOpRedlineElement *shown = LcOpRedlineElement::Get(static_cast<const LcOpState *>(m_kernel.get()));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Narrow(shown->m_text), "LcOmDIBPhotographer");
    EXPECT_EQ(shown->m_value, 1);
    ASSERT_EQ(shown->m_redlines.Size(), 1);
    EXPECT_EQ(shown->m_redlines[0]->GetType(), LcOpRedline::eRL_LINE);
    const LcLPos3f seenFrom = m_view.GetViewPoint().GetRenderCamera().GetPosition();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(shown->m_camera.GetPosition()[k], seenFrom[k]);

    // A view without redlines takes the element away.
    name = LcUWideString();
    ASSERT_EQ(photographer.Photograph(m_view, &name, nullptr), 1);
    EXPECT_EQ(LcOpRedlineElement::Get(static_cast<const LcOpState *>(m_kernel.get())), nullptr);
    // Showing redlines for a picture is no edit of the user's to undo.
    EXPECT_EQ(m_kernel->Undo(), 0);
}

TEST_F(Photographer, InitialiseSaysWhatIsMissing)
{
    EXPECT_EQ(LcOmDIBPhotographer(nullptr).Initialise("", 32, 32, 1), LcOmDIBPhotographer::eNO_STATE);
    // A review kernel that is no extended kernel has no viewer to draw with.
    modeltest::ModelKernel plain(nullptr);
    LcOmDIBPhotographer plainPhotographer(&plain);
    EXPECT_EQ(plainPhotographer.Initialise("", 32, 32, 1), LcOmDIBPhotographer::eNO_VIEWER);
    EXPECT_EQ(plainPhotographer.GetViewer(), nullptr);
    LcOmDIBPhotographer photographer(m_kernel.get());
    EXPECT_EQ(photographer.Initialise("zupnothing", 32, 32, 1), LcOmDIBPhotographer::eNO_PLUGIN);
    LcUWideString name;
    EXPECT_EQ(photographer.Photograph(m_view, &name, nullptr), 0) << "no plug-in, no picture";
    EXPECT_EQ(photographer.Initialise("", 4096, 32, 1), LcOmDIBPhotographer::eNO_IMAGE);
    EXPECT_EQ(photographer.Photograph(m_view, &name, nullptr), 0);
    EXPECT_TRUE(name.IsEmpty());
    // An image-format plug-in only: the view renderer, entered in the
    // database as a host enters it, is no format.
    ASSERT_EQ(LcOpDB::LoadPlugin(new LcOmOpenGLRendererFactory, LcOpDB::eLOAD_DEFAULT), 1);
    LcOpPlugin *renderer = LcOpDB::GetPluginByName(LcOmOpenGLRendererFactory::kName);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetType(), LcOpPlugin::ePLUGIN_VIEW_RENDERER_FACTORY);
    EXPECT_EQ(photographer.Initialise(LcOmOpenGLRendererFactory::kName, 32, 32, 1),
              LcOmDIBPhotographer::eNO_PLUGIN);
}

TEST_F(Photographer, TheJpegModuleIsAnImageFormatThatSaysWhyAWriteFails)
{
    auto *jpeg = dynamic_cast<LcOpImageFormatPlugin *>(LcOpDB::GetPluginByName("zupexjpg"));
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->GetType(), LcOpPlugin::ePLUGIN_IMAGE_FORMAT);
    LcUWideStringBuffer text;
    jpeg->GetFormatSuffix(&text);
    EXPECT_EQ(Narrow(LcUWideString(text.GetString())), ".jpg");
    jpeg->GetFormatName(&text);
    EXPECT_EQ(Narrow(LcUWideString(text.GetString())), "JPEG image");
    // The database pairs it with an animation format of numbered pictures.
    EXPECT_NE(LcOpDB::GetPluginByName("image_anim_adapter_zupexjpg"), nullptr);

    // Eight by sixteen blue-green-red pixels: the bottom half blue, the top
    // half red (halves of whole JPEG blocks, so colour does not bleed).
    std::vector<unsigned char> pixels(8 * 3 * 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            pixels[size_t(y * 24 + x * 3 + (y < 8 ? 0 : 2))] = 255;
    const std::string path = m_pictures + "/halves.jpg";
    m_pictures_made.push_back(path);
    EXPECT_EQ(
        jpeg->SaveImage(LcOpImageHeader(16, 8, LcOpImageHeader::eRGB), pixels.data(), Wide(path), nullptr),
        LcOpPluginEnum::eEXPORT_OK);
    LcOpImage image;
    std::string error;
    ASSERT_EQ(LcOmJpegFile::Read(path.c_str(), &image, &error), 1) << error;
    // The bottom row blue, the top row red (within JPEG's loss).
    EXPECT_GT(image[0], 200);
    EXPECT_LT(image[2], 60);
    EXPECT_GT(image[15 * 24 + 2], 200);
    EXPECT_LT(image[15 * 24 + 0], 60);

    const std::string refused = m_pictures + "/refused.jpg";
    EXPECT_EQ(
        jpeg->SaveImage(LcOpImageHeader(2, 3, LcOpImageHeader::eRGBA), pixels.data(), Wide(refused), nullptr),
        LcOpPluginEnum::eEXPORT_NA);
    EXPECT_EQ(jpeg->SaveImage(LcOpImageHeader(2, 3, LcOpImageHeader::eRGB), nullptr, Wide(refused), nullptr),
              LcOpPluginEnum::eEXPORT_NA);
    EXPECT_EQ(jpeg->SaveImage(LcOpImageHeader(2, 3, LcOpImageHeader::eRGB), pixels.data(), Wide(""), nullptr),
              LcOpPluginEnum::eEXPORT_CANT_OPEN);
    EXPECT_EQ(jpeg->SaveImage(LcOpImageHeader(2, 3, LcOpImageHeader::eRGB), pixels.data(),
                              Wide(m_pictures + "/missing/refused.jpg"), nullptr),
              LcOpPluginEnum::eEXPORT_CANT_OPEN);
    EXPECT_NE(access(refused.c_str(), F_OK), 0);
}

TEST_F(Photographer, TheViewRendererDrawsViewsIntoBitmapRows)
{
    LcOmOpenGLRendererFactory factory;
    EXPECT_EQ(factory.GetType(), LcOpPlugin::ePLUGIN_VIEW_RENDERER_FACTORY);
    EXPECT_EQ(factory.RendererSupportsAntiAliasing(), 1);
    int width = 0, height = 0;
    EXPECT_EQ(factory.GetRendererMaxSize(&width, &height), 1);
    EXPECT_EQ(width, 2048);
    EXPECT_EQ(height, 2048);
    LcUWideStringBuffer display;
    factory.GetDisplayName(&display);
    EXPECT_EQ(Narrow(LcUWideString(display.GetString())), "OpenGL");
    EXPECT_STREQ(factory.GetName(), "zupopengl");

    LcOpViewRenderer *renderer = factory.Create(m_kernel.get());
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->Init(24, 16, nullptr), 0);
    EXPECT_EQ(renderer->Render(m_kernel.get(), &m_view, nullptr), nullptr);
    ASSERT_EQ(renderer->Init(24, 16, m_kernel.get()), 1);
    renderer->SetNumAAPasses(2);
    EXPECT_EQ(renderer->Render(m_kernel.get(), &m_view, nullptr), nullptr) << "no image begun";
    ASSERT_EQ(renderer->BeginImage(), 1);
    auto *rows = static_cast<const unsigned char *>(renderer->Render(m_kernel.get(), &m_view, nullptr));
    ASSERT_NE(rows, nullptr);
    // The bottom-left pixel is the background: blue, green, red.
    EXPECT_EQ(rows[0], offscreentest::kBackgroundBytes[2]);
    EXPECT_EQ(rows[1], offscreentest::kBackgroundBytes[1]);
    EXPECT_EQ(rows[2], offscreentest::kBackgroundBytes[0]);
    EXPECT_EQ(renderer->EndImage(), 1);
    renderer->Term();
    factory.Destroy(renderer);
}

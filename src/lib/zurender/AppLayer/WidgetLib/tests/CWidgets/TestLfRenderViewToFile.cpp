// Rendering a view to a file on the framework's own render thread: every
// image file driver writes its picture there, as on the calling thread.
#include "Api/RenderGate.h"
#include "CWidgets/RenderDriversSupport.h"
#include "TkTestCommandOutput.h"

#include "WidgetLibTestSupport.h"

#include "CWidgets/LfRenderFileTypes.h"
#include "Api/LcRendererInterface.h"
#include "CWidgets/LfRenderViewToFile.h"

#include "lisesman.h"
#include "sn_api.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
class RenderViewToFile : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        InstallRenderDrivers();
        char pattern[] = "/tmp/wlviewfile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        session = LiEntityCreateSession("view to file", nullptr);
        LtView camera = LiViewCreate();
        view = LiEntityCreateSessionView("file view", session, LiDriverFindFromName("lidrvnul"), nullptr,
                                         camera);
        LiViewDestroy(camera);
        ASSERT_NE(view, nullptr);
        const LtData method = RlDataNat32(0x170001, LtTypeEnum);
        LiEntitySetVariable(view, 0xB08014, &method);
    }
    void TearDown() override
    {
        if (view)
            LiEntityDestroy(view);
        if (session)
            LiEntityDestroy(session);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        WidgetLibTest::TearDown();
    }
    std::string folder;
    _LtEntity *session = nullptr;
    _LtEntity *view = nullptr;
};
} // namespace

TEST_F(RenderViewToFile, EveryImageDriverWritesOnTheRenderThread)
{
    RenderFileTypesFindDrivers(0, 1);
    // The framework renders on its own thread unless the host says so.
    ASSERT_EQ(LfApp()->GetMetrics(6), 0);
    struct Case
    {
        unsigned type;
        const char *name;
        // What identify reads of the file, or of the page ghostscript
        // draws of it; empty for the EXR file, read by exrheader.
        const char *identified;
        // Whether its 8-bit pixels are the bitmap's exactly.
        bool samePixels;
    };
    const Case cases[] = {
        {kRenderFileBitmap, "view.bmp", "64 40 BMP3", true},
        {kRenderFileJpeg, "view.jpg", "64 40 JPEG", false},
        {kRenderFileTarga, "view.tga", "64 40 TGA", true},
        {kRenderFileTiff, "view.tif", "64 40 TIFF", true},
        {kRenderFilePostScript, "view.ps", "64 40 PPM", true},
        {kRenderFileHdr, "view.hdr", "64 40 HDR", false},
        {kRenderFileExr, "view.exr", "", false},
    };
    const std::string bitmap = folder + "/view.bmp";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder + "/" + c.name;
        void *driver = RenderFileTypeDriver(c.type);
        ASSERT_NE(driver, nullptr);
        ASSERT_EQ(LfRenderViewToFile(view, driver, false, 64, 40, path, nullptr), 0u);
        if (c.type == kRenderFilePostScript) {
            const std::string page = folder + "/view.ppm";
            TkTestCommandOutput("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -o '" + page + "' '" +
                                path + "'");
            path = page;
        }
        if (*c.identified) {
            EXPECT_EQ(TkTestCommandOutput("identify -format '%w %h %m' '" + path + "'"), c.identified);
        } else {
            const std::string header = TkTestCommandOutput("exrheader '" + path + "'");
            EXPECT_NE(header.find("dataWindow (type box2i): (0 0) - (63 39)"), std::string::npos) << header;
        }
        if (c.samePixels) {
            EXPECT_EQ(TkTestCommandOutput("compare -metric AE '" + bitmap + "' '" + path + "' null: 2>&1"),
                      "0");
        }
    }
}

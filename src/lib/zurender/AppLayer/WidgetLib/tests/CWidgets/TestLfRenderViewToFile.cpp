// Rendering a view to a file on the framework's own render thread: every
// image file driver writes its picture there, as on the calling thread.
#include "Api/RenderGate.h"
#include "CWidgets/RenderDriversSupport.h"
#include "PrintUtils/PrintTestSupport.h"
#include "TkTestCommandOutput.h"

#include "WidgetLibTestSupport.h"

#include "CWidgets/LcRenderToFile.h"
#include "CWidgets/LcRenderToFileSettings.h"
#include "CWidgets/LfRenderFileTypes.h"
#include "Api/LcRendererInterface.h"
#include "CWidgets/LfRenderViewToFile.h"
#include "PrintUtils/LfNotifyText.h"

#include "Widgets/LcWidgetRenderToFile.h"

#include "dr_drivr.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QComboBox>

#include <filesystem>
#include <sstream>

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
        LcRenderToFileSettings::Reset();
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
        if (widget)
            delete widget->GetWindow();
        widget.reset();
        LcRenderToFileSettings::Reset();
        if (view)
            LiEntityDestroy(view);
        if (session)
            LiEntityDestroy(session);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        WidgetLibTest::TearDown();
    }
    std::string folder;
    RecordingWnd parent;
    std::unique_ptr<LcWidgetRenderToFile> widget;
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

// The file is closed after the render: the driver that wrote it is left
// with no stream of the render's (the JPEG driver's own default is the
// standard output), so that its next picture cannot go into the closed
// one.
TEST_F(RenderViewToFile, NoDriverKeepsTheClosedFileAfterTheRender)
{
    RenderFileTypesFindDrivers(0, 1);
    const unsigned types[] = {kRenderFileBitmap,     kRenderFileJpeg, kRenderFileTarga, kRenderFileTiff,
                              kRenderFilePostScript, kRenderFileHdr,  kRenderFileExr};
    for (const unsigned type : types) {
        SCOPED_TRACE(type);
        auto *driver = static_cast<_LtDriver *>(RenderFileTypeDriver(type));
        ASSERT_NE(driver, nullptr);
        ASSERT_EQ(LfRenderViewToFile(view, driver, false, 32, 20, folder + "/kept." + std::to_string(type),
                                     nullptr),
                  0u);
        LtData file{};
        ASSERT_EQ(LiDriverGetControl(driver, 0x1A000D, &file) & 2, 0u);
        // Compared only: a kept stream is closed.
        EXPECT_TRUE(file.value.ptr == nullptr || file.value.ptr == stdout) << file.value.ptr;
    }
    // A second render to a file writes it whole.
    const std::string again = folder + "/again.jpg";
    ASSERT_EQ(LfRenderViewToFile(view, RenderFileTypeDriver(kRenderFileJpeg), false, 32, 20, again, nullptr),
              0u);
    EXPECT_EQ(TkTestCommandOutput("identify -format '%w %h %m' '" + again + "'"), "32 20 JPEG");
}

TEST_F(RenderViewToFile, APrinterPageRenderedOnTheRenderThreadHoldsThePicture)
{
    ASSERT_EQ(LfApp()->GetMetrics(6), 0);
    widget = std::make_unique<LcWidgetRenderToFile>();
    ASSERT_EQ(widget->Create(&parent, "Render To File", 0), 0u);
    auto *panel = dynamic_cast<LcRenderToFile *>(widget->GetWindow());
    ASSERT_NE(panel, nullptr);
    panel->LFM_SetSessionView(view, 1);
    const std::string pdf = folder + "/page.pdf";
    // A4 with 10 mm margins at 150 dpi, half of the printable size at a
    // quality divisor of 2.
    LcRenderToFileSettings::Get().printContext = PdfContext(QPageSize::A4, 10, 150, pdf);
    LcRenderToFileSettings::Get().printContext->SetQualityDivisor(2);
    const unsigned position = RenderFileTypePosition(kRenderFilePrinter);
    static_cast<QComboBox *>(LfControl(panel, LcRenderToFile::kTypeList))->setCurrentIndex(int(position));
    static_cast<QComboBox *>(LfControl(panel, LcRenderToFile::kSizeList))->setCurrentIndex(3);
    int width = 0, height = 0, x = 0, y = 0;
    ASSERT_EQ(panel->GetPrinterImageSize(&width, &height, &x, &y), 0u);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    ASSERT_EQ(panel->OnRender(), 0u);
    // The picture is put on the page row by row, each half the image width.
    std::istringstream list(TkTestCommandOutput("pdfimages -list '" + pdf + "'"));
    std::string line;
    std::getline(list, line);
    std::getline(list, line);
    int rows = 0, wrong = 0;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        int page = 0, number = 0, w = 0, h = 0;
        std::string type;
        fields >> page >> number >> type >> w >> h;
        ++rows;
        wrong += page != 1 || w != width / 2 || h != 1;
    }
    EXPECT_EQ(rows, height / 2);
    EXPECT_EQ(wrong, 0);
}

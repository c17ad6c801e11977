// The rendered image export's printer output over the kit as the module
// starts it: the road's scene printed on a PDF printer the test makes (A4,
// 72 pixels an inch, no margins) and rendered back by pdftoppm, each
// picture pixel against the printed cell it became.
#include "KitTestRun.h"
#include "RoadScene.h"
#include "TkTestCommandOutput.h"
#include "export/ReZodImageExportPlugin.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"
#include "name/LcOaNameDict.h"
#include "property/LcOaPropertyVector.h"
#include "string/LcUWideString.h"

#include "dr_drivr.h"
#include "lidriver.h"
#include "ligeom.h"
#include "liview.h"
#include "sn_api.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

// The printer driver's diagnostics (module 78).
std::string g_diagnostics;
// Keeps the message number of each module 78 diagnostic and drops the others. The test appends the
// collected text to its result string, so a single printer diagnostic is enough to make the
// comparison fail.
LtStatus RecordDiagnostic(LtStatus, LtNat32 message, LtNat32 module, LtNat32, const LtData *)
{
    if (module == 78)
        g_diagnostics += " diagnostic " + std::to_string(message);
    return 0;
}

// The view, the kit image and the export options all take this size. The final check pairs picture
// pixels with printed cells one to one, so the three must stay equal.
constexpr int kWidth = 160, kHeight = 120;

LcOaPropertyVector PrinterOptions()
{
    LcOaPropertyVector options;
    options.AddInt32(LcOaNameDict::Find(nullptr, LcOmImageExportSettings::kWidthOption, nullptr), kWidth);
    options.AddInt32(LcOaNameDict::Find(nullptr, LcOmImageExportSettings::kHeightOption, nullptr), kHeight);
    LcUWideString name;
    name.SetFromUTF8String("lidrvwpp");
    options.AddWideString(LcOaNameDict::Find(nullptr, LcOmImageExportSettings::kFormatOption, nullptr),
                          name.GetString());
    return options;
}

// The kit work runs inside the lambda, which hands back one line of text and leaves two files in
// the scratch directory: the picture as drawn and the printed PDF. The checks after it work from
// those alone.
TEST(ZurenderExportPrinterTest, PrintsTheViewScaledOntoThePage)
{
    ScratchDir dir;
    const std::string pdf = dir / "page.pdf", picture = dir / "picture.ppm";
    const std::string text = RunWithModule([&] {
        // Printing needs a GUI application object (fonts, paint engines).
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        int argc = 1;
        char program[] = "zurender_tests";
        char *argv[] = {program, nullptr};
        std::unique_ptr<QGuiApplication> application;
        // Qt allows one application object per process, so one is made only when none exists. It
        // keeps a reference to argc, which is why argc and argv are declared before it and outlive
        // it.
        if (!QCoreApplication::instance())
            application = std::make_unique<QGuiApplication>(argc, argv);
        ZurenderStateFacade facade;
        ZurenderSession session(nullptr, &facade);
        LtReference *list = nullptr;
        for (const RoadMesh &mesh : {RoadBox(), RoadSphere(), RoadFloor()})
            if (_LtPrimitive *primitive = RoadPrimitive(mesh))
                list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(primitive));
        session.SetPrimitives(list);
        RoadCamera road;
        road.width = kWidth;
        road.height = kHeight;
        _LtView *camera = RoadViewCreate(road);
        LtEntity view = LiEntityCreateSessionView("print", session.GetLtSession(),
                                                  LiDriverFindFromName("lidrvimg"), nullptr, camera);
        // Released before the null check, so the early return leaves no camera behind.
        LiViewDestroy(camera);
        if (!view)
            return std::string("no view");
        const LtData m = RlDataNat32(0x170001, LtTypeEnum), w = RlDataNat32(kWidth), h = RlDataNat32(kHeight);
        LiEntitySetVariable(view, 0xB08014, &m);
        LiEntitySetVariable(view, 0xB08015, &w);
        LiEntitySetVariable(view, 0xB08016, &h);
        // The session picture, through the image driver.
        LtImage image = LiImageCreate();
        image->width = kWidth;
        image->height = kHeight;
        LiImageAllocateData(image);
        _LtDriver *imageDriver = LiDriverFindFromName("lidrvimg");
        const LtData target = RlDataPointer(image);
        LiDriverSet(imageDriver);
        // The driver has to know its target image before the render action below, which draws into
        // it.
        LiDriverSetControl(imageDriver, kLiControlDriverImage, &target);
        LtData request[1] = {RlDataNat32(0x840000)};
        std::string out = "drawn " + std::to_string(LiEntityAction(view, 0xB08001, request));
        // The stride is passed because rows may be padded beyond 160 * 3 = 480 bytes. QImage wraps
        // the buffer without copying it, so the save must come before the image is destroyed.
        QImage(image->data, kWidth, kHeight, int(image->stride), QImage::Format_RGB888)
            .save(QString::fromStdString(picture));
        LiImageDestroy(image);

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        // At 72 pixels an inch a device pixel is one point, which makes A4 595 x 842 pixels, the
        // same grid pdftoppm produces below with -r 72.
        printer.setResolution(72);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        ReZodImageExportPlugin plugin;
        plugin.SetSessionView(view);
        plugin.SetPrinter(&printer);
        // Installed after the session picture is drawn, so only diagnostics from the export
        // onwards are recorded.
        LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(RecordDiagnostic));
        LcOaPropertyVector options = PrinterOptions();
        LcUWideString name;
        name.SetFromUTF8String("");
        const int status =
            plugin.Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, nullptr, nullptr, &name, &options);
        out += " export " + std::to_string(status) + plugin.GetLastError() + g_diagnostics;
        LiEntityDestroy(view);
        return out;
    });
    // Fatal on a mismatch, since the checks below need the files a successful run writes.
    ASSERT_EQ(text, "drawn 0 export 0");
    EXPECT_NE(TkTestCommandOutput("pdfinfo '" + pdf + "'").find("Pages:           1\n"), std::string::npos);
    // With smoothing off, edge pixels are not blended with their neighbours. -singlefile leaves
    // the page number out of the name, giving page.png.
    TkTestCommandOutput("pdftoppm -r 72 -aa no -aaVector no -singlefile -png '" + pdf + "' '" +
                        (dir / "page") + "'");
    const QImage page =
        QImage(QString::fromStdString(dir / "page.png")).convertToFormat(QImage::Format_RGB888);
    const QImage shot = QImage(QString::fromStdString(picture)).convertToFormat(QImage::Format_RGB888);
    // An image that failed to load has width 0, so this also stops the test before any pixel is
    // read from it.
    ASSERT_EQ(page.width(), 595);
    ASSERT_EQ(shot.width(), kWidth);
    // The largest scale that keeps 160 x 120 on 595 x 842.
    const double scale = 595.0 / kWidth;
    int differ = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const QColor want = shot.pixelColor(x, y);
            // One pixel past the truncated corner lies wholly inside the cell. For x = 1 the cell
            // spans 3.72 to 7.44 and pixel 4 is read; for x = 159 it is pixel 592, still within
            // 595.
            const QColor got =
                page.pixelColor(int(std::trunc(x * scale)) + 1, int(std::trunc(y * scale)) + 1);
            // A cell counts once, however many of its channels are off by more than 3.
            if (std::abs(want.red() - got.red()) > 3 || std::abs(want.green() - got.green()) > 3 ||
                std::abs(want.blue() - got.blue()) > 3)
                ++differ;
        }
    EXPECT_EQ(differ, 0);
    // Below the picture the page stays white.
    EXPECT_EQ(page.pixelColor(300, int(kHeight * scale) + 2), QColor(Qt::white));
}

} // namespace

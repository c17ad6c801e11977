// The printer driver over the kit's driver framework: an embedded job on a
// PDF printer the test makes (72 pixels an inch, margins of 30 by 20),
// rendered back by pdftoppm and compared pixel by pixel with where the
// rows must land; pens, dashes and primitives; the job without a default
// printer.
#include "lidrvwpp.h"
#include "dr_drivr.h"
#include "limemman.h"
#include "lisystem.h"

#include "TkTestCommandOutput.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

std::vector<LtNat32> &Diagnosed()
{
    static std::vector<LtNat32> recorded;
    return recorded;
}

LtStatus Record(LtStatus, LtNat32 message, LtNat32 module, LtNat32, const LtData *)
{
    if (module == RL_WPP_MODULE)
        Diagnosed().push_back(message);
    return 0;
}

bool WasDiagnosed(LtNat32 message)
{
    for (LtNat32 m : Diagnosed())
        if (m == message)
            return true;
    return false;
}

class PrinterDriverTest : public ::testing::Test
{
protected:
    void StartWith(LtNat32 mode)
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        Diagnosed().clear();
        ASSERT_EQ(LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(Record)), 0u);
        const LtData m = RlDataNat32(mode, LtTypeBitfield);
        ASSERT_EQ(LiControlSet(kLiControlDriverMode, &m), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryDriverWinPrint), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        driver_ = LiDriverFindFromName("lidrvwpp");
        ASSERT_NE(driver_, nullptr);
        started_ = true;
    }
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "printerXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override
    {
        if (painter_.isActive())
            painter_.end();
        if (started_)
            LiSystemTerminate();
        std::filesystem::remove_all(folder_);
    }
    // An A4 PDF printer at 72 pixels an inch, printable area 30 by 20 in.
    void OpenPdf(const std::string &name)
    {
        pdf_ = folder_ + "/" + name;
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(QString::fromStdString(pdf_));
        printer_.setResolution(72);
        printer_.setPageSize(QPageSize(QPageSize::A4));
        printer_.setPageMargins(QMarginsF(30, 20, 30, 20), QPageLayout::Point);
        ASSERT_TRUE(painter_.begin(&printer_));
        const LtData context = RlDataPointer(&painter_);
        ASSERT_EQ(LiDriverSetControl(driver_, RL_WPP_CONTROL_CONTEXT, &context), 0u);
    }
    void Set(LtNat32 code, const LtData &v) { ASSERT_EQ(LiDriverSetControl(driver_, code, &v), 0u); }
    // The page as pdftoppm renders it at 72 pixels an inch.
    QImage Rendered()
    {
        painter_.end();
        const std::string out = folder_ + "/page";
        TkTestCommandOutput("pdftoppm -r 72 -aa no -aaVector no -singlefile -png '" + pdf_ + "' '" + out +
                            "'");
        return QImage(QString::fromStdString(out + ".png")).convertToFormat(QImage::Format_RGB888);
    }

    _LtDriver *driver_ = nullptr;
    bool started_ = false;
    std::string folder_, pdf_;
    QPrinter printer_{QPrinter::HighResolution};
    QPainter painter_;
};

// Row r of the test image, eight pixels: (10 r, 255 - 10 r, 100).
std::vector<unsigned char> Row(int r)
{
    std::vector<unsigned char> rgb;
    for (int x = 0; x < 8; ++x)
        rgb.insert(rgb.end(),
                   {static_cast<unsigned char>(10 * r), static_cast<unsigned char>(255 - 10 * r), 100});
    return rgb;
}

void ExpectColour(const QImage &page, int x, int y, QColor want)
{
    const QColor got = page.pixelColor(x, y);
    EXPECT_NEAR(got.red(), want.red(), 2) << x << "," << y;
    EXPECT_NEAR(got.green(), want.green(), 2) << x << "," << y;
    EXPECT_NEAR(got.blue(), want.blue(), 2) << x << "," << y;
}

TEST_F(PrinterDriverTest, RowsLandScaledAtThePageAndPhysicalOffsets)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(1));
    ASSERT_NO_FATAL_FAILURE(OpenPdf("rows.pdf"));
    Set(RL_WPP_CONTROL_PAGE_XOFFSET, RlDataNat32(100, LtTypeInt32));
    Set(RL_WPP_CONTROL_PAGE_YOFFSET, RlDataNat32(50, LtTypeInt32));
    Set(RL_WPP_CONTROL_LOGICAL_UNITS, RlDataNat32(4, LtTypeEnum));
    Set(RL_WPP_CONTROL_SCALE, RlDataReal(4.0));
    ASSERT_EQ(LiDriverDisplayBegin(driver_), 0u);
    ASSERT_EQ(LiDriverImageBegin(driver_, 0, 7, 0, 15), 0u);
    // The printable size: A4 (595 by 842 at 72) less twice the margins.
    LtData v{};
    ASSERT_EQ(LiDriverGetControl(driver_, RL_WPP_CONTROL_PRINTABLE_WIDTH, &v), 0u);
    EXPECT_EQ(v.value.n32, 595u - 60);
    ASSERT_EQ(LiDriverGetControl(driver_, RL_WPP_CONTROL_PRINTABLE_HEIGHT, &v), 0u);
    EXPECT_EQ(v.value.n32, 842u - 40);
    for (int r = 0; r < 16; ++r)
        ASSERT_EQ(LiDriverScanRGBNat8(driver_, r, Row(r).data()), 0u) << r;
    ASSERT_EQ(LiDriverImageEnd(driver_), 0u);
    ASSERT_EQ(LiDriverDisplayEnd(driver_), 0u);
    const QImage page = Rendered();
    ASSERT_EQ(page.width(), 595);
    ASSERT_EQ(page.height(), 842);
    // Row 10 at (130, 110), four rows high and 32 wide.
    for (int y = 110; y < 114; ++y) {
        ExpectColour(page, 130, y, QColor(100, 155, 100));
        ExpectColour(page, 161, y, QColor(100, 155, 100));
    }
    ExpectColour(page, 130, 109, QColor(90, 165, 100));
    ExpectColour(page, 130, 114, QColor(110, 145, 100));
    ExpectColour(page, 129, 110, Qt::white);
    ExpectColour(page, 162, 110, Qt::white);
    // Row 0 starts at y 70, the last row ends at 133.
    ExpectColour(page, 140, 70, QColor(0, 255, 100));
    ExpectColour(page, 140, 69, Qt::white);
    ExpectColour(page, 140, 133, QColor(150, 105, 100));
    ExpectColour(page, 140, 134, Qt::white);
    const std::string info = TkTestCommandOutput("pdfinfo '" + pdf_ + "'");
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;
}

TEST_F(PrinterDriverTest, PensPatternsAndPrimitives)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(1));
    ASSERT_NO_FATAL_FAILURE(OpenPdf("lines.pdf"));
    Set(RL_WPP_CONTROL_LOGICAL_UNITS, RlDataNat32(4, LtTypeEnum));
    Set(RL_WPP_CONTROL_SCALE, RlDataReal(4.0));
    ASSERT_EQ(LiDriverDisplayBegin(driver_), 0u);
    ASSERT_EQ(LiDriverImageBegin(driver_, 0, 99, 0, 99), 0u);
    // Dashes of 0.1 scale to 0.
    const double dashes[2] = {0.1, 2};
    EXPECT_EQ(LiDriverLinePattern(driver_, dashes, 1), 0u);
    EXPECT_TRUE(WasDiagnosed(597));
    // A filled circle is refused; polygons are not printed.
    LtInt32 circle[3] = {10, 10, 5};
    LtInt32 *rows[1] = {circle};
    const LtDriverPointList list{rows, nullptr};
    EXPECT_EQ(LiDriverImagePrimitive(driver_, 0x2200, 1, &list), 2u);
    EXPECT_TRUE(WasDiagnosed(596));
    EXPECT_EQ(LiDriverImagePrimitive(driver_, 0x2000, 1, &list), 0u);
    EXPECT_EQ(LiDriverImagePrimitive(driver_, 0x600, 1, &list), 0x100u);
    // A solid red line from (5, 60) to (40, 60): 4 times those on the page.
    const double none[1] = {0};
    EXPECT_EQ(LiDriverLinePattern(driver_, none, LtNat32(-1)), 0u);
    const unsigned char red[3] = {255, 0, 0};
    ASSERT_EQ(LiDriverColourRGBNat8(driver_, red), 0u);
    ASSERT_EQ(LiDriverLineThickness(driver_, 2), 0u);
    const LtInt32 a[2] = {5, 60}, b[2] = {40, 60};
    ASSERT_EQ(LiDriverLine2(driver_, a, b), 0u);
    ASSERT_EQ(LiDriverImageEnd(driver_), 0u);
    ASSERT_EQ(LiDriverDisplayEnd(driver_), 0u);
    const QImage page = Rendered();
    ExpectColour(page, 30 + 100, 20 + 240, Qt::red);
    ExpectColour(page, 30 + 10, 20 + 240, Qt::white);
}

TEST_F(PrinterDriverTest, EmbeddedWithoutContextAndUnknownControls)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(1));
    EXPECT_EQ(LiDriverImageBegin(driver_, 0, 7, 0, 7), 18u);
    EXPECT_TRUE(WasDiagnosed(491));
    ASSERT_EQ(LiDriverDisplayBegin(driver_), 0u);
    EXPECT_EQ(LiDriverImageBegin(driver_, 0, 7, 0, 7), 18u);
    EXPECT_TRUE(WasDiagnosed(492));
    LtData v{};
    EXPECT_EQ(LiDriverGetControl(driver_, kLiControlDriverCapability, &v), 0u);
    EXPECT_EQ(v.value.n32, 0x3A40u);
    EXPECT_EQ(LiDriverGetControl(driver_, 0x1A002D, &v), 0x102u);
    // The scale follows the units: units 3 without a device keep the
    // fallback of a 0.27 mm pixel.
    Set(RL_WPP_CONTROL_LOGICAL_UNITS, RlDataNat32(3, LtTypeEnum));
    ASSERT_EQ(LiDriverGetControl(driver_, RL_WPP_CONTROL_SCALE, &v), 0u);
    EXPECT_DOUBLE_EQ(v.value.d, 1.3017029759799925);
    EXPECT_EQ(LiDriverDisplayEnd(driver_), 0u);
}

TEST_F(PrinterDriverTest, OwnJobNeedsADefaultPrinter)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    // In mode 0 the driver is made current as it is made, which begins the
    // job: without a printer to print on the module does not start.
    ASSERT_EQ(LiSystemInitialise(), 0u);
    started_ = true;
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    const LtData m = RlDataNat32(0, LtTypeBitfield);
    ASSERT_EQ(LiControlSet(kLiControlDriverMode, &m), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryDriverWinPrint), 0u);
    EXPECT_EQ(LiSystemStart(), 2u);
    EXPECT_EQ(LiDriverFindFromName("lidrvwpp"), nullptr);
}

} // namespace

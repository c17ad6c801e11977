// The print context: the default printer (none on a host without a print
// server), the resolution guessed from the paper, the page measured on a
// printer, and copies that own their device mode.
#include "PrintTestSupport.h"
#include "WidgetLibTestSupport.h"

#include "PrintUtils/LfPrinterLength.h"

#include <QPrinterInfo>
#include <cmath>

using PrintContext = FwTest;

TEST_F(PrintContext, AFreshContextHasNoPrinterAndTheFullQuality)
{
    const LcPrintContext context;
    EXPECT_EQ(context.GetDeviceMode(), nullptr);
    EXPECT_EQ(context.GetDeviceName(), "");
    EXPECT_EQ(context.GetQualityDivisor(), 1);
    EXPECT_EQ(context.GetPageWidth(), 0);
    EXPECT_EQ(context.GetImageWidth(), 0);
}

TEST_F(PrintContext, WithoutADefaultPrinterOneMessageAndNoDeviceMode)
{
    RecordingPrompter prompter;
    LcPrintContext context;
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    const int loaded = LcPrintContext::LoadDefaultPrinter(&context);
    if (printer.isNull()) {
        EXPECT_EQ(loaded, 0);
        EXPECT_EQ(context.GetDeviceMode(), nullptr);
        ASSERT_EQ(prompter.texts.size(), 1u);
        EXPECT_EQ(prompter.texts[0], "No printer is available, or the printer page cannot be measured.");
    } else {
        // A host with a print server: the default printer is the record.
        EXPECT_EQ(loaded, 1);
        ASSERT_NE(context.GetDeviceMode(), nullptr);
        EXPECT_EQ(context.GetDeviceName(), printer.printerName().toStdString());
        EXPECT_TRUE(prompter.texts.empty());
    }
    // No context at all is a failure with the same message.
    prompter.texts.clear();
    EXPECT_EQ(LcPrintContext::LoadDefaultPrinter(nullptr), 0);
    EXPECT_EQ(prompter.texts.size(), 1u);
}

TEST_F(PrintContext, ResolutionFromTheDeviceModeOrThePaperHeight)
{
    struct Case
    {
        int dpi;
        int paper;
        double pageHeight;
        int expected;
    };
    const Case cases[] = {
        {600, 9, 100, 600},  // the printer's own resolution, whatever the paper
        {600, 1, 7016, 600}, // (letter)
        {0, 9, 7016, 600},   // A4: round(7016 / 11.6929) = 600
        {0, 9, 3508, 300},   // A4 at 300 dpi
        {0, 1, 3300, 300},   // letter, 11 inches
        {0, 5, 8400, 600},   // legal, 14 inches
        {0, 8, 2480, 150},   // A3: 2480 / 16.535 = 149.98
        {0, 10, 7016, 300},  // paper 10 reports no size
        {0, 99, 7016, 300},  // a paper the table does not know
        {0, 0, 7016, 300},   // no paper
        {0, 9, 0, 300},      // no page
        {-5, 9, 1169, 100},  // a negative resolution is no resolution
    };
    for (const Case &c : cases) {
        LtPrintDeviceMode mode;
        mode.resolution = c.dpi;
        mode.paperSize = c.paper;
        EXPECT_EQ(PrinterResolution(mode, c.pageHeight), c.expected)
            << c.dpi << " " << c.paper << " " << c.pageHeight;
    }
    EXPECT_NEAR(PrinterPaperHeightInches(9), 11.6929, 1e-4);
    EXPECT_DOUBLE_EQ(PrinterLengthToPixels(600, 0.0254), 600);
    EXPECT_DOUBLE_EQ(PrinterLengthToMetres(600, 600), 0.0254);
}

TEST_F(PrintContext, MeasuresThePageOnAPdfPrinter)
{
    // A4 with 10 mm margins at 600 dpi. The PDF printer lays pages out in
    // whole points: the page is 595 x 842 points, 4958 x 7017 pixels, and
    // a margin of 10 mm is 28 points, 233 pixels (28 / 72 x 600 = 233.3).
    const auto context = PdfContext(QPageSize::A4, 10, 600);
    EXPECT_EQ(context->GetPhysicalOffsetX(), 233);
    EXPECT_EQ(context->GetPhysicalOffsetY(), 233);
    EXPECT_EQ(context->GetPageWidth(), 4958 - 2 * 233);
    EXPECT_EQ(context->GetPageHeight(), 7017 - 2 * 233);
    // Paper numbers follow the paper table: A4 is 9.
    EXPECT_EQ(context->GetDeviceMode()->paperSize, 9);

    // Nothing is measured without a device mode, nor on a printer that
    // does not exist.
    LcPrintContext none;
    LcPrintContext::MeasurePage(&none);
    EXPECT_EQ(none.GetPageWidth(), 0);
    LcPrintContext missing;
    LtPrintDeviceMode absent;
    absent.printerName = "no such printer";
    missing.SetDeviceMode(absent);
    missing.SetPageWidth(123);
    LcPrintContext::MeasurePage(&missing);
    EXPECT_EQ(missing.GetPageWidth(), 123);
    LcPrintContext::MeasurePage(nullptr);
}

TEST_F(PrintContext, ACopysDeviceModeOutlivesTheOriginal)
{
    auto original = PdfContext(QPageSize::Letter, 5, 300);
    original->SetDeviceName("pdf");
    original->SetImageWidth(1000);
    original->SetImageHeight(500);
    original->SetImageOffsetX(10);
    original->SetImageOffsetY(20);
    original->SetQualityDivisor(4);
    const LcPrintContext copy(original.get());
    ASSERT_NE(copy.GetDeviceMode(), nullptr);
    EXPECT_NE(copy.GetDeviceMode(), original->GetDeviceMode());
    original.reset();
    EXPECT_EQ(copy.GetDeviceMode()->resolution, 300);
    EXPECT_EQ(copy.GetDeviceMode()->layout.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(copy.GetDeviceName(), "pdf");
    // Letter is 612 points (2550 pixels at 300 dpi), 5 mm 14 points (58).
    EXPECT_EQ(copy.GetPageWidth(), 2550 - 2 * 58);
    EXPECT_EQ(copy.GetImageWidth(), 1000);
    EXPECT_EQ(copy.GetImageHeight(), 500);
    EXPECT_EQ(copy.GetImageOffsetX(), 10);
    EXPECT_EQ(copy.GetImageOffsetY(), 20);
    EXPECT_EQ(copy.GetQualityDivisor(), 4);
    const LcPrintContext fromNothing(nullptr);
    EXPECT_EQ(fromNothing.GetDeviceMode(), nullptr);
    EXPECT_EQ(fromNothing.GetQualityDivisor(), 1);
}

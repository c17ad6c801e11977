// The printer page dialog: the image placed on the page, typed values cut
// to the printable area, another printer's page, the quality divisor and
// what OK and Cancel leave in the context.
#include "PrintTestSupport.h"
#include "WidgetLibTestSupport.h"

#include "PrintUtils/LcCustomisePrinter.h"
#include "PrintUtils/LfNotifyText.h"
#include "PrintUtils/LfPrinterLength.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QPageSetupDialog>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

namespace
{
constexpr double kMm = 0.001;
// A4 at 600 dpi without margins. The PDF printer lays pages out in whole
// points (A4 is 595 x 842, A3 842 x 1191), so A4 is 4958 x 7017 printer
// pixels (595 / 72 x 600 = 4958.3) and A3 7017 x 9925.
constexpr double kA4Wpx = 4958, kA4Hpx = 7017, kA3Wpx = 7017, kA3Hpx = 9925;
constexpr double kA4W = kA4Wpx / 600 * 0.0254, kA4H = kA4Hpx / 600 * 0.0254;
constexpr double kA3W = kA3Wpx / 600 * 0.0254, kA3H = kA3Hpx / 600 * 0.0254;

class PrinterPage : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        LcCustomisePrinter::SetUnit(1);
        context = PdfContext(QPageSize::A4, 0, 600);
    }
    void TearDown() override
    {
        LcCustomisePrinter::SetUnit(0);
        FwTest::TearDown();
    }
    // A shown dialog started on the context.
    std::unique_ptr<LcCustomisePrinter> Open(int hideQuality = 0)
    {
        auto dialog = std::make_unique<LcCustomisePrinter>(nullptr, nullptr);
        dialog->show();
        dialog->layout()->activate();
        dialog->Init(context.get(), hideQuality);
        return dialog;
    }
    static void Type(LcCustomisePrinter &dialog, unsigned edit, const char *text)
    {
        auto *box = static_cast<QLineEdit *>(LfControl(&dialog, edit));
        box->setText(text);
        dialog.TakeTypedValue(edit);
    }
    static std::string OutputSize(LcCustomisePrinter &dialog)
    {
        return static_cast<QLabel *>(LfControl(&dialog, LcCustomisePrinter::kOutputSize))
            ->text()
            .toStdString();
    }
    std::unique_ptr<LcPrintContext> context;
};
} // namespace

TEST_F(PrinterPage, WithoutAnImageTheImageIsHalfThePrintableAreaCentred)
{
    const auto dialog = Open();
    EXPECT_NEAR(dialog->PrintableWidth(), kA4W, 1e-12);
    EXPECT_NEAR(dialog->PrintableHeight(), kA4H, 1e-12);
    EXPECT_NEAR(dialog->ImageWidth(), kA4W / 2, 1e-12);
    EXPECT_NEAR(dialog->ImageHeight(), kA4H / 2, 1e-12);
    EXPECT_NEAR(dialog->ImageLeft(), kA4W / 4, 1e-12);
    EXPECT_NEAR(dialog->ImageTop(), kA4H / 4, 1e-12);
    // The edits show millimetres with four significant digits.
    EXPECT_EQ(static_cast<QLineEdit *>(LfControl(dialog.get(), LcCustomisePrinter::kWidth))->text(), "104.9");
    EXPECT_EQ(static_cast<QLineEdit *>(LfControl(dialog.get(), LcCustomisePrinter::kTop))->text(), "74.26");
    // The preview: a portrait page as high as the square, the image
    // rectangle in the middle of the printable one.
    const QRect page = dialog->PageRect(), image = dialog->ImageRect();
    EXPECT_GT(page.height(), 100);
    EXPECT_NEAR(page.width(), page.height() * kA4W / kA4H, 1.0);
    EXPECT_EQ(dialog->PrintableRect(), page);
    EXPECT_NEAR(image.center().x(), page.center().x(), 1.0);
    EXPECT_NEAR(image.center().y(), page.center().y(), 1.0);
    EXPECT_NEAR(image.width(), page.width() / 2.0, 1.0);
}

TEST_F(PrinterPage, TypedValuesAreCutToThePrintableArea)
{
    const double w = kA4W / 2, h = kA4H / 2, left = kA4W / 4, top = kA4H / 4;
    const double fourPixels = 4 / 600.0 * 0.0254;
    struct Case
    {
        unsigned edit;
        const char *typed;
        double left, top, width, height;
    };
    const Case cases[] = {
        // A width past the printable width less the left margin is that
        // remainder.
        {LcCustomisePrinter::kWidth, "500", left, top, kA4W - left, h},
        {LcCustomisePrinter::kWidth, "50", left, top, 50 * kMm, h},
        {LcCustomisePrinter::kWidth, "0", left, top, fourPixels, h},
        {LcCustomisePrinter::kWidth, "-30", left, top, fourPixels, h},
        {LcCustomisePrinter::kHeight, "1000", left, top, w, kA4H - top},
        {LcCustomisePrinter::kLeft, "10", 10 * kMm, top, w, h},
        // A margin that leaves no room for the image shortens it.
        {LcCustomisePrinter::kLeft, "150", 150 * kMm, top, kA4W - 150 * kMm, h},
        {LcCustomisePrinter::kTop, "250", left, 250 * kMm, w, kA4H - 250 * kMm},
        // A margin past the printable area, or no number, changes nothing.
        {LcCustomisePrinter::kTop, "300", left, top, w, h},
        {LcCustomisePrinter::kLeft, "abc", left, top, w, h},
    };
    for (const Case &c : cases) {
        const auto dialog = Open();
        Type(*dialog, c.edit, c.typed);
        EXPECT_NEAR(dialog->ImageLeft(), c.left, 1e-9) << c.edit << " " << c.typed;
        EXPECT_NEAR(dialog->ImageTop(), c.top, 1e-9) << c.edit << " " << c.typed;
        EXPECT_NEAR(dialog->ImageWidth(), c.width, 1e-9) << c.edit << " " << c.typed;
        EXPECT_NEAR(dialog->ImageHeight(), c.height, 1e-9) << c.edit << " " << c.typed;
    }
}

TEST_F(PrinterPage, InchesAreTakenAndShownToo)
{
    LcCustomisePrinter::SetUnit(0);
    const auto dialog = Open();
    Type(*dialog, LcCustomisePrinter::kLeft, "1");
    EXPECT_NEAR(dialog->ImageLeft(), 0.0254, 1e-12);
    EXPECT_EQ(static_cast<QLineEdit *>(LfControl(dialog.get(), LcCustomisePrinter::kLeft))->text(), "1");
    EXPECT_EQ(static_cast<QLineEdit *>(LfControl(dialog.get(), LcCustomisePrinter::kWidth))->text(), "4.132");
}

TEST_F(PrinterPage, FitAndCentreButtons)
{
    const auto dialog = Open();
    Type(*dialog, LcCustomisePrinter::kLeft, "20");
    static_cast<QPushButton *>(LfControl(dialog.get(), LcCustomisePrinter::kFitWidth))->click();
    EXPECT_NEAR(dialog->ImageWidth(), kA4W - 40 * kMm, 1e-9);
    Type(*dialog, LcCustomisePrinter::kTop, "10");
    static_cast<QPushButton *>(LfControl(dialog.get(), LcCustomisePrinter::kFitHeight))->click();
    EXPECT_NEAR(dialog->ImageHeight(), kA4H - 20 * kMm, 1e-9);
    Type(*dialog, LcCustomisePrinter::kWidth, "100");
    static_cast<QPushButton *>(LfControl(dialog.get(), LcCustomisePrinter::kCentreHorizontally))->click();
    EXPECT_NEAR(dialog->ImageLeft(), (kA4W - 100 * kMm) / 2, 1e-9);
    Type(*dialog, LcCustomisePrinter::kHeight, "100");
    static_cast<QPushButton *>(LfControl(dialog.get(), LcCustomisePrinter::kCentreVertically))->click();
    EXPECT_NEAR(dialog->ImageTop(), (kA4H - 100 * kMm) / 2, 1e-9);
}

TEST_F(PrinterPage, ALargerPageScalesTheImageAndKeepsItsCentresPlaceAndShape)
{
    // An image twice as wide as high, 2000 x 1000 printer pixels, its
    // centre at (1500, 1500).
    context->SetImageWidth(2000);
    context->SetImageHeight(1000);
    context->SetImageOffsetX(500);
    context->SetImageOffsetY(1000);
    const auto dialog = Open();
    const double px = 0.0254 / 600;
    ASSERT_NEAR(dialog->ImageWidth(), 2000 * px, 1e-12);
    dialog->TakePrinter(PdfDeviceMode(QPageSize::A3, 0, 600));
    EXPECT_EQ(context->GetDeviceMode()->layout.pageSize().id(), QPageSize::A3);
    EXPECT_EQ(context->GetPageWidth(), kA3Wpx);
    EXPECT_EQ(context->GetPageHeight(), kA3Hpx);
    // The width grew more (7017 / 4958 against 9925 / 7017), so the width
    // is scaled by it and the height follows the image's own proportions.
    const double rx = kA3W / kA4W;
    EXPECT_NEAR(dialog->ImageWidth(), 2000 * px * rx, 1e-9);
    EXPECT_NEAR(dialog->ImageWidth() / dialog->ImageHeight(), 2.0, 1e-9);
    EXPECT_NEAR((dialog->ImageLeft() + dialog->ImageWidth() / 2) / kA3W, 1500 / kA4Wpx, 1e-9);
    EXPECT_NEAR((dialog->ImageTop() + dialog->ImageHeight() / 2) / kA3H, 1500 / kA4Hpx, 1e-9);

    // The same page again changes nothing.
    const double left = dialog->ImageLeft(), width = dialog->ImageWidth();
    Type(*dialog, LcCustomisePrinter::kLeft, "");
    dialog->Ok();
    dialog->Init(context.get(), 0);
    dialog->TakePrinter(PdfDeviceMode(QPageSize::A3, 0, 600));
    EXPECT_NEAR(dialog->ImageLeft(), left, 1e-9);
    EXPECT_NEAR(dialog->ImageWidth(), width, 1e-9);
}

TEST_F(PrinterPage, TurningThePageIsNoChangeOfSize)
{
    const auto dialog = Open();
    const double width = dialog->ImageWidth();
    dialog->TakePrinter(PdfDeviceMode(QPageSize::A4, 0, 600, {}, QPageLayout::Landscape));
    EXPECT_EQ(context->GetPageWidth(), kA4Hpx);
    EXPECT_NEAR(dialog->PrintableWidth(), kA4H, 1e-12);
    // The image keeps its size: the turned page's sides are the old ones
    // exchanged. It is still centred on the new page.
    EXPECT_NEAR(dialog->ImageWidth(), width, 1e-9);
    EXPECT_NEAR(dialog->ImageLeft() + dialog->ImageWidth() / 2, kA4H / 2, 1e-9);
}

TEST_F(PrinterPage, TheOutputSizeFollowsTheQualityAndCancelKeepsTheDivisor)
{
    const auto dialog = Open();
    auto *slider = static_cast<QSlider *>(LfControl(dialog.get(), LcCustomisePrinter::kQuality));
    EXPECT_EQ(slider->value(), 2);
    // Half of A4 at 600 dpi: 4958 / 2 and 7017 / 2 pixels, truncated.
    const std::string caption = LfNotifyText(9479).toStdString();
    EXPECT_EQ(OutputSize(*dialog), caption + " 2479x3508");
    slider->setValue(1);
    EXPECT_EQ(context->GetQualityDivisor(), 2);
    EXPECT_EQ(OutputSize(*dialog), caption + " 1239x1754");
    slider->setValue(0);
    EXPECT_EQ(context->GetQualityDivisor(), 4);
    EXPECT_EQ(OutputSize(*dialog), caption + " 619x877");
    static_cast<QPushButton *>(LfControl(dialog.get(), LcCustomisePrinter::kCancel))->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(context->GetQualityDivisor(), 1);
    EXPECT_EQ(context->GetImageWidth(), 0);

    // With the quality hidden the size is the full one whatever the
    // divisor, and the slider is not offered.
    context->SetQualityDivisor(4);
    const auto hidden = Open(1);
    EXPECT_TRUE(LfControl(hidden.get(), LcCustomisePrinter::kQuality)->isHidden());
    EXPECT_EQ(OutputSize(*hidden), caption + " 2479x3508");
}

TEST_F(PrinterPage, OkWritesTheImageInPrinterPixelsAndTheDivisor)
{
    context->SetQualityDivisor(4);
    const auto dialog = Open();
    EXPECT_EQ(dialog->QualityPosition(), 0);
    static_cast<QSlider *>(LfControl(dialog.get(), LcCustomisePrinter::kQuality))->setValue(1);
    Type(*dialog, LcCustomisePrinter::kLeft, "25.4");
    Type(*dialog, LcCustomisePrinter::kWidth, "50.8");
    static_cast<QPushButton *>(LfControl(dialog.get(), LcCustomisePrinter::kOk))->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_NEAR(context->GetImageOffsetX(), 600, 1e-6);
    EXPECT_NEAR(context->GetImageWidth(), 1200, 1e-6);
    EXPECT_NEAR(context->GetImageHeight(), kA4Hpx / 2, 1e-6);
    EXPECT_NEAR(context->GetImageOffsetY(), kA4Hpx / 4, 1e-6);
    EXPECT_EQ(context->GetQualityDivisor(), 2);
    // A context that already has an image opens on it.
    const auto again = Open();
    EXPECT_NEAR(again->ImageLeft(), 0.0254, 1e-12);
    EXPECT_NEAR(again->ImageWidth(), 0.0508, 1e-12);
    EXPECT_EQ(again->QualityPosition(), 1);
}

// The setup button runs the page setup of the context's printer: OK with
// the page turned to landscape takes the turned page, Cancel keeps the
// page the context had.
TEST_F(PrinterPage, ThePageSetupTakesTheTurnedPageOnOkAndNothingOnCancel)
{
    for (const bool accept : {true, false}) {
        context = PdfContext(QPageSize::A4, 0, 600);
        const auto dialog = Open();
        bool turned = false;
        QTimer::singleShot(0, [&] {
            auto *setup = qobject_cast<QPageSetupDialog *>(QApplication::activeModalWidget());
            if (!setup) {
                if (QWidget *other = QApplication::activeModalWidget())
                    other->close();
                return;
            }
            if (auto *landscape = setup->findChild<QRadioButton *>("landscape")) {
                landscape->click();
                turned = landscape->isChecked();
            }
            if (accept)
                setup->accept();
            else
                setup->reject();
        });
        EXPECT_EQ(dialog->PrinterSetup(), accept ? QDialog::Accepted : QDialog::Rejected);
        ASSERT_TRUE(turned) << "the page setup showed its orientation";
        EXPECT_EQ(context->GetDeviceMode()->layout.orientation(),
                  accept ? QPageLayout::Landscape : QPageLayout::Portrait)
            << accept;
        EXPECT_EQ(context->GetPageWidth(), accept ? kA4Hpx : kA4Wpx) << accept;
        EXPECT_EQ(context->GetPageHeight(), accept ? kA4Wpx : kA4Hpx) << accept;
    }
}

/*
 * Keeps a printer as a plain settings record and makes a real QPrinter from it only when one is
 * needed. LoadDefaultPrinter turns the system's default printer into such a record through
 * DeviceModeOf; MeasurePage makes a short-lived printer from the record with CreatePrinter and
 * stores the page it reports. A device mode must therefore be set before a page can be measured.
 */
#include "PrintUtils/LcPrintContext.h"

#include "Api/LcPrompter.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace
{
// "No printer is available."
constexpr int kNoPrinter = 8625;
} // namespace

LcPrintContext::LcPrintContext() = default;

LcPrintContext::LcPrintContext(const LcPrintContext *other)
{
    if (!other)
        return;
    m_deviceName = other->m_deviceName;
    // The record is duplicated, not shared, so a new printer set on the copy leaves other
    // untouched.
    if (other->m_deviceMode)
        m_deviceMode = std::make_unique<LtPrintDeviceMode>(*other->m_deviceMode);
    m_pageWidth = other->m_pageWidth;
    m_pageHeight = other->m_pageHeight;
    m_physicalOffsetX = other->m_physicalOffsetX;
    m_physicalOffsetY = other->m_physicalOffsetY;
    m_imageWidth = other->m_imageWidth;
    m_imageHeight = other->m_imageHeight;
    m_imageOffsetX = other->m_imageOffsetX;
    m_imageOffsetY = other->m_imageOffsetY;
    m_qualityDivisor = other->m_qualityDivisor;
}

LcPrintContext::~LcPrintContext() = default;

void LcPrintContext::SetDeviceMode(const LtPrintDeviceMode &mode)
{
    // The new record is built before the old one is released, so mode may refer to the one already
    // held.
    m_deviceMode = std::make_unique<LtPrintDeviceMode>(mode);
}

LtPrintDeviceMode LcPrintContext::DeviceModeOf(const QPrinter &printer)
{
    LtPrintDeviceMode mode;
    mode.printerName = printer.printerName().toStdString();
    mode.layout = printer.pageLayout();
    mode.resolution = printer.resolution();
    // Read from the layout stored above, so that must be set first. PrinterPaperHeightInches takes
    // this number.
    mode.paperSize = mode.layout.pageSize().windowsId();
    mode.format = printer.outputFormat();
    mode.outputFile = printer.outputFileName().toStdString();
    return mode;
}

int LcPrintContext::LoadDefaultPrinter(LcPrintContext *context, QWidget *window)
{
    // A null context skips the lookup and ends in the same message as a missing printer.
    const QPrinterInfo info = context ? QPrinterInfo::defaultPrinter() : QPrinterInfo();
    if (!context || info.isNull()) {
        LfPromptMessage(window, kNoPrinter);
        return 0;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid()) {
        LfPromptMessage(window, kNoPrinter);
        return 0;
    }
    const LtPrintDeviceMode mode = DeviceModeOf(printer);
    context->SetDeviceName(mode.printerName);
    context->SetDeviceMode(mode);
    return 1;
}

std::unique_ptr<QPrinter> LcPrintContext::CreatePrinter(const LtPrintDeviceMode &mode)
{
    std::unique_ptr<QPrinter> printer;
    if (mode.format == QPrinter::PdfFormat) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(mode.outputFile));
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(mode.printerName));
        if (info.isNull())
            return nullptr;
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    // A resolution of 0 or an invalid layout leaves the new printer's own default in place.
    if (mode.resolution > 0)
        printer->setResolution(mode.resolution);
    if (mode.layout.isValid())
        printer->setPageLayout(mode.layout);
    return printer->isValid() ? std::move(printer) : nullptr;
}

void LcPrintContext::MeasurePage(LcPrintContext *context)
{
    if (!context || !context->m_deviceMode)
        return;
    // When no printer can be made, the context keeps its earlier measurements.
    const std::unique_ptr<QPrinter> printer = CreatePrinter(*context->m_deviceMode);
    if (!printer)
        return;
    const int resolution = printer->resolution();
    const QPageLayout layout = printer->pageLayout();
    const QRect full = layout.fullRectPixels(resolution);
    const QRect paint = layout.paintRectPixels(resolution);
    const int offsetX = paint.left() - full.left(), offsetY = paint.top() - full.top();
    // Only the left and top offsets count: a page 5100 pixels wide whose paint area starts at 150
    // gets 5100 - 2 * 150 = 4800.
    context->m_pageWidth = full.width() - 2.0 * offsetX;
    context->m_pageHeight = full.height() - 2.0 * offsetY;
    context->m_physicalOffsetX = offsetX;
    context->m_physicalOffsetY = offsetY;
}

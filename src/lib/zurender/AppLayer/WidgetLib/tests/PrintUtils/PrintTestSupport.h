#pragma once
// What the print tests share: a device mode of a PDF printer (no print
// server is needed) with a chosen paper, margins and resolution, and a
// print context measured on it.
#include "PrintUtils/LcPrintContext.h"

#include <QPageLayout>
#include <QPageSize>

#include <memory>
#include <string>

inline LtPrintDeviceMode PdfDeviceMode(QPageSize::PageSizeId paper, double marginMm, int dpi,
                                       const std::string &file = {},
                                       QPageLayout::Orientation orientation = QPageLayout::Portrait)
{
    LtPrintDeviceMode mode;
    mode.format = QPrinter::PdfFormat;
    mode.layout = QPageLayout(QPageSize(paper), orientation,
                              QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter);
    mode.resolution = dpi;
    mode.paperSize = QPageSize(paper).windowsId();
    mode.outputFile = file;
    return mode;
}

inline std::unique_ptr<LcPrintContext> PdfContext(QPageSize::PageSizeId paper, double marginMm, int dpi,
                                                  const std::string &file = {})
{
    auto context = std::make_unique<LcPrintContext>();
    context->SetDeviceMode(PdfDeviceMode(paper, marginMm, dpi, file));
    LcPrintContext::MeasurePage(context.get());
    return context;
}

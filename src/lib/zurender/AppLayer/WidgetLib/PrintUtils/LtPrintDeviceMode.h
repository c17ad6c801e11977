#pragma once
// LtPrintDeviceMode: what a print context keeps of a printer's settings,
// the record the printer page dialog and the render panel hand on to the
// printer they make: the printer's name, its page layout (paper size,
// orientation and margins), its vertical resolution in dots per inch (0
// when the printer does not say) and the paper's number in the paper
// table of the resolution guess (0 for a paper it does not know).
//
// A record of PdfFormat stands for a printer that writes a PDF file
// instead of going to a print server: it needs no name, and the printer
// made from it writes outputFile.
#include <QPageLayout>
#include <QPrinter>

#include <string>

struct LtPrintDeviceMode
{
    std::string printerName;
    QPageLayout layout;
    int resolution = 0;
    int paperSize = 0;
    QPrinter::OutputFormat format = QPrinter::NativeFormat;
    std::string outputFile;
};

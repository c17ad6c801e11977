// LcOmPrintInfo: a print job's printer, pages and page size.
#include "view/LcOmPrintInfo.h"

#include <QPrinter>

LcOmPrintInfo::LcOmPrintInfo(QPrinter *printer) : m_printer(printer)
{
    ReadPrinter();
}

void LcOmPrintInfo::ReadPrinter()
{
    if (!m_printer)
        return;
    // The paint device's size is the printable area at the printer's
    // resolution: what a painter on the printer addresses.
    m_page_pixels = QSize(m_printer->width(), m_printer->height());
    m_printer_name = m_printer->printerName();
    if (m_printer_name.isEmpty())
        m_printer_name = m_printer->outputFileName();
}

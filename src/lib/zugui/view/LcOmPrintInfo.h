#pragma once
// LcOmPrintInfo: one print job as the review view's printing sees it.
//
// It carries the printer (a QPrinter, which draws to a print device or a
// PDF file), the job's pages, whether the job runs for the print preview or
// without the print dialog, the page's printable size in device pixels, the
// printer's name for messages, and what the device can do with a picture
// (the raster capabilities). A QPrinter scales any image, so a job starts
// with both capabilities; a device that has neither is refused before
// anything is drawn. The view's printing stops the job by clearing
// m_continue_printing.

#include <QSize>
#include <QString>

class QPrinter;

class LcOmPrintInfo
{
public:
    enum RasterCaps : unsigned
    {
        // The device copies a block of pixels to another size.
        eCAN_STRETCH_BLOCKS = 0x0800,
        // The device draws a device-independent bitmap at another size.
        eCAN_STRETCH_DIB = 0x2000
    };

    // A job on printer (may be null for a job that only computes).
    explicit LcOmPrintInfo(QPrinter *printer);

    // The page size and name from the printer again (the preview may change
    // the page between repaints).
    void ReadPrinter();

    void SetMaxPage(int page) { m_max_page = page; }
    int GetMaxPage() const { return m_max_page; }

    QPrinter *m_printer;
    int m_min_page = 1;
    int m_max_page = 0xFFFF;
    int m_current_page = 1;
    // The job runs for the print preview; the job runs without the dialog.
    int m_preview = 0;
    int m_direct = 0;
    int m_continue_printing = 1;
    unsigned m_raster_caps = eCAN_STRETCH_BLOCKS | eCAN_STRETCH_DIB;
    // The printable area in device pixels.
    QSize m_page_pixels;
    QString m_printer_name;
};

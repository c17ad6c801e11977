#pragma once
// LcPrintContext: everything the render panel needs to put a rendered
// image on a printer page: which printer, its device mode (the settings a
// printer is made from), the page measured on it, where the image goes on
// the page and how coarse the print is. One context is shared by the
// render panels; the printer page dialog edits a copy, which replaces the
// shared one on OK. Page values are printer pixels.
//
// The page width and height are the physical page less twice the
// unprintable offset on that axis. The image rectangle is measured from
// the top-left of the printable area; a zero width or height means none
// was chosen. The image is rendered at its size divided by the quality
// divisor (1, 2 or 4) and stretched by the printer driver.
#include "PrintUtils/LtPrintDeviceMode.h"

#include <memory>
#include <string>

class QPrinter;
class QWidget;

class LcPrintContext
{
public:
    LcPrintContext();
    // A copy of other with a device mode of its own (the default context
    // for null).
    explicit LcPrintContext(const LcPrintContext *other);
    virtual ~LcPrintContext();
    LcPrintContext(const LcPrintContext &) = delete;
    LcPrintContext &operator=(const LcPrintContext &) = delete;

    const std::string &GetDeviceName() const { return m_deviceName; }
    void SetDeviceName(const std::string &name) { m_deviceName = name; }
    // Null until a printer is loaded.
    const LtPrintDeviceMode *GetDeviceMode() const { return m_deviceMode.get(); }
    void SetDeviceMode(const LtPrintDeviceMode &mode);
    void ClearDeviceMode() { m_deviceMode.reset(); }

    double GetPageWidth() const { return m_pageWidth; }
    double GetPageHeight() const { return m_pageHeight; }
    void SetPageWidth(double value) { m_pageWidth = value; }
    void SetPageHeight(double value) { m_pageHeight = value; }
    int GetPhysicalOffsetX() const { return m_physicalOffsetX; }
    int GetPhysicalOffsetY() const { return m_physicalOffsetY; }
    void SetPhysicalOffsetX(int value) { m_physicalOffsetX = value; }
    void SetPhysicalOffsetY(int value) { m_physicalOffsetY = value; }
    double GetImageWidth() const { return m_imageWidth; }
    double GetImageHeight() const { return m_imageHeight; }
    double GetImageOffsetX() const { return m_imageOffsetX; }
    double GetImageOffsetY() const { return m_imageOffsetY; }
    void SetImageWidth(double value) { m_imageWidth = value; }
    void SetImageHeight(double value) { m_imageHeight = value; }
    void SetImageOffsetX(double value) { m_imageOffsetX = value; }
    void SetImageOffsetY(double value) { m_imageOffsetY = value; }
    int GetQualityDivisor() const { return m_qualityDivisor; }
    void SetQualityDivisor(int value) { m_qualityDivisor = value; }

    // Loads the system's default printer into context: 1 when loaded. Every
    // failure (no context, no default printer, no device mode) shows the
    // "no printer" message (string 8625) once and answers 0; the context
    // then keeps no device mode.
    static int LoadDefaultPrinter(LcPrintContext *context, QWidget *window = nullptr);
    // Measures the page of the context's printer into its page size and
    // offsets; nothing without a device mode or when no printer can be
    // made from it.
    static void MeasurePage(LcPrintContext *context);
    // A printer made from a device mode (the device context a page is
    // measured on and printed to); null when the named printer does not
    // exist.
    static std::unique_ptr<QPrinter> CreatePrinter(const LtPrintDeviceMode &mode);
    // The device mode of a printer as the context keeps it.
    static LtPrintDeviceMode DeviceModeOf(const QPrinter &printer);

private:
    std::string m_deviceName;
    std::unique_ptr<LtPrintDeviceMode> m_deviceMode;
    double m_pageWidth = 0;
    double m_pageHeight = 0;
    int m_physicalOffsetX = 0;
    int m_physicalOffsetY = 0;
    double m_imageWidth = 0;
    double m_imageHeight = 0;
    double m_imageOffsetX = 0;
    double m_imageOffsetY = 0;
    int m_qualityDivisor = 1;
};

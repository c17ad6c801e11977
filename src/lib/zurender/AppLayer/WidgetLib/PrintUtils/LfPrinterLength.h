#pragma once
// Printer units: the resolution a device mode prints at, and lengths
// between metres and printer pixels at that resolution.
struct LtPrintDeviceMode;

// The device mode's vertical resolution when it gives one; otherwise the
// page height in printer pixels over the paper's height in inches, rounded
// to the nearest: 300 when that is not positive, for a paper the table
// does not know, and for paper 10 (whose printers report no size).
int PrinterResolution(const LtPrintDeviceMode &mode, double pageHeightPixels);
// The paper's height in inches for paper sizes 1 to 41; 0 for any other
// (and for paper 10).
double PrinterPaperHeightInches(int paperSize);
// Metres to printer pixels, and back.
double PrinterLengthToPixels(int resolution, double metres);
double PrinterLengthToMetres(int resolution, double pixels);

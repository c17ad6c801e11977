/*
 * Finds a printer's resolution, from its record or by a guess from the paper's height, and
 * converts lengths with it. The converters take the resolution as an argument, so a caller obtains
 * it from PrinterResolution once and passes the same value both ways.
 */
#include "PrintUtils/LfPrinterLength.h"

#include "PrintUtils/LtPrintDeviceMode.h"

#include <cmath>

namespace
{
constexpr double kInchesPerMetre = 39.37007874015748;
constexpr double kMetresPerInch = 0.0254;
// The resolution guessed when nothing better is known.
constexpr int kFallbackResolution = 300;
constexpr double Mm(double millimetres)
{
    return millimetres / 25.4;
}
} // namespace

double PrinterPaperHeightInches(int paperSize)
{
    switch (paperSize) {
    case 3:
    case 17:
        return 17;
    case 5:
    case 16:
        return 14;
    case 6:
        return 8.5;
    case 7:
        return 10.5;
    case 8:
        return Mm(420);
    case 9:
        return Mm(297);
    case 10:
        return 0;
    case 11:
        return Mm(210);
    case 12:
        return Mm(354);
    case 13:
        return Mm(257);
    case 14:
    case 41:
        return 13;
    case 15:
        return Mm(275);
    case 19:
        return 8.875;
    case 20:
        return 9.5;
    case 21:
        return 10.375;
    case 23:
        return 11.5;
    case 24:
        return 22;
    case 25:
        return 34;
    case 26:
        return 44;
    case 27:
        return Mm(220);
    case 28:
    case 32:
        return Mm(229);
    case 29:
        return Mm(458);
    case 30:
        return Mm(324);
    case 31:
        return Mm(162);
    case 33:
        return Mm(353);
    case 34:
        return Mm(250);
    case 35:
        return Mm(125);
    case 36:
        return Mm(230);
    case 37:
        return 7.5;
    case 38:
        return 6.5;
    case 40:
        return 12;
    default:
        // Numbers from 1 to 41 without a case of their own, such as 1 and 39, are 11 inches high.
        return paperSize >= 1 && paperSize <= 41 ? 11 : 0;
    }
}

int PrinterResolution(const LtPrintDeviceMode &mode, double pageHeightPixels)
{
    if (mode.resolution > 0)
        return mode.resolution;
    const double inches = PrinterPaperHeightInches(mode.paperSize);
    if (inches <= 0)
        return kFallbackResolution;
    // A height of 3300 pixels on paper 1 gives 3300 / 11 = 300. The range test below comes before
    // the cast because converting a double too large for an int is undefined; NaN fails it too.
    const double dpi = std::round(pageHeightPixels / inches);
    return dpi > 0 && dpi < 1e9 ? static_cast<int>(dpi) : kFallbackResolution;
}

double PrinterLengthToPixels(int resolution, double metres)
{
    return resolution * metres * kInchesPerMetre;
}

double PrinterLengthToMetres(int resolution, double pixels)
{
    // 600 pixels at 300 dots per inch are 2 inches, or 0.0508 metres; a resolution of 0 gives 0
    // instead of a division by zero.
    return resolution > 0 ? pixels / resolution * kMetresPerInch : 0;
}

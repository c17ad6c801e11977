// The six standard sky luminance models: CIE overcast, intermediate and
// clear, and IESNA overcast, intermediate and clear, each a relative
// luminance and a zenith luminance of the sun's altitude.
#include "pr_sky.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kHalfPi = 1.5707963267948966;
// The clear skies' zenith formula uses tan of the sun altitude, which has
// no value at 90 degrees: the altitude is held at 89.9 degrees.
constexpr double kHighestSun = 1.5690509975429023;
// Five degrees in radians, and its reciprocal, for the zenith tables.
constexpr double kTableStep = 0.08726646259971647;
constexpr double kTableScale = 11.459155902616464;

// The IESNA zenith factors from 0 to 90 degrees in steps of five, the last
// value repeated so that 90 degrees interpolates within the table.
constexpr double kIesnaClear[20] = {0.144, 0.14,  0.139, 0.139, 0.142, 0.148, 0.156, 0.169, 0.185, 0.206,
                                    0.234, 0.269, 0.314, 0.371, 0.445, 0.541, 0.664, 0.825, 1.034, 1.034};
constexpr double kIesnaIntermediate[20] = {0.201, 0.202, 0.205, 0.209, 0.214, 0.221, 0.23,
                                           0.241, 0.255, 0.272, 0.292, 0.315, 0.343, 0.375,
                                           0.413, 0.457, 0.501, 0.567, 0.637, 0.637};

double TableFactor(const double (&table)[20], double sunAltitude)
{
    // Outside 0 to 90 degrees the settings never send a sun; a bad value
    // still reads inside the table.
    const double a = std::clamp(std::isfinite(sunAltitude) ? sunAltitude : 0.0, 0.0, kHalfPi);
    const int i = std::min(18, static_cast<int>(a * kTableScale));
    const double t = (a - i * kTableStep) * kTableScale;
    return (1 - t) * table[i] + t * table[i + 1];
}

double ClearFormula(double altitude, double sunAltitude, double gamma)
{
    const double zs = kHalfPi - sunAltitude;
    const double c = altitude >= 0.0001 ? 1 - std::exp(-0.32 / std::sin(altitude)) : 1.0;
    const double cg = std::cos(gamma), cz = std::cos(zs);
    const double top = (0.91 + 10 * std::exp(-3 * gamma) + 0.45 * cg * cg) * c;
    return top / ((0.91 + 10 * std::exp(-3 * zs) + 0.45 * cz * cz) * 0.27385);
}

double CieOvercast(double altitude, double, double)
{
    return (1 + 2 * std::sin(altitude)) * 0.3333333333;
}

double CieIntermediate(double altitude, double sunAltitude, double gamma)
{
    const double s = std::sin(2.6 * sunAltitude + 0.316);
    const double top = std::exp(-0.563 * gamma * ((sunAltitude - 0.008) * (altitude + 1.059) + 0.812)) *
                       0.43 * (1.35 * s * (std::sin(3.59 * altitude - 0.009) + 2.31) + altitude + 4.799);
    const double bottom =
        0.988 * std::exp(-1.481 * (sunAltitude + 0.301) * (1.571 - sunAltitude)) * (s + 2.772);
    return top / bottom;
}

double IesnaOvercast(double altitude, double, double)
{
    const double s = std::sin(altitude);
    const double b = s > 1e-12 ? std::exp(-0.52 / s) : 0.0;
    return 0.3354 * (1 - b) + 1.453 * b;
}

double IesnaIntermediate(double altitude, double sunAltitude, double gamma)
{
    const double zs = kHalfPi - sunAltitude;
    const double d = 5 * std::exp(-1.5 * gamma) + 0.526;
    const double top = altitude > 1e-12 ? d * (1 - std::exp(-0.8 / std::sin(altitude))) : d;
    return top / ((5 * std::exp(-1.5 * zs) + 0.526) * 0.5507);
}

double CieOvercastZenith(double sunAltitude)
{
    return (15 * std::pow(std::sin(sunAltitude), 1.68) + 0.07) * 1000;
}

double CieIntermediateZenith(double sunAltitude)
{
    const double a = std::min(sunAltitude, kHighestSun);
    return ((4.47 * std::pow(std::tan(a), 1.13) + 0.14) * 0.47 +
            (15 * std::pow(std::sin(a), 1.68) + 0.07) * 0.66) *
           1000;
}

double CieClearZenith(double sunAltitude)
{
    const double a = std::min(sunAltitude, kHighestSun);
    return (4.47 * std::pow(std::tan(a), 1.13) + 0.14) * 1000;
}

double IesnaOvercastZenith(double sunAltitude)
{
    return (21 * std::sin(sunAltitude) + 0.3) * 409;
}

double IesnaIntermediateZenith(double sunAltitude)
{
    return (45 * std::sin(sunAltitude) + 0.3) * RlSkyIesnaIntermediateFactor(sunAltitude) * 1000;
}

double IesnaClearZenith(double sunAltitude)
{
    return (15.5 * std::sqrt(std::sin(sunAltitude)) + 0.8) * RlSkyIesnaClearFactor(sunAltitude) * 1000;
}

} // namespace

double RlSkyIesnaClearFactor(double sunAltitude)
{
    return TableFactor(kIesnaClear, sunAltitude);
}

double RlSkyIesnaIntermediateFactor(double sunAltitude)
{
    return TableFactor(kIesnaIntermediate, sunAltitude);
}

bool RlSkyModelFunctions(LtNat32 type, RlSkyRelativeFunc *relative, RlSkyZenithFunc *zenith)
{
    RlSkyRelativeFunc f = nullptr;
    RlSkyZenithFunc z = nullptr;
    switch (type) {
    case kRlSkyCieOvercast:
        f = CieOvercast, z = CieOvercastZenith;
        break;
    case kRlSkyCieIntermediate:
        f = CieIntermediate, z = CieIntermediateZenith;
        break;
    case kRlSkyCieClear:
        f = ClearFormula, z = CieClearZenith;
        break;
    case kRlSkyIesnaOvercast:
        f = IesnaOvercast, z = IesnaOvercastZenith;
        break;
    case kRlSkyIesnaIntermediate:
        f = IesnaIntermediate, z = IesnaIntermediateZenith;
        break;
    case kRlSkyIesnaClear:
        f = ClearFormula, z = IesnaClearZenith;
        break;
    default:
        break;
    }
    if (relative)
        *relative = f;
    if (zenith)
        *zenith = z;
    return f != nullptr;
}

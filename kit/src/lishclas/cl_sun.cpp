// The sky-type record and the sun's place and direct light: the
// approximate solar position of the astronomical almanac (no refraction),
// and the spectral transmission of the clear atmosphere (Rayleigh and
// aerosol) integrated against the CIE 1931 observer.
#include "lishclas.h"

#include "licolour.h"
#include "limemman.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace
{

// The status for a refused argument. The sky-type functions and LiSunPosition return it at once,
// while LiSunIntensity gathers its checks first.
constexpr LtStatus kBad = 0x20000012;
constexpr double kDegree = std::numbers::pi / 180.0;
// Filled by position, so the values depend on the field order of _LtSkyType. New records start
// from it, and LiSunIntensity falls back on it when it is given no sky.
constexpr _LtSkyType kDefaultSky{1013.0, 0.2, 1.14, 0.0};
// Counts for a common year; the callers add the leap day themselves for dates after February. 1
// March is day 59 + 1 = 60, or 61 in a leap year.
constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool Leap(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The date and time the sun functions work on: the time-date's after it
// passed the checks, or 1 January 2000, 00:00, zone 0 for none.
bool ReadTime(const LtTimeDate *time, LtTimeDate &out)
{
    if (!time) {
        out = LtTimeDate{0, 0, 0, 1, 1, 2000, 0};
        return true;
    }
    const LtTimeDate &t = *time;
    // The cast turns a negative number into a huge one, so a single comparison checks both ends.
    if (static_cast<uint32_t>(t.hours) > 23 || static_cast<uint32_t>(t.minutes) > 59 ||
        static_cast<uint32_t>(t.seconds) > 59)
        return false;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.zone < -12 || t.zone > 12)
        return false;
    if (t.day == 31 && (t.month == 2 || t.month == 4 || t.month == 6 || t.month == 9 || t.month == 11))
        return false;
    // Refuses 30 February in every year and 29 February outside leap years. The output is written
    // only after this last check.
    if (t.month == 2 && (t.day == 30 || (t.day == 29 && !Leap(t.year))))
        return false;
    out = t;
    return true;
}

// Brings an angle into [0, period).
double Reduce(double value, double period)
{
    // Truncation goes towards zero, so a negative value leaves a negative rest, which is then
    // lifted by one period: -30 with a period of 360 gives 330.
    double rest = value - period * std::trunc(value / period);
    if (rest < 0)
        rest += period;
    return rest;
}

// Rounding can push a computed cosine slightly past 1, and acos would then return NaN. A NaN that
// comes in passes through unchanged.
double Clamp(double v)
{
    return v < -1 ? -1 : (v > 1 ? 1 : v);
}

// Extraterrestrial irradiance and the CIE 1931 colour-matching functions
// at 380, 400 ... 780 nm.
constexpr int kSamples = 21;
constexpr double kSolar[kSamples] = {1.119, 1.033, 1.701, 1.587, 2.005, 1.987, 1.896,
                                     1.927, 1.891, 1.895, 1.866, 1.805, 1.748, 1.701,
                                     1.611, 1.527, 1.475, 1.391, 1.373, 1.258, 1.205};
constexpr double kX[kSamples] = {0.0014, 0.0143, 0.1344, 0.3483, 0.2908, 0.0956, 0.0049,
                                 0.0633, 0.2904, 0.5945, 0.9163, 1.0622, 0.8544, 0.4479,
                                 0.1649, 0.0468, 0.0114, 0.0029, 0.0007, 0.0002, 0.0000};
constexpr double kY[kSamples] = {0.0000, 0.0004, 0.0040, 0.0230, 0.0600, 0.1390, 0.3230,
                                 0.7100, 0.9540, 0.9950, 0.8700, 0.6310, 0.3810, 0.1750,
                                 0.0610, 0.0170, 0.0041, 0.0010, 0.0002, 0.0001, 0.0000};
constexpr double kZ[kSamples] = {0.0065, 0.0679, 0.6456, 1.7471, 1.6692, 0.8130, 0.2720,
                                 0.0782, 0.0203, 0.0039, 0.0017, 0.0008, 0.0002, 0.0000,
                                 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000};

// Each of the 20 intervals contributes the mean of e times the mean of the matching function, and
// the final 20 is the interval width in nanometres. With e at 1 throughout, the first interval of
// kX adds 0.00785 * 20 = 0.157.
double Integrate(const double *e, const double *match)
{
    double sum = 0;
    for (int i = 0; i + 1 < kSamples; ++i)
        sum += ((e[i] + e[i + 1]) / 2) * ((match[i] + match[i + 1]) / 2);
    return 20 * sum;
}

} // namespace

// The caller owns the record and gives it back through LiSkyTypeDestroy. The result is null when
// the allocation fails.
LtSkyType LiSkyTypeCreate(void)
{
    auto *sky = static_cast<LtSkyType>(LiAllocate(sizeof(_LtSkyType)));
    if (sky)
        *sky = kDefaultSky;
    return sky;
}

LtStatus LiSkyTypeDestroy(LtSkyType sky)
{
    if (!sky)
        return kBad;
    LiDeallocate(sky);
    return 0;
}

LtSkyType RlSkyTypeCopy(LtSkyType sky)
{
    if (!sky)
        return nullptr;
    LtSkyType copy = LiSkyTypeCreate();
    if (copy)
        *copy = *sky;
    return copy;
}

LtStatus LiSkyTypeSetDefault(LtSkyType sky)
{
    if (!sky)
        return kBad;
    *sky = kDefaultSky;
    return 0;
}

// Only a value of type LtTypeFloat is accepted, and a refused call leaves the record as it was.
LtStatus LiSkyTypeSetArg(LtSkyType sky, LtNat32 code, const LtData *value)
{
    if (!sky || !value || value->type != LtTypeFloat)
        return kBad;
    const double v = value->value.d;
    // Written so that a NaN fails every test.
    switch (code) {
    case 1:
        if (!(v >= 0 && v <= 1))
            return kBad;
        sky->cloud = v;
        return 0;
    case 2:
        // There is no upper limit here, so infinity has to be refused by name. The range tests of
        // codes 1 and 4 exclude it already.
        if (!(v >= 0) || std::isinf(v))
            return kBad;
        sky->turbidity = v;
        return 0;
    case 3:
        if (!(v >= 0) || std::isinf(v))
            return kBad;
        sky->angstrom = v;
        return 0;
    case 4:
        if (!(v >= 0 && v <= 2000))
            return kBad;
        sky->pressure = v;
        return 0;
    default:
        return kBad;
    }
}

// The output is cleared and filled only once the code is known to be valid, so a refused call does
// not touch it.
LtStatus LiSkyTypeGetArg(LtSkyType sky, LtNat32 code, LtData *value)
{
    if (!sky || !value)
        return kBad;
    double v = 0;
    switch (code) {
    case 1:
        v = sky->cloud;
        break;
    case 2:
        v = sky->turbidity;
        break;
    case 3:
        v = sky->angstrom;
        break;
    case 4:
        v = sky->pressure;
        break;
    default:
        return kBad;
    }
    *value = LtData{};
    value->type = LtTypeFloat;
    value->value.d = v;
    return 0;
}

LtStatus LiSunPosition(double latitude, double longitude, const LtTimeDate *time, double *altitude,
                       double *azimuth)
{
    LtTimeDate t{};
    if (!altitude || !azimuth || !ReadTime(time, t))
        return kBad;
    // Written so that a NaN place is refused too.
    if (!(std::fabs(latitude) <= 90) || !(std::fabs(longitude) <= 180))
        return kBad;
    // Universal time in hours. It may fall outside 0 to 24, as 03:00 in zone 5 gives -2; that is
    // harmless, because the day count below takes it as a fraction of a day.
    const double ut = (3600.0 * t.hours + 60.0 * t.minutes + t.seconds) / 3600.0 - t.zone;
    const int delta = t.year - 1949;
    const int leap = delta / 4;
    int dayOfYear = kDaysBefore[t.month - 1] + t.day;
    if (t.month > 2 && Leap(t.year))
        ++dayOfYear;
    // Days with the leading 2400000 left out. For 1 January 2000 at 12:00: 1 + 365 * 51 + 0.5 + 12
    // + 32916.5 = 51545, so n below is 0 at that moment.
    double jd = dayOfYear + 365.0 * delta + ut / 24.0 + leap + 32916.5;
    if (t.year % 100 == 0 && t.year % 400 != 0)
        jd -= 1;
    const double n = jd - 51545.0;
    const double meanLongitude = Reduce(280.46 + 0.9856474 * n, 360);
    const double g = Reduce(357.528 + 0.9856003 * n, 360) * kDegree;
    const double lambda =
        Reduce(meanLongitude + 1.915 * std::sin(g) + 0.020 * std::sin(2 * g), 360) * kDegree;
    const double epsilon = (23.439 - 0.0000004 * n) * kDegree;
    const double declination = std::asin(std::sin(epsilon) * std::sin(lambda));
    // atan2 keeps the quadrant that a plain arctangent would lose. The result is in degrees, to
    // match the sidereal time it is subtracted from.
    double ra = std::atan2(std::cos(epsilon) * std::sin(lambda), std::cos(lambda)) / kDegree;
    if (ra < 0)
        ra += 360;
    // Sidereal time is in hours here; the factor 15 on the next line turns it into degrees before
    // the longitude is added.
    const double gmst = Reduce(6.697375 + 0.0657098242 * n + ut, 24);
    const double lmst = Reduce(15 * gmst + longitude, 360);
    // The hour angle is brought into -180 to 180, because its sign decides the azimuth's side
    // later. A sidereal time of 10 and a right ascension of 350 give -340, which becomes 20.
    double h = lmst - ra;
    if (h < -180)
        h += 360;
    if (h > 180)
        h -= 360;
    const double phi = latitude * kDegree;
    const double cosZ = Clamp(std::sin(declination) * std::sin(phi) +
                              std::cos(declination) * std::cos(phi) * std::cos(h * kDegree));
    const double z = std::acos(cosZ);
    const double denominator = std::sin(z) * std::cos(phi);
    double az = 180;
    // With the sun overhead or the place at a pole the quotient has no usable value, and the
    // azimuth stays at 180.
    if (std::fabs(denominator) >= 0.001) {
        const double c = Clamp((cosZ * std::sin(phi) - std::sin(declination)) / denominator);
        // The arc cosine measures the angle from south. For c = 0 the azimuth is 90 before noon,
        // and a positive hour angle mirrors it to 270.
        az = 180 - std::acos(c) / kDegree;
        if (h > 0)
            az = 360 - az;
    }
    *altitude = 90 - z / kDegree;
    *azimuth = az;
    return 0;
}

LtStatus LiSunIntensity(double altitude, const LtTimeDate *time, const _LtSkyType *sky, LtNat32 units,
                        double *illuminance, double *colour)
{
    LtTimeDate t{};
    LtStatus status = 0;
    if (!illuminance || !colour || !ReadTime(time, t))
        status |= kBad;
    if (units != 5 && units != 6 && units != 8)
        status |= kBad;
    if (!(std::fabs(altitude) <= 90))
        status |= kBad;
    if (status)
        return status;
    const _LtSkyType &s = sky ? *sky : kDefaultSky;
    // A sun below the horizon is treated as one on it, where the horizon factor is 0, so the
    // result is black with no light.
    const double h = altitude < 0 ? 0 : altitude;
    auto *e = static_cast<double *>(LiAllocate(sizeof(double) * kSamples));
    if (!e)
        return 0x20000006;
    // The second term keeps the air mass finite: it is about 38 at the horizon, where the plain 1
    // / sine would divide by zero.
    const double airMass = 1 / (std::sin(h * kDegree) + 0.50572 * std::pow(h + 6.07995, -1.6364));
    const double pressured = airMass * s.pressure / 1013.0;
    // Counted from 0, unlike the day in LiSunPosition, so that the yearly angle starts at 0. On 1
    // January the distance factor is 1.00011 + 0.034221 + 0.000719 = 1.03505.
    int day = kDaysBefore[t.month - 1] + t.day - 1;
    if (t.month > 2 && Leap(t.year))
        ++day;
    const double gamma = day * (360.0 / 365.0) * kDegree;
    const double distance = 1.00011 + 0.034221 * std::cos(gamma) + 0.00128 * std::sin(gamma) +
                            0.000719 * std::cos(2 * gamma) + 0.000077 * std::sin(2 * gamma);
    // At the horizon itself the sine below stands at its trough: the light
    // rises from 0 to full over the first half degree.
    const double horizon =
        h >= 0.5 ? 1.0 : (std::sin(2 * std::numbers::pi * h - std::numbers::pi / 2) + 1) / 2;
    for (int i = 0; i < kSamples; ++i) {
        // The wavelength in micrometres, running from 0.38 to 0.78 in step with the tables.
        const double l = 0.38 + 0.02 * i;
        const double rayleigh = std::exp(-pressured / (l * l * l * l * (115.6406 - 1.3366 / (l * l))));
        // The base is 2 * l, so at 0.5 micrometres the angstrom exponent has no effect. Air
        // pressure scales only the Rayleigh term; this one uses the plain air mass.
        const double aerosol = std::exp(-s.turbidity * std::pow(2 * l, -s.angstrom) * airMass);
        e[i] = distance * kSolar[i] * rayleigh * aerosol * horizon * (1 - s.cloud);
    }
    const double x = Integrate(e, kX), y = Integrate(e, kY), z = Integrate(e, kZ);
    LiDeallocate(e);
    const double sum = x + y + z;
    double rgb[3] = {0, 0, 0};
    double lux = 683 * y;
    // A sum too small to give a hue is black with no light, so a sun on
    // the horizon never yields a NaN colour beside a positive illuminance.
    if (!(std::fabs(sum) >= 0.00001) || !std::isfinite(sum)) {
        lux = 0;
    } else {
        // Dividing by the sum removes the brightness, so the colour carries the hue only and the
        // strength goes out through the illuminance.
        const double cx = x / sum, cy = y / sum, cz = z / sum;
        rgb[0] = 2.739 * cx - 1.145 * cy - 0.424 * cz;
        rgb[1] = -1.119 * cx + 2.029 * cy + 0.033 * cz;
        rgb[2] = 0.138 * cx - 0.333 * cy + 1.105 * cz;
        if (rgb[0] < 0 || rgb[0] > 1 || rgb[1] < 0 || rgb[1] > 1 || rgb[2] < 0 || rgb[2] > 1)
            LiColourClip(rgb);
    }
    // Code 5 leaves the value in lux. 100000 lux becomes 100 for code 6 and about 9290 for code 8.
    if (units == 6)
        lux *= 0.001;
    else if (units == 8)
        lux *= 0.0929030399716017;
    *illuminance = lux;
    std::memcpy(colour, rgb, sizeof rgb);
    return 0;
}

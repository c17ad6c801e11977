// The sky type and the sun's place and light: the sky's arguments and
// their ranges, the dates and places refused, the exact azimuth at the
// zenith and the poles, and the values beside an outside computation in
// numpy of the standard solar coordinates and the clear-sky spectrum, and
// beside PyEphem's sun.
#include "ClassicFixture.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using SunTest = ClassicTest;

// The braces zero the whole value first, so only the type tag and the double are set by hand.
LtData Float(double v)
{
    LtData d{};
    d.type = LtTypeFloat;
    d.value.d = v;
    return d;
}

// Arguments run from the year down, while the struct is filled from the seconds up, so the
// reordering happens in this one place. Nothing is range-checked here, which lets the tests build
// month 13 or hour 24 on purpose.
LtTimeDate Time(int year, int month, int day, int hour = 12, int minute = 0, int second = 0, int zone = 0)
{
    return LtTimeDate{second, minute, hour, day, month, year, zone};
}

// Runs the outside reference over the case lines, one answer line each.
std::vector<std::string> Reference(const std::vector<std::string> &lines)
{
    // mkdtemp overwrites the X's in place, so this has to be a writable array and not a pointer to
    // a literal. The new folder for each call keeps test processes running side by side off each
    // other's files.
    char folder[] = "/tmp/sunvaluesXXXXXX";
    // An empty result is how a failure is reported: the callers compare the answer count with the
    // case count and stop there.
    if (!mkdtemp(folder))
        return {};
    const std::string in = std::string(folder) + "/cases.txt", out = std::string(folder) + "/answers.txt";
    {
        // The stream lives in its own block so that it is flushed and closed before the script
        // opens the same path.
        std::ofstream file(in);
        for (const std::string &line : lines)
            file << line << '\n';
    }
    // The source directory is joined by literal concatenation, so the macro must expand to a
    // quoted string.
    const std::string command =
        "/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lishclas/tests/sun_values.py < " + in + " > " + out;
    std::vector<std::string> answers;
    // Output is read only after a zero exit status, so a script that dies halfway gives no answers
    // instead of a partial list.
    if (std::system(command.c_str()) == 0) {
        std::ifstream file(out);
        for (std::string line; std::getline(file, line);)
            answers.push_back(line);
    }
    // Both files go first because rmdir removes only an empty folder.
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    return answers;
}

} // namespace

TEST_F(SunTest, SkyArgumentsKeepTheirRanges)
{
    LtSkyType sky = LiSkyTypeCreate();
    ASSERT_NE(sky, nullptr);
    // Entry 0 is a filler that lets the argument codes 1 to 4 index the table directly.
    const double defaults[] = {0, 0.0, 0.2, 1.14, 1013.0};
    for (LtNat32 code = 1; code <= 4; ++code) {
        LtData got{};
        ASSERT_EQ(LiSkyTypeGetArg(sky, code, &got), 0u);
        EXPECT_EQ(got.type, LtTypeFloat);
        EXPECT_EQ(got.value.d, defaults[code]) << code;
    }
    struct Case
    {
        LtNat32 code;
        LtData value;
        LtStatus status;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    // The rows run in order on one sky and each accepted value stays for the next row. The
    // turbidity of 7 set here is what the copy below is expected to hold. The integer 500 is
    // inside the range of code 4 and is refused for its type; codes 0 and 5 lie just outside the
    // known ones.
    const Case cases[] = {
        {1, Float(1), 0},
        {1, Float(0), 0},
        {1, Float(1.0001), 0x20000012},
        {1, Float(-0.01), 0x20000012},
        {2, Float(7), 0},
        {2, Float(-1e-9), 0x20000012},
        {2, Float(inf), 0x20000012},
        {3, Float(0), 0},
        {3, Float(nan), 0x20000012},
        {4, Float(2000), 0},
        {4, Float(2000.5), 0x20000012},
        {4, Float(0), 0},
        {4, RlDataNat32(500), 0x20000012},
        {0, Float(1), 0x20000012},
        {5, Float(1), 0x20000012},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.value.value.d);
        LtData before{}, after{};
        // An unknown code has no value to read back, so for those rows the status alone is
        // checked.
        const bool known = c.code >= 1 && c.code <= 4;
        if (known)
            LiSkyTypeGetArg(sky, c.code, &before);
        EXPECT_EQ(LiSkyTypeSetArg(sky, c.code, &c.value), c.status);
        if (!known)
            continue;
        LiSkyTypeGetArg(sky, c.code, &after);
        // A refused set must leave the old value: after 0 is stored under code 1, the refused
        // 1.0001 still reads back as 0.
        EXPECT_EQ(after.value.d, c.status ? before.value.d : c.value.value.d);
    }
    LtSkyType copy = RlSkyTypeCopy(sky);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->pressure, sky->pressure);
    EXPECT_EQ(copy->turbidity, 7.0);
    // Resetting the source after the copy shows that the two share no storage: the source returns
    // to 0.2 and the copy stays at 7. Each is therefore destroyed separately at the end.
    ASSERT_EQ(LiSkyTypeSetDefault(sky), 0u);
    EXPECT_EQ(sky->turbidity, 0.2);
    EXPECT_EQ(copy->turbidity, 7.0);
    EXPECT_EQ(RlSkyTypeCopy(nullptr), nullptr);
    LtData got{};
    EXPECT_EQ(LiSkyTypeGetArg(nullptr, 1, &got), 0x20000012u);
    EXPECT_EQ(LiSkyTypeSetDefault(nullptr), 0x20000012u);
    EXPECT_EQ(LiSkyTypeDestroy(nullptr), 0x20000012u);
    LiSkyTypeDestroy(copy);
    LiSkyTypeDestroy(sky);
}

TEST_F(SunTest, DatesZonesAndPlacesAreCheckedBeforeAnythingIsWritten)
{
    struct Case
    {
        LtTimeDate time;
        double latitude, longitude;
        bool accepted;
    };
    // Rows sit on both sides of each limit. 2000 is a leap year because 400 divides it, 1900 is
    // not because only 100 does. Zones reach 12 either way, seconds stop at 59 so a leap second is
    // refused, and latitude 90 and longitude 180 are themselves accepted.
    const Case cases[] = {
        {Time(2000, 2, 29), 51.5, 0, true},
        {Time(2004, 2, 29), 51.5, 0, true},
        {Time(1900, 2, 29), 51.5, 0, false},
        {Time(2003, 2, 29), 51.5, 0, false},
        {Time(2001, 4, 31), 51.5, 0, false},
        {Time(2000, 2, 30), 51.5, 0, false},
        {Time(2001, 12, 31), 51.5, 0, true},
        {Time(2001, 13, 1), 51.5, 0, false},
        {Time(2001, 0, 1), 51.5, 0, false},
        {Time(2001, 1, 0), 51.5, 0, false},
        {Time(2001, 1, 1, 0, 0, 0, 12), 0, 0, true},
        {Time(2001, 1, 1, 0, 0, 0, 13), 0, 0, false},
        {Time(2001, 1, 1, 0, 0, 0, -12), 0, 0, true},
        {Time(2001, 1, 1, 0, 0, 0, -13), 0, 0, false},
        {Time(2001, 1, 1, 24), 0, 0, false},
        {Time(2001, 1, 1, -1), 0, 0, false},
        {Time(2001, 1, 1, 0, 60), 0, 0, false},
        {Time(2001, 1, 1, 0, 0, 60), 0, 0, false},
        {Time(2001, 6, 1), 90, 180, true},
        {Time(2001, 6, 1), -90, -180, true},
        {Time(2001, 6, 1), 90.001, 0, false},
        {Time(2001, 6, 1), 0, -180.001, false},
        {Time(2001, 6, 1), std::nan(""), 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.time.year << "-" << c.time.month << "-" << c.time.day << " "
                                        << c.time.hours << ":" << c.time.minutes << ":" << c.time.seconds
                                        << " z" << c.time.zone << " @" << c.latitude << "," << c.longitude);
        // No angle can be -1234, so finding it afterwards proves the refused call wrote nothing.
        double altitude = -1234, azimuth = -1234;
        const LtStatus status = LiSunPosition(c.latitude, c.longitude, &c.time, &altitude, &azimuth);
        EXPECT_EQ(status, c.accepted ? 0u : 0x20000012u);
        if (!c.accepted) {
            EXPECT_EQ(altitude, -1234);
            EXPECT_EQ(azimuth, -1234);
        }
        // The intensity checks the same date (its place plays no part).
        if (c.longitude == 0 && (c.latitude == 51.5 || c.latitude == 0)) {
            // The condition above leaves out rows refused for their place, such as latitude
            // 90.001. The intensity takes no place, so it would accept their valid dates and
            // disagree with the flag.
            double lux = -1, rgb[3] = {-1, -1, -1};
            EXPECT_EQ(LiSunIntensity(45, &c.time, nullptr, 5, &lux, rgb), c.accepted ? 0u : 0x20000012u);
            if (!c.accepted) {
                EXPECT_EQ(lux, -1);
            }
        }
    }
    double a = 0, z = 0;
    EXPECT_EQ(LiSunPosition(0, 0, nullptr, nullptr, &z), 0x20000012u);
    EXPECT_EQ(LiSunPosition(0, 0, nullptr, &a, nullptr), 0x20000012u);
}

TEST_F(SunTest, TheZenithAndThePolesGiveAzimuth180Exactly)
{
    // At a pole every horizontal direction is the same compass direction, so the azimuth has to be
    // a fixed convention. Steps of five hours turn the sun by 75 degrees each, so an azimuth that
    // still followed the hour could not stay at 180.
    for (int hour = 0; hour < 24; hour += 5)
        for (double latitude : {90.0, -90.0}) {
            const LtTimeDate t = Time(2010, 3, 20, hour);
            double altitude = 0, azimuth = 0;
            ASSERT_EQ(LiSunPosition(latitude, 30, &t, &altitude, &azimuth), 0u);
            EXPECT_EQ(azimuth, 180.0) << latitude << " " << hour;
        }
    // Find where the sun stands overhead at noon UT on the equinox's day and
    // stand there: its azimuth is 180 exactly; half a degree off it is not.
    const LtTimeDate t = Time(2010, 6, 21, 12);
    double altitude = 0, azimuth = 0, bestLatitude = 0, bestLongitude = 0, best = -90;
    // In late June the overhead point lies near latitude 23.4, and at noon UT close to longitude
    // 0, so this grid encloses it. With steps of 0.01 degrees some grid point is within about
    // 0.007 degrees of it.
    for (double latitude = 23.0; latitude <= 24.0; latitude += 0.01)
        for (double longitude = -3.0; longitude <= 3.0; longitude += 0.01) {
            ASSERT_EQ(LiSunPosition(latitude, longitude, &t, &altitude, &azimuth), 0u);
            if (altitude > best) {
                best = altitude;
                bestLatitude = latitude;
                bestLongitude = longitude;
            }
        }
    // Without this check a search that missed the zenith would make the exact comparison below
    // meaningless.
    ASSERT_GT(best, 89.97);
    ASSERT_EQ(LiSunPosition(bestLatitude, bestLongitude, &t, &altitude, &azimuth), 0u);
    // The best grid point is near the zenith but rarely on it, so the fixed 180 has to cover a
    // small neighbourhood and not a single point.
    EXPECT_EQ(azimuth, 180.0);
    // Half a degree further south the sun stands to the north, so the azimuth is an ordinary
    // computed one again.
    ASSERT_EQ(LiSunPosition(bestLatitude - 0.5, bestLongitude, &t, &altitude, &azimuth), 0u);
    EXPECT_NE(azimuth, 180.0);
}

// Each case beside both outside references: the standard solar
// coordinates worked out in numpy and PyEphem's topocentric sun (no
// refraction).
TEST_F(SunTest, PositionAgreesWithTheStandardSolarCoordinatesAndPyEphem)
{
    // The fixed seed repeats the cases from run to run. The standard fixes the generator's
    // sequence but not the distributions' results, so another library may draw other places.
    std::mt19937 random(1951);
    // Latitudes stop at 89 to stay clear of the poles, where the azimuth is a convention and
    // comparing it would mean nothing.
    std::uniform_real_distribution<double> latitude(-89.0, 89.0), longitude(-180.0, 180.0);
    struct Case
    {
        double latitude, longitude;
        LtTimeDate time;
    };
    std::vector<Case> cases;
    // London at midsummer noon, then random places and times 1950-2049.
    cases.push_back({51.5, 0, Time(2000, 6, 21, 12)});
    while (cases.size() < 3000) {
        const int year = 1950 + static_cast<int>(random() % 100), month = 1 + static_cast<int>(random() % 12);
        // Days stop at 28 so that every month, February included, gives a valid date.
        const int day = 1 + static_cast<int>(random() % 28);
        // The zone is cast to int before 12 is subtracted; in unsigned arithmetic a negative zone
        // would wrap. The order in which these arguments draw from the generator is up to the
        // compiler, so the cases can differ between compilers.
        const LtTimeDate t =
            Time(year, month, day, static_cast<int>(random() % 24), static_cast<int>(random() % 60),
                 static_cast<int>(random() % 60), static_cast<int>(random() % 25) - 12);
        cases.push_back({latitude(random), longitude(random), t});
    }
    // The letter leads each line and tells the script which reference to answer with.
    for (const char kind : {'p', 'e'}) {
        SCOPED_TRACE(kind == 'p' ? "solar coordinates" : "PyEphem");
        std::vector<std::string> lines;
        for (const Case &c : cases) {
            char line[200];
            std::snprintf(line, sizeof line, "%c %.10f %.10f %d %d %d %d %d %d %d", kind, c.latitude,
                          c.longitude, c.time.year, c.time.month, c.time.day, c.time.hours, c.time.minutes,
                          c.time.seconds, c.time.zone);
            lines.push_back(line);
        }
        const std::vector<std::string> answers = Reference(lines);
        // Answers are matched to cases by position, so the counts must agree before any are
        // compared.
        ASSERT_EQ(answers.size(), cases.size());
        double worstAltitude = 0, worstAzimuth = 0;
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case &c = cases[i];
            double expectedAltitude = 0, expectedAzimuth = 0;
            // Two numbers are enough here; the distance that follows on an 'e' line is used by the
            // distance test below.
            ASSERT_GE(std::sscanf(answers[i].c_str(), "%lf %lf", &expectedAltitude, &expectedAzimuth), 2);
            double altitude = 0, azimuth = 0;
            ASSERT_EQ(LiSunPosition(c.latitude, c.longitude, &c.time, &altitude, &azimuth), 0u) << lines[i];
            ASSERT_GE(azimuth, 0.0);
            ASSERT_LT(azimuth, 360.0);
            // The difference is taken the short way round: 359.99 against 0.01 differs by 359.98,
            // which becomes 0.02. The cosine of the altitude then turns it into an angle on the
            // sky, since near the zenith a large azimuth change moves the sun very little.
            double dAz = std::fabs(azimuth - expectedAzimuth);
            dAz = std::min(dAz, 360 - dAz) * std::cos(expectedAltitude * 3.14159265358979 / 180);
            worstAltitude = std::max(worstAltitude, std::fabs(altitude - expectedAltitude));
            worstAzimuth = std::max(worstAzimuth, dAz);
            EXPECT_LE(std::fabs(altitude - expectedAltitude), 0.02) << lines[i];
            EXPECT_LE(dAz, 0.02) << lines[i];
        }
        // The worst errors go into the test report, so a shrinking margin shows while the test
        // still passes.
        RecordProperty(std::string("worst_altitude_") + kind, std::to_string(worstAltitude));
        RecordProperty(std::string("worst_azimuth_") + kind, std::to_string(worstAzimuth));
    }
    // Midsummer noon in London stands about 61.94 degrees high, just east of
    // south.
    double altitude = 0, azimuth = 0;
    ASSERT_EQ(LiSunPosition(51.5, 0, &cases[0].time, &altitude, &azimuth), 0u);
    // At midsummer the sun is about 23.44 degrees north of the equator, so at noon it stands 90 -
    // 51.5 + 23.44 = 61.94 degrees high.
    EXPECT_NEAR(altitude, 61.94, 0.01);
    EXPECT_NEAR(azimuth, 179.2, 0.2);
}

// Over every day of a year the illuminance times the square of PyEphem's
// earth-sun distance stays within 0.2 % of its mean: the distance factor
// follows the inverse square law.
TEST_F(SunTest, DistanceFactorFollowsTheInverseSquareOfPyEphemsDistance)
{
    std::vector<LtTimeDate> days;
    std::vector<std::string> lines;
    // 2001 is not a leap year, so February has 28 days and the loop yields 365 lines.
    const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int month = 1; month <= 12; ++month)
        for (int day = 1; day <= lengths[month - 1]; ++day) {
            days.push_back(Time(2001, month, day, 12));
            char line[100];
            std::snprintf(line, sizeof line, "e 0 0 2001 %d %d 12 0 0 0", month, day);
            lines.push_back(line);
        }
    const std::vector<std::string> answers = Reference(lines);
    ASSERT_EQ(answers.size(), days.size());
    std::vector<double> scaled;
    double sum = 0, nearest = 0, farthest = 0;
    for (size_t i = 0; i < days.size(); ++i) {
        double altitude = 0, azimuth = 0, distance = 0;
        ASSERT_EQ(std::sscanf(answers[i].c_str(), "%lf %lf %lf", &altitude, &azimuth, &distance), 3);
        double lux = 0, rgb[3];
        // The altitude is held at 45 and the sky is left at its default, so the date's distance
        // factor is all that varies between days.
        ASSERT_EQ(LiSunIntensity(45, &days[i], nullptr, 5, &lux, rgb), 0u) << lines[i];
        // If the light falls as 1/r^2, this product is the same every day.
        scaled.push_back(lux * distance * distance);
        sum += scaled.back();
        nearest = i == 0 ? distance : std::min(nearest, distance);
        farthest = std::max(farthest, distance);
    }
    // The orbit's own spread is about 7 % in 1/r^2, far above the bound.
    EXPECT_GT(farthest * farthest / (nearest * nearest), 1.06);
    // Comparing with the mean tests how the factor varies over the year; the absolute level is
    // left to the spectrum test.
    const double mean = sum / static_cast<double>(scaled.size());
    for (size_t i = 0; i < scaled.size(); ++i)
        EXPECT_NEAR(scaled[i], mean, 0.002 * mean) << lines[i];
}

TEST_F(SunTest, IntensityAgreesWithTheClearSkySpectrum)
{
    struct Case
    {
        double altitude;
        LtTimeDate time;
        double pressure, turbidity, angstrom, cloud;
    };
    const Case cases[] = {
        {90, Time(2000, 1, 1), 1013, 0.2, 1.14, 0},   {45, Time(2000, 7, 4), 1013, 0.2, 1.14, 0},
        {10, Time(2003, 3, 1), 800, 0.5, 1.3, 0.3},   {2, Time(2004, 3, 1), 1013, 0.05, 0.8, 0},
        {0.25, Time(2001, 9, 9), 1013, 0.2, 1.14, 0}, {60, Time(2001, 12, 31), 0, 0, 0, 0.5},
    };
    std::vector<std::string> lines;
    for (const Case &c : cases) {
        const LtTimeDate &t = c.time;
        const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
        const bool leap = t.year % 4 == 0 && (t.year % 100 != 0 || t.year % 400 == 0);
        // The day counts from 0 on 1 January. For 4 July 2000 it is 181 + 4 - 1 + 1 = 185, the
        // last 1 being the leap day, which counts only after February.
        const int day = before[t.month - 1] + t.day - 1 + (t.month > 2 && leap);
        char line[200];
        std::snprintf(line, sizeof line, "i %.6f %d %.6f %.6f %.6f %.6f", c.altitude, day, c.pressure,
                      c.turbidity, c.angstrom, c.cloud);
        lines.push_back(line);
    }
    const std::vector<std::string> answers = Reference(lines);
    ASSERT_EQ(answers.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        // The fields are filled by position and all are doubles, so a changed order would still
        // compile and silently swap pressure with turbidity.
        _LtSkyType sky{c.pressure, c.turbidity, c.angstrom, c.cloud};
        double lux = 0, rgb[3];
        ASSERT_EQ(LiSunIntensity(c.altitude, &c.time, &sky, 5, &lux, rgb), 0u) << lines[i];
        // The bound is relative, with a tiny absolute part for values near zero. It is so tight
        // that a change to the model's constants or spectrum needs the same change in
        // sun_values.py.
        EXPECT_NEAR(lux, std::stod(answers[i]), 1e-9 * lux + 1e-9) << lines[i];
        for (double v : rgb) {
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 1.0);
        }
    }
    // The default sky, the sun overhead: about 107 klux, within the
    // textbook's 90 to 115.
    double lux = 0, rgb[3];
    ASSERT_EQ(LiSunIntensity(90, nullptr, nullptr, 5, &lux, rgb), 0u);
    EXPECT_NEAR(lux, 106940, 0.005 * 106940);
    EXPECT_GT(lux, 90000);
    EXPECT_LT(lux, 115000);
    // Early January is nearer the sun than early July.
    const LtTimeDate january = Time(2001, 1, 3), july = Time(2001, 7, 4);
    // Both days use altitude 40, so the ratio comes from the distance alone; 1.06 sits a little
    // under the orbit's 7 % spread.
    double janLux = 0, julLux = 0;
    ASSERT_EQ(LiSunIntensity(40, &january, nullptr, 5, &janLux, rgb), 0u);
    ASSERT_EQ(LiSunIntensity(40, &july, nullptr, 5, &julLux, rgb), 0u);
    EXPECT_GT(janLux, julLux * 1.06);
}

TEST_F(SunTest, HorizonCloudAndUnitsScaleTheLight)
{
    // The starting values are neither black nor zero, so the first call has to write its results
    // to pass.
    double rgb[3] = {0.5, 0.5, 0.5}, lux = -1;
    // At or below the horizon, or under full cloud: no light, black.
    for (double altitude : {0.0, -5.0, -90.0}) {
        ASSERT_EQ(LiSunIntensity(altitude, nullptr, nullptr, 5, &lux, rgb), 0u) << altitude;
        EXPECT_EQ(lux, 0.0);
        EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0.0);
    }
    _LtSkyType overcast{1013, 0.2, 1.14, 1.0};
    // At altitude 60 the sun is well up, so only the full cloud can explain the darkness.
    ASSERT_EQ(LiSunIntensity(60, nullptr, &overcast, 5, &lux, rgb), 0u);
    EXPECT_EQ(lux, 0.0);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0.0);
    // A quarter degree up, the horizon's factor is one half: the same air
    // under half the sun.
    _LtSkyType halfCloud{1013, 0.2, 1.14, 0.5};
    double quarter = 0, half = 0;
    ASSERT_EQ(LiSunIntensity(0.25, nullptr, nullptr, 5, &quarter, rgb), 0u);
    ASSERT_EQ(LiSunIntensity(0.25, nullptr, &halfCloud, 5, &half, rgb), 0u);
    // Dividing the two cancels the horizon's factor and the air, leaving the cloud's share: 1 -
    // 0.5.
    EXPECT_NEAR(half / quarter, 0.5, 1e-12);
    // Units: kilolux and foot-candles from lux; others refused, nothing
    // written.
    double lx = 0, klx = 0, fc = 0;
    ASSERT_EQ(LiSunIntensity(30, nullptr, nullptr, 5, &lx, rgb), 0u);
    ASSERT_EQ(LiSunIntensity(30, nullptr, nullptr, 6, &klx, rgb), 0u);
    ASSERT_EQ(LiSunIntensity(30, nullptr, nullptr, 8, &fc, rgb), 0u);
    EXPECT_DOUBLE_EQ(klx, 0.001 * lx);
    // The factor is the area of a square foot in square metres, 0.3048 squared, so 1000 lux is
    // about 92.9 foot-candles.
    EXPECT_NEAR(fc, 0.09290304 * lx, 1e-9 * lx);
    for (LtNat32 units : {0u, 4u, 7u, 9u}) {
        double out = -7;
        EXPECT_EQ(LiSunIntensity(30, nullptr, nullptr, units, &out, rgb), 0x20000012u) << units;
        EXPECT_EQ(out, -7);
    }
    // The limits themselves are accepted, as -90 was above. NaN fails every comparison, so the
    // range check has to accept what is inside rather than reject what is outside.
    for (double altitude : {90.5, -91.0, std::nan("")}) {
        double out = -7;
        EXPECT_EQ(LiSunIntensity(altitude, nullptr, nullptr, 5, &out, rgb), 0x20000012u) << altitude;
        EXPECT_EQ(out, -7);
    }
    // The hue of the overhead sun is a valid, slightly warm colour.
    ASSERT_EQ(LiSunIntensity(90, nullptr, nullptr, 5, &lx, rgb), 0u);
    for (double v : rgb)
        EXPECT_TRUE(v >= 0 && v <= 1) << v;
}

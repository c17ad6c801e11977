// Colour utilities: packed colours against hand-worked words, the hue
// models against Python's colorsys, black-body chromaticity against
// published values and colormath's spectral integration, the clips, and
// the module's entry, functions by code and interpreter stubs.
#include "VmTestProgram.h"
#include "licolour.h"
#include "limemman.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

// Gives back what the command wrote to standard output. A pipe that can't open gives an empty
// string, and the exit status of pclose is dropped, so a helper that fails shows up in the callers
// as a token that can't be read, not as an error here.
std::string Shell(const std::string &command)
{
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Debian's Python, which has colormath; a user's own python3 may not.
std::string Reference()
{
    // The trailing space after python3 and the leading space that callers add before their
    // arguments matter, since the pieces are joined into one shell command line.
    return std::string("/usr/bin/python3 ") + ZURTKIT_SOURCE_DIR + "/src/licolour/tests/colour_reference.py";
}

// Makes a fresh directory under /tmp, or gives "" when that fails, which the caller must check
// before building paths. mkdtemp writes the chosen name over the six X's, so the pattern has to be
// a writable array and not a pointer to a literal. The caller removes the directory.
std::string Dir()
{
    char pattern[] = "/tmp/colourXXXXXX";
    return mkdtemp(pattern) ? pattern : "";
}

// The word holds a signed exponent in its top byte, then blue, green and red, with red lowest. One
// exponent serves all three channels and comes from the largest: for {1, 0.5, 0.25} that is 1 =
// 0.5 * 2^1, so the exponent is 1 and the channels are 128, 64 and 32 (0x80, 0x40, 0x20) out of
// 256. Black has its own word, exponent byte 0x80 with empty channels.
TEST(ColourPacking, WordsOfHandWorkedColours)
{
    struct Case
    {
        double rgb[3];
        LtNat32 word;
    } cases[] = {
        {{1, 0.5, 0.25}, 0x01204080},
        {{0, 0, 0}, 0x80000000},
        // Negative channels pack as nothing.
        {{-1, -0.5, 0}, 0x80000000},
        {{-1, 0.5, 0}, 0x00008000},
        // 1000 = 0.9765625 * 2^10: mantissa 250 at exponent 10.
        {{1000, 0, 0}, 0x0A0000FA},
        // A channel 2^-9 of the largest keeps no bits.
        {{1, 1.0 / 512, 0}, 0x01000080},
        // Rounding carries into the exponent: 0.99999 rounds up to 1.
        {{0.99999, 0, 0}, 0x01000080},
        // A tiny colour keeps a negative exponent byte.
        {{1.0 / 1024, 0, 0}, 0xF7000080},
    };
    for (const Case &c : cases) {
        LtNat32 word = 0;
        EXPECT_EQ(LiColourRGBFloatToRGBEInt32(c.rgb, &word), 0u);
        EXPECT_EQ(word, c.word) << c.rgb[0] << " " << c.rgb[1] << " " << c.rgb[2];
    }
    double back[3];
    // Unpacking is channel / 256 * 2^exponent, so red is 128 / 256 * 2 = 1. These values are sums
    // of few powers of two, which is why they can be compared exactly.
    EXPECT_EQ(LiColourRGBEInt32ToRGBFloat(0x01204080, back), 0u);
    EXPECT_EQ(back[0], 1.0);
    EXPECT_EQ(back[1], 0.5);
    EXPECT_EQ(back[2], 0.25);
    // The exponent byte must be read as signed: 0xF7 is -9, and 128 / 256 * 2^-9 is 1/1024.
    EXPECT_EQ(LiColourRGBEInt32ToRGBFloat(0xF7000080, back), 0u);
    EXPECT_EQ(back[0], 1.0 / 1024);
}

// Going to bytes scales each channel by 2^exponent and saturates. In 0x01204080 red is 128 * 2 =
// 256, held at 255, while green and blue become 128 and 64. Exponent byte 0xFE is -2, so 0x20,
// 0x40 and 0x80 shrink to 0x08, 0x10 and 0x20; at 0xF8, which is -8, even 0xFF falls to 0.
TEST(ColourPacking, EightBitForms)
{
    struct Case
    {
        LtNat32 word;
        uint8_t rgb[3];
    } cases[] = {
        {0x01204080, {255, 128, 64}}, {0x00102030, {0x30, 0x20, 0x10}}, {0xFE804020, {0x08, 0x10, 0x20}},
        {0xF8FFFFFF, {0, 0, 0}},      {0x08010000, {0, 0, 255}},        {0x08000001, {255, 0, 0}},
        {0x80000000, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        // Starts at 1 so that the rows expecting 0 fail if the call leaves the output alone.
        uint8_t got[3] = {1, 1, 1};
        EXPECT_EQ(LiColourRGBEInt32ToRGBNat8(c.word, got), 0u);
        EXPECT_EQ(got[0], c.rgb[0]) << std::hex << c.word;
        EXPECT_EQ(got[1], c.rgb[1]) << std::hex << c.word;
        EXPECT_EQ(got[2], c.rgb[2]) << std::hex << c.word;
    }
    const uint8_t bytes[3] = {200, 100, 1};
    LtNat32 word = 0;
    EXPECT_EQ(LiColourRGBNat8ToRGBEInt32(bytes, &word), 0u);
    // Bytes go into the word as they are, under exponent 0 and without being normalised: 200 is
    // 0xC8, 100 is 0x64. Read back as reals they are therefore fractions of 256, not of 255.
    EXPECT_EQ(word, 0x000164C8u);
    double rgb[3];
    LiColourRGBEInt32ToRGBFloat(word, rgb);
    EXPECT_EQ(rgb[0], 200.0 / 256);
}

// Writes the colours to a file, has the Python helper convert them in one run, then compares its
// answers in the same order. The generator has a fixed seed, so a failure repeats on the next run.
TEST(ColourHue, AgreesWithColorsysOnRandomColours)
{
    std::string dir = Dir();
    ASSERT_FALSE(dir.empty());
    std::mt19937_64 random(81);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::array<double, 3>> colours;
    for (int i = 0; i < 10000; ++i)
        colours.push_back({unit(random), unit(random), unit(random)});
    // Greys and primaries, which take the edge branches.
    colours.push_back({0.5, 0.5, 0.5});
    colours.push_back({0, 0, 0});
    colours.push_back({1, 0, 0});
    colours.push_back({0, 1, 0});
    colours.push_back({0, 0, 1});
    colours.push_back({1, 1, 0.2});
    {
        // The stream lives in its own block so that it is flushed and closed before the helper
        // reads the file.
        std::ofstream file(dir + "/rgb.txt");
        char line[128];
        for (auto &c : colours) {
            // Seventeen significant digits bring a double back bit for bit, so both sides convert
            // exactly the same colour.
            std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", c[0], c[1], c[2]);
            file << line;
        }
    }
    std::istringstream reference(Shell(Reference() + " hue " + dir + "/rgb.txt"));
    size_t checked = 0;
    for (auto &c : colours) {
        // Six numbers per colour: hue, lightness and saturation, then hue, saturation and value.
        // The helper's hues are fractions of a turn, hence the factor 360 below, which scales the
        // tolerance as well.
        double want[6];
        for (double &w : want) {
            std::string token;
            // Stops at the first missing answer; otherwise a helper that didn't run would give a
            // failure for each of the ten thousand colours.
            ASSERT_TRUE(reference >> token);
            w = std::strtod(token.c_str(), nullptr);
        }
        double hls[3], hsv[3];
        bool grey = c[0] == c[1] && c[1] == c[2];
        EXPECT_EQ(LiColourRGBFloatToHLS(c.data(), hls), 0u);
        // The two models report a grey differently: the HSV call returns status 2, while the HLS
        // call above returns 0 for it too. Both give hue -1.
        EXPECT_EQ(LiColourRGBFloatToHSV(c.data(), hsv), grey ? 2u : 0u);
        // A grey has hue -1 here and 0 in colorsys.
        EXPECT_NEAR(hls[0], grey ? -1 : want[0] * 360, 1e-12 * 360);
        EXPECT_NEAR(hls[1], want[1], 1e-12);
        EXPECT_NEAR(hls[2], want[2], 1e-12);
        EXPECT_NEAR(hsv[0], grey ? -1 : want[3] * 360, 1e-12 * 360);
        EXPECT_NEAR(hsv[1], want[4], 1e-12);
        EXPECT_NEAR(hsv[2], want[5], 1e-12);
        // And back again.
        double rgb[3];
        // Feeding the results straight back also checks that hue -1 is accepted for a grey on the
        // way in.
        EXPECT_EQ(LiColourHLSToRGBFloat(hls, rgb), 0u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], c[i], 1e-12);
        EXPECT_EQ(LiColourHSVToRGBFloat(hsv, rgb), 0u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], c[i], 1e-12);
        ++checked;
    }
    EXPECT_EQ(checked, colours.size());
    // The file has to go first, because rmdir removes only an empty directory.
    std::remove((dir + "/rgb.txt").c_str());
    rmdir(dir.c_str());
}

// Hue runs from 0 to 360 with both ends allowed, 360 being red like 0, and -1 stands for no hue
// and goes with saturation 0. A hue out of range, or NaN, gives an error status and -1 in each
// channel. For {300, 0.5, 0.8} red and blue stay at the value 0.8 and green drops to 0.8 * (1 -
// 0.5) = 0.4.
TEST(ColourHue, EdgeCases)
{
    struct Case
    {
        double hsv[3];
        LtStatus status;
        double rgb[3];
    } cases[] = {
        {{360, 1, 1}, 0, {1, 0, 0}},
        {{400, 1, 1}, 0x40000002, {-1, -1, -1}},
        {{-30, 1, 1}, 0x40000002, {-1, -1, -1}},
        {{NAN, 1, 1}, 0x40000002, {-1, -1, -1}},
        {{-1, 0, 0.25}, 0, {0.25, 0.25, 0.25}},
        // A hue on a grey is a caller's mistake, though the grey is given.
        {{120, 0, 0.25}, 0x40000002, {0.25, 0.25, 0.25}},
        {{120, 1, 1}, 0, {0, 1, 0}},
        {{300, 0.5, 0.8}, 0, {0.8, 0.4, 0.8}},
    };
    for (const Case &c : cases) {
        // No row expects 9, so an output that wasn't written can't pass for a result.
        double rgb[3] = {9, 9, 9};
        EXPECT_EQ(LiColourHSVToRGBFloat(c.hsv, rgb), c.status) << c.hsv[0];
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], c.rgb[i], 1e-15) << c.hsv[0];
    }
    const double red[3] = {1, 0, 0};
    double hls[3], hsv[3];
    // Pure red tells the models apart: its lightness is the middle of the largest and smallest
    // channel, (1 + 0) / 2 = 0.5, while its value is the largest channel, 1.
    LiColourRGBFloatToHLS(red, hls);
    EXPECT_EQ(hls[0], 0.0);
    EXPECT_EQ(hls[1], 0.5);
    EXPECT_EQ(hls[2], 1.0);
    EXPECT_EQ(LiColourRGBFloatToHSV(red, hsv), 0u);
    EXPECT_EQ(hsv[0], 0.0);
    EXPECT_EQ(hsv[1], 1.0);
    EXPECT_EQ(hsv[2], 1.0);
}

TEST(ColourTemperature, PublishedChromaticities)
{
    struct Case
    {
        double kelvin, x, y;
    } cases[] = {{2856, 0.4475, 0.4074}, {6500, 0.3135, 0.3237}};
    for (const Case &c : cases) {
        double xyz[3];
        // The call returns the output pointer it was given, not a status.
        EXPECT_EQ(LiColourTemperatureToXYZ(c.kelvin, xyz), xyz);
        EXPECT_NEAR(xyz[0], c.x, 5e-4) << c.kelvin;
        EXPECT_NEAR(xyz[1], c.y, 5e-4) << c.kelvin;
        // The result is normalised to a sum of 1, so its first two numbers are the chromaticity x
        // and y themselves.
        EXPECT_NEAR(xyz[0] + xyz[1] + xyz[2], 1.0, 1e-15);
    }
}

// Passes the temperatures on the command line and reads one x, y pair for each, in the same order.
// They are whole numbers, so the cast to int loses nothing. The tolerance is four times that of
// the published values.
TEST(ColourTemperature, AgreesWithASpectralIntegration)
{
    const double temperatures[] = {1000, 1800, 2856, 4000, 5000, 6500, 9300, 15000, 25000};
    std::string command = Reference() + " planck";
    for (double t : temperatures)
        command += " " + std::to_string(static_cast<int>(t));
    std::istringstream reference(Shell(command));
    for (double t : temperatures) {
        std::string x, y;
        ASSERT_TRUE(reference >> x >> y) << "no answer for " << t;
        double xyz[3];
        LiColourTemperatureToXYZ(t, xyz);
        EXPECT_NEAR(xyz[0], std::strtod(x.c_str(), nullptr), 2e-3) << t;
        EXPECT_NEAR(xyz[1], std::strtod(y.c_str(), nullptr), 2e-3) << t;
    }
}

TEST(ColourClip, KeepsTheGreyLevel)
{
    struct Case
    {
        double in[3];
        bool nonNegativeOnly;
        double out[3];
    } cases[] = {
        {{1.5, 0.5, 0.5}, false, {0.9999, 0.75, 0.75}},
        {{0.00005, 0, 0}, false, {0, 0, 0}},
        {{0.00005, 0, 0}, true, {0, 0, 0}},
        {{2, 1, 1}, false, {1, 1, 1}},
        {{0.5, 0.5, 0.5}, false, {0.5, 0.5, 0.5}},
        {{0.5, 0.5, 0.5}, true, {0.5, 0.5, 0.5}},
        // Only negative channels move in the first; 2 stays.
        {{2, 0.5, -0.5}, true, {1.42846, 0.57144, 0.0001}},
        {{0.6, 0.6, -0.3}, false, {0.44995, 0.44995, 0.0001}},
    };
    for (const Case &c : cases) {
        double rgb[3] = {c.in[0], c.in[1], c.in[2]};
        // Taken before the call, since the clip works in place.
        double grey = (rgb[0] + rgb[1] + rgb[2]) * 0.3333333333;
        if (c.nonNegativeOnly)
            LiColourClipNonNegative(rgb);
        else
            LiColourClip(rgb);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], c.out[i], 1e-4) << c.in[0] << " " << c.in[1] << " " << c.in[2];
        // The mean survives only where the colour wasn't replaced by black or white.
        if (grey > 0.0001 && grey < 0.9999) {
            EXPECT_NEAR((rgb[0] + rgb[1] + rgb[2]) * 0.3333333333, grey, 1e-9);
        }
    }
    // The table's tolerance of 1e-4 is as wide as the gap between 0.9999 and 1, so the limit
    // itself is pinned down here.
    double worked[3] = {1.5, 0.5, 0.5};
    LiColourClip(worked);
    EXPECT_NEAR(worked[0], 0.9999, 1e-12);
}

// Brings the kit up afresh for each test that uses it: initialise, install the modules, then start
// them. The assertions in SetUp keep a test body from running on a half-started system, and
// GoogleTest calls TearDown even then.
class ColourModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryColourUtilities), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
    }
    void TearDown() override { LiSystemTerminate(); }

    // Looks a stub up by its exact registered name; null means that it isn't registered.
    LtFunc Stub(const char *name)
    {
        for (auto &entry : VmTestNames())
            if (entry.first == name)
                return entry.second;
        return nullptr;
    }
};

// The entry answers each query through a typed LtData. Queries 7 and 99 show that having no answer
// is not an error: the status is still 0 and the type is null.
TEST_F(ColourModule, EntryAnswers)
{
    struct Case
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 value;
        const char *text;
    } cases[] = {
        {3, LtTypeInt32, 8, nullptr},
        {4, LtTypeNat32, 81, nullptr},
        {6, LtTypeString, 0, "licolour"},
        {11, LtTypeString, 0, "KIVO 7.48.39 (release)   Built for intel\\nt4\\msoft60"},
        {13, LtTypeNat32, 0x07048327, nullptr},
        {14, LtTypeString, 0, "dud_"},
        {15, LtTypeNat32, 0x41751D03, nullptr},
        {16, LtTypeBoolean, 0, nullptr},
        {7, LtTypeNull, 0, nullptr},
        {99, LtTypeNull, 0, nullptr},
    };
    for (const Case &c : cases) {
        LtData answer{};
        EXPECT_EQ(LiEntryColourUtilities(c.query, &answer), 0u);
        EXPECT_EQ(answer.type, c.type) << c.query;
        if (c.text) {
            EXPECT_STREQ(answer.value.str, c.text);
        } else if (c.type != LtTypeNull) {
            // Integers and the boolean are both read through the 32-bit member; for a null answer
            // the value isn't looked at.
            EXPECT_EQ(answer.value.n32, c.value) << c.query;
        }
    }
    for (LtNat32 query : {5u, 9u, 10u, 12u}) {
        LtData answer{};
        LiEntryColourUtilities(query, &answer);
        EXPECT_EQ(answer.type, LtTypeFunc) << query;
        EXPECT_NE(answer.value.func, nullptr) << query;
    }
}

// Query 12 hands out a function that finds the others by code. Codes run upward from 0x510400 in
// the order of this table, so the order is part of what is tested: the eleven entries end at
// 0x51040A.
TEST_F(ColourModule, FunctionsByCode)
{
    LtData answer{};
    LiEntryColourUtilities(12, &answer);
    auto byCode = reinterpret_cast<LtCallBackFunc>(answer.value.func);
    const LtFunc expected[] = {
        reinterpret_cast<LtFunc>(LiColourRGBNat8ToRGBEInt32),
        reinterpret_cast<LtFunc>(LiColourRGBEInt32ToRGBNat8),
        reinterpret_cast<LtFunc>(LiColourRGBEInt32ToRGBFloat),
        reinterpret_cast<LtFunc>(LiColourRGBFloatToRGBEInt32),
        reinterpret_cast<LtFunc>(LiColourHSVToRGBFloat),
        reinterpret_cast<LtFunc>(LiColourRGBFloatToHSV),
        reinterpret_cast<LtFunc>(LiColourHLSToRGBFloat),
        reinterpret_cast<LtFunc>(LiColourRGBFloatToHLS),
        reinterpret_cast<LtFunc>(LiColourTemperatureToXYZ),
        reinterpret_cast<LtFunc>(LiColourClipNonNegative),
        reinterpret_cast<LtFunc>(LiColourClip),
    };
    for (LtNat32 i = 0; i < std::size(expected); ++i) {
        LtFunc got = nullptr;
        EXPECT_EQ(byCode(0, 0x510400 + i, &got), 0u);
        EXPECT_EQ(got, expected[i]) << i;
    }
    // One code past the end, one before the start, and a valid code with a nonzero first argument.
    // The output starts as a real function to prove that a refusal clears it.
    for (auto [flag, code] : {std::pair{0, 0x51040Bu}, {0, 0x5103FFu}, {1, 0x510400u}}) {
        LtFunc got = reinterpret_cast<LtFunc>(LiColourClip);
        EXPECT_EQ(byCode(flag, code, &got), 0x20000012u) << std::hex << code;
        EXPECT_EQ(got, nullptr);
    }
}

TEST_F(ColourModule, StartRegistersTheStubsOnce)
{
    const char *names[] = {"LiColourClip",
                           "LiColourClipNonNegative",
                           "LiColourHLSToRGBFloat",
                           "LiColourHSVToRGBFloat",
                           "LiColourRGBEInt32ToRGBFloat",
                           "LiColourRGBEInt32ToRGBNat8",
                           "LiColourRGBFloatToHLS",
                           "LiColourRGBFloatToHSV",
                           "LiColourRGBFloatToRGBEInt32",
                           "LiColourRGBNat8ToRGBEInt32",
                           "LiColourTemperatureToXYZ",
                           "LiEntryColourUtilities"};
    for (const char *name : names)
        EXPECT_NE(Stub(name), nullptr) << name;
    size_t count = VmTestNames().size();
    // A second start must not register the names again, so the count stays as it was.
    LiSystemStart();
    EXPECT_EQ(VmTestNames().size(), count);

    // Colours are three reals or bytes in the program's arena. A
    // status-returning stub stores the status; a clip returns nothing.
    VmTestProgram program;
    const LtNat32 grey = program.Put(std::array<double, 3>{0.5, 0.5, 0.5});
    const LtNat32 hsv = program.Place(3 * sizeof(double));
    LtData result{};
    // A grey makes the HSV conversion return 2, and that status comes back both from the call and
    // in the result, whose type is then 0. A stub without a status leaves type 1, as the two calls
    // further down show.
    EXPECT_EQ(program.Call("LiColourRGBFloatToHSV", {VmWord(grey), VmWord(hsv)}, &result), 2u);
    EXPECT_EQ(result.type, 0u);
    EXPECT_EQ(result.value.n32, 2u);
    EXPECT_EQ(program.Get<double>(hsv), -1.0);
    const LtNat32 hot = program.Put(std::array<double, 3>{1.5, 0.5, 0.5});
    program.Call("LiColourClip", {VmWord(hot)}, &result);
    EXPECT_EQ(result.type, 1u);
    EXPECT_NEAR(program.Get<double>(hot), 0.9999, 1e-12);
    const LtNat32 xyz = program.Place(3 * sizeof(double));
    program.Call("LiColourTemperatureToXYZ", {VmReal(6500), VmWord(xyz)}, &result);
    EXPECT_EQ(result.type, 1u);
    EXPECT_NEAR(program.Get<double>(xyz), 0.3135, 5e-4);
    const LtNat32 bytes = program.Place(4, 4);
    EXPECT_EQ(program.Call("LiColourRGBEInt32ToRGBNat8", {VmWord(0x01204080), VmWord(bytes)}, &result), 0u);
    EXPECT_EQ(program.Get<uint8_t>(bytes), 255);
    // Colours that leave the arena and the module entry are refused.
    EXPECT_EQ(program.Call("LiColourClip", {VmWord(program.ArenaSize() - 16)}, &result), kRlVmRefused);
    LtData answer{};
    // A marker type: had the entry run, it would have written its own answer's type over 77. The
    // entry is among the registered names, yet calling it from a program is refused.
    answer.type = 77;
    const LtNat32 answerAt = program.Put(answer);
    EXPECT_EQ(program.Call("LiEntryColourUtilities", {VmWord(4), VmWord(answerAt)}, &result), kRlVmRefused);
    EXPECT_EQ(program.Get<LtData>(answerAt).type, 77u) << "the entry was not called";
}

} // namespace

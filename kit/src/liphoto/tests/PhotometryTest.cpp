// The photometry module: its entry and functions by code, photometric
// values and colours for them against hand-worked numbers, black-body
// colour handles against colormath's Planck chromaticity, the withdrawn
// goniometric calls, and the interpreter stubs.
#include "KitTestFixture.h"
#include "VmTestProgram.h"
#include "licolour.h"
#include "liphoto.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

// Exercises the photometry module in a running kit, from the plain calls up to the interpreter.
// The fixture starts the kit with the memory, virtual machine and photometry entries before each
// test and checks afterwards that no colour handle is left alive. Tests read colours through Take,
// which also frees the handle, and check diagnostics through the fixture's recorded list, which
// they clear before the calls they measure. The black-body test gets its expected chromaticities
// from a Python script run through Shell.
LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);

namespace
{

// Returns what the command writes to standard output, read to the end. A pipe that cannot be
// opened gives an empty string and the exit status is dropped, so a failed command shows up only
// when the caller finds its output short.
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

// Debian's Python, which has colormath.
std::string Reference(const std::string &arguments)
{
    return Shell(std::string("/usr/bin/python3 ") + ZURTKIT_SOURCE_DIR +
                 "/src/liphoto/tests/photometry_reference.py " + arguments);
}

// Shared by all the tests below. A handle made in a test must be freed there, through Take or the
// module's own termination, or TearDown fails it.
class Photometry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper only leaves that helper. The wrapper makes SetUp stop
        // as well, so no test body runs on a kit that did not start.
        ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryVirtualMachine, LiEntryPhotometry}));
    }
    void TearDown() override
    {
        // Counted before the kit ends, because terminating the module frees the handles still held
        // and would hide a leak.
        EXPECT_EQ(RlPhotoColourHandlesLive(), 0);
        EndKit();
    }
    // The handle's colour, the handle freed.
    static std::array<double, 3> Take(double *handle)
    {
        // No valid colour has negative components, so a caller that compares the result after a
        // missing handle fails too. ADD_FAILURE is used because ASSERT macros cannot return a
        // value.
        std::array<double, 3> c{-1, -1, -1};
        if (!handle) {
            ADD_FAILURE() << "no handle";
            return c;
        }
        // The colour is copied out first, since the handle points at the three doubles themselves
        // and may not be read once freed.
        for (int i = 0; i < 3; ++i)
            c[i] = handle[i];
        EXPECT_EQ(LiPhotoFreeColourHandle(handle), 0u);
        return c;
    }
};

TEST_F(Photometry, EntryAnswers)
{
    // A row with text is compared as a string and the others by their 32-bit value. For the null
    // type only the status and type count: queries 7 and 20 succeed with nothing to tell.
    struct Case
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 value;
        const char *text;
    } cases[] = {
        {3, LtTypeInt32, 8, nullptr},
        {4, LtTypeNat32, 66, nullptr},
        {6, LtTypeString, 0, "liphoto"},
        {11, LtTypeString, 0, "KIVO 7.41.25 (release)   Built for intel\\nt4\\msoft60"},
        {13, LtTypeNat32, 0x07041319, nullptr},
        {14, LtTypeString, 0, "dud_"},
        {15, LtTypeNat32, 0x4017D7AA, nullptr},
        {16, LtTypeBoolean, 0, nullptr},
        {7, LtTypeNull, 0, nullptr},
        {20, LtTypeNull, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        LtData a{};
        ASSERT_EQ(LiEntryPhotometry(c.query, &a), 0u);
        EXPECT_EQ(a.type, c.type);
        if (c.text) {
            EXPECT_STREQ(a.value.str, c.text);
        } else if (c.type != LtTypeNull) {
            EXPECT_EQ(a.value.n32, c.value);
        }
    }
    // No controls and no executes.
    LtData v{};
    // These go through the kit's dispatch, not straight to the entry. The upper half of the code
    // is the module number, 0x42 being 66, so the answers come from ControlGet and Execute.
    EXPECT_EQ(LiControlGet(0x420001, &v), 258u);
    EXPECT_EQ(LiExecute(0x420001), 256u);
}

TEST_F(Photometry, FunctionsByCode)
{
    // A second copy of the module's table in code order, so a row moved there fails here. A new
    // function needs its row in both.
    const LtFunc expected[] = {
        reinterpret_cast<LtFunc>(LiToneMapApply),
        reinterpret_cast<LtFunc>(LiToneMapInitialise),
        reinterpret_cast<LtFunc>(LiToneMapSetArg),
        reinterpret_cast<LtFunc>(LiToneMapGetArg),
        reinterpret_cast<LtFunc>(LiToneMapCopy),
        reinterpret_cast<LtFunc>(LiToneMapDestroy),
        reinterpret_cast<LtFunc>(LiToneMapCreate),
        reinterpret_cast<LtFunc>(LiPhotoSetGonioDirection),
        reinterpret_cast<LtFunc>(LiPhotoSetGonioEquator),
        reinterpret_cast<LtFunc>(LiPhotoSetGonioTemperature),
        reinterpret_cast<LtFunc>(LiPhotoGetGonioEquator),
        reinterpret_cast<LtFunc>(LiPhotoGetGonioDirection),
        reinterpret_cast<LtFunc>(LiPhotoGetGonioTemperature),
        reinterpret_cast<LtFunc>(LiPhotoConvertToPhoto),
        reinterpret_cast<LtFunc>(LiPhotoConvertToRadio),
        reinterpret_cast<LtFunc>(LiPhotoFreeColourHandle),
        reinterpret_cast<LtFunc>(LiPhotoColourHandle),
        reinterpret_cast<LtFunc>(LiPhotoGetGonioRadIntensity),
        reinterpret_cast<LtFunc>(LiPhotoGetGonioIntensity),
    };
    for (LtNat32 i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(LiCallBackGet(0x420400 + i), expected[i]) << std::hex << 0x420400 + i;
    LtData answer{};
    // Query 12 hands out the lookup function itself, which lets the test pass a flag of its own
    // choice.
    ASSERT_EQ(LiEntryPhotometry(12, &answer), 0u);
    auto byCode = reinterpret_cast<LtCallBackFunc>(answer.value.func);
    // One code past the last entry, one below the first, and a good code with a non-zero flag. The
    // result starts as a real function, so finding null proves that the refusal cleared it.
    for (auto [flag, code] : {std::pair{0, 0x420413u}, {0, 0x4203FFu}, {1, 0x420400u}}) {
        LtFunc got = reinterpret_cast<LtFunc>(LiToneMapApply);
        EXPECT_EQ(byCode(flag, code, &got), 0x20000012u) << std::hex << code;
        EXPECT_EQ(got, nullptr);
    }
}

TEST_F(Photometry, PhotometricValues)
{
    const double white[3] = {1, 1, 1}, green[3] = {0, 1, 0}, mixed[3] = {0.2, 0.5, 2};
    // White sums the three weights, 47.1 + 117.2 + 14.7 = 179, and green picks out the middle one.
    EXPECT_DOUBLE_EQ(LiPhotoConvertToPhoto(white), 179.0);
    EXPECT_DOUBLE_EQ(LiPhotoConvertToPhoto(green), 117.2);
    // No clamping: 47.1 * 0.2 + 117.2 * 0.5 + 14.7 * 2.
    EXPECT_DOUBLE_EQ(LiPhotoConvertToPhoto(mixed), 97.42);
}

TEST_F(Photometry, ColoursForAPhotometricValue)
{
    const double green[3] = {0, 1, 0}, red[3] = {1.2, 0, 0}, black[3] = {0, 0, 0},
                 nan[3] = {std::nan(""), 0, 0};
    const double half[3] = {0.5, 0.5, 0.5};
    // The result is the colour scaled until its photometric value equals the one asked for. Green
    // weighs 117.2, so 358 needs 358 / 117.2 = 3.0546; half grey weighs 89.5, so 179 doubles it to
    // 1. The negative row passes a colour with a component of 1.2 and still expects status 0,
    // which fixes the order: the value is looked at before the colour.
    struct Case
    {
        const char *what;
        double value;
        const double *colour;
        LtStatus status;
        double out[3];
    } cases[] = {
        {"white by default", 179.0, nullptr, 0, {1, 1, 1}},
        {"green", 358.0, green, 0, {0, 3.054607508532423, 0}},
        {"grey", 179.0, half, 0, {1, 1, 1}},
        {"zero value", 0.0, green, 0, {0, 0, 0}},
        {"negative value", -5.0, red, 0, {0, 0, 0}},
        {"NaN value", std::nan(""), green, 0, {0, 0, 0}},
        {"component above 1", 10.0, red, 18, {0, 0, 0}},
        {"NaN component", 10.0, nan, 18, {0, 0, 0}},
        // A colour of no weight has no scale: black and refused, never
        // infinite.
        {"black", 10.0, black, 18, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from -7 shows that all three components are written, on refusal as well.
        double out[3] = {-7, -7, -7};
        EXPECT_EQ(LiPhotoConvertToRadio(c.value, c.colour, out), c.status);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::isfinite(out[i]));
            EXPECT_NEAR(out[i], c.out[i], 1e-15) << i;
        }
    }
}

TEST_F(Photometry, ColourHandlesOfCoolAndHotBodies)
{
    const double filter[3] = {0.5, 0.25, 1}, grey[3] = {0.5, 0.5, 0.5}, bad[3] = {0.5, 1.5, 0};
    // A body as cool as 100 K is treated as plain white, so the filter below comes back unchanged
    // and exact equality is fair.
    auto white = Take(LiPhotoColourHandle(100.0, nullptr));
    EXPECT_EQ(white, (std::array<double, 3>{1, 1, 1}));
    EXPECT_EQ(Take(LiPhotoColourHandle(100.0, filter)), (std::array<double, 3>{0.5, 0.25, 1}));
    // A filter component of 1.5 is out of range: no handle is returned, and the live count shows
    // that none was made on the way.
    EXPECT_EQ(LiPhotoColourHandle(6500.0, bad), nullptr);
    EXPECT_EQ(RlPhotoColourHandlesLive(), 0);

    // Empties the record so that any 633 found below comes from the two hot calls.
    Recorded().clear();
    auto hottest = Take(LiPhotoColourHandle(50000.0, nullptr));
    // The limit itself is allowed: 50000 K gives no warning, while 60000 K is held to it, yields
    // the same colour and warns once.
    EXPECT_TRUE(RecordedWith(633).empty());
    auto hotter = Take(LiPhotoColourHandle(60000.0, nullptr));
    EXPECT_EQ(hotter, hottest);
    auto warned = RecordedWith(633);
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0].status, 0x20000000u);
    EXPECT_EQ(warned[0].module, 66u);
    ASSERT_EQ(warned[0].arguments.size(), 2u);
    // The warning carries the temperature asked for first, then the limit used instead.
    EXPECT_EQ(warned[0].arguments[0].value.d, 60000.0);
    EXPECT_EQ(warned[0].arguments[1].value.d, 50000.0);

    auto plain = Take(LiPhotoColourHandle(6500.0, nullptr));
    auto halved = Take(LiPhotoColourHandle(6500.0, grey));
    // At a temperature with a real colour the filter multiplies each component, so half grey must
    // give exactly half.
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(halved[i], plain[i] / 2) << i;
    EXPECT_EQ(LiPhotoFreeColourHandle(nullptr), 0x40000012u);
}

// The black body's RGB over 1 to 25 kK is the module's matrix applied to
// colormath's Planck chromaticity, brought into range as the module does.
TEST_F(Photometry, BlackBodyColoursFollowPlanck)
{
    // The script's answers are read back in the order of this list, so both loops must walk it
    // unchanged. It holds 25 steps of 1000 K and then 2856 K.
    std::vector<double> temperatures;
    for (double t = 1000; t <= 25000; t += 1000)
        temperatures.push_back(t);
    temperatures.push_back(2856);
    std::ostringstream arguments;
    arguments << "planck";
    for (double t : temperatures)
        arguments << ' ' << t;
    std::istringstream reference(Reference(arguments.str()));
    const double rows[3][3] = {{2.739, -1.145, -0.424}, {-1.119, 2.029, 0.033}, {0.138, -0.333, 1.105}};
    for (double t : temperatures) {
        SCOPED_TRACE(t);
        double x = 0, y = 0;
        // An empty or short reply from the script stops the test here, at the first temperature
        // without a pair.
        ASSERT_TRUE(reference >> x >> y) << "no reference chromaticity";
        // Chromaticity coordinates sum to 1, which gives the third from the other two. At 2856 K
        // that is 1 - 0.4476 - 0.4075 = 0.145, and the matrix turns the three into about 0.698,
        // 0.331 and 0.086, all in range.
        const double xyz[3] = {x, y, 1 - x - y};
        double expected[3];
        bool inRange = true;
        for (int r = 0; r < 3; ++r) {
            expected[r] = rows[r][0] * xyz[0] + rows[r][1] * xyz[1] + rows[r][2] * xyz[2];
            inRange = inRange && expected[r] >= 0 && expected[r] <= 1;
        }
        // Clipping is applied only to a colour with a component outside 0 to 1; one already inside
        // is compared as the matrix gave it.
        if (!inRange)
            LiColourClip(expected);
        auto got = Take(LiPhotoColourHandle(t, nullptr));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], expected[i], 5e-4) << i;
        // This checks the reference script rather than the module, so a wrong reference is told
        // apart from a wrong colour.
        if (t == 2856) {
            // Illuminant A's published chromaticity.
            EXPECT_NEAR(x, 0.44757, 5e-4);
            EXPECT_NEAR(y, 0.40745, 5e-4);
        }
    }
}

TEST_F(Photometry, WithdrawnGoniometricCallsReportEveryTime)
{
    double out[3] = {7, 7, 7};
    auto reset = [&] { out[0] = out[1] = out[2] = 7; };
    // Statuses are widened to double so that one function type fits both kinds of call; 258
    // converts exactly. The clears flag tells whether the array must end as zeros. The two setters
    // that receive it must leave it alone.
    struct Case
    {
        const char *name;
        const char *replacement;
        std::function<double()> call;
        double answer;
        bool clears;
    } cases[] = {
        {"LiPhotoGetGonioIntensity", "LiGonioRadiantIntensity",
         [] { return LiPhotoGetGonioIntensity(nullptr, nullptr); }, 0.0, false},
        {"LiPhotoGetGonioRadIntensity", "LiGonioRadiantIntensity",
         [&] { return double(LiPhotoGetGonioRadIntensity(nullptr, nullptr, out)); }, 258, true},
        {"LiPhotoGetGonioTemperature", "LiGonioGetArg", [] { return LiPhotoGetGonioTemperature(nullptr); },
         0.0, false},
        {"LiPhotoGetGonioDirection", "LiGonioGetArg",
         [&] { return double(LiPhotoGetGonioDirection(nullptr, out)); }, 258, true},
        {"LiPhotoGetGonioEquator", "LiGonioGetArg",
         [&] { return double(LiPhotoGetGonioEquator(nullptr, out)); }, 258, true},
        {"LiPhotoSetGonioTemperature", "LiGonioSetArg",
         [] { return double(LiPhotoSetGonioTemperature(nullptr, 3000)); }, 258, false},
        {"LiPhotoSetGonioDirection", "LiGonioSetArg",
         [&] { return double(LiPhotoSetGonioDirection(nullptr, out)); }, 258, false},
        {"LiPhotoSetGonioEquator", "LiGonioSetArg",
         [&] { return double(LiPhotoSetGonioEquator(nullptr, out)); }, 258, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recorded().clear();
        // Two rounds show that the report is not limited to the first call, hence two records
        // below. The array is refilled each time so that the second clearing is seen as well.
        for (int round = 0; round < 2; ++round) {
            reset();
            EXPECT_EQ(c.call(), c.answer);
            EXPECT_EQ(out[0] == 0 && out[1] == 0 && out[2] == 0, c.clears);
        }
        auto posted = RecordedWith(945);
        ASSERT_EQ(posted.size(), 2u);
        for (const auto &d : posted) {
            EXPECT_EQ(d.status, 256u);
            EXPECT_EQ(d.module, 66u);
            ASSERT_EQ(d.arguments.size(), 2u);
            EXPECT_STREQ(d.arguments[0].value.str, c.name);
            EXPECT_STREQ(d.arguments[1].value.str, c.replacement);
        }
    }
}

TEST_F(Photometry, TerminateReleasesHandlesStillHeld)
{
    // The handle is dropped on purpose, leaving termination as the only thing that can free it.
    ASSERT_NE(LiPhotoColourHandle(3000, nullptr), nullptr);
    EXPECT_EQ(LiSystemTerminate(), 0u);
    EXPECT_EQ(RlPhotoColourHandlesLive(), 0);
    // Without the module no handle is made.
    EXPECT_EQ(LiPhotoColourHandle(3000, nullptr), nullptr);
}

TEST_F(Photometry, InterpreterStubs)
{
    // Names whose table row has no stub are listed too: they are registered like the rest, and a
    // program calling one gets a refusal.
    const char *names[] = {"LiEntryPhotometry",
                           "LiPhotoColourHandle",
                           "LiPhotoConvertToPhoto",
                           "LiPhotoConvertToRadio",
                           "LiPhotoFreeColourHandle",
                           "LiPhotoGetGonioDirection",
                           "LiPhotoGetGonioEquator",
                           "LiPhotoGetGonioIntensity",
                           "LiPhotoGetGonioRadIntensity",
                           "LiPhotoGetGonioTemperature",
                           "LiPhotoSetGonioDirection",
                           "LiPhotoSetGonioEquator",
                           "LiPhotoSetGonioTemperature",
                           "LiToneMapApply",
                           "LiToneMapCopy",
                           "LiToneMapCreate",
                           "LiToneMapDestroy",
                           "LiToneMapGetArg",
                           "LiToneMapInitialise",
                           "LiToneMapSetArg"};
    std::vector<std::string> registered;
    for (auto &entry : VmTestNames())
        registered.push_back(entry.first);
    for (const char *name : names)
        EXPECT_EQ(std::count(registered.begin(), registered.end(), name), 1) << name;
    // A second start registers nothing again.
    size_t count = VmTestNames().size();
    // Start runs the registration again, and the table must be recognised as already known;
    // otherwise the count would grow.
    EXPECT_EQ(LiSystemStart(), 0u);
    EXPECT_EQ(VmTestNames().size(), count);

    VmTestProgram program;
    LtData result{};
    // Put copies the colour into the program's arena and returns the word by which the program
    // refers to it.
    const LtNat32 green = program.Put(std::array<double, 3>{0, 1, 0});
    program.Call("LiPhotoConvertToPhoto", {VmWord(green)}, &result);
    EXPECT_EQ(result.type, 0u);
    EXPECT_DOUBLE_EQ(result.value.d, 117.2);
    const LtNat32 out = program.Place(3 * sizeof(double));
    EXPECT_EQ(program.Call("LiPhotoConvertToRadio", {VmReal(358), VmWord(green), VmWord(out)}, &result), 0u);
    using Colour = std::array<double, 3>;
    // Same sum as in the direct test, 358 / 117.2, so the stub passes the real, the colour and the
    // output in the right order.
    EXPECT_DOUBLE_EQ(program.Get<Colour>(out)[1], 3.054607508532423);
    // A colour handle is a key of the program's table, freed once.
    program.Call("LiPhotoColourHandle", {VmReal(100), VmWord(0)}, &result);
    const LtNat32 key = result.value.n32;
    // The program gets a key and never the host pointer. The zero word passed as the colour stands
    // for null, which this call accepts.
    EXPECT_GE(key, kRlVmFirstKey);
    EXPECT_EQ(RlPhotoColourHandlesLive(), 1);
    EXPECT_EQ(program.Call("LiPhotoFreeColourHandle", {VmWord(key)}, &result), 0u);
    EXPECT_EQ(RlPhotoColourHandlesLive(), 0);
    // The first free spent the key, so the table refuses it before the module is reached and the
    // handle cannot be released twice.
    EXPECT_EQ(program.Call("LiPhotoFreeColourHandle", {VmWord(key)}, &result), kRlVmRefused);
    // Outputs that leave the arena, and the calls that take host records,
    // are refused without a call.
    EXPECT_EQ(program.Call("LiPhotoConvertToRadio", {VmReal(1), VmWord(0), VmWord(program.ArenaSize() - 8)},
                           &result),
              kRlVmRefused);
    LtData value{};
    const LtNat32 valueAt = program.Put(value);
    const LtNat32 name = program.PutText("subimage");
    EXPECT_EQ(program.Call("LiToneMapGetArg", {VmWord(4001), VmWord(name), VmWord(valueAt)}, &result),
              kRlVmRefused);
    // A tone map made by the program applies its factor (0 before
    // initialise) and is destroyed when the program leaves it.
    const LtNat32 contrast = program.PutText("contrast");
    program.Call("LiToneMapCreate", {VmWord(contrast)}, &result);
    const LtNat32 tone = result.value.n32;
    EXPECT_GE(tone, kRlVmFirstKey);
    // Filled with 9 so that the 0 read back shows the call wrote its output; a fresh tone map has
    // scale 0, and 0 * 1 is 0.
    const LtNat32 applied = program.Put(std::array<double, 3>{9, 9, 9});
    EXPECT_EQ(program.Call("LiToneMapApply", {VmWord(tone), VmWord(green), VmWord(applied)}, &result), 0u);
    EXPECT_EQ(program.Get<Colour>(applied)[1], 0.0);
}

} // namespace

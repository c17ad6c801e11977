// The driver module's interpreter stubs, called from byte code on the
// kit's machine: drawing reaches the current driver, words that would be
// host records are refused, and starting twice registers the table once.
#include "DriverFixture.h"
#include "VmTestProgram.h"

#include <array>

namespace
{

// Counts the registered names that belong to this module. A rfind that starts at position 0 is a
// prefix test, and names without the two prefixes are compared in full. Each match adds 1.
size_t DriverNames()
{
    size_t n = 0;
    for (const auto &[name, function] : VmTestNames())
        n += name.rfind("LiDriver", 0) == 0 || name.rfind("LiImage", 0) == 0 ||
             name == "LiDisplayImageCreate" || name == "LiLirtImageCreate" || name == "LiEntryDriver";
    return n;
}

// Byte code passes its arguments as 32-bit words, so addresses, keys and numbers all go through
// here.
LtData Word(LtNat32 v)
{
    return RlDataNat32(v);
}

} // namespace

TEST_F(DriverTest, StartingTwiceRegistersTheStubsOnce)
{
    EXPECT_EQ(DriverNames(), 84u);
    LtData start{};
    // Code 10 hands back the module's start function. Calling it runs the start a second time,
    // since the fixture's start has already registered the names, and the count must stay at 84.
    ASSERT_EQ(LiEntryDriver(10, &start), 0u);
    ASSERT_EQ(start.type, LtTypeFunc);
    EXPECT_EQ(reinterpret_cast<LtStepFunc>(start.value.func)(), 0u);
    EXPECT_EQ(DriverNames(), 84u);
}

TEST_F(DriverTest, StubsDrawThroughTheCurrentDriver)
{
    ASSERT_NE(MakeTestDriver<0>("first", {kRlDrvDisplayBegin, kRlDrvImageBegin, kRlDrvImageEnd,
                                          kRlDrvScanRGBNat8, kRlDrvColourRGBNat8}),
              nullptr);
    VmTestProgram program;
    // Put copies the bytes into the program's arena and returns the address that byte code uses
    // for them. The fourth byte is padding, as a colour takes three.
    const LtNat32 colour = program.Put(std::array<unsigned char, 4>{9, 8, 7, 0});
    LtData result{};
    // A zero word in the driver's place means the current driver.
    EXPECT_EQ(program.Call("LiDriverColourRGBNat8", {Word(0), Word(colour)}, &result), 0u);
    EXPECT_EQ(TestDriver<0>().log.back(), "Colour 9 8 7");

    // Columns 0 to 1 set the width the scan stub goes by: two pixels, so six of the eight bytes
    // put in below are read.
    EXPECT_EQ(program.Call("LiDriverImageBegin", {Word(0), Word(0), Word(1), Word(5), Word(5)}, &result), 0u);
    const LtNat32 row = program.Put(std::array<unsigned char, 8>{1, 2, 3, 4, 5, 6, 0, 0});
    EXPECT_EQ(program.Call("LiDriverScanRGBNat8", {Word(0), Word(5), Word(row)}, &result), 0u);
    ASSERT_FALSE(TestDriver<0>().lines.empty());
    EXPECT_EQ(TestDriver<0>().lines.back().second, (std::vector<LtInt32>{1, 2, 3, 4, 5, 6}));
}

TEST_F(DriverTest, StubsRefuseWhatTheyCannotVouchFor)
{
    ASSERT_NE(MakeTestDriver<0>("first", {kRlDrvDisplayBegin, kRlDrvImageBegin, kRlDrvImageEnd,
                                          kRlDrvScanRGBNat8, kRlDrvColourRGBNat8}),
              nullptr);
    VmTestProgram program;
    const LtNat32 colour = program.Put(std::array<unsigned char, 4>{9, 8, 7, 0});
    const LtNat32 name = program.PutText("lidrvnul");
    LtData result{};
    // Each call must fail with the same status before any driver code runs. Among them are 4000
    // passed as a driver, a three-byte colour with two bytes of arena left, and a scan line sent
    // before any ImageBegin has given it a width.
    struct Case
    {
        const char *function;
        std::vector<LtData> arguments;
    } cases[] = {
        {"LiDriverColourRGBNat8", {Word(4000), Word(colour)}},
        {"LiDriverColourRGBNat8", {Word(0), Word(program.ArenaSize() - 2)}},
        {"LiDriverScanRGBNat8", {Word(0), Word(0), Word(colour)}},
        {"LiDriverFindFromName", {Word(name)}},
        {"LiDriverCreate", {Word(0)}},
        {"LiDriverDestroy", {Word(0)}},
        {"LiDriverSetControl", {Word(0), Word(0x1A0009), Word(colour)}},
        {"LiImageReadFromFile", {Word(0), Word(name)}},
        {"LiEntryDriver", {Word(6), Word(colour)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(program.Call(c.function, c.arguments, &result), 0x20000012u) << c.function;
    // The one entry comes from making the driver.
    EXPECT_EQ(TestDriver<0>().log, (std::vector<std::string>{"DisplayBegin"}))
        << "nothing reached the driver";

    // A scan line spans the window of the last ImageBegin: two pixels do
    // not fit in the arena's last four bytes.
    EXPECT_EQ(program.Call("LiDriverImageBegin", {Word(0), Word(0), Word(1), Word(0), Word(0)}, &result), 0u);
    // Two pixels need six bytes and four are left, so the check has to cover the whole row and not
    // just its first byte.
    EXPECT_EQ(program.Call("LiDriverScanRGBNat8", {Word(0), Word(0), Word(program.ArenaSize() - 4)}, &result),
              0x20000012u);
}

TEST_F(DriverTest, StubImagesAreKeysOfTheProgram)
{
    VmTestProgram program;
    LtData image{};
    // Here a non-zero answer is success, since the call returns a key and not a status.
    ASSERT_NE(program.Call("LiImageCreate", {}, &image), 0u);
    EXPECT_GE(image.value.n32, kRlVmFirstKey);
    LtData result{};
    EXPECT_EQ(program.Call("LiImageDestroy", {Word(image.value.n32)}, &result), 0u);
    // Destroying the image retires its key, so using it again is refused and doesn't reach a freed
    // record. The empty host list afterwards shows that the image itself is gone.
    EXPECT_EQ(program.Call("LiImageDestroy", {Word(image.value.n32)}, &result), 0x20000012u) << "a stale key";
    EXPECT_EQ(RlImageStateGet().head, nullptr);
}

// These declarations stand outside the unnamed namespace. Inside it they would name functions
// local to this file and fail to link.
bool RlSystemInterpreterAllows(const char *name);
const RlVmTableRow *RlDriverInterpreterTable(size_t *count);

// A row has a stub exactly when the kit's allow-list has its name, and the
// machine holds the refusal for every other row.
TEST_F(DriverTest, AllowListAndStubTableAgree)
{
    size_t count = 0;
    const RlVmTableRow *rows = RlDriverInterpreterTable(&count);
    ASSERT_EQ(count, 84u);
    EXPECT_STREQ(rows[0].name, "LiDisplayImageCreate") << "the probe";
    // Looking up a name that was never registered gives a null function, which matches neither a
    // stub nor RlVmRefuse, so a missing row fails the comparison below.
    std::map<std::string, LtFunc> registered;
    for (const auto &[name, function] : VmTestNames())
        registered[name] = function;
    size_t allowed = 0;
    for (size_t i = 0; i < count; ++i) {
        const bool allows = RlSystemInterpreterAllows(rows[i].name);
        // Both directions are checked: an allowed name without a stub fails, and so does a stub
        // whose name isn't allowed.
        EXPECT_EQ(allows, rows[i].stub != nullptr) << rows[i].name;
        allowed += allows;
        EXPECT_EQ(registered[rows[i].name], reinterpret_cast<LtFunc>(allows ? rows[i].stub : RlVmRefuse))
            << rows[i].name;
    }
    // With 84 rows, 41 allowed leaves 43 refused. Adding a row or changing the allow-list means
    // updating these totals, which keeps such a change deliberate.
    EXPECT_EQ(allowed, 41u);
    // These names are spelled out because the loop above would still pass if a stub and its
    // allow-list entry were added together.
    for (const char *refused : {"LiDriverCreate", "LiDriverDestroy", "LiDriverSetControl", "LiImageRead",
                                "LiImageReadFromFile", "LiDriverSetCallBack", "LiDriverInputData"})
        EXPECT_FALSE(RlSystemInterpreterAllows(refused)) << refused;
}

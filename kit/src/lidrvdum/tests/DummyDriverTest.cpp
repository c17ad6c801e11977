// The dummy driver over the real driver module: a whole image sent to it
// answers 0 throughout, float and RGBA lines reach its ScanRGBNat8 through
// the framework's defaults, and reading an image fails with 258.
#include "KitTestFixture.h"
#include "dr_drivr.h"
#include "lidrvdum.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// CountNat8 is a plain function pointer and carries no state, so its count lives at file scope and
// a test must zero it before use.
int g_nat8Lines = 0;
LtStatus CountNat8(LtInt32, const unsigned char *)
{
    ++g_nat8Lines;
    return 0;
}

class DummyDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The driver module comes before the dummy because the dummy's Initialise calls
        // LiDriverCreate. The macro is needed because a fatal failure inside a called function
        // ends only that function, not SetUp.
        ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryDriver, LiEntryDriverDummy}));
        driver_ = LiDriverFindFromName("lidrvdum");
        ASSERT_NE(driver_, nullptr);
    }
    void TearDown() override { EndKit(); }
    _LtDriver *driver_ = nullptr;
};

TEST_F(DummyDriverTest, AWholeImageAnswersZeroThroughout)
{
    g_nat8Lines = 0;
    // The counter takes the place of the driver's own callback, which does nothing and so would
    // not show whether a line arrived.
    ASSERT_EQ(LiDriverSetCallBack(driver_, kRlDrvScanRGBNat8, reinterpret_cast<LtFunc>(CountNat8)), 0u);
    const unsigned char ink[3] = {1, 2, 3};
    const LtInt32 a[2] = {0, 0}, b[2] = {3, 3};
    // Columns 0 to 3 make 4 pixels: 12 values for RGB, 16 for RGBA.
    std::vector<unsigned char> nat8(12, 7);
    std::vector<double> rgb(12, 0.5), rgba(16, 0.25);
    // The driver calls run while this list is built. Braced initialisers are evaluated left to
    // right, so the begin, draw and end order holds.
    const std::vector<std::pair<const char *, LtStatus>> calls = {
        {"DisplayBegin", LiDriverDisplayBegin(driver_)},
        {"ImageBegin", LiDriverImageBegin(driver_, 0, 3, 0, 3)},
        {"Clear", LiDriverClear(driver_)},
        {"ColourRGBNat8", LiDriverColourRGBNat8(driver_, ink)},
        {"BGColourRGBNat8", LiDriverBGColourRGBNat8(driver_, ink)},
        {"ScanRGBNat8", LiDriverScanRGBNat8(driver_, 0, nat8.data())},
        {"ScanRGBFloat", LiDriverScanRGBFloat(driver_, 1, rgb.data())},
        {"ScanRGBAFloat", LiDriverScanRGBAFloat(driver_, 2, rgba.data())},
        {"Line2", LiDriverLine2(driver_, a, b)},
        {"EdgeFlag", LiDriverEdgeFlag(driver_, 1)},
        {"ImageType", LiDriverImageType(driver_, 2)},
        {"ImageEnd", LiDriverImageEnd(driver_)},
        {"DisplayEnd", LiDriverDisplayEnd(driver_)},
    };
    for (const auto &[name, status] : calls)
        EXPECT_EQ(status, 0u) << name;
    // One line is sent as bytes, one as floats and one as RGBA, which makes 3.
    EXPECT_EQ(g_nat8Lines, 3) << "the float and RGBA lines reach ScanRGBNat8";
}

TEST_F(DummyDriverTest, ReadsNoImages)
{
    LtImage image = LiImageCreate();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(LiDriverInputTest(driver_, image), 258u);
    EXPECT_EQ(LiDriverInputData(driver_, image), 258u);
    LiImageDestroy(image);
}

TEST_F(DummyDriverTest, EntryAndControls)
{
    LtData d{};
    ASSERT_EQ(LiEntryDriverDummy(4, &d), 0u);
    EXPECT_EQ(d.value.n32, 37u);
    ASSERT_EQ(LiEntryDriverDummy(3, &d), 0u);
    EXPECT_EQ(d.type, LtTypeInt32);
    EXPECT_EQ(d.value.i32, 8);
    ASSERT_EQ(LiEntryDriverDummy(13, &d), 0u);
    EXPECT_EQ(d.value.n32, 0x07041319u);
    ASSERT_EQ(LiEntryDriverDummy(11, &d), 0u);
    EXPECT_STREQ(d.value.str, "KIVO 7.41.25 (release)   Built for intel\\nt4\\msoft60");
    ASSERT_EQ(LiEntryDriverDummy(6, &d), 0u);
    EXPECT_STREQ(d.value.str, "lidrvdum");
    // The number put in first shows that query 7 really overwrites the answer with a null type.
    d = RlDataNat32(5);
    ASSERT_EQ(LiEntryDriverDummy(7, &d), 0u);
    EXPECT_EQ(d.type, LtTypeNull);
    LtData v{};
    ASSERT_EQ(LiDriverGetControl(driver_, RL_DUM_CONTROL_FILE_SUFFIX, &v), 0u);
    EXPECT_STREQ(v.value.str, "DUM");
    // 99 is a marker: success alone would not show that the control leaves the value untouched.
    v = RlDataNat32(99);
    ASSERT_EQ(LiDriverGetControl(driver_, RL_DUM_CONTROL_FILE, &v), 0u);
    EXPECT_EQ(v.value.n32, 99u) << "the value is left as it was";
    const LtData file = RlDataPointer(nullptr);
    LtData set{};
    // Query 1 hands out the control setter, called here directly rather than through the
    // framework.
    ASSERT_EQ(LiEntryDriverDummy(1, &set), 0u);
    EXPECT_EQ(reinterpret_cast<LtControlSetFunc>(set.value.func)(RL_DUM_CONTROL_FILE, &file), 0u);
    EXPECT_EQ(reinterpret_cast<LtControlSetFunc>(set.value.func)(0x1A0005, &file), 18u);
    ASSERT_EQ(LiEntryDriverDummy(12, &d), 0u);
    LtFunc f = nullptr;
    // With 1 as first argument even kRlDrvClear, which the driver handles, is refused. With 0 the
    // status 18 comes from a code that CallBackOf has no function for.
    EXPECT_EQ(reinterpret_cast<LtCallBackFunc>(d.value.func)(1, kRlDrvClear, &f), 0x20000012u);
    EXPECT_EQ(reinterpret_cast<LtCallBackFunc>(d.value.func)(0, kRlDrvPoint2, &f), 18u);
}

} // namespace

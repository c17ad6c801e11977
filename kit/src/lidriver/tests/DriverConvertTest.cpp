// Image utilities of colour-index drivers against hand-computed indices,
// dithering of a grey ramp, and line clipping of a table of segments.
#include "DriverFixture.h"

#include <array>
#include <climits>
#include <cmath>
#include <set>
#include <thread>

namespace
{

// Callbacks for a driver that takes colour indices. ScanRGBNat8 is listed beside ScanIndex so that
// a test can tell a converted line, which arrives as indices, from a byte line that reaches the
// driver's own scan.
std::set<LtNat32> IndexCallbacks()
{
    return {kRlDrvDisplayBegin, kRlDrvDisplayEnd,  kRlDrvImageBegin,
            kRlDrvImageEnd,     kRlDrvScanRGBNat8, kRlDrvScanIndex};
}

} // namespace

// Each case builds a driver whose controls describe one index layout, starts the image utilities
// for one kind and converts a single colour. No image size is set: a lone colour needs none,
// unlike the scan lines tested further down. Controls that a case leaves out are defaulted, such
// as the multipliers 36, 6 and 1 of a cube with 6 levels.
TEST_F(DriverTest, IndexOfOneColourByKind)
{
    struct Case
    {
        const char *what;
        // Goes to LiDriverInitialiseImageUtils. In this table 6 stands with masks, 3 with a cube,
        // 4 with greyscale and 1 with true colour.
        LtInt32 kind;
        std::map<LtNat32, LtData> controls;
        std::array<unsigned char, 3> rgb;
        // The index worked out by hand. A 6-level cube gives base + 36 r + 6 g + b for levels 0 to
        // 5: red 255 is level 5, so 16 + 180 = 196, and 128 is 2.51 steps of 51, rounded to 3, so
        // 16 + 108 + 18 + 3 = 145. Greyscale adds one whole number per channel, 253 in all for
        // white, and then the base.
        LtInt32 index;
    } cases[] = {
        {"masks by default, white",
         6,
         {{kLiControlDriverConversion, Typed(LtTypeEnum, 6)}},
         {255, 255, 255},
         0xFF},
        {"masks by default, black", 6, {}, {0, 0, 0}, 0},
        {"cube of 6 at base 16, red",
         3,
         {{kLiControlDriverRgbSize, Typed(LtTypeInt32, 6)},
          {kLiControlDriverRgbBase, Typed(LtTypeInt32, 16)}},
         {255, 0, 0},
         16 + 5 * 36},
        {"cube of 6 at base 16, mid grey",
         3,
         {{kLiControlDriverRgbSize, Typed(LtTypeInt32, 6)},
          {kLiControlDriverRgbBase, Typed(LtTypeInt32, 16)}},
         {128, 128, 128},
         16 + 3 * 36 + 3 * 6 + 3},
        {"greyscale of 256 levels, white",
         4,
         {{kLiControlDriverRgbSize, Typed(LtTypeInt32, 256)}},
         {255, 255, 255},
         76 + 148 + 29},
        {"greyscale at base 10, white",
         4,
         {{kLiControlDriverRgbSize, Typed(LtTypeInt32, 256)},
          {kLiControlDriverRgbBase, Typed(LtTypeInt32, 10)}},
         {255, 255, 255},
         10 + 253},
        {"true colour, gamma 1",
         1,
         {{kLiControlDriverGamma, TypedReal(LtTypeFloat, 1.0)}},
         {1, 2, 3},
         0x010203},
        // 5 * 0x7FFFFFFF keeps its low byte, 0xFB, as a word product does.
        {"cube with a multiplier past any level",
         3,
         {{kLiControlDriverRgbSize, Typed(LtTypeInt32, 6)},
          {kLiControlDriverRgbRMult, Typed(LtTypeInt32, 0x7FFFFFFF)}},
         {255, 0, 0},
         0xFB},
    };
    // All cases share test driver 0, so each round ends the utilities and destroys the driver
    // before the next begins. An initialise on top of running utilities would be refused with 16.
    for (const Case &c : cases) {
        LtDriver d = MakeTestDriver<0>("index", IndexCallbacks(), c.controls);
        // The new driver already replaced the null driver when it was created, so this set changes
        // nothing and only confirms that it is current.
        ASSERT_EQ(LiDriverSet(d), 0u);
        ASSERT_EQ(LiDriverInitialiseImageUtils(c.kind), 0u) << c.what;
        EXPECT_EQ(LiDriverIndexFromRGBNat8(c.rgb.data()), c.index) << c.what;
        EXPECT_EQ(LiDriverTerminateImageUtils(), 0u);
        ASSERT_EQ(LiDriverDestroy(d), 0u);
    }
}

// The driver answers no control at all, so each parameter that kind 6 needs is defaulted and
// posted. Comparing the whole list fixes the number of posts, their order and their texts, with
// the driver's name as the second text.
TEST_F(DriverTest, DefaultedColourControlsPost466WithTheirTexts)
{
    MakeTestDriver<0>("masks", IndexCallbacks(), {});
    ASSERT_EQ(LiDriverInitialiseImageUtils(6), 0u);
    std::vector<std::vector<std::string>> texts;
    for (const auto &d : RecordedWith(466))
        texts.push_back(Texts(d));
    // Read as hexadecimal, the multipliers are the lowest set bits of their masks: 0x20 of 0xe0, 4
    // of 0x1c and 1 of 0x03.
    EXPECT_EQ(texts, (std::vector<std::vector<std::string>>{
                         {"LI_CONTROL_DRIVER_RGB_R_MASK", "masks", "0xe0"},
                         {"LI_CONTROL_DRIVER_RGB_G_MASK", "masks", "0x1c"},
                         {"LI_CONTROL_DRIVER_RGB_B_MASK", "masks", "0x03"},
                         {"LI_CONTROL_DRIVER_RGB_R_MULT", "masks", "20"},
                         {"LI_CONTROL_DRIVER_RGB_G_MULT", "masks", "4"},
                         {"LI_CONTROL_DRIVER_RGB_B_MULT", "masks", "1"},
                         {"LI_CONTROL_DRIVER_GAMMA", "masks", "1.5"},
                         {"LI_CONTROL_DRIVER_CONVERSION", "masks", "\"LI_CONVERSION_FS_RGB\""},
                     }));
    EXPECT_EQ(LiDriverTerminateImageUtils(), 0u);
}

TEST_F(DriverTest, AnUnknownConversionFallsBackToFloydSteinberg)
{
    // The size, multipliers and base of the cube are all given, so the conversion 9 is the one
    // thing left to default. Gamma is missing too, but the single post expected below shows that a
    // cube posts no default for it, while masks do.
    MakeTestDriver<0>("cube", IndexCallbacks(),
                      {{kLiControlDriverRgbSize, Typed(LtTypeInt32, 6)},
                       {kLiControlDriverRgbRMult, Typed(LtTypeInt32, 36)},
                       {kLiControlDriverRgbGMult, Typed(LtTypeInt32, 6)},
                       {kLiControlDriverRgbBMult, Typed(LtTypeInt32, 1)},
                       {kLiControlDriverRgbBase, Typed(LtTypeInt32, 0)},
                       {kLiControlDriverConversion, Typed(LtTypeEnum, 9)}});
    ASSERT_EQ(LiDriverInitialiseImageUtils(3), 0u);
    auto posted = RecordedWith(466);
    ASSERT_EQ(posted.size(), 1u);
    // The fallback is a notice and not a failure: the post has this status, while the initialise
    // above returned 0.
    EXPECT_EQ(posted[0].status, 0x10000000u);
    EXPECT_EQ(Texts(posted[0]),
              (std::vector<std::string>{"LI_CONTROL_DRIVER_CONVERSION", "cube", "\"LI_CONVERSION_FS_RGB\""}));
    // The conversion in use is now 2, not the 9 that the driver still answers.
    EXPECT_EQ(RlDriverUtilsConversion(RlDriverTop()), 2);
    EXPECT_EQ(LiDriverTerminateImageUtils(), 0u);
}

// Takes the utilities through their states in order: started without a size, sized, started twice,
// terminated, terminated twice. The steps depend on each other, since the refusals near the end
// need the state left by the calls before them.
TEST_F(DriverTest, ScanLinesBecomeIndicesOnlyOnceSized)
{
    // Multipliers and base are left to their defaults. Pure red is then 5 * 36 = 180 and pure blue
    // 5 * 1 = 5, the two indices expected below.
    LtDriver d = MakeTestDriver<0>("cube", IndexCallbacks(),
                                   {{kLiControlDriverRgbSize, Typed(LtTypeInt32, 6)},
                                    {kLiControlDriverConversion, Typed(LtTypeEnum, 6)}});
    ASSERT_EQ(LiDriverInitialiseImageUtils(3), 0u);
    const unsigned char row[6] = {255, 0, 0, 0, 0, 255};
    // No size has been set and no ImageBegin has run, so nothing yet says how wide the line is.
    // The scan is refused and the driver sees no indices.
    EXPECT_EQ(LiDriverScanRGBNat8(nullptr, 0, row), 16u);
    EXPECT_EQ(RecordedWith(473).size(), 1u);
    EXPECT_TRUE(TestDriver<0>().lines.empty()) << "ScanIndex is not called";

    ASSERT_EQ(LiDriverSetImageSize(2, 1), 0u);
    // Without an ImageBegin the fixture's own width is 0 and it would record an empty line, so the
    // test tells it how many indices to copy.
    TestDriver<0>().indexWidth = 2;
    EXPECT_EQ(LiDriverScanRGBNat8(nullptr, 3, row), 0u);
    ASSERT_EQ(TestDriver<0>().lines.size(), 1u);
    EXPECT_EQ(TestDriver<0>().lines[0], (std::pair<LtInt32, std::vector<LtInt32>>{3, {180, 5}}));

    // A line through the framework is as wide as the ImageBegin window: of
    // a window narrower than the size, only the window's pixels are read.
    ASSERT_EQ(LiDriverSetImageSize(4, 1), 0u);
    TestDriver<0>().indexWidth = 4;
    // The window runs from x = 0 to x = 1 inclusive, two pixels, which is just what the six
    // doubles below hold. Reading four pixels, the width of the image, would run past the array.
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 1, 0, 0), 0u);
    const double floats[6] = {1, 0, 0, 0, 0, 1};
    EXPECT_EQ(LiDriverScanRGBFloat(nullptr, 4, floats), 0u);
    ASSERT_EQ(TestDriver<0>().lines.size(), 2u);
    // The line handed over still has the full four entries; the two pixels beyond the window come
    // out as index 0.
    EXPECT_EQ(TestDriver<0>().lines[1], (std::pair<LtInt32, std::vector<LtInt32>>{4, {180, 5, 0, 0}}));

    // The refused second start leaves the first in force: the terminate that follows succeeds, and
    // only the one after it fails.
    EXPECT_EQ(LiDriverInitialiseImageUtils(3), 16u);
    EXPECT_EQ(RecordedWith(464).size(), 1u);
    EXPECT_EQ(LiDriverTerminateImageUtils(), 0u);
    EXPECT_EQ(LiDriverTerminateImageUtils(), 16u);
    EXPECT_EQ(RecordedWith(465).size(), 1u);
    // A size can be set only while the utilities run, so the same call that worked above is now
    // refused.
    EXPECT_EQ(LiDriverSetImageSize(2, 1), 16u);
    EXPECT_EQ(RecordedWith(467).size(), 1u);

    // The driver's own byte scan is back.
    TestDriver<0>().lines.clear();
    // The fixture copies 3 * Width() bytes of a byte line, so the window has to be two pixels wide
    // to match the six bytes of row.
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 1, 0, 0), 0u);
    EXPECT_EQ(LiDriverScanRGBNat8(nullptr, 0, row), 0u);
    // The log is not cleared, so the check looks at its last entry: the line has reached the
    // driver's byte scan and was not converted.
    EXPECT_EQ(TestDriver<0>().log.back(), "ScanRGBNat8 0");
    EXPECT_EQ(LiDriverDestroy(d), 0u);
}

// A horizontal grey ramp through a 6-level cube: each 16 x 16 block of the
// dithered picture keeps the ramp's mean within one level, and the dither
// mixes levels where the ramp falls between them.
TEST_F(DriverTest, DitheredGreyRampKeepsBlockMeans)
{
    // 51 is 255 / 5, the distance between two levels of the cube, and so the tolerance for a
    // block's mean. A width of 256 gives each grey value one column.
    constexpr LtInt32 kWidth = 256, kHeight = 32, kStep = 51;
    // 2 is the Floyd-Steinberg conversion of the fallback test above; 7 has to keep the same
    // bounds.
    for (LtInt32 conversion : {2, 7}) {
        LtDriver d = MakeTestDriver<0>("cube", IndexCallbacks(),
                                       {{kLiControlDriverRgbSize, Typed(LtTypeInt32, 6)},
                                        {kLiControlDriverConversion, Typed(LtTypeEnum, conversion)}});
        ASSERT_EQ(LiDriverSet(d), 0u);
        ASSERT_EQ(LiDriverInitialiseImageUtils(3), 0u);
        ASSERT_EQ(LiDriverSetImageSize(kWidth, kHeight), 0u);
        // Needed in each round, because MakeTestDriver has just reset the state and no ImageBegin
        // gives the fixture a width.
        TestDriver<0>().indexWidth = kWidth;
        std::vector<unsigned char> row(kWidth * 3);
        for (LtInt32 x = 0; x < kWidth; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = static_cast<unsigned char>(x);
        // Rows go in by rising y without gaps, since error diffusion passes the rounding error of
        // one row on to the next.
        for (LtInt32 y = 0; y < kHeight; ++y)
            ASSERT_EQ(LiDriverScanRGBNat8(nullptr, y, row.data()), 0u);
        const auto &lines = TestDriver<0>().lines;
        ASSERT_EQ(lines.size(), size_t(kHeight));
        int mixed = 0;
        for (LtInt32 by = 0; by < kHeight; by += 16)
            for (LtInt32 bx = 0; bx < kWidth; bx += 16) {
                double got = 0, want = 0;
                std::set<LtInt32> levels;
                for (LtInt32 y = by; y < by + 16; ++y)
                    for (LtInt32 x = bx; x < bx + 16; ++x) {
                        const LtInt32 index = lines[y].second[x];
                        // Undoes the cube index for multipliers 36, 6 and 1 and no base: 86 gives
                        // levels 2, 2, 2, which is the value 102.
                        const LtInt32 red = index / 36, green = index / 6 % 6, blue = index % 6;
                        // 216 is 6 * 6 * 6; an index from there on would decode to a red level
                        // above 5.
                        ASSERT_LT(index, 216);
                        levels.insert(red);
                        got += (red + green + blue) * kStep / 3.0;
                        want += x;
                    }
                // 256 is the number of pixels in a 16 x 16 block, so this compares means, not
                // sums.
                EXPECT_LE(std::fabs(got - want) / 256, kStep) << conversion << " block " << bx << "," << by;
                mixed += levels.size() > 1;
            }
        // The picture has 16 x 2 = 32 blocks. A block where the ramp lies close to one level may
        // show that level alone, so only a quarter of them must be mixed.
        EXPECT_GE(mixed, 8) << conversion;
        EXPECT_EQ(LiDriverTerminateImageUtils(), 0u);
        ASSERT_EQ(LiDriverDestroy(d), 0u);
    }
}

// Clips against the square from 0 to 10 with its edges included: (10, 10) is visible, (11, 4) is
// not. The segments from INT_MIN to INT_MAX have an extent that does not fit in 32 bits. The one
// from (-5, 0) to (5, 20) follows y = 2x + 10 and meets the square only at (0, 10), so both its
// ends land on that corner and it still counts as visible.
TEST_F(DriverTest, LineClipOfATableOfSegments)
{
    struct Case
    {
        LtInt32 p0[2], p1[2];
        LtInt32 visible;
        // The ends after the call: moved to the square if visible, equal to p0 and p1 if rejected.
        LtInt32 q0[2], q1[2];
    } cases[] = {
        {{-5, 5}, {15, 5}, 1, {0, 5}, {10, 5}},
        {{20, 20}, {30, 30}, 0, {20, 20}, {30, 30}},
        {{-10, -10}, {20, 20}, 1, {0, 0}, {10, 10}},
        {{11, 0}, {11, 10}, 0, {11, 0}, {11, 10}},
        {{3, 4}, {3, 4}, 1, {3, 4}, {3, 4}},
        {{11, 4}, {11, 4}, 0, {11, 4}, {11, 4}},
        {{10, 10}, {10, 10}, 1, {10, 10}, {10, 10}},
        {{INT_MIN, 5}, {INT_MAX, 5}, 1, {0, 5}, {10, 5}},
        {{2, 3}, {7, 8}, 1, {2, 3}, {7, 8}},
        {{5, -20}, {5, 30}, 1, {5, 0}, {5, 10}},
        {{-5, 0}, {5, 20}, 1, {0, 10}, {0, 10}},
        {{0, -1}, {10, -1}, 0, {0, -1}, {10, -1}},
        {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, 1, {0, 0}, {10, 10}},
        // 49 * (1 / 49) falls short of 1: the moved end stays on the edge.
        {{-1, 5}, {48, 5}, 1, {0, 5}, {10, 5}},
        {{-59, 5}, {150, 5}, 1, {0, 5}, {10, 5}},
    };
    LiDriverInitLineClip(0, 10, 0, 10);
    for (const Case &c : cases) {
        // The clip moves the ends in place, so it is given copies and the table keeps its input
        // for the message.
        LtInt32 a[2] = {c.p0[0], c.p0[1]}, b[2] = {c.p1[0], c.p1[1]};
        EXPECT_EQ(LiDriverLineClip(a, b), c.visible) << c.p0[0] << "," << c.p0[1];
        EXPECT_EQ(a[0], c.q0[0]);
        EXPECT_EQ(a[1], c.q0[1]);
        EXPECT_EQ(b[0], c.q1[0]);
        EXPECT_EQ(b[1], c.q1[1]);
    }
}

// The clip keeps its parameters in locals: sixteen threads clipping at once
// each get the answer their segments get on one thread.
TEST_F(DriverTest, LineClipOnSixteenThreads)
{
    // The window is shared by all threads. It is set before any of them starts, and they clip
    // without making a kit context of their own.
    LiDriverInitLineClip(0, 100, 0, 100);
    constexpr int kThreads = 16, kSegments = 2000;
    // Each start lies left of the window and each end right of it. For even t all heights stay
    // between 0 and 100, so those segments are visible. For odd t the start sinks by about 3 per
    // step: t = 1, i = 1999 runs from (-2049, -5988) to (157, 33) and passes x = 100 near y =
    // -123, so it is rejected.
    auto segment = [](int t, int i, LtInt32 *a, LtInt32 *b) {
        a[0] = -50 - i;
        a[1] = t * 5 + i % 5 - (t % 2 ? 3 * i : 0);
        b[0] = 150 + t * 7;
        b[1] = 40 + t - i % 11;
    };
    // Answers computed on this thread before the others start. Entry t * kSegments + i holds the
    // visible flag and the four coordinates after the clip.
    std::vector<std::array<LtInt32, 5>> expected(kThreads * kSegments);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kSegments; ++i) {
            LtInt32 a[2], b[2];
            segment(t, i, a, b);
            const LtInt32 visible = LiDriverLineClip(a, b);
            expected[t * kSegments + i] = {visible, a[0], a[1], b[0], b[1]};
        }
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so the counters need no lock; they are read after the
    // joins.
    std::vector<int> wrong(kThreads, 0);
    // t is captured by value because the loop goes on changing it while the threads run. The
    // vectors captured by reference outlive the joins.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &wrong, &expected, segment] {
            for (int i = 0; i < kSegments; ++i) {
                LtInt32 a[2], b[2];
                segment(t, i, a, b);
                const LtInt32 visible = LiDriverLineClip(a, b);
                if (expected[t * kSegments + i] != std::array<LtInt32, 5>{visible, a[0], a[1], b[0], b[1]})
                    ++wrong[t];
            }
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
    int rejected = 0;
    for (const auto &e : expected)
        rejected += e[0] == 0;
    EXPECT_GT(rejected, 0) << "the table holds rejected segments too";
    EXPECT_LT(rejected, kThreads * kSegments);
}

// A display driver's image utilities publish the display's parameters,
// which display images follow; without a display driver they are RGB.
TEST_F(DriverTest, DisplayDriversPublishTheirParametersToDisplayImages)
{
    // Only the built-in drivers exist here and the null driver is current. The image is still
    // made, as RGB, and one 638 reports it.
    LtImage plain = LiDisplayImageCreate();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->kind, kLiImageKindRGB);
    EXPECT_EQ(RecordedWith(638).size(), 1u);
    LiImageDestroy(plain);

    // The capability value marks this as a display driver, so the fallback below posts 639 with
    // its name and not 638.
    LtDriver d = MakeTestDriver<0>("screen", IndexCallbacks(),
                                   {{kLiControlDriverCapability, Typed(LtTypeBitfield, 4)},
                                    {kLiControlDriverRgbSize, Typed(LtTypeInt32, 6)}});
    ASSERT_EQ(LiDriverGet(), d);
    Recorded().clear();
    LtImage unset = LiDisplayImageCreate();
    EXPECT_EQ(unset->kind, kLiImageKindRGB) << "no parameters before the utilities are set up";
    ASSERT_EQ(RecordedWith(639).size(), 1u);
    EXPECT_EQ(Texts(RecordedWith(639)[0]), (std::vector<std::string>{"screen"}));
    LiImageDestroy(unset);

    // Starting the utilities is what publishes the parameters. The driver gives only the size, so
    // the multiplier of 36 found below is the default 6 * 6.
    ASSERT_EQ(LiDriverInitialiseImageUtils(3), 0u);
    LtImage display = LiDisplayImageCreate();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->kind, kLiImageKindDisplay);
    const RlDriverState *s = RlDriverStateGet();
    EXPECT_TRUE(s->published.valid);
    EXPECT_EQ(s->published.kind, 3);
    EXPECT_EQ(s->published.levels[0], 6);
    EXPECT_EQ(s->published.mult[0], 36);
    LiImageDestroy(display);
    EXPECT_EQ(LiDriverTerminateImageUtils(), 0u);
}

// Random dither on true colour spreads each channel by up to amplitude
// times its step around the colour (2 by default, step 1); on a 6-level
// cube (step 51, amplitude 1) grey 100 becomes values 49 to 151, levels 1
// to 3, each channel the same.
TEST_F(DriverTest, RandomDitherStaysWithinItsAmplitude)
{
    constexpr LtInt32 kWidth = 200;
    struct Case
    {
        LtInt32 kind;
        std::map<LtNat32, LtData> controls;
        // The indices that may occur. Equal channels on the cube give level * (36 + 6 + 1), hence
        // multiples of 43; 49 / 51 rounds to level 1 and 151 / 51 to level 3. On true colour 100
        // is 0x64, give or take 2 in each channel.
        std::set<LtInt32> allowed;
    } cases[] = {
        {1,
         {{kLiControlDriverGamma, TypedReal(LtTypeFloat, 1.0)},
          {kLiControlDriverConversion, Typed(LtTypeEnum, 1)}},
         {0x626262, 0x636363, 0x646464, 0x656565, 0x666666}},
        {3,
         {{kLiControlDriverRgbSize, Typed(LtTypeInt32, 6)},
          {kLiControlDriverConversion, Typed(LtTypeEnum, 1)},
          {kLiControlDriverDitherAmp, TypedReal(LtTypeFloat, 1.0)}},
         {1 * 43, 2 * 43, 3 * 43}},
    };
    for (const Case &c : cases) {
        LtDriver d = MakeTestDriver<0>("random", IndexCallbacks(), c.controls);
        ASSERT_EQ(LiDriverSet(d), 0u);
        ASSERT_EQ(LiDriverInitialiseImageUtils(c.kind), 0u);
        ASSERT_EQ(LiDriverSetImageSize(kWidth, 1), 0u);
        TestDriver<0>().indexWidth = kWidth;
        // Every channel of every pixel is 100, so different indices can come only from the dither.
        std::vector<unsigned char> row(kWidth * 3, 100);
        ASSERT_EQ(LiDriverScanRGBNat8(nullptr, 0, row.data()), 0u);
        ASSERT_EQ(TestDriver<0>().lines.size(), 1u);
        std::set<LtInt32> seen(TestDriver<0>().lines[0].second.begin(),
                               TestDriver<0>().lines[0].second.end());
        for (LtInt32 index : seen)
            EXPECT_TRUE(c.allowed.count(index)) << c.kind << ": " << std::hex << index;
        // Without any dither the range check above would pass as well, so at least two different
        // indices are required among the 200 pixels.
        EXPECT_GE(seen.size(), 2u) << c.kind << ": the dither varies";
        EXPECT_EQ(LiDriverTerminateImageUtils(), 0u);
        ASSERT_EQ(LiDriverDestroy(d), 0u);
    }
}
